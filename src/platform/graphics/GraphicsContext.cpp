/*
 * Keeps the drawing state that GraphicsContext's public calls change, and turns each drawing call
 * into a rendering hook for a subclass. Public calls clean up their input first: rectangles are
 * standardized, empty paths and null images are dropped, opacity is held to 0..1, and text is laid
 * out into placed runs. A save copies the whole state (colours, line width, transform) onto a
 * stack, and the hooks are told after each save, restore and transform change. The default
 * rectangle hooks build a path and pass it to the path hooks.
 */
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

namespace platform {

GraphicsContext::GraphicsContext(bool drawingToScreen) : drawingToScreen_(drawingToScreen) {}

GraphicsContext::~GraphicsContext() = default;

void GraphicsContext::saveGraphicsState() {
    saved_.push_back(state_);
    didSaveGraphicsState();
}

void GraphicsContext::restoreGraphicsState() {
    // An unmatched restore returns before the hook, so subclasses hear of a restore only when a
    // saved state was popped.
    if (saved_.empty()) {
        return;
    }
    state_ = saved_.back();
    saved_.pop_back();
    didRestoreGraphicsState();
}

void GraphicsContext::setColor(const Color& color) {
    state_.fill = color;
    state_.stroke = color;
}

void GraphicsContext::concatTransform(const AffineTransform& transform) {
    // Prepending makes the new transform act on points before the current one.
    state_.transform.prependTransform(transform);
    didChangeTransform();
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    renderClipToPath(path);
}

void GraphicsContext::clipToRect(const Rect& rect) {
    renderClipToRect(rect.standardized());
}

void GraphicsContext::fillPath(const BezierPath& path) {
    if (!path.isEmpty()) {
        renderFillPath(path);
    }
}

void GraphicsContext::fillPath(const BezierPath& path, const QString& text,
                               const std::optional<ReadingPlace>& place) {
    if (path.isEmpty()) {
        return;
    }
    renderFillPath(path);
    // An empty path has already returned, so no text is laid over an outline that drew nothing.
    if (!text.isEmpty()) {
        renderTextOfOutline(text, path.bounds(), place);
    }
}

void GraphicsContext::strokePath(const BezierPath& path) {
    if (!path.isEmpty()) {
        renderStrokePath(path);
    }
}

void GraphicsContext::fillRect(const Rect& rect) {
    renderFillRect(rect.standardized());
}

void GraphicsContext::strokeRect(const Rect& rect) {
    renderStrokeRect(rect.standardized());
}

void GraphicsContext::frameRect(const Rect& rect, double width) {
    const Rect r = rect.standardized();
    // The negated test also turns away a width that is not a number.
    if (r.isEmpty() || !(width > 0)) {
        return;
    }
    renderFrameRect(r, width);
}

void GraphicsContext::drawText(const QString& text, const Font& font, Point topLeft, const Color& color) {
    drawTextRuns({TextRun{text, font, color, TextLineStyle::None, TextLineStyle::None}}, topLeft);
}

void GraphicsContext::drawTextRuns(const std::vector<TextRun>& runs, Point topLeft) {
    for (const PlacedTextRun& placed : layoutTextRuns(runs, topLeft)) {
        renderTextRun(placed);
    }
}

void GraphicsContext::drawImage(const Image& image, const Rect& destination, double opacity) {
    if (image.isNull()) {
        return;
    }
    // A negative or NaN opacity becomes 0, and 1.5 becomes 1.
    renderImage(image, destination.standardized(), opacity >= 0 ? std::min(opacity, 1.0) : 0.0);
}

void GraphicsContext::renderClipToRect(const Rect& rect) {
    renderClipToPath(BezierPath::withRect(rect));
}

void GraphicsContext::renderFillRect(const Rect& rect) {
    renderFillPath(BezierPath::withRect(rect));
}

void GraphicsContext::renderStrokeRect(const Rect& rect) {
    BezierPath path = BezierPath::withRect(rect);
    path.setLineWidth(state_.lineWidth);
    renderStrokePath(path);
}

void GraphicsContext::renderFrameRect(const Rect& rect, double width) {
    // Each inset is at most half the side: for a 10 by 4 rectangle and width 3, the inset is 3 by
    // 2, so the inner rectangle is 4 by 0 and the frame fills the whole rectangle.
    const double wx = std::min(width, rect.width() / 2);
    const double wy = std::min(width, rect.height() / 2);
    BezierPath frame = BezierPath::withRect(rect);
    frame.appendRect(rect.insetBy(wx, wy));
    // Under even-odd the inner rectangle is a hole whatever direction either rectangle is traced
    // in.
    frame.setWindingRule(WindingRule::EvenOdd);
    renderFillPath(frame);
}

} // namespace platform
