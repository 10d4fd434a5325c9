// The Change menu on the selected notes (beam, convert, unite, flip, accidentals, spelling, note heads) and
// the transposition of the whole song. Each operation asks its own test again first: a command that the
// menu would not offer for the selection changes nothing, however it is reached.
#include "app/TOVEditorViewController.h"

#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVToolWaveView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVSongMeasures.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "notation/TOVSlurView.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <vector>

namespace {

TOVEditorBarView* barViewOf(const TOVNoteView& noteView) {
    return dynamic_cast<TOVEditorBarView*>(noteView.barView());
}

} // namespace

// --- The selection ---

std::vector<TOVNoteView*> TOVEditorViewController::selectedNoteViewArray() const {
    std::vector<TOVNoteView*> noteViews;
    for (const auto& view : editorView_->selectedObjectViewSet()) {
        if (auto* noteView = dynamic_cast<TOVNoteView*>(view.get());
            noteView != nullptr && noteView->note()) {
            noteViews.push_back(noteView);
        }
    }
    std::stable_sort(noteViews.begin(), noteViews.end(), [](const TOVNoteView* a, const TOVNoteView* b) {
        return a->note()->timing() < b->note()->timing();
    });
    return noteViews;
}

std::vector<Note*> TOVEditorViewController::selectedNoteArray() const {
    std::vector<Note*> notes;
    for (TOVNoteView* noteView : selectedNoteViewArray()) {
        notes.push_back(noteView->note());
    }
    return notes;
}

TOVNoteView* TOVEditorViewController::onlySelectedNoteView() const {
    const auto& selection = editorView_->selectedObjectViewSet();
    if (selection.size() != 1) {
        return nullptr;
    }
    auto* noteView = dynamic_cast<TOVNoteView*>(selection.front().get());
    return noteView != nullptr && noteView->note() != nullptr ? noteView : nullptr;
}

TOVNoteView* TOVEditorViewController::singleSelectedNoteView() const {
    const std::vector<TOVNoteView*> noteViews = selectedNoteViewArray();
    return noteViews.size() == 1 ? noteViews.front() : nullptr;
}

void TOVEditorViewController::makeNoteViewFirstResponder() {
    TOVNoteView* noteView = onlySelectedNoteView();
    if (noteView == nullptr || host_ == nullptr) {
        return;
    }
    if (auto* window = dynamic_cast<platform::Window*>(host_->window())) {
        window->makeFirstResponder(noteView);
    }
}

// --- Beam ---

bool TOVEditorViewController::canEnableBeamMenu() const {
    const std::vector<TOVNoteView*> noteViews = selectedNoteViewArray();
    if (noteViews.size() == 1) {
        const Note* note = noteViews.front()->note();
        if (note->isBeam()) {
            return true;
        }
        return note->isTuplet() && noteViews.front()->canEnableBeamMenuForTuplet();
    }
    if (noteViews.size() >= 2) {
        const std::vector<Note*> notes = selectedNoteArray();
        const Bar* bar = notes.front()->bar();
        return bar != nullptr && bar->canMakeBeamFromNotes(notes);
    }
    return false;
}

bool TOVEditorViewController::shouldCheckBeamMenu() const {
    const TOVNoteView* noteView = singleSelectedNoteView();
    return noteView != nullptr && noteView->shouldCheckBeamMenu();
}

void TOVEditorViewController::performBeamOperation() {
    if (!canEnableBeamMenu()) {
        return;
    }
    const std::vector<TOVNoteView*> noteViews = selectedNoteViewArray();
    TOVEditorBarView* barView = barViewOf(*noteViews.front());
    Bar* bar = barView != nullptr ? barView->bar() : nullptr;
    if (bar == nullptr) {
        return;
    }
    if (noteViews.size() == 1) {
        TOVNoteView* noteView = noteViews.front();
        Note* note = noteView->note();
        if (note->isBeam() && note->bar() == bar) {
            // The old note goes with its view; each of its units comes back as a single note.
            editorView_->unselectAnObjectView(noteView);
            const std::vector<Note*> singles = bar->makeBeamOff(note);
            barView->recreateAllNoteViews();
            barView->selectMultiNoteViewFromData(singles);
        } else if (note->isTuplet()) {
            noteView->doBeamForTuplet();
        }
        return;
    }
    const std::vector<Note*> notes = selectedNoteArray();
    // The bar takes notes of its own only; the test asked the bar of the first note, which is this one.
    if (notes.front()->bar() != bar) {
        return;
    }
    editorView_->clearSelection();
    Note* beamed = bar->makeBeamOn(notes);
    barView->recreateAllNoteViews();
    if (beamed != nullptr) {
        barView->selectMultiNoteViewFromData({beamed});
    }
}

// --- Convert Note <--> Rest ---

bool TOVEditorViewController::canEnableConvertNoteRestMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableConvertNoteRestMenu();
}

