// Answers to the layout views (TOVLayoutController): mouse, palette drags, insert requests, questions.
#include "app/TOVEditorViewController.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "app/TOVExactView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorSongView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"

namespace {
using platform::Size;
} // namespace

void TOVEditorViewController::layoutViewMousDidClick(platform::View* view, const platform::Event&) {
    // Only bar views take clicks. In Normal mode a click selects the bar, refreshes the hint and
    // redraws; in the range modes chooseBarOfRange takes the bar.
    auto* barView = exactly<TOVEditorBarView>(view);
    if (barView == nullptr) {
        return;
    }
    if (editBarsMode_ == Normal) {
        editorView_->setSelectedBar(barView);
        showNavigationMessageForNormalMode();
        editorView_->setNeedsDisplay();
        return;
    }
    chooseBarOfRange(barView);
}

namespace {

// The chord input window's page that a click action of the user defaults opens: 0 three-step, 1 one-step;
// any other action opens nothing.
bool opensChordWindow(int action) {
    // Any other action value returns false, and performChordsAreaAction then does nothing.
    return action == 0 || action == 1;
}

} // namespace

void TOVEditorViewController::performChordsAreaAction(int action, TOVEditorBarView* barView,
                                                      TOVObjectView* chordView) {
    // A bar-range mode takes every click for choosing bars.
    if (editBarsMode_ != Normal || delegate_ == nullptr || !opensChordWindow(action)) {
        return;
    }
    // The window writes at the bar or the chord clicked, not at whatever happened to be selected: a right
    // click selects nothing by itself.
    if (chordView != nullptr) {
        // The second argument is true, so the chord view is selected and the others are cleared.
        // With no chord view, the bar is selected instead.
        editorView_->selectAnObjectViewClearOthers(chordView, true);
    } else if (barView != nullptr) {
        editorView_->setSelectedBar(barView);
    }
    // The action is passed on as the chord window's mode, so it must be 0 or 1 here.
    delegate_->editorRequireShowChordWindowWithMode(this, action);
}

void TOVEditorViewController::performNotesAreaAction(int action, TOVEditorBarView* barView) {
    if (editBarsMode_ != Normal || delegate_ == nullptr) {
        return;
    }
    // Action 0 opens the matrix and action 1 the note palette, which selects no bar. Any other
    // value opens nothing.
    if (action == 0) {
        // The matrix opens on the bar clicked: a right click selects nothing by itself.
        if (barView != nullptr) {
            editorView_->setSelectedBar(barView);
        }
        delegate_->editorRequireShowMatrixWindow(this, barView);
    } else if (action == 1) {
        delegate_->editorRequireShowNotePaletteWindow(this, barView);
    }
}

void TOVEditorViewController::layoutViewMousDidRightClick(platform::View* view,
                                                          const platform::Event& event) {
    if (editBarsMode_ != Normal) {
        return;
    }
    // The chord-area hit test decides which action applies. TOVUtils supplies the action, and a
    // non-bar view is ignored.
    if (auto* barView = exactly<TOVEditorBarView>(view)) {
        if (barView->hitTestChordArea(event)) {
            performChordsAreaAction(TOVUtils::actionTypeRightClickChordsArea(), barView, nullptr);
        } else {
            performNotesAreaAction(TOVUtils::actionTypeRightClickNotesArea(), barView);
        }
    }
}

void TOVEditorViewController::layoutViewMousDidDoubleClick(platform::View* view,
                                                           const platform::Event& event) {
    if (editBarsMode_ != Normal) {
        return;
    }
    // A bar view answers here and returns, so only a song view under the double click opens the
    // song settings.
    if (auto* barView = exactly<TOVEditorBarView>(view)) {
        if (barView->hitTestChordArea(event)) {
            performChordsAreaAction(TOVUtils::actionTypeDoubleClickChordsArea(), barView, nullptr);
        } else {
            performNotesAreaAction(TOVUtils::actionTypeDoubleClickNotesArea(), barView);
        }
        return;
    }
    if (exactly<TOVEditorSongView>(view) != nullptr && delegate_ != nullptr) {
        delegate_->editorRequireShowSongSettingWindow(this, nullptr);
    }
}

void TOVEditorViewController::layoutViewMousDragDidUpdate(platform::View*, const platform::Event&) {
    // The hint is refreshed at each drag step and at the drag's end, because the selection may
    // change.
    showNavigationMessageForNormalMode();
}

void TOVEditorViewController::layoutViewMousDragDidFinish(platform::View*, const platform::Event&) {
    showNavigationMessageForNormalMode();
}

