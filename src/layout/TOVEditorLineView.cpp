/*
 * Shows one line of a song as a row of bar views laid left to right from kFirstBarX over five
 * staff lines, with barline views at the bar edges and, for a line with a lower staff, a brace at
 * its left; the barlines and brace go into the host editor view, placed relative to this view, not
 * under it. A line is built through setLine or recreateAllBarViews, or set with
 * setLineToBuildLater to wait for a later build. rememberLayout records what each build showed, so
 * showsItsLineAsItStandsAtHeight can tell whether the view may be kept as it is. In a double line
 * the upper view leads: recreateAllSubViews and updateAllSubviews on the lower view are passed up,
 * and the upper builds and lines up both staves, while barlines are built only for a line that is
 * not a lower staff. As each barline's delegate the view turns drags into temporary frames of the
 * two bars beside it, commits them when the drag ends, and forwards palette drops, writing dropped
 * barline types into the model.
 */
#include "layout/TOVEditorLineView.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/graphics/BezierPathPool.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <iterator>
#include <optional>

using platform::Point;
using platform::Rect;

TOVEditorLineView::TOVEditorLineView(const Rect& frame, TOVLayoutController* delegate)
    : TOVLayoutView(frame, delegate) {
    // No bar views exist yet, so this builds five staff lines of zero width; createAllBarViews
    // rebuilds them at the line's full width.
    createBezierPath5Lines();
}

TOVEditorLineView::~TOVEditorLineView() {
    // Barlines and the brace sit in the editor view rather than under this view, so they are taken
    // out here explicitly.
    removeAllBarViews();
}

void TOVEditorLineView::setLine(Line* line) {
    // The same pointer does not rebuild, even if the line's bars changed since;
    // recreateAllBarViews is the way to force a build.
    if (line == line_) {
        return;
    }
    line_ = line;
    recreateAllBarViews();
}

// Existing views are left as they are; the raised flag makes showsItsLineAsItStandsAtHeight answer
// false until recreateAllBarViews clears it.
void TOVEditorLineView::setLineToBuildLater(Line* line) {
    line_ = line;
    waitsForRebuild_ = true;
}

// Hands the bar views, barline views and brace to the caller instead of letting them go, and
// leaves this view empty and waiting for a build; the reserve counts one extra slot for the brace.
std::vector<std::shared_ptr<platform::View>> TOVEditorLineView::releaseSubviewsToWait() {
    std::vector<std::shared_ptr<platform::View>> released;
    released.reserve(barViewArray_.size() + barLineViewArray_.size() + 1);
    for (const auto& view : barViewArray_) {
        // Out of the line only: the bar view keeps its object views for the editor view to retire.
        view->TOVLayoutView::removeFromSuperview();
        released.push_back(view);
    }
    barViewArray_.clear();
    for (const auto& view : barLineViewArray_) {
        view->removeFromSuperview();
        released.push_back(view);
    }
    barLineViewArray_.clear();
    if (multiLineBraceView_) {
        multiLineBraceView_->removeFromSuperview();
        released.push_back(multiLineBraceView_);
        multiLineBraceView_ = nullptr;
    }
    // With no remembered layouts the size check in showsItsLineAsItStandsAtHeight fails, as the
    // flag set next already makes it do.
    barLayouts_.clear();
    waitsForRebuild_ = true;
    return released;
}

void TOVEditorLineView::recreateAllBarViews() {
    // Cleared first, so a build that starts here counts as done for
    // showsItsLineAsItStandsAtHeight.
    waitsForRebuild_ = false;
    if (delegate() != nullptr) {
        delegate()->layoutViewWillUpdateSubviews(this);
    }
    {
        // The object views of the bars leave the editor view, which holds those of the whole song: taken
        // out of its list in one pass rather than each found in it.
        std::optional<platform::View::BatchedRemoval> batch;
        // The batch is made only when this view sits inside the editor view, and it lives only
        // until the inner block closes, so it ends before createAllBarViews adds new views.
        if (TOVEditorView* editor = editorView(); editor != nullptr && isDescendantOf(editor)) {
            batch.emplace(*editor);
        }
        removeAllBarViews();
    }
    createAllBarViews();
    if (delegate() != nullptr) {
        delegate()->layoutViewDidlUpdateSubviews(this);
    }
}

