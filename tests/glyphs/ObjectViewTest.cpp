/*
 * Checks the behaviour shared by object views: what a clone keeps and drops, glyph files read into
 * outlines, drawing per selection state, knocked-out drawing, delegates taken from owners, hit
 * testing during a bar range mode, frame growth around children, and origins in the editor. Views
 * come from ViewFixture, whose controller records each request it gets as a string in its log.
 * Drawing goes into a RecordingGraphicsContext, and the tests compare the kind, colour, path and
 * text of the recorded calls. The knockout test swaps the standard user defaults and puts the
 * previous ones back when it ends.
 */
#include "FakeLayout.h"
#include "GlyphTestFiles.h"
#include "ViewFixture.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVRotatable4View.h"
#include "glyphs/TOVSelectableView.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/RecordingGraphicsContext.h"

#include <gtest/gtest.h>

#include <typeinfo>

using glyphtest::FakeBarView;
using glyphtest::FakeEditorView;
using glyphtest::FakeObjectController;
using glyphtest::ViewFixture;
using platform::DrawingCall;
using platform::Point;
using platform::Rect;

namespace {

// An outline for a w × h rectangle at the view's local origin, used as a view's bezier path.
platform::BezierPath box(double w, double h) {
    return platform::BezierPath::withRect(Rect(0, 0, w, h));
}

// Collects the handle type of each handle cell in array order, so the cells of a copy can be
// compared with the original's, order included.
std::vector<int> cellTypes(TOVResizableView& view) {
    std::vector<int> types;
    for (const auto& cell : view.handleCellArray()) {
        types.push_back(cell->handleType());
    }
    return types;
}

TEST(ObjectView, ACopyIsOfTheSameClassWithItsOwnOutlineAndCellsAndNoLinks) {
    ViewFixture f;
    auto original = f.add<TOVRotatable4View>(TOVToolWave, Rect(10, 10, 40, 10));
    original->setBezierPath(box(40, 10));
    original->setDefaultViewSize({40, 10});
    // Selecting the original through the controller gives it a delegate, as the next assertion
    // checks. The copy's null delegate then shows that the link is not carried over.
    f.controller.objectViewShouldBeSelectedAndClearOthers(original.get(), true);
    ASSERT_NE(original->delegate(), nullptr);

    auto copy = original->clone();
    const auto& copied = *copy;
    // The copy is bound to a reference, so typeid here names its dynamic class and not the pointer
    // type.
    ASSERT_EQ(typeid(copied), typeid(TOVRotatable4View));
    auto* rotatable = static_cast<TOVRotatable4View*>(copy.get());
    EXPECT_EQ(copy->frame(), original->frame());
    // The original is selected but the copy starts in state 0.
    EXPECT_EQ(copy->state(), 0);
    EXPECT_EQ(copy->symbol(), nullptr);
    EXPECT_EQ(copy->delegate(), nullptr);
    EXPECT_EQ(copy->barViewBelongTo(), nullptr);
    EXPECT_EQ(copy->editorViewBelongTo(), nullptr);
    EXPECT_EQ(copy->defaultViewSize(), (platform::Size{40, 10}));
    EXPECT_EQ(cellTypes(*rotatable), (std::vector<int>{4, 8, 6, 7}));
    // The cells have the same types but are separate objects.
    EXPECT_NE(rotatable->handleCellArray()[0], original->handleCellArray()[0]);
    // The outline is the copy's own.
    ASSERT_TRUE(copy->bezierPath());
    EXPECT_EQ(*copy->bezierPath(), *original->bezierPath());
    // Moving the copy's outline by (5, 5) leaves the original's bounds at (0, 0, 40, 10), so the
    // two views do not share one path.
    copy->bezierPath()->translate(5, 5);
    EXPECT_EQ(original->bezierPath()->bounds(), Rect(0, 0, 40, 10));
}

TEST(ObjectView, ABarlineCopyTakesItsOwnSetUpWhileThePrototypeDoesNot) {
    TempDir folder;
    folder.write("single.svg", "<svg/>"); // no outline: a prototype of size zero
    auto prototype =
        TOVObjectView::makeWithFrameSVGFile<TOVBarLineView>(Rect(), (folder.path() / "single.svg").string());
    // With an empty SVG the prototype has a zero frame and a zero default size, and it registers
    // no drag types.
    EXPECT_EQ(prototype->frame().size, (platform::Size{0, 0}));
    EXPECT_EQ(prototype->defaultViewSize(), (platform::Size{0, 0}));
    EXPECT_TRUE(prototype->registeredDraggedTypes().empty());
    auto copy = prototype->clone();
    const auto& copied = *copy;
    ASSERT_EQ(typeid(copied), typeid(TOVBarLineView));
    // The clone sets itself up: it is 20 wide and accepts the barline palette's drag type, even
    // though its prototype was empty.
    EXPECT_EQ(copy->frame().width(), 20.0);
    EXPECT_EQ(copy->registeredDraggedTypes(),
              (std::vector<std::string>{"TOVSymbolPaletteForBarlineViewData"}));
}

TEST(ObjectView, AGlyphFileIsReadAtTheSymbolScaleAndAnEmptyOneDrawsNothing) {
    TempDir folder;
    folder.write("glyph.svg", glyphtest::rectangleGlyph(10, 20));
    folder.write("empty.svg", "<svg><g/></svg>");
    auto view = TOVObjectView::makeWithFrameSVGFile<TOVObjectView>(Rect(3, 4, 99, 99),
                                                                   (folder.path() / "glyph.svg").string());
    // The 99 × 99 size passed in is replaced by the glyph's own size at the symbol scale, here one
    // staff space wide and 11.8 high. The origin (3, 4) is kept.
    EXPECT_NEAR(view->frame().width(), TOVStaffSpace, 1e-9);
    EXPECT_NEAR(view->frame().height(), 11.8, 1e-9);
    EXPECT_EQ(view->frame().origin, (Point{3, 4}));
    // Loading a glyph also makes its size the default view size.
    EXPECT_EQ(view->defaultViewSize(), view->frame().size);

    auto empty =
        TOVObjectView::makeWithFrameSVGFile<TOVObjectView>(Rect(), (folder.path() / "empty.svg").string());
    EXPECT_EQ(empty->frame().size, (platform::Size{0, 0}));
    platform::RecordingGraphicsContext ctx;
    empty->drawRect(empty->bounds(), ctx);
    // An empty glyph may skip the fill or fill an empty path. Either way, nothing is painted.
    EXPECT_TRUE(ctx.callsOfKind(DrawingCall::Kind::FillPath).empty() ||
                ctx.callsOfKind(DrawingCall::Kind::FillPath)[0].path.isEmpty());
}

TEST(ObjectView, EachStateDrawsInItsColourAndMovableViewsFrameTheSelection) {
    struct Case {
        int state;
        bool movable;
        std::optional<platform::Color> fill;
        bool framed;
    };
    // Selected (1) and target (2) views are framed only when they are movable. A plain view in
    // state 1 gets the colour but no frame, and state 3 draws nothing.
    const Case cases[] = {
        {0, true, TOVUtils::objectNormalColor(), false},
        {1, true, TOVUtils::objectSelectedColor(), true},
        {2, true, TOVUtils::objectTargetColor(), true},
        {1, false, TOVUtils::objectSelectedColor(), false},
        {3, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.movable ? " movable" : " base"));
        // The base class and the movable subclass are drawn with the same outline, so any
        // difference in the recorded calls comes from the class.
        std::shared_ptr<TOVObjectView> view = c.movable ? std::make_shared<TOVMovableView>(Rect(0, 0, 10, 10))
                                                        : std::make_shared<TOVObjectView>(Rect(0, 0, 10, 10));
        view->setBezierPath(box(10, 10));
        view->setState(c.state);
        platform::RecordingGraphicsContext ctx;
        view->drawRect(view->bounds(), ctx);
        const auto fills = ctx.callsOfKind(DrawingCall::Kind::FillPath);
        // Exactly one outline fill when the state has a colour, and none when it does not.
        ASSERT_EQ(fills.size(), c.fill ? 1u : 0u);
        if (c.fill) {
            EXPECT_EQ(fills[0].color, *c.fill);
        }
        // A framed view marks the four corners of its frame (two arms each) in its colour, and its symbol
        // is drawn last, over the marks.
        std::size_t marks = 0;
        for (const auto& call : ctx.callsOfKind(DrawingCall::Kind::FillRect)) {
            // Only rectangle fills in the state's colour count as corner marks: four corners with
            // two arms each gives 8.
            marks += c.fill && call.color == *c.fill ? 1 : 0;
        }
        EXPECT_EQ(marks, c.framed ? 8u : 0u);
        EXPECT_TRUE(ctx.callsOfKind(DrawingCall::Kind::FrameRect).empty());
        if (c.fill) {
            EXPECT_EQ(ctx.calls().back().kind, DrawingCall::Kind::FillPath);
        }
    }
}

