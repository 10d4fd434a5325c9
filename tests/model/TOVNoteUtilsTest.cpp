/*
 * Checks the TOVNoteUtils conversions between symbol codes and model types for clefs, key
 * signatures, accidentals and note-palette items. Each check is a table of input and expected
 * output, fed through expectMapping. Round-trip loops then run conversions in both directions.
 * Neighbours of the valid ranges, zero and INT_MIN/INT_MAX are included so the fallback results
 * are pinned as well.
 */
#include "model/TOVNoteUtils.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One expected conversion: the code fed to a converter and the code it must return.
struct Mapping {
    int in;
    int out;
};

// Uses EXPECT_EQ rather than ASSERT, so every failing case is reported, not just the first. The
// message names the function and its input, for example "clefTypeFromClefSymbolType(0)". Only
// plain int(int) functions fit the pointer, so static members and free functions work but lambdas
// with captures do not.
void expectMapping(int (*convert)(int), const std::vector<Mapping>& cases, const char* name) {
    for (const Mapping& c : cases) {
        EXPECT_EQ(convert(c.in), c.out) << name << "(" << c.in << ")";
    }
}

} // namespace

// Only the G and F clef symbols give named clef types. The codes just above F and just below G,
// zero, a negative code and INT_MIN all give the same fallback value, 2.
TEST(TOVNoteUtilsTest, ClefSymbolsGiveClefTypes) {
    expectMapping(&TOVNoteUtils::clefTypeFromClefSymbolType,
                  {{TOVSymbolClefG, TOVClefTreble},
                   {TOVSymbolClefF, TOVClefBass},
                   {TOVSymbolClefF + 1, 2},
                   {0, 2},
                   {TOVSymbolClefG - 1, 2},
                   {-TOVSymbolClefG, 2},
                   {INT_MIN, 2}},
                  "clefTypeFromClefSymbolType");
}

// Zero and the natural symbol both give C major. The codes one below Sharp1 and one above Natural
// probe both edges of the accepted codes, and 1, 600, a negative code and INT_MAX check that stray
// values give Unrecognised.
TEST(TOVNoteUtilsTest, KeySignatureSymbolsGiveKeyTypes) {
    expectMapping(&TOVNoteUtils::keyTypeFromKeySignatureSymbolType,
                  {
                      {0, TOVKeyC},
                      // one to seven sharps
                      {TOVSymbolKeySharp1, TOVKeyG},
                      {TOVSymbolKeySharp2, TOVKeyD},
                      {TOVSymbolKeySharp3, TOVKeyA},
                      {TOVSymbolKeySharp4, TOVKeyE},
                      {TOVSymbolKeySharp5, TOVKeyB},
                      {TOVSymbolKeySharp6, TOVKeyFSharp},
                      {TOVSymbolKeySharp7, TOVKeyCSharp},
                      // one to seven flats; seven flats reads as B major
                      {TOVSymbolKeyFlat1, TOVKeyF},
                      {TOVSymbolKeyFlat2, TOVKeyBb},
                      {TOVSymbolKeyFlat3, TOVKeyEb},
                      {TOVSymbolKeyFlat4, TOVKeyAb},
                      {TOVSymbolKeyFlat5, TOVKeyDb},
                      {TOVSymbolKeyFlat6, TOVKeyGb},
                      {TOVSymbolKeyFlat7, TOVKeyB},
                      // a key change to C major
                      {TOVSymbolKeyNatural, TOVKeyC},
                      // unknown codes
                      {TOVSymbolKeySharp1 - 1, TOVKeyUnrecognised},
                      {TOVSymbolKeyNatural + 1, TOVKeyUnrecognised},
                      {600, TOVKeyUnrecognised},
                      {1, TOVKeyUnrecognised},
                      {-TOVSymbolKeySharp1, TOVKeyUnrecognised},
                      {INT_MAX, TOVKeyUnrecognised},
                  },
                  "keyTypeFromKeySignatureSymbolType");
}

// The reverse direction picks one spelling per key: D flat is five flats, G flat six flats, F
// sharp six sharps and B five sharps. None, Unrecognised, 16, -1 and INT_MIN all give 0, the same
// code that C major gives.
TEST(TOVNoteUtilsTest, KeyTypesGiveKeySignatureSymbols) {
    expectMapping(&TOVNoteUtils::keySignatureSymbolTypeFromKeyType,
                  {{TOVKeyC, 0},
                   {TOVKeyCSharp, TOVSymbolKeySharp7},
                   {TOVKeyDb, TOVSymbolKeyFlat5},
                   {TOVKeyD, TOVSymbolKeySharp2},
                   {TOVKeyEb, TOVSymbolKeyFlat3},
                   {TOVKeyE, TOVSymbolKeySharp4},
                   {TOVKeyF, TOVSymbolKeyFlat1},
                   {TOVKeyFSharp, TOVSymbolKeySharp6},
                   {TOVKeyGb, TOVSymbolKeyFlat6},
                   {TOVKeyG, TOVSymbolKeySharp1},
                   {TOVKeyAb, TOVSymbolKeyFlat4},
                   {TOVKeyA, TOVSymbolKeySharp3},
                   {TOVKeyBb, TOVSymbolKeyFlat2},
                   {TOVKeyB, TOVSymbolKeySharp5},
                   {TOVKeyNone, 0},
                   {TOVKeyUnrecognised, 0},
                   {16, 0},
                   {-1, 0},
                   {INT_MIN, 0}},
                  "keySignatureSymbolTypeFromKeyType");
}

