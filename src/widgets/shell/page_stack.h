#pragma once

#include <QStackedWidget>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace widgets {

// A page's say in being closed; a page widget that also inherits this is asked.
class PageCloseGuard {
 public:
  virtual ~PageCloseGuard() = default;
  // False keeps the page open when the player asks to close it.
  virtual bool mayClose() { return true; }
  // True while closing the page would lose work the player did on it.
  virtual bool hasUnsavedWork() const { return false; }
};

// One page of a keyed page list: its key and how to build it when it is new.
struct PageSpec {
  QString key;
  std::function<QWidget *()> build;
};

// A stack of pages, the top one shown. Pages are widgets the stack owns; a closed page is
// deleted later, so code running inside it may finish.
class PageStack : public QStackedWidget {
  Q_OBJECT

 public:
  using ResultHandler = std::function<void(const QVariant &result)>;

  explicit PageStack(QWidget *parent = nullptr);
  ~PageStack() override;

  // The nearest stack at or above the widget, or null.
  static PageStack *of(const QWidget *place);
  // The outermost stack above the widget, or null.
  static PageStack *rootOf(const QWidget *place);

  // Puts the page on top; `onResult` gets the result it is closed with.
  void push(QWidget *page, const QString &key = {}, ResultHandler onResult = {});
  // Closes the top page unless it is the first or refuses; true when it closed.
  bool pop(const QVariant &result = {});
  // Puts `page` in the place of `old`, which is deleted later; false when `old` is not
  // a page of this stack.
  bool replace(QWidget *old, QWidget *page, const QString &key = {});
  // Closes every page above the first without asking them.
  void popToFirst();
  // Makes the stack hold these pages in this order: a page whose key is still present
  // keeps its widget, new keys are built, pages whose key is gone are dropped.
  void setPages(const std::vector<PageSpec> &pages);

  int depth() const { return static_cast<int>(pages_.size()); }
  QWidget *topPage() const;
  QStringList keys() const;
  QWidget *page(const QString &key) const;
  QString keyOf(const QWidget *page) const;
  // The page's place from the bottom (0 for the first), or -1.
  int positionOf(const QWidget *page) const;
  // True when a page above the first reports unsaved work.
  bool hasUnsavedWork() const;

 signals:
  // A page closed by pop or popToFirst; it is deleted later.
  void popped(const QString &key, QWidget *page);
  // A page gone from a new page list; it is deleted later.
  void dropped(const QString &key);
  void changed();

 private:
  struct Entry {
    QString key;
    QWidget *page;
    ResultHandler onResult;
  };

  void discard(const Entry &entry);
  void showTop();

  std::vector<Entry> pages_;
};

}  // namespace widgets
