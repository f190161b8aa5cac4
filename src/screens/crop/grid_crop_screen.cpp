/*
 * Lets the player frame a sudoku grid in a photo and passes what is read from the frame to the
 * next page. Decoding, turning and scanning go through util::runOffThread, whose second callback
 * puts the result into the widgets. The crop is stored in picture pixels and converted to canvas
 * coordinates on each refresh, so resizing the window keeps the same part of the picture framed.
 * Drags leave the canvas as deltas, are applied by the page and return to the canvas through
 * refresh, which also sets the state of the buttons. A busy flag keeps turning and scanning from
 * overlapping.
 */
#include "screens/crop/grid_crop_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "screens/crop/grid_crop_geometry.h"
#include "screens/crop/grid_crop_picture.h"
#include "services/error_log.h"
#include "theme/app_theme.h"
#include "util/off_thread.h"
#include "widgets/common/app_icons.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"

namespace screens {

namespace {

// The area that takes a press is wider than the dot drawn in it, so a press 5 pixels beside the
// dot still grabs the handle. Half of 28 is also the canvas margin of 14, which keeps the area
// inside the canvas.
constexpr double kHandleArea = 28;
constexpr double kHandleDot = 18;

using detail::Shown;

// The preview and the grid found in it, for a picture just decoded or turned.
void prepare(Shown &shown);

// Engine failures count as "nothing found" here; the page must never stay busy.
void prepare(Shown &shown) {
  // The caller must have put a picture in shown.image, since it is dereferenced without a check.
  shown.preview = previewImage(*shown.image);
  try {
    // When this throws, located stays empty and makeCropIfNeeded later falls back to the default
    // box.
    shown.located = locateGrid(shown.preview, shown.image->size());
  } catch (const std::exception &error) {
    qWarning("crop: locate failed: %s", error.what());
  }
}

// Turns an engine exception into an empty result, so the callback in scan can keep the page open.
// A read that merely has no digits is a different case and still leads to the editor.
std::optional<ScanRead> scanQuietly(const QImage &image, const QRectF &px) {
  try {
    return scanCrop(image, px);
  } catch (const std::exception &error) {
    qWarning("crop: scan failed: %s", error.what());
    return std::nullopt;
  }
}

}  // namespace

namespace detail {

// Without tracking, move events come only while a button is held, and the cursor could not change
// on hover.
CropCanvas::CropCanvas(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

// Only the pointer is kept, so the preview must outlive its use here. The page passes its own
// member, whose address stays the same when a new picture is assigned to it.
void CropCanvas::setImage(const QImage *preview, QSize fullSize) {
  image_ = preview;
  fullSize_ = fullSize;
  update();
}

void CropCanvas::setCrop(std::optional<QRectF> crop) {
  crop_ = crop;
  update();
}

// Without a crop the empty rectangle contains no point, so a press cannot start a resize. A corner
// at (200, 150) gives an area from (186, 136) to (214, 164).
QRectF CropCanvas::handleRect() const {
  if (!crop_) return {};
  const QPointF corner = crop_->bottomRight();
  return QRectF(corner.x() - kHandleArea / 2, corner.y() - kHandleArea / 2, kHandleArea,
                kHandleArea);
}

void CropCanvas::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image_ == nullptr || image_->isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Placement follows the full picture size, not the preview's, so it matches the geometry used
  // for the crop box. The shift by the margin turns view coordinates into canvas coordinates.
  painter.drawImage(displayedImageRect(viewSize(), fullSize_).translated(kMargin, kMargin),
                    *image_);
  if (!crop_) return;
  // The path's default odd-even fill makes the inner rectangle a hole, so the dark layer covers
  // only what lies outside the crop.
  QPainterPath mask;
  mask.addRect(rect());
  mask.addRect(*crop_);
  painter.fillPath(mask, QColor(0, 0, 0, int(0.55 * 255)));
  painter.setPen(QPen(Qt::white, 2));
  painter.drawRect(*crop_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(theme::AppTheme::winGold());
  painter.drawEllipse(crop_->bottomRight(), kHandleDot / 2, kHandleDot / 2);
}

QSizeF CropCanvas::viewSize() const {
  // A canvas narrower than both margins would give a negative size: 20 wide would be -8. Zero
  // makes the view empty instead, and makeCropIfNeeded waits for a usable size.
  return QSizeF(std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
}

void CropCanvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The page answers with refresh, which makes the first crop once there is room and otherwise
  // places the existing box anew.
  emit laidOut();
}

void CropCanvas::mousePressEvent(QMouseEvent *event) {
  const QPointF at = event->position();
  // The handle is tested before the box because a quarter of its area lies inside the box, where a
  // press would otherwise start a move.
  if (handleRect().contains(at)) {
    drag_ = Drag::resize;
  } else if (crop_ && crop_->contains(at)) {
    drag_ = Drag::move;
  } else {
    drag_ = Drag::none;
  }
  last_ = at;
  updateCursor(at);
}

void CropCanvas::mouseMoveEvent(QMouseEvent *event) {
  const QPointF at = event->position();
  // Each delta is measured from the previous event, not from the press, because the page adds it
  // to a box that has already moved.
  const QPointF delta = at - last_;
  last_ = at;
  if (drag_ == Drag::move) emit moved(delta.x(), delta.y());
  if (drag_ == Drag::resize) emit resized(delta.x(), delta.y());
  updateCursor(at);
}

void CropCanvas::mouseReleaseEvent(QMouseEvent *event) {
  drag_ = Drag::none;
  updateCursor(event->position());
}

void CropCanvas::updateCursor(QPointF at) {
  // A running drag decides the cursor before the position does, so the shape stays the same when
  // the pointer leaves the handle or the box.
  if (drag_ == Drag::resize || handleRect().contains(at)) {
    setCursor(Qt::SizeFDiagCursor);
  } else if (drag_ == Drag::move) {
    setCursor(Qt::ClosedHandCursor);
  } else if (crop_ && crop_->contains(at)) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

}  // namespace detail

GridCropScreen::GridCropScreen(QByteArray imageBytes, ScanEditorFactory openEditor, QWidget *parent)
    : QWidget(parent),
      imageBytes_(std::move(imageBytes)),
      openEditor_(std::move(openEditor)) {
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, Qt::white);
  setPalette(black);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  // Qt style sheets write the scope operator of a class name as two hyphens, so this selects
  // widgets::AppBar.
  bar_->setStyleSheet(
      QStringLiteral("widgets--AppBar { background: black; } QLabel { color: white; } "
                     "QToolButton { background: transparent; border: none; }"));
  column->addWidget(bar_);

  instructions_ = new QLabel(this);
  instructions_->setWordWrap(true);
  instructions_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 13px;"));
  instructions_->setContentsMargins(16, 10, 16, 6);
  column->addWidget(instructions_);

  auto *areaHost = new QWidget(this);
  area_ = new QStackedLayout(areaHost);
  couldNotOpen_ = new QLabel(areaHost);
  couldNotOpen_->setAlignment(Qt::AlignCenter);
  couldNotOpen_->setWordWrap(true);
  couldNotOpen_->setContentsMargins(24, 0, 24, 0);
  couldNotOpen_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179);"));
  auto *loadingHost = new QWidget(areaHost);
  auto *loadingLayout = new QVBoxLayout(loadingHost);
  loading_ = new widgets::Spinner(loadingHost, 36, 3, Qt::white);
  loadingLayout->addWidget(loading_, 0, Qt::AlignCenter);
  canvas_ = new detail::CropCanvas(areaHost);
  // The order of these three calls fixes the indexes that refresh uses: 0 for the failure text, 1
  // for the spinner, 2 for the canvas.
  area_->addWidget(couldNotOpen_);
  area_->addWidget(loadingHost);
  area_->addWidget(canvas_);
  column->addWidget(areaHost, 1);

  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 8, 16, 12);
  rotateLeft_ = new QToolButton(this);
  rotateLeft_->setObjectName(QStringLiteral("rotateLeft"));
  rotateRight_ = new QToolButton(this);
  rotateRight_->setObjectName(QStringLiteral("rotateRight"));
  // White on the page's black in every scheme; the pointer over one lightens the black
  // only a little, so the icon stays clear of its background.
  widgets::setBarIcon(rotateLeft_, widgets::AppIcon::rotateLeft, Qt::white);
  widgets::setBarIcon(rotateRight_, widgets::AppIcon::rotateRight, Qt::white);
  for (QToolButton *button : {rotateLeft_, rotateRight_}) {
    button->setStyleSheet(QStringLiteral(
        "QToolButton { background: transparent; border: none; border-radius: 4px; }"
        " QToolButton:hover { background: rgba(255, 255, 255, 40); }"
        " QToolButton:pressed { background: rgba(255, 255, 255, 64); }"));
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  scanSpinner_ = new widgets::Spinner(this, 18, 2, Qt::white);
  scanSpinner_->hide();
  buttons->addWidget(scanSpinner_);
  scanButton_ = new QPushButton(this);
  scanButton_->setObjectName(QStringLiteral("scanButton"));
  scanButton_->setProperty(theme::filledButtonProperty, true);
  buttons->addWidget(scanButton_);
  column->addLayout(buttons);

  connect(rotateLeft_, &QToolButton::clicked, this, [this] { rotate(true); });
  connect(rotateRight_, &QToolButton::clicked, this, [this] { rotate(false); });
  connect(scanButton_, &QPushButton::clicked, this, &GridCropScreen::scan);
  connect(canvas_, &detail::CropCanvas::moved, this, &GridCropScreen::moveCrop);
  connect(canvas_, &detail::CropCanvas::resized, this, &GridCropScreen::resizeCrop);
  connect(canvas_, &detail::CropCanvas::laidOut, this, &GridCropScreen::refresh);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { canvas_->update(); });

