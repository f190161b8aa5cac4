#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace widgets {

class PageStack;

// Marks a widget as one element that several pages show; an empty tag clears it.
void setSharedElementTag(QWidget *widget, const QString &tag);
QString sharedElementTag(const QWidget *widget);
// The widget of the page (or the page itself) with the tag, or null.
QWidget *findSharedElement(QWidget *page, const QString &tag);

// When the top page of the stack changes and both pages hold a widget of one tag, a
// picture of the old one flies to the new one's place.
class SharedElementController : public QObject {
  Q_OBJECT

 public:
  struct Flight {
    QString tag;
    QRect from;  // in the stack's coordinates
    QRect to;
  };

  explicit SharedElementController(
      PageStack *stack, std::chrono::milliseconds duration = std::chrono::milliseconds(300));

  // The flight started last, if any.
  const std::optional<Flight> &lastFlight() const { return lastFlight_; }
  bool flying() const { return picture_ != nullptr; }

 signals:
  void landed();

 private:
  void topChanged();
  void fly(QWidget *from, const QPointer<QWidget> &to, const QString &tag);

  PageStack *stack_;
  std::chrono::milliseconds duration_;
  QPointer<QWidget> top_;
  QPointer<QWidget> picture_;
  std::optional<Flight> lastFlight_;
};

}  // namespace widgets
