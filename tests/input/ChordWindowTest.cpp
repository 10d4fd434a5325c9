/*
 * Drives the chord input window as a user would and checks what the fake editor recorded: inserted
 * chords, steps (tick length and follow-rhythm flag), undo steps, chord history entries, go-backs,
 * and start and close counts. Each test may first change the song with setUp, then calls runWindow
 * with a page mode and a callback of clicks and keys on real widgets. The ChordWindowTest helpers
 * reach through the controller's view controllers to the builder, the diatonic and history grids
 * and the key views. The final tests grab the drawn pages and count dark pixels in cells.
 */
#include "ChordInputFixture.h"

#include "input/TOVChord1StepViewController.h"
#include "input/TOVChord1stStepViewController.h"
#include "input/TOVChord3StepsViewController.h"
#include "input/TOVChordDiatonicViewController.h"
#include "input/TOVChordElemGridViewController.h"
#include "input/TOVChordHistoryViewController.h"
#include "model/TOVSymbolTypes.h"

#include <QScreen>
#include <QTabBar>
#include <qpa/qwindowsysteminterface.h>

using inputtest::ChordWindowFixture;

namespace {

// The slash case below shows the field order: root key, quality, a third element that the tension
// step sets (double-clicking tension 3 writes 3), bass key (17 where none is chosen), then the
// slash flag.
constexpr TOVChordElems C7{0, 3, 70, 17, false};
constexpr TOVChordElems CMajor{0, 12, 70, 17, false};
constexpr TOVChordElems G7{10, 3, 70, 17, false};
constexpr TOVChordElems Dm{3, 1, 70, 17, false};
// Value-initialised. It is the builder's cleared state, and inserting it is how a deletion of the
// standing chord is recorded.
constexpr TOVChordElems Empty{};

// Gives the fixture's protected helpers public names so the CommitCase lambdas, which receive the
// test object, can call them.
class ChordWindowTest : public ChordWindowFixture {
public:
    TOVChord3StepsViewController& builder() { return *controller().viewCtrler3Step(); }
    TOVChordCollectionView* diatonicGrid() {
        return controller().viewCtrler1Step()->diatonicViewController()->collectionView();
    }
    TOVChordCollectionView* historyGrid() {
        return controller().viewCtrler1Step()->historyViewController()->collectionView();
    }
    // Clicks the viewport at the item's centre, so the grid's own hit testing chooses the cell.
    void clickCell(TOVChordCollectionView* grid, std::size_t index) {
        click(grid->viewport(), grid->viewportCenterOfItem(index));
    }
    // Clicks a key of the builder's first (root) step.
    void clickKey(int value) { click(builder().firstViewCtrler()->keyView(value)); }
    using ChordWindowFixture::click;
    using ChordWindowFixture::controller;
    using ChordWindowFixture::doubleClick;
};

// One row of the Next table.
struct CommitCase {
    const char* name;
    // Page mode passed to runWindow: 0 opens the three-step builder and 1 the one-step page.
    int mode;
    std::optional<TOVChordElems> standing; // the chord at the chord input position
    // What the user does before Return.
    std::function<void(ChordWindowTest&)> make;
    // Chords handed to the editor, in order. An empty vector means Return committed nothing, so no
    // undo step is expected either.
    std::vector<TOVChordElems> inserted;
    // Size of the chord history afterwards. A deletion adds no entry.
    std::size_t historyEntries;
};

} // namespace

