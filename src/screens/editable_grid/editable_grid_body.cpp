/*
 * Draws the hand-entry grid and turns pointer events into cell numbers for the callbacks. Cells
 * are numbered 0 to 80 row by row, and drawing and hit testing both start from gridRect, so a
 * press lands on the cell that is seen there. The owner passes a whole EditPainter value, and
 * setPainter skips the repaint when nothing in it differs. A left press reports a tap and may
 * become a drag, a right press starts a sweep, and both end in endGestures.
 */
#include "screens/editable_grid/editable_grid_body.h"

#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

#include <algorithm>
#include <cmath>

#include "theme/app_theme.h"
#include "widgets/common/pixel_lines.h"

namespace screens {

namespace detail {

namespace {

constexpr qreal kPadding = 12;

using theme::withOpacity;

// The cells' ink in the scheme; a square map's cells take its plain cell colour.
struct Ink {
  QColor clue;
  QColor thin;
  QColor thick;
};

// Read anew on each paint, so a change of scheme shows at the next repaint.
Ink schemeInk() {
  return {theme::AppTheme::clueText(), theme::AppTheme::cellLine(), theme::AppTheme::cellBorder()};
}

}  // namespace

void EditPainter::paint(QPainter &painter, qreal side) const {
  const qreal s = side / 9;
  const bool square = !colors.has_value();
  const Ink ink = schemeInk();
  const auto palette = theme::AppTheme::groupColors();
  const int n = static_cast<int>(palette.size());
  // The integer division and remainder come before the multiplication. With s at 40, cell 41 is
  // column 5, row 4, and starts at (200, 160).
  auto cellRect = [&](int cell) { return QRectF(cell % 9 * s, cell / 9 * s, s, s); };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int cell = 0; cell < 81; ++cell) {
    const QRectF rect = cellRect(cell);
    const int g = groupMap[cell];
    QColor fill = theme::AppTheme::unassignedCell();
    // Testing square first keeps the empty colors from being dereferenced. The double remainder
    // brings a negative colour index into range: -1 with ten colours becomes 9. A group outside 0
    // to 8 keeps the unassigned colour.
    if (!square && g >= 0 && g < 9) fill = palette[(((*colors)[g] % n) + n) % n];
    painter.fillRect(rect, fill);
    // The tints are translucent and laid over each other, so a cell can be selected, swept and
    // highlighted at once.
    if (cell == selected) painter.fillRect(rect, withOpacity(theme::AppTheme::userText(), 0.22));
    if (std::find(swept.begin(), swept.end(), cell) != swept.end())
      painter.fillRect(rect, withOpacity(theme::AppTheme::errorText(), 0.2));
    if (!square && highlightRegion >= 0 && g == highlightRegion)
      painter.fillRect(rect, withOpacity(theme::AppTheme::userText(), 0.16));
  }

  if (showDiagonals) {
    QPen pen(theme::AppTheme::goldGlow(), s * std::sqrt(2.0) / 4);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (int k = 0; k < 9; ++k) {
      const QRectF down = cellRect(k * 9 + k);
      // Clipping to the cell keeps the wide band from spilling over its corners into the
      // neighbours.
      painter.setClipRect(down);
      painter.drawLine(down.topLeft(), down.bottomRight());
      const QRectF up = cellRect(k * 9 + 8 - k);
      painter.setClipRect(up);
      painter.drawLine(up.topRight(), up.bottomLeft());
    }
    // Without this, the lines and digits below would be drawn only inside the last diagonal cell.
    painter.setClipping(false);
  }

  // Lines on whole pixels, so that they show their colour between any two cells.
  QVector<QLineF> thin;
  QVector<QLineF> thick;
  for (int k = 0; k <= 9; ++k) {
    QVector<QLineF> &lines = square && k % 3 == 0 ? thick : thin;
    lines.append(QLineF(k * s, 0, k * s, side));
    lines.append(QLineF(0, k * s, side, k * s));
  }
  if (!square) {
    for (int cell = 0; cell < 81; ++cell) {
      const int r = cell / 9;
      const int c = cell % 9;
      // Comparing only with the right and lower neighbours visits each shared edge once; the
      // limits on c and r keep the index inside the map.
      if (c < 8 && groupMap[cell] != groupMap[cell + 1])
        thick.append(QLineF((c + 1) * s, r * s, (c + 1) * s, (r + 1) * s));
      if (r < 8 && groupMap[cell] != groupMap[cell + 9])
        thick.append(QLineF(c * s, (r + 1) * s, (c + 1) * s, (r + 1) * s));
    }
    // The outer frame has no neighbour to compare with, so it is added separately.
    for (const qreal at : {0.0, side}) {
      thick.append(QLineF(at, 0, at, side));
      thick.append(QLineF(0, at, side, at));
    }
  }
  widgets::fillPixelLines(painter, thin, 0.5, ink.thin);
  // Drawn after the thin lines, so that the thick ones cover them where both run along the same
  // edge.
  widgets::fillPixelLines(painter, thick, 2, ink.thick);

