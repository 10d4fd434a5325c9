#pragma once

#include "platform/foundation/Gzip.h"
#include "platform/foundation/XmlElement.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// An XML document: one root element. Parsing is forgiving about malformed markup (it repairs what it
// can, as a tidying parser does) and strict about what it will not do for untrusted input: it never
// fetches anything (no network, no external DTD or entity), substitutes no entity declared in the
// document (only the five predefined ones and character references are read), and refuses a document
// nested deeper than maxDepth, whose element or attribute names are not valid UTF-8 (a broken
// encoding) or one of whose elements holds the same attribute twice (not well-formed, and read one way
// here and another elsewhere). Whitespace-only texts between child elements (the indentation of a
// pretty-printed file) are dropped; a text of an element without child elements is kept as it stands. The
// tree is built as the parser reads, so a document is held in memory once, in this form.
//
// What a parse may cost is capped before the parser sees the bytes: their size (maxInputBytes), the
// markup they may make nodes of (maxNodes: every start of a tag, attribute and reference counts) and the
// attributes of one element (maxAttributesPerElement, as the parser's own check for repeated attributes
// takes time quadratic in their number). These limits are far above any document of ours (a song of
// 10,000 bars holds under half the nodes and a third of the bytes); past them, or nested too deep,
// and for encodings other than UTF-8, UTF-16, ASCII and the single-byte Latin and Windows ones (in which
// markup cannot be told from the bytes alone), the document is refused. A document the parser stops
// reading before its end (at a NUL byte, or at anything after the root element) is refused, never taken
// for the whole; a missing closing tag at the end is repaired, and the report says so.
class XmlDocument {
public:
    static constexpr int maxDepth = 256;
    static constexpr std::size_t defaultMaxFileBytes = 64 * 1024 * 1024;
    static constexpr std::size_t maxInputBytes = defaultMaxFileBytes;
    // A song of 20,000 bars of four chords and six notes each stays below it.
    static constexpr std::size_t maxNodes = 2'000'000;
    static constexpr std::size_t maxAttributesPerElement = 256;

    explicit XmlDocument(XmlElement root);

    // What a parse tells beside its document: that a cap refused the bytes (and what passed it, as what
    // the document holds: "more than 2000000 XML nodes"), that the input ended inside elements, which
    // the parser then closed (the document holds what came before the end), the name of the first
    // attribute an element held twice and the line it stands on (1 first), which refused the document, or
    // that the input held characters no XML text may hold (a control character other than tab and line
    // ends, as it stands or as a character reference): the parse leaves them out, and stops at a NUL.
    struct ParseReport {
        bool tooLarge = false;
        std::string excess;
        bool closedAtEnd = false;
        std::string repeatedAttribute;
        int repeatedAttributeLine = 0;
        bool invalidCharacters = false;
    };

    // No value when the bytes hold no root element, nest too deep, exceed a cap, or are beyond repair.
    static std::optional<XmlDocument> parse(std::span<const std::uint8_t> bytes);
    static std::optional<XmlDocument> parse(std::span<const std::uint8_t> bytes, ParseReport* report);
    // Why a parse would refuse the bytes before reading them (past a cap, or in an encoding it does not
    // read), in a few words; none when they are within what a parse takes.
    static std::optional<std::string> limitFault(std::span<const std::uint8_t> bytes);
    static std::optional<XmlDocument> parse(std::string_view bytes);
    static std::optional<XmlDocument> parseFile(const std::filesystem::path& path,
                                                std::size_t maxBytes = defaultMaxFileBytes);

    XmlElement& rootElement() { return root_; }
    const XmlElement& rootElement() const { return root_; }

    // The document as UTF-8 text with the declaration <?xml version="1.0" encoding="utf-8"?>,
    // pretty-printed: every element on its own line, indented by its depth, except inside an element
    // that holds text, whose content is written exactly as it stands. Text that XML cannot carry
    // (malformed UTF-8, control characters other than tab, line feed and carriage return) is written
    // as U+FFFD so that the output always reads back.
    std::string xmlString() const;
    std::vector<std::uint8_t> xmlData() const;

private:
    XmlElement root_;
};

// A parse run on a thread of its own, for a reader that builds from a document while the rest of it is read.
// The child elements of the root's first child of a given name (the list: a long run of like elements) are
// handed over in document order, each once it is complete; the reader may read and change (clear) them from
// then on, as the parser never touches them again. The bytes, the document and the report are those of
// XmlDocument::parse, refusals included: a reader must take nothing it built from the handed-over elements
// for good before finish tells that the whole document was read.
class XmlStreamingParse {
public:
    // Starts the parse; the bytes are let go of once it is done.
    XmlStreamingParse(std::vector<std::uint8_t> bytes, std::string listName);
    // Starts the parse of a gzip or zlib stream of the document: the parse's thread unpacks it first (up to
    // XmlDocument::maxInputBytes, as gzipInflate does), so that the reader's thread never does. Bytes that do
    // not unpack cleanly (damaged, past the cap, empty, or followed by more bytes) are not parsed at all:
    // the list never opens, and unpacking() tells why.
    struct Packed {};
    XmlStreamingParse(Packed, std::vector<std::uint8_t> packed, std::string listName);
    // Stops a parse still under way and waits for its thread.
    ~XmlStreamingParse();
    XmlStreamingParse(const XmlStreamingParse&) = delete;
    XmlStreamingParse& operator=(const XmlStreamingParse&) = delete;

    // What the reader may take when the list opens: the root's name and attributes (a copy: the parser still
    // adds to the root) and the root's child elements before the list, each complete and from then on the
    // reader's.
    struct Opening {
        XmlElement root;
        std::vector<XmlElement*> before;
    };
    // Waits until the list's start tag has been read; none when the parse ended without reaching one.
    std::optional<Opening> waitForList();
    // Waits for the next complete children of the list and puts them in `items`, replacing what it held;
    // false (and `items` empty) once the list or the parse has ended and every child was handed over.
    bool nextItems(std::vector<XmlElement*>& items);
    // Hands back children the reader is done with (it may clear them itself instead): the parse's thread lets
    // go of their content, as clear() does, and the reader touches them no more. Empties `items`.
    void release(std::vector<XmlElement*>& items);
    // Waits for the end of the parse and answers what XmlDocument::parse answers for the bytes; its tree
    // holds the handed-over elements as the reader left them. Called once.
    std::optional<XmlDocument> finish(XmlDocument::ParseReport* report);

    // What unpacking packed bytes told: whether it gave bytes, and its report. For a parse of packed bytes,
    // known once waitForList has answered (a stream that did not unpack cleanly opens no list) or finish has
    // returned; a parse of plain bytes tells nothing here.
    struct Unpacking {
        bool unpacked = false;
        InflateReport report;
    };
    Unpacking unpacking() const;

    // What the parse and the reader share (defined with the parser).
    struct State;

private:
    // The reader takes no more children: the parser goes on without waiting for it.
    void letParserRun();
    void start(bool packed);

    std::unique_ptr<State> state_;
    std::thread worker_;
};

} // namespace platform
