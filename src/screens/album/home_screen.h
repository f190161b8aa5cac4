#pragma once

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "puzzle/core/puzzle_types.h"

class QFrame;
class QToolButton;
class QVBoxLayout;

namespace widgets {
class AlbumRow;
class AppBar;
class AppScope;
class ThumbnailBox;
}  // namespace widgets

namespace screens {

// The album's first page: the four variants with their cover pictures and game counts.
// After its first painted frame it runs the start-up work, once per process, and shows
// what failed in one floating message.
class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  explicit HomeScreen(QWidget *parent = nullptr);

  widgets::AppBar *bar() const { return bar_; }
  const std::vector<widgets::AlbumRow *> &rows() const { return rows_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  using Variant = std::pair<puzzle::SudokuMapType, puzzle::SudokuAdjType>;
  void attach();
  void rebuildRows();
  void startUp();

  widgets::AppBar *bar_;
  QToolButton *import_;
  QVBoxLayout *list_;
  // Built once; a change of the store, the scheme or the language updates them in place.
  std::vector<widgets::AlbumRow *> rows_;
  std::vector<widgets::ThumbnailBox *> thumbs_;
  std::vector<QFrame *> dividers_;
  widgets::AppScope *scope_ = nullptr;
  std::optional<Variant> selected_;
  bool painted_ = false;
};

}  // namespace screens
