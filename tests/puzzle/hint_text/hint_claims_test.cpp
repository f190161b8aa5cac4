// Plays puzzles hint by hint, as a player who follows every hint, with the digit assistant
// on and off, and checks each single's English prose against the board it was given on:
// every digit it calls placed is placed, every candidate it calls gone is gone or named.
// A forcing net's beats are played on that board too: each forced move follows from the
// board and the moves shown before it, and the contradiction is there once they are made.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>
#include <sstream>

#include "hint_text_fixtures.h"
#include "puzzle/core/technique_ids.h"
#include "puzzle/hint_text/hint_explanation_builder.h"
#include "puzzle/hint_text/hint_overlay_support.h"
#include "puzzle/hint_text/technique_prose.h"
#include "puzzle/hints/hint_engine.h"
#include "puzzle/hints/hint_render.h"
#include "puzzle/solver/arrow_engine.h"
#include "puzzle/solver/forcing_net.h"
#include "puzzle_file.h"
#include "solution_search.h"
#include "solver_corpus.h"

using namespace puzzle;
using namespace solver;

namespace {

const char *kIssuePuzzle =
    "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1";

// The board a hint was given on, as the solver sees it.
struct Seen {
  const CandidateGrid &grid;
  const std::vector<int> &solution;
  const HintTechnique &hint;
};

int cellOfLabel(const QString &label) {
  static const QRegularExpression re(QStringLiteral("^r([1-9])c([1-9])$"));
  const QRegularExpressionMatch m = re.match(label);
  return m.hasMatch() ? (m.captured(1).toInt() - 1) * 9 + m.captured(2).toInt() - 1 : -1;
}

// The items of an English "and" or "or" list.
QStringList listItems(QString text) {
  for (const char *word : {", or ", " or ", ", and ", " and "}) {
    text.replace(QLatin1String(word), QStringLiteral(", "));
  }
  return text.split(QStringLiteral(", "));
}

// The unit an English house label names; box and group labels name the cell's own.
int unitOfLabel(const CandidateGrid &grid, const QString &label, int cell) {
  static const QRegularExpression line(QStringLiteral("^(row|column) ([1-9])$"));
  const QRegularExpressionMatch m = line.match(label);
  if (m.hasMatch()) return (m.captured(1) == "row" ? 0 : 9) + m.captured(2).toInt() - 1;
  if (label == "this box" || label == "this group") return 18 + grid.groupOf(cell);
  if (label == "the main diagonal") return 27;
  if (label == "the anti-diagonal") return 28;
  return -1;
}

std::vector<int> unitsOfLabels(const CandidateGrid &grid, const QString &labels, int cell,
                               std::ostream &fault) {
  std::vector<int> units;
  for (const QString &label : listItems(labels)) {
    const int unit = unitOfLabel(grid, label, cell);
    if (unit < 0 || unit >= grid.unitCount() ||
        std::find(grid.units()[unit].begin(), grid.units()[unit].end(), cell) ==
            grid.units()[unit].end()) {
      fault << "names a house that is not one of the cell's: " << label.toStdString() << "; ";
      continue;
    }
    units.push_back(unit);
  }
  return units;
}

bool placedIn(const CandidateGrid &grid, const std::vector<int> &units, int digit) {
  return std::any_of(units.begin(), units.end(), [&](int unit) {
    const std::vector<int> &cells = grid.units()[unit];
    return std::any_of(cells.begin(), cells.end(), [&](int c) { return grid.value(c) == digit; });
  });
}

bool seesPlaced(const CandidateGrid &grid, int cell, int digit) {
  const std::vector<int> &peers = grid.peers(cell);
  return std::any_of(peers.begin(), peers.end(), [&](int p) { return grid.value(p) == digit; });
}

// A candidate the prose takes as gone: gone from the board, or one of the eliminations the
// hint found on the way, which the solution allows.
void checkGone(const Seen &s, HintCandidate c, std::ostream &fault) {
  if (!s.grid.has(c.cell, c.digit)) return;
  if (s.solution[c.cell] == c.digit) fault << "takes out the solution digit; ";
  if (std::find(s.hint.chain.begin(), s.hint.chain.end(), c) == s.hint.chain.end()) {
    fault << "takes out a candidate the hint did not eliminate; ";
  }
}

void checkPlacement(const Seen &s, int cell, int digit, std::ostream &fault) {
  if (s.hint.placement != HintCandidate{cell, digit}) fault << "names another placement; ";
  if (s.solution[cell] != digit) fault << "places a wrong digit; ";
  if (!s.grid.has(cell, digit)) fault << "places a digit the cell has lost; ";
}

// Every other digit placed in the houses, but the listed ones, which are gone.
void checkNaked(const Seen &s, const QString &houses, int cell, int digit,
                const std::vector<int> &unplaced, std::ostream &fault) {
  checkPlacement(s, cell, digit, fault);
  const std::vector<int> units = unitsOfLabels(s.grid, houses, cell, fault);
  for (int other = 1; other <= 9; ++other) {
    if (other == digit) continue;
    const bool listed = std::count(unplaced.begin(), unplaced.end(), other) > 0;
    if (placedIn(s.grid, units, other) == listed) {
      fault << other
            << (listed ? " is placed, but named as not; " : " is not placed in those houses; ");
    }
    if (listed) checkGone(s, {cell, other}, fault);
  }
}

// Every other empty cell of the house sees the digit placed or has lost it, but the listed
// cells, which lose it.
void checkHidden(const Seen &s, const QString &house, int cell, int digit,
                 const std::vector<int> &erased, std::ostream &fault) {
  checkPlacement(s, cell, digit, fault);
  const std::vector<int> units = unitsOfLabels(s.grid, house, cell, fault);
  if (units.size() != 1) return;
  for (int c : s.grid.units()[units.front()]) {
    if (c == cell || !s.grid.isOpen(c)) continue;
    const bool listed = std::count(erased.begin(), erased.end(), c) > 0;
    const bool out = seesPlaced(s.grid, c, digit) || !s.grid.has(c, digit);
    if (out == listed) {
      fault << "cell " << c
            << (listed ? " is named, but already out; " : " still holds the digit; ");
    }
    if (listed) checkGone(s, {c, digit}, fault);
  }
}

void checkFullHouse(const Seen &s, const QString &house, int digit, std::ostream &fault) {
  if (!s.hint.placement) return void(fault << "has no placement; ");
  const int cell = s.hint.placement->cell;
  checkPlacement(s, cell, digit, fault);
  const std::vector<int> units = unitsOfLabels(s.grid, house, cell, fault);
  if (units.size() != 1) return;
  for (int c : s.grid.units()[units.front()]) {
    if (c != cell && s.grid.isOpen(c)) fault << "cell " << c << " is empty; ";
  }
}

std::vector<int> digitsOf(const QString &list) {
  std::vector<int> digits;
  for (const QString &item : listItems(list)) digits.push_back(item.toInt());
  return digits;
}

std::vector<int> cellsOf(const QString &list) {
  std::vector<int> cells;
  for (const QString &item : listItems(list)) cells.push_back(cellOfLabel(item));
  return cells;
}

// What is wrong with the prose's claims; empty when they hold. A text that speaks of
// placed digits in a form this test does not know is a fault too.
std::string faultsOf(const Seen &s, const QString &prose) {
  static const QRegularExpression naked(QStringLiteral(
      "^Every other digit is already placed somewhere in (.+) containing (r\\dc\\d), so (\\d) "
      "is the only candidate left\\.$"));
  static const QRegularExpression nakedErased(QStringLiteral(
      "^Every other digit but (.+) is already placed somewhere in (.+) containing (r\\dc\\d); "
      "with \\1 erased from its candidates, (\\d) is the only candidate left\\.$"));
  static const QRegularExpression hidden(QStringLiteral(
      "^Within (.+), the digit (\\d) can only go in (r\\dc\\d): every other empty cell of \\1 "
      "sees a \\2 already placed, or has lost \\2 as a candidate in an earlier step\\.$"));
  static const QRegularExpression hiddenErased(QStringLiteral(
      "^Within (.+), the digit (\\d) can only go in (r\\dc\\d) once \\2 is erased from (.+): "
      "every other empty cell of \\1 then sees a \\2 already placed, or has lost \\2 as a "
      "candidate\\.$"));
  static const QRegularExpression fullHouse(QStringLiteral(
      "^Eight digits are already placed in (.+)\\. The remaining empty cell must hold the "
      "missing digit (\\d)\\.$"));
  std::ostringstream fault;
  QRegularExpressionMatch m;
  if ((m = naked.match(prose)).hasMatch()) {
    checkNaked(s, m.captured(1), cellOfLabel(m.captured(2)), m.captured(3).toInt(), {}, fault);
  } else if ((m = nakedErased.match(prose)).hasMatch()) {
    checkNaked(s, m.captured(2), cellOfLabel(m.captured(3)), m.captured(4).toInt(),
               digitsOf(m.captured(1)), fault);
  } else if ((m = hidden.match(prose)).hasMatch()) {
    checkHidden(s, m.captured(1), cellOfLabel(m.captured(3)), m.captured(2).toInt(), {}, fault);
  } else if ((m = hiddenErased.match(prose)).hasMatch()) {
    checkHidden(s, m.captured(1), cellOfLabel(m.captured(3)), m.captured(2).toInt(),
                cellsOf(m.captured(4)), fault);
  } else if ((m = fullHouse.match(prose)).hasMatch()) {
    checkFullHouse(s, m.captured(1), m.captured(2).toInt(), fault);
  } else if (prose.contains(QLatin1String("placed")) || s.hint.placement) {
    fault << "a claim this test does not know; ";
  }
  return fault.str();
}

// The board a forcing net's beats are played on: the hint's board with the placements
// the beats have made so far, each taking its digit out of its peers.
class NetBoard {
 public:
  explicit NetBoard(const CandidateGrid &grid)
      : grid_(grid), masks_(grid.candidates()), values_(grid.values()) {}

