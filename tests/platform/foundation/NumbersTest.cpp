/*
 * Checks the platform's number readers and writers against fixed tables, against the C library's
 * "%g" and against std::from_chars. expectParseTable and expectFormatTable hold the shared
 * expectations. They run once on their own, then again under the German locale fixture to show
 * that a user's decimal comma changes nothing. The from_chars check compares bit patterns over
 * hand-picked limits and over 100000 seeded random decimals, so a reader that rounds differently
 * in even one case fails.
 */
#include "platform/foundation/Numbers.h"

#include "GermanLocale.h"

#include <QString>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace platform;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// One text and what each reader answers for it. By the table, intValue clamps to the int range
// (99999999999 gives kIntMax) and integerValue clamps to the int64 range. Both integer readers
// stop at a point or an exponent ("2.5E+3" gives 2), while doubleValue overflows to infinity. Text
// that holds no number reads as 0.
struct ParseCase {
    const char* text;
    double asDouble;
    int asInt;
    std::int64_t asInteger;
};

// Traced: "1e400" reads as infinity for double but as 1 for the integer readers, which stop before
// the 'e'. "-99999999999999999999999" reads as -1e23, kIntMin and kI64Min.
const ParseCase kParseCases[] = {
    {"42", 42, 42, 42},
    {"  -3.25xyz", -3.25, -3, -3},
    {"\t\n+7.5", 7.5, 7, 7},
    {"12.7", 12.7, 12, 12},
    {"1e-05", 1e-05, 1, 1},
    {"2.5E+3", 2500, 2, 2},
    {"3e", 3, 3, 3},
    {"3e+x", 3, 3, 3},
    {".5", 0.5, 0, 0},
    {"5.", 5, 5, 5},
    {"-0", -0.0, 0, 0},
    {"1,5", 1, 1, 1}, // a comma ends the number, whatever the locale
    {"1.5.3", 1.5, 1, 1},
    {"", 0, 0, 0},
    {"   ", 0, 0, 0},
    {"abc", 0, 0, 0},
    {"-", 0, 0, 0},
    {"+.", 0, 0, 0},
    {"x12", 0, 0, 0},
    {"0x1A", 0, 0, 0},
    {"inf", 0, 0, 0},
    {"nan", 0, 0, 0},
    {"1e400", kInf, 1, 1},
    {"-1e400", -kInf, -1, -1},
    {"1e-400", 0, 1, 1},
    {"0.000e99999999999999999999", 0, 0, 0},
    {"99999999999", 99999999999.0, kIntMax, 99999999999},
    {"-99999999999", -99999999999.0, kIntMin, -99999999999},
    {"9223372036854775807", 9223372036854775807.0, kIntMax, kI64Max},
    {"9223372036854775808", 9223372036854775808.0, kIntMax, kI64Max},
    {"-9223372036854775808", -9223372036854775808.0, kIntMin, kI64Min},
    {"-99999999999999999999999", -1e23, kIntMin, kI64Min},
};

void expectParseTable() {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        // EXPECT_EQ finds -0.0 equal to 0.0, so the sign bit is compared on its own; that is how
        // "-0" is held to negative zero.
        const double d = doubleValue(c.text);
        EXPECT_EQ(d, c.asDouble);
        EXPECT_EQ(std::signbit(d), std::signbit(c.asDouble));
        EXPECT_EQ(intValue(c.text), c.asInt);
        EXPECT_EQ(integerValue(c.text), c.asInteger);
        // The QString forms read the same.
        EXPECT_EQ(doubleValue(QString::fromUtf8(c.text)), c.asDouble);
        EXPECT_EQ(intValue(QString::fromUtf8(c.text)), c.asInt);
    }
    // Single precision rounds the decimal text itself, and overflows on its own range.
    EXPECT_EQ(floatValue("0.1"), 0.1f);
    EXPECT_EQ(floatValue(" 16.8 pt"), 16.8f);
    EXPECT_EQ(floatValue("3.5e38"), std::numeric_limits<float>::infinity());
    // 3.5e38 lies above the largest float but well inside the double range.
    EXPECT_EQ(doubleValue("3.5e38"), 3.5e38);
}

struct FormatCase {
    double value;
    const char* g;
};

