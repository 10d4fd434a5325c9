// Nothing of the rhythm notation printed over anything else, measured on the laid-out views: flags clear of
// their heads, the accidentals of a chord clear of each other, sixteenth sextuplets clear of each other in
// a line of four bars, the halves of a tie over a line break on their own staves, and a volta's line
// unbroken over the bars it spans. The rows stand in the render song kept under tests/fixtures/render
// (entered here through the model's own operations; TOVRIN_WRITE_RENDER_SONGS=<folder> writes it anew) and
// in the rhythm songs.
#include "SongWriter.h"

#include "document/TOVDocumentDump.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorView.h"
#include "model/Line.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolRepeat.h"
#include "model/TOVUnitTypes.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteBlockCell.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteViewLayout.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "support/StrokesAtHeight.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using layouttest::LaidOut;
using layouttest::Loaded;
using layouttest::SongWriter;
using platform::Point;
using platform::Rect;

namespace {

const std::filesystem::path kFixtures = TOVRIN_TEST_FIXTURES;
const char* const kSong = "notation-clearances.tovz";

constexpr std::uint64_t kSixteenthOfSextuplet = 40;
constexpr double kStemWidth = 0.6;
// How far a head reaches right of a stem up.
constexpr double kHeadPastStem = 0.3;

// Bars of the song, by what they hold.
enum Bar_ : std::uint64_t {
    kSextupletAndQuarters = 0,
    kTwoSextupletsAndHalf = 1,
    kQuarters = 2,
    kFourSextuplets = 3,
    kThirdsAndTriad = 4,
    kSeventhChords = 5,
    kSecondAndSingle = 6,
    kVoltaInOneBar = 7,
    kVoltaOverTwoBars = 8,
    kTiedToClefAndKey = 11,
    kClefAndKey = 12,
    kVoltaOverThreeBars = 13,
    kTiedToPlainStart = 15,
    kVoltaWithRaisedEnd = 17,
};

Symbol* volta(SongWriter& s, std::uint64_t num, int type, const Rect& frame, const char* text = nullptr) {
    SymbolRepeat* made = s.bar(num)->createNewSymbolRepeatWithTypeFrame(type, frame);
    EXPECT_NE(made, nullptr);
    if (made != nullptr && text != nullptr) {
        made->setRepeatIDString(QString::fromUtf8(text));
    }
    s.context().processPendingChanges();
    return made;
}

// Five lines of four bars: sextuplets, chords with accidentals, voltas of one, two and three bars, ties over
// the line breaks into a line that opens with clef and key and into one that opens without.
void writeSong(SongWriter& s) {
    const std::vector<std::uint64_t> six(6, kSixteenthOfSextuplet);
    // Sixteenth sextuplets beside quarters and a half; four of them in one bar, more than the bar holds.
    s.tuplet(kSextupletAndQuarters, 0, six, {-4, -3, -2, -1, -2, -3});
    for (std::uint64_t beat = 1; beat < 4; ++beat) {
        s.note(kSextupletAndQuarters, beat * TOVLengthQuarter, TOVLengthQuarter, {-2});
    }
    s.tuplet(kTwoSextupletsAndHalf, 0, six, {4, 3, 2, 1, 2, 3}, true);
    s.tuplet(kTwoSextupletsAndHalf, TOVLengthQuarter, six, {-2, -1, 0, 1, 0, -1});
    s.note(kTwoSextupletsAndHalf, TOVLengthHalf, TOVLengthHalf, {-1});
    for (std::uint64_t beat = 0; beat < 4; ++beat) {
        s.note(kQuarters, beat * TOVLengthQuarter, TOVLengthQuarter, {static_cast<std::int64_t>(beat) - 2});
        s.tuplet(kFourSextuplets, beat * TOVLengthQuarter, six, {-3, -2, -1, 0, -1, -2});
    }

    // Chords whose accidentals would stand on each other, and (last in each bar) ones that stand clear.
    struct Signed {
        std::int64_t level;
        int type;
    };
    const auto chord = [&s](std::uint64_t num, std::uint64_t from, const std::vector<Signed>& tones) {
        std::vector<std::int64_t> levels;
        for (const Signed& t : tones) {
            levels.push_back(t.level);
        }
        Note* note = s.note(num, from, TOVLengthHalf, levels);
        const std::vector<NoteTone*> made = note->firstUnit()->toneArray();
        for (const Signed& t : tones) {
            const auto at = std::find_if(made.begin(), made.end(),
                                         [&](const NoteTone* tone) { return tone->level() == t.level; });
            ASSERT_NE(at, made.end());
            s.accidental(note, t.type, 0, static_cast<std::size_t>(at - made.begin()));
        }
    };
    chord(kThirdsAndTriad, 0, {{-1, TOVSymbolSharp}, {1, TOVSymbolFlat}});
    chord(kThirdsAndTriad, TOVLengthHalf, {{-2, TOVSymbolSharp}, {0, TOVSymbolSharp}, {2, TOVSymbolSharp}});
    chord(kSeventhChords, 0,
          {{-3, TOVSymbolFlat}, {-1, TOVSymbolNatural}, {1, TOVSymbolSharp}, {3, TOVSymbolFlat}});
    chord(kSeventhChords, TOVLengthHalf, {{-4, TOVSymbolFlat}, {3, TOVSymbolFlat}});
    chord(kSecondAndSingle, 0, {{0, TOVSymbolSharp}, {1, TOVSymbolNatural}});
    chord(kSecondAndSingle, TOVLengthHalf, {{-3, TOVSymbolSharp}});

    // A volta as it is dropped on a bar, its two pieces in the bar's halves; one whose pieces meet at the
    // barline between its two bars; one whose closing piece was dragged two bars on.
    volta(s, kVoltaInOneBar, TOVSymbolVoltaBegin, Rect(-2, 0, 57, 22), "1.");
    volta(s, kVoltaInOneBar, TOVSymbolVoltaEnd, Rect(75, 0, 57, 22));
    volta(s, kVoltaOverTwoBars, TOVSymbolVoltaBegin, Rect(0, 0, 130, 22), "1.");
    volta(s, kVoltaOverTwoBars, TOVSymbolVoltaEnd, Rect(130, 0, 130, 22));
    volta(s, kVoltaOverThreeBars, TOVSymbolVoltaBegin, Rect(0, 0, 100, 22), "2.");
    volta(s, kVoltaOverThreeBars, TOVSymbolVoltaEnd, Rect(262, 0, 118, 22));
    // And one whose closing piece was set well above the opening one: the two are not joined.
    volta(s, kVoltaWithRaisedEnd, TOVSymbolVoltaBegin, Rect(0, 0, 60, 22), "3.");
    volta(s, kVoltaWithRaisedEnd, TOVSymbolVoltaEnd, Rect(70, -20, 50, 22));
    for (std::uint64_t num : {7, 8, 9, 10, 13, 14}) {
        s.note(num, 0, TOVLengthWhole, {-2});
    }

    // Ties over the line breaks: a chord into a line that opens with clef and key, a note into one that
    // opens with neither.
    s.note(kTiedToClefAndKey, 0, TOVLengthHalf, {-2});
    s.tie(s.note(kTiedToClefAndKey, TOVLengthHalf, TOVLengthHalf, {-4, -2, 0}));
    s.bar(kClefAndKey)->setClefType(TOVSymbolClefG);
    s.bar(kClefAndKey)->setKeyType(TOVSymbolKeySharp2);
    s.note(kClefAndKey, 0, TOVLengthWhole, {-4, -2, 0});
    s.tie(s.note(kTiedToPlainStart, 0, TOVLengthWhole, {-1}));
    s.note(kTiedToPlainStart + 1, 0, TOVLengthWhole, {-1});
    s.context().processPendingChanges();
}

// As drawn: a note drawn smaller converts its size too.
Rect inEditor(const platform::View& view, const Rect& rect, const TOVEditorView& editor) {
    return view.convertRectToView(rect, &editor);
}

bool meet(const Rect& a, const Rect& b) {
    constexpr double kNoise = 0.01;
    return std::min(a.maxX(), b.maxX()) - std::max(a.x(), b.x()) > kNoise &&
           std::min(a.maxY(), b.maxY()) - std::max(a.y(), b.y()) > kNoise;
}

// Whether two filled outlines share ink, tried on a grid of a tenth of a point over their common box, left
// out the columns from `skipFrom` to `skipTo`.
bool inkMeets(const platform::BezierPath& a, const platform::BezierPath& b, double skipFrom = 0,
              double skipTo = 0) {
    const Rect box = a.bounds().intersection(b.bounds());
    constexpr double kStep = 0.1;
    for (double y = box.y() + kStep / 2; y < box.maxY(); y += kStep) {
        for (double x = box.x() + kStep / 2; x < box.maxX(); x += kStep) {
            if (x >= skipFrom && x <= skipTo) {
                continue;
            }
            if (a.containsPoint({x, y}) && b.containsPoint({x, y})) {
                return true;
            }
        }
    }
    return false;
}

// The stored render song, laid out as a document window lays it out.
class NotationClearanceTest : public ::testing::Test {
protected:
    layouttest::AllGlyphs glyphs;
    const Loaded stored{kFixtures / "render" / kSong};
    std::unique_ptr<LaidOut> laidOut;

