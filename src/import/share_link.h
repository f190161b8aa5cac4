#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "import/puzzle_progress.h"
#include "puzzle/core/puzzle_types.h"

namespace import {

// https://<web domain>/p?m=..&a=..&c=..[&g=..][&p=..][&k=..]; nothing needs escaping.
QString encodeSharePayload(std::span<const int32_t> clues, std::span<const int32_t> groupMap,
                           puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                           const std::optional<PuzzleProgress> &progress);

// "." for 0, else the value's decimal digits.
QString cluesToString(std::span<const int32_t> clues);
// Each entry's decimal digits.
QString groupMapToString(std::span<const int32_t> groupMap);

}  // namespace import
