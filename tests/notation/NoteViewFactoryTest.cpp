/*
 * Checks which outline, view or image the note glyph library and factory hand out. Lengths pick
 * heads, rests, flags and dots from fixed tables, and symbol types pick accidental and
 * articulation views. Palette codes pick resource names and drag images. A plug-in font's missing
 * glyphs fall back, one glyph at a time, to the library installed as "Default". Most tests first
 * write a font folder through the fixture (writeAllDefault, writePlugin, writeFile) and then build
 * a TOVNoteViewLibrary or TOVNoteViewFactory, so files must be written or removed before that
 * object is built. Several tests also check that what is handed out is a copy, so changing it
 * leaves the library's prototype alone.
 */
#include "NoteGlyphFonts.h"
#include "glyphs/TOVObjectView.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteArticulationView.h"
#include "notation/TOVNotePreview.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteViewFactory.h"
#include "notation/TOVNoteViewLibrary.h"
#include "notation/TOVSlurView.h"
#include "support/SongBuilder.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

using notationtest::NoteGlyphFonts;
using platform::BezierPath;
using platform::Rect;

namespace {

using NoteGlyphFactoryTest = NoteGlyphFonts;

// The length tables: head, slash head, rest and flag of every length the notation uses, and a few it
// does not.
struct LengthRow {
    // The length passed to every lookup of the row.
    std::uint64_t length;
    // Each key names a glyph of the Default font that glyphOf must report, after fromDefault adds
    // its prefix.
    const char* head;
    const char* slash;
    const char* rest;
    // nullptr where the length must give no glyph at all; fromDefault turns it into "none".
    const char* flag;
};

// Dotted lengths share the row of their plain value: 90 and 60 both give the 16th rest and flag,
// and 420 gives the same as 240. 40, 80 and 160 are the values the tuplet tests use.
const LengthRow kLengthRows[] = {
    {30, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu32", "OnpuHata32"},
    {40, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu16", "OnpuHata16"},
    {60, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu16", "OnpuHata16"},
    {90, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu16", "OnpuHata16"},
    {80, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu8", "OnpuHata8"},
    {120, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu8", "OnpuHata8"},
    {180, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu8", "OnpuHata8"},
    {210, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu8", "OnpuHata8"},
    {160, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu4", nullptr},
    {240, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu4", nullptr},
    {360, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu4", nullptr},
    {420, "OnpuTamaKuro", "SlashTamaKuro", "Kyuuhu4", nullptr},
    {320, "OnpuTama2", "SlashTamaShiro", "Kyuuhu2", nullptr},
    {480, "OnpuTama2", "SlashTamaShiro", "Kyuuhu2", nullptr},
    {720, "OnpuTama2", "SlashTamaShiro", "Kyuuhu2", nullptr},
    {840, "OnpuTama2", "SlashTamaShiro", "Kyuuhu2", nullptr},
    {640, "OnpuTamaZen", "SlashTamaZen", "KyuuhuZen", nullptr},
    {960, "OnpuTamaZen", "SlashTamaZen", "KyuuhuZen", nullptr},
    // Lengths in no row: the black heads, no rest, no flag.
    {20, "OnpuTamaKuro", "SlashTamaKuro", nullptr, nullptr},
    {241, "OnpuTamaKuro", "SlashTamaKuro", nullptr, nullptr},
    {1920, "OnpuTamaKuro", "SlashTamaKuro", nullptr, nullptr},
};

// Turns a table key into the string glyphOf gives for that Default glyph, and nullptr into "none",
// so one EXPECT_EQ covers both a present and a missing glyph.
std::string fromDefault(const char* key) {
    return key ? std::string("Default:") + key : std::string("none");
}

// Both flip values must name the same flag key: the flip only moves the outline (see the next
// test), it never picks another glyph.
TEST_F(NoteGlyphFactoryTest, LengthsChooseHeadsRestsAndFlags) {
    // The font files must exist before the library is built, because the library is filled from
    // them when it is constructed.
    writeAllDefault();
    TOVNoteViewLibrary library("Default");
    for (const auto& row : kLengthRows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(glyphOf(library.bezierPathForToneHeadOfLength(row.length)), fromDefault(row.head));
        EXPECT_EQ(glyphOf(library.bezierPathForSlashHeadOfLength(row.length)), fromDefault(row.slash));
        EXPECT_EQ(glyphOf(library.bezierPathForRestOfLength(row.length)), fromDefault(row.rest));
        EXPECT_EQ(glyphOf(library.bezierPathFlagForLengthFlip(row.length, false)), fromDefault(row.flag));
        EXPECT_EQ(glyphOf(library.bezierPathFlagForLengthFlip(row.length, true)), fromDefault(row.flag));
    }
}

// The factory chooses the table from the unit's kind, while the length passed in chooses the row.
TEST_F(NoteGlyphFactoryTest, UnitKindsChooseTheTableAndLengthZeroAsksNoLibrary) {
    writeAllDefault();
    TOVNoteViewFactory factory;
    factory.installPluginFontID("Default");

    tovtest::TestSong song;
    Bar* bar = song.document->pageArray().front()->lineArray().at(1)->barArray().front();
    // A melody, a rest and a slash note give the three unit kinds; their own durations do not
    // matter to the lookups below.
    Note* melody = bar->createNewSingleMeloFromLengthLevel(0, 480, 2);
    Note* rest = bar->createNewSingleRestFromLength(480, 240);
    Note* slash = bar->createNewSingleSlashFromLength(720, 240);
    // Pending changes are applied before the notes' units are read.
    song.context->processPendingChanges();
    ASSERT_TRUE(melody && rest && slash);

    // The same length 480 gives three different glyphs, one from each table: head, rest and slash
    // head.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(melody->firstUnit(), 480, "Default")),
              "Default:OnpuTama2");
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(rest->firstUnit(), 480, "Default")),
              "Default:Kyuuhu2");
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(slash->firstUnit(), 480, "Default")),
              "Default:SlashTamaShiro");
    // The length, not the unit's own duration, chooses the glyph.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(melody->firstUnit(), 960, "Default")),
              "Default:OnpuTamaZen");
    // Heads have a default row, so only the guard on 0 can answer nothing here.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(melody->firstUnit(), 0, "Default")), "none");
    // The slash table also has a default row, so this "none" also comes from the guard on 0.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(slash->firstUnit(), 0, "Default")), "none");
}

// A flipped flag keeps its x range and is moved up by its own height.
TEST_F(NoteGlyphFactoryTest, FlippedFlagsHangIntoNegativeYAtTheSameX) {
    writeAllDefault();
    TOVNoteViewLibrary library("Default");
    const auto up = library.bezierPathFlagForLengthFlip(120, false);
    const auto down = library.bezierPathFlagForLengthFlip(120, true);
    ASSERT_TRUE(up && down);
    // Unflipped, the bounds start at the origin and have the file's width and the fixture's glyph
    // height, both scaled by kScale.
    EXPECT_EQ(up->bounds(), Rect(0, 0, fileWidth("OnpuHata8") * kScale, kGlyphHeight * kScale));
    // Flipped, the same size starts at minus its height, so the flag hangs from y 0 into negative
    // y.
    EXPECT_EQ(down->bounds(),
              Rect(0, -kGlyphHeight * kScale, fileWidth("OnpuHata8") * kScale, kGlyphHeight * kScale));
    // The mirrored copy leaves the prototype alone.
    EXPECT_EQ(library.bezierPathFlagForLengthFlip(120, false)->bounds(), up->bounds());
}

// No font is written here: the dots are built in code, not read from a glyph file.
TEST_F(NoteGlyphFactoryTest, DotsFollowTheDottedLengthsOnly) {
    TOVNoteViewFactory factory;
    // Each dot is a 2 × 2 oval; the second starts 4 to the right, leaving a gap of 2 after the
    // first.
    const Rect first(0, 0, 2, 2);
    const Rect second(4, 0, 2, 2);
    struct Case {
        std::uint64_t length;
        std::vector<Rect> dots;
    };
    // One dot for 90, 180, 360 and 720 (1.5 times 60, 120, 240 and 480), and two for 210, 420 and
    // 840 (1.75 times 120, 240 and 480). Plain lengths, 0 and 1440 give no path at all, not an
    // empty one.
    const Case cases[] = {{90, {first}},
                          {180, {first}},
                          {360, {first}},
                          {720, {first}},
                          {210, {first, second}},
                          {420, {first, second}},
                          {840, {first, second}},
                          {240, {}},
                          {0, {}},
                          {60, {}},
                          {1440, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const auto dots = factory.bezierPathDotCircleOfLength(c.length);
        if (c.dots.empty()) {
            EXPECT_FALSE(dots);
            continue;
        }
        ASSERT_TRUE(dots);
        // The expected path is built with the same appendOvalInRect calls, so the whole element
        // list must match, not just the bounds.
        BezierPath expected;
        for (const auto& r : c.dots) {
            expected.appendOvalInRect(r);
        }
        EXPECT_EQ(dots->elements(), expected.elements());
    }
    // Each answer is a new path: changing one does not change the next.
    factory.bezierPathDotCircleOfLength(90)->translate(10, 10);
    EXPECT_EQ(factory.bezierPathDotCircleOfLength(90)->bounds(), first);
}

// Which font answers each lookup, for a plug-in font that has some glyphs, for one that was never
// installed, and for a glyph that neither font has.
TEST_F(NoteGlyphFactoryTest, EveryLookupFallsBackToDefaultGlyphByGlyph) {
    // Plug gets only five glyphs, so every other key must come from Default.
    writeAllDefault();
    for (const char* key : {"OnpuTama2", "Kyuuhu8", "OnpuHata16", "HenkaSharpX1", "ArticulationFermata"}) {
        writePlugin("Plug", key);
    }
    // With the whole rest file gone, Default lacks KyuuhuZen too, so a 960 rest below finds it in
    // neither font.
    std::filesystem::remove(folder_.path() / "resources/KyuuhuZen.svg");
    TOVNoteViewFactory factory;
    // Default is installed first and so becomes the fallback library for the other fonts.
    factory.installPluginFontID("Default");
    factory.installPluginFontID("Plug");

    // A null view becomes an empty optional, which glyphOf reports as "none".
    auto outline = [](const std::shared_ptr<TOVObjectView>& view) {
        return view ? std::optional<BezierPath>(view->bezierPath()) : std::optional<BezierPath>();
    };
    using F = const TOVNoteViewFactory&;
    using S = const std::string&;
    // With a null unit, the rows below expect the lookup to take the head table.
    auto head480 = [](F f, S id) { return glyphOf(f.bezierPathFromUnitLengthFontID(nullptr, 480, id)); };
    auto head240 = [](F f, S id) { return glyphOf(f.bezierPathFromUnitLengthFontID(nullptr, 240, id)); };
    // The outline as it stands in its library, which the cells copy only when they take it.
    auto inPlace = [](const BezierPath* glyph) {
        // The pointed-to outline is copied here only so that glyphOf can read it; the factory
        // itself hands back a pointer into its library.
        return glyphOf(glyph ? std::optional<BezierPath>(*glyph) : std::optional<BezierPath>());
    };
    // The in-place lookups must choose exactly as the copying ones do, so their rows expect the
    // same glyphs.
    auto head480InPlace = [inPlace](F f, S id) {
        return inPlace(f.glyphFromUnitLengthFontID(nullptr, 480, id));
    };
    auto head240InPlace = [inPlace](F f, S id) {
        return inPlace(f.glyphFromUnitLengthFontID(nullptr, 240, id));
    };
    // flag60 asks for the flipped flag and flag120 for the unflipped one, so the fallback is
    // checked on both branches.
    auto flag60 = [](F f, S id) { return glyphOf(f.bezierPathFlagForLengthFlipFontID(60, true, id)); };
    auto flag120 = [](F f, S id) { return glyphOf(f.bezierPathFlagForLengthFlipFontID(120, false, id)); };
    auto sharp = [outline](F f, S id) {
        return glyphOf(outline(f.accidentalViewWithSymbolTypeFontID(TOVSymbolSharp, id)));
    };
    auto natural = [outline](F f, S id) {
        return glyphOf(outline(f.accidentalViewWithSymbolTypeFontID(TOVSymbolNatural, id)));
    };
    auto fermata = [outline](F f, S id) {
        return glyphOf(outline(f.articulationViewWithSymbolTypeFontID(TOVSymbolFermata, id)));
    };
    auto staccato = [outline](F f, S id) {
        return glyphOf(outline(f.articulationViewWithSymbolTypeFontID(TOVSymbolStaccato, id)));
    };
    // For each lookup, the answer when asked for Plug, for an ID never installed, and for Default.
    // A key Plug has comes from Plug, and any other key, or any unknown font, comes from Default.
    const struct {
        const char* what;
        std::function<std::string(F, S)> lookup;
        const char* plugin;
        const char* missing;
        const char* defaultFont;
    } rows[] = {
        {"half head", head480, "plug-in:OnpuTama2", "Default:OnpuTama2", "Default:OnpuTama2"},
        {"black head", head240, "Default:OnpuTamaKuro", "Default:OnpuTamaKuro", "Default:OnpuTamaKuro"},
        {"half head in place", head480InPlace, "plug-in:OnpuTama2", "Default:OnpuTama2", "Default:OnpuTama2"},
        {"black head in place", head240InPlace, "Default:OnpuTamaKuro", "Default:OnpuTamaKuro",
         "Default:OnpuTamaKuro"},
        {"sixteenth flag", flag60, "plug-in:OnpuHata16", "Default:OnpuHata16", "Default:OnpuHata16"},
        {"eighth flag", flag120, "Default:OnpuHata8", "Default:OnpuHata8", "Default:OnpuHata8"},
        {"sharp", sharp, "plug-in:HenkaSharpX1", "Default:HenkaSharpX1", "Default:HenkaSharpX1"},
        {"natural", natural, "Default:HenkaNatural", "Default:HenkaNatural", "Default:HenkaNatural"},
        {"fermata", fermata, "plug-in:ArticulationFermata", "Default:ArticulationFermata",
         "Default:ArticulationFermata"},
        {"staccato", staccato, "Default:ArticulationStaccato", "Default:ArticulationStaccato",
         "Default:ArticulationStaccato"},
    };
    // Each lookup runs against the same factory, so the order of the rows does not matter.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.lookup(factory, "Plug"), row.plugin);
        EXPECT_EQ(row.lookup(factory, "NeverInstalled"), row.missing);
        EXPECT_EQ(row.lookup(factory, "Default"), row.defaultFont);
    }
    // Rests through a unit: the plug-in's eighth rest, and nothing where "Default" lacks the glyph too.
    tovtest::TestSong song;
    // The rest is placed on the first bar of the second line of the test song.
    Bar* bar = song.document->pageArray().front()->lineArray().at(1)->barArray().front();
    Note* rest = bar->createNewSingleRestFromLength(0, 120);
    song.context->processPendingChanges();
    // The rest kind leads to the rest table. 120 finds Plug's own Kyuuhu8, while 960 needs
    // KyuuhuZen, which was removed from Default above, so neither font answers.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(rest->firstUnit(), 120, "Plug")),
              "plug-in:Kyuuhu8");
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(rest->firstUnit(), 960, "Plug")), "none");
    EXPECT_EQ(inPlace(factory.glyphFromUnitLengthFontID(rest->firstUnit(), 120, "Plug")), "plug-in:Kyuuhu8");
    EXPECT_EQ(inPlace(factory.glyphFromUnitLengthFontID(rest->firstUnit(), 960, "Plug")), "none");
    // Length 0 gives a null pointer from the in-place lookup, as it gives "none" from the copying
    // one.
    EXPECT_EQ(factory.glyphFromUnitLengthFontID(rest->firstUnit(), 0, "Plug"), nullptr);
    // Types outside the tables answer nothing from any font.
    EXPECT_FALSE(factory.accidentalViewWithSymbolTypeFontID(TOVSymbolNatural + 1, "Plug"));
    EXPECT_FALSE(factory.accidentalViewWithSymbolTypeFontID(TOVSymbolTenuto, "Default"));
    EXPECT_FALSE(factory.articulationViewWithSymbolTypeFontID(TOVSymbolSlur + 1, "Plug"));
    EXPECT_FALSE(factory.articulationViewWithSymbolTypeFontID(TOVSymbolSharp, "Default"));
    // A factory without "Default" answers what the font has and nothing else.
    TOVNoteViewFactory bare;
    // Without Default there is nothing to fall back on: 480 comes from Plug, and 240's black head,
    // missing from Plug, gives "none" or a null pointer.
    bare.installPluginFontID("Plug");
    EXPECT_EQ(glyphOf(bare.bezierPathFromUnitLengthFontID(nullptr, 480, "Plug")), "plug-in:OnpuTama2");
    EXPECT_EQ(glyphOf(bare.bezierPathFromUnitLengthFontID(nullptr, 240, "Plug")), "none");
    EXPECT_EQ(inPlace(bare.glyphFromUnitLengthFontID(nullptr, 480, "Plug")), "plug-in:OnpuTama2");
    EXPECT_EQ(bare.glyphFromUnitLengthFontID(nullptr, 240, "Plug"), nullptr);
}

// Each symbol type maps to one key and to its own view class, and each call returns a new view.
TEST_F(NoteGlyphFactoryTest, SymbolTypesGiveCopiesOfTheirOwnViewClasses) {
    writeAllDefault();
    TOVNoteViewLibrary library("Default");
    const struct {
        int type;
        const char* key;
    } articulations[] = {
        {TOVSymbolTenuto, "ArticulationTenuto"},   {TOVSymbolStaccato, "ArticulationStaccato"},
        {TOVSymbolFermata, "ArticulationFermata"}, {TOVSymbolAccento, "ArticulationAccento"},
        {TOVSymbolMarcato, "ArticulationMarcato"}, {TOVSymbolArpeggio, "ArticulationS"}};
    for (const auto& a : articulations) {
        SCOPED_TRACE(a.type);
        const auto view = library.articulationViewWithSymbolType(a.type);
        ASSERT_TRUE(view);
        // The view must be a TOVNoteArticulationView, not a plain TOVObjectView.
        EXPECT_TRUE(std::dynamic_pointer_cast<TOVNoteArticulationView>(view));
        EXPECT_EQ(glyphOf(view->bezierPath()), fromDefault(a.key));
        // The frame takes its size from the outline's bounds.
        EXPECT_EQ(view->frame().size, view->bezierPath()->bounds().size);
    }
    const struct {
        int type;
        const char* key;
    } accidentals[] = {{TOVSymbolSharp, "HenkaSharpX1"},
                       {TOVSymbolDoubleSharp, "HenkaSharpX2"},
                       {TOVSymbolFlat, "HenkaFlatX1"},
                       {TOVSymbolDoubleFlat, "HenkaFlatX2"},
                       {TOVSymbolNatural, "HenkaNatural"}};
    for (const auto& a : accidentals) {
        SCOPED_TRACE(a.type);
        const auto view = library.accidentalViewWithSymbolType(a.type);
        ASSERT_TRUE(view);
        EXPECT_EQ(glyphOf(view->bezierPath()), fromDefault(a.key));
    }
    // The slur draws itself: it is there without a file, as a slur view with an empty frame.
    std::filesystem::remove(folder_.path() / "resources/ArticulationSlur.svg");
    // A new library is built because the first one already read the slur file when it was
    // constructed.
    TOVNoteViewLibrary withoutSlurFile("Default");
    const auto slur = withoutSlurFile.articulationViewWithSymbolType(TOVSymbolSlur);
    ASSERT_TRUE(std::dynamic_pointer_cast<TOVSlurView>(slur));
    // The slur is in the dictionary without a file, with an empty frame and no outline.
    EXPECT_EQ(slur->frame(), Rect());
    EXPECT_FALSE(slur->bezierPath());

    // Views handed out are copies: moving one's outline leaves the prototype and later copies alone.
    auto sharp = library.accidentalViewWithSymbolType(TOVSymbolSharp);
    // Both the copy's outline and its frame are changed; the checks below show that neither
    // reached the prototype.
    sharp->bezierPath()->translate(50, 50);
    sharp->setFrame(Rect(1, 2, 3, 4));
    EXPECT_EQ(library.accidentalViewWithSymbolType(TOVSymbolSharp)->bezierPath()->bounds().origin,
              platform::Point());
    // The view handed out is never the dictionary's own prototype object.
    EXPECT_NE(library.accidentalViewWithSymbolType(TOVSymbolSharp).get(),
              library.dictViewAccidental().at("HenkaSharpX1").get());
    EXPECT_EQ(library.dictViewAccidental().at("HenkaSharpX1")->frame().origin, platform::Point());
}

// A glyph file that is missing when the library is built leaves its key out of the dictionary, and
// any lookup that needs that key answers nothing.
TEST_F(NoteGlyphFactoryTest, MissingFilesLeaveTheirKeysOut) {
    writeAllDefault();
    std::filesystem::remove(folder_.path() / "resources/OnpuHata32.svg");
    std::filesystem::remove(folder_.path() / "resources/HenkaFlatX2.svg");
    std::filesystem::remove(folder_.path() / "resources/ArticulationS.svg");
    TOVNoteViewLibrary library("Default");
    // One general key is gone, so the count is one below the full key list. Accidentals drop to
    // four and articulations to six, the slur among them.
    EXPECT_EQ(library.dictViewGeneral().size(), TOVNoteViewLibrary::generalKeys().size() - 1);
    EXPECT_FALSE(library.dictViewGeneral().count("OnpuHata32"));
    EXPECT_EQ(library.dictViewAccidental().size(), 4u);
    EXPECT_FALSE(library.dictViewAccidental().count("HenkaFlatX2"));
    EXPECT_EQ(library.dictViewArticulation().size(), 6u);
    EXPECT_FALSE(library.dictViewArticulation().count("ArticulationS"));
    // Lookups that need a removed key answer nothing: length 30 needs OnpuHata32, a double flat
    // needs HenkaFlatX2 and the arpeggio needs ArticulationS.
    EXPECT_FALSE(library.bezierPathFlagForLengthFlip(30, false));
    EXPECT_FALSE(library.accidentalViewWithSymbolType(TOVSymbolDoubleFlat));
    EXPECT_FALSE(library.articulationViewWithSymbolType(TOVSymbolArpeggio));

    // A font with no files at all still has its slur and its preview (the built-in head).
    TOVNoteViewLibrary empty("NoSuchFont");
    // A font folder that does not exist gives empty general and accidental dictionaries, and the
    // articulation dictionary holds only the slur.
    EXPECT_TRUE(empty.dictViewGeneral().empty());
    EXPECT_TRUE(empty.dictViewAccidental().empty());
    EXPECT_EQ(empty.dictViewArticulation().size(), 1u);
    ASSERT_TRUE(empty.notePreview());
    // Even here the preview outline is the Default font's black head.
    EXPECT_EQ(glyphOf(empty.notePreview()->bezierPath()), "Default:OnpuTamaKuro");
}

// Plug has its own OnpuTamaKuro, yet the preview and the half flag widths still come from the
// Default head.
TEST_F(NoteGlyphFactoryTest, ThePreviewAndHalfFlagsUseTheBuiltInHeadInEveryFont) {
    writeAllDefault();
    writePlugin("Plug", "OnpuTamaKuro");
    TOVNoteViewFactory factory;
    factory.installPluginFontID("Default");
    factory.installPluginFontID("Plug");

    // Width of the Default black head as drawn; the preview and both half flag widths are measured
    // from it.
    const double head = fileWidth("OnpuTamaKuro") * kScale;
    for (const char* font : {"Default", "Plug", "NeverInstalled"}) {
        SCOPED_TRACE(font);
        // The never-installed ID gets the same preview as the installed fonts.
        const auto preview = factory.tonePreviewForDraggingWithFontID(font);
        ASSERT_TRUE(preview);
        EXPECT_EQ(glyphOf(preview->bezierPath()), "Default:OnpuTamaKuro");
        // The frame is the head's width plus 2, and the outline starts at x 1, leaving a margin of
        // 1 on each side.
        EXPECT_EQ(preview->frame(), Rect(0, 0, head + 2.0, kGlyphHeight * kScale));
        EXPECT_EQ(preview->bezierPath()->bounds().x(), 1.0);
        // The half flag widths are fixed fractions of that width: 0.917 to the left and 0.833 to
        // the right. For a head 6 wide that gives 5.502 and 4.998.
        EXPECT_DOUBLE_EQ(factory.halfFlagWidthLeftWithFontID(font), head * 0.917);
        EXPECT_DOUBLE_EQ(factory.halfFlagWidthRightWithFontID(font), head * 0.833);
    }
    // The plug-in's own head is still its note head.
    EXPECT_EQ(glyphOf(factory.bezierPathFromUnitLengthFontID(nullptr, 240, "Plug")), "plug-in:OnpuTamaKuro");
    // Each preview is a copy.
    auto first = factory.tonePreviewForDraggingWithFontID("Default");
    // The copy's level and frame are changed; the next preview must still have level 0 and its
    // origin at zero.
    first->setLevel(9);
    first->setFrame(Rect(10, 10, 20, 20));
    EXPECT_EQ(factory.tonePreviewForDraggingWithFontID("Default")->level(), 0);
    EXPECT_EQ(factory.tonePreviewForDraggingWithFontID("Default")->frame().origin, platform::Point());

    // Without the built-in head there is no outline to measure.
    std::filesystem::remove(folder_.path() / "resources/OnpuTamaKuro.svg");
    // This factory is built after the file is gone, so its Default library has no black head.
    TOVNoteViewFactory headless;
    headless.installPluginFontID("Default");
    // With no head to measure, both widths are 0; the lookup still returns.
    EXPECT_EQ(headless.halfFlagWidthLeftWithFontID("Default"), 0.0);
    EXPECT_EQ(headless.halfFlagWidthRightWithFontID("Default"), 0.0);
}

// The tie template does not depend on which fonts are installed.
TEST_F(NoteGlyphFactoryTest, TheTieTemplateIsTheBuiltInSlurGlyph) {
    writeAllDefault();
    writePlugin("Plug", "ArticulationSlur");
    TOVNoteViewFactory factory;
    // Only Plug is installed, and it has its own slur, yet the tie uses the Default slur file.
    factory.installPluginFontID("Plug");
    const auto tie = factory.noteSymbolTieView();
    ASSERT_TRUE(tie);
    EXPECT_EQ(glyphOf(tie->bezierPath()), "Default:ArticulationSlur");
    // The frame is the slur file's scaled width and the scaled glyph height, at the origin.
    EXPECT_EQ(tie->frame(), Rect(0, 0, fileWidth("ArticulationSlur") * kScale, kGlyphHeight * kScale));
    tie->setFrame(Rect(5, 5, 50, 5));
    // Each call gives a new view, so resizing one leaves the next at the origin.
    EXPECT_NE(factory.noteSymbolTieView().get(), tie.get());
    EXPECT_EQ(factory.noteSymbolTieView()->frame().origin, platform::Point());
}

// The fallback library is always the latest library installed for "Default".
TEST_F(NoteGlyphFactoryTest, InstallingAgainReplacesTheLibraryAndTheFallback) {
    writeAllDefault();
    TOVNoteViewFactory factory;
    // The first font installed is Default, so it becomes defaultLibrary.
    const auto first = factory.installPluginFontID("Default");
    EXPECT_EQ(factory.defaultLibrary(), first);
    // Installing another font adds it to the map but leaves the fallback alone.
    const auto plug = factory.installPluginFontID("Plug");
    EXPECT_EQ(factory.defaultLibrary(), first);
    // Installing Default again builds a new library, which replaces the old one both as the
    // fallback and in dictFontLibrary.
    const auto second = factory.installPluginFontID("Default");
    EXPECT_NE(second, first);
    EXPECT_EQ(factory.defaultLibrary(), second);
    EXPECT_EQ(factory.dictFontLibrary().at("Default"), second);
    EXPECT_EQ(factory.dictFontLibrary().at("Plug"), plug);
    // The entry is replaced, not added, so there are still two.
    EXPECT_EQ(factory.dictFontLibrary().size(), 2u);
}

TEST_F(NoteGlyphFactoryTest, SettingTheSameFontIDKeepsThePrototypesAndAnotherRebuildsThem) {
    writeAllDefault();
    writePlugin("Plug", "OnpuTama2");
    TOVNoteViewLibrary library("Default");
    // Raw pointers are kept so that object identity can be compared after setFontID.
    const auto* head = library.dictViewGeneral().at("OnpuTama2").get();
    const auto* preview = library.notePreview().get();
    // Setting the ID the library already has keeps the same prototype objects.
    library.setFontID("Default");
    EXPECT_EQ(library.dictViewGeneral().at("OnpuTama2").get(), head);
    EXPECT_EQ(library.notePreview().get(), preview);
    // Another ID rebuilds everything from that font's files. Plug has only OnpuTama2, so the
    // general dictionary shrinks to one entry, and the preview becomes a new object.
    library.setFontID("Plug");
    EXPECT_EQ(library.fontID(), "Plug");
    EXPECT_EQ(library.dictViewGeneral().size(), 1u);
    EXPECT_EQ(glyphOf(library.bezierPathForToneHeadOfLength(480)), "plug-in:OnpuTama2");
    EXPECT_NE(library.notePreview().get(), preview);
}

TEST(NoteGlyphFactory, TheBuiltInFontHasEveryNoteGlyphAtStaffSize) {
    // Resources are read from the test resource folder while this override is set; it is cleared
    // again at the end of the test.
    TOVUtils::overrideResourceDirectory(std::string(TOVRIN_TEST_RESOURCES));
    TOVNoteViewLibrary library("Default");
    TOVNoteViewFactory factory;
    // The built-in font has a file for every key of all three key lists.
    EXPECT_EQ(library.dictViewGeneral().size(), TOVNoteViewLibrary::generalKeys().size());
    EXPECT_EQ(library.dictViewAccidental().size(), TOVNoteViewLibrary::accidentalKeys().size());
    EXPECT_EQ(library.dictViewArticulation().size(), TOVNoteViewLibrary::articulationKeys().size());
    // A black head is about one staff space (5.9) high and a little wider than high.
    const auto head = library.bezierPathForToneHeadOfLength(240);
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->bounds().height(), TOVStaffSpace, 0.8);
    EXPECT_GT(head->bounds().width(), head->bounds().height());
    EXPECT_LT(head->bounds().width(), 2 * TOVStaffSpace);
    // A flag reaches down about three spaces from the stem end.
    const auto flag = library.bezierPathFlagForLengthFlip(120, false);
    ASSERT_TRUE(flag);
    EXPECT_GT(flag->bounds().height(), 2 * TOVStaffSpace);
    EXPECT_LT(flag->bounds().height(), 4 * TOVStaffSpace);
    ASSERT_TRUE(factory.noteSymbolTieView());
    EXPECT_TRUE(factory.noteSymbolTieView()->bezierPath());

    // Every item of the notes palette has a drag image, about as large as what it drops on the staff.
    for (std::uint32_t group : {TOVUnitGroupNote, TOVUnitGroupRest}) {
        // group | n is the palette type code for that group and length.
        for (std::uint32_t n : {30u, 60u, 90u, 120u, 180u, 210u, 240u, 360u, 420u, 480u, 720u, 840u, 960u}) {
            SCOPED_TRACE(group | n);
            const auto image = library.imageForNotePaletteDraggingPreviewWithType(group | n);
            ASSERT_TRUE(image);
            EXPECT_GT(image->size().width, 4);
            // Notes and rests must stay under five staff spaces high.
            EXPECT_LT(image->size().height, 5 * TOVStaffSpace);
        }
    }
    // Tuplet groups, the tie, accidentals, the harmony tone and the beat slash may be a little
    // taller, up to six spaces.
    for (std::uint32_t code : {TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLength8th),
                               TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthQuarter),
                               TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthHalf),
                               TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthWhole),
                               TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthQuarter),
                               TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthHalf),
                               TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthWhole), TOVNoteItemTie,
                               TOVNoteItemSharp, TOVNoteItemDoubleSharp, TOVNoteItemNatural, TOVNoteItemFlat,
                               TOVNoteItemDoubleFlat, TOVNoteItemHarmonyTone, TOVNoteItemBeatSlash}) {
        SCOPED_TRACE(code);
        const auto image = library.imageForNotePaletteDraggingPreviewWithType(code);
        ASSERT_TRUE(image);
        EXPECT_GT(image->size().width, 4);
        EXPECT_LT(image->size().height, 6 * TOVStaffSpace);
    }
    // Clears the override so later tests read their resources from their own fixture.
    TOVUtils::overrideResourceDirectory(std::nullopt);
}

