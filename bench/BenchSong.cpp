/*
 * Builds the two generated test songs in a managed object context and saves them as .tovz files,
 * so that benchmarks have the same music every run. makeBenchSong and makeChordSong lay out pages
 * and lines the same way: a bar-less header line, then lines of four bars, with fillBar or
 * fillChordBar writing each bar's content. The write functions make a context with undo
 * registration turned off and save the document to a folder. benchSongFile either uses an existing
 * file from the TOVRIN_SONGS folder or writes one, only once per bar count, into a temporary
 * folder that lasts as long as the process.
 */
#include "BenchSong.h"

#include "document/TOVDocumentParser.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/SymbolText.h"
#include "model/TOVChordElems.h"
#include "model/TOVManagedObjectModel.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/AttributedString.h"

#include <QTemporaryDir>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchsong {

namespace {

constexpr std::uint64_t kBarsPerLine = 4;
constexpr std::uint64_t kLinesPerPage = 10;
constexpr double kBarWidth = 130.0;

// Roots as chord codes (C, F, G, D, A, E, B, Bb, Eb) and qualities (maj7, m7, 7, m, major).
constexpr std::array<int, 9> kRoots{0, 7, 10, 3, 13, 6, 16, 15, 5};
constexpr std::array<int, 5> kQualities{6, 7, 3, 1, 12};
constexpr std::array<int, 5> kQualityLetters{4, 2, 1, 1, 0};

platform::AttributedString boldText(const QString& text, double size) {
    platform::TextAttributes attributes;
    attributes.font = platform::TextFont{QStringLiteral("Helvetica-Bold"), size};
    return platform::AttributedString(text, attributes);
}

// The steps C D E F G A B on the treble staff: level 0 is the middle line (B4); the tunes sit an octave up.
std::int64_t levelOfStep(int step) {
    // Equals step + 1, for example C (step 0) gives level 1 and B (step 6) gives level 7.
    return 7 + step - 6;
}

// Fills bar number b with two chords and six notes, placing the chords by hand.
void fillBar(Bar* bar, std::uint64_t b) {
    platform::ManagedObjectContext* context = bar->managedObjectContext();
    if (b == 0) {
        bar->setClefType(TOVSymbolClefG);
        bar->setKeyType(TOVSymbolKeyFlat1);
        bar->setTimeType(TOVSymbolTime4_4);
    }
    // The letter is chosen by (b / 8) % 26, so bar 16 gets C and bar 208 starts again at A.
    if (b % 8 == 0) {
        SymbolText* mark =
            bar->createNewSymbolTextWithTypeFrame(TOVSymbolMarkIntro, platform::Rect(-3.0, -15.0, 0, 0));
        mark->setText(boldText(QString(QChar('A' + static_cast<int>((b / 8) % 26))), 18));
    }
    // This map is local, so it starts empty for each bar.
    std::map<std::int64_t, int> inForce; // level -> alteration after an accidental in this bar
    for (std::uint64_t half = 0; half < 2; ++half) {
        const std::uint64_t i = b * 2 + half;
        // Here i counts half bars across the song; for b = 3, half = 1 we get i = 7, root code 15,
        // quality index 2, and a width of 20 + 7 * 1 = 27.
        const int quality = static_cast<int>(i % kQualities.size());
        TOVChordElems elems;
        elems.elemStep1 = kRoots[i % kRoots.size()];
        elems.elemStep2 = kQualities[quality];
        const std::uint64_t timing = half * 480;
        Chord* chord = bar->createNewChordWithElemsTiming(elems, timing);
        // Bar 0 holds the clef, key and time, so its chords get fixed places; in other bars x
        // follows the timing, so half 1 gives 6 + 480 * 0.115 = 61.2.
        const double x = b == 0 ? (half == 0 ? 50.0 : 92.0) : 6.0 + double(timing) * 0.115;
        // Written as its natural size at scale 1, as a chord view would have measured it.
        const platform::Size size{20.0 + 7.0 * kQualityLetters[quality], 16.0};
        chord->setInitialSize(size);
        chord->setScale(1.0);
        chord->setFrame(platform::Rect({x, 4.0}, size));
        // A quarter and two beamed eighths, all above the middle line, so stems down.
        std::vector<Note*> eighths;
        const std::array<std::uint64_t, 3> lengths{240, 120, 120};
        const std::array<int, 3> offsets{2, 1, 1};
        std::uint64_t from = timing;
        for (std::size_t n = 0; n < lengths.size(); ++n) {
            // In bar 0, half 0, the three notes fall on steps 2, 1 and 1.
            const int step = static_cast<int>((b + half + offsets[n]) % 7);
            const std::int64_t level = levelOfStep(step);
            Note* note = bar->createNewSingleMeloFromLengthLevel(from, lengths[n], level);
            note->setFlip(true);
            // The pending changes are processed before the note's first unit and tone are read
            // below.
            context->processPendingChanges();
            const int inKey = step == 6 ? -1 : 0; // B flat in F major
            const auto found = inForce.find(level);
            // If an earlier accidental at this level exists in the bar, its alteration wins over
            // the key. So only the first B at a level gets a natural, and every later one at that
            // level reads 0 from the map.
            if ((found == inForce.end() ? inKey : found->second) != 0) {
                NoteTone* tone = note->firstUnit()->toneArray().front();
                tone->createNewAccidentalWithTypeFrame(TOVSymbolNatural, platform::Rect(-4.2, -6.8, 0, 0));
                inForce[level] = 0;
            }
            // Only the second and third notes, the two eighths, go into the beam.
            if (n > 0) {
                eighths.push_back(note);
            }
            from += lengths[n];
        }
        bar->makeBeamOn(eighths);
    }
}

// The chord vocabulary: root, quality, tension and bass codes (17: no bass; 70: no tension), and whether a
// bare slash stands without a bass.
struct ChordWord {
    int root;
    int quality;
    int tension;
    int bass;
    bool slash;
};

std::vector<ChordWord> chordVocabulary() {
    // C, C#, Eb, E, F, F#, G, Ab, A, Bb as root codes; qualities major, minor, 7, maj7, m7, half-diminished;
    // tensions none, and codes 0 to 12 (9, 11, 13 and the altered ones).
    constexpr std::array<int, 10> roots{0, 1, 5, 6, 7, 8, 10, 12, 13, 15};
    constexpr std::array<int, 6> qualities{12, 1, 3, 6, 7, 2};
    constexpr std::array<int, 8> tensions{70, 3, 4, 70, 0, 8, 70, 12};
    std::vector<ChordWord> words;
    // Roots cycle every word, qualities change every 2 words and tensions every 3, so neighbouring
    // words differ in more than one element.
    for (int i = 0; i < 40; ++i) {
        ChordWord word{};
        word.root = roots[static_cast<std::size_t>(i) % roots.size()];
        word.quality = qualities[static_cast<std::size_t>(i / 2) % qualities.size()];
        word.tension = tensions[static_cast<std::size_t>(i / 3) % tensions.size()];
        // Every fourth word gets a bass taken four roots further on, for example i = 3 gives
        // roots[7] = 12.
        word.bass = i % 4 == 3 ? roots[static_cast<std::size_t>(i + 4) % roots.size()] : 17;
        word.slash = i % 8 == 7 && word.bass == 17;
        words.push_back(word);
    }
    return words;
}

// Unlike fillBar, this sets neither frame nor size on the chords, and sets no key.
void fillChordBar(Bar* bar, std::uint64_t b, const std::vector<ChordWord>& words) {
    platform::ManagedObjectContext* context = bar->managedObjectContext();
    if (b == 0) {
        bar->setClefType(TOVSymbolClefG);
        bar->setTimeType(TOVSymbolTime4_4);
    }
    // Bar 7 gets 4 chords, bar 5 gets 2, and bar 3 gets 1; the b % 8 test is checked first, so
    // bars 7, 15 and so on get 4.
    const std::uint64_t count = b % 8 == 7 ? 4 : (b % 4 == 1 ? 2 : 1);
    for (std::uint64_t c = 0; c < count; ++c) {
        // With strides of 3 per bar and 7 per chord, bar 7's third chord is word (21 + 14) % 40 =
        // 35.
        const ChordWord& word = words[(b * 3 + c * 7) % words.size()];
        TOVChordElems elems;
        elems.elemStep1 = word.root;
        elems.elemStep2 = word.quality;
        elems.elemStep3 = word.tension;
        elems.elemStepBase = word.bass;
        elems.slash = word.slash;
        // The 960-tick bar is split evenly: with four chords they fall at 0, 240, 480 and 720.
        bar->createNewChordWithElemsTiming(elems, c * (960 / count));
    }
    for (std::uint64_t q = 0; q < 4; ++q) {
        const int step = static_cast<int>((b * 2 + q * 3) % 7);
        Note* note = bar->createNewSingleMeloFromLengthLevel(q * 240, 240, levelOfStep(step));
        context->processPendingChanges();
        // This counts notes across the whole song, so every fifth quarter is sharpened, for
        // example bar 1, quarter 1, is note 5.
        if ((b * 4 + q) % 5 == 0) {
            note->firstUnit()->toneArray().front()->createNewAccidentalWithTypeFrame(
                TOVSymbolSharp, platform::Rect(-4.8, -6.2, 0, 0));
        }
    }
}

} // namespace

