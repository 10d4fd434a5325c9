/*
 * Exercises the model's Document: how it numbers chord history, how it stores and reports the
 * plug-in font ID, how it renumbers pages when pages or lines go, how it looks up pages and lines,
 * how clef, key and time pass along the upper and lower chains of bars, how it normalizes bar
 * widths, and how it shifts page numbers. Most tests build a layout from PageSpec lists with
 * makeLayout and compare layoutSummary text, while others use a TestSong. Inherited modes are only
 * read after updateClefKeyTimeStateForAllBars has run over the whole document.
 */
#include "model/Document.h"
#include "model/Bar.h"
#include "model/ChordHistory.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/Symbol.h"
#include "model/TOVSymbolTypes.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"
#include "support/UndoRefreshRecorder.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace tovtest;

namespace {

// The second argument (7, then 0) does not decide the index: indices start at 1 and follow the
// order of creation, and the array keeps that same order.
TEST(DocumentTest, NumbersChordHistoryInTheOrderOfCreation) {
    TestSong song;
    ChordHistory* a = song.document->createNewChordHistoryWithElemsIndex({0, 6, 70, 17, false}, 7);
    ChordHistory* b = song.document->createNewChordHistoryWithElemsIndex({3, 1, 70, 10, true}, 0);
    EXPECT_EQ(a->index(), 1u);
    EXPECT_EQ(b->index(), 2u);
    EXPECT_EQ(song.document->chordHistoryArray(), (std::vector<ChordHistory*>{a, b}));
    EXPECT_EQ(b->chordElems(), (TOVChordElems{3, 1, 70, 10, true}));
    EXPECT_EQ(a->chordElems().slash, false);
}

// A set that changes nothing must leave the undo stack empty, while a real change must be undoable
// and its undo must report a refresh.
TEST(DocumentTest, StartsWithTheDefaultFontAndReportsOnlyRealChanges) {
    TestSong song;
    EXPECT_EQ(song.document->plugInFontID(), "Default");
    EXPECT_EQ(song.document->plugInFontName(), "Default");

    UndoRefreshHarness harness(song.document);
    UndoEnabled recording(*song.context);
    platform::UndoManager& undo = song.context->undoManager();
    undo.beginUndoGrouping();
    song.document->setPlugInFontID("Default"); // the same: nothing stored, nothing reported
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());

    undo.beginUndoGrouping();
    song.document->setPlugInFontID("Jazz");
    undo.endUndoGrouping();
    EXPECT_TRUE(harness.current().isEmpty()); // outside undo the buffer records nothing
    // Undoing the font change drains the refresh buffer exactly once, with a whole-document
    // refresh, and brings back "Default".
    undo.undo();
    ASSERT_EQ(harness.refresher.drains.size(), 1u);
    EXPECT_TRUE(harness.refresher.drains[0].documentAllRefresh);
    EXPECT_EQ(song.document->plugInFontID(), "Default");
}

// The font ID as UTF-8 text is what its QString writes, for plain and for other IDs, in the document and in
// a symbol of it.
TEST(DocumentTest, TheFontIDAsTextIsTheIDInUtf8) {
    TestSong song;
    // The symbol's own font ID is never set, so the test expects it to read the document's ID
    // after each change.
    Symbol* mark = findBar(song.document, 0)->createNewSymbolWithTypeFrame(TOVSymbolMarkIntro, {});
    // The third ID holds characters outside ASCII, where any encoding other than UTF-8 would give
    // other bytes than toStdString.
    for (const QString& id : {QString("Default"), QString("Jazz Font 2"), QString::fromUtf8("Fönt \u266F")}) {
        SCOPED_TRACE(id.toStdString());
        song.document->setPlugInFontID(id);
        EXPECT_EQ(song.document->plugInFontIDText(), id.toStdString());
        EXPECT_EQ(mark->plugInFontIDText(), id.toStdString());
    }
}

// The removed page held bars 4 to 7: afterwards the pages are numbered P0 to P2, while bars 8 to
// 15 keep their numbers.
TEST(DocumentTest, RemovingAPageRenumbersThePagesBehindIt) {
    auto context = makeSongContext();
    Document* document =
        makeLayout(*context, {{10, {{0, 0}, {4, 4}}}, {10, {{4, 4}}}, {10, {{4, 4}}}, {10, {{4, 4}}}});
    document->removePage(document->pageArray()[1]);
    EXPECT_EQ(layoutSummary(document),
              "P0(10): 0[] 4[0 1 2 3] | P1(10): 4[8 9 10 11] | P2(10): 4[12 13 14 15]");
}

TEST(DocumentTest, RemovingTheOnlyLineOfAPageRemovesThePageOnce) {
    auto context = makeSongContext();
    Document* document =
        makeLayout(*context, {{10, {{0, 0}, {4, 4}}}, {10, {{4, 4}}}, {10, {{4, 4}}}, {10, {{4, 4}}}});
    // The second page has a single line, so removing its front line empties the page.
    Page* second = document->pageArray()[1];
    second->removeLine(second->lineArray().front());
    // The page went with its last line, and the pages behind it moved up by one, not two.
    EXPECT_EQ(layoutSummary(document),
              "P0(10): 0[] 4[0 1 2 3] | P1(10): 4[8 9 10 11] | P2(10): 4[12 13 14 15]");
}

