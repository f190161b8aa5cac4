/*
 * Converts the puzzle enumerations between stored codes, values and names, and builds the text
 * keys and labels made from them. Codes are clamped on the way in, which matters because the name
 * functions index their tables by value without a check. A new enumerator therefore needs its
 * count and its name table extended together.
 */
#include "puzzle/core/puzzle_types.h"

#include <algorithm>
#include <array>

namespace puzzle {

namespace {

// Needs enumerators numbered from 0 without gaps. With a count of 10, code -3 becomes 0 and code
// 12 becomes 9.
template <typename E>
E clampedEnum(int code, int count) {
  return static_cast<E>(std::clamp(code, 0, count - 1));
}

// In the order of SudokuDifficulty, since name() uses the value as the index.
constexpr std::array<std::string_view, kDifficultyCount> kDifficultyNames = {
    "quickie", "easy",    "moderatelyEasy", "moderate", "moderatelyHard",
    "hard",    "vicious", "fiendish",       "hell",     "beyondHell"};

}  // namespace

SudokuMapType mapTypeFromCode(int code) { return clampedEnum<SudokuMapType>(code, kMapTypeCount); }
SudokuAdjType adjTypeFromCode(int code) { return clampedEnum<SudokuAdjType>(code, kAdjTypeCount); }
SudokuDifficulty difficultyFromCode(int code) {
  return clampedEnum<SudokuDifficulty>(code, kDifficultyCount);
}
SudokuMarker markerFromCode(int code) { return clampedEnum<SudokuMarker>(code, 4); }

std::string_view name(SudokuMapType v) {
  return v == SudokuMapType::square ? "square" : "irregular";
}
std::string_view name(SudokuAdjType v) { return v == SudokuAdjType::normal ? "normal" : "xSudoku"; }
std::string_view name(SudokuDifficulty v) { return kDifficultyNames[static_cast<size_t>(v)]; }
std::string_view name(SudokuMarker v) {
  static constexpr std::array<std::string_view, 4> names = {"pen", "marker1", "marker2", "pencil"};
  return names[static_cast<size_t>(v)];
}
std::string_view name(SudokuPuzzleState v) {
  static constexpr std::array<std::string_view, 3> names = {"unfinished", "correct", "incorrect"};
  return names[static_cast<size_t>(v)];
}

// The same number means different levels before and after version 2: an old 3 is hard, a current 3
// is moderate. Unknown old codes become moderate, whereas current ones are clamped to the nearest
// end.
SudokuDifficulty difficultyFromJson(int code, int schemaVersion) {
  if (schemaVersion >= 2) return difficultyFromCode(code);
  switch (code) {
    case 0: return SudokuDifficulty::quickie;
    case 1: return SudokuDifficulty::easy;
    case 2: return SudokuDifficulty::moderate;
    case 3: return SudokuDifficulty::hard;
    case 4: return SudokuDifficulty::fiendish;
    case 5: return SudokuDifficulty::hell;
    default: return SudokuDifficulty::moderate;
  }
}

// Cell 10 gives "r2c2": 10 / 9 and 10 % 9 are both 1, plus one each.
std::string cellLabel(int cell) {
  std::string label = "r";
  label += std::to_string(cell / 9 + 1);
  label += 'c';
  label += std::to_string(cell % 9 + 1);
  return label;
}

std::string puzzleKindKey(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty) {
  std::string key = std::to_string(code(map));
  key += '_';
  key += std::to_string(code(adj));
  key += '_';
  key += std::to_string(code(difficulty));
  return key;
}

// One entry of 27 anywhere in the list is enough to make this false; an empty list passes that
// test.
bool PuzzleClassification::solvableWithoutGuessing() const {
  return complete && unique && method != "bruteforce" &&
         std::find(cellTechniques.begin(), cellTechniques.end(), 27) == cellTechniques.end();
}

}  // namespace puzzle
