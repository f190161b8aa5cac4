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
#include <cstdio>
#include <chrono>
#include <csignal>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

// Generous: a launch of the app on a busy machine of two cores takes its time.
constexpr int kGenerousMs = 60000;

bool waitUntil(const std::function<bool()> &done, int ms = kGenerousMs) {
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
  // A folder of the album for instances made in this test.
  QString album() const { return album_.path(); }

 private:
  QTemporaryDir dir_;
  QTemporaryDir album_;
};

// The built application, run with its own runtime and home folders.
std::unique_ptr<QProcess> launchProgram(
    const QString &program, const RuntimeFolder &runtime, const QTemporaryDir &home,
    const QStringList &arguments, const QStringList &extra = {},
    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
  environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
  for (const QString &setting : extra)
    environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A build for the thread race checker checks the app as it checks this test: without
  // this, it reports what Qt and the font libraries hand between their own threads.
  const QString given = environment.value(QStringLiteral("TSAN_OPTIONS"));
  environment.insert(QStringLiteral("TSAN_OPTIONS"),
                     QLatin1String(__tsan_default_options()) +
                         (given.isEmpty() ? QString() : QLatin1Char(':') + given));
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(channels);
  process->start(program, arguments);
  return process;
}

std::unique_ptr<QProcess> launch(const RuntimeFolder &runtime, const QTemporaryDir &home,
                                 const QStringList &arguments) {
  return launchProgram(QStringLiteral(GRIVELLE_BIN_DIR "/grivelle"), runtime, home, arguments);
}

bool ended(QProcess &process, int ms = kGenerousMs) {
  return waitUntil([&] { return process.state() == QProcess::NotRunning; }, ms);
}

// Whether a launch with this home opened its album: its storage folder is made at once.
bool openedAnAlbum(const QTemporaryDir &home) {
  return QFileInfo::exists(home.path() + QStringLiteral("/Documents/GrivelleGames"));
}

// A launch of the app that holds the lock and serves; it runs until the test ends.
struct RunningApp {
  RunningApp(const RuntimeFolder &runtime, const QTemporaryDir &home)
      : process(launch(runtime, home, {})),
        socket(SingleInstance(runtime.path(), runtime.album()).socketPath()) {}
  ~RunningApp() {
    if (process->state() == QProcess::NotRunning) return;
    ::kill(pid(), SIGCONT);
    process->terminate();
    ended(*process);
  }
  pid_t pid() const { return static_cast<pid_t>(process->processId()); }
  bool serving() const {
    return waitUntil([&] { return QFileInfo::exists(socket); });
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
  waitUntil([&] { return done.load(); }, 2 * kGenerousMs);
  claimer.join();
  return outcome;
}

// The head of a hand-over message: its kind and the body's length.
QByteArray messageHeader(char kind, quint64 length) {
  QByteArray bytes(1, kind);
  for (int shift = 56; shift >= 0; shift -= 8) bytes += char((length >> shift) & 0xff);
  return bytes;
}

bool dropped(QLocalSocket &client) {
  return waitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; });
}

// The connections made to a server in the runtime folder that it has not taken yet, or
// none when the system does not show its listener. The kernel names each after the path
// its listener was bound to, which Qt binds in a folder of its own there and then moves.
std::optional<int> waitingConnections(const QString &runtimeFolder) {
  QFile table(QStringLiteral("/proc/net/unix"));
  if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray under = QFile::encodeName(runtimeFolder) + '/';
  bool listening = false;
  int waiting = 0;
  for (const QByteArray &line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 8 || !fields[7].startsWith(under)) continue;
    // Flags 00010000: a socket that accepts connections.
    if (fields[3] == "00010000") {
      listening = true;
    } else {
      ++waiting;
    }
  }
  return listening ? std::optional<int>(waiting) : std::nullopt;
}

// A server's own timers may fire a little early.
constexpr qint64 kDeadlineMs = SingleInstance::kClientDeadline.count() * 9 / 10;

}  // namespace

// Not a test of its own: the instance that the tests below stop and continue, run as a
// child of this program. It prints every link it acts on.
TEST(SingleInstanceChild, ServesAndPrintsTheLinksItGets) {
  const QString album = qEnvironmentVariable("GRIVELLE_TEST_SERVE_ALBUM");
  if (album.isEmpty()) GTEST_SKIP() << "run by the tests as their served instance";
  application();
  SingleInstance server(qEnvironmentVariable("XDG_RUNTIME_DIR"), album);
  ASSERT_TRUE(server.listen());
  QObject::connect(&server, &SingleInstance::linkReceived, [](const QString &link) {
    std::printf("link %s\n", qPrintable(link));
    std::fflush(stdout);
  });
  std::printf("serving\n");
  std::fflush(stdout);
  QCoreApplication::exec();
}

