#include "model/TOVSongMeasuring.h"

#include <unordered_map>

namespace {

// A document is shown by one editor at a time, and a process shows a handful of documents: the binding
// lives beside the documents rather than in them, as nothing of it is stored.
std::unordered_map<const Document*, TOVSongMeasuring*>& bindings() {
    static std::unordered_map<const Document*, TOVSongMeasuring*> map;
    return map;
}

} // namespace

bool TOVSongMeasuring::anyDocumentIsMeasured() {
    return !bindings().empty();
}

TOVSongMeasuring* TOVSongMeasuring::ofDocument(const Document* document) {
    if (document == nullptr || bindings().empty()) {
        return nullptr;
    }
    const auto found = bindings().find(document);
    return found != bindings().end() ? found->second : nullptr;
}

void TOVSongMeasuring::setForDocument(const Document* document, TOVSongMeasuring* measuring) {
    if (document == nullptr) {
        return;
    }
    if (measuring == nullptr) {
        bindings().erase(document);
    } else {
        bindings()[document] = measuring;
    }
}
