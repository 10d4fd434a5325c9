/*
 * Shows one chord as an outline typeset by the glyph layer's chord factory from the chord's
 * element values, kept in chordElems_ so the view can tell when the model's chord changed.
 * createPathDynamically asks the factory for the outline and natural size; updateView re-reads the
 * chord and typesets it again before the base class places the view. Point conversions between
 * view and stored positions add and remove the owner's chord raise. drawScale_ shrinks only the
 * drawing, about the left end of the base line, through one transform used both for drawing and
 * for the knockout outline. Control-clicks, right clicks and double clicks go to the delegate.
 */
#include "glyphs/TOVChordObjectView.h"

#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewOwner.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Line.h"
#include "model/TOVUtils.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

namespace {

// The chord glyph factory the application registered, when it is the glyph layer's own.
TOVChordViewFactory* chordFactory() {
    // Null when none is registered or it is another kind of factory; the view then has no outline,
    // a default size, an empty reading text and offsetY 0.
    return dynamic_cast<TOVChordViewFactory*>(TOVUtils::chordViewFactory());
}

} // namespace

std::shared_ptr<TOVChordObjectView> TOVChordObjectView::withChord(Chord* chord) {
    auto view = std::make_shared<TOVChordObjectView>(platform::Rect());
    // Without a chord the element values keep their defaults and are still typeset.
    view->chordData_ = chord;
    if (chord) {
        view->chordElems_ = chord->chordElems();
    }
    view->createPathDynamically();
    view->setFrameSize(view->defaultViewSize());
    return view;
}

void TOVChordObjectView::setSymbolTypesetByWithChord(Chord* chord) {
    // Only the same chord, given to a view that has no symbol yet, takes the shortcut; anything
    // else is set as usual.
    if (chord == nullptr || chord != chordData_ || symbol() != nullptr) {
        setSymbol(chord);
        return;
    }
    // What updateView does after typesetting: the view takes its place.
    setSymbolWithoutUpdate(chord);
    TOVResizableFixedView::updateView();
}

std::shared_ptr<TOVObjectView> TOVChordObjectView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVChordObjectView>(frame);
}

void TOVChordObjectView::createPathDynamically() {
    std::optional<platform::BezierPath> path;
    platform::Size size;
    if (TOVChordViewFactory* factory = chordFactory()) {
        // Without chord data the empty font ID is passed; an unknown ID makes the factory look
        // only in its default library.
        const std::string fontID = chordData_ ? chordData_->plugInFontIDText() : std::string();
        path = factory->bezierPathFromChordFontIDSize(chordElems_, fontID, size);
    }
    setBezierPath(std::move(path));
    // The chord's own size is the song's, measured with the chord (TOVSongMeasures): the view reads it.
    setDefaultViewSize(size);
}

void TOVChordObjectView::updateView() {
    if (chordData_) {
        chordElems_ = chordData_->chordElems();
        createPathDynamically();
    }
    TOVResizableFixedView::updateView();
}

QString TOVChordObjectView::readingText() const {
    const TOVChordViewFactory* factory = chordFactory();
    return factory != nullptr && bezierPath() ? factory->textOfChord(chordElems_) : QString();
}

std::optional<platform::ReadingPlace> TOVChordObjectView::readingPlace() const {
    const auto* chord = dynamic_cast<const Chord*>(symbol());
    const Bar* bar = chord != nullptr ? chord->bar() : nullptr;
    if (bar == nullptr) {
        return std::nullopt;
    }
    const Line* line = bar->line();
    const bool lower = line != nullptr && line->isLowerOfDoublePart();
    // Two places per bar keep the order: bar 5 gives 10 for an upper or single line and 11 for the
    // lower line of a double part.
    return platform::ReadingPlace{2 * bar->num() + (lower ? 1 : 0), chord->timing()};
}

void TOVChordObjectView::followChordRaise() {
    Symbol* model = symbol();
    // A different chord, changed elements or a zero scale need full typesetting through
    // updateView.
    if (chordData_ == nullptr || model != chordData_ || model->scale() == 0 ||
        chordData_->chordElems() != chordElems_) {
        updateView();
        return;
    }
    const platform::Size initial = symbolInitialSize();
    // The size expected at the model's scale: initial 40 by 20 at scale 1.5 gives 60 by 30; only
    // when the frame already has that size is the view just moved.
    const platform::Size size{initial.width * model->scale(), initial.height * model->scale()};
    if (size != frame().size) {
        updateView();
        return;
    }
    // The raise moves the view only: at its size the outline already stands fitted to the frame.
    placeAtDataFrame(platform::Rect(model->frame().origin, size));
    setNeedsDisplay();
}

