/*
 * Reads and writes the program's song files, which are gzip-packed XML whose root holds a chord
 * history, per-page line-slot counts, the song and its lines, one measure-set per bar and
 * free-standing drawing tools. Saving walks the Document's pages, lines and bars in order and
 * turns model codes into words through the fixed tables below; loading reverses this, either from
 * the whole parsed tree or bar by bar while a streaming parse is still running. Each load first
 * resets the parser's per-load state: the file's data version, its custom font, counts of texts
 * cut and objects left out, notices and the failure reason. completeOpenedDocument reads the font
 * fields that readRootAttributes set, so it only applies a font after a load has run.
 */
#include "document/TOVDocumentParser.h"

#include "model/Bar.h"
#include "model/Chord.h"
#include "model/ChordHistory.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/SymbolTools.h"
#include "model/TOVChordElems.h"
#include "model/TOVChordMeasuring.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/StringUtils.h"
#include "platform/foundation/XmlDocument.h"

#include <QStringList>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <utility>

using platform::XmlElement;

namespace {

// The distance between two staff lines: positions in the file are counted in these.
// A full line of bars spans this many points; bar widths are stored as a share of it.
constexpr double kLineWidth = 520.0;
// The stem height of a unit whose own height the file does not carry.
constexpr double kPlainStemHeight = 15.0;
// The longest length a unit's type can hold (TOVLengthBeat marks a one-beat slash).
constexpr std::int64_t kMaxUnitLength = TOVLengthBeat - 1;
// The line slots of a page and the bars of a line the file format knows.
constexpr std::uint64_t kMinLinesOnPage = 8;
constexpr std::uint64_t kMaxLinesOnPage = 12;
constexpr std::uint64_t kMaxBarsInLine = 8;
// The longest bar a time signature makes (7/4), and the shortest value written (a 32nd, or a tuplet
// of three 64ths).
constexpr std::uint64_t kLongestBarTicks = 1680;
// With kLongestBarTicks at 1680 and this floor of 30 ticks per note, BarTicks::take can accept at
// most 1680 / 30 = 56 notes in one bar, however the file spaces them.
constexpr std::uint64_t kShortestValueTicks = 30;

// One entry of a vocabulary, a model code with the word the file uses for it. Both directions are
// linear scans in table order: wordOf finds the first entry with a code, and codeOf the first
// whose word matches without regard to case.
struct Word {
    int code;
    std::string_view word; // its length known, as every word read is matched against whole tables
};

// A code missing from this table is written as "single" by serializeBarlineType, and an unknown
// word reads as TOVBarlineSingle, so every bar line written or read has a type.
constexpr Word kBarlineWords[] = {
    {0x500, "single"},         {0x501, "dotted"},          {0x502, "great-double"}, {0x503, "double"},
    {0x504, "repeat-forward"}, {0x505, "repeat-backward"}, {0x506, "repeat-both"},  {0x507, "transparent"}};
// Clef, key and time words are written as the "type" attribute of their own element by
// typedElement; an element whose word is not listed reads as code 0, which serializeBarInto treats
// as no clef, key or time at all.
constexpr Word kClefWords[] = {{0x100, "clef-g"}, {0x101, "clef-f"}};
constexpr Word kKeyWords[] = {{0x200, "key-sharp1"}, {0x201, "key-sharp2"}, {0x202, "key-sharp3"},
                              {0x203, "key-sharp4"}, {0x204, "key-sharp5"}, {0x205, "key-sharp6"},
                              {0x206, "key-sharp7"}, {0x207, "key-flat1"},  {0x208, "key-flat2"},
                              {0x209, "key-flat3"},  {0x20A, "key-flat4"},  {0x20B, "key-flat5"},
                              {0x20C, "key-flat6"},  {0x20D, "key-flat7"},  {0x20E, "key-natural"}};
constexpr Word kTimeWords[] = {
    {0x300, "time-1_4"}, {0x301, "time-2_4"}, {0x302, "time-3_4"},  {0x303, "time-4_4"}, {0x304, "time-5_4"},
    {0x305, "time-6_4"}, {0x306, "time-7_4"}, {0x307, "time-3_8"},  {0x308, "time-5_8"}, {0x309, "time-6_8"},
    {0x30A, "time-7_8"}, {0x30B, "time-9_8"}, {0x30C, "time-12_8"}, {0x30D, "time-C"}};
// A tool whose word is not listed here reads as 0 in deserializeToolsSymbolType and is skipped by
// deserializeToolsSymbolsInDocument; on saving, a document symbol whose code is not listed is not
// written.
constexpr Word kToolWords[] = {{0xC00, "free-text"}, {0xC01, "arrow"}, {0xC02, "wave"}, {0xC03, "line"}};
// Codes are grouped by their bits above the low byte: serializeSymbolsInto and
// deserializeSymbolsInBar take type & ~0xFF as the category that decides the element name and the
// model class. A word not in this table reads as 0, and every symbol reader skips that code.
constexpr Word kSymbolWords[] = {{0x400, "reharsal"},
                                 {0x600, "dacapo"},
                                 {0x601, "dalsegno"},
                                 {0x602, "to-coda"},
                                 {0x603, "coda"},
                                 {0x604, "segno"},
                                 {0x605, "fine"},
                                 {0x606, "volta-begin"},
                                 {0x607, "volta-end"},
                                 {0x608, "bis-begin"},
                                 {0x609, "bis-end"},
                                 {0x60A, "straight"},
                                 {0x60B, "repeat-times"},
                                 {0x60C, "simile"},
                                 {0x60D, "tacet"},
                                 {0x60F, "repeat-prev-bar-1"},
                                 {0x610, "repeat-prev-bar-2"},
                                 {0x611, "repeat-prev-bar-4"},
                                 {0x700, "fff"},
                                 {0x701, "ff"},
                                 {0x702, "f"},
                                 {0x703, "mf"},
                                 {0x704, "ppp"},
                                 {0x705, "pp"},
                                 {0x706, "p"},
                                 {0x707, "mp"},
                                 {0x708, "fp"},
                                 {0x709, "sf"},
                                 {0x70A, "sfz"},
                                 {0x70B, "fz"},
                                 {0x70C, "crescendo"},
                                 {0x70D, "decrescendo"},
                                 {0x800, "8va"},
                                 {0x801, "8va-bassa"},
                                 {0x802, "15ma"},
                                 {0x803, "15ma-bassa"},
                                 {0x900, "rit"},
                                 {0x901, "poco-rit"},
                                 {0x902, "accel"},
                                 {0x903, "poco-accel"},
                                 {0x904, "a-tempo"},
                                 {0x905, "rubato"},
                                 {0x906, "speed"},
                                 {0x907, "shuffle8"},
                                 {0x908, "shuffle16"},
                                 {0xA00, "push8"},
                                 {0xA01, "push16"}};
// An unknown head word reads as 0, the first entry, so a tone always gets some head.
constexpr Word kHeadWords[] = {{0, "normal"}, {1, "x"}, {2, "none"}};
constexpr Word kAccidentalWords[] = {
    {0xF00, "sharp"}, {0xF01, "double-sharp"}, {0xF02, "flat"}, {0xF03, "double-flat"}, {0xF04, "natural"}};
// readArticulations keeps each code once per tone; a word outside this table reads as 0 and then
// counts as a code like any other, so a second unknown articulation on a tone is left out.
constexpr Word kArticulationWords[] = {{0xB00, "tenuto"},  {0xB01, "staccato"}, {0xB02, "fermata"},
                                       {0xB03, "accento"}, {0xB04, "marcato"},  {0xB05, "arpegio"},
                                       {0xB06, "slur"}};
// The table lists sharp and flat spellings as separate codes, giving 17 pitches; both the root
// ("step1") and the bass ("base") of a chord are read and written through it.
constexpr Word kPitchWords[] = {{0, "C"},   {1, "C#"}, {2, "Db"},  {3, "D"},   {4, "D#"}, {5, "Eb"},
                                {6, "E"},   {7, "F"},  {8, "F#"},  {9, "Gb"},  {10, "G"}, {11, "G#"},
                                {12, "Ab"}, {13, "A"}, {14, "A#"}, {15, "Bb"}, {16, "B"}};
// The codes are not contiguous: 9 has no word. serializeChordValue writes "none" for such a code
// or a negative one, and "none" matches no entry, so it reads back as kNoQuality.
constexpr Word kQualityWords[] = {{0, "6"},   {1, "m"},    {2, "m7-5"}, {3, "7"},    {4, "m6"},
                                  {5, "dim"}, {6, "maj7"}, {7, "m7"},   {8, "dim7"}, {10, "mmaj7"}};
// Tension codes leave gaps as well (19, 23, 26 and others have no word); any of them is written as
// "none" and reads back as kNoTension.
constexpr Word kTensionWords[] = {
    {0, "sus4"},      {1, "+5"},        {2, "6"},        {3, "9"},        {4, "11"},        {5, "13"},
    {6, "omit3"},     {7, "add9"},      {8, "-5"},       {9, "6/9"},      {10, "-9"},       {11, "+11"},
    {12, "-13"},      {13, "omit5"},    {14, "2"},       {15, "+5(9)"},   {16, "6/9(+11)"}, {17, "+9"},
    {18, "11(13)"},   {20, "+"},        {21, "sus4(9)"}, {22, "-5(9)"},   {24, "9(11)"},    {25, "11(-13)"},
    {28, "sus4(-9)"}, {29, "+5(-9)"},   {31, "9(+11)"},  {32, "+11(13)"}, {35, "4"},        {36, "-5(-9)"},
    {38, "9(13)"},    {39, "+11(-13)"}, {43, "+5(+9)"},  {45, "9(-13)"},  {50, "-5(+9)"},   {52, "-9(13)"},
    {59, "-9(-13)"},  {66, "+9(-13)"}};

// The values a chord step gets when the file gives "none", a word outside its table or no
// attribute at all.
constexpr int kNoPitch = TOVChordNoStep;
constexpr int kNoQuality = TOVChordPlainTriad;
constexpr int kNoTension = TOVChordNoTension;

// Words are matched without regard to the case of their (ASCII) letters.
bool sameWord(std::string_view text, std::string_view word) {
    // Lengths are compared first, so a prefix never matches: "C" does not match "C#". Only ASCII
    // A–Z are folded, so the bytes of a multi-byte UTF-8 word must match exactly.
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(word[i])) {
            return false;
        }
    }
    return true;
}

// An absent attribute never matches, so a missing "flip", "stemless" or "stem-direction" reads as
// false, not flipped, or up.
bool matches(std::optional<std::string_view> text, std::string_view word) {
    return text && sameWord(*text, word);
}

// Gives an empty string for a code the table does not hold; callers read the empty string as "no
// word" and then skip the element or fall back to a default.
template <std::size_t N>
std::string wordOf(const Word (&table)[N], int code) {
    for (const Word& w : table) {
        if (w.code == code) {
            return std::string(w.word);
        }
    }
    return {};
}

// Gives no value for an absent attribute or an unknown word, leaving each caller to choose its
// default through value_or.
template <std::size_t N>
std::optional<int> codeOf(const Word (&table)[N], std::optional<std::string_view> text) {
    if (text) {
        for (const Word& w : table) {
            if (sameWord(*text, w.word)) {
                return w.code;
            }
        }
    }
    return std::nullopt;
}

// An absent attribute reads as 0, which callers then clamp or replace: a page without "a-page"
// falls outside 8..12 and becomes 10.
std::int64_t integerAttr(const XmlElement& element, std::string_view name) {
    const std::optional<std::string_view> text = element.attributeView(name);
    return text ? platform::integerValue(*text) : 0;
}