// Places each bar at the running x, then one barline before the first bar and one at each bar's
// right edge, then rebuilds the staff lines and records the layout. Example: kFirstBarX with bars
// 100 and 120 wide puts the second bar at kFirstBarX + 100.
void TOVEditorLineView::createAllBarViews() {
    if (line_ != nullptr) {
        double x = kFirstBarX;
        buildingBarViews_ = true;
        // The guard resets buildingBarViews_ when the loop is left early by an exception; the
        // plain reset below covers the normal way out.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{buildingBarViews_};
        for (Bar* bar : line_->barArray()) {
            createNewBarViewXAt(bar, x);
            // Advances by the width the new view actually got, so the next bar starts exactly at
            // its right edge.
            x += barViewArray_.back()->frame().width();
        }
        buildingBarViews_ = false;
        if (!barViewArray_.empty()) {
            // Run once, after every bar of the line exists, and only through the first bar view.
            barViewArray_.front()->updateChordRaiseOfLine();
        }
        // A lower staff shows the barlines its upper staff draws across both.
        if (!line_->isLowerOfDoublePart()) {
            // The barline with no bar stands at xPosForFirstBarlineView. Only barlines between two
            // bars can be dragged: with 3 bars, 4 barlines are made and those of bars 0 and 1 are
            // movable.
            createNewBarLineViewMovable(nullptr, false);
            for (std::size_t i = 0; i < barViewArray_.size(); ++i) {
                createNewBarLineViewMovable(barViewArray_[i].get(), i + 1 < barViewArray_.size());
            }
        }
    }
    // Run after the bars, so the staff width is the sum of their widths; with no line it is zero.
    createBezierPath5Lines();
    rememberLayout();
}

namespace {

// The key whose naturals a bar's change to C major draws; 0 for a bar without one.
int keyCancelledBy(const Bar& bar) {
    return bar.keyType() == TOVSymbolKeyNatural ? bar.inheritedKeyType() : 0;
}

} // namespace

// Records per bar view, in the same order, the values showsItsLineAsItStandsAtHeight compares; a
// view without a bar gets an all-empty entry, so the entries stay parallel to barViewArray_.
void TOVEditorLineView::rememberLayout() {
    barLayouts_.clear();
    lowerOfLayout_ = line_ != nullptr ? line_->lower() : nullptr;
    firstBarLineTypeOfLayout_ = line_ != nullptr ? line_->firstBarLineType() : 0;
    for (const auto& view : barViewArray_) {
        const Bar* bar = view->bar();
        if (bar == nullptr) {
            barLayouts_.push_back(BarLayout{nullptr, 0, 0, 0, 0, false});
            continue;
        }
        barLayouts_.push_back(BarLayout{bar, bar->barLineType(), bar->clefMode(), bar->keyMode(),
                                        keyCancelledBy(*bar), bar->num() == 0});
    }
}

// True only if a rebuild would show the same thing: same height, lower staff, first barline type
// and bar count, and per bar the same bar, barline, clef, key, cancelled key, time, first-of-song
// flag and width. Any difference, or a pending rebuild, answers false.
bool TOVEditorLineView::showsItsLineAsItStandsAtHeight(double height) const {
    if (waitsForRebuild_ || line_ == nullptr || line_->isDeleted() || frame().height() != height ||
        line_->lower() != lowerOfLayout_ || line_->firstBarLineType() != firstBarLineTypeOfLayout_) {
        return false;
    }
    const std::vector<Bar*> bars = line_->barArray();
    if (bars.size() != barViewArray_.size() || bars.size() != barLayouts_.size()) {
        return false;
    }
    // laidOutWidthOf, with the line's question asked once.
    const bool ownWidths = ownWidthsFitThePage();
    const double defaultWidth = defaultBarWidth();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar* bar = bars[i];
        const BarLayout& built = barLayouts_[i];
        // The time mode is checked against what the bar view itself remembers, not against
        // barLayouts_. The width test repeats laidOutWidthOf: the bar's own width when positive
        // and the line's widths fit, else the default width, compared exactly.
        if (bar != built.bar || barViewArray_[i]->bar() != bar || bar->barLineType() != built.barLineType ||
            bar->clefMode() != built.clef || bar->keyMode() != built.key ||
            keyCancelledBy(*bar) != built.keyCancelled ||
            bar->timeMode() != barViewArray_[i]->timeModeOfLayout() ||
            (bar->num() == 0) != built.firstOfSong ||
            barViewArray_[i]->frame().width() !=
                (ownWidths && bar->width() > 0 ? bar->width() : defaultWidth)) {
            return false;
        }
    }
    return true;
}