  bool holds(int cell, int digit) const { return values_[cell] == 0 && (masks_[cell] >> digit & 1); }

  // A naked single, or the digit's last place in one of the cell's houses.
  bool forced(int cell, int digit) const {
    if (!holds(cell, digit)) return false;
    if (masks_[cell] == 1 << digit) return true;
    return std::any_of(grid_.unitsOf(cell).begin(), grid_.unitsOf(cell).end(), [&](int u) {
      const std::vector<int> &unit = grid_.units()[u];
      return std::none_of(unit.begin(), unit.end(), [&](int c) {
        return c != cell && (values_[c] == digit || holds(c, digit));
      });
    });
  }

  void place(int cell, int digit) {
    values_[cell] = digit;
    masks_[cell] = 1 << digit;
    for (int peer : grid_.peers(cell)) {
      if (values_[peer] == 0) masks_[peer] &= ~(1 << digit);
    }
  }

  // An emptied cell, or a house of the cell with a digit twice or with nowhere to go.
  bool clashesAt(int cell) const {
    if (values_[cell] == 0 && masks_[cell] == 0) return true;
    return std::any_of(grid_.unitsOf(cell).begin(), grid_.unitsOf(cell).end(), [&](int u) {
      for (int d = 1; d <= 9; ++d) {
        int placed = 0;
        bool home = false;
        for (int c : grid_.units()[u]) {
          placed += values_[c] == d;
          home = home || holds(c, d);
        }
        if (placed > 1 || (placed == 0 && !home)) return true;
      }
      return false;
    });
  }

