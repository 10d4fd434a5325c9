// The geometry of a note view: the stem, flag and beam-level tables, stems fitted to a beam, full and
// partial beams, tuplet digits and brackets, and the frame around it all.

#include "LayoutFixture.h"

#include "glyphs/TOVObjectViewFactory.h"
#include "model/TOVStaffMetrics.h"
#include "notation/TOVNotePreview.h"
#include "platform/graphics/RecordingGraphicsContext.h"

#include <cmath>

using namespace notationtest;
using platform::BezierPath;
using platform::Point;
using platform::Rect;
using Stem = TOVNoteViewLayout::BeamStem;

namespace {

// Tolerance for values computed from a few additions; corner checks use the looser 1e-6.
constexpr double kEps = 1e-9;

// Compares each of the four corners in x and y, and names the corner in any failure message.
void expectQuad(const Quad& actual, const Quad& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << " corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << " corner " << i;
    }
}

// ---- Tables
// ------------------------------------------------------------------------------------------------

TEST(NoteViewLayoutTables, BeamLevelsByLength) {
    struct Case {
        std::uint64_t length;
        bool tuplet;
        unsigned levels;
    };
    // Outside a tuplet: 30 has three levels, 60 and 90 have two, 120 to 210 have one, and 240 and
    // longer have none. In a tuplet, 40, 80 and 160 take the levels of 60, 120 and 240, while 60
    // and 120 get 0.
    const Case cases[] = {
        {30, false, 3},  {60, false, 2},  {90, false, 2},  {120, false, 1}, {180, false, 1},
        {210, false, 1}, {240, false, 0}, {480, false, 0}, {40, true, 2},   {80, true, 1},
        {160, true, 0},  {60, true, 0},   {120, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOVNoteViewLayout::numberOfFlagsFromLength(c.length, c.tuplet), c.levels)
            << c.length << (c.tuplet ? " in a tuplet" : "");
    }
}

// ---- Beams of a run, on fixed stem ends
// ------------------------------------------------------------------------------------------

constexpr double kHalfLeft = 5.5;
// Stub lengths for createBeamPath. A right-pointing stub is kHalfLeft (5.5) long and a
// left-pointing one is kHalfRight (5.0) long, as the quads below show.
constexpr double kHalfRight = 5.0;

// Stems at x 10, 30 and 50 with flat ends at y 0. Every beam starts 0.6 left of its stem x (9.4)
// and is 2 thick, and a second level sits 4 lower (y 4 to 6). The middle eighth has one level, so
// level 1 appears only as stubs on the outer sixteenths.
TEST(NoteViewLayoutBeams, SixteenthEighthSixteenthHasStubsOnBothEnds) {
    const BezierPath path = TOVNoteViewLayout::createBeamPath(
        {Stem{{10, 0}, 2}, Stem{{30, 0}, 1}, Stem{{50, 0}, 2}}, false, kHalfLeft, kHalfRight);
    // Quads come stem by stem from the left: each span's full beam, then that stem's stubs.
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 4u);
    expectQuad(q[0], {{{9.4, 0}, {29.4, 0}, {29.4, 2}, {9.4, 2}}}, "first full beam");
    expectQuad(q[1], {{{9.4, 4}, {14.9, 4}, {14.9, 6}, {9.4, 6}}}, "right-pointing stub on the first");
    expectQuad(q[2], {{{29.4, 0}, {49.4, 0}, {49.4, 2}, {29.4, 2}}}, "second full beam");
    expectQuad(q[3], {{{44.4, 4}, {49.4, 4}, {49.4, 6}, {44.4, 6}}}, "left-pointing stub on the last");
}

TEST(NoteViewLayoutBeams, EighthSixteenthEighthHasOneStubOnTheMiddleAlongTheSlope) {
    // Rising to the right: the stub follows the slope of the whole run (-0.25).
    const BezierPath path = TOVNoteViewLayout::createBeamPath(
        {Stem{{10, 10}, 1}, Stem{{30, 5}, 2}, Stem{{50, 0}, 1}}, false, kHalfLeft, kHalfRight);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 3u);
    expectQuad(q[0], {{{9.4, 10}, {29.4, 5}, {29.4, 7}, {9.4, 12}}}, "first full beam");
    expectQuad(q[1], {{{29.4, 5}, {49.4, 0}, {49.4, 2}, {29.4, 7}}}, "second full beam");
    // The stub starts at the middle stem (29.4, 5 + 4 = 9) and runs 5.5 right at slope -0.25,
    // ending at y 9 − 1.375 = 7.625.
    expectQuad(q[2], {{{29.4, 9}, {34.9, 7.625}, {34.9, 9.625}, {29.4, 11}}}, "stub on the middle");
}

