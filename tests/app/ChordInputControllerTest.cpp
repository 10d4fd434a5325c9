/*
 * Tests the editor controller's chord input: stepping the chord cursor of the selected bar forward
 * by beat or by slashes, stepping back to earlier chords, writing and erasing chords with undo,
 * the chord history, moving the selected bar, the cursor mark, click actions chosen by user
 * defaults, and delete. Most tests run a table of cases; each case binds a fresh song to the
 * fixture's controller and detaches it with setDocData(nullptr) before the next one.
 * ChordWindowStandIn is installed as the controller's delegate and records the window requests the
 * controller makes. SetUp swaps in in-memory user defaults, and TearDown puts the previous ones
 * back.
 */
#include "EditorControllerFixture.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "glyphs/TOVChordObjectView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/ChordHistory.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVChordUtils.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/WindowEvents.h"

#include <QScrollArea>
#include <QScrollBar>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using apptest::singleLines;
using platform::Point;
using platform::Rect;
using tovtest::findBar;

// Builds chord elems from codes, with quality 12, tension 70 and bass 17 unless given, so most
// tests vary only the root. As the expected strings show, kFOverG is written back with the slash
// mark ("7/12/70/10s") and the others without.
constexpr TOVChordElems chordOf(int root, int quality = 12, int tension = 70, int bass = 17) {
    return TOVChordElems::fromCodes(root, quality, tension, bass);
}
// Shared chords, compared by value with selectedChord(), written chords and history entries.
const TOVChordElems kC = chordOf(0);
const TOVChordElems kG = chordOf(10);
const TOVChordElems kF = chordOf(7);
const TOVChordElems kFOverG = chordOf(7, 12, 70, 10);

// The window's side as the controller sees it: the context, whether the chord window runs, the chord
// window requests it received and the other windows asked for ("matrix", "palette").
class ChordWindowStandIn : public TOVEditorViewControllerDelegate {
public:
    // Keeps a reference to the fixture's context, so that context must outlive this object.
    explicit ChordWindowStandIn(platform::ManagedObjectContext& context) : context_(context) {}

    // Each request appends its mode. The click test clears this before each click and expects at
    // most one entry.
    void editorRequireShowChordWindowWithMode(TOVEditorViewController*, int mode) override {
        requests.push_back(mode);
    }
    void editorRequireShowMatrixWindow(TOVEditorViewController*, platform::View*) override {
        windows.emplace_back("matrix");
    }
    void editorRequireShowNotePaletteWindow(TOVEditorViewController*, platform::View*) override {
        windows.emplace_back("palette");
    }
    // The controller asks this when it decides whether to draw the cursor mark. The cursor-mark
    // test sets running before chordWindowWillStart and clears it before chordWindowDidClose.
    bool editorInquireIsChordWindowActive(TOVEditorViewController*, platform::View*) override {
        return running;
    }
    // The controller gets its context and undo manager through the delegate, and both come from
    // the one context the fixture's undo() also reads.
    platform::ManagedObjectContext* managedObjectContext() override { return &context_; }
    platform::UndoManager* undoManager() override { return &context_.undoManager(); }

    bool running = false;
    std::vector<int> requests;
    std::vector<std::string> windows;

private:
    platform::ManagedObjectContext& context_;
};

// Adds chord-input helpers to the editor fixture, which provides bind, barView, editor, step, undo
// and undoStep.
class ChordInputControllerTest : public apptest::EditorControllerFixture {
protected:
    // Defaults are replaced before the fixture's SetUp, so anything read from the standard
    // defaults during setup comes from an empty memory store. The delegate can only be set once
    // the fixture has made the controller.
    void SetUp() override {
        previousDefaults_ = platform::UserDefaults::replaceStandard(
            std::make_unique<platform::UserDefaults>(std::make_unique<platform::MemoryDefaultsStore>()));
        EditorControllerFixture::SetUp();
        controller->setDelegate(&window);
    }
    // This undoes SetUp in reverse order: the delegate is cleared before the fixture tears down,
    // and the saved defaults are restored last.
    void TearDown() override {
        controller->setDelegate(nullptr);
        EditorControllerFixture::TearDown();
        platform::UserDefaults::replaceStandard(std::move(previousDefaults_));
    }

