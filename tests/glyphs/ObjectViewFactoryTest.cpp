/*
 * Builds symbol glyph libraries and a font factory from a throwaway folder of rectangle SVGs, then
 * checks how they choose, size, copy and combine glyphs. Each rectangle's file size is known, so
 * every expected bound is that size times the symbol scale. Lookups into a plug-in font fall back
 * to the "Default" library for the glyphs it lacks. Digits, repeat counts, metronome speeds and
 * circled pass numbers are laid out from digit glyphs placed side by side. A library reads its
 * files when it is built, so each test writes its files before constructing one.
 */
#include "GlyphTestFiles.h"
#include "glyphs/SVGUtils.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVObjectViewLibrary.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using glyphtest::subpathBounds;
using platform::BezierPath;
using platform::Rect;

namespace {

// The symbol scale the readers apply. Tests divide drawn sizes by it to get back the sizes written
// to the files.
constexpr double kScale = 0.59;

// A "Default" font of rectangle glyphs in a folder of the test's own, with plug-in fonts beside it.
class SymbolFactoryTest : public ::testing::Test {
protected:
    // Resources point at this test's folder, so only files written by the test exist. Plug-in font
    // lookups are reset so none carries over from an earlier test.
    void SetUp() override {
        TOVUtils::forgetPluginFontsDirectory();
        TOVUtils::overrideResourceDirectory((folder_.path() / "resources").string());
    }
    // Puts back the real resource directory and drops the plug-in font lookup before the folder is
    // removed.
    void TearDown() override {
        TOVUtils::forgetPluginFontsDirectory();
        TOVUtils::overrideResourceDirectory(std::nullopt);
    }
    // File sizes; the glyphs read at the symbol scale.
    void writeDefault(const std::string& key, double w, double h) {
        // A glyph of the built-in font: a w × h rectangle under resources/<key>.svg.
        folder_.write("resources/" + key + ".svg", glyphtest::rectangleGlyph(w, h));
    }
    void writePlugin(const std::string& font, const std::string& key, double w, double h) {
        // A plug-in font's glyph, stored under the data directory that data_ points XDG_DATA_HOME
        // at.
        folder_.write("data/Tovrin2/cache/" + font + "/" + key + ".svg", glyphtest::rectangleGlyph(w, h));
    }
    void writeDigits(double w, double h) {
        // Digit d is (w + d) wide and h high, and its circled form is a (w + d) square. Widths
        // differ from digit to digit, so a test can tell from a bound which digit was drawn.
        for (int d = 0; d <= 9; ++d) {
            writeDefault("generalNumber" + std::to_string(d), w + d, h);
            writeDefault("generalNumberCircle" + std::to_string(d), w + d, w + d);
        }
    }