// With stems down, each level lies above the one before it: 40 to 38, then 36 to 34, then 32 to
// 30.
TEST(NoteViewLayoutBeams, SixteenthThirtySecondEighthStemsDown) {
    const BezierPath path = TOVNoteViewLayout::createBeamPath(
        {Stem{{10, 40}, 2}, Stem{{30, 40}, 3}, Stem{{50, 40}, 1}}, true, kHalfLeft, kHalfRight);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 4u);
    // Stems down: levels stack upwards from the stem ends.
    expectQuad(q[0], {{{9.4, 40}, {29.4, 40}, {29.4, 38}, {9.4, 38}}}, "level 0");
    expectQuad(q[1], {{{9.4, 36}, {29.4, 36}, {29.4, 34}, {9.4, 34}}}, "level 1");
    // The 32nd's third level has no neighbour with a third level; it becomes a stub ending at the
    // 32nd's stem (29.4) and reaching 5.0 to the left.
    expectQuad(q[2], {{{24.4, 32}, {29.4, 32}, {29.4, 30}, {24.4, 30}}}, "the 32nd's own level");
    expectQuad(q[3], {{{29.4, 40}, {49.4, 40}, {49.4, 38}, {29.4, 38}}}, "one beam to the eighth");
}

TEST(NoteViewLayoutBeams, LeftPointingStubFollowsTheSlopeStemsDown) {
    const BezierPath path = TOVNoteViewLayout::createBeamPath({Stem{{10, 40}, 1}, Stem{{30, 30}, 2}}, true,
                                                              kHalfLeft, kHalfRight);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 2u);
    expectQuad(q[0], {{{9.4, 40}, {29.4, 30}, {29.4, 28}, {9.4, 38}}}, "full beam");
    expectQuad(q[1], {{{24.4, 28.5}, {29.4, 26}, {29.4, 24}, {24.4, 26.5}}}, "stub on the sixteenth");
}

// Stems only 3 apart: the stub is cut to 3 instead of 5.5.
TEST(NoteViewLayoutBeams, StubsNeverReachBeyondTheNeighbouringStem) {
    const BezierPath path =
        TOVNoteViewLayout::createBeamPath({Stem{{10, 0}, 1}, Stem{{13, 0}, 2}}, false, kHalfLeft, kHalfRight);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 2u);
    expectQuad(q[1], {{{9.4, 4}, {12.4, 4}, {12.4, 6}, {9.4, 6}}}, "stub cut at the stems' distance");
}

// Stems given right to left: slopeBetween answers 0 whenever the second x is not greater than the
// first, equal x included, so no point becomes infinite.
TEST(NoteViewLayoutBeams, StemEndsInTheWrongOrderGiveAFlatRun) {
    const BezierPath path =
        TOVNoteViewLayout::createBeamPath({Stem{{30, 0}, 2}, Stem{{10, 8}, 1}}, false, kHalfLeft, kHalfRight);
    for (const Quad& quad : quadsOf(path)) {
        for (const Point& p : quad) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    EXPECT_DOUBLE_EQ(TOVNoteViewLayout::slopeBetween({30, 0}, {10, 8}), 0.0);
    EXPECT_DOUBLE_EQ(TOVNoteViewLayout::slopeBetween({10, 0}, {10, 8}), 0.0);
}

// ---- Tuplet digit and bracket, on fixed stem ends
// --------------------------------------------------------------------------------

TEST(NoteViewLayoutTuplets, DigitCentredAboveAndBracketAroundIt) {
    BezierPath path;
    const double dX = TOVNoteViewLayout::appendTupletDigitAndBracket(
        path, BezierPath::withRect(Rect{0, 0, 4, 6}), {10, 0}, {50, 0}, false, true);
    // The digit is centred between the beam's start (9.4) and the last stem (50): (9.4 + 50) / 2 −
    // 4 / 2 = 27.7. With stems up it sits at y −7, so its 6 high box ends 1 above the stem ends.
    EXPECT_NEAR(dX, 27.7, kEps);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 5u);
    const Rect digit = BezierPath::withRect(Rect{0, 0, 4, 6}).bounds().offsetBy(27.7, -7.0);
    EXPECT_NEAR(q[0][0].x, digit.x(), kEps);
    EXPECT_NEAR(q[0][0].y, digit.y(), kEps);
    // Hooks are 0.6 wide and 2 long; the lines are 0.6 thick at y −4. Each line stops 1 short of
    // the digit: 26.7 on the left, and 27.7 + 4 + 1 = 32.7 on the right.
    expectQuad(q[1], {{{9.4, -4}, {10, -4}, {10, -2}, {9.4, -2}}}, "left hook");
    expectQuad(q[2], {{{10, -4}, {26.7, -4}, {26.7, -3.4}, {10, -3.4}}}, "left line");
    expectQuad(q[3], {{{49.4, -4}, {50, -4}, {50, -2}, {49.4, -2}}}, "right hook");
    expectQuad(q[4], {{{32.7, -4}, {50, -4}, {50, -3.4}, {32.7, -3.4}}}, "right line");
}

