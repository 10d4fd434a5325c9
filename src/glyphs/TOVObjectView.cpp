/*
 * Implements a glyph view that fills one outline in one of three states and keeps weak links to
 * the bar view and the editor view that own it. Setting a different owner also replaces the single
 * delegate with that owner's, so the owner set last decides where requests go. Prototypes are
 * copied through clone(): newInstanceWithFrame makes a fresh view of the receiver's own class, and
 * copyFieldsInto then copies the outline and natural size. drawRect paints an optional knockout in
 * the paper's colour first, then the state's drawing. States 1 and 2 add the selection marks,
 * corner marks and a white rim under the ink.
 */
#include "glyphs/TOVObjectView.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewLibrary.h"
#include "glyphs/TOVObjectViewOwner.h"
#include "model/Symbol.h"
#include "model/TOVUtils.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

// The natural size starts as the frame's size; loading a glyph later replaces both.
TOVObjectView::TOVObjectView(const Rect& frame) : TOVEditorViewBase(frame), defaultViewSize_(frame.size) {}

void TOVObjectView::loadGlyphFromSVGFile(const std::string& svgFile) {
    bezierPath_ = SVGUtils::bezierPathFromSVGFile(svgFile);
    platform::Size size;
    if (bezierPath_) {
        // Scaling comes before reading the bounds, so the frame and natural size are those of the
        // scaled glyph.
        SVGUtils::defaultScaleBezierPath(&*bezierPath_);
        size = bezierPath_->bounds().size;
    }
    setFrameSize(size);
    defaultViewSize_ = size;
}

std::shared_ptr<TOVObjectView> TOVObjectView::newInstanceWithFrame(const Rect& frame) const {
    return std::make_shared<TOVObjectView>(frame);
}

// Only the outline and natural size are carried over; state, symbol, owners, tone cell and
// delegate stay as the fresh view's constructor left them.
void TOVObjectView::copyFieldsInto(TOVObjectView& copy) const {
    copy.bezierPath_ = bezierPath_;
    copy.defaultViewSize_ = defaultViewSize_;
}

std::shared_ptr<TOVObjectView> TOVObjectView::clone() const {
    auto copy = newInstanceWithFrame(frame());
    copyFieldsInto(*copy);
    return copy;
}

void TOVObjectView::setState(int state) {
    state_ = state;
    setNeedsDisplay();
}

TOVObjectViewOwner* TOVObjectView::barViewBelongTo() const {
    // The cached raw pointer is handed out only while the owner's view is still alive, so a
    // destroyed owner reads as none.
    return barView_.expired() ? nullptr : barViewOwner_;
}

TOVObjectViewOwner* TOVObjectView::editorViewBelongTo() const {
    return editorView_.expired() ? nullptr : editorViewOwner_;
}

void TOVObjectView::setOwner(std::weak_ptr<platform::View>& slot, TOVObjectViewOwner*& cached,
                             TOVObjectViewOwner* owner) {
    // An owner whose view has expired counts as none. Setting that same pointer again therefore
    // links it anew, while setting null changes nothing, the delegate included.
    const TOVObjectViewOwner* current = slot.expired() ? nullptr : cached;
    if (owner == current) {
        return;
    }
    cached = owner;
    slot = owner ? owner->ownerView()->weak_from_this() : std::weak_ptr<platform::View>();
    // Both setters share this one delegate field, so setting the editor owner after the bar owner
    // leaves the editor owner's delegate in place.
    delegate_ = owner ? owner->delegate() : nullptr;
}

void TOVObjectView::setBarViewBelongTo(TOVObjectViewOwner* owner) {
    setOwner(barView_, barViewOwner_, owner);
}

void TOVObjectView::setEditorViewBelongTo(TOVObjectViewOwner* owner) {
    setOwner(editorView_, editorViewOwner_, owner);
}

void TOVObjectView::setSymbol(Symbol* symbol) {
    // Setting the same symbol again skips updateView.
    if (symbol == symbol_) {
        return;
    }
    symbol_ = symbol;
    updateView();
}

void TOVObjectView::removeFromSuperview() {
    barView_.reset();
    barViewOwner_ = nullptr;
    toneCellBelongTo_ = nullptr;
    editorView_.reset();
    editorViewOwner_ = nullptr;
    delegate_ = nullptr;
    TOVEditorViewBase::removeFromSuperview();
}

