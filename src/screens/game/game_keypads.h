#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include "screens/game/game_keys.h"
#include "screens/game/keypad_layout.h"

class QDialog;

namespace models {
class AppSettings;
}  // namespace models

namespace puzzle {
class PuzzleEngine;
}  // namespace puzzle

namespace screens {

// What the keys use besides the engine and the settings.
struct KeypadHooks {
  // Shows a floating message over the window of `place`, replacing the one shown.
  std::function<void(QWidget *place, const QString &text, std::chrono::milliseconds shown)>
      showMessage;
  // Hides the floating message shown over the window of `place`, if any.
  std::function<void(QWidget *place)> hideMessage;
  std::function<void()> preloadTock;
  std::function<void()> playTock;
  // The timers of the keys; the system's when null.
  util::Scheduler *scheduler = nullptr;
};

// A digit from a key: toggles the candidate in candidate mode, else places it (or clears
// the cell holding it); without a selection or on a given it toggles the highlighted digit.
void keypadOnDigit(puzzle::PuzzleEngine &engine, int digit, bool candidateMode);
// Asks for a hint: shows it and selects its target cell, or says there is none.
void keypadShowHint(puzzle::PuzzleEngine &engine, QWidget *place, const KeypadHooks &hooks);
// The two confirmations, opened as window-modal dialogs; the dialog deletes itself.
QDialog *keypadConfirmRestart(puzzle::PuzzleEngine &engine, QWidget *parent);
QDialog *keypadConfirmResetElimination(puzzle::PuzzleEngine &engine, QWidget *parent);

// Whether the keypad is in candidate mode: the selected cell shows its candidates.
bool keypadCandidateMode(const puzzle::PuzzleEngine &engine);

inline constexpr std::chrono::milliseconds noHintShown{6000};
inline constexpr std::chrono::milliseconds solvedHintShown{3000};

namespace detail {

// The keys over the engine, refreshed on each change of the engine, the settings and the
// language. The portrait keypad lays them out in two rows, the landscape one in a block.
class Keypad : public QWidget {
  Q_OBJECT

 public:
  Keypad(puzzle::PuzzleEngine &engine, models::AppSettings &settings, KeypadHooks hooks,
         QWidget *parent = nullptr);

  DigitKey *digitKey(int digit) const { return digits_[digit - 1]; }
  ActionKey *undoKey() const { return undo_; }
  ActionKey *redoKey() const { return redo_; }
  ActionKey *assistKey() const { return assist_; }
  CheckKey *checkKey() const { return check_; }
  ActionKey *hintKey() const { return hint_; }
  // The action keys shown, in order.
  std::vector<ActionKey *> actionKeys() const;
  // How often the keys were brought up to date; a tick leaves it alone.
  int refreshes() const { return refreshes_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  virtual KeypadGeometry geometryFor(QSizeF size, int actionCount) const;

 private:
  void refresh();
  void retranslate();
  void place();

  puzzle::PuzzleEngine &engine_;
  models::AppSettings &settings_;
  KeypadHooks hooks_;
  std::array<DigitKey *, 9> digits_{};
  ActionKey *undo_ = nullptr;
  ActionKey *redo_ = nullptr;
  ActionKey *assist_ = nullptr;
  CheckKey *check_ = nullptr;
  ActionKey *hint_ = nullptr;
  double scale_ = 1;
  int refreshes_ = 0;
  // What the last refresh saw, so a tick that changes nothing shown does no work.
  QByteArray shown_;
};

class LandscapeKeypad : public Keypad {
  Q_OBJECT

 public:
  using Keypad::Keypad;

 protected:
  KeypadGeometry geometryFor(QSizeF size, int actionCount) const override;
};

}  // namespace detail

}  // namespace screens
