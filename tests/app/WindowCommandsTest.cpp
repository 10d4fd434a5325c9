#include "AppWindowFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVMainMenu.h"
#include "app/TOVSettingSheets.h"
#include "app/TOVSongSettingViewController.h"
#include "app/TOVWindowController.h"
#include "document/TOVDocumentDump.h"
#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVChordViewFactory.h"
#include "input/TOVChord1stStepViewController.h"
#include "input/TOVChord3StepsViewController.h"
#include "input/TOVChordWindowController.h"
#include "input/TOVMatrixWindowController.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "input/TOVSymbolsPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Symbol.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/data/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenuBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"
#include "platform/ui/WindowPlacement.h"
#include "support/LayoutBuilder.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace {

using apptest::settle;
using platform::Menu;
using platform::MenuItem;
using platform::Point;

// A document window over a new song of single lines, shown and active, with the main menu model for
// the items it validates.
class WindowCommandsTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        apptest::registerAllViewFactories();
        controller = std::make_unique<TOVWindowController>("TOVDocument");
        controller->setManagedObjectContext(context.get());
        context->insertNewObject<Document>("Document");
        TOVSongSettingViewController form;
        controller->createSongSettingFrom(&form);
        controller->createInitialPage();
        platform::Window* window = controller->window();
        app.setMainMenu(mainMenu);
        window->setMenuModel(mainMenu);
        window->resize(760, 700);
        controller->updateEditorView();
        controller->showWindow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        settle();
    }
    void TearDown() override {
        controller.reset();
        AppFixture::TearDown();
    }

    TOVEditorViewController& editor() { return *controller->editorController(); }
    TOVEditorBarView* barView(std::uint64_t num) {
        return editor().editorView()->barViewFromNumberInLower(num, false);
    }
    MenuItem& item(const std::vector<std::string>& menus, const std::string& title) {
        Menu* menu = mainMenu->submenuWithTitle(menus.front());
        for (std::size_t i = 1; i < menus.size() && menu != nullptr; ++i) {
            menu = menu->submenuWithTitle(menus[i]);
        }
        EXPECT_NE(menu, nullptr) << menus.back();
        MenuItem* found = menu != nullptr ? menu->itemWithTitle(title) : nullptr;
        EXPECT_NE(found, nullptr) << title;
        return found != nullptr ? *found : fallback;
    }
    Chord* addChord(std::uint64_t num, std::uint64_t timing) {
        return apptest::addChordTo(barView(num), timing);
    }
    // A point of a view in the document window's coordinates.
    QPoint inWindow(const platform::View& view, Point p) {
        const Point inHost = view.convertPointToView(p, nullptr);
        return editor().host()->mapTo(controller->window(),
                                      QPoint(static_cast<int>(inHost.x), static_cast<int>(inHost.y)));
    }

    TOVChordWindowController& chordWindow() { return *controller->chordWindowController(); }
    // Starts the chord window with the trigger and, once its modal run turns, runs the steps inside it; a
    // run the steps leave open is closed after a while, so that a fault cannot hang the test.
    void runChordWindow(const std::function<void()>& trigger, const std::function<void()>& inside) {
        insideRan = false;
        // Looks for the run every few milliseconds: the trigger's own events may come first.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!insideRan && chordWindow().running()) {
                insideRan = true;
                poll.stop();
                inside();
            }
        });
        poll.start();
        // Tied to the poll timer: it ends with the test and never fires in a later one.
        QTimer::singleShot(20000, &poll, [&] {
            if (chordWindow().running()) {
                ADD_FAILURE() << "the chord window was left open";
                chordWindow().close();
            }
        });
        trigger();
        settle();
        EXPECT_TRUE(insideRan) << "the chord window did not run";
        EXPECT_FALSE(chordWindow().running());
    }
    // The document's undo as the application has it: registration on, groups by event.
    platform::UndoManager& liveUndo() {
        platform::UndoManager& undo = context->undoManager();
        // As the document hands it to its editor.
        editor().registerUndoObservation(&undo);
        if (!undo.isUndoRegistrationEnabled()) {
            undo.enableUndoRegistration();
        }
        undo.setGroupsByEvent(true);
        return undo;
    }
    // Orange pixels of the document window in the chord row of the bar (the cursor mark).
    int orangeInChordRow(TOVEditorBarView* bar) {
        const QImage image = controller->window()->grab().toImage();
        const double ratio = image.devicePixelRatio();
        const QPoint from = inWindow(*bar, Point{0, 0});
        const QPoint to = inWindow(*bar, Point{bar->bounds().width(), bar->posY5LinesTop()});
        int orange = 0;
        for (int y = static_cast<int>(from.y() * ratio); y < static_cast<int>(to.y() * ratio); ++y) {
            for (int x = static_cast<int>(from.x() * ratio); x < static_cast<int>(to.x() * ratio); ++x) {
                const QRgb pixel = image.pixel(x, y);
                orange += qRed(pixel) > 200 && qGreen(pixel) > 80 && qGreen(pixel) < 180 && qBlue(pixel) < 80
                              ? 1
                              : 0;
            }
        }
        return orange;
    }

    // Opens a palette by its key on the song window as the user does, runs `act` on it while it shows, and
    // closes it.
    std::function<void(const std::function<void(platform::Window*)>&)>
    paletteOpener(QWindow* document, TOVPaletteWindowController* of, Qt::Key key) {
        return [document, of, key](const std::function<void(platform::Window*)>& act) {
            QTest::keyClick(document, key, Qt::ControlModifier);
            settle();
            ASSERT_TRUE(of->window()->isVisible());
            act(of->window());
            of->window()->close();
            settle();
        };
    }

    bool insideRan = false;
    std::shared_ptr<Menu> mainMenu = TOVMainMenu::makeMainMenu(nullptr);
    std::unique_ptr<TOVWindowController> controller;
    MenuItem fallback;
};