// The new bar view is as tall as the line, at the given x, and gets its bar only after it has
// joined barViewArray_ and the view tree.
void TOVEditorLineView::createNewBarViewXAt(Bar* bar, double x) {
    const double width = laidOutWidthOf(bar);
    auto barView = std::make_shared<TOVEditorBarView>(Rect(x, 0, width, bounds().height()), delegate());
    barViewArray_.push_back(barView);
    addSubview(barView);
    barView->setBar(bar);
}

// For a line with a lower staff the barline is twice the line's height, so it reaches across both
// staves; the bar offset centres the staff vertically in the line's own height.
void TOVEditorLineView::createNewBarLineViewMovable(TOVEditorBarView* barView, bool movable) {
    const bool isDouble = line_ != nullptr && line_->lower() != nullptr;
    const double height = isDouble ? frame().height() * 2 : frame().height();
    auto view = TOVBarLineView::withFrame(Rect(0, 0, 0, height));
    view->setDoublePart(isDouble);
    view->setBarOffsetY((frame().height() - kStaffOuterHeight) * 0.5);
    double x = xPosForFirstBarlineView();
    if (barView != nullptr) {
        view->setBarViewBelongTo(barView);
        // A barline with a bar stands at that bar's right edge; without one it stands at
        // xPosForFirstBarlineView.
        x = barView->frame().maxX();
    }
    view->setFrameOrigin(Point{x - view->bounds().width() * 0.5, 0.0});
    view->setDelegate(delegate());
    view->setBarLineViewDelegate(this);
    view->setCanMoveXpos(movable);
    barLineViewArray_.push_back(view);
    // The barline joins the editor view placed relative to this view; with no host editor view it
    // is still listed here but shown nowhere.
    if (TOVEditorView* editor = hostEditorView()) {
        editor->addSubviewRelativeOriginFromAboveAll(view, this, true);
    }
    view->updateView();
}

// Iterates over copies of the arrays, whose shared pointers keep each view alive until its loop
// ends.
void TOVEditorLineView::removeAllBarViews() {
    const BarViewArray views = barViewArray_;
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
    barViewArray_.clear();
    const BarLineViewArray barLines = barLineViewArray_;
    for (const auto& view : barLines) {
        view->removeFromSuperview();
    }
    barLineViewArray_.clear();
    if (multiLineBraceView_) {
        multiLineBraceView_->removeFromSuperview();
    }
}

void TOVEditorLineView::recreateAllSubViews() {
    // A lower staff passes the call to its upper one, so a double line is always built from the
    // upper side: upper bars, then lower bars, then the brace.
    if (isLowerPart()) {
        if (TOVEditorLineView* upper = alternativeLineView()) {
            upper->recreateAllSubViews();
        }
        return;
    }
    recreateAllBarViews();
    if (TOVEditorLineView* lower = alternativeLineView()) {
        lower->recreateAllBarViews();
    }
    // The brace exists only while the line has a lower staff; a line that lost it also loses its
    // brace here.
    if (line_ != nullptr && line_->lower() != nullptr) {
        createBraceView();
    } else {
        removeBraceView();
    }
}

void TOVEditorLineView::updateAllSubviews() {
    // As in recreateAllSubViews, the upper view lines up and refreshes both staves.
    if (isLowerPart()) {
        if (TOVEditorLineView* upper = alternativeLineView()) {
            upper->updateAllSubviews();
        }
        return;
    }
    lineUpBarViews();
    for (const auto& view : barViewArray_) {
        view->updateAllSubviews();
    }
    if (TOVEditorLineView* lower = alternativeLineView()) {
        lower->lineUpBarViews();
        for (const auto& view : lower->barViewArray_) {
            view->updateAllSubviews();
        }
    }
}

void TOVEditorLineView::removeFromSuperview() {
    // Barlines and the brace are not under this view, so leaving the view tree alone would keep
    // them on screen.
    removeAllBarViews();
    TOVLayoutView::removeFromSuperview();
}

