/*
 * Writes the one-paragraph description of a hint. techniqueProse gathers the labels a message may
 * need in a ProseParts and then branches by technique id to a function for singles, sets, fish,
 * wings or chains, or straight to a catalog message. Those functions check that the hint holds the
 * houses, cells and target their sentence names, and otherwise return a more general text.
 * ProseParts does not check its indexed and front accesses, so these tests have to come first.
 */
#include "puzzle/hint_text/technique_prose.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

#include "l10n/app_localizations.h"
#include "puzzle/core/technique_ids.h"
#include "puzzle/hint_text/hint_labels.h"

namespace puzzle {

namespace {

// What the prose messages take from a hint, each label in the catalog's language.
struct ProseParts {
  // Both references belong to the caller; the parts are meant to live only as long as one
  // techniqueProse call.
  const AppLocalizations &l10n;
  const HintTechnique &t;
  SudokuMapType mapType;
  QString W;
  QStringList base, cover;
  // The candidate the prose is about: the digit placed or, failing that, the first one eliminated.
  // It stays empty when the hint has neither.
  std::optional<HintCandidate> focus;
  QString X;
  int d = 0;

  ProseParts(const AppLocalizations &catalog, const HintTechnique &technique, SudokuMapType map)
      : l10n(catalog), t(technique), mapType(map), W(regionKindWord(map)) {
    for (HintHouse h : t.baseHouses) base << houseLabel(l10n, h, mapType);
    for (HintHouse h : t.coverHouses) cover << houseLabel(l10n, h, mapType);
    // A placement outranks the eliminations, so a hint with both is described by the digit it
    // sets.
    if (t.placement) {
      focus = t.placement;
    } else if (!t.steps.empty()) {
      focus = t.steps.front().target;
    }
    // Without a focus the label stays empty and the digit 0, values that would read as nonsense in
    // a sentence. Functions that print them test focus first.
    if (focus) {
      X = displayCellLabel(l10n, focus->cell);
      d = focus->digit;
    }
  }

