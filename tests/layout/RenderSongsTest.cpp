// The render test songs: with the rhythm songs they put on paper every kind of symbol, chord, barline, clef,
// key and time signature, double rows and songs of more than one page, so that a change of drawing shows
// on one of their pages (tests/layout/RenderReferencesTest.cpp and scripts/render-diff). They are entered
// here through the model's own operations and kept under tests/fixtures/render.
// TOVRIN_WRITE_RENDER_SONGS=<folder> writes them anew into the folder.
#include "SongWriter.h"

#include "document/TOVDocumentDump.h"

#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "model/Chord.h"
#include "model/Line.h"
#include "model/Symbol.h"
#include "model/SymbolRepeat.h"
#include "model/SymbolTempo.h"
#include "model/SymbolText.h"
#include "model/SymbolTools.h"
#include "model/TOVChordElems.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>

using layouttest::Loaded;
using layouttest::SongWriter;
using platform::Rect;
using tovtest::LineSpec;
using tovtest::PageSpec;

namespace {

constexpr int kKeyCount = 14;
constexpr int kTimeCount = 14;
constexpr int kBarlineCount = 8; // every kind a file stores

const std::filesystem::path kFixtures = std::filesystem::path(TOVRIN_TEST_FIXTURES) / "render";

// A song of single lines of four bars: a header slot and nine lines on the first page, ten on the others.
std::vector<PageSpec> singlePages(int pages) {
    std::vector<PageSpec> made;
    for (int page = 0; page < pages; ++page) {
        // Only the first page has the song header's slot; a song file keeps no other line without bars.
        PageSpec layout{10, {}};
        if (page == 0) {
            layout.lines.push_back(LineSpec{0, 0, false});
        }
        while (layout.lines.size() < 10) {
            layout.lines.push_back(LineSpec{4, 4, false});
        }
        made.push_back(layout);
    }
    return made;
}

// Lines of two bars, roomy enough for two chord symbols a bar behind a key signature of seven: nine on the
// first page, five on the second, then two lines of four bars.
std::vector<PageSpec> chordPages() {
    PageSpec first{10, {LineSpec{0, 0, false}}};
    PageSpec second{10, {}};
    first.lines.insert(first.lines.end(), 9, LineSpec{2, 2, false});
    second.lines.insert(second.lines.end(), 5, LineSpec{2, 2, false});
    second.lines.insert(second.lines.end(), 2, LineSpec{4, 4, false});
    return {first, second};
}

// The view's natural size, which a drop from the palette gives a new symbol.
platform::Size naturalSize(int type) {
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    const auto view = factory ? factory->symbolObjectViewWithSymbolTypeFontID(type, "Default") : nullptr;
    return view ? view->defaultViewSize() : platform::Size{};
}

// A symbol of the type at the point of the bar (its coordinates), sized as a drop makes it.
Symbol* putSymbol(SongWriter& s, std::uint64_t num, int type, platform::Point at, bool lower = false) {
    Bar* bar = s.bar(num, lower);
    EXPECT_TRUE(bar->canInsertSymbol(type)) << std::hex << type;
    const platform::Size size = naturalSize(type);
    const Rect frame(at, size);
    const int category = type & TOVSymbolCategoryMask;
    Symbol* made = category == TOVSymbolCategoryRepeat  ? bar->createNewSymbolRepeatWithTypeFrame(type, frame)
                   : category == TOVSymbolCategoryTempo ? bar->createNewSymbolTempoWithTypeFrame(type, frame)
                                                        : bar->createNewSymbolWithTypeFrame(type, frame);
    EXPECT_NE(made, nullptr) << std::hex << type;
    if (made != nullptr) {
        made->setInitialSize(size);
    }
    s.context().processPendingChanges();
    return made;
}

// Every kind of symbol a bar holds, one or two a bar, above the staff; the long rest and the repeat signs of
// previous bars in bars of their own.
void writeSymbols(SongWriter& s) {
    std::uint64_t num = 0;
    // Rehearsal marks of every family: section names, letters and numbers.
    for (const char* text : {"Intro", "Verse", "Chorus", "A", "B", "1", "2"}) {
        Bar* bar = s.bar(num++);
        const platform::Size size = naturalSize(TOVSymbolMarkIntro);
        SymbolText* mark = bar->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, Rect({4, -2}, size));
        ASSERT_NE(mark, nullptr);
        mark->setText(platform::AttributedString(text));
        s.context().processPendingChanges();
    }
    // The repeat family, each with what it shows: a number, a volta's text, a count of times.
    for (int type = TOVSymbolDaCapo; type <= TOVSymbolTacet; ++type) {
        Symbol* made = putSymbol(s, num++, type, {30, 0});
        auto* repeat = dynamic_cast<SymbolRepeat*>(made);
        ASSERT_NE(repeat, nullptr);
        if (type <= TOVSymbolSegno) {
            repeat->setRepeatIDNumber(type - TOVSymbolDaCapo + 1);
        } else if (type == TOVSymbolVoltaBegin) {
            repeat->setRepeatIDString(QStringLiteral("1."));
        } else if (type == TOVSymbolBisEnd) {
            repeat->setRepeatIDString(QStringLiteral("3x"));
        } else if (type == TOVSymbolRepeatTimes) {
            repeat->setRepeatIDNumber(3);
        }
    }
    s.context().processPendingChanges();
    // Dynamics, the hairpins over most of a bar.
    for (int type = TOVSymbolDynamicsFFF; type <= TOVSymbolDecrescendo; ++type) {
        putSymbol(s, num++, type, {20, 52});
    }
    // Octave lines above and below, tempo words and the metronome speed, the pushes.
    for (int type = TOVSymbolOctave8va; type <= TOVSymbolOctave15maBassa; ++type) {
        putSymbol(s, num++, type, {5, (type & 1) != 0 ? 50.0 : 0.0});
    }
    for (int type = TOVSymbolRit; type <= TOVSymbolShuffle16; ++type) {
        Symbol* made = putSymbol(s, num++, type, {10, 0});
        if (type == TOVSymbolTempoSpeed) {
            dynamic_cast<SymbolTempo*>(made)->setSpeed(132);
        }
    }
    for (int type = TOVSymbolPush8; type <= TOVSymbolPush16; ++type) {
        putSymbol(s, num++, type, {40, 0});
    }
    // A long rest of eight bars, then a bar of notes and the signs that repeat it, one, two and four bars.
    s.bar(num++)->setLongRest(8);
    for (int type = TOVSymbolRepeatPrevBar1; type <= TOVSymbolRepeatPrevBar4; ++type) {
        s.note(num, 0, TOVLengthHalf, {-2});
        s.note(num, TOVLengthHalf, TOVLengthQuarter, {-1});
        s.note(num++, TOVLengthHalf + TOVLengthQuarter, TOVLengthQuarter, {0});
        const std::uint64_t repeated = num++;
        putSymbol(s, repeated, type, {0, 0});
        // The sign stands where the bar view puts it when it is dropped.
        s.onceLaidOut([&s, repeated, type](const layouttest::LaidOut& view) {
            TOVEditorBarView* barView = layouttest::barViewNumbered(*view.editor, repeated);
            ASSERT_NE(barView, nullptr);
            for (Symbol* symbol : s.bar(repeated)->symbols()) {
                if (symbol->type() == type) {
                    symbol->setFrame(Rect(barView->positionRepeatPrevBar(type), symbol->frame().size));
                }
            }
        });
    }
}

