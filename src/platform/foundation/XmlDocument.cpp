#include "platform/foundation/XmlDocument.h"

#include "platform/foundation/Files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <condition_variable>
#include <exception>
#include <initializer_list>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <mutex>
#include <tuple>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Nothing read through this parser may reach outside the bytes it was given.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// Messages libxml2 raises outside a parser's own handlers (encoding and I/O errors) would otherwise go
// to stderr; a malformed document is reported by what the parse makes of it.
void ignoreGenericError(void*, const char*, ...) {}

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xmlThrDefSetGenericErrorFunc(nullptr, ignoreGenericError);
    });
    // The handler is kept per thread; the default above covers threads started later.
    thread_local const bool silenced = [] {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        return true;
    }();
    (void)silenced;
}

// The bytes seen as a sequence of code units of the width and byte order the parser will decode them
// in, so that markup characters (all ASCII) can be counted before the parser builds anything.
class CodeUnits {
public:
    CodeUnits(std::span<const std::uint8_t> bytes, std::size_t width, bool bigEndian, std::size_t skip)
        : bytes_(bytes), width_(width), bigEndian_(bigEndian), skip_(skip) {}

    std::size_t size() const { return (bytes_.size() - skip_) / width_; }
    std::uint32_t operator[](std::size_t i) const {
        const std::uint8_t* unit = bytes_.data() + skip_ + i * width_;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < width_; ++k) {
            const std::size_t at = bigEndian_ ? k : width_ - 1 - k;
            value = (value << 8) | unit[at];
        }
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t width_;
    bool bigEndian_;
    std::size_t skip_;
};

std::string lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Encodings in which '<', '=' and '&' are the ASCII code units and no other character contains them. A
// declaration naming UTF-16 in a document of single bytes makes libxml2 complain but not switch.
bool isMarkupTransparent(const std::string& name, std::size_t width) {
    const std::string n = lowercase(name);
    if (width > 1) {
        return n == "utf-16" || n == "utf16" || (width == 2 && (n == "utf-16le" || n == "utf-16be")) ||
               (width == 4 && (n == "ucs-4" || n == "ucs4" || n == "iso-10646-ucs-4"));
    }
    if (n == "utf-8" || n == "utf8" || n == "utf-16" || n == "utf16" || n == "us-ascii" || n == "ascii" ||
        n == "latin1" || n == "iso-latin-1") {
        return true;
    }
    const auto numbered = [&](std::string_view prefix, int first, int last) {
        if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) {
            return false;
        }
        int number = 0;
        for (std::size_t i = prefix.size(); i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9' || number > 10000) {
                return false;
            }
            number = number * 10 + (n[i] - '0');
        }
        return number >= first && number <= last;
    };
    return numbered("iso-8859-", 1, 16) || numbered("iso8859-", 1, 16) || numbered("windows-", 1250, 1258) ||
           numbered("cp", 1250, 1258);
}

// Whether every encoding the declaration at the start names keeps markup countable. The declaration, up
// to its first '>' (where libxml2 stops reading it, however long it is), is read as ASCII; each "encoding"
// followed by '=' must be followed by a quoted name that does.
bool declaredEncodingIsTransparent(const CodeUnits& units, std::size_t width) {
    constexpr std::string_view opening = "<?xml";
    std::string declaration;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        if (u == '>' || (i < opening.size() && u != static_cast<std::uint32_t>(opening[i]))) {
            break;
        }
        declaration += u < 0x80 ? static_cast<char>(u) : '?';
    }
    if (declaration.size() < opening.size()) {
        return true;
    }
    constexpr std::string_view keyword = "encoding";
    for (std::size_t at = declaration.find(keyword); at != std::string::npos;
         at = declaration.find(keyword, at + 1)) {
        std::size_t i = at + keyword.size();
        const auto skipBlanks = [&] {
            while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' ||
                                              declaration[i] == '\r' || declaration[i] == '\n')) {
                ++i;
            }
        };
        skipBlanks();
        if (i >= declaration.size() || declaration[i] != '=') {
            continue;
        }
        ++i;
        skipBlanks();
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
            return false;
        }
        const char quote = declaration[i];
        const std::size_t close = declaration.find(quote, i + 1);
        if (close == std::string::npos ||
            !isMarkupTransparent(declaration.substr(i + 1, close - i - 1), width)) {
            return false;
        }
    }
    return true;
}

// Checks the caps on what the parser would build, by counting the code units that can start a node:
// '<' (an element, comment or processing instruction, but not "</"), '=' in a tag (an attribute) and
// '&' (a reference). A tag runs from '<' to the first '>' outside quotes, or to the next '<' (the parser
// ends a tag there); every '=' in it outside quotes is counted as an attribute of that tag, which is at
// least what the parser makes of it, as the parser stops taking attributes at the first construct that is
// not a well-formed one. A '=' in text makes no node: counting it would refuse files we write ourselves,
// whose texts may hold any number of them. The encoding is found as libxml2 finds it: from a byte order mark
// or the first four bytes, then from the declaration.
enum class Limits { Within, TooManyNodes, TooManyAttributes, Unreadable };

template <typename Units>
Limits countNodes(const Units& units) {
    std::size_t nodes = 0;
    std::size_t attributesInTag = 0;
    bool inTag = false;
    std::uint32_t quote = 0; // the quote of a value being read in a tag, or 0
    const std::size_t size = units.size();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t unit = units[i];
        if (unit == '<') {
            attributesInTag = 0;
            inTag = true;
            quote = 0;
            if (i + 1 < size && units[i + 1] == '/') {
                continue; // an end tag makes no node
            }
            ++nodes;
        } else if (unit == '&') {
            ++nodes;
        } else if (!inTag) {
            continue;
        } else if (quote != 0) {
            if (unit == quote) {
                quote = 0;
            }
            continue;
        } else if (unit == '"' || unit == '\'') {
            quote = unit;
            continue;
        } else if (unit == '>') {
            inTag = false;
            continue;
        } else if (unit == '=') {
            ++attributesInTag;
            ++nodes;
        } else {
            continue;
        }
        if (nodes > XmlDocument::maxNodes) {
            return Limits::TooManyNodes;
        }
        if (attributesInTag > XmlDocument::maxAttributesPerElement) {
            return Limits::TooManyAttributes;
        }
    }
    return Limits::Within;
}

