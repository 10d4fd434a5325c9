/*
 * Adds to a symbol a frame relative to a bar, stored as text and cached as a parsed rectangle, and
 * a link to the bar it follows. The frame is filled on load, written outside undo and redo, saved
 * in tool snapshots and reported as an observed key; the bar link is not part of the snapshot.
 */
#include "model/SymbolTools.h"

#include "model/Bar.h"
#include "model/SymbolToolsSnapShot.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key barFollowsTo{"barFollowsTo"};
const platform::Key frameRelativeToBar{"frameRelativeToBar"};
} // namespace keys

} // namespace

void SymbolTools::privateInit() {
    Symbol::privateInit();
    // Reads the relative frame only after the base attributes are read.
    frameRelativeToBar_ = platform::rectFromString(stringValue(keys::frameRelativeToBar));
}

void SymbolTools::setFrameRelativeToBar(const platform::Rect& frame) {
    if (isUndoRedoing()) {
        return;
    }
    // Written even when unchanged, each time formatting the frame as text for the store.
    storeAndCache(keys::frameRelativeToBar, frameRelativeToBar_, frame, platform::stringFromRect(frame));
}

Bar* SymbolTools::barFollowsTo() const {
    return toOneOf<Bar>(keys::barFollowsTo);
}

void SymbolTools::setBarFollowsTo(Bar* bar) {
    setToOne(keys::barFollowsTo, bar);
}

std::unique_ptr<TOVSnapshotObject> SymbolTools::createSnapShot() const {
    auto snapshot = std::make_unique<SymbolToolsSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void SymbolTools::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    Symbol::restoreFromSnapShot(snapshot);
    if (const auto* snap = dynamic_cast<const SymbolToolsSnapShot*>(snapshot)) {
        // Only the relative frame is restored here; the followed bar stays as it is.
        setFrameRelativeToBar(snap->frameRelativeToBarRect());
    }
}

bool SymbolTools::isObservedKey(std::string_view key) const {
    return Symbol::isObservedKey(key) || key == "frameRelativeToBar";
}
