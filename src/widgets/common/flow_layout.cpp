/*
 * Places items in rows and reports the height they need for a given width. Measuring and placing
 * share arrange(), so the height promised by heightForWidth() matches what setGeometry() lays out
 * for the same width. Items whose isEmpty() is true take neither room nor spacing in a row.
 */
#include "widgets/common/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace widgets {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int runSpacing, bool centred)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing), centred_(centred) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::itemAt(int index) const {
  // Qt walks a layout until it gets null, so an index out of range must return null. The
  // destructor's loop ends the same way through takeAt().
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// As wide as the widest single item, since every item can go on a line of its own.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    // Spacing goes between items only: widths 40 and 60 with spacing 8 give 108.
    if (width > 0) width += spacing_;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Breaks the items into lines first and positions them second, because centring needs a line's
// full width. With area 100, spacing 8 and widths 40, 50 and 30, the first two need 98 and share a
// line; the third would need 136 and starts another. Centred, the lines begin at offsets 1 and 35.
int FlowLayout::arrange(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Line {
    std::vector<QLayoutItem *> items;
    int width = 0;
    int height = 0;
  };
  std::vector<Line> lines(1);
  for (QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    Line &line = lines.back();
    const int needed = line.items.empty() ? hint.width() : line.width + spacing_ + hint.width();
    // The first item of a line is accepted whatever its width, so an oversized item cannot cause
    // endless breaks; it is narrowed to the area when placed.
    if (!line.items.empty() && needed > area.width()) {
      // Adding a line may move the vector's elements, so the `line` reference must not be used
      // after this.
      lines.push_back({{item}, hint.width(), hint.height()});
      continue;
    }
    line.items.push_back(item);
    line.width = needed;
    line.height = std::max(line.height, hint.height());
  }
  int y = area.y();
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line &line = lines[i];
    if (line.items.empty()) continue;
    if (i > 0) y += runSpacing_;
    int x = area.x() + (centred_ ? std::max(0, (area.width() - line.width) / 2) : 0);
    for (QLayoutItem *item : line.items) {
      const QSize hint = item->sizeHint();
      if (apply)
        item->setGeometry(
            QRect(QPoint(x, y), QSize(std::min(hint.width(), area.width()), hint.height())));
      x += hint.width() + spacing_;
    }
    y += line.height;
  }
  const QMargins m = contentsMargins();
  // y started below the top margin, so both margins are added to get the whole height.
  return y - area.y() + m.top() + m.bottom();
}

}  // namespace widgets
