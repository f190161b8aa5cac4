/*
 * Draws the import, share and scan pages in fixed states and saves each window as a picture for
 * viewing by hand. Each case builds a fresh fixture, pushes a plain home page and then the page
 * under test, shows the window, waits for background checking to end and calls snap. A few facts
 * are also checked by machine: the pictures can be saved, a long text is shown by its start, and
 * the drawn QR code reads back as the page's link. The colour scheme is shared by the whole
 * process, so tests that change it set it back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "app_fixture.h"
#include "legibility.h"
#include "played_frames.h"
#include "screen_test_util.h"
#include "screens/sharing/import_screen.h"
#include "screens/sharing/qr_scan_screen.h"
#include "screens/sharing/qr_share_screen.h"
#include "theme/app_theme.h"
#include "widgets/common/qr_code.h"
#include "window_input.h"

using namespace screens;
using namespace screen_test;

namespace {

using legibility::useScheme;

// Saves the window as it shows now; the picture is looked at by hand.
void snap(fixture::AppFixture &app, const std::string &name) {
  // Deferred deletes are sent by hand because processEvents can leave them queued, and a widget
  // already meant to go would still be in the picture.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QImage picture = app.window().grab().toImage();
  ASSERT_FALSE(picture.isNull());
  const QString path =
      QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/") + QString::fromStdString(name) + ".png";
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

import::PuzzleProgress progressOf(const QString &clues){import::PuzzleProgress progress;
int n = 0;
for (int i = 0; i < 81; ++i) {
  if (clues[i] != u'.') continue;
  const size_t cell = static_cast<size_t>(i);
  // Open cells take turns by n: the 1st, 4th and 7th get their solved digit, the 2nd, 5th and 8th
  // get shown marks, and the 3rd, 6th and 9th stay empty, so one picture holds all three looks.
  if (n % 3 == 0) {
    progress.digits[cell] = kClassicSolution[i].digitValue();
  } else if (n % 3 == 1) {
    progress.showMarks[cell] = true;
    // Sets bits 1, 5 and 9, which is 2 + 32 + 512 = 546; bit 0 stays clear.
    progress.marks[cell] = (1 << 1) | (1 << 5) | (1 << 9);
  }
  ++n;
}
return progress;
}  // namespace

}  // namespace

TEST(ScreenPicturesTest, ImportPageStates) {
  useScheme("earthy");
  struct Case {
    const char *name;
    QString text;
    bool asX;
  };
  const std::vector<Case> cases = {
      {"import_empty", QString(), false},
      {"import_no_format", QStringLiteral("53..7....6..195"), false},
      {"import_accepted", kClassic, false},
      {"import_refused", kNoXClues, true},
      {"import_as_x", kXClues, true},
      {"import_progress", shareLinkOf(kClassic, progressOf(kClassic)), false},
      {"import_game_file", gameFileOf(kClassic), false},
  };
  for (const Case &c : cases) {
    fixture::AppFixture app(QSize(720, 900));
    app.stack().push(new QWidget, QStringLiteral("home"));
    auto *screen = new ImportScreen(c.text.isEmpty() ? std::nullopt : std::optional(c.text));
    app.stack().push(screen, QStringLiteral("import"));
    app.window().show();
    // An empty case has no text to wait for, so its condition holds at once.
    fixture::waitUntil(
        [&] { return c.text.isEmpty() || screen->textBox()->toPlainText() == c.text; });
    if (c.asX) {
      // The choice shows with the verdict, which a slow machine may still be working on.
      fixture::waitUntil([&] { return !screen->checking(); }, 20000);
      auto *tryX = screen->findChild<QPushButton *>(QStringLiteral("tryAsXButton"));
      ASSERT_TRUE(tryX);
      window_input::click(tryX);
    }
    fixture::waitUntil([&] { return !screen->checking(); }, 20000);
    // The condition never holds, so this is a plain pause of 300 ms for late repaints before the
    // picture.
    fixture::waitUntil([] { return false; }, 300);
    snap(app, c.name);
  }
}

TEST(ScreenPicturesTest, ImportPageWithALongText) {
  // A game file on one line with a long history: its start shows, the notice and the verdict.
  QString file = gameFileOf(kClassic);
  file.replace(u'\n', u' ');
  // 2 << 20 is 2,097,152 spaces. They go before the last closing brace, where JSON allows white
  // space, so the text grows by about two million characters and keeps its meaning.
  file.insert(file.lastIndexOf(u'}'), QString(2 << 20, u' '));
  for (const char *scheme : {"earthy", "marine", "classic", "midnight"}) {
    useScheme(scheme);
    for (const QSize size : {QSize(480, 400), QSize(1366, 768), QSize(1920, 1080)}) {
      fixture::AppFixture app(size);
      app.stack().push(new QWidget, QStringLiteral("home"));
      auto *screen = new ImportScreen(file);
      app.stack().push(screen, QStringLiteral("import"));
      app.window().show();
      fixture::waitUntil([&] { return screen->text() == file; });
      fixture::waitUntil([&] { return screen->result() && !screen->checking(); }, 20000);
      fixture::waitUntil([] { return false; }, 300);
      EXPECT_TRUE(screen->showsStartOnly());
      snap(app, std::string("import_long_") + scheme + "_" + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()));
    }
  }
  useScheme("earthy");
}

TEST(ScreenPicturesTest, SharePageStates) {
  const models::SavedGamePtr game = gameOf(shareLinkOf(kClassic, progressOf(kClassic)));
  for (const char *scheme : {"earthy", "midnight"}) {
    useScheme(scheme);
    for (const int width : {300, 1000}) {
      for (const bool progress : {false, true}) {
        fixture::AppFixture app(QSize(width, 1000));
        app.stack().push(new QWidget, QStringLiteral("home"));
        auto *screen = new QrShareScreen(game);
        app.stack().push(screen, QStringLiteral("share"));
        app.window().show();
        screen->setIncludeProgress(progress);
        fixture::waitUntil([] { return false; }, 200);
        snap(app, std::string("share_") + scheme + "_" + std::to_string(width) +
                      (progress ? "_progress" : "_bare"));
        // Reads the code from the drawn pixels, so a scheme or width that made it too faint or
        // small to decode would fail here, with no one looking at the picture.
        EXPECT_EQ(widgets::readQrCode(screen->qrView()->grab().toImage()), screen->link());
      }
    }
  }
  useScheme("earthy");
}

TEST(ScreenPicturesTest, ScanPageStates) {
  for (const bool fails : {true, false}) {
    fixture::AppFixture app(QSize(720, 900));
    app.stack().push(new QWidget, QStringLiteral("home"));
    // A borrowed pointer: the factory below hands ownership over with its return value, and the
    // test keeps this one to feed frames. It is set only once the factory has run.
    PlayedFrames *source = nullptr;
    scanQrPuzzle(
        &app.stack(), [](std::optional<QString>) {},
        [&] {
          auto played = std::make_unique<PlayedFrames>();
          if (fails) played->failure = FrameSource::Failure::noDevice;
          source = played.get();
          return played;
        });
    app.window().show();
    if (!fails) source->play(frameShowing(shareLinkOf(kClassic, std::nullopt), 300));
    fixture::waitUntil([] { return false; }, 200);
    snap(app, fails ? "scan_unavailable" : "scan_frame");
  }
}
