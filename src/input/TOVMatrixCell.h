#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/BezierPath.h"

#include <cstdint>

class Bar;
class NoteUnit;

namespace platform {
class GraphicsContext;
}

// One cell of the rhythm matrix: a stretch of ticks of one bar, drawn as an empty cell, a slash, a rest
// or a locked cell whose small glyph says why the grid cannot edit it. The grid places it; the grid's
// input handling hit-tests it and gives it its hover and dragging looks, never both at once.
class TOVMatrixCell {
public:
    enum Kind { KindEmpty = 0, KindSlash = 1, KindRest = 2 };
    // Why an empty cell takes no input: the notes it stands for are of another kind than the grid edits.
    enum LockState {
        LockNone = 0,
        LockMelody = 1,
        Lock16th = 2,
        Lock32nd = 3,
        LockTriplet = 4,
        LockSextuplet = 5,
    };

    explicit TOVMatrixCell(const platform::Rect& frame = platform::Rect());

    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    int lockState() const { return lockState_; }
    void setLockState(int lockState) { lockState_ = lockState; }
    bool isEmpty() const { return kind_ == KindEmpty; }
    bool isFilled() const { return kind_ == KindSlash || kind_ == KindRest; }
    bool isLocked() const { return lockState_ != LockNone; }

    bool hover() const { return hover_; }
    // A change to YES also takes the dragging look away.
    void setHover(bool hover);
    bool dragging() const { return dragging_; }
    // A change to YES also takes the hover look away.
    void setDragging(bool dragging);

    // The start tick within the cell's own bar, and the ticks it stands for.
    std::uint64_t x() const { return x_; }
    void setX(std::uint64_t x) { x_ = x; }
    std::uint64_t length() const { return length_; }
    void setLength(std::uint64_t length) { length_ = length; }
    Bar* bar() const { return bar_; }
    void setBar(Bar* bar) { bar_ = bar; }
    // The unit a slash or rest cell shows; null for empty and locked cells.
    NoteUnit* unit() const { return unit_; }
    void setUnit(NoteUnit* unit) { unit_ = unit; }

    const platform::Rect& frame() const { return frame_; }
    // Moves the outline with the origin; a change of size leaves the outline (the grid only moves cells).
    void setFrame(const platform::Rect& frame);
    const platform::BezierPath& path() const { return path_; }

    // Edges included.
    bool hitTestInFrame(platform::Point point) const;

    // Draws the cell from its own frame and outline.
    void drawWithFrame(platform::GraphicsContext& ctx) const;

private:
    void drawRhythmValid(platform::GraphicsContext& ctx) const;
    void drawRhythmRest(platform::GraphicsContext& ctx) const;
    void drawRhythmEmpty(platform::GraphicsContext& ctx) const;
    // The grey fill and glyph of a lock state; false for a state without a look.
    bool drawLocked(platform::GraphicsContext& ctx) const;
    void drawLockedText(platform::GraphicsContext& ctx, const char* text) const;
    void drawLockedTuplet(platform::GraphicsContext& ctx, const char* digit) const;

    int kind_ = KindEmpty;
    int lockState_ = LockNone;
    bool hover_ = false;
    bool dragging_ = false;
    std::uint64_t x_ = 0;
    std::uint64_t length_ = 0;
    Bar* bar_ = nullptr;
    NoteUnit* unit_ = nullptr;
    platform::Rect frame_;
    platform::BezierPath path_;
};
