/*
 * Draws a repeat sign whose outline is its glyph followed by the circled numbers of its passes,
 * built by the object view factory from the symbol's pass states and font. updateView rebuilds
 * that outline and resets the natural size before the fixed-ratio base fits it to the frame. A
 * double click with a delegate goes to the delegate instead of starting a resize or move.
 */
#include "glyphs/TOVRepeatWithIdNumberView.h"

#include "glyphs/TOVObjectController.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/SymbolRepeat.h"
#include "model/TOVUtils.h"
#include "platform/ui/Event.h"

std::shared_ptr<TOVObjectView>
TOVRepeatWithIdNumberView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVRepeatWithIdNumberView>(frame);
}

void TOVRepeatWithIdNumberView::mouseDown(const platform::Event& event) {
    if (event.clickCount() == 2 && delegate()) {
        delegate()->repeatDaCapoViewDidDoulbleClick(this);
        return;
    }
    TOVResizableFixedView::mouseDown(event);
}

// A symbol that is not a SymbolRepeat is drawn with default-constructed pass states; without a
// factory there is no outline.
std::optional<platform::BezierPath> TOVRepeatWithIdNumberView::pathOfSymbol(const Symbol& symbol) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (!factory) {
        return std::nullopt;
    }
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(&symbol);
    const TOVRepeatNumberStates states = repeat ? repeat->repeatNumberStates() : TOVRepeatNumberStates{};
    return factory->repeatIdNumberViewPathWithTypeStatesFontID(symbol.type(), states,
                                                               symbol.plugInFontIDText());
}

void TOVRepeatWithIdNumberView::createPathDynamically() {
    const Symbol* model = symbol();
    if (!model || !TOVUtils::objectViewFactory()) {
        return;
    }
    auto path = pathOfSymbol(*model);
    const platform::Size size = path ? path->bounds().size : platform::Size();
    setBezierPath(std::move(path));
    setDefaultViewSize(size);
}

QString TOVRepeatWithIdNumberView::readingText() const {
    QString text = TOVResizableFixedView::readingText();
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(symbol());
    if (text.isEmpty() || repeat == nullptr) {
        return text;
    }
    const TOVRepeatNumberStates states = repeat->repeatNumberStates();
    QString numbers;
    // Passes 1 to 8 map to states 0 to 7, so with passes 1 and 3 on, a sign reading "D.S." reads
    // "D.S. ①③".
    for (int pass = 1; pass <= 8; ++pass) {
        if (states[pass - 1] == 1) {
            numbers += QChar(0x2460 + pass - 1); // the circled figure
        }
    }
    return numbers.isEmpty() ? text : text + QLatin1Char(' ') + numbers;
}

void TOVRepeatWithIdNumberView::updateView() {
    // The outline is rebuilt first so that the base's fit to the frame scales the new outline, not
    // the old one.
    createPathDynamically();
    TOVResizableFixedView::updateView();
    setNeedsDisplay();
}