// What Next (Return) commits, by the chord being made and the chord standing at the position; Next moves
// on in every case. Each commit is one undo step.
TEST_F(ChordWindowTest, NextCommitsTheChordBeingMadeOnlyWhenItChangesSomething) {
    const std::vector<CommitCase> cases = {
        {"the chord loaded into the builder, unchanged: nothing", 0, C7, [](ChordWindowTest&) {}, {}, 0},
        {"nothing chosen on the one-step page: nothing", 1, C7, [](ChordWindowTest&) {}, {}, 0},
        {"nothing chosen and no chord standing: nothing", 1, std::nullopt, [](ChordWindowTest&) {}, {}, 0},
        {"the builder cleared over a chord: the chord is deleted",
         0,
         C7,
         [](ChordWindowTest& t) { t.click(t.builder().clearButton()); },
         {Empty},
         1},
        {"a quality without root and bass: nothing",
         0,
         std::nullopt,
         [](ChordWindowTest& t) {
             // Set directly on the controller. Clicks cannot give a quality with no root or bass.
             t.controller().setChord({17, 7, 70, 17, false});
         },
         {},
         0},
        {"the slash step without a bass: committed without its slash",
         0,
         std::nullopt,
         [](ChordWindowTest& t) {
             // A root alone gives quality 12, the same chord that diatonic cell 0 gives.
             t.clickKey(0);
             t.click(t.builder().slashButton());
             // The flag is set in the builder, yet the commit below is plain CMajor: with no bass
             // chosen, the slash is dropped.
             EXPECT_TRUE(t.controller().chord().slash);
         },
         {CMajor},
         1},
        {"a diatonic cell over another chord: that chord",
         1,
         C7,
         [](ChordWindowTest& t) { t.clickCell(t.diatonicGrid(), 4); },
         {G7},
         1},
        {"root, slash and bass: a slash chord",
         0,
         std::nullopt,
         [](ChordWindowTest& t) {
             t.clickKey(7);
             t.click(t.builder().slashButton());
             // Root 7 with bass key 10 becomes {7, 12, 70, 10, true}, the bass in the fourth
             // field.
             t.click(t.builder().baseViewCtrler()->keyView(10));
         },
         {{7, 12, 70, 10, true}},
         1},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor and controller for each row, so no chord, step unit or history carries
        // over between rows.
        renew();
        if (c.standing) {
            // The window opens at position {0, 0}, so this is the chord standing where it writes.
            editor().chords[{0, 0}] = *c.standing;
        }
        runWindow(c.mode, [&] {
            c.make(*this);
            // Return with the window still open. runWindow closes the window afterwards, which
            // gives the closed count of 1 checked below.
            key(Qt::Key_Return);
        });
        EXPECT_EQ(editor().inserted, c.inserted);
        // Exactly one undo step per inserted chord. Rows that commit nothing leave the undo stack
        // empty.
        EXPECT_EQ(editor().undoSteps(), static_cast<int>(c.inserted.size()));
        EXPECT_EQ(editor().chordHistoryArray().size(), c.historyEntries);
        ASSERT_EQ(editor().steps.size(), 1u);
        // Next always steps, even when nothing is committed. 480 is the two-beat step of a 4/4 bar
        // (see StepUnitsFollowTheBarsTime), and false is the unticked follow-rhythm box.
        EXPECT_EQ(editor().steps[0], (std::pair<std::uint64_t, bool>(480, false)));
        EXPECT_EQ(editor().started, 1);
        EXPECT_EQ(editor().closed, 1);
        // Once the run ends, the controller no longer holds the editor's view controller.
        EXPECT_EQ(controller().editorViewController(), nullptr);
    }
}

TEST_F(ChordWindowTest, EachCommitIsOneUndoStepAndStepsAloneRegisterNothing) {
    runWindow(1, [&] {
        key(Qt::Key_Return);
        click(controller().previousButton());
        click(controller().nextButton());
    });
    // Return with nothing chosen, Previous and Next only move. None of them leaves anything to
    // undo.
    EXPECT_FALSE(editor().undo().canUndo());
    EXPECT_EQ(editor().steps.size(), 2u);
    EXPECT_EQ(editor().gobacks, 1);

    // The first run stepped the position on. It is put back so the two commits below land at known
    // places.
    editor().position = {0, 0};
    runWindow(1, [&] {
        clickCell(diatonicGrid(), 0); // C
        key(Qt::Key_Return);
        clickCell(diatonicGrid(), 1); // Dm
        key(Qt::Key_Return);
        // A third Return with nothing chosen: the diatonic choice does not survive a commit, so
        // this adds no chord and no undo step.
        key(Qt::Key_Return); // nothing chosen: nothing
    });
    platform::UndoManager& undo = editor().undo();
    // No undo group is left open after the run, and grouping by event is back on.
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.groupsByEvent());
    EXPECT_EQ(editor().chords.size(), 2u);
    // Two commits, two undo steps, each undone separately below.
    EXPECT_EQ(editor().undoSteps(), 2);
    undo.undo();
    // Only the last chord goes, with its history entry.
    EXPECT_EQ(editor().chords,
              (std::map<inputtest::FakeChordEditor::Position, TOVChordElems>{{{0, 0}, CMajor}}));
    EXPECT_EQ(editor().chordHistoryArray().size(), 1u);
    undo.undo();
    EXPECT_TRUE(editor().chords.empty());
}

