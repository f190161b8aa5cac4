/*
 * Flows items left to right in a single pass, wrapping where the next one would cross the right
 * edge. arrange() serves both as measurement and as placement, depending on `apply`, so the two
 * cannot disagree on where rows break.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace widgets {

FlowLayout::FlowLayout(QWidget *parent, int gap) : QLayout(parent), gap_(gap) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row as wide as all items, the height that width gives.
  int width = 0;
  for (const QLayoutItem *item : items_) width += item->sizeHint().width() + gap_;
  // Removes the gap after the last item: 40 and 60 with gap 8 add up to 116, then 108. Without
  // items the result is held at 0.
  width = std::max(0, width - gap_);
  const QMargins m = contentsMargins();
  width += m.left() + m.right();
  // The margins are already in the width, because arrange() takes them off again.
  return {width, heightForWidth(width)};
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem *item : items_) {
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide with gap 8, widths 40
    // and 50 end at 98 and fit; a further 30 would end at 136 and wraps. The first test keeps an
    // oversized item from wrapping at the start of a row.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  // Measured from the top of `rect`, so the top margin is already included and only the bottom one
  // is added.
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace widgets