// Timings in the file are signed; a negative one becomes tick 0 instead of wrapping round to a
// huge unsigned value.
std::uint64_t nonNegative(std::int64_t value) {
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

double floatAttr(const XmlElement& element, std::string_view name) {
    const std::optional<std::string_view> text = element.attributeView(name);
    return text ? static_cast<double>(platform::floatValue(*text)) : 0.0;
}

// A scale or an angle may be written in any form; a value the model cannot draw reads as 0.
double finiteFloatAttr(const XmlElement& element, std::string_view name) {
    // floatAttr gives 0 for an absent attribute; the isfinite test also turns an infinite or NaN
    // value into 0, so a scale or angle is always a drawable number.
    const double value = floatAttr(element, name);
    return std::isfinite(value) ? value : 0.0;
}

XmlElement textElement(std::string name, std::string text) {
    return XmlElement(std::move(name), std::move(text));
}

// Does nothing for a null object or for one outside any managed object context.
void processPendingChanges(const platform::ManagedObject* object) {
    if (object && object->managedObjectContext()) {
        object->managedObjectContext()->processPendingChanges();
    }
}

// The name of a font with a style or weight word appended, as the run list describes one.
QString withWord(const QString& family, std::optional<std::string_view> word) {
    // An absent word, an empty one or "Normal" in any case adds nothing, so
    // withWord(withWord("DejaVu Serif", "Normal"), "Bold") gives "DejaVu Serif Bold".
    if (!word || word->empty() || sameWord(*word, "Normal")) {
        return family;
    }
    return family + QLatin1Char(' ') + QString::fromUtf8(word->data(), static_cast<qsizetype>(word->size()));
}

// One lookup shared by every parser in the process; it starts empty, and setFontLookup replaces it
// for all later loads.
TOVDocumentParser::FontLookup& fontLookup() {
    static TOVDocumentParser::FontLookup lookup;
    return lookup;
}

// A blank name never makes a font. With a lookup installed its answer decides and may be empty;
// without one the name is taken as given at the requested size.
std::optional<platform::TextFont> fontNamed(const QString& name, double size) {
    if (name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    if (fontLookup().named) {
        return fontLookup().named(name, size);
    }
    return platform::TextFont{name, size};
}

// Without a lookup the user font is the DejaVuSans family at the requested size.
platform::TextFont userFont(double size) {
    if (fontLookup().userFont) {
        return fontLookup().userFont(size);
    }
    return platform::TextFont{QStringLiteral("DejaVuSans"), size};
}

// Splits on dots and raises each negative part to 0: "1.4" gives {1, 4} and "2.-1" gives {2, 0}.
std::vector<int> versionComponents(const QString& version) {
    std::vector<int> components;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        components.push_back(std::max(0, platform::intValue(QStringView(part))));
    }
    return components;
}

// The shorter list is padded with zeros, so "1.4" equals {1, 4} and "1.4.0" equals it too, while
// "1.4.1" compares above it. The result is -1, 0 or 1.
int compareVersion(const QString& version, std::initializer_list<int> reference) {
    const std::vector<int> a = versionComponents(version);
    const std::vector<int> b(reference);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

// ---- settings and versions

void TOVDocumentParser::setFontLookup(FontLookup lookup) {
    // The lookup is static, so this changes font resolution for every parser instance, not only
    // this one.
    fontLookup() = std::move(lookup);
}

// A file with no version, or one of 1.4 or below, counts as old; "1.4.1" does not. An old file
// groups tuplets by its "beam" attribute and measures chords with the default notation profile.
bool TOVDocumentParser::isOldDataVersion(const std::optional<QString>& version) {
    return !version || compareVersion(*version, {1, 4}) <= 0;
}

// The writer stamps 1.5, so this program's own files are neither old nor later; a file with no
// version is never later.
bool TOVDocumentParser::isLaterDataVersion(const std::optional<QString>& version) {
    return version && compareVersion(*version, {1, 5}) > 0;
}

// ---- vocabularies

std::string TOVDocumentParser::serializeBarlineType(int type) {
    std::string word = wordOf(kBarlineWords, type);
    return word.empty() ? std::string("single") : word;
}

int TOVDocumentParser::deserializeBarlineType(std::optional<std::string_view> word) {
    return codeOf(kBarlineWords, word).value_or(TOVBarlineSingle);
}

namespace {

// Builds an element such as <clef type="clef-g"/>; a code without a word gives no element, and the
// bar then writes none of that kind.
template <std::size_t N>
std::optional<XmlElement> typedElement(const char* name, const Word (&table)[N], int type) {
    std::string word = wordOf(table, type);
    if (word.empty()) {
        return std::nullopt;
    }
    XmlElement element(name);
    element.addAttribute("type", std::move(word));
    return element;
}

// A missing element and an element with an unknown or absent "type" both give 0.
template <std::size_t N>
int typedElementCode(const Word (&table)[N], const XmlElement* element) {
    return element ? codeOf(table, element->attributeView("type")).value_or(0) : 0;
}

} // namespace

std::optional<XmlElement> TOVDocumentParser::serializeClefType(int type) {
    return typedElement("clef", kClefWords, type);
}

std::optional<XmlElement> TOVDocumentParser::serializeKeyType(int type) {
    return typedElement("key", kKeyWords, type);
}

std::optional<XmlElement> TOVDocumentParser::serializeTimeType(int type) {
    return typedElement("time", kTimeWords, type);
}

int TOVDocumentParser::deserializeClefType(const XmlElement* element) {
    return typedElementCode(kClefWords, element);
}

int TOVDocumentParser::deserializeKeyType(const XmlElement* element) {
    return typedElementCode(kKeyWords, element);
}

int TOVDocumentParser::deserializeTimeType(const XmlElement* element) {
    return typedElementCode(kTimeWords, element);
}

std::string TOVDocumentParser::serializeToolsSymbolType(int type) {
    return wordOf(kToolWords, type);
}

int TOVDocumentParser::deserializeToolsSymbolType(std::optional<std::string_view> word) {
    return codeOf(kToolWords, word).value_or(0);
}

std::string TOVDocumentParser::serializeSymbolType(int type) {
    // Every code in the rehearsal category is written as "reharsal", whatever its low byte;
    // negative codes skip this branch and go to the table.
    if ((type & TOVSymbolCategoryMask) == TOVSymbolCategoryRehearsal && type >= 0) {
        return "reharsal";
    }
    return wordOf(kSymbolWords, type);
}

// Codes in the rehearsal category are read by deserializeSymbolsInBar through text-symbol
// elements, which it makes as TOVSymbolMarkIntro instead of using this code.
int TOVDocumentParser::deserializeSymbolType(std::optional<std::string_view> word) {
    return codeOf(kSymbolWords, word).value_or(0);
}

// A code without a word gives an empty "head" attribute, and that reads back as the first head
// code, 0.
std::string TOVDocumentParser::selializeNoteHeadType(int type) {
    return wordOf(kHeadWords, type);
}

int TOVDocumentParser::deserializeNoteHeadType(std::optional<std::string_view> word) {
    return codeOf(kHeadWords, word).value_or(0);
}

std::string TOVDocumentParser::serializeAccidentalType(int type) {
    return wordOf(kAccidentalWords, type);
}

int TOVDocumentParser::deserializeAccidentalType(std::optional<std::string_view> word) {
    return codeOf(kAccidentalWords, word).value_or(0);
}

std::string TOVDocumentParser::serializeArticulationType(int type) {
    return wordOf(kArticulationWords, type);
}

int TOVDocumentParser::deserializeArticulationType(std::optional<std::string_view> word) {
    return codeOf(kArticulationWords, word).value_or(0);
}

// ---- numbers and frames

std::string TOVDocumentParser::serializeFloatValue(double points) {
    // Points are divided by TOVStaffSpace, so the file stores distances in staff spaces;
    // deserializeFloatSting multiplies them back. A value of 3 × TOVStaffSpace points is written
    // as "3".
    return platform::formatG(points / TOVStaffSpace);
}

// An absent attribute reads as 0, the same as a value that overflows.
double TOVDocumentParser::deserializeFloatSting(std::optional<std::string_view> text) {
    if (!text) {
        return 0;
    }
    const double value = static_cast<double>(platform::floatValue(*text)) * TOVStaffSpace;
    // A position the model cannot place (an overflow to infinity) is read as the origin.
    return std::isfinite(value) ? value : 0.0;
}

// Point-like symbols such as free texts and accidentals write only x and y; sized ones also write
// width and height. The four attributes are appended one after another on the same element.
void TOVDocumentParser::serializeFrameIntoPosSize(const platform::Rect& frame, XmlElement& element, bool pos,
                                                  bool size) {
    if (pos) {
        element.appendAttribute("x", serializeFloatValue(frame.x()));
        element.appendAttribute("y", serializeFloatValue(frame.y()));
    }
    if (size) {
        element.appendAttribute("width", serializeFloatValue(frame.width()));
        element.appendAttribute("height", serializeFloatValue(frame.height()));
    }
}

// The size written is the symbol's initial size times its scale, not the frame's current size: an
// initial 20 × 10 at scale 1.5 is written as 30 × 15 points, converted into staff spaces.
void TOVDocumentParser::serializeFrameOfResizableFixedSymbolInto(const Symbol* symbol, XmlElement& element) {
    const platform::Rect frame = symbol->frame();
    const platform::Size initial = symbol->initialSize();
    serializeFrameIntoPosSize(platform::Rect(frame.x(), frame.y(), initial.width * symbol->scale(),
                                             initial.height * symbol->scale()),
                              element, true, true);
}

// A part not asked for is left as a default-constructed Rect has it.
platform::Rect TOVDocumentParser::deserializeFrameFromPosSize(const XmlElement& element, bool pos,
                                                              bool size) {
    platform::Rect frame;
    if (pos) {
        frame.origin = {deserializeFloatSting(element.attributeView("x")),
                        deserializeFloatSting(element.attributeView("y"))};
    }
    if (size) {
        frame.size = {deserializeFloatSting(element.attributeView("width")),
                      deserializeFloatSting(element.attributeView("height"))};
    }
    return frame;
}

namespace {

// The frame of a bar's symbol, or of a note's, from its element: where a page can show it.
platform::Rect placedFrame(const XmlElement& element, bool size) {
    return Symbol::drawableFrame(TOVDocumentParser::deserializeFrameFromPosSize(element, true, size));
}

// A note's stem height from its element, within what a page can show.
double stemHeight(const XmlElement& element) {
    return Symbol::drawableValue(
        TOVDocumentParser::deserializeFloatSting(element.attributeView("stem-height")));
}

// The frame of a drawing tool from its element, its height kept within heightLimit.
platform::Rect toolFrame(const XmlElement& element, bool size, double heightLimit) {
    return Symbol::drawableFrame(TOVDocumentParser::deserializeFrameFromPosSize(element, true, size),
                                 heightLimit);
}

} // namespace

// ---- chord values

XmlElement TOVDocumentParser::serializeChordValue(const TOVChordElems& elems) {
    // A negative code, or one with no word in its table, is written as "none"; that word matches
    // no table entry, so it reads back as the step's default.
    auto word = [](const auto& table, int value) {
        std::string w = value < 0 ? std::string() : wordOf(table, value);
        return w.empty() ? std::string("none") : w;
    };
    XmlElement element("chord-value");
    element.appendAttribute("step1", word(kPitchWords, elems.elemStep1));
    element.appendAttribute("step2", word(kQualityWords, elems.elemStep2));
    element.appendAttribute("step3", word(kTensionWords, elems.elemStep3));
    element.appendAttribute("base", word(kPitchWords, elems.elemStepBase));
    return element;
}

TOVChordElems TOVDocumentParser::deserializeChordValueFromXML(const XmlElement& element) {
    TOVChordElems elems;
    elems.elemStep1 = codeOf(kPitchWords, element.attributeView("step1")).value_or(kNoPitch);
    elems.elemStep2 = codeOf(kQualityWords, element.attributeView("step2")).value_or(kNoQuality);
    elems.elemStep3 = codeOf(kTensionWords, element.attributeView("step3")).value_or(kNoTension);
    elems.elemStepBase = codeOf(kPitchWords, element.attributeView("base")).value_or(kNoPitch);
    // Only a bass whose code lies below kNoPitch makes a slash chord; a "none" bass or an unknown
    // bass word gives kNoPitch and no slash.
    elems.slash = elems.elemStepBase < kNoPitch;
    return elems;
}

// ---- formatted texts

namespace {

// Scanned in order and the first word the font name contains wins, so compound words come before
// their parts: "ExtraBold" is listed ahead of "Bold" and "UltraLight" ahead of "Light", and a name
// holding "ExtraBold" is written with that weight rather than with "Bold".
constexpr const char* kWeightWords[] = {"ExtraBlack", "UltraBlack", "Black",  "DemiBold",   "ExtraBold",
                                        "SemiBold",   "UltraBold",  "Bold",   "ExtraLight", "Heavy",
                                        "UltraLight", "Light",      "Medium", "Regular",    "Thin"};

// Styles 0, 1 and 2 are written as they are; anything above 2 and any negative style are written
// as "2": 9 gives "2", and -1 gives "2".
std::string lineStyleText(std::int64_t style) {
    return platform::formatUnsigned(style < 0 ? 2
                                              : static_cast<std::uint64_t>(std::min<std::int64_t>(style, 2)));
}

// An absent attribute reads as 0, and values are clamped into 0..2: "-1" reads as 0 and "7" reads
// as 2.
std::int64_t lineStyleOf(std::optional<std::string_view> text) {
    const std::int64_t value = text ? platform::integerValue(*text) : 0;
    return std::clamp<std::int64_t>(value, 0, 2);
}

} // namespace

// Writes one formatted-text element per attribute run. The family is the font's PostScript name,
// and the style and weight are found by searching that name for Italic, Oblique and the weight
// words. A run without a font writes empty family and size with "Normal" style and weight, and a
// run without a colour writes "#FF000000".
XmlElement TOVDocumentParser::serializeAttributedString(const platform::AttributedString& text) {
    XmlElement texts("formatted-texts");
    for (const platform::AttributedString::Run& run : text.runs()) {
        XmlElement& element = texts.addChild("formatted-text");
        std::string family;
        std::string size;
        std::string style = "Normal";
        std::string weight = "Normal";
        if (const std::optional<platform::TextFont>& font = run.attributes.font) {
            const QString& name = font->postScriptName;
            family = name.toStdString();
            // The size is scaled up by 1.4 and rounded up; the reader divides by 1.4 and rounds
            // down. A 12-point font is written as ceil(16.8) = 17 and reads back as floor(12.14) =
            // 12.
            size = platform::formatG(std::ceil(static_cast<float>(font->pointSize) * 1.4f));
            if (platform::containsStringIgnoreCase(name, QStringLiteral("Italic"))) {
                style = "Italic";
            } else if (platform::containsStringIgnoreCase(name, QStringLiteral("Oblique"))) {
                style = "Oblique";
            }
            for (const char* word : kWeightWords) {
                if (platform::containsStringIgnoreCase(name, QLatin1String(word))) {
                    weight = word;
                    break;
                }
            }
        }
        const std::string color = run.attributes.foregroundColor
                                      ? TOVUtils::hexStringFromColor(*run.attributes.foregroundColor)
                                      : "#FF000000";
        element.appendAttribute("font-family", std::move(family));
        element.appendAttribute("font-size", std::move(size));
        element.appendAttribute("font-style", std::move(style));
        element.appendAttribute("font-weight", std::move(weight));
        element.appendAttribute("color", color);
        element.appendAttribute("underline", lineStyleText(run.attributes.underlineStyle));
        element.appendAttribute("line-through", lineStyleText(run.attributes.strikethroughStyle));
        // A run of zero length gets no arbitrary-text child, and the reader skips runs without
        // text, so such a run does not come back on reload.
        if (run.length > 0) {
            element.addChild(
                textElement("arbitrary-text", text.string().mid(run.location, run.length).toStdString()));
        }
    }
    return texts;
}

platform::AttributedString
TOVDocumentParser::deserializeAttributedStringDefaultFontSize(const XmlElement& element,
                                                              double defaultFontSize) {
    platform::AttributedString::Builder builder;
    // Each run with text is appended in document order; runs with no arbitrary-text child or with
    // empty text add nothing, so an element without any text builds an empty string.
    for (const XmlElement* run : element.children("formatted-text")) {
        const XmlElement* textChild = run->firstChild("arbitrary-text");
        const std::string characters = textChild ? textChild->stringValue() : std::string();
        if (characters.empty()) {
            continue;
        }
        QString family = QString::fromStdString(run->attribute("font-family").value_or(std::string()));
        // A run whose family equals the one name compared here, in any case, always takes the user
        // font, whatever style or weight words it carries.
        const bool defaultFamily = family.compare(QStringLiteral("Meiryo"), Qt::CaseInsensitive) == 0;
        const std::optional<std::string> sizeText = run->attribute("font-size");
        // The written size divided by 1.4 and rounded down: "28" gives 20. An absent size reads as
        // 0, and 0, a negative size or NaN all fail the test below and take defaultFontSize.
        double size =
            std::floor(static_cast<float>(sizeText ? platform::floatValue(*sizeText) : 0.0f) / 1.4f);
        if (!(size > 0) || !std::isfinite(size)) {
            size = defaultFontSize;
        }
        // A family with its style and weight words names a face of a plain family ("DejaVu Serif" and
        // "Italic"); the family alone names the fonts written by their PostScript name, which carry their
        // style already ("Helvetica-BoldOblique"); failing both, the default font keeps the text readable.
        // The styled name goes first: a plain family alone names its upright face, and the style is lost.
        // Without a lookup nothing tells a name that exists from one that does not, and the family is
        // taken as it stands.
        std::optional<platform::TextFont> font;
        if (defaultFamily) {
            font = userFont(size);
        } else {
            const QString styled =
                withWord(withWord(family, run->attribute("font-style")), run->attribute("font-weight"));
            if (styled != family && fontLookup().named) {
                font = fontNamed(styled, size);
            }
            if (!font) {
                font = fontNamed(family, size);
            }
            if (!font) {
                font = userFont(size);
            }
        }
        const std::optional<std::string> colorText = run->attribute("color");
        platform::TextAttributes attributes;
        attributes.font = font;
        attributes.foregroundColor = TOVUtils::colorFromHexString(
            colorText ? std::optional<std::string_view>(*colorText) : std::nullopt);
        attributes.underlineStyle = lineStyleOf(run->attribute("underline"));
        attributes.strikethroughStyle = lineStyleOf(run->attribute("line-through"));
        builder.append(QString::fromStdString(characters), attributes);
    }
    return builder.build();
}

std::optional<platform::AttributedString>
TOVDocumentParser::deserializeBase64AttributedString(const XmlElement& element) {
    // Only an archive marked with platform-type "MAC" is decoded. Any other mark, or base64 text
    // that does not decode, gives no text, and deserializeTextOfElement then falls back to the run
    // list.
    if (element.attribute("platform-type") != std::optional<std::string>("MAC")) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = platform::base64Decode(element.stringValue());
    if (!bytes) {
        return std::nullopt;
    }
    return platform::AttributedString::fromSerialized(*bytes);
}

namespace {

// The text up to `length` code units, with the attributes it had there.
platform::AttributedString cutText(const platform::AttributedString& text, qsizetype length) {
    platform::AttributedString::Builder builder;
    // Runs that start at or after the cut are dropped and the run that spans it is shortened: runs
    // of [0, 5) and [5, 12) cut at 8 keep 5 and 3 code units, each with its own attributes.
    for (const platform::AttributedString::Run& run : text.runs()) {
        if (run.location >= length) {
            break;
        }
        builder.append(text.string().mid(run.location, std::min(run.length, length - run.location)),
                       run.attributes);
    }
    return builder.build();
}

// An archive this much larger than the longest text it may hold is not decoded at all.
constexpr std::size_t kMaxArchiveCharacters = TOVDocumentParser::maxTextLength * 64;

} // namespace

// The text of a song property, a rehearsal mark or a free text: the exact archive when it is ours and
// reads, else the run list beside it (a foreign or damaged archive never empties a text that has one).
// A text longer than maxTextLength is cut there.
std::optional<platform::AttributedString>
TOVDocumentParser::deserializeTextOfElement(const XmlElement& owner, double defaultFontSize) const {
    std::optional<platform::AttributedString> text;
    // The archive's base64 text is measured before it is decoded: one over 64 × maxTextLength
    // characters is never decoded, and the run list is used in its place.
    if (const XmlElement* archive = owner.firstChild("base64-formatted-texts")) {
        if (archive->stringValue().size() <= kMaxArchiveCharacters) {
            text = deserializeBase64AttributedString(*archive);
        }
    }
    if (!text) {
        if (const XmlElement* runs = owner.firstChild("formatted-texts")) {
            text = deserializeAttributedStringDefaultFontSize(*runs, defaultFontSize);
        }
    }
    if (text && text->length() > maxTextLength) {
        text = cutText(*text, maxTextLength);
        // textsCut_ is a per-load counter that const readers also raise; finishLoading turns it
        // into a single notice naming how many texts were cut.
        ++textsCut_;
    }
    return text;
}

// Plain strings from the file, such as a volta's text, are cut at maxTextLength and counted like
// formatted texts, so one notice covers both.
QString TOVDocumentParser::cappedString(const std::string& text) const {
    QString string = QString::fromStdString(text);
    if (string.size() > maxTextLength) {
        string.truncate(maxTextLength);
        ++textsCut_;
    }
    return string;
}

// ---- saving

std::optional<std::string> TOVDocumentParser::layoutFaultForSaving(const Document* document) {
    // Refuses what the loader would not read back as saved: a page outside 8..12 slots would
    // become 10 slots, and a line outside 1..8 bars would become 4 bars. The reason names the
    // count that was found.
    const std::vector<Page*> pages = document->pageArray();
    for (const Page* page : pages) {
        if (page->aPage() < kMinLinesOnPage || page->aPage() > kMaxLinesOnPage) {
            return "a page has " + std::to_string(page->aPage()) + " line slots, and a page holds " +
                   std::to_string(kMinLinesOnPage) + " to " + std::to_string(kMaxLinesOnPage);
        }
        // Only the first page's first line is skipped; deserializeLinesFromXMLInDocument makes
        // that line itself with partition 0.
        bool first = page == pages.front();
        for (const Line* line : page->lineArray()) {
            if (first) {
                first = false; // the bar-less line that opens the song
                continue;
            }
            if (line->partition() < 1 || line->partition() > kMaxBarsInLine) {
                return "a line is divided into " + std::to_string(line->partition()) +
                       " bars, and a line holds 1 to " + std::to_string(kMaxBarsInLine);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> TOVDocumentParser::tovzDataFromDocument(const Document* document) {
    // Returns the packed bytes, or none with failureReason_ set. The order is: check the layout,
    // write the root attributes, the history, the pages, the lines, the measure-sets and the
    // tools, then check the size and pack.
    failureReason_.clear();
    if (!document) {
        failureReason_ = "no document";
        return std::nullopt;
    }
    if (std::optional<std::string> fault = layoutFaultForSaving(document)) {
        failureReason_ = "the song could not be opened again: " + *fault;
        return std::nullopt;
    }
    XmlElement root("tovrin");
    root.appendAttribute("data-struct-version", platform::formatG(1.5));
    root.appendAttribute("platform-type", "MAC");
    root.appendAttribute("platform-version", TOVUtils::systemVersionString());
    root.appendAttribute("software-version", TOVUtils::tovrinVersionString());
    root.appendAttribute("custom-font-id", document->plugInFontID().toStdString());
    root.appendAttribute("custom-font-name", document->plugInFontName().toStdString());
    root.appendAttribute("xml:space", "preserve");

    const std::vector<ChordHistory*> history = document->chordHistoryArray();
    if (!history.empty()) {
        XmlElement& element = root.addChild("history");
        for (const ChordHistory* entry : history) {
            element.addChild(serializeChordValue(entry->chordElems()));
        }
    }

    // A page is written only as its slot count; its lines follow in the one "lines" list, and the
    // loader spreads them over the pages again by those counts.
    const std::vector<Page*> pages = document->pageArray();
    XmlElement& pagesElement = root.addChild("pages");
    for (const Page* page : pages) {
        pagesElement.addChild("page").appendAttribute("a-page", platform::formatUnsigned(page->aPage()));
    }

    XmlElement& linesElement = root.addChild("lines");
    // The song element always carries partition and parts of 1. A text property is written only
    // when it is present and not empty; an absent one reads back as never set.
    XmlElement& songElement = linesElement.addChild("song");
    songElement.appendAttribute("partition", "1");
    songElement.appendAttribute("parts", "1");
    const Song* song = document->song();
    songElement.appendAttribute("rows", song && song->isDoubleRow() ? "2" : "1");
    if (song) {
        const std::pair<const char*, std::optional<platform::AttributedString>> properties[] = {
            {"title", song->name()},
            {"producer", song->producer()},
            {"arranger", song->arranger()},
            {"composer", song->composer()},
            {"writer", song->writer()}};
        for (const auto& [name, text] : properties) {
            if (text && !text->isEmpty()) {
                XmlElement& property = songElement.addChild(name);
                property.appendAttribute("type", "song-property");
                property.addChild(serializeAttributedString(*text));
            }
        }
    }
    std::vector<Line*> lines;
    // The lower line of a double part is not written as a line of its own but as parts="2" on its
    // upper line. Lines with partition 0 get no line element but still join the bar walk below.
    for (const Page* page : pages) {
        for (Line* line : page->lineArray()) {
            if (line->isLowerOfDoublePart()) {
                continue;
            }
            lines.push_back(line);
            if (line->partition() != 0) {
                XmlElement& element = linesElement.addChild("line");
                element.appendAttribute("partition", platform::formatUnsigned(line->partition()));
                element.appendAttribute("parts", line->lower() ? "2" : "1");
            }
        }
    }

    XmlElement& sets = root.addChild("measure-sets");
    // One measure-set per upper bar: part1 for the bar and part2 for the lower twin at the same
    // index, both with the upper bar's width as a share of kLineWidth (a 130-point bar writes
    // "0.25").
    for (const Line* line : lines) {
        const std::vector<Bar*> bars = line->barArray();
        const Line* lower = line->lower();
        const std::vector<Bar*> lowerBars = lower ? lower->barArray() : std::vector<Bar*>();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            XmlElement& set = sets.addChild("measure-set");
            const std::string width = platform::formatG(bars[i]->width() / kLineWidth);
            auto writePart = [&](const char* name, const Bar* bar) {
                XmlElement& part = set.addChild(name);
                part.appendAttribute("width", width);
                // Only a line's first bar carries barline-left, taken from the line's own first
                // bar line; the loader reads it at the first bar it places in each line.
                if (i == 0) {
                    part.addChild(
                        textElement("barline-left", serializeBarlineType(line->firstBarLineType())));
                }
                part.addChild(textElement("barline-right", serializeBarlineType(bar->barLineType())));
                serializeBarInto(bar, part);
            };
            writePart("part1", bars[i]);
            if (lower && i < lowerBars.size()) {
                writePart("part2", lowerBars[i]);
            }
        }
    }

    const std::vector<Symbol*> tools = document->symbols();
    bool hasTools = false;
    XmlElement toolsElement("symbols");
    // Only symbols whose code has a tool word are written. Free texts write just a position and
    // their runs; waves and other tools write a frame and an angle, and only a wave writes its
    // flip.
    for (const Symbol* symbol : tools) {
        const int type = symbol->type();
        const std::string word = serializeToolsSymbolType(type);
        if (word.empty()) {
            continue;
        }
        if (type == TOVToolFreeText) {
            const auto* text = dynamic_cast<const SymbolText*>(symbol);
            if (!text) {
                continue;
            }
            XmlElement& element = toolsElement.addChild("text-symbol");
            element.appendAttribute("type", word);
            serializeFrameIntoPosSize(symbol->frame(), element, true, false);
            if (text->text()) {
                element.addChild(serializeAttributedString(*text->text()));
            } else {
                element.addChild("formatted-texts");
            }
        } else {
            XmlElement& element = toolsElement.addChild(type == TOVToolWave ? "wave" : "tool");
            element.appendAttribute("type", word);
            serializeFrameIntoPosSize(symbol->frame(), element, true, true);
            element.appendAttribute("angle", platform::formatG(symbol->angle()));
            if (type == TOVToolWave) {
                element.appendAttribute("flip", symbol->flip() ? "true" : "false");
            }
        }
        hasTools = true;
    }
    // The symbols element is added only when at least one symbol was written.
    if (hasTools) {
        root.addChild(std::move(toolsElement));
    }

    const platform::XmlDocument xml(std::move(root));
    const std::vector<std::uint8_t> text = xml.xmlData();
    // A song is only written as a file this program opens again.
    if (std::optional<std::string> fault = platform::XmlDocument::limitFault(text)) {
        failureReason_ = "the song is too large to be opened again: " + *fault;
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> packed = platform::gzipDeflate(text);
    // Packing is the last step; when it fails, the failure reason is set and the empty result is
    // still returned.
    if (!packed) {
        failureReason_ = "the song could not be packed";
    }
    return packed;
}

bool TOVDocumentParser::saveTOVZDocumentToUrlFromDocument(const std::filesystem::path& url,
                                                          const Document* document) {
    // An empty path or a null document returns false without setting a failure reason.
    if (url.empty() || !document) {
        return false;
    }
    const std::optional<std::vector<std::uint8_t>> data = tovzDataFromDocument(document);
    if (!data) {
        return false;
    }
    // A failed write leaves the previous file as it was.
    return platform::writeFileAtomically(url, *data);
}

// ---- loading

namespace {

// Why a file is not opened, in words a musician can pass on: what is wrong with the file, and what to do.
// They end a sentence ("cannot be loaded: ..."); sentenceOfReason makes one of them alone.
const char* const kNotASong = "the file is not a song: it holds another kind of data, perhaps under a song's "
                              "name; choose the song's own file";
// These reasons are stored raw; callers pass them through sentenceOfReason to make a sentence of
// one alone.
const char* const kCutShort = "the file is cut short: it ends before the song does, as when a copy or a "
                              "download stopped early; open a whole copy of the song";
const char* const kDamaged = "the file is damaged: what it holds does not read back as a song; open another "
                             "copy of the song";
const char* const kEmpty = "the file is empty: it holds no song, as when a save or a copy stopped before "
                           "writing anything; open a whole copy of the song";

// Why the parse of a song's XML refused it, in the words of a failed load; none when it read the whole song.
std::optional<std::string> parseFailure(const std::optional<platform::XmlDocument>& xml,
                                        const platform::XmlDocument::ParseReport& parsed) {
    // Checked in a fixed order, so the first that holds is the one reported: too large, then an
    // attribute repeated on an element, then no tree at all, then a tree closed only by the end of
    // the input.
    if (parsed.tooLarge) {
        return "the song is too large: it holds " + parsed.excess;
    }
    if (!parsed.repeatedAttribute.empty()) {
        // The name comes from the file: a long one is cut, at a character's start.
        constexpr std::size_t longest = 40;
        std::string name = parsed.repeatedAttribute;
        if (name.size() > longest) {
            std::size_t cut = longest;
            // UTF-8 continuation bytes have 10 as their top bits, so the cut moves back onto a
            // lead byte and no character is split. For a 3-byte character at bytes 38..40 and a
            // cut at 40, the loop stops at 38, and bytes 0..37 are kept.
            while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            name = name.substr(0, cut) + "...";
        }
        return "the file is damaged: an element on line " + std::to_string(parsed.repeatedAttributeLine) +
               " of the song's text gives its attribute \"" + name +
               "\" twice, where a song file gives each attribute once";
    }
    // Packed data, but no text that reads whole: a song damaged inside (or packed data of another kind).
    if (!xml) {
        return std::string(kDamaged);
    }
    // The writer makes one whole document: elements the end of the input left open are a song cut short.
    if (parsed.closedAtEnd) {
        return std::string(kCutShort);
    }
    return std::nullopt;
}

// Gives the first element with the name, or null, among the elements a streaming parse read before
// its list.
XmlElement* firstNamed(const std::vector<XmlElement*>& elements, std::string_view name) {
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const XmlElement* e) { return e->name() == name; });
    return found != elements.end() ? *found : nullptr;
}

// Whether the bars may be built while the parse goes on: into an empty document (which a failed parse can
// leave as it found it), from a file that gave what the bars are placed by (its pages and lines) before its
// measure-sets, as every file we write does. The chord history is independent of the bars: should it come
// after them, it is read once the parse is done.
bool mayLoadWhileParsing(const platform::XmlStreamingParse::Opening& opening, const Document* document) {
    // Any object already in the document rules out streaming, because discardLoaded deletes every
    // page, history entry and the song of the document, and would take objects that were there
    // before the load with them.
    return firstNamed(opening.before, "pages") != nullptr && firstNamed(opening.before, "lines") != nullptr &&
           document->pageArray().empty() && document->chordHistoryArray().empty() &&
           document->song() == nullptr && document->symbols().empty();
}

// Deletes what a load made in an empty document, so that a song whose file proves unreadable is not half
// made.
void discardLoaded(Document* document) {
    // Symbols are not deleted here: on the streaming path the tools are read only after the parse
    // is known sound, so none exist when this runs. Without a context nothing is deleted.
    platform::ManagedObjectContext* context = document->managedObjectContext();
    if (context == nullptr) {
        return;
    }
    for (Page* page : document->pageArray()) {
        context->deleteObject(page);
    }
    for (ChordHistory* entry : document->chordHistoryArray()) {
        context->deleteObject(entry);
    }
    if (Song* song = document->song()) {
        context->deleteObject(song);
    }
    context->processPendingChanges();
}

} // namespace

namespace {

// What faultOfFileHead is shown of a file before the rest is read.
constexpr std::size_t kFileHeadBytes = 16;

} // namespace

// Records the reason and returns false, so that a loader can end with "return fail(...)".
bool TOVDocumentParser::fail(std::string reason) {
    failureReason_ = std::move(reason);
    return false;
}

bool TOVDocumentParser::loadTOVZDocumentFromUrlToDocument(const std::filesystem::path& url,
                                                          Document* document) {
    // A fault found in the file's head is reported ahead of a read error, so a file of another
    // kind is named as such even when reading it failed too. The bytes then go through the same
    // path as data handed in directly.
    if (url.empty() || !document) {
        return fail("no file or no document");
    }
    std::string error;
    std::optional<std::string> headFault;
    const std::optional<std::vector<std::uint8_t>> bytes = platform::readFile(
        url, maxFileBytes, kFileHeadBytes,
        [&](std::span<const std::uint8_t> head) { return headFault = faultOfFileHead(head); }, &error);
    if (headFault) {
        return fail(*headFault);
    }
    if (!bytes) {
        return fail("cannot be read: " + error);
    }
    return loadTOVZDocumentFromDataToDocument(*bytes, document);
}

std::optional<std::string> TOVDocumentParser::faultOfFileHead(std::span<const std::uint8_t> head) {
    // Only the first bytes are looked at: anything that may begin a gzip or zlib stream passes
    // here, and the unpacking later decides the rest.
    if (platform::mayBeginGzipOrZlibStream(head)) {
        return std::nullopt;
    }
    // Every song file is packed: what does not begin as packed data is some other file.
    return std::string(kNotASong);
}

std::string TOVDocumentParser::sentenceOfReason(std::string reason) {
    // Only an ASCII lowercase first byte is raised, and a full stop is added unless one is already
    // there: "the file is empty: ..." becomes "The file is empty: ...." with its final stop.
    if (reason.empty()) {
        return reason;
    }
    if (reason.front() >= 'a' && reason.front() <= 'z') {
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    }
    if (reason.back() != '.') {
        reason += '.';
    }
    return reason;
}

bool TOVDocumentParser::loadTOVZDocumentFromDataToDocument(std::span<const std::uint8_t> data,
                                                           Document* document) {
    // All per-load state is cleared first, so the notices, counts and reason read afterwards
    // belong to this load alone.
    failureReason_.clear();
    loadNotices_.clear();
    textsCut_ = 0;
    objectsLeftOut_ = 0;
    if (!document || data.empty()) {
        return fail(document ? kEmpty : "no document");
    }
    if (data.size() > maxFileBytes) {
        return fail("the song is too large: its file is larger than " + std::to_string(maxFileBytes >> 20) +
                    " MiB");
    }
    if (std::optional<std::string> fault = faultOfFileHead(data)) {
        return fail(*fault);
    }
    // The XML is unpacked and read on a thread of its own while the bars are built here, each measure-set as
    // soon as it has been read; unpacking stops at what the XML layer would accept anyway, and the parse lets
    // go of the text once it is done.
    platform::XmlStreamingParse parse(platform::XmlStreamingParse::Packed{},
                                      std::vector<std::uint8_t>(data.begin(), data.end()), "measure-sets");
    // The streaming parse hands over the elements read before "measure-sets". Having none of them
    // means the stream did not unpack, and the unpacking report then names the cause; a stream
    // that unpacked but still gave none falls through to finish for its parse report.
    std::optional<platform::XmlStreamingParse::Opening> opening = parse.waitForList();
    if (!opening) {
        // A stream that does not unpack cleanly is never parsed.
        const platform::XmlStreamingParse::Unpacking unpacking = parse.unpacking();
        if (unpacking.report.tooLarge) {
            return fail("the song is too large: it unpacks to more than 64 MiB");
        }
        if (!unpacking.unpacked) {
            return fail(unpacking.report.endsEarly ? kCutShort : kDamaged);
        }
        // The writer makes one stream of one whole document: more after the stream, or elements the end of
        // the input left open, are a song cut short (or pieced together), which must not pass for the whole.
        if (unpacking.report.bytesAfterStream) {
            return fail("the file is cut short or pieced together: more data follows the end of the song it "
                        "holds, as when two files were joined; open a copy of the song as it was saved");
        }
    } else if (loadsWhileParsing_ && mayLoadWhileParsing(*opening, document)) {
        return loadWhileParsing(parse, *opening, document);
    }
    // Otherwise the whole tree is read first, then the song made from it.
    platform::XmlDocument::ParseReport parsed;
    std::optional<platform::XmlDocument> xml = parse.finish(&parsed);
    if (std::optional<std::string> failure = parseFailure(xml, parsed)) {
        return fail(*failure);
    }
    // parseFailure finding nothing means the tree is whole, so xml holds a value here.
    return loadFromXmlRoot(xml->rootElement(), document);
}

void TOVDocumentParser::completeOpenedDocument(Document* document) {
    if (document == nullptr) {
        return;
    }
    // The font is set only when the file gave a custom font ID; its name then defaults to an empty
    // string.
    if (fontID_) {
        document->setPlugInFontID(*fontID_);
        document->setPlugInFontName(fontName_.value_or(QString()));
    }
    // The bars are cut to their time signatures before ties are made, so ties are checked against
    // the notes that remain.
    document->truncateDataByTimeSignature();
    // The tones the file ties, before the ties are made (making one clears its mark).
    std::vector<NoteTone*> marked;
    for (Bar* bar : document->allBarsInWalkOrder()) {
        for (Note* note : bar->noteArray()) {
            for (NoteUnit* unit : note->unitArray()) {
                for (NoteTone* tone : unit->toneArray()) {
                    if (tone->needCreateTie()) {
                        marked.push_back(tone);
                    }
                }
            }
        }
    }
    document->completeTie();
    if (platform::ManagedObjectContext* context = document->managedObjectContext()) {
        context->processPendingChanges();
    }
    // A tie holds one pitch: a tie the file gives between two tones that sound differently, as the song
    // reads them once tied, is not made. A marked tone that found no tone after it of its pitch, where the
    // next unit holds tones, is the same fault in the file and is named as well.
    std::vector<std::uint64_t> bars;
    for (NoteTone* tone : marked) {
        Tie* tie = tone->tieRight();
        bool leftOut = false;
        // A whole tie between tones whose MIDI numbers differ is removed, and its bar is named in
        // the notice.
        if (Tie::isWhole(tie)) {
            if (tie->toneRight()->midiNumber() != tone->midiNumber()) {
                tone->removeTieRight();
                leftOut = true;
            }
        } else {
            // Without a whole tie, the mark is named as a fault only when a following unit exists
            // and holds tones; that unit is the next in the note or, at the note's end, the first
            // of the next continuous note. A slash tone is never named.
            const NoteUnit* unit = tone->unit();
            const Note* note = unit != nullptr ? unit->note() : nullptr;
            const NoteUnit* next = unit != nullptr ? unit->nextUnit() : nullptr;
            if (next == nullptr && note != nullptr) {
                const Note* after = note->nextContinuousNote();
                next = after != nullptr ? after->firstUnit() : nullptr;
            }
            leftOut = next != nullptr && !next->toneArray().empty() && !tone->slash();
        }
        if (leftOut) {
            if (const Bar* bar = tone->bar();
                bar != nullptr && std::find(bars.begin(), bars.end(), bar->num()) == bars.end()) {
                bars.push_back(bar->num());
            }
        }
    }
    // Bars are listed in order and counted from 1: bars with num 4 and 2 give "Ties in bars 3, 5
    // joined tones of different pitches and were left out."
    if (!bars.empty()) {
        std::sort(bars.begin(), bars.end());
        std::string list;
        for (const std::uint64_t num : bars) {
            list += (list.empty() ? "" : ", ") + std::to_string(num + 1);
        }
        loadNotices_.push_back((bars.size() == 1 ? "A tie in bar " : "Ties in bars ") + list +
                               " joined tones of different pitches and " +
                               (bars.size() == 1 ? "was" : "were") + " left out.");
    }
    if (platform::ManagedObjectContext* context = document->managedObjectContext()) {
        context->processPendingChanges();
    }
}

void TOVDocumentParser::readRootAttributes(const XmlElement& root) {
    // An absent attribute stays unset rather than empty, so a file with no version reads as old
    // and one with no font ID leaves the document's font alone.
    auto qText = [&](std::string_view name) -> std::optional<QString> {
        const std::optional<std::string_view> text = root.attributeView(name);
        return text ? std::optional<QString>(
                          QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())))
                    : std::nullopt;
    };
    dataVersion_ = qText("data-struct-version");
    fontID_ = qText("custom-font-id");
    fontName_ = qText("custom-font-name");
    oldFile_ = isOldDataVersion(dataVersion_);
}

void TOVDocumentParser::deserializeHistoryInDocument(const XmlElement& history, Document* document) const {
    // Entries are created with indices 0, 1, 2 in the order of their chord-value elements.
    std::uint64_t index = 0;
    for (const XmlElement* value : history.children("chord-value")) {
        document->createNewChordHistoryWithElemsIndex(deserializeChordValueFromXML(*value), index++);
    }
}

void TOVDocumentParser::deserializePagesInDocument(const XmlElement& pages, Document* document) {
    // Pages are numbered from 0 in file order. A slot count outside 8..12, or an absent one (read
    // as 0), becomes 10.
    std::uint64_t num = 0;
    for (const XmlElement* page : pages.children("page")) {
        std::int64_t aPage = integerAttr(*page, "a-page");
        if (aPage < static_cast<std::int64_t>(kMinLinesOnPage) ||
            aPage > static_cast<std::int64_t>(kMaxLinesOnPage)) {
            aPage = 10;
        }
        document->createNewPageWithNumberAPage(num++, static_cast<std::uint64_t>(aPage));
        processPendingChanges(document);
    }
}

bool TOVDocumentParser::loadFromXmlRoot(XmlElement& root, Document* document) {
    // The order matters: pages must exist before lines are placed on them, lines before
    // measure-sets fill them, and the tools come last so that finishLoading sees the pages they
    // lie on. A file with measure-sets but no lines element is refused.
    readRootAttributes(root);
    if (const XmlElement* history = root.firstChild("history")) {
        deserializeHistoryInDocument(*history, document);
    }
    if (const XmlElement* pages = root.firstChild("pages")) {
        deserializePagesInDocument(*pages, document);
    }
    std::vector<Line*> lines;
    bool haveLines = false;
    if (const XmlElement* linesElement = root.firstChild("lines")) {
        if (!deserializeLinesFromXMLInDocument(*linesElement, document, lines)) {
            return fail("its lines do not fit on its pages");
        }
        haveLines = true;
    }
    if (XmlElement* sets = root.firstChild("measure-sets")) {
        if (!haveLines || !deserializeBarSetsFromXMLInLines(*sets, lines)) {
            return fail("its measure-sets do not fit in its lines");
        }
    }
    return finishLoading(root.firstChild("symbols"), document);
}

bool TOVDocumentParser::loadWhileParsing(platform::XmlStreamingParse& parse,
                                         const platform::XmlStreamingParse::Opening& opening,
                                         Document* document) {
    // What the parser told of the last load, kept for a parse that fails.
    const auto kept = std::tuple(dataVersion_, fontID_, fontName_, oldFile_);
    // Read in the order loadFromXmlRoot reads them, so that the song is made the same way.
    readRootAttributes(opening.root);
    const XmlElement* history = firstNamed(opening.before, "history");
    if (history != nullptr) {
        deserializeHistoryInDocument(*history, document);
    }
    // mayLoadWhileParsing has already made sure "pages" and "lines" came before the measure-sets,
    // so both lookups find an element.
    deserializePagesInDocument(*firstNamed(opening.before, "pages"), document);
    std::vector<Line*> lines;
    std::optional<std::string> fault;
    if (!deserializeLinesFromXMLInDocument(*firstNamed(opening.before, "lines"), document, lines)) {
        fault = "its lines do not fit on its pages";
    }
    // One placement runs across every batch, so bar numbers and line positions continue from one
    // batch to the next.
    BarPlacement at;
    std::vector<XmlElement*> items;
    while (parse.nextItems(items)) {
        for (XmlElement* set : items) {
            // After the first fault no more bars are built, but every batch is still drained and
            // released so that the parse can run to its end and report on the whole file.
            if (!fault && set->name() == "measure-set" && !deserializeBarSetInLines(*set, lines, at)) {
                fault = "its measure-sets do not fit in its lines";
            }
        }
        // Nothing reads them again: the parse's thread lets go of them.
        parse.release(items);
    }
    platform::XmlDocument::ParseReport parsed;
    std::optional<platform::XmlDocument> xml = parse.finish(&parsed);
    // A file that cannot be read is refused as such, whatever its bars showed so far, and leaves no song.
    if (std::optional<std::string> failure = parseFailure(xml, parsed)) {
        discardLoaded(document);
        std::tie(dataVersion_, fontID_, fontName_, oldFile_) = kept;
        textsCut_ = 0;
        objectsLeftOut_ = 0;
        return fail(*failure);
    }
    const XmlElement& root = xml->rootElement();
    // A history written after the measure-sets was not among the elements read early, so it is
    // taken from the finished tree.
    if (history == nullptr) {
        if (const XmlElement* late = root.firstChild("history")) {
            deserializeHistoryInDocument(*late, document);
        }
    }
    // A layout fault is reported only once the parse is known sound, so a damaged file is named as
    // damaged rather than as badly laid out.
    if (fault) {
        return fail(*fault);
    }
    return finishLoading(root.firstChild("symbols"), document);
}

bool TOVDocumentParser::finishLoading(const XmlElement* tools, Document* document) {
    // Pages left empty behind the song are not kept: they would only show and print blank. A page that
    // holds a free text or drawing tool is not empty, so the tools are read first.
    if (tools != nullptr) {
        deserializeToolsSymbolsInDocument(*tools, document);
    }
    // Notices come out in the order texts cut, objects left out, empty pages; a failed structure
    // check returns before any of them are added.
    const std::size_t emptyPages = document->removeEmptyPagesAtEnd();
    processPendingChanges(document);
    if (!checkAndRepairStructure(document)) {
        return fail("its pages, lines and bars do not form a valid song");
    }
    if (textsCut_ > 0) {
        loadNotices_.push_back(std::to_string(textsCut_) + (textsCut_ == 1 ? " text was" : " texts were") +
                               " longer than " + std::to_string(maxTextLength) +
                               " characters and cut there.");
    }
    if (objectsLeftOut_ > 0) {
        loadNotices_.push_back(std::to_string(objectsLeftOut_) +
                               " notes, tones, chords or marks that their bars cannot hold were left out.");
    }
    if (emptyPages > 0) {
        loadNotices_.push_back(emptyPagesNotice(emptyPages));
    }
    return true;
}

std::string TOVDocumentParser::emptyPagesNotice(std::size_t pages) {
    // One page gives "1 empty page after the last bar of the song was left out."; more give the
    // plural with "were".
    return std::to_string(pages) + (pages == 1 ? " empty page" : " empty pages") +
           " after the last bar of the song " + (pages == 1 ? "was" : "were") + " left out.";
}

bool TOVDocumentParser::deserializeLinesFromXMLInDocument(const XmlElement& linesElement, Document* document,
                                                          std::vector<Line*>& created) {
    // The song is created from this element even when it has no lines, and before any line is
    // placed.
    if (const XmlElement* song = linesElement.firstChild("song")) {
        deserializeSongFromXMLInDocument(*song, document);
    }
    const std::vector<Page*> pages = document->pageArray();
    const std::vector<const XmlElement*> lineElements = linesElement.children("line");
    if (pages.empty()) {
        // A document saved before it had any page (a new song's first save) has nothing to place; lines
        // without a page to hold them cannot be read.
        return lineElements.empty();
    }
    // The first page always opens with a bar-less line of partition 0, which takes one slot and is
    // not returned in created; a saved file never lists it.
    pages.front()->createNewLineWithPartitionFirstBarlineType(0, 0);
    std::size_t p = 0;
    std::uint64_t used = 1;
    for (const XmlElement* lineElement : lineElements) {
        const bool twoParts = integerAttr(*lineElement, "parts") == 2;
        const std::uint64_t needed = twoParts ? 2 : 1;
        // Slots fill page by page: a page of 8 slots holds the opening line and three two-part
        // lines (1 + 6 = 7); a fourth two-part line needs 9 and moves to the next page. Running
        // out of pages fails the load.
        if (used + needed > pages[p]->aPage()) {
            if (++p >= pages.size()) {
                return false;
            }
            used = 0;
        }
        // A partition outside 1..8, or an absent one, becomes 4 bars, matching what
        // layoutFaultForSaving refuses on saving.
        std::int64_t partition = integerAttr(*lineElement, "partition");
        if (partition < 1 || partition > static_cast<std::int64_t>(kMaxBarsInLine)) {
            partition = 4;
        }
        Line* line = pages[p]->createNewLineWithPartitionFirstBarlineType(
            static_cast<std::uint64_t>(partition), TOVBarlineSingle);
        if (!line) {
            return false;
        }
        if (twoParts) {
            line->createLowerLineWithCreateEmptyBars(false);
        }
        used += needed;
        created.push_back(line);
        processPendingChanges(document);
    }
    return true;
}

void TOVDocumentParser::deserializeSongFromXMLInDocument(const XmlElement& songElement,
                                                         Document* document) const {
    Song* song = document->createNewSong();
    if (!song) {
        return;
    }
    // An absent rows attribute reads as 0 and gives a single row; any value other than 0 or 1
    // gives a double row.
    const std::int64_t rows = integerAttr(songElement, "rows");
    song->setIsDoubleRow(rows != 0 && rows != 1);
    struct Property {
        const char* name;
        double defaultSize;
        void (Song::*set)(const std::optional<platform::AttributedString>&);
    };
    // Titles default to 20-point text and the other properties to 10 points, for runs that give no
    // usable size.
    const Property properties[] = {{"title", 20.0, &Song::setName},
                                   {"producer", 10.0, &Song::setProducer},
                                   {"arranger", 10.0, &Song::setArranger},
                                   {"composer", 10.0, &Song::setComposer},
                                   {"writer", 10.0, &Song::setWriter}};
    for (const Property& property : properties) {
        if (const XmlElement* element = songElement.firstChild(property.name)) {
            (song->*property.set)(deserializeTextOfElement(*element, property.defaultSize));
        }
    }
}

bool TOVDocumentParser::deserializeBarSetsFromXMLInLines(XmlElement& sets, const std::vector<Line*>& lines) {
    // Every document we write has "measure-sets", also one without lines: only bars need a line.
    BarPlacement at;
    for (XmlElement* set : sets.changeableChildren("measure-set")) {
        if (!deserializeBarSetInLines(*set, lines, at)) {
            return false;
        }
        // Its bars stand: nothing reads the measure-set again.
        set->clear();
    }
    return true;
}

bool TOVDocumentParser::deserializeBarSetInLines(XmlElement& set, const std::vector<Line*>& lines,
                                                 BarPlacement& at) {
    // Placement fills created lines in order: with lines of 4 and 2 bars, sets 0 to 3 go to the
    // first and set 4 moves on to the second. A set beyond the last line's room fails the load.
    if (lines.empty()) {
        return false;
    }
    Line* line = lines[at.line];
    if (at.placed + 1 > line->partition()) {
        if (++at.line >= lines.size()) {
            return false;
        }
        line = lines[at.line];
        at.placed = 0;
    }
    const XmlElement* part1 = set.firstChild("part1");
    double width = 0;
    int right = TOVBarlineSingle;
    if (part1) {
        // The width is a share of kLineWidth: "0.25" gives 130 points.
        width = floatAttr(*part1, "width") * kLineWidth;
        // A width of 0 or below is no width of its own (the layout gives the bar its share) and is
        // kept as written; only a value that is no number at all is unsafe to keep.
        if (!std::isfinite(width)) {
            width = 0;
        }
        if (const XmlElement* barline = part1->firstChild("barline-right")) {
            right = deserializeBarlineType(barline->stringValue());
        }
    }
    // A bar and its lower twin get the same number, width and right bar line; the twin is made
    // only when the line has a lower line and the set has a part2.
    const std::uint64_t n = at.number;
    Bar* bar = line->createNewBarWithNumberWidthBarlineType(n, width, right);
    if (!bar) {
        return false;
    }
    // The first bar placed in a line sets the line's left bar line, taken from part1's
    // barline-left, or single when it is absent.
    if (at.placed == 0) {
        const XmlElement* barline = part1 ? part1->firstChild("barline-left") : nullptr;
        line->setFirstBarLineType(barline ? deserializeBarlineType(barline->stringValue())
                                          : TOVBarlineSingle);
    }
    if (part1) {
        deserializeBarInBar(*part1, bar);
    }
    if (Line* lower = line->lower()) {
        if (const XmlElement* part2 = set.firstChild("part2")) {
            if (Bar* twin = lower->createNewBarWithNumberWidthBarlineType(n, width, right)) {
                deserializeBarInBar(*part2, twin);
            }
        }
    }
    ++at.placed;
    ++at.number;
    return true;
}

bool TOVDocumentParser::checkAndRepairStructure(Document* document) {
    // A double line whose measure-sets lacked a "part2" gets empty lower twins, so that every upper bar has
    // its twin; then the bars must be numbered 0, 1, 2 ... in walk order, each lower bar as its twin.
    std::uint64_t expected = 0;
    // Slots are counted per page again and compared with the page's slot count. A line holding
    // more bars than its partition, bars out of sequence or a lower twin with another number all
    // fail the check.
    for (const Page* page : document->pageArray()) {
        std::uint64_t usedSlots = 0;
        for (Line* line : page->lineArray()) {
            if (line->isLowerOfDoublePart()) {
                continue;
            }
            usedSlots += line->lower() ? 2 : 1;
            if (Line* lower = line->lower()) {
                line->completeLowerTwins();
                processPendingChanges(document);
                if (lower->barArray().size() != line->barArray().size()) {
                    return false;
                }
            }
            const std::vector<Bar*> bars = line->barArray();
            if (bars.size() > line->partition()) {
                return false;
            }
            for (const Bar* bar : bars) {
                if (bar->num() != expected++) {
                    return false;
                }
                const Bar* twin = bar->alternativeBarInDoubleLine();
                if (line->lower() && (!twin || twin->num() != bar->num())) {
                    return false;
                }
            }
        }
        if (usedSlots > page->aPage()) {
            return false;
        }
    }
    return true;
}

void TOVDocumentParser::deserializeToolsSymbolsInDocument(const XmlElement& symbols,
                                                          Document* document) const {
    // A tool is placed in the column of the song's pages, one below the other: its height is kept within a
    // margin of the pages there are.
    const double heightLimit =
        (static_cast<double>(document->pageArray().size()) + 1) * Symbol::maxDrawableOffset;
    for (const XmlElement* element : symbols.children("text-symbol")) {
        // Text symbols of any type other than free-text are skipped; free texts read their text at
        // a 20-point default.
        if (!matches(element->attributeView("type"), "free-text")) {
            continue;
        }
        SymbolText* symbol = document->createNewSymbolTextWithTypeFrame(
            TOVToolFreeText, toolFrame(*element, false, heightLimit));
        if (symbol) {
            symbol->setText(deserializeTextOfElement(*element, 20.0));
        }
    }
    for (const XmlElement* element : symbols.children("tool")) {
        const int type = deserializeToolsSymbolType(element->attributeView("type"));
        if (type == 0) {
            // A tool of a kind we do not know has nothing to draw.
            continue;
        }
        if (SymbolTools* symbol =
                document->createNewSymbolToolsWithTypeFrame(type, toolFrame(*element, true, heightLimit))) {
            symbol->setAngle(finiteFloatAttr(*element, "angle"));
        }
    }
    // A wave element always makes a wave, whatever its type attribute says.
    for (const XmlElement* element : symbols.children("wave")) {
        if (SymbolTools* symbol = document->createNewSymbolToolsWithTypeFrame(
                TOVToolWave, toolFrame(*element, true, heightLimit))) {
            symbol->setAngle(finiteFloatAttr(*element, "angle"));
            symbol->setFlip(matches(element->attributeView("flip"), "true"));
        }
    }
}

// ---- bar content

void TOVDocumentParser::serializeBarInto(const Bar* bar, XmlElement& part) const {
    // Codes of 0 and a long rest of 0 write nothing. Symbols, chords and notes follow as their own
    // children, and the reader finds each kind by name.
    if (bar->clefType() != 0) {
        if (std::optional<XmlElement> element = serializeClefType(bar->clefType())) {
            part.addChild(std::move(*element));
        }
    }
    if (bar->keyType() != 0) {
        if (std::optional<XmlElement> element = serializeKeyType(bar->keyType())) {
            part.addChild(std::move(*element));
        }
    }
    if (bar->timeType() != 0) {
        if (std::optional<XmlElement> element = serializeTimeType(bar->timeType())) {
            part.addChild(std::move(*element));
        }
    }
    if (bar->longRest() != 0) {
        part.addChild(textElement("long-rest", platform::formatUnsigned(bar->longRest())));
    }
    serializeSymbolsInto(bar, part);
    const std::vector<Chord*> chords = bar->chordArray();
    if (!chords.empty()) {
        XmlElement& element = part.addChild("chords");
        for (const Chord* chord : chords) {
            XmlElement& chordElement = element.addChild("chord");
            chordElement.appendAttribute("type", "chord");
            chordElement.appendAttribute("scale", platform::formatG(chord->scale()));
            // A chord writes its scale along with a frame sized from its initial size times that
            // scale.
            serializeFrameOfResizableFixedSymbolInto(chord, chordElement);
            chordElement.appendAttribute("timing", platform::formatUnsigned(chord->timing()));
            chordElement.addChild(serializeChordValue(chord->chordElems()));
        }
    }
    const std::vector<Note*> notes = bar->noteArray();
    if (!notes.empty()) {
        XmlElement& harmonies = part.addChild("harmonies");
        for (const Note* note : notes) {
            serializeNoteInto(note, harmonies);
        }
    }
}

void TOVDocumentParser::serializeSymbolsInto(const Bar* bar, XmlElement& part) const {
    const std::vector<Symbol*> symbols = bar->symbols();
    if (symbols.empty()) {
        return;
    }
    XmlElement& element = part.addChild("symbols");
    for (const Symbol* symbol : symbols) {
        const int type = symbol->type();
        // The category, with the low byte cleared, chooses the element below; a symbol that
        // matches no branch is not written at all.
        const int category = type & ~0xFF;
        const std::string word = serializeSymbolType(type);
        // Adds the child and its "type" only when the code has a word, and the scale only for
        // elements whose reader sets one.
        auto begin = [&](const char* name, bool withScale) -> XmlElement& {
            XmlElement& child = element.addChild(name);
            if (!word.empty()) {
                child.appendAttribute("type", word);
            }
            if (withScale) {
                child.appendAttribute("scale", platform::formatG(symbol->scale()));
            }
            return child;
        };
        const auto* repeat = dynamic_cast<const SymbolRepeat*>(symbol);
        const QString repeatID = repeat ? repeat->repeatIDString() : QString();
        if (category == TOVSymbolCategoryRehearsal) {
            const auto* text = dynamic_cast<const SymbolText*>(symbol);
            XmlElement& child = begin("text-symbol", false);
            serializeFrameIntoPosSize(symbol->frame(), child, true, false);
            child.addChild(text && text->text() ? serializeAttributedString(*text->text())
                                                : XmlElement("formatted-texts"));
        } else if (type >= TOVSymbolDaCapo && type <= TOVSymbolSegno) {
            XmlElement& child = begin("repeat-with-id", true);
            serializeFrameOfResizableFixedSymbolInto(symbol, child);
            // An empty ID or "0" writes no text; on reading, a repeat-with-id without a positive
            // number keeps the ID it was created with.
            if (!repeatID.isEmpty() && repeatID != QStringLiteral("0")) {
                child.addText(repeatID.toStdString());
            }
        } else if (type == TOVSymbolVoltaBegin || type == TOVSymbolVoltaEnd || type == TOVSymbolBisBegin ||
                   type == TOVSymbolBisEnd) {
            const bool volta = type <= TOVSymbolVoltaEnd;
            XmlElement& child = begin(volta ? "volta" : "bis", false);
            serializeFrameIntoPosSize(symbol->frame(), child, true, true);
            // Only volta-begin and bis-end carry text, the same two types deserializeSymbolsInBar
            // reads text for.
            if ((type == TOVSymbolVoltaBegin || type == TOVSymbolBisEnd) && !repeatID.isEmpty()) {
                child.addChild(textElement("arbitrary-text", repeatID.toStdString()));
            }
        } else if (type == TOVSymbolRepeatTimes) {
            XmlElement& child = begin("repeat-times", true);
            serializeFrameOfResizableFixedSymbolInto(symbol, child);
            if (!repeatID.isEmpty()) {
                child.addText(repeatID.toStdString());
            }
        } else if (type == TOVSymbolTempoSpeed) {
            XmlElement& child = begin("speed", true);
            serializeFrameOfResizableFixedSymbolInto(symbol, child);
            const auto* tempo = dynamic_cast<const SymbolTempo*>(symbol);
            // A speed of 0 writes no text, and the reader then leaves the speed it was created
            // with.
            if (tempo && tempo->speed() != 0) {
                child.addText(platform::formatUnsigned(tempo->speed()));
            }
        } else if (type == TOVSymbolCrescendo || type == TOVSymbolDecrescendo) {
            XmlElement& child = begin("symbol", true);
            serializeFrameIntoPosSize(symbol->frame(), child, true, true);
        } else if (type >= TOVSymbolOctave8va && type <= TOVSymbolOctave15maBassa) {
            XmlElement& child = begin("symbol", false);
            serializeFrameIntoPosSize(symbol->frame(), child, true, true);
        } else if (category == TOVSymbolCategoryRepeat || category == TOVSymbolCategoryTempo ||
                   type == TOVSymbolPush8 || type == TOVSymbolPush16 ||
                   (type >= TOVSymbolDynamicsFFF && type <= TOVSymbolDynamicsFZ)) {
            XmlElement& child = begin("symbol", true);
            serializeFrameOfResizableFixedSymbolInto(symbol, child);
        }
    }
}

void TOVDocumentParser::deserializeBarInBar(const XmlElement& part, Bar* bar) const {
    if (const XmlElement* clef = part.firstChild("clef")) {
        bar->setClefType(deserializeClefType(clef));
    }
    if (const XmlElement* key = part.firstChild("key")) {
        bar->setKeyType(deserializeKeyType(key));
    }
    if (const XmlElement* time = part.firstChild("time")) {
        bar->setTimeType(deserializeTimeType(time));
    }
    if (const XmlElement* longRest = part.firstChild("long-rest")) {
        // The bar count is clamped into 1..999: "0" reads as 1 and "5000" as 999.
        const std::int64_t bars = platform::integerValue(longRest->stringValue());
        bar->setLongRest(static_cast<std::uint64_t>(std::clamp<std::int64_t>(bars, 1, 999)));
    }
    // Symbols, chords and notes are read in this order whatever order the file gives them in.
    if (const XmlElement* symbols = part.firstChild("symbols")) {
        deserializeSymbolsInBar(*symbols, bar);
    }
    if (const XmlElement* chords = part.firstChild("chords")) {
        deserializeChordsInBar(*chords, bar);
    }
    if (const XmlElement* harmonies = part.firstChild("harmonies")) {
        deserializeHarmoniesElemInBar(*harmonies, bar);
    }
}

void TOVDocumentParser::deserializeSymbolsInBar(const XmlElement& symbols, Bar* bar) const {
    // A bar is read with at most maxSymbolsInBar marks; the rest are left out.
    std::size_t room = maxSymbolsInBar;
    const auto haveRoom = [&] {
        if (room == 0) {
            ++objectsLeftOut_;
            return false;
        }
        --room;
        return true;
    };
    for (const XmlElement* element : symbols.children("text-symbol")) {
        if (!haveRoom()) {
            continue;
        }
        if (!matches(element->attributeView("type"), "reharsal")) {
            continue;
        }
        if (SymbolText* symbol =
                bar->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, placedFrame(*element, false))) {
            symbol->setText(deserializeTextOfElement(*element, 20.0));
        }
    }
    // Reads the element's text as an integer; callers keep only values above 0.
    auto positiveNumber = [](const XmlElement& element) {
        return platform::integerValue(element.stringValue());
    };
    for (const char* name : {"repeat-with-id", "repeat-times"}) {
        const bool times = std::string_view(name) == "repeat-times";
        for (const XmlElement* element : symbols.children(name)) {
            if (!haveRoom()) {
                continue;
            }
            const int type = deserializeSymbolType(element->attributeView("type"));
            if (type == 0) {
                continue;
            }
            SymbolRepeat* symbol = bar->createNewSymbolRepeatWithTypeFrame(type, placedFrame(*element, true));
            if (!symbol) {
                continue;
            }
            // A repeat-times mark without a positive number gets ID 0; a repeat-with-id keeps the
            // ID it was created with.
            const std::int64_t number = positiveNumber(*element);
            if (number > 0) {
                symbol->setRepeatIDNumber(number);
            } else if (times) {
                symbol->setRepeatIDNumber(0);
            }
            symbol->setScale(finiteFloatAttr(*element, "scale"));
        }
    }
    for (const char* name : {"volta", "bis"}) {
        // Only volta-begin and bis-end read their text, cut at maxTextLength.
        const int withText = std::string_view(name) == "volta" ? TOVSymbolVoltaBegin : TOVSymbolBisEnd;
        for (const XmlElement* element : symbols.children(name)) {
            if (!haveRoom()) {
                continue;
            }
            const int type = deserializeSymbolType(element->attributeView("type"));
            if (type == 0) {
                continue;
            }
            SymbolRepeat* symbol = bar->createNewSymbolRepeatWithTypeFrame(type, placedFrame(*element, true));
            if (symbol && type == withText) {
                if (const XmlElement* text = element->firstChild("arbitrary-text")) {
                    symbol->setRepeatIDString(cappedString(text->stringValue()));
                }
            }
        }
    }
    for (const XmlElement* element : symbols.children("speed")) {
        if (!haveRoom()) {
            continue;
        }
        const int type = deserializeSymbolType(element->attributeView("type"));
        if (type == 0) {
            continue;
        }
        SymbolTempo* symbol = bar->createNewSymbolTempoWithTypeFrame(type, placedFrame(*element, true));
        if (!symbol) {
            continue;
        }
        // Speeds above 999 are cut there: "1500" reads as 999.
        const std::int64_t speed = positiveNumber(*element);
        if (speed > 0) {
            // Metronome speeds run from 0 to 999.
            symbol->setSpeed(static_cast<std::uint64_t>(std::min<std::int64_t>(speed, 999)));
        }
        symbol->setScale(finiteFloatAttr(*element, "scale"));
    }
    for (const XmlElement* element : symbols.children("symbol")) {
        if (!haveRoom()) {
            continue;
        }
        const int type = deserializeSymbolType(element->attributeView("type"));
        if (type == 0) {
            continue;
        }
        const platform::Rect frame = placedFrame(*element, true);
        const int category = type & ~0xFF;
        // The category chooses the model class, so tempo and repeat marks get the subclasses their
        // other readers use.
        Symbol* symbol =
            category == TOVSymbolCategoryTempo    ? bar->createNewSymbolTempoWithTypeFrame(type, frame)
            : category == TOVSymbolCategoryRepeat ? bar->createNewSymbolRepeatWithTypeFrame(type, frame)
                                                  : bar->createNewSymbolWithTypeFrame(type, frame);
        if (symbol) {
            symbol->setScale(finiteFloatAttr(*element, "scale"));
        }
    }
}

void TOVDocumentParser::deserializeChordsInBar(const XmlElement& chords, Bar* bar) const {
    // Old files measure chords with the default notation profile, and the current profile is set
    // back at the end, so chord sizes are worked out as those files drew them.
    TOVChordMeasuring* factory = TOVUtils::chordViewFactory();
    if (factory && oldFile_) {
        factory->setProfile(TOVUtils::defaultChordNotationProfile());
    }
    // A bar is read with at most maxChordsInBar chords; the rest are left out.
    std::size_t room = maxChordsInBar;
    for (const XmlElement* element : chords.children("chord")) {
        const XmlElement* value = element->firstChild("chord-value");
        // A chord without a chord-value is skipped without being counted as left out.
        if (!value) {
            continue;
        }
        if (room == 0) {
            ++objectsLeftOut_;
            continue;
        }
        const TOVChordElems elems = deserializeChordValueFromXML(*value);
        // A chord at tick 1680 or later is left out; room is used only when a chord is actually
        // made.
        const std::uint64_t timing = nonNegative(integerAttr(*element, "timing"));
        if (timing >= kLongestBarTicks) {
            // No bar reaches that far.
            ++objectsLeftOut_;
            continue;
        }
        Chord* chord = bar->createNewChordWithElemsTiming(elems, timing);
        if (!chord) {
            continue;
        }
        --room;
        chord->setFrame(placedFrame(*element, true));
        chord->setScale(finiteFloatAttr(*element, "scale"));
        // A scale of 0, which is also what an absent or non-finite scale reads as, is worked out
        // from the frame: a frame 60 wide over bounds 40 wide gives scale 1.5.
        if (chord->scale() == 0 && factory) {
            // A chord stored without a scale is sized to the width its frame was drawn at.
            const std::optional<platform::Size> size = factory->boundsSizeOfChordFontID(elems, "Default");
            if (size && size->width > 0) {
                chord->setScale(chord->frame().width() / size->width);
            }
        }
    }
    if (factory && oldFile_) {
        factory->setProfile(TOVUtils::currentChordNotationProfile());
    }
}

// ---- notes

namespace {

const char* beamWord(int beam) {
    // A beam value outside these four gives no word and no attribute, which reads back as
    // BeamNone.
    switch (beam) {
    case NoteUnit::BeamNone:
        return "none";
    case NoteUnit::BeamFirst:
        return "begin";
    case NoteUnit::BeamLast:
        return "end";
    case NoteUnit::BeamMiddle:
        return "continue";
    default:
        return nullptr;
    }
}

int beamOfWord(std::optional<std::string_view> word) {
    // An absent or unknown word reads as BeamNone.
    if (matches(word, "begin")) {
        return NoteUnit::BeamFirst;
    }
    if (matches(word, "end")) {
        return NoteUnit::BeamLast;
    }
    if (matches(word, "continue")) {
        return NoteUnit::BeamMiddle;
    }
    return NoteUnit::BeamNone;
}

std::uint64_t unitLength(const XmlElement& element) {
    // Lengths are clamped into 0..kMaxUnitLength, and an absent one reads as 0, which both readers
    // skip.
    return static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(integerAttr(element, "duration"), 0, kMaxUnitLength));
}

} // namespace

