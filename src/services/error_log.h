#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace services {

// One recorded error.
struct LoggedError {
  QDateTime time;  // local
  QString message;
  // Up to three trimmed lines of the stack, joined by a line break and four spaces.
  std::optional<QString> trace;
  QString source;  // the tag of the place that recorded it

  LoggedError(QString message, std::optional<QString> trace, QString source,
              QDateTime time = QDateTime::currentDateTime());

  // "[HH:mm:ss] (source) message", then the trace on its own indented lines.
  QString format() const;
};

// The last errors of the run, in memory only, for the bug report. Every entry is also
// written to the debug output. Safe to add to from any thread.
class ErrorLog {
 public:
  static constexpr size_t kCapacity = 20;

  static ErrorLog &instance();

  void add(const QString &error, const std::optional<QString> &stackTrace, const QString &source);
  // Oldest first.
  std::vector<LoggedError> entries() const;
  // The empty text without entries; else a count line and every entry, oldest first.
  QString forReport() const;

 private:
  mutable std::mutex mutex_;
  std::deque<LoggedError> entries_;
};

// The tag of messages the toolkit reports.
inline constexpr char kToolkitTag[] = "qt";
// The tag of failures of work that nobody waits for.
inline constexpr char kAsyncTag[] = "async";

// Logs the toolkit's critical and fatal messages (passing every message on to the handler
// it replaces) and takes the failures of unwaited work. Called once, right after the
// application object exists.
void installErrorLog();

}  // namespace services
