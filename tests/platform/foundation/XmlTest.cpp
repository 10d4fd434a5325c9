#include "platform/foundation/XmlDocument.h"

#include "platform/foundation/Gzip.h"

#include "support/TempDir.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <span>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using platform::XmlDocument;
using platform::XmlElement;
using platform::XmlStreamingParse;

namespace {

std::vector<std::string> names(const std::vector<const XmlElement*>& elements) {
    std::vector<std::string> result;
    for (const XmlElement* element : elements) {
        result.push_back(element->name());
    }
    return result;
}

std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<d>";
    }
    text += "x";
    for (int i = 0; i < depth; ++i) {
        text += "</d>";
    }
    return text;
}

} // namespace

TEST(XmlParseTest, LooksUpElementsAttributesAndText) {
    const auto doc = XmlDocument::parse(R"(<?xml version="1.0" encoding="utf-8"?>
<tovrin data-struct-version="1.5" xml:space="preserve" xmlns:svg="http://www.w3.org/2000/svg">
  <pages>
    <page a-page="10"/>
    <other/>
    <page a-page="12"/>
  </pages>
  <svg:path d="M0,0"/>
  <title>Intro <b>A</b> part</title>
  <empty></empty>
</tovrin>)");
    ASSERT_TRUE(doc);
    const XmlElement& root = doc->rootElement();
    EXPECT_EQ(root.name(), "tovrin");
    EXPECT_EQ(root.attribute("data-struct-version"), "1.5");
    EXPECT_EQ(root.attribute("xml:space"), "preserve");
    EXPECT_EQ(root.attribute("missing"), std::nullopt);
    EXPECT_EQ(names(root.childElements()), (std::vector<std::string>{"pages", "svg:path", "title", "empty"}));

    const XmlElement* pages = root.firstChild("pages");
    ASSERT_NE(pages, nullptr);
    const auto pageList = pages->children("page");
    ASSERT_EQ(pageList.size(), 2u);
    EXPECT_EQ(pageList[0]->attribute("a-page"), "10");
    EXPECT_EQ(pageList[1]->attribute("a-page"), "12");
    EXPECT_EQ(pages->firstChild("page"), pageList[0]);
    EXPECT_EQ(pages->firstChild("none"), nullptr);
    // The indentation between child elements is not content.
    EXPECT_EQ(pages->stringValue(), "");

    // Names keep their prefix: the local name alone does not match.
    EXPECT_NE(root.firstChild("svg:path"), nullptr);
    EXPECT_EQ(root.firstChild("path"), nullptr);

    EXPECT_EQ(root.firstChild("title")->stringValue(), "Intro A part");
    EXPECT_EQ(root.firstChild("empty")->stringValue(), "");
}

TEST(XmlParseTest, KeepsTextAsWritten) {
    const auto doc =
        XmlDocument::parse("<r><t>  two  spaces  </t><blank>   </blank><amp>a &amp; b &lt;c&gt; &#233;</amp>"
                           "<cdata><![CDATA[<not markup>]]></cdata><line>a\r\nb</line></r>");
    ASSERT_TRUE(doc);
    const XmlElement& root = doc->rootElement();
    EXPECT_EQ(root.firstChild("t")->stringValue(), "  two  spaces  ");
    EXPECT_EQ(root.firstChild("blank")->stringValue(), "   ");
    EXPECT_EQ(root.firstChild("amp")->stringValue(), "a & b <c> \xC3\xA9");
    EXPECT_EQ(root.firstChild("cdata")->stringValue(), "<not markup>");
    EXPECT_EQ(root.firstChild("line")->stringValue(), "a\nb");
}

