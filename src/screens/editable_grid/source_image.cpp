/*
 * Shows the source image in a panel and, on a click, in a full page to zoom. SourcePanel::setImage
 * hands bytes to SourcePicture, which decodes them off the UI thread and then scales a copy to the
 * size resizeEvent last gave it; each finished step signals the panel to update its widgets and
 * repaint. Serial numbers tell a current result from one that was overtaken. The page's ZoomView
 * keeps the picture fitted to the window until the first zoom.
 */
#include "screens/editable_grid/source_image.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include <cmath>

#include "l10n/app_localizations.h"
#include "screens/crop/grid_crop_picture.h"
#include "theme/app_theme.h"
#include "widgets/common/app_icons.h"
#include "util/off_thread.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/page_stack.h"

namespace screens {

namespace detail {

namespace {

using theme::AppTheme;

using theme::withOpacity;

}  // namespace

// hasBytes_ tells an empty array from no bytes at all, so setting empty bytes after clear() still
// runs a decode and ends in decoded().
void SourcePicture::setBytes(const QByteArray &bytes) {
  if (hasBytes_ && bytes == bytes_) return;
  hasBytes_ = true;
  bytes_ = bytes;
  image_ = {};
  scaled_ = {};
  scaling_ = false;
  // Drops a copy still being made from the old image, which would otherwise land in scaled_ beside
  // the new one.
  ++scaleSerial_;
  decoding_ = true;
  const quint64 serial = ++decodeSerial_;
  util::runOffThread(
      this, [bytes] { return decodePicture(bytes).value_or(QImage()); },
      [this, serial](QImage image) {
        // With bytes A (serial 1) replaced by B (serial 2), A's result finds 1 != 2 and leaves
        // decoding_ true for B.
        if (serial != decodeSerial_) return;
        decoding_ = false;
        image_ = std::move(image);
        // Scaling starts before the signal, so listeners already see scaling() true and the
        // spinner stays up between the two steps.
        scale();
        emit decoded();
      });
}

// Raising both serials makes running work come back to nothing. No signal is sent, so the caller
// refreshes its own view.
void SourcePicture::clear() {
  hasBytes_ = false;
  bytes_ = {};
  image_ = {};
  scaled_ = {};
  decoding_ = false;
  scaling_ = false;
  ++decodeSerial_;
  ++scaleSerial_;
}

void SourcePicture::fitTo(QSize size) {
  if (size == fit_) return;
  fit_ = size;
  scale();
}

// The serial goes up even when there is nothing to scale, so a copy for an earlier size cannot
// arrive after the size became empty. scaled_ is left alone, which gives the panel something to
// draw meanwhile.
void SourcePicture::scale() {
  const quint64 serial = ++scaleSerial_;
  scaling_ = !image_.isNull() && !fit_.isEmpty();
  if (!scaling_) return;
  util::runOffThread(
      this,
      [image = image_, size = fit_] {
        // The worker handles a QImage; the QPixmap is made in the callback because pixmaps belong
        // to the UI thread.
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      },
      [this, serial](const QImage &copy) {
        if (serial != scaleSerial_) return;
        scaling_ = false;
        scaled_ = QPixmap::fromImage(copy);
        emit scaledChanged();
      });
}

SourcePanel::SourcePanel(std::function<void()> onAttach, QWidget *parent)
    : QWidget(parent), onAttach_(std::move(onAttach)) {
  picture_ = new SourcePicture(this);
  connect(picture_, &SourcePicture::decoded, this, [this] {
    showState();
    update();
    emit decoded();
  });
  connect(picture_, &SourcePicture::scaledChanged, this, [this] {
    showState();
    update();
  });
  attach_ = new QPushButton(this);
  attach_->setObjectName(QStringLiteral("attachSource"));
  connect(attach_, &QPushButton::clicked, this, [this] {
    if (onAttach_) onAttach_();
  });
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("sourceCaption"));
  spinner_ = new widgets::Spinner(this, 20, 2, AppTheme::groupBorder());
  spinner_->setObjectName(QStringLiteral("sourceSpinner"));
  retranslate();
  setImage(std::nullopt);
}

void SourcePanel::retranslate() {
  const AppLocalizations *texts = AppLocalizations::of(this);
  if (texts == nullptr) return;
  attachText_ = texts->editableGridAttachSource();
  attach_->setText(attachText_);
  attach_->setIcon(widgets::appIcon(widgets::AppIcon::photo,
                                    AppTheme::theme().palette.color(QPalette::ButtonText), 18));
  attach_->setIconSize(QSize(18, 18));
  caption_->setText(texts->editableGridSourceImage());
  caption_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                              .arg(AppTheme::quietText().name(QColor::HexArgb)));
}

// Compares the buffer's address and size, not its content, which is cheap on every call. Equal
// bytes in another buffer pass this test, but SourcePicture::setBytes compares the content and
// keeps its image.
void SourcePanel::setImage(std::optional<QByteArray> bytes) {
  const bool same =
      bytes.has_value() == bytes_.has_value() &&
      (!bytes || (bytes->constData() == bytes_->constData() && bytes->size() == bytes_->size()));
  // The first call must go through even with no bytes, since the constructor relies on it to set
  // up visibility and layout.
  if (same && initialised_) return;
  initialised_ = true;
  bytes_ = std::move(bytes);
  if (bytes_)
    picture_->setBytes(*bytes_);
  else
    picture_->clear();
  showState();
  // Lays the children out again without a change of size; the handler never reads its event, so
  // null will do.
  resizeEvent(nullptr);
  update();
}

