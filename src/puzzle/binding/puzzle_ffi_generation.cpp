/*
 * Makes, harvests, rebuilds and classifies puzzles through the engine, and reads archives of
 * ready-made ones. The PuzzleFFI members work on the instance's own handle, while the free
 * functions take an address, an archive or plain lists. Input lists are copied into int32_t
 * buffers of the exact length before a call, and engine records are converted to the program's
 * types after it. An archive from sudokuQueueLoad is a raw pointer that the caller passes to the
 * other queue functions and finally to sudokuQueueFree.
 */
#include "puzzle/binding/puzzle_ffi_generation.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace puzzle {

namespace {

using engine_library::call;

// A zero-filled buffer holding the first `size` values of the list.
std::vector<int32_t> intBuffer(std::span<const int> values, size_t size, const char *what) {
  // A longer list is accepted and cut to size; a shorter one throws here, because the engine
  // receives only a pointer and no length.
  if (values.size() < size) {
    throw std::out_of_range(std::string(what) + ": " + std::to_string(values.size()) + " values, " +
                            std::to_string(size) + " needed");
  }
  return std::vector<int32_t>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size));
}

std::optional<PuzzleClassification> fromRecord(const SudokuClassifyResultNative &record,
                                               int32_t result) {
  // On failure the record is not looked at, so its zeros never pass for a classification with
  // difficulty code 0.
  if (result == 0) return std::nullopt;
  return detail::_classificationFromNative(record);
}

}  // namespace

bool PuzzleFFI::generate(SudokuMapType mapType, SudokuAdjType adjType,
                         SudokuDifficulty difficulty) {
  return call<EngineSymbol::generate>(handle_, code(mapType), code(adjType), code(difficulty), 1) ==
         1;
}

std::vector<HarvestedPuzzle> PuzzleFFI::harvestInto(SudokuMapType mapType, SudokuAdjType adjType,
                                                    uint32_t seed) {
  const int32_t mapCode = code(mapType), adjCode = code(adjType);
  // Bit d of the mask stands for difficulty code d. A mask of 5, binary 101, makes the loop below
  // handle codes 0 and 2 and skip the rest; bits above 9 are ignored.
  const int32_t mask =
      call<EngineSymbol::generateHarvest>(handle_, mapCode, adjCode, 200000, 2500, seed);
  std::vector<HarvestedPuzzle> out;
  if (mask == 0) return out;
  std::vector<int32_t> solution(81, 0), groups(81, 0), colours(9, 0), clues(81, 0);
  // Solution, groups and colours are fetched once and shared by every difficulty of the harvest;
  // only the clues are fetched per code. These calls take no handle, so what they return is not
  // tied to this instance.
  call<EngineSymbol::harvestSolution>(solution.data());
  call<EngineSymbol::harvestGroupmap>(groups.data());
  call<EngineSymbol::harvestColormap>(colours.data());
  for (int32_t d = 0; d <= 9; ++d) {
    if (!((mask >> d) & 1)) continue;
    // A negative result means no clues for this code, so it is left out and the list can be
    // shorter than the number of set bits.
    if (call<EngineSymbol::harvestClues>(d, clues.data()) < 0) continue;
    // Each puzzle is built in this same instance, so its bytes and colours must be copied out
    // before the next turn builds another one there. The instance does not get its earlier puzzle
    // back afterwards.
    call<EngineSymbol::buildFromClues>(handle_, mapCode, adjCode, d, clues.data(), solution.data(),
                                       groups.data(), colours.data());
    out.push_back(HarvestedPuzzle{d, snapshotBytes(), getColorMap()});
  }
  return out;
}

bool PuzzleFFI::buildFromClues(SudokuMapType mapType, SudokuAdjType adjType,
                               SudokuDifficulty difficulty, std::span<const int> clues,
                               std::span<const int> solution, std::span<const int> groups,
                               std::span<const int> colours) {
  // All four lists are checked and copied before the engine is called, so a short one throws with
  // the instance untouched.
  const auto clueBuffer = intBuffer(clues, 81, "clues");
  const auto solutionBuffer = intBuffer(solution, 81, "solution");
  const auto groupBuffer = intBuffer(groups, 81, "groups");
  const auto colourBuffer = intBuffer(colours, 9, "colours");
  return call<EngineSymbol::buildFromClues>(handle_, code(mapType), code(adjType), code(difficulty),
                                            clueBuffer.data(), solutionBuffer.data(),
                                            groupBuffer.data(), colourBuffer.data()) == 1;
}

std::optional<PuzzleClassification> PuzzleFFI::classify(SudokuMapType mapType,
                                                        SudokuAdjType adjType) const {
  // Shares the path of the free function, which needs only an address and neither takes ownership
  // nor checks that the instance is still alive.
  return classifyHandle(address(), mapType, adjType);
}

std::optional<PuzzleClassification> classifyHandle(quintptr address, SudokuMapType mapType,
                                                   SudokuAdjType adjType) {
  SudokuClassifyResultNative record{};
  const int32_t result = call<EngineSymbol::classifyHandle>(
      reinterpret_cast<SudokuEngine *>(address), code(mapType), code(adjType), &record);
  return fromRecord(record, result);
}

