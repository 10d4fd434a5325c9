#pragma once

#include "layout/TOVPaletteTypes.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace palettetest {

// The number under "itemType", read as a drop target reads it.
inline std::optional<std::int64_t> archivedCode(const platform::DraggingInfo& info) {
    const QByteArray bytes = info.dataForType("itemType");
    return platform::KeyedUnarchiver::unarchivedNumber(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
}

// A drop target in a window of its own that takes every palette drag and keeps the last.
class DropTarget : public platform::View {
public:
    explicit DropTarget(const platform::Rect& frame) : View(frame) {
        registerForDraggedTypes(TOVPaletteTypes::allTypes());
    }
    std::vector<platform::DraggingInfo> drops;
    platform::DragOperation draggingEntered(const platform::DraggingInfo&) override {
        return platform::DragOperationCopy;
    }
    platform::DragOperation draggingUpdated(const platform::DraggingInfo&) override {
        return platform::DragOperationCopy;
    }
    bool performDragOperation(const platform::DraggingInfo& info) override {
        drops.push_back(info);
        return true;
    }
};

} // namespace palettetest
