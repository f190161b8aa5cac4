#pragma once

#include <QWidget>

class QToolButton;

namespace widgets {

// The settings button of app bars. Inside the album pane of the two-pane layout it takes
// no space: there the game pane's bar carries it. A click pushes the settings page on the
// root page stack.
class SettingsAction : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsAction(bool fromHelp = false, QWidget *parent = nullptr);

  bool fromHelp() const { return fromHelp_; }
  QToolButton *button() const { return button_; }
  // Whether the gear shows (false inside the album pane).
  bool gearShown() const;
  // Opens the settings page as a click does.
  void open();

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void place();

  bool fromHelp_;
  QToolButton *button_;
};

// Pushes the settings page that the app scope above `from` builds on the root page stack.
void openSettingsPage(QWidget *from, bool fromHelp);

}  // namespace widgets
