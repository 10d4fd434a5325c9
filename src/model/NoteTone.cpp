/*
 * Implements one tone of a note unit. Its staff level, slash and head are cached fields, written
 * only outside undo and redo and only when changed. Its accidental, articulations and ties are
 * related objects that it creates and deletes. Pitch questions such as MIDI number, name and
 * enharmonic moves combine the level with the clef and key of the bar, reached through unit and
 * note, and with the accidental mode the bar reports for this tone. Edits that insert or delete
 * objects process pending changes before returning, and changes of the observed keys are forwarded
 * to the owning note.
 */
#include "model/NoteTone.h"

#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteToneSnapShot.h"
#include "model/NoteUnit.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/TOVEnharmonic.h"
#include "model/TOVNoteUtils.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVTranspose.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key accidental{"accidental"};
const platform::Key articulations{"articulations"};
const platform::Key head{"head"};
const platform::Key level{"level"};
const platform::Key slash{"slash"};
const platform::Key tieLeft{"tieLeft"};
const platform::Key tieRight{"tieRight"};
const platform::Key tones{"tones"};
const platform::Key unit{"unit"};
} // namespace keys

} // namespace

namespace {

// The accidental types one step up and one step down, by the present type.
constexpr int kAccidentalUp[] = {TOVAccidentalNatural, TOVAccidentalSharp, TOVAccidentalDoubleSharp,
                                 TOVAccidentalNone,    TOVAccidentalNone,  TOVAccidentalFlat};
// Both tables are indexed by the present type and must keep six entries, because accidentalUp and
// accidentalDown check only the range 0 to 5 before indexing.
constexpr int kAccidentalDown[] = {TOVAccidentalFlat,  TOVAccidentalNone,       TOVAccidentalNatural,
                                   TOVAccidentalSharp, TOVAccidentalDoubleFlat, TOVAccidentalNone};

} // namespace

// Fills the caches the getters answer; head is stored as an integer and narrowed to int.
void NoteTone::privateInit() {
    level_ = intValue(keys::level);
    slash_ = boolValue(keys::slash);
    head_ = static_cast<int>(intValue(keys::head));
}

// Shared by the three attribute setters: nothing is written while undoing or redoing or when the
// value equals the cache.
template <typename T>
void NoteTone::setAttribute(const platform::Key& key, T& field, T value) {
    if (isUndoRedoing() || value == field) {
        return;
    }
    storeAndCache(key, field, value);
}

void NoteTone::setLevel(std::int64_t level) {
    setAttribute(keys::level, level_, level);
}

void NoteTone::setSlash(bool slash) {
    setAttribute(keys::slash, slash_, slash);
}

void NoteTone::setHead(int head) {
    setAttribute(keys::head, head_, head);
}

NoteUnit* NoteTone::unit() const {
    return toOneOf<NoteUnit>(keys::unit);
}

const platform::ManagedObject* NoteTone::ownerForPrefetch() const {
    return unit(); // a tone's change is reported as its note's, through its unit
}

void NoteTone::setUnit(NoteUnit* unit) {
    setToOne(keys::unit, unit);
}

Note* NoteTone::note() const {
    // A tone reaches its note and its bar only through its unit; any missing link gives null.
    const NoteUnit* unit = this->unit();
    return unit ? unit->note() : nullptr;
}

Bar* NoteTone::bar() const {
    const Note* note = this->note();
    return note ? note->bar() : nullptr;
}

SymbolAccidental* NoteTone::accidental() const {
    return toOneOf<SymbolAccidental>(keys::accidental);
}

std::vector<SymbolInNote*> NoteTone::articulations() const {
    return toManyOf<SymbolInNote>(keys::articulations);
}

void NoteTone::forEachSign(const std::function<void(SymbolInNote&)>& visit) const {
    // The accidental, if any, is visited before the articulations; every articulation member is
    // taken to be a SymbolInNote.
    if (SymbolAccidental* accidental = this->accidental()) {
        visit(*accidental);
    }
    for (platform::ManagedObject* member : toMany(keys::articulations)) {
        visit(*ofDestinationClass<SymbolInNote>(member));
    }
}

Tie* NoteTone::tieRight() const {
    return toOneOf<Tie>(keys::tieRight);
}

Tie* NoteTone::tieLeft() const {
    return toOneOf<Tie>(keys::tieLeft);
}

