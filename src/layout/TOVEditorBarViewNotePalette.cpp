// Drags from the notes palette over a bar: the grid of an empty bar, the empty stretches of a bar with
// notes, the note head that shows the pitch, and what a drop asks for.

#include "layout/TOVEditorBarView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/TOVUtils.h"
#include "notation/TOVNotePreview.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVNoteViewFactory.h"

#include <algorithm>

using platform::DragOperation;
using platform::Point;
using platform::Rect;

namespace {

// Reads the drag's palette item code as unsigned, so that the group and length masks can be
// applied to it.
std::uint32_t itemOf(const platform::DraggingInfo& info) {
    return static_cast<std::uint32_t>(TOVPaletteTypes::itemCode(info));
}

// Keeps only the group bits of an item code and masks off the length bits, so every length of one
// kind maps to the same group.
std::uint32_t groupOf(std::uint32_t item) {
    return item & NoteUnit::GroupMask;
}

// Notes, rests, triplets and sextuplets match by group, whatever their length. The one-beat slash
// matches only by its exact code. Any other code is no rhythm item, and hoverFromNotePalette
// refuses it unless it is the harmony tone, which is tested first.
bool isRhythmItem(std::uint32_t item) {
    switch (groupOf(item)) {
    case NoteUnit::GroupNote:
    case NoteUnit::GroupRest:
    case NoteUnit::GroupTriplet:
    case NoteUnit::GroupSextuplet:
        return true;
    default:
        return item == TOVEditorBarView::kNotePaletteBeatSlash;
    }
}

// Rests and one-beat slashes have no pitch: only the target shows where they land.
bool showsPitch(std::uint32_t item) {
    // The test uses the group alone, so every length of these kinds shows the head preview during
    // hover.
    const std::uint32_t group = groupOf(item);
    return group == NoteUnit::GroupNote || group == NoteUnit::GroupTriplet ||
           group == NoteUnit::GroupSextuplet;
}

} // namespace

// The type is cast to unsigned 32 bits before masking, so a negative code still yields only the
// bits under LengthMask. The group bits are dropped.
std::uint64_t TOVEditorBarView::noteLengthFromNoteType(std::int32_t type) {
    return static_cast<std::uint32_t>(type) & NoteUnit::LengthMask;
}

// --- Aids: forwards to the drop aids ---

void TOVEditorBarView::setGridCellArray(std::vector<TOVNoteGridCell> cells) {
    // Each setter goes through notePaletteDropAids(), which creates the aids on first use, so
    // cells may be set before any drag has begun.
    notePaletteDropAids().setGridCellArray(std::move(cells));
}

void TOVEditorBarView::setNoteDropAreaCellArray(std::vector<TOVNoteDropAreaCell> cells) {
    notePaletteDropAids().setNoteDropAreaCellArray(std::move(cells));
}

void TOVEditorBarView::setHarmonyDropAreaCell(std::optional<TOVNoteDropAreaCell> cell) {
    notePaletteDropAids().setHarmonyDropAreaCell(std::move(cell));
}

// --- The preview ---

void TOVEditorBarView::setNotePreview(std::shared_ptr<TOVNotePreview> preview) {
    // Setting the preview that is already shown returns here, so that preview is not taken out of
    // its superview only to be kept.
    if (notePreview_ == preview) {
        return;
    }
    // The old preview leaves the view tree before it is let go. Passing nullptr therefore removes
    // the shown preview and shows none.
    if (notePreview_) {
        notePreview_->removeFromSuperview();
    }
    notePreview_ = std::move(preview);
}