TEST_F(WindowCommandsTest, MenuItemsAreEnabledAndCheckedByTheirRowsInOrder) {
    // Paste Bars asks the application's clipboard, which an earlier test of the run may have left bars on.
    TOVEditorViewController::generalPasteboard().clearContents();
    struct Case {
        std::vector<std::string> menus;
        std::string title;
        bool normal, barRange; // enabled in normal editing, in a bar-range mode
        int state = -2;        // the check mark set, -2 when none is set
    };
    const Case cases[] = {
        // Nothing is selected: Delete has nothing to take.
        {{"Edit"}, "Delete", false, false},
        {{"Edit"}, "Symbol Properties", false, false},
        {{"Change"}, "Beam", false, false, MenuItem::OffState},
        {{"Change"}, "Convert Note <--> Rest", false, false},
        {{"Change"}, "Flip", false, false},
        {{"Change"}, "Unite", false, false, MenuItem::OffState},
        {{"Change", "Transpose"}, "0", false, false, MenuItem::OnState},
        {{"Change", "Accidental"}, "Up", false, false},
        {{"Change", "Enharmonic"}, "Down", false, false},
        {{"Change", "Note Head"}, "Normal", false, false},
        {{"Change", "Note Head"}, "X", false, false},
        {{"View"}, "Grid", true, true, MenuItem::OffState},
        {{"Edit Bars"}, "Paste Bars", false, false},
        {{"Edit Bars"}, "Normal", true, true},
        // Every other item: only outside the bar-range modes.
        {{"View"}, "Chord Input…", true, false},
        {{"Edit Bars"}, "Copy Bars", true, false},
        {{"Layout"}, "Song Settings…", true, false},
        {{"Change", "Transpose"}, "+2", true, false},
        // Their check marks are the application's, set when their menu opens: validation sets none.
        {{"Layout", "Parts"}, "Single Line", true, false},
        {{"Layout", "Parts"}, "Double Line", true, false},
        {{"Layout", "Bar Number"}, "None", true, false},
        {{"Layout", "Bar Number"}, "At Each Bar", true, false},
        {{"View"}, "Symbols Palette", true, false},
        // Fonts are known by their action, whatever their bundles call them; the mark is the Font menu's.
        {{"Layout", "Font"}, "Default", true, false},
        {{"Layout", "Font"}, "Grid", true, false},
        {{"Layout", "Font"}, "Delete", true, false},
        {{"Layout", "Font"}, "0", true, false},
        {{"Layout", "Font"}, "Paste Bars", true, false},
    };
    Menu* fonts = mainMenu->submenuWithTitle("Layout")->submenuWithTitle("Font");
    int tag = 0;
    for (const char* name : {"Default", "Grid", "Delete", "0", "Paste Bars"}) {
        fonts->addItem(std::make_shared<MenuItem>(name, "changePlugInFont:", "", tag++));
    }
    for (const int mode : {TOVEditorViewController::Normal, TOVEditorViewController::Cut}) {
        editor().setEditBarsMode(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title + " in bar-range mode " + std::to_string(mode));
            MenuItem& shown = item(c.menus, c.title);
            shown.setState(-2);
            shown.setEnabled(true);
            const bool enabled = controller->validateMenuItem(shown);
            EXPECT_EQ(enabled, mode == 0 ? c.normal : c.barRange);
            EXPECT_EQ(shown.state(), c.state);
        }
        // "0" is also set disabled itself.
        EXPECT_FALSE(item({"Change", "Transpose"}, "0").isEnabled());
    }
    editor().setEditBarsMode(TOVEditorViewController::Normal);

    // The grid's mark follows the editor, in a bar-range mode too; a selected chord enables Delete.
    MenuItem& grid = item({"View"}, "Grid");
    for (const bool shown : {true, false}) {
        editor().setShowGrid(shown);
        for (const int mode : {TOVEditorViewController::Normal, TOVEditorViewController::Paste}) {
            editor().setEditBarsMode(mode);
            EXPECT_TRUE(controller->validateMenuItem(grid));
            EXPECT_EQ(grid.state(), shown ? MenuItem::OnState : MenuItem::OffState) << mode;
        }
    }
    editor().setEditBarsMode(TOVEditorViewController::Normal);
    Chord* chord = addChord(1, 0);
    ASSERT_TRUE(editor().editorView()->selectAnObjectViewClearOthers(
        barView(1)->chordViewFromData(chord).get(), true));
    EXPECT_TRUE(controller->validateMenuItem(item({"Edit"}, "Delete")));

    // A selected repeat sign enables Symbol Properties, only in normal editing.
    SymbolRepeat* times =
        barView(2)->bar()->createNewSymbolRepeatWithTypeFrame(TOVSymbolRepeatTimes, {10, 0, 0, 0});
    const auto timesView = barView(2)->createRepeatViewOfDataSelect(TOVSymbolRepeatTimes, times, true);
    ASSERT_NE(timesView, nullptr);
    EXPECT_TRUE(controller->validateMenuItem(item({"Edit"}, "Symbol Properties")));
    editor().setEditBarsMode(TOVEditorViewController::Copy);
    EXPECT_FALSE(controller->validateMenuItem(item({"Edit"}, "Symbol Properties")));
    editor().setEditBarsMode(TOVEditorViewController::Normal);
}

TEST_F(WindowCommandsTest, GridPartsAndBarNumberCommands) {
    platform::Window* window = controller->window();
    // Grid: each command turns it over, and the mark follows.
    MenuItem& grid = item({"View"}, "Grid");
    ASSERT_TRUE(app.sendAction("toggleShowGrid:", &grid, window));
    EXPECT_TRUE(editor().showGrid());
    EXPECT_TRUE(controller->validateMenuItem(grid));
    EXPECT_EQ(grid.state(), MenuItem::OnState);
    app.sendAction("toggleShowGrid:", &grid, window);
    EXPECT_FALSE(editor().showGrid());

    // Parts: two rows at once; back to one only on Continue.
    editor().editorView()->setSelectedBar(barView(1));
    Line* line = barView(1)->bar()->line();
    std::vector<std::string> asked;
    int answer = platform::Alert::AlternateReturn;
    platform::Alert::setAnswerHook([&](const platform::Alert& alert) -> std::optional<int> {
        asked.push_back(alert.messageText() + " | " + alert.informativeText());
        return answer;
    });
    app.sendAction("numberOfRowsDidChange:", &item({"Layout", "Parts"}, "Double Line"), window);
    settle();
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(editor().numberOfRowsInSelectedLine(), 2u);
    app.sendAction("numberOfRowsDidChange:", &item({"Layout", "Parts"}, "Double Line"), window);
    app.sendAction("numberOfRowsDidChange:", &item({"Layout", "Parts"}, "Single Line"), window);
    settle();
    EXPECT_EQ(asked, std::vector<std::string>{"Delete lower part | Lower part will be deleted."});
    EXPECT_EQ(editor().numberOfRowsInSelectedLine(), 2u);
    answer = platform::Alert::DefaultReturn;
    app.sendAction("numberOfRowsDidChange:", &item({"Layout", "Parts"}, "Single Line"), window);
    settle();
    platform::Alert::setAnswerHook({});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(editor().numberOfRowsInSelectedLine(), 1u);
    EXPECT_FALSE(line->isDeleted());

    // Bar numbers: the tag of the item chosen.
    app.sendAction("barNumberShowTypeDidChange:", &item({"Layout", "Bar Number"}, "At Each Bar"), window);
    EXPECT_EQ(controller->docData()->barNumberShow(), 2u);
    app.sendAction("barNumberShowTypeDidChange:", &item({"Layout", "Bar Number"}, "None"), window);
    EXPECT_EQ(controller->docData()->barNumberShow(), 0u);
}

