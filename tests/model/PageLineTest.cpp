/*
 * Tests page and line layout. makeLayout builds pages from a slot count and line specs (partition,
 * bar count, whether the line is double), one operation runs, and layoutSummary's text is
 * compared. In that text, P0(10) is page 0 with 10 slots, 4[0 1] a line of partition 4 holding
 * bars 0 and 1, and +[...] the bars of its lower line. Other tests cover mirrored settings on
 * double lines, resetting bar widths, neighbour lookups, lower lines, removing bars, pages kept
 * for tools, and the sorted bar order under undo.
 */
#include "document/TOVDocumentDump.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tovtest;
using namespace TOVDocumentDump;

namespace {

// Gives the line holding bar num on its upper part, through findBar.
Line* lineOfBar(Document* document, std::uint64_t num) {
    return findBar(document, num)->line();
}

// layout describes each page, operation is the change to test, and expected is the layoutSummary
// text it must produce.
struct LayoutCase {
    const char* name;
    std::vector<PageSpec> layout;
    std::function<void(Document*)> operation;
    const char* expected;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutOperationTest : public ::testing::TestWithParam<LayoutCase> {};

// Runs one case, then checks the rules every layout must keep: no line holding bars has partition
// 0, and a lower line matches its upper line bar for bar, each upper bar having a twin.
TEST_P(LayoutOperationTest, GivesTheExpectedLayout) {
    const LayoutCase& c = GetParam();
    auto context = makeSongContext();
    Document* document = makeLayout(*context, c.layout);
    c.operation(document);
    EXPECT_EQ(layoutSummary(document), c.expected);
    // Whatever the operation, no line that holds bars is left with partition 0, and every lower line holds
    // a twin of each bar of its upper line.
    for (const Page* page : document->pageArray()) {
        for (const Line* line : page->lineArray()) {
            if (!line->bars().empty()) {
                EXPECT_NE(line->partition(), 0u) << layoutSummary(document);
            }
            if (const Line* lower = line->lower()) {
                EXPECT_EQ(lower->bars().size(), line->bars().size()) << layoutSummary(document);
                for (const Bar* bar : line->bars()) {
                    EXPECT_NE(bar->alternativeBarInDoubleLine(), nullptr) << bar->num();
                }
            }
        }
    }
}

// Runs adjustLines on the first page only; later pages change only as that call moves lines.
auto adjustLinesOfFirstPage = [](Document* d) { d->pageArray().front()->adjustLines(); };

// A single line of partition 4. The bar count defaults to 4 and may leave the line short or
// over-full.
LineSpec single(int bars = 4) {
    return {4, bars, false};
}
// The same as single but double, so the line gets a lower line with a twin for each bar.
LineSpec twin(int bars = 4) {
    return {4, bars, true};
}

// A double line takes two slots and a single one takes one. Four doubles and three singles make 8
// + 3 = 11 > 10 slots, so the last single moves to a new page, while 10 fits. Nine singles and a
// double need 11, and the double moves whole. Spare slots pull lines back from the next page, and
// a page emptied that way is removed. A double needing 2 slots stays behind when 1 is free.
INSTANTIATE_TEST_SUITE_P(
    AdjustLines, LayoutOperationTest,
    ::testing::Values(
        LayoutCase{"ElevenSlotsMoveTheLastSingleLine",
                   {{10, {twin(1), twin(1), twin(1), twin(1), single(1), single(1), single(1)}}},
                   adjustLinesOfFirstPage,
                   "P0(10): 4[0]+[0] 4[1]+[1] 4[2]+[2] 4[3]+[3] 4[4] 4[5] | P1(10): 4[6]"},
        LayoutCase{"TenSlotsStay",
                   {{10, {twin(1), twin(1), twin(1), twin(1), single(1), single(1)}}},
                   adjustLinesOfFirstPage,
                   "P0(10): 4[0]+[0] 4[1]+[1] 4[2]+[2] 4[3]+[3] 4[4] 4[5]"},
        LayoutCase{"ADoubleLineNeverSplitsAcrossPages",
                   {{10,
                     {single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1),
                      single(1), twin(1)}}},
                   adjustLinesOfFirstPage,
                   "P0(10): 4[0] 4[1] 4[2] 4[3] 4[4] 4[5] 4[6] 4[7] 4[8] | P1(10): 4[9]+[9]"},
        LayoutCase{"FewerSlotsMoveLinesToANewPage",
                   {{10,
                     {single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1),
                      single(1), single(1)}}},
                   [](Document* d) { d->pageArray().front()->setAPage(8); },
                   "P0(8): 4[0] 4[1] 4[2] 4[3] 4[4] 4[5] 4[6] 4[7] | P1(10): 4[8] 4[9]"},
        LayoutCase{
            "FreeSlotsPullLinesBack",
            {{10, {single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1)}},
             {10, {single(1), single(1), single(1)}}},
            adjustLinesOfFirstPage,
            "P0(10): 4[0] 4[1] 4[2] 4[3] 4[4] 4[5] 4[6] 4[7] 4[8] 4[9] | P1(10): 4[10]"},
        LayoutCase{
            "APageLeftEmptyIsRemovedAndTheNextMovesUp",
            {{10, {single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1)}},
             {10, {single(1)}},
             {10, {single(1), single(1)}}},
            adjustLinesOfFirstPage,
            "P0(10): 4[0] 4[1] 4[2] 4[3] 4[4] 4[5] 4[6] 4[7] 4[8] 4[9] | P1(10): 4[10]"},
        LayoutCase{"ADoubleLineThatDoesNotFitStaysBehind",
                   {{10,
                     {single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1),
                      single(1)}},
                    {10, {twin(1), single(1)}}},
                   adjustLinesOfFirstPage,
                   "P0(10): 4[0] 4[1] 4[2] 4[3] 4[4] 4[5] 4[6] 4[7] 4[8] | P1(10): 4[9]+[9] 4[10]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs adjustBars on the line that holds bar 0.
