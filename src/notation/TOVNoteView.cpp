/*
 * Rebuilds a note view's unit cells from its Note, carries the cell selection across each rebuild
 * by model object, and draws the cells, the flag and beam outlines and a group's stem-end handles.
 * Both updateView and updateViewTemporally go through rebuildCells: it records the selection,
 * destroys the old cells, asks the delegate for the head size, makes one cell per unit, selects
 * again, then lays out stems, flags and the frame before sharing outlines and refreshing ties and
 * symbol views. The lookup and selection helpers walk unitCellArray_ in unit order. Questions for
 * the delegate answer null or a default while no delegate is set. Pointer state lives in a struct
 * made on first non-default write, so clearing it on a view that never had one allocates nothing.
 */
#include "notation/TOVNoteView.h"

#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteRestCell.h"
#include "notation/TOVNoteSlashCell.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteViewDelegate.h"
#include "notation/TOVNoteViewLayout.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

using platform::Point;
using platform::Rect;

TOVNoteView::TOVNoteView(const Rect& frame, Note* note) : TOVSelectableView(frame), note_(note) {
    // Every note view takes the same two types: the list is made once and shared, not copied into each view.
    static const auto draggedTypes = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{kSymbolPaletteDragType, kNotePaletteDragType});
    registerForDraggedTypes(draggedTypes);
}

TOVNoteView::~TOVNoteView() {
    clearOldCells();
}

// The delegate is dropped before anything else, so nothing done while the cells go and the view
// leaves can reach the bar.
void TOVNoteView::removeFromSuperview() {
    noteViewDelegate_ = nullptr;
    clearOldCells();
    TOVSelectableView::removeFromSuperview();
}

// A missing note counts as not flipped; preview mode then inverts it, so a view without a note in
// preview mode answers true.
bool TOVNoteView::isNoteFlip() const {
    const bool flip = note_ != nullptr && note_->flip();
    return flipPreviewMode_ ? !flip : flip;
}

// Each unit cell releases its own sub-cells first, while the array still owns it. The handle cells
// are not touched here; only updateView drops them.
void TOVNoteView::clearOldCells() {
    for (const auto& cell : unitCellArray_) {
        cell->clearOldCells();
    }
    // The cells go with their unit cells: nothing may keep pointing at them.
    setDraggingToneCell(nullptr);
    setIsDraggingTone(false);
    setPointer(&Pointer::dropTargetToneCell, nullptr);
    unitCellArray_.clear();
    flagPath_.reset();
    beamPath_.reset();
}

// ---- Rebuild --------------------------------------------------------------------------------------------

void TOVNoteView::updateView() {
    // The handles and the resizing handle pointing into them go together; resetting
    // handleCellsMade_ lets handleCellArray make them afresh for the new unit count.
    handleCellArray_.clear();
    handleCellsMade_ = false;
    setResizingHandle(nullptr);
    rebuildCells(true);
}

void TOVNoteView::updateViewTemporally() {
    rebuildCells(false);
}

