/*
 * Drives the crop page and its picture helpers from encoded bytes to a scanned grid, mostly with
 * clicks and drags sent to a shown window. Page builds the app, pushes a placeholder page and then
 * the crop screen, and keeps the grid that the screen's callback hands over. The screen goes on
 * working after a click returns, so a test waits on settled() before it reads the crop box, and
 * again after each turn. A finished scan puts the callback's widget in the crop page's place, so
 * the stack stays two pages deep and the screen itself goes away.
 */
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "picture_bytes.h"
#include "screens/crop/grid_crop_picture.h"
#include "screens/crop/grid_crop_screen.h"
#include "screens/editable_grid/editable_grid_screen.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/floating_message.h"
#include "legibility.h"
#include "window_input.h"

using namespace fixture;
using namespace screens;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does; the turned-photo
// test asserts on this before it goes on.
QByteArray readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The folder macro must expand to a string literal, because it is joined to the text beside it at
// compile time.
QString photo(const QString &name) {
  return QStringLiteral(GRIVELLE_SHARED_DATA_DIR "/sudoku_photos/") + name;
}

// The 81 digits of a photo's description.
std::array<int, 81> digitsOf(const QString &datPath) {
  // Filled with zeros, so cells that a short file does not reach count as empty.
  std::array<int, 81> digits{};
  QList<QByteArray> lines = readFile(datPath).split('\n');
  int cell = 0;
  // Digits are read from the third line on; the first two are skipped. Both loops stop at 81
  // cells, so extra words cannot write past the array.
  for (qsizetype i = 2; i < lines.size() && cell < 81; ++i) {
    // simplified() turns runs of spaces and a trailing carriage return into single separators. A
    // blank line still splits into one empty word, which must not use up a cell.
    for (const QByteArray &word : lines[i].simplified().split(' ')) {
      if (!word.isEmpty() && cell < 81) digits[size_t(cell++)] = word.toInt();
    }
  }
  return digits;
}

// Unequal sides and unlike halves make a turn show both in the size and in the pixels: x 0 to 149
// is black, x 150 to 299 white.
QImage landscape() {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, 150, 200, Qt::black);
  return image;
}

// The callback captures this, so a Page has to stay where it was built for as long as its screen
// can call back.
struct Page {
  AppFixture app;
  // Turns null when the screen is deleted, which happens after a scan while the Page still lives.
  QPointer<GridCropScreen> screen;
  std::optional<ScannedGrid> scanned;
  bool exposed = false;

  explicit Page(const QByteArray &bytes) {
    // The plain widget returned here takes the place of an editor, so these tests look at the scan
    // alone.
    screen = new GridCropScreen(bytes, [this](const ScannedGrid &grid) {
      scanned = grid;
      return new QWidget;
    });
    // The page underneath gives the back arrow somewhere to lead: depth 2 with the crop page, 1
    // after leaving it.
    app.stack().push(new QWidget, QStringLiteral("import"));
    app.stack().push(screen, QStringLiteral("crop"));
    app.window().show();
    // A constructor cannot use ASSERT_TRUE, so the result is kept and settled() reports it.
    exposed = QTest::qWaitForWindowExposed(&app.window());
  }
  // A failed picture counts as settled too, so tests with unreadable bytes need not run into the
  // time limit. If the screen is deleted meanwhile, the condition stays false and the wait fails.
  bool settled() {
    return exposed && waitUntil(
                          [&] {
                            return screen && (screen->failed() || screen->hasPicture()) &&
                                   !screen->busy();
                          },
                          20000);
  }
};

}  // namespace

TEST(CropPicture, DecodingRefusesWhatItCannotOpenSafely) {
  ensureWidgetApplication();
  const QByteArray jpeg = encodePicture(landscape(), "jpeg");
  struct Case {
    const char *name;
    QByteArray bytes;
  };
  // Each row is refused on different grounds: no picture format, half the data gone, a declared
  // size of 1600 million pixels, and no data at all.
  const Case refused[] = {
      {"garbage", QByteArray("not a picture at all")},
      {"truncated jpeg", jpeg.left(jpeg.size() / 2)},
      {"png declaring 40000x40000", pngDeclaring(40000, 40000)},
      {"empty", QByteArray()},
  };
  for (const Case &c : refused) EXPECT_FALSE(decodePicture(c.bytes)) << c.name;
  // The whole JPEG opens, so the truncated row above fails for its lost half and not for its
  // format.
  EXPECT_EQ(decodePicture(jpeg)->size(), QSize(300, 200));
}

