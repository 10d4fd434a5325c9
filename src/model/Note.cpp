/*
 * Implements a note group of a bar. It caches the two stem or beam heights, answers its units in
 * timing order through a sorted list kept between changes, and edits tuplet slots and their beams.
 * Queries such as timing, duration and the neighbour lookups read either that sorted list or the
 * raw unit set. Editing methods insert or delete NoteUnit objects and then process pending
 * changes, so the links are current for the next call. Uniting and splitting tuplet slots reshape
 * durations and timings, re-aim ties that ended on the changed unit and divide beams around it.
 * Reports from the note's parts reach the recording controller through
 * postNotificationUpdateAttribute.
 */
#include "model/Note.h"

#include "model/Bar.h"
#include "model/NoteSnapShot.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVCoreDataController.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key barOfNote{"barOfNote"};
const platform::Key heightLeft{"heightLeft"};
const platform::Key heightRight{"heightRight"};
const platform::Key type{"type"};
const platform::Key units{"units"};
} // namespace keys

} // namespace

namespace {

// Both heights of a newly inserted note start at this value.
constexpr double kInsertedHeight = 15.0;
// A united tuplet slot this long or longer is taken out of its beam.
constexpr std::uint64_t kUnbeamedSlot = 160;

} // namespace

// Fills the height cache from the stored values after the base symbol has read its own; the height
// getters answer only this cache.
void Note::privateInit() {
    Symbol::privateInit();
    heightLeft_ = doubleValue(keys::heightLeft);
    heightRight_ = doubleValue(keys::heightRight);
}

void Note::storeInsertionDefaults() {
    Symbol::storeInsertionDefaults();
    setPrimitiveValue(keys::type, SymbolTypeNote);
    setPrimitiveValue(keys::heightLeft, kInsertedHeight);
    setPrimitiveValue(keys::heightRight, kInsertedHeight);
    // The cache was filled just before: only what was stored here is read again.
    readType();
    heightLeft_ = doubleValue(keys::heightLeft);
    heightRight_ = doubleValue(keys::heightRight);
}

// Rounds the height to single precision before comparing, so a value that differs from the cache
// only beyond float precision writes nothing; 15.0 rounds to 15.0 and matches the inserted
// default. While undoing or redoing nothing is written.
void Note::setHeight(const platform::Key& key, double& field, double height) {
    const double stored = singlePrecision(height);
    if (isUndoRedoing() || stored == field) {
        return;
    }
    storeAndCache(key, field, stored);
}

void Note::setHeightLeft(double height) {
    setHeight(keys::heightLeft, heightLeft_, height);
}

void Note::setHeightRight(double height) {
    setHeight(keys::heightRight, heightRight_, height);
}

Bar* Note::bar() const {
    return toOneOf<Bar>(keys::barOfNote);
}

// The comparison keeps the same bar from being written to the relationship again.
void Note::setBar(Bar* bar) {
    if (bar != this->bar()) {
        setToOne(keys::barOfNote, bar);
    }
}

std::vector<NoteUnit*> Note::units() const {
    return toManyOf<NoteUnit>(keys::units);
}

// Walks the unit set in its stored order, not by timing, and hands the visitor to each unit; every
// member is taken to be a NoteUnit.
void Note::forEachSign(const std::function<void(SymbolInNote&)>& visit) const {
    for (platform::ManagedObject* member : toMany(keys::units)) {
        ofDestinationClass<NoteUnit>(member)->forEachSign(visit);
    }
}

// The context's link change count tells the TimingOrder whether its kept order is still current;
// the lambda supplies the unit set for it to sort.
const std::vector<NoteUnit*>& Note::sortedUnits() const {
    return unitsByTiming_.sorted(
        managedObjectContext()->linkChangeCount(), [this]() -> const auto& { return toMany(keys::units); });
}

// Returns a copy of the sorted list, so a caller may change units while walking it.
std::vector<NoteUnit*> Note::unitArray() const {
    return sortedUnits();
}

NoteUnit* Note::firstUnit() const {
    const std::vector<NoteUnit*>& units = sortedUnits();
    return units.empty() ? nullptr : units.front();
}

NoteUnit* Note::lastUnit() const {
    const std::vector<NoteUnit*>& units = sortedUnits();
    return units.empty() ? nullptr : units.back();
}

std::uint64_t Note::timing() const {
    const NoteUnit* first = firstUnit();
    return first ? first->timing() : 0;
}

// Adds the durations in set order, skipping members that are not NoteUnits; units of 40 and 80
// give 120, and a note without units gives 0.
std::uint64_t Note::duration() const {
    std::uint64_t sum = 0;
    for (platform::ManagedObject* member : toMany(keys::units)) {
        if (const NoteUnit* unit = ofDestinationClass<NoteUnit>(member)) {
            sum += unit->duration();
        }
    }
    return sum;
}