// A chord symbol of every root, quality and tension the chord glyphs draw, with and without a bass, two a
// bar; every key and time signature and both clefs over the same bars.
void writeChordsAndSignatures(SongWriter& s) {
    const int qualities[] = {TOVChordPlainTriad, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    const int tensions[] = {TOVChordNoTension,
                            0,
                            1,
                            2,
                            3,
                            4,
                            5,
                            6,
                            7,
                            8,
                            9,
                            10,
                            11,
                            12,
                            13,
                            14,
                            15,
                            16,
                            17,
                            18,
                            20,
                            21,
                            22,
                            24,
                            25,
                            28,
                            29,
                            31,
                            32,
                            35,
                            36,
                            38,
                            39,
                            43,
                            45,
                            50,
                            52,
                            59,
                            66};
    constexpr int kRoots = 17;
    constexpr int kChords = 56;
    for (int i = 0; i < kChords; ++i) {
        const int root = i % kRoots;
        const int quality = qualities[i % std::size(qualities)];
        // Tensions go with a quality on the first round, alone (where they stand lower) on the second.
        const int tension = i < static_cast<int>(std::size(tensions)) ? tensions[i] : tensions[i % 13 + 1];
        const int bass = i % 5 == 4 ? (root + 7) % kRoots : TOVChordNoStep;
        const TOVChordElems elems = TOVChordElems::fromCodes(
            root, i >= static_cast<int>(std::size(tensions)) ? TOVChordPlainTriad : quality, tension, bass);
        ASSERT_NE(s.bar(i / 2)->createNewChordWithElemsTiming(elems, (i % 2) * TOVLengthHalf), nullptr) << i;
    }
    s.context().processPendingChanges();
    for (int i = 0; i < kKeyCount; ++i) {
        s.bar(static_cast<std::uint64_t>(2 * i))->setKeyType(TOVSymbolKeySharp1 + i);
    }
    for (int i = 0; i < kTimeCount; ++i) {
        s.bar(static_cast<std::uint64_t>(2 * i + 1))->setTimeType(TOVSymbolTime1_4 + i);
    }
    s.bar(29)->setTimeType(TOVSymbolTime4_4);
    s.bar(30)->setClefType(TOVSymbolClefF);
    s.note(30, 0, TOVLengthWhole, {2});
    s.bar(32)->setClefType(TOVSymbolClefG);
    s.note(32, 0, TOVLengthWhole, {-2});
}

// A double-row song: every barline kind at a bar's end and at a line's start, a melody in the upper rows
// over a rhythm of slashes and chords in the lower; the song's header texts, and the drawing tools and free
// text over the page.
void writeBarlinesAndDoubleRows(SongWriter& s) {
    Song* song = s.document()->song();
    song->setComposer(platform::AttributedString("Composer Name"));
    song->setWriter(platform::AttributedString("Writer Name"));
    song->setArranger(platform::AttributedString("Arranger Name"));
    for (int i = 0; i < kBarlineCount; ++i) {
        s.bar(static_cast<std::uint64_t>(i))->setBarLineType(TOVBarlineSingle + i);
    }
    s.bar(8)->line()->setFirstBarLineType(TOVBarlineRepeatForward);
    s.bar(11)->setBarLineType(TOVBarlineRepeatBackward);
    s.bar(12)->line()->setFirstBarLineType(TOVBarlineSingle + 3);
    for (std::uint64_t num = 0; num < 16; ++num) {
        const std::int64_t step = static_cast<std::int64_t>(num % 5);
        s.beam(num, 0, {TOVLength8th, TOVLength8th}, {-4 + step, -2 + step});
        s.note(num, TOVLengthQuarter, TOVLengthQuarter, {-1 + step});
        s.note(num, TOVLengthHalf, TOVLengthHalf, {-3 + step});
        s.slash(num, 0, TOVLengthHalf, true);
        s.slash(num, TOVLengthHalf, TOVLengthQuarter, true);
        s.beatSlash(num, TOVLengthHalf + TOVLengthQuarter, true);
        Bar* lower = s.bar(num, true);
        lower->createNewChordWithElemsTiming(
            TOVChordElems::fromCodes(static_cast<int>(num % 17), 7, TOVChordNoTension, TOVChordNoStep), 0);
        lower->createNewChordWithElemsTiming(
            TOVChordElems::fromCodes(static_cast<int>((num + 5) % 17), 3, 3, TOVChordNoStep), TOVLengthHalf);
    }
    s.context().processPendingChanges();
    Document* document = s.document();
    SymbolText* text = document->createNewSymbolTextWithTypeFrame(TOVToolFreeText, Rect(60, 770, 200, 24));
    ASSERT_NE(text, nullptr);
    text->setText(platform::AttributedString("Free text on the page"));
    const struct {
        int type;
        Rect frame;
        double angle;
    } tools[] = {{TOVToolArrow, Rect(300, 770, 80, 12), 0},
                 {TOVToolWave, Rect(400, 775, 90, 10), 0},
                 {TOVToolLine, Rect(300, 800, 120, 4), -10}};
    for (const auto& tool : tools) {
        SymbolTools* made = document->createNewSymbolToolsWithTypeFrame(tool.type, tool.frame);
        ASSERT_NE(made, nullptr);
        made->setAngle(tool.angle);
    }
    s.context().processPendingChanges();
}

// Quarters on the levels given, from the bar's start, stems as an engraver sets them: down from the middle
// line up.
void putQuarters(SongWriter& s, std::uint64_t num, const std::vector<std::int64_t>& levels) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        s.note(num, i * TOVLengthQuarter, TOVLengthQuarter, {levels[i]}, levels[i] >= 0);
    }
}

