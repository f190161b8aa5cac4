#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace widgets {
class AppBar;
class AppScope;
class EmptyHint;
class Spinner;
}  // namespace widgets

namespace screens {

class AlbumAddFlow;

namespace detail {
class PagedView;

// A slide: the game's live picture, sized by the slide rule; a tap anywhere opens it.
class SlidePage : public QWidget {
 public:
  SlidePage(widgets::AppScope &scope, models::SavedGamePtr game, QWidget *parent = nullptr);
  const models::SavedGamePtr &game() const { return game_; }
  void setGame(models::SavedGamePtr game);
  // The picture's square, empty when the area is too low for one.
  QRect square() const;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  // The picture carries the game's tag, under which it flies into the game's board.
  void tagPicture();

  models::SavedGamePtr game_;
  QWidget *picture_;
};

// A translucent box with a chevron at one edge of the slideshow.
class NavArrow : public QWidget {
 public:
  NavArrow(bool next, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool next_;
};

}  // namespace detail

// The games of one kind one at a time, in a paged view; every page change records the
// game as the kind's exemplar and as the album's slide.
class SlideshowScreen : public QWidget {
  Q_OBJECT

 public:
  SlideshowScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                  puzzle::SudokuDifficulty difficulty, QString slide, QWidget *parent = nullptr);

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  puzzle::SudokuDifficulty difficulty() const { return difficulty_; }
  const QString &slide() const { return slide_; }
  // The path's slide changed while the page stays.
  void setSlide(QString uuid);

  int slideIndex() const { return slideIndex_; }
  const std::vector<models::SavedGamePtr> &games() const { return games_; }
  widgets::AppBar *bar() const { return bar_; }
  detail::PagedView *pagedView() const { return view_; }
  AlbumAddFlow &addFlow() const { return *flow_; }
  QWidget *previousArrow() const { return previous_; }
  QWidget *nextArrow() const { return next_; }
  QLabel *positionLabel() const { return position_; }
  QToolButton *addButton() const { return add_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void readGames();
  void buildPages();
  void refresh();
  void placeArrows();
  void pageChanged(int index);
  void warmAround(int index);
  void scrollToNew(const QString &uuid, std::function<void()> shown = {});
  models::SavedGamePtr gameOf(int index) const;

  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
  puzzle::SudokuDifficulty difficulty_;
  QString slide_;
  widgets::AppScope *scope_ = nullptr;
  std::vector<models::SavedGamePtr> games_;
  int slideIndex_ = 0;
  widgets::AppBar *bar_;
  QLabel *position_;
  QToolButton *share_;
  QToolButton *add_;
  widgets::Spinner *addSpinner_;
  QStackedWidget *body_;
  widgets::EmptyHint *empty_;
  detail::PagedView *view_;
  detail::NavArrow *previous_;
  detail::NavArrow *next_;
  AlbumAddFlow *flow_;
};

}  // namespace screens