// A view drawn over what it could not be kept clear of is first cut out of it: its outline filled, and a thin
// rim stroked round it, in the paper's colour (the chosen page colour on screen, white on paper), then its
// ink over that. Drawn through the view tree as a page draws it, so that a text host's text comes after.
TEST(ObjectView, AKnockedOutViewIsCutOutInThePapersColourBeforeItsInk) {
    // replaceStandard hands back the store it replaces. It is restored at the end so that later
    // tests see the usual defaults.
    auto previous = platform::UserDefaults::replaceStandard(
        std::make_unique<platform::UserDefaults>(std::make_unique<platform::MemoryDefaultsStore>()));
    const platform::Color cream = platform::Color::fromRGB(1, 1, 0.8);
    // The page colour is stored as archived colour data under "pageBackgroundColor". Screen
    // contexts read it from there.
    platform::UserDefaults::standard().setData("pageBackgroundColor",
                                               platform::KeyedArchiver::archivedDataWithRootColor(cream));
    // An outline that does not fill its frame: the cut-out follows the outline, not the frame.
    auto glyph = [](int state) {
        auto view = std::make_shared<TOVMovableView>(Rect(0, 0, 12, 10));
        // The oval's bounds (2, 3, 6, 4) lie inside the 12 × 10 frame, so a cut-out that followed
        // the frame would show in the rim's bounds.
        view->setBezierPath(platform::BezierPath::withOvalInRect(Rect(2, 3, 6, 4)));
        view->setState(state);
        return std::shared_ptr<TOVObjectView>(view);
    };
    auto mark = [] {
        auto view = std::make_shared<TOVMarkView>(QStringLiteral("B"));
        view->setFrame(Rect(0, 0, 20, 16));
        return std::shared_ptr<TOVObjectView>(view);
    };
    struct Case {
        const char* name;
        std::shared_ptr<TOVObjectView> view;
        bool knockout;
        bool screen;
        // The first call of the view's own ink.
        DrawingCall::Kind inkKind;
        Rect cutOut;
        // The cut-out's area is filled in the paper's colour too: where the outline is not the ink, which
        // fills a glyph's outline itself right after its rim.
        bool areaFilled = false;
    };
    // A selected glyph's ink starts with its corner marks (rectangle fills) before its outline
    // fill. A mark that is not knocked out starts with its text.
    const Case cases[] = {
        {"a glyph on screen", glyph(0), true, true, DrawingCall::Kind::FillPath, Rect(2, 3, 6, 4)},
        {"a glyph on paper", glyph(0), true, false, DrawingCall::Kind::FillPath, Rect(2, 3, 6, 4)},
        {"a selected glyph", glyph(1), true, true, DrawingCall::Kind::FillRect, Rect(2, 3, 6, 4)},
        {"a boxed mark: its box", mark(), true, false, DrawingCall::Kind::StrokePath, Rect(0, 0, 20, 16),
         true},
        {"a glyph not knocked out", glyph(0), false, true, DrawingCall::Kind::FillPath, Rect()},
        {"a mark not knocked out", mark(), false, true, DrawingCall::Kind::Text, Rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.view->setKnockout(c.knockout);
        // The constructor's flag picks a screen context or a paper one. That choice decides
        // whether the paper colour is cream or white.
        platform::RecordingGraphicsContext ctx(c.screen);
        c.view->drawTree(c.view->bounds(), ctx);
        const platform::Color paper = c.screen ? cream : platform::Color::white();
        const auto& calls = ctx.calls();
        // Counts only path fills and strokes in the paper colour. The view's own rectangle fills
        // and text never count.
        auto isPaper = [&](const DrawingCall& call) {
            return (call.kind == DrawingCall::Kind::FillPath || call.kind == DrawingCall::Kind::StrokePath) &&
                   call.color == paper;
        };
        if (!c.knockout) {
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isPaper), 0);
            continue;
        }
        std::size_t first = 0;
        // drawTree may clip before the view draws, so those clip calls are skipped to find the
        // first call of the cut-out.
        while (first < calls.size() && (calls[first].kind == DrawingCall::Kind::ClipToRect)) {
            ++first;
        }
        // The cut-out plus the first ink call need at least two calls, or three when the area is
        // filled as well.
        ASSERT_GE(calls.size(), first + (c.areaFilled ? 3 : 2));
        if (c.areaFilled) {
            const DrawingCall& fill = calls[first++];
            EXPECT_EQ(fill.kind, DrawingCall::Kind::FillPath);
            EXPECT_EQ(fill.color, paper);
            EXPECT_TRUE(fill.text.isEmpty()) << "the cut-out is no text of the page";
            EXPECT_EQ(fill.path.bounds(), c.cutOut);
        }
        const DrawingCall& rim = calls[first];
        EXPECT_EQ(rim.kind, DrawingCall::Kind::StrokePath);
        EXPECT_EQ(rim.color, paper);
        EXPECT_EQ(rim.path.bounds(), c.cutOut);
        // A stroke is centred on its path, so a width of twice kKnockoutRim clears kKnockoutRim
        // beyond the outline on each side.
        EXPECT_NEAR(rim.lineWidth, 2 * TOVObjectView::kKnockoutRim, 1e-9);
        EXPECT_EQ(rim.path.lineJoinStyle(), platform::LineJoin::Round);
        // Then the view's ink, none of it in the paper's colour.
        EXPECT_EQ(calls[first + 1].kind, c.inkKind);
        // After the rim, nothing else is drawn in the paper colour.
        EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(first) + 1, calls.end(), isPaper),
                  0);
    }
    platform::UserDefaults::replaceStandard(std::move(previous));
}