  retranslate();
  // With no picture and no failure yet, this shows the spinner and disables the buttons before
  // decoding starts.
  refresh();

  // The work captures this local copy rather than the page, so it touches no member while off the
  // thread. The byte array is implicitly shared, so the copy is cheap.
  const QByteArray bytes = imageBytes_;
  util::runOffThread(
      this,
      [bytes] {
        Shown shown;
        shown.image = decodePicture(bytes);
        if (shown.image) prepare(shown);
        return shown;
      },
      [this](Shown shown) {
        if (!shown.image) {
          // Nothing resets this flag, so a failed decode is final for this page.
          failed_ = true;
          refresh();
          return;
        }
        showPicture(std::move(shown));
      });
}

GridCropScreen::~GridCropScreen() = default;

void GridCropScreen::rotate(bool left) {
  // The busy check drops a second click while a turn or scan is running, so results cannot arrive
  // out of order.
  if (image_.isNull() || busy_) return;
  setBusy(true);
  const QImage image = image_;
  util::runOffThread(
      this,
      [image, left] {
        Shown shown;
        shown.image = rotateImage90(image, left);
        prepare(shown);
        return shown;
      },
      [this](Shown shown) {
        setBusy(false);
        // A null result leaves the previous picture and its crop in place. The busy flag is
        // cleared first either way, so the buttons come back.
        if (shown.image && !shown.image->isNull()) showPicture(std::move(shown));
      });
}

