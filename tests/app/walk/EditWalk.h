#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace editwalk {

// A random walk of edits through the editor view controller, as the document window drives it: chords,
// notes, rests, slashes and tuplets (values that run on, tied, into the next bars), signs dropped on bars
// and tones, deletions of notes, units, tones, chords and signs, bars inserted, deleted, cut, copied and
// pasted (chords, notes or both, transposed, several times over), the whole song transposed, and undo and
// redo, all at random. Between the steps the main loop runs its deferred work only now and then, and the
// window paints and scrolls now and then, so that lines are left waiting for their views as the window
// leaves them.
//
// After every step the song's structure is checked, every bar view in the tree against its bar, and the
// song against the one it was at the same depth of the undo stack (an undo or redo must give back exactly
// the song before or after the step). At the end every step is undone (the first song must come back
// exactly) and redone (the last one must). The same seed and options make the same walk.
struct Options {
    std::uint32_t seed = 1;
    std::uint64_t steps = 1000;
    // Each step printed before it runs.
    bool trace = false;
    // At every depth of the undo stack that is a multiple of this, the song is dumped and compared with the
    // song seen before at that depth (1: at every depth); 0 leaves it to the end, which still undoes and
    // redoes everything. Each comparison dumps the whole song, the bulk of a walk's time when made often.
    std::uint64_t undoCheckEvery = 1;
    // The song at this depth of the undo stack is kept whole, not as a hash, so that a difference found
    // there is shown line by line (a failure names the depth to replay with); 0 keeps none.
    std::uint64_t explainDepth = 0;
    // After every step that makes or changes chords or signs (a chord or sign made or deleted, bars pasted,
    // the song transposed, an undo or a redo) while lines wait for their views, the waiting lines are built
    // and the song must stay as it was: what it holds never depends on what has been drawn. Such steps are
    // checked when their number is a multiple of this (1: all of them); 0 never. Each check dumps the song
    // twice.
    std::uint64_t buildCheckEvery = 1;
    // After every step of any kind whose number is a multiple of this, the song is measured anew from itself
    // alone (TOVSongMeasures) and must not change: every edit leaves it holding the measures its drawing
    // needs, whether its views stand or wait. 0 never. Each check dumps the song twice.
    std::uint64_t measureCheckEvery = 1;
    // Every this many steps the last few steps (1 to 16 at random) are undone and redone, and the song must
    // be exactly what it was; 0 never.
    std::uint64_t undoRedoEvery = 250;
    // Every this many steps the whole undo history is checked as at the walk's end (everything undone gives
    // back the song the history began with, everything redone the last one) and then dropped, as a save and
    // a fresh history would: a long walk's memory then stays that of its last stretch. 0: one history for
    // the whole walk.
    std::uint64_t historyEvery = 0;
};

// Runs the walk; the empty string when nothing went wrong, else what did, with the seed, the step and the
// steps leading to it. A fault the sanitizers catch stops the process: the steps leading to it are
// printed to stderr first.
std::string runWalk(const Options& options, std::ostream* progress = nullptr);

} // namespace editwalk