TEST(ObjectView, OwnersBringTheirDelegateAndAViewWithoutOneAsksNothing) {
    ViewFixture f;
    auto view = std::make_shared<TOVSelectableView>(Rect(0, 0, 10, 10));
    // With no owner there is no delegate, so these requests reach the controller nowhere and the
    // log stays empty.
    view->makeSelfOnlySelectedOn();
    view->makeSelfSelectedAndClearOthers(false);
    view->makeSelfTargetOn();
    view->makeSelfTargetOff();
    EXPECT_TRUE(f.controller.log.empty());

    // Taking a bar view as owner adopts the fixture's controller as the delegate.
    view->setBarViewBelongTo(f.barView.get());
    EXPECT_EQ(view->delegate(), &f.controller);
    view->setDelegate(nullptr);
    // Setting the same owner again does not adopt a delegate again, so the delegate cleared just
    // before stays null.
    view->setBarViewBelongTo(f.barView.get()); // the same owner again changes nothing
    EXPECT_EQ(view->delegate(), nullptr);
    view->setBarViewBelongTo(nullptr);
    // Clearing the owner and setting it again counts as a change, so the delegate comes back and
    // the target requests reach the log.
    view->setBarViewBelongTo(f.barView.get());
    view->makeSelfTargetOn();
    view->makeSelfTargetOff();
    EXPECT_EQ(f.controller.log, (std::vector<std::string>{"target", "target off"}));
    view->setBarViewBelongTo(nullptr);
    EXPECT_EQ(view->delegate(), nullptr);

    // The owner is held weakly.
    view->setEditorViewBelongTo(f.editor.get());
    auto lonelyBar = std::make_shared<FakeBarView>(Rect(), f.editor.get());
    view->setBarViewBelongTo(lonelyBar.get());
    // Once the only strong reference to the bar view is gone, the view reports no bar owner. Its
    // editor owner is kept.
    lonelyBar.reset();
    EXPECT_EQ(view->barViewBelongTo(), nullptr);
    EXPECT_EQ(view->editorViewBelongTo(), f.editor.get());
}

