/*
 * Runs a seeded random walk of editing operations through an editor view controller on a generated
 * song, and returns the text of the first failure, or an empty string when every check passed.
 * `setUp` builds the song, its views and a window; each step in `run` is picked by weight in
 * `oneStep`, wrapped by `edit` in one explicit undo group, and followed by optional main-loop
 * turns in `betweenSteps`. The checks then compare views with the song and compare the song's hash
 * with the hash seen at the same undo depth. Undo/redo round trips, fresh measuring, building
 * waiting lines and a full undo and redo of the history are also checked. `depth_` and
 * `songAtDepth_` mirror the undo stack and must be kept in step on every undo, redo and new group.
 * `runWalk` hooks a sanitizer death callback and a SIGABRT handler that print the recent steps
 * through `liveHistory`.
 */
#include "walk/EditWalk.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVPasteSetting.h"
#include "document/TOVDocumentDump.h"
#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVPaletteTypes.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/SymbolAccidental.h"
#include "model/TOVChordElems.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewFactory.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DraggingInfo.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"
#include "support/StructureCheck.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <csignal>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// Clang reports sanitizers through `__has_feature`; this covers both the address and the
// undefined-behaviour sanitizer.
#define TOVRIN_WALK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines `__SANITIZE_ADDRESS__` instead of supporting `__has_feature` for this.
#define TOVRIN_WALK_SANITIZED 1
#endif
#if defined(TOVRIN_WALK_SANITIZED) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// The death callback is only hooked when a sanitizer is on and its interface header exists;
// otherwise only the SIGABRT handler prints the history.
#define TOVRIN_WALK_DEATH_CALLBACK 1
#endif

namespace editwalk {

namespace {

using tovtest::findBar;

// The steps last taken, printed with a failure and when a sanitizer stops the process.
constexpr std::size_t kStepsKept = 40;
// Points at the running walk's `history_` only between the start of the step loop and its end. It
// is null otherwise, so a crash outside that span prints nothing.
std::deque<std::string>* liveHistory = nullptr;
// Rewritten at every step so that a sanitizer report names the step it happened in.
std::string liveHeader;

// Reached from the sanitizer death callback and the SIGABRT handler, so it writes straight to
// stderr rather than through the walk's failure text.
void printHistory() {
    if (liveHistory == nullptr) {
        return;
    }
    // Once only: a sanitizer's report ends in abort().
    std::fprintf(stderr, "\n%s; the steps leading to it:\n", liveHeader.c_str());
    for (const std::string& line : *liveHistory) {
        std::fprintf(stderr, "  %s\n", line.c_str());
    }
    // The process is about to end, so the text is flushed before control returns to the abort
    // path.
    std::fflush(stderr);
    liveHistory = nullptr;
}

// Hashes stand for whole dumps in `songAtDepth_`, so each undo depth costs one `size_t`. The full
// text is kept only for the depth named by `explainDepth`.
std::size_t hashOf(const std::string& text) {
    return std::hash<std::string>{}(text);
}

// The lines in which two dumps differ, with their numbers, the first few of them.
std::string differingLines(const std::string& before, const std::string& now) {
    // Both dumps are read line by line in lockstep: lines are paired by number, not aligned. One
    // inserted line therefore makes every later line count as different.
    std::istringstream a(before);
    std::istringstream b(now);
    std::string shown;
    std::string lineA;
    std::string lineB;
    int shownCount = 0;
    // Stops after 40 differing lines, so a large change still gives a message of bounded length.
    for (std::size_t number = 1; shownCount < 40; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) {
            break;
        }
        if (!moreA || !moreB || lineA != lineB) {
            shown += "  line " + std::to_string(number) + ":\n    was " + (moreA ? lineA : "(end)") +
                     "\n    now " + (moreB ? lineB : "(end)") + "\n";
            ++shownCount;
        }
    }
    return shown;
}

// The palette's own drag description for the item, moved to a point in window coordinates, as a
// real drop from the palette would carry.
platform::DraggingInfo symbolDrag(const std::string& type, int item, platform::Point inWindow) {
    platform::DraggingInfo info = TOVPaletteTypes::dragOfItem(type, item);
    info.setDraggingLocation(inWindow);
    return info;
}

// Signs dropped on bars: rehearsal marks, repeats and navigation, dynamics, octaves, tempo, push, and
// clefs, keys and times (stored by the bar views). Fine, which ends the song, is rare.
const std::vector<int> kBarSigns = {
    TOVSymbolMarkA,
    TOVSymbolMarkVerse,
    TOVSymbolMark1,
    TOVSymbolDaCapo,
    TOVSymbolDalSegno,
    TOVSymbolToCoda,
    TOVSymbolCoda,
    TOVSymbolSegno,
    TOVSymbolVoltaBegin,
    TOVSymbolVoltaEnd,
    TOVSymbolBisBegin,
    TOVSymbolBisEnd,
    TOVSymbolRepeatTimes,
    TOVSymbolSimile,
    TOVSymbolTacet,
    TOVSymbolLongRest,
    TOVSymbolRepeatPrevBar1,
    TOVSymbolRepeatPrevBar2,
    TOVSymbolRepeatPrevBar4,
    TOVSymbolDynamicsF,
    TOVSymbolDynamicsPP,
    TOVSymbolCrescendo,
    TOVSymbolDecrescendo,
    TOVSymbolOctave8va,
    TOVSymbolOctave15maBassa,
    TOVSymbolRit,
    TOVSymbolATempo,
    TOVSymbolTempoSpeed,
    TOVSymbolShuffle8,
    TOVSymbolPush8,
    TOVSymbolPush16,
    TOVSymbolClefF,
    TOVSymbolClefG,
    TOVSymbolKeySharp2,
    TOVSymbolKeyFlat3,
    TOVSymbolTime3_4,
    TOVSymbolTime6_8,
    TOVSymbolTime4_4,
    TOVSymbolTime2_4,
    TOVSymbolTime5_4,
};
// Signs dropped onto a single tone cell rather than a bar: articulations, the arpeggio and
// accidentals.
const std::vector<int> kToneSigns = {
    TOVSymbolTenuto,   TOVSymbolStaccato, TOVSymbolFermata, TOVSymbolAccento, TOVSymbolMarcato,
    TOVSymbolArpeggio, TOVSymbolSharp,    TOVSymbolFlat,    TOVSymbolNatural, TOVSymbolDoubleSharp};
// Values in ticks (a quarter is 480): from a sixteenth to three whole bars.
const std::vector<std::uint64_t> kLengths = {120, 240, 360, 480, 720, 960, 1440, 1920, 2880, 3840, 5760};

// Owns the object context and the controller for one walk; one instance serves one call of
// `runWalk`.
class Walk {
public:
    // All random choices come from `random_`, seeded from `options.seed`, so the same seed replays
    // the same sequence of steps with the same standard library.
    explicit Walk(const Options& options, std::ostream* progress)
        : options_(options), progress_(progress), random_(options.seed) {}

    // Returns the failure text, or an empty string when every step and check passed.
    std::string run();

private:
    // --- Set-up ---
    void setUp();
    // Resets the controller before the context and clears the registered services.
    void tearDown();

