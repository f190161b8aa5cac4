#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "puzzle/core/board_geometry.h"
#include "puzzle/hint_text/hint_explanation_builder.h"

namespace puzzle {

// Shared by the explanation builders; not for use elsewhere.
namespace hint_explanation_detail {

// Stands where a Lead message puts the colour word.
inline constexpr QChar kColorMarker = QChar(0xE000);

struct ExplainContext {
  const AppLocalizations &l10n;
  const HintTechnique &technique;
  const NaturalCandidatesFn &naturalCandidates;
  const BoardGeometry &geometry;
  SudokuMapType mapType;
  bool hintArrows;

  QString cell(int index) const;
  QString cell(HintCandidate c) const { return cell(c.cell); }
  QString house(HintHouse h) const;
  // Houses holding both cells, skipping groups the region callback could not name.
  std::vector<HintHouse> sharedHouses(int a, int b) const;
};

ExplanationStep plainBeat(QString text, std::vector<HintCandidate> highlight, int arrows = 0,
                          bool showsEliminations = false);

ExplanationStep _linkBeat(const ExplainContext &ctx, LinkColor color,
                          std::vector<HintCandidate> highlight, int arrows,
                          const std::function<QString(const QString &lead)> &leadMessage,
                          const QString &plainMessage);

HintExplanation _emptyRectangleExplanation(const ExplainContext &ctx);
HintExplanation _subsetExplanation(const ExplainContext &ctx);
HintExplanation _forcingNetExplanation(const ExplainContext &ctx);
HintExplanation _chainExplanation(const ExplainContext &ctx);

}  // namespace hint_explanation_detail

}  // namespace puzzle