TEST(ObjectView, ClicksPassThroughObjectViewsWhileABarRangeModeIsActive) {
    ViewFixture f;
    auto view = f.add<TOVSelectableView>(TOVSymbolClefG, Rect(10, 10, 20, 20));
    // The bar view sits at (50, 40) in the editor, so the view spans (60, 50) to (80, 70) and (70,
    // 60) is its centre. In mode 1 the hit test still returns null there.
    f.controller.editBarMode = 1;
    f.press({70, 60});
    f.release({70, 60});
    EXPECT_TRUE(f.controller.log.empty());
    EXPECT_EQ(view->hitTest({70, 60}), nullptr);
    f.controller.editBarMode = 0;
    f.press({70, 60});
    f.release({70, 60});
    // Back in mode 0, the same click selects the view alone.
    EXPECT_EQ(f.controller.log, (std::vector<std::string>{"select only"}));
}

TEST(ObjectView, GrowingAroundAChildKeepsTheChildAndTheGlyphInPlace) {
    auto editor = std::make_shared<FakeEditorView>(Rect(0, 0, 200, 200));
    auto view = std::make_shared<TOVObjectView>(Rect(50, 50, 30, 20));
    editor->addSubview(view);
    view->setBezierPath(box(30, 20));
    auto inside = std::make_shared<platform::View>(Rect(2, 2, 10, 10));
    view->addSubviewWithAdjustPosition(inside);
    // A child already inside the frame causes no growth, and the call returns false.
    EXPECT_FALSE(view->adjustFrameWithChildView(*inside));
    EXPECT_EQ(view->frame(), Rect(50, 50, 30, 20));

    auto left = std::make_shared<platform::View>(Rect(-5, 4, 10, 30));
    view->addSubviewWithAdjustPosition(left);
    const Point insideOnPage = inside->convertPointToView({0, 0}, editor.get());
    const Point leftOnPage = left->convertPointToView({0, 0}, editor.get());
    EXPECT_TRUE(view->adjustFrameWithChildView(*left));
    // The child at x −5 and 30 high moves the left edge to 50 − 5 = 45. The width becomes 30 + 5 =
    // 35 and the height max(20, 4 + 30) = 34.
    EXPECT_EQ(view->frame(), Rect(45, 50, 35, 34));
    // Growing to the left moves the view's origin, but both children stay where they were on the
    // page.
    EXPECT_EQ(inside->convertPointToView({0, 0}, editor.get()), insideOnPage);
    EXPECT_EQ(left->convertPointToView({0, 0}, editor.get()), leftOnPage);
    // The outline moves 5 to the right inside the grown view, so the glyph also stays in place on
    // the page.
    EXPECT_EQ(view->bezierPath()->bounds(), Rect(5, 0, 30, 20));
}

TEST(ObjectView, TheOriginIsGivenInTheEditorForAViewInsideItsBarView) {
    ViewFixture f;
    auto view = std::make_shared<TOVObjectView>(Rect(3, 4, 5, 5));
    f.barView->addSubview(view);
    view->setBarViewBelongTo(f.barView.get());
    // While the view lies in the bar view at (50, 40), its origin (3, 4) is given as (53, 44) in
    // the editor.
    EXPECT_EQ(view->originFromEditorView(), (Point{53, 44}));
    f.editor->addSubview(view);
    // Once the editor is the view's superview, its frame origin is returned unchanged, even though
    // the bar owner is still set.
    EXPECT_EQ(view->originFromEditorView(), (Point{3, 4}));
}

} // namespace
