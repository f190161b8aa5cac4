// Packs the queue archive from harvested puzzles, topped up by generation for the kinds
// that harvests seldom reach. A previous archive stays a prefix: its games keep their
// order and new games are only appended. The output depends only on the fixed seeds.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generation/group_map_library.h"
#include "generation/puzzle_generator.h"
#include "generation/puzzle_identity.h"
#include "generation/zlib_bytes.h"
#include "sudoku_engine.h"

using namespace puzzle;
using namespace engine;

namespace {

constexpr int kHarvestsPerVariant = 12;

// Aims two games above the desired queue depth for each difficulty from 0 to 9.
std::array<int, 10> wantedPerKind(int mapType, int adjType) {
  std::array<int, 10> wanted{};
  for (int d = 0; d < 10; ++d) wanted[d] = sudoku_desired_queue_depth(mapType, adjType, d) + 2;
  return wanted;
}

// Clue digits are not copied: a non-zero clue only sets the given flag, and the digit itself is
// read from the solution.
ArchiveGame gameOf(int mapType, int adjType, int difficulty, const Grid &clues,
                   const Grid &solution, const BoardHouses::GroupMap &groups,
                   const GroupColours &colours) {
  ArchiveGame game;
  game.mapType = mapType;
  game.adjType = adjType;
  game.difficulty = difficulty;
  game.solution = solution;
  game.groups = groups;
  game.colours = colours;
  for (int cell = 0; cell < 81; ++cell) game.given[cell] = clues[cell] != 0;
  return game;
}

// New games of one variant, beyond what the previous archive already holds of it.
std::vector<ArchiveGame> packVariant(int mapType, int adjType,
                                     const std::vector<ArchiveGame> &previous) {
  const auto wanted = wantedPerKind(mapType, adjType);
  std::array<int, 10> count{};
  std::set<std::string> seen;
  // Previous games of this variant use up the quota and block their own duplicates, so a kind that
  // is already full gets nothing new.
  for (const ArchiveGame &g : previous) {
    if (g.mapType != mapType || g.adjType != adjType) continue;
    ++count[g.difficulty];
    seen.insert(puzzleIdentity(g));
  }
  std::vector<ArchiveGame> fresh;
  auto offer = [&](const ArchiveGame &g) {
    // The quota is tested first, so a game turned away from a full kind is never entered in seen.
    if (count[g.difficulty] >= wanted[g.difficulty] || !seen.insert(puzzleIdentity(g)).second)
      return;
    ++count[g.difficulty];
    fresh.push_back(g);
  };
  // Gives each variant its own seed range: mapType 1 with adjType 0 yields 3 * 1000003 = 3000009,
  // and its harvests use 3000009 to 3000020, far from the next variant's 4000012.
  const uint32_t variantSeed = static_cast<uint32_t>(1000003 * (mapType * 2 + adjType + 1));
  for (int i = 0; i < kHarvestsPerVariant; ++i) {
    auto harvest =
        harvestPuzzles(mapType, adjType, 200000, 2500, variantSeed + static_cast<uint32_t>(i));
    if (!harvest) continue;
    for (int d = 0; d < 10; ++d) {
      if (harvest->clues[d]) {
        offer(gameOf(mapType, adjType, d, *harvest->clues[d], harvest->solution, harvest->groups,
                     harvest->colours));
      }
    }
  }
  RandomSource rng(variantSeed);
  for (int d = 0; d < 10; ++d) {
    // Failed generations and duplicates leave the count unchanged and simply lead to another try
    // with the advanced rng; the loop ends only at the quota.
    while (count[d] < wanted[d]) {
      auto p = generatePuzzle(mapType, adjType, d, true, rng, GenerationLimits{});
      if (p) offer(gameOf(mapType, adjType, d, p->clues, p->solution, p->groups, p->colours));
    }
  }
  return fresh;
}

// Binary mode keeps the compressed bytes free of newline translation.
std::vector<uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s <group-map folder> <output .z> [previous .z]\n", argv[0]);
    return 2;
  }
  group_map_library::setFolder(argv[1]);
  std::vector<ArchiveGame> previous;
  if (argc == 4) {
    auto raw = zlibInflate(readFile(argv[3]));
    // A failed inflate and a failed decode both end as nullopt, and the program stops before the
    // output file is opened and truncated.
    auto games = raw ? queue_archive::decode(*raw) : std::nullopt;
    if (!games) {
      std::fprintf(stderr, "cannot read previous archive %s\n", argv[3]);
      return 1;
    }
    previous = std::move(*games);
  }
  // Each worker assigns only its own slot and reads previous, which nobody changes meanwhile, so
  // no lock is needed. The index encodes the variant: v = 2 is mapType 1, adjType 0.
  std::array<std::vector<ArchiveGame>, 4> fresh;
  std::vector<std::thread> workers;
  for (int v = 0; v < 4; ++v)
    workers.emplace_back([&, v] { fresh[v] = packVariant(v / 2, v % 2, previous); });
  // The slots may be read only after every worker has finished.
  for (auto &w : workers) w.join();
  // Previous games go first to remain a prefix; the new ones follow in variant order, whichever
  // thread finished first.
  std::vector<ArchiveGame> games = previous;
  for (const auto &part : fresh) games.insert(games.end(), part.begin(), part.end());
  const auto bytes = zlibCompress(queue_archive::encode(games));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("games: %zu (previous %zu)\n", games.size(), previous.size());
  return 0;
}
