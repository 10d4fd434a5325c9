/*
 * Keeps a cached copy of each stored symbol attribute, filled from the store in privateInit and
 * written through setters that skip undo and redo and, for type, frame, flip, angle and scale,
 * unchanged values. The owning document is reached directly or through bar, line and page, and
 * gives the buffer, the notation font and the measuring. A change to a key that chooses the glyph
 * has it measured again, and a change to an observed key is reported to a recording buffer.
 * Snapshots save the attributes and restore them through the same setters.
 */
#include "model/Symbol.h"

#include "model/TOVSongMeasuring.h"

#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/SymbolSnapShot.h"
#include "model/TOVCoreDataController.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key angle{"angle"};
const platform::Key bar{"bar"};
const platform::Key document{"document"};
const platform::Key flip{"flip"};
const platform::Key frame{"frame"};
const platform::Key scale{"scale"};
const platform::Key type{"type"};
} // namespace keys

} // namespace

// Fills each stored attribute's cache from the store: the frame is parsed from its text form, and
// the natural size is not read because it is never stored.
void Symbol::privateInit() {
    type_ = static_cast<int>(intValue(keys::type));
    frame_ = platform::rectFromString(stringValue(keys::frame));
    flip_ = boolValue(keys::flip);
    angle_ = doubleValue(keys::angle);
    scale_ = doubleValue(keys::scale);
}

void Symbol::readType() {
    type_ = static_cast<int>(intValue(keys::type));
}

// The cache is compared with the value as it will be stored, so angle and scale, rounded before
// they get here, count as unchanged when they differ only below single precision.
template <typename T, typename Stored>
void Symbol::setAttribute(const platform::Key& key, T value, T Symbol::*field, const Stored& stored) {
    if (isUndoRedoing() || value == this->*field) {
        return;
    }
    storeAndCache(key, this->*field, value, stored);
}

void Symbol::setType(int type) {
    setAttribute(keys::type, type, &Symbol::type_, type);
}

// Compared before converting, so an unchanged frame costs no text formatting.
void Symbol::setFrame(const platform::Rect& frame) {
    // Views store their frame on every layout, mostly unchanged: the text form is only written for a change.
    if (isUndoRedoing() || frame == frame_) {
        return;
    }
    storeAndCache(keys::frame, frame_, frame, platform::stringFromRect(frame));
}

// Example with the default limit: 5000 gives 4096, -5000 gives -4096, and NaN or infinity gives 0;
// `limit` must not be negative, as std::clamp needs its low bound at most its high one.
double Symbol::drawableValue(double value, double limit) {
    return std::isfinite(value) ? std::clamp(value, -limit, limit) : 0.0;
}

// Only y takes `heightLimit`; the other three always use maxDrawableOffset.
platform::Rect Symbol::drawableFrame(const platform::Rect& frame, double heightLimit) {
    return platform::Rect(drawableValue(frame.x()), drawableValue(frame.y(), heightLimit),
                          drawableValue(frame.width()), drawableValue(frame.height()));
}

void Symbol::setFlip(bool flip) {
    setAttribute(keys::flip, flip, &Symbol::flip_, flip);
}

// Rounded first, so the cache holds the same value the store keeps and the equality test in
// setAttribute sees it.
void Symbol::setAngle(double angle) {
    const double stored = singlePrecision(angle);
    setAttribute(keys::angle, stored, &Symbol::angle_, stored);
}

void Symbol::setScale(double scale) {
    const double stored = singlePrecision(scale);
    setAttribute(keys::scale, stored, &Symbol::scale_, stored);
}

// Example: with a frame width of 30, a natural width of 20 and a scale still 0, the scale becomes
// 1.5; a scale already set is left alone, and during undo or redo setScale does nothing while the
// natural size is still cached.
void Symbol::setInitialSize(platform::Size size) {
    initialSize_ = size;
    if (size.width > 0 && scale_ == 0) {
        setScale(frame_.size.width / size.width);
    }
}

Bar* Symbol::bar() const {
    return toOneOf<Bar>(keys::bar);
}

const platform::ManagedObject* Symbol::ownerForPrefetch() const {
    return bar(); // where the report of a change finds the document
}

void Symbol::setBar(Bar* bar) {
    setToOne(keys::bar, bar);
}

