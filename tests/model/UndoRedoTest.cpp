/*
 * Runs each public model operation that edits the song and checks it against undo and redo by
 * comparing document dumps. A case chooses a starting layout, an optional preparation run with
 * undo registration off, and the operation itself. runUndoRedo takes the dumps before and after
 * the operation and after undoing and redoing it. A Scene carries the document, the context and
 * named objects from preparation to operation. The cases sit in five arrays, each instantiated as
 * its own suite over the one TEST_P.
 */
#include "document/TOVDocumentDump.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/ChordHistory.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolSnapShot.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"
#include "support/UndoRedoCheck.h"
#include "support/UndoRefreshRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tovtest;

namespace {

// The objects an operation works on, made by the case's preparation.
struct Scene {
    // Document built by the chosen Start layout. The operations reach bars, lines and pages
    // through it.
    Document* d = nullptr;
    // Context owning the document. It gives access to the undo manager, inserts new objects and
    // flushes pending changes.
    platform::ManagedObjectContext* context = nullptr;
    // Objects the preparation stores under a name so the operation can reach them after the
    // preparation has run.
    std::map<std::string, platform::ManagedObject*> named;

    // Fetches a named object as T. at() throws std::out_of_range for an unknown name, and
    // dynamic_cast yields nullptr if the object is not a T.
    template <typename T>
    T* get(const std::string& name) {
        return dynamic_cast<T*>(named.at(name));
    }
};

// SingleRow and DoubleRow differ only in the flag passed to makeNewSong. TwoPages builds its pages
// from explicit line specs.
enum class Start { SingleRow, DoubleRow, TwoPages };

// One parameter of the test: its gtest name, starting layout, optional setup and the edit under
// test.
struct OperationCase {
    const char* name;
    Start start;
    // May be nullptr, in which case the test skips the setup block entirely.
    std::function<void(Scene&)> prepare; // runs without undo registration
    // The edit whose undo and redo are checked. Anything it creates or changes must be undone with
    // it.
    std::function<void(Scene&)> operation;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixture with no state of its own. Each case builds its own context and document inside the test
// body.
class UndoRedoTest : public ::testing::TestWithParam<OperationCase> {};

// Wraps a UTF-8 literal as an AttributedString via QString::fromUtf8, for the text setters.
platform::AttributedString text(const char* s) {
    return platform::AttributedString(QString::fromUtf8(s));
}

// Every public operation that changes the song: undoing it gives back the song before it, redoing it the
// song after it, and the undo refresh buffer is left idle.
TEST_P(UndoRedoTest, UndoGivesTheSongBeforeAndRedoTheSongAfter) {
    // The current OperationCase, supplied by whichever INSTANTIATE_TEST_SUITE_P line below
    // generated this run.
    const OperationCase& c = GetParam();
    // A fresh context per case, so no undo history or objects carry over from one case to the
    // next.
    auto context = makeSongContext();
    Scene scene;
    scene.context = context.get();
    // Builds the starting document. Every case names bars and lines by number, so each case must
    // use the layout its bar numbers fit.
    switch (c.start) {
    case Start::SingleRow:
        scene.d = makeNewSong(*context, false);
        break;
    case Start::DoubleRow:
        scene.d = makeNewSong(*context, true);
        break;
    case Start::TwoPages: {
        LineSpec four{4, 4, false};
        // Two pages of line specs, each page given with 10 as its first value. The first page has
        // four lines and the second has two.
        scene.d = makeLayout(*context, {{10, {{0, 0}, four, four, {4, 4, true}}}, {10, {four, four}}});
        break;
    }
    }
    // Created before the preparation, so it observes the whole run. Its refresh buffer and drain
    // count are checked at the end.
    UndoRefreshHarness harness(scene.d);
    if (c.prepare) {
        // The preparation runs with registration off and is flushed by processPendingChanges
        // before registration returns. Its changes then belong to the baseline dump rather than to
        // the operation's undo step.
        context->undoManager().disableUndoRegistration();
        c.prepare(scene);
        context->processPendingChanges();
        context->undoManager().enableUndoRegistration();
    }
    // Runs the operation under undo and returns four dumps: before, after, undone and redone.
    const UndoRedoDumps dumps = runUndoRedo(scene.d, [&] { c.operation(scene); });
    // Guards against a vacuous case, since an operation that changes nothing would trivially
    // satisfy the two checks below.
    EXPECT_NE(dumps.after, dumps.before) << "the operation changed nothing";
    EXPECT_EQ(dumps.undone, dumps.before);
    EXPECT_EQ(dumps.redone, dumps.after);
    // The after dump must not contain the text "!cache". The full dump is printed on failure.
    EXPECT_EQ(dumps.after.find("!cache"), std::string::npos) << dumps.after;
    EXPECT_TRUE(harness.current().isEmpty());
    // The refresher must have drained exactly twice over the whole run.
    EXPECT_EQ(harness.refresher.drains.size(), 2u);
}

// Finds a bar by number, in the lower row when lower is true.
Bar* bar(Scene& s, std::uint64_t num, bool lower = false) {
    return findBar(s.d, num, lower);
}
// Dereferences the bar without a check, so a bar number missing from the layout crashes instead of
// failing.
Line* lineOf(Scene& s, std::uint64_t num, bool lower = false) {
    return bar(s, num, lower)->line();
}

// Puts one symbol of each kind in bar 5, plus a free tool owned by the document, under the names
// the symbol cases look up.
void addSymbols(Scene& s) {
    Bar* b = bar(s, 5);
    s.named["symbol"] = b->createNewSymbolWithTypeFrame(TOVSymbolDynamicsFFF, {1, 2, 3, 4});
    s.named["text"] = b->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, {5, 6, 7, 8});
    s.named["repeat"] = b->createNewSymbolRepeatWithTypeFrame(TOVSymbolDaCapo, {0, 0, 10, 10});
    s.named["tempo"] = b->createNewSymbolTempoWithTypeFrame(TOVSymbolRit, {0, 0, 10, 10});
    s.named["tool"] = s.d->createNewSymbolToolsWithTypeFrame(TOVToolWave, {50, 60, 70, 80});
}

// Cases that edit the Document, Song and ChordHistory directly.
const OperationCase kDocumentCases[] = {
    {"DocumentBarNumberShow", Start::SingleRow, nullptr, [](Scene& s) { s.d->setBarNumberShow(2); }},
    {"DocumentFont", Start::SingleRow, nullptr,
     [](Scene& s) {
         // Both font fields are set in one operation, so a single undo must revert both.
         s.d->setPlugInFontID("Jazz");
         s.d->setPlugInFontName("Jazz Font");
     }},
    {"DocumentNewPage", Start::SingleRow, nullptr, [](Scene& s) { s.d->createNewPageWithNumberAPage(1, 9); }},
    {"DocumentNewChordHistory", Start::SingleRow, nullptr,
     [](Scene& s) {
         s.d->createNewChordHistoryWithElemsIndex({5, 7, 3, 17, false}, 0);
     }},
    {"DocumentNewSong", Start::SingleRow, nullptr,
     [](Scene& s) { s.d->createNewSong()->setIsDoubleRow(true); }},
    {"DocumentNewTool", Start::SingleRow, nullptr,
     [](Scene& s) {
         s.d->createNewSymbolToolsWithTypeFrame(TOVToolArrow, {1, 2, 3, 4});
     }},
    {"DocumentNewText", Start::SingleRow, nullptr,
     [](Scene& s) {
         s.d->createNewSymbolTextWithTypeFrame(TOVToolFreeText, {1, 2, 3, 4})->setText(text("Coda"));
     }},
    {"DocumentRemovePage", Start::TwoPages, nullptr,
     [](Scene& s) { s.d->removePage(s.d->pageArray().front()); }},
    {"DocumentRemoveSymbol", Start::SingleRow, addSymbols,
     [](Scene& s) { s.d->removeSymbol(s.get<Symbol>("tool")); }},
    {"DocumentNormalizeWidths", Start::DoubleRow, [](Scene& s) { bar(s, 6)->justSetWidth(300); },
     [](Scene& s) { s.d->shouldNormalizeAllBarWidthInDocument(); }},
    {"DocumentRenumberPages", Start::TwoPages, nullptr,
     [](Scene& s) {
         // Two renumberings in one operation, reverted by a single undo.
         s.d->incrementPageNumberOfPagesBehindWithLength(0, 4);
         s.d->decrementPageNumberOfPagesBehindWithLength(2, 1);
     }},
    {"SongTexts", Start::SingleRow, nullptr,
     [](Scene& s) {
         Song* song = s.d->song();
         song->setName(text("Blue Bossa"));
         song->setProducer(text("P"));
         song->setArranger(text("A"));
         song->setComposer(text("C"));
         song->setWriter(text("W"));
         song->setIsDoubleRow(true);
     }},
    {"SongTextCleared", Start::SingleRow, [](Scene& s) { s.d->song()->setName(text("Old")); },
     [](Scene& s) { s.d->song()->setName(std::nullopt); }},
    {"ChordHistorySetters", Start::SingleRow,
     [](Scene& s) {
         // Keeps the entry under "entry" so the operation can edit it.
         s.named["entry"] = s.d->createNewChordHistoryWithElemsIndex({0, 12, 70, 17, false}, 0);
     },
     [](Scene& s) {
         auto* entry = s.get<ChordHistory>("entry");
         entry->setChordElems({2, 1, 3, 9, true});
         entry->setIndex(9);
     }},
};

// Cases that edit pages and lines, including moving lines between pages and bars between lines.
const OperationCase kPageLineCases[] = {
    {"PageNum", Start::TwoPages, nullptr, [](Scene& s) { s.d->lastPage()->setNum(5); }},
    {"PageFewerSlots", Start::SingleRow, nullptr, [](Scene& s) { s.d->pageArray().front()->setAPage(8); }},
    {"PageMoreSlotsPullLinesBack", Start::TwoPages, nullptr,
     [](Scene& s) { s.d->pageArray().front()->setAPage(12); }},
    {"PageNewLine", Start::SingleRow, nullptr,
     [](Scene& s) { s.d->lastPage()->createNewLineWithPartitionFirstBarlineType(3, TOVBarlineDotted); }},
    {"PageRemoveLine", Start::TwoPages, nullptr,
     [](Scene& s) { lineOf(s, 4)->page()->removeLine(lineOf(s, 4)); }},
    {"PageRemoveTheOnlyLine", Start::TwoPages, [](Scene& s) { s.d->lastPage()->removeLine(lineOf(s, 16)); },
     [](Scene& s) { s.d->lastPage()->removeLine(lineOf(s, 12)); }},
    {"PageMoveLastLines", Start::TwoPages, nullptr,
     [](Scene& s) { s.d->pageArray().front()->moveLastLinesToNextPage(3); }},
    {"PageMoveLastLinesToANewPage", Start::SingleRow, nullptr,
     [](Scene& s) { s.d->pageArray().front()->moveLastLinesToNextPage(2); }},
    {"PageMoveFirstLines", Start::TwoPages, nullptr,
     [](Scene& s) { s.d->lastPage()->moveFirstLinesToPreviousPage(2); }},
    {"PageAdjustLines", Start::TwoPages, [](Scene& s) { lineOf(s, 8)->setPage(s.d->lastPage()); },
     [](Scene& s) { s.d->pageArray().front()->adjustLines(); }},
    {"LinePartitionSmaller", Start::DoubleRow, nullptr,
     [](Scene& s) { lineOf(s, 4, true)->setPartition(3); }},
    {"LinePartitionLarger", Start::SingleRow, nullptr, [](Scene& s) { lineOf(s, 4)->setPartition(6); }},
    {"LineFirstBarLineType", Start::DoubleRow, nullptr,
     [](Scene& s) { lineOf(s, 4, true)->setFirstBarLineType(TOVBarlineDouble); }},
    {"LineJustSetters", Start::DoubleRow, nullptr,
     [](Scene& s) {
         // The just-setters are checked separately from setPartition and setFirstBarLineType, on
         // the upper line of bar 4 and the lower line of bar 8.
         lineOf(s, 4)->justSetPartition(7);
         lineOf(s, 8, true)->justSetFirstBarLineType(TOVBarlineRepeatForward);
     }},
    {"LineSetPage", Start::TwoPages, nullptr, [](Scene& s) { lineOf(s, 8, true)->setPage(s.d->lastPage()); }},
    {"LineNewBar", Start::SingleRow, nullptr,
     [](Scene& s) {
         lineOf(s, 35)->createNewBarWithNumberWidthBarlineType(36, 12.5, TOVBarlineGreatDouble);
     }},
    {"LineRemoveBarWithTwin", Start::DoubleRow, nullptr,
     [](Scene& s) { lineOf(s, 5)->removeBar(bar(s, 5)); }},
    {"LineRemoveTheLastBarOfAPage", Start::TwoPages,
     [](Scene& s) {
         s.d->lastPage()->removeLine(lineOf(s, 16));
         for (std::uint64_t n : {12, 13, 14}) {
             lineOf(s, n)->removeBar(bar(s, n));
         }
     },
     [](Scene& s) { lineOf(s, 15)->removeBar(bar(s, 15)); }},
    {"LineNewLowerLineWithBars", Start::SingleRow, nullptr,
     [](Scene& s) { lineOf(s, 8)->createLowerLineWithCreateEmptyBars(true); }},
    {"LineNewLowerLineWithoutBars", Start::SingleRow, nullptr,
     [](Scene& s) { lineOf(s, 8)->createLowerLineWithCreateEmptyBars(false); }},
    {"LineRemoveLowerLine", Start::DoubleRow, nullptr, [](Scene& s) { lineOf(s, 8)->removeLowerLine(); }},
    {"LineMoveLastBars", Start::DoubleRow, [](Scene& s) { lineOf(s, 4)->justSetPartition(2); },
     [](Scene& s) {
         // The target line is created inside the operation, so the same undo step removes it.
         Line* target = s.d->lastPage()->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineSingle);
         lineOf(s, 4)->moveLastBarsToNextLine(target);
     }},
    {"LineMoveFirstBarsFromADoubleLine", Start::TwoPages, nullptr,
     [](Scene& s) { lineOf(s, 12)->moveFirstBarsToPreviousLine(lineOf(s, 8), 2); }},
    {"LineAdjustBarsSurplus", Start::SingleRow, [](Scene& s) { lineOf(s, 0)->justSetPartition(2); },
     [](Scene& s) { lineOf(s, 0)->adjustBars(); }},
    {"LineAdjustBarsPullFromADoubleLine", Start::TwoPages,
     [](Scene& s) { lineOf(s, 4)->removeBar(bar(s, 7)); }, [](Scene& s) { lineOf(s, 4)->adjustBars(); }},
    {"LineNormalizeWidths", Start::SingleRow, [](Scene& s) { bar(s, 1)->justSetWidth(10); },
     [](Scene& s) { lineOf(s, 1)->shouldNormalizeAllBarWidthInLine(); }},
};

