/*
 * Keeps a chord symbol's four chord codes and its timing, index and order in fields that
 * privateInit loads from the stored entity. Each setter goes through one of two helpers that skip
 * the write while undoing or redoing, or when the value equals the cached field. chordElems and
 * setChordElems convert between those fields and a TOVChordElems value. setTiming also tells the
 * managed object context that something changed. isObservedKey adds the seven chord attribute
 * names to the ones the base symbol observes.
 */
#include "model/Chord.h"

#include "model/Bar.h"
#include "model/ChordSnapShot.h"
#include "model/TOVCoreDataController.h"
#include "platform/data/ManagedObjectContext.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key barOfChord{"barOfChord"};
const platform::Key elemStep1{"elemStep1"};
const platform::Key elemStep2{"elemStep2"};
const platform::Key elemStep3{"elemStep3"};
const platform::Key elemStepBase{"elemStepBase"};
const platform::Key index{"index"};
const platform::Key order{"order"};
const platform::Key timing{"timing"};
} // namespace keys

} // namespace

// The base symbol's fields load first. For each code missing from the store, the matching member
// of a default-constructed TOVChordElems is used instead.
void Chord::privateInit() {
    Symbol::privateInit();
    const TOVChordElems none;
    elemStep1_ = static_cast<int>(intValue(keys::elemStep1, none.elemStep1));
    elemStep2_ = static_cast<int>(intValue(keys::elemStep2, none.elemStep2));
    elemStep3_ = static_cast<int>(intValue(keys::elemStep3, none.elemStep3));
    elemStepBase_ = static_cast<int>(intValue(keys::elemStepBase, none.elemStepBase));
    timing_ = unsignedValue(keys::timing);
    index_ = unsignedValue(keys::index);
    order_ = unsignedValue(keys::order);
}

void Chord::setIntForKey(const platform::Key& key, int& field, int value) {
    // The test compares against the cached field, not the store, so the field must stay in step
    // with the store for unchanged values to be skipped.
    if (isUndoRedoing() || value == field) {
        return;
    }
    storeAndCache(key, field, value);
}

void Chord::setUnsignedForKey(const platform::Key& key, std::uint64_t& field, std::uint64_t value) {
    if (isUndoRedoing() || value == field) {
        return;
    }
    storeAndCache(key, field, value);
}

void Chord::setElemStep1(int value) {
    setIntForKey(keys::elemStep1, elemStep1_, value);
}

void Chord::setElemStep2(int value) {
    setIntForKey(keys::elemStep2, elemStep2_, value);
}

void Chord::setElemStep3(int value) {
    setIntForKey(keys::elemStep3, elemStep3_, value);
}

void Chord::setElemStepBase(int value) {
    setIntForKey(keys::elemStepBase, elemStepBase_, value);
}

void Chord::setTiming(std::uint64_t value) {
    // noteChange runs after this call even when the write was skipped, whether because the value
    // was unchanged or because an undo or redo is under way.
    setUnsignedForKey(keys::timing, timing_, value);
    // The orders kept by timing follow the links and this value (see TimingOrder).
    managedObjectContext()->noteChange();
}

void Chord::setIndex(std::uint64_t value) {
    setUnsignedForKey(keys::index, index_, value);
}

void Chord::setOrder(std::uint64_t value) {
    setUnsignedForKey(keys::order, order_, value);
}

TOVChordElems Chord::chordElems() const {
    return TOVChordElems::fromCodes(elemStep1_, elemStep2_, elemStep3_, elemStepBase_);
}

// Each code goes through its own setter, so only the codes that differ from the cached ones are
// written.
void Chord::setChordElems(const TOVChordElems& elems) {
    setElemStep1(elems.elemStep1);
    setElemStep2(elems.elemStep2);
    setElemStep3(elems.elemStep3);
    setElemStepBase(elems.elemStepBase);
}

Bar* Chord::bar() const {
    return toOneOf<Bar>(keys::barOfChord);
}

void Chord::setBar(Bar* bar) {
    if (bar != this->bar()) {
        setToOne(keys::barOfChord, bar);
    }
}

void Chord::postNotificationUpdateAttribute() {
    // Nothing is reported when there is no recording controller.
    if (TOVCoreDataController* controller = recordingCoreDataController()) {
        controller->chordDidUpdateAttribute(this);
    }
}

std::unique_ptr<TOVSnapshotObject> Chord::createSnapShot() const {
    auto snapshot = std::make_unique<ChordSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void Chord::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    Symbol::restoreFromSnapShot(snapshot);
    // A snapshot of another type still restores the symbol part; only a ChordSnapShot adds the
    // codes and the timing.
    if (const auto* snap = dynamic_cast<const ChordSnapShot*>(snapshot)) {
        setChordElems(snap->chordElems());
        setTiming(snap->timing());
    }
}

// These are plain string comparisons, not the Key constants above, so each name must match its key
// for changes to that attribute to count as observed.
bool Chord::isObservedKey(std::string_view key) const {
    return Symbol::isObservedKey(key) || key == "index" || key == "order" || key == "timing" ||
           key == "elemStep1" || key == "elemStep2" || key == "elemStep3" || key == "elemStepBase";
}
