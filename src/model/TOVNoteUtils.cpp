/*
 * Converts between the symbol codes stored in bars and tones and the clef, key and accidental
 * types. Switches handle the one-to-one pairs and three small tables handle key signatures. Each
 * function answers a fixed fallback for a code it does not know (an unrecognised type, 0 or none)
 * instead of failing, so any stored value can be passed.
 */
#include "model/TOVNoteUtils.h"

#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"

#include <array>

namespace {

// Key-signature symbols: TOVSymbolKeySharp1 + n - 1 for n sharps, TOVSymbolKeyFlat1 + n - 1 for n flats.
constexpr std::array<int, 7> kKeyOfSharps = {TOVKeyG, TOVKeyD,      TOVKeyA,     TOVKeyE,
                                             TOVKeyB, TOVKeyFSharp, TOVKeyCSharp};
// Seven flats has no key type of its own and reads as its enharmonic twin, B major.
constexpr std::array<int, 7> kKeyOfFlats = {TOVKeyF,  TOVKeyBb, TOVKeyEb, TOVKeyAb,
                                            TOVKeyDb, TOVKeyGb, TOVKeyB};
// Indexed by key type 0..13, where entry 0 holds 0 (no signature). TOVSymbolKeyFlat7 appears
// nowhere in it, so seven flats, read as TOVKeyB, are written back as another symbol.
constexpr std::array<int, 14> kSymbolOfKey = {0,
                                              TOVSymbolKeySharp7,
                                              TOVSymbolKeyFlat5,
                                              TOVSymbolKeySharp2,
                                              TOVSymbolKeyFlat3,
                                              TOVSymbolKeySharp4,
                                              TOVSymbolKeyFlat1,
                                              TOVSymbolKeySharp6,
                                              TOVSymbolKeyFlat6,
                                              TOVSymbolKeySharp1,
                                              TOVSymbolKeyFlat4,
                                              TOVSymbolKeySharp3,
                                              TOVSymbolKeyFlat2,
                                              TOVSymbolKeySharp5};

} // namespace

int TOVNoteUtils::clefTypeFromClefSymbolType(int symbolType) {
    switch (symbolType) {
    case TOVSymbolClefG:
        return TOVClefTreble;
    case TOVSymbolClefF:
        return TOVClefBass;
    default:
        return TOVClefUnrecognised;
    }
}

int TOVNoteUtils::keyTypeFromKeySignatureSymbolType(int symbolType) {
    // No symbol and the natural sign both leave the key without accidentals, so both read as C.
    if (symbolType == 0 || symbolType == TOVSymbolKeyNatural) {
        return TOVKeyC;
    }
    // Counts on the seven sharp codes being consecutive: TOVSymbolKeySharp1 + 2 gives index 2,
    // which is TOVKeyA.
    if (symbolType >= TOVSymbolKeySharp1 && symbolType < TOVSymbolKeySharp1 + 7) {
        return kKeyOfSharps[symbolType - TOVSymbolKeySharp1];
    }
    // The same for flats: TOVSymbolKeyFlat1 + 6 gives index 6, which is TOVKeyB.
    if (symbolType >= TOVSymbolKeyFlat1 && symbolType < TOVSymbolKeyFlat1 + 7) {
        return kKeyOfFlats[symbolType - TOVSymbolKeyFlat1];
    }
    return TOVKeyUnrecognised;
}

int TOVNoteUtils::keySignatureSymbolTypeFromKeyType(int keyType) {
    // Checked before indexing: a type such as 15 is past the last index, 13, and answers 0 rather
    // than reading outside the table.
    if (keyType < 0 || keyType >= static_cast<int>(kSymbolOfKey.size())) {
        return 0;
    }
    return kSymbolOfKey[keyType];
}

int TOVNoteUtils::accidentalTypeFromSymbolType(int symbolType) {
    switch (symbolType) {
    case TOVSymbolSharp:
        return TOVAccidentalSharp;
    case TOVSymbolDoubleSharp:
        return TOVAccidentalDoubleSharp;
    case TOVSymbolFlat:
        return TOVAccidentalFlat;
    case TOVSymbolDoubleFlat:
        return TOVAccidentalDoubleFlat;
    case TOVSymbolNatural:
        return TOVAccidentalNatural;
    default:
        return TOVAccidentalNone;
    }
}

// The inverse of accidentalTypeFromSymbolType for its five accidentals, so a round trip returns
// the symbol it started from.
int TOVNoteUtils::symbolTypeFromAccidentalType(int accidentalType) {
    switch (accidentalType) {
    case TOVAccidentalNatural:
        return TOVSymbolNatural;
    case TOVAccidentalSharp:
        return TOVSymbolSharp;
    case TOVAccidentalDoubleSharp:
        return TOVSymbolDoubleSharp;
    case TOVAccidentalFlat:
        return TOVSymbolFlat;
    case TOVAccidentalDoubleFlat:
        return TOVSymbolDoubleFlat;
    default:
        return 0;
    }
}

// Only the five accidental items of the palette have a symbol; any other item answers 0, as an
// unknown accidental type does above.
int TOVNoteUtils::symbolTypeFromNoteType(int noteType) {
    switch (noteType) {
    case TOVNoteItemSharp:
        return TOVSymbolSharp;
    case TOVNoteItemDoubleSharp:
        return TOVSymbolDoubleSharp;
    case TOVNoteItemNatural:
        return TOVSymbolNatural;
    case TOVNoteItemFlat:
        return TOVSymbolFlat;
    case TOVNoteItemDoubleFlat:
        return TOVSymbolDoubleFlat;
    default:
        return 0;
    }
}
