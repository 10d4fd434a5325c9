// Bar ranges: choosing a range by clicks, the confirmations, copy, cut, paste, delete and insert of bars.
#include "app/TOVEditorViewController.h"

#include "app/TOVEditorViewControllerDelegate.h"
#include "app/TOVLocalizedFormat.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteView.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ClipboardPasteboard.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <functional>

namespace {

// What the confirmation of each range mode says and which end it leads to.
struct RangeConfirmation {
    int mode;
    const char* title;
    const char* button;
    const char* message;
    void (TOVEditorViewController::*end)(int);
};

constexpr RangeConfirmation kConfirmations[] = {
    {TOVEditorViewController::Copy, "Copy mode", "Copy", "Copy bars from %ld to %ld.",
     &TOVEditorViewController::sheetDidEndShouldCopyBars},
    {TOVEditorViewController::Cut, "Cut mode", "Cut", "Cut bars from %ld to %ld.",
     &TOVEditorViewController::sheetDidEndShouldCutBars},
    {TOVEditorViewController::Delete, "Delete mode", "Delete", "Delete bars from %ld to %ld.",
     &TOVEditorViewController::sheetDidEndShouldDeleteBars},
};

std::int64_t numberOf(const TOVEditorBarView* barView) {
    return barView != nullptr && barView->bar() != nullptr ? static_cast<std::int64_t>(barView->bar()->num())
                                                           : -1;
}

} // namespace

platform::Pasteboard& TOVEditorViewController::generalPasteboard() {
    static platform::ClipboardPasteboard pasteboard;
    return pasteboard;
}

bool TOVEditorViewController::canEnablePasteBarMenu() const {
    return generalPasteboard().containsType(Document::CopiedBarsType);
}

// --- Choosing the range ---

void TOVEditorViewController::chooseBarOfRange(TOVEditorBarView* barView) {
    if (barView == nullptr || barView->bar() == nullptr) {
        return;
    }
    if (editBarsMode_ == Paste) {
        setEditBarsStart(barView);
        showNavigationMessageForEditBarsMode();
        editorView_->setNeedsDisplay();
        TOVPasteSetting setting;
        if (delegate_ != nullptr) {
            setting = delegate_->editorRequireShowPasteSettingWindow(this, barView->bar()->num() + 1);
        }
        sheetDidEndShouldPasteBars(setting);
        return;
    }
    if (editBarsMode_ != Copy && editBarsMode_ != Cut && editBarsMode_ != Delete) {
        return;
    }
    TOVEditorBarView* start = editBarsStart();
    if (start == nullptr || start->bar() == nullptr) {
        setEditBarsStart(barView);
        showNavigationMessageForEditBarsMode();
        editorView_->setNeedsDisplay();
        return;
    }
    // A range runs forwards: a click before its first bar chooses nothing.
    if (barView->bar()->num() < start->bar()->num()) {
        return;
    }
    setEditBarsEnd(barView);
    showNavigationMessageForEditBarsMode();
    editorView_->setNeedsDisplay();
    askToConfirmRange();
}

void TOVEditorViewController::askToConfirmRange() {
    const auto* confirmation =
        std::find_if(std::begin(kConfirmations), std::end(kConfirmations),
                     [this](const RangeConfirmation& c) { return c.mode == editBarsMode_; });
    if (confirmation == std::end(kConfirmations)) {
        return;
    }
    const QString message =
        TOVLocalizedFormat(confirmation->message, {static_cast<std::uint64_t>(numberOf(editBarsStart()) + 1),
                                                   static_cast<std::uint64_t>(numberOf(editBarsEnd()) + 1)});
    const auto alert = platform::Alert::alertWithMessage(
        platform::localized(confirmation->title), platform::localized(confirmation->button),
        platform::localized("Cancel"), {}, message.toStdString());
    auto* window = host_ ? dynamic_cast<platform::Window*>(host_->window()) : nullptr;
    const std::weak_ptr<TOVEditorViewController* const> self = self_;
    const auto end = confirmation->end;
    alert->beginSheetModalForWindow(window, [self, end](int code) {
        if (const auto alive = self.lock()) {
            ((**alive).*end)(code);
        }
    });
}

// --- The ends of the confirmations ---

void TOVEditorViewController::sheetDidEndShouldCopyBars(int returnCode) {
    if (returnCode != platform::Alert::DefaultReturn) {
        setEditBarsMode(Normal);
        return;
    }
    copyBarsFromTo(editBarsStart(), editBarsEnd());
    // The next click on a bar pastes what was copied.
    setEditBarsMode(Paste);
}

void TOVEditorViewController::sheetDidEndShouldCutBars(int returnCode) {
    removeChosenRange(returnCode, true, returnCode == platform::Alert::DefaultReturn ? Paste : Normal);
}

