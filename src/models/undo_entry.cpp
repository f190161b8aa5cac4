/*
 * Turns an undo entry into a JSON object with one-letter keys and back. Reading checks the fields
 * and decodes the bytes before it builds the entry, so a refused object gives nothing rather than
 * a half-filled entry.
 */
#include "models/undo_entry.h"

#include "models/json_reader.h"

namespace models {

using namespace puzzle;

namespace {

std::optional<int> intField(const nlohmann::ordered_json &json, const char *key) {
  auto it = json.find(key);
  if (it == json.end()) return std::nullopt;
  return models::clampedInt(*it);
}

}  // namespace

nlohmann::ordered_json UndoEntry::toJson() const {
  nlohmann::ordered_json json;
  json["b"] = models::encodeBase64(bytes);
  json["s"] = selectedCell;
  json["m"] = static_cast<int>(marker);
  json["d"] = digitAssistant;
  json["c"] = checkAnswer;
  return json;
}

std::optional<UndoEntry> UndoEntry::fromJson(const nlohmann::ordered_json &json) {
  if (!json.is_object()) return std::nullopt;
  auto b = json.find("b");
  auto d = json.find("d");
  auto c = json.find("c");
  const std::optional<int> s = intField(json, "s");
  const std::optional<int> m = intField(json, "m");
  if (b == json.end() || !b->is_string() || !s || !m) return std::nullopt;
  if (d == json.end() || !d->is_boolean()) return std::nullopt;
  // A missing or null "c" is accepted and ends up as false below; another value that is not a
  // boolean refuses the whole entry.
  if (c != json.end() && !c->is_null() && !c->is_boolean()) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes =
      models::decodeBase64(b->get_ref<const std::string &>());
  if (!bytes) return std::nullopt;

  UndoEntry entry;
  entry.bytes = std::move(*bytes);
  // A cell out of range costs only the selection: 81 becomes -1, and the rest of the entry is
  // kept.
  entry.selectedCell = (*s >= -1 && *s < puzzle::kCellCount) ? *s : -1;
  entry.marker = puzzle::markerFromCode(*m);
  entry.digitAssistant = d->get<bool>();
  entry.checkAnswer = c != json.end() && c->is_boolean() && c->get<bool>();
  return entry;
}

}  // namespace models