TEST(NoteViewLayoutTuplets, SlopedBracketLinesFollowTheStemEndsBelowStemsDown) {
    BezierPath path;
    const Point first{10, 40};
    const Point last{50, 30};
    const double dX = TOVNoteViewLayout::appendTupletDigitAndBracket(
        path, BezierPath::withRect(Rect{0, 0, 4, 6}), first, last, true, true);
    const std::vector<Quad> q = quadsOf(path);
    ASSERT_EQ(q.size(), 5u);
    // The digit's top edge 1.0 below the middle of the two stem ends.
    EXPECT_NEAR(path.bounds().x(), 9.4, kEps);
    // The middle of the stem ends is (40 + 30) / 2 = 35, so with stems down the digit's top is at
    // 36.
    EXPECT_NEAR(q[0][0].y, 36.0, kEps);
    EXPECT_NEAR(q[0][0].x, dX, kEps);
    // The bracket line runs from the beam start (0.6 left of the first stem) to the last stem end.
    const double xa = first.x - 0.6;
    auto lineY = [&](double x) { return first.y + (x - xa) * (last.y - first.y) / (last.x - xa); };
    // Where the line meets the digit's gap it lies 3.4 and 4.0 beyond the line through the stem ends.
    for (const Point& p : {q[2][1], q[2][2], q[4][0], q[4][3]}) {
        const double beyond = p.y - lineY(p.x);
        EXPECT_TRUE(std::abs(beyond - 3.4) < 1e-6 || std::abs(beyond - 4.0) < 1e-6)
            << "corner at " << p.x << " lies " << beyond << " below the stem ends";
    }
    // The line stops 1.0 short of the digit on both sides.
    EXPECT_NEAR(q[2][1].x, dX - 1.0, kEps);
    EXPECT_NEAR(q[4][0].x, dX + 4.0 + 1.0, kEps);
}

TEST(NoteViewLayoutTuplets, WithoutBracketOnlyTheDigit) {
    BezierPath path;
    TOVNoteViewLayout::appendTupletDigitAndBracket(path, BezierPath::withRect(Rect{0, 0, 4, 6}), {10, 0},
                                                   {50, 0}, false, false);
    // Only the digit's quad is appended.
    EXPECT_EQ(quadsOf(path).size(), 1u);
}

// ---- On real cells
// -----------------------------------------------------------------------------------------------

// The bracket's hooks among the quads of a note view's beams: 0.6 wide and 2.0 long.
int bracketHooksOf(const TOVNoteView& view) {
    // Counts quads shaped like a bracket hook: 0.6 between the first two corners in x, and 2.0
    // between the second and third in y.
    int hooks = 0;
    for (const Quad& q : quadsOf(*view.beamPath())) {
        if (std::abs(q[1].x - q[0].x - 0.6) < 1e-6 && std::abs(std::abs(q[2].y - q[1].y) - 2.0) < 1e-6) {
            ++hooks;
        }
    }
    return hooks;
}

