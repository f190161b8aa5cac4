/*
 * Searches depth first for two kinds of chain whose ends cannot both be false. One follows a
 * single digit through units with just two places for it; the other passes through cells with two
 * candidates, changing digit at each. Both extend a shared chain in place, undo each addition on
 * return, and report the open cells that see both ends. A false from the sink unwinds the whole
 * search.
 */
#include "puzzle/solver/chains.h"

#include "puzzle/solver/solver_bits.h"
#include "puzzle/solver/wings.h"

namespace solver {

// Each link is stored from both ends, so a chain can cross it either way. A pair that is alone in
// two units, such as a row and a box, is listed twice as partners.
StrongLinkTable detail::_strongLinks(const CandidateGrid &grid, int digit) {
  StrongLinkTable table;
  table.indexOf.fill(-1);
  auto partnerOf = [&](int key, int partner) {
    if (table.indexOf[key] < 0) {
      table.indexOf[key] = static_cast<int>(table.entries.size());
      table.entries.push_back({key, {}});
    }
    table.entries[table.indexOf[key]].second.push_back(partner);
  };
  for (const std::vector<int> &unit : grid.units()) {
    int a = -1, b = -1, count = 0;
    for (int cell : unit) {
      if (!grid.isOpen(cell) || !grid.has(cell, digit)) continue;
      if (++count == 1)
        a = cell;
      else if (count == 2)
        b = cell;
      else
        break;
    }
    // Only with exactly two places does ruling out one force the other.
    if (count != 2) continue;
    partnerOf(a, b);
    partnerOf(b, a);
  }
  return table;
}

namespace {

// The chain holds an even number of cells, paired by strong links, with each pair seeing the next.
// If the first cell lacks the digit, its partner has it, the next cell loses it, and so on until
// the last cell has it.
struct XChainSearch {
  const CandidateGrid &grid;
  const EliminationSink &sink;
  int digit;
  const StrongLinkTable &table;
  CellSet places;
  std::vector<int> chain;
  CellSet inChain;

  bool extend() {
    const int first = chain.front(), last = chain.back();
    const CellSet targets = (places & grid.peerSet(first) & grid.peerSet(last)).without(inChain);
    // Built at the first target, so chains that eliminate nothing cost no allocation, and shared
    // by all targets of this chain.
    std::shared_ptr<const Justification> why;
    bool go = targets.forEach([&](int x) {
      if (!why) {
        std::vector<Literal> links;
        for (int c : chain) links.push_back({c, digit});
        why = makeJustification("X-Chain", {{first, digit}, {last, digit}}, std::move(links));
      }
      return sink({x, digit, why});
    });
    if (!go) return false;
    if (static_cast<int>(chain.size()) >= XChain::kMaxCells) return true;
    const CellSet next = (places & grid.peerSet(last)).without(inChain);
    return next.forEach([&](int i) {
      if (!table.isKey(i)) return true;
      for (int p : table.partners(i)) {
        // The set next already leaves out chain cells for i, but the partner needs its own test.
        if (inChain.contains(p)) continue;
        if (!push(i, p)) return false;
      }
      return true;
    });
  }

  bool push(int i, int p) {
    chain.push_back(i);
    chain.push_back(p);
    inChain.add(i);
    inChain.add(p);
    const bool go = extend();
    // The undo also runs when the search is stopping, so chain and inChain always match again on
    // return.
    inChain.remove(i);
    inChain.remove(p);
    chain.resize(chain.size() - 2);
    return go;
  }
};

}  // namespace

bool XChain::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  for (int d = 1; d <= 9; ++d) {
    const StrongLinkTable table = detail::_strongLinks(grid, d);
    if (table.empty()) continue;
    XChainSearch search{grid, sink, d, table, grid.cellsWith(d), {}, {}};
    for (const auto &[s, partners] : table.entries) {
      for (int t : partners) {
        search.chain = {s, t};
        search.inChain = CellSet::of(s) | CellSet::of(t);
        if (!search.extend()) return false;
      }
    }
  }
  return true;
}

namespace {

// Assumes the start cell is not z and follows what that forces, cell by cell, until some cell is
// forced to be z. One of the two ends is then z in either case.
struct XYChainSearch {
  const CandidateGrid &grid;
  const EliminationSink &sink;
  std::array<CellSet, 10> bivalueWith;  // bivalue cells holding the digit
  std::array<CellSet, 10> openWith;     // open cells holding the digit
  int start = 0;
  int z = 0;
  std::vector<int> chain;
  CellSet inChain;
  std::vector<Literal> literals;

  // The last cell is taken to be x, so a neighbour holding x is forced to its other candidate.
  bool walk(int x) {
    if (static_cast<int>(chain.size()) >= XYChain::kMaxCells) return true;
    const int last = chain.back();
    const CellSet next = (bivalueWith[x] & grid.peerSet(last)).without(inChain);
    return next.forEach([&](int n) {
      // With candidates {2,7} and x = 2, e is 7.
      const int e = solver::detail::_lowestDigit(grid.mask(n) & ~(1 << x));
      literals.push_back({n, x});
      literals.push_back({n, e});
      chain.push_back(n);
      inChain.add(n);
      // Reaching z closes the chain, which is not extended past that cell.
      const bool go = e != z ? walk(e) : close(n);
      inChain.remove(n);
      chain.pop_back();
      literals.resize(literals.size() - 2);
      return go;
    });
  }

  bool close(int end) {
    const CellSet targets =
        (openWith[z] & grid.peerSet(start) & grid.peerSet(end)).without(inChain);
    if (targets.empty()) return true;
    auto why = makeJustification("XY-Chain", {{start, z}, {end, z}}, literals);
    return targets.forEach([&](int t) { return sink({t, z, why}); });
  }
};

}  // namespace

bool XYChain::find(const CandidateGrid &grid, const EliminationSink &sink) const {
  XYChainSearch search{grid, sink, {}, {}};
  for (int d = 1; d <= 9; ++d) search.openWith[d] = grid.cellsWith(d);
  const std::vector<int> bivalue = cellsWithCandidateCount(grid, 2);
  for (int cell : bivalue) {
    solver::forEachDigit(grid.mask(cell), [&](int d) {
      search.bivalueWith[d].add(cell);
      return true;
    });
  }
  for (int a : bivalue) {
    const std::vector<int> digits = solver::detail::_digits(grid.mask(a));
    // Both candidates take a turn as z: for {3,8}, first z = 3 leaving by 8, then z = 8 leaving by
    // 3.
    for (int k = 0; k < 2; ++k) {
      const int z = digits[k], x = digits[1 - k];
      search.start = a;
      search.z = z;
      search.chain = {a};
      search.inChain = CellSet::of(a);
      search.literals = {{a, z}, {a, x}};
      if (!search.walk(x)) return false;
    }
  }
  return true;
}

}  // namespace solver
