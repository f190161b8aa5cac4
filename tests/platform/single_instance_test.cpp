#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include "platform/single_instance.h"

using namespace platform;

// The options of the race checker for this program (tests/sanitizer_options.cpp).
extern "C" const char *__tsan_default_options();

namespace {

QCoreApplication &application() {
  static int argc = 1;
  static char name[] = "single_instance_test";
  static char *argv[] = {name, nullptr};
  static QCoreApplication *app = new QCoreApplication(argc, argv);
  return *app;
}

bool waitUntil(const std::function<bool()> &done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// A private runtime folder, as the desktop session gives each user.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    QFile::setPermissions(dir_.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The built application, run with its own runtime and home folders.
std::unique_ptr<QProcess> launch(const RuntimeFolder &runtime, const QTemporaryDir &home,
                                 const QStringList &arguments) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A build for the thread race checker checks the app as it checks this test: without
  // this, it reports what Qt and the font libraries hand between their own threads.
  const QString given = environment.value(QStringLiteral("TSAN_OPTIONS"));
  environment.insert(QStringLiteral("TSAN_OPTIONS"),
                     QLatin1String(__tsan_default_options()) +
                         (given.isEmpty() ? QString() : QLatin1Char(':') + given));
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(GRIVELLE_BIN_DIR "/grivelle"), arguments);
  return process;
}

bool ended(QProcess &process, int ms = 15000) {
  return waitUntil([&] { return process.state() == QProcess::NotRunning; }, ms);
}

// Whether a launch with this home opened its album: its storage folder is made at once.
bool openedAnAlbum(const QTemporaryDir &home) {
  return QFileInfo::exists(home.path() + QStringLiteral("/Documents/GrivelleGames"));
}

// A launch of the app that holds the lock and serves; it runs until the test ends.
struct RunningApp {
  RunningApp(const RuntimeFolder &runtime, const QTemporaryDir &home)
      : process(launch(runtime, home, {})), socket(SingleInstance(runtime.path()).socketPath()) {}
  ~RunningApp() {
    if (process->state() == QProcess::NotRunning) return;
    ::kill(pid(), SIGCONT);
    process->terminate();
    ended(*process);
  }
  pid_t pid() const { return static_cast<pid_t>(process->processId()); }
  bool serving() const {
    return waitUntil([&] { return QFileInfo::exists(socket); }, 30000);
  }

  std::unique_ptr<QProcess> process;
  QString socket;
};

// Whether an instance listens on the socket (a dead one's socket file refuses).
bool answers(const QString &socket) {
  QLocalSocket probe;
  probe.connectToServer(socket);
  return probe.waitForConnected(100);
}

// Claims from a thread of its own while this one keeps its event loop turning.
SingleInstance::Claim claimBeside(SingleInstance &client, const QString &link,
                                  std::chrono::milliseconds patience) {
  std::atomic<bool> done = false;
  SingleInstance::Claim outcome = SingleInstance::Claim::noLock;
  std::thread claimer([&] {
    outcome = client.claim(link, patience);
    done = true;
  });
  waitUntil([&] { return done.load(); }, 60000);
  claimer.join();
  return outcome;
}

}  // namespace

TEST(SingleInstance, LaterLaunchesHandTheirLinksToTheRunningOneInOrder) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  SingleInstance server(runtime.path());
  ASSERT_TRUE(server.listen());
  QStringList received;
  int raises = 0;
  QObject::connect(&server, &SingleInstance::linkReceived,
                   [&](const QString &link) { received << link; });
  QObject::connect(&server, &SingleInstance::raiseRequested, [&] { ++raises; });

  const QStringList links = {QStringLiteral("grivelle://import?c=1"),
                             QStringLiteral("grivelle://import?c=2 two"),
                             QStringLiteral("grivelle://import?c=3")};
  for (const QString &link : links) {
    std::unique_ptr<QProcess> second = launch(runtime, home, {link});
    ASSERT_TRUE(ended(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
  }
  EXPECT_EQ(received, links);
  std::unique_ptr<QProcess> plain = launch(runtime, home, {});
  ASSERT_TRUE(ended(*plain));
  EXPECT_EQ(plain->exitCode(), 0);
  EXPECT_EQ(raises, 1);
  EXPECT_EQ(received, links);
}

TEST(SingleInstance, TwoLaunchesAtOnceLeaveOne) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  std::unique_ptr<QProcess> first = launch(runtime, home, {});
  std::unique_ptr<QProcess> second = launch(runtime, home, {});
  EXPECT_TRUE(waitUntil([&] {
    return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning;
  }));
  QProcess &gone = first->state() == QProcess::NotRunning ? *first : *second;
  QProcess &kept = first->state() == QProcess::NotRunning ? *second : *first;
  EXPECT_EQ(gone.exitCode(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(kept.state(), QProcess::Running);
  kept.terminate();
  ASSERT_TRUE(ended(kept));
  EXPECT_EQ(kept.exitCode(), 0);
}

TEST(SingleInstance, TheSocketOfAKilledInstanceIsTakenOver) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  SingleInstance probe(runtime.path());
  std::unique_ptr<QProcess> killed = launch(runtime, home, {});
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(probe.socketPath()); }));
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  ASSERT_TRUE(ended(*killed));
  ASSERT_TRUE(QFileInfo::exists(probe.socketPath()));  // left behind

  SingleInstance server(runtime.path());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);
  std::unique_ptr<QProcess> later =
      launch(runtime, home, {QStringLiteral("grivelle://import?c=9")});
  ASSERT_TRUE(ended(*later));
  EXPECT_EQ(later->exitCode(), 0);
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("grivelle://import?c=9"));
}