void TOVEditorViewController::sheetDidEndShouldDeleteBars(int returnCode) {
    removeChosenRange(returnCode, false, Normal);
}

std::int64_t TOVEditorViewController::selectionNumberAfterRemovingBars(std::int64_t selected,
                                                                       std::int64_t first, std::int64_t last,
                                                                       std::int64_t maxBar) {
    const std::int64_t count = last - first + 1;
    if (last < selected) {
        return selected - count;
    }
    return std::min(selected, std::max<std::int64_t>(maxBar - count, 0));
}

void TOVEditorViewController::removeChosenRange(int returnCode, bool copyFirst, int modeAfter) {
    const TOVBarId before = editorView_->selectedBarId();
    TOVBarId after = before;
    TOVEditorBarView* start = editBarsStart();
    TOVEditorBarView* end = editBarsEnd();
    const bool confirmed = returnCode == platform::Alert::DefaultReturn && docData_ != nullptr &&
                           numberOf(start) >= 0 && numberOf(end) >= 0;
    // The undo refresh buffer records the pages and bars the removal changed, as while undoing, and the
    // views follow only those.
    coreDataController_->willEdit();
    if (confirmed) {
        after.barNumber =
            selectionNumberAfterRemovingBars(before.barNumber, numberOf(start), numberOf(end),
                                             static_cast<std::int64_t>(docData_->maxBarNumber()));
        if (copyFirst) {
            copyBarsFromTo(start, end);
        }
        deleteBarsFromTo(start, end);
    }
    // A cut copies before it deletes; a cancelled cut checks nothing, a cancelled delete does (harmless).
    if (confirmed || !copyFirst) {
        ensureFirstPageHasABar();
    }
    coreDataController_->didEdit();
    setEditBarsMode(modeAfter);
    editorView_->selectBar(after);
    // The kept row may be gone (a song emptied of its double lines starts again with a single line); the
    // editor view then still holds the old bar view, which has left the tree.
    if (editorView_->selectedBar() == nullptr || editorView_->selectedBar()->superview() == nullptr) {
        selectBar(TOVBarId{after.barNumber, false});
    }
    if (confirmed) {
        registerSelectedBarUndo(before, editorView_->selectedBarId());
    }
}

void TOVEditorViewController::ensureFirstPageHasABar() {
    TOVEditorPageView* firstView = editorView_->firstPageView();
    if (docData_ == nullptr || firstView == nullptr || firstView->page() == nullptr ||
        firstView->page()->isDeleted() || firstView->numberOfBars() != 0) {
        return;
    }
    Line* line = firstView->page()->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineTransparent);
    if (line == nullptr) {
        return;
    }
    line->createNewBarWithNumberWidthBarlineType(0, 0.0, TOVBarlineSingle);
    docData_->shouldNormalizeAllBarWidthInDocument();
    const std::vector<Page*> pages = docData_->pageArray();
    if (!pages.empty()) {
        pages.front()->adjustLines();
    }
    updateBarsInheritedStates();
}

// --- Model brackets ---

void TOVEditorViewController::copyBarsFromTo(TOVEditorBarView* from, TOVEditorBarView* to) {
    if (docData_ == nullptr || from == nullptr || to == nullptr || from->bar() == nullptr ||
        to->bar() == nullptr) {
        return;
    }
    // The bars go out as the song holds them, drawn or not.
    controllerState_ = BarRangeEdit;
    docData_->copyBarsIntoPasteBoardFromTo(from->bar(), to->bar(), generalPasteboard());
    controllerState_ = Idle;
}

void TOVEditorViewController::createNewBars(std::int64_t count) {
    TOVEditorBarView* selected = editorView_->selectedBar();
    if (docData_ == nullptr || selected == nullptr || selected->bar() == nullptr || count < 1) {
        return;
    }
    controllerState_ = BarRangeEdit;
    docData_->createNewBarsBehindBarLength(selected->bar(), static_cast<std::uint64_t>(count));
    controllerState_ = Idle;
    updateBarsInheritedStates();
}

void TOVEditorViewController::insertNewBarsBehindSelectedBar(std::int64_t count) {
    const TOVBarId selected = editorView_->selectedBarId();
    // The undo refresh buffer records the pages and bars the insertion changed, as while undoing, and the
    // views follow only those.
    coreDataController_->willEdit();
    createNewBars(count);
    coreDataController_->didEdit();
    editorView_->selectBar(TOVBarId{selected.barNumber + count, selected.lower});
    registerSelectedBarUndo(selected, editorView_->selectedBarId());
}

// --- Paste ---

