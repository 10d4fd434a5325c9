/*
 * Tests the toolbar: items enabled or disabled by the window controller and sending their action
 * to it, display modes mapped to tool button styles, item views kept across rebuilds and visible
 * when filled before showing, a child panel anchored under an item, selectable items with one
 * selected at a time, and a palette window that never takes the keyboard. Controller counts
 * "play:" actions and passes "choose:" senders to a hook. Each fixture test starts with a shown,
 * active window whose bar holds the play button and a label item; the selectable fixture adds
 * three more items after them.
 */
#include "platform/ui/Toolbar.h"
#include "platform/ui/Application.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowEvents.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Registers both action handlers in its constructor, so the chain can reach them from the first
// click.
class Controller : public WindowController {
public:
    explicit Controller(std::unique_ptr<Window> window) : WindowController(std::move(window)) {
        addActionHandler("play:", [this](MenuItem*) { ++plays; });
        addActionHandler("choose:", [this](MenuItem* sender) {
            if (onChoose) {
                onChoose(sender);
            }
        });
    }
    std::function<void(MenuItem*)> onChoose;
    // Answers the same for every item; playable starts false, so the play button begins disabled.
    bool validateMenuItem(MenuItem& item) override { return playable; }
    int plays = 0;
    bool playable = false;
};

struct ToolbarFixture : ::testing::Test {
    Application app;
    // Members initialise in declaration order: the application first, then the controller owning
    // the window, then the reference to that window and the toolbar built on it.
    Controller controller{std::make_unique<Window>()};
    Window& window = *controller.window();
    Toolbar toolbar{"main", window};
    std::shared_ptr<ToolbarItem> play = std::make_shared<ToolbarItem>("play");
    std::shared_ptr<ToolbarItem> message = std::make_shared<ToolbarItem>("message");

    void SetUp() override {
        play->setLabel("Play");
        play->setAction("play:");
        // Hands in a raw new QLabel; a later check expects the toolbar to give back this very
        // widget.
        message->setView(new QLabel("   message area   "));
        toolbar.addItem(play);
        toolbar.addItem(message);
        window.resize(400, 300);
        window.move(100, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Looked up again on each call, since rebuilding the bar can replace the play button's widget.
    QToolButton* button() { return qobject_cast<QToolButton*>(toolbar.widgetForItem(play.get())); }
};

TEST_F(ToolbarFixture, ItemsAreValidatedAndSendTheirActionAlongTheChain) {
    ASSERT_NE(button(), nullptr);
    EXPECT_FALSE(button()->isEnabled());
    controller.playable = true;
    // The controller is only asked again when the bar validates, so the flag alone does not enable
    // the button.
    toolbar.validateVisibleItems();
    ASSERT_TRUE(button()->isEnabled());
    // Clicks through the window's handle at the button's centre, mapped into window coordinates,
    // so the event goes through Qt's normal delivery.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      button()->mapTo(&window, button()->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.plays, 1);
}

TEST_F(ToolbarFixture, DisplayModesChooseImagesLabelsOrBoth) {
    const struct {
        Toolbar::DisplayMode mode;
        Qt::ToolButtonStyle style;
    } cases[] = {
        {Toolbar::DisplayMode::IconOnly, Qt::ToolButtonIconOnly},
        {Toolbar::DisplayMode::LabelOnly, Qt::ToolButtonTextOnly},
        {Toolbar::DisplayMode::IconAndLabel, Qt::ToolButtonTextUnderIcon},
    };
    for (const auto& c : cases) {
        toolbar.setDisplayMode(c.mode);
        QCoreApplication::processEvents();
        EXPECT_EQ(button()->toolButtonStyle(), c.style);
    }
    // Rebuilding the bar keeps the mode and the item's own view.
    toolbar.setDisplayMode(Toolbar::DisplayMode::LabelOnly);
    // Removing and reinserting the play item rebuilds the bar; the new button must still follow
    // LabelOnly.
    toolbar.removeItemAtIndex(0);
    toolbar.insertItemAtIndex(play, 0);
    EXPECT_EQ(button()->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(toolbar.widgetForItem(message.get()), message->view());
}

TEST_F(ToolbarFixture, ViewsOfItemsAddedBeforeOthersStayVisible) {
    // A bar filled before its window shows, as a document window builds its own.
    Window other;
    // Items are added while the window is hidden; showing it must make their label views visible.
    Toolbar bar("other", other);
    std::vector<std::shared_ptr<ToolbarItem>> items;
    for (const char* id : {"mode", "zoom", "area"}) {
        items.push_back(std::make_shared<ToolbarItem>(id));
        items.back()->setView(new QLabel(id));
        bar.addItem(items.back());
    }
    other.resize(500, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const auto& item : items) {
        QWidget* view = bar.widgetForItem(item.get());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible()) << item->itemIdentifier();
    }
}

// The panel becomes part of the item's window: it lies over the item, follows it, hides with the window
// and stays above that window only, not over every window on the screen.
TEST_F(ToolbarFixture, ChildPanelLiesOverItsToolbarItemAsAPartOfItsWindow) {
    auto* panel = new ChildPanel(new QLabel("hint"));
    QWidget* anchor = toolbar.widgetForItem(message.get());
    ASSERT_NE(anchor, nullptr);
    panel->attachToWidget(anchor);
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->window(), &window);
    EXPECT_FALSE(QApplication::topLevelWidgets().contains(panel));
    // Recomputed on each call, because the expected point, the anchor's bottom-left corner in
    // global coordinates, moves with the window.
    const auto expected = [&] { return anchor->mapToGlobal(QPoint(0, anchor->height())); };
    EXPECT_EQ(panel->mapToGlobal(QPoint(0, 0)), expected());
    EXPECT_TRUE(panel->isVisible());
    // Showing the panel must leave the toolbar's window active.
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(panel->ignoresMouseEvents());

    // Moving the window must carry the panel with it, as a child widget and not a separate window.
    window.move(250, 180);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->mapToGlobal(QPoint(0, 0)), expected());
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
}

} // namespace