TEST(SingleInstance, LaterLaunchesHandTheirLinksToTheRunningOneInOrder) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  SingleInstance server(runtime.path(), runtime.album());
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
    const qsizetype before = received.size();
    std::unique_ptr<QProcess> second = launch(runtime, home, {link});
    ASSERT_TRUE(ended(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    waitUntil([&] { return received.size() > before; });
  }
  EXPECT_EQ(received, links);
  std::unique_ptr<QProcess> plain = launch(runtime, home, {});
  ASSERT_TRUE(ended(*plain));
  EXPECT_EQ(plain->exitCode(), 0);
  waitUntil([&] { return raises > 0; });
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
  SingleInstance probe(runtime.path(), runtime.album());
  std::unique_ptr<QProcess> killed = launch(runtime, home, {});
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(probe.socketPath()); }));
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  ASSERT_TRUE(ended(*killed));
  ASSERT_TRUE(QFileInfo::exists(probe.socketPath()));  // left behind

  SingleInstance server(runtime.path(), runtime.album());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);
  std::unique_ptr<QProcess> later =
      launch(runtime, home, {QStringLiteral("grivelle://import?c=9")});
  ASSERT_TRUE(ended(*later));
  EXPECT_EQ(later->exitCode(), 0);
  waitUntil([&] { return links.count() > 0; });
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("grivelle://import?c=9"));
}

TEST(SingleInstance, OnlyOneListensWhileTheFirstLives) {
  application();
  RuntimeFolder runtime;
  SingleInstance first(runtime.path(), runtime.album());
  SingleInstance second(runtime.path(), runtime.album());
  ASSERT_TRUE(first.listen());
  EXPECT_FALSE(second.listen());
  // Another session's folder does not open the same album, and keeps nothing of its own.
  RuntimeFolder elsewhere;
  SingleInstance third(elsewhere.path(), runtime.album());
  EXPECT_FALSE(third.listen());
  EXPECT_FALSE(third.holdsLock());
  EXPECT_FALSE(third.listening());
  SingleInstance fourth(elsewhere.path(), elsewhere.album());
  EXPECT_TRUE(fourth.listen());
}

TEST(SingleInstance, OversizedOddAndSilentClientsAreDropped) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path(), runtime.album());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);

  const auto header = messageHeader;
  struct Case {
    const char *what;
    QByteArray message;
    bool atItsDeadline;  // else as soon as the server reads it
  };
  const quint64 over = static_cast<quint64>(SingleInstance::kMaxLinkBytes) + 1;
  const Case cases[] = {
      {"a length over the limit", header('L', over) + QByteArray(64, 'a'), false},
      {"a length of 2^64 - 1", header('L', ~quint64(0)), false},
      {"an unknown kind", header('X', 3) + "abc", false},
      {"an old newline message", QByteArrayLiteral("Lgrivelle://import?c=1\n"), false},
      {"silent", QByteArray(), true},
      {"half a message", header('L', 100) + QByteArray(50, 'a'), true},
      {"a whole message that is never committed", header('L', 3) + "abc", true},
  };
  for (const Case &c : cases) {
    // A silent client that came first is dropped at its deadline, before any later one's.
    QLocalSocket witness;
    witness.connectToServer(server.socketPath());
    ASSERT_TRUE(waitUntil([&] { return witness.state() == QLocalSocket::ConnectedState; }));
    // The server's deadline starts once it takes the connection, after this clock.
    QElapsedTimer clock;
    clock.start();
    QLocalSocket client;
    client.connectToServer(server.socketPath());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
    if (!c.message.isEmpty()) client.write(c.message);
    EXPECT_TRUE(dropped(client)) << c.what;
    if (c.atItsDeadline) {
      EXPECT_GE(clock.elapsed(), kDeadlineMs) << c.what;
    } else {
      EXPECT_EQ(witness.state(), QLocalSocket::ConnectedState) << c.what << ": not at once";
    }
  }
  EXPECT_EQ(links.count(), 0);

  // The server still serves, and a link of exactly the limit passes whole.
  const QString longest =
      QStringLiteral("grivelle://import?c=") + QString(SingleInstance::kMaxLinkBytes - 20, u'1');
  SingleInstance client(runtime.path(), runtime.album());
  EXPECT_EQ(claimBeside(client, longest, std::chrono::milliseconds(kGenerousMs)),
            SingleInstance::Claim::handedOver);
  // Acted on once the launch's commit is read.
  waitUntil([&] { return links.count() > 0; });
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), longest);
  // One byte more is refused before anything is sent.
  const QString tooLong = longest + u'1';
  EXPECT_EQ(claimBeside(client, tooLong, std::chrono::milliseconds(2000)),
            SingleInstance::Claim::linkTooLong);
  EXPECT_EQ(links.count(), 1);
}

