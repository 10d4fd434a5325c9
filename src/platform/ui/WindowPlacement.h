#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a window that works for another window opens: beside that window where a screen has room, and
// never over the part of it the user is working on. All rectangles are in screen coordinates.
namespace WindowPlacement {

// The room every screen leaves for windows (without panels and docks), in the order of the screens.
std::vector<QRect> screenAreas();

// The top left corner for a window frame of `size` that works for `owner`: right of the owner, else left
// of it, else below it, else above it, at the first of these places that one screen area holds whole, lined
// up with the owner's top (or left) edge as far as that screen allows. Where no screen has room beside the
// owner, the window must cover part of it: then the corner of the owner's screen area farthest from
// `avoid` whose place leaves `avoid` uncovered, or the one that covers least of it. `others` are the frames
// of the windows already up for the same owner (the other palettes): a place that covers none of them is
// taken before one that does, so that two palettes opened one after the other do not open one on the other.
// `keepClear` are parts of the owner that stay in sight whatever is worked on (its message line): no place
// that covers one is taken while another place leaves them and `avoid` uncovered. Covering the owner, the
// window tries the corners of the screen area and the places right beside each of `others`.
QPoint besideOwner(QSize size, const QRect& owner, const QRect& avoid, const std::vector<QRect>& screens,
                   const std::vector<QRect>& others = {}, const std::vector<QRect>& keepClear = {});

// The top left corner that puts `frame` wholly into the screen area it covers most (else the nearest one),
// moving it as little as can be; a frame larger than the area keeps its top left corner in it. Without
// screens the frame's own corner.
QPoint ontoScreen(const QRect& frame, const std::vector<QRect>& screens);

// A remembered place as text ("x,y") and back. Reading takes exactly two whole numbers of at most seven
// digits with an optional minus sign, separated by a comma; any other text gives no place.
std::string positionText(QPoint position);
std::optional<QPoint> parsePosition(std::string_view text);

// Whether a window frame placed there can be reached: a stretch of its top edge (where it is grabbed to be
// moved) at least 64 points long, or the whole edge of a narrower window, lies inside one screen area.
bool isReachable(const QRect& frame, const std::vector<QRect>& screens);

} // namespace WindowPlacement

} // namespace platform