// Scales the brace glyph evenly so its height equals lineHeight() plus kStaffOuterHeight, and sets
// it left of the first bar with kBraceGap between. Example: an outline 50 high and a target of 200
// give scale 4, so its width also grows four times.
void TOVEditorLineView::createBraceView() {
    removeBraceView();
    TOVEditorPageView* pageView = hostPageView();
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (pageView == nullptr || factory == nullptr || line_ == nullptr) {
        return;
    }
    const double target = pageView->lineHeight() + kStaffOuterHeight;
    std::string fontID;
    if (line_->page() != nullptr && line_->page()->document() != nullptr) {
        fontID = line_->page()->document()->plugInFontID().toStdString();
    }
    auto brace = factory->symbolObjectViewWithSymbolTypeFontID(TOVBarlineBrace, fontID);
    // A missing glyph or one without height gives no brace; the zero-height test also keeps the
    // scale's division from dividing by zero.
    if (!brace || !brace->bezierPath() || brace->bezierPath()->bounds().height() <= 0) {
        return;
    }
    // The outline is scaled as a copy and set back, so the factory's path is not changed.
    platform::BezierPath outline = *brace->bezierPath();
    const double scale = target / outline.bounds().height();
    SVGUtils::scaleBezierPathXByYBy(&outline, scale, scale);
    const platform::Size size = outline.bounds().size;
    brace->setBezierPath(outline);
    Point origin{0, 0};
    // With no bar views the brace stays at the origin.
    if (TOVEditorBarView* first = firstBarView()) {
        origin = Point{first->frame().x() - (size.width + kBraceGap),
                       first->frame().y() + (pageView->lineHeight() - kStaffOuterHeight) * 0.5};
    }
    brace->setFrame(Rect(origin, size));
    multiLineBraceView_ = brace;
    if (TOVEditorView* editor = hostEditorView()) {
        editor->addSubviewRelativeOriginFromAboveAll(brace, this, true);
    }
}

void TOVEditorLineView::removeBraceView() {
    if (multiLineBraceView_) {
        multiLineBraceView_->removeFromSuperview();
        multiLineBraceView_ = nullptr;
    }
}

// Five rectangles kStaffLineThickness tall and kStaffLineDistance apart, starting at
// offsetTo5Lines(), from kFirstBarX across the sum of the bar widths.
void TOVEditorLineView::createBezierPath5Lines() {
    platform::BezierPath path;
    path.setLineWidth(kStaffLineThickness);
    double total = 0;
    for (const auto& view : barViewArray_) {
        total += view->frame().width();
    }
    double y = offsetTo5Lines();
    for (int i = 0; i < 5; ++i) {
        path.appendRect(Rect(kFirstBarX, y, total, kStaffLineThickness));
        y += kStaffLineDistance;
    }
    // The lines of a song are mostly of one width: their staves are held once.
    thread_local platform::BezierPathPool staves(256);
    staves.share(path);
    bezierPath5Lines_ = std::move(path);
}

void TOVEditorLineView::drawRect(const Rect&, platform::GraphicsContext& ctx) {
    // Only the staff lines are filled here.
    ctx.setFillColor(platform::Color::black());
    ctx.fillPath(bezierPath5Lines_);
}

// For each volta opening in each bar, finds its closing piece in the same bar, else across later
// bars via voltaClosedAcross, and strokes the join line converted from the pieces' superview into
// space. Pieces with no superview, or whose ends sit in another view, are skipped.
void TOVEditorLineView::drawVoltaJoins(platform::GraphicsContext& ctx, const platform::View& space) const {
    for (const auto& barView : barViewArray_) {
        const ObjectViewArray& symbols = barView->symbolViewArray();
        for (const auto& start : symbols) {
            if (start->symbolType() != TOVSymbolVoltaBegin || start->superview() == nullptr) {
                continue;
            }
            // The bar's closing piece that starts nearest after this opening piece ends.
            std::optional<std::pair<Point, Point>> join;
            for (const auto& end : symbols) {
                if (end->symbolType() != TOVSymbolVoltaEnd || end->superview() != start->superview()) {
                    continue;
                }
                const auto candidate = TOVRepeatVoltaView::joinOf(*start, *end);
                // Of several closing pieces in the bar, the one whose join ends at the smallest x
                // wins.
                if (candidate && (!join || candidate->second.x < join->second.x)) {
                    join = candidate;
                }
            }
            if (!join) {
                if (const TOVObjectView* end = voltaClosedAcross(*barView);
                    end != nullptr && end->superview() == start->superview()) {
                    join = TOVRepeatVoltaView::joinOf(*start, *end);
                }
            }
            if (!join) {
                continue;
            }
            // Drawn in the plain colour whatever the pieces' state: the page view is not redrawn when a
            // piece is selected.
            ctx.setStrokeColor(TOVRepeatVoltaView::bracketColor(0));
            TOVRepeatVoltaView::strokeBracketLine(
                ctx, {space.convertPointFromView(join->first, start->superview()),
                      space.convertPointFromView(join->second, start->superview())});
        }
    }
}