platform::View* TOVObjectView::hitTest(Point pointInSuperview) {
    // Returning null in any nonzero mode lets clicks fall through to the views beneath.
    if (delegate_ && delegate_->objectViewInquireEditBarMode(this) != 0) {
        return nullptr;
    }
    return TOVEditorViewBase::hitTest(pointInSuperview);
}

void TOVObjectView::addSubviewWithAdjustPosition(std::shared_ptr<platform::View> view) {
    addSubview(std::move(view));
}

// Worked example: the view is 20 wide and the child has x = -5, width 10. The view's origin moves
// 5 left and its width becomes 25, while every subview and the outline move 5 right, so nothing
// moves on screen. A child at x = 15 with width 10 instead only widens the view to 25.
bool TOVObjectView::adjustFrameWithChildView(const platform::View& child) {
    const Rect before = frame();
    Rect own = before;
    Rect c = child.frame();
    auto shiftContents = [&](double dx, double dy) {
        for (const auto& sub : subviews()) {
            const Rect f = sub->frame();
            sub->setFrameOrigin({f.x() + dx, f.y() + dy});
        }
        SVGUtils::moveBezierPathXByYBy(bezierPath_ ? &*bezierPath_ : nullptr, dx, dy);
    };
    if (c.x() < 0) {
        own.size.width -= c.x();
        own.origin.x += c.x();
        shiftContents(-c.x(), 0);
        // The child is re-read because, as one of the subviews, it has just been shifted; the
        // far-edge check below must use its new position.
        c = child.frame();
    }
    if (c.x() + c.width() > own.width()) {
        own.size.width = c.x() + c.width();
    }
    if (c.y() < 0) {
        own.size.height -= c.y();
        own.origin.y += c.y();
        shiftContents(0, -c.y());
        c = child.frame();
    }
    if (c.y() + c.height() > own.height()) {
        own.size.height = c.y() + c.height();
    }
    // When nothing had to grow, setFrame is not called and the result is false.
    if (own == before) {
        return false;
    }
    setFrame(own);
    return true;
}

void TOVObjectView::makeSelfOnlySelectedOn() {
    makeSelfSelectedAndClearOthers(true);
}

void TOVObjectView::makeSelfSelectedAndClearOthers(bool clear) {
    if (delegate_) {
        delegate_->objectViewShouldBeSelectedAndClearOthers(this, clear);
    }
}

void TOVObjectView::makeSelfTargetOn() {
    if (delegate_) {
        delegate_->objectViewShouldBeTarget(this);
    }
}

void TOVObjectView::makeSelfTargetOff() {
    if (delegate_) {
        delegate_->objectViewShouldBeTarget(nullptr);
    }
}

Point TOVObjectView::originFromEditorView() const {
    const Point origin = frame().origin;
    const auto* holder = dynamic_cast<const TOVObjectViewOwner*>(superview());
    TOVObjectViewOwner* bar = barViewBelongTo();
    // The conversion is made only when the superview is an owner acting as an editor bar view and
    // a bar owner is alive. Otherwise the plain frame origin is returned.
    if (!holder || !holder->isEditorBarView() || !bar) {
        return origin;
    }
    return bar->ownerView()->convertPointToView(origin, bar->editorView());
}

// Without a symbol the type is 0.
int TOVObjectView::symbolType() const {
    return symbol_ ? symbol_->type() : 0;
}

void TOVObjectView::setKnockout(bool knockout) {
    if (knockout_ != knockout) {
        knockout_ = knockout;
        setNeedsDisplay();
    }
}

void TOVObjectView::drawKnockout(platform::GraphicsContext& ctx) const {
    std::optional<platform::BezierPath> outline = knockoutOutline();
    if (!outline || outline->isEmpty()) {
        return;
    }
    // The paper's colour as the page draws it: the chosen page colour on screen, white on paper.
    const platform::Color paper =
        ctx.isDrawingToScreen() ? TOVUtils::pageBackgroundColor() : platform::Color::white();
    // Saving and restoring the graphics state keeps the paper colour and stroke settings from
    // reaching the ink drawn next.
    ctx.saveGraphicsState();
    ctx.setColor(paper);
    // An outline that is the ink is filled by the ink itself right after: its rim is all there is to paint.
    if (!knockoutOutlineIsInk()) {
        ctx.fillPath(*outline);
    }
    // The stroke is centred on the outline, so a width of 2 × 0.8 = 1.6 reaches 0.8 beyond it. The
    // outline is a local copy, so the stored glyph keeps its own line settings.
    outline->setLineWidth(2 * kKnockoutRim);
    outline->setLineJoinStyle(platform::LineJoin::Round);
    outline->setLineCapStyle(platform::LineCap::Round);
    ctx.strokePath(*outline);
    ctx.restoreGraphicsState();
}

