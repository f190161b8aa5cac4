// The English texts of one real hint of each technique of the solver corpus, kept in a
// golden file. Set GRIVELLE_UPDATE_GOLDEN=1 to write the file afresh, then read the diff.
#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_builder.h"
#include "puzzle/hint_text/hint_labels.h"
#include "puzzle/hint_text/hint_overlay_support.h"
#include "puzzle/hints/hint_render.h"
#include "puzzle/solver/arrow_engine.h"
#include "puzzle/hint_text/technique_prose.h"
#include "hint_text_fixtures.h"
#include "solution_search.h"
#include "solver_corpus.h"

using namespace puzzle;
using namespace solver;
using namespace corpus;

namespace {

// Both paths start from a source directory fixed at build time, so the test reads and rewrites the
// checked-in files whatever the working directory is.
const std::string kCorpus =
    std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/solver/solver_corpus.txt";
const std::string kGolden =
    std::string(GRIVELLE_SOURCE_DIR) + "/tests/puzzle/hint_text/hint_texts_golden.txt";

// Keeps the order of the list, so a mere reordering by the builder also shows up in the golden
// diff. In English, cell 3 with digit 7 comes out as "r1c4#7"; an empty list gives an empty
// string.
std::string candidates(const AppLocalizations &l10n, const std::vector<HintCandidate> &list) {
  QStringList out;
  for (const HintCandidate &c : list)
    out << displayCellLabel(l10n, c.cell) + "#" + QString::number(c.digit);
  return out.join(' ').toStdString();
}

std::string beatLine(const AppLocalizations &l10n, const ExplanationStep &beat) {
  std::ostringstream out;
  out << "  beat: " << beat.text.toStdString() << "\n    arrows " << beat.arrowCount << ", rings "
      << candidates(l10n, beat.highlight) << (beat.showsEliminations ? ", eliminations" : "");
  if (beat.color) {
    // The colour offsets count QString characters with the end exclusive, so the word is cut out
    // before the conversion to UTF-8. Cutting the converted bytes would go wrong after any
    // non-ASCII character.
    out << ", " << (*beat.color == LinkColor::blue ? "blue" : "red") << " word \""
        << beat.text.mid(beat.colorStart, beat.colorEnd - beat.colorStart).toStdString() << "\" at "
        << beat.colorStart;
  }
  out << "\n";
  return out.str();
}

// The label, prose and explanation (hint arrows on) of the corpus entry's hint.
std::string textsOf(const AppLocalizations &l10n, const CorpusEntry &entry) {
  CandidateGrid grid(entry.puzzle.clues, entry.puzzle.groups, entry.puzzle.isX);
  std::optional<std::vector<int>> solution = solution_search::first(grid);
  // EXPECT with a plain return is used because ASSERT macros cannot return from a function that
  // yields a value.
  EXPECT_TRUE(solution) << entry.toString();
  if (!solution) return {};
  grid.setSolution(*solution);
  const ArrowEngine engine;
  // Replays the recorded number of solver steps to reach the board on which the entry's technique
  // is due. An early stop becomes part of the text, so it shows up as a golden difference.
  for (int i = 0; i < entry.steps; ++i) {
    if (!engine.step(grid)) return "driver stopped early\n";
  }
  const std::optional<ArrowHint> step = engine.hintStep(grid);
  EXPECT_TRUE(step) << entry.toString();
  if (!step) return {};
  const std::shared_ptr<const HintTechnique> hint = puzzle::detail::_renderArrowHint(grid, *step);
  const SudokuMapType map =
      entry.puzzle.irregular ? SudokuMapType::irregular : SudokuMapType::square;
  const SudokuAdjType adj = entry.puzzle.isX ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
  // These cells carry digits and groups but none of the grid's erasures, so the candidate callback
  // below works from placed digits alone.
  const hint_overlay::GameCells cells = hint_text_fixtures::gameOf(grid);
  const HintExplanation explanation = buildExplanation(
      l10n, *hint, [&](int cell) { return hint_overlay::_naturalCandidates(cells, adj, cell); },
      [&](int cell) { return hint_overlay::regionOf(cells, cell); }, map, true);

  std::ostringstream out;
  out << "== " << entry.technique << " | " << entry.steps << " | " << formatPuzzleLine(entry.puzzle)
      << "\n"
      << "label: " << techniqueLabel(l10n, hint->atom, map).toStdString() << " (id " << hint->atom
      << ")\n"
      << "prose: " << techniqueProse(l10n, *hint, map).toStdString() << "\n";
  // The lines from here on appear only when the hint has the part: a placement, erasures, a
  // summary with its beats.
  if (hint->placement) out << "places: " << candidates(l10n, {*hint->placement}) << "\n";
  std::vector<HintCandidate> targets;
  for (const HintStep &s : hint->steps) targets.push_back(s.target);
  if (!targets.empty()) out << "erases: " << candidates(l10n, targets) << "\n";
  if (!explanation.steps.empty()) out << "summary: " << explanation.summary.toStdString() << "\n";
  for (const ExplanationStep &beat : explanation.steps) out << beatLine(l10n, beat);
  return out.str();
}

// A file that cannot be opened reads as an empty string, so a missing golden file fails the
// comparison instead of crashing.
std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HintTextsGolden, OneHintOfEachCorpusTechniqueInEnglish) {
  const std::vector<CorpusEntry> corpus = CorpusEntry::readFile(kCorpus);
  ASSERT_FALSE(corpus.empty());
  const std::unique_ptr<AppLocalizations> en =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  std::set<std::string> seen;
  std::string texts;
  for (const CorpusEntry &entry : corpus) {
    // Only the first corpus entry of a technique is used; later ones are skipped before any
    // solving is done.
    if (!seen.insert(entry.technique).second) continue;
    const std::string block = textsOf(*en, entry);
    // A private-use character must not reach finished text. It is converted to UTF-8 first because
    // the block holds UTF-8 bytes.
    EXPECT_EQ(block.find(QString(QChar(0xE000)).toStdString()), std::string::npos) << block;
    EXPECT_EQ(block.find("Unknown technique"), std::string::npos) << block;
    texts += block + "\n";
  }
  // The variable only has to exist, so even a value of 0 rewrites the file. The run then counts as
  // skipped, since nothing was compared.
  if (std::getenv("GRIVELLE_UPDATE_GOLDEN")) {
    std::ofstream(kGolden) << texts;
    GTEST_SKIP() << "wrote " << kGolden;
  }
  EXPECT_EQ(texts, readFile(kGolden)) << "rerun with GRIVELLE_UPDATE_GOLDEN=1 and review the diff";
}

}  // namespace
