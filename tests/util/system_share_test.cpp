#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "util/system_share.h"

using namespace util;

namespace {

// Receives the URLs handed to the desktop for a scheme.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> caught;

 public slots:
  void open(const QUrl &url) { caught << url; }
};

QGuiApplication &application() {
  static int argc = 1;
  static char name[] = "system_share_test";
  static char *argv[] = {name, nullptr};
  static QGuiApplication *app = new QGuiApplication(argc, argv);
  return *app;
}

}  // namespace

TEST(SystemShare, MailLinkHoldsSubjectThenBodyPercentEncoded) {
  const QUrl link(QStringLiteral("https://grivelle.example/p?c=1&m=ab+c"));
  const QUrl mail = shareMailUrl(link, QStringLiteral("Sudoku for you & me"));
  const QByteArray text = mail.toEncoded();
  EXPECT_TRUE(text.startsWith("mailto:?subject=Sudoku%20for%20you%20%26%20me&body=https%3A%2F%2F"))
      << text.toStdString();
  EXPECT_FALSE(text.contains('+') && !text.contains("%2B")) << text.toStdString();
  const QUrlQuery query(mail);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Sudoku for you & me"));
  EXPECT_EQ(QUrl::fromPercentEncoding(text.mid(text.indexOf("body=") + 5)), link.toString());
  EXPECT_TRUE(mail.path().isEmpty());
}

TEST(SystemShare, ShareLinkOpensTheMailUrlThroughTheDesktop) {
  application();
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
  const QUrl link(QStringLiteral("grivelle://import?p=123"));
  QFuture<void> result = shareLink(link, QStringLiteral("A puzzle"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  EXPECT_TRUE(result.isFinished());
  ASSERT_EQ(catcher.caught.size(), 1);
  EXPECT_EQ(catcher.caught.front(), shareMailUrl(link, QStringLiteral("A puzzle")));
  EXPECT_EQ(catcher.caught.front().scheme(), QStringLiteral("mailto"));
  EXPECT_TRUE(canUseShareSheet);
}

#include "system_share_test.moc"
