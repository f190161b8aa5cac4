/*
 * Draws the digit and action keys and turns mouse input into clicks, long presses and latched
 * checking. Each key takes its background from a SurfaceFade, which blends from the colours on
 * show to the new ones by the scheduler's clock and requests repaints until it is done.
 * setState(), setLook() and setTarget() return early when nothing changed, so they can be called
 * freely. Plain clicks are left to QAbstractButton, except on the check key, which handles press
 * and release itself. A press cut off by a modal window or by hiding the key is ended without
 * waiting for its release.
 */
#include "screens/game/game_keys.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include <algorithm>
#include <memory>

#include "puzzle/game/puzzle_engine.h"
#include "theme/app_theme.h"
#include "widgets/board/cell_flags.h"

namespace screens::detail {

using theme::AppTheme;

namespace {

// How strongly a held key's ink shades its surface.
constexpr float pressedInkAlpha = 0.12f;

// Painted from the bottom up as fill, pressed ink and ring, so the ink does not tint the ring.
void paintSurface(QPainter &p, const QRectF &rect, const KeySurface &surface, bool pressed) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(surface.fill);
  p.drawRoundedRect(rect, 6, 6);
  if (pressed) {
    // The ink darkens a light surface and lights up a dark one.
    QColor ink = AppTheme::clueText();
    ink.setAlphaF(pressedInkAlpha);
    p.setBrush(ink);
    p.drawRoundedRect(rect, 6, 6);
  }
  if (surface.ring.alpha() > 0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(surface.ring, 2));
    // A 2 px pen spreads 1 px to each side of its path, so the inset of 1 keeps the ring inside
    // the rectangle and unclipped at the widget's edge.
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 6, 6);
  }
}

// Without the forfeit the ring stays red at alpha 0, so the two states differ in alpha alone when
// faded, and paintSurface() skips the invisible ring.
KeySurface keySurface(bool forfeited) {
  QColor ring = AppTheme::hintRed();
  if (!forfeited) ring.setAlpha(0);
  return {AppTheme::keypadBg(), ring};
}

// An arrow along an arc, for undo (pointing left) and redo (mirrored).
void paintTurnArrow(QPainter &p, const QRectF &r, bool mirrored) {
  p.save();
  if (mirrored) {
    // Together these map x to twice the centre minus x: in a box from 10 to 32, 10 becomes 32 and
    // the picture flips in place. The save and restore around it keep the flip from later drawing.
    p.translate(r.center().x() * 2, 0);
    p.scale(-1, 1);
  }
  const double u = r.width();
  QPainterPath arc;
  arc.moveTo(r.left() + 0.25 * u, r.top() + 0.42 * u);
  arc.lineTo(r.left() + 0.62 * u, r.top() + 0.42 * u);
  // Starts at the top of the circle and sweeps 180 degrees clockwise to its bottom. The circle
  // spans 0.42 to 0.82 of u both ways, so its top lies at x 0.62, just where the line before it
  // ends.
  arc.arcTo(QRectF(r.left() + 0.42 * u, r.top() + 0.42 * u, 0.4 * u, 0.4 * u), 90, -180);
  arc.lineTo(r.left() + 0.4 * u, r.top() + 0.82 * u);
  p.drawPath(arc);
  QPainterPath head;
  head.moveTo(r.left() + 0.38 * u, r.top() + 0.24 * u);
  head.lineTo(r.left() + 0.18 * u, r.top() + 0.42 * u);
  head.lineTo(r.left() + 0.38 * u, r.top() + 0.6 * u);
  p.drawPath(head);
  p.restore();
}

