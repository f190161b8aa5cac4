/*
 * Shows the engine's puzzle as a grid of cell widgets beneath one transparent overlay widget.
 * Engine, settings and palette signals all lead to rebuild(), which hands each cell a fresh view
 * and fresh tap actions and then repaints the overlay only if something drawn there differs from
 * last time. Taps travel the other way: a cell's action calls the engine first and then emits
 * cellTapped. boardRect() is the one source of geometry for the cells, the border and the overlay,
 * whose paint event calls back into paintOverlay().
 */
#include "widgets/board/puzzle_grid.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "models/app_settings.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "puzzle/game/puzzle_engine.h"
#include "theme/app_theme.h"
#include "widgets/board/cell_flags.h"
#include "widgets/board/cell_widget.h"
#include "widgets/shell/app_scope.h"

namespace widgets {

namespace detail {

// The layers over the cells; it takes no pointer input, so taps reach the cells beneath.
class BoardOverlay : public QWidget {
 public:
  explicit BoardOverlay(PuzzleGrid *board) : QWidget(board), board_(board) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    board_->paintOverlay(p);
  }

 private:
  PuzzleGrid *board_;
};

}  // namespace detail

namespace {

constexpr int kBorder = 2;

}  // namespace

PuzzleGrid::PuzzleGrid(puzzle::PuzzleEngine &engine, models::AppSettings *settings,
                       util::Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), engine_(engine), settings_(settings), scheduler_(scheduler) {
  for (int i = 0; i < puzzle::kCellCount; ++i)
    cells_[static_cast<size_t>(i)] = new CellWidget(i, scheduler_, this);
  overlay_ = new detail::BoardOverlay(this);
  // Sibling widgets stack in creation order, so the overlay has to stay above the cells for the
  // lines to be seen.
  overlay_->raise();
  connect(&engine_, &puzzle::PuzzleEngine::changed, this, &PuzzleGrid::rebuild);
  if (settings_) {
    watchSettings(settings_);
  } else if (AppScope *scope = AppScope::of(this)) {
    watchSettings(&scope->settings());
  }
  // The palette is not part of what rebuild() compares for the overlay, so a colour change has to
  // repaint the border and the overlay explicitly.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this, [this] {
    rebuild();
    update();
    overlay_->update();
  });
  // Needs the cells and the overlay to exist already, since it writes to both.
  rebuild();
}

PuzzleGrid::~PuzzleGrid() = default;

void PuzzleGrid::watchSettings(models::AppSettings *settings) {
  settings_ = settings;
  connect(settings, &models::AppSettings::changed, this, &PuzzleGrid::rebuild);
}

bool PuzzleGrid::event(QEvent *event) {
  // Runs the lookup only while no settings are held, so moving the board to another parent later
  // does not connect a second time.
  if (event->type() == QEvent::ParentChange && !settings_) {
    if (AppScope *scope = AppScope::of(this)) {
      watchSettings(&scope->settings());
      rebuild();
    }
  }
  return QWidget::event(event);
}

void PuzzleGrid::setFlipDuration(std::chrono::milliseconds duration) {
  flipDuration_ = duration;
  for (CellWidget *c : cells_) c->setFlipDuration(duration);
}

void PuzzleGrid::setOverlayPainter(OverlayPainter painter) {
  overlayPainter_ = std::move(painter);
  overlay_->update();
}

void PuzzleGrid::updateOverlay() { overlay_->update(); }

QRect PuzzleGrid::boardRect() const {
  const int side = std::min(width(), height());
  // Integer division drops the leftover pixels, which then become margin. At 450 by 450 a cell is
  // (450 - 4) / 9 = 49, the board 9 * 49 + 4 = 445, and its offset 5 / 2 = 2.
  const int cell = std::max(0, (side - 2 * kBorder) / 9);
  const int board = 9 * cell + 2 * kBorder;
  return QRect((width() - board) / 2, (height() - board) / 2, board, board);
}

QRectF PuzzleGrid::cellsFrame() const {
  return QRectF(boardRect().adjusted(kBorder, kBorder, -kBorder, -kBorder));
}