    void SetUp() override {
        ASSERT_TRUE(stored.ok) << "missing or unreadable: " << kSong;
        laidOut = std::make_unique<LaidOut>(stored.document);
    }
    const TOVEditorView& editor() const { return *laidOut->editor; }
    TOVEditorBarView* barView(std::uint64_t num) const {
        TOVEditorBarView* view = layouttest::barViewNumbered(editor(), num);
        EXPECT_NE(view, nullptr) << "bar " << num;
        return view;
    }
    Bar* bar(std::uint64_t num) const { return tovtest::findBar(stored.document, num); }
    std::vector<TOVNoteView*> noteViewsOf(std::uint64_t num) const {
        std::vector<TOVNoteView*> views;
        for (Note* note : bar(num)->noteArray()) {
            if (TOVNoteView* view = laidOut->viewOf(note)) {
                views.push_back(view);
            }
        }
        return views;
    }
    // The heads of the bar, in time order, in the editor view.
    std::vector<Rect> headsOf(std::uint64_t num) const {
        std::vector<Rect> heads;
        for (TOVNoteView* view : noteViewsOf(num)) {
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    if (tone->tonePath()) {
                        heads.push_back(inEditor(*view, tone->tonePath()->bounds(), editor()));
                    }
                }
            }
        }
        return heads;
    }
};