TEST(DocumentTest, LooksUpPagesLinesAndTheLastBar) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{0, 0}, {4, 4}}}, {10, {{4, 2}}}});
    const std::vector<Page*> pages = document->pageArray();
    EXPECT_EQ(document->nextPageOf(pages[0]), pages[1]);
    EXPECT_EQ(document->nextPageOf(pages[1]), nullptr);
    EXPECT_EQ(document->previousPageOf(pages[0]), nullptr);
    EXPECT_EQ(document->previousPageOf(pages[1]), pages[0]);
    // A null page has no next page, so the lookup gives null rather than the first page.
    EXPECT_EQ(document->nextPageOf(nullptr), nullptr);
    EXPECT_EQ(document->lastPage(), pages[1]);
    EXPECT_EQ(document->lastLine(), pages[1]->lineArray().back());
    // The first page's leading line, which holds no bars, is the one the document returns as its
    // first dummy line.
    EXPECT_EQ(document->firstDummyLine()->partition(), 0u);
    EXPECT_EQ(document->maxBarNumber(), 5u);
}

// The clef, key and time in force in a bar; key 0 is no key signature.
using Mode = std::tuple<int, int, int>;
using Modes = std::vector<Mode>;

constexpr int kNoKey = 0;
// The defaults the NothingSet case expects: treble in the upper chain and bass in the lower chain,
// both 4/4 with no key.
constexpr Mode kTreble44{TOVSymbolClefG, kNoKey, TOVSymbolTime4_4};
constexpr Mode kBass44{TOVSymbolClefF, kNoKey, TOVSymbolTime4_4};

// The inherited clef, key and time of the bars, in order.
Modes modes(const Document* document, bool lower) {
    Modes out;
    for (const Page* page : document->pageArray()) {
        for (const Line* line : page->lineArray()) {
            // Lines without a lower line are skipped, so the lower list holds only the bars of
            // double lines, in page and line order.
            const Line* part = lower ? line->lower() : line;
            if (!part) {
                continue;
            }
            for (const Bar* bar : part->barArray()) {
                // These modes are the inherited values, which are only right after
                // updateClefKeyTimeStateForAllBars.
                out.emplace_back(bar->clefMode(), bar->keyMode(), bar->timeMode());
            }
        }
    }
    return out;
}

// One case of the parameterized chain test; its name also becomes the test's name through the
// lambda at the end of the instantiation.
struct InheritanceCase {
    const char* name;
    std::vector<PageSpec> layout;
    std::function<void(Document*)> set; // what the bars set of their own
    Modes upper;
    Modes lower;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const InheritanceCase& c, std::ostream* os) {
    *os << c.name;
}

// A fixture with no state of its own, existing only so TEST_P can take InheritanceCase values.
class InheritanceTest : public ::testing::TestWithParam<InheritanceCase> {};

TEST_P(InheritanceTest, RunsTwoChains) {
    const InheritanceCase& c = GetParam();
    auto context = makeSongContext();
    Document* document = makeLayout(*context, c.layout);
    // The bars' own settings must be in place before the update, or the inherited modes would not
    // include them.
    c.set(document);
    document->updateClefKeyTimeStateForAllBars();
    EXPECT_EQ(modes(document, false), c.upper);
    EXPECT_EQ(modes(document, true), c.lower);
}

// One page: a line with no bars, then two double lines of two bars each, which gives four upper
// bars and four lower bars.
const std::vector<PageSpec> kTwoDoubleLines = {{10, {{0, 0}, {2, 2, true}, {2, 2, true}}}};
// Six upper bars (two single, then two double lines across two pages) but only four lower bars,
// the first of them numbered 2.
const std::vector<PageSpec> kSingleThenDouble = {{10, {{0, 0}, {2, 2}, {2, 2, true}}}, {10, {{2, 2, true}}}};

