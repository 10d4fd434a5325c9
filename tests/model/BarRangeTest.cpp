/*
 * Tests bar-level edits of a song document: inserting empty bars, deleting ranges, renumbering,
 * copying and pasting through an in-memory pasteboard, moving or removing single bars, and
 * undo/redo of bar operations. Most cases build a Scene from a page layout, in which every bar
 * carries a chord whose timing is its starting number. The case then runs one operation inside
 * runUndoRedo and compares the marks string of the result. runCases also checks the structure
 * before and after, that undo restores the dump from before and redo the dump from after, and that
 * no "!cache" marker is left. The last test feeds foreign or damaged pasteboard data and expects
 * no change and no undo step.
 */
#include "document/TOVDocumentDump.h"
#include "model/Bar.h"
#include "model/BarSnapShot.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/SymbolToolsSnapShot.h"
#include "model/TOVPboardBars.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/MemoryPasteboard.h"
#include "platform/foundation/KeyedArchiver.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"
#include "support/StructureCheck.h"
#include "support/UndoRedoCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace tovtest;
using namespace TOVDocumentDump;

namespace {

// A song whose bars are told apart by a chord at the tick of their original number.
struct Scene {
    // The context is created in the initializer list so makeLayout can build the document in it.
    // Each bar then gets one chord timed at its current number, which is how marks later shows
    // where a bar came from. The first chord element is 9 in lower bars and 5 elsewhere; the paste
    // cases read it back as elemStep1 to tell which part a pasted bar was copied from.
    explicit Scene(const std::vector<PageSpec>& layout) : context(makeSongContext()) {
        d = makeLayout(*context, layout);
        for (Bar* bar : d->allBarsInWalkOrder()) {
            const bool lower = bar->line()->isLowerOfDoublePart();
            bar->createNewChordWithElemsTiming({lower ? 9 : 5, 7, 3, 17, false}, bar->num());
        }
        // Flushes the chord creation before any structure check or dump is taken of the scene.
        context->processPendingChanges();
    }
    // Owns the context; d points into it and is not owned by the scene.
    std::unique_ptr<platform::ManagedObjectContext> context;
    Document* d = nullptr;
    platform::MemoryPasteboard pasteboard;

    // Looks a bar up by its current number, so lambdas must fetch bars before the operation
    // renumbers them. With lower set, it asks for the twin in a double line; the renumbering test
    // treats a null result as "no twin".
    Bar* bar(std::uint64_t num, bool lower = false) const { return d->barFromNumberLower(num, lower); }
};

// The original number of each bar of single and upper lines, and the partition of each line, in walk order.
std::string marks(const Document* d) {
    // Each non-empty line becomes "[partition:" with a D before the colon when the line has a
    // lower line, then one entry per bar: the timing of its first chord, or "_" for a bar without
    // chords. For example, a line of partition 4 holding original bars 0 to 3 gives "[4: 0 1 2
    // 3]". Lines without bars, such as the leading empty line of each layout, add nothing.
    std::string out;
    for (Page* page : d->pageArray()) {
        for (Line* line : page->lineArray()) {
            if (line->bars().empty()) {
                continue;
            }
            out += '[';
            out += std::to_string(line->partition());
            out += line->lower() ? "D:" : ":";
            for (Bar* bar : line->barArray()) {
                const auto chords = bar->chordArray();
                out += ' ';
                out += chords.empty() ? std::string("_") : std::to_string(chords.front()->timing());
            }
            out += "]";
        }
    }
    return out;
}

PageSpec singles(int lines) {
    // As the expected strings show, a line spec reads as partition, bar count and double flag. The
    // first line is empty, so singles(2) yields bars 0 to 7 on two lines of four.
    PageSpec page{10, {{0, 0, false}}};
    for (int i = 0; i < lines; ++i) {
        page.lines.push_back({4, 4, false});
    }
    return page;
}

// after is the marks string expected once the operation has run.
struct RangeCase {
    const char* name;
    std::vector<PageSpec> layout;
    std::function<void(Scene&)> operation;
    std::string after;
};

void runCases(const std::vector<RangeCase>& cases) {
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.layout);
        // An ASSERT returns from runCases itself, so a faulty starting layout skips the remaining
        // cases of the list as well.
        ASSERT_EQ(structureFaults(s.d), "");
        // runUndoRedo records dumps before the operation, after it, after undoing it and after
        // redoing it.
        const UndoRedoDumps dumps = runUndoRedo(s.d, [&] { c.operation(s); });
        EXPECT_EQ(marks(s.d), c.after);
        EXPECT_EQ(structureFaults(s.d), "");
        EXPECT_EQ(dumps.undone, dumps.before);
        EXPECT_EQ(dumps.redone, dumps.after);
        // The after dump must contain no "!cache" text.
        EXPECT_EQ(dumps.after.find("!cache"), std::string::npos);
    }
}