TEST(SingleInstance, LinksOfAnyLengthAndBytesReachTheRunningOneWhole) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path(), runtime.album());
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
    waitUntil([&] { return !received.isEmpty(); });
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
  ASSERT_TRUE(ended(*later)) << "the launch went on beside the stopped instance";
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
  SingleInstance holder(runtime.path(), runtime.album());
  ASSERT_TRUE(holder.listen());
  // This thread's event loop does not turn while the launch waits: nobody answers.
  SingleInstance client(runtime.path(), runtime.album());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(client.claim(QStringLiteral("grivelle://import?c=1"), std::chrono::milliseconds(1500)),
            SingleInstance::Claim::notAnswering);
  EXPECT_GE(clock.elapsed(), 1400);
  EXPECT_FALSE(client.holdsLock());
  // The holder, turning again, finds the message the launch gave up on and drops it: a
  // later launch's link, read after it, is the only one acted on.
  QSignalSpy links(&holder, &SingleInstance::linkReceived);
  const QString later = QStringLiteral("grivelle://import?c=2");
  EXPECT_EQ(claimBeside(client, later, std::chrono::milliseconds(kGenerousMs)),
            SingleInstance::Claim::handedOver);
  waitUntil([&] { return links.count() > 0; });
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), later);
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
      if (!waitingConnections(runtime.path())) GTEST_SKIP() << "the system shows no sockets";
      ::kill(first.pid(), SIGSTOP);
      later = launch(runtime, home, {QStringLiteral("grivelle://import?c=2")});
      // The launch waits on the stopped one once its connection is there.
      ASSERT_TRUE(waitUntil([&] { return waitingConnections(runtime.path()).value_or(0) > 0; }))
          << c.what;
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
    SingleInstance instance(runtime.path(), runtime.album());
    for (const QString &path : {instance.lockPath(), instance.albumLockPath()}) {
      QFile lock(path);
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      lock.write(c.contents);
    }
    EXPECT_TRUE(instance.listen()) << c.what;
    EXPECT_TRUE(instance.listening()) << c.what;
    EXPECT_FALSE(SingleInstance(runtime.path(), runtime.album()).listen()) << c.what;
  }

  // The app itself, started over a junk lock, serves and takes later launches' links.
  RuntimeFolder runtime;
  QTemporaryDir home;
  QFile lock(SingleInstance(runtime.path(), runtime.album()).lockPath());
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

// The album's lock lives with the album: launches with one home and two runtime folders (a
// shell after su, an ssh login) never both open it, one after the other or at once.
TEST(SingleInstance, TwoRuntimeFoldersOfOneHomeNeverBothOpenTheAlbum) {
  application();
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "one after the other");
    QTemporaryDir home;
    RuntimeFolder one;
    RuntimeFolder other;
    const QString oneSocket = SingleInstance(one.path(), one.album()).socketPath();
    const QString otherSocket = SingleInstance(other.path(), other.album()).socketPath();
    // In English, whatever the machine's language: the launch that ends says why.
    const QStringList english = {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("LANG=C.UTF-8"),
                                 QStringLiteral("LANGUAGE=")};
    std::unique_ptr<QProcess> first =
        launchProgram(QStringLiteral(GRIVELLE_BIN_DIR "/grivelle"), one, home, {}, english,
                      QProcess::MergedChannels);
    if (!atOnce) {
      ASSERT_TRUE(waitUntil([&] { return answers(oneSocket); }));
    }
    std::unique_ptr<QProcess> second =
        launchProgram(QStringLiteral(GRIVELLE_BIN_DIR "/grivelle"), other, home,
                      {QStringLiteral("grivelle://import?c=7")}, english, QProcess::MergedChannels);
    ASSERT_TRUE(waitUntil([&] {
      return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning;
    }));
    QProcess &gone = first->state() == QProcess::NotRunning ? *first : *second;
    QProcess &kept = first->state() == QProcess::NotRunning ? *second : *first;
    if (!atOnce) {
      EXPECT_EQ(&gone, second.get());
    }
    EXPECT_EQ(gone.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gone.exitCode(), 1);
    EXPECT_TRUE(gone.readAll().contains("already open with this album in another session"));
    // The one left serves its session, and the other session's socket answers nobody.
    const QString keptSocket = &kept == first.get() ? oneSocket : otherSocket;
    const QString goneSocket = &kept == first.get() ? otherSocket : oneSocket;
    EXPECT_TRUE(waitUntil([&] { return answers(keptSocket); }));
    EXPECT_EQ(kept.state(), QProcess::Running);
    EXPECT_FALSE(answers(goneSocket));
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/Documents/GrivelleGames/grivelle.lock"));
    kept.terminate();
    ASSERT_TRUE(ended(kept));
    EXPECT_EQ(kept.exitCode(), 0);
    // Closed, it lets the album go: a launch from the other folder now serves.
    std::unique_ptr<QProcess> later = launch(&kept == first.get() ? other : one, home, {});
    EXPECT_TRUE(waitUntil([&] { return answers(goneSocket); }));
    later->terminate();
    ASSERT_TRUE(ended(*later));
    EXPECT_EQ(later->exitCode(), 0);
  }
}