// Keys other than Return and Escape must neither commit nor step while a chord is chosen.
TEST_F(ChordWindowTest, ReturnIsNextEscapeClosesAndNoOtherKeyActs) {
    runWindow(1, [&] {
        clickCell(diatonicGrid(), 1);
        for (const Qt::Key other :
             {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab, Qt::Key_A, Qt::Key_Left}) {
            key(other);
        }
        EXPECT_TRUE(editor().inserted.empty());
        EXPECT_TRUE(editor().steps.empty());
        key(Qt::Key_Return);
        // Return commits the chosen Dm and steps once, while the window stays open.
        EXPECT_EQ(editor().inserted, std::vector<TOVChordElems>{Dm});
        EXPECT_EQ(editor().steps.size(), 1u);
        key(Qt::Key_Escape);
        EXPECT_FALSE(controller().window()->isVisible());
    });
    // Escape closed the window, so runWindow's own close does not run and the editor hears of
    // exactly one close.
    EXPECT_EQ(editor().closed, 1);
}

TEST_F(ChordWindowTest, DoubleClicksCommitAndMoveOn) {
    runWindow(1, [&] {
        // A double click on a diatonic cell commits and steps at once, giving the first expected
        // chord, with no Return.
        doubleClick(diatonicGrid()->viewport(), diatonicGrid()->viewportCenterOfItem(3));
        controller().tabView()->setCurrentIndex(1);
        // The builder's root step, root key 10.
        clickKey(10);
        click(builder().nextButton());
        // Two Next clicks on the builder move it to its third (tension) step. They commit nothing
        // and do not step the editor.
        click(builder().nextButton());
        // The builder sits on the tension step now: a double click on a tension commits.
        TOVChordCollectionView* tensions = builder().thirdViewCtrler()->collectionView();
        doubleClick(tensions->viewport(), tensions->viewportCenterOfItem(3));
        // The builder is back on its first step after the double-click commit.
        EXPECT_EQ(builder().mode(), 0);
        EXPECT_EQ(builder().chord(), Empty) << "the builder starts over, empty, even over a chord";
    });
    EXPECT_EQ(editor().inserted,
              (std::vector<TOVChordElems>{{7, 12, 70, 17, false}, {10, 12, 3, 17, false}}));
    EXPECT_EQ(editor().steps.size(), 2u);
}

// The window keeps the last page asked for, the step unit and the follow-rhythm box between runs; a tab
// chosen by hand is not kept.
TEST_F(ChordWindowTest, RemembersTheRequestedPageTheStepUnitAndTheRhythmBox) {
    // Mode 2 on a new controller opens the one-step page (tab 0).
    runWindow(2, [&] { EXPECT_EQ(controller().tabView()->currentIndex(), 0) << "one-step page at first"; });
    runWindow(0, [&] {
        // Mode 0 asks for the three-step page, tab 1.
        EXPECT_EQ(controller().tabView()->currentIndex(), 1);
        QTabBar* tabs = controller().tabView()->tabBar();
        // The user switches to tab 0 by hand. The next run must not keep this choice.
        click(tabs, tabs->tabRect(0).center());
        EXPECT_EQ(controller().tabView()->currentIndex(), 0);
        click(controller().progressUnit()->button(TOVChordWindowController::OneBeat));
        click(controller().perRhythm());
        // Commits a step of 240 (one beat of 4/4) with the follow-rhythm flag set.
        key(Qt::Key_Return);
    });
    runWindow(2, [&] {
        // Mode 2 opens the page last asked for by mode (three-step), not the tab 0 chosen by hand.
        EXPECT_EQ(controller().tabView()->currentIndex(), 1);
        key(Qt::Key_Return);
    });
    // Both steps carry the one-beat unit and the ticked box: the second run kept them from the
    // first.
    EXPECT_EQ(editor().steps, (std::vector<std::pair<std::uint64_t, bool>>{{240, true}, {240, true}}));
}

