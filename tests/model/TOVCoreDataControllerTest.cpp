/*
 * Tests a buffer that collects refresh requests while an undo, redo or edit is running and hands
 * them to the editor in one drain. A Fixture builds a song with named pages, lines, bars, symbols,
 * chords and notes, and `describe` turns a drained record into text using those names.
 * ReportSequenceTest calls the buffer's report methods directly under undo, redo or neither.
 * UndoneOperationTest makes real model edits inside an undo group, undoes them, and checks what
 * the entities reported. Each undo or redo must start with `willUndo` or `willRedo` and end with
 * `didUndo` or `didRedo`, and that end is what delivers the record.
 */
#include "model/TOVCoreDataController.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/SymbolInNote.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/SymbolTools.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"
#include "support/UndoRefreshRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tovtest;

namespace {

// A double-row song with a few named objects to report.
struct Fixture {
    // Declared first because members are initialised in declaration order, and every member below
    // reads from this song or its context.
    TestSong song{true};
    Document* d = song.document;
    Page* P = d->pageArray().front();
    Bar* b0 = findBar(d, 0);
    Bar* b1 = findBar(d, 1);
    Bar* b5 = findBar(d, 5);
    // Bar 1 of the lower row; the cases below expect its line to show as L1'.
    Bar* b1lower = findBar(d, 1, true);
    Line* L1 = b0->line();
    Line* L1lower = L1->lower();
    // Bar 5 is on a different line from bar 0, so reports about L2 name a line of its own.
    Line* L2 = b5->line();
    Symbol* s = b1->createNewSymbolWithTypeFrame(TOVSymbolDynamicsFFF, {});
    // A document-level tool that no bar owns, so no bar report ever covers it.
    SymbolTools* t = d->createNewSymbolToolsWithTypeFrame(TOVToolFreeText, {});
    // Chords and notes are created through helpers that use `song.context`, which is already built
    // at this point.
    Chord* c = chordIn(b1);
    Chord* c2 = chordIn(b5);
    Note* n = noteIn(b1);
    SymbolTempo* tempo = b5->createNewSymbolTempoWithTypeFrame(TOVSymbolRit, {});
    SymbolText* text = b5->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, {});
    SymbolRepeat* repeat = b5->createNewSymbolRepeatWithTypeFrame(TOVSymbolDaCapo, {});
    // The melody note whose tones and articulation below are edited; tone changes are expected to
    // be reported as changes to this note.
    Note* m = b5->createNewSingleMeloFromLengthLevel(0, 240, 1);
    NoteTone* tone = firstToneOf(m);
    SymbolInNote* articulation = tone->createNewArticulationWithTypeFrame(TOVSymbolStaccato, {});

    static NoteTone* firstToneOf(Note* note) {
        // Pending changes are processed before reading, because `front()` needs the first unit to
        // already hold at least one tone.
        note->managedObjectContext()->processPendingChanges();
        return note->firstUnit()->tones().front();
    }

    Chord* chordIn(Bar* bar) {
        // A bare inserted Chord with only its bar set, so its own reports can be checked against
        // those of that bar.
        auto* chord = song.context->insertNewObject<Chord>("Chord");
        chord->setBar(bar);
        return chord;
    }
    Note* noteIn(Bar* bar) {
        auto* note = song.context->insertNewObject<Note>("Note");
        note->setBar(bar);
        return note;
    }

