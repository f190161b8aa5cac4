/*
 * Tests the bug report overlay from its floating button to the answer of the server. The small
 * cases check pure helpers for the capture ratio, the button's place and the label column.
 * OverlayTest then wraps an app window in the real overlay: a click on the button takes the
 * screenshots, the form opens with that material, and its send button posts JSON to a Responder on
 * this machine. Sender settings have to be given before the form is opened. The last tests build
 * the form directly, to check its layout and headings in several languages.
 */
#include "screens/bug_report/bug_report_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app_fixture.h"
#include "http_responder.h"
#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "window_input.h"

using namespace screens;
using fixture::Responder;

namespace {

// A PNG of one colour.
QByteArray plainPng(QSize size, QColor color) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(color);
  QByteArray png;
  // The buffer writes straight into png, so the array is filled once save has run.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

// The display's ratio is held between 1 and 3, and a missing one counts as 2. A limit then caps
// the longer side: 480 / 1200 gives 0.4, while 200 points at 1.5 make 300 and stay as they are.
// For 10000 points 480 would give 0.048, but 0.1 is the floor. An empty size keeps the ratio, as
// there is no side to divide by.
TEST(CaptureRatio, DisplayRatioAndLimit) {
  struct Case {
    std::optional<double> display;
    std::optional<int> limit;
    QSize logical;
    double ratio;
  };
  for (const Case &c :
       {Case{1.5, std::nullopt, QSize(1200, 800), 1.5}, Case{1.5, 480, QSize(1200, 800), 0.4},
        Case{1.5, 480, QSize(200, 150), 1.5}, Case{1.5, std::nullopt, QSize(200, 150), 1.5},
        Case{std::nullopt, std::nullopt, QSize(800, 600), 2.0},
        Case{4.0, std::nullopt, QSize(800, 600), 3.0},
        Case{0.5, std::nullopt, QSize(800, 600), 1.0}, Case{1.0, 480, QSize(10000, 10), 0.1},
        Case{2.0, 480, QSize(0, 0), 2.0}})
    EXPECT_DOUBLE_EQ(detail::captureRatio(c.display, c.limit, c.logical), c.ratio)
        << c.logical.width() << "x" << c.logical.height();
}

// In a window of 300 by 600 the button's corner may lie between 4 and 248 across and between 4 and
// 548 down, so the far limits are 52 short of the window's size. A stored place of (100, 9000) is
// therefore shown at (100, 548).
TEST(BugButtonPlace, ClampedIntoTheWindow) {
  const QSize window(300, 600);
  EXPECT_EQ(detail::defaultButtonPosition(window), QPointF(248, 252));
  struct Case {
    QPointF stored;
    QPointF shown;
  };
  for (const Case &c : {Case{{248, 252}, {248, 252}}, Case{{5000, 252}, {248, 252}},
                        Case{{-50, -50}, {4, 4}}, Case{{100, 9000}, {100, 548}}})
    EXPECT_EQ(detail::shownButtonPosition(c.stored, window), c.shown);
  // A window smaller than the button keeps it at the top left corner.
  EXPECT_EQ(detail::shownButtonPosition({30, 30}, QSize(40, 40)), QPointF(4, 4));
}

TEST(BugReportLabels, FitTheColumnByTheirWidth) {
  // Text widths come from a real font, which needs the application first.
  fixture::ensureWidgetApplication();
  QFont font = QApplication::font();
  EXPECT_TRUE(detail::labelsFitColumn(font, {QStringLiteral("To"), QStringLiteral("Subject")}));
  EXPECT_FALSE(detail::labelsFitColumn(
      font, {QStringLiteral("To"), QStringLiteral("A subject far too long")}));
}

// The overlay around a page, in an app window.
class OverlayTest : public ::testing::Test {
 protected:
  // Builds the window in the order the overlay needs: page into the stack, overlay around the
  // stack, overlay into the window's layout, and only then the window is shown.
  explicit OverlayTest(QSize size = QSize(800, 600)) : app_(size) {
    page_ = new QLabel(QStringLiteral("the album"));
    page_->setAutoFillBackground(true);
    app_.stack().push(page_);
    // The overlay takes the stack's place in the window.
    overlay_ = new BugReportOverlay(&app_.stack(), &app_.window());
    app_.window().layout()->addWidget(overlay_);
    app_.window().show();
    // Settings are loaded in the background. Waiting for them keeps a later load from meeting a
    // value that turnOn has just set.
    fixture::waitUntil([this] { return app_.scope().settings().loaded(); });
  }