void paintIcon(QPainter &p, KeyIcon icon, const QRectF &r, const QColor &color) {
  const double u = r.width();
  // At a width of 22 the stroke is 2 px; below 16.5 the floor of 1.5 takes over so small icons do
  // not thin out.
  QPen pen(color, std::max(1.5, u / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case KeyIcon::undo: paintTurnArrow(p, r, false); break;
    case KeyIcon::redo: paintTurnArrow(p, r, true); break;
    case KeyIcon::assist: {
      p.drawLine(QPointF(r.left() + 0.15 * u, r.bottom() - 0.15 * u),
                 QPointF(r.left() + 0.62 * u, r.top() + 0.38 * u));
      // Sparkles about the wand's tip.
      const QPointF tip(r.left() + 0.72 * u, r.top() + 0.28 * u);
      // Each spoke runs from 0.1 to 0.22 of the width away from the tip. None points down and
      // left, where the wand comes in.
      for (const auto &d : {QPointF(0, -1), QPointF(1, 0), QPointF(0.7, 0.7), QPointF(-0.7, -0.7)})
        p.drawLine(tip + d * 0.1 * u, tip + d * 0.22 * u);
      break;
    }
    case KeyIcon::check: {
      p.drawEllipse(r.adjusted(0.08 * u, 0.08 * u, -0.08 * u, -0.08 * u));
      QPainterPath mark;
      mark.moveTo(r.left() + 0.3 * u, r.top() + 0.52 * u);
      mark.lineTo(r.left() + 0.45 * u, r.top() + 0.66 * u);
      mark.lineTo(r.left() + 0.72 * u, r.top() + 0.36 * u);
      p.drawPath(mark);
      break;
    }
    case KeyIcon::hint: {
      p.drawEllipse(QRectF(r.left() + 0.25 * u, r.top() + 0.08 * u, 0.5 * u, 0.5 * u));
      p.drawLine(QPointF(r.left() + 0.4 * u, r.top() + 0.7 * u),
                 QPointF(r.left() + 0.6 * u, r.top() + 0.7 * u));
      p.drawLine(QPointF(r.left() + 0.42 * u, r.top() + 0.84 * u),
                 QPointF(r.left() + 0.58 * u, r.top() + 0.84 * u));
      break;
    }
  }
}

}  // namespace

void SurfaceFade::setTarget(const KeySurface &target) {
  // Asking again for the target already under way must not restart the fade.
  if (set_ && target == to_) return;
  // The first target is taken at once, as there is no earlier colour to fade from.
  if (!set_) {
    set_ = true;
    from_ = to_ = target;
    key_.update();
    return;
  }
  // Read before to_ and start_ change, because current() is computed from them. A target arriving
  // in the middle of a fade thus goes on from the blend on screen, without a jump.
  from_ = current();
  to_ = target;
  start_ = scheduler_.now();
  frames_.cancel();
  frames_ = scheduler_.onFrame(
      [this](std::chrono::milliseconds) {
        // The last frame stops the callback, which would otherwise repaint the key forever, and
        // still requests the repaint that shows the final colours.
        if (progress() >= 1) frames_.cancel();
        key_.update();
      },
      &key_);
  key_.update();
}

// The share comes from elapsed time and not from counted frames, so late frames skip ahead instead
// of slowing the fade. A quarter of surfaceFadeTime gives 0.25, and anything past the end stays at
// 1.
double SurfaceFade::progress() const {
  const auto since = scheduler_.now() - start_;
  return std::clamp(double(since.count()) / double(surfaceFadeTime.count()), 0.0, 1.0);
}

KeySurface SurfaceFade::current() const {
  const double t = progress();
  if (t >= 1) return to_;
  return {widgets::mixColors(from_.fill, to_.fill, t), widgets::mixColors(from_.ring, to_.ring, t)};
}

DigitKey::DigitKey(int digit, util::Scheduler &scheduler, QWidget *parent)
    : QAbstractButton(parent), surface_(*this, scheduler), digit_(digit) {
  setText(QString::number(digit));
  // A click on a key must not take the keyboard focus from the widget that has it.
  setFocusPolicy(Qt::NoFocus);
  // As the first target this shows at once; later palette changes fade.
  followScheme();
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &DigitKey::followScheme);
}

void DigitKey::followScheme() { surface_.setTarget(keySurface(false)); }

