#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DraggingInfo;
}

// The pasteboard types of palette drags: each drag declares one of them, and holds under "itemType" a keyed
// archive of one number, the item's symbol type or unit type.
namespace TOVPaletteTypes {

inline const std::string SymbolForBarView = "TOVSymbolPaletteForBarViewData";
inline const std::string SymbolForBarlineView = "TOVSymbolPaletteForBarlineViewData";
inline const std::string SymbolForNoteView = "TOVSymbolPaletteForNoteViewData";
inline const std::string NoteForBarView = "TOVNotePaletteForBarViewData";
inline const std::string NoteForNoteView = "TOVNotePaletteForNoteViewData";
inline const std::string ItemType = "itemType";
inline const std::string GrabPoint = "grabPoint";

// The five palette types, symbols palette first.
const std::vector<std::string>& allTypes();
// Whether the drag carries one of the symbols palette's types, or one of the notes palette's.
bool isSymbolPaletteDrag(const platform::DraggingInfo& info);
bool isNotePaletteDrag(const platform::DraggingInfo& info);
// The drag of one palette item, as a palette writes it: its pasteboard type declared without data (a
// marker of where the drag comes from and which targets it is for), then the item code archived under
// "itemType".
platform::DraggingInfo dragOfItem(const std::string& type, std::int32_t code);
// The item code of the drag: the number archived under "itemType", 0 when there is none or it cannot be
// read, cut to 32 bits.
std::int32_t itemCode(const platform::DraggingInfo& info);
// The point of the dragged sign that the pointer holds, in points from the top left of the sign's frame,
// written under "grabPoint" by a palette whose drag picture shows the sign itself: the drop puts the frame
// where the picture's stood. None when the drag carries none, or one that no sign of a palette can have
// (not a number, or farther than kMaxGrab from the frame's corner).
void setGrabPoint(platform::DraggingInfo& info, platform::Point grab);
std::optional<platform::Point> grabPoint(const platform::DraggingInfo& info);
inline constexpr double kMaxGrab = 1000.0;

} // namespace TOVPaletteTypes
