#pragma once

#include <QWidget>

namespace widgets {
class AppScope;
}

namespace screens {

// The root page: the scheme's background until the settings are read, then the two-pane
// layout (split view on and a window whose shorter side is 600 or more) or the one-pane
// layout. A layout is made anew only when the choice changes.
class LayoutHost : public QWidget {
  Q_OBJECT

 public:
  enum class Choice { background, phone, split };

  explicit LayoutHost(widgets::AppScope &scope, QWidget *parent = nullptr);

  Choice choice() const { return choice_; }
  // The layout shown, null while only the background shows.
  QWidget *shown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  Choice wanted() const;
  void choose();

  widgets::AppScope &scope_;
  Choice choice_ = Choice::background;
  QWidget *shown_ = nullptr;
};

}  // namespace screens
