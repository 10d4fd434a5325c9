// Note input as the editor view controller carries it out: values that run on, tied, across barlines,
// tuplets, beat slashes, the notes palette's drops on a bar view, and the conversion and deletion of units.
// Each drop is one undo step whose undo gives the song back exactly.
#include "EditorControllerFixture.h"
#include "NoteDescription.h"

#include "document/TOVDocumentDump.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"

#include <QCoreApplication>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using apptest::describeNotes;
using apptest::EditorControllerFixture;
using apptest::singleLines;

// A time outside the model's table: such a bar holds no ticks.
constexpr int kNoTime = 0x3FF;

class NoteInputTest : public EditorControllerFixture {
protected:
    // Two lines of four 4/4 bars: bars 0 to 7.
    void SetUp() override {
        EditorControllerFixture::SetUp();
        bind(singleLines(2));
    }

    Bar* bar(std::uint64_t num) { return barView(num)->bar(); }
    void setTimes(const std::vector<std::pair<std::uint64_t, int>>& times) {
        for (const auto& [num, time] : times) {
            bar(num)->setTimeType(time);
        }
        context->processPendingChanges();
        controller->updateBarsInheritedStates();
    }
    // The notes of bars from..to, "|" between bars.
    std::string notes(std::uint64_t from, std::uint64_t to) {
        std::string text;
        for (std::uint64_t num = from; num <= to; ++num) {
            if (num != from) {
                text += '|';
            }
            text += describeNotes(bar(num));
        }
        return text;
    }
    // The selected notes as "bar:index" in their bar's order.
    std::string selection() {
        std::string text;
        for (Note* note : controller->selectedNoteArray()) {
            const std::vector<Note*> inBar = note->bar()->noteArray();
            const auto at = std::find(inBar.begin(), inBar.end(), note) - inBar.begin();
            if (!text.empty()) {
                text += ' ';
            }
            text += std::to_string(note->bar()->num());
            text += ':';
            text += std::to_string(at);
        }
        return text;
    }
    // Every bar view shows each of its notes once.
    void expectViewsShowNotes() {
        for (std::uint64_t num = 0; num < 8; ++num) {
            EXPECT_EQ(barView(num)->noteViewArray().size(), bar(num)->noteArray().size()) << "bar " << num;
        }
    }
    std::string dump() { return TOVDocumentDump::dumpDocument(document); }
};

// --- Run-on input ---