void TOVDocumentParser::serializeNoteInto(const Note* note, XmlElement& harmonies) const {
    const std::vector<NoteUnit*> units = note->unitArray();
    // Each unit gets its own element with timings running on from the note's: units of 120, 120
    // and 240 starting at tick 480 are written at 480, 600 and 720.
    std::uint64_t timing = note->timing();
    const bool triplet = note->isTriplet();
    const bool sextuplet = note->isSextuplet();
    const bool beamed = note->isBeam();
    const char* stem = note->flip() ? "down" : "up";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const NoteUnit* unit = units[i];
        const bool first = i == 0;
        const bool last = i + 1 == units.size();
        // The first unit carries the note's left stem height and the last its right; middle units,
        // and every unit of a note that is not beamed, write kPlainStemHeight. A single-unit note
        // counts as first.
        const double height = first ? note->heightLeft() : last ? note->heightRight() : kPlainStemHeight;
        XmlElement* element = nullptr;
        // Tuplet units also write their position in the group ("begin", "continue" or "end") and
        // their index as "number", which the reader uses to find each unit of the tuplet it
        // rebuilds.
        if (triplet || sextuplet) {
            element = &harmonies.addChild(triplet ? "triplet-harmony" : "sextuplet-harmony");
            element->appendAttribute("tuplet", first ? "begin" : last ? "end" : "continue");
            if (const char* beam = beamWord(unit->beam())) {
                element->appendAttribute("beam", beam);
            }
            element->appendAttribute("number", platform::formatInteger(static_cast<std::int64_t>(i)));
            element->appendAttribute("timing", platform::formatUnsigned(timing));
            element->appendAttribute("duration", platform::formatUnsigned(unit->duration()));
            element->appendAttribute("stem-direction", stem);
            element->appendAttribute("stem-height", serializeFloatValue(height));
        } else {
            element = &harmonies.addChild("harmony");
            if (const char* beam = beamWord(unit->beam())) {
                element->appendAttribute("beam", beam);
            }
            element->appendAttribute("stem-height", serializeFloatValue(beamed ? height : kPlainStemHeight));
            element->appendAttribute("timing", platform::formatUnsigned(timing));
            element->appendAttribute("duration", platform::formatUnsigned(unit->duration()));
            element->appendAttribute("stem-direction", stem);
        }
        XmlElement& notes = element->addChild("notes");
        const std::vector<NoteTone*> tones = unit->toneArrayAscending();
        // A unit with no tones is written as a rest element, which reads back as KindRest.
        if (tones.empty()) {
            notes.addChild("rest");
        }
        for (const NoteTone* tone : tones) {
            notes.addChild(serializeTone(tone, note));
        }
        timing += unit->duration();
    }
}