TEST_F(WindowCommandsTest, ArrowKeysOnTheWindowNudgeTheSelectedSignOncePerPress) {
    Bar* bar = barView(1)->bar();
    Symbol* dynamics = bar->createNewSymbolWithTypeFrame(TOVSymbolDynamicsF, {20, 60, 0, 0});
    barView(1)->createDynamicsViewOfDataSelect(TOVSymbolDynamicsF, dynamics, false);
    settle();
    // A real click selects the sign; the keys then go to the window.
    const auto view = barView(1)->objectViewFromData(dynamics);
    ASSERT_NE(view, nullptr);
    uitest::WindowEvents input(*controller->window());
    input.click(inWindow(*view, Point{view->bounds().width() / 2, view->bounds().height() / 2}), 1000);
    settle();
    ASSERT_EQ(editor().editorView()->selectedObjectViewSet().size(), 1u);
    const platform::Point before = dynamics->frame().origin;
    QWindow* window = controller->window()->windowHandle();
    const double step = editor().diffMovingByArrowKey();
    QTest::keyClick(window, Qt::Key_Right);
    settle();
    QTest::keyClick(window, Qt::Key_Up);
    settle();
    EXPECT_NEAR(dynamics->frame().origin.x, before.x + step, 1e-9);
    EXPECT_NEAR(dynamics->frame().origin.y, before.y - step, 1e-9);
}

TEST_F(WindowCommandsTest, ADoubleClickOnASignAndCtrlIOpenTheSheetOfItsKind) {
    // Cancels the first value sheet that shows (within two seconds) and tells which it was; it stops
    // looking once the test lets go of the answer. The watchers belong to the test, so those still
    // looking when it ends go with it.
    const std::vector<TOVSheetController*> sheets = {
        controller->daCapoSettingWindowController(), controller->repeatSettingWindowController(),
        controller->voltaSettingWindowController(), controller->longRestSettingWindowController(),
        controller->speedSettingWindowController()};
    QObject watchers;
    const auto cancelFirstSheet = [sheets, &watchers] {
        auto seen = std::make_shared<std::string>();
        auto* timer = new QTimer(&watchers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, sheets, seen, ticks = 0]() mutable {
            // Once the test has let go, its sheets may be gone with its window: touch nothing.
            if (seen.use_count() == 1) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            for (TOVSheetController* sheet : sheets) {
                if (sheet->window()->isVisible()) {
                    *seen = sheet->window()->objectName().toStdString();
                    QTest::keyClick(sheet->window(), Qt::Key_Escape);
                    ticks = 400;
                }
            }
            if (++ticks > 400) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
        return seen;
    };
    struct Case {
        int type;
        const char* sheet;
    };
    // Signs without a value of their own open nothing (an empty name).
    const Case cases[] = {
        {TOVSymbolDaCapo, "TOVDaCapoSettingWindowController"},
        {TOVSymbolDalSegno, "TOVDaCapoSettingWindowController"},
        {TOVSymbolToCoda, "TOVDaCapoSettingWindowController"},
        {TOVSymbolCoda, "TOVDaCapoSettingWindowController"},
        {TOVSymbolSegno, "TOVDaCapoSettingWindowController"},
        {TOVSymbolRepeatTimes, "TOVRepeatSettingWindowController"},
        {TOVSymbolVoltaBegin, "TOVVoltaSettingWindowController"},
        {TOVSymbolBisEnd, "TOVVoltaSettingWindowController"},
        {TOVSymbolLongRest, "TOVLongRestSettingWindowController"},
        {TOVSymbolTempoSpeed, "TOVSpeedSettingWindowController"},
        {TOVSymbolFine, ""},
        {TOVSymbolVoltaEnd, ""},
        {TOVSymbolBisBegin, ""},
        {TOVSymbolSimile, ""},
    };
    ulong time = 1000;
    std::uint64_t num = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TOVEditorBarView* view = barView(++num);
        ASSERT_NE(view, nullptr);
        Bar* bar = view->bar();
        std::shared_ptr<TOVObjectView> sign;
        if (c.type == TOVSymbolLongRest) {
            bar->setLongRest(3);
            view->createLongRestViewAndSelect(false);
            sign = std::dynamic_pointer_cast<TOVObjectView>(view->longRestView());
        } else if (c.type == TOVSymbolTempoSpeed) {
            SymbolTempo* tempo = bar->createNewSymbolTempoWithTypeFrame(c.type, {10, -20, 0, 0});
            view->createTempoViewOfDataSelect(c.type, tempo, false);
            sign = view->objectViewFromData(tempo);
        } else {
            const bool bracket = c.type == TOVSymbolVoltaBegin || c.type == TOVSymbolVoltaEnd ||
                                 c.type == TOVSymbolBisBegin || c.type == TOVSymbolBisEnd;
            SymbolRepeat* repeat = bar->createNewSymbolRepeatWithTypeFrame(
                c.type, bracket ? platform::Rect(-2, 0, 50, 22) : platform::Rect(10, 0, 0, 0));
            sign = view->createRepeatViewOfDataSelect(c.type, repeat, false);
        }
        ASSERT_NE(sign, nullptr);
        settle();
        const QPoint at = inWindow(*sign, Point{sign->bounds().width() / 2, sign->bounds().height() / 2});
        auto seen = cancelFirstSheet();
        uitest::WindowEvents input(*controller->window());
        input.click(at, time += 5000);
        input.click(at, time += 100);
        settle();
        EXPECT_EQ(*seen, c.sheet);
        ASSERT_EQ(editor().editorView()->selectedObjectViewSet().size(), 1u);
        EXPECT_EQ(editor().editorView()->selectedObjectViewSet().front(), sign);

        // Ctrl+I on the window, the sign still selected: the same sheet, or nothing with the command off.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        EXPECT_EQ(editor().canEnableSymbolPropertiesMenu(), *c.sheet != '\0');
        seen = cancelFirstSheet();
        QTest::keyClick(controller->window()->windowHandle(), Qt::Key_I, Qt::ControlModifier);
        settle();
        EXPECT_EQ(*seen, c.sheet);
    }
}