TEST(NotationClearanceSongTest, TheStoredSongIsTheOneEnteredHere) {
    layouttest::AllGlyphs glyphs;
    TempDir dir;
    SongWriter writer("Render: notation clear of itself", {4, 4, 4, 4, 4});
    writeSong(writer);
    Document* entered = writer.finish();
    TOVDocumentParser parser;
    ASSERT_TRUE(parser.saveTOVZDocumentToUrlFromDocument(dir / kSong, entered)) << parser.failureReason();
    if (const QByteArray writeTo = qgetenv("TOVRIN_WRITE_RENDER_SONGS"); !writeTo.isEmpty()) {
        ASSERT_TRUE(parser.saveTOVZDocumentToUrlFromDocument(
            std::filesystem::path(writeTo.toStdString()) / kSong, entered));
    }
    const Loaded fresh(dir / kSong);
    const Loaded stored(kFixtures / "render" / kSong);
    ASSERT_TRUE(fresh.ok);
    ASSERT_TRUE(stored.ok) << "missing or unreadable: " << kSong;
    EXPECT_EQ(TOVDocumentDump::dumpDocument(stored.document), TOVDocumentDump::dumpDocument(fresh.document));
}

// Every flag of the rhythm song of flags, stems up and down, eighths to thirty-seconds, keeps its ink off
// its head's (but for the stem it hangs on, which the flag's outline draws again).
TEST(NotationFlagsTest, NoFlagRunsIntoItsHead) {
    layouttest::AllGlyphs glyphs;
    {
        const Loaded stored(kFixtures / "rhythm" / "beams-and-flags.tovz");
        ASSERT_TRUE(stored.ok);
        const LaidOut laidOut(stored.document);
        int flags = 0;
        for (const TOVNoteView* view : layouttest::viewsInEditor<TOVNoteView>(*laidOut.editor)) {
            if (!view->flagPath()) {
                continue;
            }
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    ASSERT_TRUE(tone->tonePath());
                    // Head, stem end and flags are all kept in the note view's coordinates.
                    // The stem, and the edge of the head that reaches past it, are left out: the flag
                    // starts there.
                    const double stem = unit->posPoleEdge().x;
                    EXPECT_FALSE(inkMeets(*tone->tonePath(), *view->flagPath(), stem - kStemWidth - 0.05,
                                          stem + kHeadPastStem + 0.05))
                        << "length " << unit->unit()->duration() << (view->isNoteFlip() ? ", stem down" : "")
                        << " at " << view->frame().x() << ", " << view->frame().y();
                }
            }
            ++flags;
        }
        EXPECT_GE(flags, 8);
    }
}

