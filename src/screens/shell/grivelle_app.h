#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "widgets/shell/app_scope.h"

class QLabel;
class QTranslator;

namespace widgets {
class PageStack;
}

namespace screens {

class LayoutHost;

// The smallest window the pages lay out in.
inline constexpr QSize kMinimumWindow{480, 400};
// The size a first window asks for where the screen has room.
inline constexpr QSize kFirstWindow{1024, 768};

// Where a first window stands on a screen whose free area is `available`, given what the
// window's frame adds around it: as large as kFirstWindow where the frame fits, centred.
QRect firstWindowRect(const QRect &available, const QSize &frame);

// The root view: owns the app-wide objects, shows the root page stack with the layout
// host as its first page, and applies the colour scheme and the language of the settings
// on each change. Application links open the import page.
class GrivelleApp : public QWidget {
  Q_OBJECT

 public:
  explicit GrivelleApp(widgets::AppScope::Options options = {}, QWidget *parent = nullptr);
  ~GrivelleApp() override;

  widgets::AppScope &scope() { return *scope_; }
  widgets::PageStack *rootStack() const { return root_; }
  LayoutHost *layoutHost() const { return host_; }

  // Takes the place and size the window had when it last closed, else fits a first window
  // to the free area of its screen. Before the window is shown.
  void placeWindow();

  // Handles one application link: a text no import format reads is ignored, one that
  // begins a format of ours but was cut off is told as such; until the window shows its
  // first frame it is tried again after each frame, `retries` times.
  void handleIncomingUri(const QString &link, int retries = 120);
  // How often links were tried so far.
  int linkTries() const { return linkTries_; }
  // The question asked before a link discards work, while it is open.
  QMessageBox *linkQuestion() const { return question_; }
  // The question asked before the window closes over moves whose last save failed.
  QMessageBox *closeQuestion() const { return closeQuestion_; }
  // Closes the window without that question, as the app ends: the open game's screen
  // stores what it can and logs a failed store.
  void closeAnyway();
  // A back action from the keyboard or the mouse: the top root page closes, else the
  // album's top page.
  bool back();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  bool rootReady() const;
  void openLink(const QString &text);
  void applySettings();
  void installTheme();
  // A picture of the window as it shows now, over it, and its fading out.
  QLabel *crossFadeCover();
  void fadeOut(QLabel *before);
  void applyLanguage();
  // Shrinks a first window whose frame came out larger than guessed so it fits the screen.
  void fitFrameToScreen();

  widgets::AppScope *scope_;
  widgets::PageStack *root_;
  LayoutHost *host_;
  QWidget *overlay_;
  QString language_;
  std::unique_ptr<QTranslator> qtTranslator_;
  std::unique_ptr<QTranslator> gapsTranslator_;
  QPointer<QMessageBox> question_;
  QPointer<QMessageBox> closeQuestion_;
  bool closeAnyway_ = false;
  bool fitFrame_ = false;
  int linkTries_ = 0;
};

}  // namespace screens
