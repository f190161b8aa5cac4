/*
 * Draws random sudoku pages with QPainter and turns them into photos whose digits, regions and
 * corners are known. Both render functions choose the regions, place the grids, let printPage draw
 * them, and then carry the corners from page to photo. renderSyntheticGrid leaves the camera to
 * photographPage, while renderGridAtEdge builds its own view, to control the distance to the
 * photo's edge, and takes over just photoFinish. One generator runs through the steps, so the
 * order of draws decides which picture a seed gives.
 */
#include "synthetic_grid.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include <QFont>
#include <QPainter>
#include <opencv2/imgproc.hpp>

#include "grid_distortion.h"

namespace {

double uniform(std::mt19937 &rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

int pick(std::mt19937 &rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool chance(std::mt19937 &rng, double p) { return uniform(rng, 0, 1) < p; }

// Counts the label's cells, then spreads from the first of them through shared sides and compares
// the two counts. The label must occur at least once, since the search starts from one of its
// cells.
bool connected(const std::array<int, 81> &regions, int label) {
  int start = -1, size = 0;
  for (int c = 0; c < 81; ++c) {
    if (regions[c] == label) {
      ++size;
      if (start < 0) start = c;
    }
  }
  std::array<bool, 81> seen{};
  std::vector<int> stack{start};
  seen[start] = true;
  int reached = 0;
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    ++reached;
    const int r = c / 9, k = c % 9;
    // Neighbours off the grid become -1. The column tests keep cell 8 from taking cell 9, the
    // start of the next row, as its right neighbour.
    for (const int n :
         {r > 0 ? c - 9 : -1, r < 8 ? c + 9 : -1, k > 0 ? c - 1 : -1, k < 8 ? c + 1 : -1}) {
      if (n >= 0 && !seen[n] && regions[n] == label) {
        // Marked when pushed, not when popped, so a cell with two neighbours in the region is
        // stacked and counted once.
        seen[n] = true;
        stack.push_back(n);
      }
    }
  }
  return reached == size;
}

struct Ink {
  QColor digits, lines, pencil;
};

void drawText(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
              const QColor &color) {
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, text);
}

// Random words around the grid, as on a newspaper page.
void drawSurroundings(QPainter &p, std::mt19937 &rng, const QRectF &grid, const QSize &page,
                      const QString &family) {
  QFont font(family);
  font.setPixelSize(std::max(8, static_cast<int>(grid.width() / pick(rng, 20, 40))));
  p.setFont(font);
  p.setPen(QColor(30, 30, 30));
  const int lines = pick(rng, 0, 14);
  for (int i = 0; i < lines; ++i) {
    QString text;
    for (int k = pick(rng, 5, 40); k > 0; --k)
      text += chance(rng, 0.15) ? QChar(' ') : QChar('a' + pick(rng, 0, 25));
    const QPointF at(uniform(rng, 0, page.width()), uniform(rng, 0, page.height()));
    // Only the start of the text is tested, so it may still run into the grid's place. drawGrid
    // paints over that, which is why the words must be drawn first.
    if (grid.adjusted(-20, -20, 20, 20).contains(at)) continue;
    p.drawText(at, text);
  }
}

// One printed grid in `grid`, its digits drawn at random into `digits`; the inks are drawn at
// random too unless an earlier grid on the page chose them.
void drawGrid(QPainter &p, std::mt19937 &rng, const QStringList &fonts, const QString &family,
              std::optional<Ink> &colors, const QColor &paperColor, int paperTone,
              const QRectF &grid, const std::array<int, 81> &regions, const SyntheticStyle &style,
              std::array<int, 81> &digits, double maxClear = 1e9) {
  const double cell = grid.width() / 9;
  // Printed grids keep a little white around them, less than the gap to a grid beside.
  const double clear = std::min(maxClear, cell * uniform(rng, 0.3, 0.6));
  // Erases words that ran in here. A second grid is drawn after the first, so its white must end
  // before the first one's border: in renderSyntheticGrid the gap is at least 0.8 cell, and a grid
  // 1.15 times as large has at most 0.6 * 1.15 = 0.69 cell of white.
  p.fillRect(grid.adjusted(-clear, -clear, clear, clear), paperColor);
  if (!colors) {
    const int ink = pick(rng, 0, 70);
    colors = Ink{QColor(ink, ink, ink), QColor(ink, ink, ink + pick(rng, 0, 30)),
                 QColor(pick(rng, 60, 150), pick(rng, 60, 150), pick(rng, 60, 170))};
  }
  auto cellBox = [&](int c) {
    return QRectF(grid.left() + (c % 9) * cell, grid.top() + (c / 9) * cell, cell, cell);
  };

  const bool shade = style.x && chance(rng, 0.5);
  if (shade) {
    const int tone = paperTone - pick(rng, 35, 80);
    for (int i = 0; i < 9; ++i) {
      // Steps of 10 from cell 0 reach cell 80, and steps of 8 from cell 8 reach cell 72; both pass
      // through the centre, cell 40.
      p.fillRect(cellBox(i * 10), QColor(tone, tone, tone));
      p.fillRect(cellBox(i * 8 + 8), QColor(tone, tone, tone));
    }
  } else if (style.x) {
    QPen pen(colors->lines, cell * uniform(rng, 0.02, 0.06));
    if (chance(rng, 0.3)) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(grid.topLeft(), grid.bottomRight());
    p.drawLine(grid.topRight(), grid.bottomLeft());
  }

  const double thin = std::max(1.0, cell * uniform(rng, 0.015, 0.04));
  const double thick = thin * uniform(rng, 2.5, 4.5);
  auto line = [&](QPointF a, QPointF b, double width) {
    p.setPen(QPen(colors->lines, width, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(a, b);
  };
  // An inner edge is drawn once, by the cell to its left or above it, and thick where the region
  // changes, so the same loop serves square boxes and irregular regions. The outer border comes
  // from drawRect below.
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) {
      const QRectF box = cellBox(r * 9 + c);
      if (c < 8)
        line(box.topRight(), box.bottomRight(),
             regions[r * 9 + c] == regions[r * 9 + c + 1] ? thin : thick);
      if (r < 8)
        line(box.bottomLeft(), box.bottomRight(),
             regions[r * 9 + c] == regions[r * 9 + c + 9] ? thin : thick);
    }
  }
  p.setPen(QPen(colors->lines, thick, Qt::SolidLine, Qt::SquareCap));
  p.setBrush(Qt::NoBrush);
  p.drawRect(grid);

  QFont digitFont(family);
  digitFont.setPixelSize(static_cast<int>(cell * uniform(rng, 0.45, 0.88)));
  digitFont.setWeight(chance(rng, 0.5) ? QFont::Bold
                                       : (chance(rng, 0.5) ? QFont::Normal : QFont::DemiBold));
  // The clue cells are the front of a shuffled order, so they are distinct. Their digits are drawn
  // independently, so the grid need not obey the puzzle's rules. digits must come in as zeros,
  // because the cells without a clue are not written.
  const int clues = pick(rng, 17, 36);
  std::vector<int> order(81);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  for (int i = 0; i < clues; ++i) digits[order[i]] = pick(rng, 1, 9);
  for (int c = 0; c < 81; ++c) {
    const QRectF box = cellBox(c);
    if (digits[c] != 0) {
      const QPointF jitter(uniform(rng, -0.05, 0.05) * cell, uniform(rng, -0.05, 0.05) * cell);
      drawText(p, box.translated(jitter), QString::number(digits[c]), digitFont, colors->digits);
    } else if (style.pencilMarks && chance(rng, 0.2)) {
      // Small marks in the corners of the cell's three-by-three layout.
      QFont small(fonts.isEmpty() ? QString()
                                  : fonts[pick(rng, 0, static_cast<int>(fonts.size()) - 1)]);
      small.setPixelSize(std::max(6, static_cast<int>(cell * uniform(rng, 0.16, 0.27))));
      // Slot and digit are drawn independently, so two marks can overlap and a digit can stand in
      // any slot. The cell still counts as empty in digits.
      for (int k = pick(rng, 1, 4); k > 0; --k) {
        const int slot = pick(rng, 0, 8);
        const QRectF sub(box.left() + (slot % 3) * cell / 3, box.top() + (slot / 3) * cell / 3,
                         cell / 3, cell / 3);
        drawText(p, sub, QString::number(pick(rng, 1, 9)), small, colors->pencil);
      }
    }
  }
}

// A page of paper in a random tone, and the type family its print is set in.
struct Sheet {
  QImage image;
  int paperTone;
  QString family;
};

Sheet blankSheet(std::mt19937 &rng, const QStringList &fonts, const QSize &page) {
  Sheet sheet{QImage(page, QImage::Format_RGB888), pick(rng, 200, 255), QString()};
  const int tone = sheet.paperTone;
  sheet.image.fill(QColor(tone, tone - pick(rng, 0, 12), tone - pick(rng, 0, 25)));
  // Without fonts the family stays empty, and Qt chooses a font.
  if (!fonts.isEmpty()) sheet.family = fonts[pick(rng, 0, static_cast<int>(fonts.size()) - 1)];
  return sheet;
}

// Clockwise from the top left, the order in which photographPage reads its corners.
grivelle::ocr::Quad cornersOf(const QRectF &box) {
  return {cv::Point2f(box.left(), box.top()), cv::Point2f(box.right(), box.top()),
          cv::Point2f(box.right(), box.bottom()), cv::Point2f(box.left(), box.bottom())};
}

// A page printed with the grid meant, drawn into `out`, and a plain square grid of other digits
// at `other` when there is one, on a fresh sheet with words around; the white kept around each
// grid is at most `maxClear`. In BGR, as the camera takes it.
cv::Mat printPage(std::mt19937 &rng, const QStringList &fonts, const SyntheticStyle &style,
                  const QSize &page, const QRectF &grid, const std::optional<QRectF> &other,
                  SyntheticGrid &out, double maxClear = 1e9) {
  Sheet sheet = blankSheet(rng, fonts, page);
  QPainter p(&sheet.image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  drawSurroundings(p, rng, grid, page, sheet.family);
  const QColor paper = sheet.image.pixelColor(0, 0);
  std::optional<Ink> colors;
  drawGrid(p, rng, fonts, sheet.family, colors, paper, sheet.paperTone, grid, out.regions, style,
           out.digits, maxClear);
  if (other) {
    SyntheticStyle plain = style;
    // The grid beside shares sheet, type family and inks but has plain boxes and no diagonals;
    // pencil marks stay as the style asks.
    plain.irregular = plain.x = false;
    out.otherDigits.emplace();
    drawGrid(p, rng, fonts, sheet.family, colors, paper, sheet.paperTone, *other, boxRegions(),
             plain, *out.otherDigits, maxClear);
  }
  p.end();
  // RGB888 rows are padded to four bytes: 641 pixels take 1923 bytes and are stored as 1924, hence
  // the explicit step. cvtColor writes into memory of its own, so the result outlives the sheet.
  const cv::Mat rgb(sheet.image.height(), sheet.image.width(), CV_8UC3, sheet.image.bits(),
                    static_cast<std::size_t>(sheet.image.bytesPerLine()));
  cv::Mat bgr;
  cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

QImage rgbaImage(const cv::Mat &bgr) {
  cv::Mat rgba;
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  // This QImage only borrows the pixels of the local rgba, so a deep copy must be returned.
  return QImage(rgba.data, rgba.cols, rgba.rows, static_cast<qsizetype>(rgba.step),
                QImage::Format_RGBA8888)
      .copy();
}

}  // namespace

std::array<int, 81> boxRegions() {
  std::array<int, 81> regions{};
  // Cell 40 gives (40 / 27) * 3 + 4 / 3 = 3 + 1 = 4, the middle box.
  for (int c = 0; c < 81; ++c) regions[c] = (c / 27) * 3 + (c % 9) / 3;
  return regions;
}

// Starts from the square boxes and trades cells between touching regions, so each accepted state
// has nine connected regions of nine cells. It stops at 120 trades or after 20000 tries, and so
// ends even when many trades are refused.
std::array<int, 81> randomRegions(std::mt19937 &rng) {
  std::array<int, 81> regions = boxRegions();
  for (int accepted = 0, tries = 0; accepted < 120 && tries < 20000; ++tries) {
    const int a = pick(rng, 0, 80);
    const int dirs[4] = {-9, 9, -1, 1};
    const int d = dirs[pick(rng, 0, 3)];
    const int b = a + d;
    if (b < 0 || b > 80 || ((d == 1 || d == -1) && b / 9 != a / 9)) continue;
    if (regions[a] == regions[b]) continue;
    // Trade a for a cell of b's region next to a's region, keeping both sizes.
    const int ra = regions[a], rb = regions[b];
    std::vector<int> offers;
    for (int c = 0; c < 81; ++c) {
      // b is not offered, as it is the cell through which a touches the region it joins.
      if (regions[c] != rb || c == b) continue;
      const int r = c / 9, k = c % 9;
      if ((r > 0 && regions[c - 9] == ra) || (r < 8 && regions[c + 9] == ra) ||
          (k > 0 && regions[c - 1] == ra) || (k < 8 && regions[c + 1] == ra)) {
        offers.push_back(c);
      }
    }
    if (offers.empty()) continue;
    const int give = offers[pick(rng, 0, static_cast<int>(offers.size()) - 1)];
    auto trial = regions;
    trial[a] = rb;
    trial[give] = ra;
    // Only these two regions changed, so the others need no new check. The cell given may have
    // touched its new region through a alone; such a trade fails here.
    if (connected(trial, ra) && connected(trial, rb)) {
      regions = trial;
      ++accepted;
    }
  }
  // Number the regions in order of their first cell.
  std::array<int, 9> relabel;
  relabel.fill(-1);
  int next = 0;
  // A layout that begins 3, 3, 0 becomes 0, 0, 1, so equal layouts carry equal labels.
  for (int &r : regions) {
    if (relabel[r] < 0) relabel[r] = next++;
    r = relabel[r];
  }
  return regions;
}

SyntheticGrid renderSyntheticGrid(std::mt19937 &rng, const QStringList &fonts,
                                  const SyntheticStyle &style) {
  SyntheticGrid out;
  out.isX = style.x;
  out.regions = style.irregular ? randomRegions(rng) : boxRegions();

  const double cell = uniform(rng, 40, 80);
  const double side = 9 * cell;
  QSize page;
  QRectF grid, other;
  if (style.secondGrid) {
    // The grid meant stands about in the middle, one of about its size beside it.
    const double otherSide = side * uniform(rng, 0.85, 1.15), gap = cell * uniform(rng, 0.8, 3.0);
    const double margin = side * uniform(rng, 0.05, 0.3);
    // Room for the second grid is kept on both sides, so its side can be drawn later while the
    // grid meant stays near the middle. Side 540, an equal grid beside, gap 60 and margin 54 give
    // 540 + 2 * 654 = 1848 pixels.
    page = QSize(static_cast<int>(side + 2 * (gap + otherSide + margin)),
                 static_cast<int>(side * uniform(rng, 1.15, 1.5)));
    const double left = (page.width() - side) / 2 + uniform(rng, -0.1, 0.1) * side;
    grid = QRectF(left, uniform(rng, 0.05, 0.95) * (page.height() - side), side, side);
    const double otherTop =
        std::clamp(grid.top() + uniform(rng, -0.1, 0.1) * side, 0.0, page.height() - otherSide);
    other = chance(rng, 0.5) ? QRectF(grid.left() - gap - otherSide, otherTop, otherSide, otherSide)
                             : QRectF(grid.right() + gap, otherTop, otherSide, otherSide);
  } else {
    page = QSize(static_cast<int>(side * uniform(rng, 1.15, 1.8)),
                 static_cast<int>(side * uniform(rng, 1.15, 1.8)));
    grid = QRectF(uniform(rng, 0.05, 0.95) * (page.width() - side),
                  uniform(rng, 0.05, 0.95) * (page.height() - side), side, side);
  }
  const cv::Mat bgr =
      printPage(rng, fonts, style, page, grid,
                style.secondGrid ? std::optional<QRectF>(other) : std::nullopt, out);
  out.corners = cornersOf(grid);
  // Without a second grid these are four points at zero, and photographPage is not given them.
  out.otherCorners = cornersOf(other);
  const cv::Mat photo = photographPage(bgr, out.corners, rng, style.distortion,
                                       style.secondGrid ? &out.otherCorners : nullptr);
  cv::Mat framed = photo;
  if (style.secondGrid && style.secondGridCut) {
    // The photo ends somewhere across the grid beside, clear of the one meant.
    float lo = out.otherCorners[0].x, hi = lo, meantLo = out.corners[0].x, meantHi = meantLo;
    for (int i = 0; i < 4; ++i) {
      lo = std::min(lo, out.otherCorners[i].x);
      hi = std::max(hi, out.otherCorners[i].x);
      meantLo = std::min(meantLo, out.corners[i].x);
      meantHi = std::max(meantHi, out.corners[i].x);
    }
    const double margin = 0.03 * (meantHi - meantLo);
    const double across = uniform(rng, 0.2, 0.8);
    if (lo + hi > meantLo + meantHi) {
      // With the grid meant from 100 to 400, the other from 430 to 730 and across 0.5, the photo
      // ends at max(580, 409) = 580. The second term keeps 3% of the meant grid's width clear when
      // the two stand close.
      const double cut = std::max(lo + across * (hi - lo), meantHi + margin);
      framed = photo(cv::Rect(0, 0, std::min(static_cast<int>(cut), photo.cols), photo.rows));
    } else {
      const double cut = std::min(hi - across * (hi - lo), meantLo - margin);
      const int left = std::max(0, static_cast<int>(cut));
      framed = photo(cv::Rect(left, 0, photo.cols - left, photo.rows));
      // Cutting on the left moves the origin, so both grids' corners shift with it, and those of
      // the cut grid can turn negative. A cut on the right changes no coordinates.
      for (auto *quad : {&out.corners, &out.otherCorners}) {
        for (auto &corner : *quad) corner.x -= static_cast<float>(left);
      }
    }
  }
  out.photo = rgbaImage(framed);
  return out;
}

// Works backwards from the photo: both grids are placed in photo pixels, drawn on a finer page,
// and the page is then viewed so that this layout returns with a slight tilt. A second grid is
// drawn whatever style.secondGrid says.
SyntheticGrid renderGridAtEdge(std::mt19937 &rng, const QStringList &fonts,
                               const SyntheticStyle &style, PhotoEdge edge) {
  constexpr int kWidth = 640, kHeight = 480;
  constexpr double kPageScale = 2.0;   // page pixels per photo pixel
  constexpr double kPageMargin = 0.15; // page beyond the photo's frame, share of its size
  SyntheticGrid out;
  out.isX = style.x;
  out.regions = style.irregular ? randomRegions(rng) : boxRegions();
  // Sides numbered as PhotoEdge: 0 top, 1 right, 2 bottom, 3 left. The grid beside stands to the
  // right, below or to the left, never on the edge the grid meant stands against.
  const int against = static_cast<int>(edge);
  std::vector<int> sides;
  for (const int s : {1, 2, 3}) {
    if (s != against) sides.push_back(s);
  }
  const int beside = sides[static_cast<std::size_t>(pick(rng, 0, static_cast<int>(sides.size()) - 1))];
  const bool horizontal = beside == 1 || beside == 3;
  const double along = horizontal ? kWidth : kHeight, across = horizontal ? kHeight : kWidth;
  const double away = uniform(rng, 0, 20), gapShare = uniform(rng, 0.02, 0.06),
               cutShare = uniform(rng, 0.2, 0.8), ratio = uniform(rng, 0.9, 1.1);
  // Sides two apart face each other: left is 3, and (3 + 2) % 4 = 1 is right.
  const bool opposite = (against + 2) % 4 == beside;
  // The grid, the gap and the shown part of the other must fill the photo's length, together with
  // away when the edge lies on the grids' line. Against the left with the other on the right, away
  // 10, gapShare 0.04, cutShare 0.5 and ratio 1 give 630 / 1.54 = 409.
  double side = (along - (opposite ? away : 0.0)) / (1 + gapShare + cutShare * ratio);
  if (!opposite) side *= uniform(rng, 0.8, 1.0);
  // Room across for the grid at its distance from the edge and a slight turn.
  side = std::min(side, 0.94 * (across - (opposite ? 0.0 : away)));
  const double gap = gapShare * side, otherSide = ratio * side, shown = cutShare * otherSide;
  // Along the two grids' line: the grid beside runs off the photo at its far end.
  const bool besideFar = beside == 1 || beside == 2;
  // In the same example 640 - 205 - 16 - 409 = 10, the distance wanted from the left edge.
  const double start = besideFar ? along - shown - gap - side : shown + gap;
  double crossStart;
  if (opposite) {
    crossStart = uniform(rng, 4, across - side - 4);
  } else {
    const bool nearEnd = against == 0 || against == 3;
    crossStart = nearEnd ? away : across - away - side;
  }
  const double otherStart = besideFar ? start + side + gap : start - gap - otherSide;
  const double otherCross = crossStart + uniform(rng, -0.1, 0.1) * side;
  auto placed = [&](double a, double c, double length) {
    return horizontal ? QRectF(a, c, length, length) : QRectF(c, a, length, length);
  };
  const QRectF gridInPhoto = placed(start, crossStart, side),
               otherInPhoto = placed(otherStart, otherCross, otherSide);

  // The page, drawn finer than the photo and reaching beyond its frame.
  const double marginX = kPageMargin * kWidth, marginY = kPageMargin * kHeight;
  // Photo x = 0 lands at (0 + 96) * 2 = 192 on a page 1664 pixels wide.
  auto onPage = [&](const QRectF &r) {
    return QRectF((r.left() + marginX) * kPageScale, (r.top() + marginY) * kPageScale,
                  r.width() * kPageScale, r.height() * kPageScale);
  };
  const QRectF grid = onPage(gridInPhoto), other = onPage(otherInPhoto);
  const QSize page(static_cast<int>((kWidth + 2 * marginX) * kPageScale),
                   static_cast<int>((kHeight + 2 * marginY) * kPageScale));
  // The white around each grid ends at 40% of the gap, so that of the second does not reach the
  // first.
  cv::Mat bgr = printPage(rng, fonts, style, page, grid, other, out, 0.4 * gap * kPageScale);

  // The camera: the frame's corners moved a little and turned slightly, the whole tilted view
  // then shifted so the grid meant keeps its distance from the edge and stays whole.
  auto pointsOf = [](const QRectF &box) {
    const grivelle::ocr::Quad quad = cornersOf(box);
    return std::vector<cv::Point2f>(quad.begin(), quad.end());
  };
  const float w = kWidth, h = kHeight;
  const cv::Point2f frame[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const cv::Point2f centre(w / 2, h / 2);
  // Undoes onPage: 192 / 2 - 96 = 0. Later matrices are multiplied on the left, so this scaling
  // applies first, then the tilt, then the shift.
  const cv::Mat fromPage =
      (cv::Mat_<double>(3, 3) << 1 / kPageScale, 0, -marginX, 0, 1 / kPageScale, -marginY, 0, 0, 1);
  cv::Mat toPhoto = fromPage;
  std::vector<cv::Point2f> meant;
  // The last pass has amount 0 and so no tilt; should even that be refused, toPhoto keeps the
  // plain page scaling.
  for (int attempt = 0; attempt <= 20; ++attempt) {
    cv::Point2f moved[4];
    const double amount = attempt < 20 ? style.distortion : 0.0;
    const double turn = uniform(rng, -1.5, 1.5) * amount * CV_PI / 180.0;
    for (int i = 0; i < 4; ++i) {
      const cv::Point2f q =
          frame[i] - centre + cv::Point2f(static_cast<float>(uniform(rng, -0.01, 0.01) * amount * w),
                                          static_cast<float>(uniform(rng, -0.01, 0.01) * amount * h));
      moved[i] = cv::Point2f(static_cast<float>(q.x * std::cos(turn) - q.y * std::sin(turn)),
                             static_cast<float>(q.x * std::sin(turn) + q.y * std::cos(turn))) +
                 centre;
    }
    const cv::Mat tilt = cv::getPerspectiveTransform(frame, moved);
    const cv::Mat view = tilt * fromPage;
    cv::perspectiveTransform(pointsOf(grid), meant, view);
    float left = meant[0].x, right = left, top = meant[0].y, bottom = top;
    for (const cv::Point2f &q : meant) {
      left = std::min(left, q.x);
      right = std::max(right, q.x);
      top = std::min(top, q.y);
      bottom = std::max(bottom, q.y);
    }
    const float d = static_cast<float>(away);
    float dx = 0, dy = 0;
    // These four tests pull a grid that sticks out back inside the frame. The axis of the chosen
    // edge is then overwritten to put the outermost corner exactly at its distance: against the
    // left, d = 10 and left = 7.5 give dx = 2.5.
    if (left + dx < 1) dx = 1 - left;
    if (right + dx > w - 2) dx = w - 2 - right;
    if (top + dy < 1) dy = 1 - top;
    if (bottom + dy > h - 2) dy = h - 2 - bottom;
    if (against == 0) dy = d - top;
    if (against == 1) dx = w - 1 - d - right;
    if (against == 2) dy = h - 1 - d - bottom;
    if (against == 3) dx = d - left;
    // A tilt that leaves the grid sticking out even after the shift is dropped, and another one is
    // drawn.
    if (left + dx < 0 || right + dx > w - 1 || top + dy < 0 || bottom + dy > h - 1) continue;
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, dx, 0, 1, dy, 0, 0, 1);
    toPhoto = shift * view;
    break;
  }
  // The page is about to be halved, so it is blurred first to keep thin lines from breaking up in
  // the sampling.
  cv::GaussianBlur(bgr, bgr, cv::Size(), 0.45 * kPageScale);
  cv::Mat photo;
  cv::warpPerspective(bgr, photo, toPhoto, cv::Size(kWidth, kHeight), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
  std::vector<cv::Point2f> mapped;
  cv::perspectiveTransform(pointsOf(grid), mapped, toPhoto);
  std::copy(mapped.begin(), mapped.end(), out.corners.begin());
  // The grid beside runs off the photo, so some of these corners lie outside its frame.
  cv::perspectiveTransform(pointsOf(other), mapped, toPhoto);
  std::copy(mapped.begin(), mapped.end(), out.otherCorners.begin());
  // photoFinish moves no pixels, so the corners just mapped still hold.
  out.photo = rgbaImage(photoFinish(photo, rng, style.distortion));
  return out;
}
