// Ends the real app, and the app driven by a hand, many at once with SIGTERM: right after
// start, after the check key's tock and after the win's sound, with a sound device (a
// PulseAudio daemon with a null sink, started here) and without one. Every one must end by
// itself with status 0, none hang and none die on a signal. SIGTERM and SIGHUP store the
// open game and end the app also when the store fails, which is logged.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <random>
#include <vector>

#include "app_process_test.h"
#include "kill_rounds.h"

using namespace kill_rounds;

namespace {

// Generous: a slow machine under load still ends in a fraction of it.
constexpr int kStartMs = 90000;
constexpr int kEndMs = 60000;

Setup setup() {
  Setup s;
  s.app = QStringLiteral(GRIVELLE_APP);
  s.driver = QStringLiteral(GRIVELLE_KILL_DRIVER);
  s.archive = QStringLiteral(GRIVELLE_BIN_DIR "/assets/queues/queues.z");
  return s;
}

std::mt19937 &random() {
  static std::mt19937 source(std::random_device{}());
  return source;
}

// A PulseAudio daemon with one null sink, in folders of its own; `server` is empty when no
// daemon could start (none installed, or it refused).
class SoundDevice {
 public:
  SoundDevice() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
      why_ = QStringLiteral("pulseaudio is not installed");
      return;
    }
    const QString socket = dir_.path() + QStringLiteral("/native");
    QDir().mkpath(dir_.path() + QStringLiteral("/run"));
    QFile::setPermissions(dir_.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + QStringLiteral("/run"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start(program, {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("-n"), QStringLiteral("--disable-shm=true"),
                            QStringLiteral("--load=module-null-sink sink_name=grivelle_null"),
                            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                           "socket=") +
                                socket});
    QElapsedTimer timer;
    timer.start();
    while (daemon_.state() != QProcess::NotRunning && !QFile::exists(socket) &&
           timer.elapsed() < 20000)
      daemon_.waitForFinished(50);
    if (QFile::exists(socket) && daemon_.state() == QProcess::Running)
      server_ = QStringLiteral("unix:") + socket;
    else
      why_ = QStringLiteral("pulseaudio did not start: ") +
             QString::fromLocal8Bit(daemon_.readAll()).right(400);
  }
  ~SoundDevice() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000)) {
      daemon_.kill();
      daemon_.waitForFinished(10000);
    }
  }
  const QString &server() const { return server_; }
  const QString &why() const { return why_; }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString server_;
  QString why_;
};

// The sound server the programs started from now on use; a socket that does not exist
// leaves them without an audio output (and keeps the client from starting a daemon).
void useSoundServer(const QString &server, const QString &nowhere) {
  qputenv("PULSE_SERVER", (server.isEmpty() ? QStringLiteral("unix:") + nowhere : server).toUtf8());
}

// One program to end: started on a home of its own, sent SIGTERM a random moment after it
// printed `trigger`.
struct Quit {
  QString what;
  QString trigger;
  std::unique_ptr<Home> home;
  std::unique_ptr<Child> child;
  int delayMs = 0;
  long long seenAt = 0;
  long long signalledAt = 0;
};

std::unique_ptr<Quit> startQuit(const Setup &s, const Home &album, const QString &what) {
  auto quit = std::make_unique<Quit>();
  quit->what = what;
  quit->home = std::make_unique<Home>();
  quit->home->copyStorageFrom(album);
  if (what == QLatin1String("start")) {
    quit->trigger = QStringLiteral("seedAlbum");
    quit->delayMs = std::uniform_int_distribution<int>(0, 400)(random());
    quit->child = std::make_unique<Child>(s.app, QStringList{}, *quit->home);
  } else {
    quit->trigger = QStringLiteral("sound ") + what;
    quit->delayMs = std::uniform_int_distribution<int>(0, 300)(random());
    quit->child = std::make_unique<Child>(s.driver, QStringList{what}, *quit->home);
  }
  return quit;
}

