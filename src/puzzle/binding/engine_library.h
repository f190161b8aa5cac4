#pragma once

#include <QFunctionPointer>

#include <stdexcept>

#include "sudoku_engine.h"

namespace puzzle {

// The native puzzle engine, opened by name from the executable's folder on first use;
// each interface function is looked up by name on its first call and kept from then on.
// Every function is bound with the type its declaration in sudoku_engine.h gives it.

// The library or one of its functions cannot be found; the message names it.
class EngineLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every engine function: the binding's name for it and its exported symbol.
#define GRIVELLE_ENGINE_FUNCTIONS(X)                     \
  X(puzzleByteSize, sudoku_puzzle_byte_size)             \
  X(newInstance, sudoku_new)                             \
  X(free, sudoku_free)                                   \
  X(setupLoaded, sudoku_setup_loaded)                    \
  X(getPuzzleBytes, sudoku_get_puzzle_bytes)             \
  X(setPuzzleBytes, sudoku_set_puzzle_bytes)             \
  X(getCell, sudoku_get_cell)                            \
  X(setUserAnswer, sudoku_set_user_answer)               \
  X(toggleSmallMode, sudoku_toggle_small_mode)           \
  X(toggleElimBit, sudoku_toggle_elim_bit)               \
  X(getState, sudoku_get_state)                          \
  X(maxedDigits, sudoku_maxed_digits)                    \
  X(distance, sudoku_distance)                           \
  X(restart, sudoku_restart)                             \
  X(cancel, sudoku_cancel)                               \
  X(areNeighbors, sudoku_are_neighbors)                  \
  X(sameGroupRight, sudoku_same_group_right)             \
  X(sameGroupBelow, sudoku_same_group_below)             \
  X(getColorMap, sudoku_get_color_map)                   \
  X(digitAssistantAll, sudoku_digit_assistant_all)       \
  X(digitAssistantUpdate, sudoku_digit_assistant_update) \
  X(digitAssistantHide, sudoku_digit_assistant_hide)     \
  X(generate, sudoku_generate)                           \
  X(generateHarvest, sudoku_generate_harvest)            \
  X(harvestSolution, sudoku_harvest_solution)            \
  X(harvestGroupmap, sudoku_harvest_groupmap)            \
  X(harvestColormap, sudoku_harvest_colormap)            \
  X(harvestClues, sudoku_harvest_clues)                  \
  X(buildFromClues, sudoku_build_from_clues)             \
  X(classifyHandle, sudoku_classify_handle)              \
  X(classifyClues, sudoku_classify_clues)                \
  X(transformPuzzle, sudoku_transform_puzzle)            \
  X(queueLoad, sudoku_queue_load)                        \
  X(queueGameCount, sudoku_queue_game_count)             \
  X(queueGetGame, sudoku_queue_get_game)                 \
  X(queueFree, sudoku_queue_free)                        \
  X(desiredQueueDepth, sudoku_desired_queue_depth)       \
  X(ocrLocate, sudoku_ocr_locate)                        \
  X(ocrRecognize, sudoku_ocr_recognize)                  \
  X(ocrRegions, sudoku_ocr_regions)                      \
  X(ocrDetectX, sudoku_ocr_detect_x)                     \
  X(setGroupMapsDir, sudoku_set_group_maps_dir)

enum class EngineSymbol {
#define GRIVELLE_ENGINE_ID(id, symbol) id,
  GRIVELLE_ENGINE_FUNCTIONS(GRIVELLE_ENGINE_ID)
#undef GRIVELLE_ENGINE_ID
};

#define GRIVELLE_ENGINE_ONE(id, symbol) +1
inline constexpr int kEngineSymbolCount = 0 GRIVELLE_ENGINE_FUNCTIONS(GRIVELLE_ENGINE_ONE);
#undef GRIVELLE_ENGINE_ONE
static_assert(kEngineSymbolCount == 42);

namespace engine_library {

namespace detail {

// The pointer type of each symbol, from its declaration.
template <EngineSymbol S>
struct Entry;
#define GRIVELLE_ENGINE_ENTRY(id, symbol) \
  template <>                             \
  struct Entry<EngineSymbol::id> {        \
    using Function = decltype(&::symbol); \
  };
GRIVELLE_ENGINE_FUNCTIONS(GRIVELLE_ENGINE_ENTRY)
#undef GRIVELLE_ENGINE_ENTRY

QFunctionPointer resolve(EngineSymbol symbol);
QFunctionPointer replace(EngineSymbol symbol, QFunctionPointer replacement);

}  // namespace detail

// The C function pointer type of a symbol, e.g. void (*)(SudokuEngine *) for free.
template <EngineSymbol S>
using Function = typename detail::Entry<S>::Function;

// The exported name of a symbol, e.g. "sudoku_new".
const char *symbolName(EngineSymbol symbol);

// The bound function; throws EngineLibraryError when the library or the symbol is missing.
template <EngineSymbol S>
Function<S> function() {
  return reinterpret_cast<Function<S>>(detail::resolve(S));
}

namespace detail {

template <EngineSymbol S, class F = Function<S>>
struct Caller;
template <EngineSymbol S, class R, class... Params>
struct Caller<S, R (*)(Params...)> {
  static R call(Params... params) { return function<S>()(params...); }
};

}  // namespace detail

// Calls a symbol with exactly the parameters of its declaration, so an argument of
// another type does not compile: call<EngineSymbol::distance>(handle).
template <EngineSymbol S>
inline constexpr auto call = &detail::Caller<S>::call;

// Opens the library and binds every function, so that a start-up can refuse to go on
// with a message naming what is missing.
void resolveAll();

// The engine's puzzle-state size, asked once.
int puzzleByteSize();

// Binds another function of the same type to a symbol and returns the one bound before
// (resolving it first), so that tests can force results the real engine never gives.
template <EngineSymbol S>
Function<S> replace(Function<S> replacement) {
  return reinterpret_cast<Function<S>>(
      detail::replace(S, reinterpret_cast<QFunctionPointer>(replacement)));
}

}  // namespace engine_library

}  // namespace puzzle
