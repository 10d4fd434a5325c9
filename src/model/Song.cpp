#include "model/Song.h"

#include "model/Document.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key document{"document"};
const platform::Key isDoubleRow{"isDoubleRow"};
} // namespace keys

} // namespace

std::optional<platform::AttributedString> Song::textForKey(std::string_view key) const {
    if (!hasValue(key)) {
        return std::nullopt;
    }
    return platform::AttributedString::fromSerialized(bytesValue(key));
}

void Song::setTextForKey(std::string_view key, const std::optional<platform::AttributedString>& text) {
    // Always announced as a change, also when the same text is stored again.
    willChangeValueForKey(key);
    setPrimitiveValue(key, text ? platform::Value(text->serialized()) : platform::Value());
    didChangeValueForKey(key);
}

bool Song::isDoubleRow() const {
    return boolValue(keys::isDoubleRow);
}

void Song::setIsDoubleRow(bool value) {
    willChangeValueForKey(keys::isDoubleRow);
    setPrimitiveValue(keys::isDoubleRow, value);
    didChangeValueForKey(keys::isDoubleRow);
}

Document* Song::document() const {
    return toOneOf<Document>(keys::document);
}
