/*
 * Tests Bar behaviour in built layouts: setters that write both bars of an upper/lower pair, beat
 * and bar lengths for each time code, and barlines drawn at bar edges. Also covers how far
 * repeat-previous-bar signs reach, which symbols a bar admits, and how moving or deleting bars
 * reshapes lines. Parameterised suites take table rows, and each PrintTo overload names a row so
 * gtest prints it readably. Layout tests build pages with makeLayout and compare layoutSummary
 * strings, where a line's lower row shows as +[...].
 */
#include "model/Bar.h"
#include "document/TOVDocumentDump.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/TOVSymbolTypes.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tovtest;

namespace {

// Builds a line spec for a line without lower bars; twin below builds one with them.
LineSpec single(int bars = 4) {
    return {4, bars, false};
}
LineSpec twin(int bars = 4) {
    return {4, bars, true};
}

// ---- Pair-aware setters
// -------------------------------------------------------------------------------------

struct PairCase {
    // Becomes the instance name through the name generator at the end of INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Setter and getter both pass through double, so one table covers double, int and uint64
    // properties.
    std::function<void(Bar*, double)> set;
    std::function<double(const Bar*)> get;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class PairAwareSetterTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairAwareSetterTest, WritesBothBarsOfAPairFromEitherSide) {
    const PairCase& c = GetParam();
    // Runs once through each bar of the pair, each time in a fresh song, so the first write cannot
    // hide the second.
    for (bool fromLower : {false, true}) {
        TestSong song(true);
        Bar* upper = findBar(song.document, 6);
        Bar* lower = findBar(song.document, 6, true);
        // The double-barline code is used as the value for every setter, width and height
        // included; it only needs to be a number both bars can be compared against.
        c.set(fromLower ? lower : upper, TOVBarlineDouble);
        EXPECT_EQ(c.get(upper), TOVBarlineDouble)
            << (fromLower ? "from the lower bar" : "from the upper bar");
        EXPECT_EQ(c.get(lower), TOVBarlineDouble)
            << (fromLower ? "from the lower bar" : "from the upper bar");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Setters, PairAwareSetterTest,
    ::testing::Values(PairCase{"Width", [](Bar* b, double v) { b->setWidth(v); },
                               [](const Bar* b) { return b->width(); }},
                      PairCase{"Height", [](Bar* b, double v) { b->setHeight(v); },
                               [](const Bar* b) { return b->height(); }},
                      PairCase{"BarLineType", [](Bar* b, double v) { b->setBarLineType(int(v)); },
                               [](const Bar* b) { return double(b->barLineType()); }},
                      PairCase{"Num", [](Bar* b, double v) { b->setNum(std::uint64_t(v)); },
                               [](const Bar* b) { return double(b->num()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarTest, AnEqualValueWritesNothing) {
    // In a double-row song the lower bar 2 already has width 130 and clef 0, so every write below
    // repeats the current value.
    TestSong song(true);
    Bar* lower = findBar(song.document, 2, true);
    int notices = 0;
    auto token = lower->addObserver("width", [&](const platform::Change&) { ++notices; });
    UndoEnabled recording(*song.context);
    platform::UndoManager& undo = song.context->undoManager();
    undo.beginUndoGrouping();
    lower->setWidth(130.0);
    findBar(song.document, 2)->setWidth(130.0);
    lower->setClefType(0);
    undo.endUndoGrouping();
    EXPECT_EQ(notices, 0);
    // No undo entry was registered for the equal writes, even with recording on inside the
    // grouping.
    EXPECT_FALSE(undo.canUndo());
    lower->removeObserver(token);
}

TEST(BarTest, ALowerBarWithoutPartnerWritesItself) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {twin(2)}}});
    Bar* lower = findBar(document, 1, true);
    // Renumbering only the upper bar leaves the lower bar 1 without a partner under its own
    // number.
    findBar(document, 1)->justSetNum(7); // the pair is broken: the lower bar finds no partner
    lower->setWidth(50);
    EXPECT_EQ(lower->width(), 50);
    // The renumbered bar keeps its width of 130, so the write stayed in the lower bar.
    EXPECT_EQ(findBar(document, 7)->width(), 130);
}

// ---- Time signatures
// ----------------------------------------------------------------------------------------

TEST(BarTest, BeatAndBarLengthFollowTheTimeInForce) {
    // Each row holds a time code and the expected beat and bar lengths in ticks.
    struct Row {
        int time;
        std::uint64_t beat;
        std::uint64_t bar;
    };
    // Quarter-note times have a 240 beat and eighth-note times a 120 beat, and the bar is count ×
    // beat, so 7/8 gives 7 × 120 = 840. Common time acts as 4/4. Codes just outside the range give
    // 0 for both.
    const Row rows[] = {
        {TOVSymbolTime1_4, 240, 240},   {TOVSymbolTime2_4, 240, 480},    {TOVSymbolTime3_4, 240, 720},
        {TOVSymbolTime4_4, 240, 960},   {TOVSymbolTime5_4, 240, 1200},   {TOVSymbolTime6_4, 240, 1440},
        {TOVSymbolTime7_4, 240, 1680},  {TOVSymbolTime3_8, 120, 360},    {TOVSymbolTime5_8, 120, 600},
        {TOVSymbolTime6_8, 120, 720},   {TOVSymbolTime7_8, 120, 840},    {TOVSymbolTime9_8, 120, 1080},
        {TOVSymbolTime12_8, 120, 1440}, {TOVSymbolTimeCommon, 240, 960}, {TOVSymbolTime1_4 - 1, 0, 0},
        {TOVSymbolTimeCommon + 1, 0, 0}};
    TestSong song;
    Bar* bar = findBar(song.document, 3);
    for (const Row& r : rows) {
        bar->setTimeType(r.time);
        EXPECT_EQ(bar->timeMode(), r.time);
        EXPECT_EQ(bar->length1Beat(), r.beat) << r.time;
        EXPECT_EQ(bar->totalRhythmLength(), r.bar) << r.time;
    }
}

// ---- Barlines at the edges
// ----------------------------------------------------------------------------------

TEST(BarTest, DrawsBarlinesAtItsEdges) {
    auto context = makeSongContext();
    // An empty first line, then bars 0–3 in a line with lower bars, then bars 4–5 in a single
    // line.
    Document* document = makeLayout(*context, {{10, {{0, 0}, twin(4), single(2)}}});
    findBar(document, 0)->line()->setFirstBarLineType(TOVBarlineRepeatBoth);
    findBar(document, 4)->line()->setFirstBarLineType(TOVBarlineTransparent);
    findBar(document, 0)->setBarLineType(TOVBarlineDotted);
    findBar(document, 1)->setBarLineType(TOVBarlineGreatDouble);
    findBar(document, 3)->setBarLineType(TOVBarlineDouble);
    findBar(document, 4)->setBarLineType(TOVBarlineRepeatForward);
    findBar(document, 2, true)
        ->justSetBarLineType(TOVBarlineRepeatBackward); // the lower bar's own value is not drawn

    struct Row {
        std::uint64_t num;
        bool lower;
        int left;
        int right;
    };
    // A bar's left edge is the previous bar's right barline, or its line's first barline for the
    // first bar in a line. For example, bar 4 starts its line and draws transparent, and bar 5
    // draws bar 4's repeat-forward. Lower bars draw their upper partner's values.
    const Row rows[] = {{0, false, TOVBarlineRepeatBoth, TOVBarlineDotted},
                        {1, false, TOVBarlineDotted, TOVBarlineGreatDouble},
                        {2, false, TOVBarlineGreatDouble, TOVBarlineSingle},
                        {2, true, TOVBarlineGreatDouble, TOVBarlineSingle},
                        {0, true, TOVBarlineRepeatBoth, TOVBarlineDotted},
                        {3, false, TOVBarlineSingle, TOVBarlineDouble},
                        {4, false, TOVBarlineTransparent, TOVBarlineRepeatForward},
                        {5, false, TOVBarlineRepeatForward, TOVBarlineSingle}};
    for (const Row& r : rows) {
        const Bar* bar = findBar(document, r.num, r.lower);
        EXPECT_EQ(bar->leftBarLineType(), r.left) << r.num << (r.lower ? " lower" : "");
        EXPECT_EQ(bar->rightBarLineType(), r.right) << r.num << (r.lower ? " lower" : "");
    }
    // A bar outside any line draws a single barline on its left.
    auto* loose = context->insertNewObject<Bar>("Bar");
    EXPECT_EQ(loose->leftBarLineType(), TOVBarlineSingle);
    EXPECT_EQ(loose->indexInLine(), Bar::NotFound);
    EXPECT_EQ(findBar(document, 5)->indexInLine(), 1u);
}

// ---- Repeat-previous-bar signs
// ------------------------------------------------------------------------------

struct RepeatModeCase {
    const char* name;
    // Bar number mapped to the sign type placed in that bar.
    std::map<std::uint64_t, int> signs;
    std::map<std::uint64_t, int> modes; // bar number -> expected mode
};

void PrintTo(const RepeatModeCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatPrevBarModeTest : public ::testing::TestWithParam<RepeatModeCase> {};

TEST_P(RepeatPrevBarModeTest, CoversTheBarsTheSignReaches) {
    const RepeatModeCase& c = GetParam();
    TestSong song;
    for (const auto& [num, type] : c.signs) {
        // Each sign goes into an empty frame; only the type matters here.
        findBar(song.document, num)->createNewSymbolWithTypeFrame(type, {});
    }
    for (const auto& [num, mode] : c.modes) {
        EXPECT_EQ(findBar(song.document, num)->repeatPrevBarMode(), mode) << "bar " << num;
    }
}

// A one-bar sign covers its own bar, a two-bar sign also covers the next bar, and a four-bar sign
// covers the three bars after it. When two signs overlap, the later sign decides from its own bar
// onward.
INSTANTIATE_TEST_SUITE_P(
    Signs, RepeatPrevBarModeTest,
    ::testing::Values(
        RepeatModeCase{"None", {}, {{0, 0}, {5, 0}}},
        RepeatModeCase{
            "OneBar", {{1, TOVSymbolRepeatPrevBar1}}, {{1, TOVSymbolRepeatPrevBar1}, {2, 0}, {3, 0}}},
        RepeatModeCase{"TwoBarsReachTheNextBarOnly",
                       {{1, TOVSymbolRepeatPrevBar2}},
                       {{0, 0}, {1, TOVSymbolRepeatPrevBar2}, {2, TOVSymbolRepeatPrevBar2}, {3, 0}}},
        RepeatModeCase{"FourBarsReachThreeBarsAcrossLines",
                       {{3, TOVSymbolRepeatPrevBar4}},
                       {{3, TOVSymbolRepeatPrevBar4},
                        {4, TOVSymbolRepeatPrevBar4},
                        {5, TOVSymbolRepeatPrevBar4},
                        {6, TOVSymbolRepeatPrevBar4},
                        {7, 0}}},
        RepeatModeCase{"TheNearestSignDecides",
                       {{2, TOVSymbolRepeatPrevBar4}, {3, TOVSymbolRepeatPrevBar1}},
                       {{3, TOVSymbolRepeatPrevBar1}, {4, 0}, {5, 0}}},
        RepeatModeCase{
            "TwoBarsAcrossLines", {{7, TOVSymbolRepeatPrevBar2}}, {{8, TOVSymbolRepeatPrevBar2}, {9, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Symbol admission
// ---------------------------------------------------------------------------------------

struct AdmissionCase {
    const char* name;
    std::uint64_t bar;
    // Runs on the fresh song before the query, to place whatever the case needs.
    std::function<void(platform::ManagedObjectContext&, Document*)> setUp;
    int type;
    bool admitted;
};

void PrintTo(const AdmissionCase& c, std::ostream* os) {
    *os << c.name;
}

class CanInsertSymbolTest : public ::testing::TestWithParam<AdmissionCase> {};

TEST_P(CanInsertSymbolTest, Admits) {
    const AdmissionCase& c = GetParam();
    TestSong song;
    // Setup has to come first, since admission depends on the bar's neighbours and contents.
    c.setUp(*song.context, song.document);
    EXPECT_EQ(findBar(song.document, c.bar)->canInsertSymbol(c.type), c.admitted);
}

auto nothing = [](platform::ManagedObjectContext&, Document*) {};
// Puts a long rest in bar 5, the bar most of the long-rest cases query.
auto longRestIn5 = [](platform::ManagedObjectContext&, Document* d) { findBar(d, 5)->setLongRest(4); };
// Returns a setup that places a sign of the given type in the given bar.
auto signIn = [](std::uint64_t num, int type) {
    return [num, type](platform::ManagedObjectContext&, Document* d) {
        findBar(d, num)->createNewSymbolWithTypeFrame(type, {});
    };
};

// In this song a four-bar repeat fits at 32 but not at 33, and a two-bar repeat fits at 34 but not
// at 35, since the sign needs all the bars it covers. A covered bar blocks new repeat signs. A
// long rest needs a bar free of notes, chords, dynamics and other long rests, though a rehearsal
// mark may stay. In a bar with a long rest, dynamics, articulation and tempo marks are refused,
// while speed and unknown codes are admitted.
INSTANTIATE_TEST_SUITE_P(
    Codes, CanInsertSymbolTest,
    ::testing::Values(
        AdmissionCase{"FourBarRepeatNeedsThreeFollowingBars", 33, nothing, TOVSymbolRepeatPrevBar4, false},
        AdmissionCase{"FourBarRepeatWithThreeFollowingBars", 32, nothing, TOVSymbolRepeatPrevBar4, true},
        AdmissionCase{"FourBarRepeatOverACoveredBar", 0, signIn(3, TOVSymbolRepeatPrevBar1),
                      TOVSymbolRepeatPrevBar4, false},
        AdmissionCase{"TwoBarRepeatInTheLastBar", 35, nothing, TOVSymbolRepeatPrevBar2, false},
        AdmissionCase{"TwoBarRepeatBeforeTheLastBar", 34, nothing, TOVSymbolRepeatPrevBar2, true},
        AdmissionCase{"TwoBarRepeatBeforeACoveredBar", 5, signIn(6, TOVSymbolRepeatPrevBar1),
                      TOVSymbolRepeatPrevBar2, false},
        AdmissionCase{"OneBarRepeatInACoveredBar", 6, signIn(4, TOVSymbolRepeatPrevBar4),
                      TOVSymbolRepeatPrevBar1, false},
        AdmissionCase{"OneBarRepeatInAFreeBar", 6, signIn(2, TOVSymbolRepeatPrevBar4),
                      TOVSymbolRepeatPrevBar1, true},
        AdmissionCase{"LongRestInAnEmptyBar", 5, nothing, TOVSymbolLongRest, true},
        AdmissionCase{"LongRestWithANote", 5,
                      [](platform::ManagedObjectContext& ctx, Document* d) {
                          // Attaches a bare note to bar 5 with no timing or pitch; only its
                          // presence matters.
                          ctx.insertNewObject<Note>("Note")->setBar(findBar(d, 5));
                      },
                      TOVSymbolLongRest, false},
        AdmissionCase{"LongRestWithAChord", 5,
                      [](platform::ManagedObjectContext& ctx, Document* d) {
                          ctx.insertNewObject<Chord>("Chord")->setBar(findBar(d, 5));
                      },
                      TOVSymbolLongRest, false},
        AdmissionCase{"LongRestWithADynamicsMark", 5, signIn(5, TOVSymbolDynamicsMF), TOVSymbolLongRest,
                      false},
        AdmissionCase{"LongRestWithARehearsalMark", 5, signIn(5, TOVSymbolMarkIntro), TOVSymbolLongRest,
                      true},
        AdmissionCase{"LongRestOverALongRest", 5, longRestIn5, TOVSymbolLongRest, false},
        AdmissionCase{"DynamicsInABarWithALongRest", 5, longRestIn5, TOVSymbolDynamicsFFF, false},
        AdmissionCase{"DynamicsInABarWithoutALongRest", 4, longRestIn5, TOVSymbolDynamicsFFF, true},
        AdmissionCase{"ArticulationInABarWithALongRest", 5, longRestIn5, TOVSymbolFermata, false},
        AdmissionCase{"TempoMarkInABarWithALongRest", 5, longRestIn5, TOVSymbolRit, false},
        AdmissionCase{"SpeedInABarWithALongRest", 5, longRestIn5, TOVSymbolTempoSpeed, true},
        AdmissionCase{"UnknownCode", 5, longRestIn5, 0x1234, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarTest, ListsItsGroupOneSymbols) {
    TestSong song;
    Bar* bar = findBar(song.document, 1);
    Symbol* dynamics = bar->createNewSymbolWithTypeFrame(TOVSymbolDynamicsF, {});
    bar->createNewSymbolWithTypeFrame(TOVSymbolMarkIntro, {});
    bar->createNewSymbolWithTypeFrame(TOVSymbolTempoSpeed, {});
    Symbol* octave = bar->createNewSymbolWithTypeFrame(TOVSymbolOctave8vaBassa, {});
    // Only the dynamics and octave signs are listed, in creation order; the rehearsal mark and
    // speed sign are left out.
    EXPECT_EQ(bar->symbolsOfGroupSpecific(), (std::vector<Symbol*>{dynamics, octave}));
}

// ---- Moving and deleting bars
// -------------------------------------------------------------------------------

TEST(BarTest, MovingTheOnlyBarOutOfALineRemovesTheLine) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {single(4), single(1)}}});
    // Bar 4 was the only bar of the second line, so moving it away removes that line.
    findBar(document, 4)->setLine(findBar(document, 0)->line());
    EXPECT_EQ(layoutSummary(document), "P0(10): 4[0 1 2 3 4]");
}

TEST(BarTest, MovingABarWithAPartnerIntoASingleLineMakesItDouble) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {single(2), twin(2)}}});
    // Moving bar 2 with its lower partner into the single line turns that line into a double line.
    findBar(document, 2)->setLine(findBar(document, 0)->line());
    // The moved pair keeps its twin and the bars already there get empty twins.
    EXPECT_EQ(layoutSummary(document), "P0(10): 4[0 1 2]+[0 1 2] 4[3]+[3]");
}

TEST(BarTest, MovingABarWithoutPartnerIntoADoubleLineGivesItAnEmptyTwin) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {twin(2), single(2)}}});
    Bar* bar = findBar(document, 2);
    bar->setBarLineType(TOVBarlineGreatDouble);
    bar->setWidth(99);
    // The width and barline set above let the check confirm the new twin copied them.
    bar->setLine(findBar(document, 0)->line());
    EXPECT_EQ(layoutSummary(document), "P0(10): 4[0 1 2]+[0 1 2] 4[3]");
    const Bar* twin = findBar(document, 2, true);
    EXPECT_EQ(twin->barLineType(), TOVBarlineGreatDouble);
    EXPECT_EQ(twin->width(), 99);
}

