#pragma once

#include "model/TOVChordElems.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/foundation/XmlElement.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Bar;
class Document;
class Line;
class Note;
class NoteTone;
class NoteUnit;
class Page;
class Symbol;

// Reads and writes the "tovz" interchange file: one gzip stream of a UTF-8 XML document that mirrors the
// song model. A fresh parser is made for every load and every save; a load fills a Document that was just
// inserted and holds nothing yet, and after it the parser keeps the file's data version and plug-in font.
//
// Reading never fails on content: unknown words read as the field's default or skip their element and
// numbers are clamped to the ranges the model holds. Only a container or XML that cannot be read, or a
// layout that does not fit the pages and lines the file itself declares, fails the load, with a plain NO.
class TOVDocumentParser {
public:
    // The data version this program writes.
    static constexpr std::string_view currentDataVersion = "1.5";

    // How the formatted-text reader finds fonts: a font by name (PostScript, full or family name) at a
    // size, or none; and the default user font at a size. Without a registered lookup every name is taken
    // as it stands and the default font is "DejaVuSans", which keeps the reader usable where no font
    // service runs (the fuzz target). The application and the tools that read songs install the machine's
    // fonts (TOVApplicationController::registerServices).
    struct FontLookup {
        std::function<std::optional<platform::TextFont>(const QString& name, double size)> named;
        std::function<platform::TextFont(double size)> userFont;
    };
    static void setFontLookup(FontLookup lookup);

    bool saveTOVZDocumentToUrlFromDocument(const std::filesystem::path& url, const Document* document);
    bool loadTOVZDocumentFromUrlToDocument(const std::filesystem::path& url, Document* document);
    // The same on bytes in memory: the gzip stream of the document, or none when it cannot be built.
    std::optional<std::vector<std::uint8_t>> tovzDataFromDocument(const Document* document);
    bool loadTOVZDocumentFromDataToDocument(std::span<const std::uint8_t> data, Document* document);
    // Whether a load builds the bars while the XML is still being parsed, on a thread of its own (the
    // default), or parses the whole tree first. Both make the same song and give the same reasons and
    // notices.
    void setLoadsWhileParsing(bool whileParsing) { loadsWhileParsing_ = whileParsing; }

    // What opening a document does once its file is read, so that every program that opens songs (the
    // document window, the tools) holds the same song: the song takes the plug-in font the file names,
    // even when that font is not installed here; every bar's content fits its time signature; the ties
    // the file marks are made (the reader only marks their tones), each only between two tones of the same
    // pitch, a tie to another pitch being left out with a notice naming its bar; pending changes are
    // processed.
    void completeOpenedDocument(Document* document);

    // Why the last load or save failed ("the file is cut short: ..."), the end of a sentence such as "cannot
    // be loaded: ..."; empty after a success. A file that cannot be opened is said in words a musician can
    // pass on: what is wrong with it and what to do. A save fails when the file would not open again (past
    // the reader's caps, or with pages or lines the format cannot hold), so that no song is written that
    // cannot be read back.
    const std::string& failureReason() const { return failureReason_; }
    // A reason as a sentence of its own, for a message that shows it alone: a capital first, a full stop
    // last.
    static std::string sentenceOfReason(std::string reason);

    // What the last load cut or left out, each in a sentence for the notice after the load (texts longer
    // than maxTextLength cut, notes, tones, chords and marks a bar cannot hold left out); empty when the
    // song came in whole.
    const std::vector<std::string>& loadNotices() const { return loadNotices_; }
    // The notice of pages left empty behind the song and left out, for every reader that leaves them out.
    static std::string emptyPagesNotice(std::size_t pages);
    // The largest song file read, packed: no more than its XML may unpack to (a song's XML packs to a
    // small part of that), so that the editor and the tools refuse the same files.
    static constexpr std::size_t maxFileBytes = platform::XmlDocument::maxInputBytes;
    // Why a file beginning with these bytes cannot be a song file (a gzip or zlib stream), in the words
    // of a refused load; none when it may be. Enough to refuse a file before the rest of it is read.
    static std::optional<std::string> faultOfFileHead(std::span<const std::uint8_t> head);
    // The longest text (in UTF-16 code units) a song property, mark or free text is read with.
    static constexpr qsizetype maxTextLength = 64 * 1024;
    // The most marks (symbols) one bar is read with.
    static constexpr std::size_t maxSymbolsInBar = 256;
    // The most chords one bar is read with (a bar of the longest time has 56 places a 32nd apart).
    static constexpr std::size_t maxChordsInBar = 256;

    const std::optional<QString>& dataVersion() const { return dataVersion_; }
    const std::optional<QString>& fontID() const { return fontID_; }
    const std::optional<QString>& fontName() const { return fontName_; }

    // A file is old (its tuplets delimited by "beam", its chords set with the default notation profile)
    // when its version is at most 1.4, and later than this program when it is above 1.5; versions compare
    // component by component as numbers ("1.10" is later than "1.5"). No version is old and not later.
    static bool isOldDataVersion(const std::optional<QString>& version);
    static bool isLaterDataVersion(const std::optional<QString>& version);

