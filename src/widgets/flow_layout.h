#pragma once

#include <QLayout>
#include <QList>

namespace widgets {

// Lays its items out in rows from the start, wrapping to a new line when the next item
// does not fit; the gaps between items and between lines are fixed.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget *parent = nullptr, int gap = 8);
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem *itemAt(int index) const override { return items_.value(index); }
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &rect) override;

 private:
  int arrange(const QRect &rect, bool apply) const;

  QList<QLayoutItem *> items_;
  int gap_;
};

}  // namespace widgets
