#pragma once

// A person's pointer: every press, release, drag and wheel step goes to the top-level
// window at a point, so the widget drawn there gets it, whatever lies on top.

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

namespace window_input {

// The window that holds `w`, shown and ready for input.
inline QWindow *windowOf(QWidget *w) {
  QWidget *top = w->window();
  if (!top->isVisible()) top->show();
  if (top->windowHandle() == nullptr) top->winId();
  (void)QTest::qWaitForWindowExposed(top);
  return top->windowHandle();
}

// `local` in `w` (its centre when left out) in the coordinates of its window.
inline QPoint pointOf(QWidget *w, QPoint local = QPoint(-1, -1)) {
  if (local == QPoint(-1, -1)) local = w->rect().center();
  return w->mapTo(w->window(), local);
}

// The widget a person's pointer meets at `w`'s centre (or `local`).
inline QWidget *widgetAt(QWidget *w, QPoint local = QPoint(-1, -1)) {
  QWidget *top = w->window();
  const QPoint at = pointOf(w, local);
  QWidget *hit = top->childAt(at);
  return hit != nullptr ? hit : top;
}

// Whether a click at `w`'s centre (or `local`) reaches `w` or one of its children.
inline bool reaches(QWidget *w, QPoint local = QPoint(-1, -1)) {
  QWidget *hit = widgetAt(w, local);
  return hit == w || w->isAncestorOf(hit);
}

// What lies at `w`'s centre, for a failure message.
inline std::string describeHit(QWidget *w, QPoint local = QPoint(-1, -1)) {
  QWidget *hit = widgetAt(w, local);
  return std::string(hit->metaObject()->className()) + " '" +
         hit->objectName().toStdString() + "'";
}

inline void press(QWidget *w, QPoint local = QPoint(-1, -1),
                  Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(windowOf(w), button, {}, pointOf(w, local));
}

inline void release(QWidget *w, QPoint local = QPoint(-1, -1),
                    Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseRelease(windowOf(w), button, {}, pointOf(w, local));
}

inline void click(QWidget *w, QPoint local = QPoint(-1, -1),
                  Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(windowOf(w), button, {}, pointOf(w, local));
}

// A secondary (right-button) click, which also asks for the context menu.
inline void secondaryClick(QWidget *w, QPoint local = QPoint(-1, -1)) {
  click(w, local, Qt::RightButton);
}

// A press held past the press-and-hold interval, then released.
inline void longPress(QWidget *w, QPoint local = QPoint(-1, -1)) {
  press(w, local);
  QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 150);
  release(w, local);
}

// A press at the first point, moves through the others, a release at the last (all in
// `w` as it lies at the press), with the button held all along. The path is fixed in the
// window: a widget that moves with the drag (a handle) does not carry the pointer along.
inline void dragThrough(QWidget *w, const std::vector<QPoint> &path,
                        Qt::MouseButton button = Qt::LeftButton) {
  if (path.empty()) return;
  QWindow *window = windowOf(w);
  std::vector<QPoint> inWindow;
  for (const QPoint &at : path) inWindow.push_back(pointOf(w, at));
  QTest::mousePress(window, button, {}, inWindow.front());
  for (const QPoint &at : inWindow) {
    // Moves carry the held button, as a person's do; the window hands them to the widget
    // that took the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(window->mapToGlobal(at)),
                     Qt::NoButton, button, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &move);
    QTest::qWait(5);
  }
  QTest::mouseRelease(window, button, {}, inWindow.back());
}

// A press at `from`, moves in `steps` to `to` (both in `w`), a release there.
inline void drag(QWidget *w, QPoint from, QPoint to, int steps = 8,
                 Qt::MouseButton button = Qt::LeftButton) {
  std::vector<QPoint> path;
  for (int i = 0; i <= steps; ++i) path.push_back(from + (to - from) * i / std::max(1, steps));
  dragThrough(w, path, button);
}

// Wheel steps at `w`'s centre (or `local`), to whatever widget is drawn there; a positive
// count turns away from the user (scrolls up).
inline void wheel(QWidget *w, int steps, QPoint local = QPoint(-1, -1)) {
  QWidget *top = w->window();
  const QPoint at = pointOf(w, local);
  QWidget *hit = widgetAt(w, local);
  const QPointF inHit = hit->mapFrom(top, at);
  QWheelEvent event(inHit, top->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(hit, &event);
}

}  // namespace window_input
