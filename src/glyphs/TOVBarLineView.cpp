/*
 * Draws one barline of a staff row as a vector outline chosen by its kind, lets the user drag it
 * sideways by a central handle, and takes barline kinds dropped from the symbol palette.
 * makeBarlinePath lays the outline out from x 0 out of bands, dots and thick parts, then shifts it
 * so that plain and double lines are centred in the view and repeat signs sit beside the centre;
 * drawRect and offsetX both rebuild it on each call. barOffsetY_ trims every vertical part at top
 * and bottom. The move handle rectangle is only changed in resetCursorRects and is read by hitTest
 * and mouseDown. The delegate is asked for the type, and is told of moves and drops; it is cleared
 * on removal.
 */
#include "glyphs/TOVBarLineView.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVBarLineViewDelegate.h"
#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// The staff of one line, from its top line to its bottom line.
constexpr double kStaffHalf = 11.8;
// Width of a thick part and of a thin band.
constexpr double kThick = 2.0;
constexpr double kThin = 0.2;
constexpr double kDot = 3.0;

} // namespace

std::shared_ptr<TOVBarLineView> TOVBarLineView::withFrame(const Rect& frame) {
    Rect placed = frame;
    // A zero-width frame is widened to kDefaultWidth; any other width, negative ones included, is
    // kept.
    if (placed.width() == 0) {
        placed.size.width = kDefaultWidth;
    }
    auto view = std::make_shared<TOVBarLineView>(placed);
    // Built once on the first call and shared by every view made here, so each registration hands
    // over the same list, holding only the palette drag type.
    static const auto draggedTypes =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{kPaletteDragType});
    view->registerForDraggedTypes(draggedTypes);
    return view;
}

std::shared_ptr<TOVObjectView> TOVBarLineView::newInstanceWithFrame(const Rect& frame) const {
    return withFrame(frame);
}

void TOVBarLineView::setBarLineType(int type) {
    // Equal types return early, so repeated updateView calls with an unchanged delegate answer
    // cause no redraw.
    if (type == barLineType_) {
        return;
    }
    barLineType_ = type;
    setNeedsDisplay();
}

void TOVBarLineView::setCanMoveXpos(bool canMove) {
    if (canMove == canMoveXpos_) {
        return;
    }
    // The handle rectangle follows the flag only through resetCursorRects, so both calls are
    // needed for hitTest and mouseDown to see the change at once.
    canMoveXpos_ = canMove;
    invalidateCursorRects();
    resetCursorRects();
}

void TOVBarLineView::updateView() {
    // Without a delegate the current type stays as it is.
    if (barLineViewDelegate_ != nullptr) {
        setBarLineType(barLineViewDelegate_->barLineViewInquireBarlineType(this));
    }
}

void TOVBarLineView::removeFromSuperview() {
    // Cleared before the base removal, so nothing done during or after the removal reaches the
    // former delegate.
    barLineViewDelegate_ = nullptr;
    TOVObjectView::removeFromSuperview();
}

// ---- Outline --------------------------------------------------------------------------------------------

bool TOVBarLineView::isFilledKind(int type) {
    // Kinds from TOVBarlineGreatDouble to TOVBarlineRepeatBoth in enum order are built from closed
    // shapes and filled; drawRect strokes the others, whose outline is a single line.
    return type >= TOVBarlineGreatDouble && type <= TOVBarlineRepeatBoth;
}

void TOVBarLineView::appendBand(BezierPath& path, double x, double width) const {
    // A rectangle over the full height less barOffsetY_ at both ends: with height 60 and offset 5
    // it runs from y 5 to y 55.
    const double o = barOffsetY_;
    path.appendRect(Rect(x, o, width, bounds().height() - 2 * o));
}

void TOVBarLineView::appendDots(BezierPath& path, double x) const {
    const double o = barOffsetY_;
    const double h = bounds().height();
    // The first pair is measured from the top offset, the second pair (only with doublePart_) from
    // the bottom one: with height 100 and offset 5 the dots start at y 12.35 and 18.25, and the
    // lower pair at 78.75 and 84.65.
    path.appendOvalInRect(Rect(x, o + 7.35, kDot, kDot));
    path.appendOvalInRect(Rect(x, o + 13.25, kDot, kDot));
    if (doublePart_) {
        path.appendOvalInRect(Rect(x, h - o - 16.25, kDot, kDot));
        path.appendOvalInRect(Rect(x, h - o - 10.35, kDot, kDot));
    }
}