TEST_F(NoteInputTest, AValueLongerThanTheBarRunsOnTiedIntoTheNextBars) {
    enum Kind { Melo, Rest, Slash };
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, int>> times;
        Kind kind;
        std::uint64_t bar, from, length;
        const char* notes; // bars 1 to 3, or 5 to 7 for a start in bar 7
        std::size_t made;
        const char* selection;
    };
    const Case cases[] = {
        {"480 at 720 in 4/4: 240 + 240 tied", {}, Melo, 1, 720, 480, "[m240(2)~]|[m240(2)]|", 2, "2:0"},
        {"960 at 720 over 4/4, 2/4, 4/4: a tied chain",
         {{2, TOVSymbolTime2_4}, {3, TOVSymbolTime4_4}},
         Melo,
         1,
         720,
         960,
         "[m240(2)~]|[m480(2)~]|[m240(2)]",
         3,
         "3:0"},
        // Note division, on from the start, cuts a value at the beat it crosses; the pieces are one value.
        {"360 at 120 in 4/4: 120 + 240 tied at the beat",
         {},
         Melo,
         1,
         120,
         360,
         "[m120(2)~] [m240(2)]||",
         2,
         "1:1"},
        {"a rest across the barline: two rests, no tie", {}, Rest, 1, 720, 480, "[r240]|[r240]|", 2, "2:0"},
        {"slashes are tied", {}, Slash, 1, 720, 480, "[s240~]|[s240]|", 2, "2:0"},
        {"past the last bar: cut there, nothing before it lost", {}, Melo, 7, 720, 480, "||[m240(2)]", 1, ""},
        {"length 0: nothing", {}, Melo, 1, 720, 0, "||", 0, ""},
        {"a bar of length 0 passes the length on",
         {{2, kNoTime}, {3, TOVSymbolTime4_4}},
         Melo,
         1,
         720,
         480,
         "[m240(2)]||[m240(2)]",
         2,
         "3:0"},
        {"a start past the bar's end wraps around to nothing huge",
         {{1, TOVSymbolTime2_4}, {2, TOVSymbolTime4_4}},
         Melo,
         1,
         720,
         240,
         "|[m240(2)]|",
         1,
         "2:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTimes(c.times);
        undo().removeAllActions();
        QCoreApplication::processEvents();
        const std::string before = dump();
        std::vector<Note*> made;
        step([&] {
            Bar* first = bar(c.bar);
            switch (c.kind) {
            case Melo:
                made = controller->inputMeloOnBarFromLengthLevelSelect(first, c.from, c.length, 2, true);
                break;
            case Rest:
                made = controller->inputRestOnBarFromLengthSelect(first, c.from, c.length, true);
                break;
            case Slash:
                made = controller->inputSlashOnBarFromLengthSelect(first, c.from, c.length, true);
                break;
            }
        });
        const std::uint64_t from = c.bar == 7 ? 5 : 1;
        EXPECT_EQ(notes(from, from + 2), c.notes);
        EXPECT_EQ(made.size(), c.made);
        EXPECT_EQ(selection(), c.selection);
        expectViewsShowNotes();
        undoStep();
        EXPECT_EQ(dump(), before);
        // Back to 4/4 throughout for the next case.
        for (std::uint64_t num = 1; num < 8; ++num) {
            bar(num)->setTimeType(0);
        }
        setTimes({});
    }
}

