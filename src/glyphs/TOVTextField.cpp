#include "glyphs/TOVTextField.h"

#include "platform/graphics/Font.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/InPlaceTextEditor.h"
#include "platform/ui/ViewHost.h"

#include <vector>

using platform::Size;

namespace {

// Laying a text out to measure it is dear, and a field is measured again each time it is copied or shown
// for its symbol, while the same few texts (section names, rehearsal letters) come back bar after bar. The
// size a face at a size gives a text does not change, so the last ones are remembered by face and text.
Size measuredSizeOf(const platform::Font& font, const QString& text) {
    struct Measured {
        platform::Font font;
        QString text;
        Size size;
    };
    constexpr std::size_t kRemembered = 64;
    thread_local std::vector<Measured> remembered;
    for (const Measured& each : remembered) {
        if (each.text == text && each.font == font) {
            return each.size;
        }
    }
    const Size size = font.sizeOfString(text);
    if (remembered.size() == kRemembered) {
        remembered.erase(remembered.begin());
    }
    remembered.push_back(Measured{font, text, size});
    return size;
}

} // namespace

TOVTextField::TOVTextField(const platform::Rect& frame) : platform::TextField(frame) {
    setEditable(false);
}

void TOVTextField::startEdit() {
    setEditable(true);
    setEnabled(true);
    if (!beginEditing()) {
        return;
    }
    platform::FontPanel& panel = platform::FontPanel::shared();
    panel.setEditor(currentEditor());
    panel.orderFront();
    if (platform::ViewHost* window = host()) {
        window->makeFirstResponder(this);
    }
}

void TOVTextField::endEdit() {
    setEditable(false);
    setEnabled(false);
    platform::InPlaceTextEditor* editor = currentEditor();
    platform::FontPanel& panel = platform::FontPanel::shared();
    if (editor != nullptr && panel.editor() == editor) {
        panel.setEditor(nullptr);
    }
    endEditing();
    panel.close();
    if (platform::ViewHost* window = host(); window != nullptr && window->firstResponder() == this) {
        window->makeFirstResponder(nullptr);
    }
    setNeedsDisplay();
}

void TOVTextField::resize() {
    const platform::AttributedString& text = attributedStringValue();
    if (text.isEmpty()) {
        setFrameSize(Size{0.0, frame().height()});
        return;
    }
    const platform::TextAttributes first = text.attributesAtIndex(0);
    const platform::Font font =
        first.font ? platform::Font::namedOrUserFont(first.font->postScriptName, first.font->pointSize)
                   : platform::Font::userFont(kDefaultFontSize);
    const Size measured = measuredSizeOf(font, text.string());
    setFrameSize(Size{measured.width + kWidthMargin, measured.height});
}