// The first loop covers every int from 0 to TOVKeyB, so every value in that range must be a key
// that maps to a signature and back unchanged.
TEST(TOVNoteUtilsTest, KeySignaturesSurviveTheRoundTripExceptSevenFlats) {
    for (int key = 0; key <= TOVKeyB; ++key) {
        EXPECT_EQ(TOVNoteUtils::keyTypeFromKeySignatureSymbolType(
                      TOVNoteUtils::keySignatureSymbolTypeFromKeyType(key)),
                  key);
    }
    // This loop relies on the signature codes from Sharp1 to Flat6 being contiguous. Flat7 is left
    // out because it reads as B, and B is written back as five sharps.
    for (int symbol = TOVSymbolKeySharp1; symbol <= TOVSymbolKeyFlat6; ++symbol) {
        EXPECT_EQ(TOVNoteUtils::keySignatureSymbolTypeFromKeyType(
                      TOVNoteUtils::keyTypeFromKeySignatureSymbolType(symbol)),
                  symbol);
    }
    // Seven flats comes back as five sharps, its enharmonic twin.
    EXPECT_EQ(TOVNoteUtils::keySignatureSymbolTypeFromKeyType(
                  TOVNoteUtils::keyTypeFromKeySignatureSymbolType(TOVSymbolKeyFlat7)),
              TOVSymbolKeySharp5);
}

// The forward table also checks the codes just outside Sharp..Natural, plus 0 and 2, all of which
// must give 0.
TEST(TOVNoteUtilsTest, AccidentalSymbolsAndTypesMapBothWays) {
    expectMapping(&TOVNoteUtils::accidentalTypeFromSymbolType,
                  {{TOVSymbolSharp, TOVAccidentalSharp},
                   {TOVSymbolDoubleSharp, TOVAccidentalDoubleSharp},
                   {TOVSymbolFlat, TOVAccidentalFlat},
                   {TOVSymbolDoubleFlat, TOVAccidentalDoubleFlat},
                   {TOVSymbolNatural, TOVAccidentalNatural},
                   {TOVSymbolSharp - 1, 0},
                   {TOVSymbolNatural + 1, 0},
                   {0, 0},
                   {2, 0}},
                  "accidentalTypeFromSymbolType");
    // The reverse direction gives 0 both for None and for ints outside the accidental types, such
    // as 6 and -1.
    expectMapping(&TOVNoteUtils::symbolTypeFromAccidentalType,
                  {{TOVAccidentalNatural, TOVSymbolNatural},
                   {TOVAccidentalSharp, TOVSymbolSharp},
                   {TOVAccidentalDoubleSharp, TOVSymbolDoubleSharp},
                   {TOVAccidentalFlat, TOVSymbolFlat},
                   {TOVAccidentalDoubleFlat, TOVSymbolDoubleFlat},
                   {TOVAccidentalNone, 0},
                   {6, 0},
                   {-1, 0}},
                  "symbolTypeFromAccidentalType");
    // Relies on the accidental types from Natural to DoubleFlat being contiguous ints. Each one
    // must survive symbol and back.
    for (int accidental = TOVAccidentalNatural; accidental <= TOVAccidentalDoubleFlat; ++accidental) {
        EXPECT_EQ(TOVNoteUtils::accidentalTypeFromSymbolType(
                      TOVNoteUtils::symbolTypeFromAccidentalType(accidental)),
                  accidental);
    }
}

// Only the five accidental palette items give accidental symbols. Tie, harmony tone and a
// note-group unit type give 0. So does TOVSymbolSharp itself, which shows that a symbol code is
// not accepted in place of a palette item.
TEST(TOVNoteUtilsTest, NotePaletteAccidentalsGiveAccidentalSymbols) {
    expectMapping(&TOVNoteUtils::symbolTypeFromNoteType,
                  {{TOVNoteItemSharp, TOVSymbolSharp},
                   {TOVNoteItemDoubleSharp, TOVSymbolDoubleSharp},
                   {TOVNoteItemNatural, TOVSymbolNatural},
                   {TOVNoteItemFlat, TOVSymbolFlat},
                   {TOVNoteItemDoubleFlat, TOVSymbolDoubleFlat},
                   {TOVNoteItemTie, 0},
                   {TOVNoteItemHarmonyTone, 0},
                   {TOVUnitTypeOf(TOVUnitGroupNote, 1), 0},
                   {TOVSymbolSharp, 0}},
                  "symbolTypeFromNoteType");
}