// The same count over single bytes, as countNodes makes it. Only the bytes that can change it are looked
// at: on x86-64 they are found sixteen at a time, so that the count over a whole song costs a small
// fraction of the parse.
Limits countNodesInBytes(std::span<const std::uint8_t> bytes) {
    enum Where { Text, Tag, Quoted };
    std::size_t nodes = 0;
    std::size_t attributesInTag = 0;
    Where where = Text;
    std::uint8_t quote = 0; // the quote of the value being read in a tag
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    // Takes the byte at `at`, one of '<', '&', '"', '\'', '>' and '=' (the others change nothing), in
    // document order; false once a cap is passed.
    const auto take = [&](std::size_t at) {
        const std::uint8_t unit = data[at];
        if (unit == '<') {
            attributesInTag = 0;
            where = Tag;
            if (at + 1 < size && data[at + 1] == '/') {
                return true; // an end tag makes no node
            }
            ++nodes;
        } else if (unit == '&') {
            ++nodes;
        } else if (where == Text) {
            return true;
        } else if (where == Quoted) {
            if (unit == quote) {
                where = Tag;
            }
            return true;
        } else if (unit == '"' || unit == '\'') {
            quote = unit;
            where = Quoted;
            return true;
        } else if (unit == '>') {
            where = Text;
            return true;
        } else { // '=' in a tag
            ++attributesInTag;
            ++nodes;
        }
        return nodes <= XmlDocument::maxNodes && attributesInTag <= XmlDocument::maxAttributesPerElement;
    };
    const auto limits = [&] {
        return nodes > XmlDocument::maxNodes ? Limits::TooManyNodes : Limits::TooManyAttributes;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t blockSize = 16;
    const auto equal = [](__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    for (; i + blockSize <= size; i += blockSize) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_or_si128(equal(block, '<'), equal(block, '&')),
                                                       _mm_or_si128(equal(block, '"'), equal(block, '\''))),
                                          _mm_or_si128(equal(block, '>'), equal(block, '=')));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
            if (!take(i + static_cast<std::size_t>(std::countr_zero(mask)))) {
                return limits();
            }
        }
    }
#endif
    for (; i < size; ++i) {
        const std::uint8_t unit = data[i];
        if ((unit == '<' || unit == '&' || unit == '"' || unit == '\'' || unit == '>' || unit == '=') &&
            !take(i)) {
            return limits();
        }
    }
    return Limits::Within;
}

// Whether single bytes are surely within the caps, by a cheaper count that countNodesInBytes never exceeds:
// every '<', '&' and '=' as a node wherever it stands, and as the attributes of a tag every '=' since the
// last '<' (where a tag's count starts again). Only the '=' before the first and after the last '<' of a
// block of sixteen bytes count towards a tag: between two '<' of one block there is no room for more than
// the cap. A document past these bounds (a cap is reached, or texts and values hold many '=') is counted
// exactly.
bool surelyWithinLimits(std::span<const std::uint8_t> bytes) {
#if defined(__SSE2__)
    static_assert(XmlDocument::maxAttributesPerElement >= 16);
    constexpr std::size_t blockSize = 16;
    // The bits set in a byte (x86-64 does not always have an instruction for it).
    static constexpr auto bitsIn = [] {
        std::array<std::uint8_t, 256> table{};
        for (unsigned i = 1; i < table.size(); ++i) {
            table[i] = static_cast<std::uint8_t>(table[i / 2] + (i & 1));
        }
        return table;
    }();
    const auto count = [](unsigned mask16) {
        return static_cast<std::size_t>(bitsIn[mask16 & 0xFF] + bitsIn[mask16 >> 8]);
    };
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t bound = 0;     // '<', '&' and '=' counted so far
    std::size_t sinceOpen = 0; // '=' since the last '<'
    // Takes the '<' and '=' of a block as bit masks, the first byte lowest; false once past the tag's cap.
    const auto take = [&](unsigned opens, unsigned equals) {
        if (opens == 0) {
            sinceOpen += count(equals);
        } else {
            const int first = std::countr_zero(opens);
            sinceOpen += count(equals & ((1u << first) - 1));
            if (sinceOpen > XmlDocument::maxAttributesPerElement) {
                return false;
            }
            const int last = 31 - std::countl_zero(opens);
            sinceOpen = count(equals >> last);
        }
        return sinceOpen <= XmlDocument::maxAttributesPerElement;
    };
    // Markup bytes are counted in byte lanes, which are added up before any can overflow.
    __m128i lanes = _mm_setzero_si128();
    std::size_t inLanes = 0;
    const auto addUpLanes = [&] {
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        bound += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
        lanes = _mm_setzero_si128();
        inLanes = 0;
    };
    const auto equal = [](__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    std::size_t i = 0;
    for (; i + blockSize <= size; i += blockSize) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i opens = equal(block, '<');
        const __m128i equals = equal(block, '=');
        lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_or_si128(opens, equals), equal(block, '&')));
        const auto openBits = static_cast<unsigned>(_mm_movemask_epi8(opens));
        const auto equalBits = static_cast<unsigned>(_mm_movemask_epi8(equals));
        if ((openBits | equalBits) != 0 && !take(openBits, equalBits)) {
            return false;
        }
        if (++inLanes == 255) {
            addUpLanes();
            if (bound > XmlDocument::maxNodes) {
                return false;
            }
        }
    }
    addUpLanes();
    unsigned opens = 0;
    unsigned equals = 0;
    for (unsigned bit = 1; i < size; ++i, bit <<= 1) {
        opens |= data[i] == '<' ? bit : 0;
        equals |= data[i] == '=' ? bit : 0;
        bound += data[i] == '<' || data[i] == '&' || data[i] == '=' ? 1 : 0;
    }
    return take(opens, equals) && bound <= XmlDocument::maxNodes;
#else
    (void)bytes;
    return false;
#endif
}