class NoteLayoutTest : public CellTest {
protected:
    void SetUp() override {
        CellTest::SetUp();
        // The object factory reads its font while the override is set; the override is cleared
        // straight after, so the rest of the test is not affected.
        TOVUtils::overrideResourceDirectory(std::string(TOVRIN_TEST_RESOURCES));
        objects = std::make_unique<TOVObjectViewFactory>();
        objects->installPluginFontID("Default");
        TOVUtils::overrideResourceDirectory(std::nullopt);
        TOVUtils::Services services;
        // Registered services let the views find the fixture's note factory and this object
        // factory.
        services.noteViewFactory = [this] { return glyphs.factory.get(); };
        services.objectViewFactory = [this] { return objects.get(); };
        TOVUtils::registerServices(services);
        // Flags of known sizes, hanging from their top-left corner, and a head 6 wide for the stubs.
        const std::shared_ptr<TOVNoteViewLibrary>& library = glyphs.factory->defaultLibrary();
        // A copy of the general dictionary is changed and then set back, replacing the flag
        // prototypes with plain rectangles.
        TOVNoteViewLibrary::ViewDictionary general = library->dictViewGeneral();
        // Flags 5 wide and 12, 15 or 30 high, so flag bounds in the tests can be checked against
        // known sizes.
        const std::map<std::string, platform::Size> flags{
            {"OnpuHata8", {5, 12}}, {"OnpuHata16", {5, 15}}, {"OnpuHata32", {5, 30}}};
        for (const auto& [key, size] : flags) {
            auto view = std::make_shared<TOVObjectView>(Rect{platform::Point{}, size});
            view->setBezierPath(BezierPath::withRect(Rect{platform::Point{}, size}));
            general[key] = view;
        }
        library->setDictViewGeneral(general);
        // The preview outline is 6 wide, starting at x 1 in an 8 wide frame; the stub widths are
        // measured from this head.
        auto preview = std::make_shared<TOVNotePreview>(Rect{0, 0, 8, 6});
        preview->setBezierPath(BezierPath::withRect(Rect{1, 0, 6, 6}));
        library->setNotePreview(preview);
    }

    // Removes every note so that each case of a loop starts on an empty bar.
    void clearBar() {
        for (Note* note : bar()->noteArray()) {
            bar()->removeNote(note);
        }
    }
    // Creates notes one after another from `from`, each starting where the last ends, then joins
    // them with makeBeamOn. Pending changes are processed once before the beam is made and again
    // after.
    Note* beamed(const std::vector<std::uint64_t>& lengths, const std::vector<std::int64_t>& levels,
                 std::uint64_t from = 0) {
        std::vector<Note*> notes;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            notes.push_back(bar()->createNewSingleMeloFromLengthLevel(from, lengths[i], levels[i]));
            from += lengths[i];
        }
        context.processPendingChanges();
        Note* note = bar()->makeBeamOn(notes);
        context.processPendingChanges();
        return note;
    }
    // Sets the flip and both stored stem heights, then builds a view in a 10 × 10 frame. It gives
    // the view its delegate and bar view and adds it to the editor before updateView lays it out.
    std::shared_ptr<TOVNoteView> laidOut(Note* note, bool flip = false, double left = 15.0,
                                         double right = 15.0) {
        note->setFlip(flip);
        note->setHeightLeft(left);
        note->setHeightRight(right);
        context.processPendingChanges();
        auto view = std::make_shared<TOVNoteView>(Rect{0, 0, 10, 10}, note);
        view->setNoteViewDelegate(&delegate);
        view->setBarViewBelongTo(barView.get());
        editor->addSubview(view);
        view->updateView();
        return view;
    }
    // The middle line of every cell lies on the bar's middle line.
    void expectOnTheStaff(const TOVNoteView& view) {
        // The bar's middle line in editor coordinates.
        const double middle = barView->frame().y() + delegate.level0;
        for (const auto& cell : view.unitCellArray()) {
            if (cell->unit()->kind() == NoteUnit::KindRest) {
                continue;
            }
            const TOVNoteToneCell* head = cell->topToneCell();
            // The middle of the top head in editor coordinates: view origin, then cell frame, then
            // the head's own offset.
            const double y = view.frame().y() + head->frame().y() + head->offsetY();
            // Each level moves the head up by TOVLevelPitch from the middle line.
            EXPECT_NEAR(y, middle - static_cast<double>(head->tone()->level()) * TOVLevelPitch, 1e-6);
        }
    }

    // Object view factory kept alive for the registered service lambda.
    std::unique_ptr<TOVObjectViewFactory> objects;
};

