// Note input: the rhythm values that the notes palette drops on a bar, or that the rhythm matrix enters,
// become notes, rests, slashes and tuplets in the model; a value longer than what is left of the bar runs
// on, tied, into the following bars. Units of shown notes change their kind here too.
#include "app/TOVEditorViewController.h"

#include "app/TOVExactView.h"
#include "layout/TOVEditorBarView.h"
#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <vector>

namespace {

// Inverses and the notes' order in the bar are current once the context has processed its changes; the
// tie to the note just made and the rebuilt views need both.
void settle(const Bar* bar) {
    if (platform::ManagedObjectContext* context = bar->managedObjectContext()) {
        context->processPendingChanges();
    }
}

NoteTone* firstToneOf(const Note* note) {
    const NoteUnit* unit = note->firstUnit();
    if (unit == nullptr) {
        return nullptr;
    }
    const std::vector<NoteTone*> tones = unit->toneArray();
    return tones.empty() ? nullptr : tones.front();
}

} // namespace

// --- Run-on input ---

std::vector<Note*> TOVEditorViewController::inputMeloOnBarFromLengthLevelSelect(Bar* bar, std::uint64_t from,
                                                                                std::uint64_t length,
                                                                                std::int64_t level,
                                                                                bool select) {
    return inputRunOn(
        bar, from, length, true,
        [level](Bar* b, std::uint64_t x, std::uint64_t l) {
            return b->createNewSingleMeloFromLengthLevel(x, l, level);
        },
        select);
}

std::vector<Note*> TOVEditorViewController::inputRestOnBarFromLengthSelect(Bar* bar, std::uint64_t from,
                                                                           std::uint64_t length,
                                                                           bool select) {
    return inputRunOn(
        bar, from, length, false,
        [](Bar* b, std::uint64_t x, std::uint64_t l) { return b->createNewSingleRestFromLength(x, l); },
        select);
}

std::vector<Note*> TOVEditorViewController::inputSlashOnBarFromLengthSelect(Bar* bar, std::uint64_t from,
                                                                            std::uint64_t length,
                                                                            bool select) {
    return inputRunOn(
        bar, from, length, true,
        [](Bar* b, std::uint64_t x, std::uint64_t l) { return b->createNewSingleSlashFromLength(x, l); },
        select);
}

std::vector<Note*> TOVEditorViewController::inputRunOn(Bar* bar, std::uint64_t from, std::uint64_t length,
                                                       bool tied, const SingleNoteMaker& make, bool select) {
    std::vector<Note*> made;
    std::uint64_t x = from;
    std::uint64_t left = length;
    NoteTone* previousTone = nullptr;
    bool stalled = false;
    while (bar != nullptr && left > 0) {
        // What this bar holds from x; a position at or past its end (a bar whose time gives no length)
        // takes nothing and passes everything on, never a wrapped-around remainder.
        const std::uint64_t capacity = bar->totalRhythmLength();
        const std::uint64_t room = capacity > x ? capacity - x : 0;
        std::uint64_t here = std::min(left, room);
        left -= here;
        while (here > 0) {
            const std::uint64_t end = bar->nextNoteUnitXPosOfXMaxLength(x, here);
            // Below 30 ticks on a beat the split finds no piece: the run ends rather than loop.
            if (end <= x || end - x > here) {
                stalled = true;
                break;
            }
            Note* note = make(bar, x, end - x);
            if (note == nullptr) {
                stalled = true;
                break;
            }
            settle(bar);
            NoteTone* tone = firstToneOf(note);
            if (tied && previousTone != nullptr && tone != nullptr) {
                previousTone->createNewTie();
            }
            previousTone = tone;
            made.push_back(note);
            here -= end - x;
            x = end;
        }
        if (stalled || left == 0) {
            break;
        }
        if (TOVEditorBarView* barView = barViewFromBar(bar)) {
            barView->recreateAllNoteViews();
        }
        bar = bar->nextBar();
        x = 0;
    }
    // Past the last bar the rest of the length is dropped; every bar the run went through is rebuilt.
    if (bar == nullptr) {
        return made;
    }
    settle(bar);
    if (TOVEditorBarView* barView = barViewFromBar(bar)) {
        barView->recreateAllNoteViews();
    }
    if (select && !made.empty()) {
        if (TOVEditorBarView* lastView = barViewFromBar(made.back()->bar())) {
            lastView->selectMultiNoteViewFromData({made.back()});
        }
    }
    return made;
}

// --- Tuplets and beat slashes ---

Note* TOVEditorViewController::inputTripletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from,
                                                                          std::uint64_t length,
                                                                          std::int64_t level, int kind,
                                                                          bool select) {
    if (bar == nullptr) {
        return nullptr;
    }
    const std::uint64_t slot = length / 3;
    return showInputNote(
        bar, bar->createNewTripletFromLengthUnitsLevelKind(from, {slot, slot, slot}, level, kind), select);
}