TEST(BarRangeTest, InsertingEmptyBars) {
    runCases({
        {"2 behind bar 1, more lines follow",
         {singles(2)},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(1), 2); },
         "[4: 0 1 _ _][2: 2 3][4: 4 5 6 7]"},
        {"2 behind bar 1 of the last line",
         {singles(1)},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(1), 2); },
         "[4: 0 1 _ _][4: 2 3]"},
        {"8 at the end of a full line",
         {singles(1)},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(3), 8); },
         "[4: 0 1 2 3][4: _ _ _ _][4: _ _ _ _]"},
        {"into a double line",
         {PageSpec{10, {{0, 0, false}, {4, 4, true}}}},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(0, true), 1); },
         "[4D: 0 _ 1 2][4D: 3]"},
        // Moving the last bar of a line on can leave the next line holding more bars than its partition; the
        // bars up to the one inserted behind keep their places before the new ones.
        {"behind the last bar of an over-full line",
         {PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 5, false}, {4, 4, false}}}},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(8), 8); },
         "[4: 0 1 2 3][4: 4 5 6 7][4: 8 _ _ _][4: _ _ _ _][1: _][4: 9 10 11 12]"},
        {"behind a middle bar of an over-full line",
         {PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 7, false}, {4, 4, false}}}},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(8), 5); },
         "[4: 0 1 2 3][4: 4 5 6 7][4: 8 _ _ _][4: _ _ 9 10][4: 11 12 13 14]"},
        {"nothing for count 0",
         {singles(1)},
         [](Scene& s) { s.d->createNewBarsBehindBarLength(s.bar(1), 0); },
         "[4: 0 1 2 3]"},
    });
}

TEST(BarRangeTest, DeletingRanges) {
    // Both bounds are deleted and their order does not matter. Bars from later lines are pulled up
    // to refill the first line, as in the first case where 6 and 7 join 0 and 1 and the emptied
    // line goes. Pulling stops at a double line, which is why "[2: 0 1]" keeps only two bars with
    // partition 2. Deleting a lower bar deletes its upper partner too.
    runCases({
        {"across two lines",
         {singles(3)},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(2), s.bar(5)); },
         "[4: 0 1 6 7][4: 8 9 10 11]"},
        {"in the wrong order",
         {singles(3)},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(5), s.bar(2)); },
         "[4: 0 1 6 7][4: 8 9 10 11]"},
        {"from a single into a double line",
         {PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 4, true}}}},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(2), s.bar(5)); },
         "[2: 0 1][4D: 6 7]"},
        {"the last bars of the song",
         {singles(2)},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(6), s.bar(7)); },
         "[4: 0 1 2 3][4: 4 5]"},
        {"a whole middle line",
         {singles(3)},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(4), s.bar(7)); },
         "[4: 0 1 2 3][4: 8 9 10 11]"},
        {"a lower bar takes its pair",
         {PageSpec{10, {{0, 0, false}, {4, 4, true}}}},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(1, true), s.bar(1, true)); },
         "[4D: 0 2 3]"},
        {"the first bars of the song",
         {singles(2)},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(1), s.bar(0)); },
         "[2: 2 3][4: 4 5 6 7]"},
        {"the whole first line",
         {PageSpec{10, {{0, 0, false}, {4, 4, true}, {4, 4, true}}}},
         [](Scene& s) { s.d->deleteBarsFromTo(s.bar(0), s.bar(3)); },
         "[4D: 4 5 6 7]"},
    });
}

