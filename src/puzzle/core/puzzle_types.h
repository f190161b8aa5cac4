#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace puzzle {

// The vocabulary of a puzzle: kind enumerations, marker, verdict, cell and classification.
// Enumerator values are the codes that cross the engine interface and that files store.

enum class SudokuMapType { square = 0, irregular = 1 };
enum class SudokuAdjType { normal = 0, xSudoku = 1 };
enum class SudokuDifficulty {
  quickie = 0,
  easy,
  moderatelyEasy,
  moderate,
  moderatelyHard,
  hard,
  vicious,
  fiendish,
  hell,
  beyondHell,
};
enum class SudokuMarker { pen = 0, marker1, marker2, pencil };
enum class SudokuPuzzleState { unfinished = 0, correct, incorrect };

inline constexpr int kMapTypeCount = 2;
inline constexpr int kAdjTypeCount = 2;
inline constexpr int kDifficultyCount = 10;
inline constexpr int kCellCount = 81;

constexpr int code(SudokuMapType v) { return static_cast<int>(v); }
constexpr int code(SudokuAdjType v) { return static_cast<int>(v); }
constexpr int code(SudokuDifficulty v) { return static_cast<int>(v); }

// One number for a variant: its map type and adjacency together.
constexpr int variantCode(SudokuMapType map, SudokuAdjType adj) {
  return code(map) * kAdjTypeCount + code(adj);
}

// Whether a code that crossed the engine interface or came from a file names a kind.
constexpr bool isMapTypeCode(int code) { return code >= 0 && code < kMapTypeCount; }
constexpr bool isAdjTypeCode(int code) { return code >= 0 && code < kAdjTypeCount; }

// Stored codes are clamped into range before they are read as values.
SudokuMapType mapTypeFromCode(int code);
SudokuAdjType adjTypeFromCode(int code);
SudokuDifficulty difficultyFromCode(int code);
SudokuMarker markerFromCode(int code);

std::string_view name(SudokuMapType v);
std::string_view name(SudokuAdjType v);
std::string_view name(SudokuDifficulty v);
std::string_view name(SudokuMarker v);
std::string_view name(SudokuPuzzleState v);

// Difficulty from a stored code; records before schema version 2 used six levels.
SudokuDifficulty difficultyFromJson(int code, int schemaVersion);

// "r<row>c<col>" with both counted from 1; the fixed English form of bug reports.
std::string cellLabel(int cell);

// Codes of map type, adjacency type and difficulty joined by "_", e.g. "1_0_7".
std::string puzzleKindKey(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty);

struct CellData {
  int solution = 0;
  int given = 0;
  int candidates = 0;
  int userDigit = 0;
  bool smallMode = false;
  int group = 0;
  int row = 0;
  int col = 0;

  bool operator==(const CellData &) const = default;
};

struct PuzzleClassification {
  std::optional<SudokuDifficulty> difficulty;
  int solveLevel = 0;
  bool hasSolution = false;
  bool unique = false;
  bool complete = false;
  bool searchStopped = false;  // the engine gave up counting solutions at its bound
  std::vector<int> cellTechniques;
  std::vector<int> solution;
  std::string method;

  bool solvableWithoutGuessing() const;
};

// What the game knows of each cell; nothing for a cell it has not read.
using GameCells = std::array<std::optional<CellData>, kCellCount>;

}  // namespace puzzle