 private:
  const CandidateGrid &grid_;
  ReplayMasks masks_;
  ReplayValues values_;
};

// What is wrong with a forcing net's English beats on the board it was given on.
std::string netFaultsOf(const CandidateGrid &grid, const HintExplanation &explanation) {
  static const QRegularExpression suppose(QStringLiteral("^Suppose (r\\dc\\d) were (\\d)\\.$"));
  static const QRegularExpression forced(QStringLiteral("^Then (r\\dc\\d) can only be (\\d)\\.$"));
  static const QRegularExpression clash(QStringLiteral(
      "^But that runs into a contradiction at (r\\dc\\d) — so (\\d) can not go in (r\\dc\\d)\\.$"));
  std::ostringstream fault;
  NetBoard board(grid);
  const std::vector<ExplanationStep> &beats = explanation.steps;
  for (size_t i = 0; i < beats.size(); ++i) {
    const QString &text = beats[i].text;
    QRegularExpressionMatch m;
    const bool first = i == 0, last = i + 1 == beats.size();
    if (first && (m = suppose.match(text)).hasMatch()) {
      const int cell = cellOfLabel(m.captured(1)), digit = m.captured(2).toInt();
      if (!board.holds(cell, digit)) fault << "supposes a digit the cell has lost; ";
      board.place(cell, digit);
    } else if (!first && !last && (m = forced.match(text)).hasMatch()) {
      const int cell = cellOfLabel(m.captured(1)), digit = m.captured(2).toInt();
      if (!board.forced(cell, digit)) {
        fault << "beat " << i << " (" << text.toStdString()
              << ") does not follow from the beats before; ";
      }
      board.place(cell, digit);
    } else if (last && (m = clash.match(text)).hasMatch()) {
      if (!board.clashesAt(cellOfLabel(m.captured(1)))) {
        fault << "no contradiction at " << m.captured(1).toStdString() << "; ";
      }
    } else {
      fault << "beat " << i << " is a claim this test does not know: " << text.toStdString()
            << "; ";
    }
  }
  return fault.str();
}

HintExplanation englishExplanation(const HintTechnique &t, const GameCells &cells,
                                   SudokuAdjType adj, SudokuMapType map) {
  static const std::unique_ptr<AppLocalizations> en =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  return buildExplanation(
      *en, t, [&](int cell) { return hint_overlay::_naturalCandidates(cells, adj, cell); },
      [&](int cell) { return hint_overlay::regionOf(cells, cell); }, map, true);
}

struct Walked {
  int puzzles = 0;
  int hints = 0;
  int singles = 0;
  int singlesWithEliminations = 0;
  int hiddenWithEliminations = 0;
  int nets = 0;
  int netsOffThePath = 0;
  std::vector<std::string> faults;
  std::vector<std::string> netFaults;
};

// Counts a forcing net's explanation and notes its faults.
void checkNet(const CandidateGrid &grid, const HintTechnique &t,
              const HintExplanation &explanation, const std::string &where, Walked &walked) {
  if (t.atom != technique_id::forcingNet || explanation.steps.empty()) return;
  ++walked.nets;
  if (explanation.steps.size() > std::max<size_t>(t.chain.size(), 2)) ++walked.netsOffThePath;
  const std::string fault = netFaultsOf(grid, explanation);
  if (!fault.empty()) walked.netFaults.push_back(where + "\n  " + fault);
}

// Follows the hints from the start to the solved board, or as far as they go.
void walk(const PuzzleLine &puzzle, bool assistant, Walked &walked) {
  const std::unique_ptr<AppLocalizations> en =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  CandidateGrid start(puzzle.clues, puzzle.groups, puzzle.isX);
  const std::optional<std::vector<int>> solved = solution_search::first(start);
  ASSERT_TRUE(solved) << formatPuzzleLine(puzzle);
  const std::vector<int> &solution = *solved;
  const SudokuMapType map = puzzle.irregular ? SudokuMapType::irregular : SudokuMapType::square;
  const SudokuAdjType adj = puzzle.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
  PuzzleClassification verdict;
  verdict.solution = solution;

  std::vector<int> values = puzzle.clues;
  std::vector<int> committed;
  HintCache cache;
  ++walked.puzzles;
  for (int turn = 0; turn < 400 && std::count(values.begin(), values.end(), 0) > 0; ++turn) {
    CandidateGrid grid(values, puzzle.groups, puzzle.isX);
    for (int code : committed) grid.eliminate(code / 16, code % 16);
    const GameCells cells = hint_text_fixtures::gameOf(grid, solution);
    const HintBoard board{cells, adj, assistant, committed, cache, nullptr};
    const std::optional<Hint> hint = computeHint(board, verdict, !assistant, [] { return 0; });
    if (!hint || !hint->technique) break;
    const HintTechnique &t = *hint->technique;
    const HintExplanation explanation = englishExplanation(t, cells, adj, map);
    const QString prose =
        explanation.steps.empty() ? techniqueProse(*en, t, map) : explanation.summary;
    ++walked.hints;
    if (t.placement) {
      ++walked.singles;
      if (!t.chain.empty()) ++walked.singlesWithEliminations;
      if (!t.chain.empty() && t.atom != technique_id::nakedSingle) ++walked.hiddenWithEliminations;
    }
    checkNet(grid, t, explanation, formatPuzzleLine(puzzle) + " | turn " + std::to_string(turn),
             walked);
    const std::string fault = faultsOf({grid, solution, t}, prose);
    if (!fault.empty()) {
      walked.faults.push_back((assistant ? "assistant on | " : "assistant off | ") +
                              formatPuzzleLine(puzzle) + " | turn " + std::to_string(turn) +
                              "\n  " + prose.toStdString() + "\n  " + fault);
    }
    if (t.placement) {
      values[t.placement->cell] = t.placement->digit;
    } else {
      for (const HintStep &step : t.steps) {
        committed.push_back(candidateCode(step.target.cell, step.target.digit));
      }
    }
  }
}

std::vector<PuzzleLine> walkedPuzzles() {
  std::vector<PuzzleLine> puzzles{*parsePuzzleLine(kIssuePuzzle)};
  const std::string shared = std::string(GRIVELLE_SHARED_DATA_DIR) + "/puzzles/";
  for (const auto &[file, count] :
       {std::pair{"classic_17clue.txt", 40}, std::pair{"classic_top1465.txt", 40}}) {
    const std::vector<PuzzleLine> lines = corpus::readPuzzleFile(shared + file);
    EXPECT_GE(lines.size(), static_cast<size_t>(count)) << file;
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(count); ++i) {
      puzzles.push_back(lines[i]);
    }
  }
  // Irregular and X boards: the starts of the solver corpus's states.
  std::set<std::string> seen;
  for (const corpus::CorpusEntry &entry : corpus::CorpusEntry::readFile(
           std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/solver/solver_corpus.txt")) {
    if ((entry.puzzle.irregular || entry.puzzle.isX) &&
        seen.insert(formatPuzzleLine(entry.puzzle)).second) {
      puzzles.push_back(entry.puzzle);
    }
  }
  return puzzles;
}

TEST(HintClaims, ASingleAfterEliminationsNamesAndDrawsThem) {
  // With the assistant off the first hint places 7 at r1c2, where 4 and 8 are placed in
  // none of its houses: eliminations found on the way take them out.
  const PuzzleLine puzzle = *parsePuzzleLine(kIssuePuzzle);
  CandidateGrid grid(puzzle.clues, puzzle.groups, false);
  const std::vector<int> solution = *solution_search::first(grid);
  const GameCells cells = hint_text_fixtures::gameOf(grid, solution);
  const std::vector<int> none;
  HintCache cache;
  PuzzleClassification verdict;
  verdict.solution = solution;
  const std::optional<Hint> hint =
      computeHint({cells, SudokuAdjType::normal, false, none, cache, nullptr}, verdict, true);
  ASSERT_TRUE(hint && hint->technique);
  const HintTechnique &t = *hint->technique;
  EXPECT_EQ(t.placement, (HintCandidate{1, 7}));
  EXPECT_EQ(t.neededEliminations, (std::vector<HintCandidate>{{1, 4}, {1, 8}}));
  EXPECT_GT(t.chain.size(), t.neededEliminations.size());
  EXPECT_EQ(techniqueProse(*lookupAppLocalizations(QLocale(QStringLiteral("en"))), t,
                           SudokuMapType::square),
            "Every other digit but 4 and 8 is already placed somewhere in row 1, column 2, or this "
            "box containing r1c2; with 4 and 8 erased from its candidates, 7 is the only candidate "
            "left.");
}

std::string firstFaults(const std::vector<std::string> &all) {
  std::ostringstream faults;
  for (size_t i = 0; i < all.size() && i < 12; ++i) faults << all[i] << "\n";
  return faults.str();
}

// The singles' prose, and the beats of the forcing nets met on the way.
TEST(HintClaims, EverySinglesProseAndForcingNetStepHoldsOnTheBoardItWasGivenOn) {
  Walked walked;
  const std::vector<PuzzleLine> puzzles = walkedPuzzles();
  for (const bool assistant : {false, true}) {
    for (const PuzzleLine &puzzle : puzzles) walk(puzzle, assistant, walked);
  }
  EXPECT_TRUE(walked.faults.empty()) << walked.faults.size() << " false texts, the first:\n"
                                     << firstFaults(walked.faults);
  EXPECT_TRUE(walked.netFaults.empty()) << walked.netFaults.size() << " false explanations of "
                                        << walked.nets << ", the first:\n"
                                        << firstFaults(walked.netFaults);
  EXPECT_GT(walked.nets, 0) << "the walk meets no forcing net";
  // The walk must reach the case it is about: singles that rest on eliminations.
  EXPECT_GT(walked.singlesWithEliminations, 0);
  EXPECT_GT(walked.hiddenWithEliminations, 0);
  std::printf(
      "walked %d puzzles twice, %d hints, %d singles, %d of them after eliminations (%d hidden), "
      "%d forcing nets\n",
      walked.puzzles / 2, walked.hints, walked.singles, walked.singlesWithEliminations,
      walked.hiddenWithEliminations, walked.nets);
}

// Every failing assumption of the corpus's forcing-net states, not only the first.
TEST(HintClaims, EveryForcingNetStepFollowsFromTheStepsShownBeforeIt) {
  Walked walked;
  for (const corpus::CorpusEntry &entry : corpus::CorpusEntry::readFile(
           std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/solver/solver_corpus.txt")) {
    if (entry.technique != "Forcing Net") continue;
    CandidateGrid grid(entry.puzzle.clues, entry.puzzle.groups, entry.puzzle.isX);
    const ArrowEngine engine;
    for (int i = 0; i < entry.steps; ++i) ASSERT_TRUE(engine.step(grid)) << entry.toString();
    const SudokuMapType map =
        entry.puzzle.irregular ? SudokuMapType::irregular : SudokuMapType::square;
    const SudokuAdjType adj = entry.puzzle.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    const GameCells cells = hint_text_fixtures::gameOf(grid);
    for (const Elimination &e : CellForcingNet().findAll(grid)) {
      const Justification &why = *e.justification;
      ArrowHint step;
      step.name = why.name;
      step.eliminations = {e};
      step.pattern = why.pattern;
      step.chain = why.chain;
      step.forcedMoves = why.forcedMoves;
      const std::shared_ptr<const HintTechnique> t = puzzle::detail::_renderArrowHint(grid, step);
      checkNet(grid, *t, englishExplanation(*t, cells, adj, map),
               entry.toString() + " | " + e.toString(), walked);
    }
  }
  EXPECT_TRUE(walked.netFaults.empty()) << walked.netFaults.size() << " false explanations of "
                                        << walked.nets << ", the first:\n"
                                        << firstFaults(walked.netFaults);
  // The case this is about: moves the contradiction rests on that the path skips.
  EXPECT_GT(walked.netsOffThePath, 0);
  std::printf("checked %d forcing-net explanations, %d with moves off the path\n", walked.nets,
              walked.netsOffThePath);
}

}  // namespace