void NoteTone::deleteObject(platform::ManagedObject* object) {
    // Accepts a null object or a missing context, so callers can pass a relation that may be
    // empty; pending changes are left to the caller.
    if (platform::ManagedObjectContext* context = managedObjectContext(); context && object) {
        context->deleteObject(object);
    }
}

// ---- Ties -------------------------------------------------------------------------------------------------

NoteTone* NoteTone::nextContinuousTone() const {
    // The note decides which tone a tie from this one reaches.
    const Note* note = this->note();
    return note ? note->nextContinuousToneOf(this) : nullptr;
}

NoteTone* NoteTone::nextToneNearestInStaff() const {
    // Searches the next unit, or the first unit of the next continuous note, for the tone whose
    // level is closest to this one; at equal distance the lower level wins. From level 4,
    // candidates at 3 and 5 both lie 1 away and 3 is chosen.
    const NoteUnit* unit = this->unit();
    const Note* note = this->note();
    if (unit == nullptr || note == nullptr) {
        return nullptr;
    }
    const NoteUnit* next = unit->nextUnit();
    if (next == nullptr) {
        const Note* nextNote = note->nextContinuousNote();
        next = nextNote != nullptr ? nextNote->firstUnit() : nullptr;
    }
    if (next == nullptr) {
        return nullptr;
    }
    NoteTone* nearest = nullptr;
    for (NoteTone* candidate : next->toneArray()) {
        const std::int64_t distance = std::abs(candidate->level() - level_);
        if (nearest == nullptr || distance < std::abs(nearest->level() - level_) ||
            (distance == std::abs(nearest->level() - level_) && candidate->level() < nearest->level())) {
            nearest = candidate;
        }
    }
    return nearest;
}

std::string NoteTone::pitchName() const {
    const int clef = clefTypeOfBar();
    // The clef-normalized level picks the letter; at() throws std::out_of_range for a step outside
    // 0 to 6.
    const auto step = static_cast<std::size_t>(TOVTranspose::normalizeLevelClef(level_, clef));
    static constexpr std::array<const char*, 7> kLetters = {"B", "C", "D", "E", "F", "G", "A"};
    std::string name = kLetters.at(step);
    // An accidental mode in force for this tone is spelled out with its sign, a natural included.
    switch (accidentalMode()) {
    case TOVAccidentalNatural:
        return name + "\u266E";
    case TOVAccidentalSharp:
        return name + "\u266F";
    case TOVAccidentalDoubleSharp:
        return name + "\U0001D12A";
    case TOVAccidentalFlat:
        return name + "\u266D";
    case TOVAccidentalDoubleFlat:
        return name + "\U0001D12B";
    default:
        break;
    }
    // With no mode in force, the key's default margin for the level decides: 1 adds a sharp, -1 a
    // flat, and anything else leaves the bare letter.
    switch (TOVTranspose::defaultAccidentalMarginFromLevelClefKey(level_, clef, keyTypeOfBar())) {
    case 1:
        return name + "\u266F";
    case -1:
        return name + "\u266D";
    default:
        return name;
    }
}

Tie* NoteTone::createNewTie() {
    // Ties to the tone of the same MIDI number in the next unit or next note; null when there is
    // none.
    return createNewTieTo(nextContinuousTone());
}

Tie* NoteTone::restoreTie() {
    // When the ordinary search finds nothing, a second search runs, but only for a tone in the
    // last unit of its note.
    if (Tie* tie = createNewTie()) {
        return tie;
    }
    const NoteUnit* unit = this->unit();
    const Note* note = unit ? unit->note() : nullptr;
    if (!note || unit->nextUnit()) {
        return nullptr;
    }
    // Only across a barline: within a bar a tone reads the accidentals before it without any tie.
    const Note* next = note->nextContinuousNote();
    const NoteUnit* first = next ? next->firstUnit() : nullptr;
    if (!first || next->bar() == note->bar()) {
        return nullptr;
    }
    // The candidate's pitch is computed with this tone's accidental mode in place of its own, so a
    // tone that needs the carried accidental to match still qualifies; it must also carry no
    // accidental sign and no incoming tie.
    const std::int64_t midi = midiNumber();
    const int carried = accidentalMode();
    for (NoteTone* candidate : first->toneArray()) {
        if (candidate->thisAccidentalType() == TOVAccidentalNone && !candidate->tieLeft() &&
            TOVTranspose::midiNumberFromLevelClefKey({candidate->level(), carried},
                                                     candidate->clefTypeOfBar(),
                                                     candidate->keyTypeOfBar()) == midi) {
            return createNewTieTo(candidate);
        }
    }
    return nullptr;
}