// Cases that edit bars: setters, moves between lines and rows, and symbol creation and removal.
const OperationCase kBarCases[] = {
    {"BarPairSetters", Start::DoubleRow, nullptr,
     [](Scene& s) {
         // Edits the lower bar 6 and the upper bar 7 in a DoubleRow song, so both rows are
         // covered.
         bar(s, 6, true)->setWidth(140.25);
         bar(s, 6, true)->setHeight(77);
         bar(s, 7)->setBarLineType(TOVBarlineRepeatBoth);
     }},
    {"BarNum", Start::DoubleRow, nullptr, [](Scene& s) { bar(s, 15, true)->setNum(40); }},
    {"BarPlainSetters", Start::DoubleRow, nullptr,
     [](Scene& s) {
         bar(s, 3)->setClefType(TOVSymbolClefF);
         bar(s, 3, true)->setKeyType(TOVSymbolKeySharp3);
         bar(s, 4)->setTimeType(TOVSymbolTime6_8);
         bar(s, 5)->setLongRest(3);
     }},
    {"BarJustSetters", Start::DoubleRow, nullptr,
     [](Scene& s) {
         // The just-setters on lower bars 2 and 3, checked apart from their plain counterparts.
         bar(s, 2, true)->justSetNum(20);
         bar(s, 3, true)->justSetWidth(1);
         bar(s, 3, true)->justSetHeight(2);
         bar(s, 3, true)->justSetBarLineType(TOVBarlineDouble);
     }},
    {"BarMoveIntoTheNextLine", Start::SingleRow, nullptr, [](Scene& s) { bar(s, 3)->setLine(lineOf(s, 4)); }},
    {"BarMoveTheOnlyBarOutOfALine", Start::TwoPages,
     [](Scene& s) {
         // Removes bars 17 to 19, leaving bar 16 as the only bar of its line before it is moved.
         for (std::uint64_t n : {17, 18, 19}) {
             lineOf(s, n)->removeBar(bar(s, n));
         }
     },
     [](Scene& s) { bar(s, 16)->setLine(lineOf(s, 0)); }},
    {"BarMoveSingleBarIntoADoubleLine", Start::TwoPages, nullptr,
     [](Scene& s) { bar(s, 12)->setLine(lineOf(s, 8)); }},
    {"BarMoveLowerBarIntoALowerLine", Start::DoubleRow, nullptr,
     [](Scene& s) { bar(s, 4, true)->setLine(lineOf(s, 0, true)); }},
    {"BarMovePairIntoASingleLine", Start::TwoPages, nullptr,
     [](Scene& s) { bar(s, 11)->setLine(lineOf(s, 12)); }},
    {"BarNewSymbols", Start::SingleRow, nullptr,
     [](Scene& s) {
         // Each new symbol also gets a property set in the same operation, so creation and setting
         // are undone together.
         Bar* b = bar(s, 9);
         b->createNewSymbolWithTypeFrame(TOVSymbolDynamicsFF, {1, 1, 1, 1});
         b->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, {2, 2, 2, 2})->setText(text("A"));
         b->createNewSymbolRepeatWithTypeFrame(TOVSymbolCoda, {3, 3, 3, 3})->setRepeatIDString("1.");
         b->createNewSymbolTempoWithTypeFrame(TOVSymbolTempoSpeed, {4, 4, 4, 4})->setSpeed(96);
     }},
    {"BarRemoveSymbol", Start::SingleRow, addSymbols,
     [](Scene& s) { bar(s, 5)->removeSymbol(s.get<Symbol>("text")); }},
    {"BarRemoveUnlinksFollowingTools", Start::SingleRow,
     [](Scene& s) {
         addSymbols(s);
         // Makes the tool follow bar 5, so removing that bar has a link to undo.
         s.get<SymbolTools>("tool")->setBarFollowsTo(bar(s, 5));
     },
     [](Scene& s) { lineOf(s, 5)->removeBar(bar(s, 5)); }},
};