void TOVEditorBarView::showNewNotePreview() {
    // If there is no factory, or it makes no preview, the call below still clears any preview that
    // was shown and nothing new appears.
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    std::shared_ptr<TOVNotePreview> preview =
        factory != nullptr ? factory->tonePreviewForDraggingWithFontID(plugInFontID()) : nullptr;
    setNotePreview(preview);
    if (!preview) {
        return;
    }
    // Without a host editor view, the preview is kept and marked as this bar view's, but it is
    // added to no view.
    preview->setBarViewBelongTo(this);
    if (TOVEditorView* editor = hostEditorView()) {
        editor->addSubviewRelativeOriginFromAboveAll(preview, this, true);
    }
}

// The level is the one exactly at the pointer's height. Hover and the harmony drag pass
// nearestToneLevelFromPosY instead.
void TOVEditorBarView::updateNotePreviewAt(Point point) {
    updateNotePreviewAt(point, toneLevelFromPosY(point.y));
}

void TOVEditorBarView::updateNotePreviewAt(Point point, std::int64_t level) {
    // Nothing is placed while no preview is shown, so callers may call this on every pointer move.
    if (!notePreview_) {
        return;
    }
    // Over a grid the head stands on the active column's line, over a stretch at its start; a tone drag
    // has neither and keeps the pointer's x.
    double x = point.x;
    std::optional<std::uint64_t> position;
    // The grid of an empty bar is asked first, and drop-area stretches count only when there is no
    // grid. A grid position is the active cell's index in gridCellArray, found by pointer
    // difference. A stretch gives its own x, its tick in the bar.
    if (!gridCellArray().empty()) {
        if (const TOVNoteGridCell* active = activeGridCell()) {
            x = active->frame().x() - notePreview_->offsetX();
            position = static_cast<std::uint64_t>(active - gridCellArray().data());
        }
    } else if (!noteDropAreaCellArray().empty()) {
        if (const TOVNoteDropAreaCell* active = activeNoteDropAreaCell()) {
            x = active->frame().x();
            position = active->x();
        }
    }
    // The frame reaches from the head to the middle line.
    double y = 0;
    double height = 0;
    // Traced: at level 3 the frame starts one kLevelStep above posYFromToneLevel(3) and is 4
    // kLevelStep high. At level -2 it starts at posYLevel0() and is 3 kLevelStep high. Level 0
    // gets the fixed height kStaffSpace.
    if (level >= 1) {
        y = posYFromToneLevel(level) - kLevelStep;
        height = static_cast<double>(level + 1) * kLevelStep;
    } else if (level == 0) {
        y = posYLevel0() - kLevelStep;
        height = kStaffSpace;
    } else {
        y = posYLevel0();
        height = static_cast<double>(1 - level) * kLevelStep;
    }
    Point origin{x, y};
    // The preview is a subview of the editor view, so its origin is converted into the editor
    // view's coordinates. Without a host editor the origin stays in this bar view's coordinates.
    if (const TOVEditorView* editor = hostEditorView()) {
        origin = convertPointToView(origin, editor);
    }
    // Only the origin and the height change; the preview keeps its own width.
    notePreview_->setFrame(Rect(origin.x, origin.y, notePreview_->frame().width(), height));
    // With no active cell, the preview keeps the position it had before.
    if (position) {
        notePreview_->setX(*position);
    }
    notePreview_->setLevel(level);
    notePreview_->updateView();
}

// The aids are created lazily on first use and owned by this bar view, and they hold a reference
// back to it.
TOVNotePaletteDropAids& TOVEditorBarView::notePaletteDropAids() {
    if (!notePaletteDropAids_) {
        notePaletteDropAids_ = std::make_unique<TOVNotePaletteDropAids>(*this);
    }
    return *notePaletteDropAids_;
}

// Undoes all drag state: the preview leaves the tree, the aids drop their cells and targets, and
// the bar stops showing as a drop target. The exit, the drop and a harmony drag with no unit under
// the pointer all end here.
void TOVEditorBarView::clearDraggingFromNotePalette() {
    setNotePreview(nullptr);
    if (notePaletteDropAids_) {
        notePaletteDropAids_->clear();
    }
    setDropTarget(false);
    setNeedsDisplay();
}