TEST_F(NoteLayoutTest, StemsAndFlagsByValue) {
    struct Case {
        const char* name;
        Note* note;
        bool pole;
        bool flag;
    };
    // A whole note has neither a stem nor a flag.
    const Case cases[] = {
        {"whole note", melo({0}, 960, 0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOVNoteViewLayout::isPoleNecessary(c.note, c.note->firstUnit()), c.pole) << c.name;
        EXPECT_EQ(TOVNoteViewLayout::isFlagNecessary(c.note->firstUnit()), c.flag) << c.name;
    }
    // One at a time: each value fills the bar's first beat or more.
    const struct {
        // Each case runs on a cleared bar, so each note is the only one in the bar.
        const char* name;
        std::uint64_t length;
        bool pole;
        bool flag;
    } singles[] = {{"half", 480, true, false},
                   {"quarter", 240, true, false},
                   {"dotted eighth", 180, true, true},
                   {"sixteenth", 60, true, true},
                   {"half rest", 0, false, false}};
    for (const auto& s : singles) {
        clearBar();
        // A length of 0 in the table selects the rest case.
        Note* note = s.length ? melo({0}, s.length, 0) : rest(480, 0);
        EXPECT_EQ(TOVNoteViewLayout::isPoleNecessary(note, note->firstUnit()), s.pole) << s.name;
        EXPECT_EQ(TOVNoteViewLayout::isFlagNecessary(note->firstUnit()), s.flag) << s.name;
    }
    clearBar();
    // A beat slash has neither a stem nor a flag.
    Note* beat = bar()->createNewBeatSlashFrom(0);
    context.processPendingChanges();
    ASSERT_NE(beat, nullptr);
    EXPECT_FALSE(TOVNoteViewLayout::isPoleNecessary(beat, beat->firstUnit()));
    EXPECT_FALSE(TOVNoteViewLayout::isFlagNecessary(beat->firstUnit()));
}

TEST_F(NoteLayoutTest, TupletStemsFlagsAndRests) {
    // A triplet of three 160s: stems but no flags, like quarters.
    Note* quarters = bar()->createNewTripletFromLengthUnitsLevelKind(0, {160, 160, 160}, 0, 0);
    ASSERT_NE(quarters, nullptr);
    for (NoteUnit* unit : quarters->unitArray()) {
        EXPECT_TRUE(TOVNoteViewLayout::isPoleNecessary(quarters, unit));
        EXPECT_FALSE(TOVNoteViewLayout::isFlagNecessary(unit));
    }
    // A rest triplet of 80s: the outer units still have stems and the middle one does not, and no
    // unit has a flag.
    Note* rests = bar()->createNewTripletFromLengthUnitsLevelKind(480, {80, 80, 80}, 0, 1);
    ASSERT_NE(rests, nullptr);
    const std::vector<NoteUnit*> units = rests->unitArray();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_TRUE(TOVNoteViewLayout::isPoleNecessary(rests, units[0]));
    EXPECT_FALSE(TOVNoteViewLayout::isPoleNecessary(rests, units[1]));
    EXPECT_TRUE(TOVNoteViewLayout::isPoleNecessary(rests, units[2]));
    for (NoteUnit* unit : units) {
        EXPECT_FALSE(TOVNoteViewLayout::isFlagNecessary(unit));
    }
    // A tuplet rest stands 0.75 of a tick's width further right in a stems-up view only.
    EXPECT_DOUBLE_EQ(TOVNoteViewLayout::xPosForUnitOffset(units[1], 20.0, 0.2, false), 20.15);
    EXPECT_DOUBLE_EQ(TOVNoteViewLayout::xPosForUnitOffset(units[1], 20.0, 0.2, true), 20.0);
    EXPECT_DOUBLE_EQ(TOVNoteViewLayout::xPosForUnitOffset(quarters->firstUnit(), 20.0, 0.2, false), 20.0);
}

TEST_F(NoteLayoutTest, BeamedTripletHasDigitWithoutBracketOtherPatternsHaveOne) {
    Note* eighths = bar()->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, 0, 0);
    ASSERT_NE(eighths, nullptr);
    ASSERT_TRUE(eighths->isTriplet());
    // The triplet of 80s is stored beamed, with the first unit's beam value 1.
    ASSERT_EQ(eighths->firstUnit()->beam(), 1);
    EXPECT_TRUE(TOVNoteViewLayout::needBeam(eighths));
    EXPECT_FALSE(TOVNoteViewLayout::needBlacket(eighths));
    Note* mixed = bar()->createNewTripletFromLengthUnitsLevelKind(240, {160, 160, 160}, 0, 0);
    ASSERT_NE(mixed, nullptr);
    EXPECT_TRUE(TOVNoteViewLayout::needBlacket(mixed));
    // A plain beamed pair, not a tuplet, never needs a bracket.
    EXPECT_FALSE(TOVNoteViewLayout::needBlacket(beamed({120, 120}, {0, 0}, 480)));

    // Drawn: the beamed triplet has its beam and digit, no hook; the other one its hooks.
    const auto hooksOf = bracketHooksOf;
    const auto plain = laidOut(eighths);
    ASSERT_TRUE(plain->beamPath());
    EXPECT_FALSE(plain->flagPath());
    EXPECT_EQ(hooksOf(*plain), 0);
    const auto bracketed = laidOut(mixed, true);
    ASSERT_TRUE(bracketed->beamPath());
    EXPECT_EQ(hooksOf(*bracketed), 2);
    // The digit stands between the outer stems, beyond their ends.
    const Rect beams = bracketed->beamPath()->bounds();
    const Point first = bracketed->unitCellArray().front()->posPoleEdge();
    const Point last = bracketed->unitCellArray().back()->posPoleEdge();
    // The bracket's left hook starts 0.6 left of the first stem edge, and the beams end at the
    // last stem.
    EXPECT_NEAR(beams.x(), first.x - 0.6, 1e-6);
    EXPECT_NEAR(beams.maxX(), last.x, 1e-6);
    // Stems down, the digit lies more than 4 beyond the lower stem end.
    EXPECT_GT(beams.maxY(), std::max(first.y, last.y) + 4.0);
    expectOnTheStaff(*plain);
    expectOnTheStaff(*bracketed);
}

