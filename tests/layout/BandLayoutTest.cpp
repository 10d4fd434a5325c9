// The band above the staff, laid out as one on songs laid out as a document window lays them out: no chord
// outline meets a head, stem, beam, flag, tie or accidental, a sign, a clef, the staff of the line above or
// the song header's texts, and no sign of the band meets another sign, a chord or a note. Measured on the
// views' rectangles as the layout draws them; what the song stores does not change.
#include "RenderTool.h"
#include "SongWriter.h"
#include "support/StrokesAtHeight.h"

#include "glyphs/TOVChordObjectView.h"
#include "glyphs/TOVClefView.h"
#include "glyphs/TOVMovableView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "glyphs/TOVResizableFixedView.h"
#include "glyphs/TOVTextView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorSongView.h"
#include "layout/TOVLineBandLayout.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Symbol.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/TOVChordElems.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using layouttest::LaidOut;
using layouttest::Loaded;
using platform::Point;
using platform::Rect;

namespace {

const std::filesystem::path kRender = std::filesystem::path(TOVRIN_TEST_FIXTURES) / "render";

// Ink that touches at an edge, or comes within a hair of it (rounding), does not meet.
constexpr double kTolerance = 0.01;

bool meets(const Rect& a, const Rect& b) {
    return a.minX() + kTolerance < b.maxX() && b.minX() + kTolerance < a.maxX() &&
           a.minY() + kTolerance < b.maxY() && b.minY() + kTolerance < a.maxY();
}

// Whether the rectangles overlap across and come within the distance of each other up and down.
bool overlapsAcrossWithin(const Rect& a, const Rect& b, double distance) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() + distance &&
           b.minY() < a.maxY() + distance;
}

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
    return out.str();
}

struct Item {
    std::string what;
    Rect rect;
    std::uint64_t bar = 0;
    const void* group = nullptr;
    // Drawn cut out of what lies under it.
    bool knockout = false;
    // The line across of a volta's piece.
    bool voltaLine = false;
};

// Everything drawn on the page that the band must keep clear of, in the editor view, and the band itself.
struct Page {
    std::vector<Item> chords;
    std::vector<Item> signs;
    std::vector<Item> ink;

    explicit Page(const TOVEditorView& editor) {
        auto inEditor = [&](const Rect& rect, const platform::View* from) {
            return from != nullptr ? editor.convertRectFromView(rect, from) : rect;
        };
        auto numberOf = [](const TOVObjectView& view) -> std::uint64_t {
            const auto* bar = dynamic_cast<const TOVEditorBarView*>(view.barViewBelongTo());
            return bar != nullptr && bar->bar() != nullptr ? bar->bar()->num() : 0;
        };
        for (TOVChordObjectView* view : layouttest::viewsInEditor<TOVChordObjectView>(editor)) {
            chords.push_back({"chord", inEditor(view->drawnFrame(), view->superview()), numberOf(*view), view,
                              view->knockout()});
        }
        for (TOVNoteView* view : layouttest::viewsInEditor<TOVNoteView>(editor)) {
            const std::uint64_t num = numberOf(*view);
            for (const auto& unit : view->unitCellArray()) {
                for (const auto& tone : unit->toneCellArray()) {
                    ink.push_back({"head", inEditor(tone->frame(), view), num});
                    if (const auto& sign = tone->accidentalView(); sign && sign->superview()) {
                        ink.push_back({"accidental", inEditor(sign->frame(), sign->superview()), num});
                    }
                    for (const auto& sign : tone->symbolViewArray()) {
                        if (sign->superview() != nullptr) {
                            ink.push_back({"tone sign", inEditor(sign->bounds(), sign.get()), num});
                        }
                    }
                }
                // A whole note asks for no stem and has none.
                if (const auto pole = unit->poleBounds(); pole && unit->needToDrawPolePath()) {
                    ink.push_back({"stem", inEditor(*pole, view), num});
                }
            }
            if (view->flagPath() && !view->flagPath()->isEmpty()) {
                ink.push_back({"flag", inEditor(view->flagPath()->bounds(), view), num});
            }
            if (view->beamPath() && !view->beamPath()->isEmpty()) {
                ink.push_back({"beam", inEditor(view->beamPath()->bounds(), view), num});
            }
        }
        for (TOVNoteTieView* view : layouttest::viewsInEditor<TOVNoteTieView>(editor)) {
            ink.push_back({"tie", inEditor(view->frame(), view->superview())});
        }
        for (TOVClefView* view : layouttest::viewsInEditor<TOVClefView>(editor)) {
            ink.push_back({"clef", inEditor(view->frame(), view->superview())});
        }
        for (TOVMovableView* view : layouttest::viewsInEditor<TOVMovableView>(editor)) {
            if (view->symbol() == nullptr || dynamic_cast<TOVChordObjectView*>(view) != nullptr ||
                view->barViewBelongTo() == nullptr) {
                continue;
            }
            const int type = view->symbol()->type();
            // A tone's sign (a fermata, a slur) is its note's ink, gathered with it.
            if ((type & TOVSymbolCategoryMask) == TOVSymbolCategoryArticulation) {
                continue;
            }
            std::ostringstream what;
            what << "sign 0x" << std::hex << type;
            // A volta or bis and its end piece are one bracket.
            const void* group = type >= TOVSymbolVoltaBegin && type <= TOVSymbolBisEnd
                                    ? static_cast<const void*>(view->barViewBelongTo())
                                    : static_cast<const void*>(view);
            const std::vector<Rect> ink = TOVRepeatVoltaView::pieceInk(*view);
            // A volta's piece by what it draws (its line first): the chords under its line stand inside its
            // frame.
            const Rect f = view->frame();
            for (const Rect& part : ink) {
                signs.push_back(
                    {what.str(),
                     inEditor(Rect(f.x() + part.x(), f.y() + part.y(), part.width(), part.height()),
                              view->superview()),
                     numberOf(*view), group, view->knockout(), &part == &ink.front()});
            }
            if (!ink.empty()) {
                continue;
            }
            signs.push_back({what.str(), inEditor(view->frame(), view->superview()), numberOf(*view), group,
                             view->knockout()});
        }
        for (const auto& pageView : editor.pageViewArray()) {
            const TOVEditorSongView* header = pageView->songView();
            if (header == nullptr) {
                continue;
            }
            for (const TOVTextView* text :
                 {header->songNameTextView(), header->producerTextView(), header->arrangerTextView(),
                  header->composerTextView(), header->writerTextView()}) {
                if (text != nullptr && text->frame().width() > 0) {
                    ink.push_back({"header text", inEditor(text->frame(), header)});
                }
            }
            // The staves: five lines from the top one to the bottom one.
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    const Rect staff(0, barView->posY5LinesTop(), barView->frame().width(),
                                     TOVEditorLineView::kStaffOuterHeight);
                    ink.push_back({"staff", inEditor(staff, barView.get()), barView->bar()->num()});
                }
            }
        }
    }
};

bool within(std::uint64_t num, std::uint64_t first, std::uint64_t last) {
    return first <= num && num <= last;
}

// The rows of the band song, each the bars of one line.
struct Row {
    const char* name;
    std::uint64_t first;
    std::uint64_t last;
    // The fixed slots leave the row's chords no room clear of both what stands above and their own notes:
    // they keep clear of what stands above, and only that is asserted of their own line's notes.
    bool roomy = true;
};

const Row kRows[] = {
    {"a high first line under four credit lines, a rehearsal mark and the tempo at the first bar", 0, 3,
     false},
    {"a line after one with notes down to F3", 8, 11},
    {"a rising beam to D6, a quarter on C6 stem up", 12, 15},
    {"a tie into a high note at a line start", 16, 19},
    {"two and four chords a bar with the longest tension words", 20, 23},
    {"a rehearsal box against the first chord", 24, 27},
    {"a high line with a rehearsal mark and segno, To Coda, a first ending with rit.", 40, 43},
    {"a segno with a box at a line start, a coda on its bar's first chord", 44, 47},
};

class BandLayoutTest : public ::testing::Test {
protected:
    layouttest::AllGlyphs glyphs;
};

TEST_F(BandLayoutTest, NoChordOrSignOfTheBandMeetsWhatItWouldPrintOver) {
    const Loaded song(kRender / "band-above-the-staff.tovz");
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        int chords = 0;
        for (const Item& chord : page.chords) {
            if (!within(chord.bar, row.first, row.last)) {
                continue;
            }
            ++chords;
            for (const auto* list : {&page.ink, &page.signs}) {
                for (const Item& other : *list) {
                    if (other.what == "staff" && other.bar == chord.bar) {
                        continue;
                    }
                    if (!row.roomy && list == &page.ink && within(other.bar, row.first, row.last) &&
                        other.what != "header text") {
                        continue;
                    }
                    EXPECT_FALSE(meets(chord.rect, other.rect))
                        << "the chord of bar " << chord.bar << " at " << describe(chord.rect) << " meets a "
                        << other.what << " (bar " << other.bar << ") at " << describe(other.rect);
                }
            }
            for (const Item& other : page.chords) {
                if (&other != &chord) {
                    EXPECT_FALSE(meets(chord.rect, other.rect)) << "the chords at " << describe(chord.rect)
                                                                << " and " << describe(other.rect) << " meet";
                }
            }
        }
        EXPECT_GT(chords, 0);
        for (const Item& sign : page.signs) {
            if (!within(sign.bar, row.first, row.last)) {
                continue;
            }
            for (const Item& other : page.ink) {
                if (other.what == "staff") {
                    continue;
                }
                EXPECT_FALSE(meets(sign.rect, other.rect))
                    << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect) << " meets a "
                    << other.what << " (bar " << other.bar << ") at " << describe(other.rect);
            }
            for (const Item& other : page.signs) {
                if (&other != &sign && other.group != sign.group) {
                    EXPECT_FALSE(meets(sign.rect, other.rect))
                        << sign.what << " at " << describe(sign.rect) << " meets " << other.what << " at "
                        << describe(other.rect);
                }
            }
        }
    }
}

// Where the fixed slots leave no room between a line whose notes go down to F3 and a line up to F6, the
// chords of the lower line stop under the line above, never into it, and stay on their own notes.
TEST_F(BandLayoutTest, WithoutRoomTheChordsStopUnderTheLineAbove) {
    const Loaded song(kRender / "band-above-the-staff.tovz");
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    int onOwnNotes = 0;
    int chords = 0;
    for (const Item& chord : page.chords) {
        if (!within(chord.bar, 32, 35)) {
            continue;
        }
        ++chords;
        for (const Item& other : page.ink) {
            if (within(other.bar, 28, 31) && other.what != "staff") {
                EXPECT_FALSE(meets(chord.rect, other.rect))
                    << "the chord of bar " << chord.bar << " at " << describe(chord.rect) << " meets a "
                    << other.what << " of the line above at " << describe(other.rect);
            }
            if (within(other.bar, 32, 35) && other.what == "head" && meets(chord.rect, other.rect)) {
                ++onOwnNotes;
            }
        }
    }
    EXPECT_EQ(chords, 12);
    EXPECT_GT(onOwnNotes, 0) << "the row has room after all: it no longer shows what happens without";
}

// A word space at the chords' size: closer, two chords read as one word.
constexpr double kWordSpace = 3.0;

// A chord as drawn, in the editor view: its outline's rectangle, the share of its size it is drawn at across
// and down, its base line, and where it stands in its bar.
struct DrawnChord {
    Rect rect;
    double across = 1;
    double down = 1;
    double baseline = 0;
    std::uint64_t bar = 0;
    std::uint64_t timing = 0;
    double frameWidth = 0;
};