// Renumbering behind a bar never takes a number below zero: bars the shift would carry past it get 0, and
// twins keep the number of their upper bar.
TEST(BarRangeTest, BarNumbersShiftedDownStopAtZero) {
    // Bars 0 to 3 sit on a single line, bars 4 to 7 on a double line with four twins, and bars 8
    // to 11 on a single line.
    Scene s({PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 4, true}, {4, 4, false}}}});
    std::vector<Bar*> bars;
    std::vector<Bar*> twins;
    // Pointers are gathered before the shift because the shift makes numbers collide, after which
    // lookup by number could no longer tell the bars apart.
    for (std::uint64_t n = 0; n < 12; ++n) {
        bars.push_back(s.bar(n));
        if (Bar* twin = s.bar(n, true)) {
            twins.push_back(twin);
        }
    }
    ASSERT_EQ(twins.size(), 4u);
    // Bars numbered above 2 drop by 5. Bar 3 would reach -2 and gets 0, as do bars 4 and 5, while
    // bar 6 becomes 1 and bar 11 becomes 6. Bar 2 itself keeps its number.
    s.d->decrementBarNumberOfBarsBehindWithLength(2, 5);
    s.context->processPendingChanges();
    // The bars by their number before, upper and lower.
    std::vector<std::uint64_t> upper;
    std::vector<std::uint64_t> lower;
    for (std::uint64_t n = 0; n < 12; ++n) {
        upper.push_back(bars[n]->num());
        if (n >= 4 && n < 8) {
            lower.push_back(twins[n - 4]->num());
        }
    }
    EXPECT_EQ(upper, (std::vector<std::uint64_t>{0, 1, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lower, (std::vector<std::uint64_t>{0, 0, 1, 2}));
}

TEST(BarRangeTest, CopyAndPaste) {
    // Pasting overwrites bars from the target on instead of inserting. Copying bars 1 to 3 twice
    // at bar 10 overwrites bars 10 to 15 and returns 3 × 2 = 6 bars, while bars 16 to 19 stay.
    // Pasting past the last bar of a line adds the extra bars on a new line of partition 4.
    runCases({
        {"3 bars twice at bar 10",
         {singles(5)},
         [](Scene& s) {
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(1), s.bar(3), s.pasteboard);
             EXPECT_EQ(s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(10), 2, true, true, s.pasteboard)
                           .size(),
                       6u);
         },
         "[4: 0 1 2 3][4: 4 5 6 7][4: 8 9 1 2][4: 3 1 2 3][4: 16 17 18 19]"},
        {"past the end of a single line",
         {singles(1)},
         [](Scene& s) {
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(1), s.bar(2), s.pasteboard);
             s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(3), 1, true, true, s.pasteboard);
         },
         "[4: 0 1 2 1][4: 2]"},
        {"a double copy past the end makes the line double",
         {PageSpec{10, {{0, 0, false}, {4, 4, true}, {4, 3, false}}}},
         [](Scene& s) {
             // Bar 0 is copied with its lower twin and pasted twice at bar 6, the last bar of a
             // three-bar single line. Bar 6 is overwritten and bar 7 added, the line turns double,
             // and the new lower twin carries the 9 of the copied lower bar.
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(0), s.bar(0), s.pasteboard);
             s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(6), 2, true, true, s.pasteboard);
             EXPECT_EQ(s.bar(7, true)->chordArray().front()->chordElems().elemStep1, 9);
         },
         "[4D: 0 1 2 3][4D: 4 5 0 0]"},
        {"from a lower line into a single line",
         {PageSpec{10, {{0, 0, false}, {4, 4, true}, {4, 4, false}}}},
         [](Scene& s) {
             // A copied lower bar pasted onto a single line lands as an ordinary bar and keeps its
             // lower-bar chord, so bar 5 reads 9.
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(1, true), s.bar(1, true), s.pasteboard);
             s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(5), 1, true, true, s.pasteboard);
             EXPECT_EQ(s.bar(5)->chordArray().front()->chordElems().elemStep1, 9);
         },
         "[4D: 0 1 2 3][4: 4 1 6 7]"},
        {"past the end of an over-full line",
         {PageSpec{10, {{0, 0, false}, {4, 4, false}, {2, 3, false}}}},
         [](Scene& s) {
             // Bars 4 to 6 share a partition-2 line. Bar 6 takes copied bar 1, and copied bar 2
             // goes to a new line.
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(1), s.bar(2), s.pasteboard);
             s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(6), 1, true, true, s.pasteboard);
         },
         "[4: 0 1 2 3][2: 4 5 1][4: 2]"},
        {"chords off: the target keeps its own chords",
         {singles(2)},
         [](Scene& s) {
             s.d->copyBarsIntoPasteBoardFromTo(s.bar(0), s.bar(0), s.pasteboard);
             // With the chord flag false, bar 5 keeps its own chord timed 5, so the marks match
             // the layout before the paste.
             s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(5), 1, false, true, s.pasteboard);
         },
         "[4: 0 1 2 3][4: 4 5 6 7]"},
    });
}

