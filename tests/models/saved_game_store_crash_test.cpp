#include "models/saved_game_store.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "storage_fixture.h"

using namespace puzzle;
using namespace models;

using models::SavedGamePtr;

namespace {

const QString kChild = QStringLiteral(GRIVELLE_BIN_DIR "/store_file_child");

QByteArray contentOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SavedGamePtr version(int elapsedSeconds, int steps) {
  models::SavedGameFields f = storage_fixture::sampleFields(1, steps);
  f.elapsedSeconds = elapsedSeconds;
  return models::SavedGame::make(f);
}

class StoreCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_fixture::ensureApplication();
    file_ = dir_.filePath(storage_fixture::uuidFor(1) + ".gvljson");
  }
  QTemporaryDir dir_;
  QString file_;
};

}  // namespace

TEST_F(StoreCrashTest, AWriteThatFailsKeepsTheOldFileAndTheList) {
  const QByteArray old = version(1, 2)->toFileText();
  ASSERT_TRUE(models::FolderWriter::writeNow(file_, old).ok());
  QProcess child;
  child.start(kChild, {QStringLiteral("fsize"), dir_.path()});
  ASSERT_TRUE(child.waitForFinished(20000));
  const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("error: ") + file_ + QStringLiteral(": ")))
      << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("games: 1 same: 1"))) << output.toStdString();
  EXPECT_EQ(contentOf(file_), old);
}

TEST_F(StoreCrashTest, AKilledWriterLeavesTheOldGameOrTheNewOneWhole) {
  const QByteArray versions[] = {version(1, 300)->toFileText(), version(2, 300)->toFileText()};
  ASSERT_GT(versions[0].size(), 2'000'000);
  ASSERT_TRUE(models::FolderWriter::writeNow(file_, versions[1]).ok());
  std::mt19937 random(20240305);
  int seenOld = 0, seenNew = 0;
  for (int round = 0; round < 20; ++round) {
    QProcess child;
    child.start(kChild, {QStringLiteral("rewrite"), dir_.path()});
    // Two saves tell how long one takes; the kill comes within the next two.
    QElapsedTimer clock;
    for (int saved = 0; saved < 2; ++saved) {
      while (!child.canReadLine()) ASSERT_TRUE(child.waitForReadyRead(20000));
      ASSERT_EQ(child.readLine().trimmed(), "saved");
      if (saved == 0) clock.start();
    }
    const qint64 oneSave = std::max<qint64>(clock.nsecsElapsed() / 1000, 1);
    QThread::usleep(static_cast<unsigned long>(random() % static_cast<uint64_t>(2 * oneSave)));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));

    models::SavedGameStore store(dir_.path());
    ASSERT_TRUE(storage_fixture::resultOf(store.load()).ok());
    ASSERT_EQ(store.games().size(), 1u) << "round " << round;
    const QByteArray now = contentOf(file_);
    EXPECT_TRUE(now == versions[0] || now == versions[1])
        << "round " << round << ": " << now.size() << " bytes";
    (now == versions[0] ? seenOld : seenNew)++;
  }
  // Both versions turn up, so the kills did land at different moments.
  EXPECT_GT(seenOld, 0);
  EXPECT_GT(seenNew, 0);
}