void DigitKey::setState(int remaining, bool candidateMode, double scale) {
  if (remaining == remaining_ && candidateMode == candidateMode_ && scale == scale_) return;
  remaining_ = remaining;
  candidateMode_ = candidateMode;
  scale_ = scale;
  update();
}

void DigitKey::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // The opacity applies to everything painted after it, the surface and the count included.
  if (maxed()) p.setOpacity(0.45);
  paintSurface(p, rect(), surface_.current(), isDown() && isEnabled());
  QFont font = this->font();
  font.setWeight(QFont::DemiBold);
  // At scale 1.5 a digit is 27 px, or 20 px in candidate mode. The floor of 1 is there because
  // QFont rejects a pixel size of zero or less.
  font.setPixelSize(std::max(1, qRound((candidateMode_ ? 13 : 18) * scale_)));
  p.setFont(font);
  p.setPen(maxed()          ? AppTheme::gridLine()
           : candidateMode_ ? AppTheme::pencilText()
                            : AppTheme::clueText());
  p.drawText(rect(), Qt::AlignCenter, text());
  font.setPixelSize(std::max(1, qRound(9 * scale_)));
  p.setFont(font);
  // White reads on the dark keys of midnight only; the light keys take the clue colour.
  p.setPen(remaining_ == 0 ? AppTheme::gridLine()
                           : theme::readableOn(Qt::white, AppTheme::keypadBg(),
                                               AppTheme::clueText()));
  p.drawText(rect().adjusted(0, 0, -3, -3), Qt::AlignRight | Qt::AlignBottom,
             QString::number(remaining_));
}

bool DigitKey::event(QEvent *event) {
  // A modal window takes the pointer: the release never comes here.
  if (event->type() == QEvent::WindowBlocked) setDown(false);
  return QAbstractButton::event(event);
}

void DigitKey::hideEvent(QHideEvent *event) {
  // A key hidden during a press may get no release to raise it.
  setDown(false);
  QAbstractButton::hideEvent(event);
}

ActionKey::ActionKey(KeyIcon icon, util::Scheduler &scheduler, QWidget *parent)
    : QAbstractButton(parent), scheduler_(scheduler), surface_(*this, scheduler), icon_(icon) {
  setFocusPolicy(Qt::NoFocus);
  followLook();
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &ActionKey::followLook);
}

// The surface depends on forfeited_ alone; when just active_ changes, setTarget() sees equal
// colours and does nothing.
void ActionKey::followLook() { surface_.setTarget(keySurface(forfeited_)); }

// The face shows only an icon, so the name is given through the tooltip and to screen readers.
void ActionKey::setLabel(const QString &label) {
  setToolTip(label);
  setAccessibleName(label);
}

void ActionKey::setLook(bool active, bool forfeited, double scale) {
  if (active == active_ && forfeited == forfeited_ && scale == scale_) return;
  active_ = active;
  forfeited_ = forfeited;
  scale_ = scale;
  followLook();
  update();
}

void ActionKey::paintEvent(QPaintEvent *) { paintFace(isEnabled()); }

void ActionKey::paintFace(bool enabled) {
  QPainter p(this);
  paintSurface(p, rect(), surface_.current(), enabled && isDown());
  const double side = 22 * scale_;
  // Centres the icon: at scale 1 on a key of 60 x 40 the box starts at (19, 9).
  const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2),
                   QSizeF(side, side));
  // Gold reads on the dark keys of midnight only; the light keys take the dim gold.
  const QColor color = active_   ? theme::readableOn(AppTheme::winGold(), AppTheme::keypadBg(),
                                                     AppTheme::progressDim(), 3.0)
                       : enabled ? AppTheme::clueText()
                                 // Dimmed, yet it still shows the key is there.
                                 : AppTheme::quietIcon();
  paintIcon(p, icon_, box, color);
}

