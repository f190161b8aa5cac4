#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "puzzle/core/puzzle_types.h"

namespace widgets {
class AlbumRow;
class AppBar;
class AppScope;
class ThumbnailBox;
}  // namespace widgets

class QFrame;
class QVBoxLayout;

namespace screens {

// The ten difficulties of one variant, each with its cover picture and game count.
class DifficultyScreen : public QWidget {
  Q_OBJECT

 public:
  DifficultyScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                   QWidget *parent = nullptr);

  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  widgets::AppBar *bar() const { return bar_; }
  const std::vector<widgets::AlbumRow *> &rows() const { return rows_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void rebuild();

  puzzle::SudokuMapType mapType_;
  puzzle::SudokuAdjType adjType_;
  widgets::AppBar *bar_;
  QVBoxLayout *list_;
  // Built once; a change of the store, the scheme or the language updates them in place.
  std::vector<widgets::AlbumRow *> rows_;
  std::vector<widgets::ThumbnailBox *> thumbs_;
  std::vector<QFrame *> dividers_;
  widgets::AppScope *scope_ = nullptr;
  std::optional<puzzle::SudokuDifficulty> selected_;
};

}  // namespace screens