// Order matters: the selection must be read before clearOldCells destroys the cells it points to,
// and the reselection must wait until every unit cell exists, since toneCellOfData searches all of
// them.
void TOVNoteView::rebuildCells(bool copyHeights) {
    const TOVNoteViewLayout::FontScope font(note_);
    // The selection outlives the cells as the model objects it shows.
    std::vector<TOVManagedObject*> selection;
    for (TOVNoteCellBase* cell : selectedCells()) {
        // Cells without a model object are not carried over.
        if (TOVManagedObject* data = cell->coreData()) {
            selection.push_back(data);
        }
    }
    clearOldCells();
    headSize_ =
        noteViewDelegate_ != nullptr ? noteViewDelegate_->noteViewInquireHeadSize(this) : TOVNoteHeadSize{};
    // A scale outside (0, 1], NaN included since every comparison with it fails, falls back to a
    // default-constructed size; levelPitch and staffSpace divide by this scale.
    if (!(headSize_.scale > 0 && headSize_.scale <= 1)) {
        headSize_ = TOVNoteHeadSize{};
    }
    // Only a full update copies the heights from the model; a temporal rebuild keeps the dragged
    // values. The setters clamp them, for example 4 becomes 6.
    if (copyHeights && note_ != nullptr) {
        setHeightLeft(note_->heightLeft());
        setHeightRight(note_->heightRight());
    }
    const std::vector<NoteUnit*> units = note_ != nullptr ? note_->unitArray() : std::vector<NoteUnit*>();
    if (!units.empty()) {
        for (NoteUnit* unit : units) {
            auto cell = std::make_unique<TOVNoteUnitCell>(unit, this);
            const Rect frame = cell->frame();
            // Only x is replaced; the cell keeps the y and size it gave itself.
            cell->setFrame(Rect(xPosForUnit(unit), frame.y(), frame.width(), frame.height()));
            unitCellArray_.push_back(std::move(cell));
        }
        for (TOVManagedObject* data : selection) {
            // The tone test comes first; an object whose cell is gone yields null, which
            // selectCell ignores.
            if (auto* tone = dynamic_cast<NoteTone*>(data)) {
                selectCell(toneCellOfData(tone));
            } else if (auto* unit = dynamic_cast<NoteUnit*>(data)) {
                selectCell(unitCellOfData(unit));
            }
        }
        // Stems come first because flags and beams hang from the stem ends, and the frame is
        // fitted last around cells and outlines.
        addPole();
        addFlag();
        updateFrame();
        // The cells are laid out: what they show at their places may be shared with other notes.
        for (const auto& cell : unitCellArray_) {
            cell->shareOutlines();
        }
        TOVNoteViewLayout::shareOutline(flagPath_);
        TOVNoteViewLayout::shareOutline(beamPath_);
        // In a flip preview the ties and the views on the tones are left as they were.
        if (!flipPreviewMode_) {
            updateTie();
            updateSymbolViews();
        }
    }
    if (state() == 1) {
        // The stem ends, and the handles on them, may have moved.
        invalidateCursorRects();
    }
    setNeedsDisplay();
}

void TOVNoteView::updateTie() {
    for (const auto& cell : unitCellArray_) {
        cell->updateTie();
    }
}

void TOVNoteView::updateSymbolViews() {
    for (const auto& cell : unitCellArray_) {
        cell->updateSymbolViews();
    }
}

// ---- Lookup ---------------------------------------------------------------------------------------------

TOVNoteToneCell* TOVNoteView::toneCellOfData(const NoteTone* tone) const {
    // The first match in unit order wins.
    for (const auto& cell : unitCellArray_) {
        if (TOVNoteToneCell* found = cell->toneCellOfData(tone)) {
            return found;
        }
    }
    return nullptr;
}

TOVNoteUnitCell* TOVNoteView::unitCellOfData(const NoteUnit* unit) const {
    for (const auto& cell : unitCellArray_) {
        if (cell->unit() == unit) {
            return cell.get();
        }
    }
    return nullptr;
}

double TOVNoteView::levelPitch() const {
    // Example: with scale 0.5 a level is twice TOVLevelPitch in the view's own coordinates.
    return TOVLevelPitch / headSize_.scale;
}

double TOVNoteView::staffSpace() const {
    return TOVStaffSpace / headSize_.scale;
}

TOVNoteUnitCell* TOVNoteView::unitFromXPos(double x) const {
    // Only the right side is checked; a negative x simply matches no cell. Where two frames touch,
    // the earlier cell is returned.
    if (x > bounds().width()) {
        return nullptr;
    }
    for (const auto& cell : unitCellArray_) {
        const Rect f = cell->frame();
        if (f.x() <= x && x <= f.x() + f.width()) {
            return cell.get();
        }
    }
    return nullptr;
}

TOVNoteView* TOVNoteView::nextContinuousNoteView() const {
    // The delegate takes a non-const view, so the const query casts itself.
    auto* self = const_cast<TOVNoteView*>(this);
    return noteViewDelegate_ != nullptr ? noteViewDelegate_->noteViewInquireNextNoteView(self) : nullptr;
}

TOVNoteView* TOVNoteView::previousContinuousNoteView() const {
    auto* self = const_cast<TOVNoteView*>(this);
    return noteViewDelegate_ != nullptr ? noteViewDelegate_->noteViewInquirePreviousNoteView(self) : nullptr;
}