TEST(SingleInstance, OnlyOneListensWhileTheFirstLives) {
  application();
  RuntimeFolder runtime;
  SingleInstance first(runtime.path());
  SingleInstance second(runtime.path());
  ASSERT_TRUE(first.listen());
  EXPECT_FALSE(second.listen());
}

TEST(SingleInstance, OversizedOddAndSilentClientsAreDropped) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);

  auto header = [](char kind, quint64 length) {
    QByteArray bytes(1, kind);
    for (int shift = 56; shift >= 0; shift -= 8) bytes += char((length >> shift) & 0xff);
    return bytes;
  };
  struct Case {
    const char *what;
    QByteArray message;
    int droppedWithinMs;
  };
  const quint64 over = static_cast<quint64>(SingleInstance::kMaxLinkBytes) + 1;
  const Case cases[] = {
      {"a length over the limit", header('L', over) + QByteArray(64, 'a'), 1000},
      {"a length of 2^64 - 1", header('L', ~quint64(0)), 1000},
      {"an unknown kind", header('X', 3) + "abc", 1000},
      {"an old newline message", QByteArrayLiteral("Lgrivelle://import?c=1\n"), 1000},
      {"silent", QByteArray(), 3000},
      {"half a message", header('L', 100) + QByteArray(50, 'a'), 3000},
  };
  for (const Case &c : cases) {
    QLocalSocket client;
    client.connectToServer(server.socketPath());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
    if (!c.message.isEmpty()) client.write(c.message);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; },
                          c.droppedWithinMs))
        << c.what;
    if (c.droppedWithinMs > 1000) {
      EXPECT_GE(clock.elapsed(), 1500) << c.what;
    }
    EXPECT_FALSE(client.readAll().contains("ok")) << c.what;
  }
  EXPECT_EQ(links.count(), 0);

  // The server still serves, and a link of exactly the limit passes whole.
  const QString longest =
      QStringLiteral("grivelle://import?c=") + QString(SingleInstance::kMaxLinkBytes - 20, u'1');
  std::atomic<bool> handed = false;
  std::atomic<bool> done = false;
  SingleInstance client(runtime.path());
  // The client blocks, so it runs beside the server's event loop.
  std::thread launch([&] {
    handed = client.handOver(longest);
    done = true;
  });
  EXPECT_TRUE(waitUntil([&] { return done.load(); }));
  launch.join();
  EXPECT_TRUE(handed);
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), longest);
  // One byte more is refused before anything is sent.
  const QString tooLong = longest + u'1';
  EXPECT_FALSE(client.handOver(tooLong));
  EXPECT_EQ(claimBeside(client, tooLong, std::chrono::milliseconds(2000)),
            SingleInstance::Claim::linkTooLong);
  EXPECT_EQ(links.count(), 1);
}

TEST(SingleInstance, LinksOfAnyLengthAndBytesReachTheRunningOneWhole) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path());
  ASSERT_TRUE(server.listen());
  QStringList received;
  QObject::connect(&server, &SingleInstance::linkReceived,
                   [&](const QString &link) { received << link; });

  struct Case {
    const char *what;
    QString link;
  };
  const Case cases[] = {
      {"64 KiB", QStringLiteral("grivelle://import?c=") + QString(64 * 1024, u'7')},
      {"a newline", QStringLiteral("grivelle://import?c=1\nsecond line\n")},
      {"a carriage return, a tab and a trailing newline",
       QStringLiteral("grivelle://import?c=1\r\n\tc=2\n")},
      {"letters of other scripts",
       QString::fromUtf8("grivelle://import?c=\u00e9\u65e5\u0416\U0001F600")},
  };
  for (const Case &c : cases) {
    received.clear();
    QTemporaryDir ownHome;
    std::unique_ptr<QProcess> later = launch(runtime, ownHome, {c.link});
    ASSERT_TRUE(ended(*later)) << c.what;
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit) << c.what;
    EXPECT_EQ(later->exitCode(), 0) << c.what;
    EXPECT_FALSE(openedAnAlbum(ownHome)) << c.what;
    ASSERT_EQ(received.size(), 1) << c.what;
    EXPECT_EQ(received.front(), c.link) << c.what;
  }
}

