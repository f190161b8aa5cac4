#pragma once

#include <QWidget>

#include "models/saved_game.h"

namespace widgets {

class AppScope;

// A square picture of a game at the start of an album row, with rounded corners; without
// a game, a grid icon on the keypad colour.
class ThumbnailBox : public QWidget {
  Q_OBJECT

 public:
  ThumbnailBox(AppScope &scope, models::SavedGamePtr game, int side, int iconSide,
               QWidget *parent = nullptr);

  const models::SavedGamePtr &game() const { return game_; }
  bool placeholder() const { return !game_; }
  // Shows another game's picture, or the icon without one; the box keeps its size.
  void setGame(models::SavedGamePtr game);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  AppScope &scope_;
  models::SavedGamePtr game_;
  int iconSide_;
  QWidget *picture_ = nullptr;
};

// A grid icon: a square of three by three cells.
void paintGridIcon(QPainter &painter, const QRectF &box, const QColor &color);

}  // namespace widgets
