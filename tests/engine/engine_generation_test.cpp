/*
 * Runs the engine's generation calls and checks them against each other: harvested puzzles are
 * built and classified back to their difficulty, generated ones are classified too, and encoded
 * harvests are read back through the queue archive. A harvest returns only a mask; its solution,
 * groups, colours and clues are fetched by further calls that take no engine handle and answer for
 * the calling thread's last harvest. Those calls must therefore follow on the same thread before
 * another harvest, which is how harvest() gathers them. Other tests cover refused input,
 * cancelling and harvests running in parallel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "engine_fixture.h"
#include "generation/queue_archive.h"
#include "models/puzzle_state.h"

using namespace puzzle;
using namespace engine;
using namespace engine_fixture;

namespace {

const std::string kGroupMapFolder = std::string(GRIVELLE_SOURCE_DIR) + "/assets/group_maps";

// mapType is 1 for an irregular board and adjType is 1 for an X board, the same mapping the
// classify test applies to the sample lines.
struct Kind {
  int mapType, adjType;
};
// Ordered by mapType * 2 + adjType, the sum that the tests add to a base seed so that each kind
// gets its own: {1, 0} with base 77 uses seed 79.
constexpr Kind kKinds[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

class EngineGeneration : public ::testing::Test {
 protected:
  void SetUp() override { sudoku_set_group_maps_dir(kGroupMapFolder.c_str()); }
};

SudokuClassifyResultNative classifyHandle(const Engine &engine, int mapType, int adjType,
                                          int32_t *ok) {
  SudokuClassifyResultNative record{};
  *ok = sudoku_classify_handle(engine.h(), mapType, adjType, &record);
  return record;
}

// One harvest holds a single solution with its groups and colours, and up to ten clue sets for it,
// one per difficulty. Bit d of `mask` tells whether difficulty d was found; clueCounts[d] is
// negative when it was not.
struct HarvestReadout {
  int mask = 0;
  std::array<int32_t, 81> solution{}, groups{};
  std::array<int32_t, 9> colours{};
  std::array<std::array<int32_t, 81>, 10> clues{};
  std::array<int32_t, 10> clueCounts{};

  // Compares all members, so two equal readouts agree in the clue sets and counts as well as in
  // the mask.
  bool operator==(const HarvestReadout &) const = default;
};

HarvestReadout harvest(SudokuEngine *h, Kind kind, uint32_t seed, int attempts = 300) {
  HarvestReadout out;
  out.mask = sudoku_generate_harvest(h, kind.mapType, kind.adjType, 200000, attempts, seed);
  sudoku_harvest_solution(out.solution.data());
  sudoku_harvest_groupmap(out.groups.data());
  sudoku_harvest_colormap(out.colours.data());
  for (int d = 0; d < 10; ++d) out.clueCounts[d] = sudoku_harvest_clues(d, out.clues[d].data());
  return out;
}

TEST_F(EngineGeneration, BuildFromCluesHoldsThePuzzleOrRefusesIt) {
  Engine engine;
  const PuzzleLine line = fixtures::line(fixtures::kIrregularLine);
  Engine solved(line);
  const std::vector<int> solution = solved.solution();
  std::array<int32_t, 81> clues{}, groups{}, digits{};
  for (int cell = 0; cell < 81; ++cell) {
    clues[cell] = line.clues[cell];
    groups[cell] = line.groups[cell];
    digits[cell] = solution[cell];
  }
  // Colour 0 for all nine groups makes neighbouring groups clash. The build has to accept the
  // puzzle all the same and choose other colours.
  const std::array<int32_t, 9> allZero{};
  ASSERT_EQ(sudoku_build_from_clues(engine.h(), 1, 0, 6, clues.data(), digits.data(), groups.data(),
                                    allZero.data()),
            1);
  int open = 0;
  for (int cell = 0; cell < 81; ++cell) {
    SudokuCellNative c = engine.cell(cell);
    EXPECT_EQ(c.group, groups[cell]);
    EXPECT_EQ(c.given, clues[cell] != 0);
    EXPECT_EQ(c.solution, digits[cell]);
    EXPECT_EQ(c.userDigit, 0);
    open += clues[cell] == 0;
  }
  // With no answer entered yet, the distance is the number of open cells.
  EXPECT_EQ(sudoku_distance(engine.h()), open);
  std::array<int32_t, 9> colours{};
  sudoku_get_color_map(engine.h(), colours.data());
  EXPECT_NE(colours, allZero) << "clashing colours are replaced";
  // Taken after the successful build, so the comparison at the end covers the refused builds that
  // follow.
  const auto before = engine.bytes();

  auto wrongClue = clues;
  for (int cell = 0; cell < 81; ++cell) {
    if (wrongClue[cell]) {
      // Moves the first clue on to the next digit, 3 to 4 or 9 to 1. It stays within 1 to 9, so
      // the build can refuse it only for contradicting the solution.
      wrongClue[cell] = wrongClue[cell] % 9 + 1;
      break;
    }
  }
  auto badGroups = groups;
  // Puts cell 0 into another group, which leaves one group with eight cells and another with ten.
  badGroups[0] = (badGroups[0] + 1) % 9;
  EXPECT_EQ(sudoku_build_from_clues(engine.h(), 1, 0, 6, wrongClue.data(), digits.data(),
                                    groups.data(), colours.data()),
            0);
  EXPECT_EQ(sudoku_build_from_clues(engine.h(), 1, 0, 6, clues.data(), digits.data(),
                                    badGroups.data(), colours.data()),
            0);
  EXPECT_EQ(sudoku_build_from_clues(engine.h(), 1, 1, 6, clues.data(), digits.data(), groups.data(),
                                    colours.data()),
            0)
      << "the solution breaks a diagonal";
  EXPECT_EQ(sudoku_build_from_clues(nullptr, 1, 0, 6, clues.data(), digits.data(), groups.data(),
                                    colours.data()),
            0);
  EXPECT_EQ(sudoku_build_from_clues(engine.h(), 1, 0, 6, nullptr, digits.data(), groups.data(),
                                    colours.data()),
            0);
  EXPECT_EQ(engine.bytes(), before) << "a refused build leaves the instance alone";
}

TEST_F(EngineGeneration, ClassifyRecordsMatchOnHandleAndClues) {
  for (std::string_view text : allBoardLines()) {
    const PuzzleLine line = fixtures::line(text);
    Engine engine(line);
    std::array<int32_t, 81> clues{}, groups{};
    for (int cell = 0; cell < 81; ++cell)
      clues[cell] = line.clues[cell], groups[cell] = line.groups[cell];
    const int mapType = line.irregular ? 1 : 0, adjType = line.isX ? 1 : 0;
    SudokuClassifyResultNative fromClues{};
    ASSERT_EQ(sudoku_classify_clues(clues.data(), groups.data(), mapType, adjType, &fromClues), 1)
        << text;
    int32_t ok = 0;
    SudokuClassifyResultNative fromHandle = classifyHandle(engine, mapType, adjType, &ok);
    ASSERT_EQ(ok, 1);
    // The byte comparison takes in each field, and also what lies behind the end of the method
    // name in its array.
    EXPECT_EQ(std::memcmp(&fromClues, &fromHandle, sizeof fromClues), 0) << text;
    EXPECT_EQ(fromClues.hasSolution, 1);
    EXPECT_EQ(fromClues.unique, 1);
    EXPECT_GE(fromClues.difficulty, 0);
    EXPECT_LE(fromClues.difficulty, 9);
    // strnlen stops at the end of the array, so the string cannot run on into other memory if no
    // zero byte ends the name.
    const std::string method(fromClues.method, strnlen(fromClues.method, sizeof fromClues.method));
    EXPECT_TRUE(method == "logic" || method == "bruteforce") << method;
    EXPECT_EQ(fromClues.method[method.size()], 0);
    EXPECT_TRUE(solvesBoard(line, std::vector<int>(fromClues.solution, fromClues.solution + 81)));
  }
  std::array<int32_t, 81> clues{}, groups{};
  // The input is wrong twice, with a clue outside 1 to 9 and all cells in group 0, so the refusal
  // does not tell which of the two was met.
  clues[0] = 12;
  SudokuClassifyResultNative record{};
  EXPECT_EQ(sudoku_classify_clues(clues.data(), groups.data(), 0, 0, &record), 0)
      << "groups are all 0";
  EXPECT_EQ(sudoku_classify_clues(clues.data(), groups.data(), 0, 0, nullptr), 0);
  EXPECT_EQ(sudoku_classify_handle(nullptr, 0, 0, &record), 0);
}

TEST_F(EngineGeneration, ClassifyRecordsAStopAtTheNodeBound) {
  // Fourteen clues on nine groups of nine that are not connected shapes.
  const PuzzleLine line = fixtures::line(
      "43..........3..8..........1....5..9.8.....6...........................4.9........ "
      "000111222000111220200111222333444555333444555333444555666777888676767888666777888");
  std::array<int32_t, 81> clues{}, groups{};
  for (int cell = 0; cell < 81; ++cell)
    clues[cell] = line.clues[cell], groups[cell] = line.groups[cell];
  SudokuClassifyResultNative record{};
  // A search that gave up at its bound is still a successful call. The record itself says so:
  // searchStopped is set, uniqueness is not claimed and the difficulty is -1.
  ASSERT_EQ(sudoku_classify_clues(clues.data(), groups.data(), 1, 0, &record), 1);
  EXPECT_EQ(record.searchStopped, 1);
  EXPECT_EQ(record.unique, 0);
  EXPECT_EQ(record.complete, 0);
  EXPECT_EQ(record.difficulty, -1);
  // Pins the record's layout: a field inserted ahead of searchStopped would shift it and fail
  // here, while the checks above would still pass.
  EXPECT_EQ(offsetof(SudokuClassifyResultNative, searchStopped), 20u);
}

TEST_F(EngineGeneration, HarvestedPuzzlesAreUniqueAndClassifyBackToTheirDifficulty) {
  Engine engine;
  for (const Kind kind : kKinds) {
    const HarvestReadout h = harvest(engine.h(), kind, 77u + kind.mapType * 2 + kind.adjType);
    ASSERT_NE(h.mask, 0);
    EXPECT_EQ(harvest(engine.h(), kind, 77u + kind.mapType * 2 + kind.adjType), h)
        << "same seed, same harvest";
    for (int d = 0; d < 10; ++d) {
      // A mask of 41, binary 101001, means that difficulties 0, 3 and 5 were found. The clue count
      // has to agree with the bit for each difficulty, found or not.
      const bool found = (h.mask >> d) & 1;
      EXPECT_EQ(h.clueCounts[d] >= 0, found) << d;
      if (!found) continue;
      // The build replaces the puzzle in the engine that harvested it. That is harmless to later
      // rounds, since the clues, solution and groups come from the copy in `h`.
      ASSERT_EQ(
          sudoku_build_from_clues(engine.h(), kind.mapType, kind.adjType, d, h.clues[d].data(),
                                  h.solution.data(), h.groups.data(), h.colours.data()),
          1);
      std::array<int32_t, 9> colours{};
      sudoku_get_color_map(engine.h(), colours.data());
      // Harvested colours come back as they were given, unlike the clashing set in the build test.
      EXPECT_EQ(colours, h.colours);
      int32_t ok = 0;
      SudokuClassifyResultNative record = classifyHandle(engine, kind.mapType, kind.adjType, &ok);
      ASSERT_EQ(ok, 1);
      EXPECT_EQ(record.unique, 1);
      EXPECT_EQ(record.difficulty, d) << "kind " << kind.mapType << kind.adjType;
      EXPECT_EQ(std::vector<int>(record.solution, record.solution + 81),
                std::vector<int>(h.solution.begin(), h.solution.end()));
    }
  }
  std::array<int32_t, 81> out{};
  EXPECT_EQ(sudoku_harvest_clues(10, out.data()), -1);
  EXPECT_EQ(sudoku_harvest_clues(-1, out.data()), -1);
}

TEST_F(EngineGeneration, HarvestReadoutsBelongToTheHarvestingThread) {
  Engine mine, theirs;
  const HarvestReadout here = harvest(mine.h(), {0, 0}, 5);
  // Another kind and seed on another engine give a different harvest. The thread is joined before
  // the readouts below, so storage shared between threads would hold its results by then.
  std::thread other([&] { harvest(theirs.h(), {1, 1}, 6); });
  other.join();
  HarvestReadout again;
  sudoku_harvest_solution(again.solution.data());
  sudoku_harvest_groupmap(again.groups.data());
  EXPECT_EQ(again.solution, here.solution);
  EXPECT_EQ(again.groups, here.groups);
}

TEST_F(EngineGeneration, GeneratedPuzzlesClassifyToTheirDifficulty) {
  Engine engine;
  for (const Kind kind : kKinds) {
    // A sample from the low to the high end of the range 0 to 9; 10, tried at the end, is refused.
    for (int d : {0, 3, 5, 8}) {
      ASSERT_EQ(sudoku_generate(engine.h(), kind.mapType, kind.adjType, d, 1), 1);
      int32_t ok = 0;
      SudokuClassifyResultNative record = classifyHandle(engine, kind.mapType, kind.adjType, &ok);
      ASSERT_EQ(ok, 1);
      EXPECT_EQ(record.unique, 1);
      EXPECT_EQ(record.difficulty, d) << "kind " << kind.mapType << kind.adjType;
      // The clue pattern is symmetric under the half-turn.
      for (int cell = 0; cell < 81; ++cell)
        EXPECT_EQ(engine.cell(cell).given, engine.cell(80 - cell).given);
      std::array<int32_t, 10> buffer{};
      EXPECT_EQ(sudoku_get_state(engine.h(), buffer.data()), 0);
    }
  }
  EXPECT_EQ(sudoku_generate(engine.h(), 0, 0, 10, 1), 0);
  EXPECT_EQ(sudoku_generate(nullptr, 0, 0, 1, 1), 0);
}

// Cancels from a second thread until the generation returns.
int32_t generateOnceWhileCancelling(SudokuEngine *h, Kind kind, int difficulty) {
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    while (!done.load()) {
      // A cancel that arrives before sudoku_generate has started counts too, because it stays
      // pending until a call takes it up.
      sudoku_cancel(h);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const int32_t result = sudoku_generate(h, kind.mapType, kind.adjType, difficulty, 1);
  // The canceller may send one more cancel after the generation has returned and before it sees
  // `done`. That one stays pending and stops the next generation on this handle, so a repeated try
  // can fail from a cancel left by the try before.
  done.store(true);
  canceller.join();
  return result;
}

// A generation can finish before the first cancel lands; a few tries make a cancelled
// one all but certain. Gives the result of the last try.
int32_t generateWhileCancelling(SudokuEngine *h, Kind kind, int difficulty) {
  int32_t result = 1;
  for (int attempt = 0; attempt < 5 && result == 1; ++attempt)
    result = generateOnceWhileCancelling(h, kind, difficulty);
  return result;
}

TEST_F(EngineGeneration, CancelledGenerationFailsAndLeavesTheInstance) {
  Engine engine(fixtures::line(fixtures::kXLine));
  std::vector<uint8_t> before;
  int32_t result = 1;
  for (int attempt = 0; attempt < 5 && result == 1; ++attempt) {
    // Taken anew for each try, because a generation that was not stopped in time has put its own
    // puzzle into the instance. Only the state just before the cancelled try can be expected to
    // remain.
    before = engine.bytes();
    result = generateOnceWhileCancelling(engine.h(), {1, 1}, 8);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(engine.bytes(), before) << "a cancelled generation leaves the instance alone";
}

TEST_F(EngineGeneration, ParallelHarvestsAndACancelledGeneration) {
  // Sized before the threads start, so each worker writes to an element of its own and the vector
  // does not move under them. No lock is needed, and join() makes the results visible here.
  std::vector<HarvestReadout> results(4);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value, since the loop changes it while the worker may still be starting;
    // `results` outlives the threads and can be taken by reference.
    workers.emplace_back([&, t] {
      Engine engine;
      results[t] = harvest(engine.h(), kKinds[t], 40u + t, 150);
    });
  }
  Engine generating;
  // Runs on this thread while the four harvests are under way. The cancels name only this handle,
  // so they must not stop the harvests on the others.
  EXPECT_EQ(generateWhileCancelling(generating.h(), {1, 1}, 8), 0);
  for (auto &w : workers) w.join();
  for (int t = 0; t < 4; ++t) {
    Engine engine;
    // The same kind, seed and number of attempts, now with no other thread running, give the
    // reference. A worker disturbed by its neighbours or by the cancels would differ from it.
    EXPECT_EQ(harvest(engine.h(), kKinds[t], 40u + t, 150), results[t])
        << "harvests do not disturb each other";
  }
}

TEST_F(EngineGeneration, QueueArchiveRoundTripsThroughTheEngine) {
  Engine engine;
  std::vector<ArchiveGame> games;
  for (const Kind kind : kKinds) {
    const HarvestReadout h = harvest(engine.h(), kind, 900u + kind.mapType * 2 + kind.adjType);
    // The position of the lowest set bit is the lowest difficulty found: mask 40, binary 101000,
    // gives 3. This needs a mask other than 0, as `d` then picks the clue set below.
    const int d = std::countr_zero(static_cast<unsigned>(h.mask));
    ArchiveGame game;
    game.mapType = kind.mapType;
    game.adjType = kind.adjType;
    game.difficulty = d;
    for (int cell = 0; cell < 81; ++cell) {
      game.solution[cell] = static_cast<int8_t>(h.solution[cell]);
      // The archive game keeps only a flag for each clue. Its digit is taken from the solution,
      // which is also how the expected clues are formed when the game is read back.
      game.given[cell] = h.clues[d][cell] != 0;
      game.groups[cell] = static_cast<int8_t>(h.groups[cell]);
    }
    for (int g = 0; g < 9; ++g) game.colours[g] = h.colours[g];
    games.push_back(game);
  }
  const std::vector<uint8_t> bytes = queue_archive::encode(games);
  std::vector<uint8_t> copy = bytes;
  SudokuQueueArchive *archive = sudoku_queue_load(copy.data(), copy.size());
  ASSERT_NE(archive, nullptr);
  std::fill(copy.begin(), copy.end(), 0);  // the engine keeps its own copy
  ASSERT_EQ(sudoku_queue_game_count(archive), 4);
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> state(SUDOKU_PUZZLE_BYTE_SIZE, 0);
    std::array<int32_t, 9> colours{};
    int32_t mapType = -1, adjType = -1, difficulty = -1;
    ASSERT_EQ(sudoku_queue_get_game(archive, i, state.data(), colours.data(), &mapType, &adjType,
                                    &difficulty),
              1);
    EXPECT_EQ(mapType, games[i].mapType);
    EXPECT_EQ(adjType, games[i].adjType);
    EXPECT_EQ(difficulty, games[i].difficulty);
    EXPECT_EQ(colours, games[i].colours);
    // Reads clues and regions straight from the state bytes, independently of the engine, before
    // the same bytes are restored into it.
    const CluesAndRegions read = cluesAndRegions(state);
    for (int cell = 0; cell < 81; ++cell) {
      EXPECT_EQ(read.regions[cell], games[i].groups[cell]);
      EXPECT_EQ(read.clues[cell], games[i].given[cell] ? games[i].solution[cell] : 0);
    }
    engine.restore(state);
    // The board kind is named after the bytes are in, the same order as in Engine::load, and
    // before the solution digits are read.
    sudoku_setup_loaded(engine.h(), mapType, adjType);
    for (int cell = 0; cell < 81; ++cell)
      EXPECT_EQ(engine.cell(cell).solution, games[i].solution[cell]);
  }
  std::vector<uint8_t> state(SUDOKU_PUZZLE_BYTE_SIZE, 0);
  std::array<int32_t, 9> colours{};
  int32_t codes[3];
  // Four games have the indices 0 to 3, so 4 and -1 are the nearest ones outside on either side.
  EXPECT_EQ(sudoku_queue_get_game(archive, 4, state.data(), colours.data(), &codes[0], &codes[1],
                                  &codes[2]),
            0);
  EXPECT_EQ(sudoku_queue_get_game(archive, -1, state.data(), colours.data(), &codes[0], &codes[1],
                                  &codes[2]),
            0);
  sudoku_queue_free(archive);

  // An archive short of its last byte is refused as a whole rather than read up to the cut.
  EXPECT_EQ(sudoku_queue_load(bytes.data(), bytes.size() - 1), nullptr);
  EXPECT_EQ(sudoku_queue_load(bytes.data(), 5), nullptr);
  EXPECT_EQ(sudoku_queue_load(nullptr, 0), nullptr);
  std::vector<uint8_t> noise(bytes.size());
  // A fixed pattern that begins 7, 138, 13, because 2 * 131 + 7 = 269 wraps to 13 in a byte. It is
  // as long as the real archive, so the length alone cannot be the reason for the refusal, and it
  // is the same in each run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  EXPECT_EQ(sudoku_queue_load(noise.data(), noise.size()), nullptr);
  EXPECT_EQ(sudoku_queue_game_count(nullptr), 0);
}

}  // namespace
