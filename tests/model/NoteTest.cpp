/*
 * Tests the note model: bars make notes through their factory methods, and the tests then check
 * what the notes, units and tones derive and how they change. The Song fixture gives each test a
 * fresh document and context. toneOf, beamsOf and durationsOf read units in unitArray order, so
 * expected vectors run in timing order. The groups of tests cover empty and single notes, uniting
 * and splitting tuplet slots, closing tuplet beams, rest and slash conversions, and snapshots sent
 * through a keyed archive. Further tests cover accidentals, enharmonic moves, ties, and the sorted
 * orders a note and a bar keep across changes, undo and redo.
 */
#include "model/Note.h"
#include "document/TOVDocumentDump.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/NoteSnapShot.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tovtest;
using namespace TOVDocumentDump;

namespace {

// Per-test fixture. The members initialise in declaration order, so song must stay first: d and
// context are read out of it.
struct Song {
    TestSong song{false};
    Document* d = song.document;
    platform::ManagedObjectContext& context = *song.context;

    // Looks the bar up by number with findBar. The lookup is not checked here, so a number the
    // test song lacks reaches the caller as whatever findBar gives.
    Bar* bar(std::uint64_t num) { return findBar(d, num); }
    // Creates a one-unit melody note at tick from with the given length and tone level. It then
    // processes pending changes, so the bar's kept orders already include the note when the test
    // reads them.
    Note* melo(Bar* b, std::uint64_t from, std::uint64_t length, std::int64_t level = 0) {
        Note* note = b->createNewSingleMeloFromLengthLevel(from, length, level);
        context.processPendingChanges();
        return note;
    }
    // Builds a triplet at level 0 from per-slot lengths. Unlike melo it does not process pending
    // changes; kind is passed through unchanged.
    Note* triplet(Bar* b, std::uint64_t from, std::vector<std::uint64_t> lengths, int kind = 0) {
        return b->createNewTripletFromLengthUnitsLevelKind(from, lengths, 0, kind);
    }
    Note* sextuplet(Bar* b, std::uint64_t from, std::vector<std::uint64_t> lengths, int kind = 0) {
        return b->createNewSextupletFromLengthUnitsLevelKind(from, lengths, 0, kind);
    }
};

// Gives nullptr for a unit without tones, such as a rest whose tone was removed, rather than
// calling front() on an empty list.
NoteTone* toneOf(const NoteUnit* unit) {
    return unit->tones().empty() ? nullptr : unit->tones().front();
}

// One beam value per unit. In the expected vectors a beamed run reads 1, then 3 for each inner
// unit, then 2, and 0 marks a unit outside any beam.
std::vector<int> beamsOf(const Note* note) {
    std::vector<int> beams;
    for (const NoteUnit* unit : note->unitArray()) {
        beams.push_back(unit->beam());
    }
    return beams;
}

// Unit durations in ticks, in unitArray order, so a united or split slot shows as one changed
// entry.
std::vector<std::uint64_t> durationsOf(const Note* note) {
    std::vector<std::uint64_t> out;
    for (const NoteUnit* unit : note->unitArray()) {
        out.push_back(unit->duration());
    }
    return out;
}

// ---- Derived values ---------------------------------------------------------------------------------------

TEST(NoteTest, ANoteWithoutUnitsIsEmpty) {
    // The Note is inserted bare, with no units, to check the fallbacks: timing and duration 0, no
    // first or last unit, no group kind, and both heights at 15.
    Song s;
    auto* note = s.context.insertNewObject<Note>("Note");
    note->setBar(s.bar(1));
    EXPECT_EQ(note->timing(), 0u);
    EXPECT_EQ(note->duration(), 0u);
    EXPECT_EQ(note->firstUnit(), nullptr);
    EXPECT_EQ(note->lastUnit(), nullptr);
    EXPECT_FALSE(note->isBeam() || note->isTriplet() || note->isSextuplet() || note->isSingle() ||
                 note->isBeatLength());
    // A null unit on a unitless note yields an empty list, not a crash.
    EXPECT_TRUE(note->beamedUnitsFor(nullptr).empty());
    EXPECT_EQ(note->type(), TOVSymbolNote);
    EXPECT_EQ(note->heightLeft(), 15.0);
    EXPECT_EQ(note->heightRight(), 15.0);
}

// A one-unit melody counts as single and not as a beam. Neighbour lookups give nullptr past either
// end of the note.
TEST(NoteTest, ASingleUnitIsNoBeamAndNeighboursStopAtTheEnds) {
    Song s;
    Note* single = s.melo(s.bar(1), 0, 120);
    EXPECT_TRUE(single->isSingle());
    EXPECT_FALSE(single->isBeam());
    // Three 80-tick slots from tick 240. The note's timing is its first slot's, 240, and its
    // duration is the sum, 3 × 80 = 240.
    Note* triplet = s.triplet(s.bar(1), 240, {80, 80, 80});
    const auto units = triplet->unitArray();
    EXPECT_EQ(triplet->nextUnitOf(units[0]), units[1]);
    EXPECT_EQ(triplet->nextUnitOf(units[2]), nullptr);
    EXPECT_EQ(triplet->previousUnitOf(units[0]), nullptr);
    // A unit of another note has no previous unit within this triplet.
    EXPECT_EQ(triplet->previousUnitOf(single->firstUnit()), nullptr);
    EXPECT_EQ(units[1]->previousUnit(), units[0]);
    // For a beamed tuplet, asking from any slot, here the last, returns all its units.
    EXPECT_EQ(triplet->beamedUnitsFor(units[2]), units);
    EXPECT_EQ(triplet->timing(), 240u);
    EXPECT_EQ(triplet->duration(), 240u);
}

TEST(NoteTest, TonesAreOrderedByLevel) {
    Song s;
    // Level 1 gives the unit its first tone. Levels 5 and -3 are then added around it.
    NoteUnit* unit = s.melo(s.bar(1), 0, 240, 1)->firstUnit();
    NoteTone* high = unit->createNewToneWithLevel(5);
    NoteTone* low = unit->createNewToneWithLevel(-3);
    // The first tone of tones() must be the original level-1 tone. If it were one of the added
    // ones, middle would be nullptr and the assert stops the test.
    NoteTone* middle = toneOf(unit) == high || toneOf(unit) == low ? nullptr : toneOf(unit);
    ASSERT_NE(middle, nullptr);
    // toneArray runs from the highest level down (5, 1, -3). toneArrayAscending is the reverse.
    EXPECT_EQ(unit->toneArray(), (std::vector<NoteTone*>{high, middle, low}));
    EXPECT_EQ(unit->toneArrayAscending(), (std::vector<NoteTone*>{low, middle, high}));
}

// ---- Uniting and splitting tuplet slots -------------------------------------------------------------------

struct UniteCase {
    const char* name;
    bool sextuplet;
    std::vector<std::uint64_t> lengths;
    // durations holds the expected unit lengths after uniting, in unitArray order.
    std::size_t first; // unites slots first and first + 1
    std::vector<std::uint64_t> durations;
    // beams holds the expected beam values after uniting, one per remaining unit.
    std::vector<int> beams;
};

// gtest names a case by its printer; without one it prints the bytes, padding included.
void PrintTo(const UniteCase& c, std::ostream* os) {
    *os << c.name;
}

class UniteTest : public ::testing::TestWithParam<UniteCase> {};

// Unites two neighbouring slots. The later unit survives with both lengths, and the earlier one is
// deleted.
TEST_P(UniteTest, TheSecondSlotLastsBoth) {
    const UniteCase& c = GetParam();
    Song s;
    Note* note = c.sextuplet ? s.sextuplet(s.bar(1), 0, c.lengths) : s.triplet(s.bar(1), 0, c.lengths);
    const auto units = note->unitArray();
    NoteUnit* united = note->makeUnitedOn({units[c.first], units[c.first + 1]});
    // makeUnitedOn returns the surviving unit, which is always the second of the pair.
    ASSERT_EQ(united, units[c.first + 1]);
    EXPECT_TRUE(units[c.first]->isDeleted());
    EXPECT_TRUE(united->isUnited());
    EXPECT_EQ(united->timing(), units[c.first]->timing() - 1) << "takes the first slot's place";
    EXPECT_EQ(durationsOf(note), c.durations);
    EXPECT_EQ(beamsOf(note), c.beams);
    EXPECT_EQ(note->duration(), c.sextuplet ? 240u : 240u);
}

// For triplets of 80 + 80 + 80, uniting either pair leaves 160 and 80 with no beam at all. For
// sextuplets of six 40s, uniting a pair leaves five units, one of 80, and they keep a full 1, 3,
// 3, 3, 2 beam.
INSTANTIATE_TEST_SUITE_P(
    Slots, UniteTest,
    ::testing::Values(
        UniteCase{"TwoEighthTripletSlotsLeaveTheBeam", false, {80, 80, 80}, 0, {160, 80}, {0, 0}},
        UniteCase{"TheLastTwoTripletSlots", false, {80, 80, 80}, 1, {80, 160}, {0, 0}},
        UniteCase{"TwoSextupletSlotsKeepTheBeam",
                  true,
                  {40, 40, 40, 40, 40, 40},
                  0,
                  {80, 40, 40, 40, 40},
                  {1, 3, 3, 3, 2}},
        UniteCase{"TwoMiddleSextupletSlots",
                  true,
                  {40, 40, 40, 40, 40, 40},
                  2,
                  {40, 40, 80, 40, 40},
                  {1, 3, 3, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain beamed note made by makeBeamOn is not a tuplet. Uniting returns nullptr and splitting
// returns an empty list, and the unchanged document dump shows that neither call edits anything on
// the way.
TEST(NoteTest, OnlyTupletsUniteAndSplit) {
    Song s;
    Bar* b = s.bar(1);
    Note* beamed = b->makeBeamOn({s.melo(b, 0, 120), s.melo(b, 120, 120)});
    const auto units = beamed->unitArray();
    const std::string before = dumpDocument(s.d);
    EXPECT_EQ(beamed->makeUnitedOn(units), nullptr);
    EXPECT_TRUE(beamed->makeUnitedOff(units[0]).empty());
    EXPECT_EQ(dumpDocument(s.d), before);
    Note* triplet = s.triplet(b, 240, {80, 80, 80});
    // Uniting needs a pair; one unit alone yields nullptr.
    EXPECT_EQ(triplet->makeUnitedOn({triplet->firstUnit()}), nullptr);
}

// The triplet has slots of 80 and 160. Splitting the 160 slot at 80 makes a new first half at tick
// 80 and moves the original unit to 80 + 80 = 160, each lasting 80.
TEST(NoteTest, SplittingASlotGivesTwoHalvesWithTheirTones) {
    Song s;
    Note* note = s.triplet(s.bar(1), 0, {80, 160});
    NoteUnit* unit = note->unitArray()[1];
    // Set before the split so the check below can see the new half copy the accidental type and
    // the articulation.
    toneOf(unit)->setThisAccidentalType(2);
    toneOf(unit)->createNewArticulationWithTypeFrame(TOVSymbolStaccato, {1, 2, 3, 4});
    const std::vector<NoteUnit*> halves = note->makeUnitedOff(unit);
    ASSERT_EQ(halves.size(), 2u);
    // The original unit is always the second half; the first half is the new unit.
    EXPECT_EQ(halves[1], unit);
    EXPECT_EQ(halves[0]->timing(), 80u);
    EXPECT_EQ(halves[0]->duration(), 80u);
    EXPECT_EQ(unit->timing(), 160u);
    EXPECT_EQ(unit->duration(), 80u);
    EXPECT_EQ(halves[0]->type(), unit->type());
    EXPECT_EQ(toneOf(halves[0])->thisAccidentalType(), 2);
    EXPECT_EQ(toneOf(halves[0])->articulations().size(), 1u);
    // An odd duration loses its remainder.
    Note* odd = s.triplet(s.bar(2), 0, {81});
    // A slot of 81 splits into 81 / 2 = 40 twice. The lost tick is not added anywhere, and the
    // second half starts at 40.
    const auto oddHalves = odd->makeUnitedOff(odd->firstUnit());
    EXPECT_EQ(durationsOf(odd), (std::vector<std::uint64_t>{40, 40}));
    EXPECT_EQ(oddHalves[1]->timing(), 40u);
}

struct SplitBeamCase {
    int beam;
    std::vector<int> before;
    std::vector<int> after;
};

// For each beam role of a three-slot triplet, 1, 3 and 2, splitting that slot yields four units
// reading 1, 3, 3, 2. The run stays closed whichever role is split.
TEST(NoteTest, SplittingABeamedSlotKeepsTheBeamRoles) {
    for (const SplitBeamCase& c :
         {SplitBeamCase{1, {1, 3, 2}, {1, 3, 3, 2}}, SplitBeamCase{3, {1, 3, 2}, {1, 3, 3, 2}},
          SplitBeamCase{2, {1, 3, 2}, {1, 3, 3, 2}}}) {
        Song s;
        Note* note = s.triplet(s.bar(1), 0, {80, 80, 80});
        ASSERT_EQ(beamsOf(note), c.before);
        // Finds the unit that carries the wanted beam value. Each value occurs once in {1, 3, 2},
        // so the loop finds exactly one unit.
        NoteUnit* unit = nullptr;
        for (NoteUnit* u : note->unitArray()) {
            if (u->beam() == c.beam) {
                unit = u;
            }
        }
        note->makeUnitedOff(unit);
        EXPECT_EQ(beamsOf(note), c.after) << "splitting the slot with beam " << c.beam;
    }
}

TEST(NoteTest, UnitingAndSplittingReAimTheTiesThatEndThere) {
    Song s;
    // A level-1 quarter at 0, with the triplet right after it from 240. Every triplet slot is
    // moved to level 1, so the tie finds the same pitch in the first slot.
    Note* before = s.melo(s.bar(1), 0, 240, 1);
    Note* triplet = s.triplet(s.bar(1), 240, {80, 80, 80});
    for (NoteUnit* u : triplet->units()) {
        toneOf(u)->setLevel(1);
    }
    NoteTone* left = toneOf(before->firstUnit());
    Tie* tie = left->createNewTie();
    const auto units = triplet->unitArray();
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->toneRight(), toneOf(units[0]));
    // The first slot goes: the tie now reaches the united slot.
    NoteUnit* united = triplet->makeUnitedOn({units[0], units[1]});
    EXPECT_EQ(left->tieRight(), tie);
    EXPECT_EQ(tie->toneRight(), toneOf(united));
    // Splitting again: the tie reaches the new first half.
    const auto halves = triplet->makeUnitedOff(united);
    EXPECT_EQ(tie->toneRight(), toneOf(halves[0]));
    EXPECT_FALSE(toneOf(halves[0])->needCreateTie());
}

// ---- Tuplet beams with rests ------------------------------------------------------------------------------

struct DivideCase {
    const char* name;
    // kinds holds one entry per slot.
    std::vector<int> kinds; // per slot: 0 melody, 1 rest (the rest's tone is removed)
    // beams holds the values set by hand on each slot before the division.
    std::vector<int> beams;
    // at is the index of the slot the beam is divided at.
    std::size_t at;
    std::vector<int> after;
};

void PrintTo(const DivideCase& c, std::ostream* os) {
    *os << c.name;
}

class DivideTupletBeamTest : public ::testing::TestWithParam<DivideCase> {};

// Builds a sextuplet of 40-tick slots, one per entry of kinds. It removes the tone of each rest
// slot and writes the given beams before dividing at slot at.
TEST_P(DivideTupletBeamTest, ClosesTheBeamOnEitherSideAndDropsRests) {
    const DivideCase& c = GetParam();
    Song s;
    Note* note = s.sextuplet(s.bar(1), 0, std::vector<std::uint64_t>(c.kinds.size(), 40));
    const auto units = note->unitArray();
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (c.kinds[i] == 1) {
            units[i]->removeTone(toneOf(units[i]));
        }
        units[i]->setBeam(c.beams[i]);
    }
    note->divideBeamOfTupletFromUnit(units[c.at]);
    EXPECT_EQ(beamsOf(note), c.after);
}

// The divided slot leaves the beam, and the slots on either side close it. At the front, {1, 3, 3,
// 2} becomes {0, 1, 3, 2}; in the middle, {1, 3, 3, 3, 3, 2} at 2 becomes {1, 2, 0, 1, 3, 2}.
// Rests next to the cut drop to 0 too, and when only rests remain to the end, nothing keeps a
// beam. A slot already outside a beam changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Beams, DivideTupletBeamTest,
    ::testing::Values(
        DivideCase{"AtTheFirst", {0, 0, 0, 0}, {1, 3, 3, 2}, 0, {0, 1, 3, 2}},
        DivideCase{"AtTheLast", {0, 0, 0, 0}, {1, 3, 3, 2}, 3, {1, 3, 2, 0}},
        DivideCase{"InTheMiddle", {0, 0, 0, 0, 0, 0}, {1, 3, 3, 3, 3, 2}, 2, {1, 2, 0, 1, 3, 2}},
        DivideCase{"RestsAfterTheFirstLeave", {0, 1, 1, 0, 0}, {1, 3, 3, 3, 2}, 0, {0, 0, 0, 1, 2}},
        DivideCase{"RestsBeforeTheLastLeave", {0, 0, 1, 1, 0}, {1, 3, 3, 3, 2}, 4, {1, 2, 0, 0, 0}},
        DivideCase{"OnlyRestsUpToTheEnd", {0, 1, 1, 0}, {1, 3, 3, 2}, 0, {0, 0, 0, 0}},
        DivideCase{"OutsideABeam", {0, 0, 0}, {0, 1, 2}, 0, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Conversions ------------------------------------------------------------------------------------------

TEST(NoteTest, AMelodyUnitOfABeamBecomesASingleRest) {
    // Three eighths beamed into one note. Turning the middle one into a rest breaks the beam: the
    // beamed note is deleted and the bar ends up with three single notes.
    Song s;
    Bar* b = s.bar(1);
    Note* beamed = b->makeBeamOn({s.melo(b, 0, 120), s.melo(b, 120, 120), s.melo(b, 240, 120)});
    NoteUnit* middle = beamed->unitArray()[1];
    middle->convertMeloToRest();
    EXPECT_TRUE(beamed->isDeleted());
    ASSERT_EQ(b->noteArray().size(), 3u);
    EXPECT_EQ(middle->note()->units().size(), 1u);
    // The rest keeps the eighth length of the melody it replaced.
    EXPECT_EQ(middle->type(), TOVUnitTypeOf(TOVUnitGroupRest, TOVLength8th));
    EXPECT_EQ(middle->kind(), NoteUnit::KindRest);
    EXPECT_EQ(middle->beam(), 0);
    for (const Note* n : b->noteArray()) {
        EXPECT_TRUE(n->isSingle());
    }
    // Rest and slash swap kind and group, rest group against note group, while the eighth length
    // stays.
    middle->convertRestToSlash();
    EXPECT_EQ(middle->type(), TOVUnitTypeOf(TOVUnitGroupNote, TOVLength8th));
    EXPECT_EQ(middle->kind(), NoteUnit::KindSlash);
    middle->convertSlashToRest();
    // Turning a rest back into a melody gives exactly one tone, at level 0. The level-1 tone the
    // melody had before is not restored.
    middle->convertRestToMelo();
    EXPECT_EQ(middle->kind(), NoteUnit::KindMelody);
    EXPECT_EQ(toneOf(middle)->level(), 0);
    EXPECT_EQ(middle->tones().size(), 1u);
}

// A rest inside a tuplet stays in the note, so the unit count stays 3, and the slot keeps its
// triplet group. Only the height at that end and the beam change.
TEST(NoteTest, ATupletSlotTurnedIntoARestLowersItsEndAndLeavesTheBeam) {
    Song s;
    Note* note = s.triplet(s.bar(1), 0, {80, 80, 80});
    const auto units = note->unitArray();
    units[0]->convertMeloToRest();
    // The rest on the first slot drops the left height from 15 to 6; the right end, still a
    // melody, keeps 15.
    EXPECT_EQ(note->heightLeft(), 6.0);
    EXPECT_EQ(note->heightRight(), 15.0);
    EXPECT_EQ(units[0]->type(), TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthQuarter))
        << "a tuplet slot keeps its group";
    // The two remaining melodies beam on their own, as 1 and 2.
    EXPECT_EQ(beamsOf(note), (std::vector<int>{0, 1, 2}));
    units[2]->convertMeloToRest();
    EXPECT_EQ(note->heightRight(), 6.0);
    // With rests at both ends, a single melody is left, which carries no beam.
    EXPECT_EQ(beamsOf(note), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(note->units().size(), 3u);
    // Turning the first slot back into a melody restores the left height of 15.
    units[0]->convertRestToMelo();
    EXPECT_EQ(note->heightLeft(), 15.0);
    EXPECT_EQ(units[0]->kind(), NoteUnit::KindMelody);
}

// ---- Reports ----------------------------------------------------------------------------------------------

// ---- Snapshots --------------------------------------------------------------------------------------------

// A note's content as text: what a copy must reproduce.
std::string contentOf(const Note* note) {
    // Builds one text line per object, indented by depth: the note, then each unit (1 space), each
    // tone with its tie flags (2 spaces), then its accidental and articulations (3 spaces). Units
    // and tones come in sorted order, so two notes compare line by line.
    std::string out = describeObject(note) + "\n";
    for (const NoteUnit* unit : note->unitArray()) {
        out += ' ';
        out += describeObject(unit);
        out += '\n';
        for (const NoteTone* tone : unit->toneArray()) {
            out += "  " + describeObject(tone) + " tied=" + std::to_string(tone->tieRight() != nullptr) +
                   " need=" + std::to_string(tone->needCreateTie()) + "\n";
            out += "   " + describeObject(tone->accidental()) + "\n";
            for (const SymbolInNote* a : tone->articulations()) {
                out += "   " + describeObject(a) + "\n";
            }
        }
    }
    return out;
}

TEST(NoteTest, ASnapshotCarriesUnitsTonesAccidentalsAndArticulationsThroughAnArchive) {
    Song s;
    Bar* b = s.bar(1);
    // A beamed pair of eighths at level 2, so the tie below finds the same pitch in the second
    // unit.
    Note* note = b->makeBeamOn({s.melo(b, 0, 120, 2), s.melo(b, 120, 120, 2)});
    note->setHeightLeft(11.5);
    note->setFlip(true);
    const auto units = note->unitArray();
    NoteTone* tone = toneOf(units[0]);
    tone->setHead(1);
    tone->createNewAccidentalWithTypeFrame(TOVSymbolSharp, {1, 2, 3, 4}); // a sharp
    tone->createNewArticulationWithTypeFrame(TOVSymbolFermata, {5, 6, 7, 8});
    // A second tone at -4 goes below the level-2 tone, so toneArray()[0] of the first unit stays
    // the tied one.
    units[0]->createNewToneWithLevel(-4);
    toneOf(units[1])->setThisAccidentalType(2);
    ASSERT_NE(tone->createNewTie(), nullptr);

    // Snapshot, archive and unarchive in turn: the copy checked below has passed through the keyed
    // archive format, not only through memory.
    const auto snapshot = note->createSnapShot();
    const auto data = platform::KeyedArchiver::archivedDataWithRootObject(*snapshot);
    const auto copy = platform::KeyedUnarchiver::unarchivedObjectOfClass<NoteSnapShot>(data);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->unitArray().size(), 2u);
    EXPECT_EQ(copy->unitArray()[0]->toneArray().size(), 2u);
    EXPECT_TRUE(copy->unitArray()[0]->toneArray()[0]->tieRight());
    EXPECT_TRUE(copy->unitArray()[1]->toneArray()[0]->tieLeft());

    // The restored note goes into bar 2, and pending changes are processed before its content is
    // read.
    auto* restored = s.context.insertNewObject<Note>("Note");
    restored->restoreFromSnapShot(copy.get());
    restored->setBar(s.bar(2));
    s.context.processPendingChanges();
    // Ties are not copied as objects: the left tone only notes that one is to be made.
    std::string expected = contentOf(note);
    std::string actual = contentOf(restored);
    // The original has exactly one tied tone, so the first match is the only one. Its 13
    // characters, the length of "tied=1 need=0", are swapped for the restored form.
    const auto tieMark = expected.find("tied=1 need=0");
    ASSERT_NE(tieMark, std::string::npos);
    expected.replace(tieMark, 13, "tied=0 need=1");
    EXPECT_EQ(actual, expected);
}

TEST(NoteTest, ABeatSlashSnapshotKeepsTheBeatOfItsBar) {
    Song s;
    Bar* b = s.bar(1);
    // A 6/8 bar: the beat slash made at tick 120 must carry 120 ticks, the bar's beat, into its
    // snapshot.
    b->setTimeType(TOVSymbolTime6_8);
    Note* note = b->createNewBeatSlashFrom(120);
    s.context.processPendingChanges();
    const auto snapshot = note->createSnapShot();
    // The cast checks that createSnapShot gives a NoteSnapShot before its units are read.
    const auto* snap = dynamic_cast<const NoteSnapShot*>(snapshot.get());
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->unitArray()[0]->duration(), 120u);
    EXPECT_EQ(snap->unitArray()[0]->type(), TOVUnitBeatSlash);
}

// ---- Tones: pitch, accidentals, enharmonic moves ----------------------------------------------------------

struct StepCase {
    int from;
    int up;
    int down;
};

// Each row gives a start type and the types accidentalUp and accidentalDown lead to from it. A
// fresh Song per row keeps the object counts apart.
TEST(NoteToneTest, AccidentalStepsFollowTheirTable) {
    const StepCase cases[] = {{0, 1, 4}, {1, 2, 0}, {2, 3, 1}, {3, 0, 2}, {4, 0, 5}, {5, 4, 0}};
    for (const StepCase& c : cases) {
        Song s;
        NoteTone* tone = toneOf(s.melo(s.bar(1), 0, 240, 1)->firstUnit());
        tone->setThisAccidentalType(c.from);
        tone->accidentalUp();
        EXPECT_EQ(tone->thisAccidentalType(), c.up) << "up from " << c.from;
        tone->setThisAccidentalType(c.from);
        tone->accidentalDown();
        EXPECT_EQ(tone->thisAccidentalType(), c.down) << "down from " << c.from;
        // After the down step, a SymbolAccidental object exists exactly when the resulting type is
        // non-zero.
        EXPECT_EQ(s.context.fetchObjects("SymbolAccidental").size(), c.down == 0 ? 0u : 1u);
    }
}

// level is the staff step before the move, accidental the type set on it, up chooses enharmonicUp
// over enharmonicDown, possible is what the matching can… query must answer, and level2 and
// accidental2 are the expected spelling afterwards.
struct EnharmonicCase {
    const char* name;
    std::int64_t level;
    int accidental;
    bool up; // the move
    bool possible;
    std::int64_t level2;
    int accidental2;
};

void PrintTo(const EnharmonicCase& c, std::ostream* os) {
    *os << c.name;
}

class EnharmonicTest : public ::testing::TestWithParam<EnharmonicCase> {};

// The move is made even when it is reported impossible. The expected values then equal the
// starting ones, so a refused move must leave the tone as it was.
TEST_P(EnharmonicTest, ReSpellsTheSamePitch) {
    const EnharmonicCase& c = GetParam();
    Song s;
    NoteTone* tone = toneOf(s.melo(s.bar(1), 0, 240, c.level)->firstUnit());
    tone->setThisAccidentalType(c.accidental);
    const std::int64_t midi = tone->midiNumber();
    EXPECT_EQ(c.up ? tone->canEnharmonicUp() : tone->canEnharmonicDown(), c.possible);
    c.up ? tone->enharmonicUp() : tone->enharmonicDown();
    EXPECT_EQ(tone->level(), c.level2);
    EXPECT_EQ(tone->thisAccidentalType(), c.accidental2);
    // Every respelling keeps the same MIDI number, whether or not the tone moved.
    EXPECT_EQ(tone->midiNumber(), midi);
}

INSTANTIATE_TEST_SUITE_P(Moves, EnharmonicTest,
                         ::testing::Values(EnharmonicCase{"CDownToBSharp", 1, 0, false, true, 0, 2},
                                           EnharmonicCase{"CUpToDDoubleFlat", 1, 0, true, true, 2, 5},
                                           EnharmonicCase{"BSharpUpToC", 0, 2, true, true, 1, 0},
                                           EnharmonicCase{"GSharpUpToAFlat", 5, 2, true, true, 6, 4},
                                           EnharmonicCase{"GSharpCannotGoDown", 5, 2, false, false, 5, 2},
                                           EnharmonicCase{"AFlatDownToGSharp", 6, 4, false, true, 5, 2},
                                           EnharmonicCase{"AFlatCannotGoUp", 6, 4, true, false, 6, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteToneTest, PitchFollowsClefKeyAndAccidentals) {
    Song s;
    // Level 1 in the default clef and key sounds MIDI 72; accidental type 2 raises it to 73.
    NoteTone* c5 = toneOf(s.melo(s.bar(1), 0, 240, 1)->firstUnit());
    EXPECT_EQ(c5->midiNumber(), 72);
    c5->setThisAccidentalType(2);
    EXPECT_EQ(c5->midiNumber(), 73);
    // Restating with nothing wanted and nothing in force leaves no accidental.
    NoteTone* plain = toneOf(s.melo(s.bar(2), 0, 240, 1)->firstUnit());
    // Bar 2 has no earlier accidental on this level, so wanting type 0 leaves no accidental.
    plain->updateAccidentalModeWithKey(0, 0);
    EXPECT_EQ(plain->thisAccidentalType(), 0);
    // After an earlier sharp on the level, the key's spelling needs a natural.
    NoteTone* later = toneOf(s.melo(s.bar(1), 240, 240, 1)->firstUnit());
    // The sharp set on c5 earlier in bar 1 is in force at tick 240 on the same level, so the mode
    // reads 2.
    EXPECT_EQ(later->accidentalMode(), 2);
    later->updateAccidentalModeWithKey(0, 0);
    // Wanting the key's spelling against that sharp needs an explicit type 1.
    EXPECT_EQ(later->thisAccidentalType(), 1);
    // Asking for what is already in force writes nothing.
    later->updateAccidentalModeWithKey(2, 0);
    // Wanting 2 while 2 is in force clears the written accidental to 0, and the mode stays 2.
    EXPECT_EQ(later->thisAccidentalType(), 0);
    EXPECT_EQ(later->accidentalMode(), 2);
}

// ---- Ties -------------------------------------------------------------------------------------------------

TEST(NoteToneTest, ATieReachesTheSamePitchInTheNextUnitOrNote) {
    Song s;
    // The left note is at 720 in bar 1 and its partner at 0 in bar 2, so the tie crosses a barline
    // to the next note.
    Note* a = s.melo(s.bar(1), 720, 240, 1);
    Note* b = s.melo(s.bar(2), 0, 240, 1);
    // A distracting tone at level 3 in the next unit: the tie must pick the level-1 tone, not this
    // one.
    NoteTone* other = b->firstUnit()->createNewToneWithLevel(3);
    NoteTone* left = toneOf(a->firstUnit());
    Tie* tie = left->createNewTie();
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->toneLeft(), left);
    EXPECT_NE(tie->toneRight(), other);
    EXPECT_EQ(tie->toneRight()->level(), 1);
    // Making it again replaces it.
    Tie* again = left->createNewTie();
    EXPECT_TRUE(tie->isDeleted());
    EXPECT_EQ(s.context.fetchObjects("Tie").size(), 1u);
    // Moving the right tone away leaves the tie nowhere to go: re-aiming removes it.
    again->toneRight()->setLevel(2);
    left->updateRightToneOfTie();
    EXPECT_EQ(left->tieRight(), nullptr);
    EXPECT_TRUE(s.context.fetchObjects("Tie").empty());
    // Without a next note of the pitch nothing is made.
    Note* lonely = s.melo(s.bar(5), 0, 240, 1);
    EXPECT_EQ(toneOf(lonely->firstUnit())->createNewTie(), nullptr);
    EXPECT_TRUE(s.context.fetchObjects("Tie").empty());
}

TEST(NoteToneTest, ArticulationsAndAccidentalsBelongToTheirTone) {
    Song s;
    Note* note = s.melo(s.bar(1), 0, 240, 1);
    NoteTone* tone = toneOf(note->firstUnit());
    // The articulation records its note and follows its flip, and its font is read from the
    // document each time, so a later setPlugInFontID shows at once.
    SymbolInNote* staccato = tone->createNewArticulationWithTypeFrame(TOVSymbolTenuto, {1, 1, 2, 2});
    EXPECT_TRUE(staccato->flip()) << "an articulation takes its note's flip";
    EXPECT_EQ(staccato->note(), note);
    s.d->setPlugInFontID("Jazz");
    EXPECT_EQ(staccato->plugInFontID(), QString("Jazz")) << "the font of the note's document";
    NoteTone* other = toneOf(s.melo(s.bar(1), 240, 240, 1)->firstUnit());
    // A tone removes only its own articulations; a call with another tone's one is ignored.
    other->removeArticulation(staccato);
    EXPECT_FALSE(staccato->isDeleted()) << "another tone's articulation stays";
    tone->removeArticulation(staccato);
    EXPECT_TRUE(staccato->isDeleted());

    SymbolAccidental* sharp = tone->createNewAccidentalWithTypeFrame(TOVSymbolSharp, {});
    EXPECT_EQ(tone->accidental(), sharp);
    EXPECT_EQ(sharp->noteTone(), tone);
    // A tone holds at most one accidental: making a flat deletes the sharp, and the type reads 4.
    SymbolAccidental* flat = tone->createNewAccidentalWithTypeFrame(TOVSymbolFlat, {});
    EXPECT_TRUE(sharp->isDeleted());
    EXPECT_EQ(tone->thisAccidentalType(), 4);
    // Changing the type retypes the existing accidental object in place, here to a natural, rather
    // than making a new one.
    tone->setThisAccidentalType(1);
    EXPECT_EQ(tone->accidental(), flat) << "an existing accidental changes its type";
    EXPECT_EQ(flat->type(), TOVSymbolNatural);
    // Type 9 maps to no accidental symbol, so the object keeps its natural type.
    tone->setThisAccidentalType(9);
    EXPECT_EQ(flat->type(), TOVSymbolNatural) << "no accidental type: nothing changes";
    // Removing the accidental deletes the object and resets the type to 0.
    tone->removeAccidental();
    EXPECT_TRUE(flat->isDeleted());
    EXPECT_EQ(tone->thisAccidentalType(), 0);
}

TEST(NoteToneTest, AnAccidentalsToneSetterAlwaysSendsItsNotice) {
    Song s;
    NoteTone* tone = toneOf(s.melo(s.bar(1), 0, 240, 1)->firstUnit());
    SymbolAccidental* sharp = tone->createNewAccidentalWithTypeFrame(TOVSymbolDoubleSharp, {});
    int notices = 0;
    // Counts notices on the noteToneOfAccidental key. Setting the tone it already has must still
    // send one, so observers cannot rely on a real change.
    auto token = sharp->addObserver("noteToneOfAccidental", [&](const platform::Change&) { ++notices; });
    sharp->setNoteTone(tone);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(sharp->noteTone(), tone);
    sharp->removeObserver(token);
}

// ---- Orders kept between calls ----------------------------------------------------------------------------

// The units of a note and the notes and chords of a bar are sorted once and kept until a member or a timing
// changes: each such change, its undo and its redo must show in the very next call, and members with the
// same timing stay in the order they were put in.
TEST(NoteTest, KeptOrdersFollowEveryChangeItsUndoAndItsRedo) {
    // Two notes at 0 and 480, chords at 0 and 960, and a beamed note from 960 whose units unitA
    // (960) and unitB (1080) are tracked by pointer.
    Song s;
    Bar* b = s.bar(1);
    Note* first = s.melo(b, 0, 240);
    Note* second = s.melo(b, 480, 240);
    Chord* early = b->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 12, 70, 17), 0);
    Chord* late = b->createNewChordWithElemsTiming(TOVChordElems::fromCodes(5, 12, 70, 17), 960);
    s.context.processPendingChanges();
    Note* beamed = b->makeBeamOn({s.melo(b, 960, 120), s.melo(b, 1080, 120)});
    ASSERT_NE(beamed, nullptr);
    const std::vector<NoteUnit*> units = beamed->unitArray();
    ASSERT_EQ(units.size(), 2u);
    NoteUnit* unitA = units[0];
    NoteUnit* unitB = units[1];
    ASSERT_EQ(b->noteArray(), (std::vector<Note*>{first, second, beamed}));
    ASSERT_EQ(b->chordArray(), (std::vector<Chord*>{early, late}));

    UndoEnabled recording(s.context);
    platform::UndoManager& undo = s.context.undoManager();
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<Note*> notes;
        std::vector<NoteUnit*> units;
        std::vector<Chord*> chords;
    };
    // The steps run in order, and each starts from the state the previous step left after its
    // redo. The expected orders therefore carry over from row to row. Each row gives the notes,
    // units and chords expected after its change; an empty notes list is checked by count only.
    const std::vector<Step> steps = {
        {"a unit re-timed before the other",
         [&] { unitB->setTiming(900); },
         {first, second, beamed},
         {unitB, unitA},
         {early, late}},
        {"a note re-timed after another",
         [&] { first->firstUnit()->setTiming(720); },
         {second, first, beamed},
         {unitB, unitA},
         {early, late}},
        {"a chord re-timed",
         [&] {
             // Swapping the chords' timings, 0 and 960 becoming 480 and 0, reverses their order.
             late->setTiming(0);
             early->setTiming(480);
         },
         {second, first, beamed},
         {unitB, unitA},
         {late, early}},
        {"a write that moves nothing",
         [&] { second->setFrame(platform::Rect(1, 2, 3, 4)); },
         {second, first, beamed},
         {unitB, unitA},
         {late, early}},
        {"chords at one timing in their insertion order",
         [&] { late->setTiming(480); },
         {second, first, beamed},
         {unitB, unitA},
         {early, late}},
        {"a note taken out", [&] { b->removeNote(first); }, {second, beamed}, {unitB, unitA}, {early, late}},
        {"a note put in", [&] { s.melo(b, 1440, 240); }, {}, {unitB, unitA}, {early, late}},
    };
    // Every change is made in its own undo group. After it, undo must restore the earlier orders
    // and redo the later ones, each visible in the very next call.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::vector<Note*> notesBefore = b->noteArray();
        const std::vector<NoteUnit*> unitsBefore = beamed->unitArray();
        const std::vector<Chord*> chordsBefore = b->chordArray();
        undo.beginUndoGrouping();
        step.change();
        undo.endUndoGrouping();
        s.context.processPendingChanges();
        const std::vector<Note*> notesAfter = b->noteArray();
        if (!step.notes.empty()) {
            EXPECT_EQ(notesAfter, step.notes);
        } else {
            EXPECT_EQ(notesAfter.size(), notesBefore.size() + 1);
        }
        EXPECT_EQ(beamed->unitArray(), step.units);
        EXPECT_EQ(beamed->firstUnit(), step.units.front());
        EXPECT_EQ(beamed->lastUnit(), step.units.back());
        EXPECT_EQ(b->chordArray(), step.chords);

        undo.undo();
        EXPECT_EQ(b->noteArray(), notesBefore);
        EXPECT_EQ(beamed->unitArray(), unitsBefore);
        EXPECT_EQ(b->chordArray(), chordsBefore);
        undo.redo();
        EXPECT_EQ(b->noteArray(), notesAfter);
        EXPECT_EQ(beamed->unitArray(), step.units);
        EXPECT_EQ(b->chordArray(), step.chords);
    }
}

} // namespace