// The tree is built while the parser reads; it is the tree the parser's own would be. Blank texts are
// dropped only between the child elements of an element without other text; texts join across what makes
// no node of ours; attributes a DTD would add are not added; an element whose start tag the parser cannot
// finish ends there, and what follows goes to its parent.
TEST(XmlParseTest, TheTreeIsBuiltAsTheParserReads) {
    struct Case {
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        {"<r>\n  <a>\n    <b> </b>\n  </a>\n  <!-- c -->\n</r>", "<r>\n  <a>\n    <b> </b>\n  </a>\n</r>\n"},
        {"<r>  <a/>  x <b/>  </r>", "<r>  <a/>  x <b/>  </r>\n"},
        {"<r>a<!--c-->b&amp;<?p x?>c<![CDATA[d]]></r>", "<r>ab&amp;cd</r>\n"},
        {"<!DOCTYPE r [<!ATTLIST r d CDATA 'def'>]><r x='1'/>", "<r x=\"1\"/>\n"},
        {"<r><a x='1' <b/>text</r>", "<r><a x=\"1\"/><b/>text</r>\n"},
        {"<r><a x='1'\n<b>t</b></r>", "<r>\n  <a x=\"1\"/>\n  <b>t</b>\n</r>\n"},
        {"<r><a>  <b/>", "<r>\n  <a>\n    <b/>\n  </a>\n</r>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto doc = XmlDocument::parse(std::string_view(c.input));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->xmlString(), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + c.tree);
    }
}

TEST(XmlParseTest, NamesWithAnUndeclaredPrefixAreKeptAsWritten) {
    const auto doc = XmlDocument::parse("<svg><svg:path d='1'/><path d='2'/></svg>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(names(doc->rootElement().childElements()), (std::vector<std::string>{"svg:path", "path"}));
    EXPECT_EQ(doc->rootElement().firstChild("path")->attribute("d"), "2");
}

// A namespace declaration is kept as an attribute; its value reads like any other, ampersands included.
TEST(XmlParseTest, NamespaceDeclarationsReadLikeOtherAttributes) {
    struct Case {
        const char* written;
        const char* value;
    };
    const Case cases[] = {
        {"http://a.example/?x=1&amp;y=2", "http://a.example/?x=1&y=2"},
        {"a&#38;b&#x26;c", "a&b&c"},
        {"&amp;#38; literal", "&#38; literal"},
        {"&lt;&gt;&quot;", "<>\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string value = c.written;
        const auto doc =
            XmlDocument::parse("<r xmlns=\"" + value + "\" xmlns:n=\"" + value + "\" v=\"" + value + "\"/>");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->rootElement().attribute("v"), c.value);
        EXPECT_EQ(doc->rootElement().attribute("xmlns"), c.value);
        EXPECT_EQ(doc->rootElement().attribute("xmlns:n"), c.value);
        const auto back = XmlDocument::parse(doc->xmlString());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->xmlString(), doc->xmlString());
    }
}

// Each name is spelt once per parse and reused; a name must never stand for another that shares its
// local part or its prefix, nor change once more names come than the parser keeps spelt.
TEST(XmlParseTest, NamesReadTheSameEachTimeTheyComeBack) {
    const auto doc =
        XmlDocument::parse("<r><a:x a:y='1' y='2' b:y='3'/><x y='4' a:y='5'/><b:x/><a:x b:y='6'/>"
                           "<x:a x:b='7'/><a:x/></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->xmlString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>\n"
                                "  <a:x a:y=\"1\" y=\"2\" b:y=\"3\"/>\n  <x y=\"4\" a:y=\"5\"/>\n  <b:x/>\n"
                                "  <a:x b:y=\"6\"/>\n  <x:a x:b=\"7\"/>\n  <a:x/>\n</r>\n");

    // Many distinct names, each seen twice, far apart.
    constexpr int distinct = 6000;
    std::string many = "<r>";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < distinct; ++i) {
            const std::string n = std::to_string(i);
            many += "<e" + n + " p:a" + n + "='" + n + "'/>";
        }
    }
    const auto manyDoc = XmlDocument::parse(many + "</r>");
    ASSERT_TRUE(manyDoc);
    const auto elements = manyDoc->rootElement().childElements();
    ASSERT_EQ(elements.size(), 2u * distinct);
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const std::string n = std::to_string(k % distinct);
        ASSERT_EQ(elements[k]->name(), "e" + n);
        ASSERT_EQ(elements[k]->attributes().size(), 1u);
        ASSERT_EQ(elements[k]->attributes()[0].first, "p:a" + n);
        ASSERT_EQ(elements[k]->attributes()[0].second, n);
    }
}

