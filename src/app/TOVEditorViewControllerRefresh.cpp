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
#include "platform/foundation/Prefetch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

using platform::Rect;

template <typename T>
void eraseAll(std::vector<T*>& list, const T* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// --- Lookups ---

TOVLayoutView* TOVEditorViewController::layoutViewOfObject(TOVManagedObject* object) const {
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

TOVEditorBarView* TOVEditorViewController::barViewFromBar(const Bar* bar) const {
    if (bar == nullptr || bar->isDeleted()) {
        return nullptr;
    }
    Line* line = bar->line();
    const bool lower = line != nullptr && line->upper() != nullptr;
    TOVEditorBarView* barView = editorView_->barViewFromNumberInLower(bar->num(), lower);
    // A bar taken out of the song may share its number with the bar that now stands there.
    return (barView != nullptr && barView->bar() == bar) ? barView : nullptr;
}

TOVEditorPageView* TOVEditorViewController::pageViewFromPage(const Page* page) const {
    return page != nullptr ? editorView_->pageViewFromPage(page) : nullptr;
}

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
                if (bar != nullptr && bar->keyType() != 0) {
                    barView->updateClefKeyTimeViews();
                }
            }
        }
    }
}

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
            const Rect frame(target->bounds().size.width - 20.0, target->posY5LinesTop() + 23.8 + 1.0, 0, 0);
            if (SymbolRepeat* fine = bar->createNewSymbolRepeatWithTypeFrame(TOVSymbolFine, frame)) {
                target->createRepeatViewOfDataSelect(TOVSymbolFine, fine, false);
            }
        }
    }
    if (TOVEditorBarView* next = upper->nextBarView()) {
        TOVEditorPageView* last = editorView_->lastPageView();
        TOVEditorBarView* end = last != nullptr ? last->lastBarViewOfLower(false) : nullptr;
        if (end != nullptr) {
            deleteBarsFromTo(next, end);
        }
    }
    editorView_->createAllSubviews(editorView_->selectedBarId());
}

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
    if (object == nullptr || object->isDeleted() || docData_ == nullptr) {
        return false;
    }
    if (const auto* page = dynamic_cast<const Page*>(object)) {
        return page->document() == docData_;
    }
    if (const auto* line = dynamic_cast<const Line*>(object)) {
        if (Line* upper = line->upper()) {
            return isInDocument(upper);
        }
        return isInDocument(line->page());
    }
    if (const auto* bar = dynamic_cast<const Bar*>(object)) {
        return isInDocument(bar->line());
    }
    if (const auto* symbol = dynamic_cast<const Symbol*>(object)) {
        Bar* bar = symbol->bar();
        return bar != nullptr ? isInDocument(bar) : symbol->document() == docData_;
    }
    return true;
}