void TOVBarLineView::appendThickPart(BezierPath& path, double x, bool leftOfDots) const {
    const double o = barOffsetY_;
    const double h = bounds().height();
    // Glyph outlines are only asked for when the barline notation setting is 0; any other setting
    // takes the plain band.
    TOVObjectViewFactory* factory =
        TOVUtils::notationTypeBarline() == 0 ? TOVUtils::objectViewFactory() : nullptr;
    std::optional<BezierPath> upper;
    std::optional<BezierPath> lower;
    if (factory != nullptr) {
        const std::string side = leftOfDots ? "barlinesRepeatLeft" : "barlinesRepeatRight";
        upper = factory->bezierPathFromBarlineRepeatResourceNameFontID(side + "Upper", "Default");
        lower = factory->bezierPathFromBarlineRepeatResourceNameFontID(side + "Lower", "Default");
    }
    if (!upper || !lower || upper->isEmpty() || lower->isEmpty()) {
        // The plain notation, and also what stands in for glyphs that could not be read.
        appendBand(path, x, kThick);
        return;
    }
    // The left glyphs start at the thick part's x; the right ones end at its right edge.
    const double dx = leftOfDots ? x : x - upper->bounds().width() + kThick;
    // Upper is moved so that its bottom lands at o + 23.8 and lower so that its top sits at h - o
    // - 23.8, both for glyphs whose bounds start at y 0.
    SVGUtils::moveBezierPathXByYBy(&*upper, dx, o + kStaffHalf - upper->bounds().height() + 12.0);
    SVGUtils::moveBezierPathXByYBy(&*lower, dx, h - o - kStaffHalf - 12.0);
    path.appendPath(*upper);
    path.appendPath(*lower);
    // Read after the moves, so the connecting bar spans exactly the gap between the two glyphs.
    const double top = upper->bounds().maxY();
    const double bottom = lower->bounds().y();
    path.moveTo(Point{x, top});
    path.lineTo(Point{x + kThick, top});
    path.lineTo(Point{x + kThick, bottom});
    path.lineTo(Point{x, bottom});
    path.closePath();
}

BezierPath TOVBarLineView::makeBarlinePath() const {
    BezierPath path;
    const double o = barOffsetY_;
    const double h = bounds().height();
    const double w = bounds().width();
    double shift = 0;
    // Every part is laid out from x 0; the second switch shifts the finished outline, so the parts
    // never need the view's width.
    switch (barLineType_) {
    case TOVBarlineSingle:
    case TOVBarlineDotted:
    case TOVBarlineTransparent:
        path.setLineWidth(kThin);
        if (barLineType_ == TOVBarlineDotted) {
            path.setLineDash({1.1, 1.0}, 0);
        }
        path.moveTo(Point{0, o});
        path.lineTo(Point{0, h - o});
        break;
    case TOVBarlineGreatDouble:
        appendBand(path, 0, kThin);
        appendBand(path, 1.7, 1.5);
        break;
    case TOVBarlineDouble:
        appendBand(path, 0, kThin);
        appendBand(path, 1.7, kThin);
        break;
    case TOVBarlineRepeatForward:
        appendThickPart(path, 0, true);
        appendBand(path, 3.5, kThin);
        appendDots(path, 5.2);
        break;
    case TOVBarlineRepeatBackward:
        appendDots(path, 0);
        appendBand(path, 4.5, kThin);
        appendThickPart(path, 6.2, false);
        break;
    case TOVBarlineRepeatBoth:
        appendDots(path, 0);
        appendBand(path, 4.5, kThin);
        appendThickPart(path, 6.2, false);
        appendThickPart(path, 9.2, true);
        appendBand(path, 12.7, kThin);
        appendDots(path, 14.4);
        break;
    default:
        // Kinds without a case return an empty path, unshifted.
        return path;
    }
    // Taken from the bounds, so with glyph thick parts the width follows the glyphs. With plain
    // parts RepeatBackward spans 0 to 8.2: in a view 20 wide it shifts by 1.8 and ends at the
    // centre 10, while Double spans 1.9 and shifts by 9.05 to be centred.
    const double pathWidth = path.bounds().width();
    switch (barLineType_) {
    case TOVBarlineRepeatForward:
        // The repeat stands in the bar on the barline's right.
        shift = w * 0.5;
        break;
    case TOVBarlineRepeatBackward:
        // ... and in the bar on its left.
        shift = w * 0.5 - pathWidth;
        break;
    default:
        shift = (w - pathWidth) * 0.5;
        break;
    }
    SVGUtils::moveBezierPathXByYBy(&path, shift, 0);
    return path;
}

