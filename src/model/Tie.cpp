#include "model/Tie.h"

#include "model/NoteTone.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key toneLeft{"toneLeft"};
const platform::Key toneRight{"toneRight"};
} // namespace keys

} // namespace

NoteTone* Tie::toneLeft() const {
    return toOneOf<NoteTone>(keys::toneLeft);
}

void Tie::setToneLeft(NoteTone* tone) {
    setToOne(keys::toneLeft, tone);
}

NoteTone* Tie::toneRight() const {
    return toOneOf<NoteTone>(keys::toneRight);
}

void Tie::setToneRight(NoteTone* tone) {
    setToOne(keys::toneRight, tone);
}
