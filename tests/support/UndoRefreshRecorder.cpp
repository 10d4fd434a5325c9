/*
 * Ties a document's refresh buffer to a recording refresher and to the undo manager's will/did
 * undo and redo notifications. Both each drain and current() snapshot the buffer's flags and
 * object lists into a RecordedRefresh. The destructor goes through the stored undo manager, so the
 * document's context must still exist when the harness is destroyed.
 */
#include "support/UndoRefreshRecorder.h"

#include "model/Document.h"
#include "platform/data/ManagedObjectContext.h"

namespace tovtest {

namespace {

// A copy, so that later changes to the buffer do not alter what was recorded.
RecordedRefresh copyOf(const TOVCoreDataController& buffer) {
    RecordedRefresh r;
    r.undoing = buffer.isUndoing();
    r.redoing = buffer.isRedoing();
    r.documentAllRefresh = buffer.documentAllRefresh();
    r.documentPagesRefresh = buffer.documentPagesRefresh();
    r.documentSymbolsRefresh = buffer.documentSymbolsRefresh();
    r.clefStatesRefresh = buffer.clefStatesRefresh();
    r.barNumberRefresh = buffer.barNumberRefresh();
    r.timeStatesRefresh = buffer.timeStatesRefresh();
    r.pages = buffer.pagesRefresh();
    r.lines = buffer.linesRefresh();
    r.bars = buffer.barsRefresh();
    r.symbols = buffer.symbolsRefresh();
    r.chords = buffer.chordsRefresh();
    r.notes = buffer.notesRefresh();
    return r;
}

} // namespace

// The undoing and redoing flags are not counted: a drain during undo with nothing to refresh is
// still empty.
bool RecordedRefresh::isEmpty() const {
    return !documentAllRefresh && !documentPagesRefresh && !documentSymbolsRefresh && !clefStatesRefresh &&
           !barNumberRefresh && !timeStatesRefresh && pages.empty() && lines.empty() && bars.empty() &&
           symbols.empty() && chords.empty() && notes.empty();
}

void RecordingRefresher::coreDataControllerDrainBuffer(TOVCoreDataController& buffer) {
    drains.push_back(copyOf(buffer));
}

UndoRefreshHarness::UndoRefreshHarness(Document* document)
    : buffer(std::make_shared<TOVCoreDataController>()) {
    buffer->setEditorViewController(&refresher);
    document->setCoreDataController(buffer);
    undoManager_ = &document->managedObjectContext()->undoManager();
    using N = platform::UndoManager::Notification;
    // The observers capture the raw pointer; the destructor removes them while the harness still
    // holds the buffer.
    TOVCoreDataController* b = buffer.get();
    observers_.push_back(undoManager_->addObserver(N::WillUndo, [b] { b->willUndo(); }));
    observers_.push_back(undoManager_->addObserver(N::DidUndo, [b] { b->didUndo(); }));
    observers_.push_back(undoManager_->addObserver(N::WillRedo, [b] { b->willRedo(); }));
    observers_.push_back(undoManager_->addObserver(N::DidRedo, [b] { b->didRedo(); }));
}

UndoRefreshHarness::~UndoRefreshHarness() {
    for (auto id : observers_) {
        undoManager_->removeObserver(id);
    }
    // The refresher is a member that dies with the harness, while the document may keep the
    // buffer.
    buffer->setEditorViewController(nullptr);
}

RecordedRefresh UndoRefreshHarness::current() const {
    return copyOf(*buffer);
}

} // namespace tovtest