TEST(SingleInstance, ALaunchBesideAStoppedInstanceEndsWithoutOpeningTheAlbum) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  RunningApp first(runtime, home);
  ASSERT_TRUE(first.serving());
  ::kill(first.pid(), SIGSTOP);

  QTemporaryDir laterHome;
  std::unique_ptr<QProcess> later =
      launch(runtime, laterHome, {QStringLiteral("grivelle://import?c=5")});
  ASSERT_TRUE(ended(*later, 30000)) << "the launch went on beside the stopped instance";
  EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(later->exitCode(), 1);
  EXPECT_FALSE(openedAnAlbum(laterHome));

  // Woken, the first goes on and closes cleanly.
  ::kill(first.pid(), SIGCONT);
  first.process->terminate();
  ASSERT_TRUE(ended(*first.process));
  EXPECT_EQ(first.process->exitCode(), 0);
}

TEST(SingleInstance, ASlowInstanceIsToldByALaunchThatGivesUp) {
  application();
  RuntimeFolder runtime;
  SingleInstance holder(runtime.path());
  ASSERT_TRUE(holder.listen());
  // This thread's event loop does not turn while the launch waits: nobody answers.
  SingleInstance client(runtime.path());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(client.claim(QStringLiteral("grivelle://import?c=1"), std::chrono::milliseconds(1500)),
            SingleInstance::Claim::notAnswering);
  EXPECT_GE(clock.elapsed(), 1400);
  EXPECT_FALSE(client.holdsLock());
}

TEST(SingleInstance, AKilledInstanceIsTakenOverAtOnce) {
  application();
  struct Case {
    const char *what;
    bool killedWhileTheLaunchWaits;
  };
  for (const Case c : {Case{"killed before the launch", false},
                       Case{"stopped, then killed while the launch waits", true}}) {
    RuntimeFolder runtime;
    QTemporaryDir home;
    RunningApp first(runtime, home);
    ASSERT_TRUE(first.serving()) << c.what;
    std::unique_ptr<QProcess> later;
    if (c.killedWhileTheLaunchWaits) {
      ::kill(first.pid(), SIGSTOP);
      later = launch(runtime, home, {QStringLiteral("grivelle://import?c=2")});
      // Long enough for the launch to be waiting on the stopped one.
      waitUntil([] { return false; }, 1500);
      ASSERT_EQ(later->state(), QProcess::Running) << c.what;
    }
    ::kill(first.pid(), SIGKILL);
    ASSERT_TRUE(ended(*first.process)) << c.what;
    if (!later) later = launch(runtime, home, {QStringLiteral("grivelle://import?c=2")});

    // The later launch holds the lock and serves: a third one hands over to it.
    EXPECT_TRUE(waitUntil([&] { return answers(first.socket); })) << c.what;
    EXPECT_EQ(later->state(), QProcess::Running) << c.what;
    std::unique_ptr<QProcess> third =
        launch(runtime, home, {QStringLiteral("grivelle://import?c=3")});
    ASSERT_TRUE(ended(*third)) << c.what;
    EXPECT_EQ(third->exitCode(), 0) << c.what;
    EXPECT_EQ(later->state(), QProcess::Running) << c.what;
    later->terminate();
    ASSERT_TRUE(ended(*later)) << c.what;
    EXPECT_EQ(later->exitCode(), 0) << c.what;
  }
}

TEST(SingleInstance, WhateverALeftLockFileHoldsItIsTakenAtOnce) {
  application();
  struct Case {
    const char *what;
    QByteArray contents;
  };
  const Case cases[] = {
      {"junk", QByteArrayLiteral("junk")},
      {"nothing", QByteArray()},
      {"binary", QByteArray("\xff\xfe\x00\x01\n\n\n", 7)},
      {"a process id that is alive", QByteArray::number(::getpid()) + "\ngrivelle\n\n"},
      {"another host", QByteArrayLiteral("4242\ngrivelle\nsome-other-host\n")},
  };
  for (const Case &c : cases) {
    RuntimeFolder runtime;
    SingleInstance instance(runtime.path());
    QFile lock(instance.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(c.contents);
    lock.close();
    EXPECT_TRUE(instance.listen()) << c.what;
    EXPECT_TRUE(instance.listening()) << c.what;
    EXPECT_FALSE(SingleInstance(runtime.path()).listen()) << c.what;
  }

  // The app itself, started over a junk lock, serves and takes later launches' links.
  RuntimeFolder runtime;
  QTemporaryDir home;
  QFile lock(SingleInstance(runtime.path()).lockPath());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("junk");
  lock.close();
  RunningApp first(runtime, home);
  ASSERT_TRUE(first.serving());
  std::unique_ptr<QProcess> later =
      launch(runtime, home, {QStringLiteral("grivelle://import?c=4")});
  ASSERT_TRUE(ended(*later));
  EXPECT_EQ(later->exitCode(), 0);
  EXPECT_EQ(first.process->state(), QProcess::Running);
}
