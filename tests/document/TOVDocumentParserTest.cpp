/*
 * Tests of TOVDocumentParser, the reader and writer of gzipped XML song files. A RichSong built
 * directly in the model is saved, loaded and saved again to prove the round trip is byte for byte.
 * Hand-written XML, built by file, measureSets and oneBar, probes how the reader spreads lines
 * over pages, clamps or leaves out what the model cannot hold, and refuses damaged, oversized or
 * malformed input with a reason meant for the user. load gives each reading a fresh context,
 * document and parser, and dumps from TOVDocumentDump are compared line by line through
 * firstDifference. Further tests run the tovz-dump tool as a child process, and check that reading
 * while parsing matches reading afterwards.
 */
#include "document/TOVDocumentParser.h"

#include "document/TOVDocumentDump.h"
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
#include "model/TOVChordMeasuring.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "model/Tie.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/graphics/Font.h"
#include "support/BytesRead.h"
#include "support/FileSizeLimit.h"
#include "support/SongBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include <map>
#include <string>
#include <vector>

using namespace tovtest;
using namespace TOVDocumentDump;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fonts of the machine, as the application registers them.
void useInstalledFonts() {
    // The first function looks a family or face name up as a platform Font and returns its
    // PostScript name at the requested size. An unknown name gives nullopt, so the parser can go
    // on to another spelling. The second gives the user font for a text whose family names
    // nothing.
    TOVDocumentParser::setFontLookup(
        {[](const QString& name, double size) -> std::optional<platform::TextFont> {
             std::optional<platform::Font> font = platform::Font::named(name, size);
             if (!font) {
                 return std::nullopt;
             }
             return platform::TextFont{font->fontName(), size};
         },
         [](double size) {
             return platform::TextFont{platform::Font::userFont(size).fontName(), size};
         }});
}

// A position that survives the file's number form unchanged.
double exact(int staffSpaces) {
    // Whole staff-space counts stay exact through the float cast. A position built from them
    // therefore compares equal after the file's single-precision read.
    return static_cast<double>(static_cast<float>(staffSpaces)) * TOVStaffSpace;
}

// A two-run text: the given words in red, underlined regular DejaVu Sans, then " été" in bold with
// strikethrough style 2. A save must keep each run's font and attributes. Both faces must be
// installed, since each lookup's result is used as found.
platform::AttributedString credit(const char* text, double size = 12) {
    platform::TextAttributes attributes;
    attributes.font = platform::TextFont{platform::Font::named("DejaVu Sans", size)->fontName(), size};
    attributes.foregroundColor = platform::Color::fromRGB(1, 0, 0);
    attributes.underlineStyle = 1;
    platform::TextAttributes bold = attributes;
    bold.font = platform::TextFont{platform::Font::named("DejaVuSans-Bold", size)->fontName(), size};
    bold.strikethroughStyle = 2;
    return platform::AttributedString::Builder()
        .append(QString::fromUtf8(text), attributes)
        .append(QStringLiteral(" \u00e9t\u00e9"), bold)
        .build();
}

// What the document does after a load: ties the file marked are made.
void completeTies(Document* document) {
    // The file only marks the tones that are tied; completeTie turns those marks into ties.
    // processPendingChanges then settles them before a dump or a second save reads the model.
    document->completeTie();
    document->managedObjectContext()->processPendingChanges();
}

// A fresh context with one empty Document and its own parser. Members are initialised in
// declaration order, so document is inserted into the context made just above it. ok holds the
// result of the last load.
struct Loaded {
    std::unique_ptr<platform::ManagedObjectContext> context = makeSongContext();
    Document* document = context->insertNewObject<Document>("Document");
    TOVDocumentParser parser;
    bool ok = false;
};

// The parser is kept with the document it filled, so a test can read its version, font, notices
// and failure reason alongside the song.
std::unique_ptr<Loaded> load(const Bytes& data) {
    auto loaded = std::make_unique<Loaded>();
    loaded->ok = loaded->parser.loadTOVZDocumentFromDataToDocument(data, loaded->document);
    return loaded;
}

// Packs the XML as a gzip stream, the form loadTOVZDocumentFromDataToDocument expects. Test XML is
// always valid input for deflate, so the result is used directly.
Bytes gzipped(const std::string& xml) {
    return *platform::gzipDeflate(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
}

std::unique_ptr<Loaded> loadXml(const std::string& xml) {
    return load(gzipped(xml));
}

// The first line where two texts differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t start = 0;
    while (start < a.size() && start < b.size()) {
        // Lines are compared at the same offset in both texts. That holds because start only moves
        // on past a line that was equal in both, so the line ends matched.
        const std::size_t endA = a.find('\n', start);
        const std::size_t endB = b.find('\n', start);
        // A count of npos - start reaches to the end of the string, so a last line without a
        // newline is compared whole.
        if (a.compare(start, endA - start, b, start, endB - start) != 0) {
            return a.substr(start, endA - start) + "\n" + b.substr(start, endB - start);
        }
        // The walk ends at the last line of either text. If the other still has more, only the
        // length check below tells the two apart.
        if (endA == std::string::npos || endB == std::string::npos) {
            break;
        }
        start = endA + 1;
    }
    // An empty string means the texts are equal; callers compare against "". Example: "a\nb"
    // against "a\nb\nc" matches line by line until "b", then returns "(lengths differ)".
    return a.size() == b.size() ? std::string() : "(lengths differ)";
}

std::string xmlOf(const Bytes& data) {
    // Allows up to 1 << 26 bytes, 64 MiB, for the unpacked XML.
    const Bytes text = *platform::gzipInflate(data, 1 << 26);
    return std::string(text.begin(), text.end());
}

// Every symbol code a bar can hold, category by category. The long rest (TOVSymbolLongRest) is left out: the
// file keeps it as the bar's "long-rest", never as a symbol.
std::vector<int> barSymbolCodes() {
    // Each range includes both its first and last code. Every code between them is taken as a bar
    // symbol, except TOVSymbolLongRest wherever a range holds it.
    struct Range {
        int first;
        int last;
    };
    const Range ranges[] = {
        {TOVSymbolMarkIntro, TOVSymbolMarkIntro},     {TOVSymbolDaCapo, TOVSymbolRepeatPrevBar4},
        {TOVSymbolDynamicsFFF, TOVSymbolDecrescendo}, {TOVSymbolOctave8va, TOVSymbolOctave15maBassa},
        {TOVSymbolRit, TOVSymbolShuffle16},           {TOVSymbolPush8, TOVSymbolPush16}};
    std::vector<int> codes;
    for (const Range& range : ranges) {
        for (int code = range.first; code <= range.last; ++code) {
            if (code != TOVSymbolLongRest) {
                codes.push_back(code);
            }
        }
    }
    return codes;
}

// The reader makes a bar's symbols in one pass per element name; built in that order, a second save
// writes them in the same order.
int readingPass(int code) {
    if (code == TOVSymbolMarkIntro) {
        return 0; // "text-symbol"
    }
    if (code >= TOVSymbolDaCapo && code <= TOVSymbolSegno) {
        return 1; // "repeat-with-id"
    }
    if (code == TOVSymbolRepeatTimes) {
        return 2; // "repeat-times"
    }
    if (code == TOVSymbolVoltaBegin || code == TOVSymbolVoltaEnd) {
        return 3; // "volta"
    }
    if (code == TOVSymbolBisBegin || code == TOVSymbolBisEnd) {
        return 4; // "bis"
    }
    // The tempo speed mark has a pass of its own, after the bis brackets. Every other code falls
    // into the final pass, for plain symbols.
    return code == TOVSymbolTempoSpeed ? 5 : 6; // "speed", then every plain "symbol"
}

// A song with every kind of content the file holds, built as the file can hold it: the first page is full,
// since the reader fills each page before it starts the next, and symbols drawn in proportion have no
// size, since the file stores their initial size times their scale and a symbol built here has no
// initial size.
struct RichSong {
    std::unique_ptr<platform::ManagedObjectContext> context = makeSongContext();
    Document* d = context->insertNewObject<Document>("Document");

    // Builds the song in the model directly, without reading any file. Each setter below stores a
    // value the file writes, so a lost value shows in the dump comparison.
    RichSong() {
        d->setPlugInFontID("Default");
        d->setPlugInFontName("Default");
        Song* song = d->createNewSong();
        song->setIsDoubleRow(true);
        song->setName(credit("Autumn", 24));
        song->setProducer(credit("Maker", 9));
        song->setArranger(credit("Setter", 11));
        song->setComposer(credit("Someone", 10));
        song->setWriter(credit("Poet", 10));
        int k = 0;
        // Eleven chord qualities go into the history, each at the index k it is created with. The
        // roots cycle through k % 17, and the other two codes stay fixed so that only the quality
        // varies.
        for (int quality : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) {
            d->createNewChordHistoryWithElemsIndex(TOVChordElems::fromCodes(k % 17, quality, 70, 17), k);
            ++k;
        }
        // Many tension codes on one fixed quality. k keeps counting, so the history indexes stay
        // unique and ascending, and the last code cycles through (k + 3) % 18.
        for (int tension : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                            20, 21, 22, 24, 25, 28, 29, 31, 32, 35, 36, 38, 39, 43, 45, 50, 52, 59, 66}) {
            d->createNewChordHistoryWithElemsIndex(TOVChordElems::fromCodes(k % 17, 3, tension, (k + 3) % 18),
                                                   k);
            ++k;
        }
        // Eight slots on the first page: the title, a double line and five single lines.
        Page* page = d->createNewPageWithNumberAPage(0, 8);
        // The partition-0 line made first is the title's line.
        page->createNewLineWithPartitionFirstBarlineType(0, 0);
        Line* doubleLine = page->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineRepeatForward);
        Line* single = page->createNewLineWithPartitionFirstBarlineType(3, TOVBarlineSingle);
        std::vector<Line*> signatureLines;
        for (int i = 0; i < 4; ++i) {
            signatureLines.push_back(
                page->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineDotted + i));
        }
        // The second page has twelve slots and takes only the last line. The first page is already
        // full, so the reader, filling pages in order, puts this line on the second page as well.
        Page* second = d->createNewPageWithNumberAPage(1, 12);
        Line* last = second->createNewLineWithPartitionFirstBarlineType(2, TOVBarlineTransparent);
        // Bar numbers run on from line to line, so every bar in the song has its own number.
        std::uint64_t num = 0;
        for (int i = 0; i < 4; ++i) {
            doubleLine->createNewBarWithNumberWidthBarlineType(num++, 130.0, TOVBarlineSingle + i);
        }
        // Makes the double line's lower twin with empty bars of its own, matching the four upper
        // ones.
        doubleLine->createLowerLineWithCreateEmptyBars(true);
        for (int i = 0; i < 3; ++i) {
            // The first bar gets width 0, which the file keeps as no width of its own, so the
            // layout gives the bar its share of the line.
            single->createNewBarWithNumberWidthBarlineType(num++, i == 0 ? 0 : 260.0,
                                                           TOVBarlineRepeatForward + i);
        }
        int barline = 0;
        for (Line* line : signatureLines) {
            for (int i = 0; i < 4; ++i) {
                // barline++ % 8 cycles through eight barline types over the sixteen signature
                // bars.
                line->createNewBarWithNumberWidthBarlineType(num++, 130.0, TOVBarlineSingle + barline++ % 8);
            }
        }
        last->createNewBarWithNumberWidthBarlineType(num++, 520.0, TOVBarlineTransparent);
        // Settles the new pages, lines and bars before barArray is read below.
        context->processPendingChanges();

        std::vector<Bar*> bars = doubleLine->barArray();
        Bar* b0 = bars[0];
        b0->setClefType(TOVSymbolClefF);
        b0->setKeyType(TOVSymbolKeyFlat5);
        b0->setTimeType(TOVSymbolTimeCommon);
        fillSymbols(b0);
        fillChords(b0);
        fillNotes(b0);
        Bar* lower0 = doubleLine->lower()->barArray()[0];
        lower0->setClefType(TOVSymbolClefG);
        fillNotes(lower0);
        // Bars one and two of the single line carry a long rest of 12 and a 6/8 time signature.
        single->barArray()[1]->setLongRest(12);
        single->barArray()[2]->setTimeType(TOVSymbolTime6_8);
        // Every key and every time signature, one of each per bar.
        int signature = 0;
        // signature runs from 0 to 15 over the sixteen signature bars. Only the first fourteen get
        // a key and a time, so the round trip later sees fourteen of each plus "none".
        for (Line* line : signatureLines) {
            for (Bar* bar : line->barArray()) {
                if (signature < 14) {
                    bar->setKeyType(TOVSymbolKeySharp1 + signature);
                    bar->setTimeType(TOVSymbolTime1_4 + signature);
                }
                ++signature;
            }
        }

        // A free text and three drawing tools belong to the document, not a bar. The text has no
        // size, and the arrow and wave carry angles and a flip to check that signs and flags
        // survive.
        SymbolText* text = d->createNewSymbolTextWithTypeFrame(TOVToolFreeText, {exact(10), exact(-2), 0, 0});
        text->setText(credit("free"));
        SymbolTools* arrow =
            d->createNewSymbolToolsWithTypeFrame(TOVToolArrow, {exact(1), exact(2), exact(3), exact(4)});
        arrow->setAngle(45);
        d->createNewSymbolToolsWithTypeFrame(TOVToolLine, {exact(5), exact(6), exact(7), exact(8)});
        SymbolTools* wave =
            d->createNewSymbolToolsWithTypeFrame(TOVToolWave, {exact(1), exact(1), exact(9), exact(2)});
        wave->setFlip(true);
        wave->setAngle(-12.5);
        context->processPendingChanges();
    }

    // The codes are sorted by readingPass, stably, so codes keep their order within a pass. The
    // symbols are then made in the order a load makes them, and a second save writes them in the
    // same order.
    void fillSymbols(Bar* b) {
        std::vector<int> codes = barSymbolCodes();
        std::stable_sort(codes.begin(), codes.end(),
                         [](int a, int b) { return readingPass(a) < readingPass(b); });
        // Scales cycle through four values, so scale is checked both above and below 1.
        const double scales[] = {1.25, 0.5, 2, 1};
        int n = 0;
        for (const int code : codes) {
            const int category = code & TOVSymbolCategoryMask;
            if (code == TOVSymbolMarkIntro) {
                b->createNewSymbolTextWithTypeFrame(code, {exact(1), exact(2), 0, 0})->setText(credit("A"));
                continue;
            }
            // Brackets, octave lines and the two hairpins get a full frame whose width grows by
            // one staff space per symbol. Every other symbol gets only a point, since the file
            // stores its size through scale.
            const bool bracket =
                code >= TOVSymbolVoltaBegin && code <= TOVSymbolBisEnd; // voltas and bis: no scale
            const bool octave = category == TOVSymbolCategoryOctave;    // octave lines: no scale
            const bool fullFrame =
                bracket || octave || code == TOVSymbolCrescendo || code == TOVSymbolDecrescendo;
            const platform::Rect frame = fullFrame
                                             ? platform::Rect{exact(2), exact(-1), exact(3 + n), exact(1)}
                                             : platform::Rect{exact(2), exact(n % 5), 0, 0};
            // Repeat and tempo symbols are made through their own calls, so that the ID or speed
            // set below has an object that can hold it.
            Symbol* symbol =
                category == TOVSymbolCategoryRepeat  ? b->createNewSymbolRepeatWithTypeFrame(code, frame)
                : category == TOVSymbolCategoryTempo ? b->createNewSymbolTempoWithTypeFrame(code, frame)
                                                     : b->createNewSymbolWithTypeFrame(code, frame);
            if (!bracket && !octave) {
                symbol->setScale(scales[n % 4]);
            }
            auto* repeat = dynamic_cast<SymbolRepeat*>(symbol);
            // Only some repeat signs carry a value: da capo the number 135, repeat-times 3, the
            // volta start the text "1." and the bis end "3". The speed mark carries 120.
            if (code == TOVSymbolDaCapo) {
                repeat->setRepeatIDNumber(135);
            } else if (code == TOVSymbolRepeatTimes) {
                repeat->setRepeatIDNumber(3);
            } else if (code == TOVSymbolVoltaBegin) {
                repeat->setRepeatIDString("1.");
            } else if (code == TOVSymbolBisEnd) {
                repeat->setRepeatIDString("3");
            } else if (code == TOVSymbolTempoSpeed) {
                dynamic_cast<SymbolTempo*>(symbol)->setSpeed(120);
            }
            ++n;
        }
    }

    // Two chords, at ticks 0 and 480, with different scales and point frames, to check that
    // timing, scale, position and the chord codes survive.
    void fillChords(Bar* b) {
        Chord* c = b->createNewChordWithElemsTiming(TOVChordElems::fromCodes(0, 7, 70, 15), 0);
        c->setFrame({exact(1), exact(-3), 0, 0});
        c->setScale(1.25);
        Chord* e = b->createNewChordWithElemsTiming(TOVChordElems::fromCodes(16, 12, 31, 17), 480);
        e->setFrame({exact(9), exact(-3), 0, 0});
        e->setScale(0.75);
    }

    // Fills one bar with every kind of note the file holds. Timings are in ticks, 240 to a
    // quarter.
    void fillNotes(Bar* b) {
        // A quarter with an accidental, a slur and an articulation and a tie to the next quarter.
        Note* first = b->createNewSingleMeloFromLengthLevel(0, 240, 0);
        NoteTone* tone = first->firstUnit()->toneArray().front();
        tone->createNewAccidentalWithTypeFrame(TOVSymbolFlat, {exact(-1), exact(1), 0, 0});
        SymbolInNote* slur = tone->createNewArticulationWithTypeFrame(
            TOVSymbolSlur, {exact(1), exact(2), exact(10), exact(2)});
        tone->createNewArticulationWithTypeFrame(TOVSymbolStaccato, {exact(0), exact(3), 0, 0});
        slur->setAngle(12.5);
        slur->setFlip(true);
        // A second tone, four levels up in the same unit, with head 1 and a natural of its own.
        NoteTone* upper = first->firstUnit()->createNewToneWithLevel(4);
        upper->setHead(1);
        upper->createNewAccidentalWithTypeFrame(TOVSymbolNatural, {exact(-2), exact(1), 0, 0});
        // The other articulations, and a head that is not drawn.
        Note* second = b->createNewSingleMeloFromLengthLevel(240, 240, 0);
        // The second note has its stem flipped and carries a head 2 tone.
        second->setFlip(true);
        NoteTone* held = second->firstUnit()->toneArray().front();
        held->setHead(2);
        // Each of the other articulations gets its own x, taken from its code's distance from
        // TOVSymbolTenuto.
        for (int type :
             {TOVSymbolTenuto, TOVSymbolFermata, TOVSymbolAccento, TOVSymbolMarcato, TOVSymbolArpeggio}) {
            held->createNewArticulationWithTypeFrame(type, {exact(type - TOVSymbolTenuto), exact(-2), 0, 0});
        }
        // Pending changes are processed first so the second note is in place when the first tone's
        // tie is made to the next tone.
        context->processPendingChanges();
        tone->createNewTie();
        // A triplet of eighths, beamed.
        Note* triplet = b->createNewTripletFromLengthUnitsLevelKind(480, {80, 80, 80}, -2, 0);
        // The triplet starts at tick 480 with three 80-tick units, 240 ticks in all. Its two stem
        // heights differ, so left and right are checked separately.
        triplet->setHeightLeft(exact(3));
        triplet->setHeightRight(exact(4));
        // A rest, a slash and a beamed run of three eighths with the remaining accidentals.
        b->createNewSingleRestFromLength(720, 120);
        // The rest lies at ticks 720–840 and the slash at 840–960. The beamed run follows at 960.
        b->createNewSingleSlashFromLength(840, 120);
        std::vector<Note*> run;
        const int accidentals[] = {TOVSymbolSharp, TOVSymbolDoubleSharp, TOVSymbolDoubleFlat};
        // Three eighths at 960, 1080 and 1200, on levels 0, 1 and 2. Each carries one of the
        // accidentals not used elsewhere.
        for (int i = 0; i < 3; ++i) {
            run.push_back(b->createNewSingleMeloFromLengthLevel(960 + 120 * i, 120, i));
            run.back()->firstUnit()->toneArray().front()->createNewAccidentalWithTypeFrame(
                accidentals[i], {exact(-1), exact(i), 0, 0});
        }
        context->processPendingChanges();
        // makeBeamOn joins the three single notes into one beamed note. That note then takes the
        // stem heights set next.
        Note* beamed = b->makeBeamOn(run);
        beamed->setHeightLeft(exact(2));
        beamed->setHeightRight(exact(5));
        // A sextuplet and a one-beat slash.
        b->createNewBeatSlashFrom(1440);
        // The sextuplet goes into the next bar at its tick 0: six 40-tick units, 240 in all.
        b->nextBar()->createNewSextupletFromLengthUnitsLevelKind(0, {40, 40, 40, 40, 40, 40}, 3, 0);
        context->processPendingChanges();
    }
};