    // Declared before data_, so it exists when data_ takes its path, and it outlives data_ when
    // the fixture is destroyed.
    TempDir folder_;
    ScopedEnv data_{"XDG_DATA_HOME", (folder_.path() / "data").string()};
};

// Probes every type whose high byte is 0 to 0xF and low byte is below 0x30, and keeps those that
// have a prototype view. For example, category 3 with low 5 probes 0x305.
std::set<int> typesWithViews(const TOVObjectViewLibrary& library) {
    std::set<int> types;
    for (int category = 0; category <= 0xF; ++category) {
        for (int low = 0; low < 0x30; ++low) {
            const int type = (category << 8) | low;
            if (library.prototypeViewWithSymbolType(type)) {
                types.insert(type);
            }
        }
    }
    return types;
}

// No file is written, so every type that still has a view is drawn in code. Marks have no outline,
// and a repeat count has no glyph.
TEST_F(SymbolFactoryTest, AFontWithoutFilesStillHasTheSymbolsDrawnInCode) {
    TOVObjectViewLibrary library("Default");
    std::set<int> expected;
    for (int t = TOVSymbolMarkIntro; t <= TOVSymbolMark8; ++t) {
        expected.insert(t);
    }
    for (int t :
         {TOVToolFreeText, TOVToolArrow, TOVToolWave, TOVToolLine, TOVSymbolVoltaBegin, TOVSymbolVoltaEnd,
          TOVSymbolBisBegin, TOVSymbolBisEnd, TOVSymbolLongRest, TOVSymbolCrescendo, TOVSymbolDecrescendo}) {
        expected.insert(t);
    }
    EXPECT_EQ(typesWithViews(library), expected);
    EXPECT_FALSE(library.symbolObjectPathWithSymbolType(TOVSymbolMarkIntro)); // no outline to copy
    EXPECT_FALSE(library.repeatTimesPathWithTimes(3));
}

TEST(SymbolLibrary, TheDefaultFontHasEveryGlyphSymbolAndNothingBeyond) {
    // The resource override is needed only while the library is built, because the files are read
    // at construction.
    TOVUtils::overrideResourceDirectory(std::string(TOVRIN_TEST_RESOURCES));
    TOVObjectViewLibrary library("Default");
    TOVUtils::overrideResourceDirectory(std::nullopt);
    const std::set<int> types = typesWithViews(library);
    // Every listed type but the barlines the barline view draws itself.
    std::set<int> expected;
    // Each category's types are its value ORed with the index of one of its resource keys.
    // Barlines from RepeatForward to Transparent are left out of the expected set.
    for (int category = TOVSymbolCategoryClef; category <= TOVSymbolCategoryDrawingTool;
         category += TOVSymbolCategoryClef) {
        const auto& keys = TOVObjectViewLibrary::resourceKeysOfCategory(category);
        for (int low = 0; low < static_cast<int>(keys.size()); ++low) {
            const int type = category | low;
            if (type < TOVBarlineRepeatForward || type > TOVBarlineTransparent) {
                expected.insert(type);
            }
        }
    }
    EXPECT_EQ(types, expected);
    // Barlines drawn by their own view, types past a category's last key, the chord, the sharp and
    // 0 must all give no view.
    for (int type : {TOVBarlineRepeatForward, TOVBarlineTransparent, TOVSymbolTenuto, TOVSymbolStaccato,
                     TOVSymbolMark8 + 1, TOVSymbolRepeatPrevBar4 + 1, TOVSymbolChord, TOVSymbolSharp, 0}) {
        EXPECT_EQ(library.symbolObjectViewWithSymbolType(type), nullptr) << std::hex << type;
    }
    // Every glyph read from a file has an outline at its own size; octave lines keep their 120 × 15 frame.
    for (int type : types) {
        const TOVObjectView* prototype = library.prototypeViewWithSymbolType(type);
        if (prototype->bezierPath()) {
            EXPECT_FALSE(prototype->bezierPath()->isEmpty()) << std::hex << type;
            const platform::Size expected = (type & TOVSymbolCategoryMask) == TOVSymbolCategoryOctave
                                                ? platform::Size{120, 15}
                                                : prototype->bezierPath()->bounds().size;
            EXPECT_EQ(prototype->frame().size, expected) << std::hex << type;
        }
    }
    EXPECT_EQ(library.dictPathBarlineRepeat().size(), 4u);
    EXPECT_TRUE(library.bezierPathFromBarlineRepeatResourceName("barlinesRepeatLeftUpper"));
}

// Each count N has a glyph 10 wide and N high, so the height of the drawn glyph shows which count
// was picked.
TEST_F(SymbolFactoryTest, RepeatCountsAndDigitsPickTheirGlyphs) {
    for (int count = 2; count <= 12; ++count) {
        writeDefault("repeatRepeat" + std::to_string(count), 10, count);
    }
    writeDigits(10, 20);
    TOVObjectViewLibrary library("Default");
    struct Case {
        std::uint64_t times;
        double height;
    };
    // Counts 2 to 12 pick their own glyph. 0, 1 and 13 come back with the height of the count-2
    // glyph.
    for (const Case& c : {Case{12, 12}, Case{3, 3}, Case{13, 2}, Case{1, 2}, Case{0, 2}, Case{2, 2}}) {
        const auto path = library.repeatTimesPathWithTimes(c.times);
        ASSERT_TRUE(path) << c.times;
        EXPECT_NEAR(path->bounds().height(), c.height * kScale, 1e-9) << c.times;
    }
    // Plain 7 is 10 + 7 = 17 wide. Circled 7 is a 17 square. 10 is not a single digit, so neither
    // form exists.
    EXPECT_NEAR(library.bezierPathFromNumberDigitCircle(7, false)->bounds().width(), 17 * kScale, 1e-9);
    EXPECT_NEAR(library.bezierPathFromNumberDigitCircle(7, true)->bounds().height(), 17 * kScale, 1e-9);
    EXPECT_FALSE(library.bezierPathFromNumberDigitCircle(10, false));
    EXPECT_FALSE(library.bezierPathFromNumberDigitCircle(10, true));
}

TEST_F(SymbolFactoryTest, LookupsAnswerCopiesThatLeaveThePrototypeAlone) {
    writeDefault("dynamicsF", 20, 10);
    TOVObjectViewLibrary library("Default");
    const TOVObjectView* prototype = library.prototypeViewWithSymbolType(TOVSymbolDynamicsF);
    ASSERT_NE(prototype, nullptr);
    const Rect frame = prototype->frame();
    const BezierPath outline = *prototype->bezierPath();
    // Two lookups give two distinct views. Moving, reshaping or selecting one, or scaling a
    // looked-up path, must leave the other view and the prototype as they were.
    auto a = library.symbolObjectViewWithSymbolType(TOVSymbolDynamicsF);
    auto b = library.symbolObjectViewWithSymbolType(TOVSymbolDynamicsF);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->setFrameOrigin({30, 40});
    a->bezierPath()->translate(3, 3);
    a->setState(1);
    auto path = library.symbolObjectPathWithSymbolType(TOVSymbolDynamicsF);
    path->scale(4, 4);
    EXPECT_EQ(b->frame(), frame);
    EXPECT_EQ(*b->bezierPath(), outline);
    EXPECT_EQ(prototype->frame(), frame);
    EXPECT_EQ(*prototype->bezierPath(), outline);
    EXPECT_EQ(prototype->state(), 0);
}

TEST_F(SymbolFactoryTest, SettingTheSameFontAgainReadsNoFile) {
    writeDefault("clefToon", 10, 30);
    TOVObjectViewLibrary library("Default");
    // With the file gone, setting the current font again must keep the prototype, which shows that
    // nothing was reread. A different font with no files then has no clef.
    std::filesystem::remove(folder_.path() / "resources" / "clefToon.svg");
    library.setFontID("Default");
    EXPECT_NE(library.prototypeViewWithSymbolType(TOVSymbolClefG), nullptr);
    library.setFontID("other");
    EXPECT_EQ(library.prototypeViewWithSymbolType(TOVSymbolClefG), nullptr);
}

TEST_F(SymbolFactoryTest, PluginFontsReplaceOnlyTheGlyphsTheyHave) {
    writeDefault("clefToon", 10, 30);
    writeDefault("clefHeon", 12, 14);
    writePlugin("font.one", "clefToon", 20, 40);
    TOVObjectViewFactory factory;
    factory.installPluginFontID("Default");
    factory.installPluginFontID("font.one");
    // Heights are in file units, and -1 means the font gave no view for the type.
    auto heightOf = [&](int type, const std::string& font) {
        auto view = factory.symbolObjectViewWithSymbolTypeFontID(type, font);
        return view ? view->frame().height() / kScale : -1.0;
    };
    // font.one has only its own G clef (40). Its F clef, and any font never installed, fall back
    // to Default. An empty font ID reads Default too.
    EXPECT_NEAR(heightOf(TOVSymbolClefG, "font.one"), 40, 1e-9);
    EXPECT_NEAR(heightOf(TOVSymbolClefF, "font.one"), 14, 1e-9);
    EXPECT_NEAR(heightOf(TOVSymbolClefG, "never.installed"), 30, 1e-9);
    EXPECT_NEAR(factory.symbolObjectPathWithSymbolTypeFontID(TOVSymbolClefG, "")->bounds().height() / kScale,
                30, 1e-9);
    EXPECT_EQ(heightOf(TOVSymbolClefF + 1, "font.one"), -1.0);

    // Installing Default again builds a new library, and that library replaces the old one as the
    // default and in the font dictionary.
    const auto first = factory.defaultLibrary();
    const auto second = factory.installPluginFontID("Default");
    EXPECT_NE(first, second);
    EXPECT_EQ(factory.defaultLibrary(), second);
    EXPECT_EQ(factory.dictFontLibrary().at("Default"), second);
}

TEST_F(SymbolFactoryTest, NumbersAreComposedDigitByDigit) {
    writeDigits(2, 20); // digit d is (2 + d) wide
    TOVObjectViewFactory factory;
    factory.installPluginFontID("Default");
    // 205 is drawn as the digits 2, 0, 5. Each starts 4 units after the previous one, whatever its
    // width: x = 0, 4, 8. Digit 2 is 4 × 0.59 wide and digit 5 is 7 × 0.59 wide.
    const auto number = factory.bezierPathFromNumberDigitsCircleFontID(205, false, "Default");
    ASSERT_TRUE(number);
    const auto parts = subpathBounds(*number);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].origin, (platform::Point{0, 0}));
    EXPECT_EQ(parts[1].origin, (platform::Point{4, 0}));
    EXPECT_EQ(parts[2].origin, (platform::Point{8, 0}));
    EXPECT_NEAR(parts[0].width(), 4 * kScale, 1e-9);
    EXPECT_NEAR(parts[2].width(), 7 * kScale, 1e-9);
    // Plain 0 gives an empty path rather than none. Circled numbers stop at 9.
    EXPECT_TRUE(factory.bezierPathFromNumberDigitsCircleFontID(0, false, "Default")->isEmpty());
    EXPECT_FALSE(factory.bezierPathFromNumberDigitsCircleFontID(10, true, "Default"));
    EXPECT_TRUE(factory.bezierPathFromNumberDigitsCircleFontID(9, true, "Default"));
}