XmlElement TOVDocumentParser::serializeTone(const NoteTone* tone, const Note* note) const {
    // A slash writes only whether it is stemless, that is whether its note lasts a beat; a pitch
    // writes its level, its head and any accidental's position.
    XmlElement element(tone->slash() ? "slash" : "pitch");
    if (tone->slash()) {
        element.appendAttribute("stemless", note->isBeatLength() ? "true" : "false");
    } else {
        element.appendAttribute("level", platform::formatInteger(tone->level()));
        element.appendAttribute("head", selializeNoteHeadType(tone->head()));
        if (const SymbolAccidental* accidental = tone->accidental()) {
            XmlElement& child = element.addChild("accidental");
            child.appendAttribute("type", serializeAccidentalType(accidental->type()));
            serializeFrameIntoPosSize(accidental->frame(), child, true, false);
        }
    }
    // The file marks a tie on its left tone only and a load remakes it to the next tone: a tie that lost
    // its right tone is no tie in the song and must not come back as one.
    if (Tie::isWhole(tone->tieRight())) {
        element.addChild("tie");
    }
    const std::vector<SymbolInNote*> articulations = tone->articulations();
    if (!articulations.empty()) {
        XmlElement& list = element.addChild("articulations");
        for (const SymbolInNote* articulation : articulations) {
            // A slur writes its whole frame, angle and bow direction; the reader takes only the
            // first slur of a tone.
            if (articulation->type() == TOVSymbolSlur) {
                XmlElement& slur = list.addChild("slur");
                slur.appendAttribute("type", "slur");
                serializeFrameIntoPosSize(articulation->frame(), slur, true, true);
                slur.appendAttribute("angle", platform::formatG(articulation->angle()));
                slur.appendAttribute("bow-direction", articulation->flip() ? "down" : "up");
            } else {
                XmlElement& child = list.addChild("articulation");
                child.appendAttribute("type", serializeArticulationType(articulation->type()));
                serializeFrameIntoPosSize(articulation->frame(), child, true, false);
            }
        }
    }
    return element;
}