Note* TOVEditorViewController::inputSextupletOnBarFromLengthLevelKindSelect(Bar* bar, std::uint64_t from,
                                                                            std::uint64_t length,
                                                                            std::int64_t level, int kind,
                                                                            bool select) {
    if (bar == nullptr) {
        return nullptr;
    }
    const std::uint64_t slot = length / 6;
    return showInputNote(bar,
                         bar->createNewSextupletFromLengthUnitsLevelKind(
                             from, {slot, slot, slot, slot, slot, slot}, level, kind),
                         select);
}

Note* TOVEditorViewController::inputBeatSlashOnBarFromSelect(Bar* bar, std::uint64_t from, bool select) {
    if (bar == nullptr) {
        return nullptr;
    }
    return showInputNote(bar, bar->createNewBeatSlashFrom(from), select);
}

Note* TOVEditorViewController::showInputNote(Bar* bar, Note* note, bool select) {
    settle(bar);
    if (TOVEditorBarView* barView = barViewFromBar(bar)) {
        barView->recreateAllNoteViews();
        if (select && note != nullptr) {
            barView->selectMultiNoteViewFromData({note});
        }
    }
    return note;
}

// --- Converting units ---

void TOVEditorViewController::convertUnitToMelo(NoteUnit* unit) {
    convertShownUnit(unit, [](NoteUnit* u) {
        if (u->kind() == NoteUnit::KindRest) {
            u->convertRestToMelo();
        }
    });
}

void TOVEditorViewController::convertUnitToRest(NoteUnit* unit) {
    convertShownUnit(unit, [](NoteUnit* u) {
        if (u->kind() == NoteUnit::KindMelody) {
            u->convertMeloToRest();
        } else if (u->kind() == NoteUnit::KindSlash) {
            u->convertSlashToRest();
        }
    });
}

void TOVEditorViewController::convertUnitToSlash(NoteUnit* unit) {
    convertShownUnit(unit, [](NoteUnit* u) {
        if (u->kind() == NoteUnit::KindRest) {
            u->convertRestToSlash();
        }
    });
}

void TOVEditorViewController::convertShownUnit(NoteUnit* unit,
                                               const std::function<void(NoteUnit*)>& convert) {
    // A unit that loses or gains its tones changes the tie into it from the note before, which is drawn
    // again as for a removal.
    removeFromShownNote(unit != nullptr ? unit->note() : nullptr, [unit, &convert](Note*) { convert(unit); });
}

// --- The notes palette's drops on a bar view ---
// Each asks the bar again whether the value fits where it was dropped: a drop that the bar refuses (an
// overlapping note, a tuplet off its place) changes nothing.

namespace {

Bar* droppedOnBar(platform::View* view) {
    auto* barView = exactly<TOVEditorBarView>(view);
    return barView != nullptr ? barView->bar() : nullptr;
}

} // namespace

void TOVEditorViewController::layoutViewRequireInsertMeloAtLengthLevel(platform::View* view, std::uint64_t at,
                                                                       std::uint64_t length,
                                                                       std::int64_t level) {
    if (Bar* bar = droppedOnBar(view); bar != nullptr && bar->canInputNoteFromLength(at, length)) {
        inputMeloOnBarFromLengthLevelSelect(bar, at, length, level, true);
    }
}

void TOVEditorViewController::layoutViewRequireInsertRestAtLength(platform::View* view, std::uint64_t at,
                                                                  std::uint64_t length) {
    if (Bar* bar = droppedOnBar(view); bar != nullptr && bar->canInputNoteFromLength(at, length)) {
        inputRestOnBarFromLengthSelect(bar, at, length, true);
    }
}

void TOVEditorViewController::layoutViewRequireInsertTripletAtLengthLevel(platform::View* view,
                                                                          std::uint64_t at,
                                                                          std::uint64_t length,
                                                                          std::int64_t level) {
    if (Bar* bar = droppedOnBar(view); bar != nullptr && bar->canInputTripletFromLength(at, length)) {
        inputTripletOnBarFromLengthLevelKindSelect(bar, at, length, level, NoteUnit::KindMelody, true);
    }
}

void TOVEditorViewController::layoutViewRequireInsertSextupletAtLengthLevel(platform::View* view,
                                                                            std::uint64_t at,
                                                                            std::uint64_t length,
                                                                            std::int64_t level) {
    if (Bar* bar = droppedOnBar(view); bar != nullptr && bar->canInputSextupletFromLength(at, length)) {
        inputSextupletOnBarFromLengthLevelKindSelect(bar, at, length, level, NoteUnit::KindMelody, true);
    }
}

void TOVEditorViewController::layoutViewRequireInsertBeatSlashAt(platform::View* view, std::uint64_t at) {
    if (Bar* bar = droppedOnBar(view); bar != nullptr && bar->canInputBeatSlashFrom(at)) {
        inputBeatSlashOnBarFromSelect(bar, at, true);
    }
}
