#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace puzzle {

// Immutable values that carry a hint from the hint engine to the game state and screen.

enum class HintHouseType { row = 0, col, box, diagonal };
enum class LinkColor { blue = 0, red };

struct HintHouse {
  HintHouseType type = HintHouseType::row;
  int index = 0;

  bool operator==(const HintHouse &) const = default;
  int hashCode() const { return static_cast<int>(type) * 16 + index; }
};

// A candidate as one number, cell * 16 + digit: the code of the move log, of committed
// eliminations and of sets of candidates indexed by candidate.
inline constexpr int kCandidateCodeCount = 81 * 16;
constexpr int candidateCode(int cell, int digit) { return cell * 16 + digit; }

struct HintCandidate {
  int cell = 0;
  int digit = 0;

  bool operator==(const HintCandidate &) const = default;
  int hashCode() const { return candidateCode(cell, digit); }
};

// The candidate of a code, read back as candidateCode wrote it.
constexpr HintCandidate candidateOfCode(int code) { return {code / 16, code % 16}; }

struct HintStep {
  std::vector<HintCandidate> sources;
  HintCandidate target;

  bool operator==(const HintStep &) const = default;
};

struct HintMistake {
  int cell = 0;
  int erasedDigit = 0;  // 0: a wrong digit is placed; else the erased solution digit

  bool operator==(const HintMistake &) const = default;
};

struct HintTechnique {
  int atom = 0;
  std::vector<HintHouse> baseHouses;
  std::vector<HintHouse> coverHouses;
  std::vector<HintCandidate> pattern;
  std::vector<HintStep> steps;
  std::optional<HintCandidate> placement;
  std::vector<HintCandidate> chain;
  // A forcing net: every forced placement its contradiction rests on, in the order made,
  // the assumption first; the chain is the path of causes among them.
  std::vector<HintCandidate> forcedMoves;
  // A placement after premises: the premises it rests on directly, the other digits of its
  // cell (naked single) or its digit in the other cells of its house (hidden single).
  std::vector<HintCandidate> neededEliminations;

  bool operator==(const HintTechnique &) const = default;
  // Base houses then cover houses, each house once at its first place.
  std::vector<HintHouse> allHouses() const;
};

// Exactly one of the two is set. A technique is shared, never copied, so a cached hint
// is handed out again as the same object.
struct Hint {
  std::optional<HintMistake> mistake;
  std::shared_ptr<const HintTechnique> technique;

  static Hint ofMistake(HintMistake m) { return Hint{m, nullptr}; }
  static Hint ofTechnique(std::shared_ptr<const HintTechnique> t) {
    return Hint{std::nullopt, std::move(t)};
  }
  bool operator==(const Hint &other) const {
    if (mistake != other.mistake) return false;
    if (technique == other.technique) return true;
    return technique && other.technique && *technique == *other.technique;
  }
};

}  // namespace puzzle

template <>
struct std::hash<puzzle::HintHouse> {
  size_t operator()(const puzzle::HintHouse &h) const noexcept {
    return static_cast<size_t>(h.hashCode());
  }
};
template <>
struct std::hash<puzzle::HintCandidate> {
  size_t operator()(const puzzle::HintCandidate &c) const noexcept {
    return static_cast<size_t>(c.hashCode());
  }
};