// A rehearsal mark of the type with its text, where the palette drops it.
void putMark(SongWriter& s, std::uint64_t num, int type, const char* text) {
    const platform::Size size = naturalSize(TOVSymbolMarkIntro);
    SymbolText* made = s.bar(num)->createNewSymbolTextWithTypeFrame(type, Rect({0, -15.0}, size));
    ASSERT_NE(made, nullptr);
    made->setText(platform::AttributedString(text));
    s.context().processPendingChanges();
}

// The band above the staff where room runs short: a high first line under four credit lines, a high line
// under one whose notes go down to F3, stems, beams and a tie reaching into the chord row, a line of road
// signs dropped where the palette puts them over a high melody, chords with long tensions two and four to
// a bar, and rehearsal marks (one with a segno) at the start of lines.
TOVChordElems chord(int root, int quality, int tension = TOVChordNoTension, int bass = TOVChordNoStep) {
    return TOVChordElems::fromCodes(root, quality, tension, bass);
}

void writeBandAboveTheStaff(SongWriter& s) {
    Song* song = s.document()->song();
    song->setProducer(platform::AttributedString("Producer Name"));
    song->setArranger(platform::AttributedString("Arranger Name"));
    song->setComposer(platform::AttributedString("Composer Name"));
    song->setWriter(platform::AttributedString("Writer Name"));
    auto chords = [&](std::uint64_t num, std::vector<TOVChordElems> elems) {
        const std::uint64_t step = TOVLengthWhole / elems.size();
        for (std::size_t i = 0; i < elems.size(); ++i) {
            ASSERT_NE(s.bar(num)->createNewChordWithElemsTiming(elems[i], i * step), nullptr)
                << num << " " << i;
        }
    };
    auto quarters = [&](std::uint64_t num, std::vector<std::int64_t> levels) { putQuarters(s, num, levels); };
    auto mark = [&](std::uint64_t num, int type, const char* text) { putMark(s, num, type, text); };
    auto tempo = [&](std::uint64_t num, std::int64_t speed) {
        auto* made = dynamic_cast<SymbolTempo*>(putSymbol(s, num, TOVSymbolTempoSpeed, {0, -20.0}));
        ASSERT_NE(made, nullptr);
        made->setSpeed(speed);
    };
    auto highUp = [&](std::uint64_t num) { quarters(num, {7, 9, 11, 9}); };
    auto downToF3 = [&](std::uint64_t num) {
        quarters(num, {-4, -7, -10, -8});
        chords(num, {chord(3, 7), chord(10, 3)});
    };
    // Page 1, line 1 (bars 0-3): high under the header's four credits; a rehearsal mark and the tempo
    // where the palette drops both, at the first bar's x 0.
    for (std::uint64_t num = 0; num < 4; ++num) {
        quarters(num, {6, 8, 9, 7});
        chords(num, {chord(13, 6), chord(6, 3)});
    }
    mark(0, TOVSymbolMarkA, "A");
    tempo(0, 160);
    // Lines 2 and 3 (bars 4-11): down to F3, then up to C6.
    for (std::uint64_t num = 4; num < 8; ++num) {
        downToF3(num);
    }
    for (std::uint64_t num = 8; num < 12; ++num) {
        quarters(num, {5, 6, 8, 6});
        chords(num, {chord(13, 6), chord(3, 6, TOVChordNoTension, 1), chord(6, 3)});
    }
    // Line 4 (bars 12-15): a rising beam B5 to D6 under a ninth, a quarter on C6 with its stem up under
    // E flat seven, and a half note tied into the first note of the next line.
    s.beam(12, 0, {TOVLength8th, TOVLength8th}, {7, 9});
    s.note(12, TOVLengthQuarter, TOVLengthQuarter + TOVLengthHalf, {2});
    chords(12, {chord(10, 3, 3)});
    s.note(13, 0, TOVLengthQuarter, {2});
    s.note(13, TOVLengthQuarter, TOVLengthQuarter, {1});
    s.note(13, TOVLengthHalf, TOVLengthQuarter, {8});
    s.note(13, TOVLengthHalf + TOVLengthQuarter, TOVLengthQuarter, {3});
    s.bar(13)->createNewChordWithElemsTiming(chord(5, 3), TOVLengthHalf);
    quarters(14, {0, 1, 2, 3});
    chords(14, {chord(0, 12)});
    s.note(15, 0, TOVLengthHalf, {2});
    Note* tied = s.note(15, TOVLengthHalf, TOVLengthHalf, {9});
    chords(15, {chord(7, 12)});
    s.tie(tied);
    // Line 5 (bars 16-19): the tie ends on its first note, under E minor seven.
    s.note(16, 0, TOVLengthHalf, {9});
    s.note(16, TOVLengthHalf, TOVLengthHalf, {4});
    chords(16, {chord(6, 7)});
    for (std::uint64_t num = 17; num < 20; ++num) {
        quarters(num, {0, 2, 4, 2});
        chords(num, {chord(0, 6)});
    }
    // Line 6 (bars 20-23): two chords a bar with the longest tensions, then four to a bar.
    chords(20, {chord(0, 3, 52, 6), chord(15, 2)});
    chords(21, {chord(10, 3, 35), chord(0, 6, 16)});
    chords(22, {chord(10, 3, 52), chord(0, 3, 66), chord(7, 3, 31), chord(15, 3, 59)});
    chords(23, {chord(3, 2, 36), chord(10, 3, 29), chord(0, 7, 24), chord(13, 3, 45)});
    // Line 7 (bars 24-27): a rehearsal box against the first chord at the line's start.
    mark(24, TOVSymbolMarkIntro, "Intro");
    chords(24, {chord(3, 12), chord(12, 12)});
    chords(25, {chord(12, 12)});
    for (std::uint64_t num = 24; num < 28; ++num) {
        quarters(num, {-2, 0, 2, 0});
    }
    // Lines 8 and 9 (bars 28-35): down to F3, then up to F6, where the slots leave no room for the chords
    // between them.
    for (std::uint64_t num = 28; num < 32; ++num) {
        downToF3(num);
    }
    for (std::uint64_t num = 32; num < 36; ++num) {
        highUp(num);
        chords(num, {chord(13, 6), chord(3, 6, TOVChordNoTension, 1), chord(6, 3)});
    }
    // Page 2, eight lines a page. Line 1 (bars 36-39) in the staff.
    for (std::uint64_t num = 36; num < 40; ++num) {
        quarters(num, {-2, 0, 2, -1});
        chords(num, {chord(0, 6)});
    }
    // Line 2 (bars 40-43): high, with a rehearsal mark and a segno at its start, "To Coda" over
    // D7(#9,b13), a first ending with "rit." and the coda over F minor seven, each where the palette drops
    // it.
    for (std::uint64_t num = 40; num < 44; ++num) {
        quarters(num, {6, 8, 9, 7});
    }
    chords(40, {chord(6, 7), chord(13, 3)});
    chords(41, {chord(3, 3, 66), chord(10, 3)});
    chords(42, {chord(0, 6), chord(13, 7)});
    chords(43, {chord(7, 7), chord(15, 3)});
    mark(40, TOVSymbolMarkA, "A");
    putSymbol(s, 40, TOVSymbolSegno, {-5.0, 0});
    putSymbol(s, 41, TOVSymbolToCoda, {-20.0, 0});
    const double half = (130.0 + 4.0 - 20.0) * 0.5;
    Symbol* volta = putSymbol(s, 42, TOVSymbolVoltaBegin, {-2.0, 0});
    volta->setFrame(Rect(-2.0, 0, half, 22.0));
    dynamic_cast<SymbolRepeat*>(volta)->setRepeatIDString(QStringLiteral("1."));
    putSymbol(s, 42, TOVSymbolVoltaEnd, {0, 0})->setFrame(Rect(half + 20.0 - 2.0, 0, half, 22.0));
    putSymbol(s, 42, TOVSymbolRit, {70.0, 2.0});
    // Line 3 (bars 44-47): a rehearsal mark with a segno at the line's start; the coda over F minor seven.
    mark(44, TOVSymbolMarkB, "B");
    putSymbol(s, 44, TOVSymbolSegno, {-5.0, 0});
    chords(44, {chord(3, 12), chord(10, 7)});
    chords(46, {chord(7, 7), chord(15, 3)});
    putSymbol(s, 46, TOVSymbolCoda, {-5.0, 0});
    for (std::uint64_t num = 44; num < 48; ++num) {
        quarters(num, {-1, 1, 3, 1});
    }
    s.context().processPendingChanges();
}

