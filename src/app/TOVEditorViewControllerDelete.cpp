// Deleting: the Delete command and keys on the selection, and the removal of notes, units and tones.
#include "app/TOVEditorViewController.h"

#include "app/TOVExactView.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVSymbolTypes.h"
#include "notation/TOVNoteToneCell.h"
#include "notation/TOVNoteUnitCell.h"
#include "notation/TOVNoteView.h"
#include "platform/data/ManagedObjectContext.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

// --- The Delete command ---

bool TOVEditorViewController::canEnableDeleteMenu() const {
    const auto& selection = editorView_->selectedObjectViewSet();
    for (const auto& view : selection) {
        // Anything but a note view goes; a note view only when what is selected of it can go.
        auto* noteView = exactly<TOVNoteView>(view.get());
        if (noteView == nullptr || noteView->canEnableDeleteMenu()) {
            return true;
        }
    }
    return false;
}

void TOVEditorViewController::performDeleteOperation() {
    // The check comes first, so a selection with nothing deletable changes nothing at all, not
    // even the selection.
    if (!canEnableDeleteMenu()) {
        return;
    }
    const auto& selection = editorView_->selectedObjectViewSet();
    // The selection is copied because erase_if below edits this list, while the loop after it
    // unselects views from the editor view's own set.
    std::vector<std::shared_ptr<TOVObjectView>> views(selection.begin(), selection.end());
    using Item = std::variant<Note*, NoteUnit*, NoteTone*>;
    std::vector<Item> items;

    // Notes first: what of each is selected, as whole notes, units or tones.
    std::erase_if(views, [&items](const std::shared_ptr<TOVObjectView>& view) {
        auto* noteView = exactly<TOVNoteView>(view.get());
        if (noteView == nullptr) {
            return false;
        }
        if (!noteView->canEnableDeleteMenu()) {
            return true;
        }
        // A wholly selected note queues the Note alone, and none of its cells.
        if (noteView->isWholeNoteSelected()) {
            items.emplace_back(noteView->note());
            return false;
        }
        // Tone cells are matched by dynamic_cast, subclasses included, and unit cells only when
        // their dynamic type is exactly TOVNoteUnitCell. Any other cell is skipped. The null test
        // comes before typeid, because typeid(*cell) on a null polymorphic pointer throws
        // std::bad_typeid.
        for (TOVNoteCellBase* cell : noteView->cellsCanBeDeleted()) {
            if (auto* tone = dynamic_cast<TOVNoteToneCell*>(cell)) {
                items.emplace_back(tone->tone());
            } else if (cell != nullptr && typeid(*cell) == typeid(TOVNoteUnitCell)) {
                items.emplace_back(static_cast<TOVNoteUnitCell*>(cell)->unit());
            }
        }
        return false;
    });
    // Each of these rebuilds the note views of its bar: the views that queued them leave the tree, and
    // below find no owner.
    for (const Item& item : items) {
        // std::visit calls the lambda with the pointer type the item holds, and if constexpr picks
        // the matching delete. The last branch serves NoteTone.
        std::visit(
            [this](auto* object) {
                using T = std::remove_pointer_t<decltype(object)>;
                if constexpr (std::is_same_v<T, Note>) {
                    deleteNote(object);
                } else if constexpr (std::is_same_v<T, NoteUnit>) {
                    deleteNoteUnit(object);
                } else {
                    deleteNoteTone(object);
                }
            },
            item);
    }

    bool removedTimeSignature = false;
    for (const auto& view : views) {
        // A view that sits in a tone cell is removed through that cell. Its bar is read before the
        // deletion so that the bar's band can be laid out after it.
        if (auto* toneCell = dynamic_cast<TOVNoteToneCell*>(view->toneCellBelongTo())) {
            TOVObjectViewOwner* barView = view->barViewBelongTo();
            editorView_->unselectAnObjectView(view.get());
            toneCell->deleteObjectViewAndData(view.get());
            layOutBandOf(barView);
            continue;
        }
        // The owner is the bar view, or failing that the editor view. A view with neither owner,
        // or whose owner's view is not a TOVLayoutView, is left alone.
        TOVObjectViewOwner* owner = view->barViewBelongTo();
        if (owner == nullptr) {
            owner = view->editorViewBelongTo();
        }
        auto* ownerView = owner != nullptr ? dynamic_cast<TOVLayoutView*>(owner->ownerView()) : nullptr;
        if (ownerView == nullptr) {
            continue;
        }
        // Only the masked category is compared, so every time signature type counts.
        if ((view->symbolType() & TOVSymbolCategoryMask) == TOVSymbolCategoryTimeSignature) {
            removedTimeSignature = true;
        }
        // The view is unselected before removal, so the selection never holds a removed view.
        editorView_->unselectAnObjectView(view.get());
        ownerView->removeObjectViewAndData(view.get());
    }
    // With no context, the pending-change step is skipped and the truncation below still runs.
    if (platform::ManagedObjectContext* context = moc()) {
        context->processPendingChanges();
    }
    // The bars keep only the rhythm that their new metre holds.
    if (removedTimeSignature) {
        truncateDataByTimeSignatureForAllBars();
    }
}