// The chords of the bars, in beat order.
std::vector<DrawnChord> drawnChords(const TOVEditorView& editor, std::uint64_t first, std::uint64_t last) {
    std::vector<DrawnChord> chords;
    for (TOVChordObjectView* view : layouttest::viewsInEditor<TOVChordObjectView>(editor)) {
        const auto* barView = dynamic_cast<const TOVEditorBarView*>(view->barViewBelongTo());
        if (barView == nullptr || barView->bar() == nullptr || !within(barView->bar()->num(), first, last)) {
            continue;
        }
        const Rect frame = editor.convertRectFromView(view->frame(), view->superview());
        const Rect drawn = editor.convertRectFromView(view->drawnFrame(), view->superview());
        // Drawn smaller, a chord keeps the base line its frame gives it.
        chords.push_back({drawn, drawn.width() / frame.width(), drawn.height() / frame.height(),
                          frame.maxY() - view->offsetY(), barView->bar()->num(), view->timing(),
                          frame.width()});
    }
    std::sort(chords.begin(), chords.end(), [](const DrawnChord& a, const DrawnChord& b) {
        return std::tie(a.bar, a.timing) < std::tie(b.bar, b.timing);
    });
    return chords;
}

// Two and four chords with the longest tensions to a 130-pt bar: each is drawn smaller as a whole, never
// squeezed sideways, no further than the least scale; neighbours of a row stand a word space apart; none
// reaches past the staff's end; the chords read from left to right in beat order, and one stands above the
// row only where the chord before it, at the least scale, would leave no word space.
TEST_F(BandLayoutTest, DenseChordBarsKeepAWordSpaceTheirProportionsAndTheStaff) {
    const Loaded song(kRender / "band-above-the-staff.tovz");
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const TOVEditorBarView* lastBar = layouttest::barViewNumbered(*view.editor, 23);
    ASSERT_NE(lastBar, nullptr);
    const double staffEnd = view.editor->convertRectFromView(lastBar->bounds(), lastBar).maxX();
    const std::vector<DrawnChord> chords = drawnChords(*view.editor, 20, 23);
    ASSERT_EQ(chords.size(), 12U);
    double row = 0;
    for (const DrawnChord& chord : chords) {
        row = std::max(row, chord.baseline);
    }
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const DrawnChord& chord = chords[i];
        SCOPED_TRACE(testing::Message() << "the chord of bar " << chord.bar << " at " << chord.timing);
        EXPECT_NEAR(chord.across, chord.down, 1e-9) << "squeezed sideways";
        EXPECT_GE(chord.down, TOVLineBandLayout::kLeastChordScale - 1e-9);
        EXPECT_LE(chord.rect.maxX(), staffEnd + kTolerance) << "past the staff's end";
        if (i > 0) {
            EXPECT_LT(chords[i - 1].rect.minX(), chord.rect.minX()) << "out of beat order";
        }
        // The next chord of its row.
        for (std::size_t j = i + 1; j < chords.size(); ++j) {
            const Rect& next = chords[j].rect;
            if (next.minY() < chord.rect.maxY() && chord.rect.minY() < next.maxY()) {
                EXPECT_GE(next.minX() - chord.rect.maxX(), kWordSpace - kTolerance)
                    << "too close to the chord at " << describe(next);
                break;
            }
        }
        if (chord.baseline < row - kTolerance) {
            EXPECT_GE(chord.bar, 22U) << "two chords to a bar fit in the row";
            ASSERT_GT(i, 0U);
            const DrawnChord& before = chords[i - 1];
            EXPECT_LT((chord.rect.minX() - kWordSpace - before.rect.minX()) / before.frameWidth,
                      TOVLineBandLayout::kLeastChordScale)
                << "above the row, though the chord before it would leave it room";
        }
    }
}

// A sign of the type in the bar at the point, sized as a drop from the palette makes it.
Symbol* dropSymbol(Bar* bar, int type, Point at) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    const auto view = factory ? factory->symbolObjectViewWithSymbolTypeFontID(type, "Default") : nullptr;
    const platform::Size size = view ? view->defaultViewSize() : platform::Size{};
    Symbol* made = (type & TOVSymbolCategoryMask) == TOVSymbolCategoryRepeat
                       ? bar->createNewSymbolRepeatWithTypeFrame(type, Rect(at, size))
                       : bar->createNewSymbolWithTypeFrame(type, Rect(at, size));
    if (made != nullptr) {
        made->setInitialSize(size);
    }
    return made;
}

// What the line above shows under its staff counts like its notes: an "mf" and a crescendo dropped under a
// low first line, as low as they reach into the next line's room, keep the high second line's chords and its
// To Coda off them.
TEST_F(BandLayoutTest, WhatStandsUnderTheLineAboveKeepsTheBandBelowOffIt) {
    layouttest::SongWriter s("Under the line above", {4, 4});
    for (std::uint64_t num = 0; num < 8; ++num) {
        const std::vector<std::int64_t> levels =
            num < 4 ? std::vector<std::int64_t>{-4, -7, -10, -8} : std::vector<std::int64_t>{7, 9, 11, 9};
        for (std::size_t i = 0; i < levels.size(); ++i) {
            s.note(num, i * TOVLengthQuarter, TOVLengthQuarter, {levels[i]}, levels[i] >= 0);
        }
        if (num >= 4) {
            s.bar(num)->createNewChordWithElemsTiming(
                TOVChordElems::fromCodes(13, 6, TOVChordNoTension, TOVChordNoStep), 0);
            s.bar(num)->createNewChordWithElemsTiming(
                TOVChordElems::fromCodes(6, 3, TOVChordNoTension, TOVChordNoStep), TOVLengthHalf);
        }
    }
    ASSERT_NE(dropSymbol(s.bar(5), TOVSymbolToCoda, {-20.0, 0}), nullptr);
    s.context().processPendingChanges();
    // Under the first line, their tops a little above the second line's top.
    s.onceLaidOut([&](const layouttest::LaidOut& view) {
        for (const auto& [num, type, x] :
             {std::tuple<std::uint64_t, int, double>{0, TOVSymbolDynamicsMF, 100.0},
              {1, TOVSymbolCrescendo, 20.0},
              {2, TOVSymbolDynamicsF, 30.0}}) {
            const TOVEditorBarView* barView = layouttest::barViewNumbered(*view.editor, num);
            ASSERT_NE(barView, nullptr);
            ASSERT_NE(dropSymbol(s.bar(num), type, {x, barView->frame().height() - 4.0}), nullptr);
        }
    });
    Document* document = s.finish();
    // Finishing the song let go of the glyphs it laid the song out with.
    TOVUtils::registerServices(glyphs.services());
    const LaidOut view(document);
    const Page page(*view.editor);
    std::vector<const Item*> under;
    std::vector<const Item*> band;
    for (const Item& sign : page.signs) {
        if (sign.bar < 4) {
            under.push_back(&sign);
        }
    }
    for (const Item& chord : page.chords) {
        if (chord.bar >= 4) {
            band.push_back(&chord);
        }
    }
    ASSERT_EQ(under.size(), 3U);
    ASSERT_EQ(band.size(), 8U);
    int near = 0;
    for (const Item* below : under) {
        for (const Item* item : band) {
            EXPECT_FALSE(meets(item->rect, below->rect))
                << item->what << " of bar " << item->bar << " at " << describe(item->rect) << " meets "
                << below->what << " of bar " << below->bar << " at " << describe(below->rect);
            near += overlapsAcrossWithin(item->rect, below->rect, 6.0) ? 1 : 0;
        }
    }
    EXPECT_GT(near, 0) << "nothing of the band comes near what stands under the line above";
}

// The band moves drawings only: laying a song out leaves every chord and sign where it is stored, so the song
// saves as it was read.
TEST_F(BandLayoutTest, LayingTheBandOutStoresNothing) {
    const Loaded song(kRender / "band-above-the-staff.tovz");
    ASSERT_TRUE(song.ok);
    std::vector<std::pair<const Symbol*, Rect>> before;
    for (std::uint64_t num = 0; num < 48; ++num) {
        const Bar* bar = tovtest::findBar(song.document, num);
        ASSERT_NE(bar, nullptr);
        for (const Chord* chord : bar->chordArray()) {
            before.emplace_back(chord, chord->frame());
        }
        for (const Symbol* symbol : bar->symbols()) {
            before.emplace_back(symbol, symbol->frame());
        }
    }
    int moved = 0;
    {
        const LaidOut view(song.document);
        for (TOVMovableView* each : layouttest::viewsInEditor<TOVMovableView>(*view.editor)) {
            if (each->drawingOffset() != Point{}) {
                ++moved;
            }
        }
    }
    EXPECT_GT(moved, 0) << "nothing was moved clear: the song no longer shows what it is made for";
    for (const auto& [symbol, frame] : before) {
        EXPECT_EQ(symbol->frame(), frame) << symbol->type();
    }
}

// What the band draws, by what it draws: each chord by its bar and timing, each sign by its bar, type and
// stored frame.
using Drawn = std::map<std::tuple<std::uint64_t, int, double, double>, Point>;

Drawn drawnBand(const TOVEditorView& editor) {
    Drawn drawn;
    for (TOVMovableView* view : layouttest::viewsInEditor<TOVMovableView>(editor)) {
        const auto* bar = dynamic_cast<const TOVEditorBarView*>(view->barViewBelongTo());
        if (view->symbol() == nullptr || bar == nullptr || bar->bar() == nullptr) {
            continue;
        }
        const Rect f = view->symbol()->frame();
        drawn[{bar->bar()->num(), view->symbol()->type(), f.x(), f.y()}] = view->drawingOffset();
    }
    return drawn;
}

bool isVolta(const Item& item) {
    return item.what == "sign 0x606" || item.what == "sign 0x607";
}

// A chart of two lines as a user entered it: the second line starts with a rehearsal mark, a tempo mark and a
// tall chord, and ends with a first and a second ending and a coda at the second's barline, under the first
// line's staff in the fixed slots.
const std::filesystem::path kEndings = kRender / "band-endings-and-a-coda.tovz";

// The dynamics under the chart's first bar.
Symbol* dynamicsOf(Document* document) {
    for (Symbol* symbol : tovtest::findBar(document, 0)->symbols()) {
        if (symbol->type() == TOVSymbolDynamicsMF) {
            return symbol;
        }
    }
    return nullptr;
}

// Laid out from the file, the chart draws what the editor draws after the same song was edited into it: a
// volta dropped (its end piece's view is made before its start piece's) and a sign of the line above moved.
TEST_F(BandLayoutTest, AFreshLayoutDrawsWhatTheSameEditsDrawInTheEditor) {
    const Loaded fresh(kEndings);
    const Loaded live(kEndings);
    ASSERT_TRUE(fresh.ok && live.ok);
    // The dynamics under the first line's first bar moves under the place of the second line's tempo mark.
    Symbol* freshMark = dynamicsOf(fresh.document);
    ASSERT_NE(freshMark, nullptr);
    const Rect moved(Point{28.0, freshMark->frame().y()}, freshMark->frame().size);
    freshMark->setFrame(moved);
    const LaidOut freshView(fresh.document);

    const LaidOut liveView(live.document);
    Symbol* liveMark = dynamicsOf(live.document);
    ASSERT_NE(liveMark, nullptr);
    liveMark->setFrame(moved);
    layouttest::barViewNumbered(*liveView.editor, 0)->objectShouldUpdateView(liveMark);
    // The second ending dropped again as a drop puts it in: the end piece's view first.
    TOVEditorBarView* barView = layouttest::barViewNumbered(*liveView.editor, 7);
    ASSERT_NE(barView, nullptr);
    Bar* bar = barView->bar();
    std::vector<std::tuple<int, Rect, QString>> pieces;
    for (const auto& view : std::vector(barView->symbolViewArray())) {
        const int type = view->symbolType();
        if (type == TOVSymbolVoltaBegin || type == TOVSymbolVoltaEnd) {
            auto* repeat = dynamic_cast<SymbolRepeat*>(view->symbol());
            ASSERT_NE(repeat, nullptr);
            pieces.emplace_back(type, repeat->frame(), repeat->repeatIDString());
            barView->removeObjectView(view.get());
            bar->removeSymbol(repeat);
        }
    }
    ASSERT_EQ(pieces.size(), 2U);
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<SymbolRepeat*> made;
    for (const auto& [type, frame, text] : pieces) {
        SymbolRepeat* piece = bar->createNewSymbolRepeatWithTypeFrame(type, frame);
        piece->setRepeatIDString(text);
        made.push_back(piece);
    }
    barView->createRepeatViewOfDataSelect(TOVSymbolVoltaEnd, made[0], true);
    barView->createRepeatViewOfDataSelect(TOVSymbolVoltaBegin, made[1], true);

    const Drawn expected = drawnBand(*freshView.editor);
    const Drawn drawn = drawnBand(*liveView.editor);
    ASSERT_EQ(drawn.size(), expected.size());
    int moves = 0;
    for (const auto& [key, offset] : expected) {
        const auto found = drawn.find(key);
        ASSERT_NE(found, drawn.end()) << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
        EXPECT_NEAR(found->second.x, offset.x, 1e-9)
            << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
        EXPECT_NEAR(found->second.y, offset.y, 1e-9)
            << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
        moves += offset != Point{} ? 1 : 0;
    }
    EXPECT_GT(moves, 0) << "nothing of the chart is moved: it no longer shows what it is for";
}