// Small marks read at print size, under a title wider than the page: metronome marks, quarter triplets
// (one stored with beam values, as files may hold them), a quarter beside an eighth in a triplet, sixteenth
// sextuplets beside a half, stems up and down.
void writeSmallMarks(SongWriter& s) {
    auto tempo = [&](std::uint64_t num, double x, std::int64_t speed) {
        auto* made = dynamic_cast<SymbolTempo*>(putSymbol(s, num, TOVSymbolTempoSpeed, {x, -20.0}));
        ASSERT_NE(made, nullptr);
        made->setSpeed(speed);
    };
    auto triplet = [&](std::uint64_t num, std::uint64_t from, const std::vector<std::uint64_t>& lengths,
                       std::int64_t height, bool down) {
        Note* made = s.bar(num)->createNewTripletFromLengthUnitsLevelKind(from, lengths, height, 0);
        ASSERT_NE(made, nullptr);
        made->setFlip(down);
        s.context().processPendingChanges();
    };
    const std::vector<std::uint64_t> six(6, 40);
    for (std::uint64_t line = 0; line < 2; ++line) {
        const bool down = line == 1;
        const std::int64_t at = down ? 3 : -3;
        const std::uint64_t first = line * 4;
        // Quarter triplet and a half, behind the clef and time.
        s.tuplet(first, 0, {160, 160, 160}, {at, at + 1, at + 2}, down);
        s.note(first, TOVLengthHalf, TOVLengthHalf, {at}, down);
        // A quarter and an eighth, an eighth and a quarter, then a half.
        triplet(first + 1, 0, {160, 80}, at, down);
        triplet(first + 1, TOVLengthQuarter, {80, 160}, at + 2, down);
        s.note(first + 1, TOVLengthHalf, TOVLengthHalf, {at}, down);
        // Two sextuplets and a half.
        s.tuplet(first + 2, 0, six, {at + 3, at + 2, at + 1, at, at + 1, at + 2}, down);
        s.tuplet(first + 2, TOVLengthQuarter, six, {at, at + 1, at + 2, at + 3, at + 2, at + 1}, down);
        s.note(first + 2, TOVLengthHalf, TOVLengthHalf, {at}, down);
        // Eighth triplets, beamed as ever, then quarters stored with beam values.
        s.tuplet(first + 3, 0, {80, 80, 80}, {at, at + 1, at + 2}, down);
        s.tuplet(first + 3, TOVLengthQuarter, {80, 80, 80}, {at + 2, at + 1, at}, down);
        Note* stored = s.tuplet(first + 3, TOVLengthHalf, {160, 160, 160}, {at + 1, at, at - 1}, down);
        const std::vector<NoteUnit*> units = stored->unitArray();
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i]->setBeam(i == 0                  ? NoteUnit::BeamFirst
                              : i + 1 == units.size() ? NoteUnit::BeamLast
                                                      : NoteUnit::BeamMiddle);
        }
        s.context().processPendingChanges();
    }
    tempo(0, 0, 160);
    tempo(2, 0, 88);
    tempo(4, 0, 999);
    tempo(6, 0, 72);
}