TEST(CropPicture, AnOrientationTagIsApplied) {
  ensureWidgetApplication();
  std::optional<QImage> upright = decodePicture(encodePicture(landscape(), "jpeg", 90));
  ASSERT_TRUE(upright);
  // A quarter turn swaps the sides of the 300 x 200 picture.
  EXPECT_EQ(upright->size(), QSize(200, 300));
  // Turned right: the black left half is now on top.
  EXPECT_LT(qGray(upright->pixel(100, 20)), 60);
  // Row 280 lies near the bottom, in what was the white right half. The limits of 60 and 200 leave
  // room for what JPEG compression does to pure black and white.
  EXPECT_GT(qGray(upright->pixel(100, 280)), 200);
}

TEST(CropPicture, TurnsAndCropsMoveThePixels) {
  ensureWidgetApplication();
  const QImage image = landscape();
  const QImage left = rotateImage90(image, true);
  EXPECT_EQ(left.size(), QSize(200, 300));
  // A left turn sends column x to row 299 - x, so row 280 shows the old column 19, which is black.
  EXPECT_LT(qGray(left.pixel(100, 280)), 60);  // the black half ends at the bottom
  // A quarter turn only moves pixels, so one to the left and one to the right give an equal image.
  EXPECT_EQ(rotateImage90(left, false), image);
  // The width of 20.4 comes out as 20 whole pixels, x 140 to 159, so each row crosses from black
  // to white at x 150.
  std::optional<RgbaPixels> rgba = cropToRgba(image, QRectF(140, 0, 20.4, 10));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->width, 20);
  EXPECT_EQ(rgba->bytes.size(), 20 * 10 * 4);
  // The cast matters where char is signed: a white 255 would read as -1.
  EXPECT_LT(uchar(rgba->bytes[0]), 60);          // first pixel black
  EXPECT_GT(uchar(rgba->bytes[(19) * 4]), 200);  // last of the row white
  // A box less than a pixel wide, or of negative height, gives no result instead of an empty
  // picture.
  EXPECT_FALSE(cropToRgba(image, QRectF(0, 0, 0.4, 10)));
  EXPECT_FALSE(cropToPng(image, QRectF(0, 0, 10, -1)));
  EXPECT_TRUE(cropToPng(image, QRectF(0, 0, 10, 10))->startsWith("\x89PNG"));
}

TEST(GridCropScreen, ATurnedPhotoReadsItsGridAfterOneLeftTurn) {
  // This photo's orientation tag contradicts its upright pixels, so it opens turned.
  const QByteArray bytes = readFile(photo(QStringLiteral("image1031.jpg")));
  ASSERT_FALSE(bytes.isEmpty());
  Page page(bytes);
  ASSERT_TRUE(page.settled());
  const QSize opened = page.screen->pictureSize();
  // Before the turn a box is enough; only the upright picture must have its grid located.
  ASSERT_TRUE(page.screen->cropPx());

  window_input::click(page.screen->rotateLeftButton());
  // The click returns while the turn is still under way, so size and box may be read only after
  // the next settled().
  EXPECT_TRUE(page.screen->busy());
  ASSERT_TRUE(page.settled());
  EXPECT_EQ(page.screen->pictureSize(), opened.transposed());
  ASSERT_TRUE(page.screen->located());

  window_input::click(page.screen->scanButton());
  ASSERT_TRUE(waitUntil([&] { return page.scanned.has_value(); }, 20000));
  EXPECT_EQ(page.scanned->clues, digitsOf(photo(QStringLiteral("image1031.dat"))));
  // The grid and the engine both keep the file's own bytes, not the turned or cropped picture.
  EXPECT_EQ(page.scanned->sourceImage, bytes);
  EXPECT_EQ(page.app.scope().engine().cropSource(), bytes);
  EXPECT_TRUE(page.app.scope().engine().scanImage().has_value());
  // Still two pages, since the callback's widget replaced the crop page. The old page is deleted a
  // little later, hence the wait for the QPointer.
  EXPECT_EQ(page.app.stack().keys().size(), 2);
  EXPECT_TRUE(waitUntil([&] { return page.screen.isNull(); }));
}