// The ticks of one bar that the notes read so far take. A note (or a whole tuplet) is read only when it
// lasts at least the shortest value the notation writes, into free ticks that end within the longest bar
// a time signature makes (the bar's own length is applied once the song is whole): two notes never sound
// at once in a bar, so a bar holds at most 56 notes.
class TOVDocumentParser::BarTicks {
public:
    // Refuses a span shorter than 30 ticks, one starting at or past 1680, one running past 1680,
    // or one that overlaps a span already taken. With {0 → 240} held, take(240, 120) succeeds,
    // take(200, 60) fails because 240 > 200, and take(1600, 120) fails because 120 > 80.
    bool take(std::uint64_t from, std::uint64_t length) {
        if (length < kShortestValueTicks || from >= kLongestBarTicks || length > kLongestBarTicks - from) {
            return false;
        }
        const auto next = spans_.lower_bound(from);
        if (next != spans_.end() && next->first < from + length) {
            return false;
        }
        if (next != spans_.begin() && std::prev(next)->second > from) {
            return false;
        }
        spans_.emplace(from, from + length);
        return true;
    }

private:
    // Start to end of each note's ticks.
    std::map<std::uint64_t, std::uint64_t> spans_;
};

void TOVDocumentParser::deserializeHarmoniesElemInBar(const XmlElement& harmonies, Bar* bar) const {
    BarTicks taken;
    // Triplets are read first, then sextuplets, then single harmonies, all into one BarTicks, so
    // where they overlap a tuplet wins over a single note.
    for (const bool triplet : {true, false}) {
        const char* delimiter = oldFile_ ? "beam" : "tuplet";
        std::vector<const XmlElement*> group;
        bool open = false;
        for (const XmlElement* member :
             harmonies.children(triplet ? "triplet-harmony" : "sextuplet-harmony")) {
            // Old files mark a group's bounds with "beam" and newer ones with "tuplet". Members
            // before a "begin" are ignored, a new "begin" drops an unfinished group, and a group
            // still open when the list ends is not made.
            const std::optional<std::string_view> word = member->attributeView(delimiter);
            if (matches(word, "begin")) {
                group.assign(1, member);
                open = true;
                continue;
            }
            if (!open) {
                continue;
            }
            group.push_back(member);
            if (matches(word, "end")) {
                deserializeTupletHarmonyElemsArrayInBar(group, bar, triplet, taken);
                // A group ends at its "end": later members wait for the next "begin".
                group.clear();
                open = false;
            }
        }
    }
    const std::vector<const XmlElement*> singles = harmonies.children("harmony");
    if (!singles.empty()) {
        deserializeHarmonyElemsArrayInBar(singles, bar, taken);
    }
}