// The window is as large as the page it shows: the one-step page's grids are narrower than the
// three-step page's, and no empty half stands beside them. A tab chosen by hand resizes the window too.
TEST_F(ChordWindowTest, TheWindowIsAsLargeAsThePageItShows) {
    const auto emptyBeside = [&](QWidget* page) {
        // What the window holds right of the page's own content (its widest child).
        int contentRight = 0;
        // Direct children only, so a nested widget inside a wider container is not counted twice.
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                // The child's right edge, mapped into window coordinates.
                contentRight =
                    std::max(contentRight, child->mapTo(controller().window(), child->rect().topRight()).x());
            }
        }
        // Width the window holds to the right of the page's content. Below 60 means no empty half
        // beside the grids.
        return controller().window()->width() - contentRight;
    };
    QSize oneStep;
    QSize threeSteps;
    runWindow(TOVChordWindowController::OneStepMode, [&] {
        oneStep = controller().window()->size();
        EXPECT_LT(emptyBeside(controller().viewCtrler1Step()->view()), 60);
        QTabBar* tabs = controller().tabView()->tabBar();
        // Choosing the three-step tab by hand grows the window to fit that page.
        click(tabs, tabs->tabRect(1).center());
        threeSteps = controller().window()->size();
        EXPECT_LT(emptyBeside(controller().viewCtrler3Step()->view()), 60);
        click(tabs, tabs->tabRect(0).center());
        // Back to the one-step tab, the window returns to exactly its first size.
        EXPECT_EQ(controller().window()->size(), oneStep);
    });
    // The one-step page must be more than 200 pixels narrower than the three-step page.
    EXPECT_LT(oneStep.width(), threeSteps.width() - 200);
    // Opening directly on the three-step page gives the same size as reaching it by the tab.
    runWindow(TOVChordWindowController::ThreeStepMode,
              [&] { EXPECT_EQ(controller().window()->size(), threeSteps); });
}

// The chord window is a tool window of the song window it writes into, kept above that window. Choosing a
// tab does not move it: only where the user has put it too near the screen's edge for the larger page does
// that page step in onto the screen, and with the smaller page the window is back where the user put it,
// unless the user has moved it since.
TEST_F(ChordWindowTest, ATabSwitchLeavesTheWindowWhereItStood) {
    platform::Window song;
    song.resize(300, 200);
    song.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&song));
    // Makes the fake editor answer with this window as the song window, so the chord window can
    // take it as its transient parent.
    editor().documentWindowShown = &song;
    runWindow(TOVChordWindowController::OneStepMode, [&] {
        platform::Window* panel = controller().window();
        // Only the window-type bits are compared, so other flags do not affect the check.
        EXPECT_EQ(panel->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_EQ(window()->transientParent(), song.windowHandle());
        QTabBar* tabs = controller().tabView()->tabBar();
        const QRect room = panel->screen()->availableGeometry();
        // The user drags the window (the window system reports the move).
        const auto moveTo = [&](QPoint place) {
            // pos() is the frame's corner and geometry() the client area. Adding the wanted frame
            // shift to the client corner keeps the difference between the two. Synchronous
            // delivery means pos() is updated before the ASSERT below.
            QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
                window(), QRect(panel->geometry().topLeft() + (place - panel->pos()), panel->size()));
            // A failed ASSERT here returns only from this lambda, not from the test.
            ASSERT_EQ(panel->pos(), place);
        };
        // right() is inclusive, hence the +1. For example, with a screen of x 0..1919 and a frame
        // 400 wide, x = 1920 - 400 - 10 = 1510: 10 pixels from the right edge and 30 below the
        // top.
        const QPoint nearTheEdge(room.right() + 1 - panel->frameGeometry().width() - 10, room.top() + 30);
        moveTo(nearTheEdge);
        click(tabs, tabs->tabRect(1).center());
        const QPoint steppedIn = panel->pos();
        // The larger page must either fit on the screen or, if it is wider than the screen, stand
        // at its left edge.
        EXPECT_TRUE(room.contains(QRect(steppedIn, panel->frameGeometry().size())) ||
                    steppedIn.x() == room.left());
        EXPECT_LT(steppedIn.x(), nearTheEdge.x());
        // Only x moves. The step-in is horizontal.
        EXPECT_EQ(steppedIn.y(), nearTheEdge.y());
        click(tabs, tabs->tabRect(0).center());
        // With the smaller page back, the window returns to where the user put it, not to where it
        // had stepped in.
        EXPECT_EQ(panel->pos(), nearTheEdge);

        // Moved by the user while the larger page shows, the window stays where the user put it.
        click(tabs, tabs->tabRect(1).center());
        // A drag made while the larger page shows replaces the remembered place.
        const QPoint moved = panel->pos() + QPoint(20, 10);
        moveTo(moved);
        click(tabs, tabs->tabRect(0).center());
        EXPECT_EQ(panel->pos(), moved);
    });
}