namespace {

// Three selectable items and a plain one; each click is logged with the selection it saw.
struct SelectableToolbarFixture : ToolbarFixture {
    // Each entry is the sender's tag, "bar" if the sender knows its toolbar item and "?" if not,
    // and the identifier selected when the action arrived.
    std::vector<std::string> heard;
    void SetUp() override {
        ToolbarFixture::SetUp();
        controller.playable = true;
        controller.onChoose = [this](MenuItem* sender) {
            heard.push_back(std::to_string(sender->tag()) +
                            (sender->toolbarItem() != nullptr ? " bar " : " ? ") +
                            toolbar.selectedItemIdentifier());
        };
        // Appended after play and message, so pick0, pick1 and pick2 sit at indices 2, 3 and 4.
        for (int tag = 0; tag < 3; ++tag) {
            auto item = std::make_shared<ToolbarItem>("pick" + std::to_string(tag));
            item->setLabel("Pick " + std::to_string(tag));
            item->setAction("choose:");
            item->setTag(tag);
            item->setSelectable(true);
            toolbar.addItem(item);
        }
    }
    QToolButton* buttonOf(const std::string& id) {
        return qobject_cast<QToolButton*>(toolbar.widgetForItem(toolbar.itemWithIdentifier(id)));
    }
    // Far apart in time: two clicks, not a double click.
    void click(QToolButton* b) { uitest::WindowEvents(*b).click(b->rect().center(), time += 5000); }
    // Clicks 5000 ms apart so two clicks on one button are not taken as a double click.
    ulong time = 1000;
    std::vector<bool> checked() {
        return {buttonOf("pick0")->isChecked(), buttonOf("pick1")->isChecked(),
                buttonOf("pick2")->isChecked()};
    }
};

} // namespace

TEST_F(SelectableToolbarFixture, OneSelectableItemIsSelectedAtATime) {
    EXPECT_EQ(toolbar.selectedItemIdentifier(), "");
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
    toolbar.setSelectedItemIdentifier("pick0");
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    // Selecting from code sends no action.
    EXPECT_TRUE(heard.empty());
    // A click selects before the action is sent; a click on the selected item keeps it selected.
    click(buttonOf("pick2"));
    click(buttonOf("pick2"));
    // Both entries read pick2 as already selected, so selection comes before the action; the
    // second click leaves it selected.
    EXPECT_EQ(heard, (std::vector<std::string>{"2 bar pick2", "2 bar pick2"}));
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
    // A plain item does not take the selection.
    click(button());
    EXPECT_EQ(toolbar.selectedItemIdentifier(), "pick2");
    EXPECT_FALSE(button()->isChecked());
    // Nor does an unknown or plain identifier; a rebuild keeps the selection; removing the item clears it.
    toolbar.setSelectedItemIdentifier("play");
    EXPECT_EQ(toolbar.selectedItemIdentifier(), "");
    toolbar.setSelectedItemIdentifier("pick1");
    // The mode change and the insertion both rebuild the bar; pick1 must stay selected and checked
    // through both.
    toolbar.setDisplayMode(Toolbar::DisplayMode::IconOnly);
    toolbar.insertItemAtIndex(std::make_shared<ToolbarItem>("extra"), 0);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
    // After "extra" went in at 0 the order is extra, play, message, pick0, pick1, so index 4 is
    // the selected pick1, and removing it clears the selection.
    toolbar.removeItemAtIndex(4);
    EXPECT_EQ(toolbar.selectedItemIdentifier(), "");
}

// A palette never becomes the key window: neither showing it nor a click into it takes the keyboard from
// the window that has it, and the click still reaches the palette's widget.
TEST(PaletteWindowTest, ShowingOrClickingAPaletteLeavesTheKeyboardWhereItWas) {
    Application app;
    Window document;
    document.resize(300, 200);
    document.move(20, 20);
    document.show();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    // A Palette kind window, shown beside the document window without being made active.
    Window palette(Window::Kind::Palette);
    auto* pressed = new QToolButton;
    // Checkable, so its checked state proves the click reached the palette's widget.
    pressed->setCheckable(true);
    palette.setCentralWidget(pressed);
    palette.resize(120, 120);
    palette.move(400, 20);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    QCoreApplication::processEvents();
    EXPECT_FALSE(palette.canBecomeMain());
    // Showing the palette must not move the keyboard focus from the document.
    EXPECT_EQ(QGuiApplication::focusWindow(), document.windowHandle());
    QTest::mouseClick(palette.windowHandle(), Qt::LeftButton, {},
                      pressed->mapTo(&palette, pressed->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pressed->isChecked());
    EXPECT_EQ(QGuiApplication::focusWindow(), document.windowHandle());
    EXPECT_TRUE(document.isActiveWindow());
    EXPECT_FALSE(palette.isActiveWindow());
}