void TOVEditorViewController::performConvertNoteRestOperation() {
    if (!canEnableConvertNoteRestMenu()) {
        return;
    }
    TOVNoteView* noteView = onlySelectedNoteView();
    TOVEditorBarView* barView = barViewOf(*noteView);
    Note* note = noteView->note();
    if (barView == nullptr || barView->bar() != note->bar()) {
        return;
    }
    NoteUnit* unit = nullptr;
    if (note->isSingle()) {
        unit = note->firstUnit();
    } else {
        const std::vector<TOVNoteUnitCell*> cells = noteView->unitCellsOfWhichOrWhoseToneIsSelected();
        unit = cells.size() == 1 ? cells.front()->unit() : nullptr;
    }
    if (unit == nullptr) {
        return;
    }
    // Whether the tuplet holds a slash decides what a rest in it turns into.
    const std::vector<NoteUnit*> units = note->unitArray();
    const bool tupletHasSlash = note->isTuplet() && std::any_of(units.begin(), units.end(), [](NoteUnit* u) {
                                    return u->kind() == NoteUnit::KindSlash;
                                });
    const bool single = note->isSingle();
    // Converting a member of a beam splits the beam, so that the note the view shows may go.
    editorView_->unselectAnObjectView(noteView);
    switch (unit->kind()) {
    case NoteUnit::KindMelody:
        unit->convertMeloToRest();
        break;
    case NoteUnit::KindSlash:
        unit->convertSlashToRest();
        break;
    case NoteUnit::KindRest:
        if (single) {
            unit->convertRestToMelo();
        } else if (tupletHasSlash) {
            unit->convertRestToSlash();
        } else {
            unit->convertRestToMelo();
        }
        break;
    default:
        break;
    }
    barView->recreateAllNoteViews();
    if (Note* converted = unit->isDeleted() ? nullptr : unit->note()) {
        barView->selectMultiNoteViewFromData({converted});
    }
}

// --- Unite ---

bool TOVEditorViewController::canEnableUniteMenu() const {
    const TOVNoteView* noteView = singleSelectedNoteView();
    return noteView != nullptr && noteView->canEnableUniteMenu();
}

bool TOVEditorViewController::shouldCheckUniteMenu() const {
    const TOVNoteView* noteView = singleSelectedNoteView();
    if (noteView == nullptr) {
        return false;
    }
    const std::vector<TOVNoteUnitCell*> cells = noteView->selectedUnitCells();
    return cells.size() == 1 && cells.front()->unit() != nullptr && cells.front()->unit()->isUnited();
}

void TOVEditorViewController::performUniteOperation() {
    TOVNoteView* noteView = singleSelectedNoteView();
    if (noteView == nullptr || !noteView->canEnableUniteMenu()) {
        // Nothing changes; the panel says again what the selection allows.
        showNavigationMessageForNormalMode();
        return;
    }
    Note* note = noteView->note();
    const std::vector<TOVNoteUnitCell*> cells = noteView->selectedUnitCells();
    if (cells.size() == 2) {
        NoteUnit* united = note->makeUnitedOn({cells[0]->unit(), cells[1]->unit()});
        noteView->updateView();
        if (united != nullptr) {
            noteView->selectCellsFromData({united});
        }
    } else if (cells.size() == 1) {
        const std::vector<NoteUnit*> halves = note->makeUnitedOff(cells.front()->unit());
        noteView->updateView();
        noteView->selectCellsFromData(std::vector<TOVManagedObject*>(halves.begin(), halves.end()));
    }
    // A tie from the note before now ends on another head.
    if (Note* previous = note->previousContinuousNote()) {
        previous->updateView();
    }
    if (TOVEditorBarView* barView = barViewOf(*noteView)) {
        barView->updateAllSubviews();
    }
    showNavigationMessageForNormalMode();
}

// --- Flip ---

bool TOVEditorViewController::canEnableFlipMenu() const {
    const auto& selection = editorView_->selectedObjectViewSet();
    if (selection.size() != 1) {
        return false;
    }
    TOVObjectView* view = selection.front().get();
    if (auto* noteView = dynamic_cast<TOVNoteView*>(view)) {
        return noteView->note() != nullptr && noteView->canEnableFlipMenu();
    }
    return dynamic_cast<TOVSlurView*>(view) != nullptr || dynamic_cast<TOVToolWaveView*>(view) != nullptr;
}

void TOVEditorViewController::performFlipOperation() {
    if (!canEnableFlipMenu()) {
        return;
    }
    TOVObjectView* view = editorView_->selectedObjectViewSet().front().get();
    if (auto* noteView = dynamic_cast<TOVNoteView*>(view)) {
        noteView->doFlip();
    } else if (auto* slur = dynamic_cast<TOVSlurView*>(view)) {
        slur->doFlip();
    } else if (auto* wave = dynamic_cast<TOVToolWaveView*>(view)) {
        wave->doFlip();
    }
}