void GridCropScreen::scan() {
  if (image_.isNull() || busy_ || !cropPx_) return;
  setBusy(true);
  const QImage image = image_;
  // Dragging is not blocked while a scan runs, so the box is copied here. The scan and the note
  // stored with it then describe the same crop, even if cropPx_ has changed meanwhile.
  const QRectF px = *cropPx_;
  util::runOffThread(
      this, [image, px] { return scanQuietly(image, px); },
      [this, px](std::optional<ScanRead> read) {
        const AppLocalizations *l10n = AppLocalizations::of(this);
        // No result at all means the engine threw: the page stays open so the player can adjust
        // the box and scan again.
        if (!read) {
          setBusy(false);
          if (l10n) widgets::showFloatingMessage(this, l10n->gridCropCouldNotRead());
          return;
        }
        // Here the scan ran but found no digits. The player is told, and the editor still opens,
        // with the clues left at zero.
        if (!read->digits && l10n) widgets::showFloatingMessage(this, l10n->gridCropCouldNotRead());
        if (widgets::AppScope *scope = widgets::AppScope::of(this)) {
          puzzle::PuzzleEngine &engine = scope->engine();
          // The engine receives the source and the scanned image before openEditor_ runs, so they
          // are already there while the editor is being built.
          engine.setCropSource(imageBytes_);
          engine.setScanImage(read->png, scanNote(image_.size(), px));
        }
        ScannedGrid grid;
        if (read->digits) grid.clues = *read->digits;
        grid.adjType = read->x ? puzzle::SudokuAdjType::xSudoku : puzzle::SudokuAdjType::normal;
        grid.groups = read->regions;
        grid.sourceImage = imageBytes_;
        grid.title = l10n ? l10n->gridCropCheckTitle() : QString();
        widgets::PageStack *stack = widgets::PageStack::of(this);
        QWidget *editor = openEditor_ ? openEditor_(grid) : nullptr;
        // If the swap does not happen, the editor is deleted here, which does nothing for null,
        // and the page becomes usable again. After a successful swap nothing on this page is
        // touched and busy_ stays set.
        if (editor == nullptr || stack == nullptr || !stack->replace(this, editor)) {
          delete editor;
          setBusy(false);
        }
      });
}

void GridCropScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void GridCropScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Repeated here because retranslate does nothing while the localizations cannot be found, as may
  // be the case during construction.
  retranslate();
  refresh();
}

