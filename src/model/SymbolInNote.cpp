#include "model/SymbolInNote.h"

#include "model/Note.h"
#include "model/NoteTone.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key noteTone{"noteTone"};
} // namespace keys

} // namespace

NoteTone* SymbolInNote::noteTone() const {
    return toOneOf<NoteTone>(keys::noteTone);
}

void SymbolInNote::setNoteTone(NoteTone* tone) {
    setToOne(keys::noteTone, tone);
}

Note* SymbolInNote::note() const {
    const NoteTone* tone = noteTone();
    return tone ? tone->note() : nullptr;
}

Document* SymbolInNote::owningDocument() const {
    const Note* note = this->note();
    return documentOfBar(note ? note->bar() : nullptr);
}

void SymbolInNote::postNotificationUpdateAttribute() {
    if (Note* note = this->note()) {
        note->noteArticulationDidUpdateAttribute(this);
    }
}
