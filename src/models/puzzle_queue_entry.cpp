/*
 * Turns a queued puzzle into its JSON record and back. Reading checks the types and the Base64 but
 * neither the number of bytes nor the number of colours, so an entry can be read here and still be
 * dropped when PuzzleQueueStore::takeFront finds that it cannot load.
 */
#include "models/puzzle_queue_entry.h"

namespace models {

namespace {

constexpr int kSchemaVersion = 2;

}  // namespace

QString PuzzleQueueEntry::kindKey() const {
  return QString::fromStdString(puzzleKindKey(mapType, adjType, difficulty));
}

Json PuzzleQueueEntry::toJson() const {
  Json json;
  json["puzzleBytes"] = encodeBase64(puzzleBytes);
  json["colorMap"] = colorMap;
  json["mapType"] = code(mapType);
  json["adjType"] = code(adjType);
  json["difficulty"] = code(difficulty);
  json["schemaVersion"] = kSchemaVersion;
  return json;
}

ReadResult<PuzzleQueueEntry> PuzzleQueueEntry::fromJson(const Json &json) {
  if (!json.is_object()) return ReadError{"", "not a JSON object"};
  JsonObjectReader reader(json);
  const std::string bytes = reader.requiredText("puzzleBytes");
  const Json &colors = reader.requiredArray("colorMap");
  const int map = reader.requiredInt("mapType");
  const int adj = reader.requiredInt("adjType");
  const int difficulty = reader.requiredInt("difficulty");
  const int schema = reader.optionalInt("schemaVersion", 1);
  // The reader gives fallbacks after its first failure, so one check here covers the six reads
  // above; nothing they returned may be used before it.
  if (reader.failed()) return reader.error();

  PuzzleQueueEntry entry;
  // readBinFile reads this key the fast way, so text that is not Base64 first shows up here.
  std::optional<std::vector<uint8_t>> decoded = decodeBase64(bytes);
  if (!decoded) return ReadError{"puzzleBytes", "is not Base64"};
  entry.puzzleBytes = std::move(*decoded);
  entry.colorMap.reserve(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) {
    std::optional<int> color = clampedInt(colors[i]);
    if (!color) return ReadError{"colorMap", "element " + std::to_string(i) + " is not an integer"};
    entry.colorMap.push_back(*color);
  }
  entry.mapType = mapTypeFromCode(map);
  entry.adjType = adjTypeFromCode(adj);
  entry.difficulty = difficultyFromJson(difficulty, schema);
  return entry;
}

}  // namespace models