void ActionKey::mousePressEvent(QMouseEvent *event) {
  // A right click runs the long-press action at once. It returns before the base class sees the
  // press, so no click follows.
  if (event->button() == Qt::RightButton) {
    if (onLongPress_) onLongPress_();
    event->accept();
    return;
  }
  cancelHold();
  // If a dialog swallowed the release of an earlier hold, the flag is still set; left so, it would
  // eat this press's click.
  held_ = false;
  if (event->button() == Qt::LeftButton && onLongPress_) {
    const auto hold =
        std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    hold_ = scheduler_.after(
        hold,
        [this] {
          // The key stays down, and shaded, until the release.
          hold_ = {};
          // Set before the action runs, since the action may open a dialog and the later release
          // must already count as the end of a hold.
          held_ = true;
          if (onLongPress_) onLongPress_();
        },
        this);
  }
  QAbstractButton::mousePressEvent(event);
}

void ActionKey::mouseReleaseEvent(QMouseEvent *event) {
  cancelHold();
  // After a hold the release is kept from the base class, which would emit a click: holding undo
  // would then ask to restart and also undo. A release before the timer fires goes on below as a
  // normal click.
  if (held_) {
    held_ = false;
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

bool ActionKey::event(QEvent *event) {
  if (event->type() == QEvent::WindowBlocked) cutPress();
  return QAbstractButton::event(event);
}

void ActionKey::hideEvent(QHideEvent *event) {
  cutPress();
  QAbstractButton::hideEvent(event);
}

void ActionKey::cancelHold() {
  hold_.cancel();
  hold_ = {};
}

// Raises the key without a click. Stopping the timer keeps the long-press action from starting on
// a hidden or blocked key.
void ActionKey::cutPress() {
  cancelHold();
  setDown(false);
}

CheckKey::CheckKey(puzzle::PuzzleEngine &engine, util::Scheduler &scheduler, Sound sound,
                   QWidget *parent)
    : ActionKey(KeyIcon::check, scheduler, parent), engine_(engine), sound_(std::move(sound)) {
  if (sound_.preloadTock) sound_.preloadTock();
}

// The timer's callback uses this key, so it is stopped before the key goes.
CheckKey::~CheckKey() { cancelLatch(); }

// The base handler is not called, so this key emits no click from the mouse and starts no
// long-press timer. A right click switches checking on or off for good; a left press switches it
// on while held and latches it after checkLatchDelay.
void CheckKey::mousePressEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() == Qt::RightButton) {
    if (engine_.checkAnswer()) {
      engine_.setCheckAnswer(false);
      latched_ = false;
    } else {
      engine_.setCheckAnswer(true);
      latched_ = true;
      if (sound_.enabled && sound_.enabled() && sound_.playTock) sound_.playTock();
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  cancelLatch();
  pressed_ = true;
  latched_ = false;
  setDown(true);
  // Checking was already on, so no timer starts and latched_ stays false: the release turns
  // checking off. This is how a tap ends a latched check.
  if (engine_.checkAnswer()) return;
  engine_.setCheckAnswer(true);
  latchTimer_ = scheduler_.after(
      checkLatchDelay, [this] { latch(); }, this);
}

void CheckKey::latch() {
  latchTimer_ = {};
  latched_ = true;
  if (sound_.enabled && sound_.enabled() && sound_.playTock) sound_.playTock();
}

void CheckKey::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  cancelLatch();
  setDown(false);
  // A release whose press was already ended by pointerCancel() must not touch the engine.
  if (!pressed_) return;
  pressed_ = false;
  // Released before the delay, checking was only a peek and ends here; once latched, it stays on.
  if (!latched_) engine_.setCheckAnswer(false);
}

// Ends a press that gets no release. A peek is switched off, or checking would stay on with no one
// holding the key, while a latched check is kept.
void CheckKey::pointerCancel() {
  cancelLatch();
  if (pressed_ && !latched_) engine_.setCheckAnswer(false);
  pressed_ = false;
  setDown(false);
}

void CheckKey::cancelLatch() {
  latchTimer_.cancel();
  latchTimer_ = {};
}

}  // namespace screens::detail