Document* Symbol::document() const {
    return toOneOf<Document>(keys::document);
}

void Symbol::setDocument(Document* document) {
    setToOne(keys::document, document);
}

// A missing link at any step (no bar, a line without a page) answers null.
Document* Symbol::documentOfBar(const Bar* bar) {
    Line* line = bar ? bar->line() : nullptr;
    Page* page = line ? line->page() : nullptr;
    return page ? page->document() : nullptr;
}

// A direct document link wins over the walk through the bar.
Document* Symbol::owningDocument() const {
    if (Document* document = this->document()) {
        return document;
    }
    return documentOfBar(bar());
}

TOVCoreDataController* Symbol::coreDataController() const {
    // Finding the document walks up the bar, line and page: not while no document has a buffer.
    if (!Document::anyHasCoreDataController()) {
        return nullptr;
    }
    Document* document = owningDocument();
    return document ? document->coreDataController() : nullptr;
}

QString Symbol::plugInFontID() const {
    Document* document = owningDocument();
    return document ? document->plugInFontID() : QString();
}

std::string Symbol::plugInFontIDText() const {
    Document* document = owningDocument();
    return document ? document->plugInFontIDText() : std::string();
}

void Symbol::updateView() {
    if (TOVCoreDataController* controller = coreDataController()) {
        controller->objectShouldUpdateView(this);
    }
}

// The cheap global test comes first, so the document walk only runs while some buffer records.
TOVCoreDataController* Symbol::recordingCoreDataController() const {
    return TOVCoreDataController::anyIsRecording() ? coreDataController() : nullptr;
}

void Symbol::postNotificationUpdateAttribute() {
    if (TOVCoreDataController* controller = recordingCoreDataController()) {
        controller->symbolDidUpdateAttribute(this);
    }
}

std::unique_ptr<TOVSnapshotObject> Symbol::createSnapShot() const {
    auto snapshot = std::make_unique<SymbolSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

// A snapshot of another kind is ignored. The natural size comes last, so when the restored scale
// is 0 it is derived again from the restored frame width.
void Symbol::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    const auto* snap = dynamic_cast<const SymbolSnapShot*>(snapshot);
    if (!snap) {
        return;
    }
    setAngle(snap->angle());
    setScale(snap->scale());
    setFlip(snap->flip());
    setFrame(snap->frame());
    setType(snap->type());
    setInitialSize(snap->initialSize());
}

// These literals must match the key texts above, because changes arrive with their key as text.
bool Symbol::isObservedKey(std::string_view key) const {
    return key == "angle" || key == "scale" || key == "flip" || key == "frame" || key == "type";
}

void Symbol::didChange(const platform::Change& change) {
    TOVManagedObject::didChange(change);
    // The values that choose the glyph: the type, a chord's elements, a count, pass numbers, a speed.
    const std::string_view key = change.key;
    // The glyph is measured on any change to these keys, whether or not observation is on; only
    // the report below depends on observeON.
    if (key == "type" || key.starts_with("elemStep") || key == "repeatIDString" || key == "speed") {
        measureGlyph();
    }
    if (observeON() && isObservedKey(change.key)) {
        postNotificationUpdateAttribute();
    }
}

void Symbol::awakeFromSnapshotEvents(unsigned events) {
    TOVManagedObject::awakeFromSnapshotEvents(events);
    // Measured after the base class has handled the events.
    measureGlyph();
}

TOVSongMeasuring* Symbol::measuringOfDocument() const {
    // While no document is measured (a song being read before its measuring is given) the walk up to the
    // document is spared.
    if (!Document::anyIsMeasured()) {
        return nullptr;
    }
    const Document* document = owningDocument();
    return document != nullptr ? document->measuring() : nullptr;
}

void Symbol::takeMeasures() {
    if (TOVSongMeasuring* measuring = measuringOfDocument()) {
        measuring->takeMeasuresOfSymbol(*this);
    }
}

void Symbol::measureGlyph() {
    // A deleted symbol is not measured, because its owners may already be gone.
    if (isDeleted()) {
        return;
    }
    if (TOVSongMeasuring* measuring = measuringOfDocument()) {
        measuring->measureGlyphOfSymbol(*this);
    }
}