// Signs where room runs short, each where the palette drops it or where a user left it: rehearsal boxes with
// a segno, and with a coda and a tempo mark, at line starts under a line whose clef reaches down; "To Coda"
// and "D.S." under a first ending over a chord with tensions, under a line with an "f" below it; a coda at
// the barline between the first and the second ending; a fermata over G5 under a chord; a push over the
// chord of its beat; "Fine" stored over a slash in the staff; an "f" stored on "accel." under the staff.
void writeBandSigns(SongWriter& s) {
    auto chords = [&](std::uint64_t num, std::vector<TOVChordElems> elems) {
        const std::uint64_t step = TOVLengthWhole / elems.size();
        for (std::size_t i = 0; i < elems.size(); ++i) {
            ASSERT_NE(s.bar(num)->createNewChordWithElemsTiming(elems[i], i * step), nullptr);
        }
    };
    auto quarters = [&](std::uint64_t num, std::vector<std::int64_t> levels) { putQuarters(s, num, levels); };
    auto mark = [&](std::uint64_t num, int type, const char* text) { putMark(s, num, type, text); };
    auto volta = [&](std::uint64_t num, const char* text) {
        const double half = (130.0 + 4.0 - 20.0) * 0.5;
        Symbol* start = putSymbol(s, num, TOVSymbolVoltaBegin, {-2.0, 0});
        start->setFrame(Rect(-2.0, 0, half, 22.0));
        dynamic_cast<SymbolRepeat*>(start)->setRepeatIDString(QString::fromUtf8(text));
        putSymbol(s, num, TOVSymbolVoltaEnd, {0, 0})->setFrame(Rect(half + 20.0 - 2.0, 0, half, 22.0));
    };
    // Line 1 (bars 0-3): a melody around the staff's top, the clef reaching under the staff.
    for (std::uint64_t num = 0; num < 4; ++num) {
        quarters(num, {3, 5, 4, 2});
        chords(num, {chord(5, 6), chord(10, 3)});
    }
    // Line 2 (bars 4-7): box "B" and a segno at the start, on F major seven.
    mark(4, TOVSymbolMarkB, "B");
    putSymbol(s, 4, TOVSymbolSegno, {-5.0, 0});
    for (std::uint64_t num = 4; num < 8; ++num) {
        quarters(num, {1, 3, 2, 0});
        chords(num, {chord(5, 6), chord(0, 7)});
    }
    // Line 3 (bars 8-11): box "D", a coda and the tempo at the start, on E flat major seven 6/9; an "f"
    // under the staff of bar 9.
    mark(8, TOVSymbolMarkD, "D");
    putSymbol(s, 8, TOVSymbolCoda, {-5.0, 0});
    auto* tempo = dynamic_cast<SymbolTempo*>(putSymbol(s, 8, TOVSymbolTempoSpeed, {0, -20.0}));
    ASSERT_NE(tempo, nullptr);
    tempo->setSpeed(132);
    putSymbol(s, 9, TOVSymbolDynamicsF, {20, 52});
    for (std::uint64_t num = 8; num < 12; ++num) {
        quarters(num, {2, 4, 3, 1});
        chords(num, {chord(3, 6, 52), chord(10, 7)});
    }
    // Line 4 (bars 12-15): "To Coda" and "D.S." in the first ending's bar, over a ninth with a thirteenth;
    // a coda where the second ending begins.
    for (std::uint64_t num = 12; num < 16; ++num) {
        quarters(num, {2, 4, 5, 3});
    }
    chords(12, {chord(0, 6)});
    chords(13, {chord(7, 7, 31)});
    chords(14, {chord(0, 6)});
    chords(15, {chord(5, 6)});
    volta(13, "1.");
    putSymbol(s, 13, TOVSymbolToCoda, {-20.0, 0});
    putSymbol(s, 13, TOVSymbolDalSegno, {95.0, 0});
    volta(14, "2.");
    putSymbol(s, 14, TOVSymbolCoda, {-5.0, 0});
    // Line 5 (bars 16-19): a fermata over a whole G5 under C minor seven; a push over C seven on the last
    // beat; "Fine" over a slash in the staff; an "f" on "accel." under the staff.
    Note* held = s.note(16, 0, TOVLengthWhole, {5}, true);
    chords(16, {chord(0, 7)});
    s.articulation(held, TOVSymbolFermata);
    quarters(17, {1, 2, 3, 2});
    s.bar(17)->createNewChordWithElemsTiming(chord(0, 3), 3 * TOVLengthQuarter);
    // Where the palette drops it: ending at the bar's end.
    putSymbol(s, 17, TOVSymbolPush8, {130.0 - 20.0, 0});
    for (std::uint64_t step = 0; step < 4; ++step) {
        s.beatSlash(18, step * TOVLengthQuarter);
    }
    chords(18, {chord(5, 6)});
    s.onceLaidOut([&s](const layouttest::LaidOut& view) {
        const TOVEditorBarView* bar = layouttest::barViewNumbered(*view.editor, 18);
        ASSERT_NE(bar, nullptr);
        putSymbol(s, 18, TOVSymbolFine, {30.0, bar->posY5LinesTop() + 6.0});
    });
    quarters(19, {-1, 0, 1, 0});
    chords(19, {chord(10, 6)});
    putSymbol(s, 19, TOVSymbolAccel, {10, 52});
    putSymbol(s, 19, TOVSymbolDynamicsF, {20, 54});
    s.context().processPendingChanges();
}

