/*
 * Tests the editor's bar aids: note grid cells, note drop areas and the note preview. Each test
 * builds a cell on a frame, sets its state, draws it into a RecordingGraphicsContext and checks
 * the recorded calls, or asks it for hit tests. The preview tests load a head outline from an SVG
 * file that SetUp writes into a temporary folder, then move it by level and check its frame, head
 * bounds and ledger lines.
 */
#include "layout/TOVEditorBarView.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteDropAreaCell.h"
#include "notation/TOVNoteGridCell.h"
#include "notation/TOVNotePreview.h"
#include "platform/graphics/RecordingGraphicsContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::DrawingCall;
using platform::Point;
using platform::Rect;

namespace {

// A stroked straight line from one point to the other.
void expectLine(const DrawingCall& call, Point from, Point to) {
    // ASSERT_EQ here returns only from this helper, so the calling test goes on after a wrong
    // element count.
    const auto& elements = call.path.elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].type, platform::PathElementType::MoveTo);
    EXPECT_EQ(elements[1].type, platform::PathElementType::LineTo);
    // Points such as 28.2 and 13.2 come out of floating arithmetic, so they are compared within
    // 1e-9 rather than exactly.
    EXPECT_NEAR(elements[0].endPoint().x, from.x, 1e-9);
    EXPECT_NEAR(elements[0].endPoint().y, from.y, 1e-9);
    EXPECT_NEAR(elements[1].endPoint().x, to.x, 1e-9);
    EXPECT_NEAR(elements[1].endPoint().y, to.y, 1e-9);
}

TEST(NoteGridCell, EdgesAreInsideSoNeighboursShareThem) {
    // The first frame spans x 10..15 and the second x 15..20, both y 20..60; all four edges count
    // as inside, so (15, 40) and (15, 60) hit both cells, and points 0.01 outside any edge hit
    // neither.
    TOVNoteGridCell first(Rect(10, 20, 5, 40));
    TOVNoteGridCell second(Rect(15, 20, 5, 40));
    const struct {
        Point p;
        bool first;
        bool second;
    } cases[] = {
        {{10, 20}, true, false},     {{15, 40}, true, true},      {{15, 60}, true, true},
        {{20, 60}, false, true},     {{9.99, 30}, false, false},  {{20.01, 30}, false, false},
        {{12, 19.99}, false, false}, {{12, 60.01}, false, false},
    };
    for (const auto& c : cases) {
        // Labels each failure with the point being tested.
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(first.hitTestInFrame(c.p), c.first);
        EXPECT_EQ(second.hitTestInFrame(c.p), c.second);
    }
}

TEST(NoteGridCell, ActiveCellsDrawTheirWholeColumnAndInactiveOnesAMarkAboveTheStaff) {
    // A bar 80 high: its top staff line at (80 - 23.6) / 2 = 28.2.
    auto bar = std::make_shared<TOVEditorBarView>(Rect(0, 0, 200, 80));
    // The column runs along the frame's left edge x 42, from y 5 down to 5 + 70 = 75, not along
    // its middle.
    TOVNoteGridCell cell(Rect(42, 5, 3.75, 70));
    cell.setBarView(bar.get());
    // The drawn lines stay at the frame's x 42 even with x set to 60.
    cell.setX(60);
    // The mark runs up from the staff top by this height: 28.2 to 28.2 - 15 = 13.2.
    cell.setGridHeight(15.0);

    platform::RecordingGraphicsContext ctx;
    // The context keeps the calls of both draws, so calls()[0] is the inactive mark and calls()[1]
    // is the active column; the 1 x 1 rect passed in does not stop either line from being drawn.
    cell.drawWithFrameInView(Rect(0, 0, 1, 1), ctx);
    cell.setActive(true);
    cell.drawWithFrameInView(Rect(0, 0, 1, 1), ctx);
    ASSERT_EQ(ctx.calls().size(), 2u);
    const auto& mark = ctx.calls()[0];
    EXPECT_EQ(mark.kind, DrawingCall::Kind::StrokePath);
    EXPECT_EQ(mark.color, TOVUtils::noteGridNormalColor());
    EXPECT_EQ(mark.lineWidth, 1.0);
    expectLine(mark, {42, 28.2}, {42, 28.2 - 15.0});
    const auto& column = ctx.calls()[1];
    EXPECT_EQ(column.kind, DrawingCall::Kind::StrokePath);
    EXPECT_EQ(column.color, TOVUtils::noteGridTargetColor());
    EXPECT_EQ(column.lineWidth, 1.0);
    expectLine(column, {42, 5}, {42, 75});

    // A mark whose height was never set has no length.
    TOVNoteGridCell fresh(Rect(7, 0, 3.75, 80));
    fresh.setBarView(bar.get());
    // A fresh cell starts with height 0, inactive, and x 0.
    EXPECT_EQ(fresh.gridHeight(), 0.0);
    EXPECT_FALSE(fresh.active());
    EXPECT_EQ(fresh.x(), 0u);
    ctx.clear();
    fresh.drawWithFrameInView(Rect(), ctx);
    ASSERT_EQ(ctx.calls().size(), 1u);
    // With height 0 the mark starts and ends at the staff top, 28.2.
    expectLine(ctx.calls()[0], {7, 28.2}, {7, 28.2});

    // The bar view is held weakly.
    bar.reset();
    // Resetting the only shared_ptr empties barView(), so the cell does not keep the bar alive.
    EXPECT_EQ(cell.barView(), nullptr);
}