void TOVDocumentParser::deserializeTupletHarmonyElemsArrayInBar(const std::vector<const XmlElement*>& members,
                                                                Bar* bar, bool triplet,
                                                                BarTicks& taken) const {
    // The tuplet's whole length is the sum of its members': 160 + 160 + 160 gives 480. A sum of 0,
    // or one above kMaxUnitLength, drops the group without counting it.
    std::vector<std::uint64_t> lengths;
    std::uint64_t whole = 0;
    for (const XmlElement* member : members) {
        lengths.push_back(unitLength(*member));
        whole += lengths.back();
    }
    if (whole == 0 || whole > static_cast<std::uint64_t>(kMaxUnitLength)) {
        return;
    }
    Note* note = nullptr;
    for (const XmlElement* member : members) {
        const std::optional<std::string_view> position = member->attributeView(oldFile_ ? "beam" : "tuplet");
        if (matches(position, "begin")) {
            const std::uint64_t from = nonNegative(integerAttr(*member, "timing"));
            // The whole tuplet's ticks are claimed at its "begin" member; if they overlap, it is
            // counted once and none of its members is made.
            if (!taken.take(from, whole)) {
                ++objectsLeftOut_;
                return;
            }
            // The tuplet is made with rest units of the given lengths at level 0; each member's
            // tones then fill the unit its "number" picks, and members with an out-of-range number
            // are skipped.
            note =
                triplet
                    ? bar->createNewTripletFromLengthUnitsLevelKind(from, lengths, 0, NoteUnit::KindRest)
                    : bar->createNewSextupletFromLengthUnitsLevelKind(from, lengths, 0, NoteUnit::KindRest);
            if (note) {
                note->setHeightLeft(stemHeight(*member));
                note->setFlip(matches(member->attributeView("stem-direction"), "down"));
            }
        } else if (note && matches(position, "end")) {
            note->setHeightRight(stemHeight(*member));
        }
        if (!note) {
            continue;
        }
        const std::vector<NoteUnit*> units = note->unitArray();
        const std::int64_t number = integerAttr(*member, "number");
        if (number < 0 || static_cast<std::uint64_t>(number) >= units.size()) {
            continue;
        }
        NoteUnit* unit = units[static_cast<std::size_t>(number)];
        unit->setBeam(oldFile_ ? NoteUnit::BeamNone : beamOfWord(member->attributeView("beam")));
        deserializeTonesFromXMLInUit(member->firstChild("notes"), unit);
    }
    if (note && oldFile_) {
        // Old files carry no beam per unit, so all beams are worked out from the finished note and
        // then set.
        const std::vector<NoteUnit*> units = note->unitArray();
        std::vector<int> beams;
        for (const NoteUnit* unit : units) {
            beams.push_back(beamTypeTupletForOldNoteUnit(unit));
        }
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i]->setBeam(beams[i]);
        }
    }
}

