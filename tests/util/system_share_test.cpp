/*
 * Checks how a link becomes a mailto URL and how that URL is handed to an external opener program.
 * A shell script plays the opener: it records the URL in a temporary folder and exits with a
 * status the test picks. Results arrive through the event loop, so the sharing tests create the
 * application first, process events until the future is finished and only then ask whether it
 * failed. A hook gathers the errors logged meanwhile.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "util/async_error.h"
#include "util/system_share.h"

using namespace util;

namespace {

// Qt keeps references to argc and argv, so they are static and live as long as the application,
// which is never deleted.
QGuiApplication &application() {
  static int argc = 1;
  static char name[] = "system_share_test";
  static char *argv[] = {name, nullptr};
  static QGuiApplication *app = new QGuiApplication(argc, argv);
  return *app;
}

}  // namespace

TEST(SystemShare, MailLinkHoldsSubjectThenBodyPercentEncoded) {
  // The link has ?, =, & and + of its own; left bare in the body, its & would start another mail
  // field.
  const QUrl link(QStringLiteral("https://grivelle.example/p?c=1&m=ab+c"));
  const QUrl mail = shareMailUrl(link, QStringLiteral("Sudoku for you & me"));
  const QByteArray text = mail.toEncoded();
  EXPECT_TRUE(text.startsWith("mailto:?subject=Sudoku%20for%20you%20%26%20me&body=https%3A%2F%2F"))
      << text.toStdString();
  EXPECT_FALSE(text.contains('+') && !text.contains("%2B")) << text.toStdString();
  const QUrlQuery query(mail);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Sudoku for you & me"));
  // The body is the last field, so everything from five characters past the start of "body=" is
  // the encoded link.
  EXPECT_EQ(QUrl::fromPercentEncoding(text.mid(text.indexOf("body=") + 5)), link.toString());
  EXPECT_TRUE(mail.path().isEmpty());
}

// A stand-in for xdg-open: a shell script that writes the link it is given to a file, then
// exits with the given status. While the gate is given and missing, it waits for it first.
struct Opener {
  QTemporaryDir folder;
  QString received() const {
    QFile file(folder.filePath(QStringLiteral("link")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // With sh -c, the arguments after the script become $0, $1 and so on: $0 is the file to write,
  // $1 the gate, and the URL that shareLink appends lands in $2. An empty $1 ends the wait loop at
  // once. The status fills both %1 places.
  LinkOpener exiting(int status, bool gated = false) const {
    const QString script = QStringLiteral(
                               "while [ -n \"$1\" ] && [ ! -e \"$1\" ]; do sleep 0.01; done; "
                               "printf %s \"$2\" > \"$0\"; [ %1 -eq 0 ] || echo \"opener: no method\" >&2; exit %1")
                               .arg(status);
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), script, folder.filePath(QStringLiteral("link")),
             gated ? gate() : QString()}};
  }
  QString gate() const { return folder.filePath(QStringLiteral("gate")); }
};

// Runs the event loop until the share's result is in, with a generous deadline.
bool settled(const QFuture<void> &result) {
  QDeadlineTimer deadline(std::chrono::seconds(30));
  while (!result.isFinished() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return result.isFinished();
}

// Call it once the future is settled: waitForFinished blocks until then and rethrows an exception
// stored in the future.
bool failed(QFuture<void> result) {
  try {
    result.waitForFinished();
  } catch (const std::exception &) {
    return true;
  }
  return false;
}

// Collects what reaches the error log's hook while it lives.
struct ReportedErrors {
  QStringList messages;
  // The hook is global and holds this object's address, so one instance lives at a time and its
  // destructor takes the hook away.
  ReportedErrors() {
    util::setAsyncErrorHook(
        [this](const QString &message, const std::optional<QString> &) { messages << message; });
  }
  ~ReportedErrors() { util::setAsyncErrorHook({}); }
};

TEST(SystemShare, ShareLinkHandsTheMailUrlToTheOpenerAndSucceedsWhenItDoes) {
  application();
  Opener opener;
  ReportedErrors errors;
  const QUrl link(QStringLiteral("grivelle://import?p=123"));
  const QFuture<void> result = shareLink(link, QStringLiteral("A puzzle"), std::nullopt,
                                         opener.exiting(0, true));
  // The opener still waits: the share did not wait for it.
  EXPECT_FALSE(result.isFinished());
  // Opening for writing creates the empty gate file, which ends the script's loop.
  ASSERT_TRUE(QFile(opener.gate()).open(QIODevice::WriteOnly));
  ASSERT_TRUE(settled(result));
  EXPECT_FALSE(failed(result));
  const QUrl mail = shareMailUrl(link, QStringLiteral("A puzzle"));
  EXPECT_EQ(opener.received(), QString::fromLatin1(mail.toEncoded()));
  EXPECT_EQ(QUrl(opener.received()).scheme(), QStringLiteral("mailto"));
  EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
  EXPECT_TRUE(canUseShareSheet);
}

// xdg-open exits with 3 when no program takes the scheme; a missing opener cannot start.
TEST(SystemShare, ShareLinkFailsWhenNoMailProgramTakesTheLink) {
  application();
  Opener opener;
  struct Case {
    const char *what;
    LinkOpener opener;
  };
  const Case cases[] = {
      {"no method for the scheme", opener.exiting(3)},
      {"any failure status", opener.exiting(1)},
      {"no opener at all", {opener.folder.filePath(QStringLiteral("missing-opener")), {}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ReportedErrors errors;
    const QFuture<void> result =
        shareLink(QUrl(QStringLiteral("grivelle://import?p=1")), QStringLiteral("A puzzle"),
                  std::nullopt, c.opener);
    ASSERT_TRUE(settled(result));
    EXPECT_TRUE(failed(result));
    // Asserted because front() needs a non-empty list. One failure makes one log entry, with the
    // link in it unencoded.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("grivelle://import?p=1")));
  }
}

TEST(SystemShare, TheSystemOpenerIsXdgOpen) {
  EXPECT_EQ(systemLinkOpener().program, QStringLiteral("xdg-open"));
  EXPECT_TRUE(systemLinkOpener().arguments.isEmpty());
}