// Line counts per page, used to compare how lines were spread over pages.
std::vector<std::size_t> linesPerPage(const Document* d) {
    std::vector<std::size_t> out;
    for (const Page* page : d->pageArray()) {
        out.push_back(page->lineArray().size());
    }
    return out;
}

// A dump as the file can keep it. Positions and stem heights are stored in staff spaces with six
// significant digits and read back in single precision (15 points come back as 14.99998), so numbers are
// compared to four decimals. A stem direction is always written, so a note whose flip was never set comes
// back with NO, which draws the same. An articulation other than a slur keeps no flip in the file (it is
// drawn by its note's stem direction), so its flip is set aside. Every other difference shows.
std::string asTheFileKeepsIt(const std::string& dump) {
    std::string out;
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        end = end == std::string::npos ? dump.size() : end + 1;
        std::string line = dump.substr(start, end - start);
        start = end;
        // An articulation line is one naming a SymbolInNote type other than the slur. Only on such
        // a line is flip=YES also blanked.
        const bool plainArticulation =
            line.find("SymbolInNote type=") != std::string::npos &&
            line.find(" type=" + std::to_string(TOVSymbolSlur) + " ") == std::string::npos;
        // NO, and YES on a plain articulation, both become "-". A flip that was never set, and is
        // written as NO, then compares equal to a stored one. Only the first match of each flag on
        // a line is replaced.
        for (const char* flag : {" flip=NO ", plainArticulation ? " flip=YES " : nullptr}) {
            if (const std::size_t at = flag ? line.find(flag) : std::string::npos; at != std::string::npos) {
                line.replace(at, std::strlen(flag), " flip=- ");
            }
        }
        std::string rounded;
        for (std::size_t i = 0; i < line.size();) {
            // A number starts at a digit not preceded by a letter, digit or dot. Digits inside
            // names stay untouched, and so does a fractional part already consumed. A minus sign
            // is copied as text, so "-12.5" is rounded as 12.5.
            const bool startsNumber =
                std::isdigit(static_cast<unsigned char>(line[i])) &&
                (i == 0 || (!std::isalnum(static_cast<unsigned char>(line[i - 1])) && line[i - 1] != '.'));
            std::size_t j = i;
            while (startsNumber && j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) {
                ++j;
            }
            // Only numbers with a fractional part are rounded; whole numbers are copied as they
            // are. Example: 14.99998 prints as 15.0000 with "%.4f".
            if (startsNumber && j + 1 < line.size() && line[j] == '.' &&
                std::isdigit(static_cast<unsigned char>(line[j + 1]))) {
                for (++j; j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]));) {
                    ++j;
                }
                char text[64];
                std::snprintf(text, sizeof text, "%.4f", std::strtod(line.substr(i, j - i).c_str(), nullptr));
                std::string number = text;
                // Trailing zeros, then a bare dot, are removed, so "15.0000" becomes "15" and
                // equals the whole number the built song shows.
                number.erase(number.find_last_not_of('0') + 1);
                if (number.back() == '.') {
                    number.pop_back();
                }
                rounded += number;
                i = j;
            } else {
                // Otherwise the whole digit run is copied, or one character where no number
                // starts.
                rounded.append(line, i, std::max(j, i + 1) - i);
                i = std::max(j, i + 1);
            }
        }
        out += rounded;
    }
    return out;
}

// Each test sees the installed fonts. TearDown clears the lookup, so a later test, or a comparison
// with the tool's output, reads without a font service.
class DocumentParserTest : public ::testing::Test {
protected:
    void SetUp() override { useInstalledFonts(); }
    void TearDown() override { TOVDocumentParser::setFontLookup({}); }
};

// The central round trip: a built song is saved, loaded, completed and saved again. The two files
// must be identical, and a third load must dump the same as the second.
TEST_F(DocumentParserTest, RoundTripWritesTheSameBytesAndDumpsTheSame) {
    RichSong song;
    TOVDocumentParser writer;
    const std::optional<Bytes> first = writer.tovzDataFromDocument(song.d);
    ASSERT_TRUE(first);
    ASSERT_GE(first->size(), 2u);
    // Every gzip stream begins with the two magic bytes 0x1F 0x8B.
    EXPECT_EQ((*first)[0], 0x1F);
    EXPECT_EQ((*first)[1], 0x8B);

    auto loaded = load(*first);
    ASSERT_TRUE(loaded->ok);
    // Ties come back only once the marks are made into ties, and a save writes ties from the
    // model. Without this step the second file would lose them.
    completeTies(loaded->document);
    const std::optional<Bytes> second = TOVDocumentParser().tovzDataFromDocument(loaded->document);
    ASSERT_TRUE(second);
    // The XML texts are compared first to show a readable line. The bytes are compared next, which
    // also covers gzip's own framing.
    EXPECT_EQ(firstDifference(xmlOf(*first), xmlOf(*second)), "");
    EXPECT_TRUE(*first == *second);

    // A third load from the second file must dump exactly as the second did, so nothing drifts
    // from one save to the next.
    auto again = load(*second);
    ASSERT_TRUE(again->ok);
    completeTies(again->document);
    EXPECT_EQ(firstDifference(dumpDocument(loaded->document), dumpDocument(again->document)), "");

    // The song comes back as it was built, as far as the file keeps numbers and flags.
    EXPECT_EQ(firstDifference(asTheFileKeepsIt(dumpDocument(song.d)),
                              asTheFileKeepsIt(dumpDocument(loaded->document))),
              "");

    const Document* d = loaded->document;
    // The writer stamps version 1.5 and the document's custom font ID, which the parser reports
    // after reading.
    EXPECT_EQ(*loaded->parser.dataVersion(), "1.5");
    EXPECT_EQ(*loaded->parser.fontID(), "Default");
    EXPECT_TRUE(d->song()->isDoubleRow());
    EXPECT_EQ(d->song()->name(), song.d->song()->name());
    EXPECT_EQ(d->song()->producer(), song.d->song()->producer());
    EXPECT_EQ(d->song()->arranger(), song.d->song()->arranger());
    EXPECT_EQ(d->song()->composer(), song.d->song()->composer());
    EXPECT_EQ(d->song()->writer(), song.d->song()->writer());
    ASSERT_EQ(d->chordHistoryArray().size(), song.d->chordHistoryArray().size());
    for (std::size_t i = 0; i < d->chordHistoryArray().size(); ++i) {
        EXPECT_EQ(d->chordHistoryArray()[i]->chordElems(), song.d->chordHistoryArray()[i]->chordElems()) << i;
    }
    EXPECT_EQ(linesPerPage(d), linesPerPage(song.d));
    const Line* doubleLine = d->pageArray()[0]->lineArray()[1];
    ASSERT_NE(doubleLine->lower(), nullptr);
    EXPECT_EQ(doubleLine->firstBarLineType(), TOVBarlineRepeatForward);
    EXPECT_EQ(doubleLine->lower()->barArray().size(), 4u);
    // The second page keeps its twelve slots.
    EXPECT_EQ(d->pageArray()[1]->aPage(), 12u);
    const Bar* b0 = doubleLine->barArray()[0];
    EXPECT_EQ(b0->clefType(), TOVSymbolClefF);
    EXPECT_EQ(b0->keyType(), TOVSymbolKeyFlat5);
    // Every symbol code has its word, and a bar holding one of each reads them all back.
    std::set<int> written;
    for (const int code : barSymbolCodes()) {
        // Each bar symbol code must have a non-empty word in the file, or it could not be written
        // at all.
        EXPECT_FALSE(TOVDocumentParser::serializeSymbolType(code).empty()) << std::hex << code;
        written.insert(code);
    }
    std::set<int> read;
    for (const Symbol* symbol : b0->symbols()) {
        read.insert(symbol->type());
    }
    EXPECT_EQ(read, written);
    std::set<int> keys;
    std::set<int> times;
    for (const Page* page : d->pageArray()) {
        for (const Line* line : page->lineArray()) {
            for (const Bar* bar : line->barArray()) {
                keys.insert(bar->keyType());
                times.insert(bar->timeType());
            }
        }
    }
    EXPECT_EQ(keys.size(), 15u);  // fourteen keys and none
    EXPECT_EQ(times.size(), 15u); // fourteen times and none
    // Four document-level symbols: the free text, arrow, line and wave.
    EXPECT_EQ(d->symbols().size(), 4u);
}

// Goes through a real path instead of bytes. Failures come from an unwritable path, a null
// document and a missing file.
TEST_F(DocumentParserTest, SaveAndLoadThroughAFile) {
    RichSong song;
    TempDir dir;
    const std::filesystem::path path = dir.path() / "song.tovz";
    ASSERT_TRUE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, song.d));
    Loaded loaded;
    ASSERT_TRUE(loaded.parser.loadTOVZDocumentFromUrlToDocument(path, loaded.document));
    EXPECT_EQ(loaded.document->pageArray().size(), 2u);

    // A save that cannot write leaves the file as it was.
    std::filesystem::create_directory(dir.path() / "locked");
    // The folder x does not exist below locked, so the file cannot be created.
    EXPECT_FALSE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(dir.path() / "locked" / "x" / "y.tovz",
                                                                       song.d));
    // A null document is refused and writes nothing.
    EXPECT_FALSE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, nullptr));
    Loaded missing;
    EXPECT_FALSE(
        missing.parser.loadTOVZDocumentFromUrlToDocument(dir.path() / "none.tovz", missing.document));
}

// A save that fails half-way, as on a full disk, leaves the previous file byte for byte (a file size limit
// makes the write itself fail; root is not exempt from it).
TEST_F(DocumentParserTest, AFailedSaveLeavesThePreviousFileIntact) {
    // The file size limit is set above the small song's file but below the rich song's data, so
    // the write starts and must fail partway.
    TempDir dir;
    const std::filesystem::path path = dir.path() / "song.tovz";
    Loaded small;
    small.document->createNewSong();
    small.document->createNewPageWithNumberAPage(0, 10);
    ASSERT_TRUE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, small.document));
    const auto contentOf = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = contentOf(path);
    ASSERT_FALSE(before.empty());

    RichSong song;
    // The limit lies 64 bytes past the old file's size, and the ASSERT checks that the new data is
    // larger still.
    const std::size_t limit = before.size() + 64;
    ASSERT_GT(TOVDocumentParser().tovzDataFromDocument(song.d)->size(), limit);
    bool saved = true;
    {
        // The limit holds only for this scope and is lifted before the checks read the file back.
        const FileSizeLimit fileSizeLimit(limit);
        ASSERT_TRUE(fileSizeLimit.isSet());
        saved = TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, song.d);
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(contentOf(path), before);
    std::vector<std::string> names;
    // Only song.tovz may remain in the folder: nothing written during the failed save is left
    // beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"song.tovz"});
    Loaded reread;
    EXPECT_TRUE(reread.parser.loadTOVZDocumentFromUrlToDocument(path, reread.document));
    EXPECT_EQ(reread.document->pageArray().size(), 1u);
}

// Checks the exact XML the writer produces: declaration, root attributes, the order of the
// top-level sections, and sample elements with their attributes in order.
TEST_F(DocumentParserTest, WritesElementsAndAttributesInOrder) {
    RichSong song;
    for (Symbol* symbol : song.d->pageArray()[0]->lineArray()[1]->barArray()[0]->symbols()) {
        // Da capo gets an initial size of 2 by 1 staff spaces, so its width and height are
        // written. With scale 1.25 they come out as 2.5 and 1.25. It is the first symbol after the
        // rehearsal mark, so n is 0 and its y is 0.
        if (symbol->type() == TOVSymbolDaCapo) {
            symbol->setInitialSize({exact(2), exact(1)});
        }
    }
    const std::string xml = xmlOf(*TOVDocumentParser().tovzDataFromDocument(song.d));
    const std::string::size_type root = xml.find("<tovrin ");
    ASSERT_NE(root, std::string::npos);
    EXPECT_EQ(xml.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), 0u);
    EXPECT_NE(xml.find("<tovrin data-struct-version=\"1.5\" platform-type=\"MAC\" platform-version="),
              std::string::npos);
    EXPECT_NE(xml.find("custom-font-id=\"Default\" custom-font-name=\"Default\" xml:space=\"preserve\">"),
              std::string::npos);
    // Each section must appear after the one before it in this list.
    const char* order[] = {"<history>",      "<pages>",
                           "<lines>",        "<song partition=\"1\" parts=\"1\" rows=\"2\">",
                           "<measure-sets>", "<symbols>"};
    std::string::size_type at = 0;
    for (const char* piece : order) {
        // Each search starts at the previous match, so a section written out of order is not
        // found. Once one is missing, npos carries on and the later ones fail too.
        const std::string::size_type found = xml.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece;
        at = found;
    }
    // The run list is written; the platform archive is not.
    EXPECT_EQ(xml.find("base64-formatted-texts"), std::string::npos);
    EXPECT_NE(xml.find("<formatted-text font-family=\"DejaVuSans\" font-size=\"17\" font-style=\"Normal\" "
                       "font-weight=\"Normal\" color=\"#FFFF0000\" underline=\"1\" line-through=\"0\">"),
              std::string::npos);
    EXPECT_NE(
        xml.find(
            "font-family=\"DejaVuSans-Bold\" font-size=\"17\" font-style=\"Normal\" font-weight=\"Bold\""),
        std::string::npos);
    // A four-bar double line is written with parts 2.
    EXPECT_NE(xml.find("<line partition=\"4\" parts=\"2\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<chord-value step1=\"C\" step2=\"m7\" step3=\"none\" base=\"Bb\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<clef type=\"clef-f\"/>"), std::string::npos);
    // Stem heights are in staff spaces of 5.9 points, so 2.54237 is 15 points. This is the first
    // quarter, whose flip was never set, written with stem direction down.
    EXPECT_NE(xml.find("<harmony beam=\"none\" stem-height=\"2.54237\" timing=\"0\" duration=\"240\" "
                       "stem-direction=\"down\">"),
              std::string::npos);
    // The triplet's left height exact(3) comes back as stem-height 3. The delimiter is in "tuplet"
    // and the beam state in "beam".
    EXPECT_NE(xml.find("<triplet-harmony tuplet=\"begin\" beam=\"begin\" number=\"0\" timing=\"480\" "
                       "duration=\"80\" stem-direction=\"up\" stem-height=\"3\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<repeat-with-id type=\"dacapo\" scale=\"1.25\" x=\"2\" y=\"0\" width=\"2.5\" "
                       "height=\"1.25\">135</repeat-with-id>"),
              std::string::npos);
    // A stemless slash is the slash that lasts one beat.
    EXPECT_NE(xml.find("<slash stemless=\"true\"/>"), std::string::npos);
    EXPECT_NE(
        xml.find(
            "<wave type=\"wave\" x=\"1\" y=\"1\" width=\"9\" height=\"2\" angle=\"-12.5\" flip=\"true\"/>"),
        std::string::npos);
    // A long rest is its own element, not a symbol.
    EXPECT_NE(xml.find("<long-rest>12</long-rest>"), std::string::npos);
}

