/*
 * Holds one chord-history entry: four chord codes and a list position (index), plus a to-one link
 * to its Document. privateInit loads the values into cached fields and uses fixed fallback codes
 * when none are stored. The setters skip a value equal to the cached field and make no undo check.
 * setChordElems writes the four codes one at a time through those setters.
 */
#include "model/ChordHistory.h"

#include "model/Document.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key document{"document"};
const platform::Key elemStep1{"elemStep1"};
const platform::Key elemStep2{"elemStep2"};
const platform::Key elemStep3{"elemStep3"};
const platform::Key elemStepBase{"elemStepBase"};
const platform::Key index{"index"};
} // namespace keys

} // namespace

// Unlike Chord, no base-class initialisation runs first, and the fallbacks are literal codes
// rather than the members of a default TOVChordElems.
void ChordHistory::privateInit() {
    elemStep1_ = static_cast<int>(intValue(keys::elemStep1, 17));
    elemStep2_ = static_cast<int>(intValue(keys::elemStep2, 12));
    elemStep3_ = static_cast<int>(intValue(keys::elemStep3, 70));
    elemStepBase_ = static_cast<int>(intValue(keys::elemStepBase, 17));
    index_ = unsignedValue(keys::index);
}

// Comparison is against the cached field only, so a change is written even while an undo or redo
// is under way.
void ChordHistory::setIntForKey(const platform::Key& key, int& field, int value) {
    if (value == field) {
        return;
    }
    storeAndCache(key, field, value);
}

void ChordHistory::setElemStep1(int value) {
    setIntForKey(keys::elemStep1, elemStep1_, value);
}

void ChordHistory::setElemStep2(int value) {
    setIntForKey(keys::elemStep2, elemStep2_, value);
}

void ChordHistory::setElemStep3(int value) {
    setIntForKey(keys::elemStep3, elemStep3_, value);
}

void ChordHistory::setElemStepBase(int value) {
    setIntForKey(keys::elemStepBase, elemStepBase_, value);
}

void ChordHistory::setIndex(std::uint64_t value) {
    if (value == index_) {
        return;
    }
    storeAndCache(keys::index, index_, value);
}

TOVChordElems ChordHistory::chordElems() const {
    return TOVChordElems::fromCodes(elemStep1_, elemStep2_, elemStep3_, elemStepBase_);
}

void ChordHistory::setChordElems(const TOVChordElems& elems) {
    setElemStep1(elems.elemStep1);
    setElemStep2(elems.elemStep2);
    setElemStep3(elems.elemStep3);
    setElemStepBase(elems.elemStepBase);
}

Document* ChordHistory::document() const {
    return toOneOf<Document>(keys::document);
}

// The link is written every time, even when it already points at this document.
void ChordHistory::setDocument(Document* document) {
    setToOne(keys::document, document);
}
