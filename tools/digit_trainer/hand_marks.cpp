/*
 * Draws font digits as pen or pencil ink into the empty cells of rectified 9 by 9 grids, then
 * turns the inked cells into training samples labelled handwriting. A grid comes either from a
 * photo or from a synthetic render. drawHandMarks chooses the face, the inks and what goes into
 * each cell, and drawDigit blends one glyph into the pixels. The random generator is reseeded for
 * each photo or render before any drawing, so the marks don't depend on which thread takes which
 * item. The fold of a grid also decides which group of faces may write on it.
 */
#include "hand_marks.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include "grid_rectifier.h"
#include "item_seed.h"
#include "ocr_image.h"
#include "real_cells.h"
#include "synthetic_grid.h"
#include "work_queue.h"

namespace ocr = grivelle::ocr;

namespace {

double uniform(std::mt19937 &rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

bool chance(std::mt19937 &rng, double p) { return uniform(rng, 0.0, 1.0) < p; }

// Both ends are included: pick(rng, 1, 9) can return 9.
int pick(std::mt19937 &rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Gray level of the ink, how much of it the paper's grain leaves out, and the width of pen the
// glyph's outline is gone over with (thicker strokes), in pixels of the rectified grid.
struct Ink {
  double level = 0, grain = 0, stroke = 0;
};

// Pencil comes out lighter and grainier than pen. The braces are evaluated left to right, so the
// three numbers are always drawn in the same order.
Ink inkOf(bool pencil, std::mt19937 &rng) {
  if (pencil) return {uniform(rng, 80, 165), uniform(rng, 0.1, 0.5), uniform(rng, 0.0, 0.9)};
  // Blue-black or black pen, as a gray photo sees it.
  return {uniform(rng, 15, 85), uniform(rng, 0.0, 0.12), uniform(rng, 0.0, 1.5)};
}

// Lines and a little of the paper beside them stay clear.
constexpr double kInset = 3.0;

// One digit in `font` drawn into `cell` of the grid, its ink box `height` pixels tall around
// `centre` (grid pixels), turned, slanted and widened, moved back inside the cell's lines (and
// shrunk to fit) where it would cross them.
void drawDigit(cv::Mat &grid, const cv::Rect &cell, const QRawFont &font, int digit, QPointF centre,
               double height, const Ink &ink, std::mt19937 &rng) {
  const auto glyphs = font.glyphIndexesForString(QString::number(digit));
  if (glyphs.isEmpty()) return;
  const QPainterPath glyph = font.pathForGlyph(glyphs[0]);
  const QRectF box = glyph.boundingRect();
  // A glyph without an outline has no height to scale by, so the grid is left as it was.
  if (box.height() <= 0) return;
  const double turn = uniform(rng, -10, 10), slant = uniform(rng, -0.2, 0.15);
  const double scale = height / box.height(), widen = uniform(rng, 0.85, 1.2);
  // QTransform applies the last call first: the glyph is centred on the origin, then scaled,
  // slanted and turned. Centring has to act first so that the other steps work around the middle
  // of the digit.
  QTransform shape;
  shape.rotate(turn);
  shape.shear(slant, 0);
  shape.scale(scale * widen, scale);
  shape.translate(-box.center().x(), -box.center().y());
  QPainterPath path = shape.map(glyph);
  const QRectF inner =
      QRectF(cell.x, cell.y, cell.width, cell.height).adjusted(kInset, kInset, -kInset, -kInset);
  // Half the pen's width falls outside the outline, and one more pixel leaves room for the
  // antialiased edge.
  const double margin = ink.stroke / 2 + 1;
  QRectF drawn = path.boundingRect().adjusted(-margin, -margin, margin, margin);
  const double fit =
      std::min({1.0, inner.width() / drawn.width(), inner.height() / drawn.height()});
  if (fit < 1.0) {
    path = QTransform::fromScale(fit, fit).map(path);
    drawn = path.boundingRect().adjusted(-margin, -margin, margin, margin);
  }
  // Where its box centres at `centre`, moved inside the inner square.
  QPointF at = centre - drawn.center();
  at.rx() = std::clamp(at.x(), inner.left() - drawn.left(), inner.right() - drawn.right());
  at.ry() = std::clamp(at.y(), inner.top() - drawn.top(), inner.bottom() - drawn.bottom());

  // The digit is painted on a transparent image the size of the cell, so nothing can spill into a
  // neighbour. Just its alpha is used later, as ink coverage.
  QImage cover(cell.width, cell.height, QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at - QPointF(cell.x, cell.y));
    p.setBrush(Qt::black);
    if (ink.stroke > 0.2)
      p.setPen(QPen(Qt::black, ink.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
      p.setPen(Qt::NoPen);
    p.drawPath(path);
  }
  for (int y = 0; y < cell.height; ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
    auto *out = grid.ptr<unsigned char>(cell.y + y) + cell.x;
    for (int x = 0; x < cell.width; ++x) {
      const int alpha = qAlpha(line[x]);
      if (alpha == 0) continue;
      // Grain thins each pixel by its own random amount: with grain 0.5, a fully covered pixel
      // keeps between half and all of its ink.
      const double a = alpha / 255.0 * (1.0 - ink.grain * uniform(rng, 0.0, 1.0));
      const double g = out[x];
      // Ink only darkens, so printed lines that are darker than it stay as they are. Level 100
      // over paper at 200 with a at 0.5 gives 150.
      if (ink.level < g) out[x] = static_cast<unsigned char>(std::lround(g + a * (ink.level - g)));
    }
  }
}

}  // namespace

// Changes the grid in place and tells which cells were written on. Without faces, or with a grid
// of the wrong type or too small for the cell rectangles, it draws nothing.
std::array<HandMark, 81> drawHandMarks(cv::Mat &grid, const std::array<bool, 81> &empty,
                                       const std::vector<const HandFace *> &faces,
                                       std::mt19937 &rng) {
  std::array<HandMark, 81> drawn{};
  if (faces.empty() || grid.type() != CV_8UC1 || grid.cols < ocr::kGridSide ||
      grid.rows < ocr::kGridSide)
    return drawn;
  const HandFace &face = *faces[static_cast<std::size_t>(pick(rng, 0, int(faces.size()) - 1))];
  // The size of 64 pixels doesn't set how tall a digit gets, since drawDigit rescales by the
  // outline's own height.
  const QRawFont font(face.data, 64);
  const bool pencil = chance(rng, 0.5);
  const Ink pageInk = inkOf(pencil, rng);
  // These are one page's shares of its empty cells; together they stay below 0.85, so some cells
  // tend to remain blank.
  const double answers = uniform(rng, 0.15, 0.5), candidates = uniform(rng, 0.0, 0.35);
  const double side = ocr::kCellSide;
  for (int c = 0; c < 81; ++c) {
    if (!empty[c]) continue;
    // One number decides the cell. With answers at 0.3 and candidates at 0.2, 0.25 gives an
    // answer, 0.4 gives candidates and 0.6 leaves it blank.
    const double kind = uniform(rng, 0.0, 1.0);
    if (kind >= answers + candidates) continue;
    // About one marked cell in seven is written with the other tool, and all digits within a cell
    // share one ink.
    const Ink ink = chance(rng, 0.15) ? inkOf(!pencil, rng) : pageInk;
    const cv::Rect cell = ocr::cellRect(c / 9, c % 9);
    const QPointF middle(cell.x + side / 2, cell.y + side / 2);
    if (kind < answers) {
      const QPointF jitter(uniform(rng, -0.1, 0.1) * side, uniform(rng, -0.1, 0.1) * side);
      drawDigit(grid, cell, font, pick(rng, 1, 9), middle + jitter, side * uniform(rng, 0.42, 0.72),
                ink, rng);
    } else {
      // A few candidates, each mostly in its own place of the layout.
      std::array<int, 9> digits{1, 2, 3, 4, 5, 6, 7, 8, 9};
      // Taking the first few of a shuffled list keeps the candidates in a cell distinct.
      std::shuffle(digits.begin(), digits.end(), rng);
      const int count = pick(rng, 1, 5);
      const double height = side * uniform(rng, 0.17, 0.28);
      for (int k = 0; k < count; ++k) {
        // Digit 6 has slot 5, so column 2 and row 1 of the cell's 3 by 3 layout. A randomly picked
        // slot may already be taken, and then digits overlap.
        const int slot = chance(rng, 0.8) ? digits[k] - 1 : pick(rng, 0, 8);
        const QPointF at(cell.x + (slot % 3 + 0.5) * side / 3 + uniform(rng, -0.04, 0.04) * side,
                         cell.y + (slot / 3 + 0.5) * side / 3 + uniform(rng, -0.04, 0.04) * side);
        drawDigit(grid, cell, font, digits[k], at, height * uniform(rng, 0.9, 1.1), ink, rng);
      }
    }
    drawn[c] = kind < answers ? HandMark::answer : HandMark::candidates;
  }
  return drawn;
}

// The pointers lead into `faces`, which must outlive the result and not be resized meanwhile. A
// group without faces gives an empty list, and drawHandMarks then draws nothing.
std::vector<const HandFace *> handGroup(const std::vector<HandFace> &faces, int group) {
  std::vector<const HandFace *> out;
  for (const HandFace &f : faces) {
    if (f.group == group) out.push_back(&f);
  }
  return out;
}

namespace {

// The drawn cells' samples, labelled handwriting; the grid's other cells are left out.
std::vector<Sample> drawnSamples(const cv::Mat &grid, const std::array<HandMark, 81> &drawn,
                                 int rounds, std::mt19937 &rng) {
  constexpr int kLeftOut = -1;
  std::array<int, 81> labels{};
  // Answers and candidates get the same label.
  for (int c = 0; c < 81; ++c)
    labels[c] = drawn[c] != HandMark::none ? ocr::DigitNetworkShape::kHandwriting : kLeftOut;
  std::vector<Sample> out = realCellSamples(grid, labels, rounds, rng, ocr::Light::evened);
  std::erase_if(out, [](const Sample &s) { return s.label == kLeftOut; });
  return out;
}

}  // namespace

// Reseeds `rng` from the photo's name, so its state on entry doesn't matter; a caller can go on
// drawing from it afterwards. If rectifying fails, the fold is still set and the grid is empty.
DrawnGrid drawnPhoneGrid(const std::vector<PhonePhotoCase> &photos, std::size_t i,
                         const std::vector<HandFace> &faces, int folds, unsigned seed,
                         std::mt19937 &rng) {
  const PhonePhotoCase &photo = photos[i];
  DrawnGrid out;
  out.fold = puzzleFold(photos, photo, folds);
  rng.seed(itemSeed(seed, "hands", photo.name.toStdString()));
  out.grid = rectifiedFromCorners(photo);
  if (out.grid.empty()) return out;
  std::array<bool, 81> empty{};
  // A cell counts as empty only when both arrays hold 0 for it, so no digit is drawn over an
  // existing entry.
  for (int c = 0; c < 81; ++c) empty[c] = photo.givens[c] == 0 && photo.cells[c] == 0;
  out.marks = drawHandMarks(out.grid, empty, handGroup(faces, out.fold % kHandGroups), rng);
  return out;
}

// Results hold the photos first, then the renders, and a negative `renders` counts as none.
// `folds` must be above zero, as renders are dealt out by remainder.
std::vector<HandSamples> handSamples(const std::vector<PhonePhotoCase> &photos,
                                     const QStringList &fonts, int renders, int folds, int rounds,
                                     unsigned seed, int threads) {
  const std::vector<HandFace> faces = loadHandFaces();
  std::vector<HandSamples> out(photos.size() + static_cast<std::size_t>(std::max(0, renders)));
  // Each call writes just its own element of a vector sized beforehand and only reads the faces,
  // so no lock is needed.
  eachIndexOnThreads(out.size(), threads, [&](std::size_t i, int) {
    std::mt19937 rng;
    DrawnGrid drawn;
    if (i < photos.size()) {
      drawn = drawnPhoneGrid(photos, i, faces, folds, seed, rng);
    } else {
      // With 40 photos and 5 folds, index 47 is render 7 and goes to fold 2.
      const std::size_t g = i - photos.size();
      drawn.fold = static_cast<int>(g % static_cast<std::size_t>(folds));
      rng.seed(itemSeed(seed, "hand render", std::to_string(g)));
      SyntheticStyle style;
      style.pencilMarks = false;
      style.distortion = uniform(rng, 0.2, 1.0);
      const SyntheticGrid render = renderSyntheticGrid(rng, fonts, style);
      const cv::Mat gray = ocr::grayFromRgba(render.photo.constBits(), render.photo.width(),
                                             render.photo.height(), 4);
      drawn.grid = ocr::rectifyGrid(gray, render.corners, {}, ocr::Light::evened);
      std::array<bool, 81> empty{};
      for (int c = 0; c < 81; ++c) empty[c] = render.digits[c] == 0;
      if (!drawn.grid.empty())
        drawn.marks =
            drawHandMarks(drawn.grid, empty, handGroup(faces, drawn.fold % kHandGroups), rng);
    }
    out[i].fold = drawn.fold;
    // A grid that couldn't be rectified keeps its place and fold, with no samples.
    if (!drawn.grid.empty()) out[i].samples = drawnSamples(drawn.grid, drawn.marks, rounds, rng);
  });
  return out;
}

// With the same photos, folds and seed, these are the same inked grids that handSamples cuts its
// photo samples from.
std::vector<PrintGrid> drawnPrintGrids(const std::vector<PhonePhotoCase> &photos, int folds,
                                       unsigned seed, int threads) {
  const std::vector<HandFace> faces = loadHandFaces();
  std::vector<PrintGrid> out(photos.size());
  eachIndexOnThreads(photos.size(), threads, [&](std::size_t i, int) {
    std::mt19937 rng;
    out[i].grid = drawnPhoneGrid(photos, i, faces, folds, seed, rng).grid;
    // Filled in even when the grid is empty. Only givens count as printed; entries found just in
    // `cells` don't.
    for (int c = 0; c < 81; ++c) out[i].printed[c] = photos[i].givens[c] != 0;
  });
  return out;
}