Limits parseLimitsOf(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::initializer_list<std::uint8_t> prefix) {
        return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    };
    std::size_t width = 1;
    bool bigEndian = false;
    std::size_t skip = 0;
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}) || startsWith({0x00, 0x00, 0x00, 0x3C})) {
        width = 4;
        bigEndian = true;
    } else if (startsWith({0xFF, 0xFE, 0x00, 0x00}) || startsWith({0x3C, 0x00, 0x00, 0x00})) {
        width = 4;
    } else if (startsWith({0x00, 0x00, 0xFF, 0xFE}) || startsWith({0xFE, 0xFF, 0x00, 0x00}) ||
               startsWith({0x4C, 0x6F, 0xA7, 0x94})) {
        return Limits::Unreadable; // unusual byte orders of UCS-4, and EBCDIC
    } else if (startsWith({0xFE, 0xFF}) || startsWith({0x00, 0x3C, 0x00, 0x3F})) {
        width = 2;
        bigEndian = true;
    } else if (startsWith({0xFF, 0xFE}) || startsWith({0x3C, 0x00, 0x3F, 0x00})) {
        width = 2;
    } else if (startsWith({0xEF, 0xBB, 0xBF})) {
        skip = 3;
    }
    if (width > 1 && (startsWith({0xFE, 0xFF}) || startsWith({0xFF, 0xFE}))) {
        skip = width;
    }
    const CodeUnits units(bytes, width, bigEndian, skip);
    if (!declaredEncodingIsTransparent(units, width)) {
        return Limits::Unreadable;
    }
    if (width == 1) {
        const std::span<const std::uint8_t> text = bytes.subspan(skip);
        return surelyWithinLimits(text) ? Limits::Within : countNodesInBytes(text);
    }
    return countNodes(units);
}

// Whether the parser read its input to the end. libxml2 takes a NUL for the end of its input and stops at
// anything after the root element, answering the document up to there as if it were all.
bool consumedWholeInput(xmlParserCtxtPtr ctxt) {
    const xmlParserInputPtr input = ctxt->input;
    if (input == nullptr || input->cur == nullptr || input->cur != input->end) {
        return false;
    }
    // Bytes of another encoding are decoded as the parse goes; any left undecoded were never read.
    return input->buf == nullptr || input->buf->raw == nullptr || xmlBufUse(input->buf->raw) == 0;
}

// Handlers installed on each parser: entity declarations are not recorded (so no declared entity can
// be expanded, which disarms entity-expansion bombs), external subsets and entities are never
// resolved, and errors are swallowed (recover mode reports malformed input by what it makes of it).
void ignoreEntityDeclaration(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}
void ignoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
xmlParserInputPtr refuseResolveEntity(void*, const xmlChar*, const xmlChar*) {
    return nullptr;
}
// Errors are swallowed, except three that are noted. That the input ended inside an element: the parser
// then closes what is open, and a caller may not want a document cut short taken for the whole. That the
// input held a character XML forbids: the parser leaves it out, and a caller may not want its text taken
// for what was written. That an element holds an attribute twice: recover mode keeps the first and drops
// the other, so a file could mean one value to us and another to a reader that keeps the last; such a
// document is not well-formed and is refused. The parse under way on this thread notes them here (the
// parser may reset its context's own fields).
thread_local XmlDocument::ParseReport* reportOfParse = nullptr;
thread_local bool* attributeRepeatedInParse = nullptr;

// The repeated attribute's name as the document writes it: the parser gives a prefixed name as prefix and
// local name, and an attribute named twice through two prefixes by its local name and namespace.
std::string repeatedAttributeName(const xmlError& error) {
    std::string name = error.str1 != nullptr ? error.str1 : "";
    if (error.code == XML_ERR_ATTRIBUTE_REDEFINED && error.str2 != nullptr) {
        name += ":";
        name += error.str2;
    }
    return name;
}

void noteStructuredError(void*, xmlErrorPtr error) {
    if (error == nullptr) {
        return;
    }
    if (error->code == XML_ERR_TAG_NOT_FINISHED && reportOfParse != nullptr) {
        reportOfParse->closedAtEnd = true;
    }
    // The same code tells of bytes that are no text of the declared encoding (the parser then reads the
    // rest as Latin-1, and names the bytes): that is a repair of the encoding, not a character left out.
    if (error->code == XML_ERR_INVALID_CHAR && error->str1 == nullptr && reportOfParse != nullptr) {
        reportOfParse->invalidCharacters = true;
    }
    if ((error->code == XML_ERR_ATTRIBUTE_REDEFINED || error->code == XML_NS_ERR_ATTRIBUTE_REDEFINED) &&
        attributeRepeatedInParse != nullptr) {
        // The first one found is the one said.
        if (!*attributeRepeatedInParse && reportOfParse != nullptr) {
            reportOfParse->repeatedAttribute = repeatedAttributeName(*error);
            reportOfParse->repeatedAttributeLine = error->line;
        }
        *attributeRepeatedInParse = true;
    }
}

class ParseErrorNotes {
public:
    ParseErrorNotes(XmlDocument::ParseReport* report, bool* attributeRepeated) {
        reportOfParse = report;
        attributeRepeatedInParse = attributeRepeated;
    }
    ~ParseErrorNotes() {
        reportOfParse = nullptr;
        attributeRepeatedInParse = nullptr;
    }
    ParseErrorNotes(const ParseErrorNotes&) = delete;
    ParseErrorNotes& operator=(const ParseErrorNotes&) = delete;
};

class ParserContext {
public:
    ParserContext() : ctxt_(xmlNewParserCtxt()) {}
    ~ParserContext() {
        if (ctxt_ != nullptr) {
            xmlFreeParserCtxt(ctxt_);
        }
    }
    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;
    xmlParserCtxtPtr get() const { return ctxt_; }

private:
    xmlParserCtxtPtr ctxt_;
};

// Appends a code point's UTF-8 bytes.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the UTF-8 sequence at text[i]; answers its length, or 0 when it is malformed.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isValidUtf8(std::string_view text) {
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decodeUtf8(text, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Texts as libxml2 hands them over are UTF-8; should a document with broken encoding leave raw bytes
// in one, they become U+FFFD, so that every text in the tree is valid UTF-8. A valid text (nearly every
// one) is left as it is, without a copy, as texts can be tens of megabytes.
void makeValidUtf8(std::string& text) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = decodeUtf8(text, i, c);
        if (length == 0) {
            break;
        }
        i += length;
    }
    if (i >= text.size()) {
        return;
    }
    const std::string_view view(text);
    std::string result;
    result.reserve(view.size() + 16);
    std::size_t run = 0;
    while (i < view.size()) {
        if (static_cast<unsigned char>(view[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = decodeUtf8(view, i, c);
        if (length == 0) {
            result.append(view.substr(run, i - run));
            appendUtf8(result, 0xFFFD);
            run = ++i;
        } else {
            i += length;
        }
    }
    result.append(view.substr(run));
    text = std::move(result);
}

const char* chars(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

// The name as written, prefix included. A name holding raw bytes that are no UTF-8 (libxml2 keeps
// them when a document's encoding is broken) gives no name: such a document is refused, as a name
// cannot be repaired without changing which elements and attributes it matches.
std::optional<std::string> qualifiedName(const xmlChar* prefix, const xmlChar* name) {
    std::string result;
    if (prefix != nullptr) {
        result = chars(prefix);
        result += ':';
    }
    if (name != nullptr) {
        result += chars(name);
    }
    if (!isValidUtf8(result)) {
        return std::nullopt;
    }
    return result;
}

bool isBlank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            return false;
        }
    }
    return true;
}