    // processPendingChanges applies the new chord to the model first. recreateAllSubViews then
    // gives the bar view a chord view for it, which chordViewFromData, the selection checks and
    // the click test depend on.
    Chord* addChord(std::uint64_t num, std::uint64_t timing, TOVChordElems elems) {
        Chord* chord = findBar(document, num)->createNewChordWithElemsTiming(elems, timing);
        context->processPendingChanges();
        barView(num)->recreateAllSubViews();
        return chord;
    }
    // The cursor of the selected bar, as "bar:timing".
    std::string cursor() {
        TOVEditorBarView* selected = editor().selectedBar();
        if (selected == nullptr) {
            return "none";
        }
        return std::to_string(selected->bar()->num()) + ":" + std::to_string(selected->timingChordInput());
    }
    // Sets the cursor directly instead of through chordWindowWillStart, so the start rules (moving
    // to a selected chord or to 0) do not apply.
    void placeCursor(std::uint64_t num, std::uint64_t timing) {
        editor().setSelectedBar(barView(num));
        barView(num)->setTimingChordInput(timing);
    }
    // The chords of a bar as "timing=root/quality/tension/bass" in timing order.
    std::string chordsOf(std::uint64_t num) {
        std::ostringstream out;
        for (const Chord* chord : findBar(document, num)->chordArray()) {
            const TOVChordElems e = chord->chordElems();
            out << chord->timing() << "=" << e.elemStep1 << "/" << e.elemStep2 << "/" << e.elemStep3 << "/"
                << e.elemStepBase << (e.slash ? "s" : "") << " ";
        }
        return out.str();
    }
    // History entries as their chord elems, in the controller's order, so they can be compared
    // with a vector of constants.
    std::vector<TOVChordElems> history() {
        std::vector<TOVChordElems> values;
        for (const ChordHistory* entry : controller->chordHistoryArray()) {
            values.push_back(entry->chordElems());
        }
        return values;
    }
    // Runs the edit as the chord window's commit does: inside a group of its own, with undo recording.
    bool recordsAStep(const std::function<void()>& edit) {
        const std::uint64_t before = undo().changeCount();
        step(edit);
        return undo().changeCount() != before;
    }

    // Initialized when the test object is built, before SetUp, so the fixture's context must
    // already exist at that point.
    ChordWindowStandIn window{*context};

private:
    // The standard defaults in place before SetUp, given back in TearDown.
    std::unique_ptr<platform::UserDefaults> previousDefaults_;
};

// ---- Stepping forward ----------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, TheCursorStepsThroughTheSongByStepAndRhythm) {
    // step is the amount passed to each progressChordTiming call, and follow says whether to stop
    // at slashes. calls is the number of calls made. visited lists the cursor after each call, or
    // "no" where the call answered false.
    struct Case {
        const char* name;
        std::function<void(Document*)> song;
        std::uint64_t startBar, step;
        bool follow;
        int calls;
        std::string visited;
    };
    // Bar 0 gets slashes starting at 0, 360 and 480. From 0 with a step of 240 and follow on, the
    // cursor stops at 240, then at the slash at 360 before reaching 480, then at 480 and 720, then
    // at 1:0. Without follow, 360 is skipped.
    const auto slashesAt0_360_480 = [](Document* doc) {
        Bar* bar = findBar(doc, 0);
        bar->createNewSingleSlashFromLength(0, 360);
        bar->createNewSingleSlashFromLength(360, 120);
        bar->createNewSingleSlashFromLength(480, 480);
    };
    // Returns a song function that gives one bar the time type, so a case can change its bar's
    // length and beat.
    const auto timeOf = [](std::uint64_t num, int type) {
        return [num, type](Document* doc) { findBar(doc, num)->setTimeType(type); };
    };
    // With the default time a step of 960 goes exactly one bar. In 6/8 the bar ends at 720, so a
    // step of 240 reaches 240 and 480, then goes on to 1:0. The cases treat bar 7 as the last bar
    // of the two lines.
    const Case cases[] = {
        {"following the slashes", slashesAt0_360_480, 0, 240, true, 5, "0:240 0:360 0:480 0:720 1:0"},
        {"by the beat alone", slashesAt0_360_480, 0, 240, false, 4, "0:240 0:480 0:720 1:0"},
        {"a whole bar at a time", {}, 0, 960, false, 3, "1:0 2:0 3:0"},
        // Across the end of a line into the first bar of the next.
        {"two beats over a line end", {}, 3, 480, false, 3, "3:480 4:0 4:480"},
        {"6/8 by its beat of an eighth", timeOf(0, TOVSymbolTime6_8), 0, 120, false, 6,
         "0:120 0:240 0:360 0:480 0:600 1:0"},
        {"6/8 by two beats", timeOf(0, TOVSymbolTime6_8), 0, 240, false, 3, "0:240 0:480 1:0"},
        // A step of 0 (a bar whose beat is 0) goes nowhere, not even into the next bar.
        {"a step of 0", {}, 0, 0, false, 2, "no no"},
        {"at the end of the last bar", {}, 7, 480, false, 3, "7:480 no no"},
    };
    // Each case binds a new song, so nothing carries over from the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bind(singleLines(2));
        // After changing the song, the changes are processed, the controller's bar states are
        // updated and all views are rebuilt from bar 0, so the views show the new slashes and
        // time.
        if (c.song) {
            c.song(document);
            context->processPendingChanges();
            controller->updateBarsInheritedStates();
            editor().createAllSubviews(TOVBarId{0, false});
        }
        editor().setSelectedBar(barView(c.startBar));
        // No chord is selected, so starting the chord window puts the cursor at 0 of the selected
        // bar, as the next assertion checks.
        controller->chordWindowWillStart();
        ASSERT_EQ(cursor(), std::to_string(c.startBar) + ":0");
        std::string visited;
        for (int i = 0; i < c.calls; ++i) {
            const std::string before = cursor();
            const bool moved = controller->progressChordTiming(c.step, c.follow);
            // The boolean result must match whether the cursor actually changed, on every call.
            EXPECT_EQ(moved, cursor() != before) << "answer and move disagree at " << before;
            if (!visited.empty()) {
                visited += ' ';
            }
            visited += moved ? cursor() : std::string("no");
        }
        EXPECT_EQ(visited, c.visited);
        // Detaches the document before the next case binds another one.
        controller->setDocData(nullptr);
    }
}

