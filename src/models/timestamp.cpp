/*
 * Splits a point in time into QDateTime's milliseconds and a remainder of 0 to 999 microseconds,
 * and reads and writes it as text. Text without a zone stays local; text with one is converted to
 * UTC, so its own offset is not kept.
 */
#include "models/timestamp.h"

#include <QRegularExpression>

#include <chrono>

namespace models {

Timestamp Timestamp::now() {
  const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // 1,700,000,000,123,456 microseconds become 1,700,000,000,123 milliseconds and micros 456.
  return {QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::LocalTime), static_cast<int>(us % 1000)};
}

Timestamp Timestamp::epochLocal() {
  return {QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime), 0};
}

std::optional<Timestamp> Timestamp::parse(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral(
      "^(\\d{4})-(\\d\\d)-(\\d\\d)(?:[T ](\\d\\d):(\\d\\d)(?::(\\d\\d)(?:[.,](\\d+))?)?"
      "(?:(Z|z)|([+-])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  auto number = [&m](int group) { return m.captured(group).toInt(); };

  const QDate date(number(1), number(2), number(3));
  // Padding and cutting to six digits makes "5" 500 milliseconds, and "1234567" 123 milliseconds
  // with micros 456; further digits are dropped, not rounded.
  const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
  // A date alone leaves these groups empty; they read as 0, which gives midnight.
  const QTime time(number(4), number(5), number(6), fraction.left(3).toInt());
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  Timestamp result{{}, fraction.mid(3).toInt()};

  const bool zoned = m.hasCaptured(8) || m.hasCaptured(9);
  if (!zoned) {
    result.time = QDateTime(date, time, Qt::LocalTime);
    if (!result.time.isValid()) return std::nullopt;
    return result;
  }
  const int offsetMinutes = number(10) * 60 + number(11);
  if (number(10) > 23 || number(11) > 59) return std::nullopt;
  const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
  // The offset is subtracted to reach UTC: 12:00+02:00 gives 120 minutes and so 10:00Z. For "Z"
  // the offset groups are empty and count as 0.
  result.time = QDateTime(date, time, Qt::UTC).addSecs(-sign * offsetMinutes * 60);
  return result;
}

QString Timestamp::toIsoText() const {
  QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Padded to three digits, so that micros 7 after .123 gives .123007 and not .1237.
  if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
  if (isUtc()) text += QLatin1Char('Z');
  return text;
}

int64_t Timestamp::microsSinceEpoch() const { return time.toMSecsSinceEpoch() * 1000 + micros; }

}  // namespace models