// ---- hand-written files

std::string file(const std::string& body, const std::string& version = "1.5") {
    // Wraps a body in the XML declaration and a root carrying the given version and a custom font
    // ID and name. Everything inside the root is up to the caller.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tovrin data-struct-version=\"" + version +
           "\" custom-font-id=\"Mine\" custom-font-name=\"My Font\">" + body + "</tovrin>";
}

std::string measureSets(int count, const std::string& content = "") {
    std::string out = "<measure-sets>";
    for (int i = 0; i < count; ++i) {
        out += "<measure-set><part1 width=\"0.25\">" + content + "</part1></measure-set>";
    }
    return out + "</measure-sets>";
}

// Two pages and six lines. With rows 2 the song is a double row, and lines with parts 2 take two
// slots each.
TEST_F(DocumentParserTest, DistributesLinesOverPagesAndBarsOverLines) {
    auto loaded = loadXml(
        file("<pages><page a-page=\"10\"/><page a-page=\"7\"/></pages>"
             "<lines><song rows=\"2\"/><line parts=\"1\" partition=\"4\"/><line parts=\"1\" partition=\"3\"/>"
             "<line parts=\"2\" partition=\"0\"/><line parts=\"2\" partition=\"9\"/>"
             "<line parts=\"2\" partition=\"2\"/><line parts=\"2\" partition=\"2\"/></lines>" +
             measureSets(19)));
    ASSERT_TRUE(loaded->ok);
    const Document* d = loaded->document;
    // 1 + 1 + 1 + 2 + 2 + 2 = 9 slots on the first page; the sixth line needs 2 more and goes on.
    EXPECT_EQ(linesPerPage(d), (std::vector<std::size_t>{6, 1}));
    // The second page's a-page of 7 is read as 10, which is also what a page with no count it
    // accepts gets.
    EXPECT_EQ(d->pageArray()[1]->aPage(), 10u);
    const std::vector<Line*> first = d->pageArray()[0]->lineArray();
    std::vector<std::uint64_t> partitions;
    for (const Line* line : first) {
        // Lower twins are part of lineArray too, so they are skipped to list one partition per
        // line. Partitions 0 and 9 read as 4. The leading 0 is the title line.
        if (!line->isLowerOfDoublePart()) {
            partitions.push_back(line->partition());
        }
    }
    EXPECT_EQ(partitions, (std::vector<std::uint64_t>{0, 4, 3, 4, 4, 2}));
    // The partition-3 line starts at bar 4, after the four bars of the line before it.
    EXPECT_EQ(first[2]->barArray().front()->num(), 4u);
    EXPECT_EQ(first[2]->barArray().size(), 3u);
    // Missing "part2" elements give empty lower twins.
    const Line* doubleLine = first[3];
    ASSERT_NE(doubleLine->lower(), nullptr);
    EXPECT_EQ(doubleLine->lower()->barArray().size(), 4u);
    // The double line's upper bars are numbered 7 to 10. Lower bars share those numbers, so the
    // third lower bar is 9.
    EXPECT_EQ(doubleLine->lower()->barArray()[2]->num(), 9u);
    EXPECT_TRUE(d->song()->isDoubleRow());
    EXPECT_EQ(doubleLine->barArray()[0]->width(), 130.0);
    EXPECT_EQ(*loaded->parser.fontID(), "Mine");
    EXPECT_EQ(*loaded->parser.fontName(), "My Font");
}

TEST_F(DocumentParserTest, BarWidthsReadAsWrittenAndWriteBackTheSame) {
    struct Case {
        const char* written;
        double width;
    };
    // A width of 0 or below is no width of its own: the layout gives the bar its share, the file keeps it.
    const Case cases[] = {{"0.25", 130.0}, {"-0.25", -130.0}, {"40", 20800.0},
                          {"0", 0.0},      {"nan", 0.0},      {"1e39", 0.0}};
    // Each width must read as listed and survive a save and load: 0.25 is 130 points and 40 is
    // 20800, 520 per unit, with the sign kept. nan, and 1e39, which is beyond single precision,
    // read as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        auto loaded =
            loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>"
                         "<measure-sets><measure-set><part1 width=\"" +
                         std::string(c.written) + "\"/></measure-set></measure-sets>"));
        ASSERT_TRUE(loaded->ok);
        const Bar* bar = loaded->document->pageArray()[0]->lineArray()[1]->barArray()[0];
        EXPECT_FLOAT_EQ(bar->width(), c.width);
        auto again = load(*TOVDocumentParser().tovzDataFromDocument(loaded->document));
        ASSERT_TRUE(again->ok);
        EXPECT_FLOAT_EQ(again->document->pageArray()[0]->lineArray()[1]->barArray()[0]->width(), c.width);
    }
}

TEST_F(DocumentParserTest, ClampsNumbersToTheModelsRanges) {
    struct Case {
        std::string content;
        std::uint64_t longRest;
        std::uint64_t speed;
        std::uint64_t duration = 0; // of the bar's first unit, 0 when the bar has no note
    };
    const auto harmony = [](const char* duration) {
        return std::string("<harmonies><harmony timing=\"0\" duration=\"") + duration +
               "\"><notes><pitch level=\"0\"/></notes></harmony></harmonies>";
    };
    // A long rest is held between 1 and 999, and unreadable text gives 1. A speed is held between
    // 0 and 999.
    const Case cases[] = {
        {"<long-rest>0</long-rest>", 1, 0},
        {"<long-rest>1500</long-rest>", 999, 0},
        {"<long-rest>-3</long-rest>", 1, 0},
        {"<long-rest>many</long-rest>", 1, 0},
        {"<long-rest>7</long-rest><symbols><speed type=\"speed\">120</speed></symbols>", 7, 120},
        {"<symbols><speed type=\"speed\">5000</speed></symbols>", 0, 999},
        {"<symbols><speed type=\"speed\">-4</speed></symbols>", 0, 0},
        // A length below 1 makes no note.
        {harmony("240"), 0, 0, 240},
        // A note longer than the longest bar (7/4, 1680 ticks) is one no bar can hold: it is left out.
        {harmony("1680"), 0, 0, 1680},
        {harmony("1681"), 0, 0, 0},
        {harmony("65534"), 0, 0, 0},
        {harmony("99999999999"), 0, 0, 0},
        {harmony("-5"), 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto loaded =
            loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                         measureSets(1, c.content)));
        ASSERT_TRUE(loaded->ok) << c.content;
        const Bar* bar = loaded->document->pageArray()[0]->lineArray()[1]->barArray()[0];
        EXPECT_EQ(bar->longRest(), c.longRest) << c.content;
        std::uint64_t speed = 0;
        for (const Symbol* symbol : bar->symbols()) {
            if (const auto* tempo = dynamic_cast<const SymbolTempo*>(symbol)) {
                speed = tempo->speed();
            }
        }
        EXPECT_EQ(speed, c.speed) << c.content;
        const std::vector<Note*> notes = bar->noteArray();
        // A note that is left out leaves the bar with no note, so the expected note count follows
        // from duration.
        ASSERT_EQ(notes.size(), c.duration == 0 ? 0u : 1u) << c.content;
        if (c.duration != 0) {
            const NoteUnit* unit = notes[0]->firstUnit();
            EXPECT_EQ(unit->duration(), c.duration) << c.content;
            // A note read from a plain harmony is kind 0 and not of beat length.
            EXPECT_EQ(unit->kind(), 0) << c.content;
            EXPECT_FALSE(notes[0]->isBeatLength()) << c.content;
        }
    }

    struct PageCase {
        const char* aPage;
        const char* partition;
        const char* rows;
        std::uint64_t pageSlots;
        std::uint64_t linePartition;
        bool doubleRow;
    };
    // Slot counts 8, 10 and 12 stand, while 7, 13 and unreadable text give 10. Partitions 0, 9 and
    // -1 read as 4, while 1 and 8 stand. rows 0 and 1 give a single row, and 2, 5 and -1 a double
    // one.
    const PageCase pageCases[] = {{"7", "0", "0", 10, 4, false},
                                  {"13", "9", "1", 10, 4, false},
                                  {"8", "1", "2", 8, 1, true},
                                  {"12", "8", "5", 12, 8, true},
                                  {"x", "-1", "-1", 10, 4, true}};
    for (const PageCase& c : pageCases) {
        auto loaded = loadXml(file(std::string("<pages><page a-page=\"") + c.aPage +
                                   "\"/></pages><lines><song rows=\"" + c.rows + "\"/><line partition=\"" +
                                   c.partition + "\"/></lines>"));
        ASSERT_TRUE(loaded->ok) << c.aPage;
        EXPECT_EQ(loaded->document->pageArray()[0]->aPage(), c.pageSlots) << c.aPage;
        EXPECT_EQ(loaded->document->pageArray()[0]->lineArray()[1]->partition(), c.linePartition)
            << c.partition;
        EXPECT_EQ(loaded->document->song()->isDoubleRow(), c.doubleRow) << c.rows;
    }
}

// Every case must fail to load.
TEST_F(DocumentParserTest, UnreadableFilesFailPlainly) {
    const std::string pages = "<pages><page a-page=\"10\"/></pages>";
    const std::string oneLine = "<lines><line partition=\"2\"/></lines>";
    struct Case {
        const char* what;
        Bytes data;
    };
    const std::string notXml = "this is not XML at all";
    const Bytes plain(notXml.begin(), notXml.end());
    // Half a gzip stream: the header reads but the data ends early.
    Bytes cut = gzipped(file(pages + oneLine + measureSets(2)));
    cut.resize(cut.size() / 2);
    // "too many measure-sets": one line of partition 2 holds two bars, not three. "more lines than
    // slots": the title plus ten one-slot lines need 11 slots on a page of 10.
    const Case cases[] = {
        {"empty", {}},
        {"not gzip", plain},
        {"cut short", cut},
        {"not XML", gzipped(notXml)},
        {"lines without pages", gzipped(file(oneLine))},
        {"too many measure-sets", gzipped(file(pages + oneLine + measureSets(3)))},
        {"measure-sets without lines", gzipped(file(pages + measureSets(1)))},
        {"lines without a line", gzipped(file(pages + "<lines/>" + measureSets(1)))},
        {"more lines than slots", gzipped(file(pages + "<lines>" + std::string(10, ' ') +
                                               [] {
                                                   std::string s;
                                                   for (int i = 0; i < 10; ++i) {
                                                       s += "<line partition=\"1\"/>";
                                                   }
                                                   return s;
                                               }() +
                                               "</lines>"))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load(c.data)->ok) << c.what;
    }
    // A file with nothing but its root reads as an empty document.
    EXPECT_TRUE(loadXml(file(""))->ok);
}

TEST_F(DocumentParserTest, WhatIsWrittenReadsBackWithoutPagesOrLines) {
    // A new song's first save holds no page; a document may hold pages without lines.
    for (const bool withPage : {false, true}) {
        Loaded empty;
        empty.document->createNewSong();
        if (withPage) {
            empty.document->createNewPageWithNumberAPage(0, 10);
        }
        const std::optional<Bytes> saved = TOVDocumentParser().tovzDataFromDocument(empty.document);
        ASSERT_TRUE(saved);
        auto loaded = load(*saved);
        EXPECT_TRUE(loaded->ok) << withPage << loaded->parser.failureReason();
        EXPECT_EQ(loaded->document->pageArray().size(), withPage ? 1u : 0u);
    }
}

// The beam value of each unit, in unit order.
std::vector<int> beamsOf(const Note* note) {
    std::vector<int> beams;
    for (const NoteUnit* unit : note->unitArray()) {
        beams.push_back(unit->beam());
    }
    return beams;
}

// Three triplet members at 480, 480 + length and 480 + 2 × length, marked begin, continue and end.
// The marks go under the attribute named by delimiter: "beam" for old files, "tuplet" for new
// ones.
std::string triplet(const char* delimiter, int length, const char* notes = "<pitch level=\"0\"/>") {
    std::string out;
    const char* words[] = {"begin", "continue", "end"};
    for (int i = 0; i < 3; ++i) {
        out += std::string("<triplet-harmony ") + delimiter + "=\"" + words[i] + "\" number=\"" +
               std::to_string(i) + "\" timing=\"" + std::to_string(480 + i * length) + "\" duration=\"" +
               std::to_string(length) + "\"><notes>" + notes + "</notes></triplet-harmony>";
    }
    return out;
}

// Index 1 skips the title line the reader puts first on the first page.
const Bar* onlyBar(const Loaded& loaded) {
    return loaded.document->pageArray()[0]->lineArray()[1]->barArray()[0];
}

// A tie holding one end only is no tie in the song; the file marks a tie on its left tone and a load makes
// it to the next tone, so a half tie written would come back whole.
TEST_F(DocumentParserTest, OnlyWholeTiesAreWritten) {
    // Three quarters at ticks 0, 240 and 480, with a tie from the first tone to the second and
    // from the second to the third.
    Loaded song;
    song.document->createNewSong();
    Page* page = song.document->createNewPageWithNumberAPage(0, 10);
    page->createNewLineWithPartitionFirstBarlineType(0, TOVBarlineSingle);
    Line* line = page->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineSingle);
    Bar* bar = line->createNewBarWithNumberWidthBarlineType(0, 0, TOVBarlineSingle);
    song.context->processPendingChanges();
    std::vector<NoteTone*> tones;
    for (std::uint64_t timing : {0, 240, 480}) {
        tones.push_back(
            bar->createNewSingleMeloFromLengthLevel(timing, 240, 2)->firstUnit()->toneArray().front());
    }
    song.context->processPendingChanges();
    // Each createNewTie reaches the next tone, and both exist after the processPendingChanges just
    // above.
    ASSERT_NE(tones[0]->createNewTie(), nullptr);
    ASSERT_NE(tones[1]->createNewTie(), nullptr);
    // The second tie loses its right end; a load would tie the second tone to the third again.
    tones[1]->tieRight()->setToneRight(nullptr);
    song.context->processPendingChanges();
    ASSERT_TRUE(Tie::isWhole(tones[0]->tieRight()));
    ASSERT_NE(tones[1]->tieRight(), nullptr);
    ASSERT_FALSE(Tie::isWhole(tones[1]->tieRight()));

    const std::optional<Bytes> saved = TOVDocumentParser().tovzDataFromDocument(song.document);
    ASSERT_TRUE(saved);
    const std::string xml = xmlOf(*saved);
    const std::size_t tie = xml.find("<tie/>");
    ASSERT_NE(tie, std::string::npos);
    // A second <tie/> would be the mark for the half tie.
    EXPECT_EQ(xml.find("<tie/>", tie + 1), std::string::npos) << xml;

    auto loaded = load(*saved);
    ASSERT_TRUE(loaded->ok);
    completeTies(loaded->document);
    const std::vector<Note*> notes = onlyBar(*loaded)->noteArray();
    ASSERT_EQ(notes.size(), 3u);
    const NoteTone* first = notes[0]->firstUnit()->toneArray().front();
    const NoteTone* second = notes[1]->firstUnit()->toneArray().front();
    ASSERT_TRUE(Tie::isWhole(first->tieRight()));
    EXPECT_EQ(first->tieRight()->toneRight(), second);
    EXPECT_EQ(second->tieRight(), nullptr);
}