TEST_F(SymbolFactoryTest, APluginDigitIsTakenAndTheOthersComeFromDefault) {
    writeDigits(2, 20);
    writePlugin("font.one", "generalNumber1", 50, 10);
    TOVObjectViewFactory factory;
    factory.installPluginFontID("Default");
    factory.installPluginFontID("font.one");
    // In 12, the 1 comes from font.one (50 wide) and the 2 from Default (4 wide). The 2 still
    // starts at x = 4.
    const auto parts = subpathBounds(*factory.bezierPathFromNumberDigitsCircleFontID(12, false, "font.one"));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].width(), 50 * kScale, 1e-9);
    EXPECT_NEAR(parts[1].width(), 4 * kScale, 1e-9);
    EXPECT_EQ(parts[1].x(), 4);
}

TEST_F(SymbolFactoryTest, MetronomeMarksCarryTheirSpeed) {
    writeDigits(2, 20);
    writeDefault("tempoSpeed", 20, 30);
    TOVObjectViewFactory factory;
    factory.installPluginFontID("Default");
    // Speeds stop at 999. 999 gives the note glyph plus three digit subpaths.
    EXPECT_FALSE(factory.tempoSpeedPathWithSpeedFontID(1000, "Default"));
    const auto mark = factory.tempoSpeedPathWithSpeedFontID(999, "Default");
    ASSERT_TRUE(mark);
    const auto parts = subpathBounds(*mark);
    ASSERT_EQ(parts.size(), 4u);
    // The digits, scaled as a whole to seven tenths of the glyph's height, stand on its lower edge.
    const double glyphWidth = 20 * kScale;
    const double glyphHeight = 30 * kScale;
    // The glyph is 11.8 × 17.7. The digits are 20 × 0.59 = 11.8 high, so factor = 0.7 × 17.7 /
    // 11.8 = 1.05. Digit i then starts at 11.8 + 2 + 4.2(i − 1), which gives 13.8, 18.0 and 22.2,
    // and stands 12.39 high with its bottom at 17.7.
    const double factor = 0.7 * glyphHeight / (20 * kScale);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(parts[i].x(), glyphWidth + 2 + 4 * factor * (i - 1), 1e-9);
        EXPECT_NEAR(parts[i].height(), 0.7 * glyphHeight, 1e-9);
        EXPECT_NEAR(parts[i].maxY(), glyphHeight, 1e-9);
    }
    // Speed 0 gives only the note glyph.
    EXPECT_EQ(subpathBounds(*factory.tempoSpeedPathWithSpeedFontID(0, "Default")).size(), 1u);
}

