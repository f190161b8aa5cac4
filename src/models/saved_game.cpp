/*
 * Converts saved games between immutable records and the JSON text of a game file. Reading goes
 * from text to a JSON tree to a set of fields, and a record is built after every check has passed;
 * a failure comes back as an error naming the key. Writing has two routes that share the head
 * keys: one builds a tree, the other appends the undo and redo steps straight to the text. A
 * change to the keys of one route has to be made in the other too.
 */
#include "models/saved_game.h"

#include <algorithm>
#include <array>
#include <string>

#include "models/puzzle_state.h"

namespace models {

using namespace puzzle;

namespace {

// Written by both routes. A file without the key is read as version 1.
constexpr int kSchemaVersion = 2;

std::optional<QString> optionalQString(const std::optional<std::string> &text) {
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

Json undoStackJson(const std::vector<UndoEntry> &entries) {
  Json list = Json::array();
  for (const UndoEntry &entry : entries) list.push_back(entry.toJson());
  return list;
}

// Nothing here needs escaping: Base64 has no quote or backslash, and the other values are numbers
// and booleans. The keys have to match those that UndoEntry::fromJson reads.
void appendUndoStack(QByteArray &text, const std::vector<UndoEntry> &entries) {
  // Two bytes for the brackets, then for each step its Base64 length and 64 for keys and numbers:
  // 4860 bytes count as 6480 + 64 = 6544. It is a reservation, so a low guess costs a reallocation
  // and no data.
  qsizetype size = 2;
  for (const UndoEntry &entry : entries)
    size += static_cast<qsizetype>(entry.bytes.size() * 4 / 3) + 64;
  text.reserve(text.size() + size);
  text += '[';
  for (size_t i = 0; i < entries.size(); ++i) {
    const UndoEntry &entry = entries[i];
    if (i > 0) text += ',';
    text += "{\"b\":\"";
    // Wraps the step's bytes without copying them; the Base64 text is a new array, so nothing
    // refers to the entry afterwards.
    text += QByteArray::fromRawData(reinterpret_cast<const char *>(entry.bytes.data()),
                                    static_cast<qsizetype>(entry.bytes.size()))
                .toBase64();
    text += "\",\"s\":" + QByteArray::number(entry.selectedCell);
    text += ",\"m\":" + QByteArray::number(static_cast<int>(entry.marker));
    text += entry.digitAssistant ? ",\"d\":true" : ",\"d\":false";
    text += entry.checkAnswer ? ",\"c\":true}" : ",\"c\":false}";
  }
  text += ']';
}

// The entries of a stack, or a failure naming the stack's key.
std::vector<UndoEntry> readUndoStack(JsonObjectReader &reader, const char *key, const Json &list) {
  std::vector<UndoEntry> entries;
  entries.reserve(list.size());
  // Stops at the first bad element. The list is then partial, so the caller has to ask
  // reader.failed() before using it.
  for (size_t i = 0; i < list.size() && !reader.failed(); ++i) {
    std::optional<UndoEntry> entry = UndoEntry::fromJson(list[i]);
    if (!entry) {
      reader.fail(key, "element " + std::to_string(i) + " is not an undo step");
    } else {
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

}  // namespace

std::string_view name(PuzzleOrigin origin) {
  // Indexed by the enumerator's value without a check, so the order must follow the enum: qrCode
  // is 2 and finds the third name.
  static constexpr std::array<std::string_view, kPuzzleOriginCount> names = {
      "generated", "paste", "qrCode", "camera", "imported"};
  return names[static_cast<size_t>(origin)];
}

QString toString(PuzzleOrigin origin) {
  return QStringLiteral("PuzzleOrigin.") + QLatin1String(name(origin).data(), name(origin).size());
}

Json PuzzleOriginInfo::toJson() const {
  Json json;
  json["kind"] = static_cast<int>(kind);
  json["importedAt"] = importedAt.toIsoText().toStdString();
  // An unset value leaves its key out instead of writing null, which lets fromJson tell unset from
  // empty.
  if (format) json["format"] = format->toStdString();
  if (sourceUri) json["sourceUri"] = sourceUri->toStdString();
  if (rawPayload) json["rawPayload"] = rawPayload->toStdString();
  return json;
}

std::optional<PuzzleOriginInfo> PuzzleOriginInfo::fromJson(const Json &value) {
  if (!value.is_object()) return std::nullopt;
  JsonObjectReader reader(value);
  const int kind = reader.optionalInt("kind", 0);
  const std::string importedAt = reader.optionalText("importedAt").value_or("");
  PuzzleOriginInfo info;
  info.format = optionalQString(reader.optionalText("format"));
  info.sourceUri = optionalQString(reader.optionalText("sourceUri"));
  info.rawPayload = optionalQString(reader.optionalText("rawPayload"));
  if (reader.failed()) return std::nullopt;
  // A code outside the range goes to the nearest end: 9 becomes 4, imported, and -1 becomes 0,
  // generated.
  info.kind = static_cast<PuzzleOrigin>(std::clamp(kind, 0, kPuzzleOriginCount - 1));
  // A missing or unreadable time does not cost the rest of the origin; it becomes the epoch.
  info.importedAt =
      Timestamp::parse(QString::fromStdString(importedAt)).value_or(Timestamp::epochLocal());
  return info;
}

// Members are set in the order the class declares them, not the order of this list. The signature
// and both stacks read the member puzzleBytes, already moved out of f, so its declaration and that
// of checkAnswer must stay ahead of theirs. The codes fall back to the enumeration values when
// unset.
SavedGame::SavedGame(SavedGameFields f)
    : uuid(std::move(f.uuid)),
      created(std::move(f.created)),
      difficulty(f.difficulty),
      mapType(f.mapType),
      adjType(f.adjType),
      userHasWon(f.userHasWon),
      distance(f.distance),
      puzzleBytes(std::move(f.puzzleBytes)),
      colorMap(std::move(f.colorMap)),
      mapTypeCode(f.mapTypeCode.value_or(code(f.mapType))),
      adjTypeCode(f.adjTypeCode.value_or(code(f.adjType))),
      difficultyCode(f.difficultyCode.value_or(code(f.difficulty))),
      elapsedSeconds(f.elapsedSeconds),
      digitAssistant(f.digitAssistant),
      checkAnswer(f.checkAnswer),
      hintsUsed(f.hintsUsed),
      hadCheckError(f.hadCheckError),
      receivedProgress(f.receivedProgress),
      origin(std::move(f.origin)),
      thumbSig(thumbSignature(puzzleBytes, checkAnswer)),
      undo_(f.undoStack, puzzleBytes),
      redo_(f.redoStack, puzzleBytes) {}

SavedGamePtr SavedGame::make(SavedGameFields fields) {
  return std::make_shared<const SavedGame>(std::move(fields));
}

std::vector<int> SavedGame::groupColors() const {
  std::vector<int> colors(9, 0);
  // The colours 5 and -1 alone give 3, 0 and then seven zeros.
  for (size_t i = 0; i < 9 && i < colorMap.size(); ++i) colors[i] = std::clamp(colorMap[i], 0, 3);
  return colors;
}

// Expands both stacks, so it costs a full copy of every step. The three codes come back set: a
// caller that changes mapType, adjType or difficulty must also change or clear the matching code,
// or the old one is written to the file.
SavedGameFields SavedGame::fields() const {
  return {.uuid = uuid,
          .created = created,
          .difficulty = difficulty,
          .mapType = mapType,
          .adjType = adjType,
          .userHasWon = userHasWon,
          .distance = distance,
          .puzzleBytes = puzzleBytes,
          .colorMap = colorMap,
          .mapTypeCode = mapTypeCode,
          .adjTypeCode = adjTypeCode,
          .difficultyCode = difficultyCode,
          .elapsedSeconds = elapsedSeconds,
          .digitAssistant = digitAssistant,
          .checkAnswer = checkAnswer,
          .hintsUsed = hintsUsed,
          .hadCheckError = hadCheckError,
          .receivedProgress = receivedProgress,
          .undoStack = undoStack(),
          .redoStack = redoStack(),
          .origin = origin};
}

// Writes the codes, not the enumeration values, so a map or adjacency code this program does not
// know survives a load and a save.
Json SavedGame::headJson() const {
  Json json;
  json["uuid"] = uuid.toStdString();
  json["created"] = created.toIsoText().toStdString();
  json["difficulty"] = difficultyCode;
  json["mapType"] = mapTypeCode;
  json["adjType"] = adjTypeCode;
  json["userHasWon"] = userHasWon;
  json["distance"] = distance;
  json["colorMap"] = colorMap;
  json["puzzleBytes"] = encodeBase64(puzzleBytes);
  json["elapsedSeconds"] = elapsedSeconds;
  json["digitAssistant"] = digitAssistant;
  json["checkAnswer"] = checkAnswer;
  json["hintsUsed"] = hintsUsed;
  json["hadCheckError"] = hadCheckError;
  json["receivedProgress"] = receivedProgress;
  return json;
}

Json SavedGame::toJson() const {
  Json json = headJson();
  json["undoStack"] = undoStackJson(undoStack());
  json["redoStack"] = undoStackJson(redoStack());
  if (origin) json["origin"] = origin->toJson();
  json["schemaVersion"] = kSchemaVersion;
  return json;
}

QByteArray SavedGame::toFileText() const {
  // The undo steps are most of the file: they are written straight out, as the JSON
  // writer would write them, rather than through a tree.
  QByteArray text = compactJson(headJson());
  // Drops the closing brace so that more keys can follow. The head is never empty, so each
  // addition can start with a comma; the last line puts the brace back.
  text.chop(1);
  text += ",\"undoStack\":";
  appendUndoStack(text, undoStack());
  text += ",\"redoStack\":";
  appendUndoStack(text, redoStack());
  if (origin) text += ",\"origin\":" + compactJson(origin->toJson());
  text += ",\"schemaVersion\":" + QByteArray::number(kSchemaVersion) + '}';
  return text;
}

ReadResult<SavedGamePtr> SavedGame::fromJson(const Json &json) {
  if (!json.is_object()) return ReadError{"", "not a JSON object"};
  JsonObjectReader reader(json);
  SavedGameFields f;
  f.uuid = QString::fromStdString(reader.requiredText("uuid"));
  const std::string created = reader.requiredText("created");
  const int difficulty = reader.requiredInt("difficulty");
  f.mapTypeCode = reader.requiredInt("mapType");
  f.adjTypeCode = reader.requiredInt("adjType");
  f.userHasWon = reader.requiredBool("userHasWon");
  // The key has to be there as an integer, but its value is dropped: the count is taken from the
  // board further down.
  reader.requiredInt("distance");
  const Json &colors = reader.requiredArray("colorMap");
  const std::string bytes = reader.requiredText("puzzleBytes");
  f.elapsedSeconds = reader.optionalInt("elapsedSeconds", 0);
  f.digitAssistant = reader.optionalBool("digitAssistant", false);
  f.checkAnswer = reader.optionalBool("checkAnswer", false);
  f.hintsUsed = reader.optionalBool("hintsUsed", false);
  f.hadCheckError = reader.optionalBool("hadCheckError", false);
  f.receivedProgress = reader.optionalBool("receivedProgress", false);
  const Json &undo = reader.optionalArray("undoStack");
  const Json &redo = reader.optionalArray("redoStack");
  const int schema = reader.optionalInt("schemaVersion", 1);
  // The reader gathers failures from all the reads above, so none of their values may be used
  // before this test.
  if (reader.failed()) return reader.error();

  std::optional<Timestamp> createdTime = Timestamp::parse(QString::fromStdString(created));
  if (!createdTime) return ReadError{"created", "is not an ISO 8601 date and time"};
  f.created = *createdTime;
  // The default is nine zeros; left in, they would push the file's colours to index 9 and beyond.
  f.colorMap.clear();
  for (size_t i = 0; i < colors.size(); ++i) {
    std::optional<int> color = clampedInt(colors[i]);
    if (!color) return ReadError{"colorMap", "element " + std::to_string(i) + " is not an integer"};
    f.colorMap.push_back(*color);
  }
  std::optional<std::vector<uint8_t>> decoded = decodeBase64(bytes);
  if (!decoded) return ReadError{"puzzleBytes", "is not Base64"};
  f.puzzleBytes = std::move(*decoded);
  f.undoStack = readUndoStack(reader, "undoStack", undo);
  f.redoStack = readUndoStack(reader, "redoStack", redo);
  if (reader.failed()) return reader.error();

  // Codes of 0 or less mean the plain kind and all positive ones the other. A file's 7 plays as
  // irregular and is still saved as 7.
  f.mapType = *f.mapTypeCode <= 0 ? SudokuMapType::square : SudokuMapType::irregular;
  f.adjType = *f.adjTypeCode <= 0 ? SudokuAdjType::normal : SudokuAdjType::xSudoku;
  f.difficulty = difficultyFromJson(difficulty, schema);
  // Unlike the other two codes this one is replaced. The game will be saved as version 2, where a
  // number from an older version would be read by the wrong rules.
  f.difficultyCode = code(f.difficulty);
  // The count the file gives may disagree with its board; the board wins.
  f.distance = distanceFromBytes(f.puzzleBytes);
  // A malformed origin leaves the field unset and the game still loads.
  if (auto it = json.find("origin"); it != json.end()) f.origin = PuzzleOriginInfo::fromJson(*it);
  return make(std::move(f));
}

ReadResult<SavedGamePtr> SavedGame::fromFileText(std::string_view text) {
  // The keys whose text is Base64: the board and the bytes of each undo step.
  static constexpr std::string_view base64Keys[] = {"puzzleBytes", "b"};
  ReadResult<Json> json = parseJsonText(text, base64Keys);
  if (!json.ok()) return json.error;
  return fromJson(*json.value);
}

bool isCanonicalUuid(QStringView uuid) {
  if (uuid.size() != 36) return false;
  for (qsizetype i = 0; i < 36; ++i) {
    const char16_t c = uuid[i].unicode();
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex =
        (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    // Dashes sit at 8, 13, 18 and 23 and hexadecimal digits of either case everywhere else. No
    // slash or dot can pass, so the text stays a single file name.
    if (dash ? c != u'-' : !hex) return false;
  }
  return true;
}

int64_t thumbSignature(const std::vector<uint8_t> &puzzleBytes, bool checkAnswer) {
  uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (uint8_t byte : puzzleBytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  // The flag goes in as one more round. Its two constants differ and the multiplier is odd, so the
  // same board with the other flag always gets another signature.
  hash = (hash ^ (checkAnswer ? 0x9e3779b97f4a7c15ULL : 0x7f4a7c159e3779b9ULL)) * 0x100000001b3ULL;
  return static_cast<int64_t>(hash);
}

}  // namespace models
