/*
 * Draws the piece that closes a volta bracket and keeps its join to the opening piece up to date.
 * It takes its inset, line height, colour and stroke from TOVRepeatVoltaView, so its line sits
 * where the opening piece's line sits when it has no text. A move or resize that changes the frame
 * asks the host to redraw a full-width band around the old and new frames, because the join
 * between the pieces may lie anywhere in that band.
 */
#include "glyphs/TOVRepeatVoltaEndView.h"

#include "glyphs/TOVRepeatVoltaView.h"
#include "platform/graphics/GraphicsContext.h"

std::shared_ptr<TOVObjectView>
TOVRepeatVoltaEndView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVRepeatVoltaEndView>(frame);
}

void TOVRepeatVoltaEndView::drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) {
    TOVResizableFreeView::drawRect(dirty, ctx);
    const double l = TOVRepeatVoltaView::kBracketInset;
    const double r = bounds().width() - TOVRepeatVoltaView::kBracketInset;
    const double bottom = bounds().height() - TOVRepeatVoltaView::kBracketInset;
    // The line stands where it stands on the opening bracket, at half the height of a text.
    const double m = TOVRepeatVoltaView::bracketLineY(QString());
    ctx.setStrokeColor(TOVRepeatVoltaView::bracketColor(state()));
    // For width w and height h, the path runs (inset, m) to (w − inset, m), then down to (w −
    // inset, h − inset).
    TOVRepeatVoltaView::strokeBracketLine(ctx, {{l, m}, {r, m}, {r, bottom}});
}

void TOVRepeatVoltaEndView::setFrameOrigin(platform::Point origin) {
    // The frame is read before the base call so that the redraw covers where the piece was as well
    // as where it is now; an unchanged frame asks for no redraw.
    const platform::Rect before = frame();
    TOVResizableFreeView::setFrameOrigin(origin);
    if (frame() != before) {
        TOVRepeatVoltaView::redrawJoinBand(*this, before);
    }
}

void TOVRepeatVoltaEndView::setFrameSize(platform::Size size) {
    const platform::Rect before = frame();
    TOVResizableFreeView::setFrameSize(size);
    if (frame() != before) {
        TOVRepeatVoltaView::redrawJoinBand(*this, before);
    }
}

std::optional<platform::BezierPath> TOVRepeatVoltaEndView::knockoutOutline() const {
    return TOVRepeatVoltaView::inkOutline(*this);
}
