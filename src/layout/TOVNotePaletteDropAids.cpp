/*
 * Builds, tracks and draws the drop aids one bar view shows during a notes-palette drag: grid
 * columns every kGridTicks ticks, stretches over the spans no note covers, and an optional harmony
 * stretch. The active column and stretch are raw pointers into the owned vectors, so each array
 * setter lets go of its active pointer before replacing the array. moveActiveMark keeps at most
 * one cell of each kind flagged active. draw paints grid, stretches, then the harmony stretch.
 */
#include "layout/TOVNotePaletteDropAids.h"

#include "layout/TOVEditorBarView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"

#include <algorithm>

using platform::Rect;

namespace {

// One grid column per 32nd note.
constexpr std::uint64_t kGridTicks = 30;
// The stretches stand this far inside the bar view's top and bottom edges.
constexpr double kDropAreaInset = 4.0;

// The mark of a grid column, longer on the beat and on its halves; none set for a beat the grid does not
// know.
std::optional<double> gridHeightAt(std::uint64_t index, std::uint64_t beat) {
    // Only beats of 240 or 120 ticks get marks; any other beat, including the 0 a bar-less view
    // passes, leaves every column at the cell's default height.
    if (beat != 240 && beat != 120) {
        return std::nullopt;
    }
    // With beat 240 and 30-tick columns, indices 0, 8, 16… fall every 240 ticks and take the
    // tallest mark, 4, 12… the halves.
    if (index % 8 == 0) {
        return 20.0;
    }
    if (index % 4 == 0) {
        return 15.0;
    }
    // Odd columns are shorter under a 120-tick beat; even columns off the quarters stay at 10.
    if (index % 2 == 1) {
        return beat == 120 ? 8.0 : 10.0;
    }
    return 10.0;
}

// Moves the active mark from the held cell to the given one (either may be null).
template <typename Cell>
void moveActiveMark(Cell*& active, Cell* cell) {
    // An unchanged cell returns early, so it is never switched off and on again.
    if (cell == active) {
        return;
    }
    if (active != nullptr) {
        active->setActive(false);
    }
    active = cell;
    if (active != nullptr) {
        active->setActive(true);
    }
}

} // namespace

void TOVNotePaletteDropAids::setActiveGridCell(TOVNoteGridCell* cell) {
    moveActiveMark(activeGridCell_, cell);
}

void TOVNotePaletteDropAids::setActiveNoteDropAreaCell(TOVNoteDropAreaCell* cell) {
    moveActiveMark(activeNoteDropAreaCell_, cell);
}

void TOVNotePaletteDropAids::setGridCellArray(std::vector<TOVNoteGridCell> cells) {
    // The active cell lives in the old array.
    setActiveGridCell(nullptr);
    gridCellArray_ = std::move(cells);
}

void TOVNotePaletteDropAids::setNoteDropAreaCellArray(std::vector<TOVNoteDropAreaCell> cells) {
    setActiveNoteDropAreaCell(nullptr);
    noteDropAreaCellArray_ = std::move(cells);
}

void TOVNotePaletteDropAids::setHarmonyDropAreaCell(std::optional<TOVNoteDropAreaCell> cell) {
    harmonyDropAreaCell_ = std::move(cell);
}

void TOVNotePaletteDropAids::createGridCells() {
    std::vector<TOVNoteGridCell> cells;
    const std::uint64_t total = barView_.totalRhythmLength();
    // Integer division drops a remainder under 30 ticks: 960 ticks give 32 columns, 20 ticks give
    // none, and the empty array still replaces the old one.
    const std::uint64_t count = total / kGridTicks;
    if (count > 0) {
        const Rect notes = barView_.rectangleNotesArea();
        const double width = notes.width() / static_cast<double>(count);
        const Bar* bar = barView_.bar();
        const std::uint64_t beat = bar != nullptr ? bar->length1Beat() : 0;
        cells.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            TOVNoteGridCell& cell = cells.emplace_back(
                Rect(notes.x() + static_cast<double>(i) * width, 0, width, barView_.frame().height()));
            cell.setBarView(&barView_);
            // A column's x is the tick it starts at, 30 times its index.
            cell.setX(kGridTicks * i);
            if (const std::optional<double> height = gridHeightAt(i, beat)) {
                cell.setGridHeight(*height);
            }
        }
    }
    setGridCellArray(std::move(cells));
}