TEST(NoteDropAreaCell, AnyHeightWithinTheStretchHits) {
    // The area spans x 30..80; only x decides a hit, so y -500 and 500 still hit, and both edges
    // are inside.
    TOVNoteDropAreaCell area(Rect(30, 10, 50, 60));
    const struct {
        Point p;
        bool hit;
    } cases[] = {{{30, 40}, true},    {{80, 40}, true},    {{55, -500}, true}, {{55, 500}, true},
                 {{29.9, 40}, false}, {{80.1, 40}, false}, {{0, 0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(area.hitTestInFrame(c.p), c.hit);
    }
}

TEST(NoteDropAreaCell, FillsTheRectangleAndFramesItOnlyWhenActive) {
    TOVNoteDropAreaCell area(Rect(30, 10, 50, 60));
    // Neither x nor length changes what is drawn; the fill follows the rect passed in.
    area.setX(240);
    area.setLength(480);
    // This differs from the frame (30, 10, 50, 60), so the checks show the passed rect is used,
    // not the frame.
    const Rect drawn(31, 12, 48, 40);
    platform::RecordingGraphicsContext ctx;
    area.drawWithFrameInView(drawn, ctx);
    ASSERT_EQ(ctx.calls().size(), 1u);
    EXPECT_EQ(ctx.calls()[0].kind, DrawingCall::Kind::FillRect);
    EXPECT_EQ(ctx.calls()[0].rect, drawn);
    EXPECT_EQ(ctx.calls()[0].color, TOVUtils::noteDropAreaFillColor());

    ctx.clear();
    // Being active adds a FrameRect after the fill, on the same rect.
    area.setActive(true);
    area.drawWithFrameInView(drawn, ctx);
    ASSERT_EQ(ctx.calls().size(), 2u);
    EXPECT_EQ(ctx.calls()[0].kind, DrawingCall::Kind::FillRect);
    EXPECT_EQ(ctx.calls()[1].kind, DrawingCall::Kind::FrameRect);
    EXPECT_EQ(ctx.calls()[1].rect, drawn);
    EXPECT_EQ(ctx.calls()[1].lineWidth, 1.0);
    EXPECT_EQ(ctx.calls()[1].color, TOVUtils::noteDropAreaFrameColor());
}

// A preview of a 10 x 6 head (file units at the glyph scale).
class NotePreviewTest : public ::testing::Test {
protected:
    // The outline is a 10 x 6 box starting at (3, 4); the preview drops that offset, so the head
    // starts at the origin plus the free point on its left.
    void SetUp() override {
        file_ = folder_
                    .write("head.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path "
                                       "d=\"M3,4L13,4L13,10L3,10Z\"/></svg>")
                    .string();
    }
    // 10 * 0.59 = 5.9 wide and 6 * 0.59 = 3.54 high.
    double headWidth() const { return 10 * 0.59; }
    double headHeight() const { return 6 * 0.59; }

    TempDir folder_;
    std::string file_;
};

TEST_F(NotePreviewTest, TheHeadHasOnePointFreeOnEitherSide) {
    // The empty frame passed in is replaced by one sized to the head: 5.9 + 2 = 7.9 by 3.54.
    const auto preview = TOVNotePreview::withFrameSVGFile(Rect(), file_);
    ASSERT_TRUE(preview->bezierPath());
    EXPECT_EQ(preview->frame(), Rect(0, 0, headWidth() + 2.0, headHeight()));
    EXPECT_EQ(preview->bezierPath()->bounds(), Rect(1.0, 0, headWidth(), headHeight()));
    EXPECT_EQ(preview->offsetX(), 1.0);
    EXPECT_EQ(preview->level(), 0);
    EXPECT_FALSE(preview->bezierPathSupplementalLines());

    // Copies keep the widened frame and the moved head; the template stays as it is.
    auto copy = std::dynamic_pointer_cast<TOVNotePreview>(preview->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->frame(), preview->frame());
    EXPECT_EQ(copy->bezierPath(), preview->bezierPath());
    copy->bezierPath()->translate(5, 5);
    EXPECT_EQ(preview->bezierPath()->bounds().x(), 1.0);

    // No file: no head, and only the free space.
    const auto empty = TOVNotePreview::withFrameSVGFile(Rect(), (folder_.path() / "missing.svg").string());
    EXPECT_FALSE(empty->bezierPath());
    EXPECT_EQ(empty->frame().size, (platform::Size{2.0, 0}));
}

// Levels -5..5 have no ledger lines; each further two levels out add one, so ±6 and ±7 have one
// and ±10 has three. Lines below the staff start at 17.7, and consecutive lines are 5.9 apart;
// above it, odd and even levels start at different heights.
TEST_F(NotePreviewTest, LedgerLinesFollowTheLevel) {
    const struct {
        std::int64_t level;
        std::vector<double> lines;
    } cases[] = {
        {-5, {}},
        {0, {}},
        {5, {}},
        {6, {TOVLevelPitch}},
        {7, {TOVStaffSpace}},
        {8, {TOVLevelPitch, 8.85}},
        {9, {TOVStaffSpace, 11.8}},
        {10, {TOVLevelPitch, 8.85, 14.75}},
        {-6, {17.7}},
        {-7, {17.7}},
        {-8, {17.7, 23.6}},
        {-9, {17.7, 23.6}},
        {-10, {17.7, 23.6, 29.5}},
    };
    const auto preview = TOVNotePreview::withFrameSVGFile(Rect(), file_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Each level starts from the same 40-high frame at (100, 50).
        preview->setFrame(Rect(100, 50, preview->frame().width(), 40));
        preview->setLevel(c.level);
        preview->updateView();
        if (c.lines.empty()) {
            EXPECT_FALSE(preview->bezierPathSupplementalLines());
            continue;
        }
        ASSERT_TRUE(preview->bezierPathSupplementalLines());
        platform::BezierPath expected;
        for (double y : c.lines) {
            // Each expected line is a 0.2-high rect across the whole frame width, in the frame's
            // own coordinates (x 0, not 100).
            expected.appendRect(Rect(0, y, preview->frame().width(), 0.2));
        }
        const auto& actual = preview->bezierPathSupplementalLines()->elements();
        ASSERT_EQ(actual.size(), expected.elements().size());
        // Only each element's first point is compared, within 1e-9.
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].points[0].x, expected.elements()[i].points[0].x, 1e-9);
            EXPECT_NEAR(actual[i].points[0].y, expected.elements()[i].points[0].y, 1e-9);
        }
    }
}

