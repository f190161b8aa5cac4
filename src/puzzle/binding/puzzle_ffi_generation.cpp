#include "puzzle/binding/puzzle_ffi_generation.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {

using Handle = SudokuEngine *;
using engine_library::function;

template <class... Args>
int32_t ask(EngineSymbol symbol, Args... args) {
  return function<int32_t (*)(Args...)>(symbol)(args...);
}

template <class... Args>
void call(EngineSymbol symbol, Args... args) {
  function<void (*)(Args...)>(symbol)(args...);
}

// A zero-filled buffer holding the first `size` values of the list.
std::vector<int32_t> intBuffer(std::span<const int> values, size_t size, const char *what) {
  if (values.size() < size) {
    throw std::out_of_range(std::string(what) + ": " + std::to_string(values.size()) + " values, " +
                            std::to_string(size) + " needed");
  }
  return std::vector<int32_t>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size));
}

int32_t readInt(std::span<const uint8_t> record, size_t offset) {
  return static_cast<int32_t>(uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 |
                              uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24);
}

std::vector<int> readInts(std::span<const uint8_t> record, size_t offset, int count) {
  std::vector<int> out(count);
  for (int i = 0; i < count; ++i) out[i] = readInt(record, offset + 4 * static_cast<size_t>(i));
  return out;
}

std::optional<PuzzleClassification> fromRecord(const std::vector<uint8_t> &record, int32_t result) {
  if (result == 0) return std::nullopt;
  return _classificationFromNative(record);
}

}  // namespace

bool PuzzleFFI::generate(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) {
  return ask(EngineSymbol::generate, handle_, int32_t{code(mapType)}, int32_t{code(adjType)},
             int32_t{code(difficulty)}, int32_t{1}) == 1;
}

std::vector<HarvestedPuzzle> PuzzleFFI::harvestInto(SudokuMapType mapType, SudokuAdjType adjType, uint32_t seed) {
  const int32_t mapCode = code(mapType), adjCode = code(adjType);
  const int32_t mask = ask(EngineSymbol::generateHarvest, handle_, mapCode, adjCode, int32_t{200000},
                           int32_t{2500}, seed);
  std::vector<HarvestedPuzzle> out;
  if (mask == 0) return out;
  std::vector<int32_t> solution(81, 0), groups(81, 0), colours(9, 0), clues(81, 0);
  call(EngineSymbol::harvestSolution, solution.data());
  call(EngineSymbol::harvestGroupmap, groups.data());
  call(EngineSymbol::harvestColormap, colours.data());
  for (int32_t d = 0; d <= 9; ++d) {
    if (!((mask >> d) & 1)) continue;
    if (ask(EngineSymbol::harvestClues, d, clues.data()) < 0) continue;
    ask(EngineSymbol::buildFromClues, handle_, mapCode, adjCode, d, static_cast<const int32_t *>(clues.data()),
        static_cast<const int32_t *>(solution.data()), static_cast<const int32_t *>(groups.data()),
        static_cast<const int32_t *>(colours.data()));
    out.push_back(HarvestedPuzzle{d, snapshotBytes(), getColorMap()});
  }
  return out;
}

bool PuzzleFFI::buildFromClues(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                               std::span<const int> clues, std::span<const int> solution,
                               std::span<const int> groups, std::span<const int> colours) {
  const auto clueBuffer = intBuffer(clues, 81, "clues");
  const auto solutionBuffer = intBuffer(solution, 81, "solution");
  const auto groupBuffer = intBuffer(groups, 81, "groups");
  const auto colourBuffer = intBuffer(colours, 9, "colours");
  return ask(EngineSymbol::buildFromClues, handle_, int32_t{code(mapType)}, int32_t{code(adjType)},
             int32_t{code(difficulty)}, clueBuffer.data(), solutionBuffer.data(), groupBuffer.data(),
             colourBuffer.data()) == 1;
}

std::optional<PuzzleClassification> PuzzleFFI::classify(SudokuMapType mapType, SudokuAdjType adjType) const {
  return classifyHandle(address(), mapType, adjType);
}

