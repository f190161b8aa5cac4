#pragma once

#include "engine_instance.h"
#include "generation/puzzle_builder.h"

namespace engine {

using namespace puzzle;

// Puts a fresh puzzle into the instance: clues given, no player digits or pencil marks.
void loadPuzzle(SudokuEngine &h, const CheckedPuzzle &puzzle, int32_t mapType, int32_t adjType,
                int32_t difficulty);

}  // namespace engine