void TOVEditorViewController::layoutViewNumberOfPageDidChange(platform::View*) {
    adjustViewFrame();
}

void TOVEditorViewController::layoutViewSymbolPaletteDragEnteredDraggingInfo(platform::View* view,
                                                                             std::int32_t item,
                                                                             const platform::DraggingInfo&) {
    // A bar refuses barline items (the barline views take them): it is not marked as the drop's target.
    auto* barView = exactly<TOVEditorBarView>(view);
    if (barView != nullptr && (item & TOVSymbolCategoryMask) != TOVSymbolCategoryBarline) {
        editorView_->setDropTargetBar(barView);
    }
    showNavigationMessageForDraggingSymbolActiveView(item, view);
}

void TOVEditorViewController::layoutViewSymbolPaletteDragExitedDraggingInfo(platform::View* view,
                                                                            std::int32_t,
                                                                            const platform::DraggingInfo&) {
    // Only leaving the editor view itself clears the drop target and resets the hint. Moving out
    // of a single bar keeps the target.
    if (exactly<TOVEditorView>(view) != nullptr) {
        editorView_->setDropTargetBar(nullptr);
        showNavigationMessageForNormalMode();
    }
}

void TOVEditorViewController::layoutViewSymbolPaletteDragPerformedDraggingInfo(
    platform::View* view, std::int32_t item, const platform::DraggingInfo&) {
    // The target is cleared only when the drop lands on a bar view.
    if (exactly<TOVEditorBarView>(view) != nullptr) {
        editorView_->setDropTargetBar(nullptr);
    }
    showNavigationMessageForNormalMode();
    // A time signature drop trims the bars to the new metre, as deleting one does.
    if ((item & TOVSymbolCategoryMask) == TOVSymbolCategoryTimeSignature) {
        truncateDataByTimeSignatureForAllBars();
    }
}

void TOVEditorViewController::layoutViewNotePaletteDragEnteredDraggingInfo(platform::View* view,
                                                                           std::int32_t item,
                                                                           const platform::DraggingInfo&) {
    // Harmony tones are dropped onto notes, so the bar is not marked as their target.
    constexpr std::int32_t kHarmonyItem = TOVNoteItemHarmonyTone;
    if (auto* barView = exactly<TOVEditorBarView>(view); barView != nullptr && item != kHarmonyItem) {
        editorView_->setDropTargetBar(barView);
    }
    showNavigationMessageForDraggingNoteActiveView(item, view);
}

void TOVEditorViewController::layoutViewNotePaletteDragExitedDraggingInfo(platform::View* view, std::int32_t,
                                                                          const platform::DraggingInfo&) {
    if (exactly<TOVEditorView>(view) != nullptr) {
        editorView_->setDropTargetBar(nullptr);
        showNavigationMessageForNormalMode();
    }
}

void TOVEditorViewController::layoutViewNotePaletteDragPerformedDraggingInfo(platform::View* view,
                                                                             std::int32_t,
                                                                             const platform::DraggingInfo&) {
    if (exactly<TOVEditorBarView>(view) != nullptr) {
        editorView_->setDropTargetBar(nullptr);
    }
    showNavigationMessageForNormalMode();
}

void TOVEditorViewController::layoutViewNotePaletteDragRefusalDidChange(platform::View* view,
                                                                        std::int32_t item,
                                                                        TOVNoteDropRefusal refusal) {
    // When a refusal ends, the plain dragging hint returns in place of the warning.
    if (refusal == TOVNoteDropRefusal::None) {
        showNavigationMessageForDraggingNoteActiveView(item, view);
    } else {
        showNavigationMessageForRefusedNoteDrop(item, refusal);
    }
}

void TOVEditorViewController::layoutViewTieRefusedFromTo(platform::View*, const NoteTone* from,
                                                         const NoteTone* next) {
    showNavigationMessageForRefusedTie(from, next);
}

TOVEditorLineView* TOVEditorViewController::layoutViewInquireLineView(platform::View* view) {
    // The search starts at the superview, so the view itself is never returned, even when it is a
    // line view. A null view gives null.
    for (platform::View* up = view != nullptr ? view->superview() : nullptr; up != nullptr;
         up = up->superview()) {
        if (auto* lineView = exactly<TOVEditorLineView>(up)) {
            return lineView;
        }
    }
    return nullptr;
}

