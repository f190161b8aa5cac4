#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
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

TEST(SingleInstance, OversizedAndSilentClientsAreDropped) {
  application();
  RuntimeFolder runtime;
  SingleInstance server(runtime.path());
  ASSERT_TRUE(server.listen());
  QSignalSpy links(&server, &SingleInstance::linkReceived);

  struct Case {
    const char *what;
    QByteArray message;
    int droppedWithinMs;
  };
  const Case cases[] = {
      {"over 4 KiB with its newline", 'L' + QByteArray(4097, 'a') + '\n', 1000},
      {"over 4 KiB without a newline", 'L' + QByteArray(6000, 'a'), 1000},
      {"silent", QByteArray(), 3000},
      {"half a message", QByteArrayLiteral("Lgrivelle://imp"), 3000},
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

  // The server still serves, and a link of exactly 4 KiB passes.
  const QString longest = QStringLiteral("grivelle://import?c=") + QString(4096 - 20, u'1');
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
  EXPECT_FALSE(client.handOver(longest + u'1'));
}
