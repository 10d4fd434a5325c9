#pragma once

#include "glyphs/TOVResizableFreeView.h"
#include "platform/foundation/Color.h"
#include "platform/graphics/Font.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class GraphicsContext;
}

// The bracket over the bars of a volta: a hook down on the left, a line across at half the height of its
// text, and the text (the symbol's identifier, "1." for example) near its start. Both sizes change freely;
// a double click asks for the text. The other bracket views draw with the helpers here.
class TOVRepeatVoltaView : public TOVResizableFreeView {
public:
    // The ends of every bracket lie this far inside the frame, and its hooks end this far above the
    // bottom.
    static constexpr double kBracketInset = 2.0;
    // How far apart in height the lines of a volta's two pieces may stand and still be joined.
    static constexpr double kJoinTolerance = 6.0;
    // Where the opening piece's number starts across.
    static constexpr double kTextX = 32.0;

    using TOVResizableFreeView::TOVResizableFreeView;

    void mouseDown(const platform::Event& event) override;
    int editPropertiyType() const override { return 3; }
    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;
    // A moved or resized piece has its join drawn anew.
    void setFrameOrigin(platform::Point origin) override;
    void setFrameSize(platform::Size size) override;

    // The text style of every bracket, "Lucida Grande" at 13 points.
    static platform::Font bracketFont();
    // The colour of the view's state: selected, drop target or normal.
    static platform::Color bracketColor(int state);
    // The symbol's identifier; empty without a repeat symbol.
    static QString bracketText(const Symbol* symbol);
    // Strokes the points as one line, 1.0 wide with round caps.
    static void strokeBracketLine(platform::GraphicsContext& ctx,
                                  std::initializer_list<platform::Point> points);
    // The height of the bracket's line in a view (y down): half the height of the text, or of "A".
    static double bracketLineY(const QString& text);

    // What a volta's piece (opening or closing) draws, in its bounds: its hook, its line across and the
    // opening piece's number. Laid out by these, a volta leaves room under its line and beside its hook and
    // number; its frame holds the chords under it. Empty for any other view.
    static std::vector<platform::Rect> pieceInk(const TOVObjectView& piece);
    // The same as one path, for the knockout of either piece; none for any other view.
    static std::optional<platform::BezierPath> inkOutline(const TOVObjectView& piece);

    // A volta is dropped as two pieces, its opening one and its closing one (TOVRepeatVoltaEndView), that
    // the user places over the bars of the ending; the line between them is drawn by the line of bars
    // they stand over (their own views are clipped to their frames). The join runs from the end of the
    // opening piece's line to the start of the closing piece's, in the coordinates of the pieces'
    // superview; there is none when the closing piece's line does not start to the right of the opening
    // piece's end or stands more than kJoinTolerance higher or lower.
    static std::optional<std::pair<platform::Point, platform::Point>> joinOf(const TOVObjectView& start,
                                                                             const TOVObjectView& end);
    // Asks the piece's superview to redraw, across its whole width, the band of the piece's height before
    // and after a change of its frame, where its join is drawn.
    static void redrawJoinBand(platform::View& piece, const platform::Rect& before);

protected:
    // What the knockout clears: the hook, the line and the number, as pieceInk gives them.
    std::optional<platform::BezierPath> knockoutOutline() const override { return inkOutline(*this); }
    bool knockoutOutlineIsInk() const override { return false; }
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;
};