// Sixteenth sextuplets in bars of a four-bar line: their heads stand clear of each other beside quarters
// and a half, with white between them that shows at print size (a fifth of a point did not: heads a
// second apart read as joined); a bar of four sextuplets, which has not the room, spaces its heads evenly; a
// bar of quarters, whose heads never met, keeps the plain proportional spacing.
TEST_F(NotationClearanceTest, SextupletHeadsInALineOfFourBarsStandClearOfEachOther) {
    // The white between neighbouring heads: two points where the bar has the room, and where it has not
    // (twelve sixteenths and a half in a bar of 130 points) what an even spacing leaves.
    const struct {
        std::uint64_t num;
        double white;
    } rows[] = {{kSextupletAndQuarters, 2.0}, {kTwoSextupletsAndHalf, 1.2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "bar " << row.num);
        const std::vector<Rect> heads = headsOf(row.num);
        ASSERT_GE(heads.size(), 7u);
        for (std::size_t i = 0; i + 1 < heads.size(); ++i) {
            EXPECT_FALSE(meet(heads[i], heads[i + 1])) << "heads " << i << " and " << i + 1;
            EXPECT_GE(heads[i + 1].x() - heads[i].maxX(), row.white) << "heads " << i << " and " << i + 1;
        }
    }
    // Full size where the bar has the room: the views are not scaled.
    for (std::uint64_t num : {kSextupletAndQuarters, kTwoSextupletsAndHalf, kQuarters}) {
        for (TOVNoteView* view : noteViewsOf(num)) {
            EXPECT_EQ(view->boundsScale(), (platform::Size{1, 1})) << "bar " << num;
        }
    }
    const double fullWidth = headsOf(kQuarters).front().width();
    {
        // Evenly spaced, and drawn smaller as a whole, just enough for white between them, no smaller
        // than grace notes.
        SCOPED_TRACE("four sextuplets");
        const std::vector<Rect> heads = headsOf(kFourSextuplets);
        ASSERT_EQ(heads.size(), 24u);
        const double step = heads[1].x() - heads[0].x();
        for (std::size_t i = 0; i + 1 < heads.size(); ++i) {
            EXPECT_NEAR(heads[i + 1].x() - heads[i].x(), step, 1e-6) << i;
            EXPECT_FALSE(meet(heads[i], heads[i + 1])) << "heads " << i << " and " << i + 1;
            EXPECT_GE(heads[i + 1].x() - heads[i].maxX(), TOVNoteBlockCell::kLeastHeadWhite - 1e-9) << i;
        }
        const double scale = heads.front().width() / fullWidth;
        EXPECT_LT(scale, 1.0);
        EXPECT_GE(scale, TOVNoteBlockCell::kLeastHeadScale);
        for (const Rect& head : heads) {
            // As a whole: the height shrinks with the width.
            EXPECT_NEAR(head.height() / headsOf(kQuarters).front().height(), scale, 1e-9);
        }
        // On their levels: the fourth head of each group on the middle line, as the full-size quarter of
        // level 0 in the bar before.
        const double middleLine = headsOf(kQuarters)[2].midY();
        for (std::size_t i = 3; i < heads.size(); i += 6) {
            EXPECT_NEAR(heads[i].midY(), middleLine, 1e-9) << i;
        }
        for (TOVNoteView* view : noteViewsOf(kFourSextuplets)) {
            EXPECT_FALSE(view->headSize().knockout);
            // The two beams clear every head they pass: each stem reaches past its head's top by more than
            // the beams take at its end (the heads stand further apart against the stems than at full
            // size, and a straight beam between the outer stems crossed the highest head).
            const double beams = TOVNoteViewLayout::kBeamLevelDistance + TOVNoteViewLayout::kBeamThickness;
            for (const auto& unit : view->unitCellArray()) {
                const double headHalf = unit->toneCellArray().front()->tonePath()->bounds().height() / 2;
                EXPECT_GT(unit->poleLength(), beams + headHalf) << "a stem of bar " << kFourSextuplets;
            }
        }
    }
    {
        SCOPED_TRACE("quarters");
        TOVEditorBarView* view = barView(kQuarters);
        ASSERT_NE(view, nullptr);
        const auto plain = TOVNoteBlockCell::blocksFromNoteArray(
            bar(kQuarters)->noteArray(), view->xPitchPerLength(),
            [view](const NoteUnit* unit) { return view->xPosForUnitInGridMode(unit); },
            view->frame().height());
        for (Note* note : bar(kQuarters)->noteArray()) {
            EXPECT_DOUBLE_EQ(view->xPosForUnit(note->firstUnit()),
                             TOVNoteBlockCell::xPosForUnitInBlocks(plain, note->firstUnit()));
        }
    }
}