// A bar moved from the end of one line to the front of the next keeps the pairs whole, whatever the kinds
// of the two lines, and whether it is the upper or the lower bar that is moved.
TEST(BarRangeTest, MovingABarKeepsPairsWhole) {
    // Source UpperWithout gives a single source line; the other two give a double one, and Lower
    // moves the lower twin. LowerTarget hands the lower line of the target as the new line.
    enum Source { UpperWithPartner, UpperWithout, Lower };
    enum Target { Single, Upper, LowerTarget };
    for (Source source : {UpperWithPartner, UpperWithout, Lower}) {
        for (Target target : {Single, Upper, LowerTarget}) {
            // The enum values show in the trace as their numbers.
            SCOPED_TRACE("source " + std::to_string(source) + ", target " + std::to_string(target));
            const bool sourceDouble = source != UpperWithout;
            const bool targetDouble = target != Single;
            runCases({{"move",
                       {PageSpec{10, {{0, 0, false}, {4, 4, sourceDouble}, {4, 4, targetDouble}}}},
                       [=](Scene& s) {
                           Line* into = s.bar(4)->line();
                           // Bar 3 is the last bar of the source line, and bar 4 starts the target
                           // line. The moved bar becomes the first bar of the target line, and the
                           // target is marked D if either line was double.
                           s.bar(3, source == Lower)->setLine(target == LowerTarget ? into->lower() : into);
                       },
                       std::string("[4") + (sourceDouble ? "D" : "") + ": 0 1 2][4" +
                           (sourceDouble || targetDouble ? "D" : "") + ": 3 4 5 6 7]"}});
        }
    }
}

// A bar taken out of its line, from either part of a pair, takes its partner with it; a line left without
// bars goes, and its lower line with it.
TEST(BarRangeTest, ABarTakenOutOfItsLineTakesItsPartner) {
    // Each case runs twice, once taking out the upper bar and once its lower twin; both must leave
    // the same result.
    for (bool lower : {false, true}) {
        SCOPED_TRACE(lower ? "the lower bar" : "the upper bar");
        runCases({{"the last of two",
                   {PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 2, true}}}},
                   [=](Scene& s) {
                       Bar* bar = s.bar(5, lower);
                       Bar* partner = bar->alternativeBarInDoubleLine();
                       ASSERT_NE(partner, nullptr);
                       // With no line, the bar and its partner both leave the double line. When
                       // the line had only that pair, the line and its lower line go too, leaving
                       // the empty first line and the single line: two Line objects.
                       bar->setLine(nullptr);
                       EXPECT_EQ(bar->line(), nullptr);
                       EXPECT_EQ(partner->line(), nullptr);
                   },
                   "[4: 0 1 2 3][4D: 4]"},
                  {"the only one",
                   {PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 1, true}}}},
                   [=](Scene& s) {
                       Bar* bar = s.bar(4, lower);
                       Bar* partner = bar->alternativeBarInDoubleLine();
                       ASSERT_NE(partner, nullptr);
                       bar->setLine(nullptr);
                       EXPECT_EQ(partner->line(), nullptr);
                       EXPECT_EQ(s.context->fetchObjects("Line").size(), 2u);
                   },
                   "[4: 0 1 2 3]"}});
    }
}

