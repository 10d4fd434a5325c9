#include "model/SymbolAccidental.h"

#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/TOVSymbolTypes.h"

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

platform::Point SymbolAccidental::defaultPlaceOfType(int type) {
    switch (type) {
    case TOVSymbolSharp:
        return {-4.8, -6.2};
    case TOVSymbolDoubleSharp:
        return {-5.5, -2.2};
    case TOVSymbolFlat:
        return {-5.0, -7.8};
    case TOVSymbolDoubleFlat:
        return {-9.0, -7.8};
    case TOVSymbolNatural:
        return {-4.2, -6.8};
    default:
        return {0.0, 0.0};
    }
}