// A tie over a barline carries the accidental in force to the tone after it, which therefore has none of
// its own: read back, that tone is tied again as the file marks it, whether the sharp was the tone's own or
// one it took earlier in its bar. A tone after the barline with an accidental of its own is another pitch.
TEST_F(DocumentParserTest, ATieOverTheBarlineComesBackWithTheAccidentalItCarries) {
    // Two bars in 4/4. The tie always runs from the second-last tone listed to the last, which is
    // at tick 0 of bar 1.
    struct Tone {
        std::uint64_t bar, timing;
        std::int64_t level; // treble: -2 G4, 0 B4
        int accidental;
    };
    struct Case {
        const char* name;
        std::vector<Tone> tones; // the tie runs from the second last to the last
        bool tiedAgain;
    };
    const Case cases[] = {
        {"the same pitch", {{0, 720, 0, TOVAccidentalNone}, {1, 0, 0, TOVAccidentalNone}}, true},
        {"a sharp of its own", {{0, 720, -2, TOVAccidentalSharp}, {1, 0, -2, TOVAccidentalNone}}, true},
        {"a flat from earlier in the bar",
         {{0, 0, 0, TOVAccidentalFlat}, {0, 720, 0, TOVAccidentalNone}, {1, 0, 0, TOVAccidentalNone}},
         true},
        {"a natural after the barline",
         {{0, 720, -2, TOVAccidentalSharp}, {1, 0, -2, TOVAccidentalNatural}},
         false},
        {"C flat 6 to C sharp 6", {{0, 720, 8, TOVAccidentalFlat}, {1, 0, 8, TOVAccidentalSharp}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded song;
        song.document->createNewSong();
        Page* page = song.document->createNewPageWithNumberAPage(0, 10);
        page->createNewLineWithPartitionFirstBarlineType(0, TOVBarlineSingle);
        Line* line = page->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineSingle);
        Bar* bars[] = {line->createNewBarWithNumberWidthBarlineType(0, 0, TOVBarlineSingle),
                       line->createNewBarWithNumberWidthBarlineType(1, 0, TOVBarlineSingle)};
        bars[0]->setTimeType(TOVSymbolTime4_4);
        song.context->processPendingChanges();
        std::vector<NoteTone*> tones;
        for (const Tone& t : c.tones) {
            Note* note = bars[t.bar]->createNewSingleMeloFromLengthLevel(t.timing, 240, t.level);
            tones.push_back(note->firstUnit()->toneArray().front());
            song.context->processPendingChanges();
            // The accidental is set after the note is settled, one tone at a time, so an earlier
            // tone's sharp or flat is already in force in the bar.
            if (t.accidental != TOVAccidentalNone) {
                tones.back()->setThisAccidentalType(t.accidental);
            }
        }
        song.context->processPendingChanges();
        // The tie as the song had it, made before the tones took their accidentals.
        const std::size_t tiedFrom = tones.size() - 2;
        // The tie is made as a bare Tie with both ends set rather than through createNewTie, so
        // the song holds it even between different pitches.
        auto* tie = song.context->insertNewObject<Tie>("Tie");
        tie->setToneLeft(tones[tiedFrom]);
        tie->setToneRight(tones[tiedFrom + 1]);
        song.context->processPendingChanges();
        ASSERT_TRUE(Tie::isWhole(tones[tiedFrom]->tieRight()));

        const std::optional<Bytes> saved = TOVDocumentParser().tovzDataFromDocument(song.document);
        ASSERT_TRUE(saved);
        auto loaded = load(*saved);
        ASSERT_TRUE(loaded->ok);
        // Completes the document as a window opens it. A tie the file marks but the song cannot
        // make must then be named in loadNotices.
        loaded->parser.completeOpenedDocument(loaded->document);
        // A tie the song cannot make is named with its bar.
        if (c.tiedAgain) {
            EXPECT_TRUE(loaded->parser.loadNotices().empty());
        } else {
            ASSERT_EQ(loaded->parser.loadNotices().size(), 1u);
            EXPECT_EQ(loaded->parser.loadNotices()[0],
                      "A tie in bar 1 joined tones of different pitches and was left out.");
        }
        const std::vector<Bar*> loadedBars = loaded->document->pageArray()[0]->lineArray()[1]->barArray();
        ASSERT_EQ(loadedBars.size(), 2u);
        const NoteTone* left = loadedBars[0]->noteArray().back()->firstUnit()->toneArray().front();
        const NoteTone* right = loadedBars[1]->noteArray().front()->firstUnit()->toneArray().front();
        ASSERT_EQ(Tie::isWhole(left->tieRight()), c.tiedAgain);
        if (c.tiedAgain) {
            EXPECT_EQ(left->tieRight()->toneRight(), right);
            // The tone after the barline sounds as the one before it.
            EXPECT_EQ(right->midiNumber(), left->midiNumber());
        } else {
            EXPECT_EQ(right->tieLeft(), nullptr);
        }
    }
}

// The file's version decides which attribute separates tuplets. In 1.4 files, and in files with no
// version, it is "beam". In 1.5 and later it is "tuplet".
TEST_F(DocumentParserTest, OldFilesDelimitTupletsByBeam) {
    struct Case {
        std::string version;
        std::string harmonies;
        std::vector<int> beams;
    };
    // In old files eighths (80 ticks) in a triplet are beamed 1, 3, 2. Quarters (160 ticks) and
    // rests get no beams. 1.10 counts as later than 1.5, not as older.
    const Case cases[] = {
        {"1.4", triplet("beam", 80), {1, 3, 2}},
        {"1.4", triplet("beam", 160), {0, 0, 0}},
        {"1.4", triplet("beam", 80, "<rest/>"), {0, 0, 0}},
        {"", triplet("beam", 80), {1, 3, 2}},
        // A new file reads its delimiter from "tuplet" and its beams from "beam" (none here).
        {"1.5", triplet("tuplet", 80), {0, 0, 0}},
        {"1.10", triplet("tuplet", 80), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::string xml = file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                                   measureSets(1, "<harmonies>" + c.harmonies + "</harmonies>"),
                               c.version);
        if (c.version.empty()) {
            // The 23 characters of ` data-struct-version=""`, leading space included, are cut out,
            // so this file carries no version at all.
            xml.replace(xml.find(" data-struct-version=\"\""), 23, "");
        }
        auto loaded = loadXml(xml);
        ASSERT_TRUE(loaded->ok) << c.version;
        const std::vector<Note*> notes = onlyBar(*loaded)->noteArray();
        ASSERT_EQ(notes.size(), 1u) << c.version;
        EXPECT_TRUE(notes[0]->isTriplet());
        EXPECT_EQ(notes[0]->timing(), 480u);
        EXPECT_EQ(beamsOf(notes[0]), c.beams) << c.version << c.harmonies;
    }
}

TEST_F(DocumentParserTest, VersionsCompareComponentByComponent) {
    struct Case {
        std::optional<QString> version;
        bool old;
        bool later;
    };
    // Versions are compared component by component as numbers: 1.10 and 1.41 are later than 1.5,
    // and 1.3 and 1.4 are older. A missing or unreadable version counts as old and never as later.
    const Case cases[] = {{std::nullopt, true, false}, {"1.4", true, false}, {"1.41", false, true},
                          {"1.5", false, false},       {"1.6", false, true}, {"1.10", false, true},
                          {"1.3", true, false},        {"2", false, true},   {"abc", true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TOVDocumentParser::isOldDataVersion(c.version), c.old)
            << c.version.value_or("-").toStdString();
        EXPECT_EQ(TOVDocumentParser::isLaterDataVersion(c.version), c.later)
            << c.version.value_or("-").toStdString();
    }
}

TEST_F(DocumentParserTest, DamagedNoteGroupsAreSkippedNotDoubled) {
    const std::string harmonies =
        // a member before any group, a run that ends twice, a member numbered out of range
        "<triplet-harmony tuplet=\"end\" number=\"0\" timing=\"0\" duration=\"80\"><notes><pitch "
        "level=\"1\"/></notes></triplet-harmony>"
        "<triplet-harmony tuplet=\"begin\" number=\"0\" timing=\"0\" duration=\"80\"><notes><pitch "
        "level=\"1\"/></notes></triplet-harmony>"
        "<triplet-harmony tuplet=\"continue\" number=\"7\" timing=\"80\" duration=\"80\"><notes><pitch "
        "level=\"2\"/></notes></triplet-harmony>"
        "<triplet-harmony tuplet=\"end\" number=\"2\" timing=\"160\" duration=\"80\"><notes><pitch "
        "level=\"3\"/></notes></triplet-harmony>"
        "<triplet-harmony tuplet=\"end\" number=\"2\" timing=\"160\" duration=\"80\"><notes><pitch "
        "level=\"3\"/></notes></triplet-harmony>"
        "<harmony beam=\"begin\" timing=\"480\" duration=\"120\"><notes><pitch "
        "level=\"0\"/></notes></harmony>"
        "<harmony beam=\"continue\" timing=\"600\" duration=\"0\"><notes><pitch "
        "level=\"0\"/></notes></harmony>"
        "<harmony beam=\"end\" timing=\"600\" duration=\"120\"><notes><pitch level=\"0\"/></notes></harmony>"
        "<harmony beam=\"end\" timing=\"720\" duration=\"120\"><notes><slash "
        "stemless=\"TRUE\"/></notes></harmony>"
        "<harmony beam=\"CONTINUE\" timing=\"840\" duration=\"120\" stem-direction=\"DOWN\"><notes><pitch "
        "level=\"0\"><accidental type=\"Natural\"/><tie/></pitch></notes></harmony>";
    // Expected: the stray end before any begin is dropped. The member numbered 7 leaves its unit
    // without tones. The repeated end adds no second triplet.
    auto loaded = loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                               measureSets(1, "<harmonies>" + harmonies + "</harmonies>")));
    ASSERT_TRUE(loaded->ok);
    const std::vector<Note*> notes = onlyBar(*loaded)->noteArray();
    // Four notes remain: the triplet, a two-unit beam, a beat-length slash and a single flipped
    // note.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[0]->isTriplet());
    const std::vector<NoteUnit*> units = notes[0]->unitArray();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->tones().size(), 1u);
    EXPECT_TRUE(units[1]->tones().empty());
    EXPECT_EQ(units[2]->tones().size(), 1u);
    EXPECT_TRUE(notes[1]->isBeam());
    // The beam has two units because the member of duration 0 makes none. The later end, with no
    // run open, stands as a note of its own.
    EXPECT_EQ(notes[1]->unitArray().size(), 2u);
    EXPECT_TRUE(notes[2]->isBeatLength());
    // Upper-case words still read: stem direction DOWN flips the note, Natural is the accidental
    // and TRUE makes the slash stemless. CONTINUE with no open run leaves a single note.
    EXPECT_TRUE(notes[3]->flip());
    const NoteTone* tone = notes[3]->firstUnit()->toneArray().front();
    ASSERT_NE(tone->accidental(), nullptr);
    EXPECT_EQ(tone->accidental()->type(), TOVSymbolNatural);
    EXPECT_TRUE(tone->needCreateTie());
}

// A beam run is read as one beamed note when its notes can be beamed, and otherwise as the single notes it
// holds, whatever comes between its members; the beamed note takes its stem from its first member and the
// height of its right end from its last.
TEST_F(DocumentParserTest, BeamRunsReadAsBeamedNotesOnlyWhereTheyCanBe) {
    // Builds one harmony element. The default stem, height 3 pointing down, is used unless a case
    // passes its own.
    const auto harmony = [](const char* beam, int timing, int duration,
                            const char* notes = "<pitch level=\"0\"/>",
                            const char* stem = "stem-height=\"3\" stem-direction=\"down\"") {
        return std::string("<harmony beam=\"") + beam + "\" timing=\"" + std::to_string(timing) +
               "\" duration=\"" + std::to_string(duration) + "\" " + stem + "><notes>" + notes +
               "</notes></harmony>";
    };
    const char* slash = "<slash/>";
    const char* rest = "<rest/>";
    struct Case {
        const char* what;
        std::string harmonies;
        // Per note in time order, the beams of its units.
        std::vector<std::vector<int>> notes;
    };
    // Beams read 1 for a run's first unit, 3 inside it and 2 for its last. 0 is a note standing
    // alone. A member that overlaps a taken tick is left out. A second begin leaves the earlier
    // member alone and starts a new run.
    const Case cases[] = {
        {"three eighths",
         harmony("begin", 0, 120) + harmony("continue", 120, 120) + harmony("end", 240, 120),
         {{1, 3, 2}}},
        {"two slashes", harmony("begin", 0, 120, slash) + harmony("end", 120, 120, slash), {{1, 2}}},
        {"a rest in the run",
         harmony("begin", 0, 120) + harmony("continue", 120, 120, rest) + harmony("end", 240, 120),
         {{0}, {0}, {0}}},
        {"a slash among pitches", harmony("begin", 0, 120) + harmony("end", 120, 120, slash), {{0}, {0}}},
        {"a quarter in the run", harmony("begin", 0, 120) + harmony("end", 120, 240), {{0}, {0}}},
        {"a gap in the run", harmony("begin", 0, 120) + harmony("end", 240, 120), {{0}, {0}}},
        {"written out of time order", harmony("begin", 120, 120) + harmony("end", 0, 120), {{0}, {0}}},
        {"stemless slashes last a beat",
         harmony("begin", 0, 120, "<slash stemless=\"true\"/>") +
             harmony("end", 120, 120, "<slash stemless=\"true\"/>"),
         {{0}, {0}}},
        {"a note between the members",
         harmony("begin", 0, 120) + harmony("none", 480, 240) + harmony("end", 120, 120),
         {{1, 2}, {0}}},
        {"a note between that does not fit",
         harmony("begin", 0, 120) + harmony("none", 60, 240) + harmony("end", 120, 120),
         {{1, 2}}},
        {"a member that does not fit",
         harmony("begin", 0, 120) + harmony("continue", 0, 120) + harmony("end", 120, 120),
         {{1, 2}}},
        {"a second begin",
         harmony("begin", 0, 120) + harmony("begin", 120, 120) + harmony("end", 240, 120),
         {{0}, {1, 2}}},
        {"no end", harmony("begin", 0, 120) + harmony("continue", 120, 120), {{0}, {0}}},
        {"an end without a begin", harmony("continue", 0, 120) + harmony("end", 120, 120), {{0}, {0}}},
        {"a run after a run",
         harmony("begin", 0, 120) + harmony("end", 120, 120) + harmony("end", 240, 120) +
             harmony("begin", 360, 60) + harmony("continue", 420, 60) + harmony("end", 480, 120),
         {{1, 2}, {0}, {1, 3, 2}}},
    };
    for (const Case& c : cases) {
        auto loaded =
            loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                         measureSets(1, "<harmonies>" + c.harmonies + "</harmonies>")));
        ASSERT_TRUE(loaded->ok) << c.what;
        std::vector<std::vector<int>> beams;
        for (const Note* note : onlyBar(*loaded)->noteArray()) {
            beams.push_back(beamsOf(note));
        }
        EXPECT_EQ(beams, c.notes) << c.what;
    }
    // The stem of a beamed run: direction and left height from its first member, right height from its last.
    const auto loaded = loadXml(
        file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
             measureSets(1, "<harmonies>" +
                                harmony("begin", 0, 120,
                                        "<pitch level=\"2\"/><pitch level=\"4\"><articulations><articulation "
                                        "type=\"staccato\"/></articulations></pitch>",
                                        "stem-height=\"4.5\" stem-direction=\"down\"") +
                                harmony("continue", 120, 120, "<pitch level=\"1\"/>",
                                        "stem-height=\"9\" stem-direction=\"up\"") +
                                harmony("end", 240, 120, "<pitch level=\"3\"/>", "stem-height=\"6.25\"") +
                                "</harmonies>")));
    ASSERT_TRUE(loaded->ok);
    const std::vector<Note*> notes = onlyBar(*loaded)->noteArray();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0]->isBeam());
    EXPECT_TRUE(notes[0]->flip());
    // Stem heights are written in staff spaces of 5.9 points.
    EXPECT_FLOAT_EQ(notes[0]->heightLeft(), 26.55);
    // The right height, 6.25 × 5.9 = 36.875, comes from the end member. The continue member's 9
    // and up are not used.
    EXPECT_FLOAT_EQ(notes[0]->heightRight(), 36.875);
    const std::vector<NoteUnit*> units = notes[0]->unitArray();
    ASSERT_EQ(units.size(), 3u);
    ASSERT_EQ(units[0]->toneArray().size(), 2u);
    // An articulation is read as on a single note, whose stem points up until its direction is read.
    const NoteTone* marked = units[0]->toneArrayAscending()[1];
    ASSERT_EQ(marked->articulations().size(), 1u);
    EXPECT_FALSE(marked->articulations().front()->flip());
    EXPECT_EQ(units[1]->timing(), 120u);
    EXPECT_EQ(units[2]->duration(), 120u);
    EXPECT_EQ(units[2]->toneArray().front()->level(), 3);
    // The beamed note lasts the three 120-tick units: 360 ticks.
    EXPECT_EQ(notes[0]->duration(), 360u);
}