// --- Notes, units and tones ---

TOVNoteView* TOVEditorViewController::shownNoteView(Note* note, TOVEditorBarView** barViewOut) const {
    // A null note gives null at once, without asking layoutViewOfObject. A note whose layout view
    // is not a TOVEditorBarView also gives null.
    auto* barView = exactly<TOVEditorBarView>(note != nullptr ? layoutViewOfObject(note) : nullptr);
    if (barView == nullptr) {
        return nullptr;
    }
    const auto noteView = barView->noteViewFromData(note);
    auto* shown = exactly<TOVNoteView>(noteView.get());
    // barViewOut is written only when a note view is found, so callers start it at nullptr and
    // test the returned view, not the bar.
    if (shown != nullptr) {
        *barViewOut = barView;
    }
    return shown;
}

// Nothing happens when the note has no shown view or its bar view has no bar. Otherwise the order
// is: unselect, remove from the model, then rebuild the bar's note views from the model.
void TOVEditorViewController::deleteNote(Note* note) {
    TOVEditorBarView* barView = nullptr;
    TOVNoteView* noteView = shownNoteView(note, &barView);
    if (noteView == nullptr || barView->bar() == nullptr) {
        return;
    }
    editorView_->unselectAnObjectView(noteView);
    barView->bar()->removeNote(note);
    barView->recreateAllNoteViews();
}

void TOVEditorViewController::deleteNoteUnit(NoteUnit* unit) {
    // A null unit leads to a null note, and removeFromShownNote then returns before the lambda
    // could run.
    removeFromShownNote(unit != nullptr ? unit->note() : nullptr,
                        [unit](Note* note) { note->removeUnit(unit); });
}

void TOVEditorViewController::deleteNoteTone(NoteTone* tone) {
    // A tone without a unit, or a unit without a note, deletes nothing.
    NoteUnit* unit = tone != nullptr ? tone->unit() : nullptr;
    removeFromShownNote(unit != nullptr ? unit->note() : nullptr,
                        [unit, tone](Note*) { unit->removeTone(tone); });
}

// The remove callback runs only when the note is shown in a bar view. It runs after the tie is
// redrawn and the note view is unselected.
void TOVEditorViewController::removeFromShownNote(Note* note, const std::function<void(Note*)>& remove) {
    TOVEditorBarView* barView = nullptr;
    TOVNoteView* noteView = shownNoteView(note, &barView);
    if (noteView == nullptr) {
        return;
    }
    // A tie into the removed part from the note before is drawn again without it.
    if (TOVNoteView* previous = barView->previousContinuousNoteViewOf(noteView)) {
        previous->updateTie();
    }
    editorView_->unselectAnObjectView(noteView);
    remove(note);
    // The rebuild replaces the bar's note views, so noteView and previous must not be used after
    // this line.
    barView->recreateAllNoteViews();
}