  QFont font = painter.font();
  // A font's pixel size must be above zero, which a tiny grid would otherwise break. With s at 40
  // the size is 24.
  font.setPixelSize(std::max(1, static_cast<int>(0.6 * s)));
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(ink.clue);
  for (int cell = 0; cell < 81; ++cell) {
    if (clues[cell] == 0) continue;
    painter.drawText(cellRect(cell), Qt::AlignCenter, QString::number(clues[cell]));
  }
  painter.restore();
}

PointerKind pointerKindOf(const QPointingDevice *device) {
  if (device == nullptr) return PointerKind::mouse;
  switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen: return PointerKind::touch;
    case QInputDevice::DeviceType::TouchPad: return PointerKind::touchpad;
    default: return PointerKind::mouse;
  }
}

GridBody::GridBody(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          qOverload<>(&QWidget::update));
}

void GridBody::setPainter(EditPainter painter) {
  if (painter == painter_) return;
  painter_ = std::move(painter);
  update();
}

// A widget of 400 by 300 gives a side of 300 - 24 = 276, placed at (62, 12).
QRectF GridBody::gridRect() const {
  const qreal side = std::max<qreal>(0, std::min(width(), height()) - 2 * kPadding);
  return {(width() - side) / 2, (height() - side) / 2, side, side};
}

int GridBody::cellAt(QPointF position) const {
  const QRectF grid = gridRect();
  const qreal s = grid.width() / 9;
  // A widget too small for any grid reports cell 0 instead of dividing by zero.
  if (s <= 0) return 0;
  const QPointF local = position - grid.topLeft();
  auto clampIndex = [](qreal value) {
    // The right edge itself gives index 9, which is clamped to 8; a position left of the grid
    // gives 0.
    return std::clamp(static_cast<int>(std::trunc(value)), 0, 8);
  };
  return clampIndex(local.y() / s) * 9 + clampIndex(local.x() / s);
}

QPoint GridBody::cellCentre(int cell) const {
  const QRectF grid = gridRect();
  const qreal s = grid.width() / 9;
  return (grid.topLeft() + QPointF((cell % 9 + 0.5) * s, (cell / 9 + 0.5) * s)).toPoint();
}

void GridBody::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRectF grid = gridRect();
  painter.translate(grid.topLeft());
  painter_.paint(painter, grid.width());
}

void GridBody::mousePressEvent(QMouseEvent *event) {
  const int cell = cellAt(event->position());
  if (event->button() == Qt::RightButton) {
    if (callbacks_.onSweepStart) callbacks_.onSweepStart(cell);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // The drag state is set before the callback runs, so a grab lost during the callback can still
  // end the drag.
  dragging_ = true;
  lastDragCell_ = cell;
  if (callbacks_.onTapCell)
    callbacks_.onTapCell(cell, pointerKindOf(event->pointingDevice()),
                         event->globalPosition().toPoint());
}

void GridBody::mouseMoveEvent(QMouseEvent *event) {
  const int cell = cellAt(event->position());
  if (event->buttons() & Qt::RightButton) {
    // Unlike the left drag below, this is called on every move, even within the same cell.
    if (callbacks_.onSweepExtend) callbacks_.onSweepExtend(cell);
  }
  // The pressed cell was already reported as a tap, so a pan is reported only on entering a
  // different cell.
  if (dragging_ && (event->buttons() & Qt::LeftButton) && cell != lastDragCell_) {
    lastDragCell_ = cell;
    if (callbacks_.paintCellPan) callbacks_.paintCellPan(cell);
  }
}

void GridBody::mouseReleaseEvent(QMouseEvent *event) {
  endGestures(event->globalPosition().toPoint());
}

bool GridBody::event(QEvent *event) {
  // A gesture cut off by a lost grab ends as a release would.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel)
    endGestures(QCursor::pos());
  return QWidget::event(event);
}

void GridBody::endGestures(QPoint globalPos) {
  if (dragging_) {
    dragging_ = false;
    lastDragCell_ = -1;
    if (callbacks_.paintPanEnd) callbacks_.paintPanEnd();
  }
  // Called at the end of a left drag too, and possibly twice when a release is followed by a lost
  // grab. The receiver must accept it with no sweep running; paintPanEnd is guarded by dragging_.
  if (callbacks_.onSweepEnd) callbacks_.onSweepEnd(globalPos);
}

}  // namespace detail

}  // namespace screens