// Attribute values come out decoded and as valid UTF-8 whatever they were written with; most are taken as
// they stand, the others decoded.
TEST(XmlParseTest, AttributeValuesAreDecodedToValidUtf8) {
    struct Case {
        std::string document;
        std::string value;
    };
    const Case cases[] = {
        {"<a v='plain-1.5'/>", "plain-1.5"},
        {"<a v=''/>", ""},
        {"<a v='x&amp;y &#38;#38; &lt;'/>", "x&y &#38; <"},
        {"<a v='caf\xC3\xA9 &#233;'/>", "caf\xC3\xA9 \xC3\xA9"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xE9'/>", "caf\xC3\xA9"},
        {"<a v='\xC3\x28'/>", "\xEF\xBF\xBD("},
        {"<a v='x\xFFy'/>", "x\xEF\xBF\xBDy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.document));
        const auto doc = XmlDocument::parse(c.document);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->rootElement().attribute("v"), c.value);
    }
}

TEST(XmlParseTest, ReadsOtherEncodingsAsUtf8) {
    const auto doc =
        XmlDocument::parse(std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->rootElement().stringValue(), "caf\xC3\xA9");
}

TEST(XmlParseTest, RepairsMalformedMarkupAndRefusesWhatHasNoRoot) {
    struct Case {
        const char* input;
        bool parses;
    };
    const Case cases[] = {
        {"<a><b>text</a>", true},           // unclosed child
        {"<a>fish & chips</a>", true},      // bare ampersand
        {"<a x=1><b/></a>", false},         // unquoted attribute: the parser gives up on the rest
        {"<a><b></b>", true},               // unclosed root
        {"<a x='1' x='2'/>", false},        // repeated attribute: not well-formed
        {"", false},                        // nothing
        {"just text", false},               // no element at all
        {"<?xml version='1.0'?>", false},   // declaration only
        {"<!-- a comment only -->", false}, // no element
        {"\xFF\xFE\x00<\x00", false},       // broken UTF-16
        {"<a><\xDA\xDA/></a>", false},      // a name of raw bytes that are no UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(XmlDocument::parse(std::string_view(c.input)).has_value(), c.parses);
    }
    // A repeated attribute would be read as its first value here and as its last by other readers: the
    // document is refused, wherever the element stands and however many attributes lie between, also for
    // one attribute named twice through two prefixes of one namespace. Alike names that differ are fine.
    // The report names the first attribute repeated and its line, for the user to be told.
    std::string wide = "<a x='1'";
    for (int i = 0; i < 20; ++i) {
        wide += " y" + std::to_string(i) + "=''";
    }
    wide += " x='2'/>";
    struct Repeat {
        std::string input;
        bool parses;
        std::string name;
        int line;
    };
    const Repeat repeats[] = {
        {wide, false, "x", 1},
        {"<song>\n<bars>\n<chord timing='0' timing='480' at='1' at='2'/></bars></song>", false, "timing", 3},
        {"<a xmlns:p='urn:t' p:x='1' p:x='2'/>", false, "p:x", 1},
        {"<a xmlns:p='urn:t' xmlns:q='urn:t' p:x='1' q:x='2'/>", false, "x", 1},
        {"<a xmlns:p='urn:t' p:x='1' x='2' X='3'/>", true, "", 0},
    };
    for (const Repeat& c : repeats) {
        SCOPED_TRACE(c.input);
        XmlDocument::ParseReport parsed;
        EXPECT_EQ(
            XmlDocument::parse(
                std::span(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()), &parsed)
                .has_value(),
            c.parses);
        XmlStreamingParse stream(std::vector<std::uint8_t>(c.input.begin(), c.input.end()), "bars");
        XmlDocument::ParseReport streamed;
        EXPECT_EQ(stream.finish(&streamed).has_value(), c.parses);
        for (const XmlDocument::ParseReport& report : {parsed, streamed}) {
            EXPECT_EQ(report.repeatedAttribute, c.name);
            EXPECT_EQ(report.repeatedAttributeLine, c.line);
        }
    }
}

// A character no XML text may hold is left out of the text the parse gives (or stops the parse, a NUL):
// the report says so, for a reader that must not take the text for what was written.
TEST(XmlParseTest, ReportsCharactersNoXmlTextMayHold) {
    using namespace std::string_literals;
    const struct {
        std::string input;
        bool invalid;
    } cases[] = {
        {"<a>Swing \x1B[31mRed</a>", true},
        {"<a>Swing &#27;Red</a>", true},
        {"<a>Swing &#x1b;Red</a>", true},
        {"<a>Swing &#0;Red</a>", true},
        {"<a>Swing \0Red</a>"s, true},
        {"<a>Swing \x7F Red</a>", false}, // DEL is an XML character
        {"<a>Two\tWords &#9; &#10;\nCaf\xC3\xA9</a>", false},
        {"<a b='&#1;'/>", true},
        // Bytes of no UTF-8, undeclared: read as Latin-1, nothing left out.
        {"<a>Caf\xE9</a>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        XmlDocument::ParseReport report;
        const std::optional<XmlDocument> parsed = XmlDocument::parse(
            std::span(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()), &report);
        EXPECT_EQ(report.invalidCharacters, c.invalid);
        if (!c.invalid) {
            ASSERT_TRUE(parsed.has_value());
        }
    }
}

TEST(XmlParseTest, RefusesDocumentsTheParserStopsReadingEarly) {
    using namespace std::string_literals;
    struct Case {
        std::string input;
        bool parses;
    };
    const Case cases[] = {
        // A file padded with NUL blocks after a crash must not load short.
        {"<song><page/><page/>\0<page/><page/></song>"s, false},
        {"<song><page/><page/></song>\0\0\0\0"s, false},
        {"\xFF\xFE<\0a\0>\0<\0b\0/\0>\0\0\0<\0b\0/\0>\0<\0/\0a\0>\0"s, false}, // the same in UTF-16
        {"<a/><b/>", false},                                                   // a second root
        {"<a/>junk", false},
        {"<a><b/>", true}, // closing tags missing at the end are supplied
        {"<a/>\n<!-- saved -->\n<?done?>\n", true},
        {"\xFF\xFE<\0a\0>\0<\0b\0/\0>\0<\0/\0a\0>\0"s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(XmlDocument::parse(c.input).has_value(), c.parses);
    }
}

// Prints nothing on stderr, whatever the document.
TEST(XmlParseTest, ErrorsAreNeverPrinted) {
    TempDir dir;
    const auto log = dir / "stderr.txt";
    const int saved = ::dup(STDERR_FILENO);
    FILE* sink = std::fopen(log.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    ::dup2(::fileno(sink), STDERR_FILENO);
    const std::string inputs[] = {
        "<?xml version='1.0' encoding='windows-1252'?><a>\x81\x8D\x8F</a>",
        "<?xml version='1.0' encoding='utf-16'?><a/>",
        "<?xml version='1.0' encoding='no-such-encoding'?><a/>",
        std::string("\xFE\xFF\xD8\x00\x00<", 6),
        "<a>\xC3\x28</a>",
    };
    // A thread of its own as well, since libxml2 keeps its error handler per thread.
    std::thread([&] {
        for (const std::string& input : inputs) {
            (void)XmlDocument::parse(input);
        }
    }).join();
    for (const std::string& input : inputs) {
        (void)XmlDocument::parse(input);
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(sink);
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
}

// Every cap refuses at one past its limit, before the parser builds anything.
TEST(XmlHostileTest, CapsOnInputNodesAndAttributes) {
    const auto attributes = [](std::size_t count) {
        std::string text = "<a";
        for (std::size_t i = 0; i < count; ++i) {
            text += " a" + std::to_string(i) + "=''";
        }
        return text + "/>";
    };
    const auto widest = XmlDocument::parse(attributes(XmlDocument::maxAttributesPerElement));
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->rootElement().attributes().size(), XmlDocument::maxAttributesPerElement);
    EXPECT_FALSE(XmlDocument::parse(attributes(XmlDocument::maxAttributesPerElement + 1)));
    // The attributes of another element and '=' in text do not count towards one element's.
    EXPECT_TRUE(XmlDocument::parse("<r>" + attributes(XmlDocument::maxAttributesPerElement) +
                                   attributes(XmlDocument::maxAttributesPerElement) + "</r>"));
    // Nor does '=' in the text after a tag, which any text we write may hold: what we write reads back.
    std::string full = attributes(XmlDocument::maxAttributesPerElement);
    full.replace(full.size() - 2, 2, ">" + std::string(XmlDocument::maxNodes, '=') + "</a>");
    const auto fullDoc = XmlDocument::parse(full);
    ASSERT_TRUE(fullDoc);
    EXPECT_TRUE(XmlDocument::parse(fullDoc->xmlString()));
    // A '>' or the other quote inside a value does not end the tag: its attributes still count.
    std::string quoted = "<a";
    for (std::size_t i = 0; i <= XmlDocument::maxAttributesPerElement; ++i) {
        quoted += " a" + std::to_string(i) + (i % 2 == 0 ? "='>'" : "=\">'\"");
    }
    EXPECT_FALSE(XmlDocument::parse(quoted + "/>"));

    std::string elements = "<r>";
    for (std::size_t i = 1; i <= XmlDocument::maxNodes; ++i) {
        elements += "<e/>";
    }
    EXPECT_FALSE(XmlDocument::parse(elements)); // one more than the cap with the root
    // End tags make no nodes, so elements written with them count once.
    std::string closed = "<r>";
    for (std::size_t i = 0; i < XmlDocument::maxNodes * 3 / 5; ++i) {
        closed += "<e></e>";
    }
    const auto closedDoc = XmlDocument::parse(closed + "</r>");
    ASSERT_TRUE(closedDoc);
    EXPECT_EQ(closedDoc->rootElement().content().size(), XmlDocument::maxNodes * 3 / 5);
    std::string references = "<r>";
    references.append(XmlDocument::maxNodes, '&');
    EXPECT_FALSE(XmlDocument::parse(references));

    std::string large = "<a>" + std::string(XmlDocument::maxInputBytes - 7, 'x') + "</a>";
    EXPECT_TRUE(XmlDocument::parse(large));
    large += ' ';
    EXPECT_FALSE(XmlDocument::parse(large));
}

// The caps are checked on the bytes before any parse, a block of bytes at a time: each cap holds exactly
// at its limit wherever the markup stands in the blocks, and a quote, '>' or '=' inside a value changes
// nothing.
TEST(XmlHostileTest, CapsCountMarkupWhereverItStandsInTheBytes) {
    const std::string tooManyAttributes = "it would hold an element with more than 256 attributes";
    const std::string tooManyNodes = "it would hold more than 2000000 XML nodes";
    const auto fault = [](const std::string& text) {
        return XmlDocument::limitFault(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    const auto attributes = [](std::size_t count, std::size_t shift) {
        std::string text(shift, ' ');
        text += "<a";
        for (std::size_t i = 0; i < count; ++i) {
            text += " a" + std::to_string(i) + (i % 2 == 0 ? "='=>\"'" : "=\"'=>\"");
        }
        return text + "/>";
    };
    // Values without any '=', as in the files we write, are counted the cheap way; the tags of a row count
    // apart however their '<' stand in the blocks.
    const auto plain = [](std::size_t count, std::size_t shift) {
        std::string text(shift, ' ');
        text += "<a";
        for (std::size_t i = 0; i < count; ++i) {
            text += " a" + std::to_string(i) + "='" + std::string(i % 5, 'v') + "'";
        }
        return text + "/>";
    };
    constexpr std::size_t cap = XmlDocument::maxAttributesPerElement;
    for (std::size_t shift = 0; shift <= 32; ++shift) {
        SCOPED_TRACE(shift);
        EXPECT_EQ(fault(attributes(cap, shift)), std::nullopt);
        EXPECT_EQ(fault(attributes(cap + 1, shift)), tooManyAttributes);
        EXPECT_EQ(fault(plain(cap, shift)), std::nullopt);
        EXPECT_EQ(fault(plain(cap + 1, shift)), tooManyAttributes);
        EXPECT_EQ(fault("<r>" + plain(cap, shift) + plain(cap, shift) + "<b/>" + plain(cap, 0) + "</r>"),
                  std::nullopt);
        EXPECT_EQ(fault("<r>" + plain(cap, shift) + "<b/>" + plain(cap + 1, 0) + "</r>"), tooManyAttributes);
    }
    // Seven bytes an element put the "</" of end tags, which make no node, astride every block boundary.
    std::string closed = "<r>";
    for (std::size_t i = 1; i < XmlDocument::maxNodes; ++i) {
        closed += "<e></e>";
    }
    EXPECT_EQ(fault(closed + "</r>"), std::nullopt);
    EXPECT_EQ(fault(closed + "<e></e></r>"), tooManyNodes);
    std::string references = "<r>";
    for (std::size_t i = 1; i < XmlDocument::maxNodes; ++i) {
        references += i % 3 == 0 ? "&amp;" : "&#9;";
    }
    EXPECT_EQ(fault(references + "</r>"), std::nullopt);
    EXPECT_EQ(fault(references + "&amp;</r>"), tooManyNodes);
}

// Markup is counted in the code units the parser will read; an encoding in which it cannot be is refused.
TEST(XmlHostileTest, EncodingsThatHideMarkupAreRefused) {
    const auto utf16 = [](std::string_view ascii) {
        std::string text = "\xFF\xFE";
        for (char c : ascii) {
            text += c;
            text += '\0';
        }
        return text;
    };
    std::string wide = "<a";
    for (std::size_t i = 0; i <= XmlDocument::maxAttributesPerElement; ++i) {
        wide += " a" + std::to_string(i) + "=''";
    }
    wide += "/>";
    struct Case {
        std::string input;
        bool parses;
    };
    const Case cases[] = {
        {utf16("<a b='1'/>"), true},
        {utf16(wide), false},
        {"<?xml version='1.0' encoding='ISO-8859-15'?><a/>", true},
        {"<?xml version='1.0' encoding = \"windows-1252\"?><a/>", true},
        {"<?xml version='1.0' encoding='UTF-16LE'?>" + utf16("<a/>").substr(2), false},
        {"<?xml version='1.0' encoding='ISO-2022-JP'?><a/>", false},
        {"<?xml version='1.0' encoding='UTF-7'?><a/>", false},
        {"<?xml version='1.0'" + std::string(5000, ' ') + "encoding='ISO-2022-JP'?><a/>", false},
        {std::string("\x4C\x6F\xA7\x94\x93\x40", 6), false}, // EBCDIC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 60)));
        EXPECT_EQ(XmlDocument::parse(c.input).has_value(), c.parses);
    }
}

TEST(XmlParseTest, DepthIsCapped) {
    const auto deepest = XmlDocument::parse(nested(XmlDocument::maxDepth));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->rootElement().stringValue(), "x");
    EXPECT_FALSE(XmlDocument::parse(nested(XmlDocument::maxDepth + 1)));
    EXPECT_FALSE(XmlDocument::parse(nested(10000)));
    // Unclosed nesting, as a recovering parser would otherwise try to close it all.
    std::string open;
    for (int i = 0; i < 10000; ++i) {
        open += "<d>";
    }
    EXPECT_FALSE(XmlDocument::parse(open));
}

// Declared entities are never substituted, so an expansion bomb expands to nothing.
TEST(XmlHostileTest, EntityExpansionBombIsNotExpanded) {
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            bomb += (i == 1 ? std::string("&lol;") : "&lol" + std::to_string(i - 1) + ";");
        }
        bomb += "\">\n";
    }
    bomb += "]>\n<lolz a=\"&lol9;\">&lol9;<b>&lol9;</b></lolz>";
    const auto doc = XmlDocument::parse(bomb);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->rootElement().stringValue(), "");
    EXPECT_EQ(doc->rootElement().attribute("a").value_or("missing").size(), 0u);

    // The same with parameter entities inside the internal subset.
    const auto parameters =
        XmlDocument::parse("<!DOCTYPE r [<!ENTITY % a \"<!ENTITY b 'boom'>\"> %a; ]><r>&b;</r>");
    if (parameters) {
        EXPECT_EQ(parameters->rootElement().stringValue(), "");
    }
}

TEST(XmlHostileTest, ExternalDtdAndFileEntitiesAreNeverRead) {
    TempDir dir;
    const auto secret = dir.write("secret.txt", "SECRET");
    const auto dtd = dir.write("evil.dtd", "<!ENTITY leak SYSTEM \"file://" + secret.string() +
                                               "\">\n<!ATTLIST r injected CDATA \"DEFAULT\">\n");
    const std::string inputs[] = {
        "<!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd.string() + "\"><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"file://" + secret.string() + "\">]><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + secret.string() + "\">]><r a=\"&leak;\">&leak;</r>",
        "<!DOCTYPE r [<!ENTITY % ext SYSTEM \"file://" + dtd.string() + "\"> %ext; ]><r>&leak;</r>",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const auto doc = XmlDocument::parse(input);
        if (!doc) {
            continue; // refusing is as good as ignoring
        }
        EXPECT_EQ(doc->rootElement().stringValue().find("SECRET"), std::string::npos);
        EXPECT_EQ(doc->rootElement().attribute("injected"), std::nullopt);
        EXPECT_EQ(doc->rootElement().attribute("a").value_or("").find("SECRET"), std::string::npos);
    }
}

// A listener on the loopback interface counts every connection the parser would make to fetch
// something, and closes it at once so that a faulty parser fails the test instead of hanging in it.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection >= 0) {
                    ++connections_;
                    ::close(connection);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        });
    }
    ~LoopbackListener() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int port() const { return port_; }
    // Connections so far, after a moment for one just made to be accepted.
    int connections() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return connections_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST(XmlHostileTest, NetworkEntitiesAreNeverFetched) {
    LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/x";
    const std::string inputs[] = {
        "<!DOCTYPE r [<!ENTITY net SYSTEM \"" + url + "\">]><r>&net;</r>",
        "<!DOCTYPE r SYSTEM \"" + url + "\"><r/>",
        "<!DOCTYPE r PUBLIC \"-//X//Y//EN\" \"" + url + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % net SYSTEM \"" + url + "\"> %net; ]><r/>",
        "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url + "\"/></r>",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const auto doc = XmlDocument::parse(input);
        if (doc) {
            EXPECT_EQ(doc->rootElement().stringValue(), "");
        }
        EXPECT_EQ(listener.connections(), 0);
    }
}