// --- Hover ---

bool TOVEditorBarView::canInputItemAtGridCell(std::uint32_t item, const TOVNoteGridCell& cell) const {
    // Expects bar_ to be set; hoverFromNotePalette returns before calling when it is not. The beat
    // slash is tested by its exact code before the group switch. The bar then decides from the
    // cell's x whether the value fits there.
    const std::uint64_t length = noteLengthFromNoteType(static_cast<std::int32_t>(item));
    if (item == kNotePaletteBeatSlash) {
        return bar_->canInputBeatSlashFrom(cell.x());
    }
    switch (groupOf(item)) {
    case NoteUnit::GroupNote:
    case NoteUnit::GroupRest:
        return bar_->canInputNoteFromLength(cell.x(), length);
    case NoteUnit::GroupTriplet:
        return bar_->canInputTripletFromLength(cell.x(), length);
    case NoteUnit::GroupSextuplet:
        return bar_->canInputSextupletFromLength(cell.x(), length);
    default:
        return false;
    }
}

// Unlike the grid, a note or rest over a stretch is judged by the stretch's length alone, without
// asking the bar. Triplets, sextuplets and the beat slash still ask the bar.
bool TOVEditorBarView::canInputItemAtDropArea(std::uint32_t item, const TOVNoteDropAreaCell& cell) const {
    const std::uint64_t length = noteLengthFromNoteType(static_cast<std::int32_t>(item));
    if (item == kNotePaletteBeatSlash) {
        return bar_->canInputBeatSlashFrom(cell.x());
    }
    switch (groupOf(item)) {
    case NoteUnit::GroupNote:
    case NoteUnit::GroupRest:
        // The value lands at the stretch's start and has to fit inside it.
        return length <= cell.length();
    case NoteUnit::GroupTriplet:
        return bar_->canInputTripletFromLength(cell.x(), length);
    case NoteUnit::GroupSextuplet:
        return bar_->canInputSextupletFromLength(cell.x(), length);
    default:
        return false;
    }
}

// Reasons are tried in this order: ending past the bar, then not fitting the room, then NotOnBeat
// as the remaining reason for beat slashes and tuplets. For example, a triplet of length 960 at
// tick 1440 in a bar of 1920 ends at 2400 and gets EndsPastBar. The grid passes no room, so the
// room test applies only to stretches.
TOVNoteDropRefusal TOVEditorBarView::noteDropRefusalAt(std::uint32_t item, std::uint64_t tick,
                                                       std::optional<std::uint64_t> room) const {
    const bool beatSlash = item == kNotePaletteBeatSlash;
    const std::uint64_t length =
        beatSlash ? bar_->length1Beat() : noteLengthFromNoteType(static_cast<std::int32_t>(item));
    const bool endsInItsBar =
        beatSlash || groupOf(item) == NoteUnit::GroupTriplet || groupOf(item) == NoteUnit::GroupSextuplet;
    const std::uint64_t total = bar_->totalRhythmLength();
    if (endsInItsBar && tick + length > total) {
        return TOVNoteDropRefusal::EndsPastBar;
    }
    if (room && length > *room) {
        return TOVNoteDropRefusal::LongerThanSpace;
    }
    if (endsInItsBar) {
        return TOVNoteDropRefusal::NotOnBeat;
    }
    // A note or a rest of an empty bar runs on, tied, into the bars after it: it met either their notes or
    // the end of the song.
    std::uint64_t left = tick < total ? length - std::min(length, total - tick) : length;
    // Traced for what spills past the bar: with a bar of 1920, tick 960 and length 3840, left
    // starts at 2880. Two following bars of 1920 take 1920 and then 960, leaving 0, so the answer
    // is RunsIntoNextBar. With only one following bar, 960 is left and the answer is PastSongEnd.
    for (const Bar* next = bar_->nextBar(); next != nullptr && left > 0; next = next->nextBar()) {
        left -= std::min(left, next->totalRhythmLength());
    }
    return left > 0 ? TOVNoteDropRefusal::PastSongEnd : TOVNoteDropRefusal::RunsIntoNextBar;
}

