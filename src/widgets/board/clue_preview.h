#pragma once

#include <QPainter>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

#include "import/parsed_puzzle.h"
#include "import/puzzle_progress.h"

namespace widgets {

namespace detail {

// Draws a parsed puzzle's clues in pastel group colours, the X diagonals shaded, and
// another player's digits and shown marks in the open cells.
struct CluePreviewPainter {
  std::shared_ptr<const import::Cells> clues;
  std::shared_ptr<const import::Cells> groupMap;
  bool isX = false;
  std::shared_ptr<const import::PuzzleProgress> progress;

  void paint(QPainter &painter, QSizeF size) const;
  // False only when the lists and the progress are the same objects and the flag equal.
  bool shouldRepaint(const CluePreviewPainter &old) const;
};

}  // namespace detail

// A square view of the preview painter.
class CluePreview : public QWidget {
  Q_OBJECT

 public:
  explicit CluePreview(QWidget *parent = nullptr);

  void setPainter(detail::CluePreviewPainter painter);
  const detail::CluePreviewPainter &painter() const { return painter_; }

  QSize sizeHint() const override { return {140, 140}; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  detail::CluePreviewPainter painter_;
};

}  // namespace widgets
