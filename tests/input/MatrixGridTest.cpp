// The rhythm matrix's grid as built from the song, its cells, and the staff preview beneath it.

#include "MatrixFixture.h"

#include "input/TOVMatrixBarView.h"
#include "input/TOVMatrixCell.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteTieView.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/RecordingGraphicsContext.h"

#include <QFileInfo>

#include <cmath>
#include <set>
#include <sstream>

namespace inputtest {
namespace {

using Grid = TOVMatrixRhythmView;

// The cells of one bar as text, left to right: "4e" for a run of empty cells of one grid unit, else
// "tick+length" and what the cell is: "/" slash, "r" rest, or the lock ("M", "16", "32", "3", "6").
std::string describe(const Grid& grid, const Bar* bar) {
    // Builds the text in one pass over every cell of the grid, skipping the cells of the
    // neighbouring bars' beats.
    std::ostringstream out;
    int empties = 0;
    // Writes the pending run of plain empty cells as "Ne " and starts a new count.
    const auto flush = [&] {
        if (empties > 0) {
            out << empties << "e ";
        }
        empties = 0;
    };
    for (const auto& cell : grid.cellsArray()) {
        if (cell->bar() != bar) {
            continue;
        }
        // An empty cell with a lock is printed by its tick, length and lock, not counted in a run.
        if (cell->kind() == TOVMatrixCell::KindEmpty && cell->lockState() == TOVMatrixCell::LockNone) {
            ++empties;
            continue;
        }
        // Closes any run before a printed cell, so runs and cells stay in grid order.
        flush();
        out << cell->x() << "+" << cell->length();
        // Indexed directly by the lock state value.
        static const char* const locks[] = {"", "M", "16", "32", "3", "6"};
        if (cell->kind() == TOVMatrixCell::KindSlash) {
            out << "/";
        } else if (cell->kind() == TOVMatrixCell::KindRest) {
            out << "r";
        } else {
            out << ":" << locks[cell->lockState()];
        }
        out << " ";
    }
    flush();
    std::string text = out.str();
    // Drops the trailing space. For the 6/8 case the result is "0+120/ 120+120/ 240+120r 6e".
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

// The columns where the beat marks run through the cell row (the barlines).
std::set<long> barlineColumns(const Grid& grid) {
    std::set<long> columns;
    // Distance from one column to the next: a cell plus the space after it.
    const double pitch = grid.cellWidth() + grid.spaceWidth();
    for (const auto& element : grid.beatSeparatorPath().elements()) {
        // Only the marks that start at the top (y 0) count as barlines through the cell row.
        if (element.type == platform::PathElementType::MoveTo && element.points[0].y == 0.0) {
            // Converts x to a column number, rounded to the nearest column.
            columns.insert(std::lround((element.points[0].x - Grid::kMargin) / pitch));
        }
    }
    return columns;
}

class MatrixGridTest : public MatrixWindowFixture {
public:
    // The grid of the window, showing the bar in the unit.
    Grid& show(std::size_t index, int unit) {
        // Sets the unit and the bar, then rebuilds the cells once for both.
        grid().setRhythmUnit(unit);
        grid().setBar(bar(index));
        grid().updateAll();
        return grid();
    }
};

TEST_F(MatrixGridTest, LayoutByMetreNeighboursAndUnit) {
    struct Case {
        const char* name;
        std::size_t bar;
        int unit;
        std::function<void(MatrixGridTest&)> song;
        // Columns of the whole grid, neighbours' beats included. For a 4/4 bar in sixteenths: 4 +
        // 16 + 4 = 24.
        std::size_t columns;
        // Grid frame width. 711 for every 4/4 case. The 6/8 case is narrower by six sixteenth
        // columns: 711 - 6 × 28 = 543.
        double width;
        // The left edges of the first cells, and where the barlines stand.
        std::vector<double> firstXs;
        std::set<long> barlines;
        std::string thisBar;
    };
    const auto sixEight = [](MatrixGridTest& t) {
        t.bar(1)->setTimeType(TOVSymbolTime6_8);
        // 360 ticks written. The remaining 360 of the 720-tick bar are 360 / 60 = 6 empty
        // sixteenth cells.
        t.bar(1)->createNewSingleSlashFromLength(0, 120);
        t.bar(1)->createNewSingleSlashFromLength(120, 120);
        t.bar(1)->createNewSingleRestFromLength(240, 120);
    };
    const auto oddGap = [](MatrixGridTest& t) {
        // A triplet of 99 ticks leaves a gap of 141 ticks before the slash on beat 2.
        t.bar(1)->createNewTripletFromLengthUnitsLevelKind(0, {33, 33, 33}, -1, 2);
        t.bar(1)->createNewSingleSlashFromLength(240, 60);
    };
    const auto shortGap = [](MatrixGridTest& t) {
        // A gap of 15 ticks between a sixteenth slash and a melody note that ends on beat 2.
        t.bar(1)->createNewSingleSlashFromLength(0, 60);
        // Ticks 60..75 become a locked 60+30 cell. The melody note from 75 to 240 is shown from 90
        // as one locked 150-tick cell.
        t.bar(1)->createNewSingleMeloFromLengthLevel(75, 165, 0);
    };
    // Triplet column pitch: the 24 sixteenth columns of 28 (672) are spread over 36 triplet
    // columns, 672 / 36 = 56 / 3.
    const double third = 56.0 / 3.0;
    const std::vector<Case> cases = {
        {"4/4 between 4/4 bars, sixteenths",
         1,
         Grid::Unit16th,
         nullptr,
         24,
         711.0,
         {20, 48, 76, 104, 132},
         {4, 20},
         "16e"},
        // The first and the last bar keep the room of the missing neighbour's beat: the bar's cells stand
        // where those of every other 4/4 bar stand.
        {"the first bar keeps the room of a previous beat",
         0,
         Grid::Unit16th,
         nullptr,
         24,
         711.0,
         {132, 160, 188},
         {4, 20},
         "16e"},
        {"the last bar keeps the room of a next beat",
         35,
         Grid::Unit16th,
         nullptr,
         24,
         711.0,
         {20, 48, 76, 104, 132},
         {4, 20},
         "16e"},
        {"triplet columns",
         1,
         Grid::UnitTriplet,
         nullptr,
         36,
         711.0,
         {20, 20 + third, 20 + 2 * third},
         {6, 30},
         "24e"},
        {"sextuplet columns",
         1,
         Grid::UnitSextuplet,
         nullptr,
         36,
         711.0,
         {20, 20 + third, 20 + 2 * third},
         {6, 30},
         "24e"},
        {"6/8 slash cells",
         1,
         Grid::Unit16th,
         sixEight,
         18,
         543.0,
         {20, 48, 76, 104, 132, 188},
         {4, 16},
         "0+120/ 120+120/ 240+120r 6e"},
        {"the 32nd grid after an odd gap",
         1,
         Grid::Unit32nd,
         oddGap,
         48,
         711.0,
         {20, 34, 48},
         {8, 40},
         "0+120:3 4e 240+60/ 22e"},
        {"the 32nd grid after a gap shorter than a cell",
         1,
         Grid::Unit32nd,
         shortGap,
         48,
         711.0,
         {20, 34, 48},
         {8, 40},
         "0+60/ 60+30:32 90+150:M 24e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        if (c.song) {
            // Changes to the song go through setUp so they stay out of the undo history.
            setUp([&] { c.song(*this); });
        }
        const Grid& g = show(c.bar, c.unit);
        EXPECT_EQ(g.maxCellsNum(), c.columns);
        EXPECT_DOUBLE_EQ(g.frame().width(), c.width);
        ASSERT_GE(g.cellsArray().size(), c.firstXs.size());
        for (std::size_t i = 0; i < c.firstXs.size(); ++i) {
            EXPECT_NEAR(g.cellsArray()[i]->frame().x(), c.firstXs[i], 1e-9) << "cell " << i;
        }
        EXPECT_EQ(barlineColumns(g), c.barlines);
        EXPECT_EQ(describe(g, bar(c.bar)), c.thisBar);
        // Every cell of the bar stands at the column of its tick.
        const double pitch = g.cellWidth() + g.spaceWidth();
        for (const auto& cell : g.cellsArray()) {
            if (cell->bar() == bar(c.bar)) {
                // Column of the cell counted from the start of this bar's area. For the 6/8 rest
                // at tick 240 in sixteenths: (244 - 132) / 28 = 4.
                const double column = (cell->frame().x() - g.areaForThisBar().x()) / pitch;
                // Must equal the number of grid cells the tick spans, here 240 / 60 = 4.
                EXPECT_NEAR(column, static_cast<double>(g.numberOfCellsFromLength(cell->x())), 1e-9)
                    << "tick " << cell->x();
            }
        }
    }
    // The sixteenth grid of 4/4 between 4/4 bars: every cell 20 wide, 28 apart, the last at 664.
    renew();
    const Grid& g = show(1, Grid::Unit16th);
    ASSERT_EQ(g.cellsArray().size(), 24u);
    // The 24th cell is at 20 + 23 × 28 = 664.
    EXPECT_DOUBLE_EQ(g.cellsArray().back()->frame().x(), 664.0);
    EXPECT_DOUBLE_EQ(g.cellsArray().back()->frame().width(), 20.0);
    // Cells 0..3 belong to the previous bar's beat and 20..23 to the next bar's, so this bar runs
    // from 4 to 19.
    EXPECT_EQ(g.firstCellThisBar(), g.cellsArray()[4]);
    EXPECT_EQ(g.lastCellThisBar(), g.cellsArray()[19]);
    EXPECT_DOUBLE_EQ(g.areaForThisBar().x(), 132.0);
    EXPECT_DOUBLE_EQ(g.areaForNextBar().x(), 132.0 + 16 * 28.0);
    // 132 - 448 = -316: the previous bar's area begins off to the left, since only its last beat
    // is shown.
    EXPECT_DOUBLE_EQ(g.areaForPreviousBar().x(), 132.0 - 16 * 28.0);
}

TEST_F(MatrixGridTest, LockedCellsByWhatTheGridCannotEdit) {
    struct Case {
        const char* name;
        int unit;
        std::function<void(MatrixGridTest&)> song;
        std::size_t bar;
        std::string cells;
    };
    const std::vector<Case> cases = {
        {"a melody note spans one locked cell", Grid::Unit16th,
         [](MatrixGridTest& t) { t.bar(1)->createNewSingleMeloFromLengthLevel(240, 240, 0); }, 1,
         "4e 240+240:M 8e"},
        {"two melody notes in a row are one locked cell", Grid::Unit16th,
         [](MatrixGridTest& t) {
             t.bar(1)->createNewSingleMeloFromLengthLevel(240, 120, 0);
             t.bar(1)->createNewSingleMeloFromLengthLevel(360, 120, 2);
         },
         1, "4e 240+240:M 8e"},
        {"a 32nd rest and the gap after it", Grid::Unit16th,
         [](MatrixGridTest& t) { t.bar(1)->createNewSingleRestFromLength(0, 30); }, 1, "0+60:32 15e"},
        {"a triplet slash group in the sixteenth grid", Grid::Unit16th,
         [](MatrixGridTest& t) {
             t.bar(1)->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, -1, 2);
         },
         1, "0+240:3 12e"},
        {"the same group in the triplet grid", Grid::UnitTriplet,
         [](MatrixGridTest& t) {
             t.bar(1)->createNewTripletFromLengthUnitsLevelKind(0, {80, 80, 80}, -1, 2);
         },
         1, "0+80/ 80+80/ 160+80/ 18e"},
        {"a sextuplet rest group in the triplet grid", Grid::UnitTriplet,
         [](MatrixGridTest& t) {
             t.bar(1)->createNewSextupletFromLengthUnitsLevelKind(0, std::vector<std::uint64_t>(6, 40), -1,
                                                                  1);
         },
         1, "0+240:6 18e"},
        {"a 180-tick gap in the triplet grid", Grid::UnitTriplet,
         [](MatrixGridTest& t) { t.bar(1)->createNewSingleSlashFromLength(180, 60); }, 1,
         "3e 120+120:32 18e"},
        {"the next bar's beat ends at its beat", Grid::UnitTriplet,
         [](MatrixGridTest& t) {
             t.bar(2)->createNewSingleSlashFromLength(0, 60);
             t.bar(2)->createNewSingleMeloFromLengthLevel(240, 240, 0);
         },
         2, "0+120:16 3e"},
        {"slashes and rests of sixteenths are the sixteenth grid's own", Grid::Unit16th,
         [](MatrixGridTest& t) {
             t.bar(1)->createNewSingleSlashFromLength(0, 180);
             t.bar(1)->createNewSingleRestFromLength(180, 60);
         },
         1, "0+180/ 180+60r 12e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        setUp([&] { c.song(*this); });
        // Always shows bar 1, but describes the bar of the row.
        EXPECT_EQ(describe(show(1, c.unit), bar(c.bar)), c.cells);
    }
}

TEST_F(MatrixGridTest, BeatIconsByMetreAndUnit) {
    struct Case {
        const char* name;
        int unit;
        bool sixEight;
        // The icon of each beat, with the column where the beat starts.
        std::vector<std::pair<int, std::string>> icons;
    };
    const std::vector<Case> cases = {
        {"4/4 in sixteenths",
         Grid::Unit16th,
         false,
         {{0, "Slash4"}, {4, "Slash4"}, {8, "Slash4"}, {12, "Slash4"}, {16, "Slash4"}, {20, "Slash4"}}},
        {"4/4 in thirty-seconds",
         Grid::Unit32nd,
         false,
         {{0, "Slash4"}, {8, "Slash4"}, {16, "Slash4"}, {24, "Slash4"}, {32, "Slash4"}, {40, "Slash4"}}},
        {"4/4 in sextuplets",
         Grid::UnitSextuplet,
         false,
         {{0, "SlashSextuple4"},
          {6, "SlashSextuple4"},
          {12, "SlashSextuple4"},
          {18, "SlashSextuple4"},
          {24, "SlashSextuple4"},
          {30, "SlashSextuple4"}}},
        {"6/8 after a 4/4 bar in sixteenths: one eighth icon per eighth beat",
         Grid::Unit16th,
         true,
         {{0, "Slash4"},
          {4, "Slash8"},
          {6, "Slash8"},
          {8, "Slash8"},
          {10, "Slash8"},
          {12, "Slash8"},
          {14, "Slash8"},
          {16, "Slash8"}}},
        {"6/8 after a 4/4 bar in triplets",
         Grid::UnitTriplet,
         true,
         {{0, "SlashTriple4"},
          {6, "SlashTriple8"},
          {9, "SlashTriple8"},
          {12, "SlashTriple8"},
          {15, "SlashTriple8"},
          {18, "SlashTriple8"},
          {21, "SlashTriple8"},
          {24, "SlashTriple8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renew();
        // The metre holds on into the next bar.
        if (c.sixEight) {
            // Bar 1 is set to 6/8. Bar 2, shown as the next beat, keeps that metre, so its beat is
            // an eighth too.
            setUp([&] { bar(1)->setTimeType(TOVSymbolTime6_8); });
        }
        Grid& g = show(1, c.unit);
        platform::RecordingGraphicsContext ctx;
        // Records instead of painting, so the drawn icons can be read back as image calls.
        g.drawRect(g.bounds(), ctx);
        const auto images = ctx.callsOfKind(platform::DrawingCall::Kind::Image);
        // One icon per beat shown. 4/4 gives 1 + 4 + 1 = 6. The 6/8 rows give the previous
        // quarter, six eighths and the next eighth, 8 in all.
        ASSERT_EQ(images.size(), c.icons.size());
        // The plain grids centre an icon on the first cell of its beat, the tuplet grids start it there.
        const bool plain = c.unit == Grid::Unit16th || c.unit == Grid::Unit32nd;
        const double pitch = g.cellWidth() + g.spaceWidth();
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto& [column, name] = c.icons[i];
            EXPECT_EQ(QFileInfo(images[i].imagePath).completeBaseName().toStdString(), name) << "icon " << i;
            // With pitch 28, the icon for column 4 in sixteenths is at 10 + 112 = 122. The 40-wide
            // icon spans 122..162, centred on the cell at 132..152.
            EXPECT_NEAR(images[i].rect.x(), (plain ? 10.0 : 20.0) + column * pitch, 1e-9) << "icon " << i;
            EXPECT_NEAR(images[i].rect.width(), 40.0, 1e-9);
            EXPECT_NEAR(images[i].rect.height(), 40.0, 1e-9);
            EXPECT_DOUBLE_EQ(images[i].rect.y(), 0.0);
        }
    }
}

TEST_F(MatrixGridTest, CellLooksAndHitTests) {
    TOVMatrixCell cell(platform::Rect(20, 40, 20, 20));
    // The frame and the outline path both follow setFrame.
    cell.setFrame(platform::Rect(48, 40, 20, 20));
    EXPECT_EQ(cell.path().bounds(), platform::Rect(48, 40, 20, 20));
    EXPECT_TRUE(cell.hitTestInFrame({48, 40}));
    // The right and bottom edges are inside, but half a pixel beyond them is not.
    EXPECT_TRUE(cell.hitTestInFrame({68, 60}));
    EXPECT_FALSE(cell.hitTestInFrame({68.5, 50}));
    cell.setHover(true);
    cell.setDragging(true);
    // Hover and dragging exclude each other: setting one clears the other.
    EXPECT_FALSE(cell.hover());
    cell.setHover(true);
    EXPECT_FALSE(cell.dragging());

    // The outline moves with the cell; the hover outline is drawn in the hover colour.
    platform::RecordingGraphicsContext hovered;
    cell.drawWithFrame(hovered);
    const auto frames = hovered.callsOfKind(platform::DrawingCall::Kind::FrameRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, platform::Rect(48, 40, 20, 20));
    // The hover frame is drawn in the hover colour.
    EXPECT_EQ(frames[0].color, TOVUtils::matrixCellHoverColor());
    const auto outlines = hovered.callsOfKind(platform::DrawingCall::Kind::StrokePath);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0].path.bounds(), platform::Rect(48, 40, 20, 20));

    // A locked triplet cell four columns wide: "3" in the middle, the bracket 3 inside either edge with
    // its legs down.
    TOVMatrixCell locked(platform::Rect(20, 40, 4 * 20 + 3 * 8, 20));
    locked.setLockState(TOVMatrixCell::LockTriplet);
    platform::RecordingGraphicsContext ctx;
    locked.drawWithFrame(ctx);
    const auto texts = ctx.callsOfKind(platform::DrawingCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("3"));
    ASSERT_TRUE(texts[0].font.has_value());
    EXPECT_EQ(texts[0].font->familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(texts[0].font->pointSize(), 10.0);
    EXPECT_EQ(texts[0].point, (platform::Point{69, 44}));
    const auto strokes = ctx.callsOfKind(platform::DrawingCall::Kind::StrokePath);
    ASSERT_EQ(strokes.size(), 2u);
    // The bracket starts 3 in from either edge (x 23, width 104 - 6 = 98) and runs from y 48 down
    // to the cell's bottom at 60.
    EXPECT_EQ(strokes[1].path.bounds(), platform::Rect(23, 48, 98, 12));
    EXPECT_DOUBLE_EQ(strokes[1].lineWidth, 0.5);
    EXPECT_EQ(ctx.callsOfKind(platform::DrawingCall::Kind::FillPath).front().color, platform::Color::gray());
}

TEST_F(MatrixGridTest, StaffPreviewFollowsTheGrid) {
    // The last bar: its start and its end, where the grid keeps the room of a next beat empty.
    const auto barlines = [](const TOVMatrixBarView& staff) {
        std::set<long> xs;
        for (const auto& element : staff.linesPath().elements()) {
            // Skips the line starts at the left edge, keeping only barlines drawn further in.
            if (element.type == platform::PathElementType::MoveTo && element.points[0].x > 1.0) {
                xs.insert(std::lround(element.points[0].x));
            }
        }
        return xs;
    };
    show(editor().bars.size() - 1, Grid::Unit16th);
    // For the last bar, the staff has barlines where its area starts and ends, and none in the
    // empty room after it.
    EXPECT_EQ(barlines(*controller().barView()),
              (std::set<long>{std::lround(grid().areaForThisBar().x()),
                              std::lround(grid().areaForThisBar().maxX())}));
    show(1, Grid::Unit16th);
    EXPECT_EQ(barlines(*controller().barView()), (std::set<long>{std::lround(grid().areaForThisBar().x()),
                                                                 std::lround(grid().areaForNextBar().x())}));

    // A slash tied into the next bar: the tie runs across the barline.
    renew();
    setUp([&] {
        Note* last = bar(1)->createNewSingleSlashFromLength(720, 240);
        bar(2)->createNewSingleSlashFromLength(0, 240);
        // Ties the slash on bar 1's last beat to the slash that opens bar 2.
        last->firstUnit()->toneArray().front()->createNewTie();
    });
    show(1, Grid::Unit16th);
    TOVMatrixBarView& staff = *controller().barView();
    // Two note views: the tied slash and bar 2's first slash, shown in the next-bar beat.
    ASSERT_EQ(staff.noteViewArray().size(), 2u);
    const TOVNoteView& tied = *staff.noteViewArray().front();
    const auto& tone = tied.unitCellArray().front()->toneCellArray().front();
    ASSERT_NE(tone->tieView(), nullptr);
    const platform::Rect tie =
        tone->tieView()->superview()->convertRectToView(tone->tieView()->frame(), &staff);
    EXPECT_LT(tie.minX(), grid().areaForNextBar().x());
    EXPECT_GT(tie.maxX(), grid().areaForNextBar().x());

    // Widening the staff rebuilds its lines and its note views.
    const auto before = staff.noteViewArray().front();
    staff.setFrameSize({900, staff.frame().height()});
    // A new frame size replaces the note views rather than moving them.
    EXPECT_NE(staff.noteViewArray().front(), before);
    // The replaced view is taken out of the view tree.
    EXPECT_EQ(before->superview(), nullptr);
    // The lines end one pixel inside the new 900 width.
    EXPECT_DOUBLE_EQ(staff.linesPath().bounds().maxX(), 899.0);
}

} // namespace
} // namespace inputtest
