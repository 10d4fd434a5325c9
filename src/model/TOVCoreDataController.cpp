#include "model/TOVCoreDataController.h"

#include "platform/data/ManagedObjectContext.h"

#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/TOVCoreDataControllerRefresher.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace {

template <typename T>
bool contains(const std::vector<T*>& list, const T* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Appends the object unless it is missing or already listed, so every list keeps the order of the first
// report and holds an object once.
template <typename T>
void appendOnce(std::vector<T*>& list, T* object) {
    if (object && !contains(list, object)) {
        list.push_back(object);
    }
}

} // namespace

bool TOVCoreDataController::ListedSet::insert(const void* object) {
    if ((size_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const void*& slot = slots_[slotOf(object)];
    if (slot != nullptr) {
        return false;
    }
    slot = object;
    ++size_;
    return true;
}

bool TOVCoreDataController::ListedSet::contains(const void* object) const {
    return size_ != 0 && slots_[slotOf(object)] != nullptr;
}

void TOVCoreDataController::ListedSet::clear() {
    if (size_ == 0) {
        return;
    }
    // A table that was mostly empty goes, so that a small edit after a large one does not clear the large
    // table at every drain; one that was well used is kept for the next undo of its size.
    if (size_ * 8 < slots_.size()) {
        std::vector<const void*>().swap(slots_);
    } else {
        std::fill(slots_.begin(), slots_.end(), nullptr);
    }
    size_ = 0;
}

// The slot that holds the object, or the free slot where it would go (linear probing; the table is never
// more than half full).
std::size_t TOVCoreDataController::ListedSet::slotOf(const void* object) const {
    const std::size_t mask = slots_.size() - 1;
    // Fibonacci hashing spreads the addresses, whose low bits are alike, over the table.
    std::size_t i =
        static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(object) >> 3) * UINT64_C(0x9E3779B97F4A7C15) >> 32) &
        mask;
    while (slots_[i] != nullptr && slots_[i] != object) {
        i = (i + 1) & mask;
    }
    return i;
}

void TOVCoreDataController::ListedSet::grow() {
    constexpr std::size_t kFirstSize = 64;
    std::vector<const void*> old(std::max(kFirstSize, slots_.size() * 2), nullptr);
    old.swap(slots_);
    for (const void* object : old) {
        if (object != nullptr) {
            slots_[slotOf(object)] = object;
        }
    }
}

namespace {

// The same for a list whose members are also kept in a set.
template <typename T, typename Set>
void appendOnce(std::vector<T*>& list, Set& listed, T* object) {
    if (object && listed.insert(object)) {
        list.push_back(object);
    }
}

} // namespace

