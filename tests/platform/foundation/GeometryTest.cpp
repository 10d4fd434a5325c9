/*
 * Tests the text form of points, sizes and rectangles, plus rectangle union. Writing gives the
 * brace form with the shortest std::to_chars text for each number. Reading takes numbers in order
 * wherever they stand and leaves missing fields at zero. Round trips are checked bit for bit, over
 * fixed extremes and 50000 random frames. The reader's skipping is compared against a reference
 * that tries a number at every position, and one test repeats the checks under a locale fixture.
 */
#include "platform/foundation/Geometry.h"

#include "platform/foundation/Numbers.h"

#include "GermanLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// An empty rectangle on either side yields the other unchanged. (0,0,1,1) with (2,3,1,1) spans x
// from 0 to 3 and y from 0 to 4, hence (0,0,3,4).
TEST(RectTest, UnionIgnoresEmptyRectangles) {
    EXPECT_EQ(Rect(1, 2, 3, 4).unionWith(Rect()), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(2, 3, 1, 1)), Rect(0, 0, 3, 4));
}

// Compares bit patterns, so -0.0 and 0.0 count as different, which == would not notice.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Each value is used as x, negated as width and reused as height, beside two y values. Signed
// zero, the subnormal 5e-324, the largest double and a float-rounded 16.8 thus pass through every
// field.
void expectRoundTrips() {
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             1e-7,
                             -3.25,
                             1e20,
                             123456.789,
                             2.0 / 3.0,
                             130.0,
                             double(16.8f),
                             5e-324,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::min()};
    for (const double a : values) {
        for (const double b : {0.1, -1e300}) {
            const Rect r(a, b, -a, a);
            const std::string text = platform::stringFromRect(r);
            SCOPED_TRACE(text);
            const Rect back = platform::rectFromString(text);
            EXPECT_TRUE(sameBits(back.origin.x, r.origin.x) && sameBits(back.origin.y, r.origin.y) &&
                        sameBits(back.size.width, r.size.width) && sameBits(back.size.height, r.size.height));
            // Point and size round trips use ==, so only the rectangle check above catches a lost
            // sign of zero.
            EXPECT_EQ(platform::pointFromString(platform::stringFromPoint(r.origin)), r.origin);
            EXPECT_EQ(platform::sizeFromString(platform::stringFromSize(r.size)), r.size);
        }
    }
}

TEST(RectTextTest, WritesTheBraceFormWithShortestNumbers) {
    EXPECT_EQ(platform::stringFromRect(Rect(1, 2.5, 100, 0.1)), "{{1, 2.5}, {100, 0.1}}");
    // Exponents come out as std::to_chars writes them: 1e-7 becomes "1e-07" and 1e20 "1e+20".
    EXPECT_EQ(platform::stringFromRect(Rect(-3.25, 1e-7, 1e20, 0)), "{{-3.25, 1e-07}, {1e+20, 0}}");
    EXPECT_EQ(platform::stringFromPoint(Point{0.5, -2}), "{0.5, -2}");
    EXPECT_EQ(platform::stringFromSize(Size{12, 0.25}), "{12, 0.25}");
}

TEST(RectTextTest, ReadsBackExactly) {
    expectRoundTrips();
}

TEST(RectTextTest, ReadsLeniently) {
    struct Case {
        const char* text;
        Rect expected;
    };
    // "--5" reads as -5, and in "{{1, x}, {3, 4}}" the x is skipped, so 3 and 4 become width and
    // height of 1, 3, 4, 0. Missing numbers stay zero, and "nan" and "inf" give no number.
    const Case cases[] = {
        {"{{1, 2}, {3, 4}}", Rect(1, 2, 3, 4)},
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"  {{ -1.5 , 2e1 } , { .5 , 4. }} trailing 9", Rect(-1.5, 20, 0.5, 4)},
        {"{{1, 2}, {3}}", Rect(1, 2, 3, 0)},
        {"{{7, 8}}", Rect(7, 8, 0, 0)},
        {"1 2 3 4", Rect(1, 2, 3, 4)},
        {"{{1, x}, {3, 4}}", Rect(1, 3, 4, 0)}, // numbers are taken in order, wherever they stand
        {"{{--5, 6}, {7, 8}}", Rect(-5, 6, 7, 8)},
        {"garbage", Rect()},
        {"", Rect()},
        {"{{}, {}}", Rect()},
        {"{{nan, inf}, {-, e}}", Rect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::rectFromString(c.text), c.expected) << c.text;
    }
    // A single number fills only x, and text without a number gives a zero size.
    EXPECT_EQ(platform::pointFromString("{3}"), (Point{3, 0}));
    EXPECT_EQ(platform::sizeFromString("no size"), (Size{0, 0}));
}

bool sameRect(const Rect& a, const Rect& b) {
    return sameBits(a.origin.x, b.origin.x) && sameBits(a.origin.y, b.origin.y) &&
           sameBits(a.size.width, b.size.width) && sameBits(a.size.height, b.size.height);
}