    // --- Random choices ---
    std::uint64_t below(std::uint64_t n) {
        // Returns a value in [0, n-1]; n == 0 returns 0 instead of building a distribution over an
        // empty range.
        return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random_);
    }
    // Both ends are included: `between(1, 4)` can return 1, 2, 3 or 4.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
    }
    // True with probability p; `chance(0.25)` is true about one time in four.
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        // The vector must not be empty: `below(0)` returns 0 and `items[0]` would not exist.
        // Callers check emptiness first or pass fixed lists.
        return items[below(items.size())];
    }
    // The bars of the song, upper (or single) and lower, by number; taken once per step.
    struct BarIndex {
        // In document order; lookups treat the position in this list as the bar's number.
        std::vector<Bar*> upper;
        // Filled only from lines that have a lower line, so it stays empty in a single-row song.
        std::vector<Bar*> lower;
    };
    // Built on first use after `barIndex_` is reset. `run` resets it around every step, because
    // edits add, remove and replace bars.
    const BarIndex& bars();
    // A number past the end of the list gives null, which the steps treat as "do nothing".
    Bar* barAt(std::uint64_t num, bool lower = false) {
        const std::vector<Bar*>& list = lower ? bars().lower : bars().upper;
        return num < list.size() ? list[num] : nullptr;
    }
    // Counts only upper (or single) bars; lower bars are not added to the total.
    std::uint64_t barCount() { return bars().upper.size(); }
    // A bar of the song (a lower one now and then in a double-row song), or null.
    Bar* randomBar();
    Bar* randomBarWithNotes();
    // A unit of a note of the bar, picked at random; null when the note picked has none.
    NoteUnit* randomUnitOf(const Bar* bar);
    // The number and row identify the bar again inside an edit, where steps look the bar up afresh
    // through `barAt` instead of keeping the pointer.
    TOVBarId idOf(const Bar* bar) const {
        return TOVBarId{static_cast<std::int64_t>(bar->num()), isLower(bar)};
    }
    // Always false in a single-row song, whatever the line reports.
    bool isLower(const Bar* bar) const;
    // The bar's view as a click on it meets it (a waiting line is built for the click).
    TOVEditorBarView* viewOf(const Bar* bar) {
        // Null in gives null out, so a step's early return covers both a missing bar and a missing
        // view.
        return bar != nullptr ? controller_->barViewFromBar(bar) : nullptr;
    }
    // A tick position on an eighth or sixteenth grid inside the bar, its end included.
    std::uint64_t randomPosition(const Bar* bar);

    // --- The steps ---
    void oneStep();
    void edit(const std::string& what, const std::function<void()>& change);
    void undoStep();
    void redoStep();
    void betweenSteps();
    void chordStep();
    void noteStep();
    void tupletStep();
    void barSignStep();
    void toneSignStep();
    void deleteNotePartStep();
    void deleteChordOrSignStep();
    void insertBarsStep();
    void removeBarsStep(bool cut);
    void pasteBarsStep();
    void transposeStep();
    void convertStep();

    // --- Checks ---
    void checkAfterStep();
    // The waiting lines built: the song must not change.
    void checkBuildingWaitingLines();
    // The song measured anew from itself alone: it must already hold every measure.
    void checkSongIsMeasured();
    // The last few steps undone and redone: the song must come back exactly.
    void checkUndoRedoOfLastSteps();
    void checkWholeHistory(const std::string& first);
    std::string treeFaults();
    bool nothingWaits() const;
    void runLaterTurnsUntilIdle();
    // A turn of the main loop as the application runs it: undo grouped by event, so that a question asked
    // after a drop (queued for a later turn) makes its answer an undo step of its own.
    void mainLoopTurn();
    std::string dump() const { return TOVDocumentDump::dumpDocument(document_); }
    void fail(const std::string& what);
    void note(const std::string& line);
    // A new undo step on top of the current depth.
    void stepOnTop();

    Options options_;
    std::ostream* progress_;
    std::mt19937 random_;
    std::unique_ptr<platform::ManagedObjectContext> context_;
    std::unique_ptr<TOVEditorViewController> controller_;
    Document* document_ = nullptr;
    bool doubleRows_ = false;
    std::optional<BarIndex> barIndex_;
    std::uint64_t step_ = 0;
    std::deque<std::string> history_;
    std::string failure_;
    // The hashes of the song at each depth of the undo stack (the first song at 0), where it was taken with
    // no line waiting (0 where none was taken: a waiting line's views still have something to write).
    std::vector<std::size_t> songAtDepth_;
    std::size_t depth_ = 0;
    std::string songExplained_;
    std::uint64_t undoSteps_ = 0;
    std::uint64_t comparisons_ = 0;
    // The step made or changed chords or signs (see Options::buildCheck).
    bool changedChordsOrSigns_ = false;
};

// The lower bars of a line follow its upper bars' line, so `lower[k]` is the k-th lower bar of the
// song, not the lower bar under `upper[k]` unless every line has both rows.
const Walk::BarIndex& Walk::bars() {
    if (!barIndex_) {
        BarIndex index;
        for (const Page* page : document_->pageArray()) {
            for (const Line* line : page->lineArray()) {
                for (Bar* bar : line->barArray()) {
                    index.upper.push_back(bar);
                }
                if (const Line* lower = line->lower()) {
                    for (Bar* bar : lower->barArray()) {
                        index.lower.push_back(bar);
                    }
                }
            }
        }
        barIndex_ = std::move(index);
    }
    return *barIndex_;
}

bool Walk::isLower(const Bar* bar) const {
    // A bar with no line counts as upper.
    return doubleRows_ && bar->line() != nullptr && bar->line()->isLowerOfDoublePart();
}

// In a double-row song a lower bar is picked 30% of the time, at the same number as the upper bar.
// When there is no lower bar at that number, the upper one is returned.
Bar* Walk::randomBar() {
    const std::uint64_t count = barCount();
    if (count == 0) {
        return nullptr;
    }
    const std::uint64_t num = below(count);
    if (doubleRows_ && chance(0.3)) {
        if (Bar* lower = barAt(num, true)) {
            return lower;
        }
    }
    return barAt(num);
}

// Up to twelve random bars are tried; when all of them lack notes it returns null and the step
// that asked is skipped.
Bar* Walk::randomBarWithNotes() {
    for (int attempt = 0; attempt < 12; ++attempt) {
        Bar* bar = randomBar();
        if (bar != nullptr && !bar->noteArray().empty()) {
            return bar;
        }
    }
    return nullptr;
}

// The bar must hold at least one note, since `pick` is called on its notes unchecked;
// `randomBarWithNotes` ensures this.
NoteUnit* Walk::randomUnitOf(const Bar* bar) {
    const std::vector<Note*> notes = bar->noteArray();
    const std::vector<NoteUnit*> units = pick(notes)->unitArray();
    return units.empty() ? nullptr : pick(units);
}

std::uint64_t Walk::randomPosition(const Bar* bar) {
    const std::uint64_t total = bar->totalRhythmLength();
    // Mostly on an eighth, now and then on a sixteenth; the end of the bar now and then too.
    const std::uint64_t grid = chance(0.8) ? 240 : 120;
    // Integer division drops a partial grid cell: a 1800-tick bar on the 240 grid gives positions
    // up to 1680 only.
    return below(total / grid + 1) * grid;
}

