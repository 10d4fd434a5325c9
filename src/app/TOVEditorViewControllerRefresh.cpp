// Lookups and refreshes: the views of model objects, rebuilds after a change, the undo refresh buffer's side.
#include "app/TOVEditorViewController.h"

#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/SymbolRepeat.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVSymbolTypes.h"

namespace {

using platform::Rect;

} // namespace

// --- Lookups ---

TOVLayoutView* TOVEditorViewController::layoutViewOfObject(TOVManagedObject* object) const {
    // Only a Symbol has a layout view. A symbol with no bar belongs to the editor view itself. For
    // any other symbol, the page, line and bar views are searched in order for the view of its
    // bar. The result is nullptr when the object is not a Symbol, or when no built bar view shows
    // its bar.
    auto* symbol = dynamic_cast<Symbol*>(object);
    if (symbol == nullptr) {
        return nullptr;
    }
    Bar* bar = symbol->bar();
    if (bar == nullptr) {
        return editorView_.get();
    }
    for (const auto& pageView : editorView_->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                if (barView->bar() == bar) {
                    return barView.get();
                }
            }
        }
    }
    return nullptr;
}

// Returns nullptr for a null or deleted bar. Otherwise it asks the refresher to build the bar's
// view if it is still waiting, then looks the view up by bar number and part.
TOVEditorBarView* TOVEditorViewController::barViewFromBar(const Bar* bar) const {
    if (bar == nullptr || bar->isDeleted()) {
        return nullptr;
    }
    Line* line = bar->line();
    // A bar whose line has an upper line belongs to the lower part. The lookup key pairs the bar
    // number with this flag.
    const bool lower = line != nullptr && line->upper() != nullptr;
    // An operation on the bar needs its view: built first if its page or line waits (not while a rebuild
    // runs, which takes the tree as it stands).
    editorView_->refresher().buildViewsOfBar(TOVBarId{static_cast<std::int64_t>(bar->num()), lower});
    TOVEditorBarView* barView = editorView_->barViewFromNumberInLower(bar->num(), lower);
    // A bar taken out of the song may share its number with the bar that now stands there.
    return (barView != nullptr && barView->bar() == bar) ? barView : nullptr;
}

TOVEditorPageView* TOVEditorViewController::pageViewFromPage(const Page* page) const {
    return page != nullptr ? editorView_->pageViewFromPage(page) : nullptr;
}

// Each page view is asked in turn, and the first line view found wins. A line with no built view
// gives nullptr.
TOVEditorLineView* TOVEditorViewController::lineViewFromLine(const Line* line) const {
    if (line == nullptr) {
        return nullptr;
    }
    for (const auto& pageView : editorView_->pageViewArray()) {
        if (TOVEditorLineView* lineView = pageView->lineViewFromLine(line)) {
            return lineView;
        }
    }
    return nullptr;
}

// --- Refreshes ---

void TOVEditorViewController::updateBarsInheritedStates() {
    // Works only while the controller is Idle. During a full refresh or a bar range edit, the call
    // does nothing. The callers that change the state set it back to Idle before calling here, so
    // the states are brought up to date once, after the change.
    if (controllerState_ != Idle || docData_ == nullptr) {
        return;
    }
    docData_->updateClefKeyTimeStateForAllBars();
    updateClefKeyTimeViews();
}

void TOVEditorViewController::updateClefKeyTimeViews() {
    for (const auto& pageView : editorView_->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                Bar* bar = barView->bar();
                // Bars whose keyType is 0 are skipped. Only the other bars have their clef, key
                // and time views updated.
                if (bar != nullptr && bar->keyType() != 0) {
                    barView->updateClefKeyTimeViews();
                }
            }
        }
    }
}

// The inherited states are brought up to date before the state becomes Refreshing, because
// updateBarsInheritedStates returns early unless the controller is Idle. The counters then add the
// views that now stand. For example, 2 pages of 3 lines with 4 bars each add 2 page views, 6 line
// views and 24 bar views.
void TOVEditorViewController::refreshAll() {
    updateBarsInheritedStates();
    controllerState_ = Refreshing;
    editorView_->createAllSubviews(editorView_->selectedBarId());
    controllerState_ = Idle;
    adjustViewFrame();
    ++rebuildCounts_.refreshAll;
    rebuildCounts_.pageViews += editorView_->pageViewArray().size();
    for (const auto& pageView : editorView_->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            ++rebuildCounts_.lineViews;
            rebuildCounts_.barViews += lineView->barViewArray().size();
        }
    }
}

