#include "platform/foundation/Numbers.h"

#include <QByteArray>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>
#include <type_traits>

// Every conversion here is either plain arithmetic on the digits or std::from_chars / std::to_chars, none
// of which consult the C or C++ locale; strtod, printf and streams would all follow a German user's ","
// decimal separator.

namespace platform {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpaces(std::string_view text, std::size_t i = 0) {
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return i;
}

// The decimal number at the start of the text (after white space), split into its parts.
struct DecimalPrefix {
    bool found = false;
    bool negative = false;
    std::string_view unsignedPart; // digits, point, fraction and exponent, without the sign
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0; // saturated far beyond any representable magnitude
    // The integer and fraction digits read as one integer; meaningful only when there are at most 19 of
    // them (it wraps beyond that).
    std::uint64_t digitsValue = 0;
};

// Appends the digits from c on to the accumulated integer; answers where they end.
const char* accumulateDigits(const char* c, const char* end, std::uint64_t& value) {
    for (; c != end; ++c) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*c)) - unsigned{'0'};
        if (digit > 9) {
            break;
        }
        value = value * 10 + digit;
    }
    return c;
}

DecimalPrefix scanDecimal(std::string_view text) {
    DecimalPrefix p;
    const char* const end = text.data() + text.size();
    const char* c = text.data();
    while (c != end && isSpace(*c)) {
        ++c;
    }
    if (c != end && (*c == '+' || *c == '-')) {
        p.negative = *c == '-';
        ++c;
    }
    const char* const begin = c;
    c = accumulateDigits(c, end, p.digitsValue);
    p.integerDigits = std::string_view(begin, static_cast<std::size_t>(c - begin));
    if (c != end && *c == '.') {
        const char* const fracBegin = c + 1;
        c = accumulateDigits(fracBegin, end, p.digitsValue);
        p.fractionDigits = std::string_view(fracBegin, static_cast<std::size_t>(c - fracBegin));
    }
    if (p.integerDigits.empty() && p.fractionDigits.empty()) {
        return DecimalPrefix{};
    }
    if (c != end && (*c == 'e' || *c == 'E')) {
        const char* j = c + 1;
        bool expNegative = false;
        if (j != end && (*j == '+' || *j == '-')) {
            expNegative = *j == '-';
            ++j;
        }
        if (j != end && isDigit(*j)) {
            std::int64_t e = 0;
            while (j != end && isDigit(*j)) {
                e = std::min<std::int64_t>(e * 10 + (*j - '0'), 1'000'000'000);
                ++j;
            }
            p.exponent = expNegative ? -e : e;
            c = j;
        }
    }
    p.found = true;
    p.unsignedPart = std::string_view(begin, static_cast<std::size_t>(c - begin));
    return p;
}

// For a value from_chars found out of range: true when it is too large (rather than too small).
bool overflows(const DecimalPrefix& p) {
    // Decimal magnitude of the first significant digit relative to the point.
    std::int64_t magnitude = 0;
    const std::size_t firstInt = p.integerDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos) {
        magnitude = static_cast<std::int64_t>(p.integerDigits.size() - firstInt);
    } else {
        const std::size_t firstFrac = p.fractionDigits.find_first_not_of('0');
        if (firstFrac == std::string_view::npos) {
            return false;
        }
        magnitude = -static_cast<std::int64_t>(firstFrac);
    }
    return magnitude + p.exponent > 0;
}

// A decimal whose digits, read as an integer, are exactly a double (below 2^53) and whose power of ten is
// exactly a double too (10^22 at most) is one IEEE multiplication or division of two exact operands: the
// correctly rounded result, which is what from_chars answers as well, at a small part of its cost.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;
// The shortcut needs IEEE doubles evaluated in their own precision (no wider intermediates), rounding to
// nearest as they do unless told otherwise.
constexpr bool kExactArithmetic =
    std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559 && FLT_EVAL_METHOD == 0;

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kIntegerPowersOfTen[] = {1,
                                                 10,
                                                 100,
                                                 1000,
                                                 10000,
                                                 100000,
                                                 1000000,
                                                 10000000,
                                                 100000000,
                                                 1000000000,
                                                 10000000000,
                                                 100000000000,
                                                 1000000000000,
                                                 10000000000000,
                                                 100000000000000,
                                                 1000000000000000,
                                                 10000000000000000,
                                                 100000000000000000,
                                                 1000000000000000000,
                                                 10000000000000000000u};

// Digits beyond 2^53 (the 17 significant digits of most computed coordinates) are not a double
// themselves, so digits / 10^places is not one exact division. Dividing their nearest double still lands
// within about one unit in the last place; the candidate is kept when integer arithmetic proves it the
// nearest double to the exact quotient, after at most one step to a neighbour. A tie, or a candidate that
// is a power of two (where the spacing below it halves), is left to from_chars.
bool nearestQuotient(std::uint64_t digits, std::size_t places, double& value) {
    if (places == 0 || places >= std::size(kIntegerPowersOfTen)) {
        return false;
    }
    const Wide ten = kIntegerPowersOfTen[places];
    constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
    std::uint64_t bits =
        std::bit_cast<std::uint64_t>(static_cast<double>(digits) / kExactPowersOfTen[places]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The candidate is m * 2^k; it is the nearest double when |digits / 10^places - m * 2^k| < 2^(k-1),
        // that is |digits * 2^(1-k) - 2m * 10^places| < 10^places, which 128 bits hold exactly while
        // 1 <= 1-k <= 64.
        const int biasedExponent = static_cast<int>(bits >> 52);
        const std::uint64_t m = (bits & (kHiddenBit - 1)) | kHiddenBit;
        const int shift = 1076 - biasedExponent; // 1 - k
        if (biasedExponent == 0 || m == kHiddenBit || shift < 1 || shift > 64) {
            return false;
        }
        const Wide scaledDigits = Wide{digits} << shift;
        const Wide scaledCandidate = Wide{2 * m} * ten;
        if (scaledDigits >= scaledCandidate) {
            if (scaledDigits - scaledCandidate < ten) {
                value = std::bit_cast<double>(bits);
                return true;
            }
            ++bits;
        } else {
            if (scaledCandidate - scaledDigits < ten) {
                value = std::bit_cast<double>(bits);
                return true;
            }
            --bits;
        }
    }
    return false;
}

