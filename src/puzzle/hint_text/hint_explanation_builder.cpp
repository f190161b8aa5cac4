/*
 * Picks the explanation that fits a hint and supplies the pieces it is assembled from.
 * buildExplanation works out the board geometry from the region callback, bundles it with the
 * other inputs in an ExplainContext, and hands that to one of four builders, or returns the empty
 * explanation when the hint lacks what they read. The builders come back here for their steps,
 * through plainBeat and _linkBeat, and for cell and house labels, through the context.
 */
#include "puzzle/hint_text/hint_explanation_builder.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_parts.h"
#include "puzzle/hint_text/hint_labels.h"
#include "puzzle/hints/hint_render.h"

namespace puzzle {

namespace hint_explanation_detail {

QString ExplainContext::cell(int index) const { return displayCellLabel(l10n, index); }

QString ExplainContext::house(HintHouse h) const { return houseLabel(l10n, h, mapType); }

std::vector<HintHouse> ExplainContext::sharedHouses(int a, int b) const {
  std::vector<HintHouse> houses = geometry.sharedHouses(a, b);
  // A house with a negative index has no number to show: labels print index + 1, so -1 would read
  // as house 0.
  std::erase_if(houses, [](HintHouse h) { return h.index < 0; });
  return houses;
}

ExplanationStep plainBeat(QString text, std::vector<HintCandidate> highlight, int arrows,
                          bool showsEliminations) {
  ExplanationStep step;
  step.text = std::move(text);
  step.highlight = std::move(highlight);
  step.arrowCount = arrows;
  step.showsEliminations = showsEliminations;
  return step;
}

ExplanationStep _linkBeat(const ExplainContext &ctx, LinkColor color,
                          std::vector<HintCandidate> highlight, int arrows,
                          const std::function<QString(const QString &lead)> &leadMessage,
                          const QString &plainMessage) {
  // With arrows off there is no colour to name, so the step's colour and span fields are left
  // untouched.
  if (!ctx.hintArrows) return plainBeat(plainMessage, std::move(highlight), arrows);
  // The marker goes through the translation in place of the colour word, so the word's position
  // can be found wherever the language puts it in the sentence.
  QString text = leadMessage(QString(kColorMarker));
  ExplanationStep step = plainBeat(text, std::move(highlight), arrows);
  const qsizetype at = text.indexOf(kColorMarker);
  // A message that does not use its lead has no marker; the step then has no colour and no span.
  if (at < 0) return step;
  const QString word = ctx.l10n.explainArrowColor(color == LinkColor::blue ? QStringLiteral("blue")
                                                                           : QStringLiteral("red"));
  step.text = text.replace(kColorMarker, word);
  step.color = color;
  // The span is half-open and counted in QString units: a marker at 4 replaced by a three-letter
  // word gives 4 to 7. The offset found before the replacement still holds, because nothing ahead
  // of the first marker changes.
  step.colorStart = static_cast<int>(at);
  step.colorEnd = static_cast<int>(at + word.size());
  return step;
}

}  // namespace hint_explanation_detail

namespace {

using namespace hint_explanation_detail;

bool hasDiagonalHouse(const HintTechnique &technique) {
  const std::vector<HintHouse> houses = technique.allHouses();
  return std::any_of(houses.begin(), houses.end(),
                     [](HintHouse h) { return h.type == HintHouseType::diagonal; });
}

}  // namespace

HintExplanation buildExplanation(const AppLocalizations &l10n, const HintTechnique &technique,
                                 const NaturalCandidatesFn &naturalCandidates,
                                 const RegionFn &regionOf, SudokuMapType mapType, bool hintArrows) {
  std::vector<int> groups(kCellCount);
  // An empty callback cannot be called, so without one every cell gets the unknown group -1.
  for (int cell = 0; cell < kCellCount; ++cell) groups[cell] = regionOf ? regionOf(cell) : -1;
  const BoardGeometry geometry(groups, hasDiagonalHouse(technique));
  // The context only refers to the arguments and to the local geometry, so a builder must not keep
  // it beyond this call.
  const ExplainContext ctx{l10n, technique, naturalCandidates, geometry, mapType, hintArrows};

  const size_t steps = technique.steps.size();
  const size_t chain = technique.chain.size();
  // The size checks are the builder's preconditions: it reads the last two pattern entries and the
  // first step unchecked.
  if (technique.atom == technique_id::emptyRectangle && steps >= 1 &&
      technique.pattern.size() >= 2 && technique.baseHouses.size() >= 3) {
    return _emptyRectangleExplanation(ctx);
  }
  if (isSubsetAtom(technique.atom) && steps >= 2) return _subsetExplanation(ctx);
  // This test must come before the general chain test, which a forcing net with four or more nodes
  // would also pass.
  if (technique.atom == technique_id::forcingNet && chain >= 2 && steps >= 1) {
    return _forcingNetExplanation(ctx);
  }
  if (chain >= 4 && steps >= 1) return _chainExplanation(ctx);
  return HintExplanation::empty();
}

}  // namespace puzzle
