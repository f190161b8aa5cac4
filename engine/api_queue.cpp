// The packaged puzzle-queue archive.
#include <memory>

#include "engine_instance.h"
#include "generation/queue_archive.h"
#include "puzzle_loading.h"

using namespace puzzle;
using namespace engine;

// Owns the decoded games until sudoku_queue_free; the caller holds it as an opaque handle.
struct SudokuQueueArchive {
  std::vector<ArchiveGame> games;
};

extern "C" {

SudokuQueueArchive *sudoku_queue_load(const uint8_t *bytes, size_t length) {
  return engine::guarded<SudokuQueueArchive *>(nullptr, [&]() -> SudokuQueueArchive * {
    if (!bytes) return nullptr;
    auto games = queue_archive::decode({bytes, length});
    // Null stands for a missing buffer, for bytes that do not decode and, through guarded, for an
    // exception.
    if (!games) return nullptr;
    return new SudokuQueueArchive{std::move(*games)};
  });
}

int32_t sudoku_queue_game_count(SudokuQueueArchive *archive) {
  return archive ? static_cast<int32_t>(archive->games.size()) : 0;
}

int32_t sudoku_queue_get_game(SudokuQueueArchive *archive, int32_t index, uint8_t *state,
                              int32_t *colors9, int32_t *mapType, int32_t *adjType,
                              int32_t *difficulty) {
  return engine::guarded<int32_t>(0, [&]() -> int32_t {
    if (!archive || !state || !colors9 || !mapType || !adjType || !difficulty) return 0;
    // The index is tested for a negative value before it reaches the vector, where it would turn
    // into a huge unsigned position.
    if (index < 0 || index >= static_cast<int32_t>(archive->games.size())) return 0;
    const ArchiveGame &game = archive->games[index];
    // The archive stores a full solution and marks for the givens, so a clue is the solution digit
    // where the mark is set and 0 elsewhere.
    CheckedPuzzle puzzle;
    for (int cell = 0; cell < 81; ++cell)
      puzzle.clues[cell] = game.given[cell] ? game.solution[cell] : 0;
    puzzle.solution = game.solution;
    puzzle.groups = game.groups;
    puzzle.colours = game.colours;
    // A temporary instance lets the same code that serves live boards write the state bytes. The
    // unique_ptr releases it on return and also when loading throws.
    auto instance = std::make_unique<SudokuEngine>();
    engine::loadPuzzle(*instance, puzzle, game.mapType, game.adjType, game.difficulty);
    sudoku_get_puzzle_bytes(instance.get(), state);
    for (int g = 0; g < 9; ++g) colors9[g] = game.colours[g];
    *mapType = game.mapType;
    *adjType = game.adjType;
    *difficulty = game.difficulty;
    return 1;
  });
}

void sudoku_queue_free(SudokuQueueArchive *archive) { delete archive; }

}  // extern "C"
