// The preferences window with a song open: its panes, the controls clicked as the user clicks them and
// what each does to the open song, the samples of the chord notation, and values that survive a restart.
#include "DocumentAppFixture.h"

#include "app/TOVApplicationController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVPreferencesColorViewController.h"
#include "app/TOVPreferencesGeneralViewController.h"
#include "app/TOVPreferencesNotationViewController.h"
#include "app/TOVPreferencesWindowController.h"
#include "app/TOVWindowController.h"
#include "glyphs/SVGUtils.h"
#include "glyphs/TOVBezierPathPreview.h"
#include "glyphs/TOVObjectView.h"
#include "input/TOVChord3StepsViewController.h"
#include "input/TOVChordElemGridViewController.h"
#include "input/TOVChordPreviewView.h"
#include "input/TOVChordWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/TOVChordMeasuring.h"
#include "model/TOVUtils.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/SettingsDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/ColorChooserInput.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "platform/ui/WindowPlacement.h"
#include "support/LayoutBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::UserDefaults;

// Where the user clicks a control: a radio button or check box on its indicator (its label may be
// narrower than the widget, which takes clicks on the indicator and the label only), else its middle.
QPointF pointToClick(QWidget* widget) {
    QStyleOptionButton option;
    option.initFrom(widget);
    if (qobject_cast<QRadioButton*>(widget) != nullptr) {
        return QRectF(widget->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, widget))
            .center();
    }
    if (qobject_cast<QCheckBox*>(widget) != nullptr) {
        return QRectF(widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget))
            .center();
    }
    return QRectF(widget->rect()).center();
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// The application as it runs: the delegate launched (its observations in place), songs open with a C
// minor chord in bar 0, and the preferences window shown.
class PreferencesTest : public docapp::LaunchedAppFixture {
protected:
    // Opens a song with a C minor chord in bar 0 and answers its editor; the first song opened is `song`
    // and `editor`.
    TOVEditorViewController* openSongWithAMinorChord(const std::string& fileName = "Song.tovz") {
        TOVPersistentDocument* opened = openNewSongWindow(fileName);
        EXPECT_NE(opened, nullptr);
        Bar* bar = opened != nullptr ? tovtest::findBar(opened->documentData(), 0) : nullptr;
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr) {
            return nullptr;
        }
        TOVEditorViewController* its = opened->windowController()->editorController();
        bar->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 1, 70, 17), 0);
        its->refreshAll();
        docapp::settle();
        if (song == nullptr) {
            song = opened;
            editor = its;
        }
        return its;
    }
    TOVPreferencesWindowController& showPreferences() {
        TOVUtils::showPreferencesWindow();
        TOVPreferencesWindowController& preferences = *TOVPreferencesWindowController::singletonInstance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preferences.window()));
        return preferences;
    }
    // A click as the window system delivers it, each well after the one before.
    void clickWidget(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        uitest::WindowEvents input(*widget);
        input.click(pointToClick(widget), time += 5000);
    }
    // Clicks the pane's item in the toolbar.
    void clickPane(TOVPreferencesWindowController& preferences, int tag) {
        clickWidget(preferences.toolbar()->widgetForAction(preferences.toolbarItem(tag)));
        docapp::settle();
    }
    template <typename Control>
    Control* control(TOVPreferencesWindowController& preferences, const char* name) {
        auto* found = preferences.window()->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static std::optional<platform::BezierPath> chordOutline(TOVEditorViewController* of) {
        return of->editorView()->barViewFromNumberInLower(0, false)->chords().front()->bezierPath();
    }
    static QImage drawn(TOVEditorViewController* of) { return of->host()->grab().toImage(); }

    TOVPersistentDocument* song = nullptr;
    TOVEditorViewController* editor = nullptr;
    ulong time = 1000;
};