INSTANTIATE_TEST_SUITE_P(
    Chains, InheritanceTest,
    ::testing::Values(InheritanceCase{"NothingSet", kTwoDoubleLines, [](Document*) {}, Modes(4, kTreble44),
                                      Modes(4, kBass44)},
                      InheritanceCase{"UpperSettingsStayInTheUpperChain",
                                      kTwoDoubleLines,
                                      [](Document* d) {
                                          // Bar 1 sets clef and key and bar 2 sets time, so bar 0
                                          // keeps the defaults while bars 2 and 3 carry all three
                                          // settings.
                                          findBar(d, 1)->setClefType(TOVSymbolClefF);
                                          findBar(d, 1)->setKeyType(TOVSymbolKeySharp2);
                                          findBar(d, 2)->setTimeType(TOVSymbolTime3_4);
                                      },
                                      {kTreble44,
                                       {TOVSymbolClefF, TOVSymbolKeySharp2, TOVSymbolTime4_4},
                                       {TOVSymbolClefF, TOVSymbolKeySharp2, TOVSymbolTime3_4},
                                       {TOVSymbolClefF, TOVSymbolKeySharp2, TOVSymbolTime3_4}},
                                      Modes(4, kBass44)},
                      InheritanceCase{
                          "LowerSettingsStayInTheLowerChain",
                          kTwoDoubleLines,
                          [](Document* d) {
                              // A treble clef set on the first lower bar reaches every lower bar,
                              // and the 6/8 only reaches lower bar 3.
                              findBar(d, 0, true)->setClefType(TOVSymbolClefG);
                              findBar(d, 3, true)->setTimeType(TOVSymbolTime6_8);
                          },
                          Modes(4, kTreble44),
                          {kTreble44, kTreble44, kTreble44, {TOVSymbolClefG, kNoKey, TOVSymbolTime6_8}}},
                      InheritanceCase{"ALowerLineStartingLaterTakesThePreviousLowerBar", kSingleThenDouble,
                                      [](Document* d) {
                                          // Upper bar 0's 3/8 reaches all six upper bars but no
                                          // lower bar, while the key set on lower bar 2, the first
                                          // lower bar, reaches all four lower bars.
                                          findBar(d, 0)->setTimeType(TOVSymbolTime3_8);
                                          findBar(d, 2, true)->setKeyType(TOVSymbolKeyFlat2);
                                      },
                                      Modes(6, {TOVSymbolClefG, kNoKey, TOVSymbolTime3_8}),
                                      Modes(4, {TOVSymbolClefF, TOVSymbolKeyFlat2, TOVSymbolTime4_4})},
                      InheritanceCase{"TimePassesAcrossLinesAndPagesUntilTheNextTime",
                                      kSingleThenDouble,
                                      [](Document* d) {
                                          // The 2/4 of bar 1 holds over bars 2 to 4 across a line
                                          // and a page break, until bar 5 sets common time.
                                          findBar(d, 1)->setTimeType(TOVSymbolTime2_4);
                                          findBar(d, 5)->setTimeType(TOVSymbolTimeCommon);
                                      },
                                      {kTreble44,
                                       {TOVSymbolClefG, kNoKey, TOVSymbolTime2_4},
                                       {TOVSymbolClefG, kNoKey, TOVSymbolTime2_4},
                                       {TOVSymbolClefG, kNoKey, TOVSymbolTime2_4},
                                       {TOVSymbolClefG, kNoKey, TOVSymbolTime2_4},
                                       {TOVSymbolClefG, kNoKey, TOVSymbolTimeCommon}},
                                      Modes(4, kBass44)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentTest, ABarAsksForTheInheritedClefAndTimeOnce) {
    TestSong song(true);
    Bar* bar = findBar(song.document, 9, true);
    // Before anything is computed, the inherited time reads 0.
    EXPECT_EQ(bar->inheritedTimeType(), 0);
    // Nothing computed yet: the first question has the document compute every bar.
    EXPECT_EQ(bar->timeMode(), TOVSymbolTime4_4);
    EXPECT_EQ(bar->clefMode(), TOVSymbolClefF);
    EXPECT_EQ(findBar(song.document, 9)->inheritedClefType(), TOVSymbolClefG);
    EXPECT_EQ(bar->keyMode(), 0);
    // In 4/4 a beat is 240, so the bar holds 4 × 240 = 960.
    EXPECT_EQ(bar->length1Beat(), 240u);
    EXPECT_EQ(bar->totalRhythmLength(), 960u);
}

TEST(DocumentTest, NormalizesWidthsOfEveryLineAndLowerLine) {
    TestSong song(true);
    findBar(song.document, 5)->justSetWidth(200);      // upper line 4..7 no longer adds up
    findBar(song.document, 9, true)->justSetWidth(10); // lower line 8..11 neither
    song.document->shouldNormalizeAllBarWidthInDocument();
    for (std::uint64_t n : {4, 5, 6, 7, 8, 9, 10, 11}) {
        EXPECT_EQ(findBar(song.document, n)->width(), 0.0) << n;
        EXPECT_EQ(findBar(song.document, n, true)->width(), 0.0) << n;
    }
    // Bars on lines that were not disturbed keep their width of 130.
    EXPECT_EQ(findBar(song.document, 0)->width(), 130.0);
    EXPECT_EQ(findBar(song.document, 12, true)->width(), 130.0);
}

TEST(DocumentTest, RenumbersPagesBehindANumber) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{0, 0}}}, {10, {}}, {10, {}}});
    // Raising by 3 from page 0 leaves P0 as it is and turns P1 and P2 into P4 and P5.
    document->incrementPageNumberOfPagesBehindWithLength(0, 3);
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] | P4(10): | P5(10):");
    document->decrementPageNumberOfPagesBehindWithLength(4, 2);
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] | P3(10): | P4(10):");
}

} // namespace
