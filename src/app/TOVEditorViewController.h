#pragma once

#include "app/TOVPasteSetting.h"
#include "input/TOVChordInputEditor.h"
#include "input/TOVMatrixInputEditor.h"
#include "layout/TOVBarId.h"
#include "layout/TOVEditorRefresher.h"
#include "layout/TOVLayoutController.h"
#include "model/TOVCoreDataControllerRefresher.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/UndoManager.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Bar;
class Chord;
class ChordHistory;
class Document;
class Line;
class Page;
class Symbol;
class SymbolRepeat;
class SymbolTempo;
class QScrollArea;
class QWidget;
class TOVCoreDataController;
class TOVEditModeGrayView;
class TOVEditorBackView;
class TOVEditorBarView;
class TOVEditorLineView;
class TOVEditorPageView;
class TOVEditorView;
class TOVEditorViewControllerDelegate;
class TOVLayoutView;
class TOVManagedObject;
class TOVNoteView;
class TOVObjectViewOwner;
class TOVSelectableView;
class Note;
class NoteTone;
class NoteUnit;

namespace platform {
class ManagedObject;
class Pasteboard;
class ManagedObjectContext;
class ViewHost;
} // namespace platform

// The editing controller of one document window. It owns the editor's view tree (a scroll area showing a
// host whose root is the grey back view with the editor view on it), the bar-range overlay and the undo
// refresh buffer; it answers every layout and object view of the tree, carries out the editing operations
// on the model and keeps the views in step with it. After an undo or redo it rebuilds, through the buffer,
// exactly the views whose model changed.
//
// The window controller makes one per window, embeds `view()` and is its delegate; the document is handed
// over with setDocData and the document's undo manager with registerUndoObservation.
class TOVEditorViewController : public TOVLayoutController,
                                public TOVCoreDataControllerRefresher,
                                public TOVChordInputEditor,
                                public TOVMatrixInputEditor {
public:
    // What the controller is doing; while it is not Idle, the document-wide recomputation of inherited
    // clef, key and time states waits for the end of the operation.
    enum ControllerState { Idle = 0, Loading = 1, Refreshing = 2, BarRangeEdit = 3 };
    // Bar-range modes.
    enum EditBarsMode { Normal = 0, Copy = 1, Paste = 2, Cut = 3, Delete = 4 };
    // The kinds of sign whose value the symbol properties edit (an object view's editPropertiyType).
    enum EditPropertyType {
        NoProperty = 0,
        DaCapoProperty = 1,
        RepeatTimesProperty = 2,
        VoltaProperty = 3,
        LongRestProperty = 4,
        TempoSpeedProperty = 5
    };

    TOVEditorViewController();
    ~TOVEditorViewController() override;
    TOVEditorViewController(const TOVEditorViewController&) = delete;
    TOVEditorViewController& operator=(const TOVEditorViewController&) = delete;

    // ===== Set-up and document (TOVEditorViewController.cpp) =====

    // --- The widget the window embeds (the scroll area); the controller deletes it unless its parent
    // widget has done so first. ---
    QWidget* view() const;
    QScrollArea* scrollView() const;
    platform::ViewHost* host() const;
    TOVEditorView* editorView() const { return editorView_.get(); }
    TOVEditorBackView* backView() const { return backView_.get(); }
    TOVEditModeGrayView* editModeGrayView() const { return editModeGrayView_.get(); }

    TOVEditorViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(TOVEditorViewControllerDelegate* delegate) { delegate_ = delegate; }

    // --- Undo ---
    // Follows the will/did undo and redo notifications of the manager (null stops following). The
    // manager must outlive the controller or be unregistered first.
    void registerUndoObservation(platform::UndoManager* undoManager);
    platform::UndoManager* undoMgr() const { return undoMgr_; }
    // The delegate's context and its undo manager; null without them.
    platform::ManagedObjectContext* moc() const;
    platform::UndoManager* undoManager() const override;
    void willUndo();
    void didUndo();
    void willRedo();
    void didRedo();
    TOVBarId focusedBarId() const { return focusedBarId_; }
    void setFocusedBarId(TOVBarId barId) { focusedBarId_ = barId; }
    TOVCoreDataController* coreDataController() const { return coreDataController_.get(); }

    // --- Document and display ---
    Document* docData() const { return docData_; }
    // Binds the document (the same one again changes nothing): hands it the refresh buffer, brings its
    // inherited states up to date and has the editor view build every view. Null unbinds.
    void setDocData(Document* document);
    platform::Size scale() const { return scale_; }
    // The zoom; the same value again changes nothing.
    void setScale(platform::Size scale);
    bool showGrid() const { return showGrid_; }
    void setShowGrid(bool showGrid);
    int editBarsMode() const { return editBarsMode_; }
    void setEditBarsMode(int mode);
    TOVEditorBarView* editBarsStart() const;
    void setEditBarsStart(TOVEditorBarView* barView);
    TOVEditorBarView* editBarsEnd() const;
    void setEditBarsEnd(TOVEditorBarView* barView);
    int controllerState() const { return controllerState_; }
    void setControllerState(int state) { controllerState_ = state; }
    // Centres the editor view in a back view at least as large as the visible area; the editor view is as
    // high as its column of pages at the present zoom.
    void adjustViewFrame();
    void truncateDataByTimeSignatureForAllBars();

    // --- Selection and counts (of the selected bar's line and page) ---
    Bar* currentBar() const override;
    // The window of the editor, and the area the selected bar covers on the screen, as far as it shows
    // in the editor's visible part (empty without a selected bar in sight): the input windows open
    // beside the window, clear of that bar.
    const QWidget* documentWindow() const override;
    QRect selectedBarAreaOnScreen() const override;
    // Counted from 1; 1 without a selected bar.
    std::uint64_t currentBarNumber() const override;
    void selectBar(TOVBarId barId);
    std::uint64_t numberOfLinesInSelectedPage() const;
    void setNumberOfLinesInSelectedPage(std::uint64_t number);
    std::uint64_t numberOfBarsInSelectedLine() const;
    void setNumberOfBarsInSelectedLine(std::uint64_t number);
    std::uint64_t maxPossibleNumberOfBarsInSelectedLine() const;
    std::uint64_t numberOfRowsInSelectedLine() const;
    void setNumberOfRowsInSelectedLine(std::uint64_t rows);
    // Called after the selected bar changed (the window controller refreshes what shows its number).
    int addCurrentBarNumberObserver(std::function<void()> observer);
    void removeCurrentBarNumberObserver(int id);

    // ===== Lookups and refreshes (TOVEditorViewControllerRefresh.cpp) =====

    // --- Lookups: the views of model objects, found in the tree; null when there is none ---
    // The bar view of the object's bar, or the editor view for an object without a bar.
    TOVLayoutView* layoutViewOfObject(TOVManagedObject* object) const;
    TOVEditorBarView* barViewFromBar(const Bar* bar) const;
    TOVEditorPageView* pageViewFromPage(const Page* page) const;
    TOVEditorLineView* lineViewFromLine(const Line* line) const;

    // --- Refreshes ---
    // What the rebuilds did since the last reset: how many page, line and bar views were rebuilt (a bar
    // view rebuilt as part of its line or page counts too), object views refreshed one by one, whole
    // rebuilds, and the model objects whose views an undo or redo rebuilt or refreshed, in that order.
    struct RebuildCounts {
        std::uint64_t pageViews = 0;
        std::uint64_t lineViews = 0;
        std::uint64_t barViews = 0;
        std::uint64_t objectViews = 0;
        std::uint64_t refreshAll = 0;
        std::vector<const TOVManagedObject*> rebuiltObjects;
    };
    const RebuildCounts& rebuildCounts() const { return rebuildCounts_; }
    void resetRebuildCounts() { rebuildCounts_ = {}; }

    void updateBarsInheritedStates();
    void updateClefKeyTimeViews();
    void refreshAll();
    void updateAllChordViews();
    // Ends the song at the bar: great double barline, a fine sign, the bars behind it deleted.
    void terminateDocumentAtBarView(TOVEditorBarView* barView);
    // The bars from..to deleted in the model, bracketed as a bar-range edit; the inherited states are
    // brought up to date afterwards. The views are not rebuilt.
    void deleteBarsFromTo(TOVEditorBarView* from, TOVEditorBarView* to);

    // --- The undo refresh buffer's side ---
    void coreDataControllerDrainBuffer(TOVCoreDataController& buffer) override;
    void objectShouldUpdateView(TOVManagedObject* object) override;

    // ===== Layout-controller answers: TOVLayoutController (TOVEditorViewControllerLayoutAnswers.cpp) =====

    void layoutViewMousDidClick(platform::View* view, const platform::Event& event) override;
    void layoutViewMousDidRightClick(platform::View* view, const platform::Event& event) override;
    void layoutViewMousDidDoubleClick(platform::View* view, const platform::Event& event) override;
    void layoutViewMousDragDidUpdate(platform::View* view, const platform::Event& event) override;
    void layoutViewMousDragDidFinish(platform::View* view, const platform::Event& event) override;
    void layoutViewNumberOfPageDidChange(platform::View* view);
    void layoutViewSymbolPaletteDragEnteredDraggingInfo(platform::View* view, std::int32_t item,
                                                        const platform::DraggingInfo& info) override;
    void layoutViewSymbolPaletteDragExitedDraggingInfo(platform::View* view, std::int32_t item,
                                                       const platform::DraggingInfo& info) override;
    void layoutViewSymbolPaletteDragPerformedDraggingInfo(platform::View* view, std::int32_t item,
                                                          const platform::DraggingInfo& info) override;
    void layoutViewNotePaletteDragEnteredDraggingInfo(platform::View* view, std::int32_t item,
                                                      const platform::DraggingInfo& info) override;
    void layoutViewNotePaletteDragExitedDraggingInfo(platform::View* view, std::int32_t item,
                                                     const platform::DraggingInfo& info) override;
    void layoutViewNotePaletteDragPerformedDraggingInfo(platform::View* view, std::int32_t item,
                                                        const platform::DraggingInfo& info) override;
    void layoutViewNotePaletteDragRefusalDidChange(platform::View* view, std::int32_t item,
                                                   TOVNoteDropRefusal refusal) override;
    void layoutViewTieRefusedFromTo(platform::View* view, const NoteTone* from,
                                    const NoteTone* next) override;
    void layoutViewRequireInsertMeloAtLengthLevel(platform::View* view, std::uint64_t at,
                                                  std::uint64_t length, std::int64_t level) override;
    void layoutViewRequireInsertRestAtLength(platform::View* view, std::uint64_t at,
                                             std::uint64_t length) override;
    void layoutViewRequireInsertTripletAtLengthLevel(platform::View* view, std::uint64_t at,
                                                     std::uint64_t length, std::int64_t level) override;
    void layoutViewRequireInsertSextupletAtLengthLevel(platform::View* view, std::uint64_t at,
                                                       std::uint64_t length, std::int64_t level) override;
    void layoutViewRequireInsertBeatSlashAt(platform::View* view, std::uint64_t at) override;
    TOVEditorLineView* layoutViewInquireLineView(platform::View* view) override;
    TOVEditorPageView* layoutViewInquirePageView(platform::View* view) override;
    bool layoutViewInquireShowGrid(platform::View* view) override;
    platform::Size layoutViewInquireScale(platform::View* view) override;
    TOVEditorView* layoutViewInquireEditorView(platform::View* view) override;
    int layoutViewInquireEditorMode(platform::View* view);
    int layoutViewInquireBarDrawMode(platform::View* view) override;
    bool layoutViewInquireIsChordInputActive(platform::View* view) override;
    bool layoutViewInquireDrawBarNumber(platform::View* view);
    void layoutViewWillUpdateSubviews(platform::View* view) override;
    void layoutViewDidlUpdateSubviews(platform::View* view) override;
    void layoutViewDidUpdateClefArea(platform::View* view, platform::ManagedObject* object) override;
    void layoutViewSelectedObjectViewSetDidChange(platform::View* view, const ObjectViewSet& set) override;
    void layoutViewRequireClearSelection(platform::View* view) override;

    // ===== Object-controller answers: TOVObjectController (TOVEditorViewControllerObjectAnswers.cpp) =====

    int objectViewInquireEditBarMode(TOVObjectView* view) override;
    bool objectViewShouldBeSelectedAndClearOthers(TOVObjectView* view, bool clearOthers) override;
    void objectViewShouldBeUnselected(TOVObjectView* view) override;
    void objectViewShouldBeTarget(TOVObjectView* view) override;
    void objectViewUnderMovingWithDiffXDiffY(TOVObjectView* view, double dx, double dy) override;
    platform::Point objectViewInquireNearestGridFromPos(TOVObjectView* view, platform::Point pos) override;
    void objectViewCompleteChangingFrame(TOVObjectView* view) override;
    void objectViewFrameDidChange(TOVObjectView* view) override;
    void objectViewUnderResizingFixedWithDiffScaleMoveXMoveY(TOVObjectView* view, double diffScale,
                                                             bool moveX, bool moveY) override;
    void objectViewUnderResizingFreeWithDiffXDiffYMoveXMoveY(TOVObjectView* view, double dx, double dy,
                                                             bool moveX, bool moveY) override;
    void objectViewUnderRotatingWithDiffAngleDiffWidth(TOVObjectView* view, double diffAngle,
                                                       double diffWidth) override;
    void chordViewDidDoubleClick(TOVObjectView* view) override;
    void chordViewDidRightClick(TOVObjectView* view) override;
    platform::Point toolsViewInquireOrigin(TOVObjectView* view) override;
    void greatDoubleBarLineDidInserted(TOVObjectView* view) override;
    void noteViewDidUpdateSelectedCells(TOVSelectableView* noteView) override;
    // The arrow keys: every selected movable view moved by one step and its frame committed, as after a
    // drag. The step shrinks as the zoom grows: 2.0 at 100 %, 1.0 at 200 %, 0.5 at 400 %, 0.25 at 800 %.
    double diffMovingByArrowKey() const;
    void moveObjectsSlightlyLeft();
    void moveObjectsSlightlyRight();
    void moveObjectsSlightlyUp();
    void moveObjectsSlightlyDown();

    // ===== Symbol drops (TOVEditorViewControllerSymbolDrop.cpp) =====

    // A symbols-palette item dropped on a bar view (bar symbols), on the editor view (drawing tools) or on
    // a tone (articulations and accidentals): the symbol it makes, replacing the one in the same place, its
    // view made and selected; then, for a sign that needs a value, one question asked once the drop has
    // returned, its answer a change of its own. Clefs, keys, times and barlines are stored by their views.
    void layoutViewRequireInsertSymbolObjectDraggingInfo(platform::View* view, std::int32_t item,
                                                         const platform::DraggingInfo& info) override;
    void layoutViewRequireInsertSymbolObjectDraggingInfo(TOVNoteToneCell* toneCell, std::int32_t item,
                                                         const platform::DraggingInfo& info) override;

    // ===== Symbol properties (TOVEditorViewControllerSymbolProperties.cpp) =====

    // The selected views of the kind.
    ObjectViewSet selectedObjectViewsOfEditPropertyType(int kind) const;
    // The one kind of sign in the selection (other objects aside); 0 for none or for two kinds.
    int editPropertyTypeForCurrentSelection() const;
    bool canEnableSymbolPropertiesMenu() const;
    // The "Symbol Properties" command: the sheet of the selection's kind.
    void performSymbolPropertiesOperation();
    // Each shows the value the selected signs of its kind share (a mixed value when they differ), and
    // writes the answer into each sign whose value differs from it; a mixed or cancelled answer writes
    // nothing (for the passes: a pass left mixed keeps each sign's own state). Nothing without a sign of
    // any kind selected.
    void performSymbolPropertiesOperationOfTypeDaCapo();
    void performSymbolPropertiesOperationOfTypeRepeatTimes();
    void performSymbolPropertiesOperationOfTypeVolta();
    void performSymbolPropertiesOperationOfTypeLongRest();
    void performSymbolPropertiesOperationOfTypeTempoSpeed();
    // A double click on a sign: the operation of its kind.
    void repeatDaCapoViewDidDoulbleClick(TOVObjectView* view) override;
    void repeatTimesViewDidDoulbleClick(TOVObjectView* view) override;
    void repeatVoltaViewDidDoulbleClick(TOVObjectView* view) override;
    void longRestViewDidDoulbleClick(TOVObjectView* view) override;
    void tempoSpeedViewDidDoulbleClick(TOVTempoSpeedView* view) override;

    // ===== Chord and matrix input: TOVChordInputEditor (TOVEditorViewControllerChordInput.cpp) =====

    // --- The input windows start and close ---
    void chordWindowWillStart() override;
    void chordWindowDidClose() override;
    // The selection cleared, the selected bar redrawn and scrolled into view.
    void matrixWindowWillStart() override;
    void matrixWindowDidClose() override;

    // --- The chord cursor of the selected bar ---
    TOVChordElems selectedChord() const override;
    void insertChordAtCursor(const TOVChordElems& chord) override;
    // A step of 0 moves nowhere and answers false. At the end of the song the cursor stays and the chord
    // standing there is selected again.
    bool progressChordTiming(std::uint64_t step, bool shouldFollowRhythm) override;
    bool gobackChordIndex() override;

    // --- Moving the selected bar (no selection or cursor changes); false and nothing without one ---
    bool canGoNextBar() const override;
    void goNextBar() override;
    bool canGoPrevBar() const override;
    void goPrevBar() override;

    // --- The document's chord history ---
    std::vector<ChordHistory*> chordHistoryArray() const override;
    // A value is compared as the entry made of it would read back (its slash flag following its bass).
    void addChordHistory(const TOVChordElems& chord) override;

    // ===== Bar ranges (TOVEditorViewControllerBarRange.cpp) =====

    // The copied bars travel through the system clipboard, so that every document window can paste them.
    static platform::Pasteboard& generalPasteboard();
    // Whether copied bars are on the clipboard.
    bool canEnablePasteBarMenu() const;
    // The ends of the confirmation alerts of Copy, Cut and Delete (1 the operation's button, 0 Cancel) and
    // of the paste sheet (times 0 when it was cancelled). Each confirmed one is one change of the model,
    // the editor rebuilt and a bar selected afterwards; the mode moves on: a copy or cut to Paste, the
    // rest back to Normal.
    void sheetDidEndShouldCopyBars(int returnCode);
    void sheetDidEndShouldCutBars(int returnCode);
    void sheetDidEndShouldDeleteBars(int returnCode);
    void sheetDidEndShouldPasteBars(const TOVPasteSetting& setting);
    // The bars from..to (their whole double lines' rows) onto the clipboard.
    void copyBarsFromTo(TOVEditorBarView* from, TOVEditorBarView* to);
    // Empty bars behind the selected bar, in the model only (the caller rebuilds the views); nothing
    // without a selected bar or for a count below 1.
    void createNewBars(std::int64_t count);
    // As the new bars sheet confirmed with the count: the bars made behind the selected bar, the views of the
    // lines they changed rebuilt (the other lines' views kept, moved where the lines moved), the bar
    // `count` places on selected, and that selection made part of the undo step.
    void insertNewBarsBehindSelectedBar(std::int64_t count);
    // The number a selection keeps after the bars numbered first..last have gone from a song whose last
    // bar was numbered maxBar: moved down by the count when it lay behind them, else no further than the
    // new last bar (never below 0).
    // The bar selected before an edit comes back with its undo, the one selected after it with its redo.
    void registerSelectedBarUndo(TOVBarId before, TOVBarId after);
    static std::int64_t selectionNumberAfterRemovingBars(std::int64_t selected, std::int64_t first,
                                                         std::int64_t last, std::int64_t maxBar);

    // ===== Deleting (TOVEditorViewControllerDelete.cpp) =====

    // Whether the selection holds something that Delete takes: any view but a note view, or a note view
    // whose selected part may go (not some units of a tuplet).
    bool canEnableDeleteMenu() const;
    // The Delete command and keys: the selected notes, units and tones, then every other selected view
    // with its data. Nothing when canEnableDeleteMenu answers false.
    void performDeleteOperation();
    // Each removes the object and rebuilds the note views of its bar; nothing for a note that no note view
    // of a bar view shows.
    void deleteNote(Note* note) override;
    void deleteNoteUnit(NoteUnit* unit) override;
    void deleteNoteTone(NoteTone* tone);

    // ===== Note input (TOVEditorViewControllerNoteInput.cpp) =====

    // Positions count in ticks from the start of the bar. None of these opens an undo group of its own:
    // the caller's step holds what they change.
    //
    // Run-on input: notes, rests or slashes of the length from the position, each bar taking what it holds
    // and the rest going on into the following bars in score order; the pieces of a melody or a slash run
    // are tied into one chain, rests are not. A bar that holds nothing passes the whole length on; what runs
    // past the last bar is cut there, the notes before it stay (and nothing is selected). The run stops where
    // a piece would make no progress. Each bar touched rebuilds its note views; with select the last note
    // becomes the selection. Answers the notes made, in order; none for a length of 0.
    std::vector<Note*> inputMeloOnBarFromLengthLevelSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                           std::int64_t level, bool select);
    std::vector<Note*> inputRestOnBarFromLengthSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                      bool select) override;
    std::vector<Note*> inputSlashOnBarFromLengthSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                       bool select) override;
    // One tuplet of the length in the bar (kind 0 melody at the level, 1 rest, 2 slash); it never runs
    // on. The bar rebuilds its note views; with select the new note is selected. Null when none was made.
    Note* inputTripletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                     std::int64_t level, int kind, bool select) override;
    Note* inputSextupletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                       std::int64_t level, int kind, bool select) override;
    // A slash one beat long; null off the beat, the bar's note views rebuilt all the same.
    Note* inputBeatSlashOnBarFromSelect(Bar* bar, std::uint64_t from, bool select);
    // A unit of a note that a note view of a bar view shows changes its kind: a rest becomes a melody or a
    // slash unit, a melody or slash unit a rest; any other unit stays. In every case the note leaves the
    // selection and its bar rebuilds its note views; nothing for a note not shown so.
    void convertUnitToMelo(NoteUnit* unit);
    void convertUnitToRest(NoteUnit* unit) override;
    void convertUnitToSlash(NoteUnit* unit) override;

    // ===== Hints (TOVEditorViewControllerHints.cpp) =====

    // --- Navigation hints ---
    void showNavigationMessageForNormalMode();
    void showNavigationMessageForNormalModeForBar();
    void showNavigationMessageForEditBarsMode();
    void showNavigationMessageForDraggingSymbolActiveView(int symbolType, platform::View* activeView);
    void showNavigationMessageForDraggingNoteActiveView(int item, platform::View* activeView);
    // Why the bar under the pointer does not take the notes-palette item there, as a warning.
    void showNavigationMessageForRefusedNoteDrop(int item, TOVNoteDropRefusal refusal);
    // Why a tie over or dropped on `from` is not taken, naming both pitches where a next note is there.
    void showNavigationMessageForRefusedTie(const NoteTone* from, const NoteTone* next);
    // Where an edit (an undo or redo too) leaves the bar it touched, or a bar of that bar's line, with
    // something its band found no room for that it had room for before, the message line names that bar
    // at once, with what is crowded and what helps. A message the edit itself showed (a hint, a warning)
    // stays, with the crowded bar said after it.
    void sayWhatTheEditCrowded();

    // ===== Note commands and transposition (TOVEditorViewControllerNoteCommands.cpp) =====

    // --- The selection they act on ---
    // The selected note views (other selected objects left out) and their notes, by the note's timing.
    std::vector<TOVNoteView*> selectedNoteViewArray() const;
    std::vector<Note*> selectedNoteArray() const;
    // With exactly one selected object view and that a note view, the window's keys and commands go to it.
    void makeNoteViewFirstResponder();

    // --- The Change menu: each test enables its item, each operation runs only while its test allows ---
    // Beam: one beamed note (split into single notes, all selected), one tuplet whose selected units can
    // be beamed or divided, or several notes that the first one's bar can join under one beam (the new
    // note selected).
    bool canEnableBeamMenu() const;
    bool shouldCheckBeamMenu() const;
    void performBeamOperation();
    // Convert Note <--> Rest: the one unit of a single note, or the one unit touched by the selection in a
    // beamed or tuplet note; the converted unit's note becomes the selection.
    bool canEnableConvertNoteRestMenu() const;
    void performConvertNoteRestOperation();
    // Unite: two selected neighbouring tuplet members become one, one united member is divided again.
    bool canEnableUniteMenu() const;
    bool shouldCheckUniteMenu() const;
    void performUniteOperation();
    // Flip: the stems of one note, or one slur or wave.
    bool canEnableFlipMenu() const;
    void performFlipOperation();
    bool canEnableAccidentalUpMenu() const;
    bool canEnableAccidentalDownMenu() const;
    void performAccidentalUpOperation();
    void performAccidentalDownOperation();
    bool canEnableEnharmonicUpMenu() const;
    bool canEnableEnharmonicDownMenu() const;
    void performEnharmonicUpOperation();
    void performEnharmonicDownOperation();
    bool canEnableNoteHeadNormalMenu() const;
    bool canEnableNoteHeadXMenu() const;
    bool canEnableNoteHeadNoneMenu() const;
    void performNoteHeadNormalOperation();
    void performNoteHeadXOperation();
    void performNoteHeadNoneOperation();

    // --- Transposition of the whole song; every bar view rebuilt ---
    // Every tone an octave up or down; chords and keys stay.
    void performTransposeOctaveUp();
    void performTransposeOctaveDown();
    // Chords, tones and key signatures by the semitones given, each tone spelled from the key in force
    // before the change; bar 0 gets a key of its own, other bars without one go on inheriting; every
    // accidental goes back beside its head. 0 changes nothing.
    void performTransposeOperation(std::int64_t width);

