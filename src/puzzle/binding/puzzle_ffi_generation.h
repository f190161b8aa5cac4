#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "puzzle/binding/puzzle_ffi.h"

namespace puzzle {

// One puzzle of a harvest: its difficulty code, state bytes and group colours.
struct HarvestedPuzzle {
  int difficultyIndex = 0;
  std::vector<uint8_t> bytes;
  std::vector<int> colorMap;
};

// Classifies the instance at `address` as a puzzle of the given kind; none on failure.
std::optional<PuzzleClassification> classifyHandle(quintptr address, SudokuMapType mapType,
                                                   SudokuAdjType adjType);
// Classifies bare clues and groups without an instance; lists shorter than 81 throw.
std::optional<PuzzleClassification> classifyClues(SudokuMapType mapType, SudokuAdjType adjType,
                                                  std::span<const int> clues,
                                                  std::span<const int> groups);
namespace detail {

// The classification a record holds; a difficulty code outside 0..9 gives none.
PuzzleClassification _classificationFromNative(const SudokuClassifyResultNative &record);
// The UTF-8 text of a fixed array up to its first zero byte; malformed UTF-8 throws
// std::invalid_argument.
std::string _readCString(const char *chars, size_t length);

}  // namespace detail

// The state transformed by a symmetry code and a digit permutation; the state itself when
// it is not puzzleByteSize long or the permutation does not have nine elements.
std::vector<uint8_t> sudokuTransformPuzzle(const std::vector<uint8_t> &state, int symmetry,
                                           std::span<const int> permutation);

// The packaged queue archive, read from its inflated bytes.
struct QueueGame {
  std::vector<uint8_t> stateBytes;
  std::vector<int> colorMap;
  int mapCode = 0;
  int adjCode = 0;
  int difficultyCode = 0;
};
std::optional<SudokuQueueArchive *> sudokuQueueLoad(std::span<const uint8_t> bytes);
int sudokuQueueGameCount(SudokuQueueArchive *archive);
std::optional<QueueGame> sudokuQueueGetGame(SudokuQueueArchive *archive, int index);
void sudokuQueueFree(SudokuQueueArchive *archive);
int sudokuDesiredQueueDepth(int mapCode, int adjCode, int difficultyCode);

// Tells the engine the folder of its group-map files.
void setGroupMapsDir(const QString &path);

}  // namespace puzzle
