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

void TOVRepeatWithIdNumberView::createPathDynamically() {
    Symbol* model = symbol();
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    if (!model || !factory) {
        return;
    }
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(model);
    const TOVRepeatNumberStates states = repeat ? repeat->repeatNumberStates() : TOVRepeatNumberStates{};
    auto path = factory->repeatIdNumberViewPathWithTypeStatesFontID(model->type(), states,
                                                                    model->plugInFontID().toStdString());
    const platform::Size size = path ? path->bounds().size : platform::Size();
    setBezierPath(std::move(path));
    setDefaultViewSize(size);
    model->setInitialSize(size);
}

QString TOVRepeatWithIdNumberView::readingText() const {
    QString text = TOVResizableFixedView::readingText();
    const auto* repeat = dynamic_cast<const SymbolRepeat*>(symbol());
    if (text.isEmpty() || repeat == nullptr) {
        return text;
    }
    const TOVRepeatNumberStates states = repeat->repeatNumberStates();
    QString numbers;
    for (int pass = 1; pass <= 8; ++pass) {
        if (states[pass - 1] == 1) {
            numbers += QChar(0x2460 + pass - 1); // the circled figure
        }
    }
    return numbers.isEmpty() ? text : text + QLatin1Char(' ') + numbers;
}

void TOVRepeatWithIdNumberView::updateView() {
    createPathDynamically();
    TOVResizableFixedView::updateView();
    setNeedsDisplay();
}
