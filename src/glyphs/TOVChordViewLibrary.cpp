/*
 * Loads the chord glyph outlines of one font from its SVG files and answers copies of them by key.
 * setFontID drives loading: it stores the ID, bumps the generation counter, rebuilds the three
 * keyed dictionaries from the static key lists, and reads the slash and hyphen glyphs. Every read
 * goes through readGlyph, which finds the file for the current font ID. A glyph whose file cannot
 * be found or read is left out, so a lookup for it answers an empty optional. Lookups go through
 * lookUp, which returns the stored outline by value, so callers can transform the result without
 * touching the library.
 */
#include "glyphs/TOVChordViewLibrary.h"

#include "glyphs/SVGUtils.h"
#include "model/TOVUtils.h"

#include <filesystem>

namespace {

// Gives an empty optional both for a missing key and for a key with no entry, so callers cannot
// tell these cases apart.
std::optional<platform::BezierPath> lookUp(const TOVChordViewLibrary::PathDictionary& dictionary,
                                           const std::optional<std::string>& key) {
    if (!key) {
        return std::nullopt;
    }
    auto found = dictionary.find(*key);
    if (found == dictionary.end()) {
        return std::nullopt;
    }
    // Returning by value copies the path out of the map, so the stored outline cannot be changed
    // through the result.
    return found->second;
}

} // namespace

TOVChordViewLibrary::TOVChordViewLibrary(const std::string& fontID) {
    // All loading happens through setFontID, so a constructed library holds glyphs only if that
    // call got past its equality check.
    setFontID(fontID);
}

void TOVChordViewLibrary::setFontID(const std::string& fontID) {
    // Setting the same ID twice neither rereads the files nor advances the generation.
    if (fontID == fontID_) {
        return;
    }
    // The ID must be stored before any read, because readGlyph resolves each file with fontID_;
    // reading first would load the previous font's glyphs.
    fontID_ = fontID;
    // The counter advances once per font change, before any glyph is read, so a holder comparing
    // generations sees one step per reload.
    ++generation_;
    initDictionaryBezierPathStep1();
    initDictionaryBezierPathStep2();
    initDictionaryBezierPathStep3();
    // The slash and hyphen outlines are replaced like the dictionaries, so a glyph absent from the
    // new font becomes empty rather than keeping the old font's outline.
    bezierPathSlash_ = readGlyph(slashResourceKey);
    bezierPathHyphen_ = readGlyph(hyphenResourceKey);
}

void TOVChordViewLibrary::initDictionaryBezierPathStep1() {
    // Building a fresh map and moving it in replaces the whole dictionary, so keys the new font
    // lacks do not survive from the previous font.
    PathDictionary dictionary;
    for (const auto& key : step1ResourceKeys()) {
        registerBezierPathForResourceInDictionary(key, dictionary);
    }
    dictBezierPathStep1_ = std::move(dictionary);
}

void TOVChordViewLibrary::initDictionaryBezierPathStep2() {
    // The same pattern as step 1. "chord6" is also in the step 3 list, and each dictionary reads
    // its own copy of it.
    PathDictionary dictionary;
    for (const auto& key : step2ResourceKeys()) {
        registerBezierPathForResourceInDictionary(key, dictionary);
    }
    dictBezierPathStep2_ = std::move(dictionary);
}

void TOVChordViewLibrary::initDictionaryBezierPathStep3() {
    // Filled from the step 3 key list in the same way as steps 1 and 2.
    PathDictionary dictionary;
    for (const auto& key : step3ResourceKeys()) {
        registerBezierPathForResourceInDictionary(key, dictionary);
    }
    dictBezierPathStep3_ = std::move(dictionary);
}

void TOVChordViewLibrary::registerBezierPathForResourceInDictionary(const std::string& key,
                                                                    PathDictionary& dictionary) const {
    // When no glyph is read, nothing is inserted. With operator[], a key listed twice would
    // overwrite the earlier entry with the later read.
    if (auto path = readGlyph(key)) {
        dictionary[key] = std::move(*path);
    }
}

std::optional<platform::BezierPath> TOVChordViewLibrary::readGlyph(const std::string& key) const {
    // Resolves the key to an SVG file path in the current font; an unresolved key yields no glyph.
    auto file = TOVUtils::pathForResourceOfTypeFontID(key, "svg", fontID_);
    if (!file) {
        return std::nullopt;
    }
    // The error_code overload of is_regular_file does not throw. A filesystem error makes it
    // return false, which is treated the same as a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) {
        return std::nullopt;
    }
    // The result depends entirely on the SVG parser; the file has only been checked to be a
    // regular file.
    return SVGUtils::bezierPathFromSVGFile(*file);
}

std::optional<platform::BezierPath>
TOVChordViewLibrary::bezierPathForStep1WithResourceKey(const std::optional<std::string>& key) const {
    // A null key returns empty before any search, so callers can pass an optional chord component
    // unchanged.
    return lookUp(dictBezierPathStep1_, key);
}