// Answers the closing piece of a volta that opens in this bar without closing there: the first
// later bar with a closing piece gives it, but a later bar with another opening ends the search
// with null. Example: bars A (opening), B (none), C (closing) give C's closing piece.
TOVObjectView* TOVEditorLineView::voltaClosedAcross(const TOVEditorBarView& barView) const {
    const auto has = [](const TOVEditorBarView& bar, int type) -> TOVObjectView* {
        for (const auto& view : bar.symbolViewArray()) {
            if (view->symbolType() == type) {
                return view.get();
            }
        }
        return nullptr;
    };
    if (has(barView, TOVSymbolVoltaBegin) == nullptr || has(barView, TOVSymbolVoltaEnd) != nullptr) {
        return nullptr;
    }
    const auto at = std::find_if(barViewArray_.begin(), barViewArray_.end(),
                                 [&](const auto& each) { return each.get() == &barView; });
    // A bar view not in this line leaves the search empty and answers null.
    for (auto later = at == barViewArray_.end() ? at : std::next(at); later != barViewArray_.end(); ++later) {
        if (has(**later, TOVSymbolVoltaBegin) != nullptr) {
            return nullptr;
        }
        if (TOVObjectView* end = has(**later, TOVSymbolVoltaEnd)) {
            return end;
        }
    }
    return nullptr;
}

double TOVEditorLineView::barWidthOf(const TOVEditorBarView* barView) const {
    // Same width rule as laidOutWidthOf, read through the bar view's bar.
    return laidOutWidthOf(barView->bar());
}

double TOVEditorLineView::laidOutWidthOf(const Bar* bar) const {
    // Widths come from TOVSongMeasures for this line at the view's current width, so a resize of
    // the line view changes them.
    return TOVSongMeasures::laidOutWidthOfBarIn(bar, line_, bounds().width());
}

bool TOVEditorLineView::ownWidthsFitThePage() const {
    // With no line the bars' own widths count as fitting.
    return line_ == nullptr || TOVSongMeasures::ownWidthsFitLine(*line_, bounds().width());
}

// Lays the bar views out again from kFirstBarX, each at barWidthOf its bar, keeping their y and
// height and setting only frames that change; then the barlines follow.
void TOVEditorLineView::lineUpBarViews() {
    double x = kFirstBarX;
    for (const auto& view : barViewArray_) {
        const double width = barWidthOf(view.get());
        const Rect placed(x, view->frame().y(), width, view->frame().height());
        if (placed != view->frame()) {
            view->setFrame(placed);
        }
        x += width;
    }
    // The barlines of a double line belong to the upper view, so a lower view lines up its
    // partner's barlines.
    TOVEditorLineView* upper = isLowerPart() ? alternativeLineView() : this;
    if (upper != nullptr) {
        upper->lineUpBarLineViews();
    }
    setNeedsDisplay();
}

void TOVEditorLineView::lineUpBarLineViews() {
    for (const auto& view : barLineViewArray_) {
        // A barline with no bar view goes to the first barline's place.
        const auto* barView = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo());
        const double edge = barView != nullptr ? barView->frame().maxX() : xPosForFirstBarlineView();
        // Line views stand at x 0 of pages that stand at x 0: a line x is an editor x.
        const double x = edge - view->bounds().width() * 0.5;
        if (x != view->frame().x()) {
            view->setFrameOrigin(Point{x, view->frame().y()});
        }
        view->updateView();
    }
    // The first barline now shows the line's type as it stands, also one dropped on it: the layout
    // remembered says so, so that the type's change back (an undo) has the line built anew, not kept as
    // showing its line.
    if (line_ != nullptr) {
        // Without this, an undo of a dropped type would find the remembered type equal and keep
        // the stale view.
        firstBarLineTypeOfLayout_ = line_->firstBarLineType();
    }
}

TOVEditorView* TOVEditorLineView::hostEditorView() const {
    // editorView() is asked first; the walk up the superviews covers a view it does not answer
    // for.
    if (TOVEditorView* editor = editorView()) {
        return editor;
    }
    for (platform::View* view = superview(); view != nullptr; view = view->superview()) {
        if (auto* editor = dynamic_cast<TOVEditorView*>(view)) {
            return editor;
        }
    }
    return nullptr;
}

TOVEditorPageView* TOVEditorLineView::hostPageView() const {
    // A delegate's answer is used even when null; the superview is tried only without a delegate.
    if (delegate() != nullptr) {
        return delegate()->layoutViewInquirePageView(const_cast<TOVEditorLineView*>(this));
    }
    return dynamic_cast<TOVEditorPageView*>(superview());
}

// ---- Geometry -------------------------------------------------------------------------------------------

