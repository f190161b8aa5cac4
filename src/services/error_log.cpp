/*
 * Gathers errors from the toolkit's message handler, the async error hook and direct calls to add
 * into one process-wide list of bounded length. Adding drops the oldest entries past the capacity
 * and echoes the error to the debug output. Readers work on a copy taken under the lock.
 */
#include "services/error_log.h"

#include <QDebug>
#include <QStringList>

#include "util/async_error.h"

namespace services {

namespace {

QtMessageHandler previousHandler = nullptr;

std::optional<QString> traceLines(const std::optional<QString> &stackTrace) {
  if (!stackTrace) return std::nullopt;
  const QStringList lines = stackTrace->trimmed().split(QLatin1Char('\n'));
  // A trace of nothing but white space trims to one empty line and counts as no trace.
  if (lines.isEmpty() || lines.first().isEmpty()) return std::nullopt;
  QStringList kept;
  for (qsizetype i = 0; i < lines.size() && i < 3; ++i) kept.append(lines[i].trimmed());
  return kept.join(QStringLiteral("\n    "));
}

void logToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  // The log's own debug line, written from inside this handler, goes to the toolkit's
  // default output rather than back here.
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    ErrorLog::instance().add(message, std::nullopt, QString::fromLatin1(kToolkitTag));
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

LoggedError::LoggedError(QString text, std::optional<QString> stack, QString tag, QDateTime at)
    : time(std::move(at)),
      message(std::move(text)),
      trace(std::move(stack)),
      source(std::move(tag)) {}

QString LoggedError::format() const {
  // The three values are filled in by a single arg() call, so a "%1" inside the message stays
  // plain text.
  QString text = QStringLiteral("[%1] (%2) %3")
                     .arg(time.toString(QStringLiteral("HH:mm:ss")), source, message);
  if (trace && !trace->isEmpty()) text += QStringLiteral("\n    ") + *trace;
  return text;
}

ErrorLog &ErrorLog::instance() {
  static ErrorLog log;
  return log;
}

void ErrorLog::add(const QString &error, const std::optional<QString> &stackTrace,
                   const QString &source) {
  {
    std::lock_guard lock(mutex_);
    entries_.emplace_back(error, traceLines(stackTrace), source);
    while (entries_.size() > kCapacity) entries_.pop_front();
  }
  // Written after the lock is released: the line passes through the message handlers, and one that
  // came back to the log would deadlock on the non-recursive mutex.
  qDebug().noquote() << QStringLiteral("ErrorLog(%1): %2").arg(source, error);
}

std::vector<LoggedError> ErrorLog::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

QString ErrorLog::forReport() const {
  // One copy serves both the count and the list, so they agree even if another thread adds an
  // error meanwhile.
  const std::vector<LoggedError> all = entries();
  if (all.empty()) return {};
  QString text =
      QString::number(all.size()) + QStringLiteral(" unhandled error(s), oldest first:\n");
  for (const LoggedError &entry : all) text += entry.format() + QLatin1Char('\n');
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  text.truncate(end);
  return text;
}

void installErrorLog() {
  const QtMessageHandler replaced = qInstallMessageHandler(logToolkitMessage);
  // On a second call the handler replaced is this one; storing it would make logToolkitMessage
  // call itself without end.
  if (replaced != logToolkitMessage) previousHandler = replaced;
  util::setAsyncErrorHook([](const QString &message, const std::optional<QString> &trace) {
    ErrorLog::instance().add(message, trace, QString::fromLatin1(kAsyncTag));
  });
}

}  // namespace services
