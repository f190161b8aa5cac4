/*
 * Draws a cell's contents in one of two ways: a single large digit scaled to the cell, or nine
 * small tiles of candidates. Both painters read the cell data they refer to and draw over whatever
 * background is already there. The large face takes its fonts and digit boxes from one shared
 * table measured at first use, so a resize changes just the painter's scale. The small face
 * derives its font from the cell width on each call.
 */
#include "widgets/board/cell_faces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>

#include "theme/app_theme.h"
#include "widgets/board/cell_geometry.h"

namespace widgets::detail {

namespace {

// Digit d is bit 1 << d, so the mask keeps bits 1 to 9; a stray bit outside them cannot suppress
// the checkerboard.
constexpr int kCandidateMask = 0x3FE;

// Fonts and their measures are built once; paints only pick them.
struct DigitFonts {
  QFont clue;
  QFont user;
  // Layout box of each digit at the base size, for clue and player fonts.
  std::array<QSizeF, 10> clueBox;
  std::array<QSizeF, 10> userBox;

  DigitFonts() {
    clue.setPixelSize(28);
    clue.setWeight(QFont::Bold);
    user.setPixelSize(28);
    user.setWeight(QFont::Normal);
    user.setItalic(true);
    const QFontMetricsF clueMetrics(clue), userMetrics(user);
    // Entry 0 stays an invalid size; paint rejects digits outside 1..9 before it indexes the
    // boxes.
    for (int d = 1; d <= 9; ++d) {
      const QString text = QString::number(d);
      clueBox[d] = {clueMetrics.horizontalAdvance(text), clueMetrics.height()};
      userBox[d] = {userMetrics.horizontalAdvance(text), userMetrics.height()};
    }
  }
};

const DigitFonts &digitFonts() {
  // Built on the first call, not at program start, because fonts need the application object to
  // exist.
  static const DigitFonts fonts;
  return fonts;
}

}  // namespace

void LargeDigitContent::paint(QPainter &p, const QRectF &cell) const {
  const bool given = data.given != 0;
  const int digit = given ? data.solution : data.userDigit;
  if (digit < 1 || digit > 9) return;
  const DigitFonts &fonts = digitFonts();
  const QSizeF box = given ? fonts.clueBox[digit] : fonts.userBox[digit];
  if (box.width() <= 0 || box.height() <= 0) return;
  QColor color = theme::AppTheme::userText();
  if (given)
    color = theme::AppTheme::clueText();
  else if (showErrors && data.userDigit != data.solution)
    color = theme::AppTheme::errorText();
  // The tighter limit wins: a 90 x 90 cell and a 16 x 32 box give min(58.5 / 16, 76.5 / 32) =
  // 2.39, so here the height decides.
  const double scale =
      std::min(0.65 * cell.width() / box.width(), 0.85 * cell.height() / box.height());
  p.save();
  // With the origin at the cell's centre, the scaling grows the digit about that point.
  p.translate(cell.center());
  p.scale(scale, scale);
  p.setFont(given ? fonts.clue : fonts.user);
  p.setPen(color);
  const QRectF text(-box.width() / 2, -box.height() / 2, box.width(), box.height());
  p.drawText(text, Qt::AlignCenter, QString::number(digit));
  p.restore();
}

void SmallDigitsContent::paint(QPainter &p, const QRectF &cell) const {
  const int mask = data.candidates & kCandidateMask;
  if (mask == 0) {
    const QColor light = theme::AppTheme::checkerLight(), dark = theme::AppTheme::checkerDark();
    for (int d = 1; d <= 9; ++d) {
      const int k = d - 1;
      // Tiles whose row and column sum is even are light, which are those of the odd digits.
      p.fillRect(candidateTile(cell, d), (k / 3 + k % 3) % 2 == 0 ? light : dark);
    }
    return;
  }
  QFont font;
  // A 50-pixel cell gives 15; the lower bound keeps the size valid in tiny cells.
  font.setPixelSize(std::clamp(static_cast<int>((cell.width() - 5) / 3), 6, 40));
  font.setWeight(QFont::Normal);
  p.setFont(font);
  p.setPen(theme::AppTheme::pencilText());
  for (int d = 1; d <= 9; ++d) {
    if (mask & (1 << d)) p.drawText(candidateTile(cell, d), Qt::AlignCenter, QString::number(d));
  }
}

}  // namespace widgets::detail