// Without entity substitution libxml2 keeps each ampersand of an attribute value that held a reference
// (written "&amp;" or as a character reference) as the text "&#38;"; every other reference is already
// decoded, and one to an entity of the document is left out, never expanded (no declaration is ever
// recorded). This decodes the ampersands, once: "&amp;#38;" stays the text "&#38;".
std::string attributeValue(std::string_view raw) {
    constexpr std::string_view escapedAmpersand = "&#38;";
    std::string value;
    value.reserve(raw.size());
    std::size_t start = 0;
    for (std::size_t found = raw.find(escapedAmpersand); found != std::string_view::npos;
         found = raw.find(escapedAmpersand, start)) {
        value.append(raw.substr(start, found - start));
        value += '&';
        start = found + escapedAmpersand.size();
    }
    value.append(raw.substr(start));
    makeValidUtf8(value);
    return value;
}

// Whether a value is taken as it stands: ASCII without an ampersand, as nearly every one is.
bool isPlainValue(std::string_view raw) {
    return std::all_of(raw.begin(), raw.end(),
                       [](char c) { return c != '&' && static_cast<unsigned char>(c) < 0x80; });
}

// The parser hands names over as pointers into its dictionary, one pointer per distinct name for the
// whole parse; each qualified name is spelt and checked once, and copied from here after. Only names the
// dictionary holds are kept (its strings live as long as the parse, so a pointer seen again is the same
// name), and only so many, so that a document of endless distinct names costs no more than it did.
class NameCache {
public:
    // The qualified name, or null when it is not UTF-8 (see qualifiedName).
    const std::string* find(xmlDictPtr dict, const xmlChar* prefix, const xmlChar* local) {
        if (slots_.empty()) {
            slots_.resize(initialSlots);
        }
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash(prefix, local) & mask;
        while (slots_[at].local != nullptr) {
            if (slots_[at].local == local && slots_[at].prefix == prefix) {
                return &slots_[at].name;
            }
            at = (at + 1) & mask;
        }
        std::optional<std::string> name = qualifiedName(prefix, local);
        if (!name) {
            return nullptr;
        }
        const bool owned = local != nullptr && dict != nullptr && xmlDictOwns(dict, local) == 1 &&
                           (prefix == nullptr || xmlDictOwns(dict, prefix) == 1);
        if (!owned || used_ >= maxNames) {
            uncached_ = std::move(*name);
            return &uncached_;
        }
        slots_[at] = Slot{prefix, local, std::move(*name)};
        if (++used_ * 2 > slots_.size()) {
            grow();
        }
        return &slots_[lookup(prefix, local)].name;
    }

private:
    struct Slot {
        const xmlChar* prefix = nullptr;
        const xmlChar* local = nullptr; // null in a free slot
        std::string name;
    };
    static constexpr std::size_t initialSlots = 64;
    static constexpr std::size_t maxNames = 4096;

    static std::size_t hash(const xmlChar* prefix, const xmlChar* local) {
        const auto bits =
            reinterpret_cast<std::uintptr_t>(local) * 31 + reinterpret_cast<std::uintptr_t>(prefix);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 20);
    }

    std::size_t lookup(const xmlChar* prefix, const xmlChar* local) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash(prefix, local) & mask;
        while (slots_[at].local != local || slots_[at].prefix != prefix) {
            at = (at + 1) & mask;
        }
        return at;
    }

    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
        const std::size_t mask = slots_.size() - 1;
        for (Slot& slot : old) {
            if (slot.local == nullptr) {
                continue;
            }
            std::size_t at = hash(slot.prefix, slot.local) & mask;
            while (slots_[at].local != nullptr) {
                at = (at + 1) & mask;
            }
            slots_[at] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::string uncached_;
};

} // namespace

// What a streaming parse and its reader share. The parser's thread takes the lock only to hand elements over
// (every few of them, to keep that cheap), and waits for the reader only when it is far ahead of it.
struct XmlStreamingParse::State {
    State(std::vector<std::uint8_t> input, std::string list)
        : bytes(std::move(input)), listName(std::move(list)) {}

    // Touched by the parser's thread alone until done is set.
    std::vector<std::uint8_t> bytes;
    const std::string listName;
    std::vector<XmlElement*> batch;   // complete children of the list not yet handed over
    std::vector<XmlElement*> toClear; // children the reader handed back, being let go of

    // Set by the reader when it gives up; the parser then stops at its next element.
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    std::optional<Opening> opening;
    std::vector<XmlElement*> ready;
    bool listEnded = false;
    bool done = false;
    std::optional<XmlDocument> document;
    XmlDocument::ParseReport report;
    Unpacking unpacking;
    std::exception_ptr error;
    // What a refused parse leaves of the tree: the reader may still hold parts of it, so it goes with the
    // stream, not with the parse. Written by the parser's thread before done is set.
    std::optional<XmlElement> rest;

    // Children the reader is done with. Letting go of them is left to whichever thread would otherwise wait:
    // the parser's thread takes them between batches while the reader has some left to read, the reader
    // takes them when it has caught up with the parser, so that the freeing does not lengthen the load.
    std::vector<XmlElement*> spent;
    // The reader takes no more children (it reads the whole document instead, or gives up).
    bool readerDone = false;
    bool parserWaits = false;
    std::condition_variable roomMade;

    static constexpr std::size_t batchSize = 8;
    static constexpr std::size_t maxAhead = 64;

    void listOpened(Opening list) {
        {
            const std::lock_guard lock(mutex);
            opening = std::move(list);
        }
        changed.notify_all();
    }

    void itemClosed(XmlElement* item) {
        batch.push_back(item);
        if (batch.size() >= batchSize) {
            handOver(false);
        }
    }

