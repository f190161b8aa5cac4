#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "models/compact_undo_stack.h"
#include "models/json_reader.h"
#include "models/timestamp.h"
#include "models/undo_entry.h"
#include "puzzle/core/puzzle_types.h"

namespace models {

using namespace puzzle;

// Where an imported puzzle came from; the enumerator values are the stored codes.
enum class PuzzleOrigin { generated = 0, paste, qrCode, camera, imported };
inline constexpr int kPuzzleOriginCount = 5;

std::string_view name(PuzzleOrigin origin);
// "PuzzleOrigin." and the value's name.
QString toString(PuzzleOrigin origin);

struct PuzzleOriginInfo {
  PuzzleOrigin kind = PuzzleOrigin::generated;
  std::optional<QString> format;
  std::optional<QString> sourceUri;
  Timestamp importedAt;
  std::optional<QString> rawPayload;

  bool operator==(const PuzzleOriginInfo &) const = default;

  // "kind", "importedAt", then "format", "sourceUri" and "rawPayload" when set.
  Json toJson() const;
  // Nothing for anything but an object, or when a key holds a value of another type.
  static std::optional<PuzzleOriginInfo> fromJson(const Json &value);
};

// Everything a saved game is built from, each field with a default so that callers name
// only what they set. A code left unset is the code of its enumeration value.
struct SavedGameFields {
  QString uuid;
  Timestamp created;
  SudokuDifficulty difficulty = SudokuDifficulty::moderate;
  SudokuMapType mapType = SudokuMapType::square;
  SudokuAdjType adjType = SudokuAdjType::normal;
  bool userHasWon = false;
  int distance = 81;
  std::vector<uint8_t> puzzleBytes;
  std::vector<int> colorMap = std::vector<int>(9, 0);
  std::optional<int> mapTypeCode;
  std::optional<int> adjTypeCode;
  std::optional<int> difficultyCode;
  int elapsedSeconds = 0;
  bool digitAssistant = false;
  bool checkAnswer = false;
  bool hintsUsed = false;
  bool hadCheckError = false;
  bool receivedProgress = false;
  std::vector<UndoEntry> undoStack;  // oldest first
  std::vector<UndoEntry> redoStack;  // oldest first
  std::optional<PuzzleOriginInfo> origin;
};

class SavedGame;
using SavedGamePtr = std::shared_ptr<const SavedGame>;

// One game of the album, immutable once built: a changed game is a new record with the
// same uuid. Records are shared between threads as SavedGamePtr.
class SavedGame {
 public:
  // Implicit, so that filled-in fields pass wherever a record is read.
  SavedGame(SavedGameFields fields);
  static SavedGamePtr make(SavedGameFields fields);

  const QString uuid;
  const Timestamp created;
  const SudokuDifficulty difficulty;
  const SudokuMapType mapType;
  const SudokuAdjType adjType;
  const bool userHasWon;
  const int distance;
  const std::vector<uint8_t> puzzleBytes;
  // The colours as read; groupColors() is what readers index by group.
  const std::vector<int> colorMap;
  const int mapTypeCode;
  const int adjTypeCode;
  const int difficultyCode;
  const int elapsedSeconds;
  const bool digitAssistant;
  const bool checkAnswer;
  const bool hintsUsed;
  const bool hadCheckError;
  const bool receivedProgress;
  const std::optional<PuzzleOriginInfo> origin;
  // A hash over every byte of the puzzle and the answer-check flag.
  const int64_t thumbSig;

  // The undo and redo steps, oldest first, each expanded from its compact form.
  std::vector<UndoEntry> undoStack() const { return undo_.expand(puzzleBytes); }
  std::vector<UndoEntry> redoStack() const { return redo_.expand(puzzleBytes); }
  size_t undoCount() const { return undo_.size(); }
  size_t redoCount() const { return redo_.size(); }
  // Bytes the steps hold in memory.
  size_t heldStepBytes() const { return undo_.heldBytes() + redo_.heldBytes(); }

  // Nine colour indices 0..3: missing ones 0, extra ones dropped.
  std::vector<int> groupColors() const;
  // The fields this record was built from, to build a changed copy.
  SavedGameFields fields() const;

  // The game file's object, keys in file order, "schemaVersion" 2.
  Json toJson() const;
  QByteArray toFileText() const;
  // A record from a decoded object; "distance" is taken from the bytes.
  static ReadResult<SavedGamePtr> fromJson(const Json &json);
  static ReadResult<SavedGamePtr> fromFileText(std::string_view text);

 private:
  // The keys before the undo steps.
  Json headJson() const;

  const CompactUndoStack undo_;
  const CompactUndoStack redo_;
};

// The 36-character form 8-4-4-4-12 of hexadecimal digits: the only uuids that become
// file names.
bool isCanonicalUuid(QStringView uuid);

int64_t thumbSignature(const std::vector<uint8_t> &puzzleBytes, bool checkAnswer);

}  // namespace models