    // The record as text, objects by their names above.
    std::string describe(const RecordedRefresh& r) const {
        // Objects are matched by address; anything not listed here, such as `tone` or
        // `articulation`, prints as "?".
        const std::map<const void*, std::string> names = {
            {P, "P"},           {b0, "b0"},       {b1, "b1"}, {b5, "b5"},       {b1lower, "b1'"},
            {L1, "L1"},         {L1lower, "L1'"}, {L2, "L2"}, {s, "s"},         {t, "t"},
            {c, "c"},           {c2, "c2"},       {n, "n"},   {tempo, "tempo"}, {text, "text"},
            {repeat, "repeat"}, {m, "m"}};
        std::string out;
        auto flag = [&](bool on, const char* name) {
            if (on) {
                // Words are separated by single spaces with no leading space, so an empty record
                // describes as "".
                out += std::string(out.empty() ? "" : " ") + name;
            }
        };
        // The flags always print in this fixed order, whatever order they were set in; for example
        // a time change reads "clef time bars[b5]".
        flag(r.documentAllRefresh, "all");
        flag(r.documentPagesRefresh, "docpages");
        flag(r.documentSymbolsRefresh, "docsymbols");
        flag(r.clefStatesRefresh, "clef");
        flag(r.barNumberRefresh, "barnumber");
        flag(r.timeStatesRefresh, "time");
        // Generic lambda so one body serves every kind of object list; an empty list prints
        // nothing at all.
        auto list = [&](const char* label, const auto& objects) {
            if (objects.empty()) {
                return;
            }
            out += std::string(out.empty() ? "" : " ") + label + "[";
            bool first = true;
            // Objects print in the order the record holds them, so the expected strings also check
            // the recording order.
            for (const auto* o : objects) {
                auto it = names.find(o);
                out += (first ? "" : " ") + (it == names.end() ? std::string("?") : it->second);
                first = false;
            }
            out += "]";
        };
        // Lists always print in this order: pages, lines, bars, symbols, chords, notes.
        list("pages", r.pages);
        list("lines", r.lines);
        list("bars", r.bars);
        list("symbols", r.symbols);
        list("chords", r.chords);
        list("notes", r.notes);
        return out;
    }
};

