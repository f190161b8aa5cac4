#include "widgets/board/cell_widget.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "theme/app_theme.h"
#include "widgets/board/cell_faces.h"

namespace widgets {

namespace {

// The standard ease-in-out: a cubic Bezier through (0.42, 0) and (0.58, 1).
const QEasingCurve &easeInOut() {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
  }();
  return curve;
}

// The face turned by angle a about the vertical line through centre, seen in perspective.
QTransform turnAbout(QPointF centre, double a) {
  const QTransform turn(std::cos(a), 0, -0.003 * std::sin(a), 0, 1, 0, 0, 0, 1);
  return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
         QTransform::fromTranslate(centre.x(), centre.y());
}

QTransform mirrorAbout(QPointF centre) {
  return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(-1, 1) *
         QTransform::fromTranslate(centre.x(), centre.y());
}

}  // namespace

CellWidget::CellWidget(int index, util::Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), index_(index), scheduler_(scheduler) {}

CellWidget::~CellWidget() { flip_.cancel(); }

void CellWidget::setView(const CellView &view, bool animate) {
  if (view == view_) return;
  const bool candidates = view.data && view.data->smallMode;
  if (candidates != showsCandidates_) {
    flipFromCandidates_ = showsCandidates_;
    flip_.cancel();
    flipValue_ = 0;
    if (animate && view_.data && view.data && flipDuration_.count() > 0) startFlip();
    showsCandidates_ = candidates;
  }
  view_ = view;
  update();
}

void CellWidget::setActions(Action onTap, Action onSelectedTap) {
  onTap_ = std::move(onTap);
  onSelectedTap_ = std::move(onSelectedTap);
}

void CellWidget::startFlip() {
  // Reads the duration on every frame: a new duration applies to a running flip too.
  flip_ = scheduler_.onFrame(
      [this](std::chrono::milliseconds since) {
        const auto duration = flipDuration_.count();
        flipValue_ =
            duration <= 0 ? 1.0 : std::min(1.0, static_cast<double>(since.count()) / duration);
        if (flipValue_ >= 1) flip_.cancel();
        update();
      },
      this);
}

void CellWidget::paintFace(QPainter &p, const QRectF &rect, bool candidates) const {
  p.fillRect(rect, view_.background);
  if (candidates)
    detail::SmallDigitsContent{*view_.data}.paint(p, rect);
  else
    detail::LargeDigitContent{*view_.data, view_.showErrors}.paint(p, rect);
}

void CellWidget::paintCell(QPainter &p, const QRectF &rect) const {
  if (!view_.data) return;
  // At rest the face lies flat: before any flip and once a flip has turned it all the way.
  const bool atRest = !flip_.isActive() && (flipValue_ == 0 || flipValue_ >= 1);
  if (atRest) {
    paintFace(p, rect, showsCandidates_);
    return;
  }
  const double a = easeInOut().valueForProgress(flipValue_) * std::numbers::pi;
  const bool secondHalf = a > std::numbers::pi / 2;
  p.fillRect(rect, theme::AppTheme::groupBorder());
  p.save();
  QTransform face = turnAbout(rect.center(), a);
  if (secondHalf) face = mirrorAbout(rect.center()) * face;
  p.setWorldTransform(face * p.worldTransform());
  p.setRenderHint(QPainter::Antialiasing);
  paintFace(p, rect, secondHalf ? showsCandidates_ : flipFromCandidates_);
  p.restore();
}

void CellWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintCell(p, QRectF(rect()));
}

void CellWidget::mousePressEvent(QMouseEvent *event) {
  pressed_ = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
  event->accept();
}

void CellWidget::mouseReleaseEvent(QMouseEvent *event) {
  const bool tap = pressed_ && rect().contains(event->position().toPoint()) &&
                   (event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
  pressed_ = false;
  event->accept();
  if (!tap) return;
  // Both buttons act alike: the selected cell switches its display, any other is
  // selected. The actions are copied first, since running one rebuilds the board.
  if (onSelectedTap_) {
    const Action action = onSelectedTap_;
    action();
  } else if (onTap_) {
    const Action action = onTap_;
    action();
  }
}

}  // namespace widgets