TOVCoreDataController::~TOVCoreDataController() {
    if (isRecording()) {
        recordingBuffers_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void TOVCoreDataController::setRecordingFlag(bool& flag, bool value) {
    const bool was = isRecording();
    flag = value;
    if (isRecording() != was) {
        recordingBuffers_.fetch_add(was ? -1 : 1, std::memory_order_relaxed);
    }
}

void TOVCoreDataController::willUndo() {
    setRecordingFlag(isUndoing_, true);
}

void TOVCoreDataController::didUndo() {
    drainBuffer();
    setRecordingFlag(isUndoing_, false);
}

void TOVCoreDataController::willRedo() {
    setRecordingFlag(isRedoing_, true);
}

void TOVCoreDataController::didRedo() {
    drainBuffer();
    setRecordingFlag(isRedoing_, false);
}

void TOVCoreDataController::willEdit() {
    setRecordingFlag(isEditing_, true);
}

void TOVCoreDataController::didEdit() {
    drainBuffer();
    setRecordingFlag(isEditing_, false);
}

bool TOVCoreDataController::takesReport() {
    if (!isRecording()) {
        return false;
    }
    if (draining_) {
        // The refresh reads the lists as they stand; one that grew under it would be read past its end, and
        // what it added would be forgotten with the rest once the refresh ends.
        ++reportsWhileDraining_;
        assert(false && "the refresh of a drain changed the song it shows");
        return false;
    }
    return true;
}

bool TOVCoreDataController::records(const platform::ManagedObject* reporter) {
    // What the layout works out and writes as it rebuilds (see ManagedObjectContext::DerivedWrites) follows
    // from the song the refresh is showing: it is no change for the refresh to show again.
    const platform::ManagedObjectContext* context =
        reporter != nullptr ? reporter->managedObjectContext() : nullptr;
    if (context != nullptr && context->writesDerivedValues()) {
        return false;
    }
    return takesReport();
}

void TOVCoreDataController::drainBuffer() {
    // Never while draining already: the refresh changes no song it shows, so it asks for no drain.
    assert(!draining_);
    draining_ = true;
    struct Drained {
        bool& flag;
        ~Drained() { flag = false; }
    } drained{draining_};
    if (editorViewController_) {
        editorViewController_->coreDataControllerDrainBuffer(*this);
    }
    clearRecords();
}

void TOVCoreDataController::clearRecords() {
    documentAllRefresh_ = false;
    documentPagesRefresh_ = false;
    documentSymbolsRefresh_ = false;
    clefStatesRefresh_ = false;
    barNumberRefresh_ = false;
    timeStatesRefresh_ = false;
    pagesRefresh_.clear();
    linesRefresh_.clear();
    barsRefresh_.clear();
    symbolsRefresh_.clear();
    chordsRefresh_.clear();
    notesRefresh_.clear();
    barsListed_.clear();
    symbolsListed_.clear();
    chordsListed_.clear();
    notesListed_.clear();
}

bool TOVCoreDataController::barIsRecorded(const Bar* bar) const {
    return bar && barsListed_.contains(bar);
}

void TOVCoreDataController::recordBar(Bar* bar) {
    appendOnce(barsRefresh_, barsListed_, bar);
}

void TOVCoreDataController::recordPage(Page* page) {
    appendOnce(pagesRefresh_, page);
}

void TOVCoreDataController::documentDidUpdateDocument(Document*) {
    if (takesReport()) {
        documentAllRefresh_ = true;
    }
}

void TOVCoreDataController::documentDidUpdatePages(Document*) {
    if (takesReport()) {
        documentPagesRefresh_ = true;
    }
}

void TOVCoreDataController::documentDidUpdateSymbols(Document*) {
    if (takesReport()) {
        documentSymbolsRefresh_ = true;
    }
}

void TOVCoreDataController::documentDidUpdateChordHistory(Document*) {
    // The chord history has no view in the editor.
}

void TOVCoreDataController::pageDidUpdateLines(Page* page) {
    if (records(page)) {
        recordPage(page);
    }
}

void TOVCoreDataController::pageDidUpdateAPage(Page* page) {
    if (records(page)) {
        recordPage(page);
    }
}

void TOVCoreDataController::pageDidUpdateNum(Page*) {
    // Page numbers are not shown; nothing to rebuild.
}

void TOVCoreDataController::lineDidUpdateBars(Line* line) {
    if (records(line) && line) {
        recordPage(line->page());
    }
}

void TOVCoreDataController::lineDidUpdateLower(Line* line) {
    if (records(line) && line) {
        recordPage(line->page());
    }
}

void TOVCoreDataController::lineDidUpdateFirstBarlineType(Line* line) {
    if (records(line) && line) {
        recordPage(line->page());
    }
}

void TOVCoreDataController::lineDidUpdatePartition(Line* line) {
    if (records(line) && line) {
        recordPage(line->page());
    }
}

void TOVCoreDataController::barDidUpdateChords(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
    }
}

void TOVCoreDataController::barDidUpdateNotes(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
    }
}

void TOVCoreDataController::barDidUpdateSymbols(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
    }
}

void TOVCoreDataController::barDidUpdateNum(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
    }
}

void TOVCoreDataController::barDidUpdateHeight(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
    }
}

void TOVCoreDataController::barDidUpdateBarlineType(Bar* bar) {
    if (records(bar) && bar) {
        appendOnce(linesRefresh_, bar->line());
    }
}

void TOVCoreDataController::barDidUpdateWidth(Bar* bar) {
    if (records(bar) && bar) {
        appendOnce(linesRefresh_, bar->line());
    }
}

void TOVCoreDataController::barDidUpdateClefType(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
        clefStatesRefresh_ = true;
    }
}

void TOVCoreDataController::barDidUpdateKeyType(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
        clefStatesRefresh_ = true;
    }
}

void TOVCoreDataController::barDidUpdateTimeType(Bar* bar) {
    // The bar shows its signature; it and the bars that take their metre from it lay out their rhythm anew.
    if (takesReport()) {
        recordBar(bar);
        clefStatesRefresh_ = true;
        timeStatesRefresh_ = true;
    }
}

void TOVCoreDataController::barDidUpdateLongRest(Bar* bar) {
    if (records(bar)) {
        recordBar(bar);
        barNumberRefresh_ = true;
    }
}

void TOVCoreDataController::symbolDidUpdateAttribute(Symbol* symbol) {
    if (records(symbol) && symbol && !barIsRecorded(symbol->bar())) {
        appendOnce(symbolsRefresh_, symbolsListed_, symbol);
    }
}

void TOVCoreDataController::chordDidUpdateAttribute(Chord* chord) {
    if (records(chord) && chord && !barIsRecorded(chord->bar())) {
        appendOnce(chordsRefresh_, chordsListed_, chord);
    }
}

void TOVCoreDataController::noteDidUpdateAttribute(Note* note) {
    if (records(note) && note && !barIsRecorded(note->bar())) {
        appendOnce(notesRefresh_, notesListed_, note);
    }
}

void TOVCoreDataController::noteDidUpdateUnits(Note* note) {
    if (records(note) && note) {
        recordBar(note->bar());
    }
}

void TOVCoreDataController::objectShouldUpdateView(TOVManagedObject* object) {
    if (editorViewController_ && object) {
        editorViewController_->objectShouldUpdateView(object);
    }
}
