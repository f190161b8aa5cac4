/*
 * Checks the share page from the link it builds to the pixels it draws and the program it starts.
 * The SharePage fixture opens the page for a saved game with a recording share callback. For the
 * current choice, link(), the text copied from the page and the text decoded from a grab of the
 * code must agree. The size calculation and the QR encoder are also tested directly. The last test
 * leaves the callback out, so Share starts an external opener, which a shell script placed first
 * on PATH catches.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "screen_test_util.h"
#include "screens/sharing/qr_share_screen.h"
#include "util/puzzle_labels.h"
#include "widgets/common/qr_code.h"
#include "widgets/common/wrapped_text.h"
#include "widgets/shell/floating_message.h"
#include "window_input.h"

using namespace screens;
using namespace screen_test;

namespace {

// Two digits placed and one cell's marks shown, in open cells of the puzzle.
import::PuzzleProgress someProgress(const QString &clues){import::PuzzleProgress progress;
// Collects the indices of the open cells in board order. The clues must hold 81 characters with at
// least three dots, since the first three entries are used below.
std::vector<size_t> open;
for (int i = 0; i < 81; ++i)
  if (clues[i] == u'.') open.push_back(static_cast<size_t>(i));
progress.digits[open[0]] = 1;
progress.digits[open[1]] = 2;
progress.showMarks[open[2]] = true;
// Sets bits 4 and 9, which makes 16 + 512 = 528.
progress.marks[open[2]] = (1 << 4) | (1 << 9);
return progress;
}  // namespace

// The tests pick entries by position (0 is the square, 2 the irregular and 3 the irregular X
// puzzle), so new entries belong at the end. The list is built on the first call and lives until
// the program ends, which keeps the returned reference valid.
const std::vector<Variant> &variants() {
  static const std::vector<Variant> all = {
      {"square", kClassic, {}, puzzle::SudokuAdjType::normal},
      {"square X", kXClues, {}, puzzle::SudokuAdjType::xSudoku},
      {"irregular", kIrregularClues, kIrregularGroups, puzzle::SudokuAdjType::normal},
      {"irregular X", kIrregularXClues, kIrregularXGroups, puzzle::SudokuAdjType::xSudoku},
  };
  return all;
}

// Works on a copy of the fields, so the game passed in stays not won.
models::SavedGamePtr won(const models::SavedGamePtr &game) {
  models::SavedGameFields fields = game->fields();
  fields.userHasWon = true;
  return models::SavedGame::make(std::move(fields));
}

// The arguments of one call to the share callback. When set, origin is the share button's
// rectangle in global screen coordinates.
struct Shared {
  QUrl link;
  QString subject;
  std::optional<QRect> origin;
};

// The share page above a home page in a window of the given width.
struct SharePage {
  // The default height is large enough that the code's side follows from the width alone. Tests
  // about the height pass their own.
  explicit SharePage(models::SavedGamePtr game, int width = 700, int height = 1600)
      : app(QSize(width, height)) {
    app.stack().push(new QWidget, QStringLiteral("home"));
    screen = new QrShareScreen(
        std::move(game), nullptr,
        [this](const QUrl &link, const QString &subject, std::optional<QRect> origin) {
          // Records the call instead of opening anything. The lambda holds this, so the SharePage
          // must stay where it was built.
          shared.push_back({link, subject, origin});
        });
    app.stack().push(screen, QStringLiteral("share"));
    app.window().show();
    // Lets the pending show and layout events run, so that positions and sizes are real before a
    // test clicks or measures.
    QCoreApplication::processEvents();
  }
  QPushButton *button(const char *name) const {
    return screen->findChild<QPushButton *>(QString::fromLatin1(name));
  }
  void click(const char *name) { window_input::click(button(name)); }
  // The shown link as a person copies it: all of it selected, then copied.
  QString shownLink() const {
    // This replaces the clipboard's content, so a test that checks the copy button must not call
    // it in between.
    auto *text = screen->findChild<widgets::WrappedText *>(QStringLiteral("linkText"));
    text->selectAll();
    text->copy();
    return QGuiApplication::clipboard()->text();
  }
  bool noteShown() const {
    // isVisibleTo asks whether the note would show if the screen did, so the answer does not
    // depend on the window itself being visible.
    return screen->findChild<QLabel *>(QStringLiteral("progressNote"))->isVisibleTo(screen);
  }
  std::optional<QString> decoded() const {
    // Reads the widget's rendered pixels, so a fault in the drawing shows up even when link() is
    // right.
    return widgets::readQrCode(screen->qrView()->grab().toImage());
  }

  fixture::AppFixture app;
  QrShareScreen *screen = nullptr;
  std::vector<Shared> shared;
};

}  // namespace

// The two flags are independent: offered stands for the progress choice, groups for the "&g="
// part, which irregular puzzles carry with or without progress.
TEST(QrShareScreenTest, TheProgressChoiceIsOfferedOnlyForProgressOnAGameNotWon) {
  const Variant square = variants()[0];
  const Variant irregular = variants()[2];
  struct Case {
    const char *name;
    models::SavedGamePtr game;
    bool offered;
    bool groups;
  };
  const std::vector<Case> cases = {
      {"no progress", gameOf(linkOf(square, std::nullopt)), false, false},
      {"progress", gameOf(linkOf(square, someProgress(square.clues))), true, false},
      {"won with progress", won(gameOf(linkOf(square, someProgress(square.clues)))), false, false},
      {"irregular with progress", gameOf(linkOf(irregular, someProgress(irregular.clues))), true,
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.game);
    SharePage page(c.game);
    EXPECT_EQ(page.screen->choiceOffered(), c.offered);
    EXPECT_EQ(page.button("shareProgressChoice")->isVisibleTo(page.screen), c.offered);
    // Asked for even where the choice is not offered: the link must then still leave out "&p=" and
    // "&k=", as for the won game.
    page.screen->setIncludeProgress(true);
    const QString link = page.screen->link();
    EXPECT_EQ(link.contains(QStringLiteral("&p=")), c.offered) << link.toStdString();
    EXPECT_EQ(link.contains(QStringLiteral("&k=")), c.offered) << link.toStdString();
    EXPECT_EQ(link.contains(QStringLiteral("&g=")), c.groups);
    page.screen->setIncludeProgress(false);
    EXPECT_FALSE(page.screen->link().contains(QStringLiteral("&p=")));
    EXPECT_EQ(page.screen->link().contains(QStringLiteral("&g=")), c.groups);
  }
}

// Goes from the bare link to progress and back, sharing once in each state, so shared[0] holds the
// progress link and shared[1] the bare one.
TEST(QrShareScreenTest, SwitchingToProgressChangesCodeLinkNoteAndSubjectAndBack) {
  const Variant square = variants()[0];
  const QString bare = linkOf(square, std::nullopt);
  SharePage page(gameOf(linkOf(square, someProgress(square.clues))));
  // The game has progress, yet the page must open with the bare link: progress is added only by
  // choosing it.
  EXPECT_EQ(page.shownLink(), bare);
  EXPECT_EQ(page.decoded(), bare);
  EXPECT_FALSE(page.noteShown());

  page.click("shareProgressChoice");
  ASSERT_TRUE(page.screen->includeProgress());
  const QString withProgress = page.screen->link();
  EXPECT_NE(withProgress, bare);
  EXPECT_EQ(page.shownLink(), withProgress);
  EXPECT_EQ(page.decoded(), withProgress);
  EXPECT_TRUE(page.noteShown());
  page.click("shareLinkButton");

  page.click("sharePuzzleChoice");
  EXPECT_EQ(page.shownLink(), bare);
  EXPECT_EQ(page.decoded(), bare);
  EXPECT_FALSE(page.noteShown());
  page.click("shareLinkButton");

  ASSERT_EQ(page.shared.size(), 2u);
  const QString heading = en().qrShareHeading(
      en().variantSquare(), util::localized(en(), page.screen->game()->difficulty));
  EXPECT_EQ(page.shared[0].link, QUrl(withProgress));
  EXPECT_EQ(page.shared[0].subject, en().shareSubjectProgress(en().appTitle(), heading));
  EXPECT_EQ(page.shared[1].link, QUrl(bare));
  EXPECT_EQ(page.shared[1].subject, en().shareSubject(en().appTitle(), heading));
  ASSERT_TRUE(page.shared[1].origin);
  const QPushButton *share = page.button("shareLinkButton");
  // The origin must match the button's place on the screen, not its place inside the page.
  EXPECT_EQ(page.shared[1].origin->topLeft(), share->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(page.shared[1].origin->size(), share->size());
}

TEST(QrShareScreenTest, CopyPutsTheLinkOnTheClipboardAndSaysSo) {
  SharePage page(gameOf(kClassic));
  // Emptied first, so that a link left from earlier cannot make the check pass.
  QGuiApplication::clipboard()->clear();
  page.click("copyLinkButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), page.screen->link());
  EXPECT_EQ(widgets::currentFloatingMessage(&page.app.window()), en().linkCopied());
}

TEST(QrShareScreenTest, TheCodeSideLeavesRoomForItsPanel) {
  struct Case {
    int available;
    int viewHeight;  // 0: not known
    int side;
  };
  // The side is the available width less 32, at most 420 and at least 0: 300 gives 268, 1000 gives
  // 420, 20 gives 0. A known view height also limits it to that height less 56, so 1000 wide and
  // 400 high gives 344.
  const std::vector<Case> cases = {
      {300, 0, 268},   {1000, 0, 420},   {200, 0, 168},    {232, 0, 200},
      {452, 0, 420},   {20, 0, 0},       {1000, 1000, 420}, {1000, 476, 420},
      {1000, 400, 344}, {432, 344, 288}, {300, 200, 144},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(qrSideFor(c.available, c.viewHeight), c.side) << c.available << " " << c.viewHeight;
  }
  // With what stands above the panel: whole in the first view while that leaves 200.
  struct Above {
    int available;
    int viewHeight;
    int above;
    int side;
  };
  // The height above the panel is taken off as well: 544 - 56 - 172 = 316. With 300 above, 188
  // would remain, so the side stays at 200. The view itself still limits that minimum: 150 high
  // gives 150 - 56 = 94, even though 100 stands above.
  const std::vector<Above> above = {
      {752, 544, 0, 420},   {752, 544, 172, 316}, {752, 544, 260, 228},
      {752, 544, 300, 200}, {752, 300, 200, 200}, {432, 150, 100, 94},
  };
  for (const Above &c : above) {
    EXPECT_EQ(qrSideFor(c.available, c.viewHeight, c.above), c.side)
        << c.available << " " << c.viewHeight << " " << c.above;
  }
}

// On a laptop-sized window the code shows whole in the first view, unscrolled, in both
// choices, and reads from the window.
TEST(QrShareScreenTest, AtEightHundredBySixHundredTheCodeShowsWithoutScrolling) {
  const Variant square = variants()[0];
  for (const char *choice : {"sharePuzzleChoice", "shareProgressChoice"}) {
    SCOPED_TRACE(choice);
    SharePage page(gameOf(linkOf(square, someProgress(square.clues))), 800, 600);
    // The waits let the layout settle, since the code's side depends on the size of the view.
    QTest::qWait(20);
    page.click(choice);
    QTest::qWait(20);
    auto *scroll = page.screen->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    widgets::QrCodeView *code = page.screen->qrView();
    // The code's rectangle in viewport coordinates. As the scroll bar stands at 0, containment
    // means that the code is whole without scrolling.
    const QRect shown(code->mapTo(scroll->viewport(), QPoint(0, 0)), code->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << "code at " << shown.y() << ".." << shown.bottom() << " in a view "
        << scroll->viewport()->height() << " high";
    EXPECT_GE(code->side(), 200);
    // Decodes a grab of the entire window, so the code must be found among everything else on the
    // page.
    EXPECT_EQ(widgets::readQrCode(page.app.window().grab().toImage()), page.screen->link());
  }
}

TEST(QrShareScreenTest, TheDrawnCodeReadsBackAsTheLinkAtEveryWidthAndVariant) {
  for (const Variant &variant : variants()) {
    for (const bool progress : {false, true}) {
      // One width for each side of the limit: 300 gives a code of 268, 1000 gives the largest,
      // 420.
      for (const int available : {300, 1000}) {
        SCOPED_TRACE(std::string(variant.name) + (progress ? " with progress " : " bare ") +
                     std::to_string(available));
        const models::SavedGamePtr game = gameOf(linkOf(variant, someProgress(variant.clues)));
        ASSERT_TRUE(game);
        // The column gives the code the window width less the padding on both sides.
        SharePage page(game, available + 48);
        page.screen->setIncludeProgress(progress);
        // The fixture's tall window lets the side equal the result for an unknown view height.
        EXPECT_EQ(page.screen->qrView()->side(), qrSideFor(available));
        EXPECT_EQ(page.decoded(), page.screen->link());
        EXPECT_EQ(page.screen->link().contains(QStringLiteral("&k=")), progress);
      }
    }
  }
}

TEST(QrShareScreenTest, InAnyWindowTheWholeCodeCanBeScrolledToAndScanned) {
  const Variant square = variants()[0];
  // The smallest window, 480 by 400, leaves 480 - 48 = 432 for the code's width, so there the
  // height can be the tighter limit.
  for (const QSize size : {QSize(1024, 768), QSize(1366, 768), QSize(800, 600), QSize(480, 400),
                           QSize(1024, 590)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SharePage page(gameOf(linkOf(square, someProgress(square.clues))), size.width(),
                   size.height());
    page.click("shareProgressChoice");
    QCoreApplication::processEvents();
    widgets::QrCodeView *code = page.screen->qrView();
    // A layout short of room could press the widget flatter than the code's side, which would cut
    // or distort it.
    EXPECT_EQ(code->height(), code->side()) << "squeezed";
    auto *scroll = page.screen->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *content = scroll->widget();
    // Everything in the page lies inside its content, which scrolls to any part of it.
    for (QWidget *child : content->findChildren<QWidget *>()) {
      // Hidden children, such as a note that does not apply, may keep an outdated geometry and are
      // left out.
      if (!child->isVisibleTo(content)) continue;
      const QRect at(child->mapTo(content, QPoint(0, 0)), child->size());
      EXPECT_TRUE(content->rect().contains(at)) << child->objectName().toStdString();
    }
    // The scroll range must be exactly the part that does not fit: content 900 high in a view of
    // 600 gives 300, and content that fits gives 0.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(),
              std::max(0, content->height() - scroll->viewport()->height()));
    // With margins of 0 this scrolls just far enough. The code can show whole only because its
    // side is kept below the view's height.
    scroll->ensureWidgetVisible(code, 0, 0);
    QCoreApplication::processEvents();
    const QRect shown(code->mapTo(scroll->viewport(), QPoint(0, 0)), code->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the code does not show whole";
    EXPECT_EQ(widgets::readQrCode(page.app.window().grab().toImage()), page.screen->link());
    EXPECT_EQ(page.shownLink(), page.screen->link());
  }
}

TEST(QrShareScreenTest, CodesAreWrittenAtLevelMWithSharpModules) {
  // An irregular puzzle with progress, so the link carries the groups as well as the digits and
  // marks.
  const QString link = linkOf(variants()[3], someProgress(variants()[3].clues));
  const std::optional<widgets::QrMatrix> matrix = widgets::encodeQr(link);
  ASSERT_TRUE(matrix);
  // A ratio of 1.5 is the hard case: the image is 402 pixels wide, and modules must still begin
  // and end on whole pixels.
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    const QImage image = widgets::renderQr(*matrix, 268, ratio);
    EXPECT_EQ(image.width(), qRound(268 * ratio));
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
    // Exactly opaque black and white may occur. A single grey pixel from a smoothed module edge
    // would add a third colour.
    EXPECT_EQ(colours, (std::set<QRgb>{0xFF000000u, 0xFFFFFFFFu})) << ratio;
    EXPECT_EQ(widgets::readQrCode(image), link) << ratio;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The row length must be passed because QImage pads rows to multiples of 4 bytes: at a width
    // of 402 each row takes 404. The view only points into gray, which therefore has to live until
    // the read is done.
    const ZXing::Result read = ZXing::ReadBarcode(
        ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                         static_cast<int>(gray.bytesPerLine())));
    EXPECT_EQ(read.ecLevel(), "M");
  }
}

// Stands in for xdg-open on the search path while it lives: it writes each link it gets
// to a file and exits with the status that `exitWith` set, as xdg-open exits with 3 when no
// program takes the scheme.
class FakeXdgOpen {
 public:
  // Saves the search path before changing it, so the destructor can put it back.
  FakeXdgOpen() : path_(qgetenv("PATH")) {
    QFile script(dir_.filePath(QStringLiteral("xdg-open")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The two file names go in when the script is written, but the status is read on each run, so
    // exitWith works without rewriting the script. Each run appends one line to the links file.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s\\n' \"$1\" >> '%1'\n"
                                "status=$(cat '%2')\n"
                                "[ \"$status\" = 0 ] || echo \"xdg-open: no method available for "
                                "opening '$1'\" >&2\n"
                                "exit $status\n")
                     .arg(links(), dir_.filePath(QStringLiteral("status")))
                     .toUtf8());
    script.close();
    // A newly written file is not executable, and without this bit the search on PATH would pass
    // it over.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // The status file must exist before the first run, because the script reads it to choose its
    // exit code.
    exitWith(0);
    // The directory goes in front, so this xdg-open is found before a real one. The old path stays
    // behind it because the script needs cat. Processes started from now on inherit the change.
    qputenv("PATH", dir_.path().toLocal8Bit() + ':' + path_);
  }
  // Runs before the members are destroyed, so PATH stops naming the directory before it is
  // deleted.
  ~FakeXdgOpen() { qputenv("PATH", path_); }

  void exitWith(int status) {
    // Opening for writing empties the file, so the new status replaces the old one.
    QFile file(dir_.filePath(QStringLiteral("status")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(status));
  }
  QStringList received() const {
    QFile file(links());
    // No file means that the script has not run yet, which counts as no links.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Each link ends with a newline, so the empty piece after the last one is dropped.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

 private:
  QString links() const { return dir_.filePath(QStringLiteral("links")); }
  QTemporaryDir dir_;
  QByteArray path_;
};

// Whether no opener the share started still runs.
bool openersDone() { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }

// With the system's own sharing and no mail program to start, Share says so and what to do
// instead, in every language; with one, the mail program gets the link and nothing is said.
TEST(QrShareScreenTest, ShareWithoutAMailProgramSaysSo) {
  fixture::AppFixture app(QSize(700, 1600));
  app.stack().push(new QWidget, QStringLiteral("home"));
  // No share callback is passed, so a click takes the page's own way of sharing.
  auto *screen = new QrShareScreen(gameOf(kClassic));
  app.stack().push(screen, QStringLiteral("share"));
  app.window().show();
  QCoreApplication::processEvents();
  auto *share = screen->findChild<QPushButton *>(QStringLiteral("shareLinkButton"));
  ASSERT_NE(share, nullptr);

  // Has to exist before the click, since the opener is looked up on PATH when it starts.
  FakeXdgOpen opener;
  window_input::click(share);
  // Waiting for the link alone is too early: the exit status decides on the message, so the
  // process must be gone before its absence means anything.
  ASSERT_TRUE(fixture::waitUntil([&] { return opener.received().size() == 1 && openersDone(); }));
  EXPECT_TRUE(opener.received().front().startsWith(QStringLiteral("mailto:?subject=")));
  EXPECT_TRUE(widgets::currentFloatingMessage(&app.window()).isEmpty());

  opener.exitWith(3);
  // Starts at 1 because the successful share above already wrote a link. Each language adds one,
  // up to 7.
  int shared = 1;
  for (const char *language : {"en", "de", "es", "fr", "ja", "uk"}) {
    SCOPED_TRACE(language);
    // The language changes on the open page, so the message must follow the current language and
    // not the one the page was built with.
    app.setLanguage(QString::fromLatin1(language));
    const QString told =
        lookupAppLocalizations(QLocale(QString::fromLatin1(language)))->shareNoMailProgram();
    window_input::click(share);
    ++shared;
    EXPECT_TRUE(fixture::waitUntil(
        [&] { return widgets::currentFloatingMessage(&app.window()) == told; }))
        << widgets::currentFloatingMessage(&app.window()).toStdString();
    EXPECT_EQ(opener.received().size(), shared);
    // The next round starts only after this opener has ended, so a late exit cannot bring up its
    // message during that round.
    ASSERT_TRUE(fixture::waitUntil(openersDone));
  }
}