std::optional<PuzzleClassification> classifyHandle(quintptr address, SudokuMapType mapType, SudokuAdjType adjType) {
  std::vector<uint8_t> record(kClassifyRecordSize, 0);
  const int32_t result = ask(EngineSymbol::classifyHandle, reinterpret_cast<Handle>(address), int32_t{code(mapType)},
                             int32_t{code(adjType)}, record.data());
  return fromRecord(record, result);
}

std::optional<PuzzleClassification> classifyClues(SudokuMapType mapType, SudokuAdjType adjType,
                                                  std::span<const int> clues, std::span<const int> groups) {
  const auto clueBuffer = intBuffer(clues, 81, "clues");
  const auto groupBuffer = intBuffer(groups, 81, "groups");
  std::vector<uint8_t> record(kClassifyRecordSize, 0);
  const int32_t result = ask(EngineSymbol::classifyClues, clueBuffer.data(), groupBuffer.data(),
                             int32_t{code(mapType)}, int32_t{code(adjType)}, record.data());
  return fromRecord(record, result);
}

PuzzleClassification _classificationFromNative(std::span<const uint8_t> record) {
  if (record.size() < kClassifyRecordSize) throw std::out_of_range("classification record too short");
  PuzzleClassification c;
  const int32_t difficulty = readInt(record, 0);
  if (difficulty >= 0 && difficulty <= 9) c.difficulty = static_cast<SudokuDifficulty>(difficulty);
  c.solveLevel = readInt(record, 4);
  c.hasSolution = readInt(record, 8) != 0;
  c.unique = readInt(record, 12) != 0;
  c.complete = readInt(record, 16) != 0;
  c.cellTechniques = readInts(record, 24, 81);
  c.solution = readInts(record, 348, 81);
  c.method = _readCString(reinterpret_cast<const char *>(record.data() + 996), 16);
  return c;
}

std::string _readCString(const char *chars, size_t length) {
  const size_t used = strnlen(chars, length);
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(QByteArrayView(chars, static_cast<qsizetype>(used)));
  if (decoder.hasError()) throw std::invalid_argument("malformed UTF-8 in an engine text");
  return std::string(chars, used);
}

std::vector<uint8_t> sudokuTransformPuzzle(const std::vector<uint8_t> &state, int symmetry,
                                           std::span<const int> permutation) {
  if (state.size() != static_cast<size_t>(engine_library::puzzleByteSize()) || permutation.size() != 9) return state;
  std::vector<uint8_t> buffer = state;
  const std::vector<int32_t> order(permutation.begin(), permutation.end());
  call(EngineSymbol::transformPuzzle, buffer.data(), int32_t{symmetry}, order.data());
  return buffer;
}

std::optional<SudokuQueueArchive *> sudokuQueueLoad(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
  SudokuQueueArchive *archive =
      function<SudokuQueueArchive *(*)(const uint8_t *, size_t)>(EngineSymbol::queueLoad)(buffer.data(), buffer.size());
  if (!archive) return std::nullopt;
  return archive;
}

int sudokuQueueGameCount(SudokuQueueArchive *archive) { return ask(EngineSymbol::queueGameCount, archive); }

std::optional<QueueGame> sudokuQueueGetGame(SudokuQueueArchive *archive, int index) {
  std::vector<uint8_t> state(static_cast<size_t>(engine_library::puzzleByteSize()), 0);
  std::array<int32_t, 9> colours{};
  int32_t mapCode = 0, adjCode = 0, difficultyCode = 0;
  if (ask(EngineSymbol::queueGetGame, archive, int32_t{index}, state.data(), colours.data(), &mapCode, &adjCode,
          &difficultyCode) == 0) {
    return std::nullopt;
  }
  return QueueGame{std::move(state), std::vector<int>(colours.begin(), colours.end()), mapCode, adjCode,
                   difficultyCode};
}

void sudokuQueueFree(SudokuQueueArchive *archive) { call(EngineSymbol::queueFree, archive); }

int sudokuDesiredQueueDepth(int mapCode, int adjCode, int difficultyCode) {
  return ask(EngineSymbol::desiredQueueDepth, int32_t{mapCode}, int32_t{adjCode}, int32_t{difficultyCode});
}

void setGroupMapsDir(const QString &path) {
  const QByteArray utf8 = path.toUtf8();
  call(EngineSymbol::setGroupMapsDir, utf8.constData());
}