// The same holds in single precision for digits up to 2^24 and powers of ten up to 10^10, with the
// arithmetic done in float itself (a double quotient rounded to float could round twice).
constexpr float kExactFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint64_t kExactFloatIntegerLimit = std::uint64_t{1} << 24;

template <typename Float>
bool convertExactly(const DecimalPrefix& p, Float& value) {
    const std::size_t digits = p.integerDigits.size() + p.fractionDigits.size();
    if (!kExactArithmetic || digits > 19) {
        return false;
    }
    const std::int64_t scale = p.exponent - static_cast<std::int64_t>(p.fractionDigits.size());
    if constexpr (std::is_same_v<Float, double>) {
        if (scale < -22 || scale > 22) {
            return false;
        }
        if (p.digitsValue > kExactIntegerLimit) {
            return scale < 0 && nearestQuotient(p.digitsValue, static_cast<std::size_t>(-scale), value);
        }
        const double mantissa = static_cast<double>(p.digitsValue);
        value = scale < 0 ? mantissa / kExactPowersOfTen[-scale] : mantissa * kExactPowersOfTen[scale];
    } else {
        static_assert(std::is_same_v<Float, float>);
        if (scale < -10 || scale > 10 || p.digitsValue > kExactFloatIntegerLimit) {
            return false;
        }
        const float mantissa = static_cast<float>(p.digitsValue);
        value =
            scale < 0 ? mantissa / kExactFloatPowersOfTen[-scale] : mantissa * kExactFloatPowersOfTen[scale];
    }
    return true;
}

template <typename Float>
Float convertFloating(const DecimalPrefix& p) {
    Float value = 0;
    if (convertExactly(p, value)) {
        return p.negative ? -value : value;
    }
    const char* first = p.unsignedPart.data();
    const char* last = first + p.unsignedPart.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = overflows(p) ? std::numeric_limits<Float>::infinity() : Float(0);
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return p.negative ? -value : value;
}

template <typename Float>
Float parseFloating(std::string_view text) {
    const DecimalPrefix p = scanDecimal(text);
    return p.found ? convertFloating<Float>(p) : Float(0);
}

template <typename Int>
Int parseInteger(std::string_view text) {
    std::size_t i = skipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, saturating one past the largest positive value (the negative limit).
    using U = std::make_unsigned_t<Int>;
    const U cap = static_cast<U>(std::numeric_limits<Int>::max()) + 1;
    U magnitude = 0;
    while (i < text.size() && isDigit(text[i])) {
        const U digit = static_cast<U>(text[i] - '0');
        magnitude = magnitude > (cap - digit) / 10 ? cap : magnitude * 10 + digit;
        ++i;
    }
    if (negative) {
        return magnitude >= cap ? std::numeric_limits<Int>::min()
                                : static_cast<Int>(-static_cast<Int>(magnitude));
    }
    return magnitude >= cap ? std::numeric_limits<Int>::max() : static_cast<Int>(magnitude);
}

std::string toChars(double value, std::chars_format format, int precision) {
    char buffer[64];
    const auto result = precision < 0
                            ? std::to_chars(buffer, buffer + sizeof buffer, value)
                            : std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

double doubleValue(std::string_view text) {
    return parseFloating<double>(text);
}
float floatValue(std::string_view text) {
    return parseFloating<float>(text);
}
std::size_t scanDouble(std::string_view text, double& value) {
    const DecimalPrefix p = scanDecimal(text);
    if (!p.found) {
        return 0;
    }
    value = convertFloating<double>(p);
    return static_cast<std::size_t>(p.unsignedPart.data() + p.unsignedPart.size() - text.data());
}

int intValue(std::string_view text) {
    return parseInteger<int>(text);
}
std::int64_t integerValue(std::string_view text) {
    return parseInteger<std::int64_t>(text);
}

bool boolValue(std::string_view text) {
    std::size_t i = skipSpaces(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

namespace {
template <typename Result>
Result viaUtf8(QStringView text, Result (*reader)(std::string_view)) {
    const QByteArray utf8 = text.toUtf8();
    return reader(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
} // namespace

double doubleValue(QStringView text) {
    return viaUtf8<double>(text, doubleValue);
}
float floatValue(QStringView text) {
    return viaUtf8<float>(text, floatValue);
}
int intValue(QStringView text) {
    return viaUtf8<int>(text, intValue);
}
std::int64_t integerValue(QStringView text) {
    return viaUtf8<std::int64_t>(text, integerValue);
}
bool boolValue(QStringView text) {
    return viaUtf8<bool>(text, boolValue);
}

std::string formatG(double value) {
    return toChars(value, std::chars_format::general, 6);
}
std::string formatShortest(double value) {
    return toChars(value, std::chars_format::general, -1);
}

std::string formatInteger(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatUnsigned(std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace platform