// Reads one bar's hand-written clef, key, time, symbols and chords, plus document-level tools.
// Case, unknown words and missing values are all mixed in.
TEST_F(DocumentParserTest, ReadsSymbolsChordsAndToolsAsWritten) {
    const std::string content =
        "<clef type=\"CLEF-F\"/><key type=\"key-sharp8\"/><time type=\"time-c\"/>"
        "<symbols><text-symbol type=\"free-text\" x=\"1\" y=\"1\"/>"
        "<text-symbol type=\"reharsal\" x=\"1\" y=\"2\"><formatted-texts><formatted-text "
        "font-family=\"DejaVuSans\" "
        "font-size=\"17\"><arbitrary-text>B</arbitrary-text></formatted-text></formatted-texts></text-symbol>"
        "<repeat-with-id type=\"dacapo\" scale=\"2\" x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>"
        "<repeat-times type=\"repeat-times\" scale=\"1\"/>"
        "<volta type=\"volta-end\"><arbitrary-text>9</arbitrary-text></volta>"
        "<speed type=\"coda\">77</speed><symbol type=\"8va\" x=\"1\" y=\"1\" width=\"5\" height=\"1\"/>"
        "<symbol type=\"volta\"/></symbols>"
        "<chords><chord timing=\"240\" scale=\"1.25\" x=\"1\" y=\"1\" width=\"2\" height=\"1\"><chord-value "
        "step1=\"c#\" "
        "step2=\"M7\" step3=\"SUS4\" base=\"H\"/></chord><chord timing=\"0\"/></chords>";
    auto loaded = loadXml(
        file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
             measureSets(1, content) +
             "<symbols><tool type=\"wave\" angle=\"45\"/><tool type=\"circle\"/>"
             "<wave type=\"x\" flip=\"yes\"/><wave flip=\"TRUE\"/>"
             "<text-symbol type=\"free-text\" x=\"10\" y=\"2\"><base64-formatted-texts "
             "platform-type=\"WIN\">AAAA</base64-formatted-texts><formatted-texts><formatted-text "
             "font-family=\"NoSuchFont\" font-style=\"Oblique\" font-weight=\"Bold\" "
             "font-size=\"0\" color=\"#FF00FF00\" underline=\"5\"><arbitrary-text>kept</arbitrary-text>"
             "</formatted-text></formatted-texts></text-symbol></symbols>"));
    ASSERT_TRUE(loaded->ok);
    const Bar* bar = onlyBar(*loaded);
    // "CLEF-F" reads as the F clef. "key-sharp8" names no key and reads as 0. "time-c" is common
    // time.
    EXPECT_EQ(bar->clefType(), TOVSymbolClefF);
    EXPECT_EQ(bar->keyType(), 0);
    EXPECT_EQ(bar->timeType(), TOVSymbolTimeCommon);
    std::map<int, const Symbol*> byType;
    for (const Symbol* symbol : bar->symbols()) {
        byType[symbol->type()] = symbol;
    }
    // Six kinds remain: rehearsal mark, da capo, repeat times, volta end, coda and 8va. The free
    // text inside the bar and the plain symbol typed "volta" are not among them.
    EXPECT_EQ(byType.size(), 6u);
    ASSERT_TRUE(byType.count(TOVSymbolMarkIntro));
    const auto* mark = dynamic_cast<const SymbolText*>(byType[TOVSymbolMarkIntro]);
    ASSERT_TRUE(mark && mark->text());
    EXPECT_EQ(mark->text()->string(), "B");
    // x 1 and y 2 staff spaces are 5.9 and 11.8 points. The mark has no size.
    EXPECT_EQ(mark->frame(), platform::Rect(TOVStaffSpace, 11.8, 0, 0));
    EXPECT_EQ(byType[TOVSymbolDaCapo]->scale(), 2.0);
    // Repeat-times with no text reads 0. The volta's arbitrary-text is not taken as its ID, which
    // stays empty.
    EXPECT_EQ(dynamic_cast<const SymbolRepeat*>(byType[TOVSymbolRepeatTimes])->repeatIDNumber(), 0);
    EXPECT_TRUE(dynamic_cast<const SymbolRepeat*>(byType[TOVSymbolVoltaEnd])->repeatIDString().isEmpty());
    const auto* coda = dynamic_cast<const SymbolTempo*>(byType[TOVSymbolCoda]);
    ASSERT_NE(coda, nullptr);
    EXPECT_EQ(coda->speed(), 77u);
    // The 8va line written with no scale keeps scale 0.
    EXPECT_EQ(byType[TOVSymbolOctave8va]->scale(), 0.0);
    const std::vector<Chord*> chords = bar->chordArray();
    // The chord with no chord-value is not kept, so only the one at tick 240 remains.
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0]->chordElems(), (TOVChordElems{1, 7, 0, 17, false}));
    EXPECT_EQ(chords[0]->scale(), 1.25);
    EXPECT_EQ(chords[0]->timing(), 240u);

    std::map<int, std::vector<const Symbol*>> tools;
    for (const Symbol* symbol : loaded->document->symbols()) {
        tools[symbol->type()].push_back(symbol);
    }
    // Three waves: the tool typed wave with angle 45, the wave typed x with flip "yes", which
    // reads as false, and the wave with flip "TRUE". The circle tool is not kept, which leaves two
    // kinds.
    ASSERT_EQ(tools[TOVToolWave].size(), 3u);
    EXPECT_EQ(tools[TOVToolWave][0]->angle(), 45.0);
    EXPECT_FALSE(tools[TOVToolWave][0]->flip());
    EXPECT_FALSE(tools[TOVToolWave][1]->flip());
    EXPECT_TRUE(tools[TOVToolWave][2]->flip());
    ASSERT_EQ(tools[TOVToolFreeText].size(), 1u);
    const auto* text = dynamic_cast<const SymbolText*>(tools[TOVToolFreeText][0]);
    // A foreign archive does not empty the text: the run list beside it is read, in the default font.
    ASSERT_TRUE(text && text->text());
    EXPECT_EQ(text->text()->string(), "kept");
    const platform::TextAttributes attributes = text->text()->runs().front().attributes;
    // Font size 0 falls back to 20 points in the user font, since the family names no face. The
    // colour and underline come from the run's attributes.
    EXPECT_EQ(attributes.font->pointSize, 20.0);
    EXPECT_EQ(attributes.font->postScriptName, platform::Font::userFont(20).fontName());
    EXPECT_EQ(attributes.foregroundColor, platform::Color::fromRGB(0, 1, 0));
    EXPECT_EQ(attributes.underlineStyle, 2);
    EXPECT_EQ(tools.size(), 2u);
}

// A formatted text takes its archive only when it says it is ours and decodes; otherwise the run list
// beside it is read, and a damaged archive never fails the load. Checked where every text is read: the
// song title, a rehearsal mark and a free text.
TEST_F(DocumentParserTest, AFormattedTextTakesItsArchiveOnlyWhenItIsOursAndReadable) {
    // wrongHeader has its first byte flipped, so the data is still base64 but its header no longer
    // reads.
    const std::vector<std::uint8_t> archived = credit("archived").serialized();
    const std::vector<std::uint8_t> cut(archived.begin(), archived.begin() + archived.size() / 2);
    std::vector<std::uint8_t> wrongHeader = archived;
    wrongHeader[0] ^= 0xFF;
    const auto archive = [](const char* platformType, const std::string& body) {
        return std::string("<base64-formatted-texts platform-type=\"") + platformType + "\">" + body +
               "</base64-formatted-texts>";
    };
    const std::string runs = "<formatted-texts><formatted-text font-family=\"DejaVuSans\" font-size=\"17\">"
                             "<arbitrary-text>runs</arbitrary-text></formatted-text></formatted-texts>";
    struct Case {
        const char* what;
        std::string children;
        std::optional<std::string> text;
    };
    // Only the exact platform value "MAC", base64 that decodes and a readable header make the
    // archive win. Lower-case "mac", no platform, or any damage fall back to the runs. A damaged
    // archive with no runs leaves no text, and the load still succeeds.
    const Case cases[] = {
        {"ours and readable", archive("MAC", platform::base64Encode(archived)) + runs,
         "archived \u00e9t\u00e9"},
        {"ours, without runs", archive("MAC", platform::base64Encode(archived)), "archived \u00e9t\u00e9"},
        {"ours, not base64", archive("MAC", "!!not base64!!") + runs, "runs"},
        {"ours, cut short", archive("MAC", platform::base64Encode(cut)) + runs, "runs"},
        {"ours, wrong header", archive("MAC", platform::base64Encode(wrongHeader)) + runs, "runs"},
        {"ours, empty", archive("MAC", "") + runs, "runs"},
        {"another platform's", archive("WIN", platform::base64Encode(archived)) + runs, "runs"},
        {"platform in lower case", archive("mac", platform::base64Encode(archived)) + runs, "runs"},
        {"no platform",
         "<base64-formatted-texts>" + platform::base64Encode(archived) + "</base64-formatted-texts>" + runs,
         "runs"},
        {"damaged, without runs", archive("MAC", "AAAA"), std::nullopt},
        {"runs alone", runs, "runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same children go into the song title, a rehearsal mark in the bar and a free text,
        // so each place a text is read is checked.
        auto loaded = loadXml(file(
            "<pages><page a-page=\"10\"/></pages><lines><song rows=\"1\"><title type=\"song-property\">" +
            c.children + "</title></song><line partition=\"4\"/></lines>" +
            measureSets(1, "<symbols><text-symbol type=\"reharsal\" x=\"1\" y=\"1\">" + c.children +
                               "</text-symbol></symbols>") +
            "<symbols><text-symbol type=\"free-text\" x=\"1\" y=\"1\">" + c.children +
            "</text-symbol></symbols>"));
        ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
        const auto stringOf = [](const std::optional<platform::AttributedString>& text) {
            return text ? std::optional<std::string>(text->string().toStdString()) : std::nullopt;
        };
        EXPECT_EQ(stringOf(loaded->document->song()->name()), c.text);
        const std::vector<Symbol*> marks = onlyBar(*loaded)->symbols();
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(stringOf(dynamic_cast<const SymbolText&>(*marks[0]).text()), c.text);
        ASSERT_EQ(loaded->document->symbols().size(), 1u);
        EXPECT_EQ(stringOf(dynamic_cast<const SymbolText&>(*loaded->document->symbols()[0]).text()), c.text);
        if (c.text == "archived \u00e9t\u00e9") {
            // The archive is exact: the bold run and its strike-through come back as they were.
            EXPECT_EQ(*loaded->document->song()->name(), credit("archived"));
        }
    }
}

// A PostScript name that carries its style is found as it stands; a plain family with its style or weight
// finds that face, never the family's upright one.
TEST_F(DocumentParserTest, FontsAreFoundByStyledFamilyThenByName) {
    // Run a gives a PostScript name that carries its style, run b a plain family with a bold
    // weight, and run c a family that finds no face. The fourth run has no arbitrary-text.
    const std::string runs =
        "<formatted-texts>"
        "<formatted-text font-family=\"DejaVuSans-BoldOblique\" font-size=\"17\" font-style=\"Oblique\" "
        "font-weight=\"Bold\"><arbitrary-text>a</arbitrary-text></formatted-text>"
        "<formatted-text font-family=\"DejaVu Sans\" font-size=\"28\" font-style=\"Normal\" "
        "font-weight=\"Bold\"><arbitrary-text>b</arbitrary-text></formatted-text>"
        "<formatted-text font-family=\"Meiryo\"><arbitrary-text>c</arbitrary-text></formatted-text>"
        "<formatted-text font-family=\"DejaVuSans\"/>"
        "</formatted-texts>";
    const platform::XmlDocument xml = *platform::XmlDocument::parse(runs);
    const platform::AttributedString text =
        TOVDocumentParser::deserializeAttributedStringDefaultFontSize(xml.rootElement(), 10);
    // Three runs. The written sizes 17 and 28 read as 12 and 20 points. Run c, which has no size,
    // takes the user font at the default 10. The empty fourth formatted-text adds no run.
    EXPECT_EQ(text.string(), "abc");
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[0].attributes.font->postScriptName, "DejaVuSans-BoldOblique");
    EXPECT_EQ(text.runs()[0].attributes.font->pointSize, 12.0);
    EXPECT_EQ(text.runs()[1].attributes.font->postScriptName, "DejaVuSans-Bold");
    EXPECT_EQ(text.runs()[1].attributes.font->pointSize, 20.0);
    EXPECT_EQ(text.runs()[2].attributes.font->postScriptName, platform::Font::userFont(10).fontName());
    EXPECT_EQ(text.runs()[2].attributes.font->pointSize, 10.0);
}

// A chord glyph factory that sets every chord 40 points wide and records the profiles it is given.
class FakeChordMeasuring : public TOVChordMeasuring {
public:
    // Records every font ID asked for and measures a plain chord 40 points wide.
    std::optional<platform::Size> boundsSizeOfChordFontID(const TOVChordElems& chord,
                                                          const std::string& fontID) override {
        fonts.push_back(fontID);
        // A chord over a bass note is twice as wide, so that a slash read where there is none shows.
        return platform::Size{chord.slash ? 80.0 : 40.0, 10};
    }
    TOVChordNotationProfile profile() const override { return profile_; }
    void setProfile(const TOVChordNotationProfile& profile) override {
        profile_ = profile;
        profiles.push_back(profile);
    }
    // fonts and profiles list, in order, every font ID measured and every profile set.
    std::vector<std::string> fonts;
    std::vector<TOVChordNotationProfile> profiles;

private:
    TOVChordNotationProfile profile_;
};

// Chords written with a width but no scale are scaled to fit their frame. 8.47458 staff spaces is
// 50 points, so a plain chord 40 wide gets 50 / 40 = 1.25, and one over a bass, 80 wide, gets 50 /
// 80 = 0.625. A written scale of 1.5 stays.
TEST_F(DocumentParserTest, ChordsWithoutAScaleAreSizedByTheirDefaultGlyphs) {
    FakeChordMeasuring factory;
    TOVUtils::Services services;
    // The parser measures chords through this registered factory. registerServices({}) at the end
    // clears it for later tests.
    services.chordViewFactory = [&] { return &factory; };
    TOVUtils::registerServices(services);
    // 50 points wide, written in staff spaces.
    const std::string chords =
        "<chords><chord timing=\"0\" x=\"1\" width=\"8.47458\"><chord-value step1=\"C\" base=\"none\"/>"
        "</chord><chord timing=\"480\" scale=\"1.5\" width=\"8.47458\"><chord-value "
        "step1=\"D\"/></chord><chord timing=\"720\" width=\"8.47458\"><chord-value step1=\"E\" "
        "base=\"G#\"/></chord></chords>";
    for (const char* version : {"1.5", "1.4"}) {
        factory.profiles.clear();
        auto loaded =
            loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                             measureSets(1, chords),
                         version));
        ASSERT_TRUE(loaded->ok);
        const std::vector<Chord*> read = onlyBar(*loaded)->chordArray();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_NEAR(read[0]->scale(), 1.25, 1e-5);
        EXPECT_FALSE(read[0]->chordElems().slash);
        EXPECT_EQ(read[1]->scale(), 1.5);
        EXPECT_FALSE(read[1]->chordElems().slash);
        EXPECT_NEAR(read[2]->scale(), 0.625, 1e-5);
        EXPECT_TRUE(read[2]->chordElems().slash);
        if (std::string(version) == "1.4") {
            // An old file's chords are set with the default profile, and the user's comes back after.
            EXPECT_EQ(factory.profiles,
                      (std::vector<TOVChordNotationProfile>{TOVUtils::defaultChordNotationProfile(),
                                                            TOVUtils::currentChordNotationProfile()}));
        } else {
            EXPECT_TRUE(factory.profiles.empty());
        }
    }
    // Only the two chords without a scale are measured, in each of two loads: four lookups, each
    // with the font ID Default.
    EXPECT_EQ(factory.fonts, (std::vector<std::string>(4, "Default")));
    TOVUtils::registerServices({});
}

// Records each name the lookup is asked for, to check the order in which spellings of a family are
// tried.
TEST_F(DocumentParserTest, AFamilyIsTriedWithItsStyleAndWeightBeforeItStandsAlone) {
    std::vector<QString> asked;
    TOVDocumentParser::setFontLookup(
        {[&](const QString& name, double size) -> std::optional<platform::TextFont> {
             asked.push_back(name);
             if (name == "Fam Oblique Bold" || name == "Fam-BoldOblique") {
                 return platform::TextFont{"Fam-BoldOblique", size};
             }
             if (name == "Fam") { // a plain family names its upright face
                 return platform::TextFont{"Fam", size};
             }
             return std::nullopt;
         },
         [](double size) {
             return platform::TextFont{"Fallback", size};
         }});
    const platform::XmlDocument xml = *platform::XmlDocument::parse(
        "<formatted-texts><formatted-text font-family=\"Fam\" font-style=\"Oblique\" font-weight=\"Bold\" "
        "font-size=\"14\"><arbitrary-text>x</arbitrary-text></formatted-text>"
        "<formatted-text font-family=\"Fam-BoldOblique\" font-style=\"Oblique\" font-weight=\"Bold\">"
        "<arbitrary-text>z</arbitrary-text></formatted-text>"
        "<formatted-text font-family=\"Gone\" font-style=\"normal\" font-weight=\"Normal\">"
        "<arbitrary-text>y</arbitrary-text></formatted-text></formatted-texts>");
    const platform::AttributedString text =
        TOVDocumentParser::deserializeAttributedStringDefaultFontSize(xml.rootElement(), 20);
    ASSERT_EQ(text.runs().size(), 3u);
    // Run x asks "Fam Oblique Bold" and finds the bold oblique face at size 14, read as 10 points.
    // Run z's styled name finds nothing, so its own name is tried alone. "Gone" is asked once,
    // then takes the fallback, at the default 20.
    EXPECT_EQ(text.runs()[0].attributes.font, (platform::TextFont{"Fam-BoldOblique", 10}));
    EXPECT_EQ(text.runs()[1].attributes.font, (platform::TextFont{"Fam-BoldOblique", 20}));
    EXPECT_EQ(text.runs()[2].attributes.font, (platform::TextFont{"Fallback", 20}));
    // The styled name is asked first, the family alone when that names nothing (a PostScript name that
    // carries its style already); a family whose style and weight are "normal" is asked once.
    EXPECT_EQ(asked, (std::vector<QString>{"Fam Oblique Bold", "Fam-BoldOblique Oblique Bold",
                                           "Fam-BoldOblique", "Gone"}));
}

// ---- the tovz-dump tool

struct ToolRun {
    // finished stays false when the tool never started or was still running at the timeout. status
    // stays -1 until the exit code is read.
    bool finished = false;
    bool exitedNormally = false;
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tovz-dump tool with the given arguments and collects its exit status and both output
// streams.
ToolRun runTovzDump(const QStringList& arguments) {
    QProcess process;
    // A sanitizer report must end the tool with a signal, never pass for a plain failure status.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The flags are appended to the options already set, so settings from the environment stay in
    // force.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":abort_on_error=1");
    environment.insert("UBSAN_OPTIONS", environment.value("UBSAN_OPTIONS") + ":halt_on_error=1");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOVZ_DUMP_PATH), arguments);
    ToolRun run;
    // Waits 30 seconds for the start and 120 for the finish. A tool still running after that is
    // killed and reported with finished false.
    if (!process.waitForStarted(30000)) {
        return run;
    }
    run.finished = process.waitForFinished(120000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// The tool's output must be the file's version, font ID and name, then exactly the dump of a load
// done in this process.
TEST_F(DocumentParserTest, TovzDumpPrintsTheDumpOfAGoodFile) {
    RichSong song;
    TempDir dir;
    const std::filesystem::path path = dir.path() / "song.tovz";
    ASSERT_TRUE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, song.d));
    // The tool registers no font service, so the expected dump is read without one too.
    TOVDocumentParser::setFontLookup({});
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto loaded = load(bytes);
    ASSERT_TRUE(loaded->ok);

    const ToolRun run = runTovzDump({QString::fromStdString(path.string())});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The three header lines come first, then the dump, with nothing else on stdout.
    EXPECT_EQ(firstDifference(run.out, "data-struct-version: 1.5\ncustom-font-id: Default\n"
                                       "custom-font-name: Default\n" +
                                           dumpDocument(loaded->document)),
              "");
}