void TOVEditorViewController::updateAllChordViews() {
    // Another notation profile sets the chords with other glyphs: the song's sizes of them first.
    editorView_->measureSong();
    for (const auto& pageView : editorView_->pageViewArray()) {
        for (const auto& lineView : pageView->lineViewArray()) {
            for (const auto& barView : lineView->barViewArray()) {
                const auto chords = barView->chords();
                for (const auto& chordView : chords) {
                    chordView->updateView();
                }
            }
        }
    }
}

// Nothing happens without a bar view that has an upper bar with a bar. The upper bar gets the
// great double bar line. A Fine is added only if neither the upper bar nor its twin in the double
// line has one, and it goes on the twin when there is one. The following upper bars are then
// deleted, and every subview is rebuilt.
void TOVEditorViewController::terminateDocumentAtBarView(TOVEditorBarView* barView) {
    if (barView == nullptr) {
        return;
    }
    TOVEditorBarView* upper = barView->upperBarView();
    if (upper == nullptr || upper->bar() == nullptr) {
        return;
    }
    TOVEditorBarView* twin = upper->alternativeBarViewInDoubleLine();
    if (upper->bar()->barLineType() != TOVBarlineGreatDouble) {
        upper->bar()->setBarLineType(TOVBarlineGreatDouble);
    }
    if (upper->fineView() == nullptr && (twin == nullptr || twin->fineView() == nullptr)) {
        TOVEditorBarView* target = twin != nullptr ? twin : upper;
        if (Bar* bar = target->bar()) {
            // Same place as a dropped Fine: 20 left of the bar's right edge, 24.8 below the staff
            // top. For example, width 200 and staff top 10 give the point (180, 34.8).
            const Rect frame(target->bounds().size.width - 20.0, target->posY5LinesTop() + 23.8 + 1.0, 0, 0);
            if (SymbolRepeat* fine = bar->createNewSymbolRepeatWithTypeFrame(TOVSymbolFine, frame)) {
                target->createRepeatViewOfDataSelect(TOVSymbolFine, fine, false);
            }
        }
    }
    // The bars behind it, up to the last upper bar of the song, drawn or not, go.
    Bar* next = nullptr;
    Bar* end = nullptr;
    for (Bar* bar : barsOfSong()) {
        if (bar->line() == nullptr || bar->line()->isLowerOfDoublePart()) {
            continue;
        }
        // next is the upper bar numbered one past the given bar, and end is the last upper bar met
        // in barsOfSong. If the given bar is already the last, next stays null and nothing is
        // deleted.
        if (bar->num() == upper->bar()->num() + 1) {
            next = bar;
        }
        end = bar;
    }
    if (next != nullptr && end != nullptr && docData_ != nullptr) {
        // BarRangeEdit makes the inherited-state updates that the deletion may trigger return
        // early. One update then runs after the state is back to Idle.
        controllerState_ = BarRangeEdit;
        docData_->deleteBarsFromTo(next, end);
        controllerState_ = Idle;
        updateBarsInheritedStates();
    }
    // The rebuild runs even when no bar was deleted, since the bar line type or the Fine may still
    // have changed.
    editorView_->createAllSubviews(editorView_->selectedBarId());
}

// Returns at once if the document or either bar view or its bar is missing. Otherwise it deletes
// the range with the same state handling as terminateDocumentAtBarView.
void TOVEditorViewController::deleteBarsFromTo(TOVEditorBarView* from, TOVEditorBarView* to) {
    if (docData_ == nullptr || from == nullptr || to == nullptr || from->bar() == nullptr ||
        to->bar() == nullptr) {
        return;
    }
    controllerState_ = BarRangeEdit;
    docData_->deleteBarsFromTo(from->bar(), to->bar());
    controllerState_ = Idle;
    updateBarsInheritedStates();
}

// --- The undo refresh buffer's side ---

