/*
 * Translates a solver step into the hint that is kept and drawn, and names techniques by id. A
 * step with a placement becomes a single, with the filled peers as its pattern; a step without one
 * becomes an elimination, with one target and its sources per erased candidate. Both paths refine
 * the solver's broad technique name into a narrower id by looking at the units, the chain or the
 * filled cells. The grid must be in the state the step was found on, because filled cells and
 * houses are read from it.
 */
#include "puzzle/hints/hint_render.h"

#include <algorithm>
#include <array>
#include <utility>

namespace puzzle {

namespace {

// The index is the technique id, so an entry can't be moved without changing what hints are
// called. An empty string marks an id without a name, which techniqueDisplayName reports as
// unknown.
constexpr std::array<std::string_view, kTechniqueIdCount> kDisplayNames = {
    "Elimination",                    // 0
    "Hidden Single",                  // 1
    "Locked Candidate / Naked Pair",  // 2
    "Hidden / Naked Triple or Quad",  // 3
    "Double Restriction",             // 4
    "Almost Locked Set",              // 5
    "Single-Digit Fish",              // 6
    "X-Wing",                         // 7
    "Swordfish",                      // 8
    "Jellyfish",                      // 9
    "X-Chain",                        // 10
    "XY-Chain",                       // 11
    "XY-Wing or XYZ-Wing",            // 12
    "XY-Wing",                        // 13
    "XYZ-Wing",                       // 14
    "",                               // 15
    "Franken X-Wing",                 // 16
    "Franken Fish",                   // 17
    "Finned Fish",                    // 18
    "Double-Finned Fish",             // 19
    "ALS-XZ (single)",                // 20
    "ALS-XZ (double)",                // 21
    "ALS-XY-Wing (single)",           // 22
    "ALS-XY-Wing (double)",           // 23
    "Mutant Fish",                    // 24
    "Chains",                         // 25
    "Cell Forcing Net",               // 26
    "Brute Force",                    // 27
    "",                               // 28
    "Given Clue",                     // 29
    "Full House",                     // 30
    "Naked Single",                   // 31
    "Hidden Single in a Box",         // 32
    "Hidden Single in a Line",        // 33
    "Locked Candidates (Pointing)",   // 34
    "Locked Candidates (Claiming)",   // 35
    "Naked Pair",                     // 36
    "Naked Triple",                   // 37
    "Naked Quad",                     // 38
    "Hidden Pair",                    // 39
    "Hidden Triple",                  // 40
    "Hidden Quad",                    // 41
    "Skyscraper",                     // 42
    "2-String Kite",                  // 43
    "Turbot Fish",                    // 44
    "Empty Rectangle",                // 45
    "Finned X-Wing",                  // 46
    "Finned Swordfish",               // 47
    "Finned Jellyfish",               // 48
    "Franken Swordfish",              // 49
    "Franken Jellyfish",              // 50
    "W-Wing",                         // 51
    "WXYZ-Wing",                      // 52
};

// Units are numbered in blocks: those from the first box up to, but not including, the first
// diagonal are boxes or irregular groups.
bool isGroupUnit(int unit) {
  return unit >= BoardGeometry::kFirstBox && unit < BoardGeometry::kFirstDiagonal;
}

HintCandidate candidateOf(const Literal &literal) { return {literal.cell, literal.digit}; }

std::vector<HintCandidate> candidatesOf(const std::vector<Literal> &literals) {
  std::vector<HintCandidate> out;
  out.reserve(literals.size());
  for (const Literal &l : literals) out.push_back(candidateOf(l));
  return out;
}

std::vector<HintCandidate> chainOf(const std::optional<std::vector<Literal>> &chain) {
  return chain ? candidatesOf(*chain) : std::vector<HintCandidate>{};
}

std::vector<HintHouse> housesOfUnits(const std::vector<int> &units) {
  std::vector<HintHouse> houses;
  houses.reserve(units.size());
  for (int unit : units) houses.push_back(BoardGeometry::houseOfUnit(unit));
  return houses;
}

// The houses of the units, or when there are none the houses shared by every cell.
std::vector<HintHouse> housesOf(const CandidateGrid &grid, const std::vector<int> &units,
                                const std::vector<int> &cells) {
  if (!units.empty()) return housesOfUnits(units);
  return grid.geometry().sharedHousesOfAll(cells);
}

// Locked candidates count as pointing when the first base unit is a box and as claiming otherwise,
// also when no base unit is given. An X-Chain of exactly four nodes gets its id from where its
// cells lie; other lengths keep the id of the name.
int eliminationId(const ArrowHint &hint) {
  if (hint.name == "Locked Candidates") {
    bool inGroup = !hint.baseUnits.empty() && isGroupUnit(hint.baseUnits.front());
    return inGroup ? technique_id::pointing : technique_id::claiming;
  }
  if (hint.name == "X-Chain" && hint.chain && hint.chain->size() == 4) {
    const std::vector<Literal> &chain = *hint.chain;
    return fourNodeChainId(chain[0].cell, chain[1].cell, chain[2].cell, chain[3].cell);
  }
  return detail::_arrowAtomId(hint.name);
}

std::shared_ptr<const HintTechnique> renderElimination(const CandidateGrid &grid,
                                                       const ArrowHint &hint) {
  auto technique = std::make_shared<HintTechnique>();
  technique->chain = chainOf(hint.chain);
  technique->forcedMoves = candidatesOf(hint.forcedMoves);
  std::vector<int> patternCells, eliminationCells;
  for (const Literal &l : hint.pattern) patternCells.push_back(l.cell);
  for (const Elimination &e : hint.eliminations) eliminationCells.push_back(e.cell);
  // Steps without units still get houses: the base falls back on those shared by all pattern
  // cells, the cover on those shared by all cells that lose a candidate.
  technique->baseHouses = housesOf(grid, hint.baseUnits, patternCells);
  technique->coverHouses = housesOf(grid, hint.coverUnits, eliminationCells);
  technique->atom = eliminationId(hint);
  technique->pattern = candidatesOf(hint.pattern);
  for (const Elimination &e : hint.eliminations) {
    HintStep step;
    // Without a justification of its own the step keeps empty sources and shows only its target.
    if (e.justification) step.sources = candidatesOf(e.justification->pattern);
    step.target = {e.cell, e.digit};
    technique->steps.push_back(std::move(step));
  }
  return technique;
}

// The first unit with every cell filled on the board except the given one, or none.
std::vector<int>::const_iterator completedUnit(const CandidateGrid &grid, int cell,
                                               const std::vector<int> &units) {
  // The cell itself counts as filled, so a row with eight digits and this cell open qualifies. The
  // end iterator means no unit does, and callers must test for it before using the result.
  return std::find_if(units.begin(), units.end(), [&](int unit) {
    const std::vector<int> &cells = grid.units()[unit];
    return std::all_of(cells.begin(), cells.end(),
                       [&](int c) { return c == cell || !grid.isOpen(c); });
  });
}

bool completesUnit(const CandidateGrid &grid, int cell, const std::vector<int> &units) {
  return completedUnit(grid, cell, units) != units.end();
}

// A naked single is called a full house only if no premises were needed and it fills the last gap
// of one of its base units. A hidden single is split by its first base unit into box or line. The
// hint must carry a placement.
int singleId(const CandidateGrid &grid, const ArrowHint &hint, bool hasPremises) {
  const Confirmation &single = *hint.placement;
  if (hint.name == "Naked Single") {
    bool full = !hasPremises && completesUnit(grid, single.cell, hint.baseUnits);
    return full ? technique_id::fullHouse : technique_id::nakedSingle;
  }
  if (hint.name == "Hidden Single") {
    bool inGroup = !hint.baseUnits.empty() && isGroupUnit(hint.baseUnits.front());
    return inGroup ? technique_id::hiddenSingleBox : technique_id::hiddenSingleLine;
  }
  return detail::_arrowAtomId(hint.name);
}

// The premises that take candidates out of the single's own cell (naked) or its digit out
// of the other cells of its house (hidden); the rest only led to those.
std::vector<HintCandidate> neededPremises(const CandidateGrid &grid, const ArrowHint &hint) {
  const Confirmation &single = *hint.placement;
  std::vector<HintCandidate> needed;
  if (!hint.chain) return needed;
  // A null house selects the naked rule. A hidden single without base units also falls back on it,
  // as there is no house to search.
  const std::vector<int> *house = hint.name == "Hidden Single" && !hint.baseUnits.empty()
                                      ? &grid.units()[hint.baseUnits.front()]
                                      : nullptr;
  for (const Literal &l : *hint.chain) {
    const bool inCell = l.cell == single.cell;
    const bool inHouse = house && l.digit == single.digit && !inCell &&
                         std::find(house->begin(), house->end(), l.cell) != house->end();
    // For a hidden 7 in row 1, a premise removing 7 from another cell of that row is kept, while
    // one removing 4 there is dropped. For a naked single every premise in its own cell is kept,
    // whatever its digit.
    if (house ? inHouse : inCell) needed.push_back(candidateOf(l));
  }
  return needed;
}

std::shared_ptr<const HintTechnique> renderSingle(const CandidateGrid &grid,
                                                  const ArrowHint &hint) {
  const Confirmation &single = *hint.placement;
  auto technique = std::make_shared<HintTechnique>();
  // The filled cells that see the single form its pattern, each with the digit it holds; open
  // peers are left out.
  for (int peer : grid.peers(single.cell)) {
    if (!grid.isOpen(peer)) technique->pattern.push_back({peer, grid.value(peer)});
  }
  technique->chain = chainOf(hint.chain);
  technique->neededEliminations = neededPremises(grid, hint);
  // The chain has to be set by now: a non-empty one means the single rested on premises, which
  // rules out a full house.
  technique->atom = singleId(grid, hint, !technique->chain.empty());
  // A full house names the house it completes first, as its prose speaks of that one.
  std::vector<int> units = hint.baseUnits;
  if (technique->atom == technique_id::fullHouse) {
    // The search runs over hint.baseUnits, so its position is carried over to the copy as an
    // offset. A naked single gets the full house id only after the same search succeeded, so the
    // offset points at a real unit.
    const auto full =
        units.begin() + (completedUnit(grid, single.cell, hint.baseUnits) - hint.baseUnits.begin());
    // Moves that unit to the front and keeps the order of the others: units 3, 12, 20 with 20
    // complete become 20, 3, 12.
    std::rotate(units.begin(), full, full + 1);
  }
  technique->baseHouses = housesOfUnits(units);
  technique->placement = HintCandidate{single.cell, single.digit};
  return technique;
}

}  // namespace

std::shared_ptr<const HintTechnique> detail::_renderArrowHint(const CandidateGrid &grid,
                                                              const ArrowHint &hint) {
  // The placement decides the path, and renderSingle dereferences it without a further test.
  return hint.placement ? renderSingle(grid, hint) : renderElimination(grid, hint);
}

int detail::_arrowAtomId(std::string_view name) { return techniqueIdOfName(name); }

std::string techniqueDisplayName(int id, SudokuMapType mapType) {
  // Irregular maps have groups in place of boxes, so this one name is replaced before the table is
  // read.
  if (id == technique_id::hiddenSingleBox && mapType == SudokuMapType::irregular) {
    return "Hidden Single in a Group";
  }
  // The range test must come before the table access, since it is what keeps a negative or too
  // large id from indexing outside the array.
  if (id < 0 || id >= kTechniqueIdCount || kDisplayNames[id].empty()) return "Unknown technique";
  return std::string(kDisplayNames[id]);
}

bool isSubsetAtom(int id) {
  // Relies on the subset ids being consecutive, naked before hidden: 36 to 41 in the name table.
  // An id inserted between them would be taken for a subset.
  return id >= technique_id::nakedPair && id <= technique_id::hiddenQuad;
}

// The naked subsets are the first half of that range, pair to quad.
bool isNakedSubsetAtom(int id) {
  return id >= technique_id::nakedPair && id <= technique_id::nakedQuad;
}

}  // namespace puzzle
