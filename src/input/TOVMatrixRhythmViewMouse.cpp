/*
 * Turns pointer input over the rhythm grid into hover highlights, a drag selection and one
 * delegate request on release. Each event maps its window location into the view and records it in
 * pointer_, then finds the cell under it by testing frames in row order. Hover and selection are
 * kept both as flags on the cells and as the hoverCells_ and draggingCells_ lists, and each update
 * clears the old flags before setting new ones. A press fixes dragStartCell_, each drag recomputes
 * the selection from it, and the release commits and then clears both.
 */
#include "input/TOVMatrixRhythmView.h"

#include "input/TOVMatrixRhythmViewDelegate.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"

// Nonzero only in the tuplet grids; groupStartIndex uses it to recognise an empty cell that lies
// on a block boundary.
std::uint64_t TOVMatrixRhythmView::groupTicks() const {
    switch (rhythmUnit_) {
    case UnitTriplet:
        return 120;
    case UnitSextuplet:
        return 240;
    default:
        return 0;
    }
}

// In the tuplet grids the selection is rounded up to a multiple of this, so 4 dragged cells in the
// triplet grid become 6.
std::uint64_t TOVMatrixRhythmView::groupCells() const {
    switch (rhythmUnit_) {
    case UnitTriplet:
        return 3;
    case UnitSextuplet:
        return 6;
    default:
        return 0;
    }
}

