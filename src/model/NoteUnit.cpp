/*
 * Keeps one rhythmic unit of a note in a managed store: privateInit reads each stored attribute
 * into a field once, and setAttribute writes the store and the field together, so the getters
 * answer from the fields. Tones are reached through the to-many relationship, either as a copy
 * (tones and the two sorted arrays) or walked in place where a call is made often. Making,
 * removing and converting tones end by processing pending changes. didChange turns a change of a
 * stored key into a report to the note, and prepareForDeletion warns the bar before the unit
 * leaves a note that stays.
 */
#include "model/NoteUnit.h"

#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnitSnapShot.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key beam{"beam"};
const platform::Key duration{"duration"};
const platform::Key note{"note"};
const platform::Key timing{"timing"};
const platform::Key tones{"tones"};
const platform::Key type{"type"};
} // namespace keys

} // namespace

namespace {

// The side height a tuplet note gets at its first or last unit: 6 when that unit becomes a rest,
// 15 when it gets a tone again.
constexpr double kRestHeight = 6.0;
constexpr double kToneHeight = 15.0;

} // namespace

// type and beam are narrowed from the stored width to their field types; the getters read only
// these fields after this.
void NoteUnit::privateInit() {
    type_ = static_cast<std::uint32_t>(unsignedValue(keys::type));
    beam_ = static_cast<int>(intValue(keys::beam));
    timing_ = unsignedValue(keys::timing);
    duration_ = unsignedValue(keys::duration);
}

template <typename T>
void NoteUnit::setAttribute(const platform::Key& key, T& field, T value) {
    // An unchanged value writes nothing, so no change is recorded or reported for it; while
    // undoing or redoing, both the field and the store are left as they are.
    if (isUndoRedoing() || value == field) {
        return;
    }
    storeAndCache(key, field, value);
}

void NoteUnit::setType(std::uint32_t type) {
    setAttribute(keys::type, type_, type);
}

void NoteUnit::setBeam(int beam) {
    setAttribute(keys::beam, beam_, beam);
}

void NoteUnit::setTiming(std::uint64_t timing) {
    // noteChange is called here even when setAttribute wrote nothing, for an unchanged value or
    // during an undo or redo.
    setAttribute(keys::timing, timing_, timing);
    // The orders kept by timing follow the links and this value (see TimingOrder).
    managedObjectContext()->noteChange();
}

void NoteUnit::setDuration(std::uint64_t duration) {
    setAttribute(keys::duration, duration_, duration);
}

std::uint64_t NoteUnit::duration() const {
    // A one-beat slash follows its bar and ignores its stored duration; it answers 0 while the
    // unit has no note or its note has no bar.
    if (isBeatLength()) {
        const Bar* bar = this->bar();
        return bar ? bar->length1Beat() : 0;
    }
    return duration_;
}

Note* NoteUnit::note() const {
    return toOneOf<Note>(keys::note);
}

const platform::ManagedObject* NoteUnit::ownerForPrefetch() const {
    return note();
}

void NoteUnit::setNote(Note* note) {
    setToOne(keys::note, note);
}

Bar* NoteUnit::bar() const {
    const Note* note = this->note();
    return note ? note->bar() : nullptr;
}

std::vector<NoteTone*> NoteUnit::tones() const {
    return toManyOf<NoteTone>(keys::tones);
}

void NoteUnit::forEachSign(const std::function<void(SymbolInNote&)>& visit) const {
    for (platform::ManagedObject* member : toMany(keys::tones)) {
        ofDestinationClass<NoteTone>(member)->forEachSign(visit);
    }
}

NoteTone* NoteUnit::soleTone() const {
    const std::vector<platform::ManagedObject*>& members = toMany(keys::tones);
    // toMany is read by reference, so no copy is made for any count; a unit with no tones answers
    // null, just as one with several does.
    return members.size() == 1 ? ofDestinationClass<NoteTone>(members.front()) : nullptr;
}

std::vector<NoteTone*> NoteUnit::toneArray() const {
    std::vector<NoteTone*> tones = this->tones();
    // Most units hold a single tone: a sort would still ask for a scratch buffer.
    if (tones.size() < 2) {
        return tones;
    }
    // Stable, so tones on one level keep their stored order: levels 2, -1, 2 come out as 2, 2, -1,
    // with the two 2s in their first order.
    std::stable_sort(tones.begin(), tones.end(),
                     [](const NoteTone* a, const NoteTone* b) { return a->level() > b->level(); });
    return tones;
}