Tie* NoteTone::createNewTieTo(NoteTone* next) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!next || !context) {
        return nullptr;
    }
    // A tone starts one tie at most and ends one at most: a tie made again replaces the one there was at
    // either tone, which would otherwise be left holding one end only.
    Tie* fromHere = tieRight();
    Tie* intoNext = next->tieLeft();
    deleteObject(fromHere);
    // When a tie already joins these two tones, both reads give the same tie, and it is deleted
    // only once.
    if (intoNext != fromHere) {
        deleteObject(intoNext);
    }
    auto* tie = context->insertNewObject<Tie>("Tie");
    tie->setToneLeft(this);
    tie->setToneRight(next);
    // Processed so that both tones see the new tie before the caller reads them.
    processPendingChanges();
    return tie;
}

void NoteTone::removeTieRight() {
    deleteObject(tieRight());
    processPendingChanges();
}

void NoteTone::removeTieLeft() {
    deleteObject(tieLeft());
    processPendingChanges();
}

void NoteTone::removeTies() {
    // Each removal processes pending changes on its own.
    removeTieRight();
    removeTieLeft();
}

void NoteTone::updateRightToneOfTie() {
    // Keeps a right tie aimed at the tone nextContinuousTone finds now; no such tone removes the
    // tie, and an unchanged target writes nothing.
    Tie* tie = tieRight();
    if (!tie) {
        return;
    }
    NoteTone* next = nextContinuousTone();
    if (!next) {
        removeTieRight();
    } else if (tie->toneRight() != next) {
        tie->setToneRight(next);
    }
}

// ---- Articulations and accidentals ------------------------------------------------------------------------

SymbolInNote* NoteTone::createNewArticulationWithTypeFrame(int type, const platform::Rect& frame) {
    // Without a context nothing is created. The articulation takes the note's flip, and it
    // measures itself only after pending changes are processed, when its link to the tone is in
    // place.
    platform::ManagedObjectContext* context = managedObjectContext();
    auto* articulation = context ? context->insertNewObject<SymbolInNote>("SymbolInNote") : nullptr;
    if (!articulation) {
        return nullptr;
    }
    articulation->setType(type);
    articulation->setNoteTone(this);
    articulation->setFrame(frame);
    if (const Note* note = this->note()) {
        articulation->setFlip(note->flip());
    }
    processPendingChanges();
    articulation->takeMeasures();
    return articulation;
}

void NoteTone::removeArticulation(SymbolInNote* articulation) {
    // Only an articulation of this tone is deleted; any other is ignored.
    if (!articulation || !toManyContains(keys::articulations, articulation)) {
        return;
    }
    deleteObject(articulation);
    processPendingChanges();
}

SymbolAccidental* NoteTone::createNewAccidentalWithTypeFrame(int type, const platform::Rect& frame) {
    // A tone holds one accidental, so the present one is deleted before the new one is inserted;
    // as with articulations, measuring follows the processing of pending changes.
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context) {
        return nullptr;
    }
    deleteObject(accidental());
    auto* accidental = context->insertNewObject<SymbolAccidental>("SymbolAccidental");
    accidental->setType(type);
    accidental->setNoteTone(this);
    accidental->setFrame(frame);
    processPendingChanges();
    accidental->takeMeasures();
    return accidental;
}

void NoteTone::removeAccidental() {
    deleteObject(accidental());
    processPendingChanges();
}

int NoteTone::thisAccidentalType() const {
    // Translated from the symbol's type; a tone without an accidental reads as TOVAccidentalNone.
    const SymbolAccidental* accidental = this->accidental();
    return accidental ? TOVNoteUtils::accidentalTypeFromSymbolType(accidental->type()) : TOVAccidentalNone;
}

void NoteTone::setThisAccidentalType(int accidentalType) {
    // None removes the sign; any other type retypes an existing accidental or creates one with an
    // empty frame.
    if (accidentalType == TOVAccidentalNone) {
        removeAccidental();
        return;
    }
    const int symbolType = TOVNoteUtils::symbolTypeFromAccidentalType(accidentalType);
    if (symbolType == 0) {
        return; // not an accidental type: an accidental without a symbol would read as none
    }
    if (SymbolAccidental* accidental = this->accidental()) {
        accidental->setType(symbolType);
    } else {
        createNewAccidentalWithTypeFrame(symbolType, platform::Rect{});
    }
    processPendingChanges();
}