void PuzzleGrid::layOutCells() {
  const QRect frame = boardRect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
  const int side = frame.width() / 9;
  for (int i = 0; i < puzzle::kCellCount; ++i) {
    // Indices run row by row: cell 40 is column 40 % 9 = 4 and row 40 / 9 = 4, both counted from
    // zero.
    cells_[static_cast<size_t>(i)]->setGeometry(frame.left() + (i % 9) * side,
                                                frame.top() + (i / 9) * side, side, side);
  }
  overlay_->setGeometry(frame);
}

void PuzzleGrid::resizeEvent(QResizeEvent *) { layOutCells(); }

void PuzzleGrid::rebuild() {
  const auto &cells = engine_.cells();
  const auto instance = engine_.ffi();
  // A new puzzle shows its faces at once; only a switch within one puzzle turns a cell.
  const bool samePuzzle =
      instance.get() == shownInstance_ && (!instance || !shownInstanceRef_.expired());
  const int selected = engine_.selectedCell();
  const bool hintShown = engine_.hint() != nullptr;
  const bool highlighting = !settings_ || settings_->values().cellHighlighting;
  const auto flags =
      cellFlags({cells, selected, engine_.highlightedDigit(), hintShown, highlighting,
                 [this](int a, int b) { return engine_.areNeighbors(a, b); }});
  // A negative selected index and a digit of 0 both mean none, so without either no cell is
  // dimmed.
  const bool dimsOthers = selected >= 0 || engine_.highlightedDigit() > 0;
  const auto groupColors = theme::AppTheme::groupColors();
  const CellShades shades{theme::AppTheme::sameDigitCell(), theme::AppTheme::dimTarget()};
  const std::vector<int> &colorMap = engine_.colorMap();
  for (int i = 0; i < puzzle::kCellCount; ++i) {
    const auto &cellData = cells[static_cast<size_t>(i)];
    CellView view;
    view.data = cellData;
    view.flags = flags[static_cast<size_t>(i)];
    view.showErrors = engine_.checkAnswer();
    if (cellData) {
      const QColor base =
          groupColors[static_cast<size_t>(cellColorIndex(colorMap, cellData->group))];
      view.background = cellBackground(base, view.flags, dimsOthers, shades);
    }
    CellWidget *c = cells_[static_cast<size_t>(i)];
    // Replaced on each rebuild because the second action exists only for the selected cell; the
    // others get an empty one.
    c->setActions(
        [this, i] {
          engine_.selectCell(i, engine_.autoAnswerMode() == puzzle::AutoAnswerMode::touch);
          emit cellTapped(i);
        },
        view.flags.isSelected ? CellWidget::Action([this, i] {
          engine_.toggleSmallMode(i);
          emit cellTapped(i);
        })
                              : CellWidget::Action());
    c->setView(view, samePuzzle);
  }

  const bool x = engine_.adjType() == puzzle::SudokuAdjType::xSudoku;
  // These addresses serve only as identities to compare with the next rebuild; they are not
  // dereferenced.
  const void *hint = engine_.hint().get();
  const void *step = engine_.explainStep().get();
  if (!samePuzzle || x != shownX_ || hint != shownHint_ || step != shownStep_) overlay_->update();
  shownInstance_ = instance.get();
  // The weak reference backs up the raw pointer: a new puzzle could be allocated at the address of
  // a freed one, and only the expired reference tells them apart.
  shownInstanceRef_ = instance;
  shownX_ = x;
  shownHint_ = hint;
  shownStep_ = step;
}

void PuzzleGrid::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect board = boardRect();
  p.fillRect(board, theme::AppTheme::cellBorder());
  // Filling the inner square over the outer one leaves a 2-pixel ring of border colour.
  p.fillRect(board.adjusted(kBorder, kBorder, -kBorder, -kBorder), theme::AppTheme::bg());
}

void PuzzleGrid::paintOverlay(QPainter &p) {
  // The overlay widget covers exactly the cells' frame.
  const QRectF frame(QPointF(0, 0), QSizeF(overlay_->size()));
  // A hint's houses are washed over the lines.
  lines_.paint(p, frame, engine_.ffi(), static_cast<bool>(engine_.hint()));
  if (engine_.adjType() == puzzle::SudokuAdjType::xSudoku)
    detail::XDiagonalPainter::paint(p, frame);
  if (overlayPainter_) {
    // Keeps the clip and any state the supplied function changes from outlasting the call.
    p.save();
    p.setClipRect(frame);
    overlayPainter_(p, frame);
    p.restore();
  }
}

}  // namespace widgets