// Cases that edit Symbol and its subclasses, all working on the objects from addSymbols.
const OperationCase kSymbolCases[] = {
    {"SymbolSetters", Start::SingleRow, addSymbols,
     [](Scene& s) {
         auto* symbol = s.get<Symbol>("symbol");
         symbol->setType(TOVSymbolDynamicsF);
         symbol->setFrame({9, 9, 9, 9});
         symbol->setFlip(true);
         symbol->setAngle(33.3);
         symbol->setScale(1.7);
     }},
    {"SymbolScaleFromTheNaturalSize", Start::SingleRow, addSymbols,
     [](Scene& s) {
         // Sets only the initial size, on its own case.
         s.get<Symbol>("symbol")->setInitialSize({2, 2});
     }},
    {"SymbolOwners", Start::SingleRow, addSymbols,
     [](Scene& s) {
         s.get<Symbol>("symbol")->setBar(bar(s, 6));
         // The tool leaves the document before it joins bar 7, so both ownership changes fall in
         // one undo step.
         s.get<Symbol>("tool")->setDocument(nullptr);
         s.get<Symbol>("tool")->setBar(bar(s, 7));
     }},
    {"SymbolRestoreFromSnapShot", Start::SingleRow, addSymbols,
     [](Scene& s) {
         // A snapshot of the text symbol is applied to an existing symbol and then to a new
         // SymbolText. The copy is inserted inside the operation, so undo removes it too.
         auto snapshot = s.get<Symbol>("text")->createSnapShot();
         s.get<Symbol>("symbol")->restoreFromSnapShot(snapshot.get());
         auto* copy = s.context->insertNewObject<SymbolText>("SymbolText");
         copy->setBar(bar(s, 8));
         copy->restoreFromSnapShot(snapshot.get());
     }},
    {"ToolsSetters", Start::SingleRow, addSymbols,
     [](Scene& s) {
         auto* tool = s.get<SymbolTools>("tool");
         tool->setFrameRelativeToBar({1, 2, 3, 4});
         tool->setBarFollowsTo(bar(s, 12));
     }},
    {"TextSetter", Start::SingleRow, addSymbols,
     [](Scene& s) { s.get<SymbolText>("text")->setText(text("Fine")); }},
    {"RepeatSetters", Start::SingleRow, addSymbols,
     [](Scene& s) {
         auto* repeat = s.get<SymbolRepeat>("repeat");
         repeat->setRepeatIDString("x");
         repeat->setRepeatIDNumber(12);
         // Replaces the whole list of repeat number states with one entry.
         repeat->setRepeatNumberStates({{0, 1, 1, 0, 0, 0, 0, 0}});
     }},
    {"TempoSetter", Start::SingleRow, addSymbols,
     [](Scene& s) { s.get<SymbolTempo>("tempo")->setSpeed(144); }},
};