TEST(XmlParseTest, ParsesFilesWithinTheSizeCap) {
    TempDir dir;
    const auto file =
        dir.write("fontdefs.xml", "<font><id>f1</id><displayname>Font One</displayname></font>");
    const auto doc = XmlDocument::parseFile(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->rootElement().firstChild("displayname")->stringValue(), "Font One");
    EXPECT_FALSE(XmlDocument::parseFile(file, 10));
    EXPECT_FALSE(XmlDocument::parseFile(dir / "missing.xml"));
    EXPECT_FALSE(XmlDocument::parseFile(dir.path()));
}

TEST(XmlWriteTest, PrettyPrintsWithoutTouchingText) {
    XmlElement root("tovrin");
    root.addAttribute("data-struct-version", "1.5");
    root.addAttribute("platform-type", "MAC");
    root.addAttribute("xml:space", "preserve");
    root.addAttribute("platform-type", "LINUX"); // replaced in place
    XmlElement& pages = root.addChild("pages");
    pages.addChild("page").addAttribute("a-page", "10");
    root.addChild(XmlElement("barline-right", "single"));
    XmlElement& mixed = root.addChild("arbitrary-text");
    mixed.addText(" lead ");
    mixed.addChild("b").addChild(XmlElement("i", "x"));
    mixed.addText(" tail ");
    root.addChild("empty");

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<tovrin data-struct-version=\"1.5\" platform-type=\"LINUX\" xml:space=\"preserve\">\n"
        "  <pages>\n"
        "    <page a-page=\"10\"/>\n"
        "  </pages>\n"
        "  <barline-right>single</barline-right>\n"
        "  <arbitrary-text> lead <b><i>x</i></b> tail </arbitrary-text>\n"
        "  <empty/>\n"
        "</tovrin>\n";
    EXPECT_EQ(XmlDocument(root).xmlString(), expected);
}

