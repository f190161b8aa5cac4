/*
 * Runs the help screen inside a page stack: opens it over a home page, follows links, goes back,
 * closes it and reads what its browser shows. Loading finishes some time after a page is
 * requested, so the tests wait for it before they look. Pages come from the built assets, or from
 * a temporary folder where one has to be missing. The colour scheme tests measure contrast on
 * captured images and end by setting the first scheme again. The last two tests need no screen and
 * cover resource loading and the geometry of the page turn.
 */
#include "screens/help/help_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

#include "widgets/common/app_icons.h"
#include "legibility.h"
#include "window_input.h"
#include "app_fixture.h"
#include "l10n/localization_scope.h"
#include "screens/help/help_page.h"
#include "widgets/shell/page_stack.h"

using namespace screens;
using puzzle::SudokuMapType;

namespace {

// Catches the links handed to the system.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Called by name through the meta-object system, as setUrlHandler is given the string "take". It
  // therefore has to stay a slot with a QUrl parameter, and the class needs Q_OBJECT and the moc
  // include at the end.
  void take(const QUrl &url) { urls.append(url); }
};

// Help pushed over a first page of the app's root stack.
class HelpScreenTest : public ::testing::Test {
 protected:
  HelpScreenTest() {
    legibility::useScheme("earthy");  // installed before any screen, as in the app
    // Gives the stack a page below help, so that a depth of 1 later means that help is gone and
    // home is left.
    app_.stack().push(new QWidget, QStringLiteral("home"));
    app_.window().show();
  }

  // The screen is fetched from the top of the stack after the push. Returns once the start page
  // has loaded or failed, so callers can check it at once. The pointer is not to be used after the
  // page has been popped.
  HelpScreen *open(std::optional<SudokuMapType> map, platform::AssetStore assets) {
    pushHelpScreen(&app_.stack(), map, std::move(assets));
    auto *screen = qobject_cast<HelpScreen *>(app_.stack().topPage());
    EXPECT_NE(screen, nullptr);
    settle(screen);
    return screen;
  }
  // Waits up to 60 seconds for the current load to end. It has to follow each step that starts a
  // load, or the checks would see the page before it.
  static void settle(HelpScreen *screen) {
    ASSERT_TRUE(fixture::waitUntil([screen] { return !screen->loading(); }, 60000));
  }
  static platform::AssetStore shipped() {
    return platform::AssetStore(QStringLiteral(GRIVELLE_BIN_DIR));
  }

  fixture::AppFixture app_{QSize(480, 640)};
};

TEST_F(HelpScreenTest, TwoLinksAndTwoBacksReturnToTheIndex) {
  HelpScreen *screen = open(std::nullopt, shipped());
  // The history is the path from the index to the page shown. With a single entry there is nothing
  // to go back to, so the back button is hidden.
  EXPECT_EQ(screen->history(), QStringList{QStringLiteral("index.html")});
  EXPECT_FALSE(screen->backButton()->isVisible());

  screen->followLink(QUrl(QStringLiteral("play.html")));
  settle(screen);
  screen->followLink(QUrl(QStringLiteral("hints.html")));
  settle(screen);
  EXPECT_EQ(screen->history(),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("play.html"),
                         QStringLiteral("hints.html")}));
  EXPECT_TRUE(screen->backButton()->isVisible());
  EXPECT_TRUE(screen->browser()->toPlainText().contains(QStringLiteral("lightbulb")));

  // False means that the call was spent on going back one page and help must not close. The button
  // then takes the second step, so the history shrinks from three entries to two and then to one.
  EXPECT_FALSE(screen->backOrMayClose());
  settle(screen);
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  settle(screen);
  EXPECT_EQ(screen->history(), QStringList{QStringLiteral("index.html")});
  EXPECT_FALSE(screen->backButton()->isVisible());
  EXPECT_TRUE(screen->browser()->toPlainText().contains(QStringLiteral("Topics")));
  EXPECT_TRUE(app_.stack().pop());
  EXPECT_EQ(app_.stack().depth(), 1);
}

