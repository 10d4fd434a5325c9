#include "platform/foundation/Gzip.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

using platform::gzipInflate;
using platform::mayBeginGzipOrZlibStream;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes gzipped(const Bytes& bytes) {
    return platform::gzipDeflate(bytes).value_or(Bytes{});
}

// A zlib stream, and the raw deflate stream inside it (without its two-byte header and its check value).
Bytes zlibbed(const Bytes& bytes) {
    uLongf size = compressBound(bytes.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

Bytes rawDeflate(const Bytes& bytes) {
    const Bytes zlib = zlibbed(bytes);
    return Bytes(zlib.begin() + 2, zlib.end() - 4);
}

} // namespace

TEST(GzipDeflateTest, MakesOneGzipStreamThatReadsBack) {
    EXPECT_EQ(platform::gzipDeflate(Bytes{}), Bytes{});
    Bytes large(100000);
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<std::uint8_t>((i * 7919) >> 3); // little to compress: output grows in steps
    }
    for (const Bytes& input : {bytesOf("<tovrin/>"), large}) {
        const Bytes gzip = gzipped(input);
        ASSERT_GE(gzip.size(), 2u);
        EXPECT_EQ(gzip[0], 0x1F);
        EXPECT_EQ(gzip[1], 0x8B);
        EXPECT_EQ(gzipInflate(gzip, input.size()), input);
    }
}

TEST(GzipInflateTest, ReadsGzipAndZlibStreamsAndRefusesTheRest) {
    const Bytes text = bytesOf("<tovrin><pages/></tovrin>\n");
    const Bytes gzip = gzipped(text);
    Bytes twoMembers = gzip;
    const Bytes second = gzipped(bytesOf("other"));
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    Bytes badCheck = gzip;
    badCheck[badCheck.size() - 5] ^= 0xFF; // the CRC

    struct Case {
        const char* name;
        Bytes input;
        std::optional<Bytes> output;
    };
    const Case cases[] = {
        {"empty", {}, Bytes{}},
        {"gzip", gzip, text},
        {"zlib", zlibbed(text), text},
        {"two gzip members: the first only", twoMembers, text},
        {"raw deflate", rawDeflate(text), std::nullopt},
        {"wrong check value", badCheck, std::nullopt},
        {"not compressed", text, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::InflateReport report;
        EXPECT_EQ(gzipInflate(c.input, 1 << 20, &report), c.output);
        // Refused for what it holds, not for where it ends.
        EXPECT_FALSE(report.endsEarly);
    }
    // Cut short anywhere, the stream fails, and the report tells it ended early.
    for (const Bytes& whole : {gzip, zlibbed(text)}) {
        for (std::size_t length = 1; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            platform::InflateReport report;
            EXPECT_FALSE(gzipInflate(Bytes(whole.begin(), whole.begin() + length), 1 << 20, &report));
            EXPECT_TRUE(report.endsEarly);
        }
    }
}

TEST(GzipInflateTest, TheHeadOfEveryStreamItReadsMayBeginOne) {
    const Bytes text = bytesOf("<tovrin><pages/></tovrin>\n");
    for (const Bytes& stream : {gzipped(text), zlibbed(text), gzipped(Bytes(70000, 'x'))}) {
        ASSERT_TRUE(gzipInflate(stream, 1 << 20));
        for (std::size_t length = 0; length <= std::min<std::size_t>(stream.size(), 16); ++length) {
            EXPECT_TRUE(mayBeginGzipOrZlibStream(std::span(stream).first(length))) << length;
        }
    }
    // What no stream begins with: text, a gzip header of a method other than deflate, a zlib header that
    // fails its check or asks for a preset dictionary.
    for (const Bytes& head : {text, Bytes{0x1F, 0x8B, 0x07}, Bytes{0x78, 0x9D}, Bytes{0x78, 0xBB}}) {
        EXPECT_FALSE(mayBeginGzipOrZlibStream(head));
        EXPECT_FALSE(gzipInflate(head, 1 << 20));
    }
}

TEST(GzipInflateTest, OutputIsCappedHoweverSmallTheInput) {
    Bytes thousand;
    for (int i = 0; i < 100; ++i) {
        const Bytes digits = bytesOf("0123456789");
        thousand.insert(thousand.end(), digits.begin(), digits.end());
    }
    const Bytes exact = gzipped(thousand);
    EXPECT_EQ(gzipInflate(exact, 1000)->size(), 1000u);
    EXPECT_FALSE(gzipInflate(exact, 999));
    EXPECT_EQ(gzipInflate(exact, 0), std::nullopt);

    // A bomb: 64 MiB of zeros in a few hundred kilobytes stops at the cap.
    const Bytes bomb = gzipped(Bytes(64 << 20, 0));
    EXPECT_LT(bomb.size(), 1u << 20);
    EXPECT_FALSE(gzipInflate(bomb, 16 << 20));
}

// The size a gzip trailer tells (modulo 2^32) only decides where the output starts: whatever it says, the
// stream reads as it is, within the cap, and a trailer that does not match the data fails the read.
TEST(GzipInflateTest, TheSizeInTheTrailerIsOnlyAHint) {
    Bytes text;
    for (int i = 0; i < 300; ++i) {
        const std::string line = "<bar n='" + std::to_string(i) + "'/>\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    const Bytes gzip = gzipped(text);
    const auto withTrailerSize = [](Bytes bytes, std::uint32_t size) {
        for (int k = 0; k < 4; ++k) {
            bytes[bytes.size() - 4 + k] = static_cast<std::uint8_t>(size >> (8 * k));
        }
        return bytes;
    };
    const auto followedBy = [](Bytes bytes, const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    const Bytes small = gzipped(bytesOf("<b/>"));
    const Bytes zeros(100000, 0);
    const std::uint32_t textSize = static_cast<std::uint32_t>(text.size());

    struct Case {
        const char* name;
        Bytes input;
        std::size_t cap;
        std::optional<Bytes> output;
    };
    const Case cases[] = {
        {"the size it tells", gzip, 1 << 20, text},
        {"a size the cap only just holds", gzip, text.size(), text},
        {"a cap one byte short", gzip, text.size() - 1, std::nullopt},
        {"a second member telling less: the first only", followedBy(gzip, small), 1 << 20, text},
        {"a second member telling more: the first only", followedBy(small, gzip), 1 << 20, bytesOf("<b/>")},
        {"junk after the stream telling 4 GiB", followedBy(gzip, {0xFF, 0xFF, 0xFF, 0xFF}), 1 << 20, text},
        {"a trailer telling less than there is", withTrailerSize(gzip, 1), 1 << 20, std::nullopt},
        {"a trailer telling more than there is", withTrailerSize(gzip, textSize * 4), 1 << 20, std::nullopt},
        {"a trailer telling more than the cap", withTrailerSize(gzip, 1 << 30), 1 << 20, std::nullopt},
        {"much output from a trailer telling little", withTrailerSize(gzipped(zeros), 8), 1 << 20,
         std::nullopt},
        {"much output within the cap", gzipped(zeros), zeros.size(), zeros},
        {"much output past the cap", gzipped(zeros), zeros.size() - 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gzipInflate(c.input, c.cap), c.output);
    }
}