// A tie made across the barline shows at once: the note before the barline draws it.
TEST_F(NoteInputTest, ATieAcrossTheBarlineIsDrawn) {
    std::vector<Note*> made;
    step([&] { made = controller->inputMeloOnBarFromLengthLevelSelect(bar(1), 720, 480, 0, true); });
    ASSERT_EQ(made.size(), 2u);
    const auto noteView = barView(1)->noteViewFromData(made[0]);
    ASSERT_NE(noteView, nullptr);
    TOVNoteToneCell* cell = noteView->unitCellArray()[0]->toneCellArray()[0].get();
    ASSERT_NE(cell->tieView(), nullptr);
    EXPECT_EQ(cell->tieView()->superview(), &editor());

    // Deleting the only unit of the tied note after the barline takes the tie from the note before too.
    step([&] { controller->deleteNoteUnit(made[1]->firstUnit()); });
    EXPECT_EQ(notes(1, 2), "[m240(0)]|");
    const auto again = barView(1)->noteViewFromData(made[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->unitCellArray()[0]->toneCellArray()[0]->tieView(), nullptr);
}

// Whatever the start, length and metres, the input ends, leaves no overlapping notes and no note outside
// its bar, makes no more than it was given, and undoes to the song it found.
TEST_F(NoteInputTest, RandomRunsAlwaysEndWithoutOverlapsAndUndoExactly) {
    const int times[] = {TOVSymbolTime1_4, TOVSymbolTime2_4,  TOVSymbolTime3_4, TOVSymbolTime4_4,
                         TOVSymbolTime5_4, TOVSymbolTime7_4,  TOVSymbolTime3_8, TOVSymbolTime5_8,
                         TOVSymbolTime6_8, TOVSymbolTime12_8, kNoTime};
    std::mt19937 random(38);
    const auto pick = [&random](std::uint64_t n) {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (std::uint64_t num = 0; num < 8; ++num) {
            bar(num)->setTimeType(times[pick(std::size(times))]);
        }
        setTimes({});
        undo().removeAllActions();
        const std::string before = dump();
        const std::uint64_t first = pick(8);
        // Starts and lengths on the 30-tick grid and off it, also past the bar's end.
        const bool onGrid = pick(2) == 0;
        std::uint64_t from = pick(bar(first)->totalRhythmLength() + 200);
        std::uint64_t length = pick(4000);
        if (onGrid) {
            from -= from % 30;
            length -= length % 30;
        }
        const int kind = static_cast<int>(pick(3));
        std::vector<Note*> made;
        step([&] {
            made = kind == 0
                       ? controller->inputMeloOnBarFromLengthLevelSelect(bar(first), from, length, 1, true)
                   : kind == 1 ? controller->inputRestOnBarFromLengthSelect(bar(first), from, length, true)
                               : controller->inputSlashOnBarFromLengthSelect(bar(first), from, length, true);
        });
        std::uint64_t total = 0;
        for (Note* note : made) {
            total += note->duration();
        }
        EXPECT_LE(total, length);
        for (std::uint64_t num = 0; num < 8; ++num) {
            std::uint64_t end = 0;
            for (Note* note : bar(num)->noteArray()) {
                EXPECT_GE(note->timing(), end) << "bar " << num << " overlaps";
                EXPECT_GT(note->duration(), 0u);
                end = note->timing() + note->duration();
            }
            EXPECT_LE(end, bar(num)->totalRhythmLength()) << "bar " << num;
        }
        expectViewsShowNotes();
        undoStep();
        EXPECT_EQ(dump(), before);
    }
}

// --- Tuplets, beat slashes and the drops of the notes palette ---

TEST_F(NoteInputTest, EachDropMakesItsValueSelectsItAndIsOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(platform::View*)> drop;
        const char* notes; // bars 1 and 2
        const char* selection;
    };
    TOVEditorViewController& c = *controller;
    const Case cases[] = {
        {"a quarter",
         [&c](platform::View* v) { c.layoutViewRequireInsertMeloAtLengthLevel(v, 240, 240, -1); },
         "[m240(-1)]|", "1:0"},
        {"a half from the last beat runs on",
         [&c](platform::View* v) { c.layoutViewRequireInsertMeloAtLengthLevel(v, 720, 480, 3); },
         "[m240(3)~]|[m240(3)]", "2:0"},
        {"a rest", [&c](platform::View* v) { c.layoutViewRequireInsertRestAtLength(v, 0, 480); }, "[r480]|",
         "1:0"},
        {"a triplet of 480: three of 160",
         [&c](platform::View* v) { c.layoutViewRequireInsertTripletAtLengthLevel(v, 0, 480, 0); },
         "tri[m160(0),m160(0),m160(0)]|", "1:0"},
        {"a sextuplet of 240: six of 40",
         [&c](platform::View* v) { c.layoutViewRequireInsertSextupletAtLengthLevel(v, 240, 240, 0); },
         "tri[m40(0),m40(0),m40(0),m40(0),m40(0),m40(0)]|", "1:0"},
        {"a beat slash", [&c](platform::View* v) { c.layoutViewRequireInsertBeatSlashAt(v, 480); }, "[s240]|",
         "1:0"},
        // What the bar refuses changes nothing, whatever the drop asked for.
        {"a tuplet never runs on",
         [&c](platform::View* v) { c.layoutViewRequireInsertTripletAtLengthLevel(v, 720, 480, 0); }, "|", ""},
        {"a beat slash off the beat",
         [&c](platform::View* v) { c.layoutViewRequireInsertBeatSlashAt(v, 120); }, "|", ""},
        {"a quarter onto a note",
         [&c](platform::View* v) {
             c.layoutViewRequireInsertMeloAtLengthLevel(v, 0, 240, 0);
             c.layoutViewRequireInsertMeloAtLengthLevel(v, 120, 240, 0);
         },
         "[m240(0)]|", "1:0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        undo().removeAllActions();
        QCoreApplication::processEvents();
        const std::string before = dump();
        step([&] { k.drop(barView(1)); });
        const std::string after = dump();
        EXPECT_EQ(notes(1, 2), k.notes);
        EXPECT_EQ(selection(), k.selection);
        expectViewsShowNotes();
        undoStep();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(notes(1, 2), "|");
        if (*k.selection != '\0') {
            redoStep();
            EXPECT_EQ(dump(), after);
            undoStep();
        }
    }
    // A drop reported by a view that is not exactly a bar view makes nothing.
    step([&] { c.layoutViewRequireInsertMeloAtLengthLevel(&editor(), 0, 240, 0); });
    EXPECT_EQ(notes(0, 7), "|||||||");
}

TEST_F(NoteInputTest, TupletsAndBeatSlashesEnteredDirectly) {
    Note* triplet = nullptr;
    step([&] {
        triplet = controller->inputTripletOnBarFromLengthLevelKindSelect(bar(1), 0, 100, -1,
                                                                         NoteUnit::KindSlash, false);
    });
    ASSERT_NE(triplet, nullptr);
    EXPECT_EQ(notes(1, 1), "tri[s33,s33,s33]");
    EXPECT_EQ(selection(), "");

    // Off the beat nothing is made, yet the bar's note views are rebuilt: the selection in it goes.
    Note* quarter = bar(1)->createNewSingleMeloFromLengthLevel(480, 240, 0);
    context->processPendingChanges();
    barView(1)->recreateAllNoteViews();
    barView(1)->selectMultiNoteViewFromData({quarter});
    ASSERT_EQ(selection(), "1:1");
    EXPECT_EQ(controller->inputBeatSlashOnBarFromSelect(bar(1), 750, true), nullptr);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(notes(1, 1), "tri[s33,s33,s33] [m240(0)]");
}

// --- Converting units ---

TEST_F(NoteInputTest, AUnitConvertsOnlyBetweenItsKindAndARest) {
    using Convert = void (TOVEditorViewController::*)(NoteUnit*);
    using C = TOVEditorViewController;
    struct Case {
        int kind;
        Convert convert;
        const char* notes;
    };
    const Case cases[] = {
        {NoteUnit::KindMelody, &C::convertUnitToMelo, "[m240(2)]"},
        {NoteUnit::KindMelody, &C::convertUnitToRest, "[r240]"},
        {NoteUnit::KindMelody, &C::convertUnitToSlash, "[m240(2)]"},
        {NoteUnit::KindRest, &C::convertUnitToMelo, "[m240(0)]"},
        {NoteUnit::KindRest, &C::convertUnitToRest, "[r240]"},
        {NoteUnit::KindRest, &C::convertUnitToSlash, "[s240]"},
        {NoteUnit::KindSlash, &C::convertUnitToMelo, "[s240]"},
        {NoteUnit::KindSlash, &C::convertUnitToRest, "[r240]"},
        {NoteUnit::KindSlash, &C::convertUnitToSlash, "[s240]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.notes);
        editor().clearSelection();
        for (Note* old : bar(1)->noteArray()) {
            bar(1)->removeNote(old);
        }
        context->processPendingChanges();
        Note* note = c.kind == NoteUnit::KindMelody ? bar(1)->createNewSingleMeloFromLengthLevel(0, 240, 2)
                     : c.kind == NoteUnit::KindRest ? bar(1)->createNewSingleRestFromLength(0, 240)
                                                    : bar(1)->createNewSingleSlashFromLength(0, 240);
        context->processPendingChanges();
        barView(1)->recreateAllNoteViews();
        barView(1)->selectMultiNoteViewFromData({note});
        ASSERT_EQ(selection(), "1:0");
        undo().removeAllActions();
        const std::string before = dump();
        step([&] { (controller.get()->*c.convert)(note->firstUnit()); });
        EXPECT_EQ(notes(1, 1), c.notes);
        // Converted or not, the note leaves the selection and its bar shows it anew.
        EXPECT_EQ(selection(), "");
        expectViewsShowNotes();
        undoStep();
        EXPECT_EQ(dump(), before);
    }
    // A unit whose note no bar view shows is left alone.
    controller->convertUnitToRest(nullptr);
}

} // namespace
