/*
 * Checks the QR scan page against a played camera, so a test decides which frames arrive and when
 * stopping is complete. The ScanPage fixture stacks a home page, an import page and the scan page,
 * and records each result handed back. A readable code makes the page ask the camera to stop, and
 * its text comes back once finishStop reports the stop as done. Going back, popping the page or
 * leaving after a camera failure gives nullopt instead. The last test passes no played source and
 * so meets the machine's real devices.
 */
#include <gtest/gtest.h>

#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <vector>

#include "app_fixture.h"
#include "played_frames.h"
#include "screen_test_util.h"
#include "screens/sharing/qr_scan_screen.h"
#include "widgets/shell/app_bar.h"
#include "window_input.h"

using namespace screens;
using namespace screen_test;

namespace {

// A scan page opened from a page standing for the import page, its camera played.
struct ScanPage {
  explicit ScanPage(std::optional<FrameSource::Failure> failure = std::nullopt) {
    app.stack().push(new QWidget, QStringLiteral("home"));
    importPage = new QWidget;
    app.stack().push(importPage, QStringLiteral("import"));
    app.window().show();
    scanQrPuzzle(
        importPage, [this](std::optional<QString> text) { results.push_back(text); },
        [this, failure] {
          // The page takes ownership of the source. The fixture keeps a QPointer, which turns null
          // by itself if the page deletes the camera. The failure is set before the page can start
          // the source.
          auto played = std::make_unique<PlayedFrames>();
          played->failure = failure;
          source = played.get();
          return played;
        });
    screen = qobject_cast<QrScanScreen *>(app.stack().topPage());
  }

  // Plays the frame as a camera does, over and over, until the page asks the camera to stop.
  bool playUntilStop(const QImage &frame) {
    // Each poll plays one more frame, and none after the stop was asked for. The result is false
    // if the page does not ask before the limit, or if the source is gone.
    return fixture::waitUntil(
        [&] {
          if (source && !source->stopAsked) source->play(frame);
          return source && source->stopAsked;
        },
        5000);
  }

  fixture::AppFixture app;
  QWidget *importPage = nullptr;
  QPointer<PlayedFrames> source;
  QPointer<QrScanScreen> screen;
  std::vector<std::optional<QString>> results;
};

const QString kLink = shareLinkOf(kClassic, std::nullopt);
const QString kOtherLink = shareLinkOf(kNoXClues, std::nullopt);

}  // namespace

TEST(QrScanScreenTest, TheFirstTextOfACaptureIsTaken) {
  // Null texts are skipped and order decides: {null, "b"} gives "b", {"a", "b"} gives "a". With
  // nothing but null texts the result is nullopt, not an empty string.
  const std::vector<std::pair<std::vector<QString>, std::optional<QString>>> cases = {
      {{}, std::nullopt},
      {{QString()}, std::nullopt},
      {{QString(), QStringLiteral("b")}, QStringLiteral("b")},
      {{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a")},
  };
  for (const auto &[texts, first] : cases) EXPECT_EQ(detail::firstText(texts), first);
}

TEST(QrScanScreenTest, AFrameWithoutCodeThenACodeReturnsItsTextOnceTheCameraStopped) {
  ScanPage page;
  ASSERT_TRUE(page.screen);
  ASSERT_TRUE(page.source->started);
  page.source->play(frameShowing(std::nullopt));
  // The condition never holds, so this is a plain wait that gives the page time to handle the
  // empty frame.
  fixture::waitUntil([&] { return false; }, 100);
  EXPECT_FALSE(page.source->stopAsked);
  ASSERT_TRUE(page.playUntilStop(frameShowing(kLink)));
  // Between the request to stop and its completion the page must stay on top and report nothing.
  EXPECT_TRUE(page.results.empty());
  EXPECT_EQ(page.app.stack().topPage(), page.screen);
  page.source->finishStop();
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results.front(), kLink);
  EXPECT_EQ(page.app.stack().topPage(), page.importPage);
}

TEST(QrScanScreenTest, TwoCodesInQuickSuccessionCloseThePageOnceWithTheFirst) {
  ScanPage page;
  ASSERT_TRUE(page.playUntilStop(frameShowing(kLink)));
  // Played directly, because playUntilStop sends nothing once a stop was asked for.
  page.source->play(frameShowing(kOtherLink));
  fixture::waitUntil([&] { return false; }, 200);
  page.source->finishStop();
  // A repeated stop signal must neither add a result nor pop the import page too: depth 2 is home
  // plus import.
  page.source->finishStop();
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results.front(), kLink);
  EXPECT_EQ(page.app.stack().depth(), 2);
  EXPECT_EQ(page.app.stack().topPage(), page.importPage);
}

TEST(QrScanScreenTest, AClosedPageLeavesTheImportPageWhenTheCameraStopsLater) {
  ScanPage page;
  ASSERT_TRUE(page.playUntilStop(frameShowing(kLink)));
  ASSERT_TRUE(page.app.stack().pop());
  page.source->finishStop();
  // Deferred deletions run here, so the checks below see the state after the popped page's
  // cleanup.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(page.app.stack().depth(), 2);
  EXPECT_EQ(page.app.stack().topPage(), page.importPage);
  ASSERT_EQ(page.results.size(), 1u);
  // The code had been read, but closing the page before the stop finished discards its text.
  EXPECT_EQ(page.results.front(), std::nullopt);
}

TEST(QrScanScreenTest, ACameraThatCannotRunShowsWhyAndTheWayBack) {
  // Two of the failures share one message; a denied permission has its own.
  const std::vector<std::pair<FrameSource::Failure, QString>> cases = {
      {FrameSource::Failure::noDevice, en().scanNotAvailable()},
      {FrameSource::Failure::other, en().scanNotAvailable()},
      {FrameSource::Failure::denied, en().scanCameraDenied()},
  };
  for (const auto &[failure, message] : cases) {
    ScanPage page(failure);
    ASSERT_TRUE(page.screen->unavailable());
    EXPECT_EQ(page.screen->unavailable()->message(), message);
    EXPECT_TRUE(page.screen->unavailable()->isVisibleTo(page.screen));
    auto *back = page.screen->findChild<QPushButton *>(QStringLiteral("backToImportButton"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), en().buttonBackToImport());
    window_input::click(back);
    EXPECT_EQ(page.app.stack().topPage(), page.importPage);
    ASSERT_EQ(page.results.size(), 1u);
    EXPECT_EQ(page.results.front(), std::nullopt);
  }
}

TEST(QrScanScreenTest, BackReturnsNoText) {
  ScanPage page;
  auto *bar = page.screen->findChild<widgets::AppBar *>();
  ASSERT_TRUE(bar);
  window_input::click(bar->backButton());
  EXPECT_EQ(page.app.stack().topPage(), page.importPage);
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results.front(), std::nullopt);
}

TEST(QrScanScreenTest, TheCameraWithoutAnyDeviceSaysItIsNotAvailable) {
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
  fixture::AppFixture app;
  app.stack().push(new QWidget, QStringLiteral("home"));
  app.window().show();
  scanQrPuzzle(&app.stack(), [](std::optional<QString>) {});
  auto *screen = qobject_cast<QrScanScreen *>(app.stack().topPage());
  ASSERT_TRUE(screen);
  // unavailable() is null until the failure has arrived, so it must be waited for before its
  // message is read.
  ASSERT_TRUE(fixture::waitUntil([&] { return screen->unavailable() != nullptr; }, 60000));
  EXPECT_EQ(screen->unavailable()->message(), en().scanNotAvailable());
}
