#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace models {

// A date and time to the microsecond: QDateTime keeps the milliseconds, `micros` the
// three digits below them. Local unless it came with a zone, which makes it UTC.
struct Timestamp {
  QDateTime time;
  int micros = 0;  // 0..999

  static Timestamp now();
  // 1970-01-01T00:00:00 local time.
  static Timestamp epochLocal();
  // ISO 8601 with or without fraction and zone ("Z" or an offset); nothing otherwise.
  static std::optional<Timestamp> parse(const QString &text);

  // "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the microseconds are not zero,
  // and "Z" for a UTC value.
  QString toIsoText() const;
  int64_t microsSinceEpoch() const;

  std::strong_ordering operator<=>(const Timestamp &other) const {
    return microsSinceEpoch() <=> other.microsSinceEpoch();
  }
  bool operator==(const Timestamp &other) const {
    return microsSinceEpoch() == other.microsSinceEpoch() && isUtc() == other.isUtc();
  }
  bool isUtc() const { return time.timeSpec() == Qt::UTC; }
};

}  // namespace models
