#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/app_settings.h"
#include "puzzle/core/hint_model.h"
#include "puzzle/core/puzzle_types.h"
#include "puzzle/game/puzzle_engine.h"
#include "puzzle/hints/hint_explanation.h"
#include "util/scheduler.h"

class AppLocalizations;
class QLabel;
class QVBoxLayout;

namespace widgets {

namespace detail {

// The card's memory: the explanation built for a hint with one catalog and arrow setting,
// its beats as the objects handed to the engine, and the step player.
struct HintOverlayState {
  std::optional<puzzle::HintExplanation> keptExplanation;
  std::vector<std::shared_ptr<const puzzle::ExplanationStep>> beats;
  const AppLocalizations *explanationLocale = nullptr;
  std::shared_ptr<const puzzle::Hint> explainedHint;
  bool explainedWithArrows = false;
  std::optional<int> stepIndex;
  bool playing = false;
  util::TaskHandle timer;
};

// The beat's text as rich text: the characters from start to end (clamped to the text)
// in weight 800 and the colour, everything escaped.
QString beatMarkup(const QString &text, int start, int end, const QColor &color);

}  // namespace detail

// The card over the lower part of the play area while a hint is on screen: the mistake
// or the next step, why it holds, the apply action and, for explanations of two or more
// beats, a step player whose beat the engine shows on the board. Removing the card stops
// the player and takes its beat off the board without a notification of its own.
class HintOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr util::milliseconds kBeatPeriod{2600};

  // Without settings the explanations are built for hint arrows off.
  HintOverlay(puzzle::PuzzleEngine &engine, util::Scheduler &scheduler,
              const models::AppSettings *settings, std::function<void()> onDismiss,
              std::function<void()> onApply, QWidget *parent = nullptr);
  ~HintOverlay() override;

  // Another hint reaching the open card stops the player and shows its normal body.
  void setHint(std::shared_ptr<const puzzle::Hint> hint, puzzle::SudokuMapType mapType);
  const std::shared_ptr<const puzzle::Hint> &hint() const { return hint_; }

  // The height the card takes at a width, its content up to `limit`.
  int heightFor(int width, int limit) const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The least height at a width: its text scrolled, with about three lines of it in sight.
  int leastHeightForWidth(int width) const;

  // The step player; also what its buttons do.
  void startPlayer();
  void next(bool automatic = false);
  void previous();
  void togglePlaying();
  void stopPlayer();
  std::optional<int> stepIndex() const { return state_.stepIndex; }
  bool playing() const { return state_.playing; }
  // Rebuilds of the card's body since creation.
  int builds() const { return builds_; }

 protected:
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  const puzzle::HintExplanation &explanation(const AppLocalizations &l10n);
  void forgetExplanation();
  void showBeat();
  void arm();
  void rebuild();
  void buildNormal(QVBoxLayout *layout, const AppLocalizations &l10n, const QColor &text);
  void buildPlayer(QVBoxLayout *layout, const AppLocalizations &l10n, const QColor &text);
  void followSettings();

  puzzle::PuzzleEngine &engine_;
  util::Scheduler &scheduler_;
  QPointer<const models::AppSettings> settings_;
  bool arrows() const;
  std::function<void()> onDismiss_;
  std::function<void()> onApply_;
  std::shared_ptr<const puzzle::Hint> hint_;
  puzzle::SudokuMapType mapType_ = puzzle::SudokuMapType::square;
  detail::HintOverlayState state_;
  QFrame *card_;
  QPointer<QWidget> body_;
  int builds_ = 0;
  // When the card last changed between its normal body and the player: the second press of
  // a double click there lands on the new body's buttons and is not theirs.
  bool shownPlayer_ = false;
  std::optional<util::milliseconds> switchedAt_;
};

}  // namespace widgets
