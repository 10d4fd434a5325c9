#pragma once

#include "glyphs/TOVChordViewLibrary.h"
#include "model/TOVChordElems.h"
#include "model/TOVChordMeasuring.h"
#include "model/TOVChordNotationProfile.h"
#include "platform/graphics/BezierPath.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

// The application-wide source of chord symbol outlines: one glyph library per installed font, "Default"
// as the fallback glyph by glyph, and the notation profile that chooses glyphs and places them. It
// typesets a whole chord value into one outline. Every path handed out is a new copy.
class TOVChordViewFactory : public TOVChordMeasuring {
public:
    using LibraryDictionary = std::map<std::string, std::shared_ptr<TOVChordViewLibrary>>;

    // An empty factory with the default profile and no font installed; the application uses the
    // singleton, tests make their own.
    TOVChordViewFactory() = default;

    // The shared factory, made on the first call with the profile of the user defaults and "Default"
    // installed.
    static TOVChordViewFactory* singletonInstance();

    // Reads the font's glyphs into a new library that replaces any earlier one of the same ID;
    // "Default" also becomes the fallback library.
    std::shared_ptr<TOVChordViewLibrary> installPluginFontID(const std::string& fontID);

    TOVChordNotationProfile profile() const override { return profile_; }
    void setProfile(const TOVChordNotationProfile& profile) override {
        if (!(profile == profile_)) {
            profile_ = profile;
            forgetTypesets();
            texts_.clear();
        }
    }

    const LibraryDictionary& dictFontLibrary() const { return dictFontLibrary_; }
    void setDictFontLibrary(LibraryDictionary dictionary) {
        dictFontLibrary_ = std::move(dictionary);
        forgetTypesets();
    }
    const std::shared_ptr<TOVChordViewLibrary>& defaultLibrary() const { return defaultLibrary_; }
    void setDefaultLibrary(std::shared_ptr<TOVChordViewLibrary> library) {
        defaultLibrary_ = std::move(library);
        forgetTypesets();
    }

    // Glyphs of single chord elements, from the font or else from "Default"; none for a code without
    // a glyph.
    std::optional<platform::BezierPath> bezierPathForStep1FontID(int root, const std::string& fontID) const;
    std::optional<platform::BezierPath> bezierPathForBaseFontID(int bass, const std::string& fontID) const;
    std::optional<platform::BezierPath> bezierPathForStep2FontID(int quality,
                                                                 const std::string& fontID) const;
    std::optional<platform::BezierPath> bezierPathForStep3FontID(int tension,
                                                                 const std::string& fontID) const;
    // The slash (profile `on` 0) or the bar a bass is stacked under (`on` 1).
    std::optional<platform::BezierPath> bezierPathSlashForfontID(const std::string& fontID) const;

    // Glyph keys of the chord elements under the current profile; none when the code has no glyph.
    std::optional<std::string> resourceKeyForStep1Elem(int root) const;
    std::optional<std::string> resourceKeyForBaseElem(int bass) const;
    std::optional<std::string> resourceKeyForStep2Elem(int quality) const;
    std::optional<std::string> resourceKeyForStep3Elem(int tension) const;

    // Gaps and offsets of the typesetting, in glyph units before the chord scale.
    double marginXBetween1And2FromChord(const TOVChordElems& chord) const;
    double marginXBetween1And3FromChord(const TOVChordElems& chord) const;
    double marginYBetween2And3FromChord(const TOVChordElems& chord) const;
    double marginXBetween2AndSlashFromChord(const TOVChordElems& chord) const;
    double marginXBetweenSlashAndBaseFromChord(const TOVChordElems& chord) const;
    double offsetYOfStep2Element(const TOVChordElems& chord) const;
    double offsetYOfStep3Element(const TOVChordElems& chord) const;
    double scaleForStep3Elem(const TOVChordElems& chord) const;
    bool isStep3RightPosOfStep2(const TOVChordElems& chord) const;
    bool isBottomPosWithoutStep2(int tension) const;
    // How far the finished outline reaches below the line the root stands on, after the chord scale.
    double offsetYUnderBaseline(const TOVChordElems& chord) const;

    // The whole chord set as one outline at the chord scale, its top at 0; none when nothing was set.
    // Each distinct chord is set once per font and profile (a song repeats its chords).
    std::optional<platform::BezierPath> bezierPathFromChordFontID(const TOVChordElems& chord,
                                                                  const std::string& fontID) const;
    // The same, with the size of the outline's bounds (zero without an outline), measured once per set.
    std::optional<platform::BezierPath> bezierPathFromChordFontIDSize(const TOVChordElems& chord,
                                                                      const std::string& fontID,
                                                                      platform::Size& size) const;