// A launch that told the player the running instance does not answer leaves nothing to be
// opened when that instance goes on: a link is delivered once or not at all.
TEST(SingleInstance, AStoppedInstanceGetsALinkOnceOrNever) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  std::unique_ptr<QProcess> served =
      launchProgram(QCoreApplication::applicationFilePath(), runtime, home,
                    {QStringLiteral("--gtest_filter=SingleInstanceChild.*")},
                    {QStringLiteral("GRIVELLE_TEST_SERVE_ALBUM=") + runtime.album()});
  QByteArray printed;
  const auto readOn = [&] { printed += served->readAllStandardOutput(); };
  ASSERT_TRUE(waitUntil([&] {
    readOn();
    return printed.contains("serving\n");
  }));
  const pid_t pid = static_cast<pid_t>(served->processId());
  ::kill(pid, SIGSTOP);
  const QString given = QStringLiteral("grivelle://import?c=given-up");
  std::unique_ptr<QProcess> early = launch(runtime, home, {given});
  EXPECT_TRUE(ended(*early));
  EXPECT_EQ(early->exitCode(), 1);  // told the player it does not answer
  // Resumed, it takes the given-up connection before the later launch's, and reads what
  // the early launch left in it at once: a commit there would be acted on first.
  ::kill(pid, SIGCONT);
  const QString later = QStringLiteral("grivelle://import?c=answered");
  std::unique_ptr<QProcess> next = launch(runtime, home, {later});
  EXPECT_TRUE(ended(*next));
  EXPECT_EQ(next->exitCode(), 0);
  EXPECT_TRUE(waitUntil([&] {
    readOn();
    return printed.contains("answered");
  }));
  served->terminate();
  ended(*served);
  readOn();
  EXPECT_EQ(printed.count(("link " + given).toUtf8()), 0) << printed.toStdString();
  EXPECT_EQ(printed.count(("link " + later).toUtf8()), 1) << printed.toStdString();
}

// A client that sends a byte now and then is dropped at its deadline, not kept for ever;
// clients past the cap are turned away at once, and a launch gets through once places free.
TEST(SingleInstance, SlowClientsMeetOneDeadlineAndTheirNumberIsCapped) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path(), runtime.album());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);

  QElapsedTimer clock;
  clock.start();
  QLocalSocket slow;
  slow.connectToServer(server.socketPath());
  ASSERT_TRUE(waitUntil([&] { return slow.state() == QLocalSocket::ConnectedState; }));
  slow.write(messageHeader('L', static_cast<quint64>(SingleInstance::kMaxLinkBytes)));
  // A byte every 100 ms, while a deadline restarted by each would never come.
  QDeadlineTimer generous(kGenerousMs);
  while (slow.state() != QLocalSocket::UnconnectedState && !generous.hasExpired()) {
    waitUntil([&] { return slow.state() == QLocalSocket::UnconnectedState; }, 100);
    if (slow.state() == QLocalSocket::ConnectedState) slow.write("1");
  }
  EXPECT_EQ(slow.state(), QLocalSocket::UnconnectedState);
  EXPECT_GE(clock.elapsed(), kDeadlineMs);

  std::vector<std::unique_ptr<QLocalSocket>> hogs;
  for (int i = 0; i < SingleInstance::kMaxClients; ++i) {
    hogs.push_back(std::make_unique<QLocalSocket>());
    hogs.back()->connectToServer(server.socketPath());
    ASSERT_TRUE(waitUntil([&] { return hogs.back()->state() == QLocalSocket::ConnectedState; }));
  }
  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == SingleInstance::kMaxClients; }));
  QLocalSocket extra;
  extra.connectToServer(server.socketPath());
  int most = 0;
  EXPECT_TRUE(waitUntil([&] {
    most = std::max(most, server.clientCount());
    return extra.state() == QLocalSocket::UnconnectedState;
  }));
  EXPECT_LE(most, SingleInstance::kMaxClients);
  // Turned away at once: the hogs, served before it, are still there.
  for (const auto &hog : hogs) EXPECT_EQ(hog->state(), QLocalSocket::ConnectedState);

  SingleInstance client(runtime.path(), runtime.album());
  const QString link = QStringLiteral("grivelle://import?c=8");
  EXPECT_EQ(claimBeside(client, link, std::chrono::milliseconds(kGenerousMs)),
            SingleInstance::Claim::handedOver);
  // Acted on once the launch's commit is read.
  waitUntil([&] { return links.count() > 0; });
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), link);
  for (const auto &hog : hogs) EXPECT_EQ(hog->state(), QLocalSocket::UnconnectedState);
}