double TOVEditorLineView::offsetTo5Lines() const {
    return (bounds().height() - kStaffHeight) * 0.5;
}

double TOVEditorLineView::defaultBarWidth() const {
    // The width a bar gets when its own width is not used, from the line and the view's width.
    return TOVSongMeasures::defaultBarWidthOfLine(line_, bounds().width());
}

double TOVEditorLineView::minBarWidthOfBarView(const TOVEditorBarView* barView) const {
    // A view without a bar gets kMinBarWidth; the song's first bar must also keep room for its
    // clef, key and time area.
    const Bar* bar = barView != nullptr ? barView->bar() : nullptr;
    if (bar == nullptr) {
        return kMinBarWidth;
    }
    return TOVSongMeasures::minimumWidthOfBar(
        *bar, bar->num() == 0 ? barView->rectangleClefKeyTimeArea().maxX() : 0.0);
}

double TOVEditorLineView::xPosForFirstBarlineView() const {
    // When the line starts the song, the first barline stands after the first bar's clef, key and
    // time area rather than at kFirstBarX.
    if (line_ == nullptr || line_->sortedBars().empty()) {
        return 0.0;
    }
    if (line_->sortedBars().front()->num() == 0) {
        if (TOVEditorBarView* first = firstBarView()) {
            return kFirstBarX + first->rectangleClefKeyTimeArea().maxX();
        }
    }
    return kFirstBarX;
}

// ---- Lookups --------------------------------------------------------------------------------------------

TOVEditorBarView* TOVEditorLineView::barViewOf(std::uint64_t index) const {
    // Out-of-range indices give null.
    return index < barViewArray_.size() ? barViewArray_[index].get() : nullptr;
}

TOVEditorBarView* TOVEditorLineView::barViewFromNumber(std::uint64_t number) const {
    // Matches the bar's number in the song, not its place in the line; the first match wins.
    for (const auto& view : barViewArray_) {
        if (view->bar() != nullptr && view->bar()->num() == number) {
            return view.get();
        }
    }
    return nullptr;
}

std::uint64_t TOVEditorLineView::numberOfValidBars() const {
    // Counts the model's bars, which can differ from the bar views while a rebuild waits.
    return line_ != nullptr ? line_->bars().size() : 0;
}

TOVEditorBarView* TOVEditorLineView::firstBarView() const {
    return barViewArray_.empty() ? nullptr : barViewArray_.front().get();
}

TOVEditorBarView* TOVEditorLineView::lastBarView() const {
    return barViewArray_.empty() ? nullptr : barViewArray_.back().get();
}

TOVEditorBarView* TOVEditorLineView::previousBarViewOf(const TOVEditorBarView* barView) const {
    // Starts at 1, so the first bar and a bar not in the line both give null.
    for (std::size_t i = 1; i < barViewArray_.size(); ++i) {
        if (barViewArray_[i].get() == barView) {
            return barViewArray_[i - 1].get();
        }
    }
    return nullptr;
}

TOVEditorBarView* TOVEditorLineView::nextBarViewOf(const TOVEditorBarView* barView) const {
    // Stops before the last, so the last bar and a bar not in the line both give null.
    for (std::size_t i = 0; i + 1 < barViewArray_.size(); ++i) {
        if (barViewArray_[i].get() == barView) {
            return barViewArray_[i + 1].get();
        }
    }
    return nullptr;
}

TOVBarLineView* TOVEditorLineView::rightBarLineViewOfBarView(const TOVEditorBarView* barView) const {
    for (const auto& view : barLineViewArray_) {
        // A null bar view answers null rather than the first barline, which also has no bar.
        if (barView != nullptr && view->barViewBelongTo() == barView) {
            return view.get();
        }
    }
    return nullptr;
}

TOVBarLineView* TOVEditorLineView::leftBarLineViewOfBarView(const TOVEditorBarView* barView) const {
    // The first bar's left barline is the line's first barline; any other bar's left barline is
    // its left neighbour's right one.
    if (barView != nullptr && barView == firstBarView()) {
        return firstBarLineView();
    }
    TOVEditorBarView* previous = previousBarViewOf(barView);
    return previous != nullptr ? rightBarLineViewOfBarView(previous) : nullptr;
}

TOVBarLineView* TOVEditorLineView::firstBarLineView() const {
    return barLineViewArray_.empty() ? nullptr : barLineViewArray_.front().get();
}

bool TOVEditorLineView::isLowerPart() const {
    return line_ != nullptr && line_->isLowerOfDoublePart();
}

