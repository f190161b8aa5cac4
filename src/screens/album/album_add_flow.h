#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"
#include "screens/game/new_game_dialog.h"

class AppLocalizations;

namespace screens {

// The manual-generation road: a new game generated through the dialog runner, or null.
using GenerateFromDialog = std::function<QFuture<models::SavedGamePtr>(
    const DialogRunner &runDialog, SudokuMapType map, SudokuAdjType adj,
    SudokuDifficulty difficulty, const QString &uuid)>;

// Whether the page is still on screen where it was put: alive and, inside a stack of
// pages, still one of them.
bool pageStillShown(const QWidget *page);

// Puts a new game of its page's kind into the album: from the queue, waiting while the
// kind's queue is empty, or with manual generation on from the new-game dialog. Saves it,
// makes it the kind's exemplar and has the page show it. One add at a time, from the press
// until the page has shown the new game; the second press of a double click adds nothing.
class AlbumAddFlow : public QObject {
  Q_OBJECT

 public:
  struct Kind {
    SudokuMapType mapType;
    SudokuAdjType adjType;
    SudokuDifficulty difficulty;
    bool operator==(const Kind &) const = default;
  };
  // Shows the new game and calls `shown` once it has; the add lasts until then.
  using ShowNew =
      std::function<void(const models::SavedGamePtr &game, std::function<void()> shown)>;

  // The flow is a child of the page; the page answers the app-wide objects.
  AlbumAddFlow(QWidget *page, Kind kind, ShowNew showNew);

  bool adding() const { return adding_; }
  bool generating() const { return generating_; }
  const Kind &kind() const { return kind_; }

  void addToAlbum();
  // The manual-generation road; savedGameFromDialog unless replaced.
  void setGenerateFromDialog(GenerateFromDialog generate) { generate_ = std::move(generate); }

 signals:
  // adding or generating changed.
  void changed();

 private:
  QFuture<models::SavedGamePtr> fromQueue();
  QFuture<models::SavedGamePtr> fromDialog();
  void tell(const std::function<QString(const AppLocalizations &)> &build);
  void finish();
  void fail(std::exception_ptr error);
  bool shown() const { return pageStillShown(page_); }

  QPointer<QWidget> page_;
  Kind kind_;
  ShowNew showNew_;
  GenerateFromDialog generate_;
  bool adding_ = false;
  bool generating_ = false;
  QElapsedTimer lastPress_;
};

}  // namespace screens
