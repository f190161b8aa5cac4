/*
 * Turns a parsed puzzle into a verdict, and an accepted verdict into a saved game. classifyParsed
 * sends clue puzzles to the classifier and records either a difficulty or a refusal.
 * buildImportedGame then copies a pasted game under a new identity, or has the engine build one
 * from clues, solution, groups and colours and snapshots its state bytes, with received progress
 * written over them. Group colours come from a backtracking search over the groups that share a
 * cell edge, with a greedy fallback when four colours do not suffice.
 */
#include "import/importer.h"

#include <QUuid>

#include <array>
#include <memory>

#include "import/puzzle_progress.h"
#include "models/puzzle_state.h"
#include "models/timestamp.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "puzzle/game/puzzle_engine.h"

namespace import {

using puzzle::PuzzleClassification;

namespace {

constexpr qsizetype kPayloadLimit = 512;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

using Neighbours = std::array<std::array<bool, 9>, 9>;

// Each cell is linked only to its right and lower neighbour, which meets every shared edge once,
// since link writes both directions. The column test keeps cell 8 from being joined to cell 9,
// which starts the next row. A map of fewer than 81 cells gives no neighbours.
Neighbours neighboursOf(std::span<const int32_t> groupMap) {
  Neighbours near{};
  auto link = [&](size_t a, size_t b) {
    const int32_t ga = groupMap[a];
    const int32_t gb = groupMap[b];
    // Group numbers outside 0 to 8 are passed over, as they would index outside the table.
    if (ga == gb || ga < 0 || ga > 8 || gb < 0 || gb > 8) return;
    near[ga][gb] = near[gb][ga] = true;
  };
  if (groupMap.size() < 81) return near;
  for (size_t cell = 0; cell < 81; ++cell) {
    if (cell % 9 < 8) link(cell, cell + 1);
    if (cell < 72) link(cell, cell + 9);
  }
  return near;
}

// Groups below the given one are already coloured, and only those are compared. When a later group
// finds no colour, the loop goes on to the next colour for this one; false means that nothing fits
// the choices made before. The colours vector needs nine entries on entry.
bool colourFrom(int group, const Neighbours &near, std::vector<int> &colours) {
  if (group == 9) return true;
  for (int colour = 0; colour < 4; ++colour) {
    bool free = true;
    for (int other = 0; other < group && free; ++other)
      free = !(near[group][other] && colours[other] == colour);
    if (!free) continue;
    colours[group] = colour;
    if (colourFrom(group + 1, near, colours)) return true;
  }
  return false;
}

// Where no four-colouring exists: each group in order takes the colour fewest of its
// coloured neighbours hold.
std::vector<int> leastClashing(const Neighbours &near) {
  std::vector<int> colours(9, 0);
  for (int group = 0; group < 9; ++group) {
    std::array<int, 4> clashes{};
    for (int other = 0; other < group; ++other) {
      if (near[group][other]) ++clashes[colours[other]];
    }
    int best = 0;
    for (int colour = 1; colour < 4; ++colour) {
      // Only a strictly smaller count moves the choice, so ties keep the lowest colour: clashes of
      // 1, 0, 2, 0 choose colour 1.
      if (clashes[colour] < clashes[best]) best = colour;
    }
    colours[group] = best;
  }
  return colours;
}

models::PuzzleOriginInfo originRecord(const ImportResult &result, models::PuzzleOrigin origin,
                                      const QString &rawPayload) {
  models::PuzzleOriginInfo info;
  info.kind = origin;
  info.importedAt = models::Timestamp::now();
  info.format = result.parsed.format;
  info.sourceUri = result.parsed.sourceUri;
  info.rawPayload = detail::truncatedPayload(rawPayload);
  return info;
}

models::SavedGamePtr copiedGame(const models::SavedGame &pasted, models::PuzzleOriginInfo origin) {
  models::SavedGameFields fields = pasted.fields();
  fields.uuid = newUuid();
  fields.created = models::Timestamp::now();
  fields.origin = std::move(origin);
  // A game already marked as received with progress keeps its mark. Otherwise the state bytes
  // decide, and bytes that cannot be read as progress leave it false.
  if (!fields.receivedProgress) {
    const std::optional<PuzzleProgress> progress = PuzzleProgress::fromBytes(pasted.puzzleBytes);
    fields.receivedProgress = progress && !progress->isEmpty();
  }
  return models::SavedGame::make(std::move(fields));
}

models::SavedGamePtr builtGame(const ImportResult &result, models::PuzzleOriginInfo origin,
                               const std::optional<std::vector<int>> &colorMap) {
  const ParsedPuzzle &parsed = result.parsed;
  // The dereference relies on buildImportedGame having checked accepted(), which requires a
  // difficulty.
  const puzzle::SudokuDifficulty difficulty = *result.difficulty;
  const std::vector<int> colours = colorMap ? *colorMap : colorMapFromGroupMap(parsed.groupMap);
  const std::vector<int> clues(parsed.clues.begin(), parsed.clues.end());
  const std::vector<int> groups(parsed.groupMap.begin(), parsed.groupMap.end());
  const std::vector<int> solution =
      result.classification ? result.classification->solution : std::vector<int>{};

  // The handle is released by its owner on every path: here until the scratch engine
  // adopts it, then by that engine's disposal.
  auto instance = std::make_shared<puzzle::PuzzleFFI>();
  if (!instance->buildFromClues(parsed.mapType, parsed.adjType, difficulty, clues, solution, groups,
                                colours))
    return nullptr;
  // Read back before the instance is moved into the engine; the engine and the saved record both
  // get these colours, so they agree.
  const std::vector<int> engineColours = instance->getColorMap();

  struct Built {
    std::vector<uint8_t> state;
    int distance = 81;
  };
  const std::optional<Built> built =
      puzzle::withScratchEngine([&](puzzle::PuzzleEngine &engine) -> std::optional<Built> {
        engine.setPuzzleKind(parsed.mapType, parsed.adjType, difficulty);
        // The instance is given away here, so the later steps go through the engine.
        engine.loadFromFFI(std::move(instance), engineColours);
        std::optional<std::vector<uint8_t>> state = engine.snapshotBytes();
        if (!state) return std::nullopt;
        if (parsed.progress) {
          // Progress is written onto the snapshot and not into the engine, whose own distance
          // would leave it out. The distance is therefore worked out from the changed bytes.
          std::vector<uint8_t> withProgress = parsed.progress->applyTo(*state);
          const int distance = distanceFromBytes(withProgress);
          return Built{std::move(withProgress), distance};
        }
        return Built{std::move(*state), engine.distance()};
      });
  if (!built) return nullptr;

  models::SavedGameFields fields;
  fields.uuid = newUuid();
  fields.created = models::Timestamp::now();
  fields.difficulty = difficulty;
  fields.mapType = parsed.mapType;
  fields.adjType = parsed.adjType;
  fields.distance = built->distance;
  fields.puzzleBytes = built->state;
  fields.colorMap = engineColours;
  fields.mapTypeCode = puzzle::code(parsed.mapType);
  fields.adjTypeCode = puzzle::code(parsed.adjType);
  fields.difficultyCode = puzzle::code(difficulty);
  fields.receivedProgress = parsed.progress.has_value();
  fields.origin = std::move(origin);
  return models::SavedGame::make(std::move(fields));
}

}  // namespace

ImportResult classifyParsed(const ParsedPuzzle &parsed) {
  ImportResult result{parsed, std::nullopt, std::nullopt, std::nullopt};
  if (parsed.savedGame) {
    result.difficulty = parsed.savedGame->difficulty;
    return result;
  }
  const std::vector<int> clues(parsed.clues.begin(), parsed.clues.end());
  const std::vector<int> groups(parsed.groupMap.begin(), parsed.groupMap.end());
  result.classification = puzzle::classifyClues(parsed.mapType, parsed.adjType, clues, groups);
  if (!result.classification) {
    result.refusal = ImportRefusal::classifierFailed;
  } else if (result.classification->searchStopped) {
    result.refusal = ImportRefusal::solverIncomplete;
  } else if (!result.classification->hasSolution) {
    result.refusal = ImportRefusal::noSolution;
  } else if (!result.classification->unique) {
    result.refusal = ImportRefusal::multipleSolutions;
  } else if (!result.classification->difficulty || !result.classification->complete) {
    result.refusal = ImportRefusal::solverIncomplete;
  } else {
    result.difficulty = result.classification->difficulty;
  }
  return result;
}

models::SavedGamePtr buildImportedGame(const ImportResult &result, models::PuzzleOrigin origin,
                                       const QString &rawPayload,
                                       const std::optional<std::vector<int>> &colorMap) {
  if (!result.accepted()) return nullptr;
  models::PuzzleOriginInfo info = originRecord(result, origin, rawPayload);
  if (result.parsed.savedGame) return copiedGame(*result.parsed.savedGame, std::move(info));
  return builtGame(result, std::move(info), colorMap);
}

std::vector<int> colorMapFromGroupMap(std::span<const int32_t> groupMap) {
  const Neighbours near = neighboursOf(groupMap);
  std::vector<int> colours(9, 0);
  if (colourFrom(0, near, colours)) return colours;
  return leastClashing(near);
}

namespace detail {

QString truncatedPayload(const QString &text) {
  if (text.size() <= kPayloadLimit) return text;
  qsizetype cut = kPayloadLimit;
  // With a high surrogate at unit 511 and its low half at 512, the cut moves back to 511 and the
  // pair is dropped whole. Reading text[cut] is in range because the text is longer than the limit
  // here.
  if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
  return text.left(cut);
}

}  // namespace detail

}  // namespace import