    // Vocabularies: code to word (empty when the code has none) and word to code (0 when unmatched).
    static std::string serializeBarlineType(int type);
    static int deserializeBarlineType(std::optional<std::string_view> word);
    static std::optional<platform::XmlElement> serializeClefType(int type);
    static std::optional<platform::XmlElement> serializeKeyType(int type);
    static std::optional<platform::XmlElement> serializeTimeType(int type);
    static int deserializeClefType(const platform::XmlElement* element);
    static int deserializeKeyType(const platform::XmlElement* element);
    static int deserializeTimeType(const platform::XmlElement* element);
    static std::string serializeToolsSymbolType(int type);
    static int deserializeToolsSymbolType(std::optional<std::string_view> word);
    static std::string serializeSymbolType(int type);
    static int deserializeSymbolType(std::optional<std::string_view> word);
    static std::string selializeNoteHeadType(int type);
    static int deserializeNoteHeadType(std::optional<std::string_view> word);
    static std::string serializeAccidentalType(int type);
    static int deserializeAccidentalType(std::optional<std::string_view> word);
    static std::string serializeArticulationType(int type);
    static int deserializeArticulationType(std::optional<std::string_view> word);

    // Positions and sizes: points written in staff spaces (points / 5.9) with "%g"; read back as a
    // single-precision number times 5.9.
    static std::string serializeFloatValue(double points);
    static double deserializeFloatSting(std::optional<std::string_view> text);
    static void serializeFrameIntoPosSize(const platform::Rect& frame, platform::XmlElement& element,
                                          bool pos, bool size);
    static void serializeFrameOfResizableFixedSymbolInto(const Symbol* symbol, platform::XmlElement& element);
    static platform::Rect deserializeFrameFromPosSize(const platform::XmlElement& element, bool pos,
                                                      bool size);

    static platform::XmlElement serializeChordValue(const TOVChordElems& elems);
    static TOVChordElems deserializeChordValueFromXML(const platform::XmlElement& element);

    static platform::XmlElement serializeAttributedString(const platform::AttributedString& text);
    static platform::AttributedString
    deserializeAttributedStringDefaultFontSize(const platform::XmlElement& element, double defaultFontSize);
    // The exact archive of a formatted text beside the run list; none unless it says it is ours and decodes.
    static std::optional<platform::AttributedString>
    deserializeBase64AttributedString(const platform::XmlElement& element);

    void serializeBarInto(const Bar* bar, platform::XmlElement& part) const;
    void deserializeBarInBar(const platform::XmlElement& part, Bar* bar) const;
    void serializeNoteInto(const Note* note, platform::XmlElement& harmonies) const;
    void deserializeHarmoniesElemInBar(const platform::XmlElement& harmonies, Bar* bar) const;

private:
    bool fail(std::string reason);
    // Reading lets go of each measure-set of the tree once its bars stand: the song grows as the tree
    // shrinks, so a long song never holds both whole.
    bool loadFromXmlRoot(platform::XmlElement& root, Document* document);
    // The same while the parse goes on: the bars of each measure-set are built as soon as it has been read.
    bool loadWhileParsing(platform::XmlStreamingParse& parse,
                          const platform::XmlStreamingParse::Opening& opening, Document* document);
    bool finishLoading(const platform::XmlElement* symbols, Document* document);
    void readRootAttributes(const platform::XmlElement& root);
    void deserializeHistoryInDocument(const platform::XmlElement& history, Document* document) const;
    static void deserializePagesInDocument(const platform::XmlElement& pages, Document* document);
    bool deserializeLinesFromXMLInDocument(const platform::XmlElement& lines, Document* document,
                                           std::vector<Line*>& created);
    void deserializeSongFromXMLInDocument(const platform::XmlElement& song, Document* document) const;
    bool deserializeBarSetsFromXMLInLines(platform::XmlElement& sets, const std::vector<Line*>& lines);
    // Where the next measure-set's bars go: the line, the bars placed in it so far, the next bar's number.
    struct BarPlacement {
        std::size_t line = 0;
        std::uint64_t placed = 0;
        std::uint64_t number = 0;
    };
    bool deserializeBarSetInLines(platform::XmlElement& set, const std::vector<Line*>& lines,
                                  BarPlacement& at);
    void deserializeToolsSymbolsInDocument(const platform::XmlElement& symbols, Document* document) const;
    static bool checkAndRepairStructure(Document* document);
    static std::optional<std::string> layoutFaultForSaving(const Document* document);

    void serializeSymbolsInto(const Bar* bar, platform::XmlElement& part) const;
    void deserializeSymbolsInBar(const platform::XmlElement& symbols, Bar* bar) const;
    void deserializeChordsInBar(const platform::XmlElement& chords, Bar* bar) const;
    platform::XmlElement serializeTone(const NoteTone* tone, const Note* note) const;
    void deserializeTonesFromXMLInUit(const platform::XmlElement* notes, NoteUnit* unit) const;
    class BarTicks;
    void deserializeTupletHarmonyElemsArrayInBar(const std::vector<const platform::XmlElement*>& members,
                                                 Bar* bar, bool triplet, BarTicks& taken) const;
    void deserializeHarmonyElemsArrayInBar(const std::vector<const platform::XmlElement*>& members, Bar* bar,
                                           BarTicks& taken) const;
    static int noteUnitKindOfXMLElem(const platform::XmlElement* notes);
    static int beamTypeTupletForOldNoteUnit(const NoteUnit* unit);
    std::optional<platform::AttributedString> deserializeTextOfElement(const platform::XmlElement& owner,
                                                                       double defaultFontSize) const;
    QString cappedString(const std::string& text) const;

    std::optional<QString> dataVersion_;
    std::optional<QString> fontID_;
    std::optional<QString> fontName_;
    bool oldFile_ = true;
    bool loadsWhileParsing_ = true;
    std::string failureReason_;
    std::vector<std::string> loadNotices_;
    // Counted while a load reads, for its notices.
    mutable std::uint64_t textsCut_ = 0;
    mutable std::uint64_t objectsLeftOut_ = 0;
};
