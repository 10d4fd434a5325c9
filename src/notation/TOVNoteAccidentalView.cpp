/*
 * Keeps a tone's accidental placed relative to its tone cell, and stacks the accidentals of one
 * chord into columns so they clear each other. The column shift is added to x when data points
 * become view points and taken off on the way back, so a drag stores its place without the shift.
 * columnShifts works on frames alone. reachLeftOfHeads puts each tone's stored frame at its staff
 * level, stacks them with columnShifts, and returns how far the leftmost column reaches left of
 * the heads.
 */
#include "notation/TOVNoteAccidentalView.h"

#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/TOVStaffMetrics.h"

#include <algorithm>
#include <numeric>

using platform::Point;
using platform::Rect;

namespace {

// Two accidentals meet when their frames overlap by more than rounding noise.
bool meet(const Rect& a, const Rect& b) {
    // Frames that only touch, or overlap by 0.01 or less, do not count as meeting.
    constexpr double kNoise = 0.01;
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.x(), b.x());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.y(), b.y());
    return w > kNoise && h > kNoise;
}

} // namespace

std::shared_ptr<TOVObjectView>
TOVNoteAccidentalView::newInstanceWithFrame(const platform::Rect& frame) const {
    return std::make_shared<TOVNoteAccidentalView>(frame);
}

Point TOVNoteAccidentalView::convertPointFromViewOriginToDataOrigin(Point point) const {
    return TOVObjectViewToneCell::viewOriginToDataOrigin(toneCellBelongTo(),
                                                         Point{point.x - columnShift_, point.y});
}

Point TOVNoteAccidentalView::convertPointFromDataOriginToViewOrigin(Point point) const {
    const Point inView = TOVObjectViewToneCell::dataOriginToViewOrigin(toneCellBelongTo(), point);
    return Point{inView.x + columnShift_, inView.y};
}

double TOVNoteAccidentalView::drawingScale() const {
    const TOVObjectViewToneCell* cell = toneCellBelongTo();
    const double scale = cell ? cell->drawingScale() : 1.0;
    // A cell scale of 0 or less, or above 1, falls back to full size, so the glyph is never drawn
    // larger than its head.
    return scale > 0 && scale <= 1 ? scale : 1.0;
}

void TOVNoteAccidentalView::setColumnShift(double shift) {
    if (shift == columnShift_) {
        return;
    }
    const Point origin = frame().origin;
    // Moves only by the change: going from a shift of -3 to -5 moves the origin 2 to the left.
    setFrameOrigin(Point{origin.x + shift - columnShift_, origin.y});
    columnShift_ = shift;
    setNeedsDisplay();
}

std::vector<double> TOVNoteAccidentalView::columnShifts(const std::vector<Rect>& frames) {
    const std::size_t n = frames.size();
    std::vector<double> shifts(n, 0.0);
    bool anyMeet = false;
    // One meeting pair is enough to stack the whole chord; without one, every shift stays 0.
    for (std::size_t i = 0; i < n && !anyMeet; ++i) {
        for (std::size_t j = i + 1; j < n && !anyMeet; ++j) {
            anyMeet = meet(frames[i], frames[j]);
        }
    }
    if (!anyMeet) {
        return shifts;
    }
    // From the top down (y grows downwards): the highest, the lowest, the second highest, the second
    // lowest, and so on towards the middle.
    std::vector<std::size_t> byHeight(n);
    std::iota(byHeight.begin(), byHeight.end(), 0);
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].y() < frames[b].y(); });
    std::vector<std::size_t> order;
    // With five frames sorted top to bottom as 0 to 4, the order comes out 0, 4, 1, 3, 2.
    for (std::size_t low = 0, high = n; low < high;) {
        order.push_back(byHeight[low++]);
        if (low < high) {
            order.push_back(byHeight[--high]);
        }
    }
    std::vector<Rect> placed;
    for (const std::size_t index : order) {
        Rect at = frames[index];
        // Each step moves left of every accidental it meets, so the walk ends.
        for (;;) {
            double left = at.x();
            bool met = false;
            for (const Rect& other : placed) {
                if (meet(at, other)) {
                    met = true;
                    // Goes left of the leftmost frame it meets, by kColumnGap: next to one at x 2,
                    // a frame of width 3 moves to 2 - 0.6 - 3 = -1.6, and is then checked against
                    // every placed frame again.
                    left = std::min(left, other.x() - kColumnGap - at.width());
                }
            }
            if (!met) {
                break;
            }
            at.origin.x = left;
        }
        // The frame only ever moves left, so each shift is 0 or below.
        shifts[index] = at.x() - frames[index].x();
        placed.push_back(at);
    }
    return shifts;
}

double TOVNoteAccidentalView::reachLeftOfHeads(const NoteUnit* unit) {
    if (!unit || !unit->hasAccidental()) {
        return 0.0;
    }
    // Each stored frame is kept from its tone's head; on the staff the tones stand a level apart.
    std::vector<Rect> frames;
    for (const NoteTone* tone : unit->tones()) {
        if (const SymbolAccidental* accidental = tone->accidental()) {
            const Rect f = accidental->frame();
            // The level times TOVLevelPitch is taken off each stored y, so the frames of different
            // tones are compared in one staff coordinate.
            frames.emplace_back(f.x(), f.y() - static_cast<double>(tone->level()) * TOVLevelPitch, f.width(),
                                f.height());
        }
    }
    const std::vector<double> shifts = columnShifts(frames);
    double reach = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame at x -4 with a shift of -2 reaches 6; a frame that stays right of the heads adds
        // nothing.
        reach = std::max(reach, -(frames[i].x() + shifts[i]));
    }
    return reach;
}