    // Hands over the batch; listEnded tells the reader that no more will come. The parser keeps no more than
    // a few batches ahead of a reader still taking them: the children it reads on its own thread come from
    // that thread's memory pool, which the rest of the program does not draw on, so that a parse running far
    // ahead would leave the memory of a large part of the tree unused once the reader let go of it.
    void handOver(bool ended) {
        {
            std::unique_lock lock(mutex);
            if (!ended && ready.size() >= maxAhead) {
                parserWaits = true;
                roomMade.wait(lock, [&] {
                    return ready.size() < maxAhead || readerDone || cancelled.load(std::memory_order_relaxed);
                });
                parserWaits = false;
            }
            // The reader is behind when earlier batches still wait for it; only then is the freeing the
            // parser's.
            const bool readerBehind = !ready.empty();
            if (ready.empty()) {
                ready.swap(batch);
            } else {
                ready.insert(ready.end(), batch.begin(), batch.end());
            }
            listEnded = listEnded || ended;
            if (readerBehind) {
                toClear.swap(spent);
            }
        }
        batch.clear();
        changed.notify_all();
        clearSpent();
    }

    // Lets go of the children the reader handed back (taken under the lock into toClear).
    void clearSpent() {
        for (XmlElement* item : toClear) {
            item->clear();
        }
        toClear.clear();
    }

    // Once the parse is over: lets go of what the reader hands back until it takes no more.
    void clearSpentUntilReaderDone() {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                roomMade.wait(lock, [&] { return !spent.empty() || readerDone; });
                if (spent.empty()) {
                    return;
                }
                toClear.swap(spent);
            }
            clearSpent();
        }
    }
};

// Builds our tree from the parser's events as they come, so that no tree of libxml2's is ever made: the
// document is held once, in the form its readers use. The tree is the one libxml2's own tree would give:
// names as written (prefix included), namespace declarations kept as the attributes they were written as
// ahead of the others, the first value of a repeated attribute, no attribute a DTD adds by default, texts
// next to each other joined (a comment, processing instruction or entity reference between them still
// ends a text, which matters only to how a broken encoding is repaired), and the blank texts between the
// child elements of an element without other text dropped (the indentation of a pretty-printed file).
// Depth counts from 1 at the root; an element deeper than allowed, or a name that is not UTF-8, stops the
// parse and fails it. With a stream, the children of the list are handed over as each is closed, and a
// reader giving up stops the parse.
class XmlTreeBuilder {
public:
    explicit XmlTreeBuilder(xmlParserCtxtPtr ctxt, XmlStreamingParse::State* stream = nullptr)
        : ctxt_(ctxt), stream_(stream) {}

    bool failed() const { return failed_; }
    bool tooDeep() const { return tooDeep_; }

    void startElement(const xmlChar* localname, const xmlChar* prefix, int namespaceCount,
                      const xmlChar** namespaces, int attributeCount, int defaultedCount,
                      const xmlChar** attributes) {
        if (failed_) {
            return;
        }
        if (stream_ != nullptr && stream_->cancelled.load(std::memory_order_relaxed)) {
            fail();
            return;
        }
        follow();
        endText();
        if (depth_ >= static_cast<std::size_t>(XmlDocument::maxDepth)) {
            tooDeep_ = true;
            fail();
            return;
        }
        if (depth_ == 0 && root_) {
            fail();
            return;
        }
        const std::string* name = names_.find(ctxt_->dict, prefix, localname);
        if (name == nullptr) {
            fail();
            return;
        }
        XmlElement* element = nullptr;
        if (depth_ == 0) {
            element = &root_.emplace(*name);
        } else {
            Frame& parent = frames_[depth_ - 1];
            parent.hasElements = true;
            XmlElement::Node node;
            node.element = std::make_unique<XmlElement>(*name);
            element = node.element.get();
            parent.element->content_.push_back(std::move(node));
        }
        // Attributes a DTD declares with a default come last; they are left out, as no DTD is read.
        const int written = attributeCount - defaultedCount;
        if (!addAttributes(*element, namespaceCount, namespaces, written, attributes)) {
            fail();
            return;
        }
        if (frames_.size() <= depth_) {
            frames_.emplace_back();
        }
        Frame& frame = frames_[depth_++];
        frame.element = element;
        frame.hasElements = false;
        frame.hasNonBlankText = false;
        frame.blanks.clear();
        frame.blankRuns.clear();
        if (depth_ == 2 && stream_ != nullptr && !listSeen_ && element->name_ == stream_->listName) {
            openList(element);
        }
    }

    void endElement() {
        if (failed_) {
            return;
        }
        follow();
        endText();
        if (depth_ > 0) {
            closeInnermost();
        }
    }

    void characters(const xmlChar* text, int length) {
        if (failed_) {
            return;
        }
        follow();
        if (depth_ > 0 && length > 0) {
            text_.append(chars(text), static_cast<std::size_t>(length));
        }
    }

    // A comment, processing instruction or entity reference: nothing of ours, but it ends a text.
    void boundary() {
        if (!failed_) {
            follow();
            endText();
        }
    }

    // What is left of the tree, however the parse ended.
    std::optional<XmlElement> takeRest() { return std::exchange(root_, std::nullopt); }

    // The tree once the parser is done; elements the input left open are closed here, as libxml2's tree
    // would hold them.
    std::optional<XmlElement> finish() {
        if (failed_ || !root_) {
            return std::nullopt;
        }
        endText();
        while (depth_ > 0) {
            closeInnermost();
        }
        return std::move(root_);
    }

private:
    // What the builder keeps of an element being read: whether it has child elements and text that is not
    // blank, and the blank texts held back until the element shows whether they are content or layout,
    // each with the number of content nodes before it.
    struct Frame {
        XmlElement* element = nullptr;
        bool hasElements = false;
        bool hasNonBlankText = false;
        std::string blanks;
        std::vector<std::pair<std::size_t, std::size_t>> blankRuns; // (position, length)
    };

    // The parser gives up an element whose start tag it cannot finish without an event for its end; its
    // stack of open elements tells. Such an element keeps what it has, as it would in libxml2's tree.
    void follow() {
        const std::size_t open = ctxt_->nameNr > 0 ? static_cast<std::size_t>(ctxt_->nameNr) : 0;
        if (depth_ <= open) {
            return;
        }
        endText();
        while (depth_ > open) {
            closeInnermost();
        }
    }