private:
    // Layout-controller answers
    // A click action of the chords area by the user defaults: 0 and 1 select the chord view clicked, else
    // the bar view clicked, and ask the window for the chord input window on that page; any other value
    // (and any value in a bar-range mode) does nothing.
    void performChordsAreaAction(int action, TOVEditorBarView* barView, TOVObjectView* chordView);
    // A click action of the notes area by the user defaults: 0 asks the window for the rhythm matrix, 1
    // for the notes palette; any other value (and any value in a bar-range mode) does nothing.
    void performNotesAreaAction(int action, TOVEditorBarView* barView);

    // Set-up and document
    void stopObservingUndo();
    void applyScaleToEditorView();
    void selectedBarDidChange();
    void viewportSizeDidChange();
    void restoreFocusedBar();

    // Chord and matrix input
    // The bar view becomes the selected bar and is scrolled into view; nothing for null.
    void selectAndShowBar(TOVEditorBarView* barView);
    // The bar view after / before the bar view, across lines: a neighbour line that waits is built first.
    TOVEditorBarView* nextBarViewBuilt(const TOVEditorBarView* barView) const;
    TOVEditorBarView* previousBarViewBuilt(const TOVEditorBarView* barView) const;

    // Note commands
    // The selected object view when it is the only one and a note view; null otherwise.
    TOVNoteView* onlySelectedNoteView() const;
    // The one selected note view, other selected objects aside; null for none or several.
    TOVNoteView* singleSelectedNoteView() const;
    // Every bar of the song in reading order: pages, their lines (a lower line after its upper line), their
    // bars; drawn or not.
    std::vector<Bar*> barsOfSong() const;

    // Note input
    // The run-on input of one unit kind; the single-note maker of that kind is given the bar, position
    // and length.
    using SingleNoteMaker = std::function<Note*(Bar*, std::uint64_t, std::uint64_t)>;
    std::vector<Note*> inputRunOn(Bar* bar, std::uint64_t from, std::uint64_t length, bool tied,
                                  const SingleNoteMaker& make, bool select);
    // The new note, when there is one, rebuilt and (with select) selected in the bar's view.
    Note* showInputNote(Bar* bar, Note* note, bool select);
    // Converts a unit of a shown note as the conversion given decides.
    void convertShownUnit(NoteUnit* unit, const std::function<void(NoteUnit*)>& convert);

    // Bar ranges
    // A click on a bar in Copy, Cut, Delete (choosing the range, then asking) or Paste (the paste sheet).
    void chooseBarOfRange(TOVEditorBarView* barView);
    // Asks on the window whether to copy, cut or delete the chosen range.
    void askToConfirmRange();
    // The cut and delete share everything but the copy and the mode they leave.
    void removeChosenRange(int returnCode, bool copyFirst, int modeAfter);
    // After a cut or delete that left the first page without bars: a first line with one bar, so that
    // the song always has a bar to select.
    void ensureFirstPageHasABar();
    // Deleting
    // The note view of the note, exactly a note view in exactly a bar view, and that bar view; null when
    // the note is not shown so.
    TOVNoteView* shownNoteView(Note* note, TOVEditorBarView** barView) const;
    // Removes or converts a part of a note that a note view shows, as the call does, with the note view
    // unselected and the tie into the note redrawn first and the bar's note views rebuilt after.
    void removeFromShownNote(Note* note, const std::function<void(Note*)>& remove);

    // Object-controller answers
    void moveObjectsSlightly(double dx, double dy);

    // Symbol drops
    // A question asked about a model object after the drop; it runs only while the controller lives and
    // the object is still in its document.
    using FollowUp = std::function<void(TOVEditorViewController&, platform::ManagedObject*)>;
    // `drop` is where the frame of a freely placed sign goes (its top left), in the bar's or the editor's
    // coordinates; signs with a place of their own in the bar ignore it.
    void insertBarSymbol(TOVEditorBarView* barView, int type, platform::Point drop);
    void insertRepeatSymbol(TOVEditorBarView* barView, int type, platform::Point drop);
    void insertBracket(TOVEditorBarView* barView, int type);
    void insertToneSymbol(TOVNoteToneCell* toneCell, int type);
    // A sign a tone carries (a fermata, an accent, an accidental) counts in the band above the staff: where
    // one is put on, moved or taken off, the band of its bar view's line is laid out again, as the song
    // opened lays it out. An edit shows itself; the refresher hears of undo and redo only.
    static void layOutBandOf(TOVObjectViewOwner* barView);
    void insertDrawingTool(int type, platform::Point drop);
    void removeReplacedSymbolView(TOVEditorBarView* barView, const std::shared_ptr<TOVObjectView>& view);
    void queueFollowUp(platform::ManagedObject* object, FollowUp followUp);
    static void runFollowUp(const std::weak_ptr<TOVEditorViewController* const>& self,
                            const std::string& entity, std::uint64_t objectID, const FollowUp& followUp);
    // Each asks its question starting from the value the drop gave the sign and writes only an answer that
    // differs from it, so that a cancelled question changes nothing.
    void askVoltaText(SymbolRepeat* symbol);
    void askRepeatTimes(SymbolRepeat* symbol);
    void askDaCapoPasses(SymbolRepeat* symbol);
    void askLongRest(Bar* bar);
    void askSpeed(SymbolTempo* symbol);

    // Lookups and refreshes
    // Whether the object still belongs to the bound document's graph: not deleted and, for a bar, line,
    // page or an object in a bar, still linked up to the document.
    bool isInDocument(const TOVManagedObject* object) const;
    // Has the layout view (the symbol's bar view, or the editor view) update the symbol's view, and counts
    // it.
    void updateViewOfObjectIn(TOVLayoutView& layoutView, Symbol* symbol);
    // Adds what a refresh of the editor's refresher did to the rebuild counts.
    void countRebuilt(const std::vector<TOVEditorRefresher::Rebuilt>& rebuilt);

    // Hints
    // Every message of the controller goes to the delegate through here: one shown while an edit is being
    // made is kept for that edit; one shown between edits first takes note of what is crowded as it stands.
    void showNavigationMessage(const QString& message, const QString& title, int priority);
    // Takes note of what each bar view built finds no room for, as the bars stand before the next edit.
    void rememberCrowding();

    platform::Size scale_{1.0, 1.0};
    bool showGrid_ = false;
    int editBarsMode_ = Normal;
    // The modal input window that runs for this song, if any: the song takes no clicks meanwhile, and the
    // message line says so.
    enum class InputWindow { None, Chord, Matrix };
    InputWindow inputWindow_ = InputWindow::None;
    Document* docData_ = nullptr;
    int controllerState_ = Idle;
    // While the refresh of a drained change buffer runs: the frame is fitted once when it ends.
    bool fitsFrameAfterRefresh_ = false;
    // How deep the editor view's own updates of its subviews stand (a whole build, pages built later): the
    // frame is fitted once as the outermost ends, not after each line and bar it builds.
    int editorViewUpdates_ = 0;
    TOVEditorViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<TOVEditorView> editorView_;
    std::shared_ptr<TOVEditorBackView> backView_;
    QPointer<QScrollArea> scrollView_;
    QPointer<platform::ViewHost> host_;
    std::shared_ptr<TOVEditModeGrayView> editModeGrayView_;
    std::weak_ptr<platform::View> editBarsStart_;
    std::weak_ptr<platform::View> editBarsEnd_;
    platform::UndoManager* undoMgr_ = nullptr;
    std::vector<platform::UndoManager::ObserverId> undoObservers_;
    std::shared_ptr<TOVCoreDataController> coreDataController_;
    TOVBarId focusedBarId_{-1, false};
    int selectedBarObserver_ = 0;
    std::vector<std::pair<int, std::function<void()>>> currentBarNumberObservers_;
    int nextObserverId_ = 1;
    RebuildCounts rebuildCounts_;
    // What each crowded bar found no room for when last noted (bars not listed had room for everything),
    // and the message shown while the edit being made ran, if any.
    std::map<const Bar*, std::vector<QString>> crowdingSeen_;
    struct Said {
        QString message;
        QString title;
        int priority = 0;
    };
    std::optional<Said> saidDuringEdit_;
    // What deferred calls hold to find the controller again; it goes with the controller.
    std::shared_ptr<TOVEditorViewController* const> self_ =
        std::make_shared<TOVEditorViewController* const>(this);
};
