#include "model/TOVSongMeasuring.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// A document is shown by one editor at a time, and a process shows a handful of documents: the binding
// lives beside the documents rather than in them, as nothing of it is stored. The last measuring bound to a
// document is the one that measures it.
std::unordered_map<const Document*, std::vector<TOVSongMeasuring*>>& bindings() {
    static std::unordered_map<const Document*, std::vector<TOVSongMeasuring*>> map;
    return map;
}

struct WholeMeasuring {
    std::uint64_t changeCount = 0;
    std::string basis;
};

std::unordered_map<const Document*, WholeMeasuring>& wholeMeasurings() {
    static std::unordered_map<const Document*, WholeMeasuring> map;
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
    return found != bindings().end() && !found->second.empty() ? found->second.back() : nullptr;
}

void TOVSongMeasuring::setForDocument(const Document* document, TOVSongMeasuring* measuring) {
    if (document != nullptr && measuring != nullptr) {
        bindings()[document].push_back(measuring);
    }
}

void TOVSongMeasuring::unbind(const Document* document, const TOVSongMeasuring* measuring) {
    const auto found = bindings().find(document);
    if (found == bindings().end()) {
        return;
    }
    std::erase(found->second, measuring);
    if (found->second.empty()) {
        bindings().erase(found);
    }
}

void TOVSongMeasuring::noteMeasuredWhole(const Document* document, std::uint64_t changeCount,
                                         std::string basis) {
    if (document != nullptr) {
        wholeMeasurings()[document] = WholeMeasuring{changeCount, std::move(basis)};
    }
}

bool TOVSongMeasuring::isMeasuredWhole(const Document* document, std::uint64_t changeCount,
                                       const std::string& basis) {
    const auto found = wholeMeasurings().find(document);
    return found != wholeMeasurings().end() && found->second.changeCount == changeCount &&
           found->second.basis == basis;
}

void TOVSongMeasuring::forgetDocument(const Document* document) {
    wholeMeasurings().erase(document);
}
