/*
 * Adds a tempo speed to a symbol, cached from the store in privateInit and written only outside
 * undo and redo and only when it changes. The speed is saved in and restored from tempo snapshots
 * and reported as an observed key.
 */
#include "model/SymbolTempo.h"

#include "model/SymbolTempoSnapShot.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key speed{"speed"};
} // namespace keys

} // namespace

void SymbolTempo::privateInit() {
    Symbol::privateInit();
    speed_ = unsignedValue(keys::speed);
}

void SymbolTempo::setSpeed(std::uint64_t speed) {
    if (isUndoRedoing() || speed == speed_) {
        return;
    }
    // A changed speed also has the glyph measured again through Symbol::didChange.
    storeAndCache(keys::speed, speed_, speed);
}

std::unique_ptr<TOVSnapshotObject> SymbolTempo::createSnapShot() const {
    auto snapshot = std::make_unique<SymbolTempoSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void SymbolTempo::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    Symbol::restoreFromSnapShot(snapshot);
    if (const auto* snap = dynamic_cast<const SymbolTempoSnapShot*>(snapshot)) {
        // The speed is restored after the base attributes, through its setter.
        setSpeed(snap->speed());
    }
}

bool SymbolTempo::isObservedKey(std::string_view key) const {
    return Symbol::isObservedKey(key) || key == "speed";
}
