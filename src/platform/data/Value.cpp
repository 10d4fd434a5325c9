/*
 * Implements the out-of-line parts of a tagged value whose word holds an integer, boolean or
 * double, or an owned pointer to a string or byte buffer, chosen by `kind_`. Copying deep-copies
 * the heap payloads, `release` frees them, and the take functions hand them to the caller. Numeric
 * reads convert between kinds. `storedAs` coerces a value to an attribute's type or refuses it,
 * equality compares within one kind, and `description` renders a readable text form.
 */
#include "platform/data/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace platform {

namespace {

std::int64_t clampedInt64(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // At or above 2^63 the result saturates to the maximum. Since -2^63 itself fits, only values
    // below it saturate to the minimum. Within range the cast truncates toward zero, so -2.7 gives
    // -2.
    if (d >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

} // namespace

// The word is copied bitwise first, then a string or bytes payload is replaced by a fresh copy, so
// the two values never share one.
Value::Value(const Value& other) : word_(other.word_), kind_(other.kind_) {
    if (kind_ == Kind::String) {
        word_.s = new std::string(*other.word_.s);
    } else if (kind_ == Kind::Bytes) {
        word_.b = new Bytes(*other.word_.b);
    }
}

void Value::release() noexcept {
    if (kind_ == Kind::String) {
        delete word_.s;
    } else if (kind_ == Kind::Bytes) {
        delete word_.b;
    }
}

// The caller owns the returned pointer in both cases. It is either the payload itself, which
// leaves this value Nothing so `release` will not free it, or a new empty string when the value
// holds none.
std::string* Value::takeString() {
    if (kind_ != Kind::String) {
        return new std::string();
    }
    kind_ = Kind::Nothing;
    return std::exchange(word_.s, nullptr);
}

Bytes* Value::takeBytes() {
    if (kind_ != Kind::Bytes) {
        return new Bytes();
    }
    kind_ = Kind::Nothing;
    return std::exchange(word_.b, nullptr);
}

std::int64_t Value::toInt64() const {
    switch (kind_) {
    case Kind::Integer:
    case Kind::Boolean:
        return word_.i;
    case Kind::Real:
        return clampedInt64(word_.d);
    default:
        return 0;
    }
}

double Value::toDouble() const {
    switch (kind_) {
    case Kind::Integer:
    case Kind::Boolean:
        return static_cast<double>(word_.i);
    case Kind::Real:
        return word_.d;
    default:
        return 0.0;
    }
}

bool Value::toBool() const {
    // A real is tested directly, so 0.5 is true; going through toInt64 would truncate it to 0 and
    // give false.
    if (kind_ == Kind::Real) {
        return word_.d != 0.0;
    }
    return toInt64() != 0;
}

const std::string& Value::toString() const {
    static const std::string empty;
    return kind_ == Kind::String ? *word_.s : empty;
}

const Bytes& Value::toBytes() const {
    static const Bytes empty;
    return kind_ == Kind::Bytes ? *word_.b : empty;
}

std::optional<Value> Value::storedAs(AttributeType type) const {
    // Nothing is accepted for every type and stays Nothing.
    if (isNothing()) {
        return Value();
    }
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: {
        if (!isNumber()) {
            return std::nullopt;
        }
        // Narrowing wraps rather than saturates: 70000 stored as Integer16 becomes 4464, and a
        // real 3.9 becomes 3 through the truncation in toInt64.
        const std::int64_t v = toInt64();
        if (type == AttributeType::Integer16) {
            return Value(static_cast<std::int16_t>(v));
        }
        if (type == AttributeType::Integer32) {
            return Value(static_cast<std::int32_t>(v));
        }
        return Value(v);
    }
    case AttributeType::Boolean:
        return isNumber() ? std::optional<Value>(Value(toBool())) : std::nullopt;
    case AttributeType::Float:
        // Out-of-range doubles become infinities, as the conversion rounds in IEEE arithmetic.
        return isNumber() ? std::optional<Value>(Value(static_cast<float>(toDouble()))) : std::nullopt;
    case AttributeType::Double:
        return isNumber() ? std::optional<Value>(Value(toDouble())) : std::nullopt;
    case AttributeType::String:
        // Strings and bytes are never converted; a value of any other kind is refused.
        return isString() ? std::optional<Value>(*this) : std::nullopt;
    case AttributeType::Binary:
    case AttributeType::Transformable:
        return isBytes() ? std::optional<Value>(*this) : std::nullopt;
    }
    return std::nullopt;
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must match, so Integer 1 and Real 1.0 compare unequal.
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case Value::Kind::Nothing:
        return true;
    case Value::Kind::Integer:
    case Value::Kind::Boolean:
        return a.word_.i == b.word_.i;
    case Value::Kind::Real:
        // Two NaNs count as equal, unlike IEEE comparison, so a value always equals a copy of
        // itself.
        return a.word_.d == b.word_.d || (std::isnan(a.word_.d) && std::isnan(b.word_.d));
    case Value::Kind::String:
        return *a.word_.s == *b.word_.s;
    case Value::Kind::Bytes:
        return *a.word_.b == *b.word_.b;
    }
    return false;
}

std::string Value::description() const {
    char buffer[64];
    if (isNothing()) {
        return "-";
    }
    if (kind_ == Kind::Integer) {
        return std::to_string(word_.i);
    }
    if (kind_ == Kind::Boolean) {
        return word_.i != 0 ? "YES" : "NO";
    }
    if (kind_ == Kind::Real) {
        // Seventeen significant digits are enough to print any double so that it reads back as the
        // same value.
        std::snprintf(buffer, sizeof buffer, "%.17g", word_.d);
        return buffer;
    }
    if (kind_ == Kind::String) {
        std::string out = "\"";
        for (const char c : *word_.s) {
            // Quotes and backslashes are escaped and control bytes are printed as \xNN, so the
            // text stays on one line and cannot be misread.
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }
    // Only Bytes remains at this point, shown as lowercase hex between angle brackets.
    std::string out = "<";
    for (const std::uint8_t byte : *word_.b) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned>(byte));
        out += buffer;
    }
    return out + ">";
}

} // namespace platform