bool Note::hasAccidental() const {
    for (platform::ManagedObject* member : toMany(keys::units)) {
        if (const NoteUnit* unit = ofDestinationClass<NoteUnit>(member); unit && unit->hasAccidental()) {
            return true;
        }
    }
    return false;
}

bool Note::isSingle() const {
    return toManyCount(keys::units) == 1;
}

// The count test comes first, so firstUnit is dereferenced only when at least two units exist and
// it cannot be null.
bool Note::isBeam() const {
    const NoteUnit* first = firstUnit();
    return toManyCount(keys::units) >= 2 && first->group() == NoteUnit::GroupNote;
}

bool Note::isTriplet() const {
    const NoteUnit* first = firstUnit();
    return first && first->group() == NoteUnit::GroupTriplet;
}

bool Note::isSextuplet() const {
    const NoteUnit* first = firstUnit();
    return first && first->group() == NoteUnit::GroupSextuplet;
}

bool Note::isBeatLength() const {
    const NoteUnit* first = firstUnit();
    return first && first->isBeatLength();
}

// Searches the sorted list linearly, one pass per call; a unit not in this note gives null, like
// the last unit does.
NoteUnit* Note::nextUnitOf(const NoteUnit* unit) const {
    const std::vector<NoteUnit*>& units = sortedUnits();
    auto it = std::find(units.begin(), units.end(), unit);
    return it == units.end() || it + 1 == units.end() ? nullptr : *(it + 1);
}

NoteUnit* Note::previousUnitOf(const NoteUnit* unit) const {
    const std::vector<NoteUnit*>& units = sortedUnits();
    auto it = std::find(units.begin(), units.end(), unit);
    return it == units.end() || it == units.begin() ? nullptr : *(it - 1);
}

// Left to the bar, which holds the notes in order; a note without a bar has no neighbour.
Note* Note::nextContinuousNote() const {
    Bar* bar = this->bar();
    return bar ? bar->nextContinuousNoteOf(this) : nullptr;
}

Note* Note::previousContinuousNote() const {
    Bar* bar = this->bar();
    return bar ? bar->previousContinuousNoteOf(this) : nullptr;
}

namespace {

NoteTone* toneWithMidiNumber(const NoteUnit* unit, std::int64_t midiNumber) {
    if (!unit) {
        return nullptr;
    }
    for (NoteTone* tone : unit->tones()) {
        if (tone->midiNumber() == midiNumber) {
            return tone;
        }
    }
    return nullptr;
}

} // namespace

// Looks first in the unit that follows inside this note, and only when the tone's unit is the last
// one in the first unit of the following continuous note. A missing unit, or no tone of the same
// MIDI number there, gives null.
NoteTone* Note::nextContinuousToneOf(const NoteTone* tone) const {
    const NoteUnit* unit = tone ? tone->unit() : nullptr;
    if (!unit) {
        return nullptr;
    }
    const std::int64_t midi = tone->midiNumber();
    if (const NoteUnit* next = unit->nextUnit()) {
        return toneWithMidiNumber(next, midi);
    }
    const Note* next = nextContinuousNote();
    return next ? toneWithMidiNumber(next->firstUnit(), midi) : nullptr;
}

// Walks back from the unit to the nearest BeamFirst, then forward collecting BeamMiddle units up
// to the first BeamLast; units with other beam values on the way are passed over. For beams
// [First, Middle, None, Last] and the Middle unit the result is [First, Middle, Last]. Without a
// closing BeamLast the walk runs to the last unit.
std::vector<NoteUnit*> Note::beamedUnitsFor(const NoteUnit* unit) const {
    if (!unit || unit->beam() == NoteUnit::BeamNone) {
        return {};
    }
    const std::vector<NoteUnit*> units = unitArray();
    auto it = std::find(units.begin(), units.end(), unit);
    if (it == units.end()) {
        return {};
    }
    while ((*it)->beam() != NoteUnit::BeamFirst) {
        if (it == units.begin()) {
            return {};
        }
        --it;
    }
    std::vector<NoteUnit*> result{*it};
    for (++it; it != units.end(); ++it) {
        if ((*it)->beam() == NoteUnit::BeamMiddle) {
            result.push_back(*it);
        } else if ((*it)->beam() == NoteUnit::BeamLast) {
            result.push_back(*it);
            break;
        }
    }
    return result;
}

// Processing pending changes right after the deletion lets the unit set and the sorted order drop
// the unit before the caller reads them.
void Note::removeUnit(NoteUnit* unit) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!unit || !context) {
        return;
    }
    context->deleteObject(unit);
    processPendingChanges();
}

