/*
 * Draws a small picture of a parsed puzzle and shows it in a widget of fixed size. The painter
 * works from back to front: page, group fills, diagonal shade, thin lines, group borders, then
 * digits and marks, so each layer lies over the earlier ones. The widget holds one painter value,
 * and replacing it requests a repaint if it differs. The lists are shared by pointer, so new
 * contents must arrive as new objects to be noticed.
 */
#include "widgets/board/clue_preview.h"

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <span>

#include "import/importer.h"
#include "theme/app_theme.h"

namespace widgets {

namespace detail {

namespace {

// Centres the text horizontally by its advance and vertically by its inked height. The y passed to
// drawText is the baseline: ink from -20 to 0 has its centre at -10, so the baseline goes 10 below
// the box's centre.
void drawCentred(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                 QColor color) {
  painter.setFont(font);
  painter.setPen(color);
  const QFontMetricsF metrics(font);
  const QRectF bounds = metrics.tightBoundingRect(text);
  const double x = box.center().x() - metrics.horizontalAdvance(text) / 2;
  const double y = box.center().y() - bounds.center().y();
  painter.drawText(QPointF(x, y), text);
}

}  // namespace

void CluePreviewPainter::paint(QPainter &painter, QSizeF size) const {
  // The cell side comes from the width alone, so the picture fits only a square size.
  const double a = size.width() / 9;
  // The scheme's cells, lines and digits, as on the board.
  using theme::AppTheme;
  painter.fillRect(QRectF(QPointF(0, 0), size), AppTheme::bg());
  // Without both lists there is just the page colour; the code below dereferences both.
  if (!clues || !groupMap) return;
  const import::Cells &groups = *groupMap;
  const std::vector<int> colors = import::colorMapFromGroupMap(std::span<const int32_t>(groups));
  const std::array<QColor, 4> fills = AppTheme::groupColors();
  auto cellRect = [a](int row, int col) { return QRectF(col * a, row * a, a, a); };
  for (int i = 0; i < 81; ++i) {
    const int group = groups[static_cast<size_t>(i)];
    // A group outside the map takes colour 0, and a larger colour wraps round the four fills: 5
    // gives 1.
    const int color = group >= 0 && group < static_cast<int>(colors.size())
                          ? colors[static_cast<size_t>(group)] % 4
                          : 0;
    painter.fillRect(cellRect(i / 9, i % 9), fills[static_cast<size_t>(color)]);
  }
  if (isX) {
    QColor shade = AppTheme::keypadBg();
    shade.setAlphaF(0.4f);
    // The centre cell lies on both diagonals and is shaded twice, so it ends up covered by 1 - 0.6
    // * 0.6 = 0.64.
    for (int i = 0; i < 9; ++i) {
      painter.fillRect(cellRect(i, i), shade);
      painter.fillRect(cellRect(i, 8 - i), shade);
    }
  }
  painter.setPen(QPen(AppTheme::cellLine(), 0.5));
  for (int i = 0; i <= 9; ++i) {
    painter.drawLine(QPointF(i * a, 0), QPointF(i * a, size.height()));
    painter.drawLine(QPointF(0, i * a), QPointF(size.width(), i * a));
  }
  const QPen border(AppTheme::cellBorder(), 1.8);
  painter.setPen(border);
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      // Comparing with the right and lower neighbours tests each inner edge once. The col < 8 and
      // row < 8 tests stop a lookup from running into the next row or past the last cell.
      const int g = groups[static_cast<size_t>(row * 9 + col)];
      if (col < 8 && groups[static_cast<size_t>(row * 9 + col + 1)] != g)
        painter.drawLine(QPointF((col + 1) * a, row * a), QPointF((col + 1) * a, (row + 1) * a));
      if (row < 8 && groups[static_cast<size_t>((row + 1) * 9 + col)] != g)
        painter.drawLine(QPointF(col * a, (row + 1) * a), QPointF((col + 1) * a, (row + 1) * a));
    }
  }
  painter.setBrush(Qt::NoBrush);
  // Inset by half the 1.8 pen, so the whole stroke stays on the canvas.
  painter.drawRect(QRectF(0.9, 0.9, size.width() - 1.8, size.height() - 1.8));

  QFont clueFont;
  // A 140-pixel view has cells of 15.6, giving 9 here and 4 for the marks; the lower bound of 1
  // keeps the pixel size valid.
  clueFont.setPixelSize(std::max(1, static_cast<int>(0.62 * a)));
  clueFont.setWeight(QFont::Bold);
  QFont progressFont = clueFont;
  progressFont.setWeight(QFont::Normal);
  progressFont.setItalic(true);
  QFont markFont;
  markFont.setPixelSize(std::max(1, static_cast<int>(0.9 * a / 3)));
  for (int i = 0; i < 81; ++i) {
    const QRectF box = cellRect(i / 9, i % 9);
    const int clue = (*clues)[static_cast<size_t>(i)];
    // A clue hides any progress stored for its cell, and below, a digit hides the marks.
    if (clue > 0) {
      drawCentred(painter, box, QString::number(clue), clueFont, AppTheme::clueText());
      continue;
    }
    if (!progress) continue;
    const size_t cell = static_cast<size_t>(i);
    if (progress->digits[cell] > 0) {
      drawCentred(painter, box, QString::number(progress->digits[cell]), progressFont,
                  AppTheme::userText());
    } else if (progress->showMarks[cell]) {
      const double sub = a / 3;
      for (int d = 1; d <= 9; ++d) {
        // Bit d stands for digit d: 0x48 shows 3 and 6, both in the right column, in the first and
        // second rows.
        if (!(progress->marks[cell] & (1 << d))) continue;
        const QRectF subBox(box.x() + ((d - 1) % 3) * sub, box.y() + ((d - 1) / 3) * sub, sub, sub);
        drawCentred(painter, subBox, QString::number(d), markFont, AppTheme::pencilText());
      }
    }
  }
}

bool CluePreviewPainter::shouldRepaint(const CluePreviewPainter &old) const {
  // Pointers are compared, not contents: an equal copy repaints, while a list changed in place
  // goes unseen.
  return clues != old.clues || groupMap != old.groupMap || progress != old.progress ||
         isX != old.isX;
}

}  // namespace detail

CluePreview::CluePreview(QWidget *parent) : QWidget(parent) {
  setFixedSize(140, 140);
  // A palette change leaves the painter's fields equal, so it needs its own repaint. Passing this
  // as context ends the connection with the widget.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { update(); });
}

void CluePreview::setPainter(detail::CluePreviewPainter painter) {
  // Compared before the move, while painter_ still holds the old value.
  const bool repaint = painter.shouldRepaint(painter_);
  painter_ = std::move(painter);
  if (repaint) update();
}

void CluePreview::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter_.paint(painter, QSizeF(size()));
}

}  // namespace widgets