void TOVEditorBarView::tellNoteDropRefusal(std::int32_t item, TOVNoteDropRefusal refusal) {
    // The told refusal is kept in the aids, so the controller hears only when the refusal changes,
    // not on every pointer move that gives the same one.
    TOVNotePaletteDropAids& aids = notePaletteDropAids();
    if (refusal == aids.toldRefusal()) {
        return;
    }
    aids.setToldRefusal(refusal);
    if (TOVLayoutController* controller = delegate()) {
        controller->layoutViewNotePaletteDragRefusalDidChange(this, item, refusal);
    }
}

DragOperation TOVEditorBarView::draggingEnteredFromNotePalette(const platform::DraggingInfo& info) {
    TOVNoteDropRefusal refusal = TOVNoteDropRefusal::None;
    // Hover runs first, so the cells, the active target and the preview are in place before the
    // controller is told that the drag entered.
    const DragOperation operation = hoverFromNotePalette(info, refusal);
    const std::int32_t item = TOVPaletteTypes::itemCode(info);
    if (TOVLayoutController* controller = delegate()) {
        controller->layoutViewNotePaletteDragEnteredDraggingInfo(this, item, info);
    }
    // The entry shows what the item does; a refusal at the very first point is said after it.
    tellNoteDropRefusal(item, refusal);
    return operation;
}

DragOperation TOVEditorBarView::draggingUpdatedFromNotePalette(const platform::DraggingInfo& info) {
    TOVNoteDropRefusal refusal = TOVNoteDropRefusal::None;
    const DragOperation operation = hoverFromNotePalette(info, refusal);
    tellNoteDropRefusal(TOVPaletteTypes::itemCode(info), refusal);
    return operation;
}

