#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

class Bar;
class Chord;
class Document;
class Line;
class Note;
class Page;
class Symbol;
class TOVManagedObject;
class TOVCoreDataControllerRefresher;

namespace platform {
class ManagedObject;
}

// The undo refresh buffer of one document window. While the undo manager undoes or redoes, the entities
// of the document report every change here; the buffer notes which pages, lines, bars, symbols, chords
// and notes changed and which whole-document refreshes are needed, each object once and in the order of
// its first report. When the undo or redo has ended, the editor (the refresher) rebuilds exactly those
// views. Outside undo and redo every report is ignored (normal editing updates its views itself), except
// between willEdit and didEdit: an edit whose effects reach further than its command can follow (a time
// signature trims the bars behind it) has the buffer record them and rebuild what they touched.
class TOVCoreDataController {
public:
    TOVCoreDataController() = default;
    ~TOVCoreDataController();
    TOVCoreDataController(const TOVCoreDataController&) = delete;
    TOVCoreDataController& operator=(const TOVCoreDataController&) = delete;

    // Driven by the editor from the undo manager's will/did undo and redo notifications.
    void willUndo();
    void didUndo();
    void willRedo();
    void didRedo();
    // Records the reports of a normal edit; didEdit drains them.
    void willEdit();
    void didEdit();

    // Hands what was recorded to the refresher, then forgets it. What the refresh writes meanwhile is no
    // report: the refresh shows the song as the lists say, and never adds to the lists it reads.
    void drainBuffer();
    // How many reports arrived while the buffer was being drained and were turned away (each one a change
    // the refresh made to the song it was showing). None is expected; a debug build stops at the first.
    std::size_t reportsTurnedAwayWhileDraining() const { return reportsWhileDraining_; }

    // Change reports; each takes the reporting entity.
    void documentDidUpdateDocument(Document* document);
    void documentDidUpdatePages(Document* document);
    void documentDidUpdateSymbols(Document* document);
    void documentDidUpdateChordHistory(Document* document);
    void pageDidUpdateLines(Page* page);
    void pageDidUpdateAPage(Page* page);
    void pageDidUpdateNum(Page* page);
    void lineDidUpdateBars(Line* line);
    void lineDidUpdateLower(Line* line);
    void lineDidUpdateFirstBarlineType(Line* line);
    void lineDidUpdatePartition(Line* line);
    void barDidUpdateChords(Bar* bar);
    void barDidUpdateNotes(Bar* bar);
    void barDidUpdateSymbols(Bar* bar);
    void barDidUpdateNum(Bar* bar);
    void barDidUpdateHeight(Bar* bar);
    void barDidUpdateBarlineType(Bar* bar);
    void barDidUpdateWidth(Bar* bar);
    void barDidUpdateClefType(Bar* bar);
    void barDidUpdateKeyType(Bar* bar);
    void barDidUpdateTimeType(Bar* bar);
    void barDidUpdateLongRest(Bar* bar);
    void symbolDidUpdateAttribute(Symbol* symbol);
    void chordDidUpdateAttribute(Chord* chord);
    void noteDidUpdateAttribute(Note* note);
    void noteDidUpdateUnits(Note* note);

    // At any time, not only during undo and redo: has the object's view refresh itself.
    void objectShouldUpdateView(TOVManagedObject* object);