TEST_F(WindowCommandsTest, DeleteAndBackspaceAndTheDeleteCommandActOnlyWhenDeleteIsEnabled) {
    Chord* first = addChord(1, 0);
    Chord* second = addChord(1, 480);
    Bar* bar = barView(1)->bar();
    Note* triplet = bar->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, 2, 0);
    context->processPendingChanges();
    barView(1)->recreateAllSubViews();
    QWindow* window = controller->window()->windowHandle();
    ulong time = 1000;
    // A real click on a chord selects it; the key goes to the window.
    auto clickChord = [&](Chord* chord) {
        const auto view = barView(1)->chordViewFromData(chord);
        ASSERT_NE(view, nullptr);
        uitest::WindowEvents input(*controller->window());
        input.click(inWindow(*view, Point{view->bounds().width() / 2, view->bounds().height() / 2}),
                    time += 5000);
        settle();
        ASSERT_EQ(editor().editorView()->selectedObjectViewSet().size(), 1u);
    };
    clickChord(first);
    QTest::keyClick(window, Qt::Key_Delete);
    settle();
    EXPECT_EQ(bar->chordArray(), std::vector<Chord*>{second});
    clickChord(second);
    QTest::keyClick(window, Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(bar->chordArray().empty());

    // One member of a tuplet selected: nothing may go, by key or by command.
    TOVNoteView* view = barView(1)->noteViewFromData(triplet).get();
    ASSERT_TRUE(editor().editorView()->selectAnObjectViewClearOthers(view, true));
    view->unselectAllCells();
    view->selectCell(view->unitCellArray()[0].get());
    ASSERT_FALSE(editor().canEnableDeleteMenu());
    for (const int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        QTest::keyClick(window, static_cast<Qt::Key>(key));
        settle();
    }
    MenuItem& deleteItem = item({"Edit"}, "Delete");
    app.sendAction("delete:", &deleteItem, controller->window());
    ASSERT_EQ(bar->noteArray().size(), 1u);
    EXPECT_EQ(triplet->unitArray().size(), 3u);
    // The whole tuplet may go: the command takes it.
    view->selectWholeNote();
    ASSERT_TRUE(editor().canEnableDeleteMenu());
    ASSERT_TRUE(app.sendAction("delete:", &deleteItem, controller->window()));
    EXPECT_TRUE(bar->noteArray().empty());
}

TEST_F(WindowCommandsTest, CtrlKOpensTheChordWindowOnTheSelectedBarAndItsMarkGoesWithIt) {
    editor().editorView()->setSelectedBar(barView(2));
    settle();
    QWindow* window = controller->window()->windowHandle();
    ASSERT_EQ(orangeInChordRow(barView(2)), 0);
    int orangeWhileRunning = 0;
    bool markAsked = false;
    runChordWindow([&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); },
                   [&] {
                       markAsked = editor().layoutViewInquireIsChordInputActive(barView(2));
                       EXPECT_TRUE(chordWindow().window()->isVisible());
                       EXPECT_EQ(chordWindow().editorViewController(), &editor());
                       orangeWhileRunning = orangeInChordRow(barView(2));
                       QTest::keyClick(chordWindow().window()->windowHandle(), Qt::Key_Escape);
                   });
    EXPECT_TRUE(markAsked);
    EXPECT_GT(orangeWhileRunning, 10) << "no cursor mark in the selected bar while the window ran";
    settle();
    EXPECT_FALSE(editor().layoutViewInquireIsChordInputActive(barView(2)));
    EXPECT_EQ(orangeInChordRow(barView(2)), 0);

    // In a bar-range mode the command is off and the key opens nothing.
    editor().setEditBarsMode(TOVEditorViewController::Copy);
    insideRan = false;
    QTimer::singleShot(0, [&] {
        insideRan = chordWindow().running();
        if (insideRan) {
            chordWindow().close();
        }
    });
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    controller->showChordWindowWithMode(0);
    settle();
    EXPECT_FALSE(insideRan);
}

TEST_F(WindowCommandsTest, EachChordWrittenInARunIsOneUndoStepAndStepsAloneRecordNothing) {
    platform::UndoManager& undo = liveUndo();
    Bar* bar = barView(1)->bar();
    const TOVChordElems c = TOVChordElems::fromCodes(0, 12, 70, 17);
    const TOVChordElems g = TOVChordElems::fromCodes(10, 12, 70, 17);
    auto chords = [&] {
        std::string text;
        for (const Chord* chord : bar->chordArray()) {
            text += std::to_string(chord->timing()) + "=" + std::to_string(chord->elemStep1()) + " ";
        }
        return text;
    };

    // Only stepping: nothing to undo, no group left.
    editor().editorView()->setSelectedBar(barView(1));
    const std::uint64_t before = undo.changeCount();
    runChordWindow([&] { controller->showChordWindowWithMode(TOVChordWindowController::ThreeStepMode); },
                   [&] {
                       for (int i = 0; i < 3; ++i) {
                           chordWindow().nextChord();
                       }
                       chordWindow().previousChord();
                       chordWindow().previousChord();
                       chordWindow().close();
                   });
    EXPECT_EQ(undo.changeCount(), before);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.groupsByEvent());

    // Two chords: two steps; the last commit's group is closed after the run.
    editor().editorView()->setSelectedBar(barView(1));
    editor().editorView()->clearSelection();
    runChordWindow([&] { controller->showChordWindowWithMode(TOVChordWindowController::ThreeStepMode); },
                   [&] {
                       chordWindow().setChord(c);
                       chordWindow().nextChord();
                       chordWindow().setChord(g);
                       chordWindow().nextChord();
                       EXPECT_GT(undo.groupingLevel(), 0);
                       chordWindow().close();
                   });
    EXPECT_EQ(chords(), "0=0 480=10 ");
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.groupsByEvent());
    undo.undo();
    settle();
    EXPECT_EQ(chords(), "0=0 ");
    EXPECT_EQ(barView(1)->chordViewArray().size(), 1u);
    undo.undo();
    settle();
    EXPECT_EQ(chords(), "");
    EXPECT_FALSE(undo.canUndo());
}