  // Switches reporting on and lets the overlay react. The condition of the wait can never be true,
  // so it simply runs the event loop for 10 ms; other tests here use the same form as a plain
  // pause.
  void turnOn() {
    app_.scope().settings().setBugReporting(true);
    fixture::waitUntil([] { return false; }, 10);
  }

  // Clicks the button and waits for the form, which appears some time after the click and not
  // within it. On a timeout the test is marked as failed and null is returned.
  detail::BugReportForm *open() {
    QTest::mouseClick(overlay_->button(), Qt::LeftButton);
    EXPECT_TRUE(fixture::waitUntil([this] { return overlay_->form() != nullptr; }, 60000));
    return overlay_->form();
  }

  // Sends press, move and release by hand, with the whole distance in a single move. The global
  // position moves along with the local one, as it would under a real pointer.
  void drag(QPointF delta) {
    detail::BugButton *button = overlay_->button();
    const QPointF start = button->rect().center();
    const QPointF global = button->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    // A move is caused by no button but has the left one held; in the release below it is the
    // other way round.
    QMouseEvent move(QEvent::MouseMove, start + delta, global + delta, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, start + delta, global + delta, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
  }

  // Declared first so that it exists before the page and the overlay, which live in its widget
  // tree and are not deleted by the fixture.
  fixture::AppFixture app_;
  QLabel *page_;
  BugReportOverlay *overlay_;
};

TEST_F(OverlayTest, SettingOffMeansNoButtonNoFormNoCapture) {
  EXPECT_FALSE(overlay_->button()->isVisible());
  // Called directly, since the hidden button cannot be clicked: the setting has to stop the report
  // itself and not just hide the way to it.
  overlay_->openReport();
  fixture::waitUntil([] { return false; }, 100);
  EXPECT_FALSE(overlay_->reportOpen());
  EXPECT_FALSE(overlay_->busy());
  EXPECT_FALSE(overlay_->material().screenshot.has_value());
  turnOn();
  EXPECT_TRUE(overlay_->button()->isVisible());
}

class NarrowOverlay : public OverlayTest {
 protected:
  // The size used in BugButtonPlace, so the limits worked out there, such as 248 for x, hold here
  // too.
  NarrowOverlay() : OverlayTest(QSize(300, 600)) {}
};

TEST_F(NarrowOverlay, DraggedBeyondTheEdgeStaysAndComingBackConsumesTheExcess) {
  turnOn();
  EXPECT_EQ(overlay_->button()->pos(), QPoint(248, 252));
  // The stored place runs on beyond the edge while the shown one stops: 248 + 500 = 748 is stored,
  // and x stays 248.
  drag(QPointF(500, 0));
  EXPECT_EQ(overlay_->button()->pos().x(), 248);
  EXPECT_EQ(overlay_->buttonOffset(), QPointF(748, 252));
  EXPECT_FALSE(overlay_->reportOpen());  // a drag is no tap
  // 748 - 400 = 348 still lies beyond the edge, so the button does not move yet.
  drag(QPointF(-400, 0));
  EXPECT_EQ(overlay_->button()->pos().x(), 248);
  // 348 - 200 = 148 is back inside the window, and now the button follows.
  drag(QPointF(-200, 0));
  EXPECT_EQ(overlay_->button()->pos().x(), 148);
}

// Until it is dragged, the button keeps off the controls of the page under it, also of
// one that comes in later, and a click at a control meets the control.
TEST_F(OverlayTest, TheButtonAtItsDefaultPlaceKeepsOffControls) {
  turnOn();
  // Kept to tell when the button has moved away.
  const QPoint first = overlay_->button()->pos();
  EXPECT_EQ(first, detail::defaultButtonPosition(overlay_->size()).toPoint());
  // Keys down the right edge where the button stands, as a keypad beside a board.
  std::vector<QPushButton *> keys;
  for (int i = 0; i < 4; ++i) {
    auto *key = new QPushButton(QString::number(i + 1), page_);
    // In a window 800 wide the keys start at x 736 and are 60 wide, with tops at 140, 200, 260 and
    // 320. Gaps of 4 leave no room for the button between them.
    key->setGeometry(overlay_->width() - 64, 140 + i * 60, 60, 56);
    key->show();
    keys.push_back(key);
  }
  // The keys arrive after the button was placed, so the overlay has to notice them by itself; the
  // test only waits.
  ASSERT_TRUE(fixture::waitUntil([&] { return overlay_->button()->pos() != first; }, 60000));
  const QRect button(overlay_->button()->mapTo(&app_.window(), QPoint(0, 0)),
                     overlay_->button()->size());
  for (QPushButton *key : keys) {
    const QRect placed(key->mapTo(&app_.window(), QPoint(0, 0)), key->size());
    EXPECT_FALSE(placed.intersects(button)) << key->text().toStdString();
    // Being clear of the button on paper is not enough: a click at the key must also land on the
    // key.
    EXPECT_TRUE(window_input::reaches(key)) << window_input::describeHit(key);
  }
  EXPECT_TRUE(QRect(QPoint(0, 0), app_.window().size()).contains(button));
  // Dragged, it stays where it was put.
  drag(QPointF(-300, 0));
  const QPoint dragged = overlay_->button()->pos();
  // Shifting a key by one pixel is the kind of change that made the button move before. After a
  // drag it must no longer do so.
  keys.front()->move(keys.front()->x(), keys.front()->y() + 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay_->button()->pos(), dragged);
}

TEST_F(OverlayTest, CaptureAtTheDisplayRatioAndTheThumbnailWithinItsLimit) {
  app_.window().resize(1200, 800);
  fixture::waitUntil([] { return false; }, 20);
  // Fixes the ratio, so the sizes below do not depend on the screen the test runs on.
  overlay_->setDevicePixelRatioForTest(1.5);
  // 1200 by 800 at 1.5 makes 1800 by 1200. With the limit of 480 the ratio drops to 480 / 1200 =
  // 0.4, and the height becomes 320.
  EXPECT_EQ(QImage::fromData(*overlay_->capture(std::nullopt)).size(), QSize(1800, 1200));
  EXPECT_EQ(QImage::fromData(*overlay_->capture(480)).size(), QSize(480, 320));
}

TEST_F(OverlayTest, NothingLoadedOpensWithoutReproOrGridAndShowsTheScreenshot) {
  turnOn();
  detail::BugReportForm *form = open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(overlay_->material().repro.has_value());
  EXPECT_FALSE(overlay_->material().grid.has_value());
  ASSERT_TRUE(overlay_->material().screenshot.has_value());
  // The eight-byte signature of a PNG file begins with these four bytes.
  EXPECT_TRUE(overlay_->material().screenshot->startsWith("\x89PNG"));
  EXPECT_TRUE(overlay_->material().thumbnail.has_value());
  EXPECT_FALSE(overlay_->button()->isVisible());
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("bugReportNoScreenshot")), nullptr);
  // Focus is given after the form has opened, so it is waited for.
  EXPECT_TRUE(fixture::waitUntil([form] { return form->description()->hasFocus(); }, 60000));
  EXPECT_TRUE(form->includeDiagnostics()->isChecked());
  EXPECT_TRUE(form->labelsInColumn());
}

