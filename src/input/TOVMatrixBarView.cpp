/*
 * Draws a five-line staff for the bar of its rhythm view, showing the notes of that bar and of its
 * two neighbours; it only shows them and takes no clicks. updateAll rebuilds the line path and
 * every note view, and it runs again whenever the frame size changes. Each note view gets this
 * view as its delegate and asks it for the area of its own bar, the staff's middle line, the line
 * pitch and the next note its tie reaches. The bar comes only through rhythmView_, so without one
 * the staff shows its lines and no notes.
 */
#include "input/TOVMatrixBarView.h"

#include "input/TOVMatrixRhythmView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "notation/TOVNoteView.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

TOVMatrixBarView::TOVMatrixBarView(const platform::Rect& frame) : TOVFlippedView(frame) {}

TOVMatrixBarView::~TOVMatrixBarView() {
    removeAllNoteViews();
}

Bar* TOVMatrixBarView::bar() const {
    return rhythmView_ != nullptr ? rhythmView_->bar() : nullptr;
}

Bar* TOVMatrixBarView::previousBar() const {
    const Bar* shown = bar();
    return shown != nullptr ? shown->previousBar() : nullptr;
}

Bar* TOVMatrixBarView::nextBar() const {
    const Bar* shown = bar();
    return shown != nullptr ? shown->nextBar() : nullptr;
}

void TOVMatrixBarView::updateAll() {
    createLinesPath();
    recreateAllNoteViews();
    setNeedsDisplay();
}

void TOVMatrixBarView::setFrameSize(platform::Size size) {
    // The comparison must come before the base setter, which puts the new size into the frame; an
    // unchanged size skips the rebuild.
    const bool changed = size != frame().size;
    TOVFlippedView::setFrameSize(size);
    if (changed) {
        updateAll();
    }
}

double TOVMatrixBarView::staffTop() const {
    // Centres the staff vertically: a height of 60 and a staff height of 24 give a top of 18.
    return (bounds().height() - kStaffHeight) * 0.5;
}

void TOVMatrixBarView::createLinesPath() {
    platform::BezierPath path;
    path.setLineWidth(0.2);
    const double top = staffTop();
    const double width = bounds().width();
    for (int line = 0; line < 5; ++line) {
        // The lines are one pitch apart and stop 1 point short of each side.
        const double y = top + line * kLinesPitch;
        path.moveTo({1.0, y});
        path.lineTo({width - 1.0, y});
    }
    if (rhythmView_ != nullptr && bar() != nullptr) {
        // The bar's start and end, also at the first and the last bar, where the grid keeps the room of
        // the missing neighbour empty.
        const double start = rhythmView_->areaForThisBar().x();
        const double end = rhythmView_->areaForThisBar().maxX();
        for (const double x : {start, end}) {
            path.moveTo({x, top});
            path.lineTo({x, top + kStaffHeight});
        }
    }
    linesPath_ = std::move(path);
}

void TOVMatrixBarView::recreateAllNoteViews() {
    removeAllNoteViews();
    createAllNoteViews();
}

void TOVMatrixBarView::removeAllNoteViews() {
    // A moved-from vector is left in an unspecified state, so clear() makes the member empty again
    // before the views leave their superview.
    const auto views = std::move(noteViewArray_);
    noteViewArray_.clear();
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
}

void TOVMatrixBarView::createAllNoteViews() {
    // Previous, shown and next bar, in that order, so neighbouring entries of noteViewArray_
    // follow bar order, which nextContinuousNoteViewOf relies on.
    for (const Bar* shown : {previousBar(), bar(), nextBar()}) {
        if (shown == nullptr) {
            continue;
        }
        for (Note* note : shown->noteArray()) {
            createNoteViewOf(note);
        }
    }
    // Ties reach their next notes once all are made.
    for (const auto& view : noteViewArray_) {
        view->updateTie();
    }
}

std::shared_ptr<TOVNoteView> TOVMatrixBarView::createNoteViewOf(Note* note) {
    auto view = std::make_shared<TOVNoteView>(platform::Rect(), note);
    view->setNoteViewDelegate(this);
    view->setSymbol(note);
    noteViewArray_.push_back(view);
    addSubview(view);
    view->updateView();
    return view;
}

TOVNoteView* TOVMatrixBarView::nextContinuousNoteViewOf(const TOVNoteView* view) const {
    const auto found = std::find_if(noteViewArray_.begin(), noteViewArray_.end(),
                                    [view](const auto& candidate) { return candidate.get() == view; });
    // A view that is not held here, or the last one, has no next note.
    if (found == noteViewArray_.end() || found + 1 == noteViewArray_.end()) {
        return nullptr;
    }
    TOVNoteView* next = (found + 1)->get();
    const Note* note = view->note();
    const Note* nextNote = next->note();
    if (note == nullptr || nextNote == nullptr) {
        return nullptr;
    }
    const std::uint64_t end = note->timing() + note->duration();
    const Bar* own = note->bar();
    // Continuous when the next note starts where this one ends, or when this one ends at its bar's
    // end and the next starts at 0: a note at 1440 lasting 480 in a bar of 1920 reaches a next
    // note at 0.
    if (end == nextNote->timing() ||
        (own != nullptr && end == own->totalRhythmLength() && nextNote->timing() == 0)) {
        return next;
    }
    return nullptr;
}

void TOVMatrixBarView::drawRect(const platform::Rect&, platform::GraphicsContext& ctx) {
    // White ground, a 1-point black frame, then the staff lines.
    ctx.setFillColor(platform::Color::white());
    ctx.fillRect(bounds());
    ctx.setFillColor(platform::Color::black());
    ctx.frameRect(bounds(), 1.0);
    ctx.setStrokeColor(platform::Color::black());
    ctx.strokePath(linesPath_);
}

platform::View* TOVMatrixBarView::hitTest(platform::Point pointInSuperview) {
    // The notes are shown, not edited: clicks stop at the staff.
    return frame().containsPoint(pointInSuperview) ? this : nullptr;
}

platform::Rect TOVMatrixBarView::noteViewInquireRectangleNotesArea(TOVNoteView* noteView) {
    const Note* note = noteView != nullptr ? noteView->note() : nullptr;
    const Bar* owner = note != nullptr ? note->bar() : nullptr;
    if (rhythmView_ == nullptr || owner == nullptr) {
        return {};
    }
    platform::Rect area;
    // The area follows the bar that owns the note; a note of any other bar gets an empty
    // rectangle.
    if (owner == bar()) {
        area = rhythmView_->areaForThisBar();
    } else if (owner == previousBar()) {
        area = rhythmView_->areaForPreviousBar();
    } else if (owner == nextBar()) {
        area = rhythmView_->areaForNextBar();
    } else {
        return {};
    }
    // Only the origin moves 5 points right; the width stays as the rhythm view gave it.
    area.origin.x += 5.0;
    return area;
}

double TOVMatrixBarView::noteViewInquirePosYLevel0(TOVNoteView*) {
    // Level 0 is the middle line, two pitches below the top line.
    return staffTop() + 2 * kLinesPitch;
}

double TOVMatrixBarView::noteViewInquire5LinesPitch(TOVNoteView*) {
    return kLinesPitch;
}

platform::View* TOVMatrixBarView::noteViewInquireBarView(TOVNoteView*) {
    return this;
}

TOVNoteView* TOVMatrixBarView::noteViewInquireNextNoteView(TOVNoteView* noteView) {
    return nextContinuousNoteViewOf(noteView);
}