Document* makeChordSong(platform::ManagedObjectContext& context, std::uint64_t bars) {
    auto* document = context.insertNewObject<Document>("Document");
    document->createNewSong()->setName(boldText(QStringLiteral("Chord Song"), 24));
    const std::vector<ChordWord> words = chordVocabulary();
    Page* page = document->createNewPageWithNumberAPage(0, kLinesPerPage);
    // The header line holds no bars and takes one of the first page's ten slots.
    page->createNewLineWithPartitionFirstBarlineType(0, 0);
    std::uint64_t usedSlots = 1; // the header line
    std::uint64_t pageNumber = 0;
    std::uint64_t num = 0;
    // When bars is 0, the document keeps only the first page and its header line.
    while (num < bars) {
        // A page is full at ten lines, so the first page holds nine bar lines and each later page
        // ten.
        if (usedSlots == kLinesPerPage) {
            page = document->createNewPageWithNumberAPage(++pageNumber, kLinesPerPage);
            usedSlots = 0;
        }
        Line* line = page->createNewLineWithPartitionFirstBarlineType(
            kBarsPerLine, num == 0 ? TOVBarlineTransparent : TOVBarlineSingle);
        ++usedSlots;
        // The last line may be short, for example 10 bars fill lines of 4, 4 and 2.
        for (std::uint64_t i = 0; i < kBarsPerLine && num < bars; ++i) {
            Bar* bar = line->createNewBarWithNumberWidthBarlineType(num, kBarWidth, TOVBarlineSingle);
            context.processPendingChanges();
            fillChordBar(bar, num++, words);
        }
    }
    context.processPendingChanges();
    return document;
}