// The panel closed from its title bar, as the window system asks: the run ends as with Close, the chord
// written stays, the one only being made goes, and the document's undo is back to grouping by event with
// no group left open.
TEST_F(WindowCommandsTest, ClosingTheChordWindowByItsTitleBarEndsTheRunAndKeepsWhatWasWritten) {
    platform::UndoManager& undo = liveUndo();
    Bar* bar = barView(1)->bar();
    editor().editorView()->setSelectedBar(barView(1));
    ulong time = 10000;
    const auto clickKey = [&](int value) {
        QWidget* key = chordWindow().viewCtrler3Step()->firstViewCtrler()->keyView(value);
        uitest::WindowEvents(*key).click(key->rect().center(), time += 5000);
    };
    runChordWindow([&] { controller->showChordWindowWithMode(TOVChordWindowController::ThreeStepMode); },
                   [&] {
                       QWindow* panel = chordWindow().window()->windowHandle();
                       clickKey(0);
                       QTest::keyClick(panel, Qt::Key_Return);
                       clickKey(7); // made, not written
                       EXPECT_GT(undo.groupingLevel(), 0) << "the last commit's group is still open";
                       QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                           panel);
                       EXPECT_FALSE(chordWindow().window()->isVisible());
                       EXPECT_EQ(chordWindow().editorViewController(), nullptr);
                   });
    ASSERT_EQ(bar->chordArray().size(), 1u);
    EXPECT_EQ(bar->chordArray().front()->timing(), 0u);
    EXPECT_EQ(bar->chordArray().front()->elemStep1(), 0);
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.groupsByEvent());
    EXPECT_FALSE(editor().layoutViewInquireIsChordInputActive(barView(1)));
    undo.undo();
    settle();
    EXPECT_TRUE(bar->chordArray().empty());
    EXPECT_FALSE(undo.canUndo());
}

// Runs a modal input window as runChordWindow does, for any window: `running` tells when its run turns.
static void runModalWindow(const std::function<void()>& trigger, const std::function<bool()>& running,
                           const std::function<void()>& inside) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ran && running()) {
            ran = true;
            poll.stop();
            inside();
        }
    });
    poll.start();
    trigger();
    settle();
    EXPECT_TRUE(ran) << "the window did not run";
}

// The input windows open clear of the selected bar: a small window at half size leaves room for them on
// the small test screen. The chord window and the matrix hand the keyboard back to the document window
// when they close, so that its keys (Ctrl+S, the arrows) reach it without a window manager.
TEST_F(WindowCommandsTest, InputWindowsOpenClearOfTheSelectedBarAndTheKeyboardComesBack) {
    platform::Window* document = controller->window();
    document->move(0, 0);
    document->resize(400, 590);
    controller->setDisplaySize(50);
    controller->updateDisplaySize();
    editor().editorView()->setSelectedBar(barView(0));
    settle();
    QWindow* window = document->windowHandle();
    const QRect bar = editor().selectedBarAreaOnScreen();
    ASSERT_FALSE(bar.isEmpty());

    QRect chordFrame;
    runChordWindow([&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); },
                   [&] {
                       chordFrame = chordWindow().window()->frameGeometry();
                       QTest::keyClick(chordWindow().window()->windowHandle(), Qt::Key_Escape);
                   });
    EXPECT_FALSE(chordFrame.intersects(bar))
        << "bar " << bar.x() << "," << bar.y() << " window " << chordFrame.x() << "," << chordFrame.y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 2000));

    TOVMatrixWindowController& matrix = *controller->matrixWindowController();
    QRect matrixFrame;
    runModalWindow([&] { QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier); },
                   [&] { return matrix.running(); },
                   [&] {
                       matrixFrame = matrix.window()->frameGeometry();
                       QTest::keyClick(matrix.window()->windowHandle(), Qt::Key_Escape);
                   });
    EXPECT_FALSE(matrixFrame.isEmpty());
    EXPECT_FALSE(matrixFrame.intersects(bar))
        << "bar " << bar.x() << "," << bar.y() << " window " << matrixFrame.x() << "," << matrixFrame.y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 2000));

    // The palettes, opened from their keys, clear of the bar too; the keyboard stays with the document.
    for (TOVPaletteWindowController* palette :
         std::vector<TOVPaletteWindowController*>{TOVNotesPaletteWindowController::singletonInstance(),
                                                  TOVSymbolsPaletteWindowController::singletonInstance()}) {
        palette->window()->hide();
    }
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    settle();
    for (TOVPaletteWindowController* palette :
         std::vector<TOVPaletteWindowController*>{TOVNotesPaletteWindowController::singletonInstance(),
                                                  TOVSymbolsPaletteWindowController::singletonInstance()}) {
        SCOPED_TRACE(palette->window()->objectName().toStdString());
        EXPECT_TRUE(palette->window()->isVisible());
        EXPECT_FALSE(palette->window()->frameGeometry().intersects(bar));
        palette->window()->hide();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 2000));
}

