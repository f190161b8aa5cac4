/*
 * Turns the nodes of a chain or a forcing net into ordered explanation steps and a summary. A
 * chain gives one step for each link between neighbouring nodes, then one for its two ends and one
 * for the eliminations. A net gives the assumption, the moves that follow from it, and the
 * contradiction. The steps carry the number of arrows drawn so far, which reaches the node count
 * minus one at the end. Both builders read the first and last node unchecked, and the chain
 * builder also the first elimination, so the caller must make sure they exist.
 */
#include <QStringList>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_parts.h"
#include "puzzle/hint_text/hint_labels.h"

namespace puzzle {

namespace hint_explanation_detail {

namespace {

bool hasNatural(const ExplainContext &ctx, int cell, int digit) {
  // Without a callback no cell has natural candidates, so _conjugateHouse finds nothing and strong
  // links get the wording that names no house.
  if (!ctx.naturalCandidates) return false;
  const std::vector<int> digits = ctx.naturalCandidates(cell);
  return std::find(digits.begin(), digits.end(), digit) != digits.end();
}

// The first shared house in which the digit has exactly the two cells as natural places.
std::optional<HintHouse> _conjugateHouse(const ExplainContext &ctx, int a, int b, int digit) {
  for (HintHouse house : ctx.sharedHouses(a, b)) {
    std::vector<int> places;
    for (int cell : ctx.geometry.cellsOf(house)) {
      if (hasNatural(ctx, cell, digit)) places.push_back(cell);
    }
    // With a third natural place the house alone does not show that the digit must go in one of
    // the two cells, so it is not cited as the reason.
    if (places.size() != 2) continue;
    // The places come in the geometry's cell order, which need not be the order of the link, so
    // both orders are accepted.
    if ((places[0] == a && places[1] == b) || (places[0] == b && places[1] == a)) return house;
  }
  return std::nullopt;
}

// Both nodes lie in one cell, so a single cell label serves for the two and the message names both
// digits instead.
ExplanationStep bivalueBeat(const ExplainContext &ctx, HintCandidate a, HintCandidate b,
                            int arrows) {
  const QString cell = ctx.cell(a);
  return _linkBeat(
      ctx, LinkColor::blue, {a, b}, arrows,
      [&](const QString &lead) {
        return ctx.l10n.explainBivalueLead(lead, cell, a.digit, b.digit);
      },
      ctx.l10n.explainBivalue(cell, a.digit, b.digit));
}

ExplanationStep weakBeat(const ExplainContext &ctx, HintCandidate a, HintCandidate b, int arrows) {
  const QString A = ctx.cell(a), B = ctx.cell(b);
  // Only the first node's digit is read: the wording relies on both ends of a link between two
  // cells having the same digit. strongBeat does the same.
  const int d = a.digit;
  const std::vector<HintHouse> shared = ctx.sharedHouses(a.cell, b.cell);
  if (shared.empty()) {
    return _linkBeat(
        ctx, LinkColor::red, {a, b}, arrows,
        [&](const QString &lead) { return ctx.l10n.explainWeakLinkLead(lead, A, B, d); },
        ctx.l10n.explainWeakLink(A, B, d));
  }
  // Cells that share more than one house, such as a row and a box, are described by the first one
  // the geometry lists.
  const QString kind = houseKind(shared.front(), ctx.mapType);
  const int number = shared.front().index + 1;
  return _linkBeat(
      ctx, LinkColor::red, {a, b}, arrows,
      [&](const QString &lead) {
        return ctx.l10n.explainWeakLinkSameHouseLead(lead, A, B, kind, number, d);
      },
      ctx.l10n.explainWeakLinkSameHouse(A, B, kind, number, d));
}

ExplanationStep strongBeat(const ExplainContext &ctx, HintCandidate a, HintCandidate b,
                           int arrows) {
  const QString A = ctx.cell(a), B = ctx.cell(b);
  const int d = a.digit;
  // A house is named only if the live board itself shows the digit confined to these two cells;
  // otherwise the link is stated without a reason.
  const std::optional<HintHouse> house = _conjugateHouse(ctx, a.cell, b.cell, d);
  if (!house) {
    return _linkBeat(
        ctx, LinkColor::blue, {a, b}, arrows,
        [&](const QString &lead) { return ctx.l10n.explainStrongLinkLead(lead, d, A, B); },
        ctx.l10n.explainStrongLink(d, A, B));
  }
  const QString L = ctx.house(*house);
  return _linkBeat(
      ctx, LinkColor::blue, {a, b}, arrows,
      [&](const QString &lead) { return ctx.l10n.explainStrongLinkInHouseLead(lead, L, d, A, B); },
      ctx.l10n.explainStrongLinkInHouse(L, d, A, B));
}

}  // namespace

HintExplanation _chainExplanation(const ExplainContext &ctx) {
  const std::vector<HintCandidate> &nodes = ctx.technique.chain;
  const std::vector<HintStep> &steps = ctx.technique.steps;
  const int k = static_cast<int>(nodes.size());
  HintExplanation result;
  for (int i = 0; i + 1 < k; ++i) {
    const HintCandidate a = nodes[i], b = nodes[i + 1];
    // The cell test comes before the parity test, so a link inside one cell gets the bivalue
    // wording even at an odd index. Links between cells alternate by position: four nodes in four
    // cells read strong (0 to 1), weak (1 to 2), strong (2 to 3), with 1, 2 and 3 arrows.
    if (a.cell == b.cell) {
      result.steps.push_back(bivalueBeat(ctx, a, b, i + 1));
    } else if (i % 2 == 1) {
      result.steps.push_back(weakBeat(ctx, a, b, i + 1));
    } else {
      result.steps.push_back(strongBeat(ctx, a, b, i + 1));
    }
  }

  // The digit of the first elimination stands for the whole chain in the closing steps and the
  // summary.
  const int d = steps.front().target.digit;
  result.steps.push_back(
      plainBeat(ctx.l10n.explainChainEnds(ctx.cell(nodes.front()), ctx.cell(nodes.back()), d),
                {nodes.front(), nodes.back()}, k - 1));

  std::vector<int> targetCells;
  std::vector<HintCandidate> targets;
  for (const HintStep &step : steps) {
    targets.push_back(step.target);
    // The highlight keeps every elimination, while the sentence and its count use distinct cells,
    // so a cell that occurs twice is named once.
    if (std::find(targetCells.begin(), targetCells.end(), step.target.cell) == targetCells.end())
      targetCells.push_back(step.target.cell);
  }
  QStringList labels;
  for (int cell : targetCells) labels << ctx.cell(cell);
  const int count = static_cast<int>(labels.size());
  result.steps.push_back(plainBeat(
      ctx.l10n.explainChainTargets(count, andList(ctx.l10n, labels), d), targets, k - 1, true));
  result.summary = ctx.l10n.explainChainSummary(count, d, labels.front());
  return result;
}

HintExplanation _forcingNetExplanation(const ExplainContext &ctx) {
  const std::vector<HintCandidate> &nodes = ctx.technique.chain;
  const int k = static_cast<int>(nodes.size());
  const HintCandidate assumed = nodes.front();
  const int a = assumed.digit;
  const QString C = ctx.cell(assumed);
  const QString clash = ctx.cell(nodes.back());

  HintExplanation result;
  // The assumption opens the explanation with no arrow; the later steps build on it.
  result.steps.push_back(plainBeat(ctx.l10n.explainNetSuppose(C, a), {assumed}));
  const auto forced = [&](HintCandidate move, std::vector<HintCandidate> rings, int arrows) {
    result.steps.push_back(plainBeat(ctx.l10n.explainNetForced(ctx.cell(move), move.digit),
                                     std::move(rings), arrows));
  };
  // A step of the path draws its arrow; the moves it rests on come first, each where the
  // replay made it, so that every beat follows from those before.
  const std::vector<HintCandidate> &moves = ctx.technique.forcedMoves;
  // Index of the path node reached last, which is also the number of arrows drawn up to it.
  int onPath = 0;
  // The loop starts at the second move, since the opening step stands in for the first. An empty
  // list skips the loop and is handled below.
  for (size_t m = moves.empty() ? 0 : 1; m < moves.size(); ++m) {
    // The first and last node are left out of the search because the opening and closing steps
    // cover them. The iterator arithmetic needs at least two nodes.
    const auto at = std::find(nodes.begin() + 1, nodes.end() - 1, moves[m]);
    if (at == nodes.end() - 1) {
      // A move off the path rings only itself and repeats the current arrow count, so no new arrow
      // appears.
      forced(moves[m], {moves[m]}, onPath);
      continue;
    }
    onPath = static_cast<int>(at - nodes.begin());
    // A move that matches node 2 rings nodes 1 and 2 and shows two arrows, the second leading to
    // it.
    forced(moves[m], {nodes[onPath - 1], nodes[onPath]}, onPath);
  }
  // Without recorded moves the inner nodes of the path are told in order, one arrow more each
  // time.
  if (moves.empty()) {
    for (int i = 1; i + 1 < k; ++i) forced(nodes[i], {nodes[i - 1], nodes[i]}, i);
  }
  // The last node is told as the contradiction rather than as a forced move, so the final arrow,
  // number k - 1, first appears here.
  result.steps.push_back(plainBeat(ctx.l10n.explainNetContradiction(clash, a, C),
                                   {nodes.back(), assumed}, k - 1, true));
  result.summary = ctx.l10n.explainNetSummary(a, C, clash);
  return result;
}

}  // namespace hint_explanation_detail

}  // namespace puzzle