TEST(NoteGlyphFactory, TheSingletonIsMadeOnceWithDefaultInstalled) {
    // The first call creates the factory, and later calls return the same pointer.
    TOVNoteViewFactory* factory = TOVNoteViewFactory::singletonInstance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(TOVNoteViewFactory::singletonInstance(), factory);
    ASSERT_TRUE(factory->defaultLibrary());
    EXPECT_EQ(factory->defaultLibrary()->fontID(), "Default");
    EXPECT_EQ(factory->dictFontLibrary().at("Default"), factory->defaultLibrary());
    // The singleton can answer a head without the test installing anything.
    EXPECT_TRUE(factory->bezierPathFromUnitLengthFontID(nullptr, 240, "Default"));
}

// resourceNameFromType is static, so no font or fixture is needed.
TEST(NoteGlyphFactory, PaletteItemsHaveTheirResourceNames) {
    const struct {
        std::uint32_t type;
        const char* name;
    } rows[] = {{TOVUnitTypeOf(TOVUnitGroupNote, TOVLength32nd), "Onpu32"},
                {TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthDotted16th), "Onpu16H"},
                {TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthDoubleDotted8th), "Onpu8HH"},
                {TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthWhole), "OnpuZen"},
                {TOVUnitTypeOf(TOVUnitGroupRest, TOVLength16th), "Kyuuhu16"},
                {TOVUnitTypeOf(TOVUnitGroupRest, TOVLengthDoubleDottedQuarter), "Kyuuhu4HH"},
                {TOVUnitTypeOf(TOVUnitGroupRest, TOVLengthWhole), "KyuuhuZen"},
                {TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLength8th), "OnpuTriple8"},
                {TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthWhole), "OnpuTripleZen"},
                {TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthQuarter), "OnpuSextuple4"},
                {TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthWhole), "OnpuSextupleZen"},
                {TOVNoteItemTie, "OnpuTie"},
                {TOVNoteItemSharp, "HenkaSharpX1"},
                {TOVNoteItemDoubleSharp, "HenkaSharpX2"},
                {TOVNoteItemNatural, "HenkaNatural"},
                {TOVNoteItemFlat, "HenkaFlatX1"},
                {TOVNoteItemDoubleFlat, "HenkaFlatX2"},
                {TOVNoteItemHarmonyTone, "OnpuHarmony"},
                {TOVNoteItemBeatSlash, "Slash1haku"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each code must give exactly its name, wrapped in an optional.
        EXPECT_EQ(TOVNoteViewLibrary::resourceNameFromType(row.type), std::optional<std::string>(row.name));
    }
    // Codes without a name: zero, bare groups, lengths a group lacks (241, a sextuplet eighth),
    // the code just past the beat slash item, and a symbol constant.
    for (std::uint32_t type :
         {0u, 0xF0u, TOVUnitGroupNote, TOVUnitTypeOf(TOVUnitGroupNote, 241), TOVUnitBeatSlash,
          TOVUnitGroupTriplet, TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLength8th), TOVNoteItemBeatSlash + 1,
          std::uint32_t{TOVSymbolTenuto}}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(TOVNoteViewLibrary::resourceNameFromType(type));
    }
}

