// Where a window that works for another opens: beside it where a screen has room, clear of the part in
// use, or where the user last put it when that place is still usable; and how a move by the user is kept.

#include "platform/ui/WindowPlacement.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

TEST(WindowPlacementTest, BesideTheOwnerWhereAScreenHasRoomElseInACornerClearOfThePartInUse) {
    const std::vector<QRect> oneScreen = {QRect(0, 0, 1600, 1000)};
    const std::vector<QRect> twoScreens = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    struct Case {
        const char* name;
        std::vector<QRect> screens;
        QSize size;
        QRect owner;
        QRect avoid;
        QPoint expected;
        bool clear = true;
    };
    const std::vector<Case> cases = {
        {"room on the right: lined up with the owner's top",
         oneScreen,
         {400, 300},
         {100, 100, 800, 700},
         {200, 200, 100, 80},
         {908, 100}},
        {"near the bottom the window slides up into the screen",
         oneScreen,
         {400, 300},
         {100, 800, 800, 190},
         {200, 850, 100, 80},
         {908, 700}},
        {"no room on the right: on the left",
         oneScreen,
         {400, 300},
         {500, 100, 1000, 700},
         {600, 200, 100, 80},
         {92, 100}},
        {"no room on either side: below",
         oneScreen,
         {400, 300},
         {0, 0, 1500, 600},
         {100, 100, 100, 80},
         {0, 608}},
        {"room only above", oneScreen, {400, 300}, {0, 400, 1500, 600}, {100, 500, 100, 80}, {0, 92}},
        {"on the next screen to the right",
         twoScreens,
         {500, 300},
         {100, 100, 900, 600},
         {200, 200, 100, 80},
         {1008, 100}},
        // The owner fills the screen: the corner farthest from the selected bar.
        {"a bar at the top left: bottom right",
         oneScreen,
         {500, 400},
         {0, 0, 1600, 1000},
         {100, 100, 200, 100},
         {1100, 600}},
        {"a bar at the bottom right: top left",
         oneScreen,
         {500, 400},
         {0, 0, 1600, 1000},
         {1200, 800, 200, 100},
         {0, 0}},
        {"a bar in the middle of a small screen: it cannot be helped",
         {QRect(0, 0, 600, 500)},
         {500, 400},
         {0, 0, 600, 500},
         {250, 200, 100, 80},
         {100, 100},
         false},
        {"a bar near the top of a small screen: the lower corner that leaves it free",
         {QRect(0, 0, 600, 500)},
         {500, 300},
         {0, 0, 600, 500},
         {250, 60, 100, 80},
         {100, 200}},
        {"nothing in use: top right", oneScreen, {500, 400}, {0, 0, 1600, 1000}, QRect(), {1100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = WindowPlacement::besideOwner(c.size, c.owner, c.avoid, c.screens);
        EXPECT_EQ(at, c.expected);
        EXPECT_NE(QRect(at, c.size).intersects(c.avoid), c.clear);
    }
}

// Palettes opened one after the other: a window opens clear of the windows already up for its owner where
// the room beside the owner or a corner of the screen allows, and covers them only where every place does.
TEST(WindowPlacementTest, AWindowOpensClearOfTheOtherWindowsOfItsOwner) {
    const std::vector<QRect> oneScreen = {QRect(0, 0, 1600, 1000)};
    const QRect fills(0, 0, 1600, 1000);
    const QRect barTopLeft(100, 100, 200, 100);
    struct Case {
        const char* name;
        QRect owner;
        QRect avoid;
        std::vector<QRect> others;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {"the place on the right taken: on the left",
         {500, 100, 600, 700},
         {600, 200, 100, 80},
         {{1108, 100, 400, 300}},
         {92, 100}},
        {"another window elsewhere: on the right as ever",
         {500, 100, 600, 700},
         {600, 200, 100, 80},
         {{0, 900, 300, 100}},
         {1108, 100}},
        {"every place beside taken: the first of them",
         {500, 100, 600, 700},
         {600, 200, 100, 80},
         {fills},
         {1108, 100}},
        {"no room beside, the corner farthest from the bar taken: the next corner clear of both",
         fills,
         barTopLeft,
         {{1100, 600, 500, 400}},
         {1100, 0}},
        // Beside one of them there is a place clear of both and of the bar.
        {"no room beside and every corner clear of the bar taken: beside one of them, clear of all",
         fills,
         barTopLeft,
         {{1100, 0, 500, 1000}, {0, 600, 1100, 400}},
         {592, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size(400, 300);
        const QSize corner(500, 400);
        const QSize windowSize = c.owner == fills ? corner : size;
        const QPoint at = WindowPlacement::besideOwner(windowSize, c.owner, c.avoid, oneScreen, c.others);
        EXPECT_EQ(at, c.expected);
        EXPECT_FALSE(QRect(at, windowSize).intersects(c.avoid));
    }
}

// A song window filling a 1400 x 1000 screen, its message line in the toolbar at the top: a tool window
// opens wholly on the screen, never over the message line nor over a tool window the user put somewhere,
// and as far from the bar in use as the rest allows.
TEST(WindowPlacementTest, AToolWindowOpensOnTheScreenClearOfTheMessageLineAndTheOtherToolWindows) {
    const QRect screen(0, 0, 1400, 1000);
    const QRect song = screen;
    const QRect messageLine(620, 28, 560, 44);
    const QSize palette(300, 420);
    struct Case {
        const char* name;
        QRect bar;
        std::vector<QRect> others;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        // The corner farthest from a bar low on the left is the top right, over the message line.
        {"a bar low on the left: the farthest corner that leaves the line in sight",
         {400, 820, 200, 100},
         {},
         {1100, 580}},
        {"a bar at the top left: bottom right", {80, 120, 200, 100}, {}, {1100, 580}},
        {"a bar at the bottom right: top left", {1100, 820, 200, 100}, {}, {0, 0}},
        // The user put the symbols palette at the bottom left.
        {"beside the symbols palette at the bottom left",
         {80, 120, 200, 100},
         {{0, 640, 280, 360}},
         {1100, 580}},
        {"a bar at the bottom right, the symbols palette at the top left: bottom left",
         {1100, 820, 200, 100},
         {{0, 0, 280, 360}},
         {0, 580}},
        {"every corner taken or in use: beside a palette, clear of the line and the bar",
         {1100, 120, 200, 100},
         {{0, 0, 280, 360}, {0, 640, 280, 360}, {1120, 640, 280, 360}},
         {288, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at =
            WindowPlacement::besideOwner(palette, song, c.bar, {screen}, c.others, {messageLine});
        EXPECT_EQ(at, c.expected);
        const QRect frame(at, palette);
        EXPECT_TRUE(screen.contains(frame));
        EXPECT_FALSE(frame.intersects(messageLine));
        EXPECT_FALSE(frame.intersects(c.bar));
        for (const QRect& other : c.others) {
            EXPECT_FALSE(frame.intersects(other));
        }
    }
    // A place beside the song window is not taken either where the line reaches over it.
    const QRect smaller(0, 0, 1000, 1000);
    EXPECT_EQ(
        WindowPlacement::besideOwner(palette, smaller, {80, 120, 200, 100}, {screen}, {}, {messageLine}),
        QPoint(1100, 580));
}

// A window that reaches past its screen is moved, as little as it takes, wholly onto the screen it covers
// most; one larger than the screen keeps its top left corner on it.
TEST(WindowPlacementTest, AWindowIsMovedWhollyOntoItsScreen) {
    const std::vector<QRect> oneScreen = {QRect(0, 0, 1400, 1000)};
    const std::vector<QRect> twoScreens = {QRect(0, 0, 1400, 1000), QRect(1400, 100, 1000, 800)};
    struct Case {
        const char* name;
        std::vector<QRect> screens;
        QRect frame;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {"wholly on the screen: stays", oneScreen, {1180, 500, 200, 431}, {1180, 500}},
        {"preferences 171 pixels past the bottom", oneScreen, {1180, 740, 200, 431}, {1180, 569}},
        {"a palette 15 pixels past the bottom", oneScreen, {1090, 595, 310, 420}, {1090, 580}},
        {"past the right and the top", oneScreen, {1300, -30, 200, 100}, {1200, 0}},
        {"larger than the screen", oneScreen, {-50, -50, 1600, 1200}, {0, 0}},
        {"mostly on the second screen: onto it", twoScreens, {2300, 850, 200, 100}, {2200, 800}},
        {"off every screen: onto the nearest", twoScreens, {3000, 2000, 200, 100}, {2200, 800}},
        {"no screens: stays", {}, {3000, 2000, 200, 100}, {3000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::ontoScreen(c.frame, c.screens), c.expected);
    }
}

TEST(WindowPlacementTest, ARememberedPlaceIsReadAsUntrustedText) {
    struct Case {
        const char* text;
        std::optional<QPoint> place;
    };
    const std::vector<Case> cases = {
        {"120,80", QPoint(120, 80)},
        {"-1500,-20", QPoint(-1500, -20)},
        {"0,0", QPoint(0, 0)},
        {"", std::nullopt},
        {"120", std::nullopt},
        {"120,", std::nullopt},
        {",80", std::nullopt},
        {"120,80,4", std::nullopt},
        {" 120,80", std::nullopt},
        {"120, 80", std::nullopt},
        {"1e3,80", std::nullopt},
        {"12345678,80", std::nullopt},
        {"99999999999999999999,1", std::nullopt},
        {"--5,1", std::nullopt},
        {"x,y", std::nullopt},
        {"{{120, 80}, {10, 10}}", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacement::parsePosition(c.text), c.place) << "'" << c.text << "'";
    }
    EXPECT_EQ(WindowPlacement::parsePosition(WindowPlacement::positionText(QPoint(-7, 300))),
              QPoint(-7, 300));
}

TEST(WindowPlacementTest, APlaceIsUsableWhileEnoughOfTheTopEdgeLiesOnAScreen) {
    const std::vector<QRect> screens = {QRect(0, 0, 1600, 1000), QRect(1600, 200, 1200, 800)};
    struct Case {
        const char* name;
        QRect frame;
        bool reachable;
    };
    const std::vector<Case> cases = {
        {"inside", {100, 100, 400, 300}, true},
        {"mostly off the right edge, its top left on the screen", {1500, 100, 400, 300}, true},
        {"only 40 points of its top edge on the screen", {-360, 100, 400, 300}, false},
        {"the top edge above the screen", {100, -10, 400, 300}, false},
        {"on the second screen", {1700, 300, 400, 300}, true},
        {"beside the second screen's top, where no screen is", {1700, 100, 400, 300}, false},
        {"where a screen once stood", {4000, 100, 400, 300}, false},
        {"no size", {100, 100, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacement::isReachable(c.frame, screens), c.reachable) << c.name;
    }
}

// A real window put before it shows, with the user defaults of the test; the offscreen screen is the
// only screen.
class WindowPlacedTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = UserDefaults::replaceStandard(
            std::make_unique<UserDefaults>(std::make_unique<MemoryDefaultsStore>()));
        owner.resize(300, 300);
        owner.move(screen().topLeft());
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        panel.resize(200, 150);
        panel.setPositionDefaultsKey("testPanelPosition");
    }
    void TearDown() override { UserDefaults::replaceStandard(std::move(previous_)); }
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static std::optional<std::string> stored() {
        return UserDefaults::standard().stringForKey("testPanelPosition");
    }

    Window owner;
    Window panel{Window::Kind::Panel};

private:
    std::unique_ptr<UserDefaults> previous_;
};

TEST_F(WindowPlacedTest, ASavedPlaceIsUsedOnlyWhileItIsOnAScreenAndLeavesThePartInUseFree) {
    const QRect inUse(owner.frameGeometry().topLeft() + QPoint(20, 20), QSize(60, 40));
    // Not shown yet, the panel is taken to get a frame like the owner's.
    const QSize frame = panel.size() + (owner.frameGeometry().size() - owner.size());
    const QPoint beside =
        WindowPlacement::besideOwner(frame, owner.frameGeometry(), inUse, WindowPlacement::screenAreas());
    const QPoint saved = screen().bottomRight() - QPoint(250, 200);
    struct Case {
        const char* name;
        std::optional<std::string> text;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {"nothing saved", std::nullopt, beside},
        {"a place on the screen", WindowPlacement::positionText(saved), saved},
        {"a place off every screen", std::string("5000,5000"), beside},
        {"a place above the screen", std::string("10,-400"), beside},
        {"not a place", std::string("right there"), beside},
        {"a place over the part in use", WindowPlacement::positionText(inUse.topLeft()), beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) {
            UserDefaults::standard().setString("testPanelPosition", *c.text);
        } else {
            UserDefaults::standard().removeObjectForKey("testPanelPosition");
        }
        panel.move(1, 1);
        EXPECT_TRUE(panel.placeBeside(&owner, inUse));
        EXPECT_EQ(panel.pos(), c.expected);
    }
    // Without an owner and without a usable place the window stays where it is.
    UserDefaults::standard().removeObjectForKey("testPanelPosition");
    Window never(Window::Kind::Panel);
    never.move(3, 4);
    EXPECT_FALSE(never.placeBeside(nullptr, inUse));
    EXPECT_EQ(never.pos(), QPoint(3, 4));
}

// Opened again and again for bars all over the song, a window keeps its own place (where the user put it,
// else where it first opened) and steps aside only while there it would cover the bar being edited; the
// next time it is back. The owner fills the screen, so that there is no room beside it and every placing
// anew would go to the corner farthest from the bar: such a window would wander from corner to corner.
TEST_F(WindowPlacedTest, AWindowKeepsItsOwnPlaceAndStepsAsideOnlyWhileItWouldCoverTheBar) {
    const QRect area = screen();
    owner.setGeometry(area);
    const QSize size(200, 150);
    const QSize frame = owner.frameGeometry().size() - owner.size();
    const QSize bar(80, 40);
    const QRect topLeft(area.topLeft() + QPoint(40, 40), bar);
    const QRect topRight(area.topRight() + QPoint(-120, 40), bar);
    const QRect bottomRight(area.bottomRight() - QPoint(120, 80), bar);
    const QPoint bottomRightCorner = area.bottomRight() + QPoint(1, 1) -
                                     QPoint(size.width() + frame.width(), size.height() + frame.height());
    const QPoint userPlace = area.center() - QPoint(100, 75);
    const QRect middle(area.center() - QPoint(40, 20), bar);
    // Right of the user's place: clear of the window as it is, covered by it at its largest.
    const QRect rightOfUserPlace(userPlace + QPoint(size.width() + 20, 40), bar);
    const QSize largest = size + QSize(120, 0);
    const auto beside = [&](const QRect& avoid, QSize windowSize) {
        return WindowPlacement::besideOwner(windowSize + frame, owner.frameGeometry(), avoid,
                                            WindowPlacement::screenAreas());
    };
    struct Open {
        QRect bar;
        QSize largest;
        // Its own place; none: stepped aside, beside the owner clear of the bar.
        std::optional<QPoint> at;
    };
    struct Case {
        const char* name;
        std::optional<QPoint> userPlace;
        std::vector<Open> opens;
    };
    const std::vector<Case> cases = {
        {"never moved",
         std::nullopt,
         {{topLeft, {}, bottomRightCorner},
          {topRight, {}, bottomRightCorner},
          {bottomRight, {}, std::nullopt},
          {topLeft, {}, bottomRightCorner},
          {middle, {}, bottomRightCorner}}},
        {"moved by the user",
         userPlace,
         {{topLeft, {}, userPlace},
          {middle, {}, std::nullopt},
          {bottomRight, {}, userPlace},
          {topRight, {}, userPlace}}},
        {"with room for its largest size",
         userPlace,
         {{rightOfUserPlace, {}, userPlace},
          {rightOfUserPlace, largest, std::nullopt},
          {topLeft, largest, userPlace}}},
    };
    ASSERT_EQ(beside(topLeft, size), bottomRightCorner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userPlace) {
            UserDefaults::standard().setString("testPanelPosition",
                                               WindowPlacement::positionText(*c.userPlace));
        } else {
            UserDefaults::standard().removeObjectForKey("testPanelPosition");
        }
        Window window(Window::Kind::Panel);
        window.resize(size);
        window.setPositionDefaultsKey("testPanelPosition");
        for (std::size_t i = 0; i < c.opens.size(); ++i) {
            const Open& open = c.opens[i];
            SCOPED_TRACE("opening " + std::to_string(i + 1));
            ASSERT_TRUE(window.placeBeside(&owner, open.bar, open.largest));
            const QSize room = open.largest.isValid() ? open.largest : size;
            EXPECT_EQ(window.pos(), open.at.value_or(beside(open.bar, room)));
            EXPECT_FALSE(QRect(window.pos(), room).intersects(open.bar));
        }
    }
}

// The user moves the window (the window system reports the new place): the place is kept for the next
// run, while the window system's own small adjustment after showing it is not taken for a move.
TEST_F(WindowPlacedTest, AMoveByTheUserIsKeptAndTheNextPlacingUsesIt) {
    ASSERT_TRUE(panel.placeBeside(&owner, QRect()));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QPoint placed = panel.pos();
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        panel.windowHandle(), QRect(panel.geometry().topLeft() + QPoint(2, 1), panel.size()));
    EXPECT_FALSE(stored().has_value()) << *stored();

    const QPoint userPlace = placed + QPoint(-120, 90);
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        panel.windowHandle(), QRect(panel.geometry().topLeft() + (userPlace - panel.pos()), panel.size()));
    ASSERT_EQ(panel.pos(), userPlace);
    EXPECT_EQ(stored(), WindowPlacement::positionText(userPlace));
    panel.hide();

    // Another window of the same kind, as in a later run: it opens where the user put the first.
    Window later(Window::Kind::Panel);
    later.resize(panel.size());
    later.setPositionDefaultsKey("testPanelPosition");
    ASSERT_TRUE(later.placeBeside(&owner, QRect()));
    EXPECT_EQ(later.pos(), userPlace);
}

// The second palette opened over a song window that fills the screen goes to a corner of its own, not onto
// the first one (both would take the corner farthest from the bar).
TEST_F(WindowPlacedTest, ASecondPaletteOpensClearOfTheFirst) {
    Application app;
    owner.setGeometry(screen());
    const QRect bar(screen().topLeft() + QPoint(40, 40), QSize(80, 40));
    Window first(Window::Kind::Palette);
    first.resize(200, 150);
    first.setServedWindow(&owner);
    ASSERT_TRUE(first.placeBeside(&owner, bar));
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    Window second(Window::Kind::Palette);
    second.resize(200, 150);
    second.setServedWindow(&owner);
    ASSERT_TRUE(second.placeBeside(&owner, bar));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_FALSE(second.frameGeometry().intersects(first.frameGeometry()))
        << "first at " << first.frameGeometry().x() << "," << first.frameGeometry().y() << ", second at "
        << second.frameGeometry().x() << "," << second.frameGeometry().y();
    EXPECT_FALSE(second.frameGeometry().intersects(bar));
}

// The owner fills the screen and keeps a message line along its top. A palette that the user had put
// where another palette now stands, or whose place lies over the message line, steps aside; a place
// reaching past the screen's edge is moved wholly onto the screen; a window that grows while shown stays
// on the screen.
TEST_F(WindowPlacedTest, AToolWindowShowsWhollyOnTheScreenClearOfTheMessageLineAndTheOtherPalettes) {
    Application app;
    const QRect area = screen();
    owner.setGeometry(area);
    QWidget line(&owner);
    line.setGeometry(area.width() / 2 - 100, 10, 200, 30);
    line.show();
    owner.addPartKeptInSight(&line);
    const QRect lineOnScreen(line.mapToGlobal(QPoint(0, 0)), line.size());
    const QRect bar(area.topLeft() + QPoint(40, 60), QSize(80, 40));
    const QSize size(200, 150);

    // The symbols palette, where the user put it: the bottom left.
    Window symbols(Window::Kind::Palette);
    symbols.resize(size);
    symbols.setServedWindow(&owner);
    symbols.move(area.left(), area.bottom() + 1 - size.height());
    symbols.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&symbols));

    struct Case {
        const char* name;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"saved 35 pixels over the symbols palette",
         WindowPlacement::positionText(symbols.pos() + QPoint(60, -(size.height() - 35)))},
        {"saved over the message line", WindowPlacement::positionText(lineOnScreen.topLeft())},
        {"saved with its lower part past the screen",
         WindowPlacement::positionText(area.bottomRight() - QPoint(300, 60))},
        {"saved past the right edge", WindowPlacement::positionText(QPoint(area.right() - 100, 200))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setString("testPanelPosition", c.saved);
        Window notes(Window::Kind::Palette);
        notes.resize(size);
        notes.setPositionDefaultsKey("testPanelPosition");
        notes.setServedWindow(&owner);
        ASSERT_TRUE(notes.placeBeside(&owner, bar));
        notes.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
        QApplication::processEvents();
        const QRect frame = notes.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(lineOnScreen)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(symbols.frameGeometry())) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(bar)) << frame.x() << "," << frame.y();
    }

    UserDefaults::standard().removeObjectForKey("testPanelPosition");
    // A panel near the bottom made taller while it shows (as a larger pane does): kept on the screen, it
    // moves up.
    panel.move(area.left() + 300, area.bottom() + 1 - panel.height() - 20);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();
    ASSERT_TRUE(area.contains(panel.frameGeometry()));
    panel.resize(panel.width(), panel.height() + 120);
    panel.keepOnScreen();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(panel.frameGeometry()))
        << panel.frameGeometry().y() << " + " << panel.frameGeometry().height();
    EXPECT_FALSE(stored().has_value()) << "a move to keep the window on the screen is no move by the user";
}

} // namespace
