#pragma once

#include "layout/TOVPaletteTypes.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Application.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

// A document window holding a drop target, shown and active, and beside it the palette shown, as a user
// finds them; `placePalette` says where the palette goes, given the document window's frame.
template <typename Palette>
class PaletteWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_shared<DropTarget>(platform::Rect(0, 0, 300, 200));
        document.setRootView(target);
        document.move(40, 40);
        document.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
        document.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
        palette.window()->move(placePalette(document.frameGeometry()));
        palette.showUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.window()));
    }
    virtual QPoint placePalette(const QRect& documentFrame) const = 0;

    // Toolbar actions travel through the application.
    platform::Application app;
    std::shared_ptr<DropTarget> target;
    platform::ViewHost document;
    Palette palette;
    ulong time = 1000;
};

} // namespace palettetest
