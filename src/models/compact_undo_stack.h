#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/undo_entry.h"

namespace models {

// One undo or redo stack of a saved game, kept small: each state is stored as the bytes
// where it differs from its neighbour nearer the game's current state, the neighbour of
// the newest being that state itself (the anchor). A move changes a few cells, so a step
// takes tens of bytes instead of the whole state. The stack is expanded only to be played
// or written.
class CompactUndoStack {
 public:
  CompactUndoStack() = default;
  // entries oldest first; their newest lies next to the anchor.
  CompactUndoStack(const std::vector<UndoEntry> &entries, const std::vector<uint8_t> &anchor);

  size_t size() const { return steps_.size(); }
  bool empty() const { return steps_.empty(); }
  // The entries again, oldest first; anchor must be the one given when built.
  std::vector<UndoEntry> expand(const std::vector<uint8_t> &anchor) const;
  // Bytes held, for the benchmark and tests.
  size_t heldBytes() const {
    return steps_.capacity() * sizeof(Step) + deltas_.capacity();
  }

 private:
  struct Step {
    uint32_t end;  // where its delta ends in deltas_
    int32_t selectedCell;
    uint8_t marker;
    bool digitAssistant;
    bool checkAnswer;
  };

  std::vector<Step> steps_;  // newest first, as the chain runs from the anchor
  std::vector<uint8_t> deltas_;
};

namespace detail {

// The difference of target from base: its length, then pairs of (bytes equal to base,
// bytes of target that follow), all lengths as variable-length integers.
void appendDelta(std::vector<uint8_t> &out, const std::vector<uint8_t> &base,
                 const std::vector<uint8_t> &target);
// target from base and a delta of appendDelta; from is advanced past it.
std::vector<uint8_t> applyDelta(const std::vector<uint8_t> &base, const uint8_t *&from);

}  // namespace detail

}  // namespace models