auto adjustBarsOfLineWithBar0 = [](Document* d) { lineOfBar(d, 0)->adjustBars(); };

// A line holding more bars than its partition keeps that many and passes the rest on. With 7 bars
// the surplus becomes 3[4 5 6] before the next line, or 4[4 5 6] at the end, and 13 bars cut into
// lines of 4, 4, 4 and 1. A short line pulls bars forward, and the giving line's partition falls
// by the bars given (4 − 2 = 2). Pulled bars may come from several lines or the next page, and
// emptied lines go. A partition of 1 that gives 2 bars stays at 1 rather than wrapping.
INSTANTIATE_TEST_SUITE_P(
    AdjustBars, LayoutOperationTest,
    ::testing::Values(LayoutCase{"SurplusBeforeAnotherLineMakesAShortLine",
                                 {{10, {{0, 0}, single(7), single(4)}}},
                                 [](Document* d) { lineOfBar(d, 0)->adjustBars(); },
                                 "P0(10): 0[] 4[0 1 2 3] 3[4 5 6] 4[7 8 9 10]"},
                      LayoutCase{"SurplusOfTheLastLineMakesAFullLine",
                                 {{10, {{0, 0}, single(7)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 0[] 4[0 1 2 3] 4[4 5 6]"},
                      LayoutCase{"ALongSurplusIsCutIntoLinesOfFour",
                                 {{10, {{0, 0}, single(13)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 0[] 4[0 1 2 3] 4[4 5 6 7] 4[8 9 10 11] 4[12]"},
                      LayoutCase{"MissingBarsAreTakenFromTheNextLine",
                                 {{10, {single(2), single(4)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3] 2[4 5]"},
                      LayoutCase{"ANextLineLeftEmptyIsRemoved",
                                 {{10, {single(2), {2, 2, false}, single(4)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3] 4[4 5 6 7]"},
                      LayoutCase{"MissingBarsComeFromSeveralLines",
                                 {{10, {{4, 1, false}, {1, 1, false}, {1, 1, false}, single(4)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3] 3[4 5 6]"},
                      LayoutCase{"MissingBarsComeFromTheNextPage",
                                 {{10, {single(4), single(2)}}, {10, {single(4)}}},
                                 [](Document* d) { lineOfBar(d, 4)->adjustBars(); },
                                 "P0(10): 4[0 1 2 3] 4[4 5 6 7] | P1(10): 2[8 9]"},
                      LayoutCase{"ADoubleLineGivesItsBarsEmptyTwinsWhenPullingFromASingleLine",
                                 {{10, {twin(2), single(4)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3]+[0 1 2 3] 2[4 5]"},
                      LayoutCase{"ASingleLinePullingFromADoubleLineBecomesDoubleWithATwinForEveryBar",
                                 {{10, {single(2), twin(4)}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3]+[0 1 2 3] 2[4 5]+[4 5]"},
                      LayoutCase{"AShortPartitionNeverWrapsBelowZero",
                                 {{10, {single(2), {1, 3, false}}}},
                                 adjustBarsOfLineWithBar0,
                                 "P0(10): 4[0 1 2 3] 1[4]"},
                      LayoutCase{"PartitionZeroMovesTheBarsToALineOfTheirOwn",
                                 {{10, {single(4), single(4)}}},
                                 [](Document* d) { lineOfBar(d, 0)->setPartition(0); },
                                 "P0(10): 4[0 1 2 3] 4[4 5 6 7]"},
                      LayoutCase{"MovingMoreBarsThanALineHoldsMovesAllAndRemovesIt",
                                 {{10, {single(2), single(2), single(4)}}},
                                 [](Document* d) {
                                     // Asks for 10 bars from a line holding 2: both move, and the
                                     // emptied line is removed.
                                     lineOfBar(d, 2)->moveFirstBarsToPreviousLine(lineOfBar(d, 0), 10);
                                 },
                                 "P0(10): 4[0 1 2 3] 4[4 5 6 7]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageLineTest, APartitionSetOnALowerLineChangesBothParts) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {twin(4), twin(4)}}});
    Line* lower = findBar(document, 0, true)->line();
    lower->setPartition(3);
    EXPECT_EQ(lower->upper()->partition(), 3u);
    EXPECT_EQ(lower->partition(), 3u);
    EXPECT_EQ(layoutSummary(document), "P0(10): 3[0 1 2]+[0 1 2] 1[3]+[3] 4[4 5 6 7]+[4 5 6 7]");

    // The first barline type is also mirrored on both parts, which stay on one page.
    lower->setFirstBarLineType(TOVBarlineDotted);
    EXPECT_EQ(lower->upper()->firstBarLineType(), TOVBarlineDotted);
    EXPECT_EQ(lower->firstBarLineType(), TOVBarlineDotted);
    EXPECT_EQ(lower->page(), lower->upper()->page());
}

struct WidthCase {
    const char* name;
    // partition is the line's partition.
    std::uint64_t partition;
    // widths holds one width per bar, applied to each bar and its twin.
    std::vector<double> widths;
    // reset tells whether every width is expected back at 0 after the check.
    bool reset;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class WidthCheckTest : public ::testing::TestWithParam<WidthCase> {};

// The twin widths are set along with the upper ones, so the check's reset must be seen on both
// parts.
TEST_P(WidthCheckTest, ResetsWidthsOutsideTheTolerance) {
    const WidthCase& c = GetParam();
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{c.partition, int(c.widths.size()), true}}}});
    Line* line = findBar(document, 0)->line();
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
        findBar(document, i)->justSetWidth(c.widths[i]);
        findBar(document, i, true)->justSetWidth(c.widths[i]);
    }
    line->shouldNormalizeAllBarWidthInLine();
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
        const double expected = c.reset ? 0.0 : c.widths[i];
        EXPECT_EQ(findBar(document, i)->width(), expected) << i;
        EXPECT_EQ(findBar(document, i, true)->width(), expected) << i; // the twin follows
    }
}

// Four bars of 130 add up to 520. Totals of 521 and 522 keep the widths and 523 resets them. Three
// bars at 390 stay and at 395 reset, and partition 3 with two bars of 172.25 (344.5) stays. All
// zeros stay, but one zero among set widths resets the rest. With partition 0, two bars of 260
// stay and two of 130 reset.
INSTANTIATE_TEST_SUITE_P(
    Widths, WidthCheckTest,
    ::testing::Values(WidthCase{"FullLineWithinTolerance", 4, {130, 130, 130, 131}, false},
                      WidthCase{"FullLineAtTheTolerance", 4, {130, 130, 130, 132}, false},
                      WidthCase{"FullLineBeyondTolerance", 4, {130, 130, 130, 133}, true},
                      WidthCase{"ShortLineAddsUpToItsShare", 4, {130, 130, 130}, false},
                      WidthCase{"ShortLineBeyondItsShare", 4, {130, 130, 135}, true},
                      WidthCase{"TruncatedExpectedTotal", 3, {172.25, 172.25}, false},
                      WidthCase{"DefaultSharesStay", 4, {0, 0, 0, 0}, false},
                      WidthCase{"OneBarWithoutWidthResetsTheOthers", 4, {130, 130, 130, 0}, true},
                      WidthCase{"PartitionZeroWithBarsCountsTheBars", 0, {260, 260}, false},
                      WidthCase{"PartitionZeroWithBarsBeyondTolerance", 0, {130, 130}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Page 0 holds a header line without bars, a single line a (bars 0 and 1) and a double line b (2
// and 3). Page 1 holds a double line c (4 and 5) and a single line d (6 and 7).
TEST(PageLineTest, FindsNeighbouringLinesAcrossPages) {
    auto context = makeSongContext();
    Document* document =
        makeLayout(*context, {{10, {{0, 0}, single(2), twin(2)}}, {10, {twin(2), single(2)}}});
    Line* header = document->firstDummyLine();
    Line* a = lineOfBar(document, 0);
    Line* b = lineOfBar(document, 2);
    Line* c = lineOfBar(document, 4);
    Line* d = lineOfBar(document, 6);
    EXPECT_EQ(header->nextLine(), nullptr); // a line without bars has no neighbours
    EXPECT_EQ(a->previousLine(), header);
    EXPECT_EQ(a->nextLine(), b);
    EXPECT_EQ(b->nextLine(), c); // across the page
    EXPECT_EQ(c->previousLine(), b);
    EXPECT_EQ(d->nextLine(), nullptr);
    // Lower lines link only to lower lines. c's lower has no next line because d is single.
    EXPECT_EQ(b->lower()->nextLine(), c->lower());
    EXPECT_EQ(c->lower()->nextLine(), nullptr); // the next line is single
    EXPECT_EQ(c->lower()->previousLine(), b->lower());
    // Bar links cross lines and pages: bar 3 on page 0 leads to bar 4 on page 1.
    EXPECT_EQ(findBar(document, 3)->nextBar(), findBar(document, 4));
    EXPECT_EQ(findBar(document, 4)->previousBar(), findBar(document, 3));
    EXPECT_EQ(findBar(document, 5, true)->nextBar(), nullptr);
    EXPECT_EQ(findBar(document, 0)->previousBar(), nullptr);
    EXPECT_EQ(findBar(document, 7)->nextBar(), nullptr);
}

// A header, one single and one double line fill 1 + 1 + 2 = 4 slots of the page.
TEST(PageLineTest, CountsSlotsAndMakesLowerLines) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{0, 0}, single(2), twin(2)}}});
    Page* page = document->pageArray().front();
    EXPECT_EQ(page->totalNumberOfLines(), 4u);

    Line* line = lineOfBar(document, 0);
    // Adding a lower line to the single line raises the count to 5. The argument true fills the
    // lower line with empty twin bars.
    Line* lower = line->createLowerLineWithCreateEmptyBars(true);
    EXPECT_EQ(line->lower(), lower);
    EXPECT_EQ(lower->upper(), line);
    EXPECT_EQ(line->altarnativePart(), lower);
    EXPECT_EQ(lower->altarnativePart(), line);
    EXPECT_TRUE(lower->isLowerOfDoublePart());
    EXPECT_EQ(page->totalNumberOfLines(), 5u);
    // Asking again gives the same lower line rather than leaving one behind.
    EXPECT_EQ(line->createLowerLineWithCreateEmptyBars(false), lower);
    // Bars: 2 single, 2 in the double line plus 2 twins, and 2 new empty twins, 8 in all. Lines:
    // the header, two upper and two lower, 5 in all.
    EXPECT_EQ(countObjects(*context), "Bar=8 Document=1 Line=5 Page=1 Song=1");

    // Removing the lower line deletes it and its twins and unlinks it from its upper line.
    line->removeLowerLine();
    EXPECT_TRUE(lower->isDeleted());
    EXPECT_EQ(line->lower(), nullptr);
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0 1] 4[2 3]+[2 3]");
}

// Removing bar 1 also removes its twin, so the lower line keeps only [0]. Bar 3 is the last bar of
// page 1's only line, so removing it also removes the line and then the page.
TEST(PageLineTest, RemovingABarTakesItsTwinAndEmptiedLines) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{0, 0}, twin(2), twin(1)}}, {10, {single(1)}}});
    Line* line = lineOfBar(document, 0);
    line->removeBar(findBar(document, 1));
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0]+[0] 4[2]+[2] | P1(10): 4[3]");
    Line* last = lineOfBar(document, 3);
    last->removeBar(findBar(document, 3));
    // The line and then the page went with their last bar.
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0]+[0] 4[2]+[2]");
    // 4 bars remain, 0 and 2 and their twins, in 5 lines: the header and two double lines.
    EXPECT_EQ(countObjects(*context), "Bar=4 Document=1 Line=5 Page=1 Song=1");
}

// A line's bars in number order are kept between questions: the order must follow a bar whose number
// changes though no link does, and the undo and redo of that change.
// A free text or drawing tool stands in the column of the pages, and only a page shows and prints it: a page
// left without lines stays while one stands on it, whichever change empties it; without one it goes.
TEST(PageLineTest, APageHoldingAToolStaysWhenItsLinesGo) {
    // Each case empties page 1 a different way. Tool 0 means no tool is placed, so the page must
    // go; with either tool type it must stay.
    struct Case {
        const char* name;
        std::function<void(Document*)> emptyTheSecondPage;
    };
    const Case cases[] = {
        {"more lines on the page before", [](Document* d) { d->pageArray().front()->setAPage(10); }},
        {"its line deleted",
         [](Document* d) {
             Page* page = d->pageArray()[1];
             page->removeLine(page->lineArray().front());
         }},
        {"its bars cut", [](Document* d) { d->deleteBarsFromTo(findBar(d, 8), findBar(d, 8)); }},
    };
    for (const Case& c : cases) {
        for (const int tool : {0, TOVToolFreeText, TOVToolArrow}) {
            SCOPED_TRACE(std::string(c.name) + ", tool " + std::to_string(tool));
            auto context = makeSongContext();
            // Page 0 has 8 slots filled by 8 single lines, and page 1 holds one line with bar 8.
            // Raising page 0 to 10 slots pulls that line back and leaves page 1 empty.
            Document* d = makeLayout(*context, {{8,
                                                 {single(1), single(1), single(1), single(1), single(1),
                                                  single(1), single(1), single(1)}},
                                                {10, {single(1)}}});
            if (tool != 0) {
                // Below the second page's line.
                d->createNewSymbolToolsWithTypeFrame(tool, {100, Page::kPitch + 600, 40, 20});
                context->processPendingChanges();
            }
            c.emptyTheSecondPage(d);
            context->processPendingChanges();
            // With a tool, page 1 stays, numbered 1, and reports the tool; without one, only page
            // 0 is left.
            EXPECT_EQ(d->pageArray().size(), tool != 0 ? 2u : 1u) << layoutSummary(d);
            EXPECT_EQ(d->holdsToolOnPageNumber(1), tool != 0);
            EXPECT_EQ(d->pageArray().back()->num(), tool != 0 ? 1u : 0u);
        }
    }
}

// Three bars numbered 0 to 2. Setting bar 0's number to 7 changes no link, but the sorted order
// must move it to the end, undo must bring it back, and redo must move it again.
TEST(PageLineTest, TheBarsInNumberOrderFollowANumberChangeAndItsUndo) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {{0, 0}, single(3)}}});
    Line* line = lineOfBar(document, 0);
    Bar* first = findBar(document, 0);
    Bar* second = findBar(document, 1);
    Bar* third = findBar(document, 2);
    // Lists the bar numbers in sorted order; printed only when a check fails.
    const auto order = [line] {
        std::vector<std::uint64_t> nums;
        for (const Bar* bar : line->sortedBars()) {
            nums.push_back(bar->num());
        }
        return nums;
    };
    ASSERT_EQ(line->sortedBars(), (std::vector<Bar*>{first, second, third}));
    // Before any change, the kept sorted order matches the line's own bar order.
    EXPECT_EQ(line->barArray(), line->sortedBars());

    UndoEnabled recording(*context);
    platform::UndoManager& undo = context->undoManager();
    undo.beginUndoGrouping();
    first->setNum(7);
    undo.endUndoGrouping();
    EXPECT_EQ(line->sortedBars(), (std::vector<Bar*>{second, third, first}))
        << ::testing::PrintToString(order());
    undo.undo();
    EXPECT_EQ(line->sortedBars(), (std::vector<Bar*>{first, second, third}))
        << ::testing::PrintToString(order());
    undo.redo();
    EXPECT_EQ(line->sortedBars(), (std::vector<Bar*>{second, third, first}))
        << ::testing::PrintToString(order());
}

} // namespace