double TOVBarLineView::offsetX() const {
    // Rebuilds the whole outline to read its left edge after the shift.
    return makeBarlinePath().bounds().x();
}

void TOVBarLineView::drawRect(const Rect& dirty, platform::GraphicsContext& ctx) {
    if (barLineType_ == 0) {
        // A prototype straight from its glyph file draws that outline.
        TOVObjectView::drawRect(dirty, ctx);
        return;
    }
    if (barLineType_ < TOVBarlineSingle || barLineType_ > TOVBarlineRepeatBoth) {
        // The invisible kind still has its outline (offsetX) but paints nothing.
        return;
    }
    const BezierPath path = makeBarlinePath();
    // States 1 and 2 pick the selected and target colours; any other state draws in the normal
    // colour.
    const platform::Color color = state() == 1   ? TOVUtils::objectSelectedColor()
                                  : state() == 2 ? TOVUtils::objectTargetColor()
                                                 : TOVUtils::objectNormalColor();
    if (isFilledKind(barLineType_)) {
        ctx.setFillColor(color);
        ctx.fillPath(path);
    } else {
        ctx.setStrokeColor(color);
        ctx.strokePath(path);
    }
}

// ---- Move handle ----------------------------------------------------------------------------------------

void TOVBarLineView::resetCursorRects() {
    discardCursorRects();
    // Without the move flag the handle is emptied, so hitTestMoveHandleInPoint refuses every point
    // and hitTest returns null everywhere.
    if (!canMoveXpos_) {
        moveHandleRect_ = Rect();
        return;
    }
    const double o = barOffsetY_;
    // A kMoveHandleWidth-wide strip, centred horizontally, over the same height as the barline
    // bands.
    moveHandleRect_ =
        Rect((bounds().width() - kMoveHandleWidth) * 0.5, o, kMoveHandleWidth, bounds().height() - 2 * o);
    addCursorRect(moveHandleRect_, platform::Cursor::resizeLeftRight());
}

bool TOVBarLineView::hitTestMoveHandleInPoint(Point p) const {
    const Rect& r = moveHandleRect_;
    // The platform's mouse-in-rectangle test: left and top edges in, right and bottom out.
    return !r.isEmpty() && p.x >= r.x() && p.x < r.maxX() && p.y >= r.y() && p.y < r.maxY();
}

platform::View* TOVBarLineView::hitTest(Point pointInSuperview) {
    // The point arrives in the superview's coordinates and is converted to the view's own before
    // the handle test; without a superview it is used as given.
    const Point p =
        superview() != nullptr ? convertPointFromView(pointInSuperview, superview()) : pointInSuperview;
    // Only the handle counts as part of the view; any other point returns null, so the view claims
    // no clicks there.
    return hitTestMoveHandleInPoint(p) ? this : nullptr;
}

namespace {
Point inSuperview(const platform::View& view, const platform::Event& event) {
    const platform::View* parent = view.superview();
    return parent ? parent->convertPointFromView(event.locationInWindow(), nullptr)
                  : event.locationInWindow();
}
} // namespace

void TOVBarLineView::mouseDown(const platform::Event& event) {
    // Tested in the view's own coordinates, while the positions kept for the drag are in the
    // superview's, which the view's own moves do not shift.
    if (hitTestMoveHandleInPoint(convertPointFromView(event.locationInWindow(), nullptr))) {
        isMoving_ = true;
        lastMovedLocation_ = inSuperview(*this, event);
        // Kept unchanged for the whole drag, so mouseUp can report the total move.
        dragStartXPos_ = lastMovedLocation_.x;
        return;
    }
    TOVObjectView::mouseDown(event);
}

void TOVBarLineView::mouseDragged(const platform::Event& event) {
    if (!isMoving_) {
        TOVObjectView::mouseDragged(event);
        return;
    }
    const Point p = inSuperview(*this, event);
    // The step since the last event, not since the start: moving from 100 to 104 and then to 107
    // sends 4 and then 3.
    const double dx = p.x - lastMovedLocation_.x;
    if (barLineViewDelegate_ != nullptr) {
        barLineViewDelegate_->barLineViewRequireMoveX(this, dx);
    } else {
        // Without a delegate the view moves itself, with no limit.
        setFrameOrigin(Point{frame().x() + dx, frame().y()});
    }
    // The real mouse position, also when the move was clamped: turning back moves the barline back at once.
    lastMovedLocation_ = p;
}

