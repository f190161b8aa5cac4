/*
 * Paints the lines between the cells of a nine by nine board and the bands of its two diagonals.
 * The grid painter caches in two stages, first which neighbours share a group, then the line
 * pieces for a frame, so a repaint with nothing changed only fills lines. The diagonal painter
 * keeps nothing between calls.
 */
#include "widgets/board/board_painters.h"

#include <QPen>

#include <cmath>

#include "puzzle/binding/puzzle_ffi.h"
#include "theme/app_theme.h"
#include "widgets/board/cell_geometry.h"
#include "widgets/common/pixel_lines.h"

namespace widgets::detail {

void GridLinesPainter::readEdges(const std::shared_ptr<const puzzle::PuzzleFFI> &instance) {
  // A freed instance whose address a new one took is told apart by the weak pointer.
  const bool same =
      haveEdges_ && instance.get() == instanceAddress_ && (instance ? !instance_.expired() : true);
  if (same) return;
  haveEdges_ = true;
  // New edges make the laid out lines stale even when the frame is the same.
  haveLines_ = false;
  instance_ = instance;
  instanceAddress_ = instance.get();
  for (int r = 0; r < 9; ++r) {
    // Eight edges per row; a null instance gives false throughout, so every inner line is thick.
    for (int c = 0; c < 8; ++c)
      sameRight_[static_cast<size_t>(r * 8 + c)] = instance && instance->sameGroupRight(r * 9 + c);
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 9; ++c)
      sameBelow_[static_cast<size_t>(r * 9 + c)] = instance && instance->sameGroupBelow(r * 9 + c);
  }
}

void GridLinesPainter::layOut(const QRectF &cellsFrame) {
  if (haveLines_ && cellsFrame == frame_) return;
  haveLines_ = true;
  frame_ = cellsFrame;
  thin_.clear();
  thick_.clear();
  const double w = cellsFrame.width() / 9, h = cellsFrame.height() / 9;
  const double x0 = cellsFrame.left(), y0 = cellsFrame.top();
  for (int i = 1; i <= 8; ++i) {
    for (int j = 0; j < 9; ++j) {
      // With i = 3 and j = 2 this is the edge between cells 20 and 21, stored at 2 * 8 + 2 = 18.
      const QLineF line(x0 + i * w, y0 + j * h, x0 + i * w, y0 + (j + 1) * h);
      (sameRight_[static_cast<size_t>(j * 8 + i - 1)] ? thin_ : thick_).append(line);
    }
  }
  for (int i = 1; i <= 8; ++i) {
    for (int j = 0; j < 9; ++j) {
      const QLineF line(x0 + j * w, y0 + i * h, x0 + (j + 1) * w, y0 + i * h);
      (sameBelow_[static_cast<size_t>((i - 1) * 9 + j)] ? thin_ : thick_).append(line);
    }
  }
}

void GridLinesPainter::paint(QPainter &p, const QRectF &cellsFrame,
                             const std::shared_ptr<const puzzle::PuzzleFFI> &instance,
                             bool underHint) {
  readEdges(instance);
  layOut(cellsFrame);
  fillPixelLines(p, thin_, 0.5, theme::AppTheme::cellLine(underHint));
  // Filled last, so group borders lie over the thin lines where they meet.
  fillPixelLines(p, thick_, 1.5, theme::AppTheme::cellBorder(underHint));
}

void XDiagonalPainter::paint(QPainter &p, const QRectF &cellsFrame) {
  const double c = cellsFrame.width() / 9;
  QPen band(theme::AppTheme::goldGlow(), std::sqrt(2.0) * c / 4);
  band.setCapStyle(Qt::FlatCap);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(band);
  for (int i = 0; i < 9; ++i) {
    const QRectF down = cellRect(cellsFrame, i * 9 + i);
    // Each clip replaces the last and cuts the band's ends off at the cell. At i = 4 both
    // diagonals fall on cell 40, which gets two strokes.
    p.setClipRect(down);
    p.drawLine(down.topLeft(), down.bottomRight());
    const QRectF up = cellRect(cellsFrame, i * 9 + 8 - i);
    p.setClipRect(up);
    p.drawLine(up.topRight(), up.bottomLeft());
  }
  p.restore();
}

}  // namespace widgets::detail