// Opened from the Edit menu's shortcut, the window shows General; each pane makes the window exactly as
// wide as the pane, and as tall as the pane with the toolbar, while its top edge stays.
TEST_F(PreferencesTest, OpensOnGeneralAndEachPaneSizesTheWindowBelowAFixedTopEdge) {
    openSongWithAMinorChord();
    platform::Window* songWindow = song->windowController()->window();
    QTest::keyClick(songWindow->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
    docapp::settle();
    TOVPreferencesWindowController& preferences = *TOVPreferencesWindowController::singletonInstance();
    platform::Window* window = preferences.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(preferences.currentView(), preferences.generalViewController()->view());
    EXPECT_EQ(preferences.title().toStdString(), "General");
    EXPECT_EQ(window->windowTitle().toStdString(), "General");
    EXPECT_TRUE(preferences.toolbarItem(0)->isChecked());

    const int top = window->geometry().top();
    const int left = window->geometry().left();
    const int around = window->height() - preferences.mainView()->height();
    EXPECT_EQ(window->height(), preferences.currentView()->height() + around);
    struct Switch {
        int tag;
        QWidget* pane;
        const char* title;
    };
    const Switch switches[] = {{2, preferences.notationViewController()->view(), "Notation"},
                               {1, preferences.colorViewController()->view(), "Color"},
                               {0, preferences.generalViewController()->view(), "General"}};
    int expectedTop = top;
    for (const Switch& to : switches) {
        SCOPED_TRACE(to.title);
        clickPane(preferences, to.tag);
        EXPECT_EQ(preferences.currentView(), to.pane);
        EXPECT_TRUE(to.pane->isVisible());
        EXPECT_EQ(preferences.title().toStdString(), to.title);
        EXPECT_EQ(window->width(), to.pane->width());
        EXPECT_EQ(window->height(), to.pane->height() + around);
        // The top edge stays while the window fits on the screen below it; else the window moves up just
        // enough to lie wholly on the screen, and stays there.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const int frameTop = window->geometry().top() - frame.top();
        expectedTop = std::min(expectedTop, screen.bottom() + 1 - frame.height() + frameTop);
        EXPECT_EQ(window->geometry().top(), expectedTop);
        EXPECT_TRUE(screen.contains(frame));
        EXPECT_EQ(window->geometry().left(), left);
        int visiblePanes = 0;
        for (QWidget* pane :
             {preferences.generalViewController()->view(), preferences.colorViewController()->view(),
              preferences.notationViewController()->view()}) {
            visiblePanes += pane->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(visiblePanes, 1);
    }
    // The Color pane is shorter than the Notation pane: the switch between them really resized.
    EXPECT_LT(preferences.colorViewController()->view()->height(),
              preferences.notationViewController()->view()->height());
    // Not a toolbar item: General, the title kept.
    clickPane(preferences, 2);
    preferences.toolbarItemSelected(nullptr);
    EXPECT_EQ(preferences.currentView(), preferences.generalViewController()->view());
    EXPECT_EQ(preferences.title().toStdString(), "Notation");
}

// The window opens beside the song, clear of its selected bar, so that a change shows on the page at once;
// where the user moves it (the window system reports the move) it opens the next time, read back from the
// user defaults as a later start of the program does.
TEST_F(PreferencesTest, OpensClearOfTheSelectedBarAndWhereTheUserLastPutIt) {
    openSongWithAMinorChord();
    TOVWindowController* controller = song->windowController();
    platform::Window* songWindow = controller->window();
    // In the middle of the screen, where the window once opened over the song's first bars.
    songWindow->move(200, 0);
    songWindow->resize(400, 590);
    controller->setDisplaySize(50);
    controller->updateDisplaySize();
    editor->editorView()->setSelectedBar(editor->editorView()->barViewFromNumberInLower(0, false));
    docapp::settle();
    const QRect bar = editor->selectedBarAreaOnScreen();
    ASSERT_FALSE(bar.isEmpty());
    platform::Window* window = TOVPreferencesWindowController::singletonInstance()->window();
    const auto open = [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == songWindow->windowHandle(); }, 2000));
        QTest::keyClick(songWindow->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
        docapp::settle();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    };
    open();
    const QRect frame = window->frameGeometry();
    EXPECT_FALSE(frame.intersects(bar))
        << "bar " << bar.x() << "," << bar.y() << " window " << frame.x() << "," << frame.y();
    QPoint userPlace;
    for (const QPoint by : {QPoint(-30, -20), QPoint(30, 20), QPoint(-30, 20), QPoint(30, -20),
                            QPoint(0, -40), QPoint(40, 0), QPoint(0, 40), QPoint(-40, 0)}) {
        const QRect moved = frame.translated(by);
        if (platform::WindowPlacement::isReachable(moved, platform::WindowPlacement::screenAreas()) &&
            !moved.intersects(bar)) {
            userPlace = window->pos() + by;
            QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
                window->windowHandle(), window->geometry().translated(by));
            break;
        }
    }
    ASSERT_FALSE(userPlace.isNull()) << "no room to move the window";
    ASSERT_EQ(window->pos(), userPlace);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    docapp::settle();
    ASSERT_FALSE(window->isVisible());
    EXPECT_EQ(UserDefaults::standard().stringForKey("preferencesWindowPosition"),
              std::to_string(userPlace.x()) + "," + std::to_string(userPlace.y()));
    open();
    EXPECT_EQ(window->pos(), userPlace);
}