// Accidentals in a bar of four sextuplets of sixteenths, which draws its notes smaller: each is drawn at the
// size of the heads and stands from its own head as far as at full size, that much smaller, and the bar
// spaces and sizes its notes so that no accidental meets the head of another note or another accidental.
// Where even the least size leaves no room, the accidentals that meet a head are cut out of it.
TEST(NotationClearanceSignsTest, AccidentalsInABarDrawnSmallerStandClearAtItsSize) {
    struct Sign {
        std::size_t group;
        std::size_t unit;
        int type;
    };
    struct Row {
        const char* name;
        int barsInLine;
        std::vector<Sign> signs;
        bool clear;
    };
    const std::vector<Row> rows = {
        {"a sharp in a line of four", 4, {{0, 3, TOVSymbolSharp}}, true},
        {"a flat after another note's last head, in a line of three",
         3,
         {{0, 3, TOVSymbolSharp}, {1, 0, TOVSymbolFlat}, {2, 2, TOVSymbolNatural}},
         true},
        {"a sign on every other note in a line of four",
         4,
         {{0, 1, TOVSymbolSharp},
          {0, 3, TOVSymbolFlat},
          {1, 1, TOVSymbolNatural},
          {1, 4, TOVSymbolSharp},
          {2, 2, TOVSymbolFlat},
          {3, 0, TOVSymbolSharp},
          {3, 3, TOVSymbolNatural}},
         false},
    };
    constexpr std::uint64_t kReference = 0;
    constexpr std::uint64_t kDense = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SongWriter s("Signs in a bar drawn smaller", std::vector<int>{row.barsInLine});
        // Full-size quarters with each sign to measure against, then the four sextuplets.
        const int types[] = {TOVSymbolSharp, TOVSymbolFlat, TOVSymbolNatural};
        for (std::uint64_t beat = 0; beat < 3; ++beat) {
            s.accidental(s.note(kReference, beat * TOVLengthQuarter, TOVLengthQuarter, {0}), types[beat]);
        }
        const std::vector<std::uint64_t> six(6, kSixteenthOfSextuplet);
        std::vector<Note*> groups;
        for (std::uint64_t beat = 0; beat < 4; ++beat) {
            groups.push_back(s.tuplet(kDense, beat * TOVLengthQuarter, six, {-3, -2, -1, 0, -1, -2}));
        }
        for (const Sign& sign : row.signs) {
            s.accidental(groups[sign.group], sign.type, sign.unit);
        }
        Document* document = s.finish();
        const layouttest::AllGlyphs glyphs;
        const LaidOut laidOut(document);
        const TOVEditorView& editor = *laidOut.editor;

        const auto signOf = [](const TOVNoteToneCell& tone) {
            return dynamic_cast<const TOVNoteAccidentalView*>(tone.accidentalView().get());
        };
        // Each sign at full size, and its gap to its head.
        std::map<int, std::pair<Rect, double>> fullSize;
        for (const Note* note : s.bar(kReference)->noteArray()) {
            const TOVNoteView* view = laidOut.viewOf(note);
            ASSERT_NE(view, nullptr);
            const TOVNoteToneCell& tone = *view->unitCellArray().front()->toneCellArray().front();
            const TOVNoteAccidentalView* sign = signOf(tone);
            ASSERT_NE(sign, nullptr);
            const Rect head = inEditor(*view, tone.tonePath()->bounds(), editor);
            const Rect frame = inEditor(*sign->superview(), sign->frame(), editor);
            fullSize[sign->symbolType()] = {frame, head.x() - frame.maxX()};
        }
        ASSERT_EQ(fullSize.size(), 3u);
        // Every head of the bar with its unit, and every accidental with its unit, its head and its view.
        struct Placed {
            const NoteUnit* unit;
            Rect head;
            Rect sign;
            const TOVNoteAccidentalView* view;
            double scale;
        };
        std::vector<Placed> heads;
        std::vector<Placed> signs;
        for (const Note* note : groups) {
            const TOVNoteView* view = laidOut.viewOf(note);
            ASSERT_NE(view, nullptr);
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    const Rect head = inEditor(*view, tone->tonePath()->bounds(), editor);
                    heads.push_back({unit->unit(), head, {}, nullptr, view->headScale()});
                    if (const TOVNoteAccidentalView* sign = signOf(*tone)) {
                        signs.push_back({unit->unit(), head,
                                         inEditor(*sign->superview(), sign->frame(), editor), sign,
                                         view->headScale()});
                    }
                }
            }
        }
        ASSERT_EQ(signs.size(), row.signs.size());
        for (const Placed& sign : signs) {
            // At the bar's size, a smaller head's, proportions kept; its gap to the head that much smaller.
            EXPECT_LT(sign.scale, 1.0);
            EXPECT_GE(sign.scale, TOVNoteBlockCell::kLeastHeadScale);
            EXPECT_EQ(sign.view->boundsScale(), (platform::Size{sign.scale, sign.scale}));
            const auto& [full, gap] = fullSize.at(sign.view->symbolType());
            EXPECT_NEAR(sign.sign.width(), full.width() * sign.scale, 1e-9);
            EXPECT_NEAR(sign.sign.height(), full.height() * sign.scale, 1e-9);
            EXPECT_NEAR(sign.head.x() - sign.sign.maxX(), gap * sign.scale, 1e-9);
            // A click on it finds it.
            EXPECT_EQ(laidOut.editor->hitTest(Point{sign.sign.midX(), sign.sign.midY()}), sign.view);
            bool meets = false;
            for (const Placed& head : heads) {
                if (head.unit != sign.unit && meet(sign.sign, head.head)) {
                    meets = true;
                    EXPECT_FALSE(row.clear) << "meets the head at " << head.head.x();
                }
            }
            for (const Placed& other : signs) {
                if (row.clear && other.unit != sign.unit) {
                    EXPECT_FALSE(meet(sign.sign, other.sign)) << "meets the sign at " << other.sign.x();
                }
            }
            // What meets even at the least size is cut out of it, and only that.
            EXPECT_EQ(sign.view->knockout(), meets);
            if (!row.clear) {
                EXPECT_DOUBLE_EQ(sign.scale, TOVNoteBlockCell::kLeastHeadScale);
            }
        }
        // The heads stay clear of each other at that size.
        for (std::size_t i = 0; i + 1 < heads.size(); ++i) {
            EXPECT_FALSE(meet(heads[i].head, heads[i + 1].head)) << "heads " << i << " and " << i + 1;
        }
    }
}