TEST_F(OverlayTest, EscapeCancelsExceptWhileSending) {
  turnOn();
  // A server that takes the request and stays silent keeps the form in its sending state until the
  // limit of 800 ms runs out.
  Responder server(Responder::Mode::silent);
  overlay_->setSenderSetup([&](BugReportSender &sender) {
    sender.setEndpointForTest(server.url());
    sender.setLimitForTest(std::chrono::milliseconds(800));
  });
  detail::BugReportForm *form = open();
  QTest::mouseClick(form->sendButton(), Qt::LeftButton);
  EXPECT_TRUE(form->sending());
  EXPECT_FALSE(form->cancelButton()->isEnabled());
  // Closing now would leave a report on its way with no one to show the answer to, so the key must
  // do nothing.
  QTest::keyClick(form, Qt::Key_Escape);
  EXPECT_TRUE(overlay_->reportOpen());
  // The limit ends the sending; after that the same key closes the form.
  ASSERT_TRUE(fixture::waitUntil([form] { return !form->sending(); }, 60000));
  QTest::keyClick(form, Qt::Key_Escape);
  EXPECT_FALSE(overlay_->reportOpen());
  EXPECT_TRUE(overlay_->button()->isVisible());
}

// One kind of answer and what the form makes of it. closes also stands for success: a message is a
// failure exactly when the form stays open.
struct SendCase {
  const char *name;
  std::optional<int> status;  // nothing: no answer at all
  bool closes;
  const char *message;
};