TEST(GridCropScreen, FourLeftTurnsGiveTheFirstBoxBack) {
  Page page(readFile(photo(QStringLiteral("image10.jpg"))));
  ASSERT_TRUE(page.settled());
  const std::optional<QRectF> first = page.screen->cropPx();
  ASSERT_TRUE(first);
  for (int i = 0; i < 4; ++i) {
    window_input::click(page.screen->rotateLeftButton());
    // Each click starts from the finished result of the turn before it.
    ASSERT_TRUE(page.settled());
  }
  ASSERT_TRUE(page.screen->cropPx());
  // One pixel of room for rounding over the four turns.
  EXPECT_NEAR(page.screen->cropPx()->left(), first->left(), 1);
  EXPECT_NEAR(page.screen->cropPx()->width(), first->width(), 1);
}

TEST(GridCropScreen, FailuresShowAndNeverLeaveThePageBusy) {
  {
    // A picture that cannot be opened: the page says so and what to do instead, and
    // offers nothing that cannot work; its back arrow still leads back.
    Page page(QByteArray("nothing"));
    ASSERT_TRUE(page.settled());
    EXPECT_TRUE(page.screen->failed());
    EXPECT_FALSE(page.screen->busy());
    QStringList shown;
    for (QLabel *label : page.screen->findChildren<QLabel *>()) {
      // isVisibleTo() asks whether the label would show with the page, so hidden hints do not get
      // into the text.
      if (label->isVisibleTo(page.screen)) shown << label->text();
    }
    const QString said = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("Could not open that image."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("From image"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Drag the box"))) << said.toStdString();
    for (QAbstractButton *button : {page.screen->rotateLeftButton(),
                                    page.screen->rotateRightButton(), page.screen->scanButton()})
      EXPECT_FALSE(button->isVisibleTo(page.screen)) << button->objectName().toStdString();
    auto *bar = page.screen->findChild<widgets::AppBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->backButton()->isVisible());
    window_input::click(bar->backButton());
    EXPECT_TRUE(waitUntil([&] { return page.app.stack().depth() == 1; }));
  }
  {
    // A tiny picture: the default box, and a scan that reads nothing still opens the editor.
    QImage tiny(20, 20, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    Page page(encodePicture(tiny, "png"));
    ASSERT_TRUE(page.settled());
    // A plain white square has no grid to find, yet there is a box, so Scan has something to cut
    // out.
    ASSERT_TRUE(page.screen->cropPx());
    window_input::click(page.screen->scanButton());
    ASSERT_TRUE(waitUntil([&] { return page.scanned.has_value(); }));
    const std::array<int, 81> empty{};
    EXPECT_EQ(page.scanned->clues, empty);
    // The message is looked up on the window, because the crop page has been replaced by then.
    EXPECT_EQ(widgets::currentFloatingMessage(&page.app.window()),
              QStringLiteral("Couldn't read the digits — enter or fix them by hand."));
  }
}

TEST(GridCropScreen, TheBoxFollowsThePictureWhenTheWindowResizes) {
  Page page(readFile(photo(QStringLiteral("image10.jpg"))));
  ASSERT_TRUE(page.settled());
  // cropPx() is in picture pixels and must not change with the window; canvas()->crop() is in
  // canvas coordinates and does.
  const QRectF px = *page.screen->cropPx();
  page.app.window().resize(500, 420);
  QCoreApplication::processEvents();
  EXPECT_EQ(*page.screen->cropPx(), px);
  const std::optional<QRectF> shown = page.screen->canvas()->crop();
  ASSERT_TRUE(shown);
  // The margin of one pixel allows for rounding at the canvas edge.
  EXPECT_TRUE(QRectF(page.screen->canvas()->rect()).adjusted(-1, -1, 1, 1).contains(*shown));
}

TEST(GridCropScreen, ClosingMidDecodeChangesNothingAfter) {
  AppFixture app;
  bool opened = false;
  auto *screen =
      new GridCropScreen(readFile(photo(QStringLiteral("image10.jpg"))), [&](const ScannedGrid &) {
        opened = true;
        return new QWidget;
      });
  app.stack().push(new QWidget);
  app.stack().push(screen);
  app.stack().pop();
  // Carries out a deletion that pop() may have put off, so the page is gone while its decode may
  // still be running.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Time for a late result to come back; it must neither call the callback nor touch the deleted
  // page.
  QTest::qWait(300);
  EXPECT_FALSE(opened);
  EXPECT_EQ(app.stack().depth(), 1);
}

TEST(GridCropScreen, Screenshots) {
  const struct {
    const char *name;
    QByteArray bytes;
  } shots[] = {
      {"crop_located.png", readFile(photo(QStringLiteral("image10.jpg")))},
      {"crop_could_not_open.png", QByteArray("nothing")},
  };
  for (const auto &shot : shots) {
    Page page(shot.bytes);
    ASSERT_TRUE(page.settled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.app.window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/") +
                                              QLatin1String(shot.name)));
  }
}

TEST(GridCropScreen, AScanOpensTheEditableGridWithWhatItRead) {
  AppFixture app;
  const QByteArray bytes = readFile(photo(QStringLiteral("image10.jpg")));
  // The app's own callback is used here in place of Page's, so the scan leads to the real editor.
  auto *screen = new GridCropScreen(bytes, editableGridForScan);
  app.stack().push(new QWidget, QStringLiteral("import"));
  app.stack().push(screen, QStringLiteral("crop"));
  app.window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
  ASSERT_TRUE(waitUntil([&] { return screen->cropPx().has_value(); }, 20000));
  window_input::click(screen->scanButton());
  EditableGridScreen *editor = nullptr;
  // The assignment is meant: the cast gives null while the crop page is on top, and the editor
  // once it has taken over.
  ASSERT_TRUE(waitUntil(
      [&] { return (editor = qobject_cast<EditableGridScreen *>(app.stack().topPage())); }, 20000));
  EXPECT_EQ(app.stack().depth(), 2);
  EXPECT_EQ(editor->state().clues(), digitsOf(photo(QStringLiteral("image10.dat"))));
  EXPECT_EQ(editor->sourceImage(), bytes);
}

// The box dragged to the picture's lower-right corner keeps its handle whole inside the
// page, where a drag of it still resizes the box; the drags go through the window.
TEST(GridCropScreen, TheHandleStaysWholeAndDraggableAtThePicturesCorner) {
  for (const QSize size : {QSize(480, 400), QSize(800, 600), QSize(1366, 768)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    Page page(readFile(photo(QStringLiteral("image10.jpg"))));
    page.app.window().resize(size);
    ASSERT_TRUE(page.settled());
    QCoreApplication::processEvents();
    detail::CropCanvas *canvas = page.screen->canvas();
    ASSERT_TRUE(canvas->crop());
    // To the canvas's corner, past the picture's: the box stops at the picture's edges.
    const QPoint inside = canvas->crop()->center().toPoint();
    // The drag starts at the box's centre, so it moves the box without resizing it, and ends one
    // pixel inside the canvas.
    window_input::drag(canvas, inside, canvas->rect().bottomRight() - QPoint(1, 1), 12);
    QCoreApplication::processEvents();
    // toAlignedRect() rounds outwards, so a handle cut off by a fraction of a pixel fails as well.
    const QRect handle = canvas->handleRect().toAlignedRect();
    EXPECT_TRUE(canvas->rect().contains(handle))
        << "handle at " << handle.x() << "," << handle.y() << " in " << canvas->width() << "x"
        << canvas->height();
    EXPECT_TRUE(window_input::reaches(canvas, handle.center()));
    const double side = canvas->crop()->width();
    window_input::drag(canvas, handle.center(), handle.center() - QPoint(40, 40), 8);
    QCoreApplication::processEvents();
    // The handle is pulled in by 40; losing more than 20 is enough to show that the box was
    // resized and not moved.
    EXPECT_LT(canvas->crop()->width(), side - 20) << "the handle did not resize the box";
  }
}

// The rotate icons read on the black page in every scheme, and so under the pointer.
TEST(GridCropScreen, TheRotateIconsReadAlsoUnderThePointer) {
  for (const std::string_view scheme : legibility::kSchemes) {
    SCOPED_TRACE(std::string(scheme));
    legibility::useScheme(scheme);
    Page page(readFile(photo(QStringLiteral("image10.jpg"))));
    ASSERT_TRUE(page.settled());
    for (QAbstractButton *button :
         {page.screen->rotateLeftButton(), page.screen->rotateRightButton()}) {
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0);
      // Set by hand, this gives the button its look under the pointer without moving a real one.
      button->setAttribute(Qt::WA_UnderMouse, true);
      button->update();
      EXPECT_GE(legibility::inkContrast(legibility::faceOf(button)), 3.0) << "under the pointer";
      button->setAttribute(Qt::WA_UnderMouse, false);
    }
  }
  // The scheme is shared by the whole process, so later tests would otherwise start with the last
  // one tried.
  legibility::useScheme("earthy");
}