// A step that lands on a chord selects it, both within the bar (G at 0:480) and in the next bar (F
// at 1:0). A step to a place with no chord clears the view selection and leaves the zero chord as
// the selected chord.
TEST_F(ChordInputControllerTest, StepsSelectTheChordWhereTheyArriveAndClearTheSelectionElsewhere) {
    bind(singleLines(1));
    addChord(0, 480, kG);
    Chord* next = addChord(1, 0, kF);
    placeCursor(0, 0);
    ASSERT_TRUE(controller->progressChordTiming(480, false));
    EXPECT_EQ(controller->selectedChord(), kG);
    ASSERT_TRUE(controller->progressChordTiming(480, false));
    EXPECT_EQ(cursor(), "1:0");
    ASSERT_EQ(editor().selectedObjectViewSet().size(), 1u);
    EXPECT_EQ((*editor().selectedObjectViewSet().begin())->symbol(), next);
    ASSERT_TRUE(controller->progressChordTiming(480, false));
    EXPECT_TRUE(editor().selectedObjectViewSet().empty());
    EXPECT_EQ(controller->selectedChord(), TOVChordUtils::zeroChord());
}

// The selected chord decides the start only while its bar is the selected bar. Once bar 2 is
// selected, the start is 2:0 and the old chord selection is cleared.
TEST_F(ChordInputControllerTest, ChordInputStartsAtTheSelectedChordOfTheSelectedBarOnly) {
    bind(singleLines(1));
    Chord* chord = addChord(1, 720, kG);
    // A chord of another bar selected, then a bar clicked: that bar starts at 0, not at the chord's 720.
    const auto chordView = barView(1)->chordViewFromData(chord);
    ASSERT_TRUE(editor().selectAnObjectViewClearOthers(chordView.get(), true));
    controller->chordWindowWillStart();
    EXPECT_EQ(cursor(), "1:720");
    editor().setSelectedBar(barView(2));
    controller->chordWindowWillStart();
    EXPECT_EQ(cursor(), "2:0");
    EXPECT_TRUE(editor().selectedObjectViewSet().empty());
}

// ---- Writing a chord at the cursor --------------------------------------------------------------------

TEST_F(ChordInputControllerTest, WritingAtTheCursorByTheChordMadeAndTheChordSelected) {
    struct Case {
        const char* name;
        std::uint64_t cursorAt;
        TOVChordElems made;
        std::string chords;
        bool undoStep;
    };
    // Bar 1 holds C at 0 and G at 480.
    const Case cases[] = {
        {"the selected chord again", 480, kG, "0=0/12/70/17 480=10/12/70/17 ", false},
        {"the empty chord where a chord stands", 480, TOVChordUtils::zeroChord(), "0=0/12/70/17 ", true},
        {"the empty chord where none stands", 240, TOVChordUtils::zeroChord(),
         "0=0/12/70/17 480=10/12/70/17 ", false},
        {"a new chord where one stands", 480, kF, "0=0/12/70/17 480=7/12/70/17 ", true},
        {"a new chord where none stands", 240, kFOverG, "0=0/12/70/17 240=7/12/70/10s 480=10/12/70/17 ",
         true},
        // Neither root nor bass: nothing to show, nothing is written.
        {"a quality without root and bass", 240, chordOf(17, 2, 70, 17), "0=0/12/70/17 480=10/12/70/17 ",
         false},
        {"a slash flag without a bass", 240, TOVChordElems{7, 12, 70, 17, true},
         "0=0/12/70/17 240=7/12/70/17 480=10/12/70/17 ", true},
    };
    // Bar 1 is rebuilt for each case with C at 0 and G at 480.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bind(singleLines(1));
        addChord(1, 0, kC);
        addChord(1, 480, kG);
        placeCursor(1, c.cursorAt);
        // The edit runs inside recordsAStep, so the expected undoStep value also checks that a
        // no-op leaves the undo manager untouched.
        EXPECT_EQ(recordsAStep([&] { controller->insertChordAtCursor(c.made); }), c.undoStep);
        EXPECT_EQ(chordsOf(1), c.chords);
        // Every chord shows once, and only chords of the bar show.
        EXPECT_EQ(barView(1)->chordViewArray().size(), findBar(document, 1)->chordArray().size());
        // Undone, the bar is as before.
        if (c.undoStep) {
            // Only cases that recorded a step are undone, and bar 1 must then hold exactly C and G
            // again.
            undoStep();
            EXPECT_EQ(chordsOf(1), "0=0/12/70/17 480=10/12/70/17 ");
        }
        controller->setDocData(nullptr);
    }
}