// Each input window is a tool window of the song window it works for, which the window system keeps above
// that window; opened again for a bar elsewhere on the page, it stands where it stood. The song window fills
// the screen, so that a window placed anew clear of each bar would go from corner to corner.
TEST_F(WindowCommandsTest, EachInputWindowBelongsToTheSongWindowAndKeepsItsPlaceForAnotherBar) {
    platform::Window* song = controller->window();
    song->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    controller->setDisplaySize(50);
    controller->updateDisplaySize();
    settle();
    QWindow* document = song->windowHandle();
    TOVMatrixWindowController& matrix = *controller->matrixWindowController();
    TOVPaletteWindowController* notes = TOVNotesPaletteWindowController::singletonInstance();
    TOVPaletteWindowController* symbols = TOVSymbolsPaletteWindowController::singletonInstance();
    using Act = std::function<void(platform::Window*)>;
    const auto palette = [&](TOVPaletteWindowController* of, Qt::Key key) {
        return paletteOpener(document, of, key);
    };
    struct Case {
        const char* name;
        std::function<void(const Act&)> open;
    };
    const std::vector<Case> cases = {
        {"chord window",
         [&](const Act& act) {
             runChordWindow([&] { QTest::keyClick(document, Qt::Key_K, Qt::ControlModifier); },
                            [&] {
                                act(chordWindow().window());
                                chordWindow().close();
                            });
         }},
        {"matrix",
         [&](const Act& act) {
             runModalWindow([&] { QTest::keyClick(document, Qt::Key_M, Qt::ControlModifier); },
                            [&] { return matrix.running(); },
                            [&] {
                                act(matrix.window());
                                QTest::keyClick(matrix.window()->windowHandle(), Qt::Key_Escape);
                            });
         }},
        {"notes palette", palette(notes, Qt::Key_1)},
        {"symbols palette", palette(symbols, Qt::Key_2)},
    };
    const auto keyboardBack = [&] {
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == document; }, 2000);
    };
    notes->window()->hide();
    symbols->window()->hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().editorView()->setSelectedBar(barView(0));
        settle();
        const QRect first = editor().selectedBarAreaOnScreen();
        ASSERT_TRUE(keyboardBack());
        QRect stood;
        c.open([&](platform::Window* window) {
            EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
            EXPECT_EQ(window->windowHandle()->transientParent(), document);
            stood = window->frameGeometry();
        });
        ASSERT_FALSE(stood.isEmpty());
        // The bar farthest from the first that the window leaves uncovered where it stood.
        std::uint64_t other = 0;
        for (std::uint64_t num = 1; barView(num) != nullptr; ++num) {
            editor().editorView()->setSelectedBar(barView(num));
            const QRect area = editor().selectedBarAreaOnScreen();
            editor().editorView()->setSelectedBar(barView(other));
            const QRect best = editor().selectedBarAreaOnScreen();
            if (!area.intersects(stood) && (area.center() - first.center()).manhattanLength() >
                                               (best.center() - first.center()).manhattanLength()) {
                other = num;
            }
        }
        ASSERT_NE(other, 0U) << "every other bar lies under the window";
        editor().editorView()->setSelectedBar(barView(other));
        settle();
        ASSERT_TRUE(keyboardBack());
        c.open(
            [&](platform::Window* window) { EXPECT_EQ(window->frameGeometry().topLeft(), stood.topLeft()); });
    }
}

// The user moves an input window away (the window system reports the move): the next opening puts it
// there, read back from the user defaults as a later start of the program does. Each window keeps its own
// place.
TEST_F(WindowCommandsTest, EachInputWindowOpensWhereTheUserLastPutIt) {
    controller->window()->move(0, 0);
    controller->window()->resize(400, 590);
    controller->setDisplaySize(50);
    controller->updateDisplaySize();
    editor().editorView()->setSelectedBar(barView(0));
    settle();
    QWindow* document = controller->window()->windowHandle();
    TOVMatrixWindowController& matrix = *controller->matrixWindowController();
    TOVPaletteWindowController* notes = TOVNotesPaletteWindowController::singletonInstance();
    TOVPaletteWindowController* symbols = TOVSymbolsPaletteWindowController::singletonInstance();
    notes->window()->hide();
    symbols->window()->hide();
    settle();
    // Opens the window as the user does, runs `act` on it while it shows, and closes it.
    using Act = std::function<void(platform::Window*)>;
    const auto palette = [&](TOVPaletteWindowController* of, Qt::Key key) {
        return paletteOpener(document, of, key);
    };
    struct Case {
        const char* name;
        const char* key;
        std::function<void(const Act&)> open;
    };
    const std::vector<Case> cases = {
        {"chord window", "chordWindowPosition",
         [&](const Act& act) {
             runChordWindow([&] { QTest::keyClick(document, Qt::Key_K, Qt::ControlModifier); },
                            [&] {
                                act(chordWindow().window());
                                chordWindow().close();
                            });
         }},
        {"matrix", "matrixWindowPosition",
         [&](const Act& act) {
             runModalWindow([&] { QTest::keyClick(document, Qt::Key_M, Qt::ControlModifier); },
                            [&] { return matrix.running(); },
                            [&] {
                                act(matrix.window());
                                QTest::keyClick(matrix.window()->windowHandle(), Qt::Key_Escape);
                            });
         }},
        {"notes palette", "notesPalettePosition", palette(notes, Qt::Key_1)},
        {"symbols palette", "symbolsPalettePosition", palette(symbols, Qt::Key_2)},
    };
    // The keys open each window once the document window has the keyboard back.
    const auto keyboardBack = [&] {
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == document; }, 2000);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(keyboardBack());
        QPoint userPlace;
        c.open([&](platform::Window* panel) {
            // A few points away, where the window can still be grabbed, and clear of the bar.
            const QRect bar = editor().selectedBarAreaOnScreen();
            for (const QPoint by : {QPoint(-30, -20), QPoint(30, 20), QPoint(-30, 20), QPoint(30, -20),
                                    QPoint(0, -40), QPoint(40, 0), QPoint(0, 40), QPoint(-40, 0)}) {
                const QRect moved = panel->frameGeometry().translated(by);
                if (platform::WindowPlacement::isReachable(moved, platform::WindowPlacement::screenAreas()) &&
                    !moved.intersects(bar)) {
                    userPlace = panel->pos() + by;
                    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
                        panel->windowHandle(), panel->geometry().translated(by));
                    break;
                }
            }
            ASSERT_FALSE(userPlace.isNull()) << "no room to move the window";
            ASSERT_EQ(panel->pos(), userPlace);
        });
        EXPECT_EQ(defaults().stringForKey(c.key),
                  std::to_string(userPlace.x()) + "," + std::to_string(userPlace.y()));
        ASSERT_TRUE(keyboardBack());
        QPoint opened;
        QSize frame;
        c.open([&](platform::Window* panel) {
            opened = panel->pos();
            frame = panel->frameGeometry().size();
        });
        // There, moved wholly onto the screen where the user left part of it past an edge.
        EXPECT_EQ(opened, platform::WindowPlacement::ontoScreen(QRect(userPlace, frame),
                                                                platform::WindowPlacement::screenAreas()));
    }
}