// The accidentals of a chord stand in columns clear of each other and left of all its heads, each only
// ever further left than its stored place; a chord whose accidentals never met keeps them where they are
// stored. A drag of a moved accidental stores the place the user sees less its move.
TEST_F(NotationClearanceTest, AccidentalsOfAChordStandInColumnsClearOfEachOther) {
    struct Row {
        const char* name;
        std::uint64_t bar;
        std::size_t note;
        bool staggered;
    };
    const Row rows[] = {{"sharp under flat a third apart", kThirdsAndTriad, 0, true},
                        {"three sharps of a triad", kThirdsAndTriad, 1, true},
                        {"four signs of a seventh chord", kSeventhChords, 0, true},
                        {"two flats a ninth apart", kSeventhChords, 1, false},
                        {"a second", kSecondAndSingle, 0, true},
                        {"a single sharp", kSecondAndSingle, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Note* note = bar(row.bar)->noteArray().at(row.note);
        TOVNoteView* view = laidOut->viewOf(note);
        ASSERT_NE(view, nullptr);
        std::vector<const TOVNoteAccidentalView*> signs;
        double headsLeft = 1e9;
        for (const auto& tone : view->unitCellArray().front()->toneCellArray()) {
            headsLeft = std::min(headsLeft, inEditor(*view, tone->tonePath()->bounds(), editor()).x());
            const auto* sign = dynamic_cast<const TOVNoteAccidentalView*>(tone->accidentalView().get());
            ASSERT_NE(sign, nullptr);
            signs.push_back(sign);
            // Where its stored frame puts it, and what a drag ending here would store.
            const Rect storedFrame = sign->symbol()->frame();
            const Point place = sign->convertPointFromDataOriginToViewOrigin(storedFrame.origin);
            EXPECT_NEAR(sign->frame().x(), place.x, 1e-9);
            EXPECT_NEAR(sign->frame().y(), place.y, 1e-9);
            const Point back = sign->convertPointFromViewOriginToDataOrigin(sign->frame().origin);
            EXPECT_NEAR(back.x, storedFrame.x(), 1e-9);
            EXPECT_NEAR(back.y, storedFrame.y(), 1e-9);
            EXPECT_LE(sign->columnShift(), 0.0);
        }
        ASSERT_GE(signs.size(), 1u);
        for (std::size_t i = 0; i < signs.size(); ++i) {
            for (std::size_t j = i + 1; j < signs.size(); ++j) {
                EXPECT_FALSE(meet(signs[i]->frame(), signs[j]->frame())) << i << " and " << j;
            }
            // Left of the chord's heads.
            EXPECT_LT(signs[i]->frame().maxX(), headsLeft + 0.5) << i;
        }
        const bool moved = std::any_of(signs.begin(), signs.end(),
                                       [](const TOVNoteAccidentalView* s) { return s->columnShift() < 0; });
        EXPECT_EQ(moved, row.staggered);
    }
}

// The column rule itself, on frames: two signs that meet put the lower in a second column to the left,
// one gap away; a third meeting both goes on left of both; a sign that meets none of the placed ones keeps
// its place, even where another pair had to move.
TEST(AccidentalColumnsTest, TopDownAlternatingRightToLeft) {
    struct Row {
        const char* name;
        std::vector<Rect> frames;
        std::vector<double> shifts;
    };
    const double g = TOVNoteAccidentalView::kColumnGap;
    const std::vector<Row> rows = {
        {"clear", {Rect(0, 0, 5, 14), Rect(0, 20, 5, 14)}, {0, 0}},
        {"two meet", {Rect(0, 0, 5, 14), Rect(0, 8, 5, 14)}, {0, -5 - g}},
        {"lowest second, middle third",
         {Rect(0, 0, 5, 14), Rect(0, 6, 5, 14), Rect(0, 12, 5, 14)},
         {0, -10 - 2 * g, -5 - g}},
        {"outer pair clear, inner ones move",
         {Rect(0, 0, 5, 10), Rect(0, 40, 5, 10), Rect(0, 8, 5, 10), Rect(0, 32, 5, 10)},
         {0, 0, -5 - g, -5 - g}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> shifts = TOVNoteAccidentalView::columnShifts(row.frames);
        ASSERT_EQ(shifts.size(), row.shifts.size());
        for (std::size_t i = 0; i < shifts.size(); ++i) {
            EXPECT_NEAR(shifts[i], row.shifts[i], 1e-9) << i;
        }
    }
}

// Each half of a tie broken by the line's end lies on its own staff: the first ends at the staff's end,
// the second starts behind the clef and key that open the next line (or its barline, without them).
TEST_F(NotationClearanceTest, TieHalvesOverALineBreakStayOnTheirStaves) {
    const auto staffOf = [this](std::uint64_t num) {
        TOVEditorBarView* view = barView(num);
        const auto* line = dynamic_cast<const TOVEditorLineView*>(view->superview());
        EXPECT_NE(line, nullptr);
        const Rect first = inEditor(*line, line->firstBarView()->frame(), editor());
        const Rect last = inEditor(*line, line->lastBarView()->frame(), editor());
        return std::make_pair(first.x(), last.maxX());
    };
    struct Row {
        const char* name;
        std::uint64_t from;
        std::size_t ties;
    };
    for (const Row& row : {Row{"chord into clef and key", kTiedToClefAndKey, 3},
                           Row{"note into a plain line start", kTiedToPlainStart, 1}}) {
        SCOPED_TRACE(row.name);
        const auto [firstLeft, firstRight] = staffOf(row.from);
        const auto [nextLeft, nextRight] = staffOf(row.from + 1);
        TOVEditorBarView* next = barView(row.from + 1);
        double signsRight = nextLeft;
        for (const auto* sign : {next->clefView().get(), next->keySignatureView().get()}) {
            if (sign != nullptr) {
                signsRight =
                    std::max(signsRight, inEditor(*sign->superview(), sign->frame(), editor()).maxX());
            }
        }
        std::size_t firstHalves = 0;
        std::size_t secondHalves = 0;
        for (TOVNoteView* view : noteViewsOf(row.from)) {
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    if (const auto& tie = tone->tieView()) {
                        ++firstHalves;
                        const Rect f = inEditor(*tie->superview(), tie->frame(), editor());
                        EXPECT_GE(f.x(), firstLeft);
                        EXPECT_LE(f.maxX(), firstRight + 1e-9);
                        EXPECT_GT(f.width(), 10.0);
                    }
                }
            }
        }
        for (TOVNoteView* view : noteViewsOf(row.from + 1)) {
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    if (const auto& tie = tone->tieViewExtra()) {
                        ++secondHalves;
                        const Rect f = inEditor(*tie->superview(), tie->frame(), editor());
                        EXPECT_GE(f.x(), signsRight);
                        // It ends under (or over) the middle of the head, at the latest.
                        const Rect head = inEditor(*view, tone->tonePath()->bounds(), editor());
                        EXPECT_LE(f.maxX(), head.x() + head.width() / 2 + 1e-9);
                        EXPECT_GT(f.width(), 2.0);
                    }
                }
            }
        }
        EXPECT_EQ(firstHalves, row.ties);
        EXPECT_EQ(secondHalves, row.ties);
    }
}