platform::View* TOVNoteView::barView() const {
    auto* self = const_cast<TOVNoteView*>(this);
    return noteViewDelegate_ != nullptr ? noteViewDelegate_->noteViewInquireBarView(self) : nullptr;
}

namespace {

// The levels of the tones of the note and slash units, in unit order.
std::vector<std::int64_t> pitchedLevels(const Note* note) {
    std::vector<std::int64_t> levels;
    if (note == nullptr) {
        return levels;
    }
    for (const NoteUnit* unit : note->unitArray()) {
        // Rest units are skipped, so their levels never affect the note's top or bottom.
        if (unit->kind() == NoteUnit::KindRest) {
            continue;
        }
        for (const NoteTone* tone : unit->toneArray()) {
            levels.push_back(tone->level());
        }
    }
    return levels;
}

} // namespace

std::int64_t TOVNoteView::topLevelTone() const {
    const std::vector<std::int64_t> levels = pitchedLevels(note_);
    // An empty list gives 0, which cannot be told apart from a real level of 0.
    return levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
}

std::int64_t TOVNoteView::bottomLevelTone() const {
    const std::vector<std::int64_t> levels = pitchedLevels(note_);
    return levels.empty() ? 0 : *std::min_element(levels.begin(), levels.end());
}

TOVNoteUnitCell* TOVNoteView::topUnit() const {
    TOVNoteUnitCell* top = nullptr;
    for (const auto& cell : unitCellArray_) {
        // The smallest y wins; on equal y the earlier cell is kept because the test is strict.
        // Empty array gives null.
        if (top == nullptr || cell->frame().y() < top->frame().y()) {
            top = cell.get();
        }
    }
    return top;
}

// ---- Selection ------------------------------------------------------------------------------------------

void TOVNoteView::setState(int state) {
    // Dropping the cell selection comes before the base state changes.
    if (state == 0) {
        unselectAllCells();
    }
    // This must be computed before the base setState, which would otherwise make both sides equal.
    const bool handlesChange = (state == 1) != (this->state() == 1);
    TOVSelectableView::setState(state);
    // The handles take the resize cursor only while the view is selected.
    if (handlesChange) {
        invalidateCursorRects();
    }
}

void TOVNoteView::selectCell(TOVNoteCellBase* cell) {
    if (cell == nullptr) {
        return;
    }
    // Matching is on the exact dynamic type: a rest cell matches neither branch and is ignored, as
    // is a tone cell without a unit cell.
    const std::type_info& type = typeid(*cell);
    if (type == typeid(TOVNoteUnitCell)) {
        static_cast<TOVNoteUnitCell*>(cell)->selectAllCells();
    } else if (type == typeid(TOVNoteToneCell) || type == typeid(TOVNoteSlashCell)) {
        auto* tone = static_cast<TOVNoteToneCell*>(cell);
        if (TOVNoteUnitCell* unit = tone->unitCell()) {
            unit->selectToneCell(tone);
        }
    }
}

void TOVNoteView::unselectCell(TOVNoteCellBase* cell) {
    if (cell == nullptr) {
        return;
    }
    const std::type_info& type = typeid(*cell);
    if (type == typeid(TOVNoteUnitCell)) {
        static_cast<TOVNoteUnitCell*>(cell)->unselectAllCells();
    } else if (type == typeid(TOVNoteToneCell) || type == typeid(TOVNoteSlashCell)) {
        auto* tone = static_cast<TOVNoteToneCell*>(cell);
        if (TOVNoteUnitCell* unit = tone->unitCell()) {
            unit->unselectToneCell(tone);
        }
    }
}

void TOVNoteView::unselectAllCells() {
    for (const auto& cell : unitCellArray_) {
        cell->unselectAllCells();
    }
}

void TOVNoteView::selectWholeNote() {
    for (const auto& cell : unitCellArray_) {
        selectCell(cell.get());
    }
    // The view's state is set to selected after all unit cells are.
    setState(1);
}

bool TOVNoteView::isWholeNoteSelected() const {
    // With no unit cells this is true.
    return std::all_of(unitCellArray_.begin(), unitCellArray_.end(),
                       [](const auto& cell) { return cell->selected(); });
}