// Notes in bar 5 of a single-row song: a single note, a beamed pair, an eighth-span triplet and a note
// after them, all on level 1 (C), the first two tied; a sharp, an articulation and a rest in bar 6; two
// eighth slashes in bar 7.
void addNotes(Scene& s) {
    // Timings are in ticks, with 240 per quarter. The quarter spans 0 to 240, the beamed eighths
    // 240 to 480, the three 80-tick slots 480 to 720 and the last quarter 720 to 960.
    Bar* b = bar(s, 5);
    Note* melo = b->createNewSingleMeloFromLengthLevel(0, 240, 1);
    Note* beam = b->makeBeamOn({b->createNewSingleMeloFromLengthLevel(240, 120, 1),
                                b->createNewSingleMeloFromLengthLevel(360, 120, 1)});
    Note* triplet = b->createNewTripletFromLengthUnitsLevelKind(480, {80, 80, 80}, 1, 0);
    Note* last = b->createNewSingleMeloFromLengthLevel(720, 240, 1);
    s.named["melo"] = melo;
    s.named["unit"] = melo->firstUnit();
    s.named["tone"] = melo->firstUnit()->tones().front();
    s.named["beam"] = beam;
    s.named["triplet"] = triplet;
    s.named["last"] = last;
    s.named["lastTone"] = last->firstUnit()->tones().front();
    // The tie starts at the first tone of the first quarter.
    s.named["tie"] = s.get<NoteTone>("tone")->createNewTie();
    Note* other = bar(s, 6)->createNewSingleMeloFromLengthLevel(0, 240, 2);
    NoteTone* sharp = other->firstUnit()->tones().front();
    s.named["sharpTone"] = sharp;
    s.named["accidental"] = sharp->createNewAccidentalWithTypeFrame(TOVSymbolSharp, {1, 2, 3, 4});
    s.named["articulation"] = sharp->createNewArticulationWithTypeFrame(TOVSymbolStaccato, {5, 6, 7, 8});
    s.named["rest"] = bar(s, 6)->createNewSingleRestFromLength(240, 240);
    // The chord is placed at timing 0 in bar 5.
    s.named["chord"] = b->createNewChordWithElemsTiming({0, 12, 70, 17, false}, 0);
    s.named["eighth1"] = bar(s, 7)->createNewSingleSlashFromLength(0, 120);
    s.named["eighth2"] = bar(s, 7)->createNewSingleSlashFromLength(120, 120);
}