TOVEditorLineView* TOVEditorLineView::alternativeLineView() const {
    // The partner staff of a double line, as the page view answers it; null without a delegate or
    // page view.
    if (delegate() == nullptr) {
        return nullptr;
    }
    TOVEditorPageView* pageView = delegate()->layoutViewInquirePageView(const_cast<TOVEditorLineView*>(this));
    return pageView != nullptr ? pageView->alternativeLineViewOf(this) : nullptr;
}

TOVEditorLineView* TOVEditorLineView::nextLineView() const {
    return neighbourLineView(true);
}

TOVEditorLineView* TOVEditorLineView::previousLineView() const {
    return neighbourLineView(false);
}

// As the lines stand: a neighbour waiting for its rebuild is answered without bar views. Asking never
// builds it (the asker may hold cells that a build would free); the refresher builds what waits.
TOVEditorLineView* TOVEditorLineView::neighbourLineView(bool next) const {
    // The page's answer counts when it finds a line or sets stop; only otherwise does the search
    // cross to the next or previous page, taking its first or last line of the same staff, upper
    // or lower.
    if (delegate() == nullptr) {
        return nullptr;
    }
    TOVEditorPageView* pageView = delegate()->layoutViewInquirePageView(const_cast<TOVEditorLineView*>(this));
    if (pageView == nullptr) {
        return nullptr;
    }
    bool stop = false;
    TOVEditorLineView* onPage =
        next ? pageView->nextLineViewOfStop(this, stop) : pageView->previousLineViewOfStop(this, stop);
    if (onPage != nullptr || stop) {
        return onPage;
    }
    if (next) {
        TOVEditorPageView* nextPage = pageView->nextPageView();
        return nextPage != nullptr ? nextPage->firstLineViewOfLower(isLowerPart()) : nullptr;
    }
    TOVEditorPageView* previousPage = pageView->previousPageView();
    return previousPage != nullptr ? previousPage->lastLineViewOfLower(isLowerPart()) : nullptr;
}

// ---- As the barlines' delegate --------------------------------------------------------------------------

void TOVEditorLineView::barLineViewRequireMoveX(TOVBarLineView* view, double dx) {
    // Clamps the drag so neither bar beside the barline, nor their partners in the lower staff,
    // falls under its minimum width, then moves the barline and shows the new widths as temporary
    // frames only. Example: a right bar 150 wide with minimum 60 gives maxRight 90, so a dx of 120
    // becomes 90.
    auto* left = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo());
    TOVEditorBarView* right = left != nullptr ? nextBarViewOf(left) : nullptr;
    // The last barline has no bar on its right and does not move.
    if (right == nullptr) {
        return;
    }
    TOVEditorBarView* lowerLeft = left->alternativeBarViewInDoubleLine();
    TOVEditorBarView* lowerRight = right->alternativeBarViewInDoubleLine();
    const bool withPartners =
        line_ != nullptr && line_->lower() != nullptr && lowerLeft != nullptr && lowerRight != nullptr;
    // Neither staff's bars may become narrower than their minimum.
    double maxRight = right->bounds().width() - minBarWidthOfBarView(right);
    double maxLeft = left->bounds().width() - minBarWidthOfBarView(left);
    if (withPartners) {
        if (TOVEditorLineView* lower = alternativeLineView()) {
            maxRight =
                std::min(maxRight, lowerRight->bounds().width() - lower->minBarWidthOfBarView(lowerRight));
            maxLeft = std::min(maxLeft, lowerLeft->bounds().width() - lower->minBarWidthOfBarView(lowerLeft));
        }
    }
    double d = dx;
    // Moving right shrinks the right bar and moving left shrinks the left one: a left bar 100 wide
    // with minimum 60 turns a dx of -50 into -40.
    if (dx >= maxRight) {
        d = maxRight;
    } else if (dx <= -maxLeft) {
        d = -maxLeft;
    }
    if (d == 0) {
        return;
    }
    view->setFrameOrigin(Point{view->frame().x() + d, view->frame().y()});
    auto move = [d](TOVEditorBarView* leftView, TOVEditorBarView* rightView) {
        Rect rightFrame = rightView->frame();
        rightFrame.origin.x += d;
        rightFrame.size.width -= d;
        Rect leftFrame = leftView->frame();
        leftFrame.size.width += d;
        rightView->updateViewFrameTemporallyBy(rightFrame);
        leftView->updateViewFrameTemporallyBy(leftFrame);
    };
    move(left, right);
    // The lower staff's pair moves by the same clamped amount, so both staves keep one barline.
    if (withPartners) {
        move(lowerLeft, lowerRight);
    }
}

