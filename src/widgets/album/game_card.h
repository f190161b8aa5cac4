#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "models/saved_game.h"

namespace widgets {

class AppScope;

namespace detail {

// The count of cells still to fill in a pill, or a gold check once nothing is left.
class Badge : public QWidget {
 public:
  Badge(int distance, bool won, QWidget *parent = nullptr);
  void set(int distance, bool won);
  bool showsCheck() const { return won_ || distance_ == 0; }
  int distance() const { return distance_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void resize();
  int distance_;
  bool won_;
};

// Where an imported game came from, as an icon in a circle; nothing for a generated one.
class OriginBadge : public QWidget {
 public:
  explicit OriginBadge(models::PuzzleOrigin origin, QWidget *parent = nullptr);
  models::PuzzleOrigin origin() const { return origin_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  models::PuzzleOrigin origin_;
};

}  // namespace detail

// One card of a game list: the game's live picture with its badges, framed when it is
// the kind's exemplar. A click is a tap; a press held for the press-and-hold interval,
// a touch hold or a secondary click is a long press.
class GameCard : public QWidget {
  Q_OBJECT

 public:
  GameCard(AppScope &scope, models::SavedGamePtr game, bool selected, QWidget *parent = nullptr);

  const models::SavedGamePtr &game() const { return game_; }
  bool selected() const { return selected_; }
  detail::Badge *badge() const { return badge_; }
  detail::OriginBadge *originBadge() const { return origin_; }
  // The note on the face of a game whose state cannot be read, else null.
  QLabel *unreadableNote() const { return unreadable_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 signals:
  void tapped();
  void longPressed();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void placeBadges();
  void showUnreadable();

  models::SavedGamePtr game_;
  bool selected_;
  QWidget *live_;
  detail::Badge *badge_;
  detail::OriginBadge *origin_ = nullptr;
  QWidget *frame_ = nullptr;
  QLabel *unreadable_ = nullptr;
  QTimer hold_;
  bool pressed_ = false;
  bool held_ = false;
};

}  // namespace widgets