// std::to_chars without a format or precision writes the shortest text that reads back to the same
// double; 64 characters is ample.
std::string shortest(double value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The text of a frame is the shortest text std::to_chars gives for each number, and reads back bit for bit.
void expectWrittenShortestAndReadBack(const Rect& r) {
    const std::string text = platform::stringFromRect(r);
    ASSERT_EQ(text, "{{" + shortest(r.origin.x) + ", " + shortest(r.origin.y) + "}, {" +
                        shortest(r.size.width) + ", " + shortest(r.size.height) + "}}");
    ASSERT_TRUE(sameRect(platform::rectFromString(text), r)) << text;
}

TEST(RectTextTest, RandomFramesWriteShortestTextAndReadBackBitForBit) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> small(-100000, 100000);
    // Picks one of five families of values by random() % 5. Case 0 draws raw bit patterns again
    // until one is finite, so NaN and infinities never reach the writer.
    const auto value = [&]() -> double {
        switch (random() % 5) {
        case 0: // any finite double
            for (;;) {
                const double v = std::bit_cast<double>(random());
                if (std::isfinite(v)) {
                    return v;
                }
            }
        case 1: // whole points, some ending in zeros
            return static_cast<double>(small(random)) * std::pow(10.0, static_cast<double>(random() % 8));
        case 2: // a few decimals and binary fractions, as layout produces them
            return static_cast<double>(small(random)) /
                   (random() % 4 == 0 ? 64.0 : std::pow(10.0, static_cast<double>(random() % 7)));
        case 3: // results of arithmetic, with all their digits
            return static_cast<double>(small(random)) * 0.1 / 3.0;
        default: // very large and very small magnitudes
            return std::ldexp(static_cast<double>(small(random)), static_cast<int>(random() % 200) - 100);
        }
    };
    // An ASSERT inside the helper only returns from the helper, so the loop checks for a fatal
    // failure to stop at the first bad frame.
    for (int n = 0; n < 50000 && !::testing::Test::HasFatalFailure(); ++n) {
        expectWrittenShortestAndReadBack(Rect(value(), value(), value(), value()));
    }
}

// Reading as the plain rule says: at every position in turn, try to read a number there.
Rect readTryingEveryPosition(std::string_view text) {
    // Fields start at zero, and scanDouble returns how many characters it used, 0 meaning no
    // number starts there. The reader then advances by those characters or by one. For
    // "{{1,2},{3,4},{5,6}}" it fills 1, 2, 3, 4 and never reads 5 and 6.
    double v[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (double& value : v) {
        while (pos < text.size()) {
            const std::size_t used = platform::scanDouble(text.substr(pos), value);
            pos += used > 0 ? used : 1;
            if (used > 0) {
                break;
            }
        }
    }
    return Rect(v[0], v[1], v[2], v[3]);
}

TEST(RectTextTest, SkipsBetweenNumbersExactlyAsTryingEveryPosition) {
    const char* const texts[] = {"{{+5, -.5}, {+.5, .}}",
                                 "{ - 1, + 2, -+3, +-4 }",
                                 "{{\t-1e3,\n2E-1}, {3e, 4e+}}",
                                 "{{..5, 1..2}, {-., 7}}",
                                 "x-1y+2z.3",
                                 "{{1,2},{3,4},{5,6}}",
                                 "-",
                                 "."};
    for (const char* text : texts) {
        // The reader under test must agree with this reference on every handcrafted case,
        // including lone signs, dots and unfinished exponents.
        EXPECT_TRUE(sameRect(platform::rectFromString(text), readTryingEveryPosition(text))) << text;
    }
    // Random text of the characters that matter, and some that do not.
    std::mt19937_64 random(7);
    const std::string_view alphabet = "{}, \t-+.eE0123456789x";
    for (int n = 0; n < 50000; ++n) {
        // Random text of 0 to 23 characters. The same reference also fixes what pointFromString
        // and sizeFromString return: its first two numbers.
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        ASSERT_TRUE(sameRect(platform::rectFromString(text), readTryingEveryPosition(text))) << text;
        const Rect asPair = readTryingEveryPosition(text);
        ASSERT_EQ(platform::pointFromString(text), asPair.origin) << text;
        ASSERT_EQ(platform::sizeFromString(text), (Size{asPair.origin.x, asPair.origin.y})) << text;
    }
}

// Under the fixture's locale, writing still uses '.' and reading still takes '.', and the full
// round-trip set is repeated.
TEST_F(GermanLocaleTest, RectTextIgnoresTheUsersDecimalComma) {
    EXPECT_EQ(platform::stringFromRect(Rect(1.5, 0.1, 2, 3)), "{{1.5, 0.1}, {2, 3}}");
    EXPECT_EQ(platform::rectFromString("{{1.5, 0.1}, {2, 3}}"), Rect(1.5, 0.1, 2, 3));
    expectRoundTrips();
}

} // namespace