// Each control as the user works it, the default it writes, and what every open song shows afterwards.
TEST_F(PreferencesTest, EachControlWritesItsDefaultAndEveryOpenSongFollows) {
    openSongWithAMinorChord();
    TOVEditorViewController* other = openSongWithAMinorChord("Other.tovz");
    ASSERT_NE(other, nullptr);
    const std::vector<TOVEditorViewController*> editors = {editor, other};
    TOVPreferencesWindowController& preferences = showPreferences();
    auto& defaults = UserDefaults::standard();
    const auto pick = [&](const char* name, int steps) {
        QComboBox* box = control<QComboBox>(preferences, name);
        box->setFocus();
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
    };
    const auto click = [&](const char* name) { clickWidget(control<QAbstractButton>(preferences, name)); };

    struct Row {
        const char* title;
        int pane;
        std::function<void()> act;
        const char* key;
        std::int64_t written;
        // What the song reads afterwards.
        std::function<void()> effect;
        // Whether the song is drawn again (nothing is rebuilt for any of these).
        bool redrawn;
    };
    const std::vector<Row> rows = {
        {"notes area double click: notes palette", 0, [&] { pick("actionNotesAreaDoubleClick", 1); },
         "actionNotesAreaDoubleClick", 1, [] { EXPECT_EQ(TOVUtils::actionTypeDoubleClickNotesArea(), 1); },
         false},
        {"notes area right click: nothing", 0, [&] { pick("actionNotesAreaRightClick", 1); },
         "actionNotesAreaRightClick", 2, [] { EXPECT_EQ(TOVUtils::actionTypeRightClickNotesArea(), 2); },
         false},
        {"chord row double click: nothing", 0, [&] { pick("actionChordsAreaDoubleClick", 1); },
         "actionChordsAreaDoubleClick", 2, [] { EXPECT_EQ(TOVUtils::actionTypeDoubleClickChordsArea(), 2); },
         false},
        {"chord row right click: one step", 0, [&] { pick("actionChordsAreaRightClick", 1); },
         "actionChordsAreaRightClick", 1, [] { EXPECT_EQ(TOVUtils::actionTypeRightClickChordsArea(), 1); },
         false},
        {"divide input notes: off", 0, [&] { click("divideInputNote"); }, "divideInputNote", 0,
         [] { EXPECT_FALSE(TOVUtils::divideInputNote()); }, false},
        {"repeat barlines: plain (a redraw, no rebuild)", 2, [&] { click("notationBarline1"); },
         "notationBarline", 1, [] { EXPECT_EQ(TOVUtils::notationTypeBarline(), 1); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        clickPane(preferences, row.pane);
        docapp::settle();
        std::vector<int> rebuilt;
        std::vector<std::unique_ptr<PaintCounter>> paints;
        for (TOVEditorViewController* each : editors) {
            rebuilt.push_back(each->rebuildCounts().refreshAll);
            paints.push_back(std::make_unique<PaintCounter>(each->host()));
        }
        row.act();
        EXPECT_EQ(defaults.integerForKey(row.key), row.written);
        row.effect();
        docapp::settle();
        for (std::size_t i = 0; i < editors.size(); ++i) {
            EXPECT_EQ(paints[i]->paints > 0, row.redrawn) << "song " << i;
            EXPECT_EQ(editors[i]->rebuildCounts().refreshAll, rebuilt[i]) << "song " << i;
        }
        docapp::settle();
    }

    // The six chord notation switches: every chord view is typeset again, the chord window's grids too.
    clickPane(preferences, 2);
    TOVChordElemGridViewController* qualities =
        song->windowController()->chordWindowController()->viewCtrler3Step()->secondViewCtrler();
    const auto minorCell = [qualities] { return qualities->items()[1].bezierPath; };
    struct Switch {
        const char* button;
        const char* key;
        bool changesTheMinorChord;
    };
    const Switch switches[] = {{"notationChordMajor0", "notationChordMajor", false},
                               {"notationChordMinor1", "notationChordMinor", true},
                               {"notationChordDiminished1", "notationChordDiminished", false},
                               {"notationChordAugment1", "notationChordAugment", false},
                               {"notationChordOn1", "notationChordOn", false},
                               {"notationChordSharpFlat1", "notationChordSharpFlat", false}};
    for (const Switch& change : switches) {
        SCOPED_TRACE(change.button);
        std::vector<std::optional<platform::BezierPath>> chordsBefore;
        for (TOVEditorViewController* each : editors) {
            chordsBefore.push_back(chordOutline(each));
        }
        const auto cellBefore = minorCell();
        const auto profileBefore = TOVUtils::chordViewFactory()->profile();
        click(change.button);
        EXPECT_EQ(defaults.integerForKey(change.key),
                  change.button[std::string(change.button).size() - 1] - '0');
        EXPECT_NE(TOVUtils::chordViewFactory()->profile(), profileBefore);
        EXPECT_EQ(TOVUtils::chordViewFactory()->profile(), TOVUtils::currentChordNotationProfile());
        for (std::size_t i = 0; i < editors.size(); ++i) {
            EXPECT_EQ(chordOutline(editors[i]) != chordsBefore[i], change.changesTheMinorChord)
                << "song " << i;
        }
        EXPECT_EQ(minorCell() != cellBefore, change.changesTheMinorChord);
    }
}

// The page colour: every open song is drawn on the colour picked in the chooser, at once.
TEST_F(PreferencesTest, ThePageColourPickedInTheChooserRedrawsEveryOpenSong) {
    openSongWithAMinorChord();
    TOVEditorViewController* other = openSongWithAMinorChord("Other.tovz");
    ASSERT_NE(other, nullptr);
    const std::vector<TOVEditorViewController*> editors = {editor, other};
    TOVPreferencesWindowController& preferences = showPreferences();
    clickPane(preferences, 1);
    std::vector<QImage> white;
    for (TOVEditorViewController* each : editors) {
        white.push_back(drawn(each));
    }
    auto* button = control<platform::ColorButton>(preferences, "pageBackgroundColor");
    clickWidget(button);
    QColorDialog* chooser = button->chooser();
    uitest::typeColorIntoChooser(chooser, "#ffe0c0");
    for (TOVEditorViewController* each : editors) {
        EXPECT_TRUE(each->editorView()->needsDisplay());
    }
    docapp::settle();
    EXPECT_EQ(TOVUtils::pageBackgroundColor().r, 1.0);
    for (std::size_t i = 0; i < editors.size(); ++i) {
        SCOPED_TRACE("song " + std::to_string(i));
        const QImage tinted = drawn(editors[i]);
        ASSERT_EQ(tinted.size(), white[i].size());
        // Pixels that were the white page are now the colour picked.
        int whitePixels = 0;
        int turned = 0;
        for (int y = 0; y < tinted.height(); y += 7) {
            for (int x = 0; x < tinted.width(); x += 7) {
                if (white[i].pixelColor(x, y) == QColor(Qt::white)) {
                    ++whitePixels;
                    turned += tinted.pixelColor(x, y) == QColor(0xff, 0xe0, 0xc0) ? 1 : 0;
                }
            }
        }
        ASSERT_GT(whitePixels, 100);
        EXPECT_GT(turned, whitePixels / 2);
    }
    chooser->close();
}

// The half-diminished sample by the minor and sharp/flat switches; a switch of the "on" notation changes
// its own sample only.
TEST_F(PreferencesTest, NotationSamplesFollowTheirSwitches) {
    TOVPreferencesWindowController& preferences = showPreferences();
    clickPane(preferences, 2);
    TOVPreferencesNotationViewController& notation = *preferences.notationViewController();
    auto& defaults = UserDefaults::standard();
    struct Case {
        std::int64_t minor;
        std::int64_t sharpFlat;
        std::optional<std::string> glyph;
    };
    const Case cases[] = {{0, 0, "chordM7-5"},    {0, 1, "chordM7Flat5"}, {1, 0, "chord-7-5"},
                          {1, 1, "chord-7Flat5"}, {2, 0, std::nullopt},   {0, -1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minor) + " " + std::to_string(c.sharpFlat));
        defaults.setInteger("notationChordMinor", c.minor);
        defaults.setInteger("notationChordSharpFlat", c.sharpFlat);
        EXPECT_EQ(TOVPreferencesNotationViewController::resourceNameForM7Minus5(), c.glyph);
        const auto& shown = notation.bezierPathViewM7Minus5()->bezierPath();
        if (!c.glyph) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        // The glyph fitted as the sample fits it.
        TOVBezierPathPreview expected(notation.bezierPathViewM7Minus5()->frame());
        expected.setMarginWithObjectView(5.0);
        expected.setBezierPath(std::make_shared<platform::BezierPath>(
            *SVGUtils::bezierPathFromSVGFile(*TOVUtils::pathForResourceOfType(*c.glyph, "svg"))));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(*shown, *expected.bezierPath());
    }
    defaults.setInteger("notationChordMinor", 0);
    defaults.setInteger("notationChordSharpFlat", 0);

    const std::vector<TOVChordPreviewView*> samples = {
        notation.previewMajor(),     notation.previewMinor(), notation.previewDiminished(),
        notation.previewAugmented(), notation.previewOn(),    notation.previewSharpedFlatted()};
    std::vector<std::optional<platform::BezierPath>> before;
    for (TOVChordPreviewView* sample : samples) {
        ASSERT_TRUE(sample->bezierPath());
        before.push_back(sample->bezierPath());
    }
    clickWidget(preferences.window()->findChild<QRadioButton*>("notationChordOn1"));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i]->bezierPath() != before[i], samples[i] == notation.previewOn()) << i;
    }
}