// The object, chord and note view factories are registered as services before any view is made;
// `tearDown` registers an empty set again.
void Walk::setUp() {
    TOVUtils::Services services;
    services.objectViewFactory = [] { return TOVObjectViewFactory::singletonInstance(); };
    services.chordViewFactory = [] { return TOVChordViewFactory::singletonInstance(); };
    services.noteViewFactory = [] { return TOVNoteViewFactory::singletonInstance(); };
    TOVUtils::registerServices(services);

    // The song lives in this context; the controller is told to observe its undo manager so that
    // undo and redo reach the views.
    context_ = tovtest::makeSongContext();
    controller_ = std::make_unique<TOVEditorViewController>();
    controller_->registerUndoObservation(&context_->undoManager());

    // The song's shape follows the seed: single lines, double lines or full pages; three pages.
    doubleRows_ = options_.seed % 3 == 1;
    std::vector<tovtest::PageSpec> pages;
    const int lines = doubleRows_ ? 12 : 24;
    // Lines a page holds, the first page's bar-less header line among them (full pages: every slot taken).
    const std::size_t perPage = doubleRows_ ? 4 : (options_.seed % 3 == 2 ? 10 : 8);
    // The first page starts with the header line, which counts toward `perPage`: with eight per
    // page the first page takes the header and seven song lines.
    pages.push_back(tovtest::PageSpec{10, {tovtest::LineSpec{0, 0, false}}});
    for (int i = 0; i < lines; ++i) {
        // A new page starts only once the current one is full, so the last page may hold fewer
        // lines.
        if (pages.back().lines.size() == perPage) {
            pages.push_back(tovtest::PageSpec{10, {}});
        }
        pages.back().lines.push_back(tovtest::LineSpec{4, 4, doubleRows_});
    }
    // The document is made in `context_`; the walk keeps only a raw pointer, and `tearDown` does
    // not delete it separately.
    document_ = tovtest::makeLayout(*context_, pages);
    controller_->setDocData(document_);

    // Every bar holds a chord and a bar of notes (quarters, eighths, a tied pair now and then), a lower bar
    // a chord; a few metres and keys change along the song.
    const std::uint64_t bars = barCount();
    for (std::uint64_t n = 0; n < bars; ++n) {
        Bar* bar = findBar(document_, n);
        // Every bar gets a chord at tick 0; every third bar (0, 3, 6, …) gets a second chord at
        // 960, half of a 1920-tick bar.
        bar->createNewChordWithElemsTiming(TOVChordElems{static_cast<int>(n % 17), 12, 70, 17, false}, 0);
        if (n % 3 == 0) {
            bar->createNewChordWithElemsTiming(TOVChordElems{static_cast<int>((n + 7) % 17), 7, 3, 17, false},
                                               960);
        }
        // Bars with n % 4 == 1 are filled with eighths, others with quarters, up to 1920 ticks.
        // Example: bar 5 gets eight eighths at level 5 % 9 − 2 = 3; bar 4 gets four quarters at
        // level 2.
        const std::uint64_t value = n % 4 == 1 ? 240 : 480;
        for (std::uint64_t x = 0; x < 1920; x += value) {
            bar->createNewSingleMeloFromLengthLevel(x, value, static_cast<std::int64_t>(n % 9) - 2);
        }
        // Lower bars get a chord only, never notes.
        if (doubleRows_) {
            findBar(document_, n, true)
                ->createNewChordWithElemsTiming(
                    TOVChordElems{static_cast<int>((n + 5) % 12), 12, 70, 17, false}, 0);
        }
    }
    // Fixed bar numbers: the song must reach at least bar 30 for these lookups.
    findBar(document_, 9)->setTimeType(TOVSymbolTime3_4);
    findBar(document_, 13)->setTimeType(TOVSymbolTime4_4);
    findBar(document_, 30)->setKeyType(TOVSymbolKeyFlat2);
    // Pending changes are processed before inherited states are updated, so that the metres and
    // key just set are seen. Truncation by time signature runs after that, once each bar knows its
    // inherited metre.
    context_->processPendingChanges();
    controller_->updateBarsInheritedStates();
    document_->truncateDataByTimeSignature();
    context_->processPendingChanges();
    // Views are made from the finished song before the window is shown.
    controller_->refreshAll();

    // A window showing the top of the song: most lines are out of sight.
    QScrollArea* scroll = controller_->scrollView();
    // A window this small shows only the top of the song, so most lines stay waiting for their
    // views.
    scroll->resize(760, 420);
    scroll->show();
    // One event pass lets the shown window lay out; the deferred work is then run out so that the
    // walk starts with nothing pending.
    QCoreApplication::processEvents();
    runLaterTurnsUntilIdle();
    // Bar 0 is selected so that the cursor has a starting bar.
    controller_->selectBar(TOVBarId{0, false});

    // From here on every change is recorded, as in the application; each step is one explicit group.
    context_->undoManager().enableUndoRegistration();
}

// Undo registration is turned off first, so that nothing torn down is recorded as an undo step.
void Walk::tearDown() {
    if (context_ != nullptr) {
        context_->undoManager().disableUndoRegistration();
    }
    // The controller is released before the context, which still holds the song its views refer
    // to.
    controller_.reset();
    // A few event passes let queued events and deferred work that refer to the released controller
    // run while the context still exists.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    context_.reset();
    // Clears the view factories registered by `setUp`.
    TOVUtils::registerServices({});
}

// Each line is prefixed with the step number, and only the last `kStepsKept` lines are kept.
// `--trace` echoes each line as it is written.
void Walk::note(const std::string& line) {
    history_.push_back("step " + std::to_string(step_) + ": " + line);
    if (history_.size() > kStepsKept) {
        history_.pop_front();
    }
    if (options_.trace) {
        std::fprintf(stderr, "%s\n", history_.back().c_str());
    }
}

// Only the first failure is kept, with the history as it stood then; later faults that follow from
// it are ignored.
void Walk::fail(const std::string& what) {
    if (!failure_.empty()) {
        return;
    }
    std::ostringstream out;
    out << "edit walk, seed " << options_.seed << ", step " << step_ << ": " << what
        << "\nthe steps leading to it:\n";
    for (const std::string& line : history_) {
        out << "  " << line << "\n";
    }
    failure_ = out.str();
}

// Only work queued for later turns and waiting pages count here; waiting lines can stay unbuilt
// and still count as idle.
bool Walk::nothingWaits() const {
    const TOVEditorView& editor = *controller_->editorView();
    return !editor.hasWorkForLaterTurns() && !editor.hasWaitingPages();
}

// Capped at 10000 turns so that work that keeps queueing itself ends in a failure rather than a
// hang.
void Walk::runLaterTurnsUntilIdle() {
    for (int turn = 0; turn < 10000 && !nothingWaits(); ++turn) {
        mainLoopTurn();
    }
    if (!nothingWaits()) {
        fail("the later turns of the main loop never finished their work");
    }
}

// Counts the undo steps made during one event pass, such as an answer to a question queued after a
// drop. Each one is booked as a new depth, so that `depth_` follows the undo stack.
void Walk::mainLoopTurn() {
    platform::UndoManager& undo = context_->undoManager();
    int steps = 0;
    const auto observer =
        undo.addObserver(platform::UndoManager::Notification::ChangeCountDidChange, [&steps] { ++steps; });
    // Grouping by event is switched on only for this pass, so the explicit groups opened by `edit`
    // are never merged with it.
    undo.setGroupsByEvent(true);
    QCoreApplication::processEvents();
    undo.setGroupsByEvent(false);
    undo.removeObserver(observer);
    // An event pass must close every group it opens; a group left open would swallow the next edit
    // into it.
    if (undo.groupingLevel() != 0) {
        fail("a turn of the main loop left an undo group open");
    }
    for (int i = 0; i < steps; ++i) {
        note("an undo step made in a turn of the main loop (a question after a drop answered)");
        stepOnTop();
    }
}

// --- The steps ---