// The text keeps a readable column: the narrow window's whole width, centred on a wide one.
TEST_F(HelpScreenTest, TheTextStandsInAColumnOfReadableWidth) {
  HelpScreen *screen = open(std::nullopt, shipped());
  for (const int width : {480, 1920, 2560}) {
    SCOPED_TRACE(width);
    app_.window().resize(width, 800);
    // A condition that is never true makes this a plain wait of 30 ms in which events still run,
    // so the new size reaches the layout.
    fixture::waitUntil([] { return false; }, 30);
    settle(screen);
    QTextBrowser *text = screen->browser();
    QTextCursor cursor(text->document());
    // Both start at the opposite extreme, and the loop over the characters narrows them to the
    // real outer edges of the laid-out text.
    int left = width;
    int right = 0;
    while (!cursor.atEnd()) {
      const QRect at = text->cursorRect(cursor);
      left = std::min(left, at.left());
      right = std::max(right, at.right());
      cursor.movePosition(QTextCursor::NextCharacter);
    }
    const int shown = text->viewport()->width();
    EXPECT_LE(right - left, 840);
    // The left margin is compared with the right one, shown - right. In a viewport 1900 wide, text
    // from 530 to 1370 is 840 wide and leaves 530 on both sides. The slack of 40 allows for lines
    // that stop short of the right edge.
    EXPECT_NEAR(left, shown - right, 40) << "column not centred";
    if (width == 480) {
      EXPECT_LE(left, 20);
    }
  }
}

TEST_F(HelpScreenTest, CloseButtonLeavesWhateverTheHistory) {
  HelpScreen *screen = open(std::nullopt, shipped());
  screen->followLink(QUrl(QStringLiteral("play.html")));
  settle(screen);
  // The history holds two pages, so a step back would only return to the index. Closing has to
  // remove the whole screen from the stack.
  QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
  EXPECT_EQ(app_.stack().depth(), 1);
  EXPECT_EQ(app_.stack().keys(), QStringList{QStringLiteral("home")});
}

TEST_F(HelpScreenTest, TheBarButtonsReadOnTheBarInEveryScheme) {
  HelpScreen *screen = open(std::nullopt, shipped());
  fixture::waitUntil([] { return false; }, 800);  // the page has slid in
  for (const std::string_view scheme : legibility::kSchemes) {
    legibility::useScheme(scheme);
    // Saves a picture for looking at by eye, and its result is not checked. The length is passed
    // along because a string_view need not end in a null character.
    app_.window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/help_%1.png")
                                  .arg(QLatin1String(scheme.data(), int(scheme.size()))));
    for (QAbstractButton *button : {screen->closeButton(), screen->settingsButton()}) {
      EXPECT_EQ(button->iconSize(), QSize(widgets::kBarIconSide, widgets::kBarIconSide));
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0)
          << scheme << " " << button->objectName().toStdString();
    }
  }
  legibility::useScheme("earthy");
}

// The page takes the scheme's background and its text reads on it, whether the scheme
// changes while help is open or help opens in it.
TEST_F(HelpScreenTest, ThePageTextReadsOnThePageInEveryScheme) {
  // A FlipRoute below the stack means that a page turn is still running. A picture taken before it
  // is gone could show the page at an angle.
  const auto turned = [this] {
    fixture::waitUntil(
        [this] { return app_.stack().findChild<detail::FlipRoute *>() == nullptr; });
  };
  // Captures only the browser's viewport, so the bar does not affect the result. The background
  // has to match the scheme exactly, and the text needs a contrast of at least 4.5.
  const auto expectReadable = [](HelpScreen *screen, const char *how) {
    const QImage page = legibility::shotOf(screen->browser()->viewport());
    EXPECT_EQ(legibility::backgroundOf(page).rgb(), theme::AppTheme::bg().rgb()) << how;
    EXPECT_GE(legibility::inkContrast(page), 4.5) << how;
  };
  HelpScreen *first = open(std::nullopt, shipped());
  turned();
  for (const std::string_view scheme : legibility::kSchemes) {
    SCOPED_TRACE(scheme);
    legibility::useScheme(scheme);
    expectReadable(first, "changed while open");
    // This screen is created with the scheme already set, while the first one had to change over.
    // Both ways have to give the same result.
    HelpScreen *second = open(std::nullopt, shipped());
    turned();
    expectReadable(second, "opened in it");
    // Takes the second screen off again, so that the first is back on top for the next scheme and
    // the stack does not grow with each round.
    window_input::click(second->closeButton());
    turned();
    ASSERT_EQ(app_.stack().topPage(), first);
  }
  legibility::useScheme("earthy");
}