TEST_F(ChordWindowTest, StepUnitsFollowTheBarsTime) {
    struct StepCase {
        int time;
        std::uint64_t beat, twoBeats, bar, halfBeat, quarterBeat;
    };
    Bar* bar = editor().bars[0];
    // A 4/4 beat is a quarter of 240 ticks. A 6/8 beat is an eighth of 120, and its bar 6 × 120 =
    // 720.
    for (const StepCase& c : {StepCase{TOVSymbolTime4_4, 240, 480, 960, 120, 60},
                              StepCase{TOVSymbolTime6_8, 120, 240, 720, 60, 30}}) {
        SCOPED_TRACE(c.time);
        setUp([&] { bar->setTimeType(c.time); });
        using W = TOVChordWindowController;
        EXPECT_EQ(W::stepOfUnit(W::OneBeat, bar), c.beat);
        EXPECT_EQ(W::stepOfUnit(W::TwoBeats, bar), c.twoBeats);
        EXPECT_EQ(W::stepOfUnit(W::WholeBar, bar), c.bar);
        EXPECT_EQ(W::stepOfUnit(W::HalfBeat, bar), c.halfBeat);
        EXPECT_EQ(W::stepOfUnit(W::QuarterBeat, bar), c.quarterBeat);
        // A unit value outside the named ones gives 0 rather than a guess.
        EXPECT_EQ(W::stepOfUnit(7, bar), 0u);
    }
    // With no bar there is no step: 0.
    EXPECT_EQ(TOVChordWindowController::stepOfUnit(TOVChordWindowController::OneBeat, nullptr), 0u);
}

TEST_F(ChordWindowTest, AStepOfZeroCommitsAndDoesNotMove) {
    // No time of the table: no beats.
    setUp([&] { editor().bars[0]->setTimeType(TOVSymbolCategoryTimeSignature | TOVSymbolIndexMask); });
    // Checks that the set-up really gave a bar with no beat length before relying on a step of 0.
    ASSERT_EQ(editor().bars[0]->length1Beat(), 0u);
    runWindow(1, [&] {
        clickCell(diatonicGrid(), 0);
        key(Qt::Key_Return);
    });
    EXPECT_EQ(editor().inserted, std::vector<TOVChordElems>{CMajor});
    // The chord is still committed, but a step of 0 is not passed to the editor at all.
    EXPECT_TRUE(editor().steps.empty());
}