// --- Accidentals, spelling and note heads: the one selected note view's own commands ---

bool TOVEditorViewController::canEnableAccidentalUpMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableAccidentalUpMenu();
}

bool TOVEditorViewController::canEnableAccidentalDownMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableAccidentalDownMenu();
}

void TOVEditorViewController::performAccidentalUpOperation() {
    if (canEnableAccidentalUpMenu()) {
        onlySelectedNoteView()->accidentalUp();
    }
}

void TOVEditorViewController::performAccidentalDownOperation() {
    if (canEnableAccidentalDownMenu()) {
        onlySelectedNoteView()->accidentalDown();
    }
}

bool TOVEditorViewController::canEnableEnharmonicUpMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableEnharmonicUpMenu();
}

bool TOVEditorViewController::canEnableEnharmonicDownMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableEnharmonicDownMenu();
}

void TOVEditorViewController::performEnharmonicUpOperation() {
    if (canEnableEnharmonicUpMenu()) {
        onlySelectedNoteView()->enharmonicUp();
    }
}

void TOVEditorViewController::performEnharmonicDownOperation() {
    if (canEnableEnharmonicDownMenu()) {
        onlySelectedNoteView()->enharmonicDown();
    }
}

bool TOVEditorViewController::canEnableNoteHeadNormalMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableNoteHeadNormalMenu();
}

bool TOVEditorViewController::canEnableNoteHeadXMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableNoteHeadXMenu();
}

bool TOVEditorViewController::canEnableNoteHeadNoneMenu() const {
    const TOVNoteView* noteView = onlySelectedNoteView();
    return noteView != nullptr && noteView->canEnableNoteHeadNoneMenu();
}

void TOVEditorViewController::performNoteHeadNormalOperation() {
    if (canEnableNoteHeadNormalMenu()) {
        onlySelectedNoteView()->noteHeadNormal();
    }
}

void TOVEditorViewController::performNoteHeadXOperation() {
    if (canEnableNoteHeadXMenu()) {
        onlySelectedNoteView()->noteHeadX();
    }
}

void TOVEditorViewController::performNoteHeadNoneOperation() {
    if (canEnableNoteHeadNoneMenu()) {
        onlySelectedNoteView()->noteHeadNone();
    }
}

// --- Transposition ---

std::vector<Bar*> TOVEditorViewController::barsOfSong() const {
    std::vector<Bar*> bars;
    if (docData_ == nullptr) {
        return bars;
    }
    for (const Page* page : docData_->pageArray()) {
        for (const Line* line : page->lineArray()) {
            for (const Line* staff : {line, static_cast<const Line*>(line->lower())}) {
                if (staff != nullptr) {
                    const std::vector<Bar*>& own = staff->sortedBars();
                    bars.insert(bars.end(), own.begin(), own.end());
                }
            }
        }
    }
    return bars;
}

void TOVEditorViewController::performTransposeOctaveUp() {
    // The song changes as a whole; the views standing are rebuilt, those waiting are built from it later.
    for (Bar* bar : barsOfSong()) {
        bar->doTransposeOctaveUp();
    }
    const platform::View::BatchedRemoval batch(*editorView_);
    editorView_->refresher().rebuildEveryBarView();
}

void TOVEditorViewController::performTransposeOctaveDown() {
    for (Bar* bar : barsOfSong()) {
        bar->doTransposeOctaveDown();
    }
    const platform::View::BatchedRemoval batch(*editorView_);
    editorView_->refresher().rebuildEveryBarView();
}

void TOVEditorViewController::performTransposeOperation(std::int64_t width) {
    if (width == 0) {
        return;
    }
    // Each pass over the whole song ends before the next begins: every tone is spelled from the key that
    // was in force before any key signature moved. The passes change the song, not the views.
    const std::vector<Bar*> bars = barsOfSong();
    Bar::startAndTranspose(bars, width);
    Bar::doTransposeKeySignatures(bars, width);
    // The bars that inherit their key follow the moved signatures before the runs are tidied and drawn.
    if (docData_ != nullptr) {
        docData_->updateClefKeyTimeStateForAllBars();
    }
    // Every bar ends its transposition, drawn or not; the accidentals of the bars with signs are placed
    // beside their heads again by the song's measures, whether or not the bar has a view.
    for (Bar* bar : bars) {
        if (bar->didFinishTranspose()) {
            editorView_->measures().placeAccidentalsOfBar(*bar);
        }
    }
    // Every bar view standing is rebuilt: the object views of the song leave the editor view, which holds
    // them all, in one pass once all are rebuilt, not one search of its list each.
    const platform::View::BatchedRemoval batch(*editorView_);
    editorView_->refresher().rebuildEveryBarView();
}
