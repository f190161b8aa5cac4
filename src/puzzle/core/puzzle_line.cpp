/*
 * Converts a puzzle to and from its one-line text form. The parser takes words off the front in
 * fixed order, and an optional word is consumed only when it matches, so whatever is left over
 * rejects the line.
 */
#include "puzzle/core/puzzle_line.h"

#include "puzzle/core/board_geometry.h"

namespace puzzle {

namespace {

// Shortens the caller's view past the word it returns. An empty result means that nothing but
// white space was left.
std::string_view nextWord(std::string_view &rest) {
  const size_t start = rest.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const size_t end = rest.find_first_of(" \t\r\n");
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return word;
}

}  // namespace

std::optional<PuzzleLine> parsePuzzleLine(std::string_view line) {
  PuzzleLine puzzle;
  std::string_view word = nextWord(line);
  if (word.size() != 81) return std::nullopt;
  for (const char ch : word) {
    if (ch == '.' || ch == '0') {
      puzzle.clues.push_back(0);
    } else if (ch >= '1' && ch <= '9') {
      puzzle.clues.push_back(ch - '0');
    } else {
      return std::nullopt;
    }
  }
  puzzle.groups = squareGroupMap();
  word = nextWord(line);
  // Another length is no error yet: the word is tried as the X mark, and an 80-digit one then
  // fails the final check for leftovers.
  if (word.size() == 81) {
    for (int cell = 0; cell < 81; ++cell) {
      if (word[cell] < '0' || word[cell] > '8') return std::nullopt;
      puzzle.groups[cell] = word[cell] - '0';
    }
    puzzle.irregular = true;
    word = nextWord(line);
  }
  if (word == "x" || word == "X") {
    puzzle.isX = true;
    word = nextWord(line);
  }
  if (!word.empty()) return std::nullopt;
  return puzzle;
}

// Open cells come out as '.', even if read as '0'. Groups are written by the flag alone, so a box
// map that was spelled out stays spelled out.
std::string formatPuzzleLine(const PuzzleLine &puzzle) {
  std::string line;
  for (const int digit : puzzle.clues) line += digit ? static_cast<char>('0' + digit) : '.';
  if (puzzle.irregular) {
    line += ' ';
    for (const int group : puzzle.groups) line += static_cast<char>('0' + group);
  }
  if (puzzle.isX) line += " x";
  return line;
}

}  // namespace puzzle