// Matches by pointer identity with a linear search; a cell that is not in the current row, such as
// one from before a rebuild, gives none.
std::optional<std::size_t> TOVMatrixRhythmView::indexOfCell(const TOVMatrixCell* cell) const {
    for (std::size_t i = 0; i < cellsArray_.size(); ++i) {
        if (cellsArray_[i].get() == cell) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TOVMatrixRhythmView::groupStartIndex(std::size_t index) const {
    const TOVMatrixCell& cell = *cellsArray_[index];
    const Note* note = cell.unit() != nullptr ? cell.unit()->note() : nullptr;
    const std::uint64_t group = groupTicks();
    // Counts i down from index to 0 inclusive without wrapping the unsigned index below zero.
    for (std::size_t i = index + 1; i-- > 0;) {
        const std::uint64_t x = cellsArray_[i]->x();
        // Example in the triplet grid (120 ticks per group of 3): empty cells at ticks 120, 160
        // and 200 sit at indices 5 to 7; from 7 the walk tests 200 and 160, which are not
        // multiples of 120, and stops at 5. A filled cell without a note, or an empty cell in the
        // plain grids, never matches.
        if (cell.isFilled() ? (note != nullptr && x == note->timing()) : (group != 0 && x % group == 0)) {
            return i;
        }
    }
    return std::nullopt;
}

// Where two frames share an edge, the one earlier in the row wins.
TOVMatrixRhythmView::Cell TOVMatrixRhythmView::cellAtPoint(platform::Point point) const {
    for (const Cell& cell : cellsArray_) {
        if (cell->hitTestInFrame(point)) {
            return cell;
        }
    }
    return nullptr;
}

platform::Point TOVMatrixRhythmView::pointOfEvent(const platform::Event& event) const {
    return convertPointFromView(event.locationInWindow(), nullptr);
}

void TOVMatrixRhythmView::setHoverCell(const Cell& cell) {
    // Moving within the same cell keeps the highlight as it is and asks for no redraw.
    if (cell == hoverCell_) {
        return;
    }
    for (const Cell& hovered : hoverCells_) {
        hovered->setHover(false);
    }
    hoverCells_.clear();
    hoverCell_ = cell;
    setNeedsDisplay();
    // A locked cell, or no cell, is still remembered as the hover cell but lights up nothing.
    if (cell == nullptr || cell->isLocked()) {
        return;
    }
    const std::optional<std::size_t> index = indexOfCell(cell.get());
    if (groupCells() == 0 || !index) {
        hoverCells_.push_back(cell);
    } else {
        // A tuplet's whole group: from its first cell as far as its notated length reaches; an empty
        // cell's group of 3 (6) cells from the start of its block. Without a start, from the row's start.
        const std::size_t start = groupStartIndex(*index).value_or(0);
        std::uint64_t covered = 0;
        std::uint64_t taken = 0;
        for (std::size_t i = start; i < cellsArray_.size(); ++i) {
            // A filled cell stops once the summed cell lengths reach the length bits of its unit's
            // type. An empty cell stops after groupCells cells, so with its block starting at
            // index 5 in the triplet grid, cells 5, 6 and 7 light up.
            if (cell->unit() != nullptr ? covered >= (cell->unit()->type() & NoteUnit::LengthMask)
                                        : taken >= groupCells()) {
                break;
            }
            hoverCells_.push_back(cellsArray_[i]);
            covered += cellsArray_[i]->length();
            ++taken;
        }
    }
    for (const Cell& hovered : hoverCells_) {
        hovered->setHover(true);
    }
}

void TOVMatrixRhythmView::mouseMoved(const platform::Event& event) {
    pointer_ = pointOfEvent(event);
    setHoverCell(cellAtPoint(*pointer_));
}

void TOVMatrixRhythmView::mouseExited(const platform::Event&) {
    pointer_.reset();
    setHoverCell(nullptr);
}

void TOVMatrixRhythmView::mouseDown(const platform::Event& event) {
    pointer_ = pointOfEvent(event);
    // The old list is dropped before any check. After a press on a locked cell or outside the
    // cells, the start cleared by the last release stays empty, so the release does nothing.
    draggingCells_.clear();
    const Cell under = cellAtPoint(*pointer_);
    if (under == nullptr || under->isLocked()) {
        return;
    }
    Cell start = under;
    // Without Command, a press in a tuplet grid starts at its group's first cell: a click anywhere
    // on a triplet acts on the unit of that first cell, and a drag covers whole groups. With
    // Command the pressed cell itself is the start.
    if (!event.commandKey() && groupCells() != 0) {
        if (const std::optional<std::size_t> index = indexOfCell(under.get())) {
            // Without a start of its group the press starts where it is.
            start = cellsArray_[groupStartIndex(*index).value_or(*index)];
        }
    }
    dragStartCell_ = start;
    updateDraggingCellsWithPoint(*pointer_);
}

void TOVMatrixRhythmView::mouseDragged(const platform::Event& event) {
    pointer_ = pointOfEvent(event);
    updateDraggingCellsWithPoint(*pointer_);
}

void TOVMatrixRhythmView::mouseUp(const platform::Event& event) {
    pointer_ = pointOfEvent(event);
    // Control held with the left button counts as the right button, so empty cells get rests.
    commitSelectedCellsWithModifierRightClickCommandKey(event.controlKey(), event.commandKey());
}

void TOVMatrixRhythmView::rightMouseDown(const platform::Event& event) {
    // The right button selects exactly as the left one does; only its release differs.
    mouseDown(event);
}

void TOVMatrixRhythmView::rightMouseDragged(const platform::Event& event) {
    mouseDragged(event);
}

void TOVMatrixRhythmView::rightMouseUp(const platform::Event& event) {
    pointer_ = pointOfEvent(event);
    // A right-button release always asks for rests; for a filled start it deletes or converts just
    // as a left release does.
    commitSelectedCellsWithModifierRightClickCommandKey(true, event.commandKey());
}

void TOVMatrixRhythmView::updateDraggingCellsWithPoint(platform::Point point) {
    for (const Cell& cell : cellsArray_) {
        cell->setDragging(false);
    }
    draggingCells_.clear();
    setNeedsDisplay();
    // With no press in progress, the flags and the list stay cleared; the commit relies on this to
    // wipe the selection.
    if (dragStartCell_ == nullptr) {
        return;
    }
    const std::optional<std::size_t> first = indexOfCell(dragStartCell_.get());
    if (!first) {
        return;
    }
    const std::size_t i0 = *first;
    const TOVMatrixCell& start = *dragStartCell_;
    const Bar* bar = start.bar();
    bool taken = false;
    // The selection reaches as far right as the pointer, and stops before a locked or filled cell.
    for (std::size_t i = i0; i < cellsArray_.size(); ++i) {
        const Cell& cell = cellsArray_[i];
        // A cell is taken only when the pointer lies strictly to the right of its left edge, so a
        // press inside the start cell takes at least that cell.
        if (point.x <= cell->frame().x() || cell->isLocked()) {
            break;
        }
        if (cell->isFilled()) {
            // A filled cell is taken alone and only while nothing has been taken yet; the walk
            // never goes past it.
            if (!taken && draggingCells_.empty()) {
                draggingCells_.push_back(cell);
            }
            break;
        }
        if (bar == nullptr) {
            continue;
        }
        std::uint64_t n = i - i0 + 1;
        switch (rhythmUnit_) {
        case Unit16th:
        case Unit32nd:
            // If the bar refuses this length, the cell is skipped, but the walk goes on and a
            // longer length may still be accepted.
            if (bar->canInputNoteFromLength(start.x(), lengthFromNumberOfCells(n))) {
                draggingCells_.push_back(cell);
                taken = true;
            }
            break;
        case UnitTriplet:
        case UnitSextuplet: {
            const std::uint64_t group = groupCells();
            // Rounded up to whole groups: in the sextuplet grid n = 7 gives (7 + 5) / 6 * 6 = 12.
            n = (n + group - 1) / group * group;
            const std::uint64_t length = lengthFromNumberOfCells(n);
            const bool fits = rhythmUnit_ == UnitTriplet
                                  ? bar->canInputTripletFromLength(start.x(), length)
                                  : bar->canInputSextupletFromLength(start.x(), length);
            if (fits) {
                // Replaces the whole selection with the full groups from the start, clipped to the
                // end of the row, so the last length that fits wins.
                draggingCells_.assign(cellsArray_.begin() + static_cast<std::ptrdiff_t>(i0),
                                      cellsArray_.begin() +
                                          static_cast<std::ptrdiff_t>(std::min(i0 + n, cellsArray_.size())));
                taken = true;
            }
            break;
        }
        default:
            break;
        }
    }
    for (const Cell& cell : draggingCells_) {
        cell->setDragging(true);
    }
}

std::uint64_t TOVMatrixRhythmView::draggingCellsLength() const {
    std::uint64_t length = 0;
    for (const Cell& cell : draggingCells_) {
        // Zero when nothing is selected, which the commit treats as nothing to enter.
        length += cell->length();
    }
    return length;
}

void TOVMatrixRhythmView::commitSelectedCellsWithModifierRightClickCommandKey(bool rightClick,
                                                                              bool commandKey) {
    if (dragStartCell_ == nullptr) {
        return;
    }
    // Held until the end: the delegate rebuilds the grid.
    const Cell start = dragStartCell_;
    const std::uint64_t length = draggingCellsLength();
    // A filled start decides the request whatever the selection length: with Command its unit is
    // converted, otherwise it is deleted.
    if (delegate_ != nullptr && start->isFilled()) {
        if (commandKey) {
            delegate_->shouldConvertUnitToSlashOrRest(start->unit());
        } else {
            delegate_->shouldDeleteUnit(start->unit());
        }
    } else if (delegate_ != nullptr && length != 0) {
        // An empty selection enters nothing.
        switch (rhythmUnit_) {
        case Unit16th:
        case Unit32nd:
            if (rightClick) {
                delegate_->shouldInputRestOnBarFromLength(start->bar(), start->x(), length);
            } else {
                delegate_->shouldInputSlashOnBarFromLength(start->bar(), start->x(), length);
            }
            break;
        case UnitTriplet:
            if (rightClick) {
                delegate_->shouldInputTripleRestOnBarFromLength(start->bar(), start->x(), length);
            } else {
                delegate_->shouldInputTripleSlashOnBarFromLength(start->bar(), start->x(), length);
            }
            break;
        case UnitSextuplet:
            if (rightClick) {
                delegate_->shouldInputSextupleRestOnBarFromLength(start->bar(), start->x(), length);
            } else {
                delegate_->shouldInputSextupleSlashOnBarFromLength(start->bar(), start->x(), length);
            }
            break;
        default:
            break;
        }
    }
    // Clearing the start first makes the update below wipe every dragging flag and the list; the
    // point passed is then never used.
    dragStartCell_.reset();
    updateDraggingCellsWithPoint({0, 0});
}
