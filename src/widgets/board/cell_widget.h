#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include "puzzle/core/puzzle_types.h"
#include "util/scheduler.h"
#include "widgets/board/cell_flags.h"

namespace widgets {

// What the board hands a cell on every rebuild.
struct CellView {
  std::optional<puzzle::CellData> data;  // none without a game
  CellFlags flags;
  QColor background;
  bool showErrors = false;  // the answer check is on

  bool operator==(const CellView &) const = default;
};

// One cell of the board: its background and the digit or candidate face, turned over
// about its vertical centre line when the cell switches between the two.
class CellWidget : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<void()>;

  CellWidget(int index, util::Scheduler &scheduler, QWidget *parent = nullptr);
  ~CellWidget() override;

  int index() const { return index_; }
  const CellView &view() const { return view_; }

  // Takes the board's view; repaints only when it differs. When the display changes the
  // cell turns over, unless animate is false (a new puzzle) or it had no data before.
  void setView(const CellView &view, bool animate = true);
  // The duration of a flip, also of one that runs; zero shows the new face at once.
  void setFlipDuration(std::chrono::milliseconds duration) { flipDuration_ = duration; }
  std::chrono::milliseconds flipDuration() const { return flipDuration_; }
  // onTap selects the cell; onSelectedTap (the selected cell only) switches its display.
  void setActions(Action onTap, Action onSelectedTap);
  bool hasSelectedTap() const { return static_cast<bool>(onSelectedTap_); }

  // The flip: its value 0..1 and whether it runs.
  double flipValue() const { return flipValue_; }
  bool flipRunning() const { return flip_.isActive(); }
  bool showsCandidates() const { return showsCandidates_; }

  // Paints the cell as it stands into any painter, the cell filling rect.
  void paintCell(QPainter &p, const QRectF &rect) const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void startFlip();
  void paintFace(QPainter &p, const QRectF &rect, bool candidates) const;

  int index_;
  util::Scheduler &scheduler_;
  CellView view_;
  Action onTap_;
  Action onSelectedTap_;
  std::chrono::milliseconds flipDuration_{0};
  util::TaskHandle flip_;
  double flipValue_ = 0;
  bool showsCandidates_ = false;
  bool flipFromCandidates_ = false;
  bool pressed_ = false;
};

}  // namespace widgets