// The fixture already derives from testing::Test, so the parameter comes in through the interface
// class; TestWithParam would bring in a second Test base.
class SendFlow : public OverlayTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendFlow, AnswerDecidesWhatTheFormShows) {
  const SendCase &c = GetParam();
  turnOn();
  // Without a status the server is silent and the 0 is never sent as an answer.
  Responder server(c.status ? Responder::Mode::answer : Responder::Mode::silent,
                   c.status.value_or(0));
  overlay_->setSenderSetup([&](BugReportSender &sender) {
    sender.setEndpointForTest(server.url());
    sender.setLimitForTest(std::chrono::milliseconds(500));
  });
  detail::BugReportForm *form = open();
  QTest::keyClicks(form->description(), QStringLiteral("It broke"));
  QTest::mouseClick(form->sendButton(), Qt::LeftButton);
  ASSERT_TRUE(fixture::waitUntil([form] { return !form->sending(); }, 60000));
  // Read as UTF-8 because the success text contains a dash outside ASCII.
  EXPECT_EQ(form->message(), QString::fromUtf8(c.message));
  EXPECT_EQ(form->messageIsFailure(), !c.closes);
  EXPECT_EQ(nlohmann::json::parse(server.body.toStdString())["body"], "It broke");
  if (c.closes) {
    // After success the form stays long enough for the message to be read: still open after 700
    // ms, then closed by itself.
    fixture::waitUntil([] { return false; }, 700);
    EXPECT_TRUE(overlay_->reportOpen());
    EXPECT_TRUE(fixture::waitUntil([this] { return !overlay_->reportOpen(); }, 60000));
  } else {
    // A failed report must stay open, and the pause is longer than the 700 ms above so that a
    // wrong closing would show. What the user typed must still be there for another try.
    fixture::waitUntil([] { return false; }, 1200);
    EXPECT_TRUE(overlay_->reportOpen());
    EXPECT_EQ(form->description()->toPlainText(), QStringLiteral("It broke"));
  }
  // One click makes one request over one connection, also after an error or a timeout: the sender
  // does not repeat a report by itself.
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(server.connections, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SendFlow,
    ::testing::Values(SendCase{"created", 201, true, "Bug report sent — thank you!"},
                      SendCase{"notFound", 404, false,
                               "Could not send the report. The server answered with error 404."},
                      SendCase{
                          "noAnswer", std::nullopt, false,
                          "Could not send the report. That took too long, so it was stopped."}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(OverlayTest, ClosedPortReadsOffline) {
  turnOn();
  quint16 port = 0;
  {
    // Listening without a port number makes the system pick a free one. When the block ends the
    // probe closes, and the number is left with nobody listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    port = probe.serverPort();
  }
  overlay_->setSenderSetup([port](BugReportSender &sender) {
    sender.setEndpointForTest(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
  });
  detail::BugReportForm *form = open();
  QTest::mouseClick(form->sendButton(), Qt::LeftButton);
  ASSERT_TRUE(fixture::waitUntil([form] { return !form->sending(); }, 60000));
  // A refused connection has its own text, apart from the one for an answer that never came.
  EXPECT_EQ(form->message(),
            QStringLiteral("Could not send the report. The server could not be reached. Check "
                           "your internet connection."));
}

TEST_F(OverlayTest, UntickedDiagnosticsSendEmptyTextsButGridAndImages) {
  turnOn();
  Responder server(Responder::Mode::answer, 200);
  overlay_->setSenderSetup(
      [&](BugReportSender &sender) { sender.setEndpointForTest(server.url()); });
  detail::BugReportForm *form = open();
  QCheckBox *box = form->includeDiagnostics();
  // Clicks near the left edge, where the tick box is. The middle of a wide check box may lie
  // beyond its label, where Qt does not take a click.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  EXPECT_FALSE(form->includeDiagnostics()->isChecked());
  QTest::mouseClick(form->sendButton(), Qt::LeftButton);
  ASSERT_TRUE(fixture::waitUntil([&] { return server.requests == 1; }, 60000));
  const auto json = nlohmann::ordered_json::parse(server.body.toStdString());
  // The keys stay in the JSON with empty texts instead of being left out. The images do not depend
  // on the tick.
  for (const char *key : {"diagnostics", "errors", "repro"}) EXPECT_EQ(json[key], "") << key;
  EXPECT_FALSE(json["screenshot_png_b64"].get<std::string>().empty());
  EXPECT_FALSE(json["thumbnail_png_b64"].get<std::string>().empty());
  EXPECT_EQ(json["to"], "bugs@grivelle.example");
  EXPECT_EQ(json["subject"], "Build 6069 (v2.15.7) bug");
}

TEST_F(OverlayTest, EmptyBuildNumberReadsAsQuestionMarkThrice) {
  turnOn();
  // The number is given as a function, and it is set before the form opens, which puts its texts
  // together from it.
  overlay_->setBuildNumber([] { return QString(); });
  detail::BugReportForm *form = open();
  const BugReportTexts texts = form->texts();
  EXPECT_EQ(texts.subject, QStringLiteral("Build ? (v2.15.7) bug"));
  EXPECT_EQ(texts.build, QStringLiteral("?"));
  EXPECT_TRUE(texts.diagnostics.startsWith(QStringLiteral("build: ?\n")));
  EXPECT_TRUE(texts.diagnostics.contains(QStringLiteral("\nplatform: linux\n")));
}

// A report with a game loaded carries its description as one unbroken Base64 line.
class LoadedGameForm : public ::testing::TestWithParam<const char *> {};

TEST_P(LoadedGameForm, FitsTheWindowWithItsScreenshotAndWholeButtons) {
  // A laptop window and the narrowest one, where the screenshot is wider than the form.
  for (const QSize size : {QSize(800, 600), QSize(480, 400)}) {
    // Names the window size in any failure below, since both sizes run in one test.
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    fixture::AppFixture app(size);
    app.setLanguage(QString::fromLatin1(GetParam()));
    app.window().show();
    // The picture is 800 points wide, so in the 480 window it has to be scaled down to fit.
    const QByteArray png = plainPng(QSize(800, 600), Qt::darkCyan);
    BugReportMaterial material;
    material.screenshot = png;
    // Base64 turns 30000 bytes into 40000 characters and 20000 into 26668, without a space at
    // which a line could break. A label that took its width from such a text would push the form
    // past the window.
    material.grid = QString(QByteArray(30000, 'x').toBase64());
    material.repro = QString(QByteArray(20000, 'y').toBase64());
    auto *form = new detail::BugReportForm(material, [] {}, {}, &app.window());
    // The form is not in a layout here, so the test gives it the window's size itself.
    form->setGeometry(app.window().rect());
    form->show();
    fixture::waitUntil([] { return false; }, 50);

    // A widget in a window can be forced wider by its minimum, so the hint is checked along with
    // the width it really got.
    EXPECT_LE(form->minimumSizeHint().width(), size.width());
    EXPECT_EQ(form->width(), size.width());
    const QRect inForm(QPoint(0, 0), form->size());
    const auto placed = [form](QWidget *w) {
      return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
    };
    EXPECT_TRUE(inForm.contains(placed(form->description()))) << "description off the edge";
    // The page scrolls down only.
    auto *scroll = form->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << "scrolls sideways";
    bool pictureSeen = false;
    for (QLabel *label : form->findChildren<QLabel *>()) {
      // Labels that hold only text have no picture and are passed over.
      if (label->pixmap().isNull()) continue;
      pictureSeen = true;
      EXPECT_LE(placed(label).right(), scroll->viewport()->mapTo(form, QPoint(0, 0)).x() +
                                           scroll->viewport()->width())
          << "screenshot off the edge";
      // The height must suit the width the picture was scaled to; one pixel is allowed for
      // rounding.
      EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1) << "squeezed";
    }
    // Without this, a form that shows no screenshot at all would pass the loop above.
    EXPECT_TRUE(pictureSeen);
    for (QPushButton *button : {form->cancelButton(), form->sendButton()}) {
      // Measured in the button's own font and language, so a longer translation needs a wider
      // button.
      const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
      EXPECT_GE(button->contentsRect().width(), textWidth) << button->text().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LoadedGameForm, ::testing::Values("en", "de"));

// The photo, the scan and the grid that go with a report are headed in the form's language.
TEST(ReportAttachments, AreHeadedInTheLanguageOfTheForm) {
  const QByteArray png = plainPng(QSize(60, 40), Qt::darkGreen);
  BugReportMaterial material;
  // Photo and scan may share one picture, as only the headings are compared.
  material.origin = png;
  material.scan = png;
  material.grid = QStringLiteral("clues 1.3......");
  for (const char *code : {"en", "de", "es", "fr", "ja", "uk"}) {
    SCOPED_TRACE(code);
    fixture::AppFixture app(QSize(800, 600));
    app.setLanguage(QString::fromLatin1(code));
    app.window().show();
    // The catalog is looked up by language code and not taken from the app, so the expected
    // headings do not rest on the app having switched.
    const std::shared_ptr<const AppLocalizations> catalog =
        lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    auto *form = new detail::BugReportForm(material, [] {}, {}, &app.window());
    // The labels exist as soon as the form is built, so it need not be shown.
    QStringList shown;
    for (QLabel *label : form->findChildren<QLabel *>()) shown << label->text();
    for (const QString &heading :
         {catalog->bugReportPhoto(), catalog->bugReportScan(), catalog->bugReportGrid()})
      EXPECT_TRUE(shown.contains(heading)) << heading.toStdString();
    // The list is searched for whole texts, so a heading that merely contains one of these words
    // would not count. The bare field names must not appear in any of the languages, English
    // included.
    for (const char *english : {"origin", "scan", "grid"})
      EXPECT_FALSE(shown.contains(QString::fromLatin1(english))) << english;
  }
}

}  // namespace
