/*
 * Keeps two lists of counts per kind as a small JSON record and reads them back. The text and file
 * readers both parse first and then hand the value to fromValue, which alone decides what is
 * accepted. A refused record gives nothing, never a half-filled one.
 */
#include "models/asset_prefill.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "models/folder_writer.h"
#include "models/json_reader.h"

namespace models {

namespace {

// Starts from an explicit object because a default Json is null: with no counts this writes {},
// which fromValue accepts as "taken", where it would refuse null.
Json countsJson(const KindCounts &counts) {
  Json json = Json::object();
  for (const auto &[key, value] : counts) json[key.toStdString()] = value;
  return json;
}

// One value that is not a number refuses the whole list.
std::optional<KindCounts> readCounts(const Json &json) {
  KindCounts counts;
  for (const auto &[key, value] : json.items()) {
    if (!value.is_number()) return std::nullopt;
    double number = value.get<double>();
    if (value.is_number_integer()) number = static_cast<double>(clampedInt(value).value_or(0));
    // 3.9 becomes 3 and -2.5 becomes 0. The upper bound is the largest int, so the cast below
    // cannot overflow.
    const double kept = std::clamp(std::trunc(number), 0.0, 2147483647.0);
    setCount(counts, QString::fromStdString(key), static_cast<int>(kept));
  }
  return counts;
}

}  // namespace

int countOf(const KindCounts &counts, const QString &key) {
  for (const auto &[k, v] : counts)
    if (k == key) return v;
  return 0;
}

void setCount(KindCounts &counts, const QString &key, int value) {
  for (auto &[k, v] : counts) {
    if (k == key) {
      v = value;
      return;
    }
  }
  counts.emplace_back(key, value);
}

QByteArray AssetPrefill::toJson() const {
  Json json;
  json["taken"] = countsJson(taken);
  json["seeded"] = countsJson(seeded);
  return compactJson(json);
}

std::optional<AssetPrefill> AssetPrefill::fromJson(const QByteArray &text) {
  ReadResult<Json> json =
      parseJsonText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (!json.ok()) return std::nullopt;
  return fromValue(*json.value);
}

std::optional<AssetPrefill> AssetPrefill::readFile(const QString &path) {
  // A missing file gives nothing silently; only one that is there but fails to read is logged.
  if (!QFileInfo::exists(path)) return std::nullopt;
  ReadResult<Json> json = readJsonFile(path, file_limits::smallRecord);
  if (!json.ok()) {
    qDebug().noquote() << QStringLiteral("AssetPrefill: not read: %1").arg(json.error.text());
    return std::nullopt;
  }
  return fromValue(*json.value);
}

std::optional<AssetPrefill> AssetPrefill::fromValue(const Json &object) {
  if (!object.is_object()) return std::nullopt;
  auto taken = object.find("taken");
  if (taken == object.end() || !taken->is_object()) return std::nullopt;
  AssetPrefill record;
  std::optional<KindCounts> takenCounts = readCounts(*taken);
  if (!takenCounts) return std::nullopt;
  record.taken = std::move(*takenCounts);
  // An absent "seeded", or one that is no object, leaves the list empty, but a bad value inside it
  // refuses the record.
  if (auto seeded = object.find("seeded"); seeded != object.end() && seeded->is_object()) {
    std::optional<KindCounts> seededCounts = readCounts(*seeded);
    if (!seededCounts) return std::nullopt;
    record.seeded = std::move(*seededCounts);
  }
  return record;
}

}  // namespace models