void Walk::edit(const std::string& what, const std::function<void()>& change) {
    // The description is written before the change runs, so a crash inside the change shows this
    // step as the last one.
    note(what);
    platform::UndoManager& undo = context_->undoManager();
    // The change count is compared afterwards: an edit that changed nothing, such as one whose bar
    // had no view, leaves no undo step and no new depth.
    const std::uint64_t before = undo.changeCount();
    undo.beginUndoGrouping();
    change();
    // The window leaves any bar-range mode once its operation is done.
    if (controller_->editBarsMode() != TOVEditorViewController::Normal) {
        controller_->setEditBarsMode(TOVEditorViewController::Normal);
    }
    // The group is closed after leaving bar-range mode, so leaving that mode belongs to the same
    // undo step.
    undo.endUndoGrouping();
    if (undo.changeCount() != before) {
        stepOnTop();
    }
}

// Example: at depth 3 with hashes known for depths 0..5 after two undos, the resize keeps 0..3 and
// the push adds depth 4 as "not taken".
void Walk::stepOnTop() {
    // The steps that could be redone are gone with the songs they made.
    songAtDepth_.resize(depth_ + 1);
    // A song recorded for an explained depth above the new top belonged to the redo branch now
    // dropped, so it no longer describes that depth.
    if (options_.explainDepth > depth_) {
        songExplained_.clear();
    }
    ++depth_;
    songAtDepth_.push_back(0);
}

// Does nothing when the stack is empty; otherwise `depth_` goes down by one, and never below 0.
void Walk::undoStep() {
    platform::UndoManager& undo = context_->undoManager();
    if (!undo.canUndo()) {
        return;
    }
    note("undo");
    // An undo can bring back or remove any chord or sign, so the build check is allowed to run
    // after it.
    changedChordsOrSigns_ = true;
    undo.undo();
    ++undoSteps_;
    if (depth_ > 0) {
        --depth_;
    }
}

// Mirrors `undoStep`: `depth_` goes up by one only when a redo is possible.
void Walk::redoStep() {
    platform::UndoManager& undo = context_->undoManager();
    if (!undo.canRedo()) {
        return;
    }
    note("redo");
    changedChordsOrSigns_ = true;
    undo.redo();
    ++depth_;
}

// The flag is set before the null check, so the build check may run even when no bar was found.
void Walk::chordStep() {
    changedChordsOrSigns_ = true;
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    // Quality and tension codes as pairs; one pair is picked per chord.
    static const std::vector<std::pair<int, int>> kinds = {{12, 70}, {7, 3}, {7, 70}, {12, 3}, {3, 70}};
    const auto [quality, tension] = pick(kinds);
    const int root = static_cast<int>(below(17));
    // A bass is given one time in five, otherwise no separate bass step.
    const int bass = chance(0.2) ? static_cast<int>(below(17)) : TOVChordNoStep;
    const TOVChordElems chord = TOVChordElems::fromCodes(root, quality, tension, bass);
    // The cursor moves 0 to 3 times by 480 ticks from the bar's start before the chord goes in.
    // `follow` makes each move follow the rhythm.
    const std::uint64_t steps = below(4);
    const bool follow = chance(0.5);
    std::ostringstream what;
    what << "chord " << root << "/" << quality << "/" << tension << "/" << bass << " in bar " << bar->num()
         << (isLower(bar) ? " lower" : "") << " after " << steps << " cursor steps"
         << (follow ? " by rhythm" : "");
    const TOVBarId id = idOf(bar);
    // The closure runs synchronously inside `edit`, so capturing locals by reference is fine while
    // `edit` runs.
    edit(what.str(), [&] {
        controller_->selectBar(id);
        for (std::uint64_t i = 0; i < steps; ++i) {
            controller_->progressChordTiming(480, follow);
        }
        controller_->insertChordAtCursor(chord);
    });
}

void Walk::noteStep() {
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    // Now and then a value from the last beats of the last bar of a line, so that it runs on, tied, into
    // the next line (which may be waiting for its views).
    if (chance(0.25) && bar->line() != nullptr && !bar->line()->barArray().empty()) {
        bar = bar->line()->barArray().back();
    }
    const std::uint64_t total = bar->totalRhythmLength();
    // 30% of the time, when the bar holds at least a quarter, the value starts an eighth or a
    // quarter before its end. Example: total 1920 gives 1680 or 1440, and a 3840-tick value from
    // there overflows the bar.
    const std::uint64_t at =
        chance(0.3) && total >= 480 ? total - (chance(0.5) ? 240 : 480) : randomPosition(bar);
    const std::uint64_t length = pick(kLengths);
    const std::int64_t level = between(-6, 14);
    // Kinds 0, 1 and 4 are drops through the bar view; kinds 2 and 3 go through the matrix.
    const int kind = static_cast<int>(below(5));
    static const char* const names[] = {"melody (drop)", "rest (drop)", "slash (matrix)", "rest (matrix)",
                                        "beat slash (drop)"};
    std::ostringstream what;
    what << names[kind] << " of " << length << " at " << at << " level " << level << " in bar " << bar->num()
         << (isLower(bar) ? " lower" : "");
    const TOVBarId id = idOf(bar);
    edit(what.str(), [&] {
        // The bar is looked up again by number and row inside the edit.
        Bar* target = barAt(static_cast<std::uint64_t>(id.barNumber), id.lower);
        TOVEditorBarView* view = viewOf(target);
        if (view == nullptr) {
            return;
        }
        switch (kind) {
        case 0:
            controller_->layoutViewRequireInsertMeloAtLengthLevel(view, at, length, level);
            break;
        case 1:
            controller_->layoutViewRequireInsertRestAtLength(view, at, length);
            break;
        case 2:
            // The matrix path is taken only when the bar says the value fits; drops are passed on
            // unchecked, for the controller to judge.
            if (target->canInputNoteFromLength(at, length)) {
                controller_->inputSlashOnBarFromLengthSelect(target, at, length, true);
            }
            break;
        case 3:
            if (target->canInputNoteFromLength(at, length)) {
                controller_->inputRestOnBarFromLengthSelect(target, at, length, true);
            }
            break;
        default:
            controller_->layoutViewRequireInsertBeatSlashAt(view, at);
            break;
        }
    });
}

void Walk::tupletStep() {
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    const std::uint64_t at = randomPosition(bar);
    const bool sextuplet = chance(0.3);
    // Sextuplets span a quarter or a half; triplets span an eighth, a quarter or a half.
    const std::uint64_t length = sextuplet ? pick(std::vector<std::uint64_t>{480, 960})
                                           : pick(std::vector<std::uint64_t>{240, 480, 960});
    const std::int64_t level = between(-4, 12);
    // 0 melody (dropped from the palette), 1 rest, 2 slash (entered by the matrix).
    const int kind = static_cast<int>(below(3));
    std::ostringstream what;
    what << (sextuplet ? "sextuplet" : "triplet") << " kind " << kind << " of " << length << " at " << at
         << " in bar " << bar->num() << (isLower(bar) ? " lower" : "");
    const TOVBarId id = idOf(bar);
    edit(what.str(), [&] {
        Bar* target = barAt(static_cast<std::uint64_t>(id.barNumber), id.lower);
        TOVEditorBarView* view = viewOf(target);
        if (view == nullptr) {
            return;
        }
        // The melody kind uses the drop path, which takes a level; the rest and slash kinds use
        // the matrix path below.
        if (kind == 0) {
            if (sextuplet) {
                controller_->layoutViewRequireInsertSextupletAtLengthLevel(view, at, length, level);
            } else {
                controller_->layoutViewRequireInsertTripletAtLengthLevel(view, at, length, level);
            }
            return;
        }
        const int unitKind = kind == 1 ? NoteUnit::KindRest : NoteUnit::KindSlash;
        // Each tuplet kind is entered only when the bar accepts it at that position and length;
        // otherwise the edit changes nothing and adds no undo step.
        if (sextuplet && target->canInputSextupletFromLength(at, length)) {
            controller_->inputSextupletOnBarFromLengthLevelKindSelect(target, at, length, level, unitKind,
                                                                      true);
        } else if (!sextuplet && target->canInputTripletFromLength(at, length)) {
            controller_->inputTripletOnBarFromLengthLevelKindSelect(target, at, length, level, unitKind,
                                                                    true);
        }
    });
}