// A sign under a line's staff moved into the way of the line below: nothing of the line's own band moves, yet
// the band below is laid out again and draws what a fresh layout of the moved sign draws.
TEST_F(BandLayoutTest, TheBandBelowFollowsWhatTheLineAboveDrawsUnderItsStaff) {
    const Loaded fresh(kEndings);
    const Loaded live(kEndings);
    ASSERT_TRUE(fresh.ok && live.ok);
    const LaidOut liveView(live.document);
    const Drawn before = drawnBand(*liveView.editor);
    Symbol* freshMark = dynamicsOf(fresh.document);
    Symbol* liveMark = dynamicsOf(live.document);
    ASSERT_NE(freshMark, nullptr);
    ASSERT_NE(liveMark, nullptr);
    const Rect moved(Point{28.0, freshMark->frame().y()}, freshMark->frame().size);
    freshMark->setFrame(moved);
    const LaidOut freshView(fresh.document);
    liveMark->setFrame(moved);
    layouttest::barViewNumbered(*liveView.editor, 0)->objectShouldUpdateView(liveMark);

    const Drawn expected = drawnBand(*freshView.editor);
    const Drawn drawn = drawnBand(*liveView.editor);
    EXPECT_NE(expected, before) << "the moved sign changes nothing below: the case no longer shows anything";
    ASSERT_EQ(drawn.size(), expected.size());
    for (const auto& [key, offset] : expected) {
        const auto found = drawn.find(key);
        ASSERT_NE(found, drawn.end()) << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
        EXPECT_EQ(found->second, offset) << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
    }
}

// The chords of a line are raised as one, and its signs moved, as far as the band asks: each bar's raise and
// each view's offset.
struct Band {
    std::map<std::uint64_t, double> raises;
    Drawn drawn;
    bool operator==(const Band&) const = default;
};

Band bandOf(const TOVEditorView& editor, std::uint64_t first, std::uint64_t last) {
    Band band;
    for (std::uint64_t num = first; num <= last; ++num) {
        if (const TOVEditorBarView* barView = layouttest::barViewNumbered(editor, num)) {
            band.raises[num] = barView->chordRaise();
        }
    }
    for (const auto& [key, offset] : drawnBand(editor)) {
        if (within(std::get<0>(key), first, last)) {
            band.drawn.emplace(key, offset);
        }
    }
    return band;
}

// The notes of a line moved an octave down, each bar's note views brought up to date: the line below, whose
// chords stand under those notes, follows, and every line draws what a fresh layout of the moved notes draws.
TEST_F(BandLayoutTest, TheBandBelowFollowsTheNotesOfTheLineAbove) {
    const std::filesystem::path chart = kRender / "band-above-the-staff.tovz";
    // The line of bars 4 to 7 reaches down to F3, over the chords of the line below.
    const auto lower = [](Document* document, std::uint64_t num) {
        Bar* bar = tovtest::findBar(document, num);
        for (Note* note : bar->noteArray()) {
            for (NoteUnit* unit : note->unitArray()) {
                for (NoteTone* tone : unit->toneArray()) {
                    tone->setLevel(tone->level() - 7);
                }
            }
        }
        return bar;
    };
    const Loaded fresh(chart);
    const Loaded live(chart);
    ASSERT_TRUE(fresh.ok && live.ok);
    const LaidOut liveView(live.document);
    const Band before = bandOf(*liveView.editor, 8, 11);
    for (std::uint64_t num = 4; num <= 7; ++num) {
        lower(fresh.document, num);
    }
    const LaidOut freshView(fresh.document);
    for (std::uint64_t num = 4; num <= 7; ++num) {
        Bar* bar = lower(live.document, num);
        live.context->processPendingChanges();
        TOVEditorBarView* barView = layouttest::barViewNumbered(*liveView.editor, num);
        ASSERT_NE(barView, nullptr);
        for (Note* note : bar->noteArray()) {
            barView->updateNoteViewFor(note);
        }
    }
    const Band expected = bandOf(*freshView.editor, 0, 99);
    EXPECT_NE(bandOf(*freshView.editor, 8, 11), before)
        << "the moved notes change nothing below: the case no longer shows anything";
    const Band drawn = bandOf(*liveView.editor, 0, 99);
    EXPECT_EQ(drawn.raises, expected.raises);
    ASSERT_EQ(drawn.drawn.size(), expected.drawn.size());
    for (const auto& [key, offset] : expected.drawn) {
        const auto found = drawn.drawn.find(key);
        ASSERT_NE(found, drawn.drawn.end()) << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
        EXPECT_EQ(found->second, offset) << "bar " << std::get<0>(key) << " type " << std::get<1>(key);
    }
}

// The chart laid out fresh: nothing of the second line's band is printed over anything, nor cut out of it;
// the mark at the line's start stands over the staff or, clear of the first chord, wholly in the page margin
// before it; a volta's two pieces stand at one height, and the second ending at the first's.
TEST_F(BandLayoutTest, TheEndingsChartPrintsNothingOverAnythingWhereThereIsRoom) {
    const Loaded song(kEndings);
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    const TOVEditorBarView* lineStart = layouttest::barViewNumbered(*view.editor, 4);
    ASSERT_NE(lineStart, nullptr);
    const double staffLeft = view.editor->convertRectFromView(lineStart->bounds(), lineStart).minX();
    std::map<std::uint64_t, std::vector<double>> bracketTops;
    for (const Item& sign : page.signs) {
        if (!within(sign.bar, 4, 7)) {
            continue;
        }
        const bool inMargin = sign.bar == 4 && sign.rect.midX() <= staffLeft &&
                              sign.rect.minX() >= TOVLineBandLayout::kLeftLimit - kTolerance;
        EXPECT_TRUE(inMargin || sign.rect.minX() >= staffLeft - kTolerance)
            << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect);
        if (sign.voltaLine) {
            bracketTops[sign.bar].push_back(sign.rect.minY());
        }
        // The coda at the second ending's barline has no room above the bracket under the first line's
        // staff: it stands under the bracket's line inside its bar, clear, never cut out of it.
        EXPECT_FALSE(sign.knockout) << sign.what << " of bar " << sign.bar << " is cut out of what it meets";
        for (const auto* list : {&page.chords, &page.signs}) {
            for (const Item& other : *list) {
                if (&other == &sign || other.group == sign.group) {
                    continue;
                }
                // Neighbouring endings meet at their shared barline by design.
                if (isVolta(sign) && isVolta(other)) {
                    continue;
                }
                EXPECT_FALSE(meets(sign.rect, other.rect))
                    << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect) << " meets "
                    << other.what << " of bar " << other.bar << " at " << describe(other.rect);
            }
        }
    }
    ASSERT_EQ(bracketTops.size(), 2U);
    for (const auto& [bar, tops] : bracketTops) {
        ASSERT_EQ(tops.size(), 2U) << bar;
        EXPECT_NEAR(tops[0], tops[1], 1e-9) << "the pieces of the volta of bar " << bar;
    }
    EXPECT_NEAR(bracketTops[6][0], bracketTops[7][0], 1e-9) << "the second ending at the first's height";
}

// Signs where room runs short, in a chart as a user enters it: each row the bars of one line. No sign meets a
// chord, a note, a tone's sign, a clef or another sign, and no chord meets a sign or a tone's sign, unless
// the one drawn over is cut out of the other (never black on black). Each sign is drawn inside its own bar;
// a line start's box, segno or coda may stand in the page margin before the first barline instead.
TEST_F(BandLayoutTest, SignsWhereRoomRunsShortMeetNothingOrAreCutOut) {
    const Loaded song(kRender / "band-signs-where-room-runs-short.tovz");
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    const Row rows[] = {
        {"a line start with a box and a segno under a line with a clef", 4, 7},
        {"a box, a coda and the tempo at a line start, an f under the line above", 8, 11},
        {"To Coda and D.S. under a first ending over a chord with tensions, a coda between 1. and 2.", 12,
         15},
        {"a fermata over G5 under a chord, a push over a chord, Fine over a slash, an f on accel.", 16, 19},
    };
    auto barRect = [&](std::uint64_t num) {
        const TOVEditorBarView* bar = layouttest::barViewNumbered(*view.editor, num);
        return bar != nullptr ? view.editor->convertRectFromView(bar->bounds(), bar) : Rect();
    };
    auto isBracket = [](const Item& item) {
        return item.what == "sign 0x606" || item.what == "sign 0x607" || item.what == "sign 0x608" ||
               item.what == "sign 0x609";
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Rect lineStart = barRect(row.first);
        int signs = 0;
        for (const Item& sign : page.signs) {
            if (!within(sign.bar, row.first, row.last)) {
                continue;
            }
            ++signs;
            const Rect own = barRect(sign.bar);
            if (!isBracket(sign)) {
                const bool inMargin = sign.bar == row.first && sign.rect.midX() <= lineStart.minX() &&
                                      sign.rect.minX() >= TOVLineBandLayout::kLeftLimit - kTolerance;
                EXPECT_TRUE(inMargin || (sign.rect.minX() >= own.minX() - kTolerance &&
                                         sign.rect.maxX() <= own.maxX() + kTolerance))
                    << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect)
                    << " is drawn outside its bar " << describe(own);
            }
            for (const auto* list : {&page.chords, &page.signs, &page.ink}) {
                for (const Item& other : *list) {
                    if (&other == &sign || other.group == sign.group || other.what == "staff" ||
                        (isBracket(sign) && isBracket(other)) || !meets(sign.rect, other.rect)) {
                        continue;
                    }
                    EXPECT_TRUE(sign.knockout || other.knockout)
                        << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect) << " meets "
                        << other.what << " of bar " << other.bar << " at " << describe(other.rect);
                }
            }
        }
        EXPECT_GT(signs, 0);
        for (const Item& chord : page.chords) {
            if (!within(chord.bar, row.first, row.last)) {
                continue;
            }
            for (const Item& other : page.ink) {
                if (other.what == "tone sign" && meets(chord.rect, other.rect)) {
                    EXPECT_TRUE(chord.knockout)
                        << "the chord of bar " << chord.bar << " at " << describe(chord.rect)
                        << " meets a fermata or slur at " << describe(other.rect);
                }
            }
        }
    }
}

