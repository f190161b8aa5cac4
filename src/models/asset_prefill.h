#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "models/json_reader.h"

namespace models {

// Kind key to a count, in the order the keys came.
using KindCounts = std::vector<std::pair<QString, int>>;

// Count of a kind, 0 when absent; set replaces or appends.
int countOf(const KindCounts &counts, const QString &key);
void setCount(KindCounts &counts, const QString &key, int value);

// The record of the packaged pre-fill and the album seeding: per kind, how many archive
// entries reached the bins ("taken") and how many album games were seeded ("seeded").
struct AssetPrefill {
  KindCounts taken;
  KindCounts seeded;

  static AssetPrefill fresh() { return {}; }
  static AssetPrefill alreadyDelivered(KindCounts counts) { return {std::move(counts), {}}; }

  // {"taken": {...}, "seeded": {...}}.
  QByteArray toJson() const;
  // None unless an object whose "taken" is an object of numbers; "seeded" is read when it
  // is an object. Fractions are dropped and negative counts read as 0.
  static std::optional<AssetPrefill> fromJson(const QByteArray &text);
  // The record file; none when it is missing or cannot be read, named in the debug
  // output when it is there but broken.
  static std::optional<AssetPrefill> readFile(const QString &path);

 private:
  static std::optional<AssetPrefill> fromValue(const Json &object);
};

}  // namespace models