void Walk::barSignStep() {
    changedChordsOrSigns_ = true;
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    // Fine is picked one time in a hundred, otherwise a sign from `kBarSigns`.
    const int item = chance(0.01) ? TOVSymbolFine : pick(kBarSigns);
    // The drop point lies between 5% and 95% of the bar's width and height, inside the bar but off
    // its edges.
    const double fx = std::uniform_real_distribution<double>(0.05, 0.95)(random_);
    const double fy = std::uniform_real_distribution<double>(0.05, 0.95)(random_);
    std::ostringstream what;
    // The sign's code is printed in hex, then the stream is switched back to decimal for the bar
    // number.
    what << "sign 0x" << std::hex << item << std::dec << " dropped on bar " << bar->num()
         << (isLower(bar) ? " lower" : "");
    const TOVBarId id = idOf(bar);
    edit(what.str(), [&] {
        TOVEditorBarView* view = viewOf(barAt(static_cast<std::uint64_t>(id.barNumber), id.lower));
        if (view == nullptr) {
            return;
        }
        // The point is built in the bar view's bounds and converted with a null target view to the
        // window point the drag info carries, as `symbolDrag`'s parameter expects.
        const platform::Rect b = view->bounds();
        const platform::Point inBar{b.x() + b.width() * fx, b.y() + b.height() * fy};
        const auto info =
            symbolDrag(TOVPaletteTypes::SymbolForBarView, item, view->convertPointToView(inBar, nullptr));
        view->performDragOperation(info);
    });
}

void Walk::toneSignStep() {
    Bar* bar = randomBarWithNotes();
    if (bar == nullptr) {
        return;
    }
    NoteUnit* unit = randomUnitOf(bar);
    // A note whose picked unit is null, or a unit without tones, ends the step before any edit is
    // recorded.
    const std::vector<NoteTone*> tones = unit != nullptr ? unit->toneArray() : std::vector<NoteTone*>{};
    if (tones.empty()) {
        return;
    }
    NoteTone* tone = pick(tones);
    const int item = pick(kToneSigns);
    std::ostringstream what;
    what << "sign 0x" << std::hex << item << std::dec << " dropped on a tone of bar " << bar->num();
    edit(what.str(), [&] {
        // Getting the bar's view builds its line if it was waiting; the tone's note view and cell
        // come from that view.
        TOVEditorBarView* view = viewOf(bar);
        auto noteView = view != nullptr ? view->noteViewFromData(tone->note()) : nullptr;
        TOVNoteToneCell* cell = noteView ? noteView->toneCellOfData(tone) : nullptr;
        if (cell == nullptr) {
            return;
        }
        // No location is given: the drop goes straight to the tone cell rather than through a hit
        // test.
        const auto info = symbolDrag(TOVPaletteTypes::SymbolForNoteView, item, {});
        controller_->layoutViewRequireInsertSymbolObjectDraggingInfo(cell, item, info);
    });
}

void Walk::deleteNotePartStep() {
    Bar* bar = randomBarWithNotes();
    if (bar == nullptr) {
        return;
    }
    const std::vector<Note*> notes = bar->noteArray();
    Note* chosen = pick(notes);
    const std::vector<NoteUnit*> units = chosen->unitArray();
    // Unit and tone may be null; cases 1 and 2 then change nothing, and `edit` records no undo
    // step.
    NoteUnit* unit = units.empty() ? nullptr : pick(units);
    const std::vector<NoteTone*> tones = unit != nullptr ? unit->toneArray() : std::vector<NoteTone*>{};
    NoteTone* tone = tones.empty() ? nullptr : pick(tones);
    // 0 the note, 1 a unit, 2 a tone, 3 the note selected and the Delete command.
    const int how = static_cast<int>(below(4));
    static const char* const names[] = {"note deleted", "unit deleted", "tone deleted",
                                        "note selected, Delete"};
    std::ostringstream what;
    what << names[how] << " in bar " << bar->num() << (isLower(bar) ? " lower" : "") << " (note at "
         << chosen->timing() << ")";
    edit(what.str(), [&] {
        // The note must be shown for the controller to take it: a click on it builds its line.
        TOVEditorBarView* view = viewOf(bar);
        if (view == nullptr) {
            return;
        }
        switch (how) {
        case 0:
            controller_->deleteNote(chosen);
            break;
        case 1:
            if (unit != nullptr) {
                controller_->deleteNoteUnit(unit);
            }
            break;
        case 2:
            if (tone != nullptr) {
                controller_->deleteNoteTone(tone);
            }
            break;
        default:
            // Case 3 goes through selection and the generic Delete command instead of a direct
            // delete call.
            view->selectMultiNoteViewFromData({chosen});
            controller_->performDeleteOperation();
            break;
        }
    });
}

void Walk::deleteChordOrSignStep() {
    changedChordsOrSigns_ = true;
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    const bool chord = chance(0.6);
    std::ostringstream what;
    what << (chord ? "a chord" : "a sign") << " of bar " << bar->num() << (isLower(bar) ? " lower" : "")
         << " selected, Delete";
    // The index is drawn before the edit and reduced inside it modulo what the bar shows. Example:
    // 537 with 3 chords gives chord 0. The step draws the same random numbers however many views
    // exist.
    const std::uint64_t index = below(1000);
    edit(what.str(), [&] {
        TOVEditorBarView* view = viewOf(bar);
        if (view == nullptr) {
            return;
        }
        std::shared_ptr<TOVObjectView> target;
        if (chord) {
            if (!view->chords().empty()) {
                target = view->chords()[index % view->chords().size()];
            }
        } else {
            std::vector<std::shared_ptr<TOVObjectView>> signs;
            // Only signs that have a view in this bar are candidates, plus the time signature's
            // view when there is one.
            for (Symbol* symbol : bar->symbols()) {
                if (auto signView = view->objectViewFromData(symbol)) {
                    signs.push_back(signView);
                }
            }
            if (view->timeView()) {
                signs.push_back(view->timeView());
            }
            if (!signs.empty()) {
                target = signs[index % signs.size()];
            }
        }
        if (target == nullptr) {
            return;
        }
        // The target alone is selected, so Delete removes only it.
        controller_->editorView()->selectAnObjectViewClearOthers(target.get(), true);
        controller_->performDeleteOperation();
    });
}

void Walk::insertBarsStep() {
    Bar* bar = randomBar();
    if (bar == nullptr) {
        return;
    }
    // Mostly 1 to 4 bars, one time in five 5 to 40.
    const std::int64_t count = chance(0.8) ? between(1, 4) : between(5, 40);
    std::ostringstream what;
    what << count << " bars inserted behind bar " << bar->num() << (isLower(bar) ? " lower" : "");
    const TOVBarId id = idOf(bar);
    edit(what.str(), [&] {
        controller_->selectBar(id);
        controller_->insertNewBarsBehindSelectedBar(count);
    });
}