// "%g" keeps six significant digits and switches to an exponent below 1e-04 or from 1e6 on. So
// 123456789 becomes 1.23457e+08, and 16.8f, widened to double, still prints as 16.8.
const FormatCase kFormatCases[] = {
    {0, "0"},
    {-0.0, "-0"},
    {1.5, "1.5"},
    {10, "10"},
    {0.1, "0.1"},
    {-3.25, "-3.25"},
    {1e-05, "1e-05"},
    {0.0001, "0.0001"},
    {100000, "100000"},
    {1e6, "1e+06"},
    {123456789, "1.23457e+08"},
    {2.0 / 3.0, "0.666667"},
    {double(16.8f), "16.8"},
    {59.0 / 5.9, "10"},
    {kInf, "inf"},
    {-kInf, "-inf"},
};

void expectFormatTable() {
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(formatG(c.value), c.g) << c.g;
    }
    EXPECT_EQ(formatG(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(formatInteger(0), "0");
    EXPECT_EQ(formatInteger(-5), "-5");
    // Plain digits with no thousands separator, whatever the locale.
    EXPECT_EQ(formatInteger(1234567), "1234567"); // no grouping
    EXPECT_EQ(formatInteger(kI64Min), "-9223372036854775808");
    EXPECT_EQ(formatUnsigned(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

TEST(NumbersTest, ParsesLikeThePlatformStringConversions) {
    expectParseTable();
}

TEST(NumbersTest, FormatsLikePrintf) {
    expectFormatTable();
    // formatG is "%g" itself, checked against the C library (in the "C" locale) over a spread of values.
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    const double values[] = {1e-300,    3.14159265358979,
                             1234567.5, 0.000123456789,
                             999999.5,  9999995,
                             1e15,      -42.4242424242,
                             5e-324,    std::numeric_limits<double>::max(),
                             0.5,       2.5e-5};
    for (const double v : values) {
        char expected[64];
        // The C library's own "%g", in the "C" locale, is the reference each value must match
        // character for character.
        std::snprintf(expected, sizeof expected, "%g", v);
        EXPECT_EQ(formatG(v), expected);
    }
    std::setlocale(LC_NUMERIC, oldNumeric.c_str());
}

TEST(NumbersTest, BoolValueFollowsTheLeadingCharacter) {
    // By these cases the answer rests on the first significant character: y, Y, t, T or a nonzero
    // digit after blanks, a sign and leading zeros. "-3" is true, while "0.9" and "-0" are false.
    for (const char* yes : {"YES", "yes", "true", "T", "1", " 7", "+0001", "-3", "y!"}) {
        EXPECT_TRUE(boolValue(yes)) << yes;
    }
    for (const char* no : {"", "NO", "false", "0", "000", "-0", "0.9", "x1", " "}) {
        EXPECT_FALSE(boolValue(no)) << no;
    }
}

TEST(NumbersTest, ScanDoubleTellsHowMuchItRead) {
    double v = -1;
    // The count includes the leading blanks: two blanks plus "-2.5e1" make 8, and reading stops at
    // the comma.
    EXPECT_EQ(scanDouble("  -2.5e1, rest", v), 8u);
    EXPECT_EQ(v, -25);
    v = -1;
    EXPECT_EQ(scanDouble(", 3", v), 0u);
    EXPECT_EQ(v, -1); // untouched when there is no number
}

// What the reader must answer for a decimal in range: the sign applied to std::from_chars of the rest.
// Nothing for a value out of the type's range.
template <typename Float>
std::optional<Float> fromCharsValue(std::string_view text) {
    // std::from_chars takes neither leading blanks nor a '+', so both are stripped here and the
    // sign is applied after. Text made only of blanks answers 0, as the table expects.
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos) {
        return Float(0);
    }
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    Float value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // A value outside the type's range answers nothing, and the caller then skips that comparison.
    if (result.ec == std::errc::result_out_of_range) {
        return std::nullopt;
    }
    // Any other error fails the test, so every text passed in must hold digits after its sign.
    EXPECT_EQ(result.ec, std::errc()) << text;
    return negative ? -value : value;
}

void expectReadAsFromChars(const std::string& text) {
    if (const std::optional<double> expected = fromCharsValue<double>(text)) {
        const double read = doubleValue(text);
        // Comparing bit patterns rather than values also catches a wrong sign on zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(*expected))
            << text << " read " << read << ", expected " << *expected;
    }
    if (const std::optional<float> expected = fromCharsValue<float>(text)) {
        const float read = floatValue(text);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(*expected))
            << text << " read as float " << read << ", expected " << *expected;
    }
}

TEST(NumbersTest, ReadsDecimalsBitForBitAsFromChars) {
    // Read as double and as float: around every limit of the short ways (2^53 digits, 22 powers of ten, 19
    // digits), on both sides of them, at ties between two doubles and next to powers of two, with signs,
    // blanks, leading and trailing zeros and exponents.
    const char* const texts[] = {
        "0", "-0", "+0", "-0.000", "-0e5", "-.0", "0.1", "-3.25", "  \t12.5", "0.30000000000000004",
        "123456.789", "2.54237", "1.2345678901234567e-05", "9007199254740991", "9007199254740992",
        "9007199254740993", "9007199254740995", "-9007199254740997", "900719925474099.3", "90071992547409.93",
        "0.9007199254740993", "14.872129531860352", "6.2424698829650875", "-0.10000000000000001",
        "4503599627370495.7", "4503599627370496.5", "4503599627370497.5", "4503599627370499.5",
        "9007199254740993e-19", "9999999999999999999e-19", "9999999999999999999e-20", "1844674407370955161.5",
        "9999999999999999999", "99999999999999999999", "18446744073709551617", "0000000000000000001",
        "00000000000000000001.5", "1.0000000000000000000001", "0.0000000000000000000001",
        "0.00000000000000000000001", "4.5e-22", "4.5e-23", "1e22", "1e23", "9007199254740991e22",
        "9007199254740991e23", "9007199254740991e-22", "9007199254740991e-23", "1.7976931348623157e308",
        "2.2250738585072014e-308", "4.9e-324", "5.", ".5", "3.e2", "3e", "7E+1", "7e-1x",
        // The same limits in single precision (2^24 digits, 10 powers of ten).
        "16777216", "16777217", "-1677721.7", "1677721.5", "0.16777215", "2.54237", "16.8", "1e10", "1e11",
        "3e-10", "3e-11", "16777215e10", "3.4028235e38"};
    for (const char* text : texts) {
        expectReadAsFromChars(text);
    }

    // Random decimals: arbitrary digit strings, and digit strings next to 2^53 and 2^24, with a point
    // anywhere and an exponent or none.
    std::mt19937_64 random(20261212);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int n = 0; n < 100000; ++n) {
        std::string digits;
        // Kinds 0 and 1 make random strings of 1 to 24 digits. Kind 2 makes integers within 40 of
        // 2^53 and kind 3 within 40 of 2^24, where double and float rounding turn over.
        if (const int kind = pick(0, 3); kind < 2) {
            const int count = pick(1, 24);
            for (int k = 0; k < count; ++k) {
                digits += static_cast<char>('0' + pick(0, 9));
            }
        } else {
            const int bits = kind == 2 ? 53 : 24;
            digits = std::to_string((std::uint64_t{1} << bits) + static_cast<std::uint64_t>(pick(-40, 40)));
        }
        std::string text = pick(0, 2) == 0 ? "-" : "";
        // -1 means no point. Values 0 to the digit count place it anywhere, including ".5" or "5."
        // forms.
        const int point = pick(-1, static_cast<int>(digits.size()));
        text += point < 0 ? digits : digits.substr(0, point) + "." + digits.substr(point);
        if (pick(0, 1) == 0) {
            text += 'e';
            text += std::to_string(pick(-30, 30));
        }
        expectReadAsFromChars(text);
        // The first failure ends the loop, so a broken reader reports one text instead of
        // thousands.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST_F(GermanLocaleTest, NumbersIgnoreTheUsersDecimalComma) {
    // The fixture is in force: a locale-aware conversion would write a comma here.
    std::ostringstream stream;
    stream << 1.5;
    ASSERT_EQ(stream.str(), "1,5");
    ASSERT_EQ(QLocale().toString(1.5), "1,5");
    // The C library check runs only when the fixture reports that its C locale took the comma.
    if (m_cLocaleHasComma) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%g", 1.5);
        ASSERT_STREQ(buffer, "1,5");
    }

    expectParseTable();
    expectFormatTable();
}

} // namespace