TEST(XmlWriteTest, TextsAndAttributesReadBackExactly) {
    const std::string texts[] = {
        "plain",
        "  leading and trailing  ",
        "   ",
        "a & b < c > d \"q\" 'a'",
        "tab\there\nline\r\nwindows\rmac",
        "]]> <![CDATA[ x",
        "\xC3\xA9\xE2\x99\xAF\xF0\x9D\x84\x9E", // é, sharp sign, G clef
        "&amp; written literally",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        XmlElement root("r");
        root.addAttribute("v", text);
        root.addChild(XmlElement("t", text));
        const auto back = XmlDocument::parse(XmlDocument(root).xmlString());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rootElement().attribute("v"), text);
        EXPECT_EQ(back->rootElement().firstChild("t")->stringValue(), text);
    }
}

TEST(XmlWriteTest, TextXmlCannotCarryBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {std::string("a\x01"
                     "b"),
         "a" + replacement + "b"},
        {std::string("nul\0x", 5), "nul" + replacement + "x"},
        {"bad \xFF byte", "bad " + replacement + " byte"},
        {"cut \xC3", "cut " + replacement},
        {"overlong \xC0\xAF", "overlong " + replacement + replacement},
        {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
        {"nonchar \xEF\xBF\xBE", "nonchar " + replacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        XmlElement root("r");
        root.addAttribute("v", c.input);
        root.addChild(XmlElement("t", c.input));
        const auto back = XmlDocument::parse(XmlDocument(root).xmlString());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rootElement().attribute("v"), c.expected);
        EXPECT_EQ(back->rootElement().firstChild("t")->stringValue(), c.expected);
    }
}

