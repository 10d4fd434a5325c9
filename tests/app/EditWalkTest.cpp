// The random edit walk (walk/EditWalk.h) over a few fixed seeds: every kind of edit, undo and redo, with
// lines left waiting as the window leaves them; the song's structure and its views checked after each step,
// each undo and redo against the song it must give back, and at the end the first and last songs back
// exactly. Longer walks, any seed: scripts/edit-walk.
#include "walk/EditWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct WalkCase {
    std::uint32_t seed;
    std::uint64_t steps;
    // 0: one undo history for the whole walk; else checked whole and dropped every this many steps.
    std::uint64_t historyEvery = 0;
};

class EditWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(EditWalkTest, RunsCleanAndUndoesAndRedoesToTheSongsItPassed) {
    editwalk::Options options;
    options.seed = GetParam().seed;
    options.steps = GetParam().steps;
    // The song is compared with the one at the same undo depth at every tenth depth: each comparison dumps
    // the whole song, which would otherwise take most of the time.
    options.undoCheckEvery = 10;
    // Likewise the song measured anew from itself, which must find every measure already held.
    options.measureCheckEvery = 10;
    options.historyEvery = GetParam().historyEvery;
    EXPECT_EQ(editwalk::runWalk(options), "");
}

// One seed of each song shape: single lines, double lines, full pages (the shape follows the seed). Each
// walks far enough to build a waiting line inside an edit that is then undone; seed 23 also meets a line
// built by the refresh that ends an undo. Seed 5 drops its history twice on the way, as long walks do.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, EditWalkTest,
                         ::testing::Values(WalkCase{3, 2500}, WalkCase{4, 2500}, WalkCase{5, 2500, 1000},
                                           WalkCase{23, 3700}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

} // namespace
