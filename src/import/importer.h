#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "import/parsed_puzzle.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"

namespace import {

// Why an import is refused.
enum class ImportRefusal { classifierFailed = 0, noSolution, multipleSolutions, solverIncomplete };

// The verdict on one parsed puzzle.
struct ImportResult {
  ParsedPuzzle parsed;
  std::optional<puzzle::PuzzleClassification> classification;
  std::optional<puzzle::SudokuDifficulty> difficulty;
  std::optional<ImportRefusal> refusal;

  bool accepted() const { return !refusal && difficulty; }
};

// Game files are taken with their own difficulty; clue puzzles go to the engine's classifier.
ImportResult classifyParsed(const ParsedPuzzle &parsed);

// A new game of an accepted result: a copy of a pasted game file, or a game built by the
// engine from the clues with the caller's colours or colorMapFromGroupMap's. Nothing for a
// result that is not accepted or that the engine cannot build.
models::SavedGamePtr buildImportedGame(
    const ImportResult &result, models::PuzzleOrigin origin, const QString &rawPayload,
    const std::optional<std::vector<int>> &colorMap = std::nullopt);

// Nine colour indices 0..3, groups sharing a cell edge apart wherever four colours allow:
// the first colouring in group order, colours tried from 0 up.
std::vector<int> colorMapFromGroupMap(std::span<const int32_t> groupMap);

namespace detail {

// The text cut to 512 UTF-16 units, one fewer where the cut would split a surrogate pair.
QString truncatedPayload(const QString &text);

}  // namespace detail

}  // namespace import