// Takes over a decoded or turned picture; shown.image must hold a value.
void GridCropScreen::showPicture(Shown shown) {
  image_ = std::move(*shown.image);
  preview_ = std::move(shown.preview);
  located_ = shown.located;
  // The old box is in the pixels of the old picture and means nothing after a turn, when width and
  // height are swapped. Clearing it lets refresh make a new one.
  cropPx_.reset();
  canvas_->setImage(&preview_, image_.size());
  refresh();
}

// Runs on every refresh but acts once per picture, as soon as the canvas has a size. Later calls
// leave the player's box alone.
void GridCropScreen::makeCropIfNeeded() {
  const QSizeF view = viewSize();
  if (cropPx_ || image_.isNull() || view.isEmpty()) return;
  std::optional<QRectF> box;
  if (located_) box = guideFromLocated(*located_, view, image_.size());
  // Used both when no grid was located and when the located one gives no guide.
  if (!box) box = defaultCrop(view, image_.size());
  cropPx_ = cropToImagePx(*box, view, image_.size());
}

// The stored box is converted to view coordinates, shifted there and converted back. The drag
// deltas need no margin correction because they are differences.
void GridCropScreen::moveCrop(double dx, double dy) {
  if (!cropPx_ || image_.isNull()) return;
  const QSizeF view = viewSize();
  const QRectF box = imagePxToCrop(*cropPx_, view, image_.size());
  // The screens:: prefix is needed: inside the class, the plain name would find this member
  // instead of the free function.
  cropPx_ = cropToImagePx(screens::moveCrop(box, dx, dy, view, image_.size()), view, image_.size());
  refresh();
}

void GridCropScreen::resizeCrop(double dx, double dy) {
  if (!cropPx_ || image_.isNull()) return;
  const QSizeF view = viewSize();
  const QRectF box = imagePxToCrop(*cropPx_, view, image_.size());
  cropPx_ =
      cropToImagePx(screens::resizeCrop(box, dx, dy, view, image_.size()), view, image_.size());
  refresh();
}

void GridCropScreen::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void GridCropScreen::refresh() {
  // Failure is tested first, since image_ is null then too and the spinner would otherwise turn
  // forever.
  area_->setCurrentIndex(failed_ ? 0 : image_.isNull() ? 1 : 2);
  // This must come before setCrop, so that a box made just now is drawn in the same pass.
  makeCropIfNeeded();
  const QPointF margin(detail::CropCanvas::kMargin, detail::CropCanvas::kMargin);
  // The geometry works inside the margin while the canvas draws in its own coordinates: a box at
  // (0, 0) in the view goes to (14, 14).
  canvas_->setCrop(cropPx_ ? std::optional<QRectF>(
                                 imagePxToCrop(*cropPx_, viewSize(), image_.size()).translated(margin))
                           : std::nullopt);
  const bool idle = !busy_;
  // Until the picture shows, the buttons have nothing to work on; a picture that could not
  // be opened leaves nothing to frame, turn or scan: the page only says so and what to do.
  const bool usable = idle && !image_.isNull();
  instructions_->setVisible(!failed_);
  for (QAbstractButton *button : {static_cast<QAbstractButton *>(rotateLeft_),
                                  static_cast<QAbstractButton *>(rotateRight_)}) {
    button->setEnabled(usable);
    button->setVisible(!failed_);
  }
  scanButton_->setEnabled(usable);
  // The scan button and the spinner take turns in the same place. During the first decode busy_ is
  // false, so the button shows, but disabled.
  scanButton_->setVisible(idle && !failed_);
  scanSpinner_->setVisible(!idle);
}

// Sets every text that depends on the language, so a language change needs no rebuilding of the
// page.
void GridCropScreen::retranslate() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n == nullptr) return;
  bar_->setTitle(l10n->gridCropTitle());
  instructions_->setText(l10n->gridCropInstructions());
  couldNotOpen_->setText(l10n->gridCropCouldNotOpen() + QStringLiteral("\n\n") +
                         l10n->gridCropCouldNotOpenNext());
  rotateLeft_->setToolTip(l10n->tooltipRotateLeft());
  rotateRight_->setToolTip(l10n->tooltipRotateRight());
  scanButton_->setText(l10n->gridCropScanButton());
}

QSizeF GridCropScreen::viewSize() const { return canvas_->viewSize(); }

QAbstractButton *GridCropScreen::rotateLeftButton() const { return rotateLeft_; }
QAbstractButton *GridCropScreen::rotateRightButton() const { return rotateRight_; }
QAbstractButton *GridCropScreen::scanButton() const { return scanButton_; }

}  // namespace screens