// Rows 3 to 10 ask the editor's note tests: one selected tone with a double sharp enables Accidental Down
// but not Up, Enharmonic Up (G) but not Down, the note heads, Flip and Convert; a beamed note checks Beam.
TEST_F(WindowCommandsTest, TheNoteItemsFollowTheSelectedNote) {
    Bar* bar = barView(1)->bar();
    Note* note = bar->createNewSingleMeloFromLengthLevel(0, 240, -3);
    context->processPendingChanges();
    note->firstUnit()->toneArray().front()->setThisAccidentalType(3);
    Note* first = bar->createNewSingleMeloFromLengthLevel(480, 120, 0);
    Note* second = bar->createNewSingleMeloFromLengthLevel(600, 120, 0);
    context->processPendingChanges();
    Note* beamed = bar->makeBeamOn({first, second});
    barView(1)->recreateAllNoteViews();
    TOVNoteView* view = barView(1)->noteViewFromData(note).get();
    ASSERT_TRUE(editor().editorView()->selectAnObjectViewClearOthers(view, true));
    view->unselectAllCells();
    view->selectCell(view->unitCellArray()[0]->toneCellArray()[0].get());

    struct Case {
        std::vector<std::string> menus;
        std::string title;
        bool enabled;
    };
    const Case cases[] = {
        {{"Change"}, "Beam", false},
        {{"Change"}, "Convert Note <--> Rest", true},
        {{"Change"}, "Flip", true},
        {{"Change"}, "Unite", false},
        {{"Change", "Accidental"}, "Up", false},
        {{"Change", "Accidental"}, "Down", true},
        {{"Change", "Enharmonic"}, "Up", true},
        {{"Change", "Enharmonic"}, "Down", false},
        {{"Change", "Note Head"}, "Normal", true},
        {{"Change", "Note Head"}, "X", true},
        {{"Change", "Note Head"}, "None", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menus.back() + " " + c.title);
        EXPECT_EQ(controller->validateMenuItem(item(c.menus, c.title)), c.enabled);
    }
    MenuItem& beam = item({"Change"}, "Beam");
    EXPECT_EQ(beam.state(), MenuItem::OffState);
    ASSERT_TRUE(editor().editorView()->selectAnObjectViewClearOthers(
        barView(1)->noteViewFromData(beamed).get(), true));
    EXPECT_TRUE(controller->validateMenuItem(beam));
    EXPECT_EQ(beam.state(), MenuItem::OnState);
}

// When a note menu opens, a note view selected alone takes the window's keys; with anything else
// selected beside it the first responder stays as it was.
TEST_F(WindowCommandsTest, ANoteViewSelectedAloneBecomesTheFirstResponder) {
    Bar* bar = barView(1)->bar();
    Note* note = bar->createNewSingleMeloFromLengthLevel(0, 240, 0);
    Chord* chord = addChord(1, 0);
    context->processPendingChanges();
    barView(1)->recreateAllSubViews();
    platform::Window* window = controller->window();
    TOVEditorView* view = editor().editorView();
    TOVNoteView* noteView = barView(1)->noteViewFromData(note).get();
    ASSERT_TRUE(view->selectAnObjectViewClearOthers(noteView, true));
    ASSERT_TRUE(view->selectAnObjectViewClearOthers(barView(1)->chordViewFromData(chord).get(), false));
    window->makeFirstResponder(view);
    editor().makeNoteViewFirstResponder();
    EXPECT_EQ(window->firstResponderView(), view);
    ASSERT_TRUE(view->selectAnObjectViewClearOthers(noteView, true));
    editor().makeNoteViewFirstResponder();
    EXPECT_EQ(window->firstResponderView(), noteView);
}

