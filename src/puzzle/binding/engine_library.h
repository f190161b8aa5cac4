#pragma once

#include <QFunctionPointer>

#include <stdexcept>

// The native puzzle engine, opened by name from the executable's folder on first use;
// each interface function is looked up by name on its first call and kept from then on.

// The library or one of its functions cannot be found; the message names it.
class EngineLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class EngineSymbol {
  puzzleByteSize, newInstance, free, setupLoaded, getPuzzleBytes, setPuzzleBytes, getCell,
  setUserAnswer, toggleSmallMode, toggleElimBit, getState, maxedDigits, distance, restart,
  cancel, areNeighbors, sameGroupRight, sameGroupBelow, getColorMap, digitAssistantAll,
  digitAssistantUpdate, digitAssistantHide,
  generate, generateHarvest, harvestSolution, harvestGroupmap, harvestColormap, harvestClues,
  buildFromClues, classifyHandle, classifyClues, transformPuzzle,
  queueLoad, queueGameCount, queueGetGame, queueFree, desiredQueueDepth, ocrLocate,
  ocrRecognize, ocrRegions, ocrDetectX, setGroupMapsDir,
};
inline constexpr int kEngineSymbolCount = 42;

namespace engine_library {

// The exported name of a symbol, e.g. "sudoku_new".
const char *symbolName(EngineSymbol symbol);

// The bound function; throws EngineLibraryError when the library or the symbol is missing.
QFunctionPointer resolve(EngineSymbol symbol);

template <class Fn>
Fn function(EngineSymbol symbol) {
  return reinterpret_cast<Fn>(resolve(symbol));
}

// Opens the library and binds every function, so that a start-up can refuse to go on
// with a message naming what is missing.
void resolveAll();

// The engine's puzzle-state size, asked once.
int puzzleByteSize();

// Binds another function to a symbol and returns the one bound before (resolving it
// first), so that tests can force results the real engine never gives.
QFunctionPointer replace(EngineSymbol symbol, QFunctionPointer replacement);

}  // namespace engine_library
