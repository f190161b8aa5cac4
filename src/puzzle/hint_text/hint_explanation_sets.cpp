/*
 * Explains naked and hidden subsets and the empty rectangle as ordered steps with a summary. A
 * subset gets one sentence about its cells and house, followed by one step for each cell that
 * loses candidates. The empty rectangle gets a fixed argument of five steps: the box, the link
 * outside it, the two cases of that link, and the conclusion they share. Both read the hint's
 * pattern, base houses and eliminations through the context and take their wording from the
 * catalog.
 */
#include <QStringList>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_parts.h"
#include "puzzle/hint_text/hint_labels.h"
#include "puzzle/hints/hint_render.h"

namespace puzzle {

namespace hint_explanation_detail {

namespace {

bool contains(const std::vector<int> &cells, int cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

QString digitList(const AppLocalizations &l10n, const std::vector<int> &digits) {
  QStringList texts;
  for (int digit : digits) texts << QString::number(digit);
  return andList(l10n, texts);
}

// One cell together with the digits it loses, so that a cell hit more than once is explained in a
// single step.
struct Victim {
  int cell;
  std::vector<int> digits;
};

// Steps grouped by target cell in order of first appearance, digits in step order.
std::vector<Victim> victimsOf(const std::vector<HintStep> &steps) {
  std::vector<Victim> victims;
  for (const HintStep &step : steps) {
    auto it = std::find_if(victims.begin(), victims.end(),
                           [&](const Victim &v) { return v.cell == step.target.cell; });
    // Eliminations of 3 in cell 5, 3 in cell 9 and 7 in cell 5 give two victims: cell 5 with 3 and
    // 7, then cell 9 with 3.
    if (it == victims.end()) {
      victims.push_back({step.target.cell, {step.target.digit}});
    } else {
      it->digits.push_back(step.target.digit);
    }
  }
  return victims;
}

std::optional<HintHouse> firstOfType(const std::vector<HintHouse> &houses, HintHouseType type) {
  for (HintHouse h : houses) {
    if (h.type == type) return h;
  }
  return std::nullopt;
}

// Boxes do not count: cells 10 and 20 share a standard box but lie in rows 1 and 2 and columns 1
// and 2, so the answer is false. Cells 10 and 12 share row 1.
bool sharesLine(int a, int b) { return a / 9 == b / 9 || a % 9 == b % 9; }

}  // namespace

HintExplanation _subsetExplanation(const ExplainContext &ctx) {
  const HintTechnique &t = ctx.technique;
  const AppLocalizations &l10n = ctx.l10n;
  const bool naked = isNakedSubsetAtom(t.atom);

  std::vector<int> cells;
  for (const HintCandidate &c : t.pattern) {
    // The pattern lists candidates, so a cell appears once for each of its digits; without this
    // test its label would repeat and the subset's size would come out too large.
    if (!contains(cells, c.cell)) cells.push_back(c.cell);
  }
  // Ascending cell numbers make the labels read row by row, whatever the order of the pattern.
  std::sort(cells.begin(), cells.end());
  QStringList cellLabels;
  for (int cell : cells) cellLabels << ctx.cell(cell);
  const QString cellList = andList(l10n, cellLabels);
  const QString size = QString::number(cells.size());

  std::vector<HintHouse> shared = ctx.geometry.sharedHousesOfAll(cells);
  std::erase_if(shared, [](HintHouse h) { return h.index < 0; });

  QString sentence;
  if (naked) {
    QStringList houseLabels;
    for (HintHouse h : shared) houseLabels << ctx.house(h);
    // With no nameable house left, the sentence falls back to a general phrase instead of an empty
    // list.
    const QString houses = shared.empty() ? l10n.explainSharedHouses() : andList(l10n, houseLabels);
    sentence = l10n.explainNakedSubset(size, cellList, houses);
  } else {
    // The base house comes first because the cells may share a second house, such as a box, while
    // the digits are confined to them in only one.
    const QString house = !t.baseHouses.empty() ? ctx.house(t.baseHouses.front())
                          : !shared.empty()     ? ctx.house(shared.front())
                                                : l10n.explainThisHouse();
    sentence = l10n.explainHiddenSubset(size, house, cellList);
  }

  HintExplanation result;
  result.steps.push_back(plainBeat(sentence, t.pattern));
  for (const Victim &victim : victimsOf(t.steps)) {
    const int n = static_cast<int>(victim.digits.size());
    const QString label = ctx.cell(victim.cell);
    const QString digits = digitList(l10n, victim.digits);
    QString text;
    if (naked) {
      // The victim need not lie in every house the subset shares, so the step names the first one
      // that also holds the victim. If none does, for example because its group is unknown, a
      // general phrase takes its place.
      auto holder = std::find_if(shared.begin(), shared.end(), [&](HintHouse h) {
        return contains(ctx.geometry.cellsOf(h), victim.cell);
      });
      const QString house = holder != shared.end() ? ctx.house(*holder) : l10n.explainAHouse();
      text = l10n.explainNakedSubsetVictim(n, label, house, digits);
    } else {
      text = l10n.explainHiddenSubsetVictim(n, label, digits);
    }
    std::vector<HintCandidate> rings;
    for (int digit : victim.digits) rings.push_back({victim.cell, digit});
    result.steps.push_back(plainBeat(text, rings, 0, true));
  }
  // The summary repeats the opening sentence, which already states the whole subset.
  result.summary = sentence;
  return result;
}

HintExplanation _emptyRectangleExplanation(const ExplainContext &ctx) {
  const HintTechnique &t = ctx.technique;
  const AppLocalizations &l10n = ctx.l10n;
  const std::optional<HintHouse> row = firstOfType(t.baseHouses, HintHouseType::row);
  const std::optional<HintHouse> col = firstOfType(t.baseHouses, HintHouseType::col);
  // Without both lines the sentences have nothing to name.
  if (!row || !col) return HintExplanation::empty();

  // The last two pattern entries are read as the ends of the link, so the pattern's order matters.
  // buildExplanation has checked that there are at least two.
  const HintCandidate p = t.pattern[t.pattern.size() - 2];
  const HintCandidate q = t.pattern.back();
  // The argument is told for the first elimination only, and its digit serves for every sentence.
  const HintCandidate target = t.steps.front().target;
  const int d = target.digit;
  const QString W = regionKindWord(ctx.mapType);
  // The near end is the one in the target's row or column. With the target in cell 12 (row 1,
  // column 3) and p in cell 66 (row 7, column 3), p is near and q far. If p shares no line, q is
  // taken without a test.
  const HintCandidate nearEnd = sharesLine(p.cell, target.cell) ? p : q;
  const HintCandidate farEnd = sharesLine(p.cell, target.cell) ? q : p;
  const QString N = ctx.cell(nearEnd), F = ctx.cell(farEnd), T = ctx.cell(target);
  const QString R = ctx.house(*row), K = ctx.house(*col);
  // Names whichever of the two base lines holds the target: cell 12 is in row 1, so a base row
  // with index 1 gives the row, any other the column.
  const QString line = target.cell / 9 == row->index ? R : K;

  std::vector<HintCandidate> boxCandidates;
  for (const HintCandidate &c : t.pattern) {
    // Entries in the cells of the link are left out, so the first step highlights only the box's
    // part of the pattern.
    if (c.cell != p.cell && c.cell != q.cell) boxCandidates.push_back(c);
  }

  HintExplanation result;
  result.steps.push_back(plainBeat(l10n.explainEmptyRectangleBox(W, d, R, K), boxCandidates));
  // A link step is used for its coloured wording, but with an arrow count of 0.
  result.steps.push_back(_linkBeat(
      ctx, LinkColor::blue, {nearEnd, farEnd}, 0,
      [&](const QString &lead) { return l10n.explainEmptyRectangleLinkLead(lead, d, N, F); },
      l10n.explainEmptyRectangleLink(d, N, F)));
  result.steps.push_back(plainBeat(l10n.explainEmptyRectangleDirect(N, T, d), {nearEnd, target}));
  result.steps.push_back(
      plainBeat(l10n.explainEmptyRectangleIndirect(W, F, d, line, T), {farEnd, target}));
  // Eliminations are shown only now, once both cases of the link have led to the same result.
  result.steps.push_back(plainBeat(l10n.explainEmptyRectangleConclusion(d, T), {target}, 0, true));
  result.summary = l10n.explainEmptyRectangleSummary(N, F, d, T);
  return result;
}

}  // namespace hint_explanation_detail

}  // namespace puzzle
