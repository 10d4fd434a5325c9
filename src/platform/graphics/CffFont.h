#pragma once

#include "platform/graphics/BezierPath.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace platform {

// Builds bare CFF font programs (the compact font format a PDF embeds as /FontFile3 /Type1C): outlines
// as Type 2 charstrings, each coordinate one to three bytes relative to the point before it.

// The charstring filling the outline (in font units, y up, coordinates rounded to whole units) under the
// nonzero rule; none when a coordinate lies beyond what a charstring holds (±32,000 units).
std::optional<QByteArray> cffCharString(const BezierPath& outline);

// A font of the charstrings, glyph i named "g<i>" (after the .notdef glyph), bounded by the box
// (x0, y0, x1, y1 in font units), at 1,000 units to the em. A charstring that gives no width of its own
// is `defaultWidth` units wide.
QByteArray cffFont(const QByteArray& name, const std::vector<QByteArray>& charStrings,
                   const std::array<int, 4>& box, int defaultWidth = 0);

} // namespace platform
