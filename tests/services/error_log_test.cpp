/*
 * Exercises a bounded log of unhandled errors, first on local objects and then through the
 * process-wide instance that the installed hooks feed. The local tests cover the limit of twenty
 * entries, the trimming of stack traces, the text format and adding from several threads. The hook
 * test puts a recording message handler in place before it installs the log, and so sees both what
 * the log took in and what went on to the earlier handler. That order matters: the log can only
 * pass messages on to a handler that was there first.
 */
#include "services/error_log.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "util/async_error.h"

using services::ErrorLog;
using services::LoggedError;

namespace {

// Pads each frame with spaces on both sides, so that the tests notice whether lines are trimmed.
// Zero lines give an empty string.
QString trace(int lines) {
  QStringList all;
  for (int i = 1; i <= lines; ++i) all.append(QStringLiteral("   #%1 frame %1  ").arg(i));
  return all.join(QLatin1Char('\n'));
}

// What reached the handler that was installed before the log's.
struct Received {
  QtMsgType type;
  QString text;
};
// Guards `received`, since Qt calls a message handler on whichever thread logs the message.
std::mutex receivedMutex;
std::vector<Received> received;

void recordingHandler(QtMsgType type, const QMessageLogContext &, const QString &text) {
  std::lock_guard lock(receivedMutex);
  received.push_back({type, text});
}

}  // namespace

TEST(ErrorLog, KeepsTheLastTwentyOldestFirst) {
  ErrorLog log;
  EXPECT_EQ(log.forReport(), QString());
  // Adding 25 to a log that keeps 20 drops errors 1 to 5, so the front is error 6.
  for (int i = 1; i <= 25; ++i)
    log.add(QStringLiteral("error %1").arg(i), std::nullopt, QStringLiteral("add game"));
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries.front().message, "error 6");
  EXPECT_EQ(entries.back().message, "error 25");
  const QStringList lines = log.forReport().split(QLatin1Char('\n'));
  // One heading and one line for each of the 20 entries, as none has a trace.
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[0], "20 unhandled error(s), oldest first:");
  // The time in front depends on the clock, so only the end of the line is compared.
  EXPECT_TRUE(lines[1].endsWith("] (add game) error 6")) << lines[1].toStdString();
  EXPECT_TRUE(lines[20].endsWith("] (add game) error 25"));
}

TEST(ErrorLog, TracesAndFormat) {
  struct Case {
    const char *name;
    std::optional<QString> stack;
    std::optional<QString> trace;
  };
  // At most three frames are kept, each trimmed, and joined by a line break with four spaces. A
  // stack with nothing but white space counts as no trace.
  const Case cases[] = {
      {"no stack", std::nullopt, std::nullopt},
      {"empty stack", QString(), std::nullopt},
      {"blank stack", QStringLiteral(" \n \n"), std::nullopt},
      {"one line", trace(1), QStringLiteral("#1 frame 1")},
      {"ten lines", trace(10), QStringLiteral("#1 frame 1\n    #2 frame 2\n    #3 frame 3")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLog log;
    log.add(QStringLiteral("boom"), c.stack, QStringLiteral("bug report"));
    EXPECT_EQ(log.entries().at(0).trace, c.trace);
    const QString report = log.forReport();
    EXPECT_TRUE(report.endsWith(c.trace ? QStringLiteral("(bug report) boom\n    ") + *c.trace
                                        : QStringLiteral("(bug report) boom")))
        << report.toStdString();
  }
  // Single-digit parts show the zero padding: 9, 5 and 3 become 09:05:03.
  const LoggedError morning(QStringLiteral("late"), std::nullopt, QStringLiteral("audio"),
                            QDateTime(QDate(2024, 5, 6), QTime(9, 5, 3), Qt::LocalTime));
  EXPECT_EQ(morning.format(), "[09:05:03] (audio) late");
  const LoggedError evening(QStringLiteral("x"), QStringLiteral("a\n    b"), QStringLiteral("t"),
                            QDateTime(QDate(2024, 5, 6), QTime(21, 0, 9), Qt::LocalTime));
  EXPECT_EQ(evening.format(), "[21:00:09] (t) x\n    a\n    b");
}

TEST(ErrorLog, AddsFromEightThreadsAtOnce) {
  ErrorLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run. The log may be
    // captured by reference, as every thread is joined before it goes away.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 500; ++i) {
        // `i % 5` mixes empty, short and cut traces: four frames is one more than the log keeps.
        log.add(QStringLiteral("%1/%2").arg(t).arg(i), trace(i % 5), QStringLiteral("thread"));
        if (i % 50 == 0) (void)log.forReport();
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 20u);
  // Each thread's entries stay in the order it added them.
  std::map<QString, int> last;
  for (const LoggedError &entry : entries) {
    const QStringList parts = entry.message.split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 2);
    const int i = parts[1].toInt();
    // The first entry seen from a thread has nothing before it to compare with.
    if (last.count(parts[0])) {
      EXPECT_LT(last[parts[0]], i);
    }
    last[parts[0]] = i;
  }
}

TEST(ErrorLog, InstalledHooksTakeToolkitAndAsynchronousErrors) {
  // These are static because the application object keeps referring to the arguments it was given.
  static int argc = 1;
  static char name[] = "error_log_test";
  static char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  qInstallMessageHandler(recordingHandler);
  services::installErrorLog();
  // The instance is shared by the whole process, so the checks count from what it held already.
  // They need room for three more entries below the limit of twenty.
  const size_t before = ErrorLog::instance().entries().size();

  qCritical("the %s broke", "widget");
  // Warnings and debug lines reach the earlier handler but make no entry, which is why only three
  // entries are expected.
  qWarning("only a warning");
  qDebug("only a debug line");
  util::reportAsyncError(QStringLiteral("settings.json: disk full"),
                         QStringLiteral("at save\nat update"));
  // Installing again does not log twice.
  services::installErrorLog();
  qCritical("second");

  const auto entries = ErrorLog::instance().entries();
  ASSERT_EQ(entries.size(), before + 3);
  EXPECT_EQ(entries[before].source, "qt");
  EXPECT_EQ(entries[before].message, "the widget broke");
  EXPECT_EQ(entries[before + 1].source, "async");
  EXPECT_EQ(entries[before + 1].trace, QStringLiteral("at save\n    at update"));
  EXPECT_EQ(entries[before + 2].message, "second");

  // Every message went on to the handler before, each once; the log's line for a toolkit
  // message, written from inside the handler, goes to the default output instead.
  std::lock_guard lock(receivedMutex);
  // Reads `received` without locking, so it may only be called while the lock above is held.
  auto count = [](QtMsgType type, const QString &text) {
    return std::count_if(received.begin(), received.end(),
                         [&](const Received &r) { return r.type == type && r.text == text; });
  };
  EXPECT_EQ(count(QtCriticalMsg, QStringLiteral("the widget broke")), 1);
  EXPECT_EQ(count(QtWarningMsg, QStringLiteral("only a warning")), 1);
  EXPECT_EQ(count(QtDebugMsg, QStringLiteral("only a debug line")), 1);
  EXPECT_EQ(count(QtDebugMsg, QStringLiteral("ErrorLog(qt): the widget broke")), 0);
  EXPECT_EQ(count(QtDebugMsg, QStringLiteral("ErrorLog(async): settings.json: disk full")), 1);
  EXPECT_EQ(count(QtCriticalMsg, QStringLiteral("second")), 1);
  // Puts Qt's default handler back and empties the asynchronous hook, so that later tests in this
  // process do not reach the recorder.
  qInstallMessageHandler(nullptr);
  util::setAsyncErrorHook({});
}
