/*
 * Adds an optional attributed text to a drawing tool, kept in serialized bytes in the store and
 * cached as the decoded text. The cache is filled on load, written through a setter that stays
 * silent during undo and redo, saved in text snapshots and reported as an observed key.
 */
#include "model/SymbolText.h"

#include "model/SymbolTextSnapShot.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key text{"text"};
} // namespace keys

} // namespace

void SymbolText::privateInit() {
    SymbolTools::privateInit();
    // The change notices surround the cache fill, so observers see the loaded text as a change. No
    // stored value gives no text.
    willChangeValueForKey(keys::text);
    text_ = hasValue(keys::text) ? platform::AttributedString::fromSerialized(bytesValue(keys::text))
                                 : std::nullopt;
    didChangeValueForKey(keys::text);
}

void SymbolText::setText(const std::optional<platform::AttributedString>& text) {
    if (isUndoRedoing()) {
        return;
    }
    // Written even when unchanged. No text stores no value, and the cache keeps the optional as
    // given.
    storeAndCache(keys::text, text_, text, text ? platform::Value(text->serialized()) : platform::Value());
}

std::unique_ptr<TOVSnapshotObject> SymbolText::createSnapShot() const {
    auto snapshot = std::make_unique<SymbolTextSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void SymbolText::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    SymbolTools::restoreFromSnapShot(snapshot);
    if (const auto* snap = dynamic_cast<const SymbolTextSnapShot*>(snapshot)) {
        setText(snap->text());
    }
}

bool SymbolText::isObservedKey(std::string_view key) const {
    return SymbolTools::isObservedKey(key) || key == "text";
}
