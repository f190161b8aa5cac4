#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "screens/game/game_keypads.h"
#include "util/scheduler.h"
#include "widgets/board/hint_marks.h"

class QLabel;

namespace models {
class AppSettings;
}  // namespace models

namespace puzzle {
class PuzzleEngine;
}  // namespace puzzle

namespace screens {

// Views of the board area that other parts of the app supply; each may be empty.
struct BoardViews {
  // The board over the engine.
  std::function<QWidget *(puzzle::PuzzleEngine &, QWidget *parent)> board;
  // The progress dots: a row, or the 9 x 9 square of the side panel.
  std::function<QWidget *(puzzle::PuzzleEngine &, bool square, QWidget *parent)> dots;
  // The hint card over the engine's hint; built while the engine shows one.
  std::function<QWidget *(puzzle::PuzzleEngine &, QWidget *parent)> hintCard;
  // What the engine's hint points at on the board, in the board's coordinates: the card
  // keeps clear of it.
  std::function<std::vector<widgets::HintMark>(puzzle::PuzzleEngine &, QWidget *board)> hintMarks;
};

namespace detail {

// The play time and the progress dots, in a row (portrait) or a column (landscape).
class PlayInfo : public QWidget {
  Q_OBJECT

 public:
  PlayInfo(puzzle::PuzzleEngine &engine, models::AppSettings &settings, const BoardViews &views,
           bool column, QWidget *parent = nullptr);
  QString timeText() const;
  QLabel *timeLabel() const { return time_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void refresh();
  void place();

  puzzle::PuzzleEngine &engine_;
  models::AppSettings &settings_;
  bool column_;
  QLabel *time_;
  QWidget *dots_ = nullptr;
};

// The landscape keypad beside the board, dragged by its handle to either side, where it
// snaps and stays (the side is stored in the settings).
class DraggableKeypadLayout : public QWidget {
  Q_OBJECT

 public:
  DraggableKeypadLayout(puzzle::PuzzleEngine &engine, models::AppSettings &settings,
                        KeypadHooks hooks, util::Scheduler &scheduler, QWidget *parent = nullptr);

  // The board to place, a sibling of this area; its geometry follows the keypad.
  void setBoard(QWidget *board) { board_ = board; }
  void setKeypadWidth(double width);
  // Called each time the area has placed the board again.
  void setOnPlaced(std::function<void()> placed) { placed_ = std::move(placed); }
  double keypadPosition() const { return position_; }
  bool dragging() const { return dragging_; }
  LandscapeKeypad *keypad() const { return keypad_; }
  QWidget *handle() const { return handle_; }
  void place();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void followSettings();
  void snapToNearest();

  models::AppSettings &settings_;
  util::Scheduler &scheduler_;
  LandscapeKeypad *keypad_;
  QWidget *handle_;
  QPointer<QWidget> board_;
  std::function<void()> placed_;
  double keypadWidth_ = 100;
  double position_ = 1;
  bool dragging_ = false;
  bool shownLeftHanded_ = false;
  double snapFrom_ = 0;
  double snapTo_ = 0;
  double pressX_ = 0;
  util::TaskHandle snap_;
};

inline constexpr std::chrono::milliseconds keypadSnapDuration{200};

// The board area: the portrait or landscape arrangement of board, keys, play time and
// progress, and the hint card while the engine shows a hint.
class GameBody : public QWidget {
  Q_OBJECT

 public:
  GameBody(puzzle::PuzzleEngine &engine, models::AppSettings &settings, BoardViews views,
           KeypadHooks hooks, util::Scheduler &scheduler, QWidget *parent = nullptr);

  // Copies the auto-answer settings into the engine and places the pieces again.
  void refresh();
  bool portrait() const { return portrait_; }
  QWidget *board() const { return board_; }
  Keypad *portraitKeypad() const { return portraitKeypad_; }
  DraggableKeypadLayout *keypadArea() const { return area_; }
  PlayInfo *topBar() const { return topBar_; }
  PlayInfo *sidePanel() const { return sidePanel_; }
  QWidget *hintCard() const { return card_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void place();
  // The card where it leaves the hint's marks and the keys in sight, the board made smaller
  // or moved while it shows where nothing else leaves them in sight.
  void placeCard(const Keypad &keys, const QRectF &keysPlace);
  void placeLandscapeCard();

  puzzle::PuzzleEngine &engine_;
  models::AppSettings &settings_;
  BoardViews views_;
  QWidget *board_;
  PlayInfo *topBar_;
  PlayInfo *sidePanel_;
  Keypad *portraitKeypad_;
  DraggableKeypadLayout *area_;
  QPointer<QWidget> card_;
  bool portrait_ = true;
  bool placing_ = false;
};

}  // namespace detail

}  // namespace screens