DragOperation TOVEditorBarView::hoverFromNotePalette(const platform::DraggingInfo& info,
                                                     TOVNoteDropRefusal& refusal) {
    // The harmony tone is handled before the rhythm test and leaves refusal at None. Other
    // non-rhythm items, and a bar view without a bar, are refused with no reason given.
    const std::uint32_t item = itemOf(info);
    if (item == kNotePaletteHarmonyTone) {
        return draggingUpdatedWithHarmonyTone(info);
    }
    if (!isRhythmItem(item) || bar_ == nullptr) {
        return platform::DragOperationNone;
    }
    // The drag location is brought into this bar view's coordinates so that it can be tested
    // against the cells' frames.
    const Point location = convertPointFromView(info.draggingLocation(), nullptr);
    // Between the notes area and the barline, or the clef, key and time, the pointer still means the
    // bar's last or first place: a value can be dropped right up to the barline.
    const Rect notes = rectangleNotesArea();
    const bool pastEnd = location.x > notes.maxX();
    const bool beforeStart = location.x < notes.x();
    bool accepted = false;
    if (bar_->notes().empty()) {
        std::vector<TOVNoteGridCell>& cells = gridCellArray();
        // Grid cells are built on the first hover over an empty bar and reused on later moves.
        if (cells.empty()) {
            createGridCells();
        }
        auto hit = std::find_if(cells.begin(), cells.end(),
                                [&](const TOVNoteGridCell& cell) { return cell.hitTestInFrame(location); });
        // A cell under the pointer wins. Otherwise a pointer in the right margin means the last
        // cell and one in the left margin the first. A pointer inside the notes area but off every
        // cell has no target.
        TOVNoteGridCell* target = hit != cells.end() ? &*hit
                                  : cells.empty()    ? nullptr
                                  : pastEnd          ? &cells.back()
                                  : beforeStart      ? &cells.front()
                                                     : nullptr;
        accepted = target != nullptr && canInputItemAtGridCell(item, *target);
        setActiveGridCell(accepted ? target : nullptr);
        if (!accepted) {
            // With no cell to aim at, the bar is reported full.
            refusal = target != nullptr ? noteDropRefusalAt(item, target->x(), std::nullopt)
                                        : TOVNoteDropRefusal::BarFull;
        }
    } else {
        std::vector<TOVNoteDropAreaCell>& cells = noteDropAreaCellArray();
        if (cells.empty()) {
            createNoteDropAreaCells();
        }
        auto hit = std::find_if(cells.begin(), cells.end(), [&](const TOVNoteDropAreaCell& cell) {
            return cell.hitTestInFrame(location);
        });
        TOVNoteDropAreaCell* target = hit != cells.end() ? &*hit : nullptr;
        // In a margin only a stretch that reaches the bar's edge there is meant.
        if (target == nullptr && !cells.empty()) {
            // Traced: the last stretch counts in the right margin only if its x plus its length
            // reaches totalRhythmLength(). The first counts in the left margin only if it starts
            // at tick 0.
            if (pastEnd && cells.back().x() + cells.back().length() >= totalRhythmLength()) {
                target = &cells.back();
            } else if (beforeStart && cells.front().x() == 0) {
                target = &cells.front();
            }
        }
        accepted = target != nullptr && canInputItemAtDropArea(item, *target);
        setActiveNoteDropAreaCell(accepted ? target : nullptr);
        if (!accepted) {
            // A refused stretch gives the detailed reason, with the stretch's length as the room.
            // No stretches at all means the bar is full; stretches that the pointer misses mean a
            // note stands in the way.
            refusal = target != nullptr ? noteDropRefusalAt(item, target->x(), target->length())
                      : cells.empty()   ? TOVNoteDropRefusal::BarFull
                                        : TOVNoteDropRefusal::NoteInTheWay;
        }
    }
    // Only pitched items get a preview; a rest or beat-slash drag leaves the preview as it is.
    if (showsPitch(item)) {
        if (accepted) {
            if (!notePreview_) {
                showNewNotePreview();
            }
            // The drag image holds the head at the pointer: the tone goes to the line or space nearest
            // to it.
            updateNotePreviewAt(location, nearestToneLevelFromPosY(location.y));
        } else {
            // Nothing may mark a position that would be refused.
            setNotePreview(nullptr);
        }
    }
    setNeedsDisplay();
    // Copy tells the drag source that the drop would be taken; None refuses it.
    return accepted ? platform::DragOperationCopy : platform::DragOperationNone;
}

DragOperation TOVEditorBarView::draggingUpdatedWithHarmonyTone(const platform::DraggingInfo& info) {
    // The first unit with tones whose column holds the pointer, in any of the bar's note views.
    TOVNoteUnitCell* target = nullptr;
    TOVNoteView* targetView = nullptr;
    for (const auto& noteView : noteViewArray_) {
        const Point inNote = noteView->convertPointFromView(info.draggingLocation(), nullptr);
        TOVNoteUnitCell* cell = noteView->unitFromXPos(inNote.x);
        // Only a unit of kind KindMelody takes a harmony tone. The search stops at the first note
        // view whose unit under the pointer qualifies.
        if (cell != nullptr && cell->unit() != nullptr && cell->unit()->kind() == NoteUnit::KindMelody) {
            target = cell;
            targetView = noteView.get();
            break;
        }
    }
    if (target == nullptr) {
        // With no unit there is no target, so all drag state is dropped and the drag is refused.
        clearDraggingFromNotePalette();
        setNeedsDisplay();
        return platform::DragOperationNone;
    }
    // The head stands at the unit's left edge, at the pointer's height.
    const Point location = convertPointFromView(info.draggingLocation(), nullptr);
    // The unit's origin is converted from its note view into this bar view to give x, while y
    // stays at the pointer's height.
    const Point point{targetView->convertPointToView(target->frame().origin, this).x, location.y};
    // Only a new target unit marks the aids, makes a fresh preview and turns on the drop-target
    // look. While the pointer stays over the same unit, only the preview moves.
    if (target != harmonyDropTargetUnitCell()) {
        notePaletteDropAids().markHarmonyTargetAt(target, point.x);
        showNewNotePreview();
        setDropTarget(true);
    }
    updateNotePreviewAt(point, nearestToneLevelFromPosY(point.y));
    setNeedsDisplay();
    return platform::DragOperationCopy;
}