// A value chosen in the panes is stored: after a restart it wins over the registration and the pane
// shows it; a value changed elsewhere shows in the open pane at once.
TEST_F(PreferencesTest, AChosenValueSurvivesARestartAndTheOpenPaneFollowsOtherChanges) {
    const std::string settings = (dir / "settings.ini").string();
    const auto restart = [&] {
        TOVPreferencesWindowController::releaseSingletonInstance();
        delegate.reset();
        UserDefaults::replaceStandard(
            std::make_unique<UserDefaults>(std::make_unique<platform::SettingsDefaultsStore>(settings)));
        delegate = std::make_unique<TOVApplicationController>();
        application->setDelegate(delegate.get());
        delegate->applicationWillFinishLaunching();
    };
    restart();
    TOVPreferencesWindowController* preferences = &showPreferences();
    clickPane(*preferences, 2);
    clickWidget(control<QRadioButton>(*preferences, "notationChordMinor1"));
    clickPane(*preferences, 0);
    control<QComboBox>(*preferences, "actionChordsAreaRightClick")->setFocus();
    QTest::keyClick(control<QComboBox>(*preferences, "actionChordsAreaRightClick"), Qt::Key_Down);
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    restart();
    EXPECT_EQ(UserDefaults::standard().integerForKey("notationChordMinor"), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey("actionChordsAreaRightClick"), 1);
    EXPECT_EQ(TOVUtils::chordViewFactory()->profile().minor, 1);
    preferences = &showPreferences();
    EXPECT_TRUE(control<QRadioButton>(*preferences, "notationChordMinor1")->isChecked());
    EXPECT_EQ(control<QComboBox>(*preferences, "actionChordsAreaRightClick")->currentIndex(), 1);

    UserDefaults::standard().setInteger("notationChordMinor", 0);
    UserDefaults::standard().setInteger("actionChordsAreaRightClick", 2);
    EXPECT_TRUE(control<QRadioButton>(*preferences, "notationChordMinor0")->isChecked());
    EXPECT_EQ(control<QComboBox>(*preferences, "actionChordsAreaRightClick")->currentIndex(), 2);
    TOVPreferencesWindowController::releaseSingletonInstance();
}

} // namespace
