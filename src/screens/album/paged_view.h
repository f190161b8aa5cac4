#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QPropertyAnimation;

namespace screens::detail {

// Pages side by side, one filling the view at a time, moved by dragging (mouse or touch)
// or by the page operations. A press released without a drag is a tap on the page.
class PagedView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double offset READ offset WRITE setOffset)

 public:
  explicit PagedView(QWidget *parent = nullptr);

  void setPages(std::vector<QWidget *> pages);
  int count() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return current_; }
  QWidget *page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  double offset() const { return offset_; }
  void setOffset(double offset);

  // Animated over 300 ms, easing in and out.
  void animateTo(int index);
  // At once; the change is still reported.
  void jumpTo(int index);

 signals:
  void pageChanged(int index);
  void tapped(int index);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void place();
  void settle(int index);

  std::vector<QWidget *> pages_;
  double offset_ = 0;
  int current_ = 0;
  QPointer<QPropertyAnimation> animation_;
  bool pressed_ = false;
  bool dragging_ = false;
  double pressX_ = 0;
  double pressOffset_ = 0;
};

}  // namespace screens::detail
