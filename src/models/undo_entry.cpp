#include "models/undo_entry.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

// Standard alphabet with its padding; the writer always pads.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string &text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                               QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  const QByteArray &data = *result;
  return std::vector<uint8_t>(data.begin(), data.end());
}

std::optional<int> intField(const nlohmann::ordered_json &json, const char *key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number_integer()) return std::nullopt;
  // Values beyond int are clamped rather than wrapped; callers clamp further.
  if (it->is_number_unsigned()) {
    return static_cast<int>(std::min<uint64_t>(it->get<uint64_t>(), INT32_MAX));
  }
  return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), INT32_MIN, INT32_MAX));
}

}  // namespace

nlohmann::ordered_json UndoEntry::toJson() const {
  const QByteArray raw(reinterpret_cast<const char *>(bytes.data()),
                       static_cast<qsizetype>(bytes.size()));
  nlohmann::ordered_json json;
  json["b"] = raw.toBase64().toStdString();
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
  if (c != json.end() && !c->is_null() && !c->is_boolean()) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = decodeBase64(b->get<std::string>());
  if (!bytes) return std::nullopt;

  UndoEntry entry;
  entry.bytes = std::move(*bytes);
  entry.selectedCell = (*s >= -1 && *s < puzzle::kCellCount) ? *s : -1;
  entry.marker = puzzle::markerFromCode(*m);
  entry.digitAssistant = d->get<bool>();
  entry.checkAnswer = c != json.end() && c->is_boolean() && c->get<bool>();
  return entry;
}