std::vector<NoteTone*> NoteUnit::toneArrayAscending() const {
    std::vector<NoteTone*> tones = this->tones();
    if (tones.size() < 2) {
        return tones;
    }
    // Lowest first; otherwise the same as toneArray.
    std::stable_sort(tones.begin(), tones.end(),
                     [](const NoteTone* a, const NoteTone* b) { return a->level() < b->level(); });
    return tones;
}

int NoteUnit::kind() const {
    // Asked for every unit at every layout: the tones are looked at where they are stored, without a copy.
    bool hasTone = false;
    // The first slash found decides, whatever other tones stand beside it; members for which
    // ofDestinationClass gives null are skipped and do not count as tones.
    for (platform::ManagedObject* member : toMany(keys::tones)) {
        if (const NoteTone* tone = ofDestinationClass<NoteTone>(member)) {
            if (tone->slash()) {
                return KindSlash;
            }
            hasTone = true;
        }
    }
    return hasTone ? KindMelody : KindRest;
}

bool NoteUnit::hasAccidental() const {
    for (platform::ManagedObject* member : toMany(keys::tones)) {
        if (const NoteTone* tone = ofDestinationClass<NoteTone>(member); tone && tone->accidental()) {
            return true;
        }
    }
    return false;
}

bool NoteUnit::isUnited() const {
    // Only the length bits count. A united slot is two of the group's equal parts, with integer
    // division: a span of 96 gives 64 for a triplet and 32 for a sextuplet, and a span of 100
    // gives 2 × 33 = 66 for a triplet. Any other group is never united.
    const std::uint64_t span = type_ & LengthMask;
    switch (group()) {
    case GroupTriplet:
        return duration() == 2 * (span / 3);
    case GroupSextuplet:
        return duration() == 2 * (span / 6);
    default:
        return false;
    }
}

NoteUnit* NoteUnit::nextUnit() const {
    const Note* note = this->note();
    return note ? note->nextUnitOf(this) : nullptr;
}

NoteUnit* NoteUnit::previousUnit() const {
    const Note* note = this->note();
    return note ? note->previousUnitOf(this) : nullptr;
}

// ---- Tones ------------------------------------------------------------------------------------------------

NoteTone* NoteUnit::insertTone() {
    platform::ManagedObjectContext* context = managedObjectContext();
    // Without a context, no tone is made and null is returned. Nothing is processed here; each
    // caller does that itself.
    auto* tone = context ? context->insertNewObject<NoteTone>("NoteTone") : nullptr;
    if (tone) {
        tone->setUnit(this);
    }
    return tone;
}

bool NoteUnit::hasToneAtLevel(std::int64_t level, const NoteTone* except) const {
    for (const NoteTone* tone : tones()) {
        // Slash tones never count, whatever level they hold.
        if (tone != except && !tone->slash() && tone->level() == level) {
            return true;
        }
    }
    return false;
}

NoteTone* NoteUnit::createNewToneWithLevel(std::int64_t level) {
    NoteTone* tone = insertTone();
    if (tone) {
        tone->setLevel(level);
        processPendingChanges();
    }
    return tone;
}

NoteTone* NoteUnit::createNewSlash() {
    NoteTone* tone = insertTone();
    if (tone) {
        tone->setSlash(true);
        processPendingChanges();
    }
    return tone;
}

void NoteUnit::removeTone(NoteTone* tone) {
    platform::ManagedObjectContext* context = managedObjectContext();
    // A null tone, or a unit outside any context, changes nothing.
    if (!tone || !context) {
        return;
    }
    context->deleteObject(tone);
    processPendingChanges();
}

// ---- Conversions ------------------------------------------------------------------------------------------