// ---- Tuplet beams and slots -------------------------------------------------------------------------------

void Note::divideTupletBeamTowards(NoteUnit* unit, bool forward) {
    // Forward, this closes the beam after the unit: the nearest later BeamMiddle note becomes the
    // new BeamFirst, or a BeamLast met first loses its beam, since it would be a beam of one.
    // BeamMiddle rests on the way leave the beam and the walk goes on. Backward is the mirror. For
    // beams [First, Middle rest, Middle, Last] divided forward from the first unit, the rest
    // becomes None and the third unit First.
    const int end = forward ? NoteUnit::BeamLast : NoteUnit::BeamFirst;
    const int newEnd = forward ? NoteUnit::BeamFirst : NoteUnit::BeamLast;
    for (NoteUnit* u = forward ? unit->nextUnit() : unit->previousUnit(); u;
         u = forward ? u->nextUnit() : u->previousUnit()) {
        if (u->beam() == NoteUnit::BeamMiddle) {
            if (u->kind() == NoteUnit::KindRest) {
                u->setBeam(NoteUnit::BeamNone);
                continue;
            }
            u->setBeam(newEnd);
            return;
        }
        if (u->beam() == end) {
            u->setBeam(NoteUnit::BeamNone);
            return;
        }
    }
}

// Only a beamed unit does anything: its neighbours are divided off on the sides it joins, a Middle
// unit on both, and then the unit itself leaves the beam.
void Note::divideBeamOfTupletFromUnit(NoteUnit* unit) {
    if (!unit) {
        return;
    }
    switch (unit->beam()) {
    case NoteUnit::BeamFirst:
        divideTupletBeamTowards(unit, true);
        break;
    case NoteUnit::BeamLast:
        divideTupletBeamTowards(unit, false);
        break;
    case NoteUnit::BeamMiddle:
        divideTupletBeamTowards(unit, false);
        divideTupletBeamTowards(unit, true);
        break;
    default:
        return;
    }
    unit->setBeam(NoteUnit::BeamNone);
}

NoteUnit* Note::makeUnitedOn(const std::vector<NoteUnit*>& pair) {
    // Anything but two distinct units of this tuplet note is rejected before any change.
    if (!isTuplet() || pair.size() != 2 || !pair[0] || !pair[1] || pair[0] == pair[1] ||
        pair[0]->note() != this || pair[1]->note() != this) {
        return nullptr;
    }
    NoteUnit* a = pair[0];
    NoteUnit* b = pair[1];
    // The beam edges that a or b close are divided off before a disappears, so no remaining unit
    // keeps a beam start or end that ran through a.
    if (a->beam() == NoteUnit::BeamLast) {
        divideBeamOfTupletFromUnit(a);
    }
    if (b->beam() == NoteUnit::BeamFirst) {
        divideBeamOfTupletFromUnit(b);
    }
    if (a->beam() == NoteUnit::BeamFirst) {
        divideBeamOfTupletFromUnit(a);
    }
    // Only b's own duration is doubled, so the two slots are taken to be equal: two slots of 80
    // give b 160, which reaches kUnbeamedSlot and takes b out of its beam below.
    const std::uint64_t d = b->duration();
    b->setDuration(2 * d);
    // b takes a's start and a moves one tick after it, so by timing b now precedes a; each tone
    // tied from the left into a then asks updateRightToneOfTie to re-aim its tie before a is
    // deleted.
    b->setTiming(a->timing());
    a->setTiming(b->timing() + 1);
    for (NoteTone* tone : a->tones()) {
        Tie* tie = tone->tieLeft();
        if (NoteTone* left = tie ? tie->toneLeft() : nullptr) {
            left->updateRightToneOfTie();
        }
    }
    removeUnit(a);
    if (2 * d >= kUnbeamedSlot) {
        divideBeamOfTupletFromUnit(b);
    }
    return b;
}