// Starts `each` of every kind at once and ends them; the faults found.
QStringList quitRound(const Home &album, int each, bool audio) {
  const Setup s = setup();
  std::vector<std::unique_ptr<Quit>> quits;
  for (int i = 0; i < each; ++i)
    for (const char *what : {"start", "tock", "win"})
      quits.push_back(startQuit(s, album, QString::fromLatin1(what)));
  QStringList faults;
  const auto fault = [&](const Quit &q, const QString &text) {
    faults.append(q.what + QStringLiteral(": ") + text + QStringLiteral(" | ") +
                  q.child->lines().mid(std::max<qsizetype>(0, q.child->lines().size() - 6)).join(" | "));
  };
  const long long begun = monotonicMs();
  for (;;) {
    bool left = false;
    for (auto &q : quits) {
      if (!q->child) continue;
      q->child->runFor(5);
      const long long now = monotonicMs();
      if (!q->child->running()) {
        if (!q->signalledAt)
          fault(*q, QStringLiteral("ended before its signal"));
        else if (!q->child->endedCleanly())
          fault(*q, QStringLiteral("did not end cleanly (a crash or a failed status)"));
        q->child.reset();
        continue;
      }
      left = true;
      if (!q->seenAt) {
        for (const QString &line : q->child->lines()) {
          if (line.contains(QStringLiteral("failed:"))) {
            fault(*q, line);
            q->child.reset();
            break;
          }
          if (line.contains(q->trigger)) {
            q->seenAt = now;
            if (q->what != QLatin1String("start") &&
                !line.endsWith(audio ? QStringLiteral("audio on") : QStringLiteral("audio off")))
              fault(*q, QStringLiteral("the sound device was not as expected: ") + line);
            break;
          }
        }
        if (!q->child) continue;
        if (!q->seenAt && now - begun > kStartMs) {
          fault(*q, QStringLiteral("never got to ") + q->trigger);
          q->child.reset();
        }
      } else if (!q->signalledAt && now - q->seenAt >= q->delayMs) {
        ::kill(q->child->pid(), SIGTERM);
        q->signalledAt = now;
      } else if (q->signalledAt && now - q->signalledAt > kEndMs) {
        fault(*q, QStringLiteral("hung after its signal"));
        q->child.reset();  // killed
      }
    }
    if (!left) break;
  }
  return faults;
}

class QuitTest : public AppProcessTest {
 protected:
  static const Home &seeded() { return AppProcessTest::seeded(setup()); }
  QTemporaryDir nowhere_;
};

TEST_F(QuitTest, EveryQuitWithoutASoundDeviceEndsAtOnceAndCleanly) {
  useSoundServer({}, nowhere_.path() + QStringLiteral("/no-server"));
  const QStringList faults = quitRound(seeded(), 4, false);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

TEST_F(QuitTest, EveryQuitWithASoundDeviceEndsAtOnceAndCleanly) {
  SoundDevice device;
  if (device.server().isEmpty())
    GTEST_SKIP() << "the half with a sound device is skipped: " << device.why().toStdString();
  useSoundServer(device.server(), {});
  const QStringList faults = quitRound(seeded(), 4, true);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// A hand places a few digits; a signal comes a moment after the last. The game keeps every
// digit placed, or, when its file cannot be written, the failure is logged; the app ends
// either way.
TEST_F(QuitTest, TerminateAndHangUpStoreTheGameAndEndAlsoWhenTheStoreFails) {
  useSoundServer({}, nowhere_.path() + QStringLiteral("/no-server"));
  const struct {
    int signal;
    bool storeFails;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGHUP, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.storeFails ? ", store fails" : ""));
    Home home;
    home.copyStorageFrom(seeded());
    Child driver(setup().driver, {QStringLiteral("play"), QStringLiteral("100"), QStringLiteral("4")},
                 home);
    ASSERT_TRUE(driver.waitForLine(QStringLiteral(" done"), kStartMs))
        << driver.lines().join(" | ").toStdString();
    QString uuid;
    (void)movesOf(driver.lines(), uuid);
    const QString file = home.storage() + u'/' + uuid + QStringLiteral(".gvljson");
    if (c.storeFails) {
      // A folder where the file was: every write of the game fails.
      ASSERT_TRUE(QFile::remove(file));
      ASSERT_TRUE(QDir().mkdir(file));
    }
    driver.runFor(std::uniform_int_distribution<int>(0, 250)(random()));
    ::kill(driver.pid(), c.signal);
    driver.runFor(kEndMs);
    ASSERT_FALSE(driver.running()) << "hung after the signal";
    EXPECT_TRUE(driver.endedCleanly()) << driver.lines().join(" | ").toStdString();
    const std::vector<Move> moves = movesOf(driver.lines(), uuid);
    ASSERT_FALSE(moves.empty());
    if (c.storeFails) {
      EXPECT_TRUE(driver.lines().join('\n').contains(QStringLiteral("ErrorLog(autosave)")))
          << driver.lines().join(" | ").toStdString();
      continue;
    }
    const Album album = readAlbum(home.storage());
    ASSERT_TRUE(album.games.contains(uuid));
    const std::vector<uint8_t> &bytes = album.games.at(uuid)->puzzleBytes;
    const size_t record = bytes.size() / 81;
    for (const Move &move : moves) {
      const size_t at = static_cast<size_t>(move.cell) * record + puzzle_state::kPlayerDigitOffset;
      ASSERT_LT(at, bytes.size());
      EXPECT_EQ(bytes[at], move.digit) << "cell " << move.cell;
    }
  }
}

}  // namespace