void TOVObjectView::drawRect(const Rect&, platform::GraphicsContext& ctx) {
    // The knockout goes first so that the state's ink lands over it. States outside 0 to 2 get no
    // knockout and, below, no drawing at all.
    if (knockout_ && state_ >= 0 && state_ <= 2) {
        drawKnockout(ctx);
    }
    switch (state_) {
    case 0:
        drawNormal(ctx);
        break;
    case 1:
        drawSelected(ctx);
        break;
    case 2:
        drawTarget(ctx);
        break;
    default:
        break;
    }
}

void TOVObjectView::drawBezierPath(platform::GraphicsContext& ctx) {
    // A view without an outline draws nothing here.
    if (bezierPath_) {
        // Only a page keeps the text: the screen is spared working it out.
        if (ctx.isDrawingToScreen()) {
            ctx.fillPath(*bezierPath_);
        } else {
            ctx.fillPath(*bezierPath_, readingText(), readingPlace());
        }
    }
}

QString TOVObjectView::readingText() const {
    // The chain is symbol type to resource key to text. A missing symbol, a type with no key, or a
    // key with no text each gives the empty string.
    const auto key = symbol_ ? TOVObjectViewLibrary::resourceKeyOfSymbolType(symbol_->type()) : std::nullopt;
    return key ? TOVObjectViewLibrary::textOfResourceKey(*key) : QString();
}

void TOVObjectView::drawNormal(platform::GraphicsContext& ctx) {
    ctx.setColor(TOVUtils::objectNormalColor());
    drawBezierPath(ctx);
}

void TOVObjectView::drawWithColorAndFrame(platform::GraphicsContext& ctx, const platform::Color& color) {
    drawSelectionMarks(ctx);
    if (shouldDrawFrameRect()) {
        // The frame is marked at its corners only, in the full colour: a selected symbol reads as
        // selected at any zoom, and a closed frame would close a chord "C" into an "O" where its ink meets
        // the frame's sides.
        ctx.setColor(color);
        const Rect b = bounds();
        // Worked example: bounds of 20 × 10 give an arm of 10 × 0.35 = 3.5 and a width of
        // min(1.25, 2.5) = 1.25. Bounds of 4 × 4 give 1.4, clamped up to 1.5, and a width of 1.
        const double arm = std::clamp(std::min(b.width(), b.height()) * 0.35, 1.5, 6.0);
        const double w = std::min(1.25, std::min(b.width(), b.height()) / 4);
        // The two loops draw a horizontal bar at each end of the top and bottom edges and a
        // vertical bar at each end of the left and right edges: two bars at each corner.
        for (const double x : {b.minX(), b.maxX() - arm}) {
            ctx.fillRect(Rect(x, b.minY(), arm, w));
            ctx.fillRect(Rect(x, b.maxY() - w, arm, w));
        }
        for (const double y : {b.minY(), b.maxY() - arm}) {
            ctx.fillRect(Rect(b.minX(), y, w, arm));
            ctx.fillRect(Rect(b.maxX() - w, y, w, arm));
        }
        if (bezierPath_) {
            // A thin paper-white rim keeps the symbol's ink apart from the marks where it reaches them.
            platform::BezierPath rim = *bezierPath_;
            rim.setLineWidth(kSelectionRimWidth);
            ctx.setStrokeColor(platform::Color{1, 1, 1, 1});
            ctx.strokePath(rim);
        }
    }
    // The ink is filled last so it lies over the marks and the rim.
    ctx.setColor(color);
    drawBezierPath(ctx);
}

void TOVObjectView::drawSelected(platform::GraphicsContext& ctx) {
    // Selected and target differ only in colour.
    drawWithColorAndFrame(ctx, TOVUtils::objectSelectedColor());
}

void TOVObjectView::drawTarget(platform::GraphicsContext& ctx) {
    drawWithColorAndFrame(ctx, TOVUtils::objectTargetColor());
}