std::vector<NoteUnit*> Note::makeUnitedOff(NoteUnit* unit) {
    platform::ManagedObjectContext* context = managedObjectContext();
    // Only a unit of this tuplet note is split, and a context is needed to insert the new half.
    if (!isTuplet() || !unit || unit->note() != this || !context) {
        return {};
    }
    const std::uint64_t t = unit->timing();
    // Halves by integer division: a slot of 80 at timing 0 becomes a new unit at 0 lasting 40 and
    // this unit at 40 lasting 40; a duration of 81 also gives two halves of 40.
    const std::uint64_t h = unit->duration() / 2;
    unit->setTiming(t + h);
    unit->setDuration(h);
    auto* first = context->insertNewObject<NoteUnit>("NoteUnit");
    // The new half copies the unit's tones and signs through a snapshot. The restore sets each
    // tone's needCreateTie flag from the snapshot's right tie, and clearing it keeps the copies
    // from asking for ties of their own.
    const std::unique_ptr<TOVSnapshotObject> snapshot = unit->createSnapShot();
    first->restoreFromSnapShot(snapshot.get());
    for (NoteTone* tone : first->tones()) {
        tone->setNeedCreateTie(false);
    }
    first->setNote(this);
    first->setTiming(t);
    first->setDuration(h);
    // The beam roles are split so the pair takes the place of the single unit: First gives First
    // then Middle, Middle gives two Middles, Last gives Middle then Last. For other beam values
    // nothing is set here.
    switch (unit->beam()) {
    case NoteUnit::BeamFirst:
        first->setBeam(NoteUnit::BeamFirst);
        unit->setBeam(NoteUnit::BeamMiddle);
        break;
    case NoteUnit::BeamMiddle:
        first->setBeam(NoteUnit::BeamMiddle);
        break;
    case NoteUnit::BeamLast:
        first->setBeam(NoteUnit::BeamMiddle);
        break;
    default:
        break;
    }
    // Ties that ended on the unit now reach across the new first half, so their left tones re-aim
    // them.
    for (NoteTone* tone : unit->tones()) {
        Tie* tie = tone->tieLeft();
        if (NoteTone* left = tie ? tie->toneLeft() : nullptr) {
            left->updateRightToneOfTie();
        }
    }
    processPendingChanges();
    return {first, unit};
}

void Note::makeBeamTupletOn(const std::vector<NoteUnit*>& units) {
    // Marks the units First, then Middle for each inner unit, then Last, in the order given; a
    // single unit gets only First, and an empty list changes nothing.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool last = i + 1 == units.size();
        units[i]->setBeam(i == 0 ? NoteUnit::BeamFirst : last ? NoteUnit::BeamLast : NoteUnit::BeamMiddle);
    }
}

void Note::makeBeamTupletOff(const std::vector<NoteUnit*>& units) {
    for (NoteUnit* unit : units) {
        unit->setBeam(NoteUnit::BeamNone);
    }
}

// ---- Reports ----------------------------------------------------------------------------------------------

void Note::noteUnitDidUpdateAttribute(NoteUnit*) {
    // Each inner report becomes one note report, so the controller sees a change of this note
    // whatever part changed.
    postNotificationUpdateAttribute();
}

void Note::noteToneDidUpdateAttribute(NoteTone*) {
    postNotificationUpdateAttribute();
}

void Note::noteAccidentalDidUpdateAttribute(SymbolAccidental*) {
    postNotificationUpdateAttribute();
}

void Note::noteArticulationDidUpdateAttribute(SymbolInNote*) {
    postNotificationUpdateAttribute();
}

void Note::postNotificationUpdateAttribute() {
    // Without a recording controller the report is dropped.
    if (TOVCoreDataController* controller = recordingCoreDataController()) {
        controller->noteDidUpdateAttribute(this);
    }
}

bool Note::isObservedKey(std::string_view key) const {
    // Adds the two heights to the symbol's observed keys; these strings must match the keys
    // defined above.
    return Symbol::isObservedKey(key) || key == "heightLeft" || key == "heightRight";
}

void Note::didChange(const platform::Change& change) {
    // A change of the unit set goes out as a unit update, and only while observing is on;
    // everything else is left to Symbol.
    Symbol::didChange(change);
    if (observeON() && change.key == "units") {
        if (TOVCoreDataController* controller = recordingCoreDataController()) {
            controller->noteDidUpdateUnits(this);
        }
    }
}

// ---- Snapshots --------------------------------------------------------------------------------------------

std::unique_ptr<TOVSnapshotObject> Note::createSnapShot() const {
    auto snapshot = std::make_unique<NoteSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void Note::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    // The base symbol is restored even when the snapshot is no NoteSnapShot or the note has no
    // context; the rest needs both.
    Symbol::restoreFromSnapShot(snapshot);
    const auto* snap = dynamic_cast<const NoteSnapShot*>(snapshot);
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!snap || !context) {
        return;
    }
    setHeightLeft(snap->heightLeft());
    setHeightRight(snap->heightRight());
    for (const auto& unitSnap : snap->unitArray()) {
        auto* unit = context->insertNewObject<NoteUnit>("NoteUnit");
        // Each new unit is linked to this note before its own restore, so whatever that restore
        // creates below it can already reach the note.
        unit->setNote(this);
        unit->restoreFromSnapShot(unitSnap.get());
    }
}
