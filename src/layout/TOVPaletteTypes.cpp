/*
 * Builds and reads the pasteboard contents of palette drags. A drag declares its palette type and
 * carries its item code as a keyed archive under the item key; it may also carry a grab point
 * written as text. dragOfItem and itemCode are the writing and reading halves for the code, and
 * setGrabPoint and grabPoint are the halves for the point. The reader refuses any grab point that
 * cannot be a sign's.
 */
#include "layout/TOVPaletteTypes.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/DraggingInfo.h"

#include <cmath>
#include <span>

namespace TOVPaletteTypes {

const std::vector<std::string>& allTypes() {
    // Built once on first call and shared by every caller after that.
    static const std::vector<std::string> types{SymbolForBarView, SymbolForBarlineView, SymbolForNoteView,
                                                NoteForBarView, NoteForNoteView};
    return types;
}

bool isSymbolPaletteDrag(const platform::DraggingInfo& info) {
    return info.hasType(SymbolForBarView) || info.hasType(SymbolForBarlineView) ||
           info.hasType(SymbolForNoteView);
}

bool isNotePaletteDrag(const platform::DraggingInfo& info) {
    return info.hasType(NoteForBarView) || info.hasType(NoteForNoteView);
}

platform::DraggingInfo dragOfItem(const std::string& type, std::int32_t code) {
    platform::DraggingInfo info;
    info.addType(type);
    // Archived as a number so that itemCode can read it back with the matching unarchiver.
    const auto bytes = platform::KeyedArchiver::archivedDataWithRootNumber(code);
    info.addType(ItemType, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size())));
    return info;
}

std::int32_t itemCode(const platform::DraggingInfo& info) {
    const QByteArray bytes = info.dataForType(ItemType);
    const auto number = platform::KeyedUnarchiver::unarchivedNumber(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    // A missing or unreadable archive gives 0, and a larger number is narrowed to 32 bits by the
    // cast.
    return number ? static_cast<std::int32_t>(*number) : 0;
}

void setGrabPoint(platform::DraggingInfo& info, platform::Point grab) {
    info.addType(GrabPoint, QByteArray::fromStdString(platform::stringFromPoint(grab)));
}

std::optional<platform::Point> grabPoint(const platform::DraggingInfo& info) {
    if (!info.hasType(GrabPoint)) {
        return std::nullopt;
    }
    const QByteArray bytes = info.dataForType(GrabPoint);
    const platform::Point grab = platform::pointFromString(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Each axis is checked on its own; for example, a grab of (12, -1500) is refused because
    // |-1500| exceeds kMaxGrab of 1000.
    const auto sound = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxGrab; };
    if (!sound(grab.x) || !sound(grab.y)) {
        return std::nullopt;
    }
    return grab;
}

} // namespace TOVPaletteTypes