// Unit cells and their tone cells are collected together, each unit's selected tones right after
// the unit itself.
std::vector<TOVNoteCellBase*> TOVNoteView::selectedCells() const {
    std::vector<TOVNoteCellBase*> cells;
    for (const auto& cell : unitCellArray_) {
        if (cell->selected()) {
            cells.push_back(cell.get());
        }
        for (TOVNoteToneCell* tone : cell->selectedCellArray()) {
            cells.push_back(tone);
        }
    }
    return cells;
}

std::vector<TOVNoteUnitCell*> TOVNoteView::selectedUnitCells() const {
    std::vector<TOVNoteUnitCell*> cells;
    for (const auto& cell : unitCellArray_) {
        if (cell->selected()) {
            cells.push_back(cell.get());
        }
    }
    return cells;
}

std::vector<TOVNoteToneCell*> TOVNoteView::selectedToneCells() const {
    std::vector<TOVNoteToneCell*> cells;
    for (const auto& cell : unitCellArray_) {
        const auto& selected = cell->selectedCellArray();
        cells.insert(cells.end(), selected.begin(), selected.end());
    }
    return cells;
}

std::vector<TOVNoteUnitCell*> TOVNoteView::unitCellsOfWhichOrWhoseToneIsSelected() const {
    std::vector<TOVNoteUnitCell*> cells;
    for (const auto& cell : unitCellArray_) {
        if (cell->selected() || !cell->selectedCellArray().empty()) {
            cells.push_back(cell.get());
        }
    }
    return cells;
}

std::vector<TOVNoteCellBase*> TOVNoteView::cellsCanBeDeleted() const {
    std::vector<TOVNoteCellBase*> cells;
    for (const auto& cell : unitCellArray_) {
        // A selected unit goes whole, so its selected tones are not listed a second time.
        if (cell->selected()) {
            cells.push_back(cell.get());
        } else {
            for (TOVNoteToneCell* tone : cell->selectedCellArray()) {
                cells.push_back(tone);
            }
        }
    }
    return cells;
}

void TOVNoteView::updateSelectedCellsOnRegion(const Rect& rect) {
    unselectAllCells();
    for (const auto& cell : unitCellArray_) {
        const Rect f = cell->frame();
        // Strict overlap: a cell spanning 10 to 15 is not picked by a rectangle starting at x 15.
        if (f.x() + f.width() > rect.x() && rect.x() + rect.width() > f.x()) {
            selectCell(cell.get());
        }
    }
}

void TOVNoteView::selectCellsFromData(const std::vector<TOVManagedObject*>& objects) {
    unselectAllCells();
    for (TOVManagedObject* object : objects) {
        if (object == nullptr) {
            continue;
        }
        // Exact types only: objects of classes derived from NoteUnit or NoteTone are passed over.
        if (typeid(*object) == typeid(NoteUnit)) {
            selectCell(unitCellOfData(static_cast<NoteUnit*>(object)));
        } else if (typeid(*object) == typeid(NoteTone)) {
            selectCell(toneCellOfData(static_cast<NoteTone*>(object)));
        }
    }
}

// ---- Palette drags --------------------------------------------------------------------------------------

void TOVNoteView::setDropTarget(bool dropTarget) {
    // An unchanged value neither tells the delegate nor redraws.
    if (dropTarget == dropTarget_) {
        return;
    }
    dropTarget_ = dropTarget;
    if (noteViewDelegate_ != nullptr) {
        noteViewDelegate_->noteViewWillBeDropTargetOn(this, dropTarget);
    }
    setNeedsDisplay();
}

void TOVNoteView::setDropTargetToneCell(TOVNoteToneCell* cell) {
    TOVNoteToneCell* const old = dropTargetToneCell();
    if (cell == old) {
        return;
    }
    // The cell selection is dropped even when the new target is null.
    unselectAllCells();
    if (old != nullptr) {
        old->setDropTarget(false);
    }
    setPointer(&Pointer::dropTargetToneCell, cell);
    if (cell != nullptr) {
        cell->setDropTarget(true);
    }
}

// ---- Stem lengths and their handles ---------------------------------------------------------------------

