/*
 * Checks the archive's byte format in both directions: encoded games must decode to equal ones,
 * and damaged bytes must be refused as a whole. The sample covers both map types with and without
 * the diagonal rule, laid out as a 12-byte header followed by records of fixed size.
 */
#include "generation/queue_archive.h"

#include <gtest/gtest.h>

#include "generation/group_map_maker.h"

using namespace puzzle;
using namespace engine;

namespace {

std::vector<ArchiveGame> sampleGames() {
  RandomSource rng(31);
  std::vector<ArchiveGame> games;
  // Kind 2, for example, gives map type 1 and adjacency type 0. The difficulties come out as 0, 3,
  // 6 and 9, which reach both ends of the accepted range.
  for (int kind = 0; kind < 4; ++kind) {
    ArchiveGame game;
    game.mapType = kind / 2;
    game.adjType = kind % 2;
    game.difficulty = 3 * kind;
    game.groups = game.mapType == 0 ? boxGroupMap() : *randomIrregularLayout(rng);
    // The groups must be set first, since the solution is filled to fit their houses.
    game.solution = *randomSolutionGrid(BoardHouses(game.groups, game.adjType == 1), rng);
    for (int cell = 0; cell < 81; ++cell) game.given[cell] = rng.below(3) == 0;
    game.colours = colourGroups(game.groups);
    games.push_back(game);
  }
  return games;
}

TEST(QueueArchive, RoundTrips) {
  auto games = sampleGames();
  auto bytes = queue_archive::encode(games);
  EXPECT_EQ(bytes.size(), 12 + games.size() * queue_archive::kGameSize);
  EXPECT_EQ(queue_archive::decode(bytes), games);
  // An archive of no games is valid and decodes to an empty list, which differs from a refusal.
  EXPECT_EQ(queue_archive::decode(queue_archive::encode({})), std::vector<ArchiveGame>{});
}

TEST(QueueArchive, RejectsTruncatedExtendedAndRandomBytes) {
  auto bytes = queue_archive::encode(sampleGames());
  for (size_t length = 0; length < bytes.size(); length += 7) {
    EXPECT_FALSE(queue_archive::decode({bytes.data(), length})) << length;
  }
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(queue_archive::decode(longer));
  RandomSource rng(77);
  // Noise starts at 12 bytes, so it is not refused merely for being shorter than a header.
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> noise(12 + rng.below(400));
    for (auto &b : noise) b = static_cast<uint8_t>(rng.below(256));
    EXPECT_FALSE(queue_archive::decode(noise));
  }
}

TEST(QueueArchive, RejectsUnsoundGames) {
  const auto bytes = queue_archive::encode(sampleGames());
  const size_t first = 12;
  struct Case {
    const char *what;
    size_t offset;
    uint8_t value;
  };
  // Offsets within the first game: 0 map type, 2 difficulty, 3 onward the cells, 84 onward the
  // groups, 165 onward the colours. The clash copies the byte of cell 1 over cell 0, repeating a
  // digit in row 0. That game is square, so group 1 for cell 0 contradicts its boxes.
  const Case cases[] = {
      {"map code 2", first + 0, 2},
      {"difficulty 10", first + 2, 10},
      {"solution digit 0", first + 3, 0x10},
      {"digit clash", first + 3, static_cast<uint8_t>(bytes[first + 4])},
      {"group index 9", first + 84, 9},
      {"irregular groups on a square map", first + 84, 1},
      {"colour 4", first + 165, 4},
      {"bad magic", 0, 'X'},
      {"bad version", 4, 9},
  };
  for (const Case &c : cases) {
    auto damaged = bytes;
    damaged[c.offset] = c.value;
    EXPECT_FALSE(queue_archive::decode(damaged)) << c.what;
  }
}

}  // namespace
