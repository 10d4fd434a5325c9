/*
 * Turns each render call of the GraphicsContext into a DrawingCall appended to calls_, so tests
 * can read what was drawn, in order. Each render method except renderTextOfOutline goes through
 * record(), which captures the current transform and the path both as given and in the context's
 * space. The method then fills the fields its kind needs on the returned reference.
 * renderTextOfOutline records nothing of its own: it tags the last recorded call with its text, so
 * it must follow the fill it describes.
 */
#include "platform/graphics/RecordingGraphicsContext.h"

namespace platform {

// Copies out the matching calls in recording order; the result is empty when none match.
std::vector<DrawingCall> RecordingGraphicsContext::callsOfKind(DrawingCall::Kind kind) const {
    std::vector<DrawingCall> result;
    for (const DrawingCall& call : calls_) {
        if (call.kind == kind) {
            result.push_back(call);
        }
    }
    return result;
}

// The returned reference points into calls_ and holds only until the next push_back, so callers
// set all their fields before anything else is recorded.
DrawingCall& RecordingGraphicsContext::record(DrawingCall::Kind kind, const BezierPath& path) {
    DrawingCall call;
    call.kind = kind;
    call.transform = currentTransform();
    call.path = path;
    // The device path and its bounds use the transform at call time, so later transform changes
    // leave recorded calls as they were.
    call.devicePath = currentTransform().transformBezierPath(path);
    call.deviceBounds = call.devicePath.bounds();
    calls_.push_back(std::move(call));
    return calls_.back();
}

void RecordingGraphicsContext::renderClipToPath(const BezierPath& path) {
    record(DrawingCall::Kind::ClipToPath, path);
}

void RecordingGraphicsContext::renderClipToRect(const Rect& rect) {
    // Rectangle kinds record their outline as the path, so deviceBounds covers the rectangle in
    // the context's space.
    record(DrawingCall::Kind::ClipToRect, BezierPath::withRect(rect)).rect = rect;
}

void RecordingGraphicsContext::renderFillPath(const BezierPath& path) {
    record(DrawingCall::Kind::FillPath, path).color = fillColor();
}

void RecordingGraphicsContext::renderStrokePath(const BezierPath& path) {
    DrawingCall& call = record(DrawingCall::Kind::StrokePath, path);
    call.color = strokeColor();
    // The width comes from the path itself, whereas rectangle strokes take the context's width.
    call.lineWidth = path.lineWidth();
}

void RecordingGraphicsContext::renderFillRect(const Rect& rect) {
    DrawingCall& call = record(DrawingCall::Kind::FillRect, BezierPath::withRect(rect));
    call.rect = rect;
    call.color = fillColor();
}

void RecordingGraphicsContext::renderStrokeRect(const Rect& rect) {
    BezierPath path = BezierPath::withRect(rect);
    // The context's width is set on the outline so the recorded path carries the width the stroke
    // used.
    path.setLineWidth(lineWidth());
    DrawingCall& call = record(DrawingCall::Kind::StrokeRect, path);
    call.rect = rect;
    call.color = strokeColor();
    call.lineWidth = lineWidth();
}

void RecordingGraphicsContext::renderFrameRect(const Rect& rect, double width) {
    DrawingCall& call = record(DrawingCall::Kind::FrameRect, BezierPath::withRect(rect));
    call.rect = rect;
    // A frame records the fill colour, not the stroke colour, and its width is the frame's own
    // argument.
    call.color = fillColor();
    call.lineWidth = width;
}

void RecordingGraphicsContext::renderTextRun(const PlacedTextRun& placed) {
    // The box height is the font's line height, not a glyph extent: a run 40 wide at top-left
    // (10,20) with line height 14 records the rect (10,20,40,14).
    const Rect box(placed.topLeft, Size{placed.width, placed.run.font.lineHeight()});
    DrawingCall& call = record(DrawingCall::Kind::Text, BezierPath::withRect(box));
    call.rect = box;
    call.color = placed.run.color;
    call.text = placed.run.text;
    call.font = placed.run.font;
    call.point = placed.topLeft;
    call.devicePoint = currentTransform().transformPoint(placed.topLeft);
    call.underline = placed.run.underline;
    call.strikethrough = placed.run.strikethrough;
}

void RecordingGraphicsContext::renderTextOfOutline(const QString& text, const Rect&,
                                                   const std::optional<ReadingPlace>&) {
    // Kept with the fill it follows (a rectangle's fill is recorded as one).
    if (!calls_.empty()) {
        // With nothing recorded yet the text is dropped; the bounds and reading place are never
        // kept.
        calls_.back().text = text;
    }
}

void RecordingGraphicsContext::renderImage(const Image& image, const Rect& destination, double opacity) {
    // Only the image's source path and size are kept, not its pixels.
    DrawingCall& call = record(DrawingCall::Kind::Image, BezierPath::withRect(destination));
    call.rect = destination;
    call.imagePath = image.sourcePath();
    call.imageSize = image.size();
    call.opacity = opacity;
}

} // namespace platform