    // The list opens: what the reader may take of the root and the elements before the list go to it.
    void openList(XmlElement* list) {
        listSeen_ = true;
        list_ = list;
        XmlStreamingParse::Opening opening{XmlElement(root_->name_), {}};
        opening.root.attributes_ = root_->attributes_;
        for (const XmlElement::Node& node : root_->content_) {
            if (node.element && node.element.get() != list) {
                opening.before.push_back(node.element.get());
            }
        }
        stream_->listOpened(std::move(opening));
    }

    // Closes the innermost open element; a child of the list is then complete and goes to the reader.
    void closeInnermost() {
        Frame& frame = frames_[--depth_];
        XmlElement* const element = frame.element;
        closeFrame(frame);
        if (list_ == nullptr) {
            return;
        }
        if (depth_ == 2 && frames_[1].element == list_) {
            stream_->itemClosed(element);
        } else if (element == list_) {
            list_ = nullptr;
            stream_->handOver(true);
        }
    }

    void fail() {
        failed_ = true;
        xmlStopParser(ctxt_);
    }

    bool addAttributes(XmlElement& element, int namespaceCount, const xmlChar** namespaces,
                       int attributeCount, const xmlChar** attributes) {
        // Recover mode keeps a repeated attribute; the first value counts. An element with many attributes
        // remembers the names in a set rather than looking each one up in those before it.
        constexpr std::size_t fewAttributes = 8;
        const std::size_t count =
            static_cast<std::size_t>(std::max(namespaceCount, 0) + std::max(attributeCount, 0));
        auto& present = element.attributes_;
        present.reserve(count);
        std::unordered_set<std::string> seen;
        // The value is made in its place, once the name is known to be new.
        const auto add = [&](const std::string& name, std::string_view raw) {
            const bool isNew =
                count <= fewAttributes
                    ? std::none_of(present.begin(), present.end(),
                                   [&](const auto& attribute) { return attribute.first == name; })
                    : seen.insert(name).second;
            if (!isNew) {
                return;
            }
            if (isPlainValue(raw)) {
                present.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                     std::forward_as_tuple(raw));
            } else {
                present.emplace_back(name, attributeValue(raw));
            }
        };
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* prefix = namespaces[2 * i];
            const xmlChar* uri = namespaces[2 * i + 1];
            if (prefix != nullptr && xmlStrEqual(prefix, BAD_CAST "xml")) {
                continue; // predefined; libxml2 makes no declaration of it
            }
            const auto name = prefix != nullptr ? qualifiedName(BAD_CAST "xmlns", prefix)
                                                : std::optional<std::string>("xmlns");
            if (!name) {
                return false;
            }
            add(*name, uri != nullptr ? std::string_view(chars(uri)) : "");
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            const std::string* name = names_.find(ctxt_->dict, attribute[1], attribute[0]);
            if (name == nullptr) {
                return false;
            }
            add(*name,
                std::string_view(chars(attribute[3]), static_cast<std::size_t>(attribute[4] - attribute[3])));
        }
        return true;
    }

    // The text read since the last event that ends one, into the innermost open element.
    void endText() {
        if (text_.empty()) {
            return;
        }
        if (depth_ == 0) {
            text_.clear();
            return;
        }
        Frame& frame = frames_[depth_ - 1];
        auto& content = frame.element->content_;
        // A blank text is ASCII: only another needs its encoding checked.
        const bool blank = isBlank(text_);
        if (!blank) {
            makeValidUtf8(text_);
        }
        if (!frame.hasNonBlankText && blank) {
            frame.blankRuns.emplace_back(content.size(), text_.size());
            frame.blanks += text_;
        } else {
            if (!frame.hasNonBlankText) {
                frame.hasNonBlankText = true;
                restoreBlanks(frame);
            }
            if (!content.empty() && !content.back().element) {
                content.back().text += text_;
            } else {
                XmlElement::Node node;
                node.text = std::move(text_);
                content.push_back(std::move(node));
            }
        }
        text_.clear();
    }

    // Blank texts are content in an element without child elements or with other text; then they are put
    // back where they stood.
    static void restoreBlanks(Frame& frame) {
        if (frame.blankRuns.empty()) {
            return;
        }
        auto& content = frame.element->content_;
        std::vector<XmlElement::Node> merged;
        merged.reserve(content.size() + frame.blankRuns.size());
        std::size_t next = 0;   // the next content node to move
        std::size_t offset = 0; // into blanks
        for (const auto& [position, length] : frame.blankRuns) {
            while (next < position) {
                merged.push_back(std::move(content[next++]));
            }
            const std::string_view run = std::string_view(frame.blanks).substr(offset, length);
            offset += length;
            if (!merged.empty() && !merged.back().element) {
                merged.back().text += run;
            } else {
                XmlElement::Node node;
                node.text = std::string(run);
                merged.push_back(std::move(node));
            }
        }
        while (next < content.size()) {
            merged.push_back(std::move(content[next++]));
        }
        content = std::move(merged);
        frame.blanks.clear();
        frame.blankRuns.clear();
    }

    static void closeFrame(Frame& frame) {
        if (!frame.hasElements && !frame.hasNonBlankText) {
            restoreBlanks(frame);
        }
        frame.blanks.clear();
        frame.blankRuns.clear();
        frame.element = nullptr;
    }

    xmlParserCtxtPtr ctxt_;
    XmlStreamingParse::State* stream_;
    bool listSeen_ = false;
    XmlElement* list_ = nullptr; // the list while it is open
    NameCache names_;
    std::optional<XmlElement> root_;
    std::vector<Frame> frames_; // the open elements, the root first; only the first depth_ are in use
    std::size_t depth_ = 0;
    std::string text_;
    bool failed_ = false;
    bool tooDeep_ = false;
};

