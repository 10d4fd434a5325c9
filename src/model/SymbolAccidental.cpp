#include "model/SymbolAccidental.h"

#include "model/Note.h"
#include "model/NoteTone.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key noteToneOfAccidental{"noteToneOfAccidental"};
} // namespace keys

} // namespace

NoteTone* SymbolAccidental::noteTone() const {
    return toOneOf<NoteTone>(keys::noteToneOfAccidental);
}

void SymbolAccidental::setNoteTone(NoteTone* tone) {
    if (tone == noteTone()) {
        // The graph skips an equal link; the notices still go out.
        willChangeValueForKey(keys::noteToneOfAccidental);
        didChangeValueForKey(keys::noteToneOfAccidental);
        return;
    }
    setToOne(keys::noteToneOfAccidental, tone);
}

void SymbolAccidental::postNotificationUpdateAttribute() {
    if (Note* note = this->note()) {
        note->noteAccidentalDidUpdateAttribute(this);
    }
}
