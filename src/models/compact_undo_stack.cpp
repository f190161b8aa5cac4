/*
 * Packs a list of undo states into one byte buffer, each state as its difference from the next
 * newer one, and unpacks it again. Both directions walk from the anchor through the newest entry
 * to the oldest, because each delta can be read only against the state before it in that chain.
 * The deltas lie end to end without separators, so they must be read in the order they were
 * written.
 */
#include "models/compact_undo_stack.h"

#include <algorithm>
#include <cstring>

namespace models {

namespace detail {

namespace {

// Equal stretches shorter than this are kept inside the differing run: a pair of lengths
// costs about as much.
constexpr size_t kShortestSkip = 3;

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 is written as 0xAC
// 0x02.
void putLength(std::vector<uint8_t> &out, size_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

// Leaves the pointer just past the length. There is no bounds check, so it must point at a whole
// length written by putLength.
size_t takeLength(const uint8_t *&from) {
  size_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *from++;
    value |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

// The first position from `at` where a and b differ, both read up to `end`.
size_t firstDifference(const uint8_t *a, const uint8_t *b, size_t at, size_t end) {
  // Compares eight bytes at once, through memcpy because the positions need not be aligned. The
  // byte loop after it finds the exact place in a block that differs and handles the tail.
  while (at + 8 <= end) {
    uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (x != y) break;
    at += 8;
  }
  while (at < end && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

// Ten bytes of which only the one at index 4 changed become 10, 4, 1, the new byte, 5, 0: the last
// pair skips the equal tail and carries no bytes.
void appendDelta(std::vector<uint8_t> &out, const std::vector<uint8_t> &base,
                 const std::vector<uint8_t> &target) {
  const size_t length = target.size();
  const size_t common = std::min(length, base.size());
  putLength(out, length);
  size_t at = 0;
  while (at < length) {
    const size_t start = firstDifference(base.data(), target.data(), at, common);
    // The differing run goes on over short equal stretches; past the common part every
    // byte is new.
    size_t end = start;
    while (end < length) {
      if (end >= common) {
        end = length;
      } else if (base[end] != target[end]) {
        ++end;
      } else {
        const size_t equalTo = firstDifference(base.data(), target.data(), end, common);
        // An equal stretch ends the run if it is long enough or reaches the target's end; a
        // shorter one is swallowed and the scan goes on behind it.
        if (equalTo - end >= kShortestSkip || equalTo >= length) break;
        end = equalTo;
      }
    }
    putLength(out, start - at);
    putLength(out, end - start);
    out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(start),
               target.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
}

std::vector<uint8_t> applyDelta(const std::vector<uint8_t> &base, const uint8_t *&from) {
  const size_t length = takeLength(from);
  std::vector<uint8_t> target(length, 0);
  // With the shared prefix copied first, a skip only has to move the position on. Bytes beyond the
  // base start as zero and are filled by the last run.
  std::copy_n(base.begin(), std::min(length, base.size()), target.begin());
  size_t at = 0;
  while (at < length) {
    at += takeLength(from);
    const size_t count = takeLength(from);
    std::copy_n(from, count, target.begin() + static_cast<std::ptrdiff_t>(at));
    from += count;
    at += count;
  }
  return target;
}

}  // namespace detail

CompactUndoStack::CompactUndoStack(const std::vector<UndoEntry> &entries,
                                   const std::vector<uint8_t> &anchor) {
  steps_.reserve(entries.size());
  const std::vector<uint8_t> *base = &anchor;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    detail::appendDelta(deltas_, *base, it->bytes);
    steps_.push_back({static_cast<uint32_t>(deltas_.size()), static_cast<int32_t>(it->selectedCell),
                      static_cast<uint8_t>(it->marker), it->digitAssistant, it->checkAnswer});
    base = &it->bytes;
  }
  deltas_.shrink_to_fit();
}

std::vector<UndoEntry> CompactUndoStack::expand(const std::vector<uint8_t> &anchor) const {
  // Sized in full at once: base points into an element, and growing the vector would leave it
  // dangling.
  std::vector<UndoEntry> entries(steps_.size());
  const uint8_t *from = deltas_.data();
  const std::vector<uint8_t> *base = &anchor;
  for (size_t i = 0; i < steps_.size(); ++i) {
    const Step &step = steps_[i];
    UndoEntry &entry = entries[steps_.size() - 1 - i];
    entry.bytes = detail::applyDelta(*base, from);
    entry.selectedCell = step.selectedCell;
    entry.marker = static_cast<puzzle::SudokuMarker>(step.marker);
    entry.digitAssistant = step.digitAssistant;
    entry.checkAnswer = step.checkAnswer;
    base = &entry.bytes;
  }
  return entries;
}

}  // namespace models