// The note commands' keys on the document window reach the selected notes through the menu's validation:
// Ctrl+B beams two eighths, Ctrl+U unites two triplet members, Ctrl+F turns a note's stems; each is one
// undo step that gives the song back exactly, and a key whose command the selection does not allow
// changes nothing and leaves nothing to undo.
TEST_F(WindowCommandsTest, CtrlBCtrlUAndCtrlFOnTheWindowChangeTheSelectedNotesOneUndoStepEach) {
    Bar* bar = barView(1)->bar();
    bar->createNewSingleMeloFromLengthLevel(0, 120, 0);
    bar->createNewSingleMeloFromLengthLevel(120, 120, 1);
    Note* triplet = bar->createNewTripletFromLengthUnitsLevelKind(240, {80, 80, 80}, 0, 0);
    context->processPendingChanges();
    triplet->makeBeamTupletOff(triplet->unitArray());
    bar->createNewSingleMeloFromLengthLevel(480, 240, 2);
    context->processPendingChanges();
    barView(1)->recreateAllNoteViews();
    platform::UndoManager& undo = liveUndo();
    undo.removeAllActions();
    settle();

    QWindow* window = controller->window()->windowHandle();
    TOVEditorView& view = *editor().editorView();
    const auto noteView = [&](std::size_t index) {
        return barView(1)->noteViewFromData(bar->noteArray().at(index)).get();
    };
    const auto selectWhole = [&](std::initializer_list<std::size_t> notes) {
        view.clearSelection();
        for (std::size_t index : notes) {
            ASSERT_TRUE(view.selectAnObjectViewClearOthers(noteView(index), false));
            noteView(index)->selectWholeNote();
        }
    };
    const auto notes = [&] {
        std::string text;
        for (Note* note : bar->noteArray()) {
            text += std::to_string(note->unitArray().size()) + (note->isBeam() ? "b" : "") +
                    (note->isTuplet() ? "t" : "") + (note->flip() ? "^ " : " ");
        }
        return text;
    };
    const auto dump = [&] { return TOVDocumentDump::dumpDocument(controller->docData()); };
    struct Case {
        const char* name;
        std::function<void()> select;
        Qt::Key key;
        std::function<void(const std::string& notesBefore)> check; // null: nothing may change
    };
    const Case cases[] = {
        {"Ctrl+B joins the two eighths",
         [&] {
             selectWhole({0, 1});
         },
         Qt::Key_B,
         [&](const std::string&) {
             EXPECT_TRUE(bar->noteArray().front()->isBeam());
             EXPECT_EQ(editor().selectedNoteArray(), std::vector<Note*>{bar->noteArray().front()});
         }},
        {"Ctrl+U unites two triplet members",
         [&] {
             selectWhole({2});
             TOVNoteView* members = noteView(2);
             members->unselectAllCells();
             members->selectCell(members->unitCellArray()[0].get());
             members->selectCell(members->unitCellArray()[1].get());
         },
         Qt::Key_U,
         [&](const std::string&) {
             const std::vector<NoteUnit*> units = triplet->unitArray();
             ASSERT_EQ(units.size(), 2u);
             EXPECT_TRUE(units[0]->isUnited());
             EXPECT_EQ(units[0]->duration(), 160u);
         }},
        {"Ctrl+F turns the quarter's stems", [&] { selectWhole({3}); }, Qt::Key_F,
         [&](const std::string& before) {
             EXPECT_NE(notes(), before);
             EXPECT_EQ(notes().substr(0, 8), before.substr(0, 8)) << "only the quarter turns";
         }},
        {"Ctrl+U on a quarter does nothing", [&] { selectWhole({3}); }, Qt::Key_U, nullptr},
        {"Ctrl+B on one quarter does nothing", [&] { selectWhole({3}); }, Qt::Key_B, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        settle();
        const std::string notesBefore = notes();
        const std::string before = dump();
        QTest::keyClick(window, c.key, Qt::ControlModifier);
        settle();
        if (!c.check) {
            EXPECT_EQ(dump(), before);
            EXPECT_FALSE(undo.canUndo());
            continue;
        }
        c.check(notesBefore);
        EXPECT_NE(dump(), before);
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        settle();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(notes(), notesBefore);
        EXPECT_FALSE(undo.canUndo()) << "one step";
        undo.removeAllActions();
    }
}

// Transpose through its menu item: the alert asks first and names the width with its sign; Cancel
// changes nothing; a click on Transpose moves the song, as one undo step. The "0" item, the key the song
// is in, is off and checked when the menu shows.
TEST_F(WindowCommandsTest, TransposeAsksInAnAlertAndMovesTheSongOnlyOnTransposeAsOneUndoStep) {
    Bar* bar = barView(1)->bar();
    Chord* chord = addChord(1, 0);
    Note* note = bar->createNewSingleMeloFromLengthLevel(0, 240, 0);
    context->processPendingChanges();
    barView(1)->recreateAllSubViews();
    platform::UndoManager& undo = liveUndo();
    undo.removeAllActions();
    settle();
    platform::Window* window = controller->window();
    platform::ApplicationMenuBar* bar_ = window->applicationMenuBar();
    ASSERT_NE(bar_, nullptr);
    Menu* transpose = mainMenu->submenuWithTitle("Change")->submenuWithTitle("Transpose");
    ASSERT_NE(transpose, nullptr);

    // The menu shows as a click on its title shows it: its items are validated for the window.
    QMenu* shown = bar_->qMenuFor(transpose);
    ASSERT_NE(shown, nullptr);
    shown->popup(window->mapToGlobal(QPoint(10, 10)));
    settle();
    QAction* zero = bar_->qActionFor(transpose->itemWithTitle("0"));
    ASSERT_NE(zero, nullptr);
    EXPECT_FALSE(zero->isEnabled());
    EXPECT_TRUE(zero->isChecked());
    EXPECT_TRUE(bar_->qActionFor(transpose->itemWithTitle("+2"))->isEnabled());
    shown->hide();
    settle();

    const auto dump = [&] { return TOVDocumentDump::dumpDocument(controller->docData()); };
    ulong time = 100000;
    // Chooses the item and answers its alert with a click on the button.
    const auto choose = [&](const std::string& item, const std::string& message, const std::string& button) {
        QAction* action = bar_->qActionFor(transpose->itemWithTitle(item));
        ASSERT_NE(action, nullptr);
        action->trigger();
        settle();
        platform::Alert* alert = platform::Alert::sheetOnWindow(window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), "Transpose");
        EXPECT_EQ(alert->informativeText(), message);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert->messageBox()));
        EXPECT_EQ(alert->messageBox()->windowModality(), Qt::WindowModal);
        QAbstractButton* answer = alert->buttonWithTitle(button);
        ASSERT_NE(answer, nullptr);
        uitest::WindowEvents(*answer).click(answer->rect().center(), time += 5000);
        settle();
        EXPECT_EQ(platform::Alert::sheetOnWindow(window), nullptr);
    };

    const std::string before = dump();
    choose("-3", "Transpose key -3.", "Cancel");
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(undo.canUndo());

    choose("+2", "Transpose key +2.", "Transpose");
    EXPECT_EQ(chord->elemStep1(), 3);                                      // C -> D
    EXPECT_EQ(note->unitArray().front()->toneArray().front()->level(), 1); // B -> C#
    EXPECT_EQ(barView(0)->bar()->keyType(), TOVSymbolKeySharp2);           // bar 0 takes D major
    EXPECT_EQ(bar->keyType(), 0);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settle();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(undo.canUndo()) << "one step";

    // The octaves move the notes only, a whole octave up and down (not to the nearer octave).
    undo.removeAllActions();
    choose("Octave Up", "Transpose key +12.", "Transpose");
    EXPECT_EQ(note->unitArray().front()->toneArray().front()->level(), 7);
    EXPECT_EQ(chord->elemStep1(), 0);
    EXPECT_EQ(barView(0)->bar()->keyType(), 0);
    choose("Octave Down", "Transpose key -12.", "Transpose");
    choose("Octave Down", "Transpose key -12.", "Transpose");
    EXPECT_EQ(note->unitArray().front()->toneArray().front()->level(), -7);
    EXPECT_EQ(chord->elemStep1(), 0);
}

} // namespace