// A tuplet shows its bracket wherever no one beam joins all of its notes: quarters of a triplet (also
// when a file stores them with beam values) and a quarter beside an eighth; beamed groups keep their
// digit over the beam alone.
TEST_F(NoteLayoutTest, ATupletWithoutOneBeamOverAllItsNotesShowsItsBracket) {
    // Each case is laid out with stems up and stems down, and both must agree on the bracket.
    struct Case {
        const char* name;
        bool sextuplet;
        std::vector<std::uint64_t> lengths;
        bool storedBeamed;
        bool bracket;
    };
    const Case cases[] = {
        {"eighth triplet", false, {80, 80, 80}, true, false},
        {"sixteenth sextuplet", true, {40, 40, 40, 40, 40, 40}, true, false},
        {"quarter triplet", false, {160, 160, 160}, false, true},
        {"quarter triplet stored beamed", false, {160, 160, 160}, true, true},
        {"quarter then eighth", false, {160, 80}, true, true},
        {"eighth then quarter", false, {80, 160}, true, true},
        {"two eighths then a quarter", false, {80, 80, 160}, true, true},
        {"eighth, quarter, eighth", false, {80, 160, 80}, true, true},
    };
    for (const Case& c : cases) {
        for (const bool flip : {false, true}) {
            clearBar();
            Note* note = c.sextuplet ? bar()->createNewSextupletFromLengthUnitsLevelKind(0, c.lengths, 0, 0)
                                     : bar()->createNewTripletFromLengthUnitsLevelKind(0, c.lengths, 0, 0);
            ASSERT_NE(note, nullptr) << c.name;
            const std::vector<NoteUnit*> units = note->unitArray();
            for (std::size_t i = 0; i < units.size(); ++i) {
                // Stored beam values: 1 on the first unit, 2 on the last and 3 between, or 0 on
                // every unit when not stored beamed.
                units[i]->setBeam(!c.storedBeamed ? 0 : i == 0 ? 1 : i + 1 == units.size() ? 2 : 3);
            }
            context.processPendingChanges();
            EXPECT_EQ(TOVNoteViewLayout::needBlacket(note), c.bracket) << c.name;
            const auto view = laidOut(note, flip);
            ASSERT_TRUE(view->beamPath()) << c.name;
            // A bracket shows as exactly two hooks among the beam quads.
            EXPECT_EQ(bracketHooksOf(*view), c.bracket ? 2 : 0) << c.name << (flip ? ", stems down" : "");
        }
    }
}

