#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTextBrowser>
#include <QTransform>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/asset_store.h"
#include "puzzle/core/puzzle_types.h"
#include "widgets/shell/page_stack.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace widgets {
class AppBar;
}

namespace screens {

namespace detail {

// The page view: links come back as signals, and its resources come only from the help
// folder of the asset store, in the page's language.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HelpBrowser(QWidget *parent = nullptr);
  void setAssets(platform::AssetStore assets, QString languageCode);
  QVariant loadResource(int type, const QUrl &name) override;
  // Keeps the text in a column of a readable width, centred on a wide window.
  void fitColumn();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  platform::AssetStore assets_;
  QString languageCode_;
};

// The page turn: the scheme's border colour behind, then a blank card turning edge-on,
// then the page turning flat. A child over the widget it covers; it removes itself at
// the end.
class FlipRoute : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 600;

  // Plays over `cover` (which keeps its place); `opening` runs 0 to 1, else 1 to 0. The
  // picture of `page` is taken when the turn first shows it.
  FlipRoute(QWidget *cover, QWidget *page, bool opening, std::function<void()> done = {});

  // The turn at animation value t (0 closed, 1 open): the angle after easing, in radians.
  static double angleAt(double t);
  // The perspective turn of a rectangle of `size` about its vertical centre axis.
  static QTransform turn(double angle, QSizeF size);
  double value() const { return value_; }
  // Paints the frame at animation value t into an image, for tests and pictures.
  QImage frame(double t) const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void paintFrame(QPainter &painter, double t) const;

  const QPixmap &picture() const;

  QPointer<QWidget> source_;
  mutable QPixmap page_;
  QVariantAnimation *animation_;
  double value_;
};

}  // namespace detail

// A small browser over the packaged help pages with its own back history. Pages show only
// the passages for `mapType` (or those for either map without one).
class HelpScreen : public QWidget, public widgets::PageCloseGuard {
  Q_OBJECT

 public:
  explicit HelpScreen(std::optional<puzzle::SudokuMapType> mapType,
                      platform::AssetStore assets = platform::AssetStore::besideExecutable(),
                      QWidget *parent = nullptr);

  const QStringList &history() const { return history_; }
  const QString &html() const { return html_; }
  bool loading() const { return loading_; }
  const std::optional<QString> &failedPage() const { return failedPage_; }
  const QString &languageCode() const { return languageCode_; }
  QTextBrowser *browser() const;
  widgets::AppBar *appBar() const { return bar_; }
  QAbstractButton *backButton() const;
  QAbstractButton *settingsButton() const;
  QAbstractButton *closeButton() const;

  // Follows a link as a tap in the page does.
  void followLink(const QUrl &link);
  // One page back; nothing with a single page.
  void goBack();
  // The system's back: back a page, or true when the screen may close.
  bool backOrMayClose();
  bool mayClose() override;
  // Leaves help whatever its history, turning the page back.
  void closeHelp();
  void setAssets(platform::AssetStore assets);

 signals:
  // Help was closed outside a page stack.
  void closeRequested();
  // A page finished loading, well or not.
  void pageSettled();

 protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void loadPage(const QString &page);
  void refreshDependencies();
  void retranslate();
  void showState();

  std::optional<puzzle::SudokuMapType> mapType_;
  platform::AssetStore assets_;
  QStringList history_{QStringLiteral("index.html")};
  QString html_;
  bool loading_ = true;
  std::optional<QString> failedPage_;
  QString languageCode_;
  bool started_ = false;
  bool closing_ = false;
  int loadSerial_ = 0;

  widgets::AppBar *bar_;
  QToolButton *settings_;
  QToolButton *close_;
  QStackedWidget *body_;
  detail::HelpBrowser *browser_;
};

// Opens help on the root page stack with the page turn; `mapType` limits the passages to
// that map's.
void pushHelpScreen(QWidget *place, std::optional<puzzle::SudokuMapType> mapType = std::nullopt,
                    platform::AssetStore assets = platform::AssetStore::besideExecutable());

}  // namespace screens
