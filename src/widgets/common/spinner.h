#pragma once

#include <QColor>
#include <QWidget>

namespace widgets {

// A small turning arc that shows work in progress; it turns only while shown.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(QWidget *parent = nullptr, int size = 16, qreal stroke = 2,
                   QColor color = Qt::white);

  QSize sizeHint() const override { return {size_, size_}; }
  bool turning() const { return timer_ != 0; }
  int angle() const { return angle_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void timerEvent(QTimerEvent *event) override;

 private:
  int size_;
  qreal stroke_;
  QColor color_;
  int angle_ = 0;
  int timer_ = 0;
};

}  // namespace widgets
