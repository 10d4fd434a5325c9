#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// How an attribute is stored. Integers keep their width (a stored value wraps to it), `Float` rounds
// through single precision, `Transformable` holds an archive as bytes.
enum class AttributeType {
    Integer16,
    Integer32,
    Integer64,
    Boolean,
    Float,
    Double,
    String,
    Binary,
    Transformable,
};

// A stored attribute value, or nothing stored (which differs from 0, NO and the empty string).
//
// Every object holds one per attribute, so a value is kept to two words: numbers in place, strings and
// bytes on the heap (a copy copies them, a move hands them over and leaves nothing stored).
class Value {
public:
    Value() noexcept { word_.i = 0; }
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T v)
    noexcept : kind_(Kind::Integer) { word_.i = static_cast<std::int64_t>(v); }
    Value(bool v) noexcept : kind_(Kind::Boolean) { word_.i = v ? 1 : 0; }
    Value(double v) noexcept : kind_(Kind::Real) { word_.d = v; }
    Value(float v) noexcept : Value(static_cast<double>(v)) {}
    Value(std::string v) : kind_(Kind::String) { word_.s = new std::string(std::move(v)); }
    Value(std::string_view v) : Value(std::string(v)) {}
    Value(const char* v) : Value(std::string(v)) {}
    Value(std::nullptr_t) = delete;
    Value(Bytes v) : kind_(Kind::Bytes) { word_.b = new Bytes(std::move(v)); }

    Value(const Value& other);
    Value(Value&& other) noexcept : word_(other.word_), kind_(other.kind_) {
        other.kind_ = Kind::Nothing;
        other.word_.i = 0;
    }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Value copy(other);
            swap(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~Value() { release(); }

    bool isNothing() const { return kind_ == Kind::Nothing; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Boolean || kind_ == Kind::Real; }
    bool isString() const { return kind_ == Kind::String; }
    bool isBytes() const { return kind_ == Kind::Bytes; }

    // Numbers read across kinds (a double truncates toward zero, clamped to the range; NaN reads 0);
    // nothing stored, strings and bytes read 0.
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const { return static_cast<std::uint64_t>(toInt64()); }
    double toDouble() const;
    bool toBool() const;
    // The empty string or empty bytes unless the value holds one.
    const std::string& toString() const;
    const Bytes& toBytes() const;

    // The value as an attribute of the given type stores it, or nothing when the kinds do not fit (a
    // string for a number, a number for a string). Nothing stored fits every type.
    std::optional<Value> storedAs(AttributeType type) const;

    // Exact equality of kind and content; two NaNs are equal, so storing NaN again changes nothing.
    friend bool operator==(const Value& a, const Value& b);

    // A one-line text for dumps: "-" for nothing, numbers in full precision, strings quoted with escapes,
    // bytes in hex.
    std::string description() const;

private:
    friend class ManagedObject; // takes strings and bytes over into its stored state

    enum class Kind : std::uint8_t { Nothing, Integer, Boolean, Real, String, Bytes };

    void swap(Value& other) noexcept {
        std::swap(word_, other.word_);
        std::swap(kind_, other.kind_);
    }
    void release() noexcept;
    // The heap string or bytes of the value, handed over (the value is left with nothing); a new empty
    // one when the value holds none.
    std::string* takeString();
    Bytes* takeBytes();

    union Word {
        std::int64_t i; // integers, and booleans as 0 or 1
        double d;
        std::string* s;
        Bytes* b;
    };
    Word word_;
    Kind kind_ = Kind::Nothing;
};

} // namespace platform