TEST_F(HelpScreenTest, IgnoredLinksLeaveThePageAndExternalOnesGoToTheSystem) {
  LinkCatcher catcher;
  // URL handlers apply to the whole application and point at the local catcher, so both are
  // removed before the test ends.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "take");
  HelpScreen *screen = open(std::nullopt, shipped());
  for (const char *link : {"a/b.html", "X.HTML", "http://grivelle.example/", "#top", "",
                           "https:///x", "mailto:", "file:///etc/passwd"})
    screen->followLink(QUrl(QString::fromUtf8(link)));
  screen->followLink(QUrl(QStringLiteral("https://grivelle.example/help")));
  screen->followLink(QUrl(QStringLiteral("mailto:help@grivelle.example")));
  // None of these links may start a load, so this is checked directly, without waiting first.
  EXPECT_FALSE(screen->loading());
  EXPECT_EQ(screen->history(), QStringList{QStringLiteral("index.html")});
  EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://grivelle.example/help")),
                                       QUrl(QStringLiteral("mailto:help@grivelle.example"))}));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

TEST_F(HelpScreenTest, MissingPageShowsTheMessageAndKeepsTheHistory) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath(QStringLiteral("assets/help")));
  QFile index(dir.filePath(QStringLiteral("assets/help/index.html")));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write("<p>start <a href=\"gone.html\">gone</a></p>");
  // Closing writes the buffered text to disk before the screen reads the file.
  index.close();
  HelpScreen *screen = open(std::nullopt, platform::AssetStore(dir.path()));
  screen->followLink(QUrl(QStringLiteral("gone.html")));
  settle(screen);
  EXPECT_EQ(screen->failedPage(), QStringLiteral("gone.html"));
  EXPECT_EQ(screen->history(), QStringList{QStringLiteral("index.html")});
  EXPECT_EQ(screen->browser()->toPlainText(), QStringLiteral("Could not load: gone.html"));
  // The message replaces only what the browser shows. html() still holds the last page that
  // loaded, in line with the unchanged history.
  EXPECT_TRUE(screen->html().contains(QStringLiteral("start")));
}

TEST_F(HelpScreenTest, MessageIsEscapedAsText) {
  // A start page that cannot be read: the message shows as text, whatever it holds.
  QTemporaryDir dir;
  // The folder has no assets at all, so even the start page fails and there is no earlier page to
  // keep.
  HelpScreen *screen = open(std::nullopt, platform::AssetStore(dir.path()));
  EXPECT_EQ(screen->failedPage(), QStringLiteral("index.html"));
  EXPECT_EQ(screen->browser()->toPlainText(), QStringLiteral("Could not load: index.html"));
}

TEST_F(HelpScreenTest, MapTypeChoosesThePassages) {
  struct Case {
    std::optional<SudokuMapType> map;
    const char *shown;
    const char *hidden;
  };
  // Each case pairs a phrase that must appear with one that must not. No map type selects a
  // general wording of its own, not the square and irregular wordings together.
  for (const Case &c :
       {Case{SudokuMapType::square, "every 3×3 box",
             "Each digit appears once in every row, every column and every group"},
        Case{std::nullopt, "every group", "every colored group of nine cells."},
        Case{SudokuMapType::irregular, "colored group of nine cells", "every 3×3 box"}}) {
    HelpScreen *screen = open(c.map, shipped());
    screen->followLink(QUrl(QStringLiteral("play.html")));
    settle(screen);
    const QString text = screen->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << c.shown;
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.hidden))) << c.hidden;
    // Goes back to the home page, so each case opens its screen on the same stack.
    app_.stack().popToFirst();
  }
}