namespace {

// Hands what is left of a streaming parse's tree to the stream when the parse ends, however it ends.
class KeepRestForStream {
public:
    KeepRestForStream(XmlTreeBuilder& builder, XmlStreamingParse::State* stream)
        : builder_(builder), stream_(stream) {}
    ~KeepRestForStream() {
        if (stream_ != nullptr) {
            stream_->rest = builder_.takeRest();
        }
    }
    KeepRestForStream(const KeepRestForStream&) = delete;
    KeepRestForStream& operator=(const KeepRestForStream&) = delete;

private:
    XmlTreeBuilder& builder_;
    XmlStreamingParse::State* stream_;
};

// The parse under way on this thread builds here (the parser may reset its context's own fields).
thread_local XmlTreeBuilder* builderOfParse = nullptr;

class BuilderOfParse {
public:
    explicit BuilderOfParse(XmlTreeBuilder* builder) { builderOfParse = builder; }
    ~BuilderOfParse() { builderOfParse = nullptr; }
    BuilderOfParse(const BuilderOfParse&) = delete;
    BuilderOfParse& operator=(const BuilderOfParse&) = delete;
};

void onStartElement(void*, const xmlChar* localname, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                    const xmlChar** attributes) {
    if (builderOfParse != nullptr) {
        builderOfParse->startElement(localname, prefix, namespaceCount, namespaces, attributeCount,
                                     defaultedCount, attributes);
    }
}

void onEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {
    if (builderOfParse != nullptr) {
        builderOfParse->endElement();
    }
}

void onCharacters(void*, const xmlChar* text, int length) {
    if (builderOfParse != nullptr) {
        builderOfParse->characters(text, length);
    }
}

void onComment(void*, const xmlChar*) {
    if (builderOfParse != nullptr) {
        builderOfParse->boundary();
    }
}

void onProcessingInstruction(void*, const xmlChar*, const xmlChar*) {
    if (builderOfParse != nullptr) {
        builderOfParse->boundary();
    }
}

void onReference(void*, const xmlChar*) {
    if (builderOfParse != nullptr) {
        builderOfParse->boundary();
    }
}

// Escapes a text for element content or (inAttribute) a double-quoted attribute value. Carriage
// returns, and in attributes tabs and line feeds, are written as references, because a reader would
// otherwise normalise them away.
void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, i, c);
        if (length == 0 || !isXmlChar(c)) {
            appendUtf8(out, 0xFFFD);
            i += length == 0 ? 1 : length;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            break;
        default:
            out.append(text.substr(i, length));
            break;
        }
        i += length;
    }
}

void appendIndent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Writes an element; formatted elements stand on their own indented line. Inside an element that holds
// text nothing is formatted any more, so no whitespace is ever added to text content.
void appendElement(std::string& out, const XmlElement& element, int depth, bool formatted) {
    if (formatted) {
        appendIndent(out, depth);
    }
    out += '<';
    out += element.name();
    for (const auto& [name, value] : element.attributes()) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    if (element.isEmpty()) {
        out += "/>";
    } else {
        out += '>';
        const bool formatChildren = formatted && !element.hasText();
        if (formatChildren) {
            out += '\n';
        }
        for (const XmlElement::Node& node : element.content()) {
            if (node.element) {
                appendElement(out, *node.element, depth + 1, formatChildren);
            } else {
                appendEscaped(out, node.text, false);
            }
        }
        if (formatChildren) {
            appendIndent(out, depth);
        }
        out += "</";
        out += element.name();
        out += '>';
    }
    if (formatted) {
        out += '\n';
    }
}

} // namespace

XmlDocument::XmlDocument(XmlElement root) : root_(std::move(root)) {}

namespace {

// What passed a cap, as what the document holds.
std::string tooManyNodes() {
    return "more than " + std::to_string(XmlDocument::maxNodes) + " XML nodes";
}

std::string tooManyAttributes() {
    return "an element with more than " + std::to_string(XmlDocument::maxAttributesPerElement) +
           " attributes";
}

std::string tooManyBytes() {
    return "more than " + std::to_string(XmlDocument::maxInputBytes / (1024 * 1024)) + " MiB of XML";
}

std::string nestedTooDeep() {
    return "elements nested more than " + std::to_string(XmlDocument::maxDepth) + " deep";
}

} // namespace

std::optional<std::string> XmlDocument::limitFault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxInputBytes) {
        return "it would be larger than " + std::to_string(maxInputBytes / (1024 * 1024)) + " MiB";
    }
    switch (parseLimitsOf(bytes)) {
    case Limits::Within:
        return std::nullopt;
    case Limits::TooManyNodes:
        return "it would hold " + tooManyNodes();
    case Limits::TooManyAttributes:
        return "it would hold " + tooManyAttributes();
    case Limits::Unreadable:
        break;
    }
    return std::string("its text encoding cannot be read");
}

std::optional<XmlDocument> XmlDocument::parse(std::span<const std::uint8_t> bytes) {
    return parse(bytes, nullptr);
}

namespace {

// The parse of XmlDocument::parse, on the thread that calls it; with a stream, the list is handed over as it
// is read.
std::optional<XmlDocument> readDocument(std::span<const std::uint8_t> bytes,
                                        XmlDocument::ParseReport& outcome, XmlStreamingParse::State* stream) {
    static_assert(XmlDocument::maxInputBytes <= static_cast<std::size_t>(INT_MAX));
    outcome = XmlDocument::ParseReport{};
    if (bytes.empty()) {
        return std::nullopt;
    }
    if (bytes.size() > XmlDocument::maxInputBytes) {
        outcome.tooLarge = true;
        outcome.excess = tooManyBytes();
        return std::nullopt;
    }
    switch (parseLimitsOf(bytes)) {
    case Limits::Within:
        break;
    case Limits::TooManyNodes:
        outcome.tooLarge = true;
        outcome.excess = tooManyNodes();
        return std::nullopt;
    case Limits::TooManyAttributes:
        outcome.tooLarge = true;
        outcome.excess = tooManyAttributes();
        return std::nullopt;
    case Limits::Unreadable:
        return std::nullopt;
    }
    initialiseLibxml();
    ParserContext context;
    xmlParserCtxtPtr ctxt = context.get();
    if (ctxt == nullptr || ctxt->sax == nullptr) {
        return std::nullopt;
    }
    bool attributeRepeated = false;
    const ParseErrorNotes notes(&outcome, &attributeRepeated);
    XmlTreeBuilder builder(ctxt, stream);
    // The reader of a stream holds parts of the tree until it is done, also when the parse is refused.
    const KeepRestForStream keep(builder, stream);
    const BuilderOfParse building(&builder);
    xmlSAXHandlerPtr sax = ctxt->sax;
    sax->entityDecl = ignoreEntityDeclaration;
    sax->externalSubset = ignoreExternalSubset;
    sax->resolveEntity = refuseResolveEntity;
    sax->serror = noteStructuredError;
    sax->warning = nullptr;
    sax->error = nullptr;
    sax->fatalError = nullptr;
    // Our tree is built from the events; libxml2 makes only its document node (which the parser needs for
    // the declarations of an internal subset).
    sax->startElementNs = onStartElement;
    sax->endElementNs = onEndElement;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = onCharacters;
    sax->ignorableWhitespace = onCharacters;
    sax->cdataBlock = onCharacters;
    sax->comment = onComment;
    sax->processingInstruction = onProcessingInstruction;
    sax->reference = onReference;

    // Recover mode repairs malformed markup. No XML_PARSE_NOENT (no substitution), no DTD loading,
    // no default attributes from a DTD, no network, and no XML_PARSE_HUGE, which keeps libxml2's own
    // limits on depth, text and name sizes.
    const int options =
        XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    const xmlDocPtr doc = xmlCtxtReadMemory(ctxt, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<int>(bytes.size()), nullptr, nullptr, options);
    const bool read = doc != nullptr;
    if (doc != nullptr) {
        xmlFreeDoc(doc);
    }
    // libxml2 halts a parse it will not finish (too deep, entity loops, limits) and stops early at a NUL
    // or at content after the root; a half-read document is refused rather than taken for the whole.
    if (builder.tooDeep()) {
        outcome.tooLarge = true;
        outcome.excess = nestedTooDeep();
        return std::nullopt;
    }
    if (!read || builder.failed() || attributeRepeated || ctxt->disableSAX != 0 ||
        !consumedWholeInput(ctxt)) {
        return std::nullopt;
    }
    std::optional<XmlElement> root = builder.finish();
    if (!root) {
        return std::nullopt;
    }
    return XmlDocument(std::move(*root));
}

} // namespace

