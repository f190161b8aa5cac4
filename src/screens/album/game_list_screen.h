#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"

class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace widgets {
class AppBar;
class AppScope;
class EmptyHint;
class GameCard;
class Spinner;
}  // namespace widgets

namespace screens {

class AlbumAddFlow;

// The saved games of one kind as a grid of cards: a tap opens a game, a long press offers
// to delete it, the add button puts a new one in, and a game can be brought into view.
class GameListScreen : public QWidget {
  Q_OBJECT

 public:
  GameListScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                 puzzle::SudokuDifficulty difficulty, std::optional<QString> scrollTo,
                 QWidget *parent = nullptr);

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  puzzle::SudokuDifficulty difficulty() const { return difficulty_; }
  const std::optional<QString> &scrollTo() const { return scrollTo_; }
  // A kept page told of a new scroll target; a new, set target is brought into view.
  void setScrollTo(std::optional<QString> uuid);

  widgets::AppBar *bar() const { return bar_; }
  AlbumAddFlow &addFlow() const { return *flow_; }
  const std::vector<widgets::GameCard *> &cards() const { return cards_; }
  QScrollArea *scrollArea() const { return scroll_; }
  widgets::EmptyHint *emptyHint() const { return empty_; }
  QWidget *generatingCard() const { return generatingCard_; }
  QToolButton *addButton() const { return add_; }
  // The delete question while it is open.
  QDialog *deleteDialog() const { return deleteDialog_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  std::vector<models::SavedGamePtr> games() const;
  void rebuild();
  void layoutCards();
  void showFlags();
  void retranslate();
  // The title whole where it fits, else with the variant shortened so that the
  // difficulty stays whole.
  void fitTitle();
  bool eventFilter(QObject *watched, QEvent *event) override;
  void openGame(const std::vector<models::SavedGamePtr> &games, size_t index);
  void deleteGame(const QString &uuid);
  // Scrolls the game's card into view after the next frame; `shown` runs when it shows.
  void ensureVisible(const QString &uuid, std::function<void()> shown = {});

  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
  puzzle::SudokuDifficulty difficulty_;
  std::optional<QString> scrollTo_;
  widgets::AppScope *scope_ = nullptr;
  widgets::AppBar *bar_;
  widgets::Spinner *barSpinner_;
  QToolButton *import_;
  QToolButton *add_;
  QStackedWidget *body_;
  widgets::EmptyHint *empty_;
  QScrollArea *scroll_;
  QWidget *grid_;
  QWidget *generatingCard_;
  std::vector<widgets::GameCard *> cards_;
  AlbumAddFlow *flow_;
  QPointer<QDialog> deleteDialog_;
  QPointer<QPropertyAnimation> scrolling_;
  bool scrolledAtStart_ = false;
  bool titleWatched_ = false;
};

}  // namespace screens
