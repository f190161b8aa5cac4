#pragma once

#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/saved_game.h"

class QLabel;
class QPushButton;
class QBoxLayout;
class QFrame;

namespace widgets {
class QrCodeView;
class WrappedText;
}  // namespace widgets

namespace screens {

// Hands a link to the system's share service, pointed at the rectangle when there is one.
using LinkSharer =
    std::function<void(const QUrl &link, const QString &subject, std::optional<QRect> origin)>;

// The side of the code for the width the page's column gives it: that width less 32,
// at most 420 and at least 200 where the panel still fits. With the height of the page's
// view, at most what lets the whole panel show in it at once, so the code can be scanned;
// with the height of what stands above the panel (and below it) too, at most what lets it
// (and all the page) show whole in the first view, unscrolled, unless that leaves less
// than 200.
int qrSideFor(int availableWidth, int viewHeight = 0, int above = 0, int below = 0);

// A saved game as a share link and the QR code of it, with or without the player's
// progress where there is progress to share.
class QrShareScreen : public QWidget {
  Q_OBJECT

 public:
  explicit QrShareScreen(models::SavedGamePtr game, QWidget *parent = nullptr,
                         LinkSharer share = {});

  const models::SavedGamePtr &game() const { return game_; }
  bool choiceOffered() const { return choiceOffered_; }
  bool includeProgress() const { return includeProgress_; }
  void setIncludeProgress(bool include);
  // What the page shows and hands on now.
  QString link() const;
  QString shareSubject() const;
  widgets::QrCodeView *qrView() const { return qr_; }

 protected:
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void build();
  void refresh();
  void fitCode();
  QString heading() const;
  void copyLink();
  void shareCurrentLink();

  models::SavedGamePtr game_;
  LinkSharer share_;
  bool choiceOffered_ = false;
  bool includeProgress_ = false;

  QWidget *appBar_ = nullptr;
  QWidget *viewport_ = nullptr;
  QWidget *column_ = nullptr;
  QLabel *heading_ = nullptr;
  QLabel *instructions_ = nullptr;
  QWidget *choice_ = nullptr;
  QPushButton *puzzleOnly_ = nullptr;
  QPushButton *withProgress_ = nullptr;
  QLabel *note_ = nullptr;
  QFrame *panel_ = nullptr;
  // The panel, and the buttons over the link below it or, where the window is wide and
  // short, beside it.
  QWidget *codeRow_ = nullptr;
  QBoxLayout *codeLayout_ = nullptr;
  QWidget *trailing_ = nullptr;
  widgets::QrCodeView *qr_ = nullptr;
  QPushButton *copy_ = nullptr;
  QPushButton *shareButton_ = nullptr;
  widgets::WrappedText *linkText_ = nullptr;
};

// Opens the share page of the game on the root page stack.
void pushQrShareScreen(QWidget *context, models::SavedGamePtr game);

}  // namespace screens