std::vector<PageSpec> bandPages() {
    std::vector<PageSpec> pages = singlePages(1);
    pages.push_back(PageSpec{8, {LineSpec{4, 4, false}, LineSpec{4, 4, false}, LineSpec{4, 4, false}}});
    return pages;
}

// Where room runs out: bars of about 65 pt carrying four chords with tensions and bass notes, a road map
// (To Coda, Fine, D.S., coda) over two chords a bar, and a dynamic dropped far under its staff over the next
// line's first chord.
void writeRoomRunsOut(SongWriter& s) {
    auto chords = [&](std::uint64_t num, std::vector<TOVChordElems> elems) {
        const std::uint64_t step = TOVLengthWhole / elems.size();
        for (std::size_t i = 0; i < elems.size(); ++i) {
            ASSERT_NE(s.bar(num)->createNewChordWithElemsTiming(elems[i], i * step), nullptr);
        }
    };
    // Line 1 (bars 0-7): four slash chords with tensions a bar, over a melody round the staff's top.
    for (std::uint64_t num = 0; num < 8; ++num) {
        putQuarters(s, num, {3, 5, 4, 2});
        chords(num, {chord(7, 7, 31, 2), chord(10, 3, 52), chord(5, 6, 31, 9), chord(0, 7, 52)});
    }
    // Line 2 (bars 8-15): the road map over two chords a bar; an "f" dropped 20 pt under the staff of bar 12.
    for (std::uint64_t num = 8; num < 16; ++num) {
        putQuarters(s, num, {2, 4, 3, 1});
        chords(num, {chord(3, 6, 52), chord(10, 7, 31)});
    }
    putSymbol(s, 8, TOVSymbolToCoda, {-5.0, 0});
    putSymbol(s, 9, TOVSymbolFine, {20.0, 0});
    putSymbol(s, 10, TOVSymbolDalSegno, {20.0, 0});
    putSymbol(s, 11, TOVSymbolCoda, {-5.0, 0});
    putSymbol(s, 12, TOVSymbolDynamicsF, {20, 72});
    // Line 3 (bars 16-23): a chord with a tension where each bar begins.
    for (std::uint64_t num = 16; num < 24; ++num) {
        putQuarters(s, num, {1, 3, 2, 0});
        chords(num, {chord(7, 7, 31), chord(0, 6)});
    }
}