void NoteUnit::convertToRest() {
    // A beamed note is split by its bar first; a note without a bar is not split.
    if (Note* note = this->note(); note && note->isBeam()) {
        if (Bar* bar = note->bar()) {
            bar->makeBeamOff(note);
        }
    }
    // Only a plain note group becomes a rest group, and it keeps its length bits. A triplet or
    // sextuplet keeps its group and becomes a rest only by losing its tones.
    if (group() == GroupNote) {
        setType(GroupRest | (type_ & LengthMask));
    }
    platform::ManagedObjectContext* context = managedObjectContext();
    // The group is no longer a plain note, so the unit stays (as a rest) when its last tone goes.
    for (NoteTone* tone : tones()) {
        context->deleteObject(tone);
    }
    Note* note = this->note();
    // In a tuplet, only the first or the last unit sets a side height, and a middle unit sets
    // none. A unit with the first or last beam role also has the tuplet's beam divided from it.
    if (note && note->isTuplet()) {
        if (note->firstUnit() == this) {
            note->setHeightLeft(kRestHeight);
        } else if (note->lastUnit() == this) {
            note->setHeightRight(kRestHeight);
        }
        if (beam_ == BeamFirst || beam_ == BeamLast) {
            note->divideBeamOfTupletFromUnit(this);
        }
    }
    processPendingChanges();
}

void NoteUnit::convertMeloToRest() {
    convertToRest();
}

void NoteUnit::convertSlashToRest() {
    convertToRest();
}

void NoteUnit::convertFromRest(bool slash) {
    platform::ManagedObjectContext* context = managedObjectContext();
    // The old tones go first, so the unit ends with the single tone made below instead of adding
    // it to what it held.
    for (NoteTone* tone : tones()) {
        context->deleteObject(tone);
    }
    // The mirror of convertToRest: only a rest group becomes a plain note group, and the tuplet
    // ends get the tone height.
    if (group() == GroupRest) {
        setType(GroupNote | (type_ & LengthMask));
    }
    Note* note = this->note();
    if (note && note->isTuplet()) {
        if (note->firstUnit() == this) {
            note->setHeightLeft(kToneHeight);
        } else if (note->lastUnit() == this) {
            note->setHeightRight(kToneHeight);
        }
    }
    // A melody tone starts on level 0, the middle line.
    if (slash) {
        createNewSlash();
    } else {
        createNewToneWithLevel(0);
    }
    processPendingChanges();
}

void NoteUnit::convertRestToMelo() {
    convertFromRest(false);
}

void NoteUnit::convertRestToSlash() {
    convertFromRest(true);
}

// ---- Snapshots --------------------------------------------------------------------------------------------

std::unique_ptr<TOVSnapshotObject> NoteUnit::createSnapShot() const {
    auto snapshot = std::make_unique<NoteUnitSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void NoteUnit::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    // A snapshot of any other class is ignored, and nothing changes. The setters skip unchanged
    // values, and skip every value while undoing or redoing. Tones are added next to the ones
    // present, and no pending changes are processed here.
    const auto* snap = dynamic_cast<const NoteUnitSnapShot*>(snapshot);
    if (!snap) {
        return;
    }
    setType(snap->type());
    setBeam(snap->beam());
    setTiming(snap->timing());
    setDuration(snap->duration());
    for (const auto& toneSnap : snap->toneArray()) {
        if (NoteTone* tone = insertTone()) {
            tone->restoreFromSnapShot(toneSnap.get());
        }
    }
}

// ---- Life cycle and reports -------------------------------------------------------------------------------

void NoteUnit::prepareForDeletion() {
    // The bar is not told during an undo or redo, nor when the unit has no note.
    if (isUndoRedoing()) {
        return;
    }
    // When the whole note goes, its units go with it: splitting it would leave them behind.
    Note* note = this->note();
    if (!note || note->isDeleted()) {
        return;
    }
    if (Bar* bar = note->bar()) {
        bar->willRemoveNoteUnit(this);
    }
}

void NoteUnit::postNotificationUpdateAttribute() {
    if (Note* note = this->note()) {
        note->noteUnitDidUpdateAttribute(this);
    }
}

void NoteUnit::didChange(const platform::Change& change) {
    // The base class handles the change first. Reports go out only while observing is on, and only
    // for the five stored keys, the tone set included.
    TOVManagedObject::didChange(change);
    if (!observeON()) {
        return;
    }
    const std::string_view key = change.key;
    if (key == "type" || key == "beam" || key == "timing" || key == "duration" || key == "tones") {
        postNotificationUpdateAttribute();
    }
}