// A file that holds no whole song is refused in words a musician can pass on: what is wrong with the file
// and what to do, no word of how it is packed. The editor and tovz-dump say the same.
TEST_F(DocumentParserTest, AFileWithoutAWholeSongIsRefusedInAMusiciansWords) {
    // Each file is refused. The parser's reason, the sentence made from it, and the tool's one
    // line on stderr must all say the same.
    RichSong song;
    const Bytes whole = TOVDocumentParser().tovzDataFromDocument(song.d).value_or(Bytes{});
    ASSERT_GT(whole.size(), 100u);
    Bytes damaged = whole;
    // A gzip stream ends with a 4-byte CRC-32 and a 4-byte length, so the byte six from the end
    // lies inside the CRC.
    damaged[damaged.size() - 6] ^= 0xFF; // the check value
    const std::string letter = "Dear Sam, the gig is on Friday.";
    const struct {
        const char* what;
        Bytes content;
        const char* reason;
    } cases[] = {
        {"cut short", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)),
         "the file is cut short: it ends before the song does, as when a copy or a download stopped early; "
         "open a whole copy of the song"},
        {"cut just before its end", Bytes(whole.begin(), whole.end() - 1),
         "the file is cut short: it ends before the song does, as when a copy or a download stopped early; "
         "open a whole copy of the song"},
        {"empty", Bytes{},
         "the file is empty: it holds no song, as when a save or a copy stopped before writing anything; "
         "open "
         "a whole copy of the song"},
        {"a letter", Bytes(letter.begin(), letter.end()),
         "the file is not a song: it holds another kind of data, perhaps under a song's name; choose the "
         "song's own file"},
        {"damaged", damaged,
         "the file is damaged: what it holds does not read back as a song; open another copy of the song"},
        {"damaged inside the song", gzipped(std::string("<tovrin><pages>\0</pages></tovrin>", 33)),
         "the file is damaged: what it holds does not read back as a song; open another copy of the song"},
    };
    // One path is rewritten by each case, so a load can never see the previous case's file.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir.path() / "Song.tovz";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.content.data()),
                   static_cast<std::streamsize>(c.content.size()));
        Loaded loaded;
        EXPECT_FALSE(loaded.parser.loadTOVZDocumentFromUrlToDocument(path, loaded.document));
        EXPECT_EQ(loaded.parser.failureReason(), c.reason);
        // sentenceOfReason capitalises the first letter and adds a final period.
        EXPECT_EQ(TOVDocumentParser::sentenceOfReason(c.reason),
                  static_cast<char>(std::toupper(c.reason[0])) + std::string(c.reason + 1) + ".");
        const ToolRun run = runTovzDump({QString::fromStdString(path.string())});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1);
        // The tool prefixes its name and the path, and says "cannot be loaded" before the same
        // reason.
        EXPECT_EQ(run.err, "tovz-dump: " + path.string() + ": cannot be loaded: " + c.reason + "\n");
    }
}

// The songs of the fixtures read into the model as the reader that first read them did: their dumps
// were recorded then, by tovz-dump (which registers no font service).
TEST_F(DocumentParserTest, FixtureSongsReadAsTheirRecordedDumps) {
    // No font lookup is set, as with the tool that recorded the dumps, so fonts resolve as they
    // did then.
    TOVDocumentParser::setFontLookup({});
    const char* const songs[] = {
        "render/barlines-and-double-rows",
        "render/chords-and-signatures",
        "render/chords-over-a-high-melody",
        "render/symbols",
        "rhythm/beams-and-flags",
        "rhythm/rests-slashes-ledgers",
        "rhythm/ties-and-signs",
        "rhythm/tuplets",
    };
    const auto contentOf = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const char* song : songs) {
        SCOPED_TRACE(song);
        const std::string file =
            contentOf(std::filesystem::path(TOVRIN_TEST_FIXTURES) / (std::string(song) + ".tovz"));
        std::string dumpName = song;
        // Dump files sit flat in dumps, named after the song's path with '/' turned to '-'.
        std::replace(dumpName.begin(), dumpName.end(), '/', '-');
        const std::string recorded =
            contentOf(std::filesystem::path(TOVRIN_TEST_FIXTURES) / "dumps" / (dumpName + ".txt"));
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(recorded.empty());
        const auto loaded = load(Bytes(file.begin(), file.end()));
        ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
        const TOVDocumentParser& parser = loaded->parser;
        // The same three header lines the tool prints are rebuilt here, with "-" where a value is
        // missing.
        EXPECT_EQ(firstDifference("data-struct-version: " + parser.dataVersion().value_or("-").toStdString() +
                                      "\ncustom-font-id: " + parser.fontID().value_or("-").toStdString() +
                                      "\ncustom-font-name: " + parser.fontName().value_or("-").toStdString() +
                                      "\n" + dumpDocument(loaded->document),
                                  recorded),
                  "");
    }
}

// The opened dump is the song as a document window holds it: ties made from the tones the file marks,
// what each bar has in force, and the runs of every formatted text.
TEST_F(DocumentParserTest, TovzDumpOpenedShowsTiesDerivedValuesAndTextRuns) {
    // The same fixture is dumped twice, as stored and as opened, to show what opening adds.
    const QString ties = QStringLiteral(TOVRIN_TEST_FIXTURES "/rhythm/ties-and-signs.tovz");
    const ToolRun stored = runTovzDump({ties});
    const ToolRun opened = runTovzDump({QStringLiteral("--opened"), ties});
    ASSERT_TRUE(stored.finished && opened.finished);
    ASSERT_EQ(stored.status, 0) << stored.err;
    ASSERT_EQ(opened.status, 0) << opened.err;
    // Only the opened dump shows ties and the "in force" values. The stored dump has neither.
    EXPECT_EQ(stored.out.find("tieRight=tone level"), std::string::npos);
    EXPECT_NE(opened.out.find("tieRight=tone level"), std::string::npos);
    EXPECT_EQ(stored.out.find("in force"), std::string::npos);
    // Bar 0 sets treble clef and 4/4; the next bar has them in force without setting them.
    EXPECT_NE(opened.out.find("in force clef=" + std::to_string(TOVSymbolClefG) +
                              " key=0 time=" + std::to_string(TOVSymbolTime4_4) + " drawn barlines left="),
              std::string::npos)
        << opened.out;

    RichSong song;
    TempDir dir;
    const std::filesystem::path path = dir.path() / "song.tovz";
    ASSERT_TRUE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, song.d));
    const ToolRun rich = runTovzDump({QStringLiteral("--opened"), QString::fromStdString(path.string())});
    ASSERT_EQ(rich.status, 0) << rich.err;
    EXPECT_NE(rich.out.find("run name 0+"), std::string::npos) << rich.out;
    EXPECT_NE(rich.out.find("font=DejaVuSans-Bold"), std::string::npos) << rich.out;
    EXPECT_NE(rich.out.find("color=1,0,0,1 underline=1 strikethrough=2"), std::string::npos) << rich.out;
    EXPECT_NE(rich.out.find(" slash=1"), std::string::npos) << rich.out;

    // A store comes as its document opens it: a chord stored without a scale gets the one that fits its
    // frame, and nothing is cut to the time signatures or tied.
    const QString store = QStringLiteral(TOVRIN_TEST_FIXTURES "/../../fuzz/corpus/legacy_store/song.tovr");
    // A legacy store file is dumped both ways. A chord stored with no scale shows "scale=-" as
    // stored and a positive scale once opened.
    const ToolRun storeAsStored = runTovzDump({store});
    const ToolRun storeOpened = runTovzDump({QStringLiteral("--opened"), store});
    ASSERT_EQ(storeAsStored.status, 0) << storeAsStored.err;
    ASSERT_EQ(storeOpened.status, 0) << storeOpened.err;
    const auto lineWith = [](const std::string& dump, const std::string& part) {
        const std::size_t at = dump.find(part);
        if (at == std::string::npos) {
            return std::string();
        }
        const std::size_t start = dump.rfind('\n', at) + 1;
        return dump.substr(start, dump.find('\n', at) - start);
    };
    // The chord is found by its stored frame, which appears on its line in both dumps.
    const std::string framed = "frame=\"{{10, -20}, {30, 15}}\"";
    EXPECT_NE(lineWith(storeAsStored.out, framed).find(" scale=- "), std::string::npos) << storeAsStored.out;
    const std::string chordOpened = lineWith(storeOpened.out, framed);
    const std::size_t scale = chordOpened.find(" scale=");
    ASSERT_NE(scale, std::string::npos) << storeOpened.out;
    EXPECT_GT(std::atof(chordOpened.c_str() + scale + 7), 0.0) << chordOpened;
    // The bar's objects line must read the same both ways, so opening neither cuts notes to the
    // time signature nor ties anything.
    EXPECT_EQ(lineWith(storeOpened.out, "Objects Bar="), lineWith(storeAsStored.out, "Objects Bar="));
}

// Whatever the file, the tool ends with one line saying why it cannot be read and a status a shell takes
// for a plain failure: no crash, no hang, no endless unpacking.
TEST_F(DocumentParserTest, TovzDumpRefusesDamagedFilesInOneLine) {
    // Whatever the file, the tool must exit normally with a status from 1 to 127, print nothing on
    // stdout, and write one line naming the file.
    RichSong song;
    const Bytes good = *TOVDocumentParser().tovzDataFromDocument(song.d);
    Bytes cut(good.begin(), good.begin() + good.size() / 2);
    Bytes noise(4096);
    // A fixed linear congruential sequence, so the noise is the same on every run. Each byte is
    // taken from bits 16 to 23 of the state.
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    Bytes gzipMagicThenNoise = noise;
    // The gzip magic followed by method 8, deflate, so the header looks right and the data behind
    // it is noise.
    gzipMagicThenNoise[0] = 0x1F;
    gzipMagicThenNoise[1] = 0x8B;
    gzipMagicThenNoise[2] = 8;
    // More than the 64 MiB the reader unpacks, in a few tens of kilobytes.
    std::string bomb = "<?xml version=\"1.0\"?><tovrin>";
    // Spaces after the root open pack into a few tens of kilobytes but unpack 4096 bytes past 64
    // MiB.
    bomb.resize((64u << 20) + 4096, ' ');
    const std::string notXml = "plain text, no gzip";
    struct Case {
        const char* what;
        std::optional<Bytes> content; // none: the path is not written
        bool folder = false;
    };
    // "missing" writes no file at all, and "folder" puts a directory at the path.
    const Case cases[] = {
        {"empty", Bytes{}},
        {"not gzip", Bytes(notXml.begin(), notXml.end())},
        {"cut short", cut},
        {"gzip header then noise", gzipMagicThenNoise},
        {"gzip of noise", *platform::gzipDeflate(noise)},
        {"gzip of no document", gzipped(file("<lines><line partition=\"2\"/></lines>"))},
        {"gzip bomb", gzipped(bomb)},
        {"missing", std::nullopt},
        {"folder", std::nullopt, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir.path() / (std::string(c.what) + ".tovz");
        if (c.content) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.content->data()),
                       static_cast<std::streamsize>(c.content->size()));
        } else if (c.folder) {
            std::filesystem::create_directory(path);
        }
        const ToolRun run = runTovzDump({QString::fromStdString(path.string())});
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(run.exitedNormally);
        // A status above 127 would be a shell's report of a signal. A plain failure must stay
        // below.
        EXPECT_GE(run.status, 1);
        EXPECT_LE(run.status, 127);
        EXPECT_EQ(run.out, "");
        // Exactly one newline in all of stderr, with the message ending on it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
        EXPECT_NE(run.err.find(path.filename().string()), std::string::npos) << run.err;
    }
    // Without a file name it says how it is used.
    const ToolRun usage = runTovzDump({});
    ASSERT_TRUE(usage.finished);
    EXPECT_TRUE(usage.exitedNormally);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'), 1) << usage.err;
}

// ---- hostile files

std::string oneBar(const std::string& content) {
    // A one-page, one-line song holding a single bar with the given content.
    return file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                measureSets(1, content));
}

std::string pitch(long long level) {
    return "<pitch level=\"" + std::to_string(level) + "\"/>";
}

// Each row loads one bar and sums up what it holds as a line of text. None of these values may add
// a notice.
TEST_F(DocumentParserTest, HostileNumbersAreClampedToWhatTheSongCanDraw) {
    // Each row: a bar content, and what the bar then holds, as one line of text.
    struct Case {
        const char* what;
        std::string content;
        std::string expected;
    };
    // Width, then each chord's scale, each symbol's scale and angle, and each unit's tone levels
    // with their slur angles, in the order the model lists them.
    const auto summary = [](const Bar* bar) {
        std::string out = "width " + platform::formatG(bar->width());
        for (const Chord* chord : bar->chordArray()) {
            out += "; chord scale " + platform::formatG(chord->scale());
        }
        for (const Symbol* symbol : bar->symbols()) {
            out += "; symbol scale " + platform::formatG(symbol->scale()) + " angle " +
                   platform::formatG(symbol->angle());
        }
        for (const Note* note : bar->noteArray()) {
            for (const NoteUnit* unit : note->unitArray()) {
                out += "; levels";
                for (const NoteTone* tone : unit->toneArray()) {
                    out += ' ';
                    out += std::to_string(tone->level());
                    for (const SymbolInNote* slur : tone->articulations()) {
                        out += " slur angle " + platform::formatG(slur->angle());
                    }
                }
            }
        }
        return out;
    };
    // Width -1 reads as -520, 520 points per unit with the sign kept. Scales and angles of 1e39,
    // beyond single precision, read as 0. Levels of ±10^7 are held at the highest and lowest
    // level.
    const Case cases[] = {
        // A width is read as written (the layout gives a bar of no positive width its share of the line).
        {"width -1", "", "width -520"},
        {"scale 1e39",
         "<chords><chord timing=\"0\" scale=\"1e39\"><chord-value step1=\"C\"/></chord></chords>",
         "width 130; chord scale 0"},
        {"symbol scale 1e39", "<symbols><symbol type=\"fine\" scale=\"1e39\"/></symbols>",
         "width 130; symbol scale 0 angle 0"},
        {"angle 1e39",
         "<harmonies><harmony timing=\"0\" duration=\"240\"><notes><pitch level=\"1\"><articulations><slur "
         "type=\"slur\" angle=\"1e39\"/></articulations></pitch></notes></harmony></harmonies>",
         "width 130; levels 1 slur angle 0"},
        {"level +-10^7",
         "<harmonies><harmony timing=\"0\" duration=\"240\"><notes>" + pitch(10000000) + pitch(-10000000) +
             pitch(3) + "</notes></harmony></harmonies>",
         "width 130; levels 286 3 -286"},
    };
    for (const Case& c : cases) {
        std::string xml = oneBar(c.content);
        if (std::string(c.what) == "width -1") {
            // Only this row replaces the measure-set's `width="0.25"`, 12 characters with its
            // quotes, by -1.
            xml.replace(xml.find("width=\"0.25\""), 12, "width=\"-1\"");
        }
        auto loaded = loadXml(xml);
        ASSERT_TRUE(loaded->ok) << c.what << ": " << loaded->parser.failureReason();
        EXPECT_EQ(summary(onlyBar(*loaded)), c.expected) << c.what;
        EXPECT_TRUE(loaded->parser.loadNotices().empty()) << c.what;
    }

    // An over-long title is cut, and the load says so.
    const std::string longTitle(TOVDocumentParser::maxTextLength + 1000, 'x');
    // A title maxTextLength + 1000 characters long is cut to maxTextLength, and one notice counts
    // the text that was longer.
    auto titled =
        loadXml(file("<lines><song><title><formatted-texts><formatted-text><arbitrary-text>" + longTitle +
                     "</arbitrary-text></formatted-text></formatted-texts></title></song></lines>"));
    ASSERT_TRUE(titled->ok) << titled->parser.failureReason();
    EXPECT_EQ(titled->document->song()->name()->length(), TOVDocumentParser::maxTextLength);
    ASSERT_EQ(titled->parser.loadNotices().size(), 1u);
    EXPECT_NE(titled->parser.loadNotices()[0].find("1 text was longer"), std::string::npos);
}

