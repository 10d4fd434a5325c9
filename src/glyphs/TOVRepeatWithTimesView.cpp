/*
 * Draws the repeat-times sign. Its outline comes from the factory for the symbol's count and font,
 * and is rebuilt on every updateView before the fixed-ratio base fits it to the frame. A double
 * click with a delegate asks for the count instead of starting a resize or move.
 */
#include "glyphs/TOVRepeatWithTimesView.h"

#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/SymbolRepeat.h"
#include "model/TOVUtils.h"
#include "platform/ui/Event.h"

std::shared_ptr<TOVObjectView>
TOVRepeatWithTimesView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVRepeatWithTimesView>(frame);
}

void TOVRepeatWithTimesView::mouseDown(const platform::Event& event) {
    if (event.clickCount() == 2 && delegate()) {
        delegate()->repeatTimesViewDidDoulbleClick(this);
        return;
    }
    TOVResizableFixedView::mouseDown(event);
}

std::optional<platform::BezierPath> TOVRepeatWithTimesView::pathOfSymbol(const Symbol& symbol) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (!factory) {
        return std::nullopt;
    }
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(&symbol);
    // A negative count is no count: it shows the glyph of 2 like every count without a glyph.
    const std::int64_t count = repeat ? repeat->repeatIDNumber() : 0;
    // Counts of zero or below reach the factory as 0.
    return factory->repeatTimesPathWithTimesFontID(count > 0 ? static_cast<std::uint64_t>(count) : 0,
                                                   symbol.plugInFontIDText());
}

void TOVRepeatWithTimesView::createPathDynamically() {
    const Symbol* model = symbol();
    if (!model || !TOVUtils::objectViewFactory()) {
        return;
    }
    auto path = pathOfSymbol(*model);
    const platform::Size size = path ? path->bounds().size : platform::Size();
    setBezierPath(std::move(path));
    setDefaultViewSize(size);
}

// Counts 3 to 12 read as themselves; 0, 1, a negative count or 15 all read "2×".
QString TOVRepeatWithTimesView::readingText() const {
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(symbol());
    const std::int64_t count = repeat ? repeat->repeatIDNumber() : 0;
    // Every count without a glyph of its own shows the glyph of 2.
    return QStringLiteral("%1\u00D7").arg(count >= 3 && count <= 12 ? count : 2);
}

void TOVRepeatWithTimesView::updateView() {
    // The path and natural size are set before the base places the view and fits the path.
    createPathDynamically();
    TOVResizableFixedView::updateView();
    setNeedsDisplay();
}