// Endings where the room above the chords runs short, each row the bars of one line: a volta stands as one
// bracket (its pieces' lines at one height, the line between them drawn, also from a closing piece dropped
// in a later bar), no chord stands on its line, hook or number, and the signs in its bars stand clear of it
// and of everything else, and nothing meets what stands above or is cut out of anything (a first ending under
// an "f" of the line above stands under it, the chords under its number drawn smaller).
TEST_F(BandLayoutTest, EndingsStandAsOneBracketAndTheSignsUnderThemReadClear) {
    struct EndingsRow {
        const char* name;
        const char* song;
        std::uint64_t first;
        std::uint64_t last;
    };
    const EndingsRow rows[] = {
        {"To Coda and D.S. under a first ending over a chord with tensions and under the f of the line "
         "above, a coda between 1. and 2.",
         "band-signs-where-room-runs-short.tovz", 12, 15},
        {"a first ending from a tall chord's bar, closed three bars on", "chart-32-bars.tovz", 4, 7},
        {"a second ending closed three bars on", "chart-32-bars.tovz", 8, 11},
    };
    for (const EndingsRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Loaded song(kRender / row.song);
        ASSERT_TRUE(song.ok);
        const LaidOut view(song.document);
        const Page page(*view.editor);
        auto isVolta = [](const Item& item) {
            return item.what == "sign 0x606" || item.what == "sign 0x607";
        };
        std::vector<const Item*> opening;
        std::vector<const Item*> closing;
        for (const Item& sign : page.signs) {
            // A tone's accidental is its note's ink.
            if (!within(sign.bar, row.first, row.last) || sign.what.rfind("sign 0xf", 0) == 0) {
                continue;
            }
            if (sign.voltaLine) {
                (sign.what == "sign 0x606" ? opening : closing).push_back(&sign);
            }
            // Nothing is cut out of anything: the volta stands under what stands above, its chords drawn
            // smaller under it.
            EXPECT_FALSE(sign.knockout)
                << sign.what << " of bar " << sign.bar << " is cut out of what it meets";
            for (const auto* list : {&page.chords, &page.signs, &page.ink}) {
                for (const Item& other : *list) {
                    if (&other == &sign || other.what == "staff" || (isVolta(sign) && isVolta(other)) ||
                        (isVolta(sign) && list == &page.ink && other.bar >= row.first)) {
                        continue;
                    }
                    EXPECT_FALSE(meets(sign.rect, other.rect))
                        << sign.what << " of bar " << sign.bar << " at " << describe(sign.rect) << " meets "
                        << other.what << " of bar " << other.bar << " at " << describe(other.rect);
                }
            }
        }
        ASSERT_FALSE(opening.empty());
        ASSERT_EQ(opening.size(), closing.size());
        platform::RecordingGraphicsContext ctx(false);
        view.editor->drawTree(view.editor->bounds(), ctx);
        for (const Item* start : opening) {
            const Item* end = nullptr;
            for (const Item* each : closing) {
                if (each->rect.minX() > start->rect.minX() &&
                    (end == nullptr || each->rect.minX() < end->rect.minX())) {
                    end = each;
                }
            }
            ASSERT_NE(end, nullptr) << "the closing piece of the volta of bar " << start->bar;
            EXPECT_NEAR(end->rect.minY(), start->rect.minY(), 1e-9)
                << "the pieces of the volta of bar " << start->bar;
            const double y = start->rect.midY();
            const auto spans = strokesAtHeight(ctx, y);
            EXPECT_TRUE(std::any_of(spans.begin(), spans.end(),
                                    [&](const std::pair<double, double>& span) {
                                        return span.first <= start->rect.maxX() - 1.5 &&
                                               span.second >= end->rect.minX() + 1.5;
                                    }))
                << "the line of the volta of bar " << start->bar << " is broken between its pieces";
        }
    }
}

// The To Coda and D.S. of a first ending squeezed into a narrow bar: drawn smaller, clear of each other and
// of everything near, each still storing its own size, also when a drag ends on it.
TEST_F(BandLayoutTest, SignsDrawnSmallerInANarrowBarStoreTheirOwnSize) {
    const Loaded song(kRender / "band-signs-where-room-runs-short.tovz");
    ASSERT_TRUE(song.ok);
    const std::vector<Bar*> bars = song.document->allBarsInWalkOrder();
    ASSERT_GT(bars.size(), 13U);
    // The first two bars of the line with the first ending: 190 and 70 of their 260 points.
    const double pair = bars[12]->width() + bars[13]->width();
    bars[12]->justSetWidth(pair - 70);
    bars[13]->justSetWidth(70);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    int smaller = 0;
    for (TOVMovableView* sign : layouttest::viewsInEditor<TOVMovableView>(*view.editor)) {
        const Symbol* symbol = sign->symbol();
        if (symbol == nullptr || (symbol->type() != TOVSymbolToCoda && symbol->type() != TOVSymbolDalSegno)) {
            continue;
        }
        SCOPED_TRACE(symbol->type());
        const double scale = sign->drawingScale();
        EXPECT_GE(scale, TOVLineBandLayout::kLeastSignScale);
        EXPECT_FALSE(sign->knockout());
        smaller += scale < 1 ? 1 : 0;
        const platform::Size stored = symbol->frame().size;
        // Stored sizes are single precision.
        EXPECT_NEAR(sign->frame().width(), stored.width * scale, 1e-4);
        EXPECT_NEAR(sign->frame().height(), stored.height * scale, 1e-4);
        const Rect drawn = view.editor->convertRectFromView(sign->bounds(), sign);
        for (const auto* list : {&page.chords, &page.signs, &page.ink}) {
            for (const Item& other : *list) {
                if (!(other.rect == drawn) && other.what != "staff") {
                    EXPECT_FALSE(meets(drawn, other.rect)) << other.what << " at " << describe(other.rect);
                }
            }
        }
        if (scale < 1) {
            // A drag ending where it began stores nothing new.
            const double storedScale = symbol->scale();
            sign->completeChangingFrame();
            EXPECT_EQ(symbol->frame().size, stored);
            EXPECT_EQ(symbol->scale(), storedScale);
            // Resized by hand, it stays the size it was let go at: stored at full size, not drawn smaller a
            // second time.
            if (auto* fixed = dynamic_cast<TOVResizableFixedView*>(sign)) {
                fixed->temporallyResizeWithDiffScaleMoveXMoveY(0.1, false, false);
                const platform::Size letGo = fixed->frame().size;
                fixed->completeChangingFrame();
                EXPECT_NEAR(fixed->frame().width(), letGo.width, 1e-3);
                EXPECT_NEAR(symbol->frame().width() * scale, letGo.width, 1e-3);
            }
        }
    }
    EXPECT_GT(smaller, 0);
}

// A sign drawn smaller is drawn at that share of its stored size, never less: its glyph's ink, as a paint
// cycle fills it, is the scale times its stored height, and the scale is no less than the floor. The To Coda
// of a first ending and a tempo mark beside it, in a bar squeezed too narrow for them.
TEST_F(BandLayoutTest, ASignDrawnSmallerInksItsScaleOfItsStoredSizeNeverBelowTheFloor) {
    const Loaded song(kRender / "band-signs-where-room-runs-short.tovz");
    ASSERT_TRUE(song.ok);
    const std::vector<Bar*> bars = song.document->allBarsInWalkOrder();
    ASSERT_GT(bars.size(), 13U);
    // The first two bars of the line with the first ending: 190 and 70 of their 260 points.
    const double pair = bars[12]->width() + bars[13]->width();
    bars[12]->justSetWidth(pair - 70);
    bars[13]->justSetWidth(70);
    auto* tempo = bars[13]->createNewSymbolTempoWithTypeFrame(
        TOVSymbolTempoSpeed, Rect(0, 0, 36.6919219493866, 12.360500168800355));
    ASSERT_NE(tempo, nullptr);
    // At the size of its glyph with the speed's figures, as the file's tempo marks stand, where the volta's
    // number and the To Coda leave it no room at its size.
    tempo->setSpeed(132);
    tempo->setScale(1);
    song.context->processPendingChanges();
    const LaidOut view(song.document);
    std::vector<int> drawnSmaller;
    for (TOVMovableView* sign : layouttest::viewsInEditor<TOVMovableView>(*view.editor)) {
        const Symbol* symbol = sign->symbol();
        const auto* bar = dynamic_cast<const TOVEditorBarView*>(sign->barViewBelongTo());
        if (symbol == nullptr || bar == nullptr || bar->bar() != bars[13] ||
            (symbol->type() != TOVSymbolToCoda && symbol->type() != TOVSymbolTempoSpeed)) {
            continue;
        }
        SCOPED_TRACE(symbol->type());
        const double scale = sign->drawingScale();
        EXPECT_GE(scale, TOVLineBandLayout::kLeastSignScale);
        if (scale < 1) {
            drawnSmaller.push_back(symbol->type());
        }
        // The sign's own paint cycle, in its superview's coordinates.
        platform::RecordingGraphicsContext ctx(false);
        ctx.concatTransform(sign->transformToSuperview());
        sign->drawTree(sign->bounds(), ctx);
        std::optional<Rect> ink;
        for (const platform::DrawingCall& call : ctx.calls()) {
            if (call.kind == platform::DrawingCall::Kind::FillPath &&
                call.color != platform::Color::white()) {
                ink = ink ? ink->unionWith(call.deviceBounds) : call.deviceBounds;
            }
        }
        ASSERT_TRUE(ink.has_value()) << "the sign draws no ink";
        const double stored = symbol->frame().height();
        EXPECT_NEAR(ink->height(), scale * stored, 0.05) << "stored " << stored << " at scale " << scale;
        EXPECT_GE(ink->height(), TOVLineBandLayout::kLeastSignScale * stored - 0.05);
    }
    // Both are drawn smaller: the bar is too narrow for them at their size.
    std::sort(drawnSmaller.begin(), drawnSmaller.end());
    EXPECT_EQ(drawnSmaller, (std::vector<int>{TOVSymbolToCoda, TOVSymbolTempoSpeed}));
}

// The fills a view draws itself (not its subviews), on screen or on paper.
std::size_t fillsDrawn(TOVEditorBarView& barView, bool toScreen) {
    platform::RecordingGraphicsContext ctx(toScreen);
    barView.drawRect(barView.bounds(), ctx);
    return static_cast<std::size_t>(
        std::count_if(ctx.calls().begin(), ctx.calls().end(), [](const platform::DrawingCall& call) {
            return call.kind == platform::DrawingCall::Kind::FillPath ||
                   call.kind == platform::DrawingCall::Kind::FillRect;
        }));
}

// The pixels of the picture in the crowded bar's mark's amber (strongly orange: red high, green half, no
// blue), which no ink of a page and no blue of selection shows.
int amberPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            count += qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 190 && qBlue(c) < 80 ? 1 : 0;
        }
    }
    return count;
}

// Where the band finds no room for a chord or sign, or a bar's notes meet even at their least size, the bar
// says so: it is marked on screen, never on paper, and tovz-render names it on standard error with what
// helps, one line a bar, by the page and bar numbers the page shows, printing all the same. A song in which
// everything finds its place says nothing.
TEST_F(BandLayoutTest, ACrowdedBarIsMarkedOnScreenAndNamedByTheRenderTool) {
    struct Case {
        const char* song;
        bool crowded;
    };
    for (const Case& c : {Case{"band-above-the-staff.tovz", true}, Case{"dense-runs.tovz", true},
                          Case{"chords-and-signatures.tovz", false}}) {
        SCOPED_TRACE(c.song);
        const Loaded song(kRender / c.song);
        ASSERT_TRUE(song.ok);
        const LaidOut view(song.document);
        std::vector<std::string> named;
        for (const auto& pageView : view.editor->pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    const std::size_t onScreen = fillsDrawn(*barView, true);
                    EXPECT_EQ(fillsDrawn(*barView, false), 0U) << "a mark on paper";
                    if (!barView->crowding().any()) {
                        EXPECT_EQ(onScreen, 0U) << "bar " << barView->bar()->num() + 1 << " marked";
                        continue;
                    }
                    EXPECT_GT(onScreen, 0U) << "bar " << barView->bar()->num() + 1 << " not marked";
                    std::ostringstream line;
                    line << "page " << pageView->page()->num() + 1 << ", bar " << barView->bar()->num() + 1
                         << ": " << barView->crowdingDescription().toStdString();
                    named.push_back(line.str());
                    EXPECT_NE(line.str().find("widen the bar by dragging its barline"), std::string::npos);
                    EXPECT_NE(line.str().find("set fewer lines to the page"), std::string::npos);
                }
            }
        }
        EXPECT_EQ(!named.empty(), c.crowded);

        TempDir dir;
        QString errors;
        const QString pdf = QString::fromStdString((dir / "song.pdf").string());
        ASSERT_EQ(
            layouttest::runRenderTool({QString::fromStdString((kRender / c.song).string()), pdf}, &errors), 0)
            << errors.toStdString();
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "song.pdf")) << "printing was refused";
        std::vector<std::string> said;
        for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts)) {
            said.push_back(line.toStdString());
        }
        EXPECT_EQ(said, named);

        // The printed pages, as pictures: none shows the mark's amber anywhere.
        const QString pages = QString::fromStdString((dir / "pages").string());
        ASSERT_EQ(layouttest::runRenderTool(
                      {QString::fromStdString((kRender / c.song).string()), QStringLiteral("--png"), pages},
                      &errors),
                  0)
            << errors.toStdString();
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "pages")) {
            const QImage page(QString::fromStdString(entry.path().string()));
            ASSERT_FALSE(page.isNull()) << entry.path();
            ++pictures;
            EXPECT_EQ(amberPixels(page), 0) << entry.path().filename() << " shows the mark on paper";
        }
        EXPECT_GT(pictures, 0);
    }
}