// Bar 3 is the last bar of one line, so a step of 480 from 720 fails. The cursor stays at 3:720
// and the chord just written stays selected.
TEST_F(ChordInputControllerTest, AtTheEndOfTheSongTheChordJustWrittenStaysSelected) {
    bind(singleLines(1));
    placeCursor(3, 720);
    controller->insertChordAtCursor(kG);
    EXPECT_FALSE(controller->progressChordTiming(480, false));
    EXPECT_EQ(cursor(), "3:720");
    EXPECT_EQ(controller->selectedChord(), kG);
    // So the empty chord written there next takes it away again.
    controller->insertChordAtCursor(TOVChordUtils::zeroChord());
    EXPECT_EQ(chordsOf(3), "");
}

// ---- Stepping back -----------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, PreviousGoesToTheLastChordBeforeTheCursorAlsoInEarlierBars) {
    // chords lists the (bar, timing) pairs that each get a C. bar and at place the cursor. moved
    // is the expected result of gobackChordIndex, and cursor is where the cursor is expected to be
    // afterwards.
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> chords; // bar, timing
        std::uint64_t bar, at;
        bool moved;
        std::string cursor;
    };
    const Case cases[] = {
        {"an earlier chord of the bar", {{5, 0}, {5, 480}}, 5, 720, true, "5:480"},
        {"the first chord of the bar", {{5, 0}, {5, 480}}, 5, 480, true, "5:0"},
        {"a chord at the cursor does not count", {{5, 240}}, 5, 240, false, "5:240"},
        // Bars 4 and 3 hold nothing; bar 2 is the nearest with chords, on the line before.
        {"the last chord of the nearest earlier bar", {{1, 0}, {2, 240}, {2, 720}}, 5, 0, true, "2:720"},
        {"no chord before at all", {{5, 480}, {6, 0}}, 5, 240, false, "5:240"},
    };
    // Each case rebinds two lines and adds its chords before placing the cursor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bind(singleLines(2));
        for (const auto& [num, timing] : c.chords) {
            addChord(num, timing, kC);
        }
        // The bars walked over keep their cursor.
        barView(4)->setTimingChordInput(240);
        placeCursor(c.bar, c.at);
        // A chord at the cursor's own timing is not counted as previous, and with no earlier chord
        // anywhere the call answers false and nothing moves.
        EXPECT_EQ(controller->gobackChordIndex(), c.moved);
        EXPECT_EQ(cursor(), c.cursor);
        EXPECT_EQ(barView(4)->timingChordInput(), 240u);
        const auto& selection = editor().selectedObjectViewSet();
        if (c.moved) {
            ASSERT_EQ(selection.size(), 1u);
            // The selected view must be a chord, and its bar and timing must equal the new cursor.
            // This shows that the selection follows the cursor.
            const auto* chord = dynamic_cast<const Chord*>((*selection.begin())->symbol());
            ASSERT_NE(chord, nullptr);
            EXPECT_EQ(std::to_string(chord->bar()->num()) + ":" + std::to_string(chord->timing()), c.cursor);
        }
        controller->setDocData(nullptr);
    }
}

