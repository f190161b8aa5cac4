#include "models/saved_game_store.h"

#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

#include "storage_fixture.h"

using namespace puzzle;
using namespace models;

using models::SavedGamePtr;

namespace {

const QString kChild = QStringLiteral(GRIVELLE_BIN_DIR "/store_file_child");

// The store's program in a child, its output read through a pipe. Not a QProcess: the child
// QProcess starts runs in this process's memory until it executes the program, which leaves
// the thread race checker blind to this thread's locks for the rest of the run.
class Child {
 public:
  explicit Child(const QStringList &args) {
    std::vector<std::string> words{kChild.toStdString()};
    for (const QString &arg : args) words.push_back(arg.toStdString());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    out_ = ends[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill();
      exitCode();
    }
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }

  // The next line without its end; none at the end of the output or after timeoutMs.
  std::optional<QByteArray> readLine(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      if (const qsizetype end = buffer_.indexOf('\n'); end >= 0) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return line;
      }
      const int left = timeoutMs - static_cast<int>(clock.elapsed());
      pollfd ready{out_, POLLIN, 0};
      if (left <= 0 || poll(&ready, 1, left) <= 0 || !readSome()) return std::nullopt;
    }
  }
  QByteArray readAll() {
    while (readSome()) {
    }
    return std::exchange(buffer_, {});
  }
  void kill() { ::kill(pid_, SIGKILL); }
  // Waits for the end; -1 when it did not exit by itself.
  int exitCode() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool readSome() {
    char bytes[4096];
    const ssize_t got = read(out_, bytes, sizeof bytes);
    if (got <= 0) return false;
    buffer_.append(bytes, got);
    return true;
  }
  pid_t pid_ = -1;
  int out_ = -1;
  QByteArray buffer_;
};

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
  Child child({QStringLiteral("fsize"), dir_.path()});
  ASSERT_TRUE(child.started());
  const QString output = QString::fromLocal8Bit(child.readAll());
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
    Child child({QStringLiteral("rewrite"), dir_.path()});
    ASSERT_TRUE(child.started());
    // Two saves tell how long one takes; the kill comes within the next two.
    QElapsedTimer clock;
    for (int saved = 0; saved < 2; ++saved) {
      ASSERT_EQ(child.readLine(20000), QByteArray("saved"));
      if (saved == 0) clock.start();
    }
    const qint64 oneSave = std::max<qint64>(clock.nsecsElapsed() / 1000, 1);
    QThread::usleep(static_cast<unsigned long>(random() % static_cast<uint64_t>(2 * oneSave)));
    child.kill();
    ASSERT_EQ(child.exitCode(), -1);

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