void Walk::removeBarsStep(bool cut) {
    const std::uint64_t count = barCount();
    // Songs under a dozen bars are never cut down further; `oneStep` already gives removal no
    // weight below 24 bars.
    if (count < 12) {
        return;
    }
    const std::uint64_t from = below(count);
    // The range is clamped at the last bar. Example: 50 bars, from 48, with 3 added gives `min(49,
    // 51) = 49`.
    const std::uint64_t to = std::min(count - 1, from + (chance(0.8) ? below(4) : below(24)));
    const bool lower = doubleRows_ && chance(0.2);
    std::ostringstream what;
    what << "bars " << from << " to " << to << (lower ? " lower" : "") << (cut ? " cut" : " deleted");
    edit(what.str(), [&] {
        TOVEditorBarView* start = viewOf(barAt(from, lower));
        TOVEditorBarView* end = viewOf(barAt(to, lower));
        if (start == nullptr || end == nullptr) {
            return;
        }
        // Sets the range mode, marks the first and last bar view, then answers the confirmation
        // sheet with its default button; `edit` returns the mode to Normal afterwards.
        controller_->setEditBarsMode(cut ? TOVEditorViewController::Cut : TOVEditorViewController::Delete);
        controller_->setEditBarsStart(start);
        controller_->setEditBarsEnd(end);
        if (cut) {
            controller_->sheetDidEndShouldCutBars(platform::Alert::DefaultReturn);
        } else {
            controller_->sheetDidEndShouldDeleteBars(platform::Alert::DefaultReturn);
        }
    });
}

// Copy, when it happens, and paste are one edit, hence one undo step.
void Walk::pasteBarsStep() {
    changedChordsOrSigns_ = true;
    const std::uint64_t count = barCount();
    if (count == 0) {
        return;
    }
    // Now and then what the clipboard holds from an earlier copy or cut is pasted again.
    const bool copyFirst = !controller_->canEnablePasteBarMenu() || chance(0.7);
    const std::uint64_t from = below(count);
    const std::uint64_t to = std::min(count - 1, from + (chance(0.8) ? below(4) : below(16)));
    const std::uint64_t at = below(count);
    const bool lower = doubleRows_ && chance(0.2);
    TOVPasteSetting setting;
    setting.type = below(3);
    setting.transpose = chance(0.5) ? 0 : between(-11, 11);
    // Repeats are kept to 1 past 400 bars so that the song does not grow without bound; otherwise
    // 2 to 4 repeats happen one time in five.
    setting.times = count > 400 ? 1 : (chance(0.8) ? 1 : static_cast<std::uint64_t>(between(2, 4)));
    std::ostringstream what;
    if (copyFirst) {
        what << "bars " << from << " to " << to << (lower ? " lower" : "") << " copied; ";
    }
    what << "pasted at bar " << at << (lower ? " lower" : "") << ", kind " << setting.type << ", transposed "
         << setting.transpose << ", " << setting.times << " times";
    edit(what.str(), [&] {
        if (copyFirst) {
            TOVEditorBarView* start = viewOf(barAt(from, lower));
            TOVEditorBarView* end = viewOf(barAt(to, lower));
            if (start == nullptr || end == nullptr) {
                return;
            }
            controller_->setEditBarsMode(TOVEditorViewController::Copy);
            controller_->setEditBarsStart(start);
            controller_->setEditBarsEnd(end);
            controller_->sheetDidEndShouldCopyBars(platform::Alert::DefaultReturn);
        }
        TOVEditorBarView* target = viewOf(barAt(at, lower));
        // Paste is skipped when the target bar has no view or paste is not enabled, for example
        // after a copy that did not happen.
        if (target == nullptr || !controller_->canEnablePasteBarMenu()) {
            return;
        }
        controller_->setEditBarsMode(TOVEditorViewController::Paste);
        controller_->setEditBarsStart(target);
        controller_->sheetDidEndShouldPasteBars(setting);
    });
}

void Walk::transposeStep() {
    changedChordsOrSigns_ = true;
    const int how = static_cast<int>(below(4));
    if (how == 0) {
        edit("the song an octave up", [&] { controller_->performTransposeOctaveUp(); });
    } else if (how == 1) {
        edit("the song an octave down", [&] { controller_->performTransposeOctaveDown(); });
    } else {
        // Draws −11..10, then shifts every non-negative value up by one, giving −11..−1 or 1..11
        // and never 0. Example: 0 becomes 1, 10 becomes 11, −3 stays.
        std::int64_t width = between(-11, 10);
        width += width >= 0 ? 1 : 0;
        edit("the song transposed by " + std::to_string(width),
             [&] { controller_->performTransposeOperation(width); });
    }
}

void Walk::convertStep() {
    Bar* bar = randomBarWithNotes();
    if (bar == nullptr) {
        return;
    }
    // The bar came from `randomBarWithNotes`, so picking a note is fine; only the unit can be
    // missing.
    NoteUnit* unit = randomUnitOf(bar);
    if (unit == nullptr) {
        return;
    }
    const int to = static_cast<int>(below(3));
    static const char* const names[] = {"melody", "rest", "slash"};
    edit(std::string("a unit in bar ") + std::to_string(bar->num()) + " made a " + names[to], [&] {
        if (viewOf(bar) == nullptr) {
            return;
        }
        if (to == 0) {
            controller_->convertUnitToMelo(unit);
        } else if (to == 1) {
            controller_->convertUnitToRest(unit);
        } else {
            controller_->convertUnitToSlash(unit);
        }
    });
}

// The pending work thus meets the next edit in many different states.
void Walk::betweenSteps() {
    // The main loop runs its deferred work only some of the time: mostly not at all before the next edit,
    // sometimes a turn or a few, now and then until nothing is left.
    const double r = std::uniform_real_distribution<double>(0, 1)(random_);
    // 25% of the time 1 to 3 turns, 5% until idle, and otherwise, the remaining 70%, no turn at
    // all.
    if (r < 0.25) {
        const std::uint64_t turns = 1 + below(3);
        note("main loop: " + std::to_string(turns) + " turns");
        for (std::uint64_t i = 0; i < turns; ++i) {
            mainLoopTurn();
        }
    } else if (r < 0.30) {
        note("main loop: until nothing waits");
        runLaterTurnsUntilIdle();
    }
    // The window scrolls now and then, and paints what it shows.
    QScrollArea* scroll = controller_->scrollView();
    if (chance(0.05)) {
        QScrollBar* bar = scroll->verticalScrollBar();
        // Any position in the scroll range, both ends included.
        const int value = static_cast<int>(between(bar->minimum(), bar->maximum()));
        note("scrolled to " + std::to_string(value));
        bar->setValue(value);
    }
    if (chance(0.1)) {
        // Grabbing the viewport renders it into a pixmap, which makes the visible views paint.
        note("painted");
        (void)scroll->viewport()->grab();
    }
}