struct ReportCase {
    const char* name;
    // Makes reports directly on the buffer; `recorded` is the expected description after an undo
    // or a redo.
    std::function<void(Fixture&, TOVCoreDataController&)> reports;
    const char* recorded;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportSequenceTest : public ::testing::TestWithParam<ReportCase> {};

// Each case runs three times, each with a fresh fixture and buffer, so no run sees objects or
// records left by another.
TEST_P(ReportSequenceTest, RecordsDuringUndoAndRedoOnly) {
    const ReportCase& c = GetParam();
    for (const char* mode : {"undo", "redo", "neither"}) {
        Fixture f;
        TOVCoreDataController buffer;
        RecordingRefresher refresher;
        buffer.setEditorViewController(&refresher);
        // The mode is set before any report, because the buffer only records while an undo or redo
        // is under way.
        if (std::string(mode) == "undo") {
            buffer.willUndo();
        } else if (std::string(mode) == "redo") {
            buffer.willRedo();
        }
        c.reports(f, buffer);
        // Drain as the end of the undo or redo does; what was recorded reaches the editor once.
        if (std::string(mode) == "undo") {
            // Each mode ends with its own drain call; "neither" uses drainBuffer directly.
            buffer.didUndo();
        } else if (std::string(mode) == "redo") {
            buffer.didRedo();
        } else {
            buffer.drainBuffer();
        }
        // Exactly one drain reaches the editor in every mode, even when nothing was recorded.
        ASSERT_EQ(refresher.drains.size(), 1u) << mode;
        // Outside undo and redo nothing is recorded, so the "neither" run must describe as "".
        EXPECT_EQ(f.describe(refresher.drains[0]), std::string(mode) == "neither" ? "" : c.recorded) << mode;
        // The drain reports which mode it came from, so the editor can tell an undo from a redo.
        EXPECT_EQ(refresher.drains[0].undoing, std::string(mode) == "undo");
        EXPECT_EQ(refresher.drains[0].redoing, std::string(mode) == "redo");
        // After the drain the buffer is idle and empty again.
        EXPECT_FALSE(buffer.isUndoing());
        EXPECT_FALSE(buffer.isRedoing());
        // Sampled accessors confirm that the drain cleared what had been collected.
        EXPECT_TRUE(buffer.pagesRefresh().empty() && buffer.barsRefresh().empty() &&
                    !buffer.documentAllRefresh() && !buffer.documentPagesRefresh());
    }
}

// A drain empties the record: the objects of one undo are recorded again by the next, once each.
TEST(TOVCoreDataControllerTest, EachUndoRecordsItsObjectsAfresh) {
    Fixture f;
    TOVCoreDataController buffer;
    RecordingRefresher refresher;
    buffer.setEditorViewController(&refresher);
    // Two identical rounds: if the first drain left its set of already-seen objects behind, the
    // second round would list nothing.
    for (int round = 0; round < 2; ++round) {
        buffer.willUndo();
        buffer.noteDidUpdateAttribute(f.m);
        buffer.chordDidUpdateAttribute(f.c);
        // `s` and `c` live in bar 1 and `m` in bar 5, so reporting bar 0 covers none of them; the
        // expected text lists all four once each.
        buffer.symbolDidUpdateAttribute(f.s);
        buffer.noteDidUpdateAttribute(f.m);
        buffer.barDidUpdateNotes(f.b0);
        buffer.barDidUpdateNotes(f.b0);
        buffer.didUndo();
    }
    ASSERT_EQ(refresher.drains.size(), 2u);
    for (const RecordedRefresh& drain : refresher.drains) {
        EXPECT_EQ(f.describe(drain), "bars[b0] symbols[s] chords[c] notes[m]");
    }
}

// An undo of a whole-song edit reports thousands of notes and chords, each several times: every one is
// listed once, in the order of its first report, by records that grow far beyond their first size; a
// small undo after a large one lists exactly its own objects, and a large one after that all of its own.
TEST(TOVCoreDataControllerTest, ManyObjectsAreListedOnceInTheOrderOfTheirFirstReport) {
    // Default song; these notes and chords are never put into a bar, so no bar report can hide
    // them.
    TestSong song;
    std::vector<Note*> notes;
    std::vector<Chord*> chords;
    // 701 objects of each kind, enough that the record has to grow well past any small starting
    // size.
    for (int i = 0; i < 701; ++i) {
        notes.push_back(song.context->insertNewObject<Note>("Note"));
        chords.push_back(song.context->insertNewObject<Chord>("Chord"));
    }
    TOVCoreDataController buffer;
    RecordingRefresher refresher;
    buffer.setEditorViewController(&refresher);
    const auto undoReporting = [&](std::size_t count) {
        buffer.willUndo();
        // Each object is reported first in an order of its own, and then again twice.
        for (std::size_t i = 0; i < count; ++i) {
            // First reports come in the order 0, 7, 14, …; for count 701, i = 101 gives 707 % 701
            // = 6.
            buffer.noteDidUpdateAttribute(notes[(i * 7) % count]);
            buffer.chordDidUpdateAttribute(chords[count - 1 - i]);
            buffer.noteDidUpdateAttribute(notes[(i * 7) % count]);
        }
        // Counts down from count − 1 to 0; every object here was already listed, so this pass must
        // add nothing.
        for (std::size_t i = count; i-- > 0;) {
            buffer.chordDidUpdateAttribute(chords[i]);
            buffer.noteDidUpdateAttribute(notes[i]);
        }
        buffer.didUndo();
    };
    const auto expectListed = [&](const RecordedRefresh& drain, std::size_t count) {
        std::vector<Note*> expectedNotes;
        std::vector<Chord*> expectedChords;
        // The expected lists rebuild the first-report order; for count 3 that is notes 0, 1, 2 and
        // chords 2, 1, 0.
        for (std::size_t i = 0; i < count; ++i) {
            expectedNotes.push_back(notes[(i * 7) % count]);
            expectedChords.push_back(chords[count - 1 - i]);
        }
        EXPECT_EQ(drain.notes, expectedNotes) << count;
        EXPECT_EQ(drain.chords, expectedChords) << count;
    };
    // 7 and the counts have no common divisor, so (i * 7) % count reaches every note once.
    for (const std::size_t count : {701u, 3u, 701u}) {
        // The order large, small, large checks that a small undo after a large one lists only its
        // own 3 objects, and that the buffer can grow again afterwards.
        undoReporting(count);
        ASSERT_FALSE(refresher.drains.empty());
        expectListed(refresher.drains.back(), count);
    }
    // One drain for each of the three undos.
    EXPECT_EQ(refresher.drains.size(), 3u);
}

using F = Fixture;
using B = TOVCoreDataController;

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportSequenceTest,
    ::testing::Values(
        ReportCase{"DocumentAndPages",
                   [](F& f, B& b) {
                       b.documentDidUpdateDocument(f.d);
                       // Each document report sets its own flag, here giving "all docpages".
                       b.documentDidUpdatePages(f.d);
                   },
                   "all docpages"},
        ReportCase{"DocumentSymbols", [](F& f, B& b) { b.documentDidUpdateSymbols(f.d); }, "docsymbols"},
        ReportCase{"ChordHistoryAndPageNumberRecordNothing",
                   [](F& f, B& b) {
                       // Neither report adds anything, so the undo and redo runs describe as "".
                       b.documentDidUpdateChordHistory(f.d);
                       b.pageDidUpdateNum(f.P);
                   },
                   ""},
        ReportCase{"PagesOnce",
                   [](F& f, B& b) {
                       // Two different reports on the same page still list P only once.
                       b.pageDidUpdateLines(f.P);
                       b.pageDidUpdateAPage(f.P);
                   },
                   "pages[P]"},
        ReportCase{"LinesRecordTheirPage",
                   [](F& f, B& b) {
                       // A line report records the line's page; all three lines are on P, so the
                       // result is just "pages[P]".
                       b.lineDidUpdateBars(f.L2);
                       b.lineDidUpdateLower(f.L1);
                       b.lineDidUpdateFirstBarlineType(f.L1lower);
                       b.lineDidUpdatePartition(f.L2);
                   },
                   "pages[P]"},
        ReportCase{"BarsInTheOrderOfTheirFirstReport",
                   [](F& f, B& b) {
                       // Bars list in the order of their first report: b5, b1, b0; later reports
                       // of the same bar add nothing.
                       b.barDidUpdateChords(f.b5);
                       b.barDidUpdateNotes(f.b1);
                       b.barDidUpdateSymbols(f.b5);
                       b.barDidUpdateNum(f.b0);
                       b.barDidUpdateHeight(f.b1);
                   },
                   "bars[b5 b1 b0]"},
        ReportCase{"BarlineAndWidthRecordTheBarsLine",
                   [](F& f, B& b) {
                       // Barline and width changes record the bar's line: b1lower gives L1', while
                       // b0 and b1 share L1, which is listed once.
                       b.barDidUpdateBarlineType(f.b1lower);
                       b.barDidUpdateWidth(f.b0);
                       b.barDidUpdateWidth(f.b1);
                   },
                   "lines[L1' L1]"},
        ReportCase{"ClefAndKey",
                   [](F& f, B& b) {
                       // A clef change sets the clef flag and records bar 0 itself; the key change
                       // on b1 adds b1, and the one on b0 repeats b0.
                       b.barDidUpdateClefType(f.b0);
                       b.barDidUpdateKeyType(f.b1);
                       b.barDidUpdateKeyType(f.b0);
                   },
                   "clef bars[b0 b1]"},
        ReportCase{"TimeRebuildsTheBarAndThoseOfChangedMetre",
                   [](F& f, B& b) { b.barDidUpdateTimeType(f.b5); }, "clef time bars[b5]"},
        ReportCase{"LongRest", [](F& f, B& b) { b.barDidUpdateLongRest(f.b5); }, "barnumber bars[b5]"},
        ReportCase{"ASymbolBeforeItsBarStays",
                   [](F& f, B& b) {
                       // A symbol reported before its bar is recorded stays listed after the bar
                       // is added; the later repeat adds nothing.
                       b.symbolDidUpdateAttribute(f.s);
                       b.barDidUpdateSymbols(f.b1);
                       b.symbolDidUpdateAttribute(f.s);
                   },
                   "bars[b1] symbols[s]"},
        ReportCase{"ASymbolAfterItsBarIsCoveredByIt",
                   [](F& f, B& b) {
                       b.barDidUpdateSymbols(f.b1);
                       // Dropped because its bar b1 is already recorded.
                       b.symbolDidUpdateAttribute(f.s);
                   },
                   "bars[b1]"},
        ReportCase{"ADocumentLevelSymbolIsAlwaysRecorded",
                   [](F& f, B& b) {
                       b.barDidUpdateSymbols(f.b1);
                       // `t` belongs to no bar, so b1 does not cover it; the repeat is still
                       // listed only once.
                       b.symbolDidUpdateAttribute(f.t);
                       b.symbolDidUpdateAttribute(f.t);
                   },
                   "bars[b1] symbols[t]"},
        ReportCase{"ChordsOutsideRecordedBars",
                   [](F& f, B& b) {
                       b.barDidUpdateChords(f.b1);
                       // `c` is in the recorded bar 1 and is dropped, while `c2` is in bar 5 and
                       // is listed once.
                       b.chordDidUpdateAttribute(f.c);
                       b.chordDidUpdateAttribute(f.c2);
                       b.chordDidUpdateAttribute(f.c2);
                   },
                   "bars[b1] chords[c2]"},
        ReportCase{"NotesAndTheirUnits",
                   [](F& f, B& b) {
                       b.noteDidUpdateAttribute(f.n);
                       b.noteDidUpdateAttribute(f.n);
                       // A units change records the note's bar, b1, while `n` stays listed from
                       // its first report.
                       b.noteDidUpdateUnits(f.n);
                       b.noteDidUpdateAttribute(f.n);
                   },
                   "bars[b1] notes[n]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TOVCoreDataControllerTest, PassesViewRefreshesOnAtAnyTime) {
    Fixture f;
    TOVCoreDataController buffer;
    // With no editor set, the call has nowhere to go and is dropped.
    buffer.objectShouldUpdateView(f.s); // no editor: nothing happens
    RecordingRefresher refresher;
    buffer.setEditorViewController(&refresher);
    buffer.objectShouldUpdateView(f.s);
    buffer.willUndo();
    // View refreshes are passed on at once, during an undo as well as outside it, and are never
    // buffered.
    buffer.objectShouldUpdateView(f.c);
    EXPECT_EQ(refresher.updatedViews, (std::vector<TOVManagedObject*>{f.s, f.c}));
}

// The entities look for their document's buffer only while some buffer records: the count of recording
// buffers must follow every flag, set twice or cleared twice, and a buffer that goes away while recording.
TEST(TOVCoreDataControllerTest, KnowsWhetherAnyBufferRecords) {
    // This count is shared by all buffers; it starts at false only if no earlier test left a
    // buffer recording.
    ASSERT_FALSE(TOVCoreDataController::anyIsRecording());
    TOVCoreDataController a;
    // Held by pointer so it can be destroyed in the middle of the sequence.
    auto b = std::make_unique<TOVCoreDataController>();
    const struct {
        const char* step;
        std::function<void()> change;
        bool recording;
    } steps[] = {
        {"an undo starts", [&] { a.willUndo(); }, true},
        {"the same buffer edits too", [&] { a.willEdit(); }, true},
        {"its undo ends", [&] { a.didUndo(); }, true},
        {"its edit ends", [&] { a.didEdit(); }, false},
        {"a flag cleared twice", [&] { a.setIsRedoing(false); }, false},
        {"a redo starts by its setter", [&] { a.setIsRedoing(true); }, true},
        {"the flag set twice", [&] { a.setIsRedoing(true); }, true},
        {"another buffer records", [&] { b->willRedo(); }, true},
        {"the first stops", [&] { a.setIsRedoing(false); }, true},
        {"the other goes away while recording", [&] { b.reset(); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // SCOPED_TRACE names the step when the check after it fails.
        s.change();
        EXPECT_EQ(TOVCoreDataController::anyIsRecording(), s.recording);
    }
}

// A chord or note written while no buffer records leaves the buffer of its document empty; the same write
// between willEdit and didEdit is recorded.
TEST(TOVCoreDataControllerTest, EntitiesReportOnlyToARecordingBuffer) {
    Fixture f;
    UndoRefreshHarness harness(f.d);
    // Writes made before willEdit reach no recording buffer, so the current record stays empty.
    f.c->setTiming(240);
    f.tone->setLevel(f.tone->level() + 1);
    EXPECT_TRUE(harness.current().isEmpty());
    // Inside willEdit and didEdit the same kinds of writes are recorded, and the tone change is
    // reported as a change to its note `m`.
    f.d->coreDataController()->willEdit();
    f.c->setTiming(480);
    f.tone->setLevel(f.tone->level() + 1);
    f.d->coreDataController()->didEdit();
    // didEdit drains once, just as didUndo does.
    ASSERT_EQ(harness.refresher.drains.size(), 1u);
    EXPECT_EQ(f.describe(harness.refresher.drains[0]), "chords[c] notes[m]");
}

// ---- What the entities report while a real undo runs ------------------------------------------------------

struct UndoneOperationCase {
    const char* name;
    std::function<void(Fixture&)> operation;
    // Expected description of the single drain caused by undoing `operation`.
    const char* recordedOnUndo;
};

void PrintTo(const UndoneOperationCase& c, std::ostream* os) {
    *os << c.name;
}

class UndoneOperationTest : public ::testing::TestWithParam<UndoneOperationCase> {};

TEST_P(UndoneOperationTest, RecordsWhatTheUndoChanged) {
    const UndoneOperationCase& c = GetParam();
    Fixture f;
    UndoRefreshHarness harness(f.d);
    // Kept for the whole test so the model edits are registered with the undo manager.
    UndoEnabled recording(*f.song.context);
    platform::UndoManager& undo = f.song.context->undoManager();
    // Grouped so a single undo reverts the whole operation.
    undo.beginUndoGrouping();
    c.operation(f);
    undo.endUndoGrouping();
    // Normal editing records nothing.
    EXPECT_TRUE(harness.current().isEmpty());
    EXPECT_TRUE(harness.refresher.drains.empty());
    // The undo itself must bring about exactly one drain, with no other calls from the test.
    undo.undo();
    ASSERT_EQ(harness.refresher.drains.size(), 1u);
    EXPECT_EQ(f.describe(harness.refresher.drains[0]), c.recordedOnUndo);
    EXPECT_TRUE(harness.current().isEmpty());
    // The redo drains a second time and is flagged as a redo; what it lists is not checked here.
    undo.redo();
    ASSERT_EQ(harness.refresher.drains.size(), 2u);
    EXPECT_TRUE(harness.refresher.drains[1].redoing);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, UndoneOperationTest,
    ::testing::Values(
        UndoneOperationCase{"WidthRebuildsTheLines", [](F& f) { f.b1->setWidth(90); }, "lines[L1' L1]"},
        UndoneOperationCase{"TimeRebuildsTheBarAndThoseOfChangedMetre",
                            [](F& f) { f.b5->setTimeType(TOVSymbolTime3_4); }, "clef time bars[b5]"},
        UndoneOperationCase{"KeyRebuildsTheBar", [](F& f) { f.b5->setKeyType(TOVSymbolKeySharp2); },
                            "clef bars[b5]"},
        UndoneOperationCase{"LongRestRedrawsBarNumbers", [](F& f) { f.b5->setLongRest(8); },
                            "barnumber bars[b5]"},
        UndoneOperationCase{"ASymbolAttributeRefreshesTheSymbol", [](F& f) { f.s->setAngle(15); },
                            "symbols[s]"},
        UndoneOperationCase{"ANewSymbolRebuildsItsBar",
                            [](F& f) { f.b5->createNewSymbolWithTypeFrame(TOVSymbolMarkIntro, {}); },
                            "bars[b5]"},
        UndoneOperationCase{"ChordHistoryRecordsNothing",
                            [](F& f) { f.d->createNewChordHistoryWithElemsIndex({}, 0); }, ""},
        UndoneOperationCase{"PageSlotsRebuildThePage", [](F& f) { f.P->setAPage(12); }, "pages[P]"},
        UndoneOperationCase{"AFirstBarlineRebuildsThePage",
                            [](F& f) { f.L2->setFirstBarLineType(TOVBarlineDotted); }, "pages[P]"},
        // A line's first barline and partition are reported only when the restored value is not 0.
        UndoneOperationCase{"RestoringFirstBarlineZeroRecordsNothing",
                            [](F& f) { f.d->firstDummyLine()->setFirstBarLineType(TOVBarlineDotted); }, ""},
        UndoneOperationCase{"RestoringPartitionZeroRecordsNothing",
                            [](F& f) { f.d->firstDummyLine()->setPartition(3); }, ""},
        UndoneOperationCase{"DocumentLevelTool",
                            [](F& f) { f.d->createNewSymbolToolsWithTypeFrame(TOVToolFreeText, {}); },
                            "docsymbols"},
        UndoneOperationCase{"BarlineTypeRedrawsThePair", [](F& f) { f.b1->setBarLineType(TOVBarlineDouble); },
                            "lines[L1' L1]"},
        UndoneOperationCase{"ClefRebuildsTheBarAndTheClefStates",
                            [](F& f) { f.b5->setClefType(TOVSymbolClefF); }, "clef bars[b5]"},
        // A bar does not observe its own height.
        UndoneOperationCase{"HeightRecordsNothing", [](F& f) { f.b1->setHeight(40); }, ""},
        UndoneOperationCase{"ALowerLineRebuildsThePage", [](F& f) { f.L2->removeLowerLine(); }, "pages[P]"},
        UndoneOperationCase{"SpeedRefreshesTheTempo", [](F& f) { f.tempo->setSpeed(144); }, "symbols[tempo]"},
        UndoneOperationCase{"TextRefreshesTheText",
                            [](F& f) { f.text->setText(platform::AttributedString(QString("Fine"))); },
                            "symbols[text]"},
        UndoneOperationCase{"RepeatTextRefreshesTheRepeat", [](F& f) { f.repeat->setRepeatIDString("1."); },
                            "symbols[repeat]"},
        UndoneOperationCase{"FrameRelativeToBarRefreshesTheTool",
                            [](F& f) {
                                // Only the tool's frame changes; the expected record names the
                                // tool itself.
                                f.t->setFrameRelativeToBar({1, 2, 3, 4});
                            },
                            "symbols[t]"},
        UndoneOperationCase{"ANoteHeightRefreshesTheNote", [](F& f) { f.m->setHeightLeft(3); }, "notes[m]"},
        UndoneOperationCase{"AUnitChangeRefreshesItsNote", [](F& f) { f.m->firstUnit()->setTiming(10); },
                            "notes[m]"},
        UndoneOperationCase{"AToneChangeRefreshesItsNote", [](F& f) { f.tone->setLevel(4); }, "notes[m]"},
        UndoneOperationCase{"AnAccidentalRefreshesItsNote",
                            [](F& f) { f.tone->createNewAccidentalWithTypeFrame(TOVSymbolSharp, {}); },
                            "notes[m]"},
        UndoneOperationCase{"AnArticulationChangeRefreshesItsNote",
                            [](F& f) { f.tone->createNewArticulationWithTypeFrame(TOVSymbolTenuto, {}); },
                            "notes[m]"},
        UndoneOperationCase{"AnArticulationsOwnChangeRefreshesItsNote",
                            [](F& f) { f.articulation->setAngle(30); }, "notes[m]"},
        UndoneOperationCase{"ANewToneRefreshesItsNote",
                            [](F& f) { f.m->firstUnit()->createNewToneWithLevel(5); }, "notes[m]"},
        UndoneOperationCase{"ANewNoteRebuildsItsBar",
                            [](F& f) {
                                f.b1->createNewSingleRestFromLength(0, 240);
                                // Processed inside the operation, so the new rest's pending
                                // changes are applied before the undo group closes.
                                f.song.context->processPendingChanges();
                            },
                            "bars[b1]"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
