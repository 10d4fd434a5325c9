/*
 * Draws the piece that opens a volta bracket: a hook up from the bottom on the left, a line
 * across, and the repeat's ID text set into that line. It also holds the static helpers that the
 * closing piece uses. bracketLineY places both lines at half a text height, so the two pieces line
 * up when their frames share a y. joinOf decides whether an opening piece and a closing piece are
 * close enough to be joined. redrawJoinBand invalidates the host around either piece whenever it
 * moves or is resized, and pieceInk and inkOutline give the rectangles that a knockout clears.
 */
#include "glyphs/TOVRepeatVoltaView.h"

#include "glyphs/TOVObjectController.h"
#include "model/SymbolRepeat.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Point;

std::shared_ptr<TOVObjectView> TOVRepeatVoltaView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVRepeatVoltaView>(frame);
}

platform::Font TOVRepeatVoltaView::bracketFont() {
    // The line height, the text width and the ink bounds all come from this one font, so the
    // drawing, the join and the knockout agree with each other.
    return platform::Font::namedOrUserFont("Lucida Grande", 13.0);
}

platform::Color TOVRepeatVoltaView::bracketColor(int state) {
    // State 1 selects the selected colour and state 2 the target colour; any other value, 0
    // included, gives the normal colour.
    switch (state) {
    case 1:
        return TOVUtils::objectSelectedColor();
    case 2:
        return TOVUtils::objectTargetColor();
    default:
        return TOVUtils::objectNormalColor();
    }
}

QString TOVRepeatVoltaView::bracketText(const Symbol* symbol) {
    // Any symbol that is not a SymbolRepeat, null included, gives empty text, and the bracket is
    // then drawn as one unbroken line.
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(symbol);
    return repeat ? repeat->repeatIDString() : QString();
}

void TOVRepeatVoltaView::strokeBracketLine(platform::GraphicsContext& ctx,
                                           std::initializer_list<Point> points) {
    platform::BezierPath line;
    bool first = true;
    // The first point starts the path and each later point extends it; an empty list strokes an
    // empty path.
    for (const Point& p : points) {
        if (first) {
            line.moveTo(p);
            first = false;
        } else {
            line.lineTo(p);
        }
    }
    // pieceInk relies on this width and these round caps when it widens each segment by half a
    // stroke.
    line.setLineWidth(1.0);
    line.setLineCapStyle(platform::LineCap::Round);
    ctx.strokePath(line);
}

double TOVRepeatVoltaView::bracketLineY(const QString& text) {
    // An empty text is measured as "A", so a bracket without a number and the closing piece place
    // their line at a text's half height rather than at 0.
    return bracketFont().sizeOfString(text.isEmpty() ? QStringLiteral("A") : text).height / 2;
}

std::optional<std::pair<Point, Point>> TOVRepeatVoltaView::joinOf(const TOVObjectView& start,
                                                                  const TOVObjectView& end) {
    const platform::Rect a = start.frame();
    const platform::Rect b = end.frame();
    // The opening piece's line ends at its right inset and the closing piece's line starts at its
    // left inset, both in the host's coordinates.
    const Point from{a.maxX() - kBracketInset, a.y() + bracketLineY(bracketText(start.symbol()))};
    const Point to{b.x() + kBracketInset, b.y() + bracketLineY(QString())};
    // The written form !(to.x > from.x) also rejects NaN. Equal x values give no join, for example
    // from.x 120 and to.x 120.
    if (!(to.x > from.x) || std::abs(to.y - from.y) > kJoinTolerance) {
        return std::nullopt;
    }
    return std::make_pair(from, to);
}

void TOVRepeatVoltaView::redrawJoinBand(platform::View& piece, const platform::Rect& before) {
    platform::View* host = piece.superview();
    if (host == nullptr) {
        return;
    }
    // The band spans the host's whole width because the join can run between the pieces anywhere
    // along the row. It reaches kJoinTolerance beyond the old and new frames together, the y
    // distance within which a join still counts.
    const platform::Rect band = before.unionWith(piece.frame());
    const platform::Rect across = host->bounds();
    host->setNeedsDisplayInRect(platform::Rect(across.x(), band.y() - kJoinTolerance, across.width(),
                                               band.height() + 2 * kJoinTolerance));
}

void TOVRepeatVoltaView::setFrameOrigin(Point origin) {
    const platform::Rect before = frame();
    TOVResizableFreeView::setFrameOrigin(origin);
    if (frame() != before) {
        redrawJoinBand(*this, before);
    }
}

