/*
 * Writes literals, eliminations and placements as text, and repacks a placement as a hint. Cells
 * count from 0 in the data and are written as row and column from 1.
 */
#include "puzzle/solver/solver_records.h"

namespace solver {

namespace {

// Appends rather than concatenates: g++ 12 warns falsely about "x" + std::string at -O3.
void _appendCell(std::string &out, int cell) {
  // Cell 40 becomes r5c5, as 40 / 9 and 40 % 9 are both 4.
  out += 'r';
  out += std::to_string(cell / 9 + 1);
  out += 'c';
  out += std::to_string(cell % 9 + 1);
}

std::string _move(const char *verb, int digit, int cell, const std::string &name) {
  std::string out(verb);
  out += std::to_string(digit);
  out += " @ ";
  _appendCell(out, cell);
  out += "  [";
  out += name;
  out += ']';
  return out;
}

}  // namespace

std::string Literal::toString() const {
  std::string out;
  _appendCell(out, cell);
  out += '=';
  out += std::to_string(digit);
  return out;
}

std::string Elimination::toString() const {
  // An elimination without a justification is written with empty brackets.
  return _move("erase ", digit, cell, justification ? justification->name : std::string());
}

std::string Confirmation::toString() const { return _move("place ", digit, cell, name); }

ArrowHint ArrowHint::single(const Confirmation &confirmation,
                            const std::vector<Literal> &premises) {
  ArrowHint hint;
  hint.placement = confirmation;
  hint.name = confirmation.name;
  hint.pattern = confirmation.literals;
  // With no premises the chain stays unset rather than becoming an empty list.
  if (!premises.empty()) hint.chain = premises;
  hint.baseUnits = confirmation.units;
  return hint;
}

}  // namespace solver
