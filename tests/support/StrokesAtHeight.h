/*
 * Collects the stroked straight segments that are level (ends within 0.01 in y) and lie within
 * 0.25 of y. Each is widened by half its line width at both ends, and the intervals are then
 * sorted and merged.
 */
#pragma once

#include "platform/graphics/RecordingGraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The horizontal strokes drawn at the height y (within a quarter point), as x intervals with their round
// caps, merged where they meet or overlap.
inline std::vector<std::pair<double, double>> strokesAtHeight(const platform::RecordingGraphicsContext& ctx,
                                                              double y) {
    std::vector<std::pair<double, double>> spans;
    for (const auto& call : ctx.callsOfKind(platform::DrawingCall::Kind::StrokePath)) {
        const auto& elements = call.devicePath.elements();
        // Starts at 1 because a LineTo's start point is the end point of the element before it.
        for (std::size_t i = 1; i < elements.size(); ++i) {
            if (elements[i].type != platform::PathElementType::LineTo) {
                continue;
            }
            const platform::Point a = elements[i - 1].endPoint();
            const platform::Point b = elements[i].endPoint();
            if (std::abs(a.y - b.y) < 0.01 && std::abs(a.y - y) < 0.25) {
                const double cap = call.lineWidth / 2;
                spans.emplace_back(std::min(a.x, b.x) - cap, std::max(a.x, b.x) + cap);
            }
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& span : spans) {
        // Touching counts as meeting: (0, 5) and (5, 8) merge into (0, 8), while (0, 5) and (6, 8)
        // stay two spans.
        if (!merged.empty() && span.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}