namespace {

// A harmony element read but not yet made into a note: the members of a beam run wait until the run ends,
// so that a run that can be beamed is made as one beamed note rather than as single notes merged later.
struct PendingHarmony {
    // The element it came from.
    const XmlElement* member = nullptr;
    // Its "notes" child, or null.
    const XmlElement* notes = nullptr;
    // Its tick in the bar.
    std::uint64_t timing = 0;
    // Its length, already clamped.
    std::uint64_t duration = 0;
    // What noteUnitKindOfXMLElem made of its notes.
    int kind = NoteUnit::KindRest;
};

// Whether the unit of a member keeps its length as written: a stemless slash lasts a beat of its bar.
bool keepsWrittenLength(const PendingHarmony& member) {
    if (member.kind != NoteUnit::KindSlash) {
        return true;
    }
    const XmlElement* slash = member.notes != nullptr ? member.notes->firstChild("slash") : nullptr;
    return slash == nullptr || !matches(slash->attributeView("stemless"), "true");
}

// What Bar::canMakeBeamFromNotes answers for the single notes these members make: notes of one kind other
// than rests, shorter than a quarter each, one right after the other.
bool canBeamMembers(const std::vector<PendingHarmony>& members) {
    if (members.empty() || members.front().kind == NoteUnit::KindRest) {
        return false;
    }
    // Members must follow one another without gaps: units at 0 (120), 120 (120) and 240 (60) pass,
    // while a third unit at 250 would fail. Each must also be shorter than TOVLengthQuarter.
    std::uint64_t t = members.front().timing;
    for (const PendingHarmony& member : members) {
        if (!keepsWrittenLength(member) || member.kind != members.front().kind || member.timing != t ||
            member.duration >= TOVLengthQuarter) {
            return false;
        }
        t += member.duration;
    }
    return true;
}

} // namespace