    // What the chord reads as under the current profile, spelled as its glyphs are ("B♭7(−9)", "C−7/G",
    // "Fø7", "A♭Δ7 6/9(+11)", a space where quality and tension would run into one number): the text a
    // printed page keeps over its outline. Empty when nothing would be set.
    QString textOfChord(const TOVChordElems& chord) const;
    // What a chord glyph reads as, by its key ("chordSharp11(13)" reads "(♯11,13)"); empty for a key
    // that is no chord glyph.
    static QString textOfGlyphKey(const std::string& key);

    std::optional<platform::Size> boundsSizeOfChordFontID(const TOVChordElems& chord,
                                                          const std::string& fontID) override;
    // Advances whenever a chord may be set otherwise than before (another profile, font or library): a
    // size measured with the same generation and font is still the size a chord would be set at.
    std::uint64_t typesetGeneration() const { return typesetGeneration_; }

private:
    const TOVChordViewLibrary* libraryForFontID(const std::string& fontID) const;
    template <typename Lookup>
    std::optional<platform::BezierPath> lookUpWithFallback(const std::string& fontID, Lookup lookup) const;

    // Places the chord's glyphs, one after the other, into the sink: an outline (`typesetChordFontID`) or
    // only the extent of the glyphs' bounds (`extentOfChordFontID`), by the same arithmetic.
    template <typename Sink>
    void placeChordFontID(const TOVChordElems& chord, const std::string& fontID, Sink& sink) const;
    std::optional<platform::BezierPath> typesetChordFontID(const TOVChordElems& chord,
                                                           const std::string& fontID) const;
    // The size of the outline's bounds, from the placed glyphs' bounds alone; none when nothing is set.
    std::optional<platform::Size> extentOfChordFontID(const TOVChordElems& chord,
                                                      const std::string& fontID) const;

    // A chord as set from the libraries as they were (their glyphs are read again when their font
    // changes); the profile and the libraries' dictionary clear them all. Its size is found from its
    // glyphs' bounds when it is first asked for; its outline only once a chord is drawn.
    struct Typeset {
        const TOVChordViewLibrary* library = nullptr;
        std::uint64_t libraryGeneration = 0;
        const TOVChordViewLibrary* fallback = nullptr;
        std::uint64_t fallbackGeneration = 0;
        // None when nothing is set.
        std::optional<platform::Size> size;
        bool outlined = false;
        std::optional<platform::BezierPath> path;
    };
    Typeset& typesetOf(const TOVChordElems& chord, const std::string& fontID) const;
    // The typeset's outline, set the first time it is asked for.
    const std::optional<platform::BezierPath>& outlineOf(Typeset& typeset, const TOVChordElems& chord,
                                                         const std::string& fontID) const;
    void forgetTypesets() {
        typesets_.clear();
        lastFont_ = nullptr;
        lastFontID_.clear();
        ++typesetGeneration_;
    }
    struct ChordKey {
        int step1;
        int step2;
        int step3;
        int base;
        bool slash;
        bool operator==(const ChordKey&) const = default;
    };
    struct ChordKeyHash {
        std::size_t operator()(const ChordKey& key) const noexcept;
    };
    static ChordKey keyOfChord(const TOVChordElems& chord) {
        return ChordKey{chord.elemStep1, chord.elemStep2, chord.elemStep3, chord.elemStepBase, chord.slash};
    }
    QString spelledTextOfChord(const TOVChordElems& chord) const;
    // The chords set in one font, by their elements, and the font's library as it stood when the first of
    // them was set: every change of the libraries' dictionary forgets them all.
    struct FontTypesets {
        const TOVChordViewLibrary* library = nullptr;
        std::unordered_map<ChordKey, Typeset, ChordKeyHash> byChord;
    };
    FontTypesets& typesetsOfFont(const std::string& fontID) const;

    LibraryDictionary dictFontLibrary_;
    std::shared_ptr<TOVChordViewLibrary> defaultLibrary_;
    TOVChordNotationProfile profile_;
    mutable std::map<std::string, FontTypesets, std::less<>> typesets_;
    // The font asked for last and its sets: a song's chords are set in one font, asked for chord by chord.
    mutable std::string lastFontID_;
    mutable FontTypesets* lastFont_ = nullptr;
    std::uint64_t typesetGeneration_ = 1;
    // The text of each chord read so far under the profile.
    mutable std::unordered_map<ChordKey, QString, ChordKeyHash> texts_;
};