// An album that cannot be written still starts, and still once: its folder is the lock.
TEST(SingleInstance, AReadOnlyAlbumIsKeptByItsFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  application();
  RuntimeFolder runtime;
  RuntimeFolder elsewhere;
  QFile::setPermissions(runtime.album(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  SingleInstance first(runtime.path(), runtime.album());
  EXPECT_TRUE(first.listen());
  EXPECT_FALSE(QFileInfo::exists(first.albumLockPath()));
  EXPECT_FALSE(SingleInstance(elsewhere.path(), runtime.album()).listen());
  QFile::setPermissions(runtime.album(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An album that can be locked neither by a lock file nor by its folder (a link to a
// missing place) is locked by no launch: each one serves its session, and is told that it
// holds no album, so that it writes nothing there.
TEST(SingleInstance, AnAlbumThatCannotBeLockedIsHeldByNobody) {
  application();
  RuntimeFolder runtime;
  RuntimeFolder elsewhere;
  const QString album = runtime.album() + QStringLiteral("/games");
  ASSERT_TRUE(QFile::link(runtime.album() + QStringLiteral("/missing/place"), album));
  SingleInstance first(runtime.path(), album);
  EXPECT_EQ(first.claim({}, std::chrono::milliseconds(kGenerousMs)),
            SingleInstance::Claim::servingUnlocked);
  EXPECT_TRUE(first.listening());
  EXPECT_FALSE(first.holdsAlbum());
  SingleInstance other(elsewhere.path(), album);
  EXPECT_EQ(other.claim({}, std::chrono::milliseconds(kGenerousMs)),
            SingleInstance::Claim::servingUnlocked);
  EXPECT_FALSE(other.holdsAlbum());
  // Its own session still has one instance.
  EXPECT_FALSE(SingleInstance(runtime.path(), album).listen());
  EXPECT_FALSE(QFileInfo::exists(runtime.album() + QStringLiteral("/missing")));
}

// The app over a games folder that links to a missing place runs, and says once that its
// puzzles cannot be kept, however long its workers go on.
TEST(SingleInstance, AGamesFolderLinkedToNowhereIsToldOnce) {
  application();
  RuntimeFolder runtime;
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Documents")));
  ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/nowhere/games"),
                          home.path() + QStringLiteral("/Documents/GrivelleGames")));
  std::unique_ptr<QProcess> app =
      launchProgram(QStringLiteral(GRIVELLE_BIN_DIR "/grivelle"), runtime, home, {}, {},
                    QProcess::MergedChannels);
  QByteArray printed;
  const auto readOn = [&] { printed += app->readAll(); };
  // The first puzzles made, and kept nowhere; then more work, which is not told again.
  ASSERT_TRUE(waitUntil([&] {
    readOn();
    return printed.contains("persisting queue");
  })) << printed.toStdString();
  const qsizetype told = printed.size();
  EXPECT_TRUE(waitUntil([&] {
    readOn();
    return printed.indexOf("generating", told) >= 0 && printed.indexOf("harvested", told) >= 0;
  })) << printed.toStdString();
  app->terminate();
  ASSERT_TRUE(ended(*app));
  readOn();
  EXPECT_EQ(app->exitCode(), 0);
  EXPECT_EQ(printed.count("persisting queue"), 1) << printed.toStdString();
  EXPECT_TRUE(printed.contains("nothing will be written")) << printed.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/nowhere")));
}
