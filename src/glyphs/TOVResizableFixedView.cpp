/*
 * Resizes a glyph only by a uniform scale, keeping the ratio of its natural size
 * (symbolInitialSize). A drag on one of its four corner handles becomes a change of scale. That
 * change goes to the delegate, or to temporallyResizeWithDiffScaleMoveXMoveY, which sets the frame
 * and the outline. completeChangingFrame stores the released scale in the symbol, and updateView
 * rebuilds the frame from that scale.
 */
#include "glyphs/TOVResizableFixedView.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVObjectController.h"
#include "model/Symbol.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

TOVResizableFixedView::TOVResizableFixedView(const Rect& frame) : TOVResizableView(frame) {}

std::shared_ptr<TOVObjectView> TOVResizableFixedView::newInstanceWithFrame(const Rect& frame) const {
    return std::make_shared<TOVResizableFixedView>(frame);
}

void TOVResizableFixedView::createHandleCells() {
    removeAllHandleCells();
    for (int type = 0; type <= 3; ++type) {
        addHandleCell(type);
    }
}

void TOVResizableFixedView::mouseDragged(const platform::Event& event) {
    TOVResizeHandleCell* handle = resizingHandle();
    if (!handle) {
        TOVResizableView::mouseDragged(event);
        return;
    }
    const Point p = locationInSuperview(event);
    const Rect f = frame();
    double gx = 0;
    double gy = 0;
    bool moveX = false;
    bool moveY = false;
    // gx and gy grow as the handle is dragged away from the view. The left and top handles also
    // move the origin, so the opposite edge stays put.
    switch (handle->handleType()) {
    case 0:
        gx = f.x() - p.x, gy = f.y() - p.y, moveX = true, moveY = true;
        break;
    case 1:
        gx = p.x - (f.x() + f.width()), gy = f.y() - p.y, moveY = true;
        break;
    case 2:
        gx = p.x - (f.x() + f.width()), gy = p.y - (f.y() + f.height());
        break;
    case 3:
        gx = f.x() - p.x, gy = p.y - (f.y() + f.height()), moveX = true;
        break;
    default:
        return;
    }
    const Size initial = symbolInitialSize();
    // A glyph without a natural size has no scale to change.
    if (!(initial.width > 0) || !(initial.height > 0)) {
        return;
    }
    // The axis with the smaller change drives the scale.
    double newScale = 0;
    double oldScale = 0;
    // Take the bottom-right handle of a 20 × 20 frame at (10, 10) over a 10 × 10 glyph, dragged to
    // (35, 32). That gives gx 5 and gy 2, so height drives and the scale goes from 2.0 to 2.2, a
    // change of 0.2.
    if (std::abs(gy) > std::abs(gx)) {
        newScale = (f.width() + gx) / initial.width;
        oldScale = f.width() / initial.width;
    } else {
        newScale = (f.height() + gy) / initial.height;
        oldScale = f.height() / initial.height;
    }
    if (delegate()) {
        delegate()->objectViewUnderResizingFixedWithDiffScaleMoveXMoveY(this, newScale - oldScale, moveX,
                                                                        moveY);
    } else {
        temporallyResizeWithDiffXDiffYMoveXMoveY(0, 0, moveX, moveY);
    }
}

void TOVResizableFixedView::temporallyResizeWithDiffScaleMoveXMoveY(double ds, bool moveX, bool moveY) {
    const Size initial = symbolInitialSize();
    const Size current = frame().size;
    if (!(initial.width > 0) || !(initial.height > 0) || !(current.width > 0)) {
        return;
    }
    // Take a 10 × 5 glyph at width 20 with ds 0.2. The scale becomes 2.2 and the frame 22 × 11.
    // The outline is scaled by 1.1, and on the left or top handles the origin shifts by −2 or −1.
    const double scale = current.width / initial.width + ds;
    const double w = initial.width * scale;
    const double h = initial.height * scale;
    if (!(w >= kMinimumSize) || !(h >= kMinimumSize)) {
        return;
    }
    setFrameSize({w, h});
    if (shouldScaleBezierPath()) {
        const double factor = w / current.width;
        SVGUtils::scaleBezierPathXByYBy(bezierPath() ? &*bezierPath() : nullptr, factor, factor);
    }
    temporallyMoveWithDiffXDiffY(moveX ? -(w - current.width) : 0, moveY ? -(h - current.height) : 0);
    setNeedsDisplay();
}

void TOVResizableFixedView::updateView() {
    Symbol* model = symbol();
    // A stored scale of zero falls back to the base layout.
    if (model && model->scale() != 0) {
        const Size initial = symbolInitialSize();
        placeAtDataFrame(Rect(model->frame().origin,
                              Size{initial.width * model->scale(), initial.height * model->scale()}));
    } else {
        TOVResizableView::updateView();
    }
    if (shouldScaleBezierPath()) {
        fitBezierPathToFrame();
    }
    setNeedsDisplay();
}

void TOVResizableFixedView::completeChangingFrame() {
    const Size initial = symbolInitialSize();
    if (symbol() && initial.width > 0) {
        // The frame is drawn at the layout's share of the stored size: the size the user let go of is stored
        // at full size, as the frame is, or the sign would be drawn smaller a second time. A drag that only
        // moved it keeps its scale to the last bit.
        const double drawn = drawingScale();
        const double stored = symbol()->frame().width();
        // With a drawing scale of 0.5, a stored width of 40 and a frame width of 20, the scale is
        // kept. A frame of 30 over a glyph 20 wide stores 30 / 0.5 / 20 = 3.
        if (!(drawn != 1.0 && std::abs(stored * drawn - frame().width()) < 1e-4)) {
            symbol()->setScale(frame().width() / drawn / initial.width);
        }
    }
    TOVResizableView::completeChangingFrame();
}