// Next where a step would leave the last bar: the chord is written, the position stays and holds it, and
// the window runs on for the next chord there.
TEST_F(ChordWindowTest, NextAtTheEndOfTheLastBarCommitsStaysAndTheWindowRunsOn) {
    const Bar* last = editor().bars.back();
    // The last beat of the last bar. For a 4/4 bar of 960 ticks the tick is 720, and the default
    // step of 480 would end at 1200, past the bar.
    const inputtest::FakeChordEditor::Position end{editor().bars.size() - 1,
                                                   last->totalRhythmLength() - last->length1Beat()};
    editor().position = end;
    runWindow(1, [&] {
        clickCell(diatonicGrid(), 0); // C
        key(Qt::Key_Return);
        EXPECT_EQ(editor().position, end);
        EXPECT_TRUE(controller().window()->isVisible());
        EXPECT_EQ(editor().closed, 0);
        // After staying in place, the builder shows the committed chord instead of starting over
        // empty.
        EXPECT_EQ(builder().chord(), CMajor) << "the builder holds the chord just written";
        clickCell(diatonicGrid(), 4); // G7
        key(Qt::Key_Return);
        EXPECT_EQ(editor().position, end);
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(editor().steps.size(), 2u);
    EXPECT_EQ(editor().inserted, (std::vector<TOVChordElems>{CMajor, G7}));
    // The second commit replaced the first at the same position. Only G7 stands.
    EXPECT_EQ(editor().chords, (std::map<inputtest::FakeChordEditor::Position, TOVChordElems>{{end, G7}}));
    // Still one undo step per commit, although both wrote to one position.
    EXPECT_EQ(editor().undoSteps(), 2);
    EXPECT_EQ(editor().closed, 1);
}

TEST_F(ChordWindowTest, TheDiatonicGridFollowsTheKeyOfTheBarButKeepsAKeyPickedByHand) {
    setUp([&] {
        // Bars 1 and 2 get the same key, so the move into bar 2 brings no key change.
        editor().bars[1]->setKeyType(TOVSymbolKeySharp1);
        editor().bars[2]->setKeyType(TOVSymbolKeySharp1);
    });
    TOVChordDiatonicViewController* diatonic = controller().viewCtrler1Step()->diatonicViewController();
    runWindow(1, [&] {
        EXPECT_EQ(diatonic->currentKey(), 0);
        // A whole-bar step, so each Return enters the next bar.
        click(controller().progressUnit()->button(TOVChordWindowController::WholeBar));
        key(Qt::Key_Return);
        EXPECT_EQ(editor().position.first, 1u);
        // Entering a bar with a different key switches the grid to that key and clears its choice.
        EXPECT_EQ(diatonic->currentKey(), 9) << "G major";
        EXPECT_EQ(diatonic->chord(), Empty);
        diatonic->setCurrentKey(6); // the popup's choice: F
        key(Qt::Key_Return);
        EXPECT_EQ(editor().position.first, 2u);
        EXPECT_EQ(diatonic->currentKey(), 6) << "the bar's key did not change: the hand-picked key stays";
        // Counted as a go-back by the editor once the run ends.
        click(controller().previousButton());
    });
    EXPECT_EQ(editor().gobacks, 1);
}

TEST_F(ChordWindowTest, TheHistoryGridShowsItsNewestCellAfterEachCommit) {
    const QString grabs = qEnvironmentVariable("TOVRIN_GRAB_DIR");
    runWindow(1, [&] {
        // One-beat steps keep all 20 commits inside the song.
        click(controller().progressUnit()->button(TOVChordWindowController::OneBeat));
        for (std::size_t row = 0; row < 20; ++row) {
            clickCell(diatonicGrid(), row);
            key(Qt::Key_Return);
            const std::size_t newest = editor().chordHistoryArray().size() - 1;
            // Each commit of a new diatonic cell adds exactly one history entry, so the newest
            // index follows the row.
            EXPECT_EQ(newest, row);
            // The grid has scrolled its newest cell into view.
            EXPECT_TRUE(
                historyGrid()->viewport()->rect().contains(historyGrid()->viewportCenterOfItem(newest)))
                << row;
        }
        if (!grabs.isEmpty()) {
            controller().window()->grab().save(grabs + QStringLiteral("/chord-window-history.png"));
        }
        // A chord from the history is taken in one click, and the diatonic grid lets go of its choice.
        clickCell(diatonicGrid(), 5);
        // Entry 19 came from diatonic row 19 in key 0, which the last check relies on.
        clickCell(historyGrid(), 19);
        EXPECT_EQ(historyGrid()->selectionIndexes(), platform::CellGrid::IndexSet{19});
        // Choosing from the history clears the diatonic grid's choice, so only one grid shows a
        // selection.
        EXPECT_TRUE(diatonicGrid()->selectionIndexes().empty());
        EXPECT_EQ(controller().chord(), TOVChordUtils::diatonicChordOfIndexForKey(19, 0));
    });
}

namespace {

// Dark pixels inside a cell of a grid as drawn, its frame left out.
int inkInCell(TOVChordCollectionView* grid, std::size_t index) {
    // grab() may be taken at a device pixel ratio above 1. That is why the loop below scales
    // logical coordinates into image pixels.
    const QImage image = grid->viewport()->grab().toImage();
    const QPoint centre = grid->viewportCenterOfItem(index);
    const QSize cell(static_cast<int>(grid->cellSize().width), static_cast<int>(grid->cellSize().height));
    // Three pixels in from every edge, to leave out the cell's frame. A 40 × 30 cell gives a 34 ×
    // 24 area.
    const QRect inside(centre.x() - cell.width() / 2 + 3, centre.y() - cell.height() / 2 + 3,
                       cell.width() - 6, cell.height() - 6);
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Maps a logical point to its pixel in the image. A pixel with gray below 128 counts
            // as ink.
            ink += qGray(image.pixel(x * image.width() / grid->viewport()->width(),
                                     y * image.height() / grid->viewport()->height())) < 128
                       ? 1
                       : 0;
        }
    }
    return ink;
}

} // namespace