TEST_F(SymbolFactoryTest, SignsCarryTheCircledNumbersOfTheirPasses) {
    writeDigits(2, 20);
    writeDefault("repeatDaCapo", 20, 10);
    TOVObjectViewFactory factory;
    factory.installPluginFontID("Default");
    TOVRepeatNumberStates none;
    for (int i = 0; i < 8; ++i) {
        // Entries of 0 and −1 add no circled number, so only the sign's own outline is drawn.
        none[i] = i % 2 == 0 ? 0 : -1;
    }
    EXPECT_EQ(
        subpathBounds(*factory.repeatIdNumberViewPathWithTypeStatesFontID(TOVSymbolDaCapo, none, "Default"))
            .size(),
        1u);
    // An entry of 1 at index i adds circled i + 1, placed 2 units after the part before it.
    // Circled 1 is 2 + 1 = 3 wide and circled 3 is 5 wide.
    TOVRepeatNumberStates oneAndThree;
    oneAndThree[0] = 1;
    oneAndThree[2] = 1;
    const auto parts = subpathBounds(
        *factory.repeatIdNumberViewPathWithTypeStatesFontID(TOVSymbolDaCapo, oneAndThree, "Default"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NEAR(parts[1].x(), parts[0].maxX() + 2, 1e-9);
    EXPECT_NEAR(parts[1].width(), 3 * kScale, 1e-9); // the circled 1
    EXPECT_NEAR(parts[2].x(), parts[1].maxX() + 2, 1e-9);
    EXPECT_NEAR(parts[2].width(), 5 * kScale, 1e-9); // the circled 3
    // No Dal Segno file was written, so that sign gives no path even with passes set.
    EXPECT_FALSE(
        factory.repeatIdNumberViewPathWithTypeStatesFontID(TOVSymbolDalSegno, oneAndThree, "Default"));
}

} // namespace
