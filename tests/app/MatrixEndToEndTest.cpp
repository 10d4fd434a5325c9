// The rhythm matrix in a document window, through the real Qt path: opened by a double click in a bar's
// notes area (or Ctrl+M), painted with presses, moves and releases of both buttons and Ctrl inside its
// modal run, stepped on with its bar buttons, closed with Escape, and undone with Ctrl+Z afterwards.

#include "DocumentAppFixture.h"
#include "ModalWindowRun.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "input/TOVMatrixCell.h"
#include "input/TOVMatrixRhythmView.h"
#include "input/TOVMatrixWindowController.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <sstream>
#include <string>

namespace {

using platform::Point;

// A bar's rhythm: each unit as "tick+length" and "/" for a slash, "r" for a rest, "3" after a triplet's.
std::string rhythmOf(const Bar* bar) {
    std::ostringstream out;
    for (const Note* note : bar->noteArray()) {
        for (const NoteUnit* unit : note->unitArray()) {
            out << unit->timing() << "+" << unit->duration()
                << (unit->kind() == NoteUnit::KindRest ? "r" : "/")
                << (unit->group() == NoteUnit::GroupTriplet ? "3" : "") << " ";
        }
    }
    std::string text = out.str();
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

class MatrixEndToEndTest : public docapp::SongWindowAppFixture {
protected:
    void open() {
        ASSERT_NO_FATAL_FAILURE(openSongWindowParts());
        matrix = windowController->matrixWindowController();
        ASSERT_NE(matrix, nullptr);
    }

    // Where a bar's notes area lies in the document window: below the staff.
    QPoint notesAreaOf(std::uint64_t number) {
        TOVEditorBarView* bar = editor->editorView()->barViewFromNumberInLower(number, false);
        const Point inHost =
            bar->convertPointToView(Point{bar->bounds().width() / 3, bar->bounds().height() - 5}, nullptr);
        return editor->host()->mapTo(window, QPoint(int(inHost.x), int(inHost.y)));
    }
    void doubleClick(QPoint at) {
        uitest::WindowEvents input(*window);
        input.click(at, time += 5000);
        input.click(at, time + 20);
        docapp::settle();
    }

    // Starts `open` and runs `inside` once the matrix runs and shows, active; the matrix is closed
    // afterwards if it is still open. Answers whether it ran.
    bool whileMatrixRuns(const std::function<void()>& open, const std::function<void()>& inside) {
        const MatrixRun run(matrix, [&](platform::Window* panel) {
            panel->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
            inside();
            if (panel->isVisible()) {
                panel->close();
            }
        });
        open();
        docapp::settle();
        EXPECT_FALSE(matrix->running());
        return run.ran();
    }

    // Input on the matrix's grid, by the ticks of the grid's bar that cells stand for (the cells change as
    // what is painted joins them), as the user presses, moves and releases over them.
    QPoint cell(std::uint64_t tick) {
        const TOVMatrixRhythmView& grid = *matrix->rhythmView();
        for (const auto& candidate : grid.cellsArray()) {
            if (candidate->bar() == grid.bar() && candidate->x() == tick) {
                const platform::Rect frame = candidate->frame();
                const Point p = grid.convertPointToView({frame.midX(), frame.midY()}, nullptr);
                return QPoint(int(p.x), int(p.y));
            }
        }
        ADD_FAILURE() << "no cell at tick " << tick;
        return {};
    }
    void paint(std::uint64_t from, std::uint64_t to, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {}) {
        uitest::WindowEvents grid(*matrix->matrixHost());
        time += 5000;
        grid.press(cell(from), button, time, mods);
        grid.move(cell(from) + QPoint(3, 0), time + 10, mods);
        grid.move(cell(to) + QPoint(3, 0), time + 20, mods);
        grid.release(cell(to), button, time + 100, mods);
    }
    void press(QWidget* widget) {
        uitest::WindowEvents input(*widget);
        input.click(widget->rect().center(), time += 5000);
    }
    Bar* barData(std::uint64_t number) {
        return editor->editorView()->barViewFromNumberInLower(number, false)->bar();
    }

    TOVMatrixWindowController* matrix = nullptr;
    ulong time = 1000;
};

// A new song: a double click in bar 1's notes area opens the matrix on bar 1; a bossa figure of dotted
// eighths and an eighth is painted there, a rest with the right button turned into a slash with Ctrl,
// then on bar 2 (the bar button) a rest with a Meta-click and a triplet on beat 2. Escape closes; each
// gesture is one undo step in the document window.
TEST_F(MatrixEndToEndTest, GesturesPaintBarsAndAreUndoneOneByOne) {
    platform::UserDefaults::standard().setInteger("actionNotesAreaDoubleClick", 0);
    open();
    const bool ran =
        whileMatrixRuns([&] { doubleClick(notesAreaOf(1)); },
                        [&] {
                            EXPECT_EQ(matrix->rhythmView()->bar(), barData(1));
                            paint(0, 120);
                            paint(180, 300);
                            paint(360, 420);
                            paint(480, 480, Qt::RightButton);
                            paint(480, 480, Qt::LeftButton, Qt::ControlModifier);
                            // A drag that ends left of where it started enters nothing.
                            paint(720, 600);
                            // The pointer over an empty cell, no button held: it is hovered.
                            uitest::WindowEvents grid(*matrix->matrixHost());
                            grid.move(cell(660), time += 5000);
                            ASSERT_NE(matrix->rhythmView()->hoverCell(), nullptr);
                            EXPECT_EQ(matrix->rhythmView()->hoverCell()->x(), 660u);
                            EXPECT_TRUE(matrix->rhythmView()->hoverCell()->hover());

                            press(matrix->buttonNextBar());
                            press(matrix->buttonNextBar());
                            EXPECT_EQ(editor->currentBar(), barData(3));
                            press(matrix->buttonPrevBar());
                            EXPECT_EQ(matrix->rhythmView()->bar(), barData(2));
                            EXPECT_EQ(editor->currentBar(), barData(2));
                            // Bars are counted from 1 on the screen.
                            EXPECT_EQ(matrix->barNumberLabel()->text(), QStringLiteral("3"));
                            paint(0, 0, Qt::LeftButton, Qt::MetaModifier);
                            press(matrix->rhythmUnitMatrix()->button(TOVMatrixRhythmView::UnitTriplet));
                            // A click on the second cell of beat 2 takes the beat's whole group.
                            paint(280, 280);
                            QTest::keyClick(matrix->window()->windowHandle(), Qt::Key_Escape);
                            EXPECT_FALSE(matrix->window()->isVisible());
                        });
    ASSERT_TRUE(ran) << "the double click did not open the matrix";

    platform::UndoManager& undo = song->undoManager();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.groupsByEvent());
    // The dotted eighth over beat 2 is divided at the beat, as note division (on from the start) enters it.
    const std::string bar1 = "0+180/ 180+60/ 240+120/ 360+120/ 480+60/";
    EXPECT_EQ(rhythmOf(barData(1)), bar1);
    EXPECT_EQ(rhythmOf(barData(2)), "0+60r 240+40/3 280+40/3 320+40/3");
    // The score shows what was painted.
    EXPECT_EQ(editor->editorView()->barViewFromNumberInLower(1, false)->noteViewArray().size(), 5u);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Each Ctrl+Z takes back one gesture, the last first; the drag that entered nothing left no step.
    const std::vector<std::string> steps = {"0+60r", ""};
    for (const std::string& bar2 : steps) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        docapp::settle();
        EXPECT_EQ(rhythmOf(barData(2)), bar2);
        EXPECT_EQ(rhythmOf(barData(1)), bar1);
    }
    // The rest turned into a slash, then the rest.
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(rhythmOf(barData(1)), "0+180/ 180+60/ 240+120/ 360+120/ 480+60r");
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    docapp::settle();
    EXPECT_EQ(rhythmOf(barData(1)), "0+180/ 180+60/ 240+120/ 360+120/");
}

