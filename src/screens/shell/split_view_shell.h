#pragma once

#include <QString>
#include <QWidget>

namespace models {
class AlbumSession;
class AppSettings;
}  // namespace models

namespace widgets {
class AlbumHandle;
}

namespace screens {

class AlbumNavigator;

// The album pane's width for a window width: 0.38 of it, within 300 to 460.
int albumPaneWidth(int windowWidth);

// The right pane while no game is open.
class EmptyPane : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyPane(QWidget *parent = nullptr);

 protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void retranslate();
  QWidget *hint_;
};

// The two-pane layout: the album on the left, the open game or the empty pane on the
// right. It is attached to the album handle for its whole life.
class SplitViewShell : public QWidget {
  Q_OBJECT

 public:
  SplitViewShell(models::AlbumSession &session, models::AppSettings &settings,
                 widgets::AlbumHandle &handle, QWidget *parent = nullptr);
  ~SplitViewShell() override;

  AlbumNavigator *navigator() const { return navigator_; }
  QWidget *albumPane() const { return pane_; }
  // The game screen or the empty pane.
  QWidget *gamePane() const { return game_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void showGame();

  models::AlbumSession &session_;
  widgets::AlbumHandle &handle_;
  QWidget *pane_;
  AlbumNavigator *navigator_;
  QWidget *divider_;
  QWidget *gameHolder_;
  QWidget *game_ = nullptr;
  QString gameKey_;
};

}  // namespace screens
