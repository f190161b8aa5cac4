#include "puzzle/binding/puzzle_ffi.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using Handle = SudokuEngine *;
using engine_library::function;

// The 36-byte cell record of sudoku_get_cell.
struct NativeCell {
  int32_t solution, given, candidates, userDigit, smallMode, reserved, group, row, col;
};
static_assert(sizeof(NativeCell) == 36);

template <class... Args>
void call(EngineSymbol symbol, Args... args) {
  function<void (*)(Args...)>(symbol)(args...);
}

template <class... Args>
int32_t ask(EngineSymbol symbol, Args... args) {
  return function<int32_t (*)(Args...)>(symbol)(args...);
}

}  // namespace

PuzzleFFI::PuzzleFFI() : handle_(function<Handle (*)()>(EngineSymbol::newInstance)()), owns_(true) {}

PuzzleFFI PuzzleFFI::fromAddress(quintptr address) {
  return PuzzleFFI(reinterpret_cast<SudokuEngine *>(address), false);
}

PuzzleFFI::PuzzleFFI(PuzzleFFI &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      owns_(std::exchange(other.owns_, false)),
      disposed_(std::exchange(other.disposed_, true)) {}

PuzzleFFI &PuzzleFFI::operator=(PuzzleFFI &&other) noexcept {
  if (this != &other) {
    dispose();
    handle_ = std::exchange(other.handle_, nullptr);
    owns_ = std::exchange(other.owns_, false);
    disposed_ = std::exchange(other.disposed_, true);
  }
  return *this;
}

PuzzleFFI::~PuzzleFFI() {
  try {
    dispose();
  } catch (...) {
  }
}

void PuzzleFFI::dispose() {
  if (disposed_ || !owns_) return;
  disposed_ = true;
  call(EngineSymbol::free, handle_);
}

void PuzzleFFI::setupLoaded(SudokuMapType mapType, SudokuAdjType adjType) {
  call(EngineSymbol::setupLoaded, handle_, int32_t{code(mapType)}, int32_t{code(adjType)});
}

std::vector<uint8_t> PuzzleFFI::snapshotBytes() const {
  std::vector<uint8_t> buffer(static_cast<size_t>(engine_library::puzzleByteSize()), 0);
  call(EngineSymbol::getPuzzleBytes, handle_, buffer.data());
  return buffer;
}

void PuzzleFFI::restoreBytes(std::span<const uint8_t> bytes) {
  const auto size = static_cast<size_t>(engine_library::puzzleByteSize());
  if (bytes.size() < size) {
    throw std::out_of_range("restoreBytes: " + std::to_string(bytes.size()) + " bytes, the state needs " +
                            std::to_string(size));
  }
  std::vector<uint8_t> buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  call(EngineSymbol::setPuzzleBytes, handle_, static_cast<const uint8_t *>(buffer.data()));
}

CellData PuzzleFFI::getCell(int cell) const {
  NativeCell record{};
  call(EngineSymbol::getCell, handle_, int32_t{cell}, &record);
  return CellData{record.solution, record.given,     record.candidates, record.userDigit,
                  record.smallMode != 0, record.group, record.row,     record.col};
}

void PuzzleFFI::setUserAnswer(int cell, int digit, int previousDigit, bool digitAssistant) {
  call(EngineSymbol::setUserAnswer, handle_, int32_t{cell}, int32_t{digit}, int32_t{previousDigit},
       int32_t{digitAssistant ? 1 : 0});
}

bool PuzzleFFI::toggleSmallMode(int cell) { return ask(EngineSymbol::toggleSmallMode, handle_, int32_t{cell}) != 0; }

void PuzzleFFI::toggleElimBit(int cell, int digit) {
  call(EngineSymbol::toggleElimBit, handle_, int32_t{cell}, int32_t{digit});
}

SudokuPuzzleState PuzzleFFI::getState() const {
  std::array<int32_t, 10> buffer{};
  const int32_t state = ask(EngineSymbol::getState, handle_, buffer.data());
  if (state < 0 || state > 2) throw std::out_of_range("getState: engine state " + std::to_string(state));
  return static_cast<SudokuPuzzleState>(state);
}

std::vector<bool> PuzzleFFI::maxedDigits() const {
  std::array<int32_t, 10> buffer{};
  call(EngineSymbol::maxedDigits, handle_, buffer.data());
  std::vector<bool> maxed(10);
  std::transform(buffer.begin(), buffer.end(), maxed.begin(), [](int32_t v) { return v != 0; });
  return maxed;
}

int PuzzleFFI::distance() const { return ask(EngineSymbol::distance, handle_); }

void PuzzleFFI::restart() { call(EngineSymbol::restart, handle_); }

void PuzzleFFI::cancel() { call(EngineSymbol::cancel, handle_); }

bool PuzzleFFI::areNeighbors(int a, int b) const {
  return ask(EngineSymbol::areNeighbors, handle_, int32_t{a}, int32_t{b}) == 1;
}

bool PuzzleFFI::sameGroupRight(int cell) const { return ask(EngineSymbol::sameGroupRight, handle_, int32_t{cell}) == 1; }

bool PuzzleFFI::sameGroupBelow(int cell) const { return ask(EngineSymbol::sameGroupBelow, handle_, int32_t{cell}) == 1; }

std::vector<int> PuzzleFFI::getColorMap() const {
  std::array<int32_t, 9> buffer{};
  call(EngineSymbol::getColorMap, handle_, buffer.data());
  return std::vector<int>(buffer.begin(), buffer.end());
}

void PuzzleFFI::digitAssistantAll() { call(EngineSymbol::digitAssistantAll, handle_); }

void PuzzleFFI::digitAssistantUpdate() { call(EngineSymbol::digitAssistantUpdate, handle_); }

void PuzzleFFI::digitAssistantHide() { call(EngineSymbol::digitAssistantHide, handle_); }