// What opens the matrix: a double click or a right click in the notes area by its user default (always on
// the bar clicked, whatever bar was selected before), and Ctrl+M; nothing in a bar-range mode.
TEST_F(MatrixEndToEndTest, ClicksInTheNotesAreaByTheUserDefaults) {
    open();
    enum How { Double, Right, Key };
    struct Case {
        const char* name;
        int doubleDefault;
        int rightDefault;
        int barsMode;
        How how;
        bool opens;
    };
    const Case cases[] = {
        {"double click, default 0: the matrix", 0, 2, 0, Double, true},
        {"double click, default 2: nothing", 2, 0, 0, Double, false},
        {"a bar-range mode: nothing", 0, 0, 1, Double, false},
        {"right click, default 0: the matrix", 2, 0, 0, Right, true},
        {"right click, default 2: nothing", 0, 2, 0, Right, false},
        {"Ctrl+M", 2, 2, 0, Key, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UserDefaults::standard().setInteger("actionNotesAreaDoubleClick", c.doubleDefault);
        platform::UserDefaults::standard().setInteger("actionNotesAreaRightClick", c.rightDefault);
        editor->setEditBarsMode(c.barsMode);
        // The key opens the matrix on the selected bar, a click on the bar clicked.
        editor->editorView()->setSelectedBar(
            editor->editorView()->barViewFromNumberInLower(c.how == Key ? 2 : 0, false));
        const bool ran = whileMatrixRuns(
            [&] {
                if (c.how == Key) {
                    window->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                    QTest::keyClick(window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
                } else if (c.how == Right) {
                    uitest::WindowEvents input(*window);
                    input.click(notesAreaOf(2), time += 5000, Qt::RightButton);
                    docapp::settle();
                } else {
                    doubleClick(notesAreaOf(2));
                }
            },
            [&] {
                EXPECT_EQ(matrix->rhythmView()->bar(), barData(2));
                // Leaving for the notes palette is offered only where the window shows one.
                EXPECT_EQ(matrix->buttonPaletteMode()->isEnabled(),
                          windowController->respondsToAction("showNotesPalette:"));
            });
        EXPECT_EQ(ran, c.opens);
        editor->setEditBarsMode(0);
        EXPECT_EQ(song->undoManager().groupingLevel(), 0);
    }
}

// The matrix's Notes Palette button ends the run and brings up the notes palette; closing the matrix any
// other way afterwards does not bring it up again.
TEST_F(MatrixEndToEndTest, ThePaletteButtonLeavesForTheNotesPaletteAndOnlyIt) {
    open();
    platform::Window* palette = TOVNotesPaletteWindowController::singletonInstance()->window();
    palette->hide();
    const auto openByKey = [&] {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
    };
    ASSERT_TRUE(whileMatrixRuns(openByKey, [&] {
        QPushButton* button = matrix->buttonPaletteMode();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }));
    docapp::settle();
    EXPECT_TRUE(palette->isVisible());

    palette->hide();
    ASSERT_TRUE(whileMatrixRuns(openByKey, [&] { QTest::keyClick(matrix->window(), Qt::Key_Escape); }));
    docapp::settle();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(song->undoManager().groupingLevel(), 0);
}

} // namespace