// Where nothing else is possible and a chord or sign meets a note, it is drawn over it: its knockout (the
// paper's colour round its outline) and its ink are painted after every stroke and fill of the head, stem or
// accidental it meets, never under them, black on black.
TEST_F(BandLayoutTest, WhatIsCutOutIsPaintedOverTheNotesItMeets) {
    for (const char* name : {"band-above-the-staff.tovz", "band-signs-where-room-runs-short.tovz"}) {
        SCOPED_TRACE(name);
        const Loaded song(kRender / name);
        ASSERT_TRUE(song.ok);
        const LaidOut view(song.document);
        const Page page(*view.editor);
        platform::RecordingGraphicsContext ctx(false);
        view.editor->drawTree(view.editor->bounds(), ctx);
        const auto& calls = ctx.calls();
        auto inside = [](const Rect& inner, const Rect& outer, double slack) {
            return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
                   inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
        };
        for (const auto* list : {&page.chords, &page.signs}) {
            for (const Item& item : *list) {
                // A volta's lines draw no outline to cut out.
                if (!item.knockout || item.what == "sign 0x606" || item.what == "sign 0x607") {
                    continue;
                }
                // The knockout: the first paint of the paper's colour round the item's outline (its rim).
                std::size_t knockout = calls.size();
                for (std::size_t k = 0; k < calls.size() && knockout == calls.size(); ++k) {
                    if ((calls[k].kind == platform::DrawingCall::Kind::FillPath ||
                         calls[k].kind == platform::DrawingCall::Kind::StrokePath) &&
                        calls[k].color == platform::Color::white() &&
                        inside(calls[k].deviceBounds, item.rect, TOVObjectView::kKnockoutRim + 0.5)) {
                        knockout = k;
                    }
                }
                ASSERT_LT(knockout, calls.size())
                    << item.what << " of bar " << item.bar << " draws no knockout";
                // A chord's ink fills its outline right after: its knockout paints the rim only, not the
                // outline a second time.
                if (item.what == "chord") {
                    EXPECT_EQ(calls[knockout].kind, platform::DrawingCall::Kind::StrokePath)
                        << "the knockout of the chord of bar " << item.bar << " fills its outline";
                }
                for (const Item& ink : page.ink) {
                    if ((ink.what != "head" && ink.what != "stem" && ink.what != "accidental") ||
                        !meets(item.rect, ink.rect)) {
                        continue;
                    }
                    // Cut out only of a sliver of it: deeper, the knockout would erase the head or stem.
                    const double depth = std::min(
                        std::min(item.rect.maxX() - ink.rect.minX(), ink.rect.maxX() - item.rect.minX()),
                        std::min(item.rect.maxY() - ink.rect.minY(), ink.rect.maxY() - item.rect.minY()));
                    EXPECT_LE(depth, TOVLineBandLayout::kKnockoutDepth + kTolerance)
                        << item.what << " of bar " << item.bar << " is cut out deep into the " << ink.what;
                    for (std::size_t k = knockout; k < calls.size(); ++k) {
                        const bool inkOfIt = (calls[k].kind == platform::DrawingCall::Kind::FillPath ||
                                              calls[k].kind == platform::DrawingCall::Kind::StrokePath) &&
                                             calls[k].color != platform::Color::white() &&
                                             inside(calls[k].deviceBounds, ink.rect, 0.5) &&
                                             !inside(calls[k].deviceBounds, item.rect, 0.5);
                        EXPECT_FALSE(inkOfIt)
                            << "the " << ink.what << " at " << describe(ink.rect) << " is painted over "
                            << item.what << " of bar " << item.bar << " at " << describe(item.rect);
                    }
                }
            }
        }
    }
}