void TOVEditorBarView::draggingExitedFromNotePalette(const platform::DraggingInfo& info) {
    // The drag state is cleared before the controller hears of the exit.
    clearDraggingFromNotePalette();
    if (TOVLayoutController* controller = delegate()) {
        controller->layoutViewNotePaletteDragExitedDraggingInfo(this, TOVPaletteTypes::itemCode(info), info);
    }
}

// --- Drop ---

bool TOVEditorBarView::performDragOperationFromNotePalette(const platform::DraggingInfo& info) {
    const std::int32_t code = TOVPaletteTypes::itemCode(info);
    const std::uint32_t item = static_cast<std::uint32_t>(code);
    const std::uint64_t length = noteLengthFromNoteType(code);
    // The tick is the one that hover's active cell left in the aids, and the level is the
    // preview's. Without a preview, as for rests and beat slashes, the level is 0.
    const std::uint64_t tick = notePaletteDropAids().activeTick();
    const std::int64_t level = notePreview_ ? notePreview_->level() : 0;
    TOVLayoutController* controller = delegate();
    bool performed = false;
    if (item == kNotePaletteHarmonyTone) {
        // The target comes from the aids, as marked during hover, not from the pointer's place at
        // drop time.
        TOVNoteUnitCell* target = notePaletteDropAids().liveHarmonyDropTargetUnitCell();
        NoteUnit* unit = target != nullptr ? target->unit() : nullptr;
        // A level the unit already holds would make a second head under the first one: refused.
        if (unit != nullptr && notePreview_ && !unit->hasToneAtLevel(level)) {
            unit->createNewToneWithLevel(level);
            // The note view is redrawn for the new head, and the tie of the previous continuous
            // note view is updated along with it.
            if (const std::shared_ptr<TOVNoteView> noteView = noteViewFromData(unit->note())) {
                noteView->updateView();
                if (TOVNoteView* previous = previousContinuousNoteViewOf(noteView.get())) {
                    previous->updateTie();
                }
            }
            performed = true;
        }
    } else if (controller != nullptr && isRhythmItem(item)) {
        // The bar view does not insert rhythm items itself: it asks the controller, passing the
        // tick, the length and the level. The beat slash passes only the tick.
        if (item == kNotePaletteBeatSlash) {
            controller->layoutViewRequireInsertBeatSlashAt(this, tick);
        } else {
            switch (groupOf(item)) {
            case NoteUnit::GroupNote:
                controller->layoutViewRequireInsertMeloAtLengthLevel(this, tick, length, level);
                break;
            case NoteUnit::GroupRest:
                controller->layoutViewRequireInsertRestAtLength(this, tick, length);
                break;
            case NoteUnit::GroupTriplet:
                controller->layoutViewRequireInsertTripletAtLengthLevel(this, tick, length, level);
                break;
            case NoteUnit::GroupSextuplet:
                controller->layoutViewRequireInsertSextupletAtLengthLevel(this, tick, length, level);
                break;
            default:
                break;
            }
        }
        // performed reports that a request was sent, not that the controller inserted anything.
        performed = true;
    }
    // The drag state is cleared whether or not anything was done, so no preview or target outlives
    // the drop. The controller is told afterwards, with the item's code.
    clearDraggingFromNotePalette();
    if (controller != nullptr) {
        controller->layoutViewNotePaletteDragPerformedDraggingInfo(this, code, info);
    }
    return performed;
}