std::optional<PuzzleClassification> classifyClues(SudokuMapType mapType, SudokuAdjType adjType,
                                                  std::span<const int> clues,
                                                  std::span<const int> groups) {
  const auto clueBuffer = intBuffer(clues, 81, "clues");
  const auto groupBuffer = intBuffer(groups, 81, "groups");
  SudokuClassifyResultNative record{};
  const int32_t result = call<EngineSymbol::classifyClues>(clueBuffer.data(), groupBuffer.data(),
                                                           code(mapType), code(adjType), &record);
  return fromRecord(record, result);
}

PuzzleClassification detail::_classificationFromNative(const SudokuClassifyResultNative &record) {
  PuzzleClassification c;
  // A code outside 0..9 is never cast; c.difficulty then keeps its default, while the other fields
  // are still filled.
  if (record.difficulty >= 0 && record.difficulty <= 9)
    c.difficulty = static_cast<SudokuDifficulty>(record.difficulty);
  c.solveLevel = record.solveLevel;
  c.hasSolution = record.hasSolution != 0;
  c.unique = record.unique != 0;
  c.complete = record.complete != 0;
  c.searchStopped = record.searchStopped != 0;
  c.cellTechniques.assign(std::begin(record.cellTechniques), std::end(record.cellTechniques));
  c.solution.assign(std::begin(record.solution), std::end(record.solution));
  // Malformed text throws here, and the exception passes through classifyHandle and classifyClues
  // to their callers.
  c.method = detail::_readCString(record.method, sizeof record.method);
  return c;
}

std::string detail::_readCString(const char *chars, size_t length) {
  // The search stops at length, so an array filled to its last byte without a terminating zero is
  // not read past its end.
  const size_t used = strnlen(chars, length);
  QStringDecoder decoder(QStringDecoder::Utf8);
  // Decoding serves only to detect malformed text; the result is built from the original bytes,
  // not from this string.
  const QString text = decoder.decode(QByteArrayView(chars, static_cast<qsizetype>(used)));
  if (decoder.hasError()) throw std::invalid_argument("malformed UTF-8 in an engine text");
  return std::string(chars, used);
}

std::vector<uint8_t> sudokuTransformPuzzle(const std::vector<uint8_t> &state, int symmetry,
                                           std::span<const int> permutation) {
  // Wrong lengths give back an unchanged copy rather than an error, so a caller that must know
  // whether the transformation ran has to check both lengths itself.
  if (state.size() != static_cast<size_t>(engine_library::puzzleByteSize()) ||
      permutation.size() != 9)
    return state;
  // The engine transforms the buffer in place, so it works on a copy and the caller's state stays
  // as it was.
  std::vector<uint8_t> buffer = state;
  const std::vector<int32_t> order(permutation.begin(), permutation.end());
  call<EngineSymbol::transformPuzzle>(buffer.data(), symmetry, order.data());
  return buffer;
}

std::optional<SudokuQueueArchive *> sudokuQueueLoad(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
  SudokuQueueArchive *archive = call<EngineSymbol::queueLoad>(buffer.data(), buffer.size());
  // A null result becomes an empty optional, so an optional with a value always holds a non-null
  // archive.
  if (!archive) return std::nullopt;
  return archive;
}

int sudokuQueueGameCount(SudokuQueueArchive *archive) {
  return call<EngineSymbol::queueGameCount>(archive);
}

std::optional<QueueGame> sudokuQueueGetGame(SudokuQueueArchive *archive, int index) {
  // The engine fills these buffers and codes through pointers. They are moved or copied into a
  // QueueGame only when it reports success; a result of 0 drops them all. The three codes stay
  // plain integers, without a range check.
  std::vector<uint8_t> state(static_cast<size_t>(engine_library::puzzleByteSize()), 0);
  std::array<int32_t, 9> colours{};
  int32_t mapCode = 0, adjCode = 0, difficultyCode = 0;
  if (call<EngineSymbol::queueGetGame>(archive, index, state.data(), colours.data(), &mapCode,
                                       &adjCode, &difficultyCode) == 0) {
    return std::nullopt;
  }
  return QueueGame{std::move(state), std::vector<int>(colours.begin(), colours.end()), mapCode,
                   adjCode, difficultyCode};
}

void sudokuQueueFree(SudokuQueueArchive *archive) { call<EngineSymbol::queueFree>(archive); }

int sudokuDesiredQueueDepth(int mapCode, int adjCode, int difficultyCode) {
  return call<EngineSymbol::desiredQueueDepth>(mapCode, adjCode, difficultyCode);
}

void setGroupMapsDir(const QString &path) {
  // The named array owns the bytes behind constData(), so the pointer stays valid until the engine
  // call returns.
  const QByteArray utf8 = path.toUtf8();
  call<EngineSymbol::setGroupMapsDir>(utf8.constData());
}

}  // namespace puzzle