void SourcePanel::showState() {
  const bool shown = showsPicture();
  const bool pending = decoding();
  // Refused bytes leave neither a picture nor a decode, so the button comes back.
  attach_->setVisible(!shown && !pending);
  caption_->setVisible(shown || pending);
  // Until the first copy is drawn.
  spinner_->setVisible(pending || (picture_->scaling() && picture_->scaled().isNull()));
  setCursor(shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// With a caption 14 high in a panel of 200 by 150, top is 26 and the frame is 184 by 116 at (8,
// 26).
QRect SourcePanel::pictureFrame() const {
  const int top = 8 + caption_->sizeHint().height() + 4;
  return QRect(8, top, width() - 16, height() - top - 8);
}

void fitButtonText(QPushButton *button, const QString &text, int width) {
  button->setText(text);
  if (button->sizeHint().width() <= width) return;
  qsizetype best = -1;
  const qsizetype middle = text.size() / 2;
  // "Attach source image" has 19 characters and middle 9; its spaces at 6 and 13 lie 3 and 4 away,
  // so it breaks after "Attach". A tie keeps the earlier space, and text without a space stays on
  // one line.
  for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1)) {
    if (best < 0 || std::abs(at - middle) < std::abs(best - middle)) best = at;
  }
  if (best < 0) return;
  QString broken = text;
  broken[best] = u'\n';
  button->setText(broken);
}

void SourcePanel::resizeEvent(QResizeEvent *) {
  // Comes before the size hint is read, because a line break changes it.
  fitButtonText(attach_, attachText_, width() - 16);
  const QSize hint = attach_->sizeHint();
  attach_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                       hint.height());
  caption_->setGeometry(8, 8, width() - 16, caption_->sizeHint().height());
  const QRect frame = pictureFrame();
  const QSize spin = spinner_->sizeHint();
  spinner_->setGeometry(QRect(frame.center() - QPoint(spin.width() / 2, spin.height() / 2), spin));
  // Leaves a pixel on each side and must match the room in paintEvent, so that a finished copy is
  // drawn at its own size without smoothing.
  picture_->fitTo(frame.size() - QSize(2, 2));
}

void SourcePanel::paintEvent(QPaintEvent *) {
  const QImage &image = picture_->image();
  const QPixmap &pixmap = picture_->scaled();
  if (image.isNull() || pixmap.isNull()) return;
  const QRect frame = pictureFrame();
  const QSize room = frame.size() - QSize(2, 2);
  if (room.isEmpty()) return;
  // The copy for an older size stretches until the one for this size is made.
  const QSize fitted = image.size().scaled(room, Qt::KeepAspectRatio);
  // A 400 by 300 image in a room of 182 by 114 fits as 152 by 114, and in a frame of 184 by 116 at
  // (8, 26) it is centred at (24, 27).
  const QRect target(frame.x() + (frame.width() - fitted.width()) / 2,
                     frame.y() + (frame.height() - fitted.height()) / 2, fitted.width(),
                     fitted.height());
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, pixmap.size() != fitted);
  painter.drawPixmap(target, pixmap);
  painter.setPen(QPen(withOpacity(AppTheme::gridLine(), 0.5), 1));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the outline is
  // pulled in to lie on the picture's edge.
  painter.drawRect(target.adjusted(0, 0, -1, -1));
}

void SourcePanel::mouseReleaseEvent(QMouseEvent *event) {
  if (showsPicture() && event->button() == Qt::LeftButton && pictureFrame().contains(event->pos()))
    openViewer();
}

void SourcePanel::openViewer() {
  widgets::PageStack *stack = widgets::PageStack::of(this);
  const AppLocalizations *texts = AppLocalizations::of(this);
  if (stack == nullptr || texts == nullptr || !showsPicture()) return;
  // The page gets the full decoded image, not the panel's scaled copy, so zooming in shows its
  // detail.
  stack->push(new SourceImagePage(picture_->image(), texts->editableGridSourceImage()),
              QStringLiteral("sourceImage"));
}

SourceImagePage::SourceImagePage(const QImage &image, const QString &title, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("sourceImagePage"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *bar = new widgets::AppBar(this);
  bar->setTitle(title);
  bar->setStyleSheet(
      QStringLiteral("widgets--AppBar { background: black; border: none; }"
                     " QLabel, QToolButton { color: white; }"));
  column->addWidget(bar);
  auto *scene = new QGraphicsScene(this);
  scene->addPixmap(QPixmap::fromImage(image))->setTransformationMode(Qt::SmoothTransformation);
  view_ = new ZoomView(scene, this);
  view_->setObjectName(QStringLiteral("sourceImageView"));
  view_->setBackgroundBrush(Qt::black);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  view_->setAlignment(Qt::AlignCenter);
  column->addWidget(view_, 1);
}

void ZoomView::wheelEvent(QWheelEvent *event) {
  // One wheel notch of 120 gives a factor of about 1.2. The limit applies to the resulting zoom:
  // from 38 a notch up would reach 45.5, so it stops at 40 and the view scales by only 1.05.
  const qreal factor = std::pow(1.0015, event->angleDelta().y());
  const qreal next = std::clamp(zoom() * factor, 0.05, 40.0);
  scale(next / zoom(), next / zoom());
  // From here on a resize keeps the player's zoom instead of fitting the picture again.
  fitted_ = false;
  event->accept();
}

bool ZoomView::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::NativeGesture) {
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture reports a change relative to the current zoom, so 0.1 enlarges by a tenth.
      const qreal factor = 1 + gesture->value();
      scale(factor, factor);
      fitted_ = false;
      return true;
    }
  }
  return QGraphicsView::viewportEvent(event);
}

void ZoomView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  if (fitted_ && scene() != nullptr) fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

}  // namespace detail

}  // namespace screens
