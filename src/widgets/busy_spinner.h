#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace widgets {

// A turning arc shown while work runs; it turns only while visible.
class BusySpinner : public QWidget {
  Q_OBJECT

 public:
  explicit BusySpinner(int side = 18, double stroke = 2, QWidget *parent = nullptr);
  void setColor(const QColor &color);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  QTimer timer_;
  QColor color_;
  double stroke_;
  int angle_ = 0;
};

}  // namespace widgets
