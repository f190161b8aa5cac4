#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QHBoxLayout;

namespace widgets {

// A page's title bar: a back arrow when the page can be closed, the title, and the
// page's actions at the right, in one row laid out by the bar. The back arrow closes the
// page, never the window. A title that does not fit is shortened with "…".
class AppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBarHeight = 56;

  explicit AppBar(QWidget *parent = nullptr);

  void setTitle(const QString &title);
  QString title() const;
  // Replaces the title text by a widget the bar then owns.
  void setTitleWidget(QWidget *widget);
  // Adds an action widget at the right, after those added before.
  void addTrailing(QWidget *widget);
  // Forces the back arrow on or off; nothing restores the default (shown when the bar's
  // page lies above the first page of its stack).
  void setBackShown(std::optional<bool> shown);
  QToolButton *backButton() const { return back_; }

  // Space before the title, after the back arrow or the bar's edge.
  static constexpr int kTitleInset = 12;

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void goBack();
  void updateBack();
  void retranslate();

  QHBoxLayout *row_;
  QToolButton *back_;
  QLabel *title_;
  QWidget *titleWidget_ = nullptr;
  QHBoxLayout *trailing_;
  std::optional<bool> backShown_;
};

}  // namespace widgets