void NoteTone::accidentalUp() {
    const int a = thisAccidentalType();
    // The present type looks up its neighbour in the table; a type outside 0 to 5 gives none,
    // which removes the sign.
    setThisAccidentalType(a >= 0 && a <= 5 ? kAccidentalUp[a] : TOVAccidentalNone);
    processPendingChanges();
}

void NoteTone::accidentalDown() {
    const int a = thisAccidentalType();
    setThisAccidentalType(a >= 0 && a <= 5 ? kAccidentalDown[a] : TOVAccidentalNone);
    processPendingChanges();
}

int NoteTone::clefTypeOfBar() const {
    // Without a bar, clef and key both read as 0.
    const Bar* bar = this->bar();
    return bar ? TOVNoteUtils::clefTypeFromClefSymbolType(bar->clefMode()) : 0;
}

int NoteTone::keyTypeOfBar() const {
    const Bar* bar = this->bar();
    return bar ? TOVNoteUtils::keyTypeFromKeySignatureSymbolType(bar->keyMode()) : 0;
}

void NoteTone::updateAccidentalModeWithKey(int accidentalType, int keyType) {
    // The tone's own accidental is removed first, and the mode in force is read only after that.
    setThisAccidentalType(TOVAccidentalNone);
    spellOverCarried(accidentalType, keyType, accidentalMode());
}

void NoteTone::updateAccidentalModeWithKeyCarried(int accidentalType, int keyType, int carried) {
    // As updateAccidentalModeWithKey, but the mode in force is given by the caller instead of read
    // from the bar.
    setThisAccidentalType(TOVAccidentalNone);
    spellOverCarried(accidentalType, keyType, carried);
}

void NoteTone::spellOverCarried(int accidentalType, int keyType, int inForce) {
    // An explicit accidental is written only when it differs from the one in force. With none
    // asked and nothing in force there is nothing to cancel. Otherwise the key's default margin
    // gives the sign to write: with a sharp carried and a margin of 0, natural is wanted and
    // written. A margin other than -1, 0 or 1 writes nothing.
    const int clef = clefTypeOfBar();
    if (accidentalType != TOVAccidentalNone) {
        if (inForce != accidentalType) {
            setThisAccidentalType(accidentalType);
        }
        return;
    }
    if (inForce == TOVAccidentalNone) {
        return;
    }
    int wanted = 0;
    switch (TOVTranspose::defaultAccidentalMarginFromLevelClefKey(level_, clef, keyType)) {
    case -1:
        wanted = TOVAccidentalFlat;
        break;
    case 1:
        wanted = TOVAccidentalSharp;
        break;
    case 0:
        wanted = TOVAccidentalNatural;
        break;
    default:
        return;
    }
    if (inForce != wanted) {
        setThisAccidentalType(wanted);
    }
}

int NoteTone::enharmonicPosition(std::size_t* count, int* accidentalBelow, int* accidentalAbove) const {
    // Finds this tone's spelling in the key's enharmonic list for its MIDI number by matching the
    // clef-normalized step. count is always written, the neighbour accidentals only on a match, as
    // 0 past either end. Answers the index, or -1 when no entry has this step.
    const auto list = TOVEnharmonic::enharmonicListForKeyMidiNumber(keyTypeOfBar(), midiNumber());
    const std::int64_t step = TOVTranspose::normalizeLevelClef(level_, clefTypeOfBar());
    *count = list.size();
    auto it = std::find_if(list.begin(), list.end(), [step](const auto& e) { return e.step == step; });
    if (it == list.end()) {
        return -1;
    }
    const auto i = static_cast<std::size_t>(it - list.begin());
    *accidentalBelow = i > 0 ? list[i - 1].accidental : 0;
    *accidentalAbove = i + 1 < list.size() ? list[i + 1].accidental : 0;
    return static_cast<int>(i);
}

bool NoteTone::canEnharmonicDown() const {
    // A move down needs an entry before this one in the list; a move up needs one after it.
    std::size_t count = 0;
    int below = 0;
    int above = 0;
    return enharmonicPosition(&count, &below, &above) > 0;
}