TEST_F(NoteLayoutTest, InnerStemsReachTheLineThroughTheOuterStemEnds) {
    for (const bool flip : {false, true}) {
        clearBar();
        // Levels differ so that the outer stems 20 and 9 long leave the inner stems to be fitted.
        Note* note = beamed({120, 120, 120, 120}, {-4, -2, -3, 1});
        const auto view = laidOut(note, flip, 20.0, 9.0);
        ASSERT_EQ(view->unitCellArray().size(), 4u);
        const Point a = view->unitCellArray().front()->posPoleEdge();
        const Point b = view->unitCellArray().back()->posPoleEdge();
        for (std::size_t i = 1; i + 1 < 4; ++i) {
            const Point p = view->unitCellArray()[i]->posPoleEdge();
            // Each inner stem end lies on the straight line through the outer ends.
            EXPECT_NEAR(p.y, a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x), 1e-6) << "stem " << i;
        }
        // The outer stems keep the lengths asked for (whole points).
        EXPECT_DOUBLE_EQ(view->unitCellArray().front()->poleHeight(), 20.0);
        EXPECT_DOUBLE_EQ(view->unitCellArray().back()->poleHeight(), 9.0);
        // The inner stem still reports 15 while its end lies on the line, so the fitted end must
        // be read from posPoleEdge.
        EXPECT_DOUBLE_EQ(view->unitCellArray()[1]->poleHeight(), 15.0);
        expectOnTheStaff(*view);
    }
}

TEST_F(NoteLayoutTest, AnInnerHeadAboveTheBeamStaysAtItsPitch) {
    // Stems up, the middle note far above the line through the outer stem ends: its head stands higher
    // than anything else, and still every head keeps its own pitch on the staff.
    for (const std::int64_t high : {8, 12}) {
        clearBar();
        // The middle head is 8 or 12 levels above its neighbours.
        const auto view = laidOut(beamed({120, 120, 120}, {0, high, 0}));
        expectOnTheStaff(*view);
    }
}

TEST_F(NoteLayoutTest, GroupEndsStoredShorterThanSixGetSix) {
    // Stored heights 0 and 3 are both below 6.
    const auto view = laidOut(beamed({120, 120, 120}, {0, 0, 0}), false, 0.0, 3.0);
    ASSERT_EQ(view->unitCellArray().size(), 3u);
    EXPECT_DOUBLE_EQ(view->unitCellArray().front()->poleHeight(), 6.0);
    EXPECT_DOUBLE_EQ(view->unitCellArray().back()->poleHeight(), 6.0);
    // The inner stem starts at 15 and is then cut to the line through the two ends.
    EXPECT_DOUBLE_EQ(view->unitCellArray()[1]->poleHeight(), 15.0);
    // Both ends are 6, so the inner stem end lies level with the first.
    EXPECT_NEAR(view->unitCellArray()[1]->posPoleEdge().y, view->unitCellArray().front()->posPoleEdge().y,
                1e-6);
}

TEST_F(NoteLayoutTest, RecordedBeamsOfMixedValues) {
    Note* note = beamed({60, 120, 60}, {0, 0, 0});
    const auto view = laidOut(note);
    platform::RecordingGraphicsContext ctx;
    // Drawn into a recording context, so the filled paths can be read back.
    view->drawRect(view->bounds(), ctx);
    std::vector<Quad> q;
    // The last filled path with exactly four quads is taken as the beams.
    for (const auto& call : ctx.callsOfKind(platform::DrawingCall::Kind::FillPath)) {
        if (quadsOf(call.path).size() == 4) {
            q = quadsOf(call.path);
        }
    }
    ASSERT_EQ(q.size(), 4u);
    // An empty font ID falls back to the default library's head widths.
    const double left = glyphs.factory->halfFlagWidthLeftWithFontID("");
    const double right = glyphs.factory->halfFlagWidthRightWithFontID("");
    ASSERT_GT(left, 0.0);
    const Point a = view->unitCellArray()[0]->posPoleEdge();
    const Point c = view->unitCellArray()[2]->posPoleEdge();
    // The second level sits 4 to 6 below the stem end; the first sixteenth's stub points right,
    // half-left wide.
    expectQuad(q[1],
               {{{a.x - 0.6, a.y + 4},
                 {a.x - 0.6 + left, a.y + 4},
                 {a.x - 0.6 + left, a.y + 6},
                 {a.x - 0.6, a.y + 6}}},
               "stub right of the first sixteenth");
    expectQuad(q[3],
               {{{c.x - 0.6 - right, c.y + 4},
                 {c.x - 0.6, c.y + 4},
                 {c.x - 0.6, c.y + 6},
                 {c.x - 0.6 - right, c.y + 6}}},
               "stub left of the last sixteenth");
}

