#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <chrono>
#include <functional>

#include "util/scheduler.h"

namespace puzzle {
class PuzzleEngine;
}  // namespace puzzle

namespace screens::detail {

// How long a key's surface takes to change.
inline constexpr std::chrono::milliseconds surfaceFadeTime{200};

// What a key's surface shows: its fill and its outline (transparent for none).
struct KeySurface {
  QColor fill;
  QColor ring;
  bool operator==(const KeySurface &) const = default;
};

// A key's surface on its way to the last one asked for: a new target starts a linear
// fade from whatever shows at that moment, repainting the key on each frame.
class SurfaceFade {
 public:
  SurfaceFade(QWidget &key, util::Scheduler &scheduler) : key_(key), scheduler_(scheduler) {}
  ~SurfaceFade() { frames_.cancel(); }
  SurfaceFade(const SurfaceFade &) = delete;
  SurfaceFade &operator=(const SurfaceFade &) = delete;

  // The first target shows at once.
  void setTarget(const KeySurface &target);
  const KeySurface &target() const { return to_; }
  KeySurface current() const;
  // True while the surface is on its way to the target.
  bool fading() const { return progress() < 1; }

 private:
  double progress() const;

  QWidget &key_;
  util::Scheduler &scheduler_;
  bool set_ = false;
  KeySurface from_;
  KeySurface to_;
  std::chrono::milliseconds start_{0};
  util::TaskHandle frames_;
};

// A digit key: the digit and, in the corner, how many of it are still missing. While
// pressed, the key's ink shades its surface.
class DigitKey : public QAbstractButton {
  Q_OBJECT

 public:
  DigitKey(int digit, util::Scheduler &scheduler, QWidget *parent = nullptr);

  int digit() const { return digit_; }
  int remaining() const { return remaining_; }
  bool candidateMode() const { return candidateMode_; }
  bool maxed() const { return remaining_ == 0; }
  void setState(int remaining, bool candidateMode, double scale);
  // The surface as painted now.
  KeySurface surface() const { return surface_.current(); }
  bool fading() const { return surface_.fading(); }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  void followScheme();

  SurfaceFade surface_;
  int digit_;
  int remaining_ = 9;
  bool candidateMode_ = false;
  double scale_ = 1;
};

enum class KeyIcon { undo, redo, assist, check, hint };

// An action key: an icon; gold when its mode is on, a red ring when its help was used. A
// long press (held for the style's press-and-hold interval) or a secondary click runs the
// long-press action instead of the tap. While an enabled key is held down, its ink shades
// its surface.
class ActionKey : public QAbstractButton {
  Q_OBJECT

 public:
  ActionKey(KeyIcon icon, util::Scheduler &scheduler, QWidget *parent = nullptr);

  void setLabel(const QString &label);
  void setLook(bool active, bool forfeited, double scale);
  bool active() const { return active_; }
  bool forfeited() const { return forfeited_; }
  // The surface as painted now.
  KeySurface surface() const { return surface_.current(); }
  bool fading() const { return surface_.fading(); }
  void setOnLongPress(std::function<void()> action) { onLongPress_ = std::move(action); }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void hideEvent(QHideEvent *event) override;

  void paintFace(bool enabled);
  void cancelHold();
  // Ends a press whose release will not come: the key is hidden or a modal window took over.
  virtual void cutPress();
  util::Scheduler &scheduler_;

 private:
  void followLook();

  SurfaceFade surface_;
  KeyIcon icon_;
  bool active_ = false;
  bool forfeited_ = false;
  double scale_ = 1;
  std::function<void()> onLongPress_;
  util::TaskHandle hold_;
  bool held_ = false;
};

// The check key: a press shows the check while held; held for 500 ms it latches with a
// tock; the next press switches it off on release. A secondary click toggles it latched.
class CheckKey : public ActionKey {
  Q_OBJECT

 public:
  struct Sound {
    std::function<bool()> enabled;
    std::function<void()> preloadTock;
    std::function<void()> playTock;
  };

  CheckKey(puzzle::PuzzleEngine &engine, util::Scheduler &scheduler, Sound sound,
           QWidget *parent = nullptr);
  ~CheckKey() override;

  bool pressed() const { return pressed_; }
  bool latched() const { return latched_; }

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void cutPress() override { pointerCancel(); }

 private:
  void latch();
  void cancelLatch();
  void pointerCancel();

  puzzle::PuzzleEngine &engine_;
  Sound sound_;
  bool pressed_ = false;
  bool latched_ = false;
  util::TaskHandle latchTimer_;
};

// How long a press on the check key must last to leave the check on.
inline constexpr std::chrono::milliseconds checkLatchDelay{500};

}  // namespace screens::detail