// Checks that stepping back into an earlier page scrolls the target bar into view.
TEST_F(ChordInputControllerTest, PreviousIntoAnEarlierPageScrollsItsBarIntoView) {
    // Two pages: the chord stands in bar 0 of the first, the cursor in the last bar of the second.
    bind(singleLines(12, 6));
    // A 300-pixel-high viewport, so the first bar and bar 47 cannot both be visible.
    showWithViewport(640, 300);
    addChord(0, 480, kC);
    const std::uint64_t last = 47;
    ASSERT_NE(barView(last), nullptr);
    editor().setSelectedBar(barView(last));
    controller->chordWindowWillStart();
    QScrollBar* vertical = controller->scrollView()->verticalScrollBar();
    // Converts the bar's bounds to top-level coordinates and checks that they fit within the
    // vertical scroll value plus the viewport height, allowing one pixel either side for rounding.
    auto visible = [&](std::uint64_t num) {
        const Rect r = barView(num)->convertRectToView(barView(num)->bounds(), nullptr);
        const int top = vertical->value();
        const int height = controller->scrollView()->viewport()->height();
        return r.y() >= top - 1 && r.maxY() <= top + height + 1;
    };
    // These preconditions make the final check meaningful: before the call, bar 47 is visible and
    // bar 0 is not.
    ASSERT_TRUE(visible(last));
    ASSERT_FALSE(visible(0));
    ASSERT_TRUE(controller->gobackChordIndex());
    EXPECT_EQ(cursor(), "0:480");
    EXPECT_TRUE(visible(0));
}