TEST(XmlWriteTest, WrittenDocumentsReadBackToTheSameTree) {
    XmlElement root("tovrin");
    root.addAttribute("xml:space", "preserve");
    XmlElement& song = root.addChild("song");
    song.addAttribute("rows", "2");
    XmlElement& title = song.addChild("title");
    title.addAttribute("type", "song-property");
    XmlElement& run = title.addChild("formatted-texts").addChild("formatted-text");
    run.addAttribute("font-family", "Helvetica");
    run.addChild(XmlElement("arbitrary-text", " Intro "));
    const XmlDocument doc(root);
    const auto back = XmlDocument::parse(doc.xmlString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->xmlString(), doc.xmlString());
    EXPECT_EQ(back->xmlData(), doc.xmlData());
}

TEST(XmlElementTest, CopiesAreDeepAndTextsJoin) {
    XmlElement original("a");
    original.addChild("b").addText("one");
    XmlElement copy = original;
    copy.firstChild("b")->addText("two");
    EXPECT_EQ(original.stringValue(), "one");
    EXPECT_EQ(copy.stringValue(), "onetwo");
    EXPECT_EQ(copy.firstChild("b")->content().size(), 1u);
    copy.setStringValue("");
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(original.isEmpty());
}

namespace {

std::string written(const XmlElement& element) {
    return XmlDocument(element).xmlString();
}

// What a streaming parse gives a reader: the root and the elements before the list when the list opens, each
// child of the list written out when it is handed over (so that one handed over before it is complete, or
// changed by the parser after, shows), and the document with its report.
struct Streamed {
    bool opened = false;
    std::string root;
    std::vector<std::string> before;
    std::vector<std::string> items;
    std::optional<XmlDocument> document;
    XmlDocument::ParseReport report;
};

// What the reader does with each child once it has read it: nothing, clear it itself, or hand it back to the
// parse to be let go of there.
enum class LetGo { Keep, Clear, Release };

Streamed readStreaming(const std::string& input, LetGo letGo) {
    const bool clearItems = letGo != LetGo::Keep;
    platform::XmlStreamingParse parse(std::vector<std::uint8_t>(input.begin(), input.end()), "list");
    Streamed streamed;
    std::vector<const XmlElement*> handedOver;
    if (std::optional<platform::XmlStreamingParse::Opening> opening = parse.waitForList()) {
        streamed.opened = true;
        streamed.root = written(opening->root);
        for (const XmlElement* element : opening->before) {
            streamed.before.push_back(written(*element));
        }
        std::vector<XmlElement*> items;
        while (parse.nextItems(items)) {
            for (XmlElement* item : items) {
                streamed.items.push_back(written(*item));
                if (letGo == LetGo::Clear) {
                    item->clear();
                }
                handedOver.push_back(item);
            }
            if (letGo == LetGo::Release) {
                parse.release(items);
                EXPECT_TRUE(items.empty());
            }
        }
    }
    streamed.document = parse.finish(&streamed.report);
    // The parse is over, refused or not: what was handed over is still there, as the reader left it.
    std::vector<std::string> atTheEnd;
    for (const XmlElement* item : handedOver) {
        atTheEnd.push_back(written(*item));
    }
    if (!clearItems) {
        EXPECT_EQ(atTheEnd, streamed.items);
    }
    return streamed;
}

std::string listItems(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        items += "<item n='" + std::to_string(i) + "'><v>text " + std::to_string(i) + "</v><w/></item>\n";
    }
    return items;
}

} // namespace

