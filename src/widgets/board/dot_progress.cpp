/*
 * Shows how full the board is as 81 dots, in a row or in a square. Each widget keeps two counts
 * and requests a repaint when they change. Painting works out the dot centres and radius from the
 * current size, then hands each index to a shared routine that tells givens, filled and empty dots
 * apart by comparing the index with the counts. Colours are looked up while painting, so a palette
 * change needs nothing more than a repaint.
 */
#include "widgets/board/dot_progress.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

#include "theme/app_theme.h"
#include "widgets/board/cell_flags.h"

namespace widgets {

namespace {

constexpr int kDots = 81;

// An empty dot: its fill, ringed so that it shows on the page.
void drawDot(QPainter &p, int i, int clues, int filled, const QPointF &centre, double r) {
  const QColor fill = dotColor(i, clues, filled);
  if (i < clues + filled) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, r, r);
    return;
  }
  // Too small for a ring: the whole dot in the ring's colour, on whole pixels, which a
  // softened edge would fade.
  if (r < 3) {
    // The save and restore confine the switched-off antialiasing to this dot; those drawn after it
    // keep theirs.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(emptyDotRing());
    p.drawEllipse(centre, r, r);
    p.restore();
    return;
  }
  // The pen straddles the outline, so the ellipse shrinks by half the ring to keep its outer edge
  // at r: r = 6 gives a ring of 1.5 and a radius of 5.25.
  const double ring = std::clamp(r / 3, 1.0, 1.5);
  p.setPen(QPen(emptyDotRing(), ring));
  p.setBrush(fill);
  p.drawEllipse(centre, r - ring / 2, r - ring / 2);
}
constexpr double kGroupGap = 3;

void connectToScheme(QWidget *view) {
  QObject::connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, view,
                   [view] { view->update(); });
}

}  // namespace

QColor dotColor(int i, int clues, int filled) {
  // With 30 clues and 12 filled, dots 0..29 are givens, 30..41 filled and 42..80 empty.
  if (i < clues) return theme::AppTheme::groupBorder();
  if (i < clues + filled) {
    // Givens count too, and the filled dots share one colour: 30 + 12 gives 42 / 81 = 0.52 of the
    // way to bright. The clamp holds if the counts exceed 81.
    const double fraction = std::clamp(static_cast<double>(clues + filled) / kDots, 0.0, 1.0);
    return mixColors(theme::AppTheme::progressDim(), theme::AppTheme::progressBright(), fraction);
  }
  return theme::AppTheme::progressEmpty();
}

QColor emptyDotRing() {
  const QColor surfaces[] = {theme::AppTheme::bg(), theme::AppTheme::keypadBg()};
  // A ring a pixel or two wide is drawn softened: its tone goes past 3:1 so that it keeps
  // 3:1 where it shows.
  return theme::toneReaching(theme::AppTheme::progressEmpty(), surfaces, 4.5);
}

QPointF dotRowCentre(int i, const QSizeF &size) {
  // The width left after the 8 gaps is split into 81 steps. At 270 wide a step is 3.04, so dot 9,
  // the first after a gap, sits at 1.52 + 27.33 + 3 = 31.85.
  const double p = (size.width() - 8 * kGroupGap) / kDots;
  return {p / 2 + i * p + (i / 9) * kGroupGap, size.height() / 2};
}

// At 270 wide this is about 1.15, so empty dots in the row are then drawn without a ring.
double dotRowRadius(const QSizeF &size) { return 0.38 * (size.width() - 8 * kGroupGap) / kDots; }

DotProgress::DotProgress(QWidget *parent) : QWidget(parent) { connectToScheme(this); }

void DotProgress::setCounts(int clues, int filled) {
  if (clues == clues_ && filled == filled_) return;
  clues_ = clues;
  filled_ = filled;
  update();
}

void DotProgress::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QSizeF canvas(size());
  const double r = dotRowRadius(canvas);
  // At a width of 24 or less the gaps use up the row and nothing is drawn.
  if (r <= 0) return;
  for (int i = 0; i < kDots; ++i) drawDot(p, i, clues_, filled_, dotRowCentre(i, canvas), r);
}

DotProgressGrid::DotProgressGrid(QWidget *parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connectToScheme(this);
}

void DotProgressGrid::setCounts(int clues, int filled) {
  if (clues == clues_ && filled == filled_) return;
  clues_ = clues;
  filled_ = filled;
  update();
}

void DotProgressGrid::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // A square centred in the place given.
  const double side = std::min(width(), height());
  // The spare length is halved on each side: 200 x 180 gives the origin (10, 0), cells of 20 and a
  // radius of 7.
  const QPointF origin((width() - side) / 2, (height() - side) / 2);
  const double c = side / 9;
  const double r = 0.35 * c;
  for (int i = 0; i < kDots; ++i)
    drawDot(p, i, clues_, filled_, origin + QPointF((i % 9 + 0.5) * c, (i / 9 + 0.5) * c), r);
}

}  // namespace widgets