void TOVNoteView::setHeightLeft(double height) {
    if (note_ == nullptr || note_->firstUnit() == nullptr) {
        return;
    }
    // Heights below the least value are raised to it; larger ones are kept as given.
    heightLeft_ = std::max(height, kLeastPoleHeight);
}

void TOVNoteView::setHeightRight(double height) {
    if (note_ == nullptr || note_->firstUnit() == nullptr) {
        return;
    }
    heightRight_ = std::max(height, kLeastPoleHeight);
}

const TOVNoteView::HandleCellArray& TOVNoteView::handleCellArray() {
    if (handleCellsMade_) {
        return handleCellArray_;
    }
    // The flag is set even when no handles are made, so a one-unit note is not checked again until
    // updateView resets it.
    handleCellsMade_ = true;
    // Fewer than two units when the first is the last (or there is none): no copy of the units to count.
    if (note_ != nullptr && note_->firstUnit() != note_->lastUnit()) {
        handleCellArray_.push_back(std::make_unique<TOVResizeHandleCell>(Rect(0, 0, 4.0, 4.0), 0));
        handleCellArray_.push_back(std::make_unique<TOVResizeHandleCell>(Rect(0, 0, 4.0, 4.0), 1));
    }
    return handleCellArray_;
}

void TOVNoteView::updatePositionOfHandleCells() {
    if (unitCellArray_.empty()) {
        return;
    }
    const bool down = isNoteFlip();
    // handleCellArray may create the handles on this first call.
    for (const auto& handle : handleCellArray()) {
        const Rect f = handle->frame();
        Point p;
        if (handle->handleType() == 0) {
            p = unitCellArray_.front()->posPoleEdge();
        } else {
            p = unitCellArray_.back()->posPoleEdge();
            // The end handle is drawn left of the last stem end by its width plus 0.6, 4.6 for the
            // handles made here, so it stays inside the group.
            p.x -= f.width() + 0.6;
        }
        if (down) {
            // With stems down each handle is shifted in y by its own height.
            p.y -= f.height();
        }
        handle->moveCell(p);
    }
}

// ---- Drawing --------------------------------------------------------------------------------------------

void TOVNoteView::drawRect(const Rect&, platform::GraphicsContext& ctx) {
    // The lambda fills with whatever fill colour is set, so each caller sets the colour first.
    auto fillPaths = [&] {
        if (flagPath_) {
            ctx.fillPath(*flagPath_);
        }
        if (beamPath_) {
            ctx.fillPath(*beamPath_);
        }
    };
    // A flip preview draws everything in the preview colour and never shows handles.
    if (flipPreviewMode_) {
        // The outlines take the colour the cells leave behind.
        for (const auto& cell : unitCellArray_) {
            cell->drawWithNormalColor(TOVUtils::notePreviewColor(), ctx);
        }
        ctx.setFillColor(TOVUtils::notePreviewColor());
        fillPaths();
        return;
    }
    const bool whole = isWholeNoteSelected();
    const platform::Color cellColor =
        whole ? TOVUtils::noteCellSelectedColor() : TOVUtils::objectNormalColor();
    for (const auto& cell : unitCellArray_) {
        cell->drawWithNormalColor(cellColor, ctx);
    }
    bool selectedPaths = false;
    bool drawHandles = false;
    // The outlines show as selected only while the view is: a group needs every unit selected, a
    // single unit its own cell.
    if (state() == 1) {
        if (unitCellArray_.size() >= 2) {
            selectedPaths = whole;
            drawHandles = whole;
        } else if (unitCellArray_.size() == 1) {
            selectedPaths = unitCellArray_.front()->selected();
        }
    }
    ctx.setFillColor(selectedPaths ? TOVUtils::noteCellSelectedColor() : TOVUtils::objectNormalColor());
    fillPaths();
    if (drawHandles) {
        // The handles are repositioned on every draw, so they follow the stems after any rebuild.
        updatePositionOfHandleCells();
        // The handles stand over the ends of the beam: outlined only, the beam stays filled under them.
        for (const auto& handle : handleCellArray()) {
            handle->drawOutlineWithFrame(handle->frame(), ctx);
        }
    }
}
