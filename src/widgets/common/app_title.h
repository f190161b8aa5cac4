#pragma once

#include <QLabel>

#include <functional>

class AppLocalizations;

namespace widgets {

// The application title of an app bar: the long form while it fits on one line, else the
// short form (without the build number).
class AppTitle : public QLabel {
  Q_OBJECT

 public:
  // The title in a catalog; the flag asks for the short form.
  using Text = std::function<QString(const AppLocalizations &catalog, bool shortForm)>;

  explicit AppTitle(QWidget *parent = nullptr);

  // What every title shows; by default the catalog's application name.
  static void setText(Text text);

  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void refresh();
};

}  // namespace widgets
