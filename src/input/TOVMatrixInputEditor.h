#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

class Bar;
class QWidget;
class Note;
class NoteUnit;

namespace platform {
class UndoManager;
}

// What the rhythm matrix window asks of the editor of its document. The window works on the song only
// through these calls; the editor view controller answers them, and tests answer them with a fake.
class TOVMatrixInputEditor {
public:
    virtual ~TOVMatrixInputEditor() = default;

    // The window opened: the selection is cleared and the selected bar is redrawn and scrolled into view.
    virtual void matrixWindowWillStart() = 0;
    // The window closed: the selected bar is redrawn.
    virtual void matrixWindowDidClose() = 0;

    // The bar of the selected bar view; null without one.
    virtual Bar* currentBar() const = 0;
    // The number the user sees on the selected bar (counted from 1); without one it means nothing.
    virtual std::uint64_t currentBarNumber() const = 0;
    // The document's undo manager; null without one.
    virtual platform::UndoManager* undoManager() const = 0;
    // Where the window opens: beside the document window it works for, clear of the selected bar (its area
    // on the screen). None and an empty area when the editor has no window: the window opens where it is.
    virtual const QWidget* documentWindow() const { return nullptr; }
    virtual QRect selectedBarAreaOnScreen() const { return {}; }

    // Whether the selected bar has a next (previous) bar, and moving the selection there.
    virtual bool canGoNextBar() const = 0;
    virtual void goNextBar() = 0;
    virtual bool canGoPrevBar() const = 0;
    virtual void goPrevBar() = 0;

    // Slashes and rests that may run on into the following bars (slashes tied across the pieces).
    virtual std::vector<Note*> inputSlashOnBarFromLengthSelect(Bar* bar, std::uint64_t from,
                                                               std::uint64_t length, bool select) = 0;
    virtual std::vector<Note*> inputRestOnBarFromLengthSelect(Bar* bar, std::uint64_t from,
                                                              std::uint64_t length, bool select) = 0;
    // One tuplet inside the bar; kind 1 rest, 2 slash.
    virtual Note* inputTripletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from,
                                                             std::uint64_t length, std::int64_t level,
                                                             int kind, bool select) = 0;
    virtual Note* inputSextupletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from,
                                                               std::uint64_t length, std::int64_t level,
                                                               int kind, bool select) = 0;
    virtual void deleteNote(Note* note) = 0;
    virtual void deleteNoteUnit(NoteUnit* unit) = 0;
    virtual void convertUnitToRest(NoteUnit* unit) = 0;
    virtual void convertUnitToSlash(NoteUnit* unit) = 0;
};
