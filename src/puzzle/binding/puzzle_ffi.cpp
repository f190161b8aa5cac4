/*
 * Wraps one engine instance and forwards typed calls to it through the engine library binding. An
 * object either owns its handle, and frees it once, or borrows it and leaves it alone; moving
 * passes that role on. The calls convert enums to codes, supply buffers for the engine to fill and
 * turn integer results into bools, vectors and checked enums.
 */
#include "puzzle/binding/puzzle_ffi.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace puzzle {

using engine_library::call;

PuzzleFFI::PuzzleFFI() : handle_(call<EngineSymbol::newInstance>()), owns_(true) {}

PuzzleFFI PuzzleFFI::fromAddress(quintptr address) {
  // The false marks the handle as borrowed, so whoever created the instance must keep it alive for
  // as long as this object uses it.
  return PuzzleFFI(reinterpret_cast<SudokuEngine *>(address), false);
}

// The source ends up with a null handle, not owning and marked disposed, so its destructor frees
// nothing.
PuzzleFFI::PuzzleFFI(PuzzleFFI &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      owns_(std::exchange(other.owns_, false)),
      disposed_(std::exchange(other.disposed_, true)) {}

PuzzleFFI &PuzzleFFI::operator=(PuzzleFFI &&other) noexcept {
  if (this != &other) {
    // The instance held so far is released before the handle is overwritten; otherwise nothing
    // would point to it any more.
    dispose();
    handle_ = std::exchange(other.handle_, nullptr);
    owns_ = std::exchange(other.owns_, false);
    disposed_ = std::exchange(other.disposed_, true);
  }
  return *this;
}

PuzzleFFI::~PuzzleFFI() {
  // A destructor is noexcept by default, so an EngineLibraryError leaving dispose() would end the
  // program.
  try {
    dispose();
  } catch (...) {
  }
}

void PuzzleFFI::dispose() {
  if (disposed_ || !owns_) return;
  // Set before the call, so a throw while looking up the free function does not lead to a second
  // attempt. handle_ keeps its old value, so handle() and address() still return it after
  // disposal.
  disposed_ = true;
  call<EngineSymbol::free>(handle_);
}

void PuzzleFFI::setupLoaded(SudokuMapType mapType, SudokuAdjType adjType) {
  call<EngineSymbol::setupLoaded>(handle_, code(mapType), code(adjType));
}

std::vector<uint8_t> PuzzleFFI::snapshotBytes() const {
  std::vector<uint8_t> buffer(static_cast<size_t>(engine_library::puzzleByteSize()), 0);
  call<EngineSymbol::getPuzzleBytes>(handle_, buffer.data());
  return buffer;
}

void PuzzleFFI::restoreBytes(std::span<const uint8_t> bytes) {
  const auto size = static_cast<size_t>(engine_library::puzzleByteSize());
  if (bytes.size() < size) {
    throw std::out_of_range("restoreBytes: " + std::to_string(bytes.size()) +
                            " bytes, the state needs " + std::to_string(size));
  }
  // Only the first size bytes are copied; anything after them is ignored. With a size of 100, a
  // list of 120 bytes loads its first 100.
  std::vector<uint8_t> buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  call<EngineSymbol::setPuzzleBytes>(handle_, buffer.data());
}

CellData PuzzleFFI::getCell(int cell) const {
  SudokuCellNative record{};
  call<EngineSymbol::getCell>(handle_, cell, &record);
  return CellData{record.solution,       record.given, record.candidates, record.userDigit,
                  record.smallMode != 0, record.group, record.row,        record.col};
}

void PuzzleFFI::setUserAnswer(int cell, int digit, int previousDigit, bool digitAssistant) {
  call<EngineSymbol::setUserAnswer>(handle_, cell, digit, previousDigit, digitAssistant ? 1 : 0);
}

bool PuzzleFFI::toggleSmallMode(int cell) {
  return call<EngineSymbol::toggleSmallMode>(handle_, cell) != 0;
}

void PuzzleFFI::toggleElimBit(int cell, int digit) {
  call<EngineSymbol::toggleElimBit>(handle_, cell, digit);
}

SudokuPuzzleState PuzzleFFI::getState() const {
  // The call needs room for ten integers, but only its return value is used here.
  std::array<int32_t, 10> buffer{};
  const int32_t state = call<EngineSymbol::getState>(handle_, buffer.data());
  // Checked before the cast so that no value outside 0..2 becomes a SudokuPuzzleState.
  if (state < 0 || state > 2)
    throw std::out_of_range("getState: engine state " + std::to_string(state));
  return static_cast<SudokuPuzzleState>(state);
}

std::vector<bool> PuzzleFFI::maxedDigits() const {
  std::array<int32_t, 10> buffer{};
  call<EngineSymbol::maxedDigits>(handle_, buffer.data());
  std::vector<bool> maxed(10);
  std::transform(buffer.begin(), buffer.end(), maxed.begin(), [](int32_t v) { return v != 0; });
  return maxed;
}

int PuzzleFFI::distance() const { return call<EngineSymbol::distance>(handle_); }

void PuzzleFFI::restart() { call<EngineSymbol::restart>(handle_); }

void PuzzleFFI::cancel() { call<EngineSymbol::cancel>(handle_); }

bool PuzzleFFI::areNeighbors(int a, int b) const {
  // Only 1 means yes, so a negative or other unexpected result reads as false. toggleSmallMode
  // differs: there any non-zero result is true.
  return call<EngineSymbol::areNeighbors>(handle_, a, b) == 1;
}

bool PuzzleFFI::sameGroupRight(int cell) const {
  return call<EngineSymbol::sameGroupRight>(handle_, cell) == 1;
}

bool PuzzleFFI::sameGroupBelow(int cell) const {
  return call<EngineSymbol::sameGroupBelow>(handle_, cell) == 1;
}

std::vector<int> PuzzleFFI::getColorMap() const {
  // Nine entries, the same length that buildFromClues takes for its colours.
  std::array<int32_t, 9> buffer{};
  call<EngineSymbol::getColorMap>(handle_, buffer.data());
  return std::vector<int>(buffer.begin(), buffer.end());
}

void PuzzleFFI::digitAssistantAll() { call<EngineSymbol::digitAssistantAll>(handle_); }

void PuzzleFFI::digitAssistantUpdate() { call<EngineSymbol::digitAssistantUpdate>(handle_); }

void PuzzleFFI::digitAssistantHide() { call<EngineSymbol::digitAssistantHide>(handle_); }

}  // namespace puzzle