namespace {
double raiseOf(const TOVObjectView& view) {
    const TOVObjectViewOwner* owner = view.barViewBelongTo();
    // Views outside an owner have no raise.
    return owner != nullptr ? owner->chordRaise() : 0.0;
}
} // namespace

platform::Point TOVChordObjectView::convertPointFromViewOriginToDataOrigin(platform::Point point) const {
    platform::Point data = TOVResizableFixedView::convertPointFromViewOriginToDataOrigin(point);
    // The stored position is the view position plus the raise: with raise 4, view y 10 is stored
    // as 14, and the inverse below gives 10 back.
    data.y += raiseOf(*this);
    return data;
}

platform::Point TOVChordObjectView::convertPointFromDataOriginToViewOrigin(platform::Point point) const {
    return TOVResizableFixedView::convertPointFromDataOriginToViewOrigin({point.x, point.y - raiseOf(*this)});
}

void TOVChordObjectView::setDrawScale(double scale) {
    // Equal scales return early, with no redraw.
    if (scale == drawScale_) {
        return;
    }
    drawScale_ = scale;
    setNeedsDisplay();
}

double TOVChordObjectView::baselineInBounds() const {
    const platform::Rect b = bounds();
    // The outline fills the bounds; what stands under the base line is typeset at the natural size.
    const double natural = defaultViewSize().height;
    const double ratio = natural > 0 ? b.height() / natural : 1.0;
    return b.maxY() - offsetY() * ratio;
}

platform::AffineTransform TOVChordObjectView::drawTransform() const {
    if (drawScale_ == 1.0) {
        return platform::AffineTransform::identity();
    }
    const double x = bounds().minX();
    const double y = baselineInBounds();
    // Moves the pivot to the origin, scales both axes and moves back, so the point (minX, base
    // line) stays fixed.
    platform::AffineTransform transform = platform::AffineTransform::translation(x, y);
    transform.scale(drawScale_);
    transform.translate(-x, -y);
    return transform;
}

platform::Rect TOVChordObjectView::drawnFrame() const {
    const platform::Rect f = frame();
    if (drawScale_ == 1.0) {
        return f;
    }
    // The base line in the frame's coordinates, with the bounds' origin at the frame's.
    const double baseline = f.minY() + baselineInBounds() - bounds().minY();
    return platform::Rect(f.minX(), baseline - (baseline - f.minY()) * drawScale_, f.width() * drawScale_,
                          f.height() * drawScale_);
}

void TOVChordObjectView::drawBezierPath(platform::GraphicsContext& ctx) {
    if (drawScale_ == 1.0) {
        TOVResizableFixedView::drawBezierPath(ctx);
        return;
    }
    // The transform applies only around the base drawing and is restored, so later drawing is
    // unaffected.
    ctx.saveGraphicsState();
    ctx.concatTransform(drawTransform());
    TOVResizableFixedView::drawBezierPath(ctx);
    ctx.restoreGraphicsState();
}

std::optional<platform::BezierPath> TOVChordObjectView::knockoutOutline() const {
    std::optional<platform::BezierPath> outline = TOVResizableFixedView::knockoutOutline();
    if (outline && drawScale_ != 1.0) {
        // So that the knocked-out area matches the smaller drawing.
        outline->transformUsingAffineTransform(drawTransform());
    }
    return outline;
}

double TOVChordObjectView::offsetY() const {
    const TOVChordViewFactory* factory = chordFactory();
    return factory ? factory->offsetYUnderBaseline(chordElems_) : 0.0;
}

std::uint64_t TOVChordObjectView::timing() const {
    const auto* chord = dynamic_cast<const Chord*>(symbol());
    return chord ? chord->timing() : 0;
}

void TOVChordObjectView::mouseDown(const platform::Event& event) {
    // A Control-click is handled exactly as a right click and never reaches the base class.
    if (event.controlKey()) {
        rightMouseDown(event);
        return;
    }
    // A double click is consumed even without a delegate; single clicks go on to the base class.
    if (event.clickCount() == 2) {
        if (delegate()) {
            delegate()->chordViewDidDoubleClick(this);
        }
        return;
    }
    TOVResizableFixedView::mouseDown(event);
}

void TOVChordObjectView::rightMouseDown(const platform::Event&) {
    if (delegate()) {
        delegate()->chordViewDidRightClick(this);
    }
}