// What a bar cannot hold is left out, and the load still succeeds. Each case gives one notice,
// starting with the count left out.
TEST_F(DocumentParserTest, WhatABarCannotHoldIsLeftOutAtLoad) {
    std::string overlapping = "<harmonies>";
    // Forty quarters cycle over ten ticks. Quarters at ticks 0 to 1440 end by 1680, so seven are
    // kept and the other 33 are left out.
    for (int i = 0; i < 40; ++i) {
        // Ten quarters from 0 fill the bar's first 2400 ticks... only the first six fit the longest bar,
        // and every later one at a taken tick is left out.
        overlapping += "<harmony timing=\"" + std::to_string((i % 10) * 240) + "\" duration=\"240\"><notes>" +
                       pitch(i % 5) + "</notes></harmony>";
    }
    overlapping += "</harmonies>";
    std::string marks = "<symbols>";
    // maxSymbolsInBar + 44 speed marks, and likewise for chords: exactly 44 are left out in each
    // case.
    for (std::size_t i = 0; i < TOVDocumentParser::maxSymbolsInBar + 44; ++i) {
        marks += "<speed type=\"speed\">90</speed>";
    }
    marks += "</symbols>";
    std::string chords = "<chords>";
    for (std::size_t i = 0; i < TOVDocumentParser::maxChordsInBar + 44; ++i) {
        chords += "<chord timing=\"" + std::to_string(i % 4 * 240) + "\"><chord-value step1=\"C\"/></chord>";
    }
    chords += "</chords>";
    std::string tones = "<harmonies><harmony timing=\"0\" duration=\"240\"><notes>";
    // Twenty tones over four levels in one unit: four are kept, and the 16 repeats of a level are
    // left out.
    for (int i = 0; i < 20; ++i) {
        tones += pitch(i % 4);
    }
    tones += "</notes></harmony></harmonies>";
    // Levels past what a page shows are taken at its highest and lowest level, which they then share.
    std::string edgeTones = "<harmonies><harmony timing=\"0\" duration=\"240\"><notes>";
    constexpr std::int64_t top = NoteTone::maxDrawableLevel;
    // -1000 falls to -top, already taken, and 1000 rises to top, also taken. Three distinct levels
    // remain, and two tones are left out.
    for (const std::int64_t level : {std::int64_t{-1000}, -top, top, std::int64_t{1000}, top - 1}) {
        edgeTones += pitch(level);
    }
    edgeTones += "</notes></harmony></harmonies>";
    std::string ticks = "<harmonies>";
    for (int i = 0; i < 10; ++i) {
        ticks += "<harmony timing=\"" + std::to_string(i) + "\" duration=\"1\"><notes>" + pitch(0) +
                 "</notes></harmony>";
    }
    ticks += "</harmonies>";
    struct Case {
        const char* what;
        std::string content;
        std::size_t notes;
        std::size_t symbols;
        std::size_t tones; // of the first unit
        std::size_t leftOut;
        std::size_t chords = 0;
    };
    // Ten notes a tick long are all shorter than a 32nd and left out. A chord at 1680 starts where
    // the longest bar ends.
    const Case cases[] = {
        {"notes on taken ticks", overlapping, 7, 0, 1, 33},
        {"marks past the bar's room", marks, 0, TOVDocumentParser::maxSymbolsInBar, 0, 44},
        {"chords past the bar's room", chords, 0, 0, 0, 44, TOVDocumentParser::maxChordsInBar},
        {"tones at one level", tones, 1, 0, 4, 16},
        {"tones past the highest and lowest level", edgeTones, 1, 0, 3, 2},
        {"notes shorter than a 32nd", ticks, 0, 0, 0, 10},
        {"a chord past every bar",
         "<chords><chord timing=\"1680\"><chord-value step1=\"C\"/></chord></chords>", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        auto loaded = loadXml(oneBar(c.content));
        ASSERT_TRUE(loaded->ok) << c.what << ": " << loaded->parser.failureReason();
        const Bar* bar = onlyBar(*loaded);
        EXPECT_EQ(bar->noteArray().size(), c.notes) << c.what;
        EXPECT_EQ(bar->symbols().size(), c.symbols) << c.what;
        EXPECT_EQ(bar->chordArray().size(), c.chords) << c.what;
        if (c.tones > 0) {
            EXPECT_EQ(bar->noteArray()[0]->firstUnit()->toneArray().size(), c.tones) << c.what;
        }
        ASSERT_EQ(loaded->parser.loadNotices().size(), 1u) << c.what;
        // The notice must start with the count followed by " notes".
        EXPECT_EQ(loaded->parser.loadNotices()[0].rfind(std::to_string(c.leftOut) + " notes", 0), 0u)
            << loaded->parser.loadNotices()[0];
    }
}

// Every element with a position or size, each document tool and a stem height are written with the
// row's value.
TEST_F(DocumentParserTest, PositionsPastWhatAPageShowsAreReadWithinIt) {
    // Every element of a bar that carries a position or size, every drawing tool and a stem height, each
    // number of them written as the row's value; and what each number reads as, in points.
    struct Case {
        const char* text;
        double expected;
    };
    constexpr double far = Symbol::maxDrawableOffset;
    // 1e11 and -1e23 fit in single precision and are held at ±maxDrawableOffset. 1e300, NaN and
    // -inf read as 0.
    const Case cases[] = {{"1e11", far}, {"-1e23", -far}, {"1e300", 0}, {"NaN", 0}, {"-inf", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string v = c.text;
        const std::string at = "x=\"" + v + "\" y=\"" + v + "\" width=\"" + v + "\" height=\"" + v + "\"";
        const std::string content =
            "<symbols><text-symbol type=\"reharsal\" " + at + "/><repeat-with-id type=\"dacapo\" " + at +
            "/><repeat-times type=\"repeat-times\" " + at + ">2</repeat-times><volta type=\"volta-begin\" " +
            at + "/><bis type=\"bis-begin\" " + at + "/><speed type=\"speed\" " + at +
            ">90</speed><symbol type=\"fine\" " + at + "/><symbol type=\"crescendo\" " + at +
            "/><symbol type=\"8va\" " + at + "/><symbol type=\"rit\" " + at + "/><symbol type=\"push8\" " +
            at + "/></symbols><chords><chord timing=\"0\" " + at +
            "><chord-value step1=\"C\"/></chord></chords><harmonies><harmony timing=\"0\" duration=\"240\" "
            "stem-height=\"" +
            v + "\"><notes><pitch level=\"1\"><accidental type=\"sharp\" " + at +
            "/><articulations><slur type=\"slur\" " + at + "/><articulation type=\"staccato\" " + at +
            "/></articulations></pitch></notes></harmony></harmonies>";
        const std::string tools = "<symbols><text-symbol type=\"free-text\" " + at +
                                  "/><tool type=\"arrow\" " + at + "/><wave " + at + "/></symbols>";
        auto loaded =
            loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>" +
                         measureSets(1, content) + tools));
        ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
        const Bar* bar = onlyBar(*loaded);
        const std::vector<Symbol*> symbols = bar->symbols();
        std::vector<const Symbol*> placed(symbols.begin(), symbols.end());
        ASSERT_EQ(placed.size(), 11u);
        ASSERT_EQ(bar->chordArray().size(), 1u);
        placed.push_back(bar->chordArray()[0]);
        ASSERT_EQ(bar->noteArray().size(), 1u);
        const Note* note = bar->noteArray()[0];
        const NoteTone* tone = note->firstUnit()->toneArray().at(0);
        ASSERT_NE(tone->accidental(), nullptr);
        placed.push_back(tone->accidental());
        const std::vector<SymbolInNote*> articulations = tone->articulations();
        ASSERT_EQ(articulations.size(), 2u);
        placed.insert(placed.end(), articulations.begin(), articulations.end());
        for (const Symbol* symbol : placed) {
            const platform::Rect frame = symbol->frame();
            EXPECT_EQ(frame.y(), c.expected) << symbol->type();
            for (const double value : {frame.x(), frame.width(), frame.height()}) {
                // A width or height may also read 0, for an element that keeps no size.
                EXPECT_TRUE(value == c.expected || value == 0) << symbol->type() << " " << value;
            }
        }
        // The stem height is held by the same bound as positions.
        EXPECT_EQ(note->heightLeft(), c.expected);
        // A tool is placed in the column of pages: its height may reach a margin below the last page.
        const std::vector<Symbol*> documentTools = loaded->document->symbols();
        ASSERT_EQ(documentTools.size(), 3u);
        for (const Symbol* symbol : documentTools) {
            EXPECT_EQ(symbol->frame().y(), 2 * c.expected) << symbol->type();
            EXPECT_EQ(symbol->frame().x(), c.expected) << symbol->type();
        }
        EXPECT_TRUE(loaded->parser.loadNotices().empty());
    }
}