// One step of a kind drawn by weight; undo and redo are drawn like any edit.
void Walk::oneStep() {
    const std::uint64_t count = barCount();
    // Weights of the kinds of step; the song is kept between a dozen and a few hundred bars.
    const bool small = count < 24;
    const bool large = count > 320;
    const std::vector<std::pair<int, double>> weights = {
        {0, 10},                            // chord
        {1, 16},                            // note, rest, slash
        {2, 5},                             // tuplet
        {3, 6},                             // bar sign
        {4, 3},                             // tone sign
        {5, 8},                             // delete a note, unit or tone
        {6, 4},                             // delete a chord or sign
        {7, large ? 0.5 : (small ? 8 : 3)}, // insert bars
        {8, small ? 0 : (large ? 6 : 2)},   // delete bars
        {9, small ? 0 : (large ? 3 : 1)},   // cut bars
        {10, large ? 1 : 3},                // copy and paste bars
        {11, 3},                            // transpose the song
        {12, 3},                            // convert a unit
        {13, 14},                           // undo
        {14, 8},                            // redo
    };
    // `discrete_distribution` scales the weights to probabilities itself; a zero weight is never
    // drawn.
    std::vector<double> w;
    for (const auto& entry : weights) {
        w.push_back(entry.second);
    }
    std::discrete_distribution<int> kind(w.begin(), w.end());
    // The drawn index selects a pair, and its first member selects the case.
    switch (weights[static_cast<std::size_t>(kind(random_))].first) {
    case 0:
        chordStep();
        break;
    case 1:
        noteStep();
        break;
    case 2:
        tupletStep();
        break;
    case 3:
        barSignStep();
        break;
    case 4:
        toneSignStep();
        break;
    case 5:
        deleteNotePartStep();
        break;
    case 6:
        deleteChordOrSignStep();
        break;
    case 7:
        insertBarsStep();
        break;
    case 8:
        removeBarsStep(false);
        break;
    case 9:
        removeBarsStep(true);
        break;
    case 10:
        pasteBarsStep();
        break;
    case 11:
        transposeStep();
        break;
    case 12:
        convertStep();
        break;
    case 13:
        undoStep();
        break;
    default:
        redoStep();
        break;
    }
}

// --- Checks ---

std::string Walk::treeFaults() {
    // Every bar view in the tree as it stands (waiting lines have none) shows a bar of the song, with a
    // note view for each of its notes and a chord view for each of its chords.
    TOVEditorView& editor = *controller_->editorView();
    // Held until `treeFaults` returns, around the whole scan of the tree.
    const TOVEditorView::WaitingLinesHold hold(editor);
    std::string out;
    for (const auto& subview : editor.subviews()) {
        // Subviews that are not page views are skipped.
        const auto* pageView = dynamic_cast<const TOVEditorPageView*>(subview.get());
        if (pageView == nullptr) {
            continue;
        }
        for (const auto& lineView : pageView->lineViewArray()) {
            // A waiting line has no bar views to compare, so it is passed over.
            if (lineView->waitsForRebuild()) {
                continue;
            }
            for (const auto& barView : lineView->barViewArray()) {
                const Bar* bar = barView->bar();
                if (bar == nullptr) {
                    continue;
                }
                // A view must show a live bar that is still found at its own number and row;
                // anything else is reported without checking its contents.
                if (bar->isDeleted() || barAt(bar->num(), isLower(bar)) != bar) {
                    out += "a bar view in the tree shows a bar no longer in the song\n";
                    continue;
                }
                // The number of note views must equal the number of notes.
                if (barView->noteViewArray().size() != bar->noteArray().size()) {
                    out += "bar " + std::to_string(bar->num()) + " has " +
                           std::to_string(bar->noteArray().size()) + " notes and " +
                           std::to_string(barView->noteViewArray().size()) + " note views\n";
                }
                // An accidental's stored size is its glyph's: a built view and the song agree on it.
                for (const auto& noteView : barView->noteViewArray()) {
                    for (const auto& unitCell : noteView->unitCellArray()) {
                        for (const auto& toneCell : unitCell->toneCellArray()) {
                            const auto& view = toneCell->accidentalView();
                            const SymbolAccidental* accidental =
                                toneCell->tone() != nullptr ? toneCell->tone()->accidental() : nullptr;
                            if (view != nullptr && accidental != nullptr &&
                                accidental->frame().size != view->defaultViewSize()) {
                                out += "an accidental in bar " + std::to_string(bar->num()) +
                                       " is stored at another size than its glyph's\n";
                            }
                        }
                    }
                }
                // What the views laid out and measured is what the song stores.
                if (bar->height() != barView->frame().height()) {
                    out += "bar " + std::to_string(bar->num()) +
                           " is stored at another height than its view's (" + std::to_string(bar->height()) +
                           " against " + std::to_string(barView->frame().height()) + ")\n";
                }
                for (const auto& chordView : barView->chords()) {
                    const auto* view = dynamic_cast<const TOVChordObjectView*>(chordView.get());
                    if (view != nullptr && view->chordData() != nullptr &&
                        view->chordData()->initialSize() != view->defaultViewSize()) {
                        out += "a chord in bar " + std::to_string(bar->num()) +
                               " is stored at another size than its view measured\n";
                    }
                }
                if (barView->chords().size() != bar->chordArray().size()) {
                    out += "bar " + std::to_string(bar->num()) + " has " +
                           std::to_string(bar->chordArray().size()) + " chords and " +
                           std::to_string(barView->chords().size()) + " chord views\n";
                }
            }
        }
    }
    // The selected bar view must still be inside the editor's tree after the edit.
    if (TOVEditorBarView* selected = editor.selectedBar();
        selected != nullptr && !selected->isDescendantOf(&editor)) {
        out += "the selected bar view left the tree\n";
    }
    return out;
}

// The checks run in this order and stop at the first fault: an open group, the song's structure,
// the views, then the song at this undo depth.
void Walk::checkAfterStep() {
    platform::UndoManager& undo = context_->undoManager();
    // A group left open would fold the next step into this one and break the depth bookkeeping.
    if (undo.groupingLevel() != 0) {
        fail("an undo group was left open");
        return;
    }
    if (const std::string faults = tovtest::structureFaults(document_); !faults.empty()) {
        fail("the song's structure is broken:\n" + faults);
        return;
    }
    if (const std::string faults = treeFaults(); !faults.empty()) {
        fail("the views do not show the song:\n" + faults);
        return;
    }
    // Building a waiting line writes what only its views know into the song (see TOVEditorView): the song
    // is compared only where no line or page waits.
    const TOVEditorView& editor = *controller_->editorView();
    // An `undoCheckEvery` of 0 turns the comparison off. Otherwise only depths that are multiples
    // of it are compared, e.g. with 3 the depths 0, 3, 6 and so on.
    if (options_.undoCheckEvery == 0 || depth_ % options_.undoCheckEvery != 0 || editor.hasWaitingLines() ||
        editor.hasWaitingPages()) {
        return;
    }
    // The song at this depth of the undo stack was seen before: it must be the same, byte for byte.
    const std::string song = dump();
    // At the explained depth the full dump is kept, so a mismatch shows the lines that differ
    // instead of a bare hash mismatch.
    if (options_.explainDepth != 0 && depth_ == options_.explainDepth) {
        if (songExplained_.empty()) {
            songExplained_ = song;
        } else if (song != songExplained_) {
            fail("the song at undo depth " + std::to_string(depth_) +
                 " is not the song it was at that depth before:\n" + differingLines(songExplained_, song));
            return;
        }
    }
    const std::size_t now = hashOf(song);
    // A depth past the end, reached for example by redo steps, is added as "not taken".
    if (songAtDepth_.size() <= depth_) {
        songAtDepth_.resize(depth_ + 1, 0);
    }
    // The first song seen at a depth is recorded; later visits must give the same hash.
    if (songAtDepth_[depth_] == 0) {
        songAtDepth_[depth_] = now;
    } else if (songAtDepth_[depth_] != now) {
        fail("the song at undo depth " + std::to_string(depth_) +
             " is not the song it was at that depth before (--explain-depth " + std::to_string(depth_) +
             " shows how)");
    } else {
        // Counted only when a recorded hash matched; the count appears in the progress lines.
        ++comparisons_;
    }
}

void Walk::checkBuildingWaitingLines() {
    TOVEditorView& editor = *controller_->editorView();
    // Runs only when some line waits; building it must not change the dump.
    if (!editor.hasWaitingLines()) {
        return;
    }
    const std::string before = dump();
    note("the waiting lines built");
    editor.buildWaitingLineViews();
    const std::string after = dump();
    if (after != before) {
        fail("building the waiting lines changed the song:\n" + differingLines(before, after));
    }
}