void TOVDocumentParser::deserializeHarmonyElemsArrayInBar(const std::vector<const XmlElement*>& members,
                                                          Bar* bar, BarTicks& taken) const {
    // Beam runs are read as a small state machine: a "begin" opens a run whose members wait in
    // pending, and "continue" and "end" add to it. At "end" the run becomes one beamed note if
    // canBeamMembers allows it, or single notes otherwise. A note without a beam word in between
    // turns the waiting members into singles, and the run is then finished by Bar::makeBeamOn.
    platform::ManagedObjectContext* context = bar->managedObjectContext();
    if (context == nullptr) {
        return;
    }
    // The unit of a member as a single note has it, apart from its beam.
    const auto fillUnit = [&](NoteUnit* unit, const PendingHarmony& member) {
        // Melody and slash units take the note type for their length; a rest keeps the type
        // createNewSingleRestFromLength gave it.
        if (member.kind == NoteUnit::KindMelody || member.kind == NoteUnit::KindSlash) {
            unit->setType(NoteUnit::GroupNote + static_cast<std::uint32_t>(member.duration));
        }
        deserializeTonesFromXMLInUit(member.notes, unit);
    };
    const auto makeSingle = [&](const PendingHarmony& member) -> Note* {
        // Every single note is made as a rest first and then filled; a note the bar refuses is
        // counted as left out.
        Note* note = bar->createNewSingleRestFromLength(member.timing, member.duration);
        if (!note) {
            ++objectsLeftOut_;
            return nullptr;
        }
        if (NoteUnit* unit = note->firstUnit()) {
            fillUnit(unit, member);
        }
        note->setHeightLeft(stemHeight(*member.member));
        note->setFlip(matches(member.member->attributeView("stem-direction"), "down"));
        return note;
    };
    // A whole run that can be beamed, made as the beamed note Bar::makeBeamOn makes of its single notes.
    const auto makeBeamed = [&](const std::vector<PendingHarmony>& run) {
        auto* note = context->insertNewObject<Note>("Note");
        if (!note) {
            return;
        }
        note->setBar(bar);
        for (std::size_t i = 0; i < run.size(); ++i) {
            auto* unit = context->insertNewObject<NoteUnit>("NoteUnit");
            unit->setNote(note);
            // A run that can be beamed holds no rest: its units are notes from the start, as fillUnit makes
            // them, rather than rests first.
            unit->setType(NoteUnit::GroupNote + static_cast<std::uint32_t>(run[i].duration));
            // Units get the members' own timings and lengths, and beam positions by place: the
            // first, the last, and the middle for the rest.
            unit->setTiming(run[i].timing);
            unit->setDuration(run[i].duration);
            fillUnit(unit, run[i]);
            unit->setBeam(i == 0                ? NoteUnit::BeamFirst
                          : i + 1 == run.size() ? NoteUnit::BeamLast
                                                : NoteUnit::BeamMiddle);
        }
        // After the tones: an articulation takes the direction its note has as it is read, which for a
        // member read as a single note is the direction of a new note.
        note->setFlip(matches(run.front().member->attributeView("stem-direction"), "down"));
        note->setHeightLeft(stemHeight(*run.front().member));
        note->setHeightRight(stemHeight(*run.back().member));
        context->processPendingChanges();
    };

    // The run being read: members still waiting (while nothing else came between them), or notes made.
    std::vector<PendingHarmony> pending;
    std::vector<Note*> run;
    double runHeightLeft = 0;
    bool runFlip = false;
    // Makes the waiting members single notes, in the order they came, as the run so far.
    const auto makeWaitingSingles = [&] {
        for (const PendingHarmony& member : pending) {
            if (Note* note = makeSingle(member)) {
                if (run.empty()) {
                    runHeightLeft = note->heightLeft();
                    runFlip = note->flip();
                }
                run.push_back(note);
            }
        }
        pending.clear();
    };
    for (const XmlElement* member : members) {
        PendingHarmony read;
        read.member = member;
        read.timing = nonNegative(integerAttr(*member, "timing"));
        read.duration = unitLength(*member);
        read.notes = member->firstChild("notes");
        read.kind = noteUnitKindOfXMLElem(read.notes);
        // A zero length is skipped without being counted; a span that overlaps is counted as left
        // out.
        if (read.duration == 0 || !taken.take(read.timing, read.duration)) {
            if (read.duration > 0) {
                ++objectsLeftOut_;
            }
            // A unit that made no note takes no part in a beam run either.
            continue;
        }
        const std::optional<std::string_view> beam = member->attributeView("beam");
        const bool begins = matches(beam, "begin");
        const bool ends = matches(beam, "end");
        const bool joins = !begins && (ends || matches(beam, "continue"));
        // A "begin" ends any earlier run: its waiting members become single notes that stay
        // unbeamed.
        if (begins) {
            // An earlier run left open keeps its notes single.
            makeWaitingSingles();
            run.clear();
            pending.assign(1, read);
            continue;
        }
        if (joins && !pending.empty()) {
            pending.push_back(read);
            if (ends) {
                if (canBeamMembers(pending)) {
                    makeBeamed(pending);
                    pending.clear();
                } else {
                    makeWaitingSingles();
                }
                // A run ends at its "end": a later "continue" or "end" joins nothing.
                run.clear();
            }
            continue;
        }
        // Anything else between the members of a run: the notes are made as they come, and the run, if any,
        // is beamed from its single notes.
        makeWaitingSingles();
        Note* note = makeSingle(read);
        if (!note || !joins || run.empty()) {
            continue;
        }
        run.push_back(note);
        if (ends) {
            const double heightRight = stemHeight(*member);
            if (Note* beamed = bar->makeBeamOn(run)) {
                beamed->setHeightLeft(runHeightLeft);
                beamed->setFlip(runFlip);
                beamed->setHeightRight(heightRight);
            }
            run.clear();
        }
    }
    // A run the list leaves open keeps its notes single.
    makeWaitingSingles();
}

int TOVDocumentParser::noteUnitKindOfXMLElem(const XmlElement* notes) {
    // A notes element holding both pitches and a slash counts as melody.
    if (notes && notes->firstChild("pitch")) {
        return NoteUnit::KindMelody;
    }
    if (notes && notes->firstChild("slash")) {
        return NoteUnit::KindSlash;
    }
    return NoteUnit::KindRest;
}

void TOVDocumentParser::deserializeTonesFromXMLInUit(const XmlElement* notes, NoteUnit* unit) const {
    if (!notes || !unit) {
        return;
    }
    auto readArticulations = [this](const XmlElement& toneElement, NoteTone* tone) {
        const XmlElement* list = toneElement.firstChild("articulations");
        if (!list) {
            return;
        }
        if (const XmlElement* slur = list->firstChild("slur")) {
            if (SymbolInNote* symbol =
                    tone->createNewArticulationWithTypeFrame(TOVSymbolSlur, placedFrame(*slur, true))) {
                symbol->setAngle(finiteFloatAttr(*slur, "angle"));
                symbol->setFlip(matches(slur->attributeView("bow-direction"), "down"));
            }
        }
        // A tone carries each articulation once.
        std::set<int> types;
        for (const XmlElement* articulation : list->children("articulation")) {
            const int type = deserializeArticulationType(articulation->attributeView("type"));
            if (!types.insert(type).second) {
                ++objectsLeftOut_;
                continue;
            }
            tone->createNewArticulationWithTypeFrame(type, placedFrame(*articulation, false));
        }
    };
    // Pitches take precedence: when any are present, a slash element alongside them is ignored.
    const std::vector<const XmlElement*> pitches = notes->children("pitch");
    if (!pitches.empty()) {
        // A unit holds one tone per level, and only levels a page can show.
        std::bitset<2 * NoteTone::maxDrawableLevel + 1> levels;
        for (const XmlElement* pitch : pitches) {
            // Levels are clamped to ±maxDrawableLevel, and a level already taken in the unit is
            // left out and counted; two levels beyond the limit on the same side clamp to one
            // slot, so the second of them is left out.
            const std::int64_t level = std::clamp(integerAttr(*pitch, "level"), -NoteTone::maxDrawableLevel,
                                                  NoteTone::maxDrawableLevel);
            const auto slot = static_cast<std::size_t>(level + NoteTone::maxDrawableLevel);
            if (levels.test(slot)) {
                ++objectsLeftOut_;
                continue;
            }
            levels.set(slot);
            NoteTone* tone = unit->createNewToneWithLevel(level);
            if (!tone) {
                continue;
            }
            tone->setHead(deserializeNoteHeadType(pitch->attributeView("head")));
            // The tie is only marked here; completeOpenedDocument makes it to the next tone once
            // the whole song is read.
            if (pitch->firstChild("tie")) {
                tone->setNeedCreateTie(true);
            }
            if (const XmlElement* accidental = pitch->firstChild("accidental")) {
                tone->createNewAccidentalWithTypeFrame(
                    deserializeAccidentalType(accidental->attributeView("type")),
                    placedFrame(*accidental, false));
            }
            readArticulations(*pitch, tone);
        }
        return;
    }
    if (const XmlElement* slash = notes->firstChild("slash")) {
        NoteTone* tone = unit->createNewSlash();
        if (!tone) {
            return;
        }
        // A stemless slash gives its unit a beat's length, whatever duration the element wrote.
        if (matches(slash->attributeView("stemless"), "true")) {
            unit->setType(NoteUnit::GroupNote + NoteUnit::BeatLength);
        }
        if (slash->firstChild("tie")) {
            tone->setNeedCreateTie(true);
        }
        readArticulations(*slash, tone);
    }
}

int TOVDocumentParser::beamTypeTupletForOldNoteUnit(const NoteUnit* unit) {
    // Any rest in the tuplet means no beam, and so do triplets totalling 480 ticks or more and
    // sextuplets totalling 960 or more. Otherwise the units are beamed by position; a tuplet of
    // three gives first, middle and last, and a lone unit counts as first.
    const Note* note = unit ? unit->note() : nullptr;
    if (!note) {
        return NoteUnit::BeamNone;
    }
    const std::vector<NoteUnit*> units = note->unitArray();
    for (const NoteUnit* each : units) {
        if (each->kind() == NoteUnit::KindRest) {
            return NoteUnit::BeamNone;
        }
    }
    const std::uint64_t total = note->duration();
    if ((note->isTriplet() && total >= 480) || (note->isSextuplet() && total >= 960)) {
        return NoteUnit::BeamNone;
    }
    if (unit == units.front()) {
        return NoteUnit::BeamFirst;
    }
    if (unit == units.back()) {
        return NoteUnit::BeamLast;
    }
    return NoteUnit::BeamMiddle;
}