TOVEditorPageView* TOVEditorViewController::layoutViewInquirePageView(platform::View* view) {
    // The page is found the same way: the nearest ancestor page view above the view, never the
    // view itself.
    for (platform::View* up = view != nullptr ? view->superview() : nullptr; up != nullptr;
         up = up->superview()) {
        if (auto* pageView = exactly<TOVEditorPageView>(up)) {
            return pageView;
        }
    }
    return nullptr;
}

bool TOVEditorViewController::layoutViewInquireShowGrid(platform::View*) {
    return showGrid_;
}

Size TOVEditorViewController::layoutViewInquireScale(platform::View*) {
    return scale_;
}

TOVEditorView* TOVEditorViewController::layoutViewInquireEditorView(platform::View*) {
    return editorView_.get();
}

int TOVEditorViewController::layoutViewInquireEditorMode(platform::View*) {
    return editBarsMode_;
}

// The returned value means: 0 plain, 1 selected in Normal mode, 2 inside the chosen bar range.
// Example: start num() 3 and end num() 5 mark bars 3, 4 and 5, and with no end only bar 3 is
// marked.
int TOVEditorViewController::layoutViewInquireBarDrawMode(platform::View* view) {
    auto* barView = exactly<TOVEditorBarView>(view);
    if (barView == nullptr) {
        return 0;
    }
    if (editBarsMode_ == Normal) {
        return barView->selected() ? 1 : 0;
    }
    TOVEditorBarView* start = editBarsStart();
    Bar* bar = barView->bar();
    if (start == nullptr || start->bar() == nullptr || bar == nullptr) {
        return 0;
    }
    TOVEditorBarView* end = editBarsEnd();
    if (end == nullptr || end->bar() == nullptr) {
        return bar->num() == start->bar()->num() ? 2 : 0;
    }
    return (start->bar()->num() <= bar->num() && bar->num() <= end->bar()->num()) ? 2 : 0;
}

bool TOVEditorViewController::layoutViewInquireIsChordInputActive(platform::View*) {
    return delegate_ != nullptr && delegate_->editorInquireIsChordWindowActive(this, nullptr);
}

bool TOVEditorViewController::layoutViewInquireDrawBarNumber(platform::View*) {
    // Bar numbers are never drawn by the bar views here.
    return false;
}

void TOVEditorViewController::layoutViewWillUpdateSubviews(platform::View* view) {
    // Each start of an editor view update is counted, so the frame fitting in
    // layoutViewDidlUpdateSubviews waits until the outermost update has ended.
    if (view != nullptr && view == editorView_.get()) {
        ++editorViewUpdates_;
    }
}

void TOVEditorViewController::layoutViewDidlUpdateSubviews(platform::View* view) {
    if (auto* barView = exactly<TOVEditorBarView>(view)) {
        // When the first bar of the song updates, its whole line updates with it, the same way as
        // after a clef area change.
        if (barView->bar() != nullptr && barView->bar()->num() == 0 && barView->lineView() != nullptr) {
            barView->lineView()->updateAllSubviews();
        }
    }
    // The decrement stops at zero, so an unmatched end cannot drive the counter negative.
    if (view != nullptr && view == editorView_.get() && editorViewUpdates_ > 0) {
        --editorViewUpdates_;
    }
    // While the refresh after a change, or the editor view's own build of pages, makes views, the frame is
    // fitted once after all of them: each fitting walks the pages of the whole column, and a song of
    // thousands of bars would have it walked once per bar.
    if (!fitsFrameAfterRefresh_ && editorViewUpdates_ == 0) {
        adjustViewFrame();
    }
}

void TOVEditorViewController::layoutViewDidUpdateClefArea(platform::View* view, platform::ManagedObject*) {
    auto* barView = exactly<TOVEditorBarView>(view);
    if (barView == nullptr) {
        return;
    }
    // The song's first bar keeps room for its clef, key and time: the song measured its line's widths anew,
    // which the line's views take up.
    if (barView->bar() != nullptr && barView->bar()->num() == 0 && barView->lineView() != nullptr) {
        barView->lineView()->updateAllSubviews();
    }
    // The inherited states of the bars are updated after any bar's clef area changes, not only
    // after the first bar's.
    updateBarsInheritedStates();
}

void TOVEditorViewController::layoutViewSelectedObjectViewSetDidChange(platform::View*,
                                                                       const ObjectViewSet&) {
    showNavigationMessageForNormalMode();
}

void TOVEditorViewController::layoutViewRequireClearSelection(platform::View*) {
    // Clearing goes through the editor view, which holds the selection.
    editorView_->clearSelection();
}