TEST(BarRangeTest, LowerLinesTakeNoLineUnderThemAndRemoveBarsInPairs) {
    // Removing the lower bar 3 also removes upper bar 3. A lower line gives null when asked to
    // create a line under itself.
    runCases({{"remove a lower bar",
               {PageSpec{10, {{0, 0, false}, {4, 4, true}}}},
               [](Scene& s) {
                   Line* lower = s.bar(0)->line()->lower();
                   lower->removeBar(s.bar(3, true));
                   EXPECT_EQ(lower->createLowerLineWithCreateEmptyBars(true), nullptr);
               },
               "[4D: 0 1 2]"}});
}

// Every bar operation is one undo step: undone to the song before it, redone to the song after it.
TEST(BarRangeTest, BarOperationsUndoAndRedoAsOneStep) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> operation;
    };
    // Each case must change the dump. The undo and redo checks then test a real edit, not a no-op.
    const std::vector<Case> cases = {
        {"restore from a snapshot",
         [](Scene& s) {
             // Bar 1's snapshot is restored onto bar 6 with chords and notes, as number 6.
             // didFinishPasting then ends the paste on that bar.
             const auto snap = s.bar(1)->createSnapShot();
             s.bar(6)->restoreFromSnapShotChordNoteNum(static_cast<const BarSnapShot*>(snap.get()), true,
                                                       true, 6);
             s.bar(6)->didFinishPasting();
         }},
        {"clear a bar", [](Scene& s) { s.bar(1)->clearData(); }},
        {"fit every bar to 3/4",
         [](Scene& s) {
             // Only bar 0 is set to 3/4. The state update carries the change to the later bars
             // before data past the new time signature is cut away.
             s.bar(0)->setTimeType(TOVSymbolTime3_4);
             s.d->updateClefKeyTimeStateForAllBars();
             s.d->truncateDataByTimeSignature();
         }},
        {"complete ties",
         [](Scene& s) {
             // The next bar's first tone takes the level of this bar's last tone. completeTie must
             // then join them with a tie and clear the request flag.
             NoteTone* from = s.bar(2)->noteArray().back()->lastUnit()->toneArray().front();
             s.bar(3)->noteArray().front()->firstUnit()->toneArray().front()->setLevel(from->level());
             from->setNeedCreateTie(true);
             s.d->completeTie();
             EXPECT_NE(from->tieRight(), nullptr);
             EXPECT_FALSE(from->needCreateTie());
         }},
        {"octave up", [](Scene& s) { s.bar(1)->doTransposeOctaveUp(); }},
        {"octave down", [](Scene& s) { s.bar(1)->doTransposeOctaveDown(); }},
        {"transpose by 5",
         [](Scene& s) {
             // Transposing runs in four passes, so every bar has started before any is transposed
             // and all finish only after the key-signature pass. Only bar 0 is flagged as first
             // bar.
             for (Bar* bar : s.d->allBarsInWalkOrder()) {
                 bar->willStartTranspose();
             }
             for (Bar* bar : s.d->allBarsInWalkOrder()) {
                 bar->doTranspose(5);
             }
             for (Bar* bar : s.d->allBarsInWalkOrder()) {
                 bar->doTransposeKeySignatureFirstBar(5, bar->num() == 0);
             }
             for (Bar* bar : s.d->allBarsInWalkOrder()) {
                 bar->didFinishTranspose();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bars 0 to 3 sit on a single line and bars 4 to 7 on a double line, so lower twins are
        // transposed and restored too.
        Scene s({PageSpec{10, {{0, 0, false}, {4, 4, false}, {4, 4, true}}}});
        // Four quarter notes in every bar, the last one's tone continuing into the next bar.
        for (Bar* bar : s.d->allBarsInWalkOrder()) {
            for (std::uint64_t t : {0, 240, 480, 720}) {
                // Levels run t/240 − 2, giving -2, -1, 0 and 1 for ticks 0, 240, 480 and 720.
                bar->createNewSingleMeloFromLengthLevel(t, 240, static_cast<std::int64_t>(t / 240) - 2);
            }
        }
        s.context->processPendingChanges();
        // The clef, key and time state is brought up to date before the first dump, so that dump
        // already includes it.
        s.d->updateClefKeyTimeStateForAllBars();
        const UndoRedoDumps dumps = runUndoRedo(s.d, [&] { c.operation(s); });
        EXPECT_NE(dumps.after, dumps.before);
        EXPECT_EQ(dumps.undone, dumps.before);
        EXPECT_EQ(dumps.redone, dumps.after);
        EXPECT_EQ(structureFaults(s.d), "");
    }
}

TEST(BarRangeTest, PasteOfForeignOrDamagedDataChangesNothing) {
    Scene source({singles(2)});
    // A real copy of bars 0 to 3 gives the well-formed bytes that the damaged variants start from.
    source.d->copyBarsIntoPasteBoardFromTo(source.bar(0), source.bar(3), source.pasteboard);
    const platform::Bytes good = *source.pasteboard.dataForType(Document::CopiedBarsDataType);
    platform::Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    platform::Bytes flipped = good;
    // Every seventh byte from index 10 on is changed, leaving the first ten bytes as they were.
    for (std::size_t i = 10; i < flipped.size(); i += 7) {
        flipped[i] ^= 0x5A;
    }
    const std::vector<std::pair<std::string, std::function<void(platform::MemoryPasteboard&)>>> cases = {
        {"no declared type", [&](platform::MemoryPasteboard& p) { p.setDataForType(good, "copiedBars"); }},
        {"declared type without data",
         [](platform::MemoryPasteboard& p) { p.addTypes({"TOVCopiedBarDataVer2"}); }},
        {"truncated",
         [&](platform::MemoryPasteboard& p) {
             p.addTypes({"TOVCopiedBarDataVer2"});
             p.setDataForType(truncated, "copiedBars");
         }},
        {"damaged",
         [&](platform::MemoryPasteboard& p) {
             p.addTypes({"TOVCopiedBarDataVer2"});
             p.setDataForType(flipped, "copiedBars");
         }},
        {"a bar that cannot be laid out, behind a good one",
         [](platform::MemoryPasteboard& p) {
             TOVPboardBars::Bars bars;
             // The first snapshot is default-made; only the second one gets a negative width.
             bars.push_back(std::make_unique<BarSnapShot>());
             bars.push_back(std::make_unique<BarSnapShot>());
             bars.back()->setWidth(-50);
             TOVPboardBars container;
             container.setUpperBars(std::move(bars));
             p.addTypes({"TOVCopiedBarDataVer2"});
             p.setDataForType(platform::KeyedArchiver::archivedDataWithRootObject(container), "copiedBars");
         }},
        {"a symbol whose frame is not a number",
         [](platform::MemoryPasteboard& p) {
             TOVPboardBars::Bars bars;
             bars.push_back(std::make_unique<BarSnapShot>());
             BarSnapShot::SnapShots symbols;
             symbols.push_back(std::make_unique<SymbolToolsSnapShot>());
             // A NaN coordinate in the symbol's frame is what must make the paste fail.
             static_cast<SymbolToolsSnapShot&>(*symbols.back())
                 .setFrameRelativeToBarRect(platform::Rect(0, std::nan(""), 10, 10));
             bars.back()->setSymbolArray(std::move(symbols));
             TOVPboardBars container;
             container.setUpperBars(std::move(bars));
             p.addTypes({"TOVCopiedBarDataVer2"});
             p.setDataForType(platform::KeyedArchiver::archivedDataWithRootObject(container), "copiedBars");
         }},
        {"a number instead of bars",
         [](platform::MemoryPasteboard& p) {
             p.addTypes({"TOVCopiedBarDataVer2"});
             p.setDataForType(platform::KeyedArchiver::archivedDataWithRootNumber(7), "copiedBars");
         }},
    };
    for (const auto& [name, fill] : cases) {
        SCOPED_TRACE(name);
        Scene s({singles(2)});
        fill(s.pasteboard);
        const std::string before = dumpDocument(s.d);
        {
            // Undo is enabled only for the paste. canUndo staying false afterwards shows that the
            // failed paste registered no undo step.
            UndoEnabled undo(*s.context);
            // A rejected paste returns no bars.
            EXPECT_TRUE(s.d->pasteBarsFromPasteBoardAtBarCountChordNote(s.bar(2), 1, true, true, s.pasteboard)
                            .empty());
        }
        EXPECT_EQ(dumpDocument(s.d), before);
        EXPECT_FALSE(s.context->undoManager().canUndo());
    }
}

} // namespace