// ---- History --------------------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, TheHistoryKeepsEachValueOnceInTheOrderOfFirstUse) {
    // Each added value is compared with the history so far. A value already present keeps its
    // place and adds no entry.
    bind(singleLines(1));
    EXPECT_TRUE(controller->chordHistoryArray().empty());
    struct Case {
        const char* name;
        TOVChordElems added;
        std::vector<TOVChordElems> after;
    };
    const Case cases[] = {
        {"a first chord", kC, {kC}},
        {"a second chord", kG, {kC, kG}},
        {"a known chord keeps its place", kC, {kC, kG}},
        {"a bass makes another chord", kFOverG, {kC, kG, kFOverG}},
        {"the same chord without its bass", kF, {kC, kG, kFOverG, kF}},
        // The entry reads its slash flag from its bass: a flag that disagrees is the same entry.
        {"a bass without its slash flag", TOVChordElems{7, 12, 70, 10, false}, {kC, kG, kFOverG, kF}},
        {"a slash flag without a bass", TOVChordElems{0, 12, 70, 17, true}, {kC, kG, kFOverG, kF}},
        {"the empty chord, once",
         TOVChordUtils::zeroChord(),
         {kC, kG, kFOverG, kF, TOVChordUtils::zeroChord()}},
        {"the empty chord again",
         TOVChordUtils::zeroChord(),
         {kC, kG, kFOverG, kF, TOVChordUtils::zeroChord()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values are added directly, without writing any chord into the song.
        controller->addChordHistory(c.added);
        EXPECT_EQ(history(), c.after);
    }
    // Entries carry indexes 1 to 5 in the order they were first added, with none used up by
    // repeated values.
    std::vector<std::uint64_t> indexes;
    for (const ChordHistory* entry : controller->chordHistoryArray()) {
        indexes.push_back(entry->index());
    }
    EXPECT_EQ(indexes, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
}

// ---- Moving the selected bar -------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, BarNavigationAcrossLinesWithoutTouchingSelectionOrCursor) {
    // Bars 0 to 7 on two lines, so bar 3 to bar 4 crosses a line end.
    bind(singleLines(2));
    Chord* chord = addChord(3, 240, kC);
    placeCursor(3, 240);
    ASSERT_EQ(controller->selectedChord(), kC);
    ASSERT_TRUE(controller->canGoNextBar());
    // Moving to bar 4 leaves bar 3's cursor at 240 and keeps the chord selected.
    controller->goNextBar();
    EXPECT_EQ(editor().selectedBar(), barView(4));
    EXPECT_EQ(barView(3)->timingChordInput(), 240u);
    ASSERT_EQ(editor().selectedObjectViewSet().size(), 1u);
    EXPECT_EQ((*editor().selectedObjectViewSet().begin())->symbol(), chord);
    controller->goPrevBar();
    controller->goPrevBar();
    EXPECT_EQ(editor().selectedBar(), barView(2));

    // At the first and the last bar, the can-go tests answer false and the moves leave the
    // selected bar where it is.
    editor().setSelectedBar(barView(0));
    EXPECT_FALSE(controller->canGoPrevBar());
    controller->goPrevBar();
    EXPECT_EQ(editor().selectedBar(), barView(0));
    editor().setSelectedBar(barView(7));
    EXPECT_FALSE(controller->canGoNextBar());
    controller->goNextBar();
    EXPECT_EQ(editor().selectedBar(), barView(7));

    // The rhythm matrix starts with nothing selected.
    controller->matrixWindowWillStart();
    EXPECT_TRUE(editor().selectedObjectViewSet().empty());

    // Without a selected bar every test answers no and nothing moves.
    editor().setSelectedBar(nullptr);
    EXPECT_FALSE(controller->canGoNextBar());
    EXPECT_FALSE(controller->canGoPrevBar());
    EXPECT_FALSE(controller->progressChordTiming(240, false));
    EXPECT_FALSE(controller->gobackChordIndex());
    controller->insertChordAtCursor(kG);
    controller->chordWindowWillStart();
    EXPECT_EQ(editor().selectedBar(), nullptr);
}

// ---- The cursor mark -----------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, TheSelectedBarMarksAnEmptyCursorOnlyWhileTheChordWindowRuns) {
    bind(singleLines(1));
    addChord(1, 0, kC);
    editor().setSelectedBar(barView(1));
    // Draws one bar into a recording context and collects the bounds of each orange stroked path.
    // These are the cursor marks.
    auto orangeBoxes = [&](TOVEditorBarView* barView) {
        platform::RecordingGraphicsContext ctx(true);
        barView->drawRect(barView->bounds(), ctx);
        std::vector<Rect> boxes;
        for (const auto& call : ctx.callsOfKind(platform::DrawingCall::Kind::StrokePath)) {
            if (call.color == platform::Color::orange()) {
                boxes.push_back(call.path.bounds());
            }
        }
        return boxes;
    };
    // running is what the controller reads through editorInquireIsChordWindowActive, so it must be
    // true before the window starts.
    window.running = true;
    controller->chordWindowWillStart();
    // On the chord at 0 no mark; one step on, where nothing stands, the mark.
    EXPECT_TRUE(orangeBoxes(barView(1)).empty());
    // At 1:480 no chord stands, so one mark appears, and its left edge lies at the bar's grid x
    // for timing 480.
    ASSERT_TRUE(controller->progressChordTiming(480, false));
    auto boxes = orangeBoxes(barView(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x(), barView(1)->xPosOfChordInGridMode(480), 1e-9);
    // Other bars never show it.
    EXPECT_TRUE(orangeBoxes(barView(2)).empty());

    // Closing clears running first. The closed window must mark the bar as needing display, and
    // the bar must then draw no mark.
    window.running = false;
    controller->chordWindowDidClose();
    EXPECT_TRUE(barView(1)->needsDisplay());
    EXPECT_TRUE(orangeBoxes(barView(1)).empty());
}

// ---- Click actions -------------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, ClicksInTheChordRowAndOnChordsOpenTheChordWindowByTheUserDefaults) {
    bind(singleLines(1));
    Chord* chord = addChord(1, 480, kC);
    showWithViewport(700, 500);
    platform::ViewHost* host = controller->host();
    uitest::WindowEvents input(*controller->scrollView());
    // Converts a point in a view to top-level coordinates, then lets the host map it into the
    // scroll view's coordinates for the synthetic events.
    auto at = [&](const platform::View& view, Point inView) {
        const Point p = view.convertPointToView(inView, nullptr);
        return host->mapTo(controller->scrollView(), QPointF(p.x, p.y));
    };
    TOVEditorBarView* bar = barView(1);
    // The chord row over the staff at beat 2, clear of the chord; and the chord itself.
    const QPointF row = at(*bar, Point{bar->xPosOfChordInGridMode(240) + 2, bar->posY5LinesTop() - 4});
    const auto chordView = bar->chordViewFromData(chord);
    const QPointF onChord =
        at(*chordView, Point{chordView->bounds().width() / 2, chordView->bounds().height() / 2});
    // Below the staff: the notes area, whose actions are not the chord window's.
    const QPointF notes = at(*bar, Point{bar->bounds().width() / 2, bar->bounds().height() - 5});

    enum Click { Right, Double };
    ulong time = 1000;
    // Each click is 5000 later than the one before, so separate clicks are never joined into a
    // double click. A double click is two clicks 20 apart.
    auto click = [&](QPointF where, Click kind) {
        time += 5000;
        if (kind == Right) {
            input.click(where, time, Qt::RightButton);
        } else {
            input.click(where, time);
            input.click(where, time + 20);
        }
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // The two defaults, the click, the bar-range mode, and the mode expected in the chord window
    // request, or none. The cases show default 0 or 1 asking for mode 0 or 1, default 2 asking for
    // nothing, and any nonzero bar-range mode asking for nothing.
    struct Case {
        int rightDefault, doubleDefault;
        Click click;
        int barsMode;
        std::optional<int> opened;
    };
    const Case cases[] = {
        {0, 1, Right, 0, 0},
        {1, 1, Right, 0, 1},
        {2, 1, Right, 0, std::nullopt},
        {0, 0, Double, 0, 0},
        {0, 1, Double, 0, 1},
        {0, 2, Double, 0, std::nullopt},
        {0, 1, Right, 1, std::nullopt},
        {0, 1, Double, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        // Every case is tried both on the empty chord row and on the chord itself.
        for (const auto& [where, name] : {std::pair{row, "chord row"}, std::pair{onChord, "chord"}}) {
            SCOPED_TRACE(::testing::Message()
                         << name << " " << (c.click == Right ? "right" : "double") << " click, defaults "
                         << c.rightDefault << "/" << c.doubleDefault << ", bar-range mode " << c.barsMode);
            platform::UserDefaults::standard().setInteger("actionChordsAreaRightClick", c.rightDefault);
            platform::UserDefaults::standard().setInteger("actionChordsAreaDoubleClick", c.doubleDefault);
            // Selecting bar 0 and clearing the selection first means a selected bar 1 or a
            // selected chord afterwards can only come from the click.
            editor().setSelectedBar(barView(0));
            editor().clearSelection();
            controller->setEditBarsMode(c.barsMode);
            window.requests.clear();
            click(where, c.click);
            if (c.opened) {
                EXPECT_EQ(window.requests, std::vector<int>{*c.opened});
                // The window opens on the bar, or the chord, clicked.
                EXPECT_EQ(editor().selectedBar(), bar);
                // A click on the chord opens the window with C selected, while a click in the
                // empty row leaves the zero chord selected.
                EXPECT_EQ(controller->selectedChord(),
                          std::string(name) == "chord" ? kC : TOVChordUtils::zeroChord());
            } else {
                EXPECT_TRUE(window.requests.empty());
            }
            controller->setEditBarsMode(0);
        }
    }
    // The notes area never opens the chord window.
    platform::UserDefaults::standard().setInteger("actionChordsAreaRightClick", 0);
    window.requests.clear();
    click(notes, Right);
    click(notes, Double);
    EXPECT_TRUE(window.requests.empty());

    // The notes area's right and double clicks ask for the rhythm matrix (0) or the notes palette (1), each
    // by its own default, and for nothing in a bar-range mode.
    struct NotesCase {
        Click click;
        int clickDefault;
        int barsMode;
        std::vector<std::string> windows;
    };
    const NotesCase notesCases[] = {
        {Right, 0, 0, {"matrix"}},   {Right, 1, 0, {"palette"}}, {Right, 2, 0, {}},
        {Right, 1, 2, {}},           {Right, 0, 4, {}},          {Double, 0, 0, {"matrix"}},
        {Double, 1, 0, {"palette"}}, {Double, 2, 0, {}},         {Double, 0, 1, {}},
        {Double, 1, 3, {}},
    };
    for (const NotesCase& c : notesCases) {
        SCOPED_TRACE(::testing::Message()
                     << "notes area " << (c.click == Right ? "right" : "double") << " click, default "
                     << c.clickDefault << ", bar-range mode " << c.barsMode);
        // The other click's default asks for the other window, so that a mix-up shows.
        const int other = c.clickDefault == 0 ? 1 : 0;
        platform::UserDefaults::standard().setInteger("actionNotesAreaRightClick",
                                                      c.click == Right ? c.clickDefault : other);
        platform::UserDefaults::standard().setInteger("actionNotesAreaDoubleClick",
                                                      c.click == Double ? c.clickDefault : other);
        controller->setEditBarsMode(c.barsMode);
        window.windows.clear();
        window.requests.clear();
        click(notes, c.click);
        // The notes area asks for exactly the expected window and never for the chord window.
        EXPECT_EQ(window.windows, c.windows);
        EXPECT_TRUE(window.requests.empty());
        controller->setEditBarsMode(0);
    }
    // Leaves the notes-area defaults at right 1 and double 0 for whatever runs after this test.
    platform::UserDefaults::standard().setInteger("actionNotesAreaRightClick", 1);
    platform::UserDefaults::standard().setInteger("actionNotesAreaDoubleClick", 0);
}

// ---- Delete --------------------------------------------------------------------------------------------

TEST_F(ChordInputControllerTest, DeleteTakesTheSelectionWhenItMayGo) {
    enum Pick { Chord_, WholePair, SecondUnitOfPair, UpperToneOfFirstUnit, OneTupletMember };
    // picks are the selections made in order. enabled is the expected state of the Delete menu,
    // and also whether the delete records an undo step. The two strings are bar 1's chords and
    // notes afterwards.
    struct Case {
        const char* name;
        std::vector<Pick> picks;
        bool enabled;
        std::string chordsAfter;
        std::string rhythmAfter;
    };
    // Bar 1: C at 0; two beamed eighths, the first with two tones; a triplet of eighths at 480.
    const std::string untouched = "[2,1] [1,1,1]";
    const Case cases[] = {
        {"nothing selected", {}, false, "0=0/12/70/17 ", untouched},
        {"a chord", {Chord_}, true, "", untouched},
        {"a whole note", {WholePair}, true, "0=0/12/70/17 ", "[1,1,1]"},
        {"one unit of a beamed note", {SecondUnitOfPair}, true, "0=0/12/70/17 ", "[2] [1,1,1]"},
        {"one tone of a unit", {UpperToneOfFirstUnit}, true, "0=0/12/70/17 ", "[1,1] [1,1,1]"},
        {"one member of a tuplet", {OneTupletMember}, false, "0=0/12/70/17 ", untouched},
        {"a chord and one member of a tuplet", {Chord_, OneTupletMember}, true, "", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bind(singleLines(1));
        Chord* chord = addChord(1, 0, kC);
        Bar* bar = findBar(document, 1);
        // Two eighths at 0 and 120. The beam call turns them into one note with two units, and the
        // first unit then gets a second tone, which gives "[2,1]".
        Note* first = bar->createNewSingleMeloFromLengthLevel(0, 120, 0);
        Note* second = bar->createNewSingleMeloFromLengthLevel(120, 120, 2);
        context->processPendingChanges();
        Note* pair = bar->makeBeamOn({first, second});
        ASSERT_NE(pair, nullptr);
        pair->unitArray().front()->createNewToneWithLevel(4);
        // Three units of 80 at 480, giving "[1,1,1]".
        Note* triplet = bar->createNewTripletFromLengthUnitsLevelKind(480, {80, 80, 80}, 2, 0);
        ASSERT_NE(triplet, nullptr);
        context->processPendingChanges();
        barView(1)->recreateAllSubViews();
        // The notes of the bar, each as the number of tones of each unit.
        const auto rhythm = [bar] {
            std::string text;
            for (const Note* note : bar->noteArray()) {
                text += text.empty() ? "[" : " [";
                std::string units;
                for (const NoteUnit* unit : note->unitArray()) {
                    if (!units.empty()) {
                        units += ',';
                    }
                    units += std::to_string(unit->toneArray().size());
                }
                text += units + "]";
            }
            return text;
        };
        // Guards the setup itself, so the expected strings in the cases start from a known bar.
        ASSERT_EQ(rhythm(), untouched);

        editor().clearSelection();
        TOVNoteView* pairView = barView(1)->noteViewFromData(pair).get();
        TOVNoteView* tripletView = barView(1)->noteViewFromData(triplet).get();
        for (const Pick pick : c.picks) {
            // A note view takes part in the selection, then only the cell picked is selected in it.
            const auto selectCellOf = [&](TOVNoteView* view, TOVNoteCellBase* cell) {
                ASSERT_TRUE(editor().selectAnObjectViewClearOthers(view, false));
                view->unselectAllCells();
                view->selectCell(cell);
                ASSERT_FALSE(view->isWholeNoteSelected());
            };
            switch (pick) {
            case Chord_:
                ASSERT_TRUE(editor().selectAnObjectViewClearOthers(barView(1)->chordViewFromData(chord).get(),
                                                                   false));
                break;
            case WholePair:
                ASSERT_TRUE(editor().selectAnObjectViewClearOthers(pairView, false));
                pairView->selectWholeNote();
                break;
            case SecondUnitOfPair:
                selectCellOf(pairView, pairView->unitCellArray()[1].get());
                break;
            case UpperToneOfFirstUnit:
                selectCellOf(pairView, pairView->unitCellArray()[0]->toneCellArray()[1].get());
                break;
            case OneTupletMember:
                selectCellOf(tripletView, tripletView->unitCellArray()[1].get());
                break;
            }
        }
        // The Delete menu's enabled state must match the case, and a delete must record a step
        // exactly when the menu was enabled.
        EXPECT_EQ(controller->canEnableDeleteMenu(), c.enabled);
        EXPECT_EQ(recordsAStep([&] { controller->performDeleteOperation(); }), c.enabled);
        EXPECT_EQ(chordsOf(1), c.chordsAfter);
        EXPECT_EQ(rhythm(), c.rhythmAfter);
        // After the delete, the bar view must show exactly one view per remaining chord and per
        // remaining note.
        EXPECT_EQ(barView(1)->chordViewArray().size(), bar->chordArray().size());
        EXPECT_EQ(barView(1)->noteViewArray().size(), bar->noteArray().size());
        controller->setDocData(nullptr);
    }
}

} // namespace
