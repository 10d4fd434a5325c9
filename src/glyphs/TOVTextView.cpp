/*
 * An object view that wraps a single TOVTextField and acts as its delegate. It sizes itself to the
 * field, scaled by displayScale_, and reports each new size to its text view delegate. bindValue
 * ties the field to a model attribute through reader and writer callbacks and an observation on
 * the key. The text typed in is written back when editing ends, and writingValue_ keeps the
 * observer from overwriting the field during that write.
 */
#include "glyphs/TOVTextView.h"

#include "model/SymbolText.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

TOVTextView::TOVTextView(const Rect& frame) : TOVObjectView(frame) {
    textField_ = std::make_shared<TOVTextField>();
    // The view receives the field's change and end-of-editing calls, which resize it and write the
    // bound value.
    textField_->setDelegate(this);
    addSubview(textField_);
}

TOVTextView::~TOVTextView() {
    // Removes the observation, whose callback captures this, before the view goes away.
    unbindValue();
    // The field is shared, so it may outlive this view; its delegate pointer is cleared so that it
    // does not point at a destroyed view.
    textField_->setDelegate(nullptr);
}

std::shared_ptr<TOVObjectView> TOVTextView::newInstanceWithFrame(const Rect& frame) const {
    return std::make_shared<TOVTextView>(frame);
}

void TOVTextView::copyFieldsInto(TOVObjectView& copy) const {
    TOVObjectView::copyFieldsInto(copy);
    // The copy comes from newInstanceWithFrame of this class, so it is a TOVTextView.
    auto& textCopy = static_cast<TOVTextView&>(copy);
    textCopy.textField_->setAttributedStringValue(textField_->attributedStringValue());
    textCopy.resize();
}

void TOVTextView::setEditing(bool editing) {
    // Setting the same state again does nothing, so startEdit and endEdit run only once per
    // change.
    if (editing == editing_) {
        return;
    }
    editing_ = editing;
    if (editing) {
        textField_->startEdit();
        resize();
        setNeedsDisplay();
    } else {
        textField_->endEdit();
        resize();
    }
}

void TOVTextView::resize() {
    textField_->resize();
    const platform::Size field = textField_->frame().size;
    // Example: a field of 100 by 20 at scale 2 gives a frame of 200 by 40 and bounds of 100 by 20,
    // so the text is drawn twice as large.
    setFrameSize(platform::Size{field.width * displayScale_, field.height * displayScale_});
    // A field without area leaves the scale as it was: nothing of it is drawn.
    if (boundsScale() != platform::Size{displayScale_, displayScale_}) {
        setBoundsSize(field);
    }
    if (textViewDelegate_) {
        textViewDelegate_->textViewSizeDidChange(this);
    }
}

void TOVTextView::mouseDown(const platform::Event& event) {
    if (event.clickCount() == 2) {
        setEditing(true);
        return;
    }
    if (platform::View* holder = superview()) {
        holder->mouseDown(event);
    }
}

void TOVTextView::drawRect(const Rect& dirty, platform::GraphicsContext& ctx) {
    TOVObjectView::drawRect(dirty, ctx);
    if (editing_) {
        ctx.setColor(platform::Color{0, 0, 0, 1});
        ctx.frameRect(bounds(), 1.0);
    }
}

void TOVTextView::controlTextDidChange(platform::TextField&) {
    resize();
}

void TOVTextView::controlTextDidEndEditing(platform::TextField&) {
    resize();
    setEditing(false);
    // Writing happens only while a value is bound with a writer.
    if (boundObject_ && writeValue_) {
        // A copy: writing reports the change, and an observer may give the field another text.
        const platform::AttributedString typed = textField_->attributedStringValue();
        // An unchanged text is not written; writingValue_ makes showBoundValue skip the observer
        // call that the write itself triggers.
        if (!readValue_ || readValue_() != typed) {
            writingValue_ = true;
            writeValue_(typed);
            writingValue_ = false;
        }
    }
    setNeedsDisplay();
}

void TOVTextView::showBoundValue() {
    if (!boundObject_ || !readValue_ || writingValue_) {
        return;
    }
    textField_->setAttributedStringValue(
        readValue_().value_or(textWithoutSymbolText_.value_or(platform::AttributedString())));
}

void TOVTextView::bindValue(platform::ManagedObject* object, std::string_view key, ValueReader read,
                            ValueWriter write) {
    // Any earlier binding is removed first, so only one observer is ever registered.
    unbindValue();
    if (!object) {
        return;
    }
    boundObject_ = object;
    readValue_ = std::move(read);
    writeValue_ = std::move(write);
    // Each change of the key reloads the field and resizes the view; the callback captures this
    // and is removed by unbindValue.
    valueObservation_ = object->addObserver(key, [this](const platform::Change&) {
        showBoundValue();
        resize();
    });
    showBoundValue();
}

void TOVTextView::bindValueToSymbolText(SymbolText* symbol) {
    if (!symbol) {
        unbindValue();
        return;
    }
    bindValue(
        symbol, "text", [symbol] { return symbol->text(); },
        [symbol](const platform::AttributedString& text) { symbol->setText(text); });
}

void TOVTextView::unbindValue() {
    if (boundObject_ && valueObservation_) {
        boundObject_->removeObserver(valueObservation_);
    }
    valueObservation_ = {};
    boundObject_ = nullptr;
    readValue_ = {};
    writeValue_ = {};
}