// Commits the dragged widths of both bars to their data, then rescales the stored symbol positions
// of their partner bars and lines up and refreshes the lower staff.
void TOVEditorLineView::barLineViewDidMoveX(TOVBarLineView* view, double) {
    auto* left = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo());
    TOVEditorBarView* right = left != nullptr ? nextBarViewOf(left) : nullptr;
    if (right == nullptr) {
        return;
    }
    // The partner bars of a double line take their new widths with these bars (the model writes pairs);
    // their stored positions must move by the same factors, taken before the widths change.
    struct Partner {
        TOVEditorBarView* view;
        double scaleX, scaleY;
    };
    std::vector<Partner> partners;
    for (TOVEditorBarView* barView : {right, left}) {
        TOVEditorBarView* partner = barView->alternativeBarViewInDoubleLine();
        const Bar* bar = barView->bar();
        if (partner == nullptr || bar == nullptr || partner == barView) {
            continue;
        }
        // The factor compares the dragged frame with the bar's stored size before
        // updateDataFrameAsCurrentViewFrame overwrites it: a stored width of 100 dragged to 120
        // gives 1.2; a stored zero gives 1.
        const double scaleX = bar->width() == 0 ? 1.0 : barView->frame().width() / bar->width();
        const double scaleY = bar->height() == 0 ? 1.0 : barView->frame().height() / bar->height();
        partners.push_back(Partner{partner, scaleX, scaleY});
    }
    for (TOVEditorBarView* barView : {right, left}) {
        barView->setFrameSize(barView->frame().size);
        barView->updateDataFrameAsCurrentViewFrame();
    }
    for (const Partner& partner : partners) {
        // A factor of 1 in both directions leaves the partner's symbols where they are.
        if (partner.scaleX != 1.0 || partner.scaleY != 1.0) {
            partner.view->moveSymbolsDataOriginInScaleXby(partner.scaleX, partner.scaleY);
        }
    }
    if (!partners.empty()) {
        if (TOVEditorLineView* lower = alternativeLineView()) {
            lower->lineUpBarViews();
        }
        for (const Partner& partner : partners) {
            partner.view->updateAllSubviews();
        }
    }
}

void TOVEditorLineView::barLineViewSymbolPaletteDragEnteredDraggingInfo(TOVBarLineView* view,
                                                                        std::int32_t item,
                                                                        const platform::DraggingInfo& info) {
    if (delegate() != nullptr) {
        // Forwarded to the layout delegate as a drag over this barline; nothing else is done here.
        delegate()->layoutViewSymbolPaletteDragEnteredDraggingInfo(view, item, info);
    }
}

void TOVEditorLineView::barLineViewSymbolPaletteDragExitedDraggingInfo(TOVBarLineView* view,
                                                                       std::int32_t item,
                                                                       const platform::DraggingInfo& info) {
    if (delegate() != nullptr) {
        // Forwarded to the layout delegate; nothing else is done here.
        delegate()->layoutViewSymbolPaletteDragExitedDraggingInfo(view, item, info);
    }
}

void TOVEditorLineView::barLineViewSymbolPaletteDragPerformedDraggingInfo(
    TOVBarLineView* view, std::int32_t item, const platform::DraggingInfo& info) {
    if (delegate() != nullptr) {
        delegate()->layoutViewSymbolPaletteDragPerformedDraggingInfo(view, item, info);
    }
    // After the delegate, only items whose category is barline change the model.
    if ((item & TOVSymbolCategoryMask) != TOVSymbolCategoryBarline) {
        return;
    }
    // A barline with a bar takes the type as that bar's barline type; the first barline sets the
    // line's first barline type.
    if (auto* barView = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo())) {
        if (barView->bar() != nullptr) {
            barView->bar()->setBarLineType(item);
        }
    } else if (line_ != nullptr) {
        line_->setFirstBarLineType(item);
    }
    // Redraws from the upper staff, which lines up the barlines and refreshes every bar.
    updateAllSubviews();
}

int TOVEditorLineView::barLineViewInquireBarlineType(TOVBarLineView* view) {
    // Answers the type the barline shows: its bar's for a bar's barline, the line's first type
    // otherwise, and 0 when there is neither.
    if (auto* barView = dynamic_cast<TOVEditorBarView*>(view->barViewBelongTo())) {
        return barView->bar() != nullptr ? barView->bar()->barLineType() : 0;
    }
    return line_ != nullptr ? line_->firstBarLineType() : 0;
}
