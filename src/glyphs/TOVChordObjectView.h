#pragma once

#include "glyphs/TOVResizableFixedView.h"
#include "model/TOVChordElems.h"
#include "platform/graphics/AffineTransform.h"

#include <cstdint>
#include <memory>

class Chord;

// One chord of a bar, drawn as its typeset outline; selected, moved and resized with a fixed ratio like
// any symbol. A double click, a right click or a Control-click asks the controller for the chord input
// window. The chord is also the view's symbol.
class TOVChordObjectView : public TOVResizableFixedView {
public:
    using TOVResizableFixedView::TOVResizableFixedView;

    // A view of the chord's outline, sized to it; the chord is not yet the view's symbol.
    static std::shared_ptr<TOVChordObjectView> withChord(Chord* chord);
    // Makes the chord the view of withChord(chord) takes as its symbol, as setSymbol does, without
    // typesetting it again: the chord must not have changed since (its frame and initial size aside, which
    // the placing reads). Any other chord goes through setSymbol.
    void setSymbolTypesetByWithChord(Chord* chord);

    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    // Typesets the chord value with the document's font under the current notation profile; the natural
    // size (and the symbol's) becomes the outline's size, (0, 0) when nothing is set.
    void createPathDynamically() override;
    // Re-reads the chord value and typesets it again, then places the view from the chord's frame and
    // scale.
    void updateView() override;
    // The chord's name as its glyphs spell it.
    QString readingText() const override;
    // In the order of the song's bars (a double line's upper bar before its lower one), then of the beats:
    // a page's text reads the chords as they are played, however the row stacks them.
    std::optional<platform::ReadingPlace> readingPlace() const override;
    // Places the view again for a changed chord raise of its owner. Typeset as it is, the outline is kept
    // when the chord and the view's size stay as they were; anything else goes through updateView.
    void followChordRaise();
    // The share of its size the chord is drawn at, both ways alike (its letters keep their proportions),
    // about the left end of its base line: below 1 where the layout makes it smaller so that it keeps clear
    // of the chord after it, the staff's end or what stands above. The frame, the stored size and the
    // selection keep the full size.
    double drawScale() const { return drawScale_; }
    void setDrawScale(double scale);
    // The height of the chord's base line in the view's bounds: the point the drawing is scaled about.
    double baselineInBounds() const;
    // From the outline as typeset to the outline as drawn, in the view's coordinates.
    platform::AffineTransform drawTransform() const;
    // The frame as far as the drawn outline reaches: the frame scaled about the left end of the base line.
    platform::Rect drawnFrame() const;
    void drawBezierPath(platform::GraphicsContext& ctx) override;
    // How much lower than the chord base line the view stands, so that the root stands on that line.
    double offsetY() const;
    const TOVChordElems& elems() const { return chordElems_; }
    // Ticks from the start of the bar.
    std::uint64_t timing() const;

    Chord* chordData() const { return chordData_; }
    void setChordData(Chord* chord) { chordData_ = chord; }
    const TOVChordElems& chordElems() const { return chordElems_; }
    void setChordElems(const TOVChordElems& elems) { chordElems_ = elems; }

    // The chord's stored place and the view's place differ by the owner's chord raise: drawn higher, a
    // chord still stores (and saves) the place it was given.
    platform::Point convertPointFromViewOriginToDataOrigin(platform::Point point) const override;
    platform::Point convertPointFromDataOriginToViewOrigin(platform::Point point) const override;

protected:
    std::shared_ptr<TOVObjectView> newInstanceWithFrame(const platform::Rect& frame) const override;
    // The outline as drawn: smaller where the layout draws the chord smaller.
    std::optional<platform::BezierPath> knockoutOutline() const override;

private:
    Chord* chordData_ = nullptr;
    TOVChordElems chordElems_;
    double drawScale_ = 1.0;
};