namespace {

// Has each undo and redo of the step report the bars' heights to the undo refresh buffer, registering the
// same for the step after.
void registerHeightsReport(const std::weak_ptr<TOVEditorViewController* const>& self,
                           platform::UndoManager* undo, const std::vector<Bar*>& bars) {
    if (undo == nullptr || !undo->isUndoRegistrationEnabled() || bars.empty()) {
        return;
    }
    undo->registerUndo([self, undo, bars] {
        if (const auto alive = self.lock()) {
            if (TOVCoreDataController* buffer = (**alive).coreDataController()) {
                for (Bar* bar : bars) {
                    buffer->barDidUpdateHeight(bar);
                }
            }
            registerHeightsReport(self, undo, bars);
        }
    });
}

} // namespace

void TOVEditorViewController::sheetDidEndShouldPasteBars(const TOVPasteSetting& setting) {
    TOVEditorBarView* start = editBarsStart();
    if (setting.times == 0 || docData_ == nullptr || start == nullptr || start->bar() == nullptr) {
        setEditBarsMode(Normal);
        return;
    }
    const TOVBarId before = editorView_->selectedBarId();
    // The undo refresh buffer records the pages, bars and signs the paste changed, as while undoing, and
    // the views follow only those.
    coreDataController_->willEdit();
    controllerState_ = BarRangeEdit;
    const bool chords = setting.type < 2;
    const bool notes = setting.type == 0 || setting.type == 2;
    const std::vector<Bar*> written = docData_->pasteBarsFromPasteBoardAtBarCountChordNote(
        start->bar(), setting.times, chords, notes, generalPasteboard());

    const auto eachBar = [&written](const std::function<void(Bar&)>& visit) {
        for (Bar* bar : written) {
            visit(*bar);
        }
    };
    if (setting.transpose == -12) {
        eachBar([](Bar& bar) { bar.doTransposeOctaveDown(); });
    } else if (setting.transpose == 12) {
        eachBar([](Bar& bar) { bar.doTransposeOctaveUp(); });
    } else if (setting.transpose != 0 && !written.empty()) {
        // Each pass over the written bars ends before the next begins: every tone is spelled from the key
        // that was in force before any key signature moved.
        Bar::startAndTranspose(written, setting.transpose);
        Bar::doTransposeKeySignatures(written, setting.transpose);
        // The bars that inherit their key follow the moved signatures before the runs are tidied.
        docData_->updateClefKeyTimeStateForAllBars();
        // Their accidentals stand beside their heads again, placed by the song's measures whether or not
        // the bar has a view.
        eachBar([this](Bar& bar) {
            bar.didFinishTranspose();
            editorView_->measures().placeAccidentalsOfBar(bar);
        });
    }
    eachBar([this](Bar& bar) {
        for (Chord* chord : bar.chordArray()) {
            addChordHistory(chord->chordElems());
        }
    });
    controllerState_ = Idle;
    updateBarsInheritedStates();

    TOVBarId last{0, false};
    if (!written.empty()) {
        const Bar* bar = written.back();
        last = TOVBarId{static_cast<std::int64_t>(bar->num()),
                        bar->line() != nullptr && bar->line()->isLowerOfDoublePart()};
    }
    // The paste gives the bars the copied bars' heights, and its undo gives them back theirs (none, for a
    // new bar whose view has not measured it yet). A bar does not report its own height: the views of the
    // bars written follow, in the paste, its undo and its redo, and store the heights they draw at.
    for (Bar* bar : written) {
        coreDataController_->barDidUpdateHeight(bar);
    }
    registerHeightsReport(self_, undoMgr_, written);
    // Rhythm that no longer fits its bar's metre is trimmed before the views are brought up to date
    // (trimming after it would rebuild the trimmed bars a second time).
    docData_->truncateDataByTimeSignature();
    coreDataController_->didEdit();
    editorView_->selectBar(last);
    setEditBarsMode(Normal);
    if (!written.empty()) {
        registerSelectedBarUndo(before, editorView_->selectedBarId());
    }
}

// --- Undo of the selection ---

namespace {

// Sets the bar that the next undo or redo selects, and registers the opposite for the step after.
void registerFocusedBar(const std::weak_ptr<TOVEditorViewController* const>& self,
                        platform::UndoManager* undo, TOVBarId restore, TOVBarId other) {
    undo->registerUndo([self, undo, restore, other] {
        if (const auto alive = self.lock()) {
            (**alive).setFocusedBarId(restore);
            registerFocusedBar(self, undo, other, restore);
        }
    });
}

} // namespace

void TOVEditorViewController::registerSelectedBarUndo(TOVBarId before, TOVBarId after) {
    if (undoMgr_ != nullptr && undoMgr_->isUndoRegistrationEnabled()) {
        registerFocusedBar(self_, undoMgr_, before, after);
    }
}
