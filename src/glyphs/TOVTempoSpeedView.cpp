/*
 * Draws the metronome mark from its symbol's speed. pathOfSymbol builds the outline through the
 * shared object view factory, and createPathDynamically stores that outline and its size on each
 * updateView. readingText gives the same speed as text, and a double click goes to the delegate.
 */
#include "glyphs/TOVTempoSpeedView.h"

#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/SymbolTempo.h"
#include "model/TOVUtils.h"

#include <algorithm>

using platform::Rect;
using platform::Size;

TOVTempoSpeedView::TOVTempoSpeedView(const Rect& frame) : TOVResizableFixedView(frame) {}

std::shared_ptr<TOVObjectView> TOVTempoSpeedView::newInstanceWithFrame(const Rect& frame) const {
    return std::make_shared<TOVTempoSpeedView>(frame);
}

std::optional<platform::BezierPath> TOVTempoSpeedView::pathOfSymbol(const Symbol& symbol) {
    const TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (factory == nullptr) {
        return std::nullopt;
    }
    const auto* tempo = dynamic_cast<const SymbolTempo*>(&symbol);
    // A symbol that is not a SymbolTempo counts as speed 0, and speeds above kMaximumSpeed are
    // capped, so a speed of 1500 draws as 999.
    const std::uint64_t speed = std::min(tempo ? tempo->speed() : 0, kMaximumSpeed);
    return factory->tempoSpeedPathWithSpeedFontID(speed, symbol.plugInFontIDText());
}

void TOVTempoSpeedView::createPathDynamically() {
    const Symbol* model = symbol();
    if (!model) {
        return;
    }
    std::optional<platform::BezierPath> path = pathOfSymbol(*model);
    // Without an outline the default size becomes empty, 0 by 0.
    const Size size = path ? path->bounds().size : Size();
    setBezierPath(std::move(path));
    setDefaultViewSize(size);
}

QString TOVTempoSpeedView::readingText() const {
    const auto* tempo = dynamic_cast<const SymbolTempo*>(symbol());
    const std::uint64_t speed = std::min(tempo ? tempo->speed() : 0, kMaximumSpeed);
    // A speed of 0 sets no digits.
    return speed > 0 ? QStringLiteral("\u2669 = %1").arg(speed) : QStringLiteral("\u2669 =");
}

void TOVTempoSpeedView::updateView() {
    createPathDynamically();
    TOVResizableFixedView::updateView();
    setNeedsDisplay();
}

void TOVTempoSpeedView::mouseDown(const platform::Event& event) {
    // Only an exact double click is taken here; single and triple clicks go to the base class.
    if (event.clickCount() != 2) {
        TOVResizableFixedView::mouseDown(event);
        return;
    }
    // Without a delegate a double click does nothing; it is not passed on to the base class.
    if (TOVObjectController* controller = delegate()) {
        controller->tempoSpeedViewDidDoulbleClick(this);
    }
}
