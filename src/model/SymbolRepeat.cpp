/*
 * Keeps a repeat sign's pass numbers as a text cached from the store. Its integer reading and a
 * flag for each pass from 1 to 8 are derived from that text one decimal digit per pass, and
 * writing the flags or the number rebuilds the text.
 */
#include "model/SymbolRepeat.h"

#include "model/SymbolRepeatSnapShot.h"
#include "platform/foundation/Numbers.h"

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key repeatIDString{"repeatIDString"};
} // namespace keys

} // namespace

namespace {

// A value that is not a string reads as a null text. A stored string never reads back as null, so
// it stays distinct from no stored value.
QString storedText(const platform::Value& value) {
    if (!value.isString()) {
        return QString();
    }
    QString text = QString::fromStdString(value.toString());
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

void SymbolRepeat::privateInit() {
    Symbol::privateInit();
    repeatIDString_ = storedText(primitiveValue(keys::repeatIDString));
}

void SymbolRepeat::setRepeatIDString(const QString& text) {
    if (isUndoRedoing()) {
        return;
    }
    // Unlike the base setters, this one writes even an unchanged text. A null text stores no
    // value.
    storeAndCache(keys::repeatIDString, repeatIDString_, text,
                  text.isNull() ? platform::Value() : platform::Value(text.toStdString()));
}

std::int64_t SymbolRepeat::repeatIDNumber() const {
    return platform::integerValue(QStringView(repeatIDString_));
}

void SymbolRepeat::setRepeatIDNumber(std::int64_t number) {
    setRepeatIDString(QString::fromStdString(platform::formatInteger(number)));
}

TOVRepeatNumberStates SymbolRepeat::repeatNumberStates() const {
    TOVRepeatNumberStates states;
    // Digits as the remainders of the number, so the digits of a negative number (all <= 0) count as off.
    for (std::int64_t n = repeatIDNumber(); n != 0; n /= 10) {
        const std::int64_t digit = n % 10;
        if (digit >= 1 && digit <= 8) {
            states[static_cast<int>(digit - 1)] = 1;
        }
    }
    return states;
}

void SymbolRepeat::setRepeatNumberStates(const TOVRepeatNumberStates& states) {
    std::int64_t number = 0;
    // Passes are appended in ascending order: passes 2 and 4 on give 24, and all off gives 0. Any
    // entry other than 1 counts as off.
    for (int pass = 1; pass <= 8; ++pass) {
        if (states[pass - 1] == 1) {
            number = number * 10 + pass;
        }
    }
    setRepeatIDNumber(number);
}

std::unique_ptr<TOVSnapshotObject> SymbolRepeat::createSnapShot() const {
    auto snapshot = std::make_unique<SymbolRepeatSnapShot>();
    snapshot->takeSnapshotFrom(this);
    return snapshot;
}

void SymbolRepeat::restoreFromSnapShot(const TOVSnapshotObject* snapshot) {
    // The base attributes are restored first, then the pass text from a repeat snapshot.
    Symbol::restoreFromSnapShot(snapshot);
    if (const auto* snap = dynamic_cast<const SymbolRepeatSnapShot*>(snapshot)) {
        setRepeatIDString(snap->repeatIDString());
    }
}

bool SymbolRepeat::isObservedKey(std::string_view key) const {
    return Symbol::isObservedKey(key) || key == "repeatIDString";
}