// at() throws std::out_of_range for an index past the note's units.
NoteUnit* unitOf(Scene& s, const char* note, std::size_t i) {
    return s.get<Note>(note)->unitArray().at(i);
}

// Cases that edit notes, units, tones, ties and in-note symbols, most of them starting from the
// notes made by addNotes.
const OperationCase kNoteCases[] = {
    {"BarCreatesNotes", Start::SingleRow, nullptr,
     [](Scene& s) {
         Bar* b = bar(s, 3);
         b->createNewSingleMeloFromLengthLevel(0, 120, 2);
         b->createNewSingleRestFromLength(120, 120);
         b->createNewSingleSlashFromLength(240, 240);
         b->createNewBeatSlashFrom(480);
         b->createNewChordWithElemsTiming({5, 7, 3, 17, false}, 480);
         // The operation flushes its own pending changes, so anything they trigger is recorded in
         // the same undo step.
         s.context->processPendingChanges();
     }},
    {"BarCreatesTuplets", Start::SingleRow, nullptr,
     [](Scene& s) {
         bar(s, 3)->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, -1, 2);
         // A triplet and a sextuplet at timings 0 and 240, each given its own level and kind
         // values.
         bar(s, 3)->createNewSextupletFromLengthUnitsLevelKind(240, {80, 80, 80, 80, 80, 80}, 3, 0);
     }},
    {"BarRemovesNotesAndChords", Start::SingleRow, addNotes,
     [](Scene& s) {
         bar(s, 5)->removeNote(s.get<Note>("beam"));
         bar(s, 5)->removeNote(s.get<Note>("melo"));
         bar(s, 5)->removeChord(s.get<Chord>("chord"));
     }},
    {"BarMakesABeam", Start::SingleRow, addNotes,
     [](Scene& s) {
         // Joins the two eighth slashes in bar 7, which addNotes leaves unbeamed.
         bar(s, 7)->makeBeamOn({s.get<Note>("eighth1"), s.get<Note>("eighth2")});
     }},
    {"BarSplitsABeam", Start::SingleRow, addNotes,
     [](Scene& s) { bar(s, 5)->makeBeamOff(s.get<Note>("beam")); }},
    {"BarSplitsABeamExceptAUnit", Start::SingleRow, addNotes,
     [](Scene& s) { bar(s, 5)->makeBeamOffExceptAnUnit(s.get<Note>("beam"), unitOf(s, "beam", 0)); }},
    {"NoteSetters", Start::SingleRow, addNotes,
     [](Scene& s) {
         s.get<Note>("melo")->setHeightLeft(20.3);
         s.get<Note>("melo")->setHeightRight(-4.1);
     }},
    {"NoteRemovesAUnitOfABeam", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Note>("beam")->removeUnit(unitOf(s, "beam", 1)); }},
    {"NoteRemovesASlot", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Note>("triplet")->removeUnit(unitOf(s, "triplet", 1)); }},
    {"NoteDividesATupletBeam", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Note>("triplet")->divideBeamOfTupletFromUnit(unitOf(s, "triplet", 1)); }},
    {"NoteUnitesSlots", Start::SingleRow, addNotes,
     [](Scene& s) {
         s.get<Note>("triplet")->makeUnitedOn({unitOf(s, "triplet", 0), unitOf(s, "triplet", 1)});
     }},
    {"NoteSplitsASlot", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Note>("triplet")->makeUnitedOff(unitOf(s, "triplet", 2)); }},
    {"NoteTupletBeamOffAndOn", Start::SingleRow, addNotes,
     [](Scene& s) {
         Note* triplet = s.get<Note>("triplet");
         // Turns the tuplet beam off for every unit, then back on for units 1 and 2 only, all
         // within one undo step.
         triplet->makeBeamTupletOff(triplet->unitArray());
         triplet->makeBeamTupletOn({unitOf(s, "triplet", 1), unitOf(s, "triplet", 2)});
     }},
    {"NoteRestoreFromSnapShot", Start::SingleRow, addNotes,
     [](Scene& s) {
         auto snapshot = s.get<Note>("beam")->createSnapShot();
         // The copy is restored from the snapshot before setBar places it in bar 9. The flush then
         // records the rest of the changes under the same undo.
         auto* copy = s.context->insertNewObject<Note>("Note");
         copy->restoreFromSnapShot(snapshot.get());
         copy->setBar(bar(s, 9));
         s.context->processPendingChanges();
     }},
    {"UnitSetters", Start::SingleRow, addNotes,
     [](Scene& s) {
         NoteUnit* unit = s.get<NoteUnit>("unit");
         unit->setType(TOVUnitTypeOf(TOVUnitGroupNote, TOVLength8th));
         unit->setBeam(1);
         unit->setTiming(30);
         unit->setDuration(120);
     }},
    {"UnitTones", Start::SingleRow, addNotes,
     [](Scene& s) {
         NoteUnit* unit = s.get<NoteUnit>("unit");
         unit->createNewToneWithLevel(4);
         unit->createNewSlash();
         // The original tone is removed after two more are added, so the unit keeps some tones.
         unit->removeTone(s.get<NoteTone>("tone"));
     }},
    {"UnitRemovesTheLastTone", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<NoteUnit>("unit")->removeTone(s.get<NoteTone>("tone")); }},
    {"UnitMelodyToRestInABeam", Start::SingleRow, addNotes,
     [](Scene& s) { unitOf(s, "beam", 0)->convertMeloToRest(); }},
    {"UnitSlotToRestAndBack", Start::SingleRow, addNotes,
     [](Scene& s) {
         // Converts slots 0 and 2 of the triplet and then converts slot 0 back, so the step holds
         // a chain of conversions on one slot.
         unitOf(s, "triplet", 0)->convertMeloToRest();
         unitOf(s, "triplet", 2)->convertSlashToRest();
         unitOf(s, "triplet", 0)->convertRestToSlash();
     }},
    {"UnitRestToMelody", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Note>("rest")->firstUnit()->convertRestToMelo(); }},
    {"UnitRestoreFromSnapShot", Start::SingleRow, addNotes,
     [](Scene& s) {
         auto snapshot = unitOf(s, "triplet", 0)->createSnapShot();
         s.get<Note>("rest")->firstUnit()->restoreFromSnapShot(snapshot.get());
     }},
    {"ToneSetters", Start::SingleRow, addNotes,
     [](Scene& s) {
         NoteTone* tone = s.get<NoteTone>("tone");
         tone->setLevel(-3);
         tone->setSlash(true);
         tone->setHead(2);
     }},
    {"ToneRemovesTies", Start::SingleRow, addNotes, [](Scene& s) { s.get<NoteTone>("tone")->removeTies(); }},
    {"ToneRemovesTheTieArrivingAtIt", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<Tie>("tie")->toneRight()->removeTieLeft(); }},
    {"ToneReAimsItsTie", Start::SingleRow, addNotes,
     [](Scene& s) {
         // The right tone of the tie is moved to level 3 before updateRightToneOfTie is called.
         s.get<Tie>("tie")->toneRight()->setLevel(3);
         s.get<NoteTone>("tone")->updateRightToneOfTie();
     }},
    {"ToneMakesATie", Start::SingleRow, addNotes,
     [](Scene& s) { unitOf(s, "beam", 1)->tones().front()->createNewTie(); }},
    {"ToneArticulations", Start::SingleRow, addNotes,
     [](Scene& s) {
         s.get<NoteTone>("tone")->createNewArticulationWithTypeFrame(TOVSymbolAccento, {1, 1, 1, 1});
         s.get<NoteTone>("sharpTone")->removeArticulation(s.get<SymbolInNote>("articulation"));
     }},
    {"ToneAccidentals", Start::SingleRow, addNotes,
     [](Scene& s) {
         s.get<NoteTone>("tone")->createNewAccidentalWithTypeFrame(TOVSymbolFlat, {1, 1, 1, 1});
         s.get<NoteTone>("sharpTone")->removeAccidental();
     }},
    {"ToneAccidentalSteps", Start::SingleRow, addNotes,
     [](Scene& s) {
         // Steps three tones: one up, two down. The last step is followed by an explicit
         // accidental type on the same tone.
         s.get<NoteTone>("tone")->accidentalUp();
         s.get<NoteTone>("sharpTone")->accidentalDown();
         s.get<NoteTone>("lastTone")->accidentalDown();
         s.get<NoteTone>("lastTone")->setThisAccidentalType(3);
     }},
    {"ToneRestatesItsAccidental", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<NoteTone>("sharpTone")->updateAccidentalModeWithKey(0, 0); }},
    {"ToneEnharmonicMoves", Start::SingleRow, addNotes,
     [](Scene& s) {
         // One enharmonic move in each direction, on two different tones.
         s.get<NoteTone>("lastTone")->enharmonicDown();
         s.get<NoteTone>("sharpTone")->enharmonicUp();
     }},
    {"ToneRestoreFromSnapShot", Start::SingleRow, addNotes,
     [](Scene& s) {
         auto snapshot = s.get<NoteTone>("sharpTone")->createSnapShot();
         // The snapshot is restored onto a tone created inside the operation, so undo must remove
         // the tone as well.
         s.get<NoteUnit>("unit")->createNewToneWithLevel(0)->restoreFromSnapShot(snapshot.get());
     }},
    {"TieSetters", Start::SingleRow, addNotes,
     [](Scene& s) {
         Tie* tie = s.get<Tie>("tie");
         // Both ends of the tie are re-aimed at other tones in one step.
         tie->setToneRight(s.get<NoteTone>("lastTone"));
         tie->setToneLeft(s.get<NoteTone>("sharpTone"));
     }},
    {"AccidentalMovesToAnotherTone", Start::SingleRow, addNotes,
     [](Scene& s) { s.get<SymbolAccidental>("accidental")->setNoteTone(s.get<NoteTone>("lastTone")); }},
    {"AccidentalAndArticulationSetters", Start::SingleRow, addNotes,
     [](Scene& s) {
         s.get<SymbolAccidental>("accidental")->setFrame({9, 9, 9, 9});
         s.get<SymbolInNote>("articulation")->setAngle(12.5);
         s.get<SymbolInNote>("articulation")->setNoteTone(s.get<NoteTone>("tone"));
     }},
};

// Takes each test's name from the case's own name. gtest requires these names to be unique within
// an instantiation and to contain only letters, digits and underscores.
auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Each array gets its own prefix, giving full names such as
// Note/UndoRedoTest.UndoGivesTheSongBeforeAndRedoTheSongAfter/ToneSetters.
INSTANTIATE_TEST_SUITE_P(Document, UndoRedoTest, ::testing::ValuesIn(kDocumentCases), caseName);
INSTANTIATE_TEST_SUITE_P(PageLine, UndoRedoTest, ::testing::ValuesIn(kPageLineCases), caseName);
INSTANTIATE_TEST_SUITE_P(Bar, UndoRedoTest, ::testing::ValuesIn(kBarCases), caseName);
INSTANTIATE_TEST_SUITE_P(Symbol, UndoRedoTest, ::testing::ValuesIn(kSymbolCases), caseName);
INSTANTIATE_TEST_SUITE_P(Note, UndoRedoTest, ::testing::ValuesIn(kNoteCases), caseName);

} // namespace
