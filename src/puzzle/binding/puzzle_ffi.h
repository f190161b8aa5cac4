#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "puzzle/binding/engine_library.h"
#include "puzzle/core/puzzle_types.h"

namespace puzzle {

struct HarvestedPuzzle;

// The owner of one engine instance and the typed calls on it. Buffers are zero-filled,
// sized as the call needs and released on every path. Lists shorter than a call needs and
// engine results outside their range throw std::out_of_range; a missing library or
// function throws EngineLibraryError.
class PuzzleFFI {
 public:
  // A new instance, released by dispose().
  PuzzleFFI();
  // Borrows an instance that another thread created; dispose() never releases it.
  static PuzzleFFI fromAddress(quintptr address);

  PuzzleFFI(const PuzzleFFI &) = delete;
  PuzzleFFI &operator=(const PuzzleFFI &) = delete;
  PuzzleFFI(PuzzleFFI &&other) noexcept;
  PuzzleFFI &operator=(PuzzleFFI &&other) noexcept;
  ~PuzzleFFI();

  SudokuEngine *handle() const { return handle_; }
  quintptr address() const { return reinterpret_cast<quintptr>(handle_); }
  bool owns() const { return owns_; }
  bool disposed() const { return disposed_; }

  // Releases an owned instance once; later calls and borrowed instances do nothing.
  void dispose();

  void setupLoaded(SudokuMapType mapType, SudokuAdjType adjType);
  std::vector<uint8_t> snapshotBytes() const;
  // Loads the first puzzleByteSize bytes; a shorter list throws before the engine is called.
  void restoreBytes(std::span<const uint8_t> bytes);
  CellData getCell(int cell) const;
  void setUserAnswer(int cell, int digit, int previousDigit, bool digitAssistant);
  bool toggleSmallMode(int cell);
  void toggleElimBit(int cell, int digit);
  SudokuPuzzleState getState() const;
  // Ten flags; position d is digit d, position 0 means nothing.
  std::vector<bool> maxedDigits() const;
  int distance() const;
  void restart();
  void cancel();
  bool areNeighbors(int a, int b) const;
  bool sameGroupRight(int cell) const;
  bool sameGroupBelow(int cell) const;
  std::vector<int> getColorMap() const;

  // Generation, harvest, building and classification (puzzle_ffi_generation.h).
  // Blocks while the engine searches; cancel() from another thread ends it with false.
  bool generate(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty);
  // Never throws for an empty harvest: a mask of 0 gives an empty list.
  std::vector<HarvestedPuzzle> harvestInto(SudokuMapType mapType, SudokuAdjType adjType,
                                           uint32_t seed);
  // Lists shorter than 81 (colours: 9) throw std::out_of_range before the engine is called.
  bool buildFromClues(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                      std::span<const int> clues, std::span<const int> solution,
                      std::span<const int> groups, std::span<const int> colours);
  std::optional<PuzzleClassification> classify(SudokuMapType mapType, SudokuAdjType adjType) const;
  void digitAssistantAll();
  void digitAssistantUpdate();
  void digitAssistantHide();

 private:
  PuzzleFFI(SudokuEngine *handle, bool owns) : handle_(handle), owns_(owns) {}

  SudokuEngine *handle_ = nullptr;
  bool owns_ = false;
  bool disposed_ = false;
};

}  // namespace puzzle