// Both pages as drawn: every diatonic cell and every tension shows its glyph, blank cells nothing. With
// TOVRIN_GRAB_DIR set, the two pages are written there as images to look at.
TEST_F(ChordWindowTest, BothPagesDrawTheirChordsAndBlankCellsStayEmpty) {
    const QString grabs = qEnvironmentVariable("TOVRIN_GRAB_DIR");
    runWindow(1, [&] {
        // Every one of the 35 diatonic cells must show a glyph of more than 20 dark pixels.
        for (std::size_t row = 0; row < 35; ++row) {
            EXPECT_GT(inkInCell(diatonicGrid(), row), 20) << row;
        }
        clickCell(diatonicGrid(), 18);
        // Commits a chord so that history cell 0 has something to draw when it is checked later.
        key(Qt::Key_Return);
        // Chosen but not committed, so the one-step grab shows a selection.
        clickCell(diatonicGrid(), 6);
        if (!grabs.isEmpty()) {
            controller().window()->grab().save(grabs + QStringLiteral("/chord-window-one-step.png"));
        }
        click(controller().tabView()->tabBar(), controller().tabView()->tabBar()->tabRect(1).center());
        clickKey(15);
        click(builder().slashButton());
        // Root 15, slash, bass 12: a slash chord for the three-step grab.
        click(builder().baseViewCtrler()->keyView(12));
        if (!grabs.isEmpty()) {
            controller().window()->grab().save(grabs + QStringLiteral("/chord-window-three-steps.png"));
        }
        EXPECT_GT(inkInCell(historyGrid(), 0), 20);
        click(builder().clearButton());
        // Root 0, then two Next clicks to the tension step, whose 70 cells are checked next.
        clickKey(0);
        click(builder().nextButton());
        click(builder().nextButton());
        TOVChordCollectionView* tensions = builder().thirdViewCtrler()->collectionView();
        for (std::size_t i = 0; i < 70; ++i) {
            // The tension items whose elemType is 70 are the blank ones, and they must draw no ink
            // at all.
            const bool blank = builder().thirdViewCtrler()->items()[i].elemType == 70;
            // Only cells whose centre is scrolled into view can be measured in the grab.
            if (tensions->viewport()->rect().contains(tensions->viewportCenterOfItem(i))) {
                EXPECT_EQ(inkInCell(tensions, i) > 0, !blank)
                    << i << " at " << tensions->viewportCenterOfItem(i).x() << ","
                    << tensions->viewportCenterOfItem(i).y();
            }
        }
        if (!grabs.isEmpty()) {
            controller().window()->grab().save(grabs + QStringLiteral("/chord-window-tensions.png"));
        }
    });
}
