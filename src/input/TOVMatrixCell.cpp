/*
 * Draws one cell of the rhythm matrix and keeps its hover and dragging looks apart. The outline is
 * stroked first, then the kind picks the fill: a slash black, a rest white, an empty cell white
 * with a dark grey cross. A lock state from Melody to Sextuplet replaces any of these with a grey
 * fill and a glyph: text for Melody, 16 and 32, or a digit under a bracket for the tuplets. The
 * outline path is built once from the first frame and after that only translated.
 */
#include "input/TOVMatrixCell.h"

#include "model/TOVUtils.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

#include <QString>

namespace {

// The lock glyphs' text: DejaVu Sans, installed wherever the program runs (the user's font otherwise).
platform::Font lockFont() {
    return platform::Font::namedOrUserFont(QStringLiteral("DejaVu Sans"), 10.0);
}

} // namespace

TOVMatrixCell::TOVMatrixCell(const platform::Rect& frame)
    : frame_(frame), path_(platform::BezierPath::withRect(frame)) {}

void TOVMatrixCell::setHover(bool hover) {
    // Setting the current value again changes nothing, so repeating true does not clear dragging;
    // both flags are never true together because each setter clears the other on its way to true.
    if (hover == hover_) {
        return;
    }
    hover_ = hover;
    if (hover) {
        dragging_ = false;
    }
}

void TOVMatrixCell::setDragging(bool dragging) {
    if (dragging == dragging_) {
        return;
    }
    dragging_ = dragging;
    if (dragging) {
        hover_ = false;
    }
}

void TOVMatrixCell::setFrame(const platform::Rect& frame) {
    // Only the change of origin is applied to the path, e.g. a frame moved from x 10 to x 38
    // shifts the outline by 28; the stored frame takes the new size too, which hit testing, the
    // cross and the glyph positions use.
    path_.translate(frame.x() - frame_.x(), frame.y() - frame_.y());
    frame_ = frame;
}

bool TOVMatrixCell::hitTestInFrame(platform::Point point) const {
    return frame_.minX() <= point.x && point.x <= frame_.maxX() && frame_.minY() <= point.y &&
           point.y <= frame_.maxY();
}

void TOVMatrixCell::drawWithFrame(platform::GraphicsContext& ctx) const {
    ctx.saveGraphicsState();
    ctx.setStrokeColor(platform::Color::black());
    ctx.strokePath(path_);
    // Each fill covers the inner half of the outline.
    switch (kind_) {
    case KindSlash:
        drawRhythmValid(ctx);
        break;
    case KindRest:
        drawRhythmRest(ctx);
        break;
    case KindEmpty:
        drawRhythmEmpty(ctx);
        break;
    default:
        break;
    }
    // The hover colour wins if both flags were set; the one-point frame is drawn in the fill
    // colour over the outline.
    if (hover_ || dragging_) {
        ctx.setFillColor(hover_ ? TOVUtils::matrixCellHoverColor() : TOVUtils::matrixCellDraggingColor());
        ctx.frameRect(frame_, 1.0);
    }
    ctx.restoreGraphicsState();
}

void TOVMatrixCell::drawRhythmValid(platform::GraphicsContext& ctx) const {
    if (drawLocked(ctx)) {
        return;
    }
    ctx.setFillColor(platform::Color::black());
    ctx.fillPath(path_);
}

void TOVMatrixCell::drawRhythmRest(platform::GraphicsContext& ctx) const {
    if (drawLocked(ctx)) {
        return;
    }
    ctx.setFillColor(platform::Color::white());
    ctx.fillPath(path_);
}

void TOVMatrixCell::drawRhythmEmpty(platform::GraphicsContext& ctx) const {
    // A locked empty cell gets only the lock look; a lock value outside Melody to Sextuplet leaves
    // the bare outline, since drawLocked draws nothing for it.
    if (lockState_ != LockNone) {
        drawLocked(ctx);
        return;
    }
    ctx.setFillColor(platform::Color::white());
    ctx.fillPath(path_);
    platform::BezierPath cross;
    cross.moveTo({frame_.minX(), frame_.minY()});
    cross.lineTo({frame_.maxX(), frame_.maxY()});
    cross.moveTo({frame_.maxX(), frame_.minY()});
    cross.lineTo({frame_.minX(), frame_.maxY()});
    ctx.setStrokeColor(platform::Color::darkGray());
    ctx.strokePath(cross);
}

bool TOVMatrixCell::drawLocked(platform::GraphicsContext& ctx) const {
    // Values outside the five lock states return false, so slash and rest cells fall back to their
    // own fill.
    if (lockState_ < LockMelody || lockState_ > LockSextuplet) {
        return false;
    }
    ctx.setFillColor(platform::Color::gray());
    ctx.fillPath(path_);
    switch (lockState_) {
    case LockMelody:
        drawLockedText(ctx, "M");
        break;
    case Lock16th:
        drawLockedText(ctx, "16");
        break;
    case Lock32nd:
        drawLockedText(ctx, "32");
        break;
    case LockTriplet:
        drawLockedTuplet(ctx, "3");
        break;
    // Only LockSextuplet reaches here, since the range check above excludes every other value.
    default:
        drawLockedTuplet(ctx, "6");
        break;
    }
    return true;
}

void TOVMatrixCell::drawLockedText(platform::GraphicsContext& ctx, const char* text) const {
    // The text's origin sits 6 points left of and above the cell's centre.
    ctx.drawText(QString::fromLatin1(text), lockFont(), {frame_.midX() - 6.0, frame_.midY() - 6.0},
                 platform::Color::black());
}

void TOVMatrixCell::drawLockedTuplet(platform::GraphicsContext& ctx, const char* digit) const {
    ctx.drawText(QString::fromLatin1(digit), lockFont(), {frame_.midX() - 3.0, frame_.midY() - 6.0},
                 platform::Color::black());
    // The bracket's legs point down, with a gap in the middle for the digit.
    const double bracketY = frame_.midY() - 2.0;
    platform::BezierPath bracket;
    // For a cell from x 0 to 40, the legs stand at x 3 and x 37, and the horizontal runs stop at
    // 14 and resume at 26, which leaves 12 points for the digit drawn from x 17.
    bracket.moveTo({frame_.minX() + 3.0, frame_.maxY()});
    bracket.lineTo({frame_.minX() + 3.0, bracketY});
    bracket.lineTo({frame_.midX() - 6.0, bracketY});
    bracket.moveTo({frame_.midX() + 6.0, bracketY});
    bracket.lineTo({frame_.maxX() - 3.0, bracketY});
    bracket.lineTo({frame_.maxX() - 3.0, frame_.maxY()});
    bracket.setLineWidth(0.5);
    ctx.setStrokeColor(platform::Color::gray());
    ctx.strokePath(bracket);
}
