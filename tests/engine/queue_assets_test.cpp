/*
 * Checks the puzzle archive that ships with the program: each kind is well stocked, no puzzle
 * repeats within a variant, and the classifier agrees with the stored difficulty. Stock and
 * repeats are checked on decoded games, while grading goes through the engine's C functions, which
 * hand out one puzzle state at a time. The last test compares the packaged copy with the source
 * asset.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "generation/puzzle_identity.h"
#include "generation/queue_archive.h"
#include "generation/random_source.h"
#include "generation/zlib_bytes.h"
#include "models/puzzle_state.h"
#include "sudoku_engine.h"

using namespace puzzle;
using namespace engine;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> inflatedAsset() {
  auto raw = zlibInflate(readFile(std::string(GRIVELLE_SOURCE_DIR) + "/assets/queues/queues.z"));
  return raw ? *raw : std::vector<uint8_t>{};
}

// Keeps the call's own success apart from the record, which is worth reading only when ok is 1.
struct Verdict {
  int ok = 0;
  SudokuClassifyResultNative record{};
};

Verdict classify(const std::vector<int32_t> &clues, const std::vector<int32_t> &groups, int mapType,
                 int adjType) {
  Verdict v;
  v.ok = sudoku_classify_clues(clues.data(), groups.data(), mapType, adjType, &v.record);
  return v;
}

TEST(QueueAssets, ArchiveHoldsEnoughDistinctPuzzlesOfEveryKind) {
  const std::vector<uint8_t> raw = inflatedAsset();
  auto games = queue_archive::decode(raw);
  ASSERT_TRUE(games);
  std::map<int, int> perKind;
  std::array<std::set<std::string>, 4> identities;
  for (const ArchiveGame &g : *games) {
    // Packs the kind into one number that the loop below unpacks: map 1, adjacency 0, difficulty 7
    // gives 27, and 27 / 20 = 1, 27 / 10 % 2 = 0, 27 % 10 = 7.
    ++perKind[g.mapType * 20 + g.adjType * 10 + g.difficulty];
    // The insert reports false when the identity is already in the set. Each variant has its own
    // set, so only repeats within a variant count.
    EXPECT_TRUE(identities[g.mapType * 2 + g.adjType].insert(puzzleIdentity(g)).second)
        << "a puzzle repeats within variant " << g.mapType << g.adjType;
  }
  for (int kind = 0; kind < 40; ++kind) {
    const int mapType = kind / 20, adjType = kind / 10 % 2, difficulty = kind % 10;
    // A kind with no games reads as 0 from the map and so fails here instead of being passed over.
    EXPECT_GE(perKind[kind], sudoku_desired_queue_depth(mapType, adjType, difficulty) + 2)
        << "kind " << kind;
  }
}

TEST(QueueAssets, EveryGameIsUniqueAndGradesToItsDifficultyUnderAnyReskin) {
  const std::vector<uint8_t> raw = inflatedAsset();
  SudokuQueueArchive *archive = sudoku_queue_load(raw.data(), raw.size());
  ASSERT_NE(archive, nullptr);
  const int count = sudoku_queue_game_count(archive);
  EXPECT_GT(count, 400);
  RandomSource rng(2718);
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> state(SUDOKU_PUZZLE_BYTE_SIZE, 0);
    std::array<int32_t, 9> colours{};
    int32_t mapType = -1, adjType = -1, difficulty = -1;
    ASSERT_EQ(sudoku_queue_get_game(archive, i, state.data(), colours.data(), &mapType, &adjType,
                                    &difficulty),
              1);
    const CluesAndRegions plain = cluesAndRegions(state);
    const Verdict v = classify(plain.clues, plain.regions, mapType, adjType);
    ASSERT_EQ(v.ok, 1);
    EXPECT_EQ(v.record.unique, 1) << i;
    EXPECT_EQ(v.record.difficulty, difficulty) << "game " << i;

    // The queue hands puzzles out under a random symmetry and digit order.
    std::vector<int> digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rng.shuffle(digits);
    const std::vector<int32_t> permutation(digits.begin(), digits.end());
    // Rewrites the state in place, so the plain verdict has to be taken before this call.
    sudoku_transform_puzzle(state.data(), rng.below(8), permutation.data());
    const CluesAndRegions turned = cluesAndRegions(state);
    const Verdict w = classify(turned.clues, turned.regions, mapType, adjType);
    ASSERT_EQ(w.ok, 1);
    EXPECT_EQ(w.record.difficulty, difficulty) << "game " << i << " reskinned";
    // The archive hands out no solve level, so the puzzle's own verdict before the transform is
    // the reference.
    EXPECT_EQ(w.record.solveLevel, v.record.solveLevel) << "game " << i << " reskinned";
  }
  sudoku_queue_free(archive);
}

TEST(QueueAssets, PackagedArchiveLiesBesideTheExecutable) {
  // Comparing the contents catches a packaged copy that has fallen behind the source.
  EXPECT_EQ(readFile(std::string(GRIVELLE_BIN_DIR) + "/assets/queues/queues.z"),
            readFile(std::string(GRIVELLE_SOURCE_DIR) + "/assets/queues/queues.z"));
}

}  // namespace