// A PNG file of the size with every pixel in the colour.
std::string pngBytes(int w, int h, QColor colour) {
    // ARGB32 image filled with one colour and saved as PNG into an in-memory buffer, so the bytes
    // can be handed to writeFile.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST_F(NoteGlyphFactoryTest, DragImagesAreTheHeadForNotesAndTheApplicationsPicturesOtherwise) {
    writeAllDefault();
    // Each picture has its own size and colour, so a check can tell which file answered.
    writeFile("resources/Kyuuhu8H.png", pngBytes(9, 21, Qt::red));
    writeFile("resources/HenkaNatural.png", pngBytes(7, 19, Qt::blue));
    // Onpu4.png is written too, yet note items must ignore it and draw the head instead.
    writeFile("resources/Onpu4.png", pngBytes(30, 30, Qt::green));
    // A different Kyuuhu8H picture under Plug's cache folder; the rest image for Plug must still
    // be the 9 × 21 red one from resources.
    writeFile("data/Tovrin2/cache/Plug/Kyuuhu8H.png", pngBytes(40, 40, Qt::green));
    writePlugin("Plug", "HenkaSharpX1");
    TOVNoteViewFactory factory;
    factory.installPluginFontID("Default");
    factory.installPluginFontID("Plug");
    // No files are written for NoHead, so it has no black head.
    factory.installPluginFontID("NoHead");

    const platform::Size head{fileWidth("OnpuTamaKuro") * kScale, kGlyphHeight * kScale};
    for (std::uint32_t type :
         {TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthQuarter), TOVUnitTypeOf(TOVUnitGroupNote, TOVLength32nd),
          TOVUnitTypeOf(TOVUnitGroupTriplet, TOVLengthWhole),
          TOVUnitTypeOf(TOVUnitGroupSextuplet, TOVLengthHalf), TOVNoteItemHarmonyTone}) {
        SCOPED_TRACE(type);
        const auto image = factory.imageForNotePaletteDraggingPreviewWithTypeFontID(type, "Default");
        ASSERT_TRUE(image);
        // Note-like items give an image exactly the size of the scaled black head.
        EXPECT_EQ(image->size(), head);
        // The head fills the middle in black; the corners of its rectangle glyph are covered too.
        const QImage& pixels = image->qImage();
        EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::black));
    }
    // Rests, accidentals and the other symbols come from the application's own PNG files, for any font.
    for (const char* font : {"Default", "Plug", "NeverInstalled"}) {
        SCOPED_TRACE(font);
        const auto rest = factory.imageForNotePaletteDraggingPreviewWithTypeFontID(
            TOVUnitTypeOf(TOVUnitGroupRest, TOVLengthDotted8th), font);
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->size(), (platform::Size{9, 21}));
        // The red middle pixel shows that the resources picture answered, not Plug's cache
        // picture.
        EXPECT_EQ(rest->qImage().pixelColor(4, 10), QColor(Qt::red));
        const auto natural =
            factory.imageForNotePaletteDraggingPreviewWithTypeFontID(TOVNoteItemNatural, font);
        ASSERT_TRUE(natural);
        EXPECT_EQ(natural->size(), (platform::Size{7, 19}));
    }
    // No picture, no image: a missing file, a code with no name.
    EXPECT_FALSE(factory.imageForNotePaletteDraggingPreviewWithTypeFontID(TOVNoteItemTie, "Default"));
    EXPECT_FALSE(factory.imageForNotePaletteDraggingPreviewWithTypeFontID(
        TOVUnitTypeOf(TOVUnitGroupNote, 9029), "Default"));
    // A font without the black head answers an empty image for note items, and that answer stands.
    const auto empty = factory.imageForNotePaletteDraggingPreviewWithTypeFontID(
        TOVUnitTypeOf(TOVUnitGroupNote, TOVLengthQuarter), "NoHead");
    ASSERT_TRUE(empty);
    // NoHead answers a 0 × 0 image instead of falling back to Default's head.
    EXPECT_EQ(empty->size(), (platform::Size{0, 0}));
}

} // namespace