void TOVBarLineView::mouseUp(const platform::Event& event) {
    if (!isMoving_) {
        TOVObjectView::mouseUp(event);
        return;
    }
    isMoving_ = false;
    if (barLineViewDelegate_ != nullptr) {
        // Reports the whole drag in superview x: started at 100 and last dragged to 130, it sends
        // 30, whatever the delegate let through.
        barLineViewDelegate_->barLineViewDidMoveX(this, lastMovedLocation_.x - dragStartXPos_);
    }
}

// ---- Barline drops --------------------------------------------------------------------------------------

namespace {
// The barline kind a palette drag carries: the number archived under "itemType"; none for other drags.
std::optional<int> barlineItem(const platform::DraggingInfo& info) {
    // Drags without the palette type give no item, and all drop handlers then ignore them.
    if (!info.hasType(TOVBarLineView::kPaletteDragType)) {
        return std::nullopt;
    }
    const QByteArray bytes = info.dataForType("itemType");
    const auto number = platform::KeyedUnarchiver::unarchivedNumber(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    // A palette drag whose number cannot be read yields 0, which still counts as an item and
    // reaches the delegate.
    return number ? static_cast<int>(*number) : 0;
}
} // namespace

bool TOVBarLineView::acceptsBarlineType(int type) const {
    // Refuses kinds outside TOVBarlineSingle to TOVBarlineTransparent and the kind already shown,
    // so an accepted drop always changes the type.
    if (type < TOVBarlineSingle || type > TOVBarlineTransparent || type == barLineType_) {
        return false;
    }
    // The great double bar is further gated by acceptGreatDoubleBar().
    return type != TOVBarlineGreatDouble || acceptGreatDoubleBar();
}

platform::DragOperation TOVBarLineView::draggingEntered(const platform::DraggingInfo& info) {
    const auto item = barlineItem(info);
    if (!item) {
        return platform::DragOperationNone;
    }
    platform::DragOperation answer = platform::DragOperationNone;
    // The delegate hears of every palette drag entering, also of one refused here, with its item
    // number.
    if (acceptsBarlineType(*item)) {
        makeSelfTargetOn();
        answer = platform::DragOperationCopy;
    }
    if (barLineViewDelegate_ != nullptr) {
        barLineViewDelegate_->barLineViewSymbolPaletteDragEnteredDraggingInfo(this, *item, info);
    }
    return answer;
}

platform::DragOperation TOVBarLineView::draggingUpdated(const platform::DraggingInfo& info) {
    const auto item = barlineItem(info);
    if (!item || !acceptsBarlineType(*item)) {
        return platform::DragOperationNone;
    }
    // Set again on every update; unlike entering, updates are not passed to the delegate.
    makeSelfTargetOn();
    return platform::DragOperationCopy;
}

void TOVBarLineView::draggingExited(const platform::DraggingInfo& info) {
    const auto item = barlineItem(info);
    if (!item) {
        return;
    }
    // Any palette drag turns the target look off, whether it was accepted or not.
    makeSelfTargetOff();
    if (barLineViewDelegate_ != nullptr) {
        barLineViewDelegate_->barLineViewSymbolPaletteDragExitedDraggingInfo(this, *item, info);
    }
}

bool TOVBarLineView::performDragOperation(const platform::DraggingInfo& info) {
    const auto item = barlineItem(info);
    if (!item) {
        return false;
    }
    const bool accepted = acceptsBarlineType(*item);
    if (accepted) {
        setBarLineType(*item);
        makeSelfTargetOff();
        setNeedsDisplay();
        if (*item == TOVBarlineGreatDouble && delegate() != nullptr) {
            // The song ends at the bar before this barline; that may rebuild the views, this one with them,
            // and the line view then no longer hears of the drop below.
            delegate()->greatDoubleBarLineDidInserted(this);
        }
    }
    // The line view stores the kind in the model, also when this view refused it.
    if (barLineViewDelegate_ != nullptr) {
        barLineViewDelegate_->barLineViewSymbolPaletteDragPerformedDraggingInfo(this, *item, info);
    }
    return accepted;
}