bool writeChordSong(std::uint64_t bars, const std::filesystem::path& folder) {
    platform::ManagedObjectContext context(TOVManagedObjectModel::sharedModel());
    // The generated edits are not registered for undo.
    context.undoManager().disableUndoRegistration();
    const Document* document = makeChordSong(context, bars);
    std::error_code error;
    // Passing the error code keeps create_directories from throwing; what matters in the end is
    // only the save's return value.
    std::filesystem::create_directories(folder, error);
    return TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(
        folder / ("chords" + std::to_string(bars) + ".tovz"), document);
}

Document* makeBenchSong(platform::ManagedObjectContext& context, std::uint64_t bars) {
    auto* document = context.insertNewObject<Document>("Document");
    document->createNewSong()->setName(boldText(QStringLiteral("Bench Song"), 24));
    // This rounds up, so 10 bars give 3 lines and 0 bars give none.
    const std::uint64_t lineCount = (bars + kBarsPerLine - 1) / kBarsPerLine;
    Page* page = document->createNewPageWithNumberAPage(0, kLinesPerPage);
    page->createNewLineWithPartitionFirstBarlineType(0, 0);
    std::uint64_t usedSlots = 1; // the header line
    std::uint64_t pageNumber = 0;
    std::uint64_t num = 0;
    for (std::uint64_t l = 0; l < lineCount; ++l) {
        if (usedSlots == kLinesPerPage) {
            page = document->createNewPageWithNumberAPage(++pageNumber, kLinesPerPage);
            usedSlots = 0;
        }
        Line* line = page->createNewLineWithPartitionFirstBarlineType(
            kBarsPerLine, l == 0 ? TOVBarlineTransparent : TOVBarlineSingle);
        ++usedSlots;
        for (std::uint64_t i = 0; i < kBarsPerLine && num < bars; ++i) {
            Bar* bar = line->createNewBarWithNumberWidthBarlineType(num, kBarWidth, TOVBarlineSingle);
            context.processPendingChanges();
            fillBar(bar, num++);
        }
    }
    context.processPendingChanges();
    return document;
}

bool writeBenchSong(std::uint64_t bars, const std::filesystem::path& folder) {
    platform::ManagedObjectContext context(TOVManagedObjectModel::sharedModel());
    context.undoManager().disableUndoRegistration();
    const Document* document = makeBenchSong(context, bars);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return TOVDocumentParser().saveTOVZDocumentToUrlFromDocument(
        folder / ("lead" + std::to_string(bars) + ".tovz"), document);
}

std::filesystem::path benchSongFile(std::uint64_t bars) {
    const std::string name = "lead" + std::to_string(bars) + ".tovz";
    // A file from that folder is used only if it already exists as a regular file; otherwise the
    // temporary folder is used.
    if (const char* songs = std::getenv("TOVRIN_SONGS")) {
        const std::filesystem::path made = std::filesystem::path(songs) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(made, error)) {
            return made;
        }
    }
    // The folder is made once per process and shared by every bar count. QTemporaryDir removes it,
    // with its songs, when the static is destroyed at exit.
    static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    const std::filesystem::path file = std::filesystem::path(folder->path().toStdString()) / name;
    std::error_code error;
    // A song already written by an earlier call is reused. If it must be written and the save
    // fails, an empty path is returned.
    if (!std::filesystem::is_regular_file(file, error) && !writeBenchSong(bars, file.parent_path())) {
        return {};
    }
    return file;
}

} // namespace benchsong
