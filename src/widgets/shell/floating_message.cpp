/*
 * Shows one temporary label per window, found again by its object name rather than through a
 * stored pointer. showFloatingMessage retires the label already there, then creates one that
 * places itself, starts its timer and watches events through filters. Timeout, a click over it or
 * a newer message ends it. In each case the name is cleared before the deferred deletion, so
 * lookups no longer find it.
 */
#include "widgets/shell/floating_message.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "theme/app_theme.h"

namespace widgets {

namespace {

constexpr char messageName[] = "grivelleFloatingMessage";

// The label over the window's content; follows the window's size.
class FloatingLabel : public QLabel {
 public:
  explicit FloatingLabel(QWidget *window) : QLabel(window) {
    setObjectName(QLatin1String(messageName));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(12);
    restyle();
    connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
            &FloatingLabel::restyle);
    // Clicks go through to the controls below; one over the message dismisses it too.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    // The label is transparent to the mouse and gets no presses itself; filtering the
    // application's events lets it see those meant for other widgets.
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &FloatingLabel::dismiss);
    timer_.setSingleShot(true);
  }

  void showFor(const QString &text, std::chrono::milliseconds shown) {
    setText(text);
    place();
    show();
    raise();
    timer_.start(shown);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
      // The press may be aimed at any widget, so its global position is mapped into the label. The
      // event is not consumed, and the control below still receives it.
      const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
      if (rect().contains(mapFromGlobal(at))) dismiss();
    }
    return QLabel::eventFilter(watched, event);
  }

 private:
  // Opaque, and the page's opposite: dark on the light schemes, light on midnight, so that
  // neither the page below nor its corners blur into it.
  void restyle() {
    const bool dark = theme::AppTheme::scheme().brightness == theme::Brightness::dark;
    const QColor fill = dark ? theme::AppTheme::clueText() : QColor(0x32, 0x32, 0x32);
    const QColor ink = dark ? theme::AppTheme::bg() : QColor(Qt::white);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; }")
                      .arg(fill.name(), ink.name()));
  }

  void dismiss() {
    // deleteLater leaves the label a child of the window until the event loop runs; without its
    // name, labelOf cannot return it in the meantime.
    setObjectName(QString());
    hide();
    deleteLater();
  }

  void place() {
    QWidget *window = parentWidget();
    // Leaves 16 pixels on each side up to a width of 560, but never goes below 80. A 1000 wide
    // window gives 560 at x 220, a 400 wide one gives 368 at x 16. The width is fixed before
    // adjustSize because the wrapped text's height depends on it.
    const int width = std::min(560, window->width() - 32);
    setFixedWidth(std::max(width, 80));
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - 24);
  }

  QTimer timer_;
};

FloatingLabel *labelOf(const QWidget *place) {
  if (place == nullptr) return nullptr;
  QWidget *window = place->window();
  // FloatingLabel has no Q_OBJECT of its own, so the search is for a QLabel and the cast below
  // rests on the name alone.
  auto *label = window->findChild<QLabel *>(QLatin1String(messageName), Qt::FindDirectChildrenOnly);
  return static_cast<FloatingLabel *>(label);
}

}  // namespace

void showFloatingMessage(QWidget *place, const QString &text, std::chrono::milliseconds shown) {
  if (place == nullptr) return;
  if (FloatingLabel *old = labelOf(place)) {
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  auto *label = new FloatingLabel(place->window());
  label->showFor(text, shown);
}

QString currentFloatingMessage(const QWidget *place) {
  FloatingLabel *label = labelOf(place);
  // isHidden looks at the label's own state, so a message still counts while its window is not on
  // screen.
  return label != nullptr && !label->isHidden() ? label->text() : QString();
}

}  // namespace widgets
