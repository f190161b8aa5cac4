// Pictures of the screens for looking at: settings in two schemes and in Japanese, help
// from a square game settled and mid-turn, the report form with attachments and with a
// failure. Written to the test's build folder.
#include <QApplication>
#include <QBuffer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "legibility.h"
#include "models/app_settings.h"
#include "screens/bug_report/bug_report_overlay.h"
#include "screens/help/help_screen.h"
#include "screens/settings/settings_screen.h"
#include "theme/app_theme.h"

using namespace screens;

namespace {

using legibility::useScheme;

// Saves the window as name.png in the output folder and returns the same image, so that a test can
// also compare pictures.
QImage save(QWidget &window, const char *name) {
  // The condition never holds, so this waits out its full limit and gives the window time to
  // settle before the grab.
  fixture::waitUntil([] { return false; }, 50);
  const QImage image = window.grab().toImage();
  image.save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/%1.png").arg(QString::fromLatin1(name)));
  return image;
}

// Stands in for a camera picture: a dark 9 x 9 grid on a light ground, as JPEG bytes. The QBuffer
// writes straight into the returned array.
QByteArray photo() {
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(QColor(230, 225, 210));
  // Ten lines each way, 44 pixels apart, bound nine cells. The last, i = 9, lies at y = 436 and x
  // = 496, just inside the ends of the strokes at 440 and 500.
  for (int i = 0; i <= 9; ++i) {
    for (int y = 40 + i * 44, x = 100; x < 500; ++x) image.setPixel(x, y, qRgb(20, 20, 20));
    for (int x = 100 + i * 44, y = 40; y < 440; ++y) image.setPixel(x, y, qRgb(20, 20, 20));
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return out;
}

TEST(ScreenPictures, SettingsInSchemesAndLanguages) {
  fixture::AppFixture app(QSize(1024, 700));
  app.stack().push(new QWidget);
  app.stack().push(new SettingsScreen(false));
  app.window().show();
  useScheme("earthy");
  const QImage earthy = save(app.window(), "settings_earthy");
  useScheme("midnight");
  const QImage midnight = save(app.window(), "settings_midnight");
  // Shows that a change of scheme reaches the pixels of a page already on screen, not just the
  // stored choice.
  EXPECT_NE(earthy, midnight);
  useScheme("earthy");
  app.setLanguage(QStringLiteral("ja"));
  save(app.window(), "settings_ja");
}

// Settings and help in German and Ukrainian, whose texts run longest, in every scheme at
// the narrowest, a laptop's and a large window.
TEST(ScreenPictures, SettingsAndHelpInLongLanguagesAtThreeSizes) {
  // Three sizes, two languages and four schemes with three pictures each make 72 files. A fresh
  // fixture for each size and language keeps scroll positions and open pages from carrying over.
  for (const QSize size : {QSize(480, 400), QSize(1366, 768), QSize(1920, 1080)}) {
    for (const char *code : {"de", "uk"}) {
      fixture::AppFixture app(size);
      app.setLanguage(QString::fromLatin1(code));
      app.stack().push(new QWidget);
      auto *settings = new SettingsScreen(false);
      app.stack().push(settings);
      app.window().show();
      pushHelpScreen(&app.stack(), std::nullopt,
                     platform::AssetStore(QStringLiteral(GRIVELLE_BIN_DIR)));
      auto *help = qobject_cast<HelpScreen *>(app.stack().topPage());
      ASSERT_NE(help, nullptr);
      // A FlipRoute exists under the stack while a page turns. Waiting until none is left keeps
      // half-turned pages out of the pictures.
      fixture::waitUntil(
          [&app] { return app.stack().findChild<detail::FlipRoute *>() == nullptr; });
      // The first page has to finish loading before the link is followed, and the linked page
      // before it is photographed.
      fixture::waitUntil([help] { return !help->loading(); });
      help->followLink(QUrl(QStringLiteral("play.html")));
      fixture::waitUntil([help] { return !help->loading(); });
      for (const char *scheme : {"earthy", "marine", "classic", "midnight"}) {
        useScheme(scheme);
        // The tag keeps the file names apart: German at 480 in the first scheme gives
        // help_de_480_earthy.png.
        const QString tag = QStringLiteral("%1_%2_%3")
                                .arg(QString::fromLatin1(code), QString::number(size.width()),
                                     QString::fromLatin1(scheme));
        save(app.window(), ("help_" + tag).toLatin1().constData());
      }
      // Closing help turns back to the settings page underneath, so the turn has to end here as
      // well before the next grabs.
      help->closeHelp();
      fixture::waitUntil(
          [&app] { return app.stack().findChild<detail::FlipRoute *>() == nullptr; });
      for (const char *scheme : {"earthy", "marine", "classic", "midnight"}) {
        useScheme(scheme);
        const QString tag = QStringLiteral("%1_%2_%3")
                                .arg(QString::fromLatin1(code), QString::number(size.width()),
                                     QString::fromLatin1(scheme));
        // Direct children only, because the choice rows have scroll areas of their own and a deep
        // search could return one of those.
        QScrollArea *rows =
            settings->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        // Back to the top, since the previous scheme's second picture left the page scrolled down
        // to the speed row.
        rows->verticalScrollBar()->setValue(0);
        save(app.window(), ("settings_" + tag).toLatin1().constData());
        rows->ensureWidgetVisible(settings->choiceRow(QStringLiteral("animationSpeed")));
        save(app.window(), ("settings_speed_" + tag).toLatin1().constData());
      }
      // The scheme belongs to the whole process, so it is put back before the next fixture is
      // built.
      useScheme("earthy");
    }
  }
}

TEST(ScreenPictures, HelpFromASquareGameSettledAndTurning) {
  useScheme("earthy");
  fixture::AppFixture app(QSize(800, 600));
  app.stack().push(new QWidget);
  app.window().show();
  pushHelpScreen(&app.stack(), puzzle::SudokuMapType::square,
                 platform::AssetStore(QStringLiteral(GRIVELLE_BIN_DIR)));
  auto *help = qobject_cast<HelpScreen *>(app.stack().topPage());
  ASSERT_NE(help, nullptr);
  // The turn ends on its own; on a busy machine it may be over before the frames are taken.
  QPointer<detail::FlipRoute> turn = app.stack().findChild<detail::FlipRoute *>();
  // Looked up right after the push, before any wait could let the turn finish.
  ASSERT_NE(turn, nullptr);
  fixture::waitUntil([help] { return !help->loading(); });
  help->followLink(QUrl(QStringLiteral("play.html")));
  fixture::waitUntil([help] { return !help->loading(); });
  // The frames are asked for at fixed points of the turn, 0.3 and 0.7, so the pictures don't
  // depend on how far the running animation has come.
  for (const auto &[t, name] : {std::pair{0.3, "help_turn_card"}, std::pair{0.7, "help_turn_page"}})
    if (turn) turn->frame(t).save(
        QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/%1.png").arg(QString::fromLatin1(name)));
  fixture::waitUntil([&app] { return app.stack().findChild<detail::FlipRoute *>() == nullptr; });
  save(app.window(), "help_square_settled");
}

TEST(ScreenPictures, ReportFormWithAttachmentsAndAFailure) {
  useScheme("earthy");
  fixture::AppFixture app(QSize(800, 900));
  auto *page = new SettingsScreen(false);
  app.stack().push(page);
  auto *overlay = new BugReportOverlay(&app.stack(), &app.window());
  app.window().layout()->addWidget(overlay);
  app.window().show();
  // The settings are loaded before one is changed, so that the change is made to the loaded
  // values.
  fixture::waitUntil([&app] { return app.scope().settings().loaded(); });
  // Bug reporting is off by default and has to be turned on before the report button is
  // photographed.
  app.scope().settings().setBugReporting(true);
  const QByteArray picture = photo();
  // The engine holds what the report can attach: the photo, the scan and the description of the
  // grid. They are set before the form opens.
  app.scope().engine().setCropSource(picture);
  app.scope().engine().setScanImage(picture, QStringLiteral("scan"));
  app.scope().engine().setGridDescriber(
      [] { return QStringLiteral("clues: 1.3.5.7.9...\nmap:   000111222..."); });
  save(app.window(), "report_button");
  quint16 port = 0;
  {
    // Listening lets the system pick a free port. The probe closes at the end of this block, which
    // leaves a port where nothing listens, so the report is refused at once instead of running
    // into a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    port = probe.serverPort();
  }
  // Set before the form opens, so the report goes to the dead local port and not to the real
  // service.
  overlay->setSenderSetup([port](BugReportSender &sender) {
    sender.setEndpointForTest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
  });
  overlay->openReport();
  ASSERT_TRUE(fixture::waitUntil([overlay] { return overlay->form() != nullptr; }));
  QTest::keyClicks(overlay->form()->description(),
                   QStringLiteral("The hint arrow points at r1c1."));
  save(app.window(), "report_form");
  overlay->form()->send();
  // Sending is over once the refused connection has been reported; only then does the form show
  // the message that is checked and photographed.
  ASSERT_TRUE(fixture::waitUntil([overlay] { return !overlay->form()->sending(); }));
  EXPECT_TRUE(overlay->form()->messageIsFailure());
  save(app.window(), "report_failure");
}

}  // namespace