// Dense runs: sixteenths and thirty-seconds, each with an accidental, in the first bar of a line of four
// (130 pt, after the song's clef, four sharps and time), of three (173 pt), of two (260 pt) and of one
// (520 pt). The thirty-seconds climb towards their beam and fall again, stems up; the last sixteenths fall
// towards theirs, stems down.
void writeDenseRuns(SongWriter& s) {
    s.bar(0)->setKeyType(TOVSymbolKeySharp4);
    const int signs[] = {TOVSymbolNatural, TOVSymbolSharp, TOVSymbolFlat, TOVSymbolDoubleSharp};
    const std::vector<std::uint64_t> sixteenths(4, TOVLength16th);
    const std::vector<std::uint64_t> thirtySeconds(8, TOVLength32nd);
    for (const std::uint64_t num : {0, 4, 7, 9}) {
        const std::vector<Note*> runs = {
            s.beam(num, 0, sixteenths, {-3, -1, 1, -2}),
            s.beam(num, TOVLengthQuarter, thirtySeconds, {-4, -1, 1, 2, 3, 2, 1, -2}),
            s.beam(num, 2 * TOVLengthQuarter, sixteenths, {4, 1, -1, 3}, true)};
        s.rest(num, 3 * TOVLengthQuarter, TOVLengthQuarter);
        std::size_t k = 0;
        for (const Note* run : runs) {
            for (std::size_t unit = 0; unit < run->unitArray().size(); ++unit) {
                s.accidental(run, signs[k++ % std::size(signs)], unit);
            }
        }
    }
}