// Empty pages after the last page that holds anything are dropped, with one notice counting them.
// What remains must save and reload unchanged and without notices.
TEST_F(DocumentParserTest, EmptyPagesBehindTheSongAreLeftOutSayingSo) {
    const auto pages = [](int count) {
        std::string out = "<pages>";
        for (int i = 0; i < count; ++i) {
            out += "<page a-page=\"10\"/>";
        }
        return out + "</pages>";
    };
    const auto lines = [](int count) {
        std::string out = "<lines>";
        for (int i = 0; i < count; ++i) {
            out += "<line partition=\"1\"/>";
        }
        return out + "</lines>";
    };
    struct Case {
        const char* what;
        std::string body;
        std::size_t pages;
        std::size_t leftOut;
    };
    const Case cases[] = {
        {"a bar and 10,000 empty pages", pages(10'000) + lines(1) + measureSets(1), 1, 9'999},
        // Lines without bars put nothing on a page either.
        {"bars on two pages, lines without bars on three more", pages(5) + lines(40) + measureSets(12), 2, 3},
        {"no bar at all: the first page stays", pages(3) + lines(1), 1, 2},
        {"every page holds a bar", pages(2) + lines(10) + measureSets(10), 2, 0},
        // A page holding a free text or drawing tool is not empty. Pages stand 852 points (144.4 staff
        // spaces) apart, 842 high: y 300 lies on the third page, y 600 on the fifth.
        {"a free text on the third of five pages",
         pages(5) + lines(1) + measureSets(1) +
             "<symbols><text-symbol type=\"free-text\" x=\"10\" y=\"300\"/></symbols>",
         3, 2},
        {"a line reaching into the last page",
         pages(5) + lines(1) + measureSets(1) +
             "<symbols><tool type=\"line\" x=\"10\" y=\"560\" width=\"5\" height=\"20\"/></symbols>",
         5, 0},
        {"a tool beside the pages holds none",
         pages(5) + lines(1) + measureSets(1) +
             "<symbols><tool type=\"arrow\" x=\"400\" y=\"600\" width=\"5\" height=\"5\"/></symbols>",
         1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = loadXml(file(c.body));
        ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
        EXPECT_EQ(loaded->document->pageArray().size(), c.pages);
        if (c.leftOut == 0) {
            EXPECT_TRUE(loaded->parser.loadNotices().empty());
            continue;
        }
        ASSERT_EQ(loaded->parser.loadNotices().size(), 1u);
        EXPECT_EQ(loaded->parser.loadNotices()[0].rfind(std::to_string(c.leftOut) + " empty page", 0), 0u)
            << loaded->parser.loadNotices()[0];
        // What stays is the song, and saves and reads back as it is.
        const std::optional<Bytes> saved = TOVDocumentParser().tovzDataFromDocument(loaded->document);
        // The document that remains is saved and reloaded to check that it stands as a song of its
        // own.
        ASSERT_TRUE(saved);
        auto again = load(*saved);
        ASSERT_TRUE(again->ok);
        EXPECT_EQ(again->document->pageArray().size(), c.pages);
        EXPECT_TRUE(again->parser.loadNotices().empty());
    }
}

// An element that gives an attribute twice makes the load fail.
TEST_F(DocumentParserTest, AnElementHoldingAnAttributeTwiceIsRefused) {
    const std::string twice =
        oneBar("<chords><chord timing=\"0\" timing=\"480\"><chord-value step1=\"C\"/></chord></chords>");
    // Parsing and building at the same time, or one after the other: either way the same refusal
    // and reason, and no page left in the document.
    for (const bool whileParsing : {true, false}) {
        Loaded loaded;
        loaded.parser.setLoadsWhileParsing(whileParsing);
        EXPECT_FALSE(loaded.parser.loadTOVZDocumentFromDataToDocument(gzipped(twice), loaded.document));
        // The reason names the fault, for the user to pass on.
        EXPECT_EQ(loaded.parser.failureReason(),
                  "the file is damaged: an element on line 2 of the song's text gives its attribute "
                  "\"timing\" twice, where a song file gives each attribute once");
        EXPECT_TRUE(loaded.document->pageArray().empty());
    }
    // The same chord with one timing loads, so the refusal comes only from the repeat.
    EXPECT_TRUE(
        loadXml(oneBar("<chords><chord timing=\"480\"><chord-value step1=\"C\"/></chord></chords>"))->ok);
}

// faultOfFileHead gives a fault when the first bytes alone rule out a packed song. A single byte
// is too little to tell.
TEST_F(DocumentParserTest, AFileThatIsNoPackedSongIsRefusedFromItsHead) {
    const Bytes song = gzipped(oneBar(""));
    const auto bytesOf = [](std::initializer_list<int> values) {
        Bytes out;
        for (int value : values) {
            out.push_back(static_cast<std::uint8_t>(value));
        }
        return out;
    };
    struct Case {
        const char* what;
        Bytes head;
        bool mayBe;
    };
    // A zlib header with deflate and no preset dictionary may be a song. gzip magic with a method
    // other than 8 may not.
    const Case cases[] = {
        {"a gzip stream", song, true},
        {"a zlib stream", bytesOf({0x78, 0x9C, 0x03, 0x00}), true},
        {"XML", Bytes{'<', '?', 'x', 'm', 'l'}, false},
        {"gzip magic, another method", bytesOf({0x1F, 0x8B, 0x07, 0x00}), false},
        {"zlib with a preset dictionary", bytesOf({0x78, 0xBB}), false},
        {"one byte: too little to tell", bytesOf({0x1F}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!TOVDocumentParser::faultOfFileHead(c.head), c.mayBe) << c.what;
    }
    // A file of 200 MB is refused for its size, and one within the size that begins as no packed song for
    // its head, before the rest of it is read (holes in the files: no disk is filled).
    TempDir dir;
    struct FileCase {
        const char* name;
        std::uintmax_t size;
        const char* reason;
    };
    const FileCase files[] = {{"large.tovz", 200'000'000, "cannot be read: file too large"},
                              {"plain.tovz", TOVDocumentParser::maxFileBytes - 1, "the file is not a song"}};
    for (const FileCase& f : files) {
        SCOPED_TRACE(f.name);
        const std::filesystem::path path = dir.path() / f.name;
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?><tovrin>";
        // resize_file extends the file with holes, so the large file takes no disk space.
        std::filesystem::resize_file(path, f.size);
        Loaded loaded;
        const std::uint64_t before = tovtest::bytesReadByThisProcess();
        EXPECT_FALSE(loaded.parser.loadTOVZDocumentFromUrlToDocument(path, loaded.document));
        // Less than 1 MiB may be read, so the size or the head decides before the rest of the file
        // is read.
        EXPECT_LT(tovtest::bytesReadByThisProcess() - before, 1u << 20);
        EXPECT_EQ(loaded.parser.failureReason().rfind(f.reason, 0), 0u) << loaded.parser.failureReason();
    }
    // The same limits hold for bytes handed over whole.
    Loaded plain;
    // Bytes handed over directly are held to the same head check.
    EXPECT_FALSE(plain.parser.loadTOVZDocumentFromDataToDocument(Bytes{'<', 'a', '/', '>'}, plain.document));
    EXPECT_EQ(plain.parser.failureReason().rfind("the file is not a song: ", 0), 0u);
}

// Each packing or parsing fault must be refused with a reason containing the listed words, while
// the whole song still loads.
TEST_F(DocumentParserTest, ASongCutShortOrTooLargeIsRefusedSayingSo) {
    const std::string whole = oneBar("<harmonies><harmony timing=\"0\" duration=\"240\"><notes>" + pitch(0) +
                                     "</notes></harmony></harmonies>");
    // The document cut inside an intact gzip stream: anywhere after the root opened.
    const std::size_t harmonies = whole.find("<harmonies>");
    // The cut falls 20 characters into the harmonies, inside an element, while the gzip stream
    // itself stays whole.
    const std::string cut = whole.substr(0, harmonies + 20);
    const std::string cutAtTag = whole.substr(0, whole.find("</measure-sets>"));
    // The song split over two gzip members: each reads as a gzip stream.
    Bytes twoMembers = gzipped(whole.substr(0, harmonies));
    const Bytes rest = gzipped(whole.substr(harmonies));
    twoMembers.insert(twoMembers.end(), rest.begin(), rest.end());
    Bytes trailing = gzipped(whole);
    // One zero byte after a complete stream is reported as cut short, like a second member.
    trailing.push_back(0);
    // Refused before any XML is read: what does not unpack, or unpacks past the cap.
    Bytes badCheck = gzipped(whole);
    badCheck[badCheck.size() - 6] ^= 0xFF;
    const Bytes packed = gzipped(whole);
    // The gzip trailer is 8 bytes, so removing 9 also takes the last byte of the deflate data.
    const Bytes packedCut(packed.begin(), packed.end() - 9);
    const Bytes plain(whole.begin(), whole.end());
    std::string bomb = whole;
    // One byte past 64 MiB once unpacked.
    bomb.resize((64u << 20) + 1, ' ');
    // Past the node cap: a document whose markup makes more nodes than a song may hold.
    std::string crowded = "<?xml version=\"1.0\"?><tovrin><history>";
    // maxNodes / 4 elements, each with three attributes, take the document past the node cap.
    for (std::size_t i = 0; i < platform::XmlDocument::maxNodes / 4; ++i) {
        crowded += "<chord-value step1=\"C\" step2=\"m\" step3=\"9\"/>";
    }
    crowded += "</history></tovrin>";
    std::string crowdedTag = "<tovrin><history><chord-value";
    for (std::size_t i = 0; i <= platform::XmlDocument::maxAttributesPerElement; ++i) {
        crowdedTag += " a" + std::to_string(i) + "=\"1\"";
    }
    crowdedTag += "/></history></tovrin>";
    // Well-formed, but deeper than any song: the nesting is what is too large, not the XML unreadable.
    std::string deep = "<tovrin>";
    // maxDepth symbols elements inside the root make the nesting maxDepth + 1 deep.
    for (int i = 0; i < platform::XmlDocument::maxDepth; ++i) {
        deep += "<symbols>";
    }
    for (int i = 0; i < platform::XmlDocument::maxDepth; ++i) {
        deep += "</symbols>";
    }
    deep += "</tovrin>";
    struct Case {
        const char* what;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"cut inside the harmonies", gzipped(cut), "cut short"},
        {"cut before the last closing tags", gzipped(cutAtTag), "cut short"},
        {"two gzip members", twoMembers, "cut short"},
        {"a byte after the stream", trailing, "cut short"},
        {"a damaged check value", badCheck, "the file is damaged"},
        {"not packed", plain, "the file is not a song"},
        {"the packed song cut short", packedCut, "cut short"},
        {"unpacking past the cap", gzipped(bomb), "too large: it unpacks to more than 64 MiB"},
        {"more nodes than the cap", gzipped(crowded), "too large: it holds more than 2000000 XML nodes"},
        {"an element with too many attributes", gzipped(crowdedTag),
         "too large: it holds an element with more than 256 attributes"},
        {"elements nested too deep", gzipped(deep), "too large: it holds elements nested more than 256 deep"},
    };
    for (const Case& c : cases) {
        auto loaded = load(c.data);
        EXPECT_FALSE(loaded->ok) << c.what;
        EXPECT_NE(loaded->parser.failureReason().find(c.reason), std::string::npos)
            << c.what << ": " << loaded->parser.failureReason();
    }
    EXPECT_TRUE(loadXml(whole)->ok);
}

// A lead sheet of 10,000 bars as the writer lays it out (each bar with its clef, key, time and rehearsal
// mark, two chords and six notes, four bars to a line, ten lines to a page) stays inside the reader's caps
// and opens whole: it holds about 970,000 nodes, past the 500,000 a reader once stopped at.
TEST_F(DocumentParserTest, ASongOfTenThousandBarsOpens) {
    // Bars in 4/4: a quarter, two beamed eighths, a quarter and two more beamed eighths, 960 ticks
    // in all.
    const std::string pitchOf = "<notes><pitch level=\"3\" head=\"normal\"/></notes>";
    std::string set =
        "<measure-set><part1 width=\"0.25\"><barline-left>transparent</barline-left>"
        "<barline-right>single</barline-right><clef type=\"clef-g\"/><key type=\"key-flat1\"/>"
        "<time type=\"time-4_4\"/><symbols><text-symbol type=\"reharsal\" x=\"-0.508475\" y=\"-2.54237\">"
        "<formatted-texts><formatted-text font-family=\"Helvetica-Bold\" font-size=\"26\" "
        "font-style=\"Normal\" "
        "font-weight=\"Bold\" color=\"#FF000000\" underline=\"0\" line-through=\"0\"><arbitrary-text>A"
        "</arbitrary-text></formatted-text></formatted-texts></text-symbol></symbols><chords>";
    for (const char* timing : {"0", "480"}) {
        set += std::string("<chord type=\"chord\" scale=\"1\" x=\"8.47458\" y=\"0.677966\" width=\"8.13559\" "
                           "height=\"2.71186\" timing=\"") +
               timing + "\"><chord-value step1=\"C\" step2=\"maj7\" step3=\"none\" base=\"none\"/></chord>";
    }
    set += "</chords><harmonies>";
    for (const char* unit :
         {"none\" timing=\"0\" duration=\"240", "begin\" timing=\"240\" duration=\"120",
          "end\" timing=\"360\" duration=\"120", "none\" timing=\"480\" duration=\"240",
          "begin\" timing=\"720\" duration=\"120", "end\" timing=\"840\" duration=\"120"}) {
        set += std::string("<harmony beam=\"") + unit +
               "\" stem-height=\"2.54237\" stem-direction=\"down\">" + pitchOf + "</harmony>";
    }
    set += "</harmonies></part1></measure-set>\n";
    std::string big =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tovrin data-struct-version=\"1.5\"><pages>";
    // 251 pages of 10 slots hold 2510. The title and 2500 lines of four bars need 2501, so all
    // 10000 bars fit.
    for (int page = 0; page < 251; ++page) {
        big += "<page a-page=\"10\"/>\n";
    }
    big += "</pages><lines><song partition=\"1\" parts=\"1\" rows=\"1\"/>";
    for (int line = 0; line < 2500; ++line) {
        big += "<line partition=\"4\" parts=\"1\"/>\n";
    }
    big += "</lines><measure-sets>";
    for (int bar = 0; bar < 10000; ++bar) {
        big += set;
    }
    big += "</measure-sets></tovrin>\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
    // The raw XML must pass the caps before any gzip is involved.
    EXPECT_EQ(platform::XmlDocument::limitFault(bytes), std::nullopt) << big.size();
    const auto loaded = loadXml(big);
    ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
    EXPECT_EQ(loaded->document->allBarsInWalkOrder().size(), 10000u);
    EXPECT_TRUE(loaded->parser.loadNotices().empty());
    // What the caps refuse, a save refuses too, by the same words.
    const std::vector<std::uint8_t> oversized(platform::XmlDocument::maxInputBytes + 1, ' ');
    // One byte past maxInputBytes must give a fault.
    EXPECT_NE(platform::XmlDocument::limitFault(oversized), std::nullopt);
}

// What a load made of a file, whichever way it read it.
struct Reading {
    // Everything compared between the two ways of reading, the dump included even for a refused
    // file.
    bool ok = false;
    std::string reason;
    std::vector<std::string> notices;
    std::optional<QString> version;
    std::optional<QString> fontID;
    std::string dump;
};

// The dump is taken even when the load fails, to check that a refusal leaves nothing of the song.
Reading readSong(const Bytes& data, bool whileParsing) {
    Loaded loaded;
    loaded.parser.setLoadsWhileParsing(whileParsing);
    loaded.ok = loaded.parser.loadTOVZDocumentFromDataToDocument(data, loaded.document);
    return {loaded.ok,
            loaded.parser.failureReason(),
            loaded.parser.loadNotices(),
            loaded.parser.dataVersion(),
            loaded.parser.fontID(),
            dumpDocument(loaded.document)};
}

// The text from `from` to the end of `to`, taken out of xml and put back after `after`.
std::string moved(std::string xml, const std::string& from, const std::string& to, const std::string& after) {
    // The block starts at the first `from` and ends with the first `to` after it. It is reinserted
    // after the first `after` in the text left.
    const std::size_t start = xml.find(from);
    const std::size_t end = xml.find(to, start) + to.size();
    const std::string block = xml.substr(start, end - start);
    xml.erase(start, end - start);
    xml.insert(xml.find(after) + after.size(), block);
    return xml;
}

// `text` put in before the last occurrence of `before`.
std::string insertedBeforeLast(std::string xml, const std::string& before, const std::string& text) {
    // rfind puts the text before the last occurrence, inside the measure-sets or just before the
    // root closes.
    xml.insert(xml.rfind(before), text);
    return xml;
}

// A file is read the same way whether its bars are built while it is parsed or after: the same song, the same
// reasons for a refusal and the same notices. A file the parser refuses after many bars were built leaves no
// song, and is refused as unreadable even when its bars had shown a fault of their own before.
TEST_F(DocumentParserTest, ReadingWhileParsingMakesTheSameSongAndSaysTheSame) {
    using namespace std::string_literals;
    // Each case is read whole once and streamed three times, and the streamed readings must match
    // the whole one in every respect.
    RichSong rich;
    const std::string richXml = xmlOf(*TOVDocumentParser().tovzDataFromDocument(rich.d));
    // A long song, four bars to a line, ten lines to a page (the title takes a slot of the first); its third
    // bar holds a mark too long to keep.
    const auto mark = [](const std::string& text) {
        return "<symbols><text-symbol type=\"reharsal\" x=\"-0.5\" "
               "y=\"-2.5\"><formatted-texts><formatted-text "
               "font-family=\"Helvetica-Bold\" font-size=\"26\" font-style=\"Normal\" font-weight=\"Bold\" "
               "color=\"#FF000000\" underline=\"0\" line-through=\"0\"><arbitrary-text>" +
               text + "</arbitrary-text></formatted-text></formatted-texts></text-symbol></symbols>";
    };
    const std::string content =
        "<barline-right>double</barline-right><clef type=\"clef-f\"/>" + mark("A") +
        "<chords><chord type=\"chord\" scale=\"1\" x=\"8.5\" y=\"0.7\" timing=\"0\">"
        "<chord-value step1=\"D\" step2=\"m\" step3=\"9\" base=\"none\"/></chord></chords>"
        "<harmonies><harmony timing=\"0\" duration=\"480\"><notes>" +
        pitch(2) + "</notes></harmony></harmonies>";
    // Four bars to a line and ten slots to a page. The third bar's rehearsal mark is replaced by
    // 70000 characters, which the reader cuts with one notice.
    const auto longSong = [&](int lines, int bars, int pages) {
        std::string body = "<history><chord-value step1=\"C\" step2=\"maj7\" step3=\"none\" base=\"none\"/>"
                           "</history><pages>";
        for (int page = 0; page < pages; ++page) {
            body += "<page a-page=\"10\"/>";
        }
        body += "</pages><lines><song rows=\"1\"/>";
        for (int line = 0; line < lines; ++line) {
            body += "<line partition=\"4\" parts=\"1\"/>";
        }
        std::string sets = measureSets(bars, content);
        const std::string third = "<measure-set><part1 width=\"0.25\">" + content;
        std::size_t at = 0;
        // Each search starts one past the last match, so the third pass finds the start of the
        // third bar.
        for (int i = 0; i < 3; ++i) {
            at = sets.find(third, at + 1);
        }
        sets.replace(sets.find(mark("A"), at), mark("A").size(), mark(std::string(70000, 'x')));
        return file(body + "</lines>" + sets +
                    "<symbols><tool type=\"arrow\" x=\"1\" y=\"2\" width=\"3\" "
                    "height=\"4\" angle=\"45\"/></symbols>");
    };
    // 30 lines take 31 slots with the title, within four pages of 10, and hold 120 bars. 124 bars,
    // one line's worth more, are too many.
    const std::string song = longSong(30, 120, 4);
    const std::string overfull = longSong(30, 124, 4);
    std::string deep;
    // One more part1 than maxDepth, nested past the depth cap.
    for (int i = 0; i <= platform::XmlDocument::maxDepth; ++i) {
        deep += "<part1>";
    }
    std::string wide = "<symbols";
    for (std::size_t i = 0; i <= platform::XmlDocument::maxAttributesPerElement; ++i) {
        wide += " a" + std::to_string(i) + "=\"1\"";
    }
    wide += "/>";
    const std::string setsEnd = "</measure-sets>";
    struct Case {
        const char* what;
        std::string xml;
        const char* reason; // none when the song loads
        bool byParse;       // refused by the parse: then no song is left
    };
    // A measure-set whose start tag has an unquoted value: the parser reads no further.
    const std::string cutTag = "<measure-set number=1><part1/></measure-set>";
    // The cutTag has an unquoted value, so the parser stops there. byParse rows must leave an
    // empty document even after many bars were built.
    const Case cases[] = {
        {"a rich song as written", richXml, nullptr, false},
        {"its history after the measure-sets", moved(richXml, "<history>", "</history>", "</measure-sets>"),
         nullptr, false},
        {"its lines after the measure-sets", moved(richXml, "<lines>", "</lines>", "</measure-sets>"),
         nullptr, false},
        {"its pages after the measure-sets, its symbols first",
         moved(moved(richXml, "<pages>", "</pages>", "</measure-sets>"), "<symbols>", "</symbols>",
               "preserve\">"),
         nullptr, false},
        {"a long song with a text cut", song, nullptr, false},
        {"a malformed tag after many bars", insertedBeforeLast(song, setsEnd, cutTag), "the file is damaged",
         true},
        {"a NUL byte after many bars", insertedBeforeLast(song, setsEnd, "\0"s), "the file is damaged", true},
        {"junk after the root", song + "junk", "the file is damaged", true},
        {"a second root after the song", song + "<tovrin/>", "the file is damaged", true},
        {"nested too deep after many bars", insertedBeforeLast(song, setsEnd, deep), "nested more than",
         true},
        {"elements left open at the end", song.substr(0, song.rfind("</measure-sets>")), "cut short", true},
        {"an element past the attribute cap after many bars", insertedBeforeLast(song, "</tovrin>", wide),
         "more than 256 attributes", true},
        {"more bars than its lines hold", overfull, "measure-sets do not fit", false},
        {"more bars than its lines hold, then broken", insertedBeforeLast(overfull, setsEnd, cutTag),
         "the file is damaged", true},
        {"more lines than its pages hold", longSong(30, 4, 2), "lines do not fit", false},
        {"more lines than its pages hold, then broken",
         insertedBeforeLast(longSong(30, 4, 2), setsEnd, cutTag), "the file is damaged", true},
    };
    // The dump of a document nothing was loaded into.
    const std::string nothing = dumpDocument(Loaded().document);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = gzipped(c.xml);
        const Reading whole = readSong(data, false);
        // Several times, as the parse and the building race each other differently each time.
        for (int run = 0; run < 3; ++run) {
            const Reading streamed = readSong(data, true);
            EXPECT_EQ(streamed.ok, whole.ok);
            EXPECT_EQ(streamed.reason, whole.reason);
            EXPECT_EQ(streamed.notices, whole.notices);
            EXPECT_EQ(streamed.version, whole.version);
            EXPECT_EQ(streamed.fontID, whole.fontID);
            EXPECT_EQ(firstDifference(streamed.dump, whole.dump), "");
            if (c.byParse) {
                EXPECT_EQ(firstDifference(streamed.dump, nothing), "");
            }
        }
        // A song loads only in the rows with no reason.
        EXPECT_EQ(whole.ok, c.reason == nullptr) << whole.reason;
        // The long song loads with exactly one notice, for its cut mark.
        if (c.xml == song) {
            EXPECT_EQ(whole.notices.size(), 1u);
        }
        if (c.reason != nullptr) {
            EXPECT_NE(whole.reason.find(c.reason), std::string::npos) << whole.reason;
        }
    }
}

// The save is refused when the song could not be read back, with the reason named and the file on
// disk unchanged.
TEST_F(DocumentParserTest, ASongTheReaderWouldRefuseIsNotSavedAndTheOldFileStays) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "song.tovz";
    const auto contentOf = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* what;
        std::function<void(Document*)> spoil;
        const char* reason;
    };
    // 13 and 7 slots are page sizes the reader does not accept, and a partition of 9 is no line
    // the reader takes as written.
    const Case cases[] = {
        {"a page of 13 slots", [](Document* d) { d->pageArray()[0]->setAPage(13); }, "line slots"},
        {"a page of 7 slots", [](Document* d) { d->pageArray()[0]->setAPage(7); }, "line slots"},
        {"a line of 9 bars", [](Document* d) { d->pageArray()[0]->lineArray()[1]->setPartition(9); },
         "divided into 9 bars"},
    };
    for (const Case& c : cases) {
        RichSong song;
        ASSERT_TRUE(TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(path, song.d));
        const std::string before = contentOf(path);
        // The song is changed only after the first save, so the file on disk holds the sound
        // version.
        c.spoil(song.d);
        song.context->processPendingChanges();
        TOVDocumentParser parser;
        EXPECT_FALSE(parser.saveTOVZDocumentToUrlFromDocument(path, song.d)) << c.what;
        EXPECT_NE(parser.failureReason().find(c.reason), std::string::npos)
            << c.what << ": " << parser.failureReason();
        EXPECT_EQ(contentOf(path), before) << c.what;
    }
}

// A key change to C major has a word of its own, which files without such a change never hold: it reads back
// as written, and a bar read as C major under it.
TEST_F(DocumentParserTest, AKeyChangeToCMajorIsWrittenAndReadBack) {
    // Bar 0 sets three sharps and bar 1 changes to C major with key-natural.
    auto loaded =
        loadXml(file("<pages><page a-page=\"10\"/></pages><lines><line partition=\"4\"/></lines>"
                     "<measure-sets><measure-set><part1 width=\"0.25\"><key type=\"key-sharp3\"/>"
                     "</part1></measure-set><measure-set><part1 width=\"0.25\"><key type=\"key-natural\"/>"
                     "</part1></measure-set></measure-sets>"));
    ASSERT_TRUE(loaded->ok) << loaded->parser.failureReason();
    const std::vector<Bar*> bars = loaded->document->pageArray()[0]->lineArray()[1]->barArray();
    ASSERT_EQ(bars.size(), 2u);
    // The change is kept as its own type, not read as "no key".
    EXPECT_EQ(bars[0]->keyType(), TOVSymbolKeySharp3);
    EXPECT_EQ(bars[1]->keyType(), TOVSymbolKeyNatural);
    const std::optional<Bytes> saved = TOVDocumentParser().tovzDataFromDocument(loaded->document);
    ASSERT_TRUE(saved);
    EXPECT_NE(xmlOf(*saved).find("<key type=\"key-natural\"/>"), std::string::npos);
    auto again = load(*saved);
    ASSERT_TRUE(again->ok);
    EXPECT_EQ(again->document->pageArray()[0]->lineArray()[1]->barArray()[1]->keyType(), TOVSymbolKeyNatural);
}

} // namespace
