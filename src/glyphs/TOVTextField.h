#pragma once

#include "platform/ui/TextField.h"

#include <optional>

// The text field of a text view: shown, not editable, until the text view starts editing it; while it
// is edited it holds the keyboard focus and the font panel applies to its text.
class TOVTextField : public platform::TextField {
public:
    // What an empty field adds to its measured text, so that the cursor fits after the last character.
    static constexpr double kWidthMargin = 5.0;

    explicit TOVTextField(const platform::Rect& frame = platform::Rect());

    // Editable and enabled, edited in place with the font panel in front, and the window's first
    // responder.
    void startEdit();
    // Not editable nor enabled; editing ends, the font panel goes and the field gives up the keyboard.
    void endEdit();
    // Sizes the field to its text, measured in the attributes of its first character: the text's width
    // + 5.0 by its height; an empty text keeps the height at width 0. Shown in two lines (below), the
    // wider line + 5.0 by the two lines' height.
    void resize();

    // Shows the text in two lines broken at the space at that index, each line centred, for as long as
    // the field is not edited; the text itself keeps its space, and editing shows it as it is stored. An
    // index that is not a space inside the text breaks nothing.
    void setDisplayLineBreak(std::optional<qsizetype> at) { displayLineBreak_ = at; }
    std::optional<qsizetype> displayLineBreak() const { return displayLineBreak_; }
    // The space that splits the text into the two lines of most equal width; none without an inner space.
    std::optional<qsizetype> balancedLineBreak() const;

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;

    // Like the other views of the score, a click into an inactive window reaches the text at once.
    bool acceptsFirstMouse(const platform::Event&) override { return true; }

private:
    // The break shown now: the display break when it is a space inside the text and no one edits it.
    std::optional<qsizetype> shownLineBreak() const;

    std::optional<qsizetype> displayLineBreak_;
};