struct SongRecipe {
    const char* file;
    const char* name;
    std::vector<PageSpec> pages;
    bool doubleRow;
    void (*write)(SongWriter&);
};

const std::vector<SongRecipe>& songs() {
    static const std::vector<SongRecipe> recipes = {
        {"symbols.tovz", "Render: symbols", singlePages(2), false, writeSymbols},
        {"chords-and-signatures.tovz", "Render: chords, keys, times, clefs", chordPages(), false,
         writeChordsAndSignatures},
        {"barlines-and-double-rows.tovz",
         "Render: barlines, double rows, tools",
         {PageSpec{10,
                   {LineSpec{0, 0, false}, LineSpec{4, 4, true}, LineSpec{4, 4, true}, LineSpec{4, 4, true},
                    LineSpec{4, 4, true}}}},
         true,
         writeBarlinesAndDoubleRows},
        {"band-above-the-staff.tovz", "Render: the band above the staff", bandPages(), false,
         writeBandAboveTheStaff},
        {"small-marks.tovz",
         "Render: a song title so long that it would run past both margins of the page, over tempo marks and "
         "tuplets",
         {PageSpec{10, {LineSpec{0, 0, false}, LineSpec{4, 4, false}, LineSpec{4, 4, false}}}},
         false,
         writeSmallMarks},
        {"band-signs-where-room-runs-short.tovz",
         "Render: signs where room runs short",
         {PageSpec{10,
                   {LineSpec{0, 0, false}, LineSpec{4, 4, false}, LineSpec{4, 4, false},
                    LineSpec{4, 4, false}, LineSpec{4, 4, false}, LineSpec{4, 4, false}}}},
         false,
         writeBandSigns},
        {"band-where-room-runs-out.tovz",
         "Render: where room runs out",
         {PageSpec{
             10,
             {LineSpec{0, 0, false}, LineSpec{8, 8, false}, LineSpec{8, 8, false}, LineSpec{8, 8, false}}}},
         false,
         writeRoomRunsOut},
        {"dense-runs.tovz",
         "Render: dense runs with accidentals",
         {PageSpec{10,
                   {LineSpec{0, 0, false}, LineSpec{4, 4, false}, LineSpec{3, 3, false},
                    LineSpec{2, 2, false}, LineSpec{1, 1, false}}}},
         false,
         writeDenseRuns},
    };
    return recipes;
}

TEST(RenderSongsTest, TheStoredSongsAreTheOnesEnteredHere) {
    layouttest::AllGlyphs glyphs;
    TempDir dir;
    const QByteArray writeTo = qgetenv("TOVRIN_WRITE_RENDER_SONGS");
    for (const SongRecipe& recipe : songs()) {
        SCOPED_TRACE(recipe.file);
        SongWriter writer(recipe.name, recipe.pages, recipe.doubleRow);
        recipe.write(writer);
        Document* entered = writer.finish();
        TOVDocumentParser parser;
        ASSERT_TRUE(parser.saveTOVZDocumentToUrlFromDocument(dir / recipe.file, entered))
            << parser.failureReason();
        if (!writeTo.isEmpty()) {
            const std::filesystem::path target = std::filesystem::path(writeTo.toStdString()) / recipe.file;
            ASSERT_TRUE(parser.saveTOVZDocumentToUrlFromDocument(target, entered));
        }
        const Loaded fresh(dir / recipe.file);
        const Loaded stored(kFixtures / recipe.file);
        ASSERT_TRUE(fresh.ok);
        ASSERT_TRUE(stored.ok) << "missing or unreadable: " << (kFixtures / recipe.file).string();
        EXPECT_EQ(TOVDocumentDump::dumpDocument(stored.document),
                  TOVDocumentDump::dumpDocument(fresh.document));
    }
}

} // namespace