  bool hasBase() const { return !base.isEmpty(); }
  // Two houses on each side are the least that fishProse reads by index; larger fish are not
  // checked for their full size.
  bool hasFish() const { return base.size() >= 2 && cover.size() >= 2; }
  QString cell(int index) const { return displayCellLabel(l10n, index); }
  // The entry must exist, so callers compare the pattern's size with the highest entry they name.
  QString patternCell(size_t entry) const { return cell(t.pattern[entry].cell); }
  // Reads the first cover house, so it may be called only after hasFish. A house of any type but
  // column counts as a row here.
  QString axis() const {
    return t.coverHouses.front().type == HintHouseType::col ? QStringLiteral("column")
                                                            : QStringLiteral("row");
  }
  QString joinedBase() const { return base.join(l10n.listSeparator()); }
  QString joinedCover() const { return cover.join(l10n.listSeparator()); }
};

QString sizeWord(int size) { return QString::number(size); }

QString _fallbackPlace(const ProseParts &p) {
  if (!p.t.placement) return p.l10n.proseFallbackPlaceGeneric();
  return p.l10n.proseFallbackPlace(p.t.placement->digit, p.cell(p.t.placement->cell));
}

// A short reason for the techniques whose full sentence may be out of reach; the others give no
// value and _fallbackElim then states only the number of eliminations.
std::optional<QString> _genericTechniqueGist(const ProseParts &p) {
  using namespace technique_id;
  switch (p.t.atom) {
    case xWing:
    case swordfish:
    case jellyfish:
    case finnedXWing:
    case finnedSwordfish:
    case finnedJellyfish: return p.l10n.proseGistFish();
    case pointing: return p.l10n.proseGistLockedPointing(p.W);
    case claiming: return p.l10n.proseGistLockedClaiming(p.W);
    case nakedPair:
    case nakedTriple:
    case nakedQuad: return p.l10n.proseGistNakedSubset();
    case hiddenPair:
    case hiddenTriple:
    case hiddenQuad: return p.l10n.proseGistHiddenSubset();
    default: return std::nullopt;
  }
}

QString _fallbackElim(const ProseParts &p) {
  if (p.t.steps.empty()) return p.l10n.proseFallbackElimNone();
  // Counts eliminated candidates, not cells: two digits removed from one cell count as 2.
  const int n = static_cast<int>(p.t.steps.size());
  const std::optional<QString> gist = _genericTechniqueGist(p);
  return gist ? p.l10n.proseFallbackElim(*gist, n) : p.l10n.proseFallbackElimGeneric(n);
}

// A cell may occur more than once in a chain, so the list's length would overstate the number of
// cells.
int distinctCells(const std::vector<HintCandidate> &candidates) {
  std::vector<int> cells;
  for (const HintCandidate &c : candidates) {
    if (std::find(cells.begin(), cells.end(), c.cell) == cells.end()) cells.push_back(c.cell);
  }
  return static_cast<int>(cells.size());
}

// The digits besides d that no filled peer of the cell holds: they are gone from its
// candidates, or erased by the hint's premises, not placed.
QStringList unplacedDigits(const ProseParts &p) {
  std::array<bool, 10> placed{};
  for (const HintCandidate &peer : p.t.pattern) {
    if (peer.digit >= 1 && peer.digit <= 9) placed[peer.digit] = true;
  }
  QStringList digits;
  for (int digit = 1; digit <= 9; ++digit) {
    // With d = 5 and filled peers holding 1, 2, 3, 4, 6, 7 and 8, only 9 remains. It must have
    // been ruled out in another way, and nakedSingleProse says so.
    if (digit != p.d && !placed[digit]) digits << QString::number(digit);
  }
  return digits;
}

QString nakedSingleProse(const ProseParts &p) {
  const AppLocalizations &l = p.l10n;
  const QStringList unplaced = unplacedDigits(p);
  // If the filled peers account for the eight other digits, the plain sentence suffices; otherwise
  // the longer one lists the digits that were erased rather than placed.
  if (unplaced.isEmpty()) return l.proseNakedSingle(orList(l, p.base), p.X, p.d);
  return l.proseNakedSingleErased(orList(l, p.base), p.X, p.d, andList(l, unplaced));
}

QString hiddenSingleProse(const ProseParts &p) {
  const AppLocalizations &l = p.l10n;
  // When earlier eliminations are needed to leave a single place for the digit, the longer
  // sentence names their cells, one label for each elimination.
  if (p.t.neededEliminations.empty()) return l.proseHiddenSingle(p.base.front(), p.d, p.X);
  QStringList cells;
  for (const HintCandidate &c : p.t.neededEliminations) cells << p.cell(c.cell);
  return l.proseHiddenSingleErased(p.base.front(), p.d, p.X, andList(l, cells));
}

QString singlesProse(const ProseParts &p) {
  using namespace technique_id;
  // The functions called below read the first base house and the target unchecked, so this guard
  // stands for them too.
  if (!p.hasBase() || !p.focus) return _fallbackPlace(p);
  switch (p.t.atom) {
    case elimination:
    case nakedSingle: return nakedSingleProse(p);
    case fullHouse: return p.l10n.proseFullHouse(p.base.front(), p.d);
    default: return hiddenSingleProse(p);  // hiddenSingle, hiddenSingleBox, hiddenSingleLine
  }
}

QString setsProse(const ProseParts &p) {
  using namespace technique_id;
  const AppLocalizations &l = p.l10n;
  const int id = p.t.atom;
  const bool ready = p.hasBase() && p.focus;
  if (id == pointing || id == claiming) {
    // These two also name a cover house, which the other sets do not need, so they are handled
    // before the common guard.
    if (!ready || p.cover.isEmpty()) return _fallbackElim(p);
    return id == pointing ? l.proseLockedCandPointing(p.base.front(), p.d, p.cover.front())
                          : l.proseLockedCandClaiming(p.base.front(), p.d, p.cover.front(), p.W);
  }
  if (!ready) return _fallbackElim(p);
  switch (id) {
    case nakedPair: return l.proseNakedPair(p.base.front(), andList(l, p.base));
    case nakedTriple:
    case nakedQuad:
      // The size follows from the distance between ids, so the pair, triple and quad must stay
      // consecutive: with nakedPair at 36, id 37 gives 3 and id 38 gives 4. The hidden subsets
      // below count from hiddenPair in the same way.
      return l.proseNakedTupleK(sizeWord(id - nakedPair + 2), p.base.front(), andList(l, p.base));
    case hiddenPair: return l.proseHiddenPair(p.base.front());
    default:  // hiddenTriple, hiddenQuad
      return l.proseHiddenTupleK(sizeWord(id - hiddenPair + 2), p.base.front());
  }
}

QString fishProse(const ProseParts &p) {
  using namespace technique_id;
  const AppLocalizations &l = p.l10n;
  const int id = p.t.atom;
  if (id == xWing) {
    // The sentence names two base and two cover houses by index, so both lists must have two
    // entries.
    if (!p.hasFish() || !p.focus) return _fallbackElim(p);
    return l.proseXWing(p.d, p.base[0], p.base[1], p.cover[0], p.cover[1], p.axis());
  }
  if (id == swordfish || id == jellyfish) {
    const QString size = sizeWord(id == swordfish ? 3 : 4);
    // Swordfish and jellyfish have a fallback that still tells their size, unlike the X-Wing,
    // which uses the common one.
    if (!p.hasFish() || !p.focus) return l.proseFishFallback(size);
    const QString baseAxis = p.t.baseHouses.front().type == HintHouseType::row
                                 ? QStringLiteral("row")
                                 : QStringLiteral("column");
    return l.proseFishGeneric(p.d, p.joinedBase(), p.joinedCover(), size, p.axis(), baseAxis);
  }
  // finnedXWing, finnedSwordfish, finnedJellyfish
  if (!p.hasFish() || !p.focus) return l.proseFinnedFishFallback(p.W);
  // The size again depends on consecutive ids: finnedXWing gives 2, finnedSwordfish 3 and
  // finnedJellyfish 4.
  return l.proseFinnedFish(sizeWord(id - finnedXWing + 2), p.d, p.joinedBase(), p.joinedCover(),
                           p.W, p.X);
}

QString wingsProse(const ProseParts &p) {
  using namespace technique_id;
  const AppLocalizations &l = p.l10n;
  const size_t entries = p.t.pattern.size();
  switch (p.t.atom) {
    case xyzWing:
      if (!p.focus) return l.proseXYZWingFallback();
      // Entries 0, 3 and 5 fit a pattern that lists three candidates of one cell, then two for
      // each of two others, seven together. A shorter pattern gets the sentence that names only
      // the digit and the target.
      return entries >= 7 ? l.proseXYZWingNamed(p.d, p.patternCell(0), p.patternCell(3),
                                                p.patternCell(5), p.X)
                          : l.proseXYZWing(p.d, p.X);
    case wWing: {
      if (!p.focus) return l.proseWWingFallback();
      // Without a base house the link is said to run through a shared unit, so the sentence stays
      // complete.
      const QString house = p.hasBase() ? p.base.front() : l.proseSharedUnit();
      return entries >= 6 ? l.proseWWingNamed(p.d, p.patternCell(0), p.patternCell(2), house, p.X)
                          : l.proseWWing(p.d, house, p.X);
    }
    default:  // xyWingOrXyzWing, xyWing
      if (!p.focus) return l.proseXYWingFallback();
      // With two entries for each cell, entries 0, 2 and 4 are the first of three different cells.
      return entries >= 6 ? l.proseXYWingNamed(p.d, p.patternCell(0), p.patternCell(2),
                                               p.patternCell(4), p.X)
                          : l.proseXYWing(p.d, p.X);
  }
}

QString chainsProse(const ProseParts &p) {
  const AppLocalizations &l = p.l10n;
  const std::vector<HintCandidate> &chain = p.t.chain;
  if (p.t.atom == technique_id::xChain) {
    if (chain.empty() || !p.focus) return l.proseXChainFallback();
    // The number of cells comes from the nodes themselves, so nothing here depends on how many
    // entries a cell has.
    return l.proseXChain(p.d, distinctCells(chain), p.cell(chain.front().cell),
                         p.cell(chain.back().cell));
  }
  // An XY-Chain lists two entries per cell.
  const int cells = static_cast<int>((chain.size() + 1) / 2);
  // Six entries make three cells, the least this sentence describes; four make two and get the
  // fallback. An empty chain gives 0 and stops here as well, before front and back are read.
  if (cells < 3 || !p.focus) return l.proseXYChainFallback();
  return l.proseXYChain(p.d, cells, p.cell(chain.front().cell), p.cell(chain.back().cell));
}

}  // namespace

QString techniqueProse(const AppLocalizations &l10n, const HintTechnique &technique,
                       SudokuMapType mapType) {
  using namespace technique_id;
  const ProseParts p(l10n, technique, mapType);
  // The groups must match the functions they lead to: their default branches take any id they do
  // not test for, so an id sent to the wrong one would get another technique's sentence.
  switch (technique.atom) {
    case elimination:
    case hiddenSingle:
    case fullHouse:
    case nakedSingle:
    case hiddenSingleBox:
    case hiddenSingleLine: return singlesProse(p);
    case givenClue: return l10n.proseOriginalClue();
    case lockedCandidateNakedPair:
    // _genericTechniqueGist has no reason for these two ids, so the text gives the number of
    // eliminations only.
    case hiddenNakedTripleQuad: return _fallbackElim(p);
    case pointing:
    case claiming:
    case nakedPair:
    case nakedTriple:
    case nakedQuad:
    case hiddenPair:
    case hiddenTriple:
    case hiddenQuad: return setsProse(p);
    case xWing:
    case swordfish:
    case jellyfish:
    case finnedXWing:
    case finnedSwordfish:
    case finnedJellyfish: return fishProse(p);
    case emptyRectangle:
      // Three base houses are named by position, so fewer lead to the general sentence.
      if (p.base.size() < 3 || !p.focus) return l10n.proseEmptyRectangleFallback(p.W);
      return l10n.proseEmptyRectangle(p.d, p.base[0], p.base[1], p.base[2], p.W, p.X);
    case xChain:
    case xyChain: return chainsProse(p);
    case xyWingOrXyzWing:
    case xyWing:
    case xyzWing:
    case wWing: return wingsProse(p);
    case almostLockedSet:
    case alsXzSingle:
    case alsXzDouble: return p.focus ? l10n.proseAlsXz(p.d, p.X) : l10n.proseAlsXzFallback();
    case forcingNet:
      return p.focus ? l10n.proseForcingNet(p.d, p.X) : l10n.proseForcingNetFallback();
    case bruteForce: return l10n.proseBruteForce();
    // Ids not listed above, unknown ones included, get a general text, so the result does not
    // depend on the id being known.
    default: return l10n.proseAdvancedDefault();
  }
}

}  // namespace puzzle
