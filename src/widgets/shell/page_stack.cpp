/*
 * Keeps an ordered list of entries beside the QStackedWidget's own children; the list decides
 * which page is on top and what the keys are. Each change follows one order: update the list,
 * discard closed widgets, show the new top, then emit signals and run result handlers. Handlers
 * therefore see the finished state and may change the stack again. Discarded widgets live until
 * the event loop deletes them.
 */
#include "widgets/shell/page_stack.h"

#include <algorithm>

namespace widgets {

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent) {}

PageStack::~PageStack() = default;

PageStack *PageStack::of(const QWidget *place) {
  for (const QWidget *w = place; w != nullptr; w = w->parentWidget()) {
    if (auto *stack = qobject_cast<PageStack *>(const_cast<QWidget *>(w))) return stack;
  }
  return nullptr;
}

PageStack *PageStack::rootOf(const QWidget *place) {
  PageStack *outermost = nullptr;
  // Each search restarts from the parent of the stack just found; starting at the stack itself
  // would find it again forever.
  for (PageStack *stack = of(place); stack != nullptr; stack = of(stack->parentWidget())) {
    outermost = stack;
  }
  return outermost;
}

void PageStack::push(QWidget *page, const QString &key, ResultHandler onResult) {
  pages_.push_back({key, page, std::move(onResult)});
  addWidget(page);
  showTop();
  emit changed();
}

bool PageStack::pop(const QVariant &result) {
  if (pages_.size() < 2) return false;
  // A copy, because pop_back destroys the entry while its key, page and handler are still needed
  // below. The guard is asked before anything changes, so a refusal leaves the stack as it was.
  Entry top = pages_.back();
  if (auto *guard = dynamic_cast<PageCloseGuard *>(top.page); guard && !guard->mayClose()) {
    return false;
  }
  pages_.pop_back();
  discard(top);
  showTop();
  emit popped(top.key, top.page);
  if (top.onResult) top.onResult(result);
  emit changed();
  return true;
}

bool PageStack::replace(QWidget *old, QWidget *page, const QString &key) {
  auto it =
      std::find_if(pages_.begin(), pages_.end(), [old](const Entry &e) { return e.page == old; });
  if (it == pages_.end()) return false;
  // The old page's handler passes to the new page, so whoever pushed the old one still gets a
  // result when its replacement closes. Neither popped nor dropped is emitted.
  const Entry gone = *it;
  *it = {key, page, gone.onResult};
  addWidget(page);
  discard(gone);
  showTop();
  emit changed();
  return true;
}

void PageStack::popToFirst() {
  if (pages_.size() < 2) return;
  std::vector<Entry> closed(pages_.begin() + 1, pages_.end());
  pages_.resize(1);
  for (const Entry &entry : closed) discard(entry);
  showTop();
  // Reported from the top down, as if popped one by one: with pages A, B, C the order is C, then
  // B. Each handler gets an invalid QVariant.
  for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
    emit popped(it->key, it->page);
    if (it->onResult) it->onResult(QVariant());
  }
  emit changed();
}

void PageStack::setPages(const std::vector<PageSpec> &specs) {
  const QStringList before = keys();
  std::vector<Entry> next;
  next.reserve(specs.size());
  for (const PageSpec &spec : specs) {
    auto same = std::find_if(pages_.begin(), pages_.end(),
                             [&](const Entry &e) { return e.key == spec.key; });
    if (same != pages_.end()) {
      next.push_back(*same);
      // Matched entries leave pages_, so what remains after the loop is what must go. With a, b, c
      // held and a, d requested, a keeps its widget and handler, d is built, and b and c are
      // dropped. A key repeated in specs matches once and is built the second time.
      pages_.erase(same);
    } else {
      QWidget *built = spec.build();
      addWidget(built);
      next.push_back({spec.key, built, {}});
    }
  }
  std::vector<Entry> gone = std::move(pages_);
  pages_ = std::move(next);
  for (const Entry &entry : gone) discard(entry);
  showTop();
  // Dropped pages' result handlers are not run; this signal is their only notice.
  for (const Entry &entry : gone) emit dropped(entry.key);
  if (keys() != before) emit changed();
}

QWidget *PageStack::topPage() const { return pages_.empty() ? nullptr : pages_.back().page; }

QStringList PageStack::keys() const {
  QStringList list;
  for (const Entry &entry : pages_) list << entry.key;
  return list;
}

QWidget *PageStack::page(const QString &key) const {
  for (const Entry &entry : pages_) {
    if (entry.key == key) return entry.page;
  }
  return nullptr;
}

QString PageStack::keyOf(const QWidget *page) const {
  for (const Entry &entry : pages_) {
    if (entry.page == page) return entry.key;
  }
  // An empty key can also belong to a page pushed without one; positionOf tells the two apart.
  return {};
}

int PageStack::positionOf(const QWidget *page) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

bool PageStack::hasUnsavedWork() const {
  // Starts at 1 because pop and popToFirst never close the first page.
  for (size_t i = 1; i < pages_.size(); ++i) {
    if (auto *guard = dynamic_cast<const PageCloseGuard *>(pages_[i].page);
        guard && guard->hasUnsavedWork()) {
      return true;
    }
  }
  return false;
}

void PageStack::discard(const Entry &entry) {
  // removeWidget leaves the stack as the page's parent, so code still running in the page can
  // reach it through of.
  removeWidget(entry.page);
  entry.page->hide();
  entry.page->deleteLater();
}

void PageStack::showTop() {
  if (QWidget *top = topPage()) setCurrentWidget(top);
}

}  // namespace widgets
