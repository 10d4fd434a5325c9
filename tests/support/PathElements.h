#pragma once

#include "platform/graphics/BezierPath.h"

// Adds one element to a path, through the call that makes an element of its type.
inline void appendElement(platform::BezierPath& path, const platform::PathElement& e) {
    switch (e.type) {
    case platform::PathElementType::MoveTo:
        path.moveTo(e.points[0]);
        break;
    case platform::PathElementType::LineTo:
        path.lineTo(e.points[0]);
        break;
    case platform::PathElementType::CurveTo:
        path.curveTo(e.points[0], e.points[1], e.points[2]);
        break;
    case platform::PathElementType::ClosePath:
        path.closePath();
        break;
    }
}