// A volta's line runs unbroken from its opening piece to its closing piece: dropped in one bar, over two
// bars whose barline the pieces meet at, and over three bars with nothing but the join over the middle
// one. Pieces of two different voltas, or a closing piece set well above its opening one, are not joined.
TEST_F(NotationClearanceTest, AVoltaIsOneUnbrokenLineOverTheBarsItSpans) {
    struct Row {
        const char* name;
        std::uint64_t bar;
        bool joined;
    };
    for (const Row& row : {Row{"dropped in one bar", kVoltaInOneBar, true},
                           Row{"pieces meeting at a barline", kVoltaOverTwoBars, true},
                           Row{"closing piece two bars on", kVoltaOverThreeBars, true},
                           Row{"closing piece set well above", kVoltaWithRaisedEnd, false}}) {
        SCOPED_TRACE(row.name);
        TOVEditorBarView* view = barView(row.bar);
        ASSERT_NE(view, nullptr);
        const TOVObjectView* start = nullptr;
        const TOVObjectView* end = nullptr;
        for (const auto& symbol : view->symbolViewArray()) {
            (symbol->symbolType() == TOVSymbolVoltaBegin ? start : end) = symbol.get();
        }
        ASSERT_NE(start, nullptr);
        ASSERT_NE(end, nullptr);
        const Rect a = inEditor(*start->superview(), start->frame(), editor());
        const Rect b = inEditor(*end->superview(), end->frame(), editor());
        const double y = a.y() + TOVRepeatVoltaView::bracketLineY(QStringLiteral("1."));
        platform::RecordingGraphicsContext ctx(false);
        const Rect area(0, a.y() - 10, TOVEditorView::kPageWidth, 60);
        laidOut->editor->drawTree(area, ctx);
        // From just inside the opening piece's line end to just inside the closing piece's line start.
        const double from = a.maxX() - TOVRepeatVoltaView::kBracketInset - 1;
        const double to = b.x() + TOVRepeatVoltaView::kBracketInset + 1;
        const auto spans = strokesAtHeight(ctx, y);
        const bool covered = std::any_of(spans.begin(), spans.end(), [&](const std::pair<double, double>& s) {
            return s.first <= from && s.second >= to;
        });
        EXPECT_EQ(covered, row.joined);
    }
}

} // namespace

// The bar of four sextuplets at half its width has not the room even at the least size: its heads stand at
// that size, each drawn with an edge of paper round it over the head before, never black on black; the bars
// with room keep full-size heads with nothing knocked out.
TEST_F(NotationClearanceTest, HeadsThatMeetAtTheLeastSizeAreKnockedOutOfEachOther) {
    bar(kFourSextuplets)->setWidth(bar(kFourSextuplets)->width() / 2);
    stored.context->processPendingChanges();
    laidOut.reset();
    laidOut = std::make_unique<LaidOut>(stored.document);
    for (TOVNoteView* view : noteViewsOf(kFourSextuplets)) {
        EXPECT_TRUE(view->headSize().knockout);
        EXPECT_DOUBLE_EQ(view->headScale(), TOVNoteBlockCell::kLeastHeadScale);

        platform::RecordingGraphicsContext ctx(false);
        view->drawTree(view->bounds(), ctx);
        const std::vector<platform::DrawingCall>& calls = ctx.calls();
        for (const auto& unit : view->unitCellArray()) {
            const platform::BezierPath& head = *unit->toneCellArray().front()->tonePath();
            const auto fill =
                std::find_if(calls.begin(), calls.end(), [&](const platform::DrawingCall& call) {
                    return call.kind == platform::DrawingCall::Kind::FillPath && call.path == head;
                });
            ASSERT_NE(fill, calls.end());
            ASSERT_NE(fill, calls.begin());
            const platform::DrawingCall& edge = *std::prev(fill);
            ASSERT_EQ(edge.kind, platform::DrawingCall::Kind::StrokePath);
            EXPECT_EQ(edge.path.bounds(), head.bounds());
            EXPECT_EQ(edge.color, platform::Color::white());
            // The edge measures the same on the page whatever the size of the head.
            EXPECT_NEAR(edge.lineWidth * view->headScale(), 0.6, 1e-9);
        }
    }
    for (TOVNoteView* view : noteViewsOf(kQuarters)) {
        EXPECT_EQ(view->headSize(), TOVNoteHeadSize{});
    }
}