void TOVEditorViewController::coreDataControllerDrainBuffer(TOVCoreDataController& buffer) {
    // The walks and lookups below take the tree as it stands: lines waiting for their rebuild stay waiting
    // (they are built from the song as it then stands).
    const TOVEditorView::WaitingLinesHold hold(*editorView_);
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

    const TOVBarId selected = editorView_->selectedBarId();
    // Lines came, went or moved between slots and pages: the page tree follows the document, keeping the
    // views of the lines laid out as before and building the others. Before the metres below, which look
    // at the bar views as they now stand.
    std::vector<Line*> rebuiltLines;
    if (buffer.documentPagesRefresh() || !buffer.pagesRefresh().empty()) {
        const TOVEditorView::PageViewsUpdate update = editorView_->updatePageViews();
        rebuildCounts_.pageViews += update.pageViewsBuilt;
        for (TOVEditorLineView* lineView : update.lineViewsBuilt) {
            rebuiltLines.push_back(lineView->line());
            // Each line once, counted with its bars as a rebuilt line is below.
            if (!lineView->isLowerPart()) {
                ++rebuildCounts_.lineViews;
                rebuildCounts_.rebuiltObjects.push_back(lineView->line());
            }
            rebuildCounts_.barViews += lineView->barViewArray().size();
        }
        adjustViewFrame();
    }
    // What the undo took out of the song stays in the lists; it has no view and is never read through.
    std::vector<Line*> lines = buffer.linesRefresh();
    std::vector<Bar*> bars = buffer.barsRefresh();
    if (buffer.timeStatesRefresh()) {
        // The metres in force are current again (above); the lines of the bars that now take another one
        // follow, and those of the bars recorded: a line's chords stand clear of the notes of all its bars,
        // so its bars are rebuilt together.
        const auto addLineOf = [&lines](Bar* bar) {
            Line* line = bar->line();
            if (line != nullptr && line->upper() != nullptr) {
                line = line->upper();
            }
            if (line != nullptr && std::find(lines.begin(), lines.end(), line) == lines.end()) {
                lines.push_back(line);
            }
        };
        for (Bar* bar : bars) {
            if (isInDocument(bar)) {
                addLineOf(bar);
            }
        }
        for (const auto& pageView : editorView_->pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    Bar* bar = barView->bar();
                    if (bar != nullptr && bar->timeMode() != barView->timeModeOfLayout()) {
                        addLineOf(bar);
                    }
                }
            }
        }
    }
    // Where two bars or more of one line changed, the line is rebuilt with them: a line's chords stand clear
    // of the notes of all its bars, and bars rebuilt one after another would each lift the chords against
    // notes of the others that are about to go.
    {
        std::vector<std::pair<Line*, int>> changedBarsOfLine;
        for (Bar* bar : bars) {
            Line* line = isInDocument(bar) ? bar->line() : nullptr;
            if (line != nullptr && line->upper() != nullptr) {
                line = line->upper();
            }
            if (line == nullptr) {
                continue;
            }
            const auto found = std::find_if(changedBarsOfLine.begin(), changedBarsOfLine.end(),
                                            [line](const auto& entry) { return entry.first == line; });
            if (found == changedBarsOfLine.end()) {
                changedBarsOfLine.emplace_back(line, 1);
            } else if (++found->second == 2 && std::find(lines.begin(), lines.end(), line) == lines.end()) {
                lines.push_back(line);
            }
        }
    }
    // A line built anew above has its bars built anew too.
    for (Line* line : rebuiltLines) {
        eraseAll(lines, line);
        for (Bar* bar : line->bars()) {
            eraseAll(bars, bar);
        }
    }

    // Many lines to rebuild: those out of sight wait (see TOVEditorView), the others are rebuilt now. A line
    // already waiting is rebuilt only once it comes into sight.
    std::size_t linesToRebuild = 0;
    {
        std::vector<const Line*> counted(lines.begin(), lines.end());
        for (Bar* bar : bars) {
            Line* line = isInDocument(bar) ? bar->line() : nullptr;
            if (line != nullptr && line->upper() != nullptr) {
                line = line->upper();
            }
            if (line != nullptr && std::find(counted.begin(), counted.end(), line) == counted.end()) {
                counted.push_back(line);
            }
        }
        linesToRebuild = counted.size();
    }
    const bool defers = linesToRebuild > TOVEditorView::kLinesRebuiltAtOnce;
    const Rect keptCurrent =
        defers || editorView_->hasWaitingLines() ? editorView_->areaKeptCurrent() : Rect();
    // Whether the line view waits rather than being rebuilt now; it is then let wait.
    const auto waits = [this, defers, &keptCurrent](TOVEditorLineView& lineView) {
        if ((!defers && !lineView.waitsForRebuild()) ||
            editorView_->rebuildsLineViewAtOnce(lineView, keptCurrent)) {
            return false;
        }
        editorView_->letLineViewWait(&lineView);
        return true;
    };

    // The object views of the rebuilt lines and bars leave the editor view, which holds those of the whole
    // song, in one pass once all are rebuilt (a single bar's few are as quickly found one by one).
    std::optional<platform::View::BatchedRemoval> batch;
    if (lines.size() + bars.size() > 1) {
        batch.emplace(*editorView_);
        fitsFrameAfterRebuilds_ = true;
    }
    // The bars of the lines handled leave the list of bars in one pass.
    std::unordered_set<const Bar*> barsOfLines;
    for (Line* line : lines) {
        if (!isInDocument(line)) {
            continue;
        }
        if (TOVEditorLineView* lineView = lineViewFromLine(line); lineView != nullptr && !waits(*lineView)) {
            lineView->recreateAllSubViews();
            ++rebuildCounts_.lineViews;
            rebuildCounts_.barViews += lineView->barViewArray().size();
            rebuildCounts_.rebuiltObjects.push_back(line);
        }
        for (Bar* bar : line->bars()) {
            barsOfLines.insert(bar);
        }
    }
    if (!barsOfLines.empty()) {
        std::erase_if(bars, [&barsOfLines](const Bar* bar) { return barsOfLines.contains(bar); });
    }
    for (Bar* bar : bars) {
        if (!isInDocument(bar)) {
            continue;
        }
        // A bar of a waiting line has no view.
        if (TOVEditorBarView* barView = barViewFromBar(bar)) {
            if (defers) {
                if (auto* lineView = dynamic_cast<TOVEditorLineView*>(barView->superview());
                    lineView != nullptr && waits(*lineView)) {
                    continue;
                }
            }
            barView->recreateAllSubViews();
            ++rebuildCounts_.barViews;
            rebuildCounts_.rebuiltObjects.push_back(bar);
        }
    }
    batch.reset();
    if (fitsFrameAfterRebuilds_) {
        fitsFrameAfterRebuilds_ = false;
        adjustViewFrame();
    }
    if (buffer.documentSymbolsRefresh()) {
        editorView_->createAllSymbolViews();
    }
    const std::size_t objectCount =
        buffer.symbolsRefresh().size() + buffer.chordsRefresh().size() + buffer.notesRefresh().size();
    // Many objects (every chord and note of a song transposed) find the views of their lines in one walk of
    // the tree, not in one walk each, and the view of their bar among the few of the line; the objects of a
    // waiting line have no views to refresh. Objects spread over many lines (a transposition undone) let the
    // lines out of sight wait. Each line view comes with its place in the song.
    std::unordered_map<const Line*, std::pair<TOVEditorLineView*, std::size_t>> lineViews;
    bool objectsDefer = false;
    if (objectCount > 1) {
        for (const auto& pageView : editorView_->pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                lineViews.emplace(lineView->line(), std::pair(lineView.get(), lineViews.size()));
            }
        }
        // A count only, and only as far as it decides: an object the undo took out may count its line.
        std::vector<const Line*> objectLines;
        const auto addLinesOf = [&objectLines](const auto& objects) {
            for (Symbol* object : objects) {
                if (objectLines.size() > TOVEditorView::kLinesRebuiltAtOnce) {
                    return;
                }
                Bar* bar = object->isDeleted() ? nullptr : object->bar();
                Line* line = bar != nullptr ? bar->line() : nullptr;
                if (line != nullptr && line->upper() != nullptr) {
                    line = line->upper();
                }
                if (line != nullptr && (objectLines.empty() || objectLines.back() != line) &&
                    std::find(objectLines.begin(), objectLines.end(), line) == objectLines.end()) {
                    objectLines.push_back(line);
                }
            }
        };
        addLinesOf(buffer.symbolsRefresh());
        addLinesOf(buffer.chordsRefresh());
        addLinesOf(buffer.notesRefresh());
        objectsDefer = objectLines.size() > TOVEditorView::kLinesRebuiltAtOnce;
    }
    const Rect objectsKeptCurrent =
        objectsDefer || editorView_->hasWaitingLines() ? editorView_->areaKeptCurrent() : Rect();
    std::unordered_map<const TOVEditorLineView*, bool> lineWaits;
    // The lines found to wait, with their places: they are let wait once all objects are seen, in the song's
    // order, so that each finds the line before it waiting too where it does.
    std::vector<std::pair<std::size_t, TOVEditorLineView*>> linesToWait;
    // The view of the object's line, if it has one.
    const auto lineViewOf =
        [&lineViews](const Bar* bar) -> const std::pair<TOVEditorLineView*, std::size_t>* {
        if (lineViews.empty() || bar == nullptr) {
            return nullptr;
        }
        const auto found = lineViews.find(bar->line());
        return found != lineViews.end() ? &found->second : nullptr;
    };
    // Whether the object's view is left to the rebuild of its waiting line.
    const auto waitsWithItsLine = [this, &lineViewOf, &lineWaits, &linesToWait, objectsDefer,
                                   &objectsKeptCurrent](const Bar* bar) {
        const auto* found = lineViewOf(bar);
        if (found == nullptr) {
            return false;
        }
        TOVEditorLineView* lineView = found->first;
        if (lineView->waitsForRebuild()) {
            return true;
        }
        if (!objectsDefer) {
            return false;
        }
        const auto known = lineWaits.find(lineView);
        if (known != lineWaits.end()) {
            return known->second;
        }
        const bool wait = !editorView_->rebuildsLineViewAtOnce(*lineView, objectsKeptCurrent);
        if (wait) {
            linesToWait.emplace_back(found->second, lineView);
        }
        lineWaits.emplace(lineView, wait);
        return wait;
    };
    const auto refreshEach = [this, &lineViewOf, &waitsWithItsLine](const auto& objects) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            platform::prefetchObjectsAhead(objects, i);
            Symbol* object = objects[i];
            // The line's rebuild makes the views of its objects: they are not looked at one by one.
            if (object->isDeleted() || waitsWithItsLine(object->bar()) || !isInDocument(object)) {
                continue;
            }
            // A view found that no longer shows its bar is not used.
            Bar* bar = object->bar();
            std::shared_ptr<TOVEditorBarView> barView;
            if (const auto* found = lineViewOf(bar)) {
                for (const auto& view : found->first->barViewArray()) {
                    if (view->bar() == bar) {
                        barView = view;
                        break;
                    }
                }
            }
            if (barView != nullptr && barView->superview() != nullptr) {
                updateViewOfObjectIn(*barView, object);
            } else {
                objectShouldUpdateView(object);
            }
        }
    };
    {
        // As for the rebuilt lines and bars above: the object views that the refreshes take down leave the
        // editor view in one pass.
        std::optional<platform::View::BatchedRemoval> objectBatch;
        if (objectCount > 1) {
            objectBatch.emplace(*editorView_);
            fitsFrameAfterRebuilds_ = true;
        }
        refreshEach(buffer.symbolsRefresh());
        refreshEach(buffer.chordsRefresh());
        refreshEach(buffer.notesRefresh());
        std::sort(linesToWait.begin(), linesToWait.end());
        for (const auto& [place, lineView] : linesToWait) {
            editorView_->letLineViewWait(lineView);
        }
    }
    // The object views of the lines let wait leave the editor view in one pass.
    editorView_->retireLeftViews();
    if (fitsFrameAfterRebuilds_) {
        fitsFrameAfterRebuilds_ = false;
        adjustViewFrame();
    }
    // A rebuilt line or page has new bar views: the bar selected before is selected again in its new view,
    // its line built now if it waits.
    if (TOVEditorBarView* old = editorView_->selectedBar(); old != nullptr && old->superview() == nullptr) {
        editorView_->buildWaitingLineHoldingBar(selected);
        editorView_->selectBar(selected);
    }
    editorView_->setNeedsDisplay();
}

void TOVEditorViewController::objectShouldUpdateView(TOVManagedObject* object) {
    TOVLayoutView* layoutView = layoutViewOfObject(object);
    if (layoutView == nullptr) {
        return;
    }
    updateViewOfObjectIn(*layoutView, static_cast<Symbol*>(object));
}

void TOVEditorViewController::updateViewOfObjectIn(TOVLayoutView& layoutView, Symbol* symbol) {
    layoutView.objectShouldUpdateView(symbol);
    ++rebuildCounts_.objectViews;
    rebuildCounts_.rebuiltObjects.push_back(symbol);
}