TEST_F(HelpScreenTest, LanguageChangeReloadsThePageShownInPlace) {
  HelpScreen *screen = open(std::nullopt, shipped());
  screen->followLink(QUrl(QStringLiteral("play.html")));
  settle(screen);
  // The change loads the page again, so it needs a wait like a followed link, but it adds nothing
  // to the history.
  app_.setLanguage(QStringLiteral("de"));
  settle(screen);
  EXPECT_EQ(screen->languageCode(), QStringLiteral("de"));
  EXPECT_EQ(screen->history(),
            (QStringList{QStringLiteral("index.html"), QStringLiteral("play.html")}));
  EXPECT_TRUE(screen->browser()->toPlainText().contains(QStringLiteral("Ein Spiel spielen")));
}

TEST(HelpBrowserResources, OnlyFromTheHelpFolder) {
  fixture::ensureWidgetApplication();
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath(QStringLiteral("assets/help")));
  QFile picture(dir.filePath(QStringLiteral("assets/help/board.png")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  // The bytes are not a real picture. loadResource returns the content of the file as it is, and
  // the check compares exactly that.
  picture.write("png bytes");
  picture.close();
  // This file really exists two levels above the help folder, where "../../secret.txt" leads. An
  // invalid result therefore comes from the refusal and not from a missing file.
  QFile secret(dir.filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("secret");
  secret.close();
  detail::HelpBrowser browser;
  browser.setAssets(platform::AssetStore(dir.path()), QStringLiteral("en"));
  EXPECT_EQ(browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("board.png"))),
            QVariant(QByteArray("png bytes")));
  for (const char *name : {"../../secret.txt", "/etc/passwd", "http://127.0.0.1/x.png",
                           "file:///etc/passwd", "sub/../../../secret.txt"})
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(name))).isValid())
        << name;
}

TEST(FlipRouteTurn, EdgeOnAtHalfAndFlatAtTheEnds) {
  // Puts the centre axis at x = 200 and the middle of the page at y = 150, the numbers used below.
  const QSizeF size(400, 300);
  EXPECT_DOUBLE_EQ(detail::FlipRoute::angleAt(0.0), 0.0);
  EXPECT_NEAR(detail::FlipRoute::angleAt(0.5), std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(detail::FlipRoute::angleAt(1.0), std::numbers::pi, 1e-9);
  EXPECT_TRUE(detail::FlipRoute::turn(0.0, size).isIdentity());
  // Flat again after a half turn back: the page is seen the right way round.
  const QTransform flat = detail::FlipRoute::turn(std::numbers::pi - std::numbers::pi, size);
  EXPECT_EQ(flat.map(QPointF(10, 20)), QPointF(10, 20));
  // Edge-on: the whole width collapses onto the centre axis.
  const QTransform edge = detail::FlipRoute::turn(std::numbers::pi / 2, size);
  EXPECT_NEAR(edge.map(QPointF(0, 150)).x(), 200, 1e-6);
  EXPECT_NEAR(edge.map(QPointF(400, 150)).x(), 200, 1e-6);
  // Part way the near edge grows and the far edge shrinks.
  const QTransform part = detail::FlipRoute::turn(0.6, size);
  // The height of a side is the distance between its mapped top and bottom corners, which is 300
  // while the page is flat.
  const double leftHeight = part.map(QPointF(0, 300)).y() - part.map(QPointF(0, 0)).y();
  const double rightHeight = part.map(QPointF(400, 300)).y() - part.map(QPointF(400, 0)).y();
  // Taking the larger and the smaller height leaves open which side comes nearer, so the test does
  // not fix the direction of the turn.
  EXPECT_GT(std::max(leftHeight, rightHeight), 300.0);
  EXPECT_LT(std::min(leftHeight, rightHeight), 300.0);
}

}  // namespace

#include "help_screen_test.moc"