// A 32-bar chart as a musician wrote it in the editor, where room runs short between its lines: what one
// line shows under its staff keeps a clear gap over the next line's chords, a road-map sign under the staff
// ends before its bar's right barline, and a line-start box in the margin stands nearer its own line than
// the hairpin of the line above beside it.
TEST_F(BandLayoutTest, AChartWrittenByHandKeepsClearGapsBarsAndLines) {
    const Loaded song(kRender / "chart-written-by-hand.tovz");
    ASSERT_TRUE(song.ok);
    const LaidOut view(song.document);
    const Page page(*view.editor);
    const auto signOf = [&](int type, std::uint64_t bar) -> const Item* {
        std::ostringstream what;
        what << "sign 0x" << std::hex << type;
        for (const Item& sign : page.signs) {
            if (sign.what == what.str() && sign.bar == bar) {
                return &sign;
            }
        }
        return nullptr;
    };
    const auto staffOf = [&](std::uint64_t bar) {
        for (const Item& ink : page.ink) {
            if (ink.what == "staff" && ink.bar == bar) {
                return ink.rect;
            }
        }
        return Rect();
    };
    enum class Check { ClearOverNextLine, InsideItsBar, NearerItsOwnLine };
    struct Case {
        const char* name;
        Check check;
        int type;
        std::uint64_t bar;
        // The bars of the other line: the next line (its chords), or the line above (its lowest sign).
        std::uint64_t first;
        std::uint64_t last;
    };
    const Case cases[] = {
        {"an mf under line 5 over the first chord of line 6", Check::ClearOverNextLine, TOVSymbolDynamicsMF,
         16, 20, 23},
        {"a D.S. under the staff of bar 30", Check::InsideItsBar, TOVSymbolDalSegno, 29, 0, 0},
        {"Fine under the staff of the last bar", Check::InsideItsBar, TOVSymbolFine, 31, 0, 0},
        {"box A in the margin at line 7's start, beside line 6's hairpin", Check::NearerItsOwnLine,
         TOVSymbolCategoryRehearsal, 24, 20, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Item* sign = signOf(c.type, c.bar);
        ASSERT_NE(sign, nullptr);
        const Rect& r = sign->rect;
        switch (c.check) {
        case Check::ClearOverNextLine: {
            int under = 0;
            for (const Item& chord : page.chords) {
                if (within(chord.bar, c.first, c.last) && chord.rect.minX() < r.maxX() &&
                    r.minX() < chord.rect.maxX()) {
                    ++under;
                    EXPECT_GE(chord.rect.minY() - r.maxY(), TOVLineBandLayout::kClearOfAbove - kTolerance)
                        << "the chord of bar " << chord.bar << " at " << describe(chord.rect) << " under "
                        << describe(r);
                }
            }
            EXPECT_GT(under, 0);
            break;
        }
        case Check::InsideItsBar: {
            const Rect bar = staffOf(c.bar);
            EXPECT_GE(r.minX(), bar.minX() - kTolerance) << describe(r);
            EXPECT_LE(r.maxX(), bar.maxX() - TOVLineBandLayout::kBesideGap + kTolerance)
                << describe(r) << " passes the barline at " << bar.maxX();
            EXPECT_FALSE(sign->knockout);
            break;
        }
        case Check::NearerItsOwnLine: {
            // The lowest the line above reaches: its staff and what stands under it.
            double lowestAbove = -1e9;
            for (const auto* list : {&page.signs, &page.ink}) {
                for (const Item& other : *list) {
                    if (within(other.bar, c.first, c.last)) {
                        lowestAbove = std::max(lowestAbove, other.rect.maxY());
                    }
                }
            }
            const double ownStaffTop = staffOf(c.bar).minY();
            EXPECT_LT(r.maxX(), staffOf(c.bar).minX()) << "in the margin";
            EXPECT_GE(r.minY() - lowestAbove, TOVLineBandLayout::kBandGap - kTolerance)
                << describe(r) << " level with the line above, reaching down to " << lowestAbove;
            EXPECT_LT(ownStaffTop - r.maxY(), r.minY() - lowestAbove)
                << describe(r) << " nearer the line above (down to " << lowestAbove << ") than its staff at "
                << ownStaffTop;
            break;
        }
        }
    }
}

// The rules on rectangles alone: where nothing meets, nothing moves; where something does, it moves just
// clear, the way each rule says.
TEST(BandLayoutSolveTest, EachRuleMovesJustWhatMeets) {
    using Input = TOVLineBandLayout::Input;
    constexpr double gap = TOVLineBandLayout::kBandGap;
    constexpr double beside = TOVLineBandLayout::kBesideGap;
    struct Case {
        const char* name;
        Input input;
        double raise;
        std::vector<double> scale;
        std::vector<Point> offsets;
        std::vector<double> lift = {};
    };
    const Case cases[] = {
        {"nothing meets: nothing moves",
         {{Rect(10, 20, 30, 10), Rect(50, 20, 30, 10)},
          0,
          {Rect(45, 32, 1, 10)},
          {},
          {},
          -1e9,
          -1e9,
          {{Rect(0, 0, 20, 10), true}},
          {},
          1e9},
         0,
         {1, 1},
         {{0, 0}}},
        {"a chord running into the next is drawn smaller, one that would go below the least scale takes the "
         "second tier instead",
         {{Rect(10, 20, 40, 10), Rect(45, 20, 30, 10), Rect(50, 20, 10, 10)},
          0,
          {},
          {},
          {},
          -1e9,
          -1e9,
          {},
          {},
          1e9},
         0,
         {(45 - TOVLineBandLayout::kChordGap - 10) / 40, 1, 1},
         {},
         {0, 0, 30 + TOVLineBandLayout::kTierGap - 20}},
        {"a stem into a chord raises the row just clear of it",
         {{Rect(10, 20, 30, 10), Rect(50, 20, 30, 10)},
          2,
          {Rect(20, 25, 1, 20), Rect(45, 0, 1, 40)},
          {},
          {},
          -1e9,
          -1e9,
          {},
          {},
          1e9},
         30 + TOVLineBandLayout::kChordClearOfNotes - 25,
         {1, 1},
         {}},
        {"a chord under what stands above: the row comes down as one, just under it",
         {{Rect(10, 20, 30, 10), Rect(150, 20, 30, 10)},
          12,
          {},
          {},
          {Rect(0, -10, 100, 20)},
          -1e9,
          -1e9,
          {},
          {},
          1e9},
         20 - 10 - TOVLineBandLayout::kClearOfAbove,
         {1, 1},
         {},
         {0, 0}},
        {"a sign on a chord moves up clear of it; one on that sign moves over both",
         {{Rect(10, 20, 30, 10)},
          0,
          {},
          {},
          {},
          -1e9,
          -1e9,
          {{Rect(15, 22, 10, 10), false}, {Rect(15, 12, 10, 6), false}},
          {},
          1e9},
         0,
         {1},
         {{0, 20 - gap - 32}, {0, (20 - gap - 10) - gap - 18}}},
        {"a rehearsal mark meeting a chord moves left of it where there is room, else up",
         {{Rect(30, 20, 30, 10), Rect(130, 20, 30, 10)},
          0,
          {},
          {},
          {},
          -1e9,
          20,
          {{Rect(25, 18, 10, 6), true}, {Rect(125, 18, 10, 6), true}},
          {},
          1e9},
         0,
         {1, 1},
         {{0, 20 - gap - 24}, {130 - beside - 135, 0}}},
        {"a coda meeting a sign placed before moves left of it where there is room",
         {{},
          0,
          {},
          {},
          {},
          -1e9,
          -1e9,
          {{Rect(50, 20, 40, 10), false}, {Rect(45, 22, 10, 6), true}},
          {},
          1e9},
         0,
         {},
         {{0, 0}, {50 - beside - 55, 0}}},
        {"without room over the mark, the tempo mark stands beside it",
         {{Rect(46, -0.2, 27.4, 18.4)},
          0,
          {},
          {},
          {Rect(0, -50, 200, 24)},
          -1e9,
          40,
          {{Rect(40, -15, 22.6, 18.3), true}, {Rect(40, -20, 27.5, 12.8), false}},
          {},
          1e9},
         0,
         {1},
         {{0, -0.2 - gap - 3.3}, {62.6 + beside - 40, -26 + TOVLineBandLayout::kClearOfAbove + 20}}},
        {"neighbouring endings meet not each other: each clears its own chord, both at one height",
         {{Rect(306, 6.2, 16, 12), Rect(436, 6.2, 27, 12)},
          0,
          {},
          {},
          {},
          -1e9,
          -1e9,
          {{Rect(298, 0, 134, 22), false, true}, {Rect(428, 0, 134, 22), false, true}},
          {},
          1e9},
         0,
         {1, 1},
         {{0, 6.2 - gap - 22}, {0, 6.2 - gap - 22}}},
        {"a chord that draws nothing is drawn smaller, lifts and moves nothing",
         {{Rect(10, 20, 30, 10), Rect(20, 25, 0, 0), Rect(60, 20, 0, 0)},
          0,
          {},
          {},
          {},
          -1e9,
          -1e9,
          {{Rect(55, 15, 20, 10), false}},
          {},
          1e9},
         0,
         {1, 1, 1},
         {{0, 0}},
         {0, 0, 0}},
        {"a sign moves no higher than the room goes: where it meets the chord there, it is drawn smaller "
         "just "
         "enough to stand clear of it",
         {{Rect(10, 20, 30, 10)},
          0,
          {},
          {},
          {Rect(0, -100, 100, 105)},
          -1e9,
          -1e9,
          {{Rect(15, 10, 10, 14), false, false, 10, 40}},
          {},
          1e9},
         0,
         {1},
         {{0,
           20 - gap -
               14 * (1 - 3 * (1 - TOVLineBandLayout::kLeastSignScale) / TOVLineBandLayout::kSignScaleSteps) -
               10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = TOVLineBandLayout::solve(c.input);
        EXPECT_NEAR(result.raise, c.raise, 1e-9);
        ASSERT_EQ(result.scale.size(), c.scale.size());
        for (std::size_t i = 0; i < c.scale.size(); ++i) {
            EXPECT_NEAR(result.scale[i], c.scale[i], 1e-9) << i;
        }
        if (!c.lift.empty()) {
            ASSERT_EQ(result.lift.size(), c.lift.size());
            for (std::size_t i = 0; i < c.lift.size(); ++i) {
                EXPECT_NEAR(result.lift[i], c.lift[i], 1e-9) << i;
            }
        }
        ASSERT_EQ(result.offsets.size(), c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_NEAR(result.offsets[i].x, c.offsets[i].x, 1e-9) << i;
            EXPECT_NEAR(result.offsets[i].y, c.offsets[i].y, 1e-9) << i;
        }
    }
}

// Signs on rectangles alone: each drawn inside its own bar, a line-start mark in the margin, signs under the
// staff clear downwards, and where nothing is clear, the sign cut out of what it meets rather than printed
// black on it.
TEST(BandLayoutSolveTest, SignsKeepToTheirBarTheMarginAndTheRoomUnderTheStaff) {
    using Input = TOVLineBandLayout::Input;
    using Sign = TOVLineBandLayout::Sign;
    constexpr double gap = TOVLineBandLayout::kBandGap;
    constexpr double clear = TOVLineBandLayout::kClearOfAbove;
    constexpr double beside = TOVLineBandLayout::kBesideGap;
    auto sign = [](Rect stored, double barLeft, double barRight, bool leftFirst = false) {
        Sign made{stored, leftFirst};
        made.barLeft = barLeft;
        made.barRight = barRight;
        return made;
    };
    auto markAtLineStart = [&](Rect stored, double barLeft, double barRight) {
        Sign made = sign(stored, barLeft, barRight, true);
        made.lineStartMark = true;
        return made;
    };
    auto signAtLineStart = [&](Rect stored, double barLeft, double barRight) {
        Sign made = sign(stored, barLeft, barRight, true);
        made.lineStartSign = true;
        return made;
    };
    auto under = [&](Rect stored, double barLeft, double barRight) {
        Sign made = sign(stored, barLeft, barRight);
        made.below = true;
        return made;
    };
    auto hairpin = [](Sign made) {
        made.reachesOn = true;
        return made;
    };
    struct Case {
        const char* name;
        Input input;
        std::vector<Point> offsets;
        std::vector<bool> knockout;
        std::vector<bool> crowded = {};
    };
    // The staff from y 20.2 to 44: the chords of these rows stand clear above it.
    constexpr double kStaffBottom = 44;
    auto input = [](std::vector<Rect> chords, std::vector<Rect> lineInk, std::vector<Rect> above,
                    std::vector<Sign> signs) {
        Input made;
        made.chords = std::move(chords);
        made.lineInk = std::move(lineInk);
        made.above = std::move(above);
        made.signs = std::move(signs);
        made.marginLeft = 12;
        made.leftLimit = 40;
        made.staffBottom = kStaffBottom;
        return made;
    };
    const Case cases[] = {
        {"a To Coda stored before its bar's start is drawn inside its bar",
         input({}, {}, {}, {sign(Rect(80, -20, 20, 10), 100, 230)}),
         {{20, 0}},
         {false}},
        {"a sign stored from its bar's end on is drawn ending a beside gap before it",
         input({}, {}, {}, {sign(Rect(130, -20, 20, 8), 0, 130)}),
         {{-20 - beside, 0}},
         {false}},
        {"a hairpin stored reaching over its bar's end into the next keeps its place",
         input({}, {}, {},
               {hairpin(sign(Rect(110, -20, 40, 8), 0, 130)), hairpin(under(Rect(100, 60, 45, 6), 0, 130))}),
         {{0, 0}, {0, 0}},
         {false, false}},
        {"a D.S. under the staff passing its bar's right barline is drawn ending a beside gap before it",
         input({}, {}, {}, {under(Rect(105, 50, 30, 10), 0, 130)}),
         {{130 - beside - 135, 0}},
         {false}},
        {"a line-start box level with a hairpin under the line above and far over its own staff comes down "
         "in "
         "the margin, its bottom to its first chord's",
         input({Rect(45, 0, 25, 12)}, {}, {Rect(45, -40, 100, 6)},
               {markAtLineStart(Rect(40, -40, 20, 16), 40, 170)}),
         {{40 - gap - 20 - 40, 12 - 16 + 40}},
         {false}},
        {"a coda on its bar's first chord does not step left into the bar before: it goes up",
         input({Rect(102, 0, 20, 10)}, {}, {}, {sign(Rect(95, 2, 10, 8), 100, 230, true)}),
         {{5, 0 - gap - 8 - 2}},
         {false}},
        {"a line-start box on the first chord and a segno stand in the margin, the segno under the box, "
         "clear "
         "of the clef above",
         // The staff's top line at the box's bottom: the chord is raised clear of it.
         [&] {
             Input made = input({Rect(45, 0, 25, 12)}, {}, {Rect(40, -40, 15, 28)},
                                {markAtLineStart(Rect(40, -15, 20, 16), 40, 170),
                                 signAtLineStart(Rect(35, 0, 12, 14), 40, 170)});
             made.staffBottom = 24;
             return made;
         }(),
         {{40 - gap - 20 - 40, 0}, {40 - gap - 12 - 35, 1 + gap}},
         {false, false}},
        {"a segno at a line start that meets the clef above stands in the margin at its height",
         input({}, {}, {Rect(40, -40, 15, 28), Rect(0, -60, 600, 10)},
               {signAtLineStart(Rect(35, -20, 12, 14), 40, 170)}),
         {{40 - gap - 12 - 35, 0}},
         {false}},
        {"a line-start box that meets nothing stays where it is stored",
         input({Rect(65, 0, 25, 12)}, {}, {}, {markAtLineStart(Rect(40, -15, 20, 16), 40, 170)}),
         {{0, 0}},
         {false}},
        {"an f stored on accel. under the staff moves down clear of it",
         input({}, {}, {}, {under(Rect(10, 50, 30, 8), 0, 130), under(Rect(20, 52, 8, 8), 0, 130)}),
         {{0, 0}, {0, 58 + gap - 52}},
         {false, false}},
        {"Fine stored over a slash in the staff moves under the staff",
         input({}, {Rect(100, 28, 6, 8)}, {}, {under(Rect(98, 26, 16, 8), 0, 130)}),
         {{0, kStaffBottom + gap - 26}},
         {false}},
        {"a tempo mark on the clef reaching down from the line above stands just right of the clef, not at "
         "its bar's far end",
         input({}, {}, {Rect(42, -57.8, 13.8, 39.4)}, {sign(Rect(40, -20, 36, 12), 40, 170)}),
         {{42 + 13.8 + TOVLineBandLayout::kBesideGap - 40, 0}},
         {false}},
        {"the room found in its bar keeps a beside gap from everything there, not only from what it was "
         "found "
         "beside",
         input({},
               {Rect(8, -20, 10, 30), Rect(30, -20, 10, 30), Rect(52, -20, 10, 30), Rect(75, -20, 10, 30)},
               {Rect(0, -100, 100, 75)}, {sign(Rect(32, -5, 10, 6), 0, 100)}),
         {{75 + 10 + beside - 32, 0}},
         {false}},
        {"with no room above nor beside, the sign stays at its least size at the top of the room, over the "
         "chord and not cut out of its letters, and its bar is crowded",
         input({Rect(0, 0, 40, 10)}, {}, {Rect(0, -100, 200, 95)}, {sign(Rect(12, 2, 10, 6), 0, 40)}),
         {{0, -5 + clear + 6 * (1 - TOVLineBandLayout::kLeastSignScale) - 2}},
         {false},
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = TOVLineBandLayout::solve(c.input);
        ASSERT_EQ(result.offsets.size(), c.offsets.size());
        ASSERT_EQ(result.knockout.size(), c.knockout.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_NEAR(result.offsets[i].x, c.offsets[i].x, 1e-9) << i;
            EXPECT_NEAR(result.offsets[i].y, c.offsets[i].y, 1e-9) << i;
            EXPECT_EQ(result.knockout[i], c.knockout[i]) << i;
            EXPECT_EQ(result.signCrowded[i], c.crowded.empty() ? false : c.crowded[i]) << i;
        }
    }
}

// A sign that finds no clear place in its bar at its size is drawn smaller as a whole, just enough, before it
// is drawn over anything; where even the least size finds none it stays at the least size, never back to its
// full size, cut out only of a sliver, and its bar is crowded.
TEST(BandLayoutSolveTest, SignsWithoutRoomAreDrawnSmallerBeforeTheyAreCutOut) {
    using Sign = TOVLineBandLayout::Sign;
    constexpr double least = TOVLineBandLayout::kLeastSignScale;
    auto input = [](std::vector<Rect> chords, std::vector<Rect> above, Rect stored, double barRight) {
        TOVLineBandLayout::Input made;
        made.chords = std::move(chords);
        made.above = std::move(above);
        Sign sign{stored};
        sign.barLeft = 0;
        sign.barRight = barRight;
        made.signs = {sign};
        return made;
    };
    struct Case {
        const char* name;
        TOVLineBandLayout::Input input;
        Rect drawn;
        double scale;
        bool knockout;
        bool crowded = false;
    };
    const Case cases[] = {
        {"a sign between a chord and what stands above, with room for seven tenths of it",
         input({Rect(0, 0, 40, 10)}, {Rect(0, -100, 200, 92.6)}, Rect(12, 2, 10, 6), 40),
         Rect(12, -TOVLineBandLayout::kBandGap - 6 * least, 10 * least, 6 * least), least, false},
        {"a word wider than its bar: as much smaller as ends it a beside gap before the barline",
         input({}, {}, Rect(10, -20, 140, 8), 130),
         Rect(130 - TOVLineBandLayout::kBesideGap - 140 * 0.9, -12 - 8 * 0.9, 140 * 0.9, 8 * 0.9), 0.9,
         false},
        {"a word that even at the least size passes its bar: at the least size, cut out over the barline, "
         "crowded",
         input({}, {}, Rect(10, -20, 140, 8), 130 * least), Rect(0, -12 - 8 * least, 140 * least, 8 * least),
         least, true, true},
        {"no room above nor beside even at the least size: at the least size at the top of the room, "
         "reaching "
         "2.5 into the chord, not cut out of its letters, crowded",
         input({Rect(0, 0, 40, 10)}, {Rect(0, -100, 200, 95)}, Rect(12, 2, 10, 6), 40),
         Rect(12, -5 + TOVLineBandLayout::kClearOfAbove + 6 * (1 - least), 10 * least, 6 * least), least,
         false, true},
        {"the same with room for all but a sliver: at the least size, cut out of the chord's edge (1 deep)",
         input({Rect(0, 0, 40, 10)}, {Rect(0, -100, 200, 93.5)}, Rect(12, 2, 10, 6), 40),
         Rect(12, -5 + 6 * (1 - least), 10 * least, 6 * least), least, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = TOVLineBandLayout::solve(c.input);
        ASSERT_EQ(result.signScale.size(), 1U);
        const Rect& stored = c.input.signs.front().stored;
        EXPECT_NEAR(result.signScale[0], c.scale, 1e-9);
        EXPECT_NEAR(stored.minX() + result.offsets[0].x, c.drawn.minX(), 1e-9);
        EXPECT_NEAR(stored.minY() + result.offsets[0].y, c.drawn.minY(), 1e-9);
        EXPECT_NEAR(stored.width() * result.signScale[0], c.drawn.width(), 1e-9);
        EXPECT_NEAR(stored.height() * result.signScale[0], c.drawn.height(), 1e-9);
        EXPECT_EQ(result.knockout[0], c.knockout);
        EXPECT_EQ(result.signCrowded[0], c.crowded);
    }
}

// The chord row where room runs short, on rectangles alone: smaller as a whole first, then one lower base
// line for the row, a second tier only where nothing else fits, and a knockout where nothing is possible.
TEST(BandLayoutSolveTest, TheChordRowWhereRoomRunsShort) {
    using Input = TOVLineBandLayout::Input;
    constexpr double least = TOVLineBandLayout::kLeastChordScale;
    constexpr double clear = TOVLineBandLayout::kClearOfAbove;
    constexpr double tier = TOVLineBandLayout::kTierGap;
    // Four chords of a 130-pt bar on its beats, 12 high, their base line at y 30.
    const auto fourOnTheBeats = [](double width) {
        Input input;
        for (const double x : {0.0, 32.5, 65.0, 97.5}) {
            input.chords.emplace_back(x, 18, width, 12);
        }
        input.rightLimit = 130;
        return input;
    };
    const auto withAbove = [](Input input, double headRaise, std::vector<Rect> lineInk, Rect above) {
        input.headRaise = headRaise;
        input.lineInk = std::move(lineInk);
        input.above = {above};
        return input;
    };
    const auto twoChords = [] {
        Input input;
        input.chords = {Rect(10, 20, 30, 10), Rect(150, 20, 30, 10)};
        return input;
    };
    struct Case {
        const char* name;
        Input input;
        double raise;
        std::vector<double> scale;
        std::vector<double> lift;
        std::vector<double> shift;
        std::vector<bool> knockout;
        std::vector<bool> crowded = {};
    };
    const double fit = (32.5 - TOVLineBandLayout::kChordGap) / 40;
    const Case cases[] = {
        {"four long chords of a bar: each smaller as a whole, a word space apart, the last inside the staff",
         fourOnTheBeats(40),
         0,
         {fit, fit, fit, (130 - 97.5) / 40},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {false, false, false, false}},
        {"four chords too long even at the least scale: every other one in the second tier, the last left of "
         "the staff's end",
         fourOnTheBeats(60),
         0,
         {1, (130 - 60 * least - TOVLineBandLayout::kChordGap - 32.5) / 60, 1, least},
         {0, 30 + tier - 18, 0, 30 + tier - 18},
         {0, 0, 0, 130 - (97.5 + 60 * least)},
         {false, false, false, false}},
        {"the row blocked by what stands above comes down as one, just under it, where its own notes let it",
         withAbove(twoChords(), 12, {}, Rect(0, -10, 100, 20)),
         20 - 10 - clear,
         {1, 1},
         {0, 0},
         {0, 0},
         {false, false}},
        {"where they do not, a chord blocked by what stands above is drawn smaller about its base line",
         withAbove(twoChords(), 11, {Rect(14, 20.5, 8, 6)}, Rect(0, -10, 100, 20)),
         11,
         {(30 - 11 - 10 - clear) / 10, 1},
         {0, 0},
         {0, 0},
         {false, false}},
        {"where the room asks more than the row's own notes let it, the row comes down only as far as they "
         "let it, and chords nearer than the clearance to what is above are drawn smaller",
         withAbove(twoChords(), 12, {Rect(14, 22, 8, 6), Rect(100, 18.5, 8, 6)}, Rect(0, -10, 200, 20)),
         30 + TOVLineBandLayout::kChordClearOfNotes - 22,
         {(22 - TOVLineBandLayout::kChordClearOfNotes - 10 - clear) / 10,
          (22 - TOVLineBandLayout::kChordClearOfNotes - 10 - clear) / 10},
         {0, 0},
         {0, 0},
         {false, false}},
        {"blocked where it is stored, a chord comes down to its own notes, nearer them than the line above's",
         withAbove(twoChords(), 0, {Rect(14, 40, 8, 6)}, Rect(0, -10, 100, 35)),
         0,
         {least, 1},
         {-(40 - TOVLineBandLayout::kChordClearOfNotes - 30), 0},
         {0, 0},
         {false, false}},
        {"no lower than its own notes and its staff let it: the rest is cut out of what is above",
         [&] {
             Input input = withAbove(twoChords(), 0, {Rect(14, 40, 8, 6)}, Rect(0, -10, 100, 35));
             input.staffBottom = 33 + TOVEditorLineView::kStaffOuterHeight;
             return input;
         }(),
         0,
         {least, 1},
         {-(33 - TOVLineBandLayout::kChordClearOfNotes - 30), 0},
         {0, 0},
         {true, false}},
        {"nothing is possible: under what is above at the least scale, over its own note but not cut out of "
         "its head, crowded",
         withAbove(twoChords(), 21.5, {Rect(15, 10, 8, 25)}, Rect(0, -10, 100, 20)),
         21.5,
         {least, 1},
         {-(10 + clear - (30 - 21.5 - 10 * least)), 0},
         {0, 0},
         {false, false},
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = TOVLineBandLayout::solve(c.input);
        EXPECT_NEAR(result.raise, c.raise, 1e-9);
        ASSERT_EQ(result.scale.size(), c.scale.size());
        ASSERT_EQ(result.lift.size(), c.lift.size());
        ASSERT_EQ(result.shift.size(), c.shift.size());
        ASSERT_EQ(result.chordKnockout.size(), c.knockout.size());
        for (std::size_t i = 0; i < c.scale.size(); ++i) {
            EXPECT_NEAR(result.scale[i], c.scale[i], 1e-9) << i;
            EXPECT_NEAR(result.lift[i], c.lift[i], 1e-9) << i;
            EXPECT_NEAR(result.shift[i], c.shift[i], 1e-9) << i;
            EXPECT_EQ(result.chordKnockout[i], c.knockout[i]) << i;
            EXPECT_EQ(result.chordCrowded[i], c.crowded.empty() ? false : c.crowded[i]) << i;
        }
    }
}

} // namespace

namespace {

// How deep one rectangle reaches into another: the least it would have to move to meet it no more.
double depthInto(const Rect& a, const Rect& b) {
    if (!meets(a, b)) {
        return 0;
    }
    return std::min(std::min(a.maxX() - b.minX(), b.maxX() - a.minX()),
                    std::min(a.maxY() - b.minY(), b.maxY() - a.minY()));
}

Rect drawnSign(const TOVLineBandLayout::Input& input, const TOVLineBandLayout::Result& result,
               std::size_t i) {
    const Rect& stored = input.signs[i].stored;
    const double scale = result.signScale[i];
    return Rect(stored.minX() + result.offsets[i].x, stored.minY() + result.offsets[i].y,
                stored.width() * scale, stored.height() * scale);
}

Rect drawnChordOf(const TOVLineBandLayout::Input& input, const TOVLineBandLayout::Result& result,
                  std::size_t c) {
    const Rect& stored = input.chords[c];
    const double baseline = c < input.chordBaselines.size() ? input.chordBaselines[c] : stored.maxY();
    const double scale = result.scale[c];
    return Rect(stored.minX() + result.shift[c],
                baseline - (baseline - stored.minY()) * scale - result.lift[c] - result.raise,
                stored.width() * scale, stored.height() * scale);
}

} // namespace

// Where room runs out, on rectangles alone: each item reads with its own staff and touches no staff line, a
// floor is a floor and a bar's chords keep one size, an item is cut out of another only by a sliver, and
// where no place meets these rules the item is drawn as best it can and named crowded.
TEST(BandLayoutSolveTest, WhereRoomRunsOutThePageStaysReadableAndSaysSo) {
    using Input = TOVLineBandLayout::Input;
    using Result = TOVLineBandLayout::Result;
    using Sign = TOVLineBandLayout::Sign;
    constexpr double least = TOVLineBandLayout::kLeastSignScale;
    constexpr double gap = TOVLineBandLayout::kBandGap;
    constexpr double bound = TOVLineBandLayout::kKnockoutDepth;
    constexpr double staffBottom = 44; // the staff's top line at 20.2
    const auto sign = [](Rect stored, double barLeft, double barRight) {
        Sign made{stored};
        made.barLeft = barLeft;
        made.barRight = barRight;
        return made;
    };
    const auto under = [&](Rect stored, double barLeft, double barRight, bool hairpin = false) {
        Sign made = sign(stored, barLeft, barRight);
        made.below = true;
        made.reachesOn = hairpin;
        return made;
    };
    const auto line = [&](std::vector<Rect> chords, std::vector<Rect> lineInk, std::vector<Rect> above,
                          std::vector<Sign> signs) {
        Input made;
        made.chords = std::move(chords);
        made.lineInk = std::move(lineInk);
        made.above = std::move(above);
        made.signs = std::move(signs);
        made.staffBottom = staffBottom;
        return made;
    };
    // No sign is cut out deeper than the bound into a chord.
    const auto noDeepKnockoutOverChords = [](const Input& input, const Result& result) {
        for (std::size_t i = 0; i < input.signs.size(); ++i) {
            for (std::size_t c = 0; c < input.chords.size(); ++c) {
                if (result.knockout[i]) {
                    EXPECT_LE(depthInto(drawnSign(input, result, i), drawnChordOf(input, result, c)),
                              bound + 1e-9)
                        << "sign " << i << " is cut out of chord " << c;
                }
            }
        }
        for (std::size_t a = 0; a < input.chords.size(); ++a) {
            for (std::size_t b = 0; b < input.chords.size(); ++b) {
                if (a != b && result.chordKnockout[a]) {
                    EXPECT_LE(depthInto(drawnChordOf(input, result, a), drawnChordOf(input, result, b)),
                              bound + 1e-9)
                        << "chord " << a << " is cut out of chord " << b;
                }
            }
        }
    };
    struct Case {
        const char* name;
        Input input;
        std::function<void(const Input&, const Result&)> check;
    };
    const Case cases[] = {
        {"a tempo mark in a bar too narrow even at the least size stays at the least size, crowded",
         line({}, {}, {}, {sign(Rect(10, -20, 140, 12), 0, 80)}),
         [&](const Input& input, const Result& result) {
             EXPECT_NEAR(drawnSign(input, result, 0).height(), 12 * least, 1e-9);
             EXPECT_TRUE(result.signCrowded[0]);
         }},
        {"a To Coda between a chord and the line above: at the least size, not cut out of the chord, crowded",
         line({Rect(0, 0, 40, 10)}, {}, {Rect(0, -100, 200, 95)}, {sign(Rect(12, 2, 10, 6), 0, 40)}),
         [&](const Input& input, const Result& result) {
             EXPECT_GE(drawnSign(input, result, 0).height(), 6 * least - 1e-9);
             EXPECT_LT(drawnSign(input, result, 0).height(), 6);
             EXPECT_FALSE(result.knockout[0]);
             EXPECT_TRUE(result.signCrowded[0]);
         }},
        {"dynamics on the bottom line in a bar with low ledger notes and a hairpin stand clear under it",
         line({}, {Rect(62, 46, 8, 8)}, {},
              {under(Rect(10, 40, 8, 8), 0, 130), under(Rect(20, 42, 40, 6), 0, 130, true),
               under(Rect(61, 41, 10, 8), 0, 130)}),
         [&](const Input& input, const Result& result) {
             for (std::size_t i = 0; i < input.signs.size(); ++i) {
                 EXPECT_GE(drawnSign(input, result, i).minY(), staffBottom + gap - 1e-9) << i;
                 EXPECT_FALSE(result.signCrowded[i]) << i;
             }
             // The one over the ledger note stands under it.
             EXPECT_GE(drawnSign(input, result, 2).minY(), 54 + gap - 1e-9);
         }},
        {"a chord stored low on the staff's top line is raised clear of it",
         line({Rect(10, 14, 30, 10)}, {}, {}, {}),
         [&](const Input& input, const Result& result) {
             EXPECT_LE(drawnChordOf(input, result, 0).maxY(),
                       staffBottom - TOVEditorLineView::kStaffOuterHeight + 1e-9);
         }},
        {"a chord stored over its bar's key (a key a transposition made wider) stands a word space after it",
         [&] {
             // Four sharps from x 2 to 26 reaching 8 pt above the top line; the chord was placed after one.
             const Rect key(2, 12.2, 24, 30);
             Input input = line({Rect(13, 6, 24, 11), Rect(70, 6, 24, 11)}, {key}, {}, {});
             input.barStarts = {key};
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             const Rect chord = drawnChordOf(input, result, 0);
             EXPECT_GE(chord.minX(), 26 + TOVLineBandLayout::kChordGap - 1e-9);
             EXPECT_DOUBLE_EQ(result.scale[0], 1.0);
             EXPECT_FALSE(result.chordKnockout[0]);
             EXPECT_FALSE(result.chordCrowded[0]);
             // The next chord of the line, clear of any key, keeps its place.
             EXPECT_DOUBLE_EQ(drawnChordOf(input, result, 1).minX(), 70);
         }},
        {"a first ending under a crowded line start never rises above the line above's lowest ink",
         [&] {
             Sign volta = sign(Rect(290, 2, 134, 12), 290, 424);
             volta.bracket = true;
             volta.ink = {Rect(290, 2, 134, 1), Rect(290, 2, 1, 12), Rect(423, 2, 1, 12), Rect(295, 4, 6, 8)};
             Input input = line({Rect(298, 0, 30, 12)}, {}, {Rect(0, -100, 600, 101)}, {volta});
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             for (const Rect& part : input.signs[0].ink) {
                 EXPECT_GE(part.minY() + result.offsets[0].y, 1 - 1e-9);
             }
         }},
        {"a second ending at a line start, its number over the first chord, where drawn smaller the chord "
         "would still meet it: the row comes down as one under the ending",
         [&] {
             Sign volta = sign(Rect(0, -14, 130, 12), 0, 130);
             volta.bracket = true;
             volta.ink = {Rect(0, -14, 130, 1), Rect(0, -14, 1, 12), Rect(129, -14, 1, 12),
                          Rect(4, -12, 14, 9)};
             Input input =
                 line({Rect(14, 0, 30, 12), Rect(150, 0, 30, 12)}, {}, {Rect(0, -100, 300, 84)}, {volta});
             input.headRaise = 8;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             const Rect first = drawnChordOf(input, result, 0);
             for (const Rect& part : input.signs[0].ink) {
                 const Rect drawn(part.x() + result.offsets[0].x, part.y() + result.offsets[0].y,
                                  part.width(), part.height());
                 EXPECT_FALSE(meets(drawn, first)) << describe(drawn);
                 EXPECT_GE(drawn.minY(), -16 - 1e-9) << describe(drawn);
             }
             EXPECT_NEAR(first.maxY(), drawnChordOf(input, result, 1).maxY(), 1e-9);
             EXPECT_NEAR(result.scale[0], 1, 1e-9);
             EXPECT_FALSE(result.signCrowded[0]);
             EXPECT_FALSE(result.knockout[0]);
         }},
        {"To Coda, Fine, D.S. and coda in a line of two chords a bar, no room above: none is cut out of a "
         "chord",
         [&] {
             Sign toCoda = sign(Rect(60, -2, 30, 10), 0, 100);
             toCoda.leftFirst = true;
             Sign coda = sign(Rect(105, -4, 12, 12), 100, 200);
             coda.leftFirst = true;
             return line(
                 {Rect(5, 0, 40, 12), Rect(52, 0, 40, 12), Rect(105, 0, 40, 12), Rect(152, 0, 40, 12)}, {},
                 {Rect(0, -100, 400, 98)},
                 {toCoda, coda, sign(Rect(150, 2, 30, 10), 100, 200), sign(Rect(20, 3, 25, 10), 0, 100)});
         }(),
         noDeepKnockoutOverChords},
        {"four slash chords with two tensions in a 65-pt bar of 2/4: none is cut out deeper than the bound",
         [&] {
             Input input =
                 line({Rect(0, 6, 48, 16), Rect(16, 6, 52, 16), Rect(32, 6, 50, 16), Rect(48, 6, 46, 16)}, {},
                      {Rect(0, -100, 200, 90)}, {});
             input.chordBars = {0, 0, 0, 0};
             input.rightLimit = 65;
             return input;
         }(),
         noDeepKnockoutOverChords},
        {"a chord blocked by a low line above is brought down nearer its own notes than the line above's",
         // A note over the staff (its top line at 46.2), the line above reaching down to 25.
         [&] {
             Input input = line({Rect(10, 20, 30, 10)}, {Rect(14, 40, 8, 6)}, {Rect(0, -10, 100, 35)}, {});
             input.staffBottom = 70;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             const Rect chord = drawnChordOf(input, result, 0);
             EXPECT_LT(40 - chord.maxY(), chord.minY() - 25);
         }},
        {"a dynamic dropped 20 pt under its staff, into the next line's band, is drawn under its own staff",
         [&] {
             Input input = line({}, {Rect(30, 44, 8, 5)}, {}, {under(Rect(10, 64, 30, 8), 0, 130)});
             input.bandBelow = 70;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             EXPECT_NEAR(drawnSign(input, result, 0).minY(), 49 + gap, 1e-9);
             EXPECT_FALSE(result.signCrowded[0]);
         }},
        {"a dynamic under its own staff's low ink that still reaches the next line's band is drawn smaller, "
         "its top kept, just enough to keep out of it",
         [&] {
             Input input = line({}, {Rect(30, 44, 8, 20)}, {}, {under(Rect(10, 50, 30, 8), 0, 130)});
             input.bandBelow = 74;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             const Rect drawn = drawnSign(input, result, 0);
             EXPECT_NEAR(drawn.minY(), 64 + gap, 1e-9);
             EXPECT_NEAR(drawn.maxY(), 74 - gap, 1e-9);
             EXPECT_FALSE(result.signCrowded[0]);
         }},
        {"one that would have to be drawn below the least size for it stays at the least size, crowded",
         [&] {
             Input input = line({}, {Rect(30, 44, 8, 20)}, {}, {under(Rect(10, 50, 30, 8), 0, 130)});
             input.bandBelow = 70;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             EXPECT_NEAR(drawnSign(input, result, 0).height(), 8 * least, 1e-9);
             EXPECT_NEAR(drawnSign(input, result, 0).minY(), 64 + gap, 1e-9);
             EXPECT_TRUE(result.signCrowded[0]);
         }},
        {"after a chord ending in a figure, one starting with a capital stands more than a word space away",
         [&] {
             Input input;
             input.chords = {Rect(0, 18, 30, 12), Rect(33, 18, 20, 12)};
             input.chordEndsInFigure = {true, true};
             input.chordStartsWithCapital = {true, true};
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             EXPECT_NEAR(input.chords[1].minX() - drawnChordOf(input, result, 0).maxX(),
                         TOVLineBandLayout::kFigureGap, 1e-9);
             EXPECT_GT(TOVLineBandLayout::kFigureGap, TOVLineBandLayout::kChordGap);
         }},
        {"five chords of different lengths in a bar are drawn at one size",
         [&] {
             Input input;
             for (const auto& [x, width] :
                  {std::pair{0.0, 20.0}, {26.0, 30.0}, {52.0, 15.0}, {78.0, 20.0}, {104.0, 20.0}}) {
                 input.chords.emplace_back(x, 18, width, 12);
             }
             input.chordBars = {0, 0, 0, 0, 0};
             input.rightLimit = 130;
             return input;
         }(),
         [&](const Input&, const Result& result) {
             for (const double scale : result.scale) {
                 EXPECT_NEAR(scale, (52 - TOVLineBandLayout::kChordGap - 26) / 30, 1e-9);
             }
         }},
        {"the chords of the second tier, one over a short chord, one over a tall tension, share a base line",
         [&] {
             Input input;
             input.chords = {Rect(0, 18, 40, 12), Rect(10, 18, 30, 12), Rect(100, 10, 40, 20),
                             Rect(110, 18, 30, 12)};
             input.chordBaselines = {30, 30, 30, 30};
             input.rightLimit = 200;
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             EXPECT_GT(result.lift[1], 0);
             EXPECT_NEAR(result.lift[1], result.lift[3], 1e-9);
             for (std::size_t a = 0; a < input.chords.size(); ++a) {
                 for (std::size_t b = a + 1; b < input.chords.size(); ++b) {
                     EXPECT_FALSE(meets(drawnChordOf(input, result, a), drawnChordOf(input, result, b)))
                         << a << " " << b;
                 }
             }
         }},
        {"a first ending at the top of the room over one chord of a bar: the bar's chords give way at one "
         "size",
         [&] {
             Sign volta = sign(Rect(290, -6, 134, 12), 290, 424);
             volta.bracket = true;
             volta.ink = {Rect(290, -6, 134, 1), Rect(290, -6, 1, 12), Rect(423, -6, 1, 12),
                          Rect(295, -4, 6, 8)};
             Input input =
                 line({Rect(298, 0, 30, 12), Rect(340, 0, 20, 12)}, {}, {Rect(0, -100, 600, 90)}, {volta});
             input.chordBars = {0, 0};
             return input;
         }(),
         [&](const Input& input, const Result& result) {
             EXPECT_LT(result.scale[0], 1);
             EXPECT_NEAR(result.scale[1], result.scale[0], 1e-9);
             for (const Rect& part : input.signs[0].ink) {
                 const Rect drawn(part.x() + result.offsets[0].x, part.y() + result.offsets[0].y,
                                  part.width(), part.height());
                 EXPECT_FALSE(meets(drawn, drawnChordOf(input, result, 0))) << describe(drawn);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = TOVLineBandLayout::solve(c.input);
        ASSERT_EQ(result.chordCrowded.size(), c.input.chords.size());
        ASSERT_EQ(result.signCrowded.size(), c.input.signs.size());
        c.check(c.input, result);
    }
}