std::optional<XmlDocument> XmlDocument::parse(std::span<const std::uint8_t> bytes, ParseReport* report) {
    ParseReport ignored;
    return readDocument(bytes, report != nullptr ? *report : ignored, nullptr);
}

std::optional<XmlDocument> XmlDocument::parse(std::string_view bytes) {
    return parse(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<XmlDocument> XmlDocument::parseFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const auto bytes = readFile(path, maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return parse(std::span<const std::uint8_t>(*bytes));
}

XmlStreamingParse::XmlStreamingParse(std::vector<std::uint8_t> bytes, std::string listName)
    : state_(std::make_unique<State>(std::move(bytes), std::move(listName))) {
    start(false);
}

XmlStreamingParse::XmlStreamingParse(Packed, std::vector<std::uint8_t> packed, std::string listName)
    : state_(std::make_unique<State>(std::move(packed), std::move(listName))) {
    start(true);
}

void XmlStreamingParse::start(bool packed) {
    worker_ = std::thread([state = state_.get(), packed] {
        XmlDocument::ParseReport report;
        std::optional<XmlDocument> document;
        std::exception_ptr error;
        try {
            bool parse = true;
            if (packed) {
                Unpacking unpacking;
                std::optional<std::vector<std::uint8_t>> unpacked =
                    gzipInflate(state->bytes, XmlDocument::maxInputBytes, &unpacking.report);
                std::vector<std::uint8_t>().swap(state->bytes);
                unpacking.unpacked = unpacked && !unpacked->empty();
                parse = unpacking.unpacked && !unpacking.report.bytesAfterStream;
                if (parse) {
                    state->bytes = std::move(*unpacked);
                }
                const std::lock_guard lock(state->mutex);
                state->unpacking = unpacking;
            }
            if (parse) {
                document = readDocument(state->bytes, report, state);
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::vector<std::uint8_t>().swap(state->bytes);
        state->handOver(true);
        {
            const std::lock_guard lock(state->mutex);
            state->document = std::move(document);
            state->report = std::move(report);
            state->error = error;
            state->done = true;
        }
        state->changed.notify_all();
        state->clearSpentUntilReaderDone();
    });
}

XmlStreamingParse::Unpacking XmlStreamingParse::unpacking() const {
    const std::lock_guard lock(state_->mutex);
    return state_->unpacking;
}

XmlStreamingParse::~XmlStreamingParse() {
    if (worker_.joinable()) {
        state_->cancelled.store(true, std::memory_order_relaxed);
        letParserRun();
        worker_.join();
    }
}

void XmlStreamingParse::letParserRun() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->readerDone = true;
    }
    state_->roomMade.notify_all();
}

std::optional<XmlStreamingParse::Opening> XmlStreamingParse::waitForList() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->opening.has_value() || state_->done; });
    if (!state_->opening) {
        return std::nullopt;
    }
    return std::exchange(state_->opening, std::nullopt);
}

bool XmlStreamingParse::nextItems(std::vector<XmlElement*>& items) {
    items.clear();
    std::unique_lock lock(state_->mutex);
    // Caught up with the parser: the children handed back are let go of here rather than on its thread.
    std::vector<XmlElement*> spent;
    while (state_->ready.empty() && !state_->listEnded && !state_->done) {
        if (state_->spent.empty()) {
            state_->changed.wait(lock);
            continue;
        }
        spent.swap(state_->spent);
        lock.unlock();
        for (XmlElement* item : spent) {
            item->clear();
        }
        spent.clear();
        lock.lock();
    }
    items.swap(state_->ready);
    const bool parserWaits = state_->parserWaits;
    lock.unlock();
    if (parserWaits) {
        state_->roomMade.notify_all();
    }
    return !items.empty();
}

void XmlStreamingParse::release(std::vector<XmlElement*>& items) {
    if (items.empty()) {
        return;
    }
    {
        const std::lock_guard lock(state_->mutex);
        state_->spent.insert(state_->spent.end(), items.begin(), items.end());
    }
    // The parser's thread may be waiting for them once the parse is over.
    state_->roomMade.notify_all();
    items.clear();
}

std::optional<XmlDocument> XmlStreamingParse::finish(XmlDocument::ParseReport* report) {
    if (worker_.joinable()) {
        letParserRun();
        worker_.join();
    }
    // The thread has ended: what it left is read without the lock.
    if (state_->error) {
        std::rethrow_exception(std::exchange(state_->error, nullptr));
    }
    if (report != nullptr) {
        *report = state_->report;
    }
    return std::exchange(state_->document, std::nullopt);
}

std::string XmlDocument::xmlString() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    appendElement(out, root_, 0, true);
    return out;
}

std::vector<std::uint8_t> XmlDocument::xmlData() const {
    const std::string text = xmlString();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace platform