bool TOVEditorViewController::isInDocument(const TOVManagedObject* object) const {
    return editorView_->refresher().isInDocument(object);
}

// Clef states are handled first, and a bar number change only marks the view for redrawing. A
// whole-document refresh replaces every finer change and returns early.
void TOVEditorViewController::coreDataControllerDrainBuffer(TOVCoreDataController& buffer) {
    if (buffer.clefStatesRefresh()) {
        updateBarsInheritedStates();
    }
    if (buffer.barNumberRefresh()) {
        editorView_->setNeedsDisplay();
    }
    if (buffer.documentAllRefresh()) {
        refreshAll();
        editorView_->setNeedsDisplay();
        return;
    }
    // Pages, lines, bars, the drawing tools, then single symbols, chords and notes: the editor's refresher
    // decides what is rebuilt now and what waits.
    TOVEditorRefresher::Changes changes;
    // Pages count as changed when the whole-document pages flag is set or when any single page is
    // listed.
    changes.pages = buffer.documentPagesRefresh() || !buffer.pagesRefresh().empty();
    changes.timeStates = buffer.timeStatesRefresh();
    changes.documentSymbols = buffer.documentSymbolsRefresh();
    // These point into the buffer's own sets, so the buffer must stay alive for the whole refresh
    // call below.
    changes.lines = &buffer.linesRefresh();
    changes.bars = &buffer.barsRefresh();
    changes.symbols = &buffer.symbolsRefresh();
    changes.chords = &buffer.chordsRefresh();
    changes.notes = &buffer.notesRefresh();
    {
        // The views the refresh rebuilds each report their rebuild; the frame is fitted once after all of
        // them, as each fitting looks at the editor view's whole list of subviews.
        fitsFrameAfterRefresh_ = true;
        // The guard clears the flag when the block ends, after countRebuilt, even if an exception
        // leaves the block. adjustViewFrame then runs once with the flag false.
        struct Fitted {
            bool& flag;
            ~Fitted() { flag = false; }
        } fitted{fitsFrameAfterRefresh_};
        countRebuilt(editorView_->refresher().refresh(changes));
    }
    adjustViewFrame();
    editorView_->setNeedsDisplay();
}

// Only LineView, BarView and ObjectView record their object. LowerLineView adds only its bars, and
// LetWait adds nothing. For example, a rebuilt line of 4 bars adds 1 line view and 4 bar views.
void TOVEditorViewController::countRebuilt(const std::vector<TOVEditorRefresher::Rebuilt>& rebuilt) {
    using Rebuilt = TOVEditorRefresher::Rebuilt;
    for (const Rebuilt& each : rebuilt) {
        switch (each.kind) {
        case Rebuilt::PageView:
            ++rebuildCounts_.pageViews;
            break;
        case Rebuilt::LineView:
            ++rebuildCounts_.lineViews;
            rebuildCounts_.barViews += each.barViews;
            rebuildCounts_.rebuiltObjects.push_back(each.object);
            break;
        case Rebuilt::LowerLineView:
            rebuildCounts_.barViews += each.barViews;
            break;
        case Rebuilt::BarView:
            ++rebuildCounts_.barViews;
            rebuildCounts_.rebuiltObjects.push_back(each.object);
            break;
        case Rebuilt::ObjectView:
            ++rebuildCounts_.objectViews;
            rebuildCounts_.rebuiltObjects.push_back(each.object);
            break;
        case Rebuilt::LetWait:
            break;
        }
    }
}

// layoutViewOfObject returns non-null only for a Symbol, so the cast below holds whenever this
// point is passed.
void TOVEditorViewController::objectShouldUpdateView(TOVManagedObject* object) {
    TOVLayoutView* layoutView = layoutViewOfObject(object);
    if (layoutView == nullptr) {
        return;
    }
    updateViewOfObjectIn(*layoutView, static_cast<Symbol*>(object));
}

// Each update counts as one rebuilt object view, and its symbol is recorded.
void TOVEditorViewController::updateViewOfObjectIn(TOVLayoutView& layoutView, Symbol* symbol) {
    layoutView.objectShouldUpdateView(symbol);
    ++rebuildCounts_.objectViews;
    rebuildCounts_.rebuiltObjects.push_back(symbol);
}
