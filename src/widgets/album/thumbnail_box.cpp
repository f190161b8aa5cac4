/*
 * Shows a game's live picture in a box of fixed size, or paints a grid icon when there is no game.
 * setGame replaces the whole picture widget, and paintEvent draws only in the empty state. The
 * constructor fixes the size and adds the layout before it calls setGame, which relies on both.
 */
#include "widgets/album/thumbnail_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "widgets/album/live_thumbnail.h"
#include "widgets/shell/app_scope.h"

namespace widgets {

namespace {

constexpr qreal kRadius = 4;

}  // namespace

void paintGridIcon(QPainter &painter, const QRectF &box, const QColor &color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the box but stays at least 1.5: a width of 28 gives 2, a width of 14
  // gives 1.5.
  QPen pen(color, std::max<qreal>(1.5, box.width() / 14));
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const qreal inset = box.width() * 0.12;
  const QRectF r = box.adjusted(inset, inset, -inset, -inset);
  painter.drawRoundedRect(r, 2, 2);
  for (int i = 1; i < 3; ++i) {
    const qreal x = r.left() + r.width() * i / 3;
    const qreal y = r.top() + r.height() * i / 3;
    painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  painter.restore();
}

ThumbnailBox::ThumbnailBox(AppScope &scope, models::SavedGamePtr game, int side, int iconSide,
                           QWidget *parent)
    : QWidget(parent), scope_(scope), iconSide_(iconSide) {
  setFixedSize(side, side);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setGame(std::move(game));
}

void ThumbnailBox::setGame(models::SavedGamePtr game) {
  // An empty box does not return here, even for another null game; it just repaints.
  if (picture_ != nullptr && game == game_) return;
  game_ = std::move(game);
  if (picture_ != nullptr) {
    // deleteLater waits for the event loop, so the old picture is hidden now to leave the layout's
    // space to the new one.
    picture_->hide();
    picture_->deleteLater();
    picture_ = nullptr;
  }
  if (game_) {
    picture_ = new LiveThumbnail(scope_.session(), scope_.engine(), scope_.thumbnails(), game_,
                                 this);
    layout()->addWidget(picture_);
    picture_->show();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), kRadius, kRadius);
    setMask(QRegion(clip.toFillPolygon().toPolygon()));
  } else {
    // The placeholder paints its own rounded corners and needs no mask.
    clearMask();
  }
  update();
}

void ThumbnailBox::paintEvent(QPaintEvent *) {
  if (game_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::AppTheme::keypadBg());
  painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
  const QRectF icon((width() - iconSide_) / 2.0, (height() - iconSide_) / 2.0, iconSide_,
                    iconSide_);
  paintGridIcon(painter, icon, theme::AppTheme::quietIcon());
}

}  // namespace widgets