    bool isUndoing() const { return isUndoing_; }
    void setIsUndoing(bool value) { setRecordingFlag(isUndoing_, value); }
    bool isRedoing() const { return isRedoing_; }
    void setIsRedoing(bool value) { setRecordingFlag(isRedoing_, value); }
    // Whether any buffer records reports now (see recordingCoreDataController in Symbol).
    static bool anyIsRecording() { return recordingBuffers_.load(std::memory_order_relaxed) > 0; }
    bool documentAllRefresh() const { return documentAllRefresh_; }
    void setDocumentAllRefresh(bool value) { documentAllRefresh_ = value; }
    // Pages came or went: the page tree is brought in line with the document's pages and lines (as for
    // pagesRefresh), not rebuilt.
    bool documentPagesRefresh() const { return documentPagesRefresh_; }
    void setDocumentPagesRefresh(bool value) { documentPagesRefresh_ = value; }
    bool documentSymbolsRefresh() const { return documentSymbolsRefresh_; }
    void setDocumentSymbolsRefresh(bool value) { documentSymbolsRefresh_ = value; }
    bool clefStatesRefresh() const { return clefStatesRefresh_; }
    void setClefStatesRefresh(bool value) { clefStatesRefresh_ = value; }
    bool barNumberRefresh() const { return barNumberRefresh_; }
    void setBarNumberRefresh(bool value) { barNumberRefresh_ = value; }
    // A time signature changed: every bar whose metre in force is no longer the one its view was laid out
    // with is rebuilt, besides the recorded bars.
    bool timeStatesRefresh() const { return timeStatesRefresh_; }
    void setTimeStatesRefresh(bool value) { timeStatesRefresh_ = value; }

    // Not owned; the editor clears it when it goes away.
    TOVCoreDataControllerRefresher* editorViewController() const { return editorViewController_; }
    void setEditorViewController(TOVCoreDataControllerRefresher* editor) { editorViewController_ = editor; }

    const std::vector<Page*>& pagesRefresh() const { return pagesRefresh_; }
    const std::vector<Line*>& linesRefresh() const { return linesRefresh_; }
    const std::vector<Bar*>& barsRefresh() const { return barsRefresh_; }
    const std::vector<Symbol*>& symbolsRefresh() const { return symbolsRefresh_; }
    const std::vector<Chord*>& chordsRefresh() const { return chordsRefresh_; }
    const std::vector<Note*>& notesRefresh() const { return notesRefresh_; }

private:
    // The objects a list holds, for the check that lists each object once. One flat table of addresses:
    // an undo of a whole-song edit reports thousands of notes and chords, and a set of linked nodes would
    // allocate one node for each and free them all again at the drain.
    class ListedSet {
    public:
        // Adds the object; false when it was listed already.
        bool insert(const void* object);
        bool contains(const void* object) const;
        void clear();

    private:
        std::size_t slotOf(const void* object) const;
        void grow();

        std::vector<const void*> slots_; // a power of two in size, or empty; nullptr marks a free slot
        std::size_t size_ = 0;
    };

    bool isRecording() const { return isUndoing_ || isRedoing_ || isEditing_; }
    // Whether a report is taken now: while recording, and not while the buffer is drained (a report that
    // comes then is counted and turned away).
    bool takesReport();
    // Whether a report of the object is recorded now: while recording, and not for a value the layout
    // works out as it rebuilds.
    bool records(const platform::ManagedObject* reporter);
    // Sets one of the flags above, keeping the count of recording buffers.
    void setRecordingFlag(bool& flag, bool value);
    bool barIsRecorded(const Bar* bar) const;
    void recordBar(Bar* bar);
    void recordPage(Page* page);
    void clearRecords();

    bool isUndoing_ = false;
    bool isRedoing_ = false;
    bool isEditing_ = false;
    bool draining_ = false;
    std::size_t reportsWhileDraining_ = 0;
    static inline std::atomic<int> recordingBuffers_{0};
    bool documentAllRefresh_ = false;
    bool documentPagesRefresh_ = false;
    bool documentSymbolsRefresh_ = false;
    bool clefStatesRefresh_ = false;
    bool barNumberRefresh_ = false;
    bool timeStatesRefresh_ = false;
    TOVCoreDataControllerRefresher* editorViewController_ = nullptr;
    std::vector<Page*> pagesRefresh_;
    std::vector<Line*> linesRefresh_;
    std::vector<Bar*> barsRefresh_;
    std::vector<Symbol*> symbolsRefresh_;
    std::vector<Chord*> chordsRefresh_;
    std::vector<Note*> notesRefresh_;
    // What the longer lists hold, so a report of an object already listed (an edit of the whole song
    // reports every note and chord, often many times) is answered without a search of its list.
    ListedSet barsListed_;
    ListedSet symbolsListed_;
    ListedSet chordsListed_;
    ListedSet notesListed_;
};
