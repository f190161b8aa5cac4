/*
 * Turns painting calls into a list of records that a test can inspect instead of pixels. A
 * QPainter opened on the canvas is given the canvas's engine, which hears of state changes first
 * and of drawing calls after them. The engine keeps the transform, pen and brush from the former
 * and stamps them into the record it makes for each of the latter. Records pile up in drawing
 * order, across painters too, until the canvas is cleared. Pixmaps leave no record.
 */
#pragma once

#include <QColor>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <vector>

// A paint device that keeps every primitive drawn on it, in device coordinates, with the
// pen and brush it was drawn with.
namespace recording {

enum class Kind { fill, frame, curve, head, ring, line };

struct Primitive {
  Kind kind;
  std::vector<QPointF> points;  // curve: start, end, control; line: ends; head: corners
  QRectF bounds;                // fill, frame, ring: the shape's bounding rectangle
  QColor color;                 // the pen's for strokes, the brush's for fills
  double width = 0;             // pen width of strokes, 0 for fills
  Qt::PenCapStyle cap = Qt::SquareCap;
  int rects = 0;  // fill: number of rectangles in the path

  // Useful for fills, frames, rings and curves, whose bounds are set. Heads and lines leave bounds
  // empty, so for them this gives (0, 0).
  QPointF center() const { return bounds.center(); }
};

class RecordingEngine : public QPaintEngine {
 public:
  // Claiming every feature keeps QPainter from emulating what an engine lacks. It therefore hands
  // over untransformed shapes, and the drawing methods below must map them themselves.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  std::vector<Primitive> primitives;

  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // A change carries flags for the parts it touches, so the parts not flagged keep their earlier
  // values.
  void updateState(const QPaintEngineState &s) override {
    if (s.state() & DirtyTransform) transform_ = s.transform();
    if (s.state() & DirtyPen) pen_ = s.pen();
    if (s.state() & DirtyBrush) brush_ = s.brush();
  }
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

  void drawPath(const QPainterPath &path) override {
    const QPainterPath mapped = transform_.map(path);
    const bool curved = [&] {
      for (int i = 0; i < mapped.elementCount(); ++i) {
        if (mapped.elementAt(i).isCurveTo()) return true;
      }
      return false;
    }();
    // Only a brush without a pen counts as a fill. A path with both is recorded once, as a stroke
    // in the pen's colour.
    if (brush_.style() != Qt::NoBrush && pen_.style() == Qt::NoPen) {
      // Each rectangle added to a path opens with a move, so counting moves counts rectangles:
      // three addRect calls give 3.
      int moves = 0;
      for (int i = 0; i < mapped.elementCount(); ++i) moves += mapped.elementAt(i).isMoveTo();
      add({Kind::fill, {}, mapped.boundingRect(), brush_.color(), 0, Qt::SquareCap, moves});
    } else if (mapped.elementCount() == 4 && curved) {
      // One quadratic segment: move to the start and a cubic to the end.
      // The quadratic's control point, back from the cubic's first one.
      const QPointF start = mapped.elementAt(0), end = mapped.elementAt(3);
      // A quadratic raised to a cubic has its first control two thirds of the way from the start
      // to its own control. With start 0 and control 30 that is 20, and 1.5 * 20 gives 30 back.
      const QPointF control = start + 1.5 * (QPointF(mapped.elementAt(1)) - start);
      add(stroke(Kind::curve, {start, end, control}, mapped.boundingRect()));
    } else {
      add(stroke(Kind::frame, {}, mapped.boundingRect()));
    }
  }
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override {
    std::vector<QPointF> corners;
    for (int i = 0; i < count; ++i) corners.push_back(transform_.map(points[i]));
    add({Kind::head, corners, {}, brush_.color(), 0, Qt::SquareCap, 0});
  }
  void drawEllipse(const QRectF &rect) override {
    // Under a rotation this is the upright rectangle round the turned one, so it can be larger
    // than the ellipse.
    add(stroke(Kind::ring, {}, transform_.mapRect(rect)));
  }
  void drawLines(const QLineF *lines, int count) override {
    for (int i = 0; i < count; ++i) {
      add(stroke(Kind::line, {transform_.map(lines[i].p1()), transform_.map(lines[i].p2())}, {}));
    }
  }
  // Each rectangle becomes a record of its own: three in one call give three fills with rects 1,
  // while one path holding three gives a single fill with rects 3.
  void drawRects(const QRectF *rects, int count) override {
    for (int i = 0; i < count; ++i) {
      QPainterPath path;
      path.addRect(rects[i]);
      drawPath(path);
    }
  }

 private:
  Primitive stroke(Kind kind, std::vector<QPointF> points, QRectF bounds) const {
    // The width is the pen's own and is not scaled, unlike the points: a pen of 2 under a scale of
    // 3 is recorded as 2.
    return {kind, std::move(points), bounds, pen_.color(), pen_.widthF(), pen_.capStyle(), 0};
  }
  void add(Primitive p) { primitives.push_back(std::move(p)); }

  QTransform transform_;
  QPen pen_;
  QBrush brush_;
};

class RecordingCanvas : public QPaintDevice {
 public:
  RecordingCanvas(int width, int height) : width_(width), height_(height) {}
  ~RecordingCanvas() override = default;

  QPaintEngine *paintEngine() const override { return &engine_; }
  const std::vector<Primitive> &primitives() const { return engine_.primitives; }
  void clear() { engine_.primitives.clear(); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      // About a quarter of a millimetre per pixel at 96 dpi, in whole numbers: 800 pixels give
      // 200.
      case PdmWidthMM: return width_ / 4;
      case PdmHeightMM: return height_ / 4;
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled:
        // This metric is fixed point, so the bare scale factor means a ratio of 1, in step with
        // the case above.
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  int width_, height_;
  // Mutable because Qt asks for the engine through a const method yet draws through the pointer.
  // It lives inside the canvas, so the reference from primitives() must not outlive the canvas.
  mutable RecordingEngine engine_;
};

}  // namespace recording
