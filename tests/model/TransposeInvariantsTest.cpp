#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/TOVNoteUtils.h"
#include "model/TOVPitchTables.h"
#include "model/TOVPitchTypes.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "support/LayoutBuilder.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tovtest;

namespace {

// Treble levels: -1 A4, 0 B4, 1 C5, 3 E5; bass levels: -2 B2, 0 D3, 2 F3.
struct Tone {
    std::uint64_t bar;
    std::int64_t level;
    int accidental = 0;
    bool lower = false;
    bool withPrevious = false; // stacked on the tone before it, in one chord
};

struct SongCase {
    const char* name;
    std::vector<std::pair<std::uint64_t, int>> keys; // bar, key signature
    std::vector<Tone> tones;                         // a quarter each, in order within each bar
    bool lowerRowFromBar4 = false;                   // line 2 (bars 4..7) doubled
};

// What the song sounds like and says: the tonic of the key in force and whether the bar sets one, for every
// bar, and the MIDI number of every tone.
struct Heard {
    std::vector<int> tonics;
    std::vector<bool> keyChanges;
    std::map<const NoteTone*, std::int64_t> midi;
};

Heard hear(Document* d) {
    Heard heard;
    for (Bar* bar : d->allBarsInWalkOrder()) {
        const int key = TOVNoteUtils::keyTypeFromKeySignatureSymbolType(bar->keyMode());
        heard.tonics.push_back(TOVPitchTables::pitchClassOfToneType(
            TOVPitchTables::kChromaticRows[TOVPitchTables::tableKey(key)][0]));
        heard.keyChanges.push_back(bar->keyType() != 0);
        for (Note* note : bar->noteArray()) {
            for (NoteUnit* unit : note->unitArray()) {
                for (NoteTone* tone : unit->toneArray()) {
                    heard.midi[tone] = tone->midiNumber();
                }
            }
        }
    }
    return heard;
}

// The whole song, as the Transpose menu runs it.
void transposeSong(Document* d, std::int64_t width) {
    d->updateClefKeyTimeStateForAllBars();
    const std::vector<Bar*> bars = d->allBarsInWalkOrder();
    Bar::startAndTranspose(bars, width);
    Bar::doTransposeKeySignatures(bars, width);
    d->updateClefKeyTimeStateForAllBars();
    for (Bar* bar : bars) {
        bar->didFinishTranspose();
    }
}

// Tones move to the nearer octave: a width beyond a tritone sounds an octave the other way.
std::int64_t soundingShift(std::int64_t width) {
    return width > 6 ? width - 12 : width < -6 ? width + 12 : width;
}

int pitchClass(int n) {
    return ((n % 12) + 12) % 12;
}

void expectMovedBy(const Heard& before, const Heard& after, std::int64_t width, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(after.tonics.size(), before.tonics.size());
    for (std::size_t i = 0; i < before.tonics.size(); ++i) {
        EXPECT_EQ(after.tonics[i], pitchClass(before.tonics[i] + static_cast<int>(width)))
            << "the key in force of bar " << i << " in walk order";
        if (before.keyChanges[i]) {
            EXPECT_TRUE(after.keyChanges[i]) << "the key change of bar " << i << " in walk order is lost";
        }
    }
    for (const auto& [tone, midi] : before.midi) {
        const auto found = after.midi.find(tone);
        ASSERT_NE(found, after.midi.end());
        EXPECT_EQ(found->second, midi + soundingShift(width))
            << "a tone at level " << tone->level() << " of bar " << tone->bar()->num();
    }
}

// Every width from -11 to +11 moves every key in force by the width, keeps every key change and moves every
// written tone by the width (to the nearer octave); transposing back restores what was heard.
TEST(TransposeInvariantsTest, EveryWidthMovesKeysAndTonesTogether) {
    const std::vector<SongCase> songs = {
        // E flat, a bridge in G from bar 4, back to E flat in bar 8: -3 (or +9) brings the return to C
        // major, +5 (or -7) the bridge. A4 natural in the bridge, an A flat and a C after the return.
        {"a modulation to C and back",
         {{0, TOVSymbolKeyFlat3}, {4, TOVSymbolKeySharp1}, {8, TOVSymbolKeyFlat3}},
         {{1, -1},
          {1, 3},
          {5, -1},
          {5, 1, TOVAccidentalSharp},
          {9, -1},
          {9, 1},
          {10, 3, TOVAccidentalNatural}}},
        // B flat major: A double sharp, then A sharp on the same step, then A again (still sharp); in the
        // next
        // bar chords whose tones a semitone apart, or one pitch on two letters, land on one letter of some
        // keys: G double sharp with A sharp, A double sharp with B natural, B double flat with A natural.
        {"a double sharp followed by a sharp on the same step",
         {{0, TOVSymbolKeyFlat2}},
         {{2, -1, TOVAccidentalDoubleSharp},
          {2, -1, TOVAccidentalSharp},
          {2, -1},
          {3, -2, TOVAccidentalDoubleSharp},
          {3, -1, TOVAccidentalSharp, false, true},
          {3, -1, TOVAccidentalDoubleSharp},
          {3, 0, TOVAccidentalNatural, false, true},
          {3, 0, TOVAccidentalDoubleFlat},
          {3, -1, TOVAccidentalNatural, false, true}}},
        // D major above; the lower row of line 2, under its own chain of keys (none), holds F3, B2 flat, D3.
        {"a double part with notes in its lower row",
         {{0, TOVSymbolKeySharp2}},
         {{4, -3}, {4, 2, 0, true}, {4, -2, TOVAccidentalFlat, true}, {5, 0, 0, true}, {5, 2, 0, true}},
         true},
    };
    for (const SongCase& song : songs) {
        for (std::int64_t width = -11; width <= 11; ++width) {
            if (width == 0) {
                continue;
            }
            SCOPED_TRACE(std::string(song.name) + ", width " + std::to_string(width));
            TestSong s(false);
            Document* d = s.document;
            if (song.lowerRowFromBar4) {
                ASSERT_NE(findBar(d, 4)->line()->createLowerLineWithCreateEmptyBars(true), nullptr);
                s.context->processPendingChanges();
            }
            for (const auto& [num, key] : song.keys) {
                findBar(d, num)->setKeyType(key);
            }
            std::map<std::pair<std::uint64_t, bool>, std::uint64_t> nextFrom;
            NoteUnit* previous = nullptr;
            for (const Tone& t : song.tones) {
                Bar* bar = findBar(d, t.bar, t.lower);
                ASSERT_NE(bar, nullptr);
                NoteTone* tone = nullptr;
                std::uint64_t& from = nextFrom[{t.bar, t.lower}];
                if (t.withPrevious) {
                    ASSERT_NE(previous, nullptr);
                    tone = previous->createNewToneWithLevel(t.level);
                } else {
                    Note* note = bar->createNewSingleMeloFromLengthLevel(from, 240, t.level);
                    from += 240;
                    previous = note->firstUnit();
                    tone = previous->toneArray().front();
                }
                s.context->processPendingChanges();
                if (t.accidental != 0) {
                    tone->setThisAccidentalType(t.accidental);
                }
            }
            s.context->processPendingChanges();
            d->updateClefKeyTimeStateForAllBars();
            const Heard before = hear(d);
            transposeSong(d, width);
            expectMovedBy(before, hear(d), width, "transposed");
            transposeSong(d, -width);
            expectMovedBy(before, hear(d), 0, "transposed back");
        }
    }
}

} // namespace
