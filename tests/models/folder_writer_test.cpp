#include "models/folder_writer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace models;

using models::FileResult;
using models::FolderWriter;

namespace {

QByteArray contentOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(FolderWriter, WorkOnOnePathRunsOneAtATimeInTheOrderAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sub/deeper/game.gvljson"));
  const QString other = dir.filePath(QStringLiteral("other.json"));
  FolderWriter writer;
  std::mutex mutex;
  std::vector<int> started;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::mt19937 random(7);
  std::vector<QFuture<FileResult>> futures;
  for (int i = 0; i < 40; ++i) {
    const int pause = static_cast<int>(random() % 3);
    auto content = [&, i, pause] {
      if (running.fetch_add(1) > 0) overlapped = true;
      {
        std::lock_guard lock(mutex);
        started.push_back(i);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      running.fetch_sub(1);
      return QByteArray::number(i);
    };
    if (i == 20) futures.push_back(writer.remove(path));
    futures.push_back(writer.write(path, content));
    // Another file's work is free to run beside it.
    writer.write(other, [i] { return QByteArray::number(i); });
  }
  writer.waitForPending();
  for (const auto &future : futures) {
    ASSERT_TRUE(future.isFinished());
    EXPECT_TRUE(future.result().ok()) << future.result().error.toStdString();
  }
  std::vector<int> inOrder(40);
  for (int i = 0; i < 40; ++i) inOrder[static_cast<size_t>(i)] = i;
  EXPECT_EQ(started, inOrder);
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(contentOf(path), "39");
  EXPECT_EQ(contentOf(other), "39");
  // QSaveFile leaves no temporary files behind.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub/deeper"))).entryList(QDir::Files),
            QStringList{QStringLiteral("game.gvljson")});
}

TEST(FolderWriter, FailuresNameTheFileAndKeepTheOldOne) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("plain"));
  ASSERT_TRUE(FolderWriter::writeNow(blocker, "old").ok());
  FolderWriter writer;

  // A folder that cannot be made because a file stands in its place.
  QFuture<FileResult> underFile =
      writer.write(blocker + QStringLiteral("/x.json"), [] { return QByteArray("new"); });
  // A target that is a folder cannot be replaced.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
  QFuture<FileResult> overFolder =
      writer.write(dir.filePath(QStringLiteral("folder.json")), [] { return QByteArray("new"); });
  QFuture<FileResult> missing = writer.remove(dir.filePath(QStringLiteral("none.json")));
  writer.waitForPending();

  EXPECT_TRUE(underFile.result().error.startsWith(blocker + QStringLiteral("/x.json: ")))
      << underFile.result().error.toStdString();
  EXPECT_TRUE(overFolder.result().error.startsWith(dir.filePath(QStringLiteral("folder.json"))))
      << overFolder.result().error.toStdString();
  EXPECT_TRUE(missing.result().ok());
  EXPECT_EQ(contentOf(blocker), "old");
}

TEST(FolderWriter, DestructionWaitsForPendingWrites) {
  QTemporaryDir dir;
  {
    FolderWriter writer;
    for (int i = 0; i < 20; ++i) {
      writer.write(dir.filePath(QStringLiteral("f%1.json").arg(i)), [i] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return QByteArray::number(i);
      });
    }
  }
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("f%1.json").arg(i))), QByteArray::number(i));
}

TEST(FolderWriter, FuturesFinishOnTheWritersThreadOnly) {
  static int argc = 1;
  static char name[] = "folder_writer_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.json"));
  FolderWriter writer;
  QFuture<FileResult> future = writer.write(path, [] { return QByteArray("a"); });
  // Written on a worker, but finished only here, so a continuation attached now cannot
  // meet a finish on another thread.
  QDeadlineTimer deadline(10000);
  while (contentOf(path) != "a" && !deadline.hasExpired()) QThread::msleep(1);
  QThread::msleep(20);
  EXPECT_FALSE(future.isFinished());
  QThread *continuedOn = nullptr;
  QFuture<void> next =
      future.then([&continuedOn](FileResult) { continuedOn = QThread::currentThread(); });
  while (!next.isFinished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(continuedOn, QThread::currentThread());
  EXPECT_TRUE(future.result().ok());
}