// Dense runs of the render song: sixteenths and thirty-seconds with an accidental on every note. Where the
// bar has the room, at full size or drawn smaller as a whole, no accidental stands on the head or stem of
// the note before it; in 130 pt after the clef, four sharps and time it has not, even at the least size, and
// the bar is named crowded for its notes, the others not. In every bar the beams clear the heads, also
// where thirty-seconds climb towards their beam and fall again.
TEST(NotationDenseRunsTest, AccidentalsClearTheNoteBeforeWhereTheBarHasTheRoomElseTheBarIsCrowded) {
    const layouttest::AllGlyphs glyphs;
    const Loaded stored(kFixtures / "render" / "dense-runs.tovz");
    ASSERT_TRUE(stored.ok) << "missing or unreadable: dense-runs.tovz";
    const LaidOut laidOut(stored.document);
    const TOVEditorView& editor = *laidOut.editor;
    struct Row {
        std::uint64_t bar;
        double width;
        bool smaller;
        bool crowded;
    };
    for (const Row& row : {Row{0, 130, true, true}, Row{4, 520.0 / 3, true, false}, Row{7, 260, false, false},
                           Row{9, 520, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "bar " << row.bar + 1 << " of " << row.width << " pt");
        Bar* bar = tovtest::findBar(stored.document, row.bar);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->width(), row.width, 1e-3);
        TOVEditorBarView* barView = layouttest::barViewNumbered(editor, row.bar);
        ASSERT_NE(barView, nullptr);
        // The heads, stem and accidentals of each note of the bar in time order, in the editor view.
        struct Struck {
            std::vector<Rect> heads;
            std::optional<Rect> stem;
            std::vector<const TOVNoteAccidentalView*> signs;
        };
        std::vector<Struck> notes;
        std::size_t beams = 0;
        for (const Note* note : bar->noteArray()) {
            const TOVNoteView* view = laidOut.viewOf(note);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->headScale() < 1, row.smaller);
            if (row.crowded) {
                EXPECT_DOUBLE_EQ(view->headScale(), TOVNoteBlockCell::kLeastHeadScale);
            }
            for (const auto& unit : view->unitCellArray()) {
                Struck struck;
                for (const auto& tone : unit->toneCellArray()) {
                    struck.heads.push_back(inEditor(*view, tone->tonePath()->bounds(), editor));
                    if (const auto* sign =
                            dynamic_cast<const TOVNoteAccidentalView*>(tone->accidentalView().get())) {
                        struck.signs.push_back(sign);
                    }
                    // The beams run over every head of their run, never through one.
                    if (view->beamPath()) {
                        EXPECT_FALSE(inkMeets(*view->beamPath(), *tone->tonePath()))
                            << "the beam runs through the head at " << struck.heads.back().x();
                    }
                }
                if (const auto pole = unit->poleBounds(); pole && unit->needToDrawPolePath()) {
                    struck.stem = inEditor(*view, *pole, editor);
                }
                if (!struck.heads.empty()) {
                    notes.push_back(std::move(struck));
                }
            }
            beams += view->beamPath() ? 1 : 0;
        }
        ASSERT_EQ(notes.size(), 16u);
        EXPECT_EQ(beams, 3u);
        std::size_t signsOnTheNoteBefore = 0;
        for (std::size_t i = 1; i < notes.size(); ++i) {
            ASSERT_EQ(notes[i].signs.size(), 1u) << "note " << i;
            const TOVNoteAccidentalView* sign = notes[i].signs.front();
            const Rect ink = inEditor(*sign->superview(), sign->frame(), editor);
            const Struck& before = notes[i - 1];
            const bool onStem = before.stem && meet(ink, *before.stem);
            const bool onHead = std::any_of(before.heads.begin(), before.heads.end(),
                                            [&](const Rect& head) { return meet(ink, head); });
            if (!row.crowded) {
                EXPECT_FALSE(onStem) << "the accidental of note " << i << " stands on the stem before it";
                EXPECT_FALSE(onHead) << "the accidental of note " << i << " stands on the head before it";
            }
            signsOnTheNoteBefore += onStem || onHead ? 1 : 0;
        }
        EXPECT_EQ(signsOnTheNoteBefore > 0, row.crowded);
        // Named crowded for its notes, with what helps; a bar whose notes stand clear says nothing.
        EXPECT_EQ(barView->crowding().notes, row.crowded);
        EXPECT_EQ(barView->crowdingDescription().toStdString(),
                  row.crowded ? "no room for the notes: widen the bar by dragging its barline or set fewer "
                                "lines to the page"
                              : "");
    }
}