void TOVRepeatVoltaView::setFrameSize(platform::Size size) {
    const platform::Rect before = frame();
    TOVResizableFreeView::setFrameSize(size);
    if (frame() != before) {
        redrawJoinBand(*this, before);
    }
}

void TOVRepeatVoltaView::mouseDown(const platform::Event& event) {
    // A double click goes only to the delegate, so the base class starts no selection or drag from
    // it; without a delegate it falls through to the base class.
    if (event.clickCount() == 2 && delegate()) {
        delegate()->repeatVoltaViewDidDoulbleClick(this);
        return;
    }
    TOVResizableFreeView::mouseDown(event);
}

std::vector<platform::Rect> TOVRepeatVoltaView::pieceInk(const TOVObjectView& piece) {
    const int type = piece.symbolType();
    // Types other than volta begin and end have no ink, so inkOutline answers nothing for them.
    if (type != TOVSymbolVoltaBegin && type != TOVSymbolVoltaEnd) {
        return {};
    }
    // Half the width of a stroke: the line is 1.0 wide, with round caps.
    constexpr double kHalf = 0.5;
    const double l = kBracketInset;
    const double r = piece.bounds().width() - kBracketInset;
    const double bottom = piece.bounds().height() - kBracketInset;
    const QString text = type == TOVSymbolVoltaBegin ? bracketText(piece.symbol()) : QString();
    const double m = bracketLineY(text);
    const double hook = type == TOVSymbolVoltaBegin ? l : r;
    // The first rect is the line across and the second is the hook from the line down to the
    // bottom. Each is widened by half a stroke on every side to cover the round caps.
    std::vector<platform::Rect> ink{
        platform::Rect(l - kHalf, m - kHalf, r - l + 2 * kHalf, 2 * kHalf),
        platform::Rect(hook - kHalf, m - kHalf, 2 * kHalf, bottom - m + 2 * kHalf)};
    if (!text.isEmpty()) {
        // The number by its glyphs: a line's height holds room above and below them that the chords and
        // signs under the line may use.
        const platform::Rect number = bracketFont().inkBoundsOfString(text);
        // The number is drawn at (kTextX, 0), so its ink bounds are shifted by kTextX in x only.
        ink.emplace_back(kTextX + number.x(), number.y(), number.width(), number.height());
    }
    return ink;
}

std::optional<platform::BezierPath> TOVRepeatVoltaView::inkOutline(const TOVObjectView& piece) {
    const std::vector<platform::Rect> ink = pieceInk(piece);
    if (ink.empty()) {
        return std::nullopt;
    }
    platform::BezierPath outline;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        platform::Rect rect = ink[i];
        // The line across ends where the piece's own line ends, rim included: the line of bars draws the join
        // on from there, and a rim past the end would cut a gap into it.
        if (i == 0) {
            // The cut is capped at half the width, so a short line shrinks to zero width instead
            // of a negative one. Only the line across is trimmed; the hook and the number keep
            // their full size.
            const double cut = std::min(kKnockoutRim + 0.5, rect.width() / 2);
            rect = platform::Rect(rect.x() + cut, rect.y(), rect.width() - 2 * cut, rect.height());
        }
        outline.appendRect(rect);
    }
    return outline;
}

void TOVRepeatVoltaView::drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) {
    TOVResizableFreeView::drawRect(dirty, ctx);
    const double w = bounds().width();
    const double h = bounds().height();
    const double l = kBracketInset;
    const double r = w - kBracketInset;
    const double bottom = h - kBracketInset;
    const platform::Font font = bracketFont();
    const platform::Color color = bracketColor(state());
    const QString text = bracketText(symbol());
    const double m = bracketLineY(text);
    ctx.setStrokeColor(color);
    if (text.isEmpty()) {
        strokeBracketLine(ctx, {{l, bottom}, {l, m}, {r, m}});
        return;
    }
    // The line breaks around the text, which leaves 4.0 on either side.
    const double textX = kTextX;
    const double tw = font.widthOfString(text);
    strokeBracketLine(ctx, {{l, bottom}, {l, m}, {textX - 4.0, m}});
    strokeBracketLine(ctx, {{textX + tw + 4.0, m}, {r, m}});
    ctx.drawText(text, font, {textX, 0}, color);
}