std::optional<platform::BezierPath>
TOVChordViewLibrary::bezierPathForStep2WithResourceKey(const std::optional<std::string>& key) const {
    return lookUp(dictBezierPathStep2_, key);
}

std::optional<platform::BezierPath>
TOVChordViewLibrary::bezierPathForStep3WithResourceKey(const std::optional<std::string>& key) const {
    return lookUp(dictBezierPathStep3_, key);
}

// Cases 0 and 1 return whatever was loaded, which may itself be empty if the font has no such
// file.
std::optional<platform::BezierPath> TOVChordViewLibrary::bezierPathSlashFor(int kind) const {
    switch (kind) {
    case 0:
        return bezierPathSlash_;
    case 1:
        return bezierPathHyphen_;
    default:
        return std::nullopt;
    }
}

const std::vector<std::string>& TOVChordViewLibrary::step1ResourceKeys() {
    // A function-local static is built on first call and then shared. The order of the keys is the
    // order in which the glyphs are read.
    static const std::vector<std::string> keys = {
        "chordC",       "chordCSharp",  "chordCSharp-", "chordDFlat",  "chordDFlat-", "chordD",
        "chordDSharp",  "chordDSharp-", "chordEFlat",   "chordEFlat-", "chordE",      "chordF",
        "chordFSharp",  "chordFSharp-", "chordGFlat",   "chordGFlat-", "chordG",      "chordGSharp",
        "chordGSharp-", "chordAFlat",   "chordAFlat-",  "chordA",      "chordASharp", "chordASharp-",
        "chordBFlat",   "chordBFlat-",  "chordB"};
    return keys;
}

const std::vector<std::string>& TOVChordViewLibrary::step2ResourceKeys() {
    static const std::vector<std::string> keys = {
        "chord6",       "chord7",       "chordDelta7",  "chordM6",      "chordM7",     "chordMDelta7",
        "chordM7-5",    "chordDim",     "chordDim7",    "chordM",       "chord-",      "chord-7-5",
        "chordPhy",     "chordM7Flat5", "chord-7Flat5", "chord-6",      "chordCircle", "chordMMaj7",
        "chord-Delta7", "chord-maj7",   "chordMaj7",    "chordCircle7", "chord-7"};
    return keys;
}

const std::vector<std::string>& TOVChordViewLibrary::step3ResourceKeys() {
    // Tension and alteration glyphs, read into the step 3 dictionary by
    // initDictionaryBezierPathStep3.
    static const std::vector<std::string> keys = {"chordSus4",
                                                  "chord+5",
                                                  "chord6",
                                                  "chord9",
                                                  "chord11",
                                                  "chord13",
                                                  "chordOmit3",
                                                  "chordSus4(9)",
                                                  "chord-5",
                                                  "chord6_9",
                                                  "chord9(11)",
                                                  "chord+11",
                                                  "chord-13",
                                                  "chordOmit5",
                                                  "chordSus4(-9)",
                                                  "chord+5(9)",
                                                  "chord6_9(+11)",
                                                  "chord9(+11)",
                                                  "chord11(13)",
                                                  "chord-9",
                                                  "chord4",
                                                  "chord-5(9)",
                                                  "chord9(13)",
                                                  "chord11(-13)",
                                                  "chord+",
                                                  "chord2",
                                                  "chord+5(-9)",
                                                  "chord9(-13)",
                                                  "chord+11(13)",
                                                  "chord-5(-9)",
                                                  "chord-9(13)",
                                                  "chord+11(-13)",
                                                  "chord+5(+9)",
                                                  "chord-9(-13)",
                                                  "chord-5(+9)",
                                                  "chord+9",
                                                  "chord+9(-13)",
                                                  "chordAdd9",
                                                  "chordSus4(Flat9)",
                                                  "chordAug",
                                                  "chordSharp5",
                                                  "chordFlat5",
                                                  "chordAug(9)",
                                                  "chordSharp5(9)",
                                                  "chordFlat5(9)",
                                                  "chordAug(-9)",
                                                  "chordAug(Flat9)",
                                                  "chordSharp5(Flat9)",
                                                  "chordFlat5(Flat9)",
                                                  "chordAug(+9)",
                                                  "chordSharp5(Sharp9)",
                                                  "chordAug(Sharp9)",
                                                  "chordFlat5(Sharp9)",
                                                  "chord6_9(Sharp11)",
                                                  "chordFlat9",
                                                  "chordSharp9",
                                                  "chord9(Sharp11)",
                                                  "chord9(Flat13)",
                                                  "chordFlat9(13)",
                                                  "chordFlat9(Flat13)",
                                                  "chordSharp9(Flat13)",
                                                  "chordSharp11",
                                                  "chord11(Flat13)",
                                                  "chordSharp11(13)",
                                                  "chordSharp11(Flat13)",
                                                  "chordFlat13"};
    return keys;
}
