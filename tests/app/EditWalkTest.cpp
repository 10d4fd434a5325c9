// The random edit walk (walk/EditWalk.h) over a few fixed seeds: every kind of edit, undo and redo, with
// lines left waiting as the window leaves them; the song's structure and its views checked after each step,
// each undo and redo against the song it must give back, and at the end the first and last songs back
// exactly. Longer walks, any seed: scripts/edit-walk.
#include "walk/EditWalk.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class EditWalkTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(EditWalkTest, RunsCleanAndUndoesAndRedoesToTheSongsItPassed) {
    editwalk::Options options;
    options.seed = GetParam();
    // Long enough that each seed meets a line built inside an edit that is then undone.
    options.steps = 2500;
    // The song is compared with the one at the same undo depth at every tenth depth: each comparison dumps
    // the whole song, which would otherwise take most of the time.
    options.undoCheckEvery = 10;
    EXPECT_EQ(editwalk::runWalk(options), "");
}

// One seed of each song shape: single lines, double lines, full pages (the shape follows the seed).
INSTANTIATE_TEST_SUITE_P(FixedSeeds, EditWalkTest, ::testing::Values(3u, 4u, 5u));

} // namespace