TEST_F(NotePreviewTest, TheHeadSitsAtTheTopAboveTheMiddleLineAndAtTheBottomBelowIt) {
    const auto preview = TOVNotePreview::withFrameSVGFile(Rect(), file_);
    const double width = preview->frame().width();
    // Level 3: the frame reaches from the head's top down to the middle line.
    preview->setFrame(Rect(0, 0, width, 3 * TOVLevelPitch + TOVLevelPitch));
    preview->setLevel(3);
    preview->updateView();
    EXPECT_EQ(preview->bezierPath()->bounds().origin, (Point{1.0, 0}));
    // Level -1: from the middle line down to the head's bottom.
    preview->setFrame(Rect(0, 0, width, 2 * TOVLevelPitch));
    preview->setLevel(-1);
    preview->updateView();
    // At level -1 the head's bottom meets the frame's bottom.
    EXPECT_NEAR(preview->bezierPath()->bounds().y(), 2 * TOVLevelPitch - headHeight(), 1e-9);
    EXPECT_NEAR(preview->bezierPath()->bounds().maxY(), preview->frame().height(), 1e-9);
    // Back to level 0: the head moves up to the top again.
    preview->setFrame(Rect(0, 0, width, TOVStaffSpace));
    preview->setLevel(0);
    preview->updateView();
    EXPECT_EQ(preview->bezierPath()->bounds().origin, (Point{1.0, 0}));
}

TEST_F(NotePreviewTest, LedgerLinesAreBlackUnderTheHeadInThePreviewColour) {
    const auto preview = TOVNotePreview::withFrameSVGFile(Rect(), file_);
    preview->setFrame(Rect(20, 30, preview->frame().width(), 30));
    preview->setLevel(8);
    preview->updateView();
    preview->setState(1); // the preview has no selected look
    platform::RecordingGraphicsContext ctx;
    preview->drawTree(preview->bounds(), ctx);
    const auto fills = ctx.callsOfKind(DrawingCall::Kind::FillPath);
    // Exactly two fills, ledger lines first in black and then the head in the preview colour, so
    // the head is painted over the lines.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].path, *preview->bezierPathSupplementalLines());
    EXPECT_EQ(fills[0].color, platform::Color::black());
    EXPECT_EQ(fills[1].path, *preview->bezierPath());
    EXPECT_EQ(fills[1].color, TOVUtils::notePreviewColor());

    // Without ledger lines only the head is drawn.
    preview->setLevel(2);
    preview->updateView();
    ctx.clear();
    preview->drawTree(preview->bounds(), ctx);
    ASSERT_EQ(ctx.callsOfKind(DrawingCall::Kind::FillPath).size(), 1u);
}

} // namespace