TEST(BarTest, MovingALowerBarIntoALowerLineMovesThePair) {
    auto context = makeSongContext();
    Document* document = makeLayout(*context, {{10, {twin(2), twin(2)}}});
    // Moving the lower bar carries its upper partner along, as the summary shows.
    findBar(document, 2, true)->setLine(findBar(document, 0, true)->line());
    EXPECT_EQ(layoutSummary(document), "P0(10): 4[0 1 2]+[0 1 2] 4[3]+[3]");
}

TEST(BarTest, DeletingTheOnlyBarOfALineRemovesTheLineExceptWhileUndoing) {
    auto context = makeSongContext();
    // Lays out an empty line, a line of four bars and a second empty line.
    Document* document = makeLayout(*context, {{10, {{0, 0}, single(4), {4, 0, false}}}});
    Line* empty = document->pageArray().front()->lineArray()[1];
    ASSERT_TRUE(empty->bars().empty());
    {
        UndoEnabled recording(*context);
        platform::UndoManager& undo = context->undoManager();
        undo.beginUndoGrouping();
        // Undo and redo of creating a bar are recorded in one grouping.
        empty->createNewBarWithNumberWidthBarlineType(4, 0, TOVBarlineSingle);
        undo.endUndoGrouping();
        EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0 1 2 3] 4[4]");
        undo.undo(); // takes the bar out again and leaves its line as it was
        EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[] 4[0 1 2 3]");
        undo.redo();
        EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0 1 2 3] 4[4]");
    }
    // A deletion made while undoing leaves the line: undo restores lines itself.
    {
        UndoEnabled recording(*context);
        platform::UndoManager& undo = context->undoManager();
        Bar* bar = findBar(document, 4);
        undo.beginUndoGrouping();
        // Registers the deletion as the undo action, so the bar is deleted while the manager is
        // undoing.
        undo.registerUndo([&] { context->deleteObject(bar); });
        undo.endUndoGrouping();
        undo.undo();
        EXPECT_TRUE(bar->isDeleted());
        EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[] 4[0 1 2 3]");
        undo.redo();
        EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0 1 2 3] 4[4]");
    }
    // Outside undo, deleting bar 4, the only bar of its line, removes that line once pending
    // changes are processed.
    context->deleteObject(findBar(document, 4));
    context->processPendingChanges();
    EXPECT_EQ(layoutSummary(document), "P0(10): 0[] 4[0 1 2 3]");
}

} // namespace