bool NoteTone::canEnharmonicUp() const {
    std::size_t count = 0;
    int below = 0;
    int above = 0;
    const int i = enharmonicPosition(&count, &below, &above);
    return i >= 0 && static_cast<std::size_t>(i) + 1 < count;
}

void NoteTone::enharmonicStep(int direction) {
    // Moves the level one step in the direction and spells the tone with the neighbour entry's
    // accidental, read before the level changed. For a list of three entries and this tone at
    // index 1, direction -1 lowers the level by one and applies list[0]'s accidental. The level
    // change is processed before the spelling, so the mode in force is read at the new level.
    // Without a neighbour on that side nothing changes.
    std::size_t count = 0;
    int below = 0;
    int above = 0;
    const int i = enharmonicPosition(&count, &below, &above);
    const bool possible = direction < 0 ? i > 0 : i >= 0 && static_cast<std::size_t>(i) + 1 < count;
    if (possible) {
        const int key = keyTypeOfBar();
        setLevel(level_ + direction);
        processPendingChanges();
        updateAccidentalModeWithKey(direction < 0 ? below : above, key);
    }
    processPendingChanges();
}

void NoteTone::enharmonicDown() {
    enharmonicStep(-1);
}

void NoteTone::enharmonicUp() {
    enharmonicStep(+1);
}

int NoteTone::accidentalMode() const {
    // Within a bar the bar decides, since a tone there reads the accidentals before it; a tone
    // without a bar answers only its own sign.
    const Bar* bar = this->bar();
    return bar ? bar->accidentalModeOfTone(this) : thisAccidentalType();
}

std::int64_t NoteTone::midiNumber() const {
    // The pitch combines the level with the mode in force and the bar's clef and key.
    return TOVTranspose::midiNumberFromLevelClefKey({level_, accidentalMode()}, clefTypeOfBar(),
                                                    keyTypeOfBar());
}

// ---- Snapshots --------------------------------------------------------------------------------------------

std::unique_ptr<TOVSnapshotObject> NoteTone::createSnapShot() const {
    auto snapshot = std::make_unique<NoteToneSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void NoteTone::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    // The right tie is not rebuilt here; the snapshot's flag is only kept in needCreateTie_. The
    // accidental and the articulations are recreated with their type and frame and then restored
    // in full.
    const auto* snap = dynamic_cast<const NoteToneSnapShot*>(snapshot);
    if (!snap) {
        return;
    }
    setLevel(snap->level());
    setSlash(snap->slash());
    setHead(snap->head());
    needCreateTie_ = snap->tieRight();
    if (const SymbolSnapShot* accidentalSnap = snap->accidental()) {
        if (SymbolAccidental* accidental =
                createNewAccidentalWithTypeFrame(accidentalSnap->type(), accidentalSnap->frame())) {
            accidental->restoreFromSnapShot(accidentalSnap);
        }
    }
    for (const auto& articulationSnap : snap->articulationArray()) {
        if (SymbolInNote* articulation =
                createNewArticulationWithTypeFrame(articulationSnap->type(), articulationSnap->frame())) {
            articulation->restoreFromSnapShot(articulationSnap.get());
        }
    }
    processPendingChanges();
}

// ---- Life cycle and reports -------------------------------------------------------------------------------

void NoteTone::prepareForDeletion() {
    if (isUndoRedoing()) {
        return;
    }
    // The last tone of a plain note takes its unit along; a tuplet slot stays as a rest. When the unit
    // itself is going, there is nothing to do.
    NoteUnit* unit = this->unit();
    // A count of 1 means this tone is the last one left in its unit.
    if (unit && !unit->isDeleted() && unit->toManyCount(keys::tones) == 1 &&
        unit->group() == NoteUnit::GroupNote) {
        deleteObject(unit);
    }
}

void NoteTone::postNotificationUpdateAttribute() {
    // A tone without a note reports nothing.
    if (Note* note = this->note()) {
        note->noteToneDidUpdateAttribute(this);
    }
}

void NoteTone::didChange(const platform::Change& change) {
    // A change is reported to the note only while observing is on, and only for the tone's own
    // attributes and relations.
    TOVManagedObject::didChange(change);
    if (!observeON()) {
        return;
    }
    const std::string_view key = change.key;
    if (key == "level" || key == "slash" || key == "head" || key == "accidental" || key == "tieRight" ||
        key == "tieLeft" || key == "articulations") {
        postNotificationUpdateAttribute();
    }
}