// A fresh measurer is run over the song; if the dump changes, the song did not already hold the
// measures its own content gives.
void Walk::checkSongIsMeasured() {
    const std::string before = dump();
    TOVSongMeasures fresh;
    fresh.measureSong(*document_);
    const std::string after = dump();
    if (after != before) {
        note("the song measured anew");
        fail("the song did not hold its measures:\n" + differingLines(before, after));
    }
}

// These undos and redos are paired and do not touch `depth_`, since the walk ends at the same
// depth it started.
void Walk::checkUndoRedoOfLastSteps() {
    platform::UndoManager& undo = context_->undoManager();
    if (depth_ == 0 || !undo.canUndo()) {
        return;
    }
    // Example: at depth 5 `below(5)` gives 0..4, so 1 to 5 steps are undone; never more than 16.
    const std::uint64_t k = 1 + below(std::min<std::uint64_t>(depth_, 16));
    const std::string before = dump();
    std::uint64_t undone = 0;
    for (; undone < k && undo.canUndo(); ++undone) {
        undo.undo();
    }
    std::uint64_t redone = 0;
    for (; redone < undone && undo.canRedo(); ++redone) {
        undo.redo();
    }
    // Noted after the fact, so the history line records how many steps were really undone and
    // redone.
    note(std::to_string(undone) + " steps undone and " + std::to_string(redone) + " redone");
    // Undo and redo replace bars, so the cached index is dropped before anything uses it.
    barIndex_.reset();
    const std::string after = dump();
    // All steps that were undone must be redoable, and the song must match the one before byte for
    // byte.
    if (redone != undone) {
        fail("of " + std::to_string(undone) + " steps undone only " + std::to_string(redone) +
             " could be redone");
    } else if (after != before) {
        fail("undoing " + std::to_string(undone) + " steps and redoing them changed the song:\n" +
             differingLines(before, after));
    }
}

// `first` is the dump taken when the current history began: at the start of the walk, or after the
// last history check cleared the stack.
void Walk::checkWholeHistory(const std::string& first) {
    // Every step redone, then everything undone (the history's first song back, exactly) and redone (the
    // last song back).
    note("the end: every step redone");
    platform::UndoManager& undo = context_->undoManager();
    while (undo.canRedo()) {
        undo.redo();
    }
    // Deferred work is run out before each dump, so views waiting to write do not make the songs
    // differ.
    runLaterTurnsUntilIdle();
    const std::string last = dump();
    note("the end: every step undone");
    // `undone` counts steps for the failure message.
    for (std::uint64_t undone = 1; undo.canUndo(); ++undone) {
        undo.undo();
        // The bars change with each undo, and `treeFaults` looks bars up through the index.
        barIndex_.reset();
        if (const std::string faults = treeFaults(); !faults.empty()) {
            fail("the views do not show the song after undoing " + std::to_string(undone) +
                 " steps of everything:\n" + faults);
            break;
        }
    }
    runLaterTurnsUntilIdle();
    // Skipped once a failure is held, so that the first fault stays the one reported.
    if (failure_.empty() && dump() != first) {
        fail("undoing every step did not give back the first song");
    }
    note("the end: every step redone again");
    // Redo stops at a failure, leaving the song where the fault appeared.
    while (failure_.empty() && undo.canRedo()) {
        undo.redo();
    }
    runLaterTurnsUntilIdle();
    if (failure_.empty() && dump() != last) {
        fail("redoing every step did not give back the last song");
    }
}

// `setUp` runs first, then the loop, then the final whole-history check, and `tearDown` runs last
// even after a failure.
std::string Walk::run() {
    setUp();
    // The sanitizer and abort hooks see this walk's history from here on.
    liveHistory = &history_;
    liveHeader = "edit walk, seed " + std::to_string(options_.seed);
    std::string first = dump();
    // Depth 0 holds the hash of the starting song.
    songAtDepth_ = {hashOf(first)};
    // The loop stops at the first failure.
    for (step_ = 1; step_ <= options_.steps && failure_.empty(); ++step_) {
        liveHeader = "edit walk, seed " + std::to_string(options_.seed) + ", step " + std::to_string(step_);
        // The index is dropped before the step, so a stale one is never used, and again after it,
        // because the step may have changed the bars.
        barIndex_.reset();
        // Set again by the step itself only when it touches chords or signs, or undoes or redoes.
        changedChordsOrSigns_ = false;
        oneStep();
        barIndex_.reset();
        betweenSteps();
        checkAfterStep();
        // A `measureCheckEvery` of 0 turns the measure check off; otherwise it runs every that
        // many steps.
        if (failure_.empty() && options_.measureCheckEvery != 0 && step_ % options_.measureCheckEvery == 0) {
            checkSongIsMeasured();
        }
        // Building waiting lines is checked only after steps that touched chords or signs, and
        // only every `buildCheckEvery` steps.
        if (failure_.empty() && changedChordsOrSigns_ && options_.buildCheckEvery != 0 &&
            step_ % options_.buildCheckEvery == 0) {
            checkBuildingWaitingLines();
        }
        if (failure_.empty() && options_.undoRedoEvery != 0 && step_ % options_.undoRedoEvery == 0) {
            checkUndoRedoOfLastSteps();
        }
        // Not on the final step, since the whole history is checked once more after the loop
        // anyway.
        if (failure_.empty() && options_.historyEvery != 0 && step_ % options_.historyEvery == 0 &&
            step_ < options_.steps) {
            checkWholeHistory(first);
            // After the history check the stack is cleared and the current song becomes the new
            // depth 0 with a fresh explained song.
            context_->undoManager().removeAllActions();
            first = dump();
            depth_ = 0;
            songAtDepth_ = {hashOf(first)};
            songExplained_.clear();
        }
        // Progress is printed every 1000 steps when a stream was given.
        if (progress_ != nullptr && step_ % 1000 == 0) {
            *progress_ << "step " << step_ << ": " << barCount() << " bars, undo depth " << depth_ << ", "
                       << comparisons_ << " songs compared" << std::endl;
        }
    }
    if (failure_.empty()) {
        checkWholeHistory(first);
    }
    // Cleared before teardown, because `history_` ends with this walk and a later abort must not
    // print it.
    liveHistory = nullptr;
    tearDown();
    return failure_;
}

} // namespace

// Runs one walk and returns its failure text, empty on success.
std::string runWalk(const Options& options, std::ostream* progress) {
#if defined(TOVRIN_WALK_DEATH_CALLBACK)
    // The sanitizer calls `printHistory` when it ends the process, so its report is followed by
    // the steps.
    __sanitizer_set_death_callback(printHistory);
#endif
    // A failed assertion prints the steps leading to it too (not safe in a signal handler in general, but
    // the process is ending and the steps are what its replay needs). The sanitizers keep their own
    // handlers of the other signals.
    static bool handlersInstalled = false;
    // The handler is installed once per process, even when `runWalk` is called many times.
    if (!handlersInstalled) {
        handlersInstalled = true;
        // Prints the history, then puts back the default action and raises the signal again, so
        // the process still ends by SIGABRT.
        std::signal(SIGABRT, [](int caught) {
            printHistory();
            liveHistory = nullptr;
            std::signal(caught, SIG_DFL);
            std::raise(caught);
        });
    }
    // The walk lives only for this call; its `run` clears `liveHistory` before returning.
    Walk walk(options, progress);
    return walk.run();
}

} // namespace editwalk
