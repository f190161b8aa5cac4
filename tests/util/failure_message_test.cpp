/*
 * Checks how failures become a kind and how a kind becomes the sentence a user reads. Two tests
 * make real failures on the local host, a refused connection and a silent server, and ask for the
 * kind and text both from the reply and from the failure built out of it. The others skip the
 * network: a table of exceptions is sorted into kinds, and storage kinds are turned into text in
 * six languages. The network tests call application() first, because replies finish only through
 * Qt's event loop.
 */
#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <QSet>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "l10n/app_localizations.h"
#include "util/failure_message.h"

using namespace util;

namespace {

// Reuses an application that already exists, since Qt allows one at a time, and otherwise makes
// one that is never deleted. The arguments are static because the application keeps referring to
// them after this call.
QCoreApplication &application() {
  static int argc = 1;
  static char name[] = "failure_message_test";
  static char *argv[] = {name, nullptr};
  static QCoreApplication *app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until the reply finished.
void waitFor(QNetworkReply &reply) {
  while (!reply.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

TEST(FailureMessage, RefusedConnectionIsOffline) {
  application();
  // A port that was just free: nothing listens there.
  QTcpServer probe;
  // No port is given, so the system picks a free one.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  // Closed before the request goes out; while the probe listens, the connection would be accepted
  // and the test would wait for an answer.
  probe.close();

  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(
      network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/report").arg(port)))));
  waitFor(*reply);
  // Makes sure the set-up produced the failure meant here, so a wrong kind below points at the
  // mapping and not at the network.
  ASSERT_EQ(reply->error(), QNetworkReply::ConnectionRefusedError);
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(failureKind(*reply), FailureKind::offline);
  EXPECT_EQ(failureMessage(*en, *reply), en->failureOffline());
  EXPECT_EQ(failureMessage(*en, replyFailure(*reply)), en->failureOffline());
}

TEST(FailureMessage, OurDeadlineOnASilentServerIsTimeout) {
  application();
  // Accepts the connection and never answers.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
      QUrl(QStringLiteral("http://127.0.0.1:%1/report").arg(silent.serverPort())))));
  // waitFor has no limit of its own and the server stays silent, so this deadline is what ends the
  // wait.
  startDeadline(reply.get(), std::chrono::milliseconds(200));
  waitFor(*reply);
  const auto de = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  // Our own deadline has to stay apart from other cancellations: an OperationCanceledError by
  // itself counts as offline in the table of the next test.
  EXPECT_EQ(failureKind(*reply), FailureKind::timeout);
  EXPECT_EQ(failureMessage(*de, *reply), de->failureTimeout());
  EXPECT_EQ(failureMessage(*de, replyFailure(*reply)), de->failureTimeout());
}

TEST(FailureMessage, KindsOfCaughtFailures) {
  struct Case {
    const char *what;
    // An exception_ptr can hold whatever was thrown, so the table can also carry a bare int, which
    // has no what() to look at.
    std::exception_ptr error;
    FailureKind kind;
  };
  // The network rows split on whether the server answered: refused, TLS, aborted and unknown host
  // are offline, while a 500 or a missing page is other. Storage failures carry their kind with
  // them, but a plain filesystem_error is other even when its code says the disk is full.
  const Case cases[] = {
      {"deadline", std::make_exception_ptr(DeadlineExceeded()), FailureKind::timeout},
      {"refused", std::make_exception_ptr(NetworkFailure(QNetworkReply::ConnectionRefusedError)),
       FailureKind::offline},
      {"tls", std::make_exception_ptr(NetworkFailure(QNetworkReply::SslHandshakeFailedError)),
       FailureKind::offline},
      {"aborted", std::make_exception_ptr(NetworkFailure(QNetworkReply::OperationCanceledError)),
       FailureKind::offline},
      {"host unknown", std::make_exception_ptr(NetworkFailure(QNetworkReply::HostNotFoundError)),
       FailureKind::offline},
      {"server said 500",
       std::make_exception_ptr(NetworkFailure(QNetworkReply::InternalServerError)),
       FailureKind::other},
      {"not found", std::make_exception_ptr(NetworkFailure(QNetworkReply::ContentNotFoundError)),
       FailureKind::other},
      {"format", std::make_exception_ptr(std::invalid_argument("bad json")), FailureKind::other},
      {"file system",
       std::make_exception_ptr(std::filesystem::filesystem_error(
           "full", std::make_error_code(std::errc::no_space_on_device))),
       FailureKind::other},
      {"not an exception", std::make_exception_ptr(42), FailureKind::other},
      {"disk full",
       std::make_exception_ptr(StorageFailure(FailureKind::diskFull, QStringLiteral("a: full"))),
       FailureKind::diskFull},
      {"read-only",
       std::make_exception_ptr(StorageFailure(FailureKind::readOnly, QStringLiteral("a: ro"))),
       FailureKind::readOnly},
  };
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  for (const Case &c : cases) {
    EXPECT_EQ(failureKind(c.error), c.kind) << c.what;
  }
  EXPECT_EQ(failureMessage(*en, FailureKind::offline), en->failureOffline());
  EXPECT_EQ(failureMessage(*en, FailureKind::timeout), en->failureTimeout());
  EXPECT_EQ(failureMessage(*en, FailureKind::other), en->failureOther());
}

// Storage failures say what kept the bytes from the disk, in every language.
TEST(FailureMessage, StorageFailuresEachSayTheirOwnText) {
  for (const char *code : {"en", "de", "es", "fr", "ja", "uk"}) {
    const auto l10n = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    const QString full = failureMessage(*l10n, FailureKind::diskFull);
    const QString readOnly = failureMessage(*l10n, FailureKind::readOnly);
    const QString denied = failureMessage(*l10n, FailureKind::noPermission);
    EXPECT_EQ(full, l10n->failureDiskFull()) << code;
    EXPECT_EQ(readOnly, l10n->failureReadOnly()) << code;
    EXPECT_EQ(denied, l10n->failureNoPermission()) << code;
    // The set folds equal texts together, so a size of 4 means the three storage sentences differ
    // from each other and from the general one. A translation copied from one key to another would
    // pass the comparisons above and fail here.
    EXPECT_EQ(QSet<QString>({full, readOnly, denied, l10n->failureOther()}).size(), 4) << code;
    EXPECT_EQ(gameOpenFailureMessage(*l10n, FailureKind::unreadable), l10n->gameNotOpened());
    // The disk's own sentence is set inside the game's, while an unreadable game has a sentence
    // that takes no detail.
    EXPECT_EQ(gameOpenFailureMessage(*l10n, FailureKind::diskFull), l10n->gameNotSaved(full));
  }
}