TEST_F(NoteLayoutTest, SingleValuesFlagsAndFlipStrip) {
    Note* eighth = melo({0}, 120, 0);
    const auto up = laidOut(eighth);
    ASSERT_TRUE(up->flagPath());
    EXPECT_FALSE(up->beamPath());
    const Point end = up->unitCellArray().front()->posPoleEdge();
    // The flag starts 0.1 left of the stem edge and hangs from its end.
    EXPECT_NEAR(up->flagPath()->bounds().x(), end.x - 0.1, 1e-6);
    EXPECT_NEAR(up->flagPath()->bounds().y(), end.y, 1e-6);
    expectOnTheStaff(*up);

    Note* quarter = melo({0}, 240, 240);
    const auto plain = laidOut(quarter);
    EXPECT_FALSE(plain->flagPath());
    const double e = plain->unitCellArray().front()->posPoleEdge().y;
    // With stems up, the flip handle is a 5 high strip running down from the stem end, across the
    // whole view.
    EXPECT_EQ(plain->flipHandleRect(), (Rect{0, e, plain->frame().width(), 5.0}));
    const auto down = laidOut(quarter, true);
    const double f = down->unitCellArray().front()->posPoleEdge().y;
    // With stems down, the strip ends at the stem end.
    EXPECT_EQ(down->flipHandleRect(), (Rect{0, f - 5.0, down->frame().width(), 5.0}));
}

TEST_F(NoteLayoutTest, WhatReachesAboveMovesTheCellsDownAndTheFrameUp) {
    // Stems down, the (long) flag of a 32nd has a stem long enough for it to stand below its head.
    Note* note = melo({4}, 30, 0);
    const auto view = laidOut(note, true);
    ASSERT_TRUE(view->flagPath());
    const auto& head = view->unitCellArray().front()->toneCellArray().front()->tonePath();
    ASSERT_TRUE(head);
    // The flag lies wholly below the head's bottom edge.
    EXPECT_GT(view->flagPath()->bounds().y(), head->bounds().maxY());
    expectOnTheStaff(*view);
    // Stems up, the triplet's digit above the stems.
    Note* triplet = bar()->createNewTripletFromLengthUnitsLevelKind(240, {80, 80, 80}, 4, 0);
    const auto tuplet = laidOut(triplet);
    // The view's frame moves up to take in the digit, so nothing lies above y 0.
    EXPECT_NEAR(tuplet->beamPath()->bounds().y(), 0.0, 1e-6);
    expectOnTheStaff(*tuplet);
}

TEST_F(NoteLayoutTest, FrameReachesTheMiddleLineFromAboveAndBelow) {
    const double middle = barView->frame().y() + delegate.level0;
    const auto high = laidOut(melo({10}, 960, 0));
    // A high whole note: the frame still reaches down to the middle line and rises more than 20
    // above it.
    EXPECT_GE(high->frame().maxY(), middle - 1e-6);
    EXPECT_LT(high->frame().y(), middle - 20);
    expectOnTheStaff(*high);
    clearBar();
    const auto low = laidOut(melo({-10}, 240, 0), true);
    EXPECT_LE(low->frame().y(), middle + 1e-6);
    // A low quarter with stems down: the frame starts at or above the middle line and reaches more
    // than 40 below it.
    EXPECT_GT(low->frame().maxY(), middle + 40);
    expectOnTheStaff(*low);
}

} // namespace