// Read while it is parsed, a document gives what XmlDocument::parse gives, refusals and repairs included; the
// list's children are handed over whole, in order, once each, and only those of the root's first "list".
TEST(XmlStreamingTest, HandsOverTheListAsItIsReadAndEndsAsParseDoes) {
    using namespace std::string_literals;
    const std::string items = listItems(50);
    std::string deep;
    for (int i = 0; i < XmlDocument::maxDepth; ++i) {
        deep += "<d>";
    }
    std::string crowded;
    for (std::size_t i = 0; i <= XmlDocument::maxNodes; ++i) {
        crowded += "<e/>";
    }
    const std::string whole = "<root a='1' b='&amp;'><head>h</head><lines><l/></lines>\n<list k='v'>\n" +
                              items + "</list><tail/></root>";
    const std::string broken = "<root><head/><list>" + items;
    struct Case {
        const char* what;
        std::string input;
    };
    const Case cases[] = {
        {"the list between other elements", whole},
        {"the list first", "<root><list>" + items + "</list><head/></root>"},
        {"no list", "<root><head/><other>" + items + "</other></root>"},
        {"an empty list", "<root><list/></root>"},
        {"the root is no list", "<list>" + items + "</list>"},
        {"two lists", "<root><list>" + items + "</list><list><second/></list></root>"},
        {"a list deeper down", "<root><x><list><inner/></list></x><list>" + items + "</list></root>"},
        {"text, comments and entities in the list",
         "<root><list> <item/>words &amp; more<!-- c --><item>x<?p?>y</item> </list></root>"},
        {"closing tags missing at the end", broken + "<item><v>x"},
        {"an unquoted attribute after many children", broken + "<item n=1/></list></root>"},
        {"a NUL after many children", broken + "\0<item/></list></root>"s},
        {"junk after the root", "<root><list>" + items + "</list></root>junk"},
        {"a second root", "<root><list>" + items + "</list></root><root/>"},
        {"nested too deep after many children", broken + deep},
        {"past a cap", "<root><list>" + items + crowded + "</list></root>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument::ParseReport report;
        const std::optional<XmlDocument> parsed = XmlDocument::parse(
            std::span(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()), &report);
        const Streamed streamed = readStreaming(c.input, LetGo::Keep);
        ASSERT_EQ(streamed.document.has_value(), parsed.has_value());
        if (!parsed) {
            // Children handed back to a parse that is then refused are let go of all the same.
            const Streamed released = readStreaming(c.input, LetGo::Release);
            EXPECT_FALSE(released.document);
            EXPECT_EQ(released.items, streamed.items);
        }
        EXPECT_EQ(streamed.report.tooLarge, report.tooLarge);
        EXPECT_EQ(streamed.report.excess, report.excess);
        EXPECT_EQ(streamed.report.closedAtEnd, report.closedAtEnd);
        // What the reader was handed, as the whole document holds it.
        std::vector<std::string> expectedItems;
        if (parsed) {
            EXPECT_EQ(streamed.document->xmlString(), parsed->xmlString());
            const XmlElement& root = parsed->rootElement();
            const XmlElement* list = root.firstChild("list");
            ASSERT_EQ(streamed.opened, list != nullptr);
            if (list == nullptr) {
                continue;
            }
            XmlElement head(root.name());
            for (const auto& [name, value] : root.attributes()) {
                head.appendAttribute(name, value);
            }
            EXPECT_EQ(streamed.root, written(head));
            std::vector<std::string> before;
            for (const XmlElement* child : root.childElements()) {
                if (child == list) {
                    break;
                }
                before.push_back(written(*child));
            }
            EXPECT_EQ(streamed.before, before);
            for (const XmlElement* item : list->childElements()) {
                expectedItems.push_back(written(*item));
            }
            EXPECT_EQ(streamed.items, expectedItems);
        } else if (streamed.opened) {
            // A refused document hands over what it read whole before the fault, as the intact one holds it.
            const std::optional<XmlDocument> intact =
                XmlDocument::parse("<root><list>" + items + "</list></root>");
            for (const XmlElement* item : intact->rootElement().firstChild("list")->childElements()) {
                expectedItems.push_back(written(*item));
            }
            ASSERT_LE(streamed.items.size(), expectedItems.size());
            expectedItems.resize(streamed.items.size());
            EXPECT_EQ(streamed.items, expectedItems);
        }
    }
}

// The reader may let go of each child it was handed while the parse goes on, itself or by handing it back to
// the parse (whose thread clears it, during the parse or after it); the document holds them cleared.
TEST(XmlStreamingTest, ChildrenTheReaderClearedOrHandedBackStayCleared) {
    for (const int count : {200, 5000}) {
        const std::string input = "<root><list>" + listItems(count) + "</list><tail>t</tail></root>";
        for (const LetGo letGo : {LetGo::Clear, LetGo::Release}) {
            SCOPED_TRACE(std::to_string(count) + (letGo == LetGo::Clear ? " cleared" : " handed back"));
            const Streamed streamed = readStreaming(input, letGo);
            ASSERT_TRUE(streamed.document);
            EXPECT_EQ(streamed.items.size(), static_cast<std::size_t>(count));
            const XmlElement* list = streamed.document->rootElement().firstChild("list");
            ASSERT_NE(list, nullptr);
            const std::vector<const XmlElement*> children = list->childElements();
            ASSERT_EQ(children.size(), static_cast<std::size_t>(count));
            for (const XmlElement* child : children) {
                EXPECT_EQ(child->name(), "item");
                EXPECT_TRUE(child->isEmpty());
                EXPECT_TRUE(child->attributes().empty());
            }
            EXPECT_EQ(streamed.document->rootElement().firstChild("tail")->stringValue(), "t");
        }
    }
}

// A reader that gives up, at any point, stops the parse and waits for its thread; one that stops taking
// children and asks for the document (as a reader that wants the whole tree after all does) gets all of it,
// although the parser waits for a reader that falls far behind.
TEST(XmlStreamingTest, AReaderMayStopTakingChildrenAtAnyPoint) {
    const std::string input = "<root><list>" + listItems(20000) + "</list></root>";
    for (int stage = 0; stage < 5; ++stage) {
        SCOPED_TRACE(stage);
        platform::XmlStreamingParse parse(std::vector<std::uint8_t>(input.begin(), input.end()), "list");
        if (stage == 0) {
            continue;
        }
        ASSERT_TRUE(parse.waitForList());
        std::vector<XmlElement*> items;
        if (stage % 2 == 0) {
            ASSERT_TRUE(parse.nextItems(items));
            EXPECT_FALSE(items.empty());
        }
        if (stage >= 3) {
            XmlDocument::ParseReport report;
            const std::optional<XmlDocument> document = parse.finish(&report);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->rootElement().firstChild("list")->childElements().size(), 20000u);
        }
    }
}

