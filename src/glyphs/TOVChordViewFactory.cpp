/*
 * Turns a chord's element codes (root, quality, tension, bass and slash) into glyph keys according
 * to the notation profile switches, fetches each glyph outline from the font's library with the
 * default library as fallback, and places the glyphs relative to the root into one chord outline.
 * placeChordFontID does the placing for two sinks, building either the real outline or only its
 * extent, so sizes can be cached without building paths. Typesets are cached per font and per
 * chord key and rebuilt when a library object or its generation changes; outlines are filled in on
 * first request. The same keys also spell the chord as reading text.
 */
#include "glyphs/TOVChordViewFactory.h"

#include "glyphs/SVGUtils.h"
#include "model/TOVChordElems.h"
#include "model/TOVUtils.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

namespace {

constexpr int kNoRoot = TOVChordNoStep;
constexpr int kNoQuality = TOVChordPlainTriad;
constexpr int kNoTension = TOVChordNoTension;
constexpr const char* kDefaultFontID = "Default";

using Key = std::optional<std::string>;

// A key chosen by one profile switch: the first for 0, the second for 1, none for any other value.
Key bySwitch(int value, const char* whenOff, const char* whenOn) {
    // Example: minor 1 with "chordM" and "chord-" gives "chord-"; a switch of 2 gives no key, so
    // that element has no glyph.
    if (value == 0) {
        return whenOff;
    }
    if (value == 1) {
        return whenOn;
    }
    return std::nullopt;
}

// Indexed by root code, 0 "chordC" to 16 "chordB", with sharp and flat spellings between; the
// codes of those spellings are exactly the ones hasAccidental lists.
const std::array<const char*, 17> kRootKeys = {
    "chordC",     "chordCSharp", "chordDFlat",  "chordD",     "chordDSharp", "chordEFlat",
    "chordE",     "chordF",      "chordFSharp", "chordGFlat", "chordG",      "chordGSharp",
    "chordAFlat", "chordA",      "chordASharp", "chordBFlat", "chordB"};

// Used by resourceKeyForBaseElem to pick the stacked variant, and by nothing else here.
bool hasAccidental(int root) {
    switch (root) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9:
    case 11:
    case 12:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}

// The gaps after a root with an accidental, which leaves room under its right side: column A between
// root and quality, B for tension 22, C for tension 15 with `augmented` on, D for tensions 29 and 43
// with `augmented` off. Rows are root codes 1 to 15; C and B (0 and 16) have 1.0 everywhere.
struct RootMargins {
    double a, b, c, d;
};
const std::array<RootMargins, 15> kRootMargins = {{
    {-3.5, -1.0, -2.0, -1.5},     // C sharp
    {-3.0, -1.0, -2.0, -1.0},     // D flat
    {1.0, 1.0, 1.0, 1.0},         // D
    {-3.0, -1.0, -2.0, -1.0},     // D sharp
    {-3.5, -1.0, -2.0, -1.5},     // E flat
    {1.0, 1.0, 1.0, 1.0},         // E
    {1.0, 1.0, 1.0, 1.0},         // F
    {-3.5, -1.0, -2.0, -1.5},     // F sharp
    {-3.5, -1.0, -2.0, -1.5},     // G flat
    {1.0, 1.0, 1.0, 1.0},         // G
    {-3.5, -1.0, -2.0, -1.5},     // G sharp
    {-0.25, -0.25, -0.25, -0.25}, // A flat
    {1.0, 1.0, 1.0, 1.0},         // A
    {0.25, 0.25, 0.25, 0.25},     // A sharp
    {-3.5, -1.0, -2.0, -1.5},     // B flat
}};

std::optional<RootMargins> rootMargins(int root) {
    // Codes 0 and 16 and anything out of range have no row; the margin functions then use 1.0.
    if (root < 1 || root > 15) {
        return std::nullopt;
    }
    return kRootMargins[static_cast<std::size_t>(root - 1)];
}

bool isAugmentedTension(int tension) {
    // The tensions whose keys go through the augmented switch in resourceKeyForStep3Elem.
    return tension == 1 || tension == 15 || tension == 29 || tension == 43;
}

struct Placed {
    double x = 0, y = 0, width = 0, height = 0;
};

Placed sizeOf(const std::optional<platform::BezierPath>& path) {
    // Only the size is filled in; the caller sets x and y, and a missing glyph gives 0 by 0.
    Placed placed;
    if (path) {
        platform::Rect bounds = path->bounds();
        placed.width = bounds.width();
        placed.height = bounds.height();
    }
    return placed;
}

// Where the placed glyphs go: the chord's outline, each glyph moved to its place and added to it.
class OutlineSink {
public:
    void add(std::optional<platform::BezierPath>& glyph, const Placed& at) {
        if (!glyph) {
            return;
        }
        // Moves the caller's glyph in place before copying it into the outline.
        glyph->translate(at.x, at.y);
        path_.appendPath(*glyph);
    }
    bool isEmpty() const { return path_.isEmpty(); }
    platform::Rect bounds() const { return path_.bounds(); }
    void translate(double dx, double dy) { path_.translate(dx, dy); }
    void scaleForChord() { SVGUtils::defaultScaleBezierPathForChord(&path_); }
    platform::BezierPath& path() { return path_; }

private:
    platform::BezierPath path_;
};

// Or only the extent of the placed glyphs, as the outline's bounds would be: each glyph's bounds moved to
// its place, the extremes moved and scaled as the outline's points are (a glyph's extremes are points of
// it, and moving or scaling keeps the order of coordinates).
class ExtentSink {
public:
    void add(const std::optional<platform::BezierPath>& glyph, const Placed& at) {
        // Missing or empty glyphs add no corner to the extent.
        if (!glyph || glyph->isEmpty()) {
            return;
        }
        const platform::Rect b = glyph->bounds();
        include(b.minX() + at.x, b.minY() + at.y);
        include(b.maxX() + at.x, b.maxY() + at.y);
    }
    bool isEmpty() const { return !any_; }
    platform::Rect bounds() const {
        return any_ ? platform::Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_) : platform::Rect();
    }
    void translate(double dx, double dy) {
        minX_ += dx;
        maxX_ += dx;
        minY_ += dy;
        maxY_ += dy;
    }
    void scaleForChord() {
        const double ratio = SVGUtils::defaultScaleRatioForChord();
        minX_ *= ratio;
        maxX_ *= ratio;
        minY_ *= ratio;
        maxY_ *= ratio;
    }

private:
    void include(double x, double y) {
        // The first corner sets all four extremes; later ones only widen them.
        if (!any_) {
            minX_ = maxX_ = x;
            minY_ = maxY_ = y;
            any_ = true;
            return;
        }
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
    }
    double minX_ = 0;
    double minY_ = 0;
    double maxX_ = 0;
    double maxY_ = 0;
    bool any_ = false;
};

} // namespace

