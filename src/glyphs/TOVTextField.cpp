/*
 * A text field that is shown read-only until startEdit makes it editable, hands its editor to the
 * shared font panel and takes the keyboard; endEdit undoes each of these steps. When a display
 * break is set, drawRect and resize split the text at that space into two centred lines, using
 * linesAround to cut the attributed runs. balancedLineBreak picks the space whose split gives the
 * narrowest wider line. Plain one-line sizing goes through a small per-thread cache of measured
 * sizes.
 */
#include "glyphs/TOVTextField.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextRun.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/InPlaceTextEditor.h"
#include "platform/ui/ViewHost.h"

#include <algorithm>
#include <utility>
#include <vector>

using platform::Point;
using platform::Size;
using platform::TextRun;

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
    // Up to 64 sizes are kept and searched in order; when the list is full the oldest entry is
    // dropped first, and a hit does not move its entry.
    constexpr std::size_t kRemembered = 64;
    // thread_local gives each thread its own list, so no locking is needed.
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

// The runs of a text cut into the two lines on either side of the character at `at`, which is left out.
std::pair<std::vector<TextRun>, std::vector<TextRun>> linesAround(const std::vector<TextRun>& runs,
                                                                  qsizetype at) {
    // Example: the runs "ab c" and "de" with at = 2 give "ab" for the first line, and "c" plus
    // "de" for the second, because the space at index 2 is skipped.
    std::pair<std::vector<TextRun>, std::vector<TextRun>> lines;
    qsizetype start = 0;
    for (const TextRun& run : runs) {
        const qsizetype end = start + run.text.size();
        if (start < at) {
            TextRun piece = run;
            piece.text = run.text.left(std::min(end, at) - start);
            lines.first.push_back(std::move(piece));
        }
        // A run reaching past the skipped character contributes its tail from at + 1, or the whole
        // run when it starts after that point.
        if (end > at + 1) {
            TextRun piece = run;
            piece.text = run.text.mid(std::max(start, at + 1) - start);
            lines.second.push_back(std::move(piece));
        }
        start = end;
    }
    return lines;
}

} // namespace

TOVTextField::TOVTextField(const platform::Rect& frame) : platform::TextField(frame) {
    setEditable(false);
}

void TOVTextField::startEdit() {
    setEditable(true);
    setEnabled(true);
    // When editing cannot begin, the font panel and the keyboard focus are left as they were.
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
    // The panel is detached only if it still points at this field's editor, so another field's
    // editor stays attached.
    if (editor != nullptr && panel.editor() == editor) {
        panel.setEditor(nullptr);
    }
    endEditing();
    panel.close();
    // The field gives up the keyboard only if it holds it.
    if (platform::ViewHost* window = host(); window != nullptr && window->firstResponder() == this) {
        window->makeFirstResponder(nullptr);
    }
    setNeedsDisplay();
}

std::optional<qsizetype> TOVTextField::shownLineBreak() const {
    const QString& text = stringValue();
    if (!displayLineBreak_ || isBeingEdited()) {
        return std::nullopt;
    }
    const qsizetype at = *displayLineBreak_;
    // The break must be a space strictly inside the text: for "ab cd" (size 5), index 2 qualifies,
    // while 0 and 4 never do.
    if (at <= 0 || at + 1 >= text.size() || text.at(at) != QLatin1Char(' ')) {
        return std::nullopt;
    }
    return at;
}

std::optional<qsizetype> TOVTextField::balancedLineBreak() const {
    const QString& text = stringValue();
    const std::vector<TextRun> runs =
        platform::textRunsFromAttributedString(attributedStringValue(), kDefaultFontSize);
    std::optional<qsizetype> best;
    double narrowest = 0;
    // Every inner space is tried; because of the strict less-than, a tie keeps the earliest space.
    for (qsizetype at = 1; at + 1 < text.size(); ++at) {
        if (text.at(at) != QLatin1Char(' ')) {
            continue;
        }
        const auto [first, second] = linesAround(runs, at);
        const double wider =
            std::max(platform::sizeOfTextRuns(first).width, platform::sizeOfTextRuns(second).width);
        if (!best || wider < narrowest) {
            best = at;
            narrowest = wider;
        }
    }
    return best;
}

void TOVTextField::drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) {
    const std::optional<qsizetype> at = shownLineBreak();
    if (!at) {
        platform::TextField::drawRect(dirty, ctx);
        return;
    }
    const auto [first, second] =
        linesAround(platform::textRunsFromAttributedString(attributedStringValue(), kDefaultFontSize), *at);
    const Size top = platform::sizeOfTextRuns(first);
    const Size bottom = platform::sizeOfTextRuns(second);
    const double wider = std::max(top.width, bottom.width);
    // Each line is shifted right by half its shortfall from the wider line, and the second line
    // starts at the first line's height.
    ctx.drawTextRuns(first, Point{(wider - top.width) * 0.5, 0.0});
    ctx.drawTextRuns(second, Point{(wider - bottom.width) * 0.5, top.height});
}

void TOVTextField::resize() {
    const platform::AttributedString& text = attributedStringValue();
    if (const std::optional<qsizetype> at = shownLineBreak()) {
        const auto [first, second] =
            linesAround(platform::textRunsFromAttributedString(text, kDefaultFontSize), *at);
        const Size top = platform::sizeOfTextRuns(first);
        const Size bottom = platform::sizeOfTextRuns(second);
        setFrameSize(Size{std::max(top.width, bottom.width) + kWidthMargin, top.height + bottom.height});
        return;
    }
    // An empty text keeps its height with a width of 0, and the margin is not added.
    if (text.isEmpty()) {
        setFrameSize(Size{0.0, frame().height()});
        return;
    }
    const platform::TextAttributes first = text.attributesAtIndex(0);
    // The first character's font, looked up by name or as a user font, measures the whole text;
    // without a font the default size is used.
    const platform::Font font =
        first.font ? platform::Font::namedOrUserFont(first.font->postScriptName, first.font->pointSize)
                   : platform::Font::userFont(kDefaultFontSize);
    const Size measured = measuredSizeOf(font, text.string());
    setFrameSize(Size{measured.width + kWidthMargin, measured.height});
}