void TOVNotePaletteDropAids::createNoteDropAreaCells() {
    std::vector<TOVNoteDropAreaCell> cells;
    const std::uint64_t total = barView_.totalRhythmLength();
    const Bar* bar = barView_.bar();
    if (bar != nullptr && total > 0) {
        const Rect notes = barView_.rectangleNotesArea();
        // Points per tick, so a stretch's left edge and width follow from its start tick and
        // length.
        const double pitch = notes.width() / static_cast<double>(total);
        const double height = barView_.frame().height();
        auto addStretch = [&](std::uint64_t from, std::uint64_t length) {
            TOVNoteDropAreaCell& cell =
                cells.emplace_back(Rect(notes.x() + static_cast<double>(from) * pitch, kDropAreaInset,
                                        static_cast<double>(length) * pitch, height - 2 * kDropAreaInset));
            cell.setBarView(&barView_);
            cell.setX(from);
            cell.setLength(length);
        };
        // pos is the end of the time covered so far: with 960 ticks and notes at 0 and 480, each
        // 240 long, the stretches are 240–480 and 720–960.
        std::uint64_t pos = 0;
        for (const Note* note : bar->noteArray()) {
            // Notes that overlap (damaged data) leave no stretch between them and never move the end back.
            if (note->timing() > pos) {
                addStretch(pos, note->timing() - pos);
            }
            pos = std::max(pos, note->timing() + note->duration());
        }
        // The span after the last note; a bar filled to its end adds none.
        if (pos < total) {
            addStretch(pos, total - pos);
        }
    }
    setNoteDropAreaCellArray(std::move(cells));
}

void TOVNotePaletteDropAids::markHarmonyTargetAt(TOVNoteUnitCell* cell, double x) {
    setHarmonyDropTargetUnitCell(cell);
    // The harmony stretch spans the unit cell's width and uses the same top and bottom inset as
    // the note stretches.
    TOVNoteDropAreaCell area(
        Rect(x, kDropAreaInset, cell->frame().width(), barView_.frame().height() - 2 * kDropAreaInset));
    area.setBarView(&barView_);
    area.setActive(true);
    setHarmonyDropAreaCell(area);
}

TOVNoteUnitCell* TOVNotePaletteDropAids::liveHarmonyDropTargetUnitCell() const {
    if (harmonyDropTargetUnitCell_ == nullptr) {
        return nullptr;
    }
    // The held pointer is only compared, never dereferenced, so a unit cell removed since it was
    // marked yields null.
    for (const auto& noteView : barView_.noteViewArray()) {
        for (const auto& cell : noteView->unitCellArray()) {
            if (cell.get() == harmonyDropTargetUnitCell_) {
                return harmonyDropTargetUnitCell_;
            }
        }
    }
    return nullptr;
}

std::uint64_t TOVNotePaletteDropAids::activeTick() const {
    // The grid column wins when both kinds have an active cell.
    return activeGridCell_ != nullptr           ? activeGridCell_->x()
           : activeNoteDropAreaCell_ != nullptr ? activeNoteDropAreaCell_->x()
                                                : 0;
}

void TOVNotePaletteDropAids::clear() {
    setGridCellArray({});
    setNoteDropAreaCellArray({});
    setHarmonyDropAreaCell(std::nullopt);
    setHarmonyDropTargetUnitCell(nullptr);
    toldRefusal_ = TOVNoteDropRefusal::None;
}

void TOVNotePaletteDropAids::draw(platform::GraphicsContext& ctx) const {
    // The order of drawing puts the harmony stretch over any grid column or stretch it overlaps.
    for (const TOVNoteGridCell& cell : gridCellArray_) {
        cell.drawWithFrameInView(cell.frame(), ctx);
    }
    for (const TOVNoteDropAreaCell& cell : noteDropAreaCellArray_) {
        cell.drawWithFrameInView(cell.frame(), ctx);
    }
    if (harmonyDropAreaCell_) {
        harmonyDropAreaCell_->drawWithFrameInView(harmonyDropAreaCell_->frame(), ctx);
    }
}
