/*
 * Builds the wording of a hint card and carries the hint out on the engine. Both parts branch in
 * the same order: a mistake first, then a placement, then eliminations, so the button's label
 * matches what applying does; a change to one needs the same change in the other. Several steps
 * may name the same candidate, so the text counts distinct targets and applying handles each one
 * once.
 */
#include "widgets/board/hint_card_text.h"

#include <QStringList>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/hint_text/hint_labels.h"
#include "puzzle/hint_text/technique_prose.h"
#include "puzzle/hints/hint_render.h"

namespace widgets {

using puzzle::HintCandidate;

std::vector<HintCandidate> distinctTargets(const std::vector<puzzle::HintStep> &steps) {
  std::vector<HintCandidate> targets;
  for (const puzzle::HintStep &step : steps) {
    // The search keeps the order of first appearance, which decides the candidates the summary
    // names.
    if (std::find(targets.begin(), targets.end(), step.target) == targets.end()) {
      targets.push_back(step.target);
    }
  }
  return targets;
}

QString summarizeEliminations(const std::vector<puzzle::HintStep> &steps,
                              const AppLocalizations &l10n) {
  const std::vector<HintCandidate> targets = distinctTargets(steps);
  if (targets.empty()) return l10n.hintApplyTechnique();
  QStringList named;
  // At most three are named: five targets give three names and a remainder of 2.
  for (size_t i = 0; i < targets.size() && i < 3; ++i) {
    named << l10n.hintEraseDigitAtCell(targets[i].digit,
                                       puzzle::displayCellLabel(l10n, targets[i].cell));
  }
  const QString joined = named.join(l10n.listSeparator());
  if (targets.size() > 3) return l10n.hintAndMore(joined, static_cast<int>(targets.size()) - 3);
  return l10n.hintEraseSummary(joined);
}

namespace detail {

HintCardText hintCardText(const puzzle::Hint &hint, const puzzle::HintExplanation &explanation,
                          const AppLocalizations &l10n, puzzle::SudokuMapType mapType) {
  HintCardText text;
  // A mistake takes precedence over a technique and returns early, leaving the subtitle and showMe
  // at their defaults.
  if (hint.mistake) {
    const QString cell = puzzle::displayCellLabel(l10n, hint.mistake->cell);
    text.mistake = true;
    // A nonzero erasedDigit means a candidate was wrongly erased; zero means the cell holds a
    // wrong digit.
    if (hint.mistake->erasedDigit != 0) {
      text.title = l10n.hintErasedCandidateTitle(cell);
      text.prose = l10n.hintErasedCandidateProse();
      text.applyLabel = l10n.hintRestoreIt();
    } else {
      text.title = l10n.hintWrongDigitTitle(cell);
      text.prose = l10n.hintWrongDigitProse();
      text.applyLabel = l10n.hintClearIt();
    }
    return text;
  }
  if (!hint.technique) return text;
  const puzzle::HintTechnique &technique = *hint.technique;
  // Explanation steps bring their own summary as prose; without them the technique's general text
  // is used.
  const bool beats = !explanation.steps.empty();
  text.title = puzzle::techniqueLabel(l10n, technique.atom, mapType);
  text.prose = beats ? explanation.summary : puzzle::techniqueProse(l10n, technique, mapType);
  text.showMe = explanation.needsShowMe();
  if (technique.placement) {
    text.subtitle = l10n.hintPlaceDigit(technique.placement->digit,
                                        puzzle::displayCellLabel(l10n, technique.placement->cell));
    text.applyLabel = l10n.hintPlaceIt();
  } else {
    // A subset technique with explanation steps gets no subtitle; other eliminations list what to
    // erase.
    if (!(puzzle::isSubsetAtom(technique.atom) && beats)) {
      text.subtitle = summarizeEliminations(technique.steps, l10n);
    }
    // Two steps that erase the same candidate count as one here.
    text.applyLabel =
        l10n.hintEraseNCandidate(static_cast<int>(distinctTargets(technique.steps).size()));
  }
  return text;
}

void applyHint(puzzle::PuzzleEngine &engine) {
  // This shared pointer keeps the hint alive while the calls below change the engine, including
  // the final dismissal.
  const std::shared_ptr<const puzzle::Hint> hint = engine.hint();
  if (!hint) return;
  engine.changeQuietly([&] {
    if (hint->mistake) {
      if (hint->mistake->erasedDigit != 0) {
        // A toggle restores the candidate because it is erased at this point; a second call would
        // flip it again.
        engine.toggleElimBit(hint->mistake->cell, hint->mistake->erasedDigit);
      } else {
        engine.clearUserAnswer(hint->mistake->cell);
      }
    } else if (hint->technique && hint->technique->placement) {
      const HintCandidate place = *hint->technique->placement;
      engine.selectCell(place.cell);
      const std::optional<puzzle::CellData> data = engine.cell(place.cell);
      // The call flips the mode, so it is made only for a cell now showing candidates, which turns
      // it to its digit face.
      if (data && data->smallMode) engine.toggleSmallMode(place.cell);
      engine.setUserAnswer(place.cell, place.digit);
    } else if (hint->technique) {
      std::vector<int> codes;
      for (const puzzle::HintStep &step : hint->technique->steps) {
        const HintCandidate target = step.target;
        const int code = puzzle::candidateCode(target.cell, target.digit);
        // A repeated target is skipped, so codes lists each candidate once.
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
        // Recorded before the checks below, so commitEliminations also receives targets that need
        // no toggle, such as those in filled cells.
        codes.push_back(code);
        const std::optional<puzzle::CellData> data = engine.cell(target.cell);
        if (!data || data->given != 0 || data->userDigit != 0) continue;
        if (!data->smallMode) engine.toggleSmallMode(target.cell);
        // Toggling a candidate already gone would bring it back, so its bit is tested first. The
        // shift binds before the &: candidates 3 and 5 are 40, and 40 >> 5 & 1 is 1.
        if ((data->candidates >> target.digit & 1) != 0) {
          engine.toggleElimBit(target.cell, target.digit);
        }
      }
      engine.commitEliminations(codes);
    }
    // Comes last, after whichever branch ran, since the branches still read the hint.
    engine.dismissHint();
  });
}

}  // namespace detail

}  // namespace widgets
