#pragma once

#include "models/puzzle_queue_entry.h"

namespace models {

// A copy under a random symmetry and digit permutation, drawn from a source seeded by the
// system for every call; bytes that are not a whole state stay as they are.
PuzzleQueueEntry reskinned(const PuzzleQueueEntry &entry);

}  // namespace models