// Packed bytes are unpacked on the parse's thread and read as the same bytes unpacked would be; bytes that do
// not unpack cleanly are never parsed (no list opens, no document), and the unpacking tells what was wrong.
TEST(XmlStreamingTest, PackedBytesAreUnpackedBeforeTheParseAndRefusedUnparsedWhenTheyDoNotUnpack) {
    const std::string input = "<root><head/><list>" + listItems(100) + "</list></root>";
    const std::vector<std::uint8_t> plain(input.begin(), input.end());
    const std::vector<std::uint8_t> packed = *platform::gzipDeflate(plain);
    std::vector<std::uint8_t> badCheck = packed;
    badCheck[badCheck.size() - 6] ^= 0xFF; // the trailer's check value
    std::vector<std::uint8_t> trailing = packed;
    trailing.push_back(0);
    std::string bomb = "<root>";
    bomb.resize(XmlDocument::maxInputBytes + 1, ' ');
    const std::vector<std::uint8_t> nothingPacked = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3,
                                                     3,    0,    0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool unpacked;
        bool tooLarge;
        bool bytesAfterStream;
    };
    const Case cases[] = {
        {"a gzip stream", packed, true, false, false},
        {"a damaged check value", badCheck, false, false, false},
        {"not packed at all", plain, false, false, false},
        {"a byte after the stream", trailing, true, false, true},
        {"a gzip stream of nothing", nothingPacked, false, false, false},
        {"past the cap", *platform::gzipDeflate(std::vector<std::uint8_t>(bomb.begin(), bomb.end())), false,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::XmlStreamingParse parse(platform::XmlStreamingParse::Packed{}, c.bytes, "list");
        const std::optional<platform::XmlStreamingParse::Opening> opening = parse.waitForList();
        std::size_t items = 0;
        if (opening) {
            std::vector<XmlElement*> handed;
            while (parse.nextItems(handed)) {
                items += handed.size();
            }
        }
        const platform::XmlStreamingParse::Unpacking unpacking = parse.unpacking();
        EXPECT_EQ(unpacking.unpacked, c.unpacked);
        EXPECT_EQ(unpacking.report.tooLarge, c.tooLarge);
        EXPECT_EQ(unpacking.report.bytesAfterStream, c.bytesAfterStream);
        XmlDocument::ParseReport report;
        const std::optional<XmlDocument> document = parse.finish(&report);
        if (c.bytes == packed) {
            ASSERT_TRUE(opening);
            EXPECT_EQ(items, 100u);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->xmlString(), XmlDocument::parse(input)->xmlString());
        } else {
            EXPECT_FALSE(opening);
            EXPECT_FALSE(document);
            EXPECT_FALSE(report.tooLarge);
        }
    }
}