TOVChordViewFactory* TOVChordViewFactory::singletonInstance() {
    // Created on the first call, with the profile current at that moment and the default font
    // installed, and kept for the program's life.
    static TOVChordViewFactory* instance = [] {
        auto* factory = new TOVChordViewFactory();
        factory->setProfile(TOVUtils::currentChordNotationProfile());
        factory->installPluginFontID(kDefaultFontID);
        return factory;
    }();
    return instance;
}

std::shared_ptr<TOVChordViewLibrary> TOVChordViewFactory::installPluginFontID(const std::string& fontID) {
    // A second install under the same ID replaces the library in the dictionary; the default font
    // ID also replaces the fallback.
    auto library = std::make_shared<TOVChordViewLibrary>(fontID);
    dictFontLibrary_[fontID] = library;
    forgetTypesets();
    if (fontID == kDefaultFontID) {
        defaultLibrary_ = library;
    }
    return library;
}

const TOVChordViewLibrary* TOVChordViewFactory::libraryForFontID(const std::string& fontID) const {
    auto found = dictFontLibrary_.find(fontID);
    return found == dictFontLibrary_.end() ? nullptr : found->second.get();
}

template <typename Lookup>
std::optional<platform::BezierPath> TOVChordViewFactory::lookUpWithFallback(const std::string& fontID,
                                                                            Lookup lookup) const {
    // Falls back both when the font is unknown and when its library has no glyph for the key; for
    // the default ID a miss asks the same library twice.
    if (const auto* library = libraryForFontID(fontID)) {
        if (auto path = lookup(*library)) {
            return path;
        }
    }
    if (defaultLibrary_) {
        return lookup(*defaultLibrary_);
    }
    return std::nullopt;
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathForStep1FontID(int root, const std::string& fontID) const {
    Key key = resourceKeyForStep1Elem(root);
    return lookUpWithFallback(fontID, [&](const TOVChordViewLibrary& library) {
        return library.bezierPathForStep1WithResourceKey(key);
    });
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathForBaseFontID(int bass, const std::string& fontID) const {
    // The bass key may differ from the root key, but it is looked up among the same step-1 glyphs.
    Key key = resourceKeyForBaseElem(bass);
    return lookUpWithFallback(fontID, [&](const TOVChordViewLibrary& library) {
        return library.bezierPathForStep1WithResourceKey(key);
    });
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathForStep2FontID(int quality, const std::string& fontID) const {
    Key key = resourceKeyForStep2Elem(quality);
    return lookUpWithFallback(fontID, [&](const TOVChordViewLibrary& library) {
        return library.bezierPathForStep2WithResourceKey(key);
    });
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathForStep3FontID(int tension, const std::string& fontID) const {
    Key key = resourceKeyForStep3Elem(tension);
    return lookUpWithFallback(fontID, [&](const TOVChordViewLibrary& library) {
        return library.bezierPathForStep3WithResourceKey(key);
    });
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathSlashForfontID(const std::string& fontID) const {
    // The slash glyph depends only on the on switch.
    int kind = profile_.on;
    return lookUpWithFallback(
        fontID, [&](const TOVChordViewLibrary& library) { return library.bezierPathSlashFor(kind); });
}

// MARK: glyph keys

Key TOVChordViewFactory::resourceKeyForStep1Elem(int root) const {
    // Codes outside the table give no key, and the root glyph is then missing.
    if (root < 0 || root >= static_cast<int>(kRootKeys.size())) {
        return std::nullopt;
    }
    return kRootKeys[static_cast<std::size_t>(root)];
}

Key TOVChordViewFactory::resourceKeyForBaseElem(int bass) const {
    // Example with on 1: bass code 1 gives "chordCSharp-" and code 3 stays "chordD"; with on 2 an
    // accidental bass has no key.
    Key key = resourceKeyForStep1Elem(bass);
    if (!key || !hasAccidental(bass)) {
        return key;
    }
    // A bass stacked under the bar uses the variant drawn for that position.
    switch (profile_.on) {
    case 0:
        return key;
    case 1:
        return *key + "-";
    default:
        return std::nullopt;
    }
}

Key TOVChordViewFactory::resourceKeyForStep2Elem(int quality) const {
    const TOVChordNotationProfile& p = profile_;
    // Qualities without a case, such as 9, and switches out of range give no key, so the quality
    // glyph is missing while its position is still worked out.
    switch (quality) {
    case 0:
        return "chord6";
    case 1:
        return bySwitch(p.minor, "chordM", "chord-");
    case 2:
        // With diminished 1 one sign is used; with diminished 0 the minor and sharpFlat switches
        // choose among four spellings, e.g. minor 1 and sharpFlat 1 give "chord-7Flat5".
        if (p.diminished == 1) {
            return "chordPhy";
        }
        if (p.diminished != 0) {
            return std::nullopt;
        }
        if (p.minor == 0 && (p.sharpFlat == 0 || p.sharpFlat == 1)) {
            return bySwitch(p.sharpFlat, "chordM7-5", "chordM7Flat5");
        }
        if (p.minor == 1 && (p.sharpFlat == 0 || p.sharpFlat == 1)) {
            return bySwitch(p.sharpFlat, "chord-7-5", "chord-7Flat5");
        }
        // Switches out of range fall back to the half-diminished sign.
        return "chordPhy";
    case 3:
        return "chord7";
    case 4:
        return bySwitch(p.minor, "chordM6", "chord-6");
    case 5:
        return bySwitch(p.diminished, "chordDim", "chordCircle");
    case 6:
        return bySwitch(p.major, "chordMaj7", "chordDelta7");
    case 7:
        return bySwitch(p.minor, "chordM7", "chord-7");
    case 8:
        return bySwitch(p.diminished, "chordDim7", "chordCircle7");
    case 10:
        // The major switch picks the seventh's sign and minor the third's: major 1 with minor 0
        // gives "chordMDelta7".
        if (p.major == 0) {
            return bySwitch(p.minor, "chordMMaj7", "chord-maj7");
        }
        if (p.major == 1) {
            return bySwitch(p.minor, "chordMDelta7", "chord-Delta7");
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Key TOVChordViewFactory::resourceKeyForStep3Elem(int tension) const {
    const TOVChordNotationProfile& p = profile_;
    auto bySharpFlat = [&](const char* signs, const char* words) {
        return bySwitch(p.sharpFlat, signs, words);
    };
    // Tensions with a raised fifth read `augmented` first: the word "aug" (0) or the raised fifth (1),
    // each then spelled by `sharpFlat` where it has an accidental.
    auto byAugmented = [&](Key whenWord, Key whenFifth) -> Key {
        // Both alternatives are worked out before this switch is read, so a sharpFlat out of range
        // leaves only the spellings that need it without a key.
        if (p.augmented == 0) {
            return whenWord;
        }
        if (p.augmented == 1) {
            return whenFifth;
        }
        return std::nullopt;
    };
    switch (tension) {
    case 0:
        return "chordSus4";
    case 1:
        return byAugmented("chordAug", bySharpFlat("chord+5", "chordSharp5"));
    case 2:
        return "chord6";
    case 3:
        return "chord9";
    case 4:
        return "chord11";
    case 5:
        return "chord13";
    case 6:
        return "chordOmit3";
    case 7:
        return "chordAdd9";
    case 8:
        return bySharpFlat("chord-5", "chordFlat5");
    case 9:
        return "chord6_9";
    case 10:
        return bySharpFlat("chord-9", "chordFlat9");
    case 11:
        return bySharpFlat("chord+11", "chordSharp11");
    case 12:
        return bySharpFlat("chord-13", "chordFlat13");
    case 13:
        return "chordOmit5";
    case 14:
        return "chord2";
    case 15:
        return byAugmented("chordAug(9)", bySharpFlat("chord+5(9)", "chordSharp5(9)"));
    case 16:
        return bySharpFlat("chord6_9(+11)", "chord6_9(Sharp11)");
    case 17:
        return bySharpFlat("chord+9", "chordSharp9");
    case 18:
        return "chord11(13)";
    case 20:
        return "chord+";
    case 21:
        return "chordSus4(9)";
    case 22:
        return bySharpFlat("chord-5(9)", "chordFlat5(9)");
    case 24:
        return "chord9(11)";
    case 25:
        return bySharpFlat("chord11(-13)", "chord11(Flat13)");
    case 28:
        return bySharpFlat("chordSus4(-9)", "chordSus4(Flat9)");
    case 29:
        // Example: augmented 1 and sharpFlat 0 give "chord+5(-9)"; augmented 0 and sharpFlat 1
        // give "chordAug(Flat9)".
        return byAugmented(bySharpFlat("chordAug(-9)", "chordAug(Flat9)"),
                           bySharpFlat("chord+5(-9)", "chordSharp5(Flat9)"));
    case 31:
        return bySharpFlat("chord9(+11)", "chord9(Sharp11)");
    case 32:
        return bySharpFlat("chord+11(13)", "chordSharp11(13)");
    case 35:
        return "chord4";
    case 36:
        return bySharpFlat("chord-5(-9)", "chordFlat5(Flat9)");
    case 38:
        return "chord9(13)";
    case 39:
        return bySharpFlat("chord+11(-13)", "chordSharp11(Flat13)");
    case 43:
        return byAugmented(bySharpFlat("chordAug(+9)", "chordAug(Sharp9)"),
                           bySharpFlat("chord+5(+9)", "chordSharp5(Sharp9)"));
    case 45:
        return bySharpFlat("chord9(-13)", "chord9(Flat13)");
    case 50:
        return bySharpFlat("chord-5(+9)", "chordFlat5(Sharp9)");
    case 52:
        return bySharpFlat("chord-9(13)", "chordFlat9(13)");
    case 59:
        return bySharpFlat("chord-9(-13)", "chordFlat9(Flat13)");
    case 66:
        return bySharpFlat("chord+9(-13)", "chordSharp9(Flat13)");
    default:
        return std::nullopt;
    }
}

// MARK: metrics

double TOVChordViewFactory::marginXBetween1And2FromChord(const TOVChordElems& chord) const {
    // The root's column A, or 1.0 for roots without a row; a negative margin pulls the quality
    // under the accidental, so after C sharp it starts 3.5 left of the root's right edge.
    auto margins = rootMargins(chord.elemStep1);
    return margins ? margins->a : 1.0;
}

double TOVChordViewFactory::marginXBetween1And3FromChord(const TOVChordElems& chord) const {
    // With a quality present the tension is placed from the quality and this margin only bounds it
    // on the left, so a plain 1.0 is used.
    if (chord.elemStep2 != kNoQuality) {
        return 1.0;
    }
    auto margins = rootMargins(chord.elemStep1);
    if (!margins) {
        return 1.0;
    }
    const bool augmented = profile_.augmented != 0;
    // Example: C sharp with tension 15 gives column C, -2.0, with augmented on and column A, -3.5,
    // with it off; tensions 29 and 43 with augmented on always give 1.0.
    switch (chord.elemStep3) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 21:
    case 28:
    case 35:
        return margins->a;
    case 15:
        return augmented ? margins->c : margins->a;
    case 22:
        return margins->b;
    case 29:
    case 43:
        return augmented ? 1.0 : margins->d;
    default:
        return 1.0;
    }
}

double TOVChordViewFactory::marginYBetween2And3FromChord(const TOVChordElems& chord) const {
    // Beside the quality the value is a horizontal gap (0 for quality 1 with tension 4); above it
    // a vertical one, 3 when quality 1 is spelled with the minus sign.
    if (isStep3RightPosOfStep2(chord)) {
        return chord.elemStep2 == 1 && chord.elemStep3 == 4 ? 0.0 : 1.0;
    }
    return chord.elemStep2 == 1 && profile_.minor == 1 ? 3.0 : 1.0;
}

double TOVChordViewFactory::marginXBetween2AndSlashFromChord(const TOVChordElems& chord) const {
    // No gap before the slash when there is no root, so a chord of slash and bass alone starts at
    // x 0.
    return chord.elemStep1 == kNoRoot ? 0.0 : 2.0;
}

double TOVChordViewFactory::marginXBetweenSlashAndBaseFromChord(const TOVChordElems& chord) const {
    return chord.elemStepBase == kNoRoot ? 0.0 : 2.0;
}

double TOVChordViewFactory::offsetYOfStep2Element(const TOVChordElems& chord) const {
    const int quality = chord.elemStep2;
    // Added to the quality's y: -3 for the minus sign, 1.5 for the half-diminished sign and 3.5
    // for the major seventh spellings chosen by major 0.
    if (quality == 1 && profile_.minor == 1) {
        return -3.0;
    }
    if (quality == 2 && profile_.diminished == 1) {
        return 1.5;
    }
    if ((quality == 6 || quality == 10) && profile_.major == 0) {
        return 3.5;
    }
    return 0.0;
}

double TOVChordViewFactory::offsetYOfStep3Element(const TOVChordElems& chord) const {
    // Only the "aug" word spelling, with no quality, is moved, by 1.5.
    if (chord.elemStep2 == kNoQuality && isAugmentedTension(chord.elemStep3) && profile_.augmented == 0) {
        return 1.5;
    }
    return 0.0;
}

double TOVChordViewFactory::scaleForStep3Elem(const TOVChordElems& chord) const {
    // Quality 1 with tension 4 enlarges the tension glyph by a quarter before it is measured and
    // placed.
    return chord.elemStep2 == 1 && chord.elemStep3 == 4 ? 1.25 : 1.0;
}

bool TOVChordViewFactory::isStep3RightPosOfStep2(const TOVChordElems& chord) const {
    // For quality 1 with tensions 2, 3 or 4 the tension stands to the right of the quality instead
    // of above it.
    return chord.elemStep2 == 1 && (chord.elemStep3 == 2 || chord.elemStep3 == 3 || chord.elemStep3 == 4);
}

bool TOVChordViewFactory::isBottomPosWithoutStep2(int tension) const {
    // The listed tensions, without a quality, are top-aligned with the root when no taller than it
    // and bottom-aligned when taller, instead of standing on the root's bottom.
    switch (tension) {
    case 18:
    case 24:
    case 25:
    case 31:
    case 32:
    case 38:
    case 39:
    case 45:
    case 52:
    case 59:
    case 66:
        return false;
    default:
        return true;
    }
}

double TOVChordViewFactory::offsetYUnderBaseline(const TOVChordElems& chord) const {
    // The same conditions as the positive quality and tension offsets; the minus sign's -3 is not
    // counted. The value is scaled like the outline: 3.5 becomes 3.5 times the chord ratio.
    double offset = 0.0;
    if ((chord.elemStep2 == 6 || chord.elemStep2 == 10) && profile_.major == 0) {
        offset = 3.5;
    } else if (chord.elemStep2 == 2 && profile_.diminished == 1) {
        // The half-diminished sign is set 1.5 below the root's line like the qualities above; left
        // out, the whole chord would stand that much higher than its neighbours.
        offset = 1.5;
    } else if (chord.elemStep2 == kNoQuality && isAugmentedTension(chord.elemStep3) &&
               profile_.augmented == 0) {
        offset = 1.5;
    }
    return offset > 0 ? offset * SVGUtils::defaultScaleRatioForChord() : 0.0;
}

// MARK: typesetting

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathFromChordFontID(const TOVChordElems& chord, const std::string& fontID) const {
    // Returns a copy of the cached outline.
    return outlineOf(typesetOf(chord, fontID), chord, fontID);
}

std::optional<platform::BezierPath>
TOVChordViewFactory::bezierPathFromChordFontIDSize(const TOVChordElems& chord, const std::string& fontID,
                                                   platform::Size& size) const {
    Typeset& typeset = typesetOf(chord, fontID);
    // A chord with no glyphs caches no size, and the caller then gets a default Size.
    size = typeset.size.value_or(platform::Size());
    return outlineOf(typeset, chord, fontID);
}

const std::optional<platform::BezierPath>& TOVChordViewFactory::outlineOf(Typeset& typeset,
                                                                          const TOVChordElems& chord,
                                                                          const std::string& fontID) const {
    // The outline is built only on the first request for this cache entry; its size was computed
    // earlier without it.
    if (!typeset.outlined) {
        typeset.path = typesetChordFontID(chord, fontID);
        typeset.outlined = true;
    }
    return typeset.path;
}

std::size_t TOVChordViewFactory::ChordKeyHash::operator()(const ChordKey& key) const noexcept {
    // Mixes the five fields with multiply and xor; slash counts as 0 or 1.
    std::size_t hash = std::hash<int>()(key.step1);
    for (const int part : {key.step2, key.step3, key.base, key.slash ? 1 : 0}) {
        hash = hash * 1000003u ^ std::hash<int>()(part);
    }
    return hash;
}

TOVChordViewFactory::FontTypesets& TOVChordViewFactory::typesetsOfFont(const std::string& fontID) const {
    // A one-entry memo: consecutive requests for the same font skip the map search.
    if (lastFont_ != nullptr && lastFontID_ == fontID) {
        return *lastFont_;
    }
    auto found = typesets_.find(fontID);
    if (found == typesets_.end()) {
        // The entry keeps the library found when the font is first used; for an unknown font that
        // is null, and lookups then go only to the default.
        found = typesets_.emplace(fontID, FontTypesets{libraryForFontID(fontID), {}}).first;
    }
    lastFontID_ = fontID;
    lastFont_ = &found->second;
    return found->second;
}

TOVChordViewFactory::Typeset& TOVChordViewFactory::typesetOf(const TOVChordElems& chord,
                                                             const std::string& fontID) const {
    FontTypesets& font = typesetsOfFont(fontID);
    const TOVChordViewLibrary* library = font.library;
    const TOVChordViewLibrary* fallback = defaultLibrary_.get();
    const std::uint64_t libraryGeneration = library != nullptr ? library->generation() : 0;
    const std::uint64_t fallbackGeneration = fallback != nullptr ? fallback->generation() : 0;
    const ChordKey key = keyOfChord(chord);
    auto found = font.byChord.find(key);
    // An entry is rebuilt when it is new or when the library or fallback object, or the generation
    // either reports, differs from what it was typeset with; the rebuilt entry holds only its size
    // until outlineOf builds the outline.
    if (found == font.byChord.end() || found->second.library != library ||
        found->second.libraryGeneration != libraryGeneration || found->second.fallback != fallback ||
        found->second.fallbackGeneration != fallbackGeneration) {
        Typeset typeset;
        typeset.library = library;
        typeset.libraryGeneration = libraryGeneration;
        typeset.fallback = fallback;
        typeset.fallbackGeneration = fallbackGeneration;
        // Only the extent is computed here, so a size costs no path building.
        typeset.size = extentOfChordFontID(chord, fontID);
        found = font.byChord.insert_or_assign(key, std::move(typeset)).first;
    }
    return found->second;
}

std::optional<platform::BezierPath> TOVChordViewFactory::typesetChordFontID(const TOVChordElems& chord,
                                                                            const std::string& fontID) const {
    OutlineSink outline;
    placeChordFontID(chord, fontID, outline);
    if (outline.isEmpty()) {
        return std::nullopt;
    }
    // A chord with no glyphs at all has no outline.
    return std::move(outline.path());
}

std::optional<platform::Size> TOVChordViewFactory::extentOfChordFontID(const TOVChordElems& chord,
                                                                       const std::string& fontID) const {
    ExtentSink extent;
    placeChordFontID(chord, fontID, extent);
    if (extent.isEmpty()) {
        return std::nullopt;
    }
    return extent.bounds().size;
}

template <typename Sink>
void TOVChordViewFactory::placeChordFontID(const TOVChordElems& chord, const std::string& fontID,
                                           Sink& result) const {
    const int root = chord.elemStep1;
    const int quality = chord.elemStep2;
    const int tension = chord.elemStep3;
    const int bass = chord.elemStepBase;

    // All margins are worked out up front, also for absent elements.
    const double m12 = marginXBetween1And2FromChord(chord);
    const double m13 = marginXBetween1And3FromChord(chord);
    const double g23 = marginYBetween2And3FromChord(chord);
    const double m2s = marginXBetween2AndSlashFromChord(chord);
    const double msb = marginXBetweenSlashAndBaseFromChord(chord);

    // Absent elements keep the zero position and size; a missing glyph keeps its size 0 but its
    // position is still worked out, as the later elements are placed from it.
    Placed r, q, t;

    if (root != kNoRoot) {
        auto rootPath = bezierPathForStep1FontID(root, fontID);
        r = sizeOf(rootPath);
        result.add(rootPath, r);

        if (quality != kNoQuality) {
            auto qualityPath = bezierPathForStep2FontID(quality, fontID);
            q = sizeOf(qualityPath);
            // Worked example: root C (no margin row, so m12 is 1.0) 10 by 12 and a 5 by 8 quality
            // with offset 0 put the quality at (11, 4), its bottom level with the root's.
            q.x = r.width + m12;
            q.y = r.height - q.height + offsetYOfStep2Element(chord);
            result.add(qualityPath, q);
        }

        if (tension != kNoTension) {
            auto tensionPath = bezierPathForStep3FontID(tension, fontID);
            const double scale = scaleForStep3Elem(chord);
            if (tensionPath && scale != 1.0) {
                SVGUtils::scaleBezierPathXByYBy(&*tensionPath, scale, scale);
            }
            t = sizeOf(tensionPath);
            if (quality == kNoQuality) {
                t.x = r.width + m13;
                if (isBottomPosWithoutStep2(tension)) {
                    t.y = r.height + offsetYOfStep3Element(chord) - t.height;
                } else {
                    t.y = t.height <= r.height ? 0.0 : r.height - t.height;
                }
            } else if (!isStep3RightPosOfStep2(chord)) {
                // Above the quality: right-aligned with it but not left of root width plus m13. A
                // 6 by 5 tension over that quality goes to x max(11, 10) = 11 and y 4 - 5 - 1 =
                // -2, which the last step brings to 0.
                t.x = std::max(r.width + m13, q.x + q.width - t.width);
                t.y = q.y - t.height - g23;
            } else {
                // Beside the quality g23 serves as a horizontal gap, and the tension's bottom is
                // level with the root's.
                t.x = q.x + q.width + g23;
                t.y = r.height - t.height;
            }
            result.add(tensionPath, t);
        }
    }

    // An `on` switch other than 0 or 1 has no form: neither the slash nor the bass is set.
    if ((bass != kNoRoot || chord.slash) && (profile_.on == 0 || profile_.on == 1)) {
        auto slashPath = bezierPathSlashForfontID(fontID);
        Placed s = sizeOf(slashPath);
        if (profile_.on == 0) {
            // On the line: slash, then the bass standing on the root's line. A root with an accidental
            // is padded on the right for a quality tucked under its sign; the slash takes that padding
            // back, so that it stands as far from the sign as from a plain letter (m12 is 1.0 there).
            const double rootRight = r.width + std::min(0.0, m12 - 1.0);
            // The slash starts after whichever of root, quality and tension reaches furthest
            // right.
            const double right = std::max({rootRight, q.x + q.width, t.x + t.width});
            s.x = right + m2s;
            // The slash's y is 2 less than bottom alignment with the root would give; the bass
            // below is bottom-aligned with the root.
            s.y = r.height - s.height - 2.0;
            result.add(slashPath, s);
            if (bass != kNoRoot) {
                auto bassPath = bezierPathForBaseFontID(bass, fontID);
                Placed b = sizeOf(bassPath);
                b.x = s.x + s.width + msb;
                b.y = r.height - b.height;
                result.add(bassPath, b);
            }
        } else {
            // Stacked: the bar under the chord, centred with it, the bass centred under the bar.
            const double barY = std::max({r.height, q.y + q.height, t.y + t.height}) + 2.0;
            double dx = 0.0;
            if (!result.isEmpty()) {
                const double upperWidth = result.bounds().width();
                // Example: an upper part 20 wide over an 8-wide bar gives dx 6; a 4-wide upper
                // part is instead moved 2 right and dx stays 0.
                if (upperWidth > s.width) {
                    dx = (upperWidth - s.width) * 0.5;
                } else {
                    result.translate((s.width - upperWidth) * 0.5, 0.0);
                }
            }
            s.x = dx;
            s.y = barY;
            result.add(slashPath, s);
            if (bass != kNoRoot) {
                auto bassPath = bezierPathForBaseFontID(bass, fontID);
                Placed b = sizeOf(bassPath);
                // Centred under the bar: a 12-wide bass under an 8-wide bar at dx 6 starts at 4; a
                // negative start moves everything placed so far right by the overshoot.
                b.x = dx + (s.width - b.width) * 0.5;
                b.y = barY + s.height + 2.0;
                if (b.x < 0) {
                    result.translate(-b.x, 0.0);
                    b.x = 0.0;
                }
                result.add(bassPath, b);
            }
        }
    }

    if (result.isEmpty()) {
        return;
    }
    const double top = result.bounds().minY();
    // The topmost glyph is brought to y 0 (the chord is never moved the other way), then the whole
    // chord is scaled by the chord ratio, so all margins and offsets above are in unscaled glyph
    // units.
    if (top < 0) {
        result.translate(0.0, -top);
    }
    result.scaleForChord();
}

// MARK: text

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on after the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The qualities, spelled as their glyphs show them: "-" the minus sign, "Delta" the triangle.
const std::map<std::string, std::string, std::less<>> kQualityTexts = {
    {"chord6", "6"},
    {"chord7", "7"},
    {"chordDelta7", "\u03947"},
    {"chordM6", "m6"},
    {"chordM7", "m7"},
    {"chordMDelta7", "m\u03947"},
    {"chordM7-5", "m7(\u22125)"},
    {"chordDim", "dim"},
    {"chordDim7", "dim7"},
    {"chordM", "m"},
    {"chord-7-5", "\u22127(\u22125)"},
    {"chordM7Flat5", "m7(\u266D5)"},
    {"chord-7Flat5", "\u22127(\u266D5)"},
    {"chord-6", "\u22126"},
    {"chordMMaj7", "m(maj7)"},
    {"chord-Delta7", "\u2212\u03947"},
    {"chord-maj7", "\u2212maj7"},
    {"chordMaj7", "maj7"},
    {"chord-7", "\u22127"},
    {"chord-", "\u2212"},
    {"chordCircle", "\u00B0"},
    {"chordCircle7", "\u00B07"},
    {"chordPhy", "\u00F87"},
};

// A tension as its glyph reads: added notes in parentheses ("(♭9,13)"), the words, the fifth, the sixth,
// the second and the fourth plain ("sus4(9)", "+5", "6/9").
std::string tensionText(std::string name) {
    // A lone "+" would otherwise come out as "(+)" below.
    if (name == "+") {
        return "+";
    }
    for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"Sharp", "\u266F"},
                                   {"Flat", "\u266D"},
                                   {"Aug", "aug"},
                                   {"Sus4", "sus4"},
                                   {"Add9", "add9"},
                                   {"Omit", "omit"},
                                   {"6_9", "6/9"},
                                   {"-", "\u2212"}}) {
        replaceAll(name, from, to);
    }
    // Example: "Flat5(Flat9)" becomes "♭5(♭9)", with head "♭5" and tail "♭9"; the head is not
    // plain, so it reads "(♭5,♭9)".
    const std::size_t open = name.find('(');
    const std::string head = name.substr(0, open);
    std::string tail = open == std::string::npos ? std::string() : name.substr(open + 1);
    if (!tail.empty() && tail.back() == ')') {
        tail.pop_back();
    }
    // Omit names such as "omit3" are always bracketed, and any tail is dropped.
    if (head.starts_with("omit")) {
        return "(" + head + ")";
    }
    static const std::set<std::string, std::less<>> plain = {"sus4", "add9", "aug", "+5", "\u266F5",
                                                             "6",    "6/9",  "2",   "4"};
    if (plain.count(head) != 0) {
        return tail.empty() ? head : head + "(" + tail + ")";
    }
    return "(" + head + (tail.empty() ? std::string() : "," + tail) + ")";
}

} // namespace

QString TOVChordViewFactory::textOfGlyphKey(const std::string& key) {
    // Keys without the chord prefix read as nothing.
    if (!key.starts_with("chord")) {
        return QString();
    }
    std::string name = key.substr(5);
    // Qualities are looked up by whole key first; their names would otherwise be spelled as
    // tensions.
    if (const auto quality = kQualityTexts.find(key); quality != kQualityTexts.end()) {
        return QString::fromStdString(quality->second);
    }
    // A root or bass: its letter and accidental; the variant set under a bar reads the same.
    if (name.ends_with("-") && name.size() > 1 && name[0] >= 'A' && name[0] <= 'G') {
        name.pop_back();
    }
    if (std::find(kRootKeys.begin(), kRootKeys.end(), "chord" + name) != kRootKeys.end()) {
        replaceAll(name, "Sharp", "\u266F");
        replaceAll(name, "Flat", "\u266D");
        return QString::fromStdString(name);
    }
    // The slash and hyphen glyphs spell nothing here; spelledTextOfChord adds the slash itself.
    if (name == "Slash" || name == "Hyphen" || name.empty()) {
        return QString();
    }
    return QString::fromStdString(tensionText(name));
}

QString TOVChordViewFactory::textOfChord(const TOVChordElems& chord) const {
    // A printed page asks it of every chord it draws, and a song has few different chords.
    const ChordKey key = keyOfChord(chord);
    // Keyed by the same ChordKey as the typesets: the first spelling of a chord is kept and
    // returned afterwards.
    if (const auto found = texts_.find(key); found != texts_.end()) {
        return found->second;
    }
    return texts_.emplace(key, spelledTextOfChord(chord)).first->second;
}

QString TOVChordViewFactory::spelledTextOfChord(const TOVChordElems& chord) const {
    const auto textOf = [](const std::optional<std::string>& key) {
        return key ? textOfGlyphKey(*key) : QString();
    };
    QString text;
    // As the outline is set: quality and tension only with a root, the bass after a slash (or under a
    // bar, which reads as one) where the profile sets one.
    if (chord.elemStep1 != kNoRoot) {
        text = textOf(resourceKeyForStep1Elem(chord.elemStep1));
        if (chord.elemStep2 != kNoQuality) {
            text += textOf(resourceKeyForStep2Elem(chord.elemStep2));
        }
        if (chord.elemStep3 != kNoTension) {
            const QString tension = textOf(resourceKeyForStep3Elem(chord.elemStep3));
            // Set apart on the page, a quality and a tension that are both figures would read as one
            // number in the text ("Δ7" and "6/9" as "Δ76/9"): a space keeps them apart.
            if (!text.isEmpty() && !tension.isEmpty() && text.back().isDigit() && tension.front().isDigit()) {
                text += QLatin1Char(' ');
            }
            text += tension;
        }
    }
    // With on 0 or 1 and bass code 10 the text ends in "/G", and a slash without a bass ends in
    // "/" alone; any other on value drops both, as the outline does.
    if ((chord.elemStepBase != kNoRoot || chord.slash) && (profile_.on == 0 || profile_.on == 1)) {
        text += QLatin1Char('/');
        if (chord.elemStepBase != kNoRoot) {
            text += textOf(resourceKeyForBaseElem(chord.elemStepBase));
        }
    }
    return text;
}

std::optional<platform::Size> TOVChordViewFactory::boundsSizeOfChordFontID(const TOVChordElems& chord,
                                                                           const std::string& fontID) {
    // Only the cached size is read; the outline is not built.
    return typesetOf(chord, fontID).size;
}
