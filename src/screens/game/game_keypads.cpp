/*
 * Connects the keypad to the puzzle engine: presses become engine calls, and the engine's state is
 * pushed back to the keys. The handlers connected here leave the look of the keys alone; the
 * engine's changed signal runs refresh(), which passes new states on only when something shown
 * differs from last time. place() works out the scale and the rectangles and then forces a
 * refresh, while refresh() calls place() when the hint key appears or goes. The confirmation
 * dialogs open without blocking and act on the engine once accepted.
 */
#include "screens/game/game_keypads.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "puzzle/game/puzzle_engine.h"
#include "theme/app_theme.h"

namespace screens {

void keypadOnDigit(puzzle::PuzzleEngine &engine, int digit, bool candidateMode) {
  const int selected = engine.selectedCell();
  // A negative index stands for no selection and must not reach cell(). An empty result from
  // cell() is treated the same way below.
  const auto cell = selected >= 0 ? engine.cell(selected) : std::nullopt;
  if (!cell || cell->given != 0) {
    engine.setHighlightedDigit(digit);
    return;
  }
  // With 5 in the cell, key 5 sends 0, which empties it, and key 7 sends 7, replacing the 5
  // without clearing it first.
  if (candidateMode)
    engine.toggleElimBit(selected, digit);
  else
    engine.setUserAnswer(selected, cell->userDigit == digit ? 0 : digit);
}

void keypadShowHint(puzzle::PuzzleEngine &engine, QWidget *place, const KeypadHooks &hooks) {
  auto hint = engine.requestHint();
  if (!hint) {
    // Removes what an earlier request may have left on screen, the hint and its floating message,
    // even when no new message can be shown because the hook or the translations are missing.
    engine.dismissHint();
    if (hooks.hideMessage) hooks.hideMessage(place);
    const auto *l10n = AppLocalizations::of(place);
    if (hooks.showMessage && l10n) {
      if (engine.solved())
        hooks.showMessage(place, l10n->gamePuzzleSolvedHint(), solvedHintShown);
      else
        hooks.showMessage(place, l10n->gameNoHintAvailable(), noHintShown);
    }
    return;
  }
  // A mistake comes before a technique, and a technique's placement before the target of its first
  // step; the empty test guards front(). If nothing names a cell, the target stays unset and the
  // selection is left where it is.
  std::optional<int> target;
  if (hint->mistake) {
    target = hint->mistake->cell;
  } else if (hint->technique) {
    if (hint->technique->placement)
      target = hint->technique->placement->cell;
    else if (!hint->technique->steps.empty())
      target = hint->technique->steps.front().target.cell;
  }
  if (target) engine.selectCell(*target);
  engine.showHint(hint);
}

bool keypadCandidateMode(const puzzle::PuzzleEngine &engine) {
  const int selected = engine.selectedCell();
  if (selected < 0) return false;
  const auto cell = engine.cell(selected);
  return cell && cell->smallMode;
}

namespace {

// Returns right after opening. The answer comes later through the accepted signal, so onConfirm
// must own or guard whatever it uses; rejecting the dialog does not run it. The returned pointer
// is good only until the dialog closes, because closing deletes it.
QDialog *confirmDialog(QWidget *parent, const QString &title, const QString &content,
                       const QString &cancel, const QString &confirm,
                       std::function<void()> onConfirm) {
  auto *dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto *column = new QVBoxLayout(dialog);
  auto *heading = new QLabel(title, dialog);
  QFont font = heading->font();
  font.setPixelSize(20);
  heading->setFont(font);
  column->addWidget(heading);
  auto *text = new QLabel(content, dialog);
  text->setWordWrap(true);
  column->addWidget(text);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *cancelButton = new QPushButton(cancel, dialog);
  // The object names do not depend on the language, so the buttons can be found whatever text they
  // show.
  cancelButton->setObjectName(QStringLiteral("cancel"));
  cancelButton->setFlat(true);
  auto *confirmButton = new QPushButton(confirm, dialog);
  confirmButton->setObjectName(QStringLiteral("confirm"));
  confirmButton->setProperty(theme::filledButtonProperty, true);
  // Return confirms, unless another button has the focus.
  confirmButton->setDefault(true);
  buttons->addWidget(cancelButton);
  buttons->addWidget(confirmButton);
  column->addLayout(buttons);
  QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirmButton, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(dialog, &QDialog::accepted, dialog, std::move(onConfirm));
  dialog->open();
  return dialog;
}

}  // namespace

QDialog *keypadConfirmRestart(puzzle::PuzzleEngine &engine, QWidget *parent) {
  const auto *l10n = AppLocalizations::of(parent);
  // Without translations no dialog opens and the caller gets null.
  if (!l10n) return nullptr;
  // The dialog outlives this call, and the engine could be deleted while it is open. The guarded
  // pointer then reads null and confirming does nothing, where a captured reference would dangle.
  QPointer<puzzle::PuzzleEngine> target(&engine);
  return confirmDialog(parent, l10n->gameStartOverTitle(), l10n->gameStartOverContent(),
                       l10n->gameCancel(), l10n->gameStartOverConfirm(), [target] {
                         if (target) target->restart();
                       });
}

QDialog *keypadConfirmResetElimination(puzzle::PuzzleEngine &engine, QWidget *parent) {
  const auto *l10n = AppLocalizations::of(parent);
  if (!l10n) return nullptr;
  QPointer<puzzle::PuzzleEngine> target(&engine);
  return confirmDialog(parent, l10n->gameResetEliminationTitle(),
                       l10n->gameResetEliminationContent(), l10n->gameCancel(),
                       l10n->gameResetConfirm(), [target] {
                         if (target) target->resetElimination();
                       });
}

namespace detail {

Keypad::Keypad(puzzle::PuzzleEngine &engine, models::AppSettings &settings, KeypadHooks hooks,
               QWidget *parent)
    : QWidget(parent), engine_(engine), settings_(settings), hooks_(std::move(hooks)) {
  // Has to come before the keys are built, as they are handed this reference; the scheduler must
  // outlive them.
  if (!hooks_.scheduler) hooks_.scheduler = &util::Scheduler::system();
  auto &scheduler = *hooks_.scheduler;
  for (int d = 1; d <= 9; ++d) {
    auto *key = new DigitKey(d, scheduler, this);
    digits_[d - 1] = key;
    // The mode is read at the click and not when connecting, since the selected cell can change
    // between presses.
    connect(key, &QAbstractButton::clicked, this,
            [this, key] { keypadOnDigit(engine_, key->digit(), keypadCandidateMode(engine_)); });
  }
  undo_ = new ActionKey(KeyIcon::undo, scheduler, this);
  connect(undo_, &QAbstractButton::clicked, this, [this] { engine_.undo(); });
  // ActionKey also runs this on a right click.
  undo_->setOnLongPress([this] { keypadConfirmRestart(engine_, this); });
  redo_ = new ActionKey(KeyIcon::redo, scheduler, this);
  connect(redo_, &QAbstractButton::clicked, this, [this] { engine_.redo(); });
  assist_ = new ActionKey(KeyIcon::assist, scheduler, this);
  connect(assist_, &QAbstractButton::clicked, this, [this] { engine_.toggleDigitAssistant(); });
  assist_->setOnLongPress([this] { keypadConfirmResetElimination(engine_, this); });
  // The setting is asked through a function, so switching the sound effects counts from the next
  // latch on.
  CheckKey::Sound sound{[this] { return settings_.values().soundEffects; }, hooks_.preloadTock,
                        hooks_.playTock};
  check_ = new CheckKey(engine_, scheduler, std::move(sound), this);
  hint_ = new ActionKey(KeyIcon::hint, scheduler, this);
  connect(hint_, &QAbstractButton::clicked, this,
          [this] { keypadShowHint(engine_, this, hooks_); });

  connect(&engine_, &puzzle::PuzzleEngine::changed, this, &Keypad::refresh);
  connect(&settings_, &models::AppSettings::changed, this, &Keypad::refresh);
  // A palette change alters none of the values refresh() compares, so it would return early; the
  // repaint is requested directly.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { update(); });
  // If no translations are found yet, the labels stay unset until changeEvent() tries again.
  retranslate();
  refresh();
}

// The order matches the rectangles in place(), and the count, 4 or 5, decides the layout.
std::vector<ActionKey *> Keypad::actionKeys() const {
  std::vector<ActionKey *> keys{undo_, redo_, assist_, check_};
  if (settings_.values().enableHints) keys.push_back(hint_);
  return keys;
}

void Keypad::refresh() {
  const auto remaining = engine_.remainingDigits();
  const bool candidates = keypadCandidateMode(engine_);
  const bool hintsOn = settings_.values().enableHints;
  const bool hintEnabled = engine_.ffi() && !engine_.solved();
  // Packs what the keys show into 18 bytes: nine digit counts and nine flags. A value shown by a
  // key but absent here would go stale, as its change would pass unnoticed.
  QByteArray shown;
  for (int d = 1; d <= 9; ++d) shown.append(char(remaining[d]));
  for (bool flag : {candidates, hintsOn, hintEnabled, engine_.hasUndo(), engine_.hasRedo(),
                    engine_.digitAssistant(), engine_.checkAnswer(), engine_.hadCheckError(),
                    engine_.hintsUsed()})
    shown.append(flag ? '1' : '0');
  if (shown == shown_) return;
  shown_ = shown;
  ++refreshes_;

  for (int d = 1; d <= 9; ++d) digits_[d - 1]->setState(remaining[d], candidates, scale_);
  undo_->setEnabled(engine_.hasUndo());
  undo_->setLook(false, false, scale_);
  redo_->setEnabled(engine_.hasRedo());
  redo_->setLook(false, false, scale_);
  assist_->setLook(engine_.digitAssistant(), false, scale_);
  check_->setLook(engine_.checkAnswer(), engine_.hadCheckError(), scale_);
  hint_->setEnabled(hintEnabled);
  hint_->setLook(false, engine_.hintsUsed(), scale_);
  // isVisibleTo() also answers correctly while the keypad itself is not on screen. A change
  // between 4 and 5 keys needs a new layout, and place() then enters refresh() again; that nested
  // run finds the visibility already right, so it goes no deeper.
  if (hint_->isVisibleTo(this) != hintsOn) {
    hint_->setVisible(hintsOn);
    place();
  }
}

void Keypad::retranslate() {
  const auto *l10n = AppLocalizations::of(this);
  if (!l10n) return;
  undo_->setLabel(l10n->toolbarUndo());
  redo_->setLabel(l10n->toolbarRedo());
  assist_->setLabel(l10n->toolbarAssist());
  check_->setLabel(l10n->toolbarCheck());
  hint_->setLabel(l10n->toolbarHint());
}

void Keypad::changeEvent(QEvent *event) {
  // A new parent can bring translations that were not found before.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
    retranslate();
  QWidget::changeEvent(event);
}

// While the constructor runs, calls resolve to this version even for the landscape keypad; its
// first resize event then lays the keys out through the override.
KeypadGeometry Keypad::geometryFor(QSizeF size, int actionCount) const {
  return portraitKeypad(size, actionCount);
}

void Keypad::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

void Keypad::place() {
  const auto keys = actionKeys();
  const auto geometry = geometryFor(QSizeF(size()), int(keys.size()));
  scale_ = geometry.scale;
  for (int d = 0; d < 9; ++d) digits_[d]->setGeometry(geometry.digits[d].toRect());
  // Keys and rectangles are matched by index, so the layout must return at least as many actions
  // as it was asked for.
  for (size_t i = 0; i < keys.size(); ++i) keys[i]->setGeometry(geometry.actions[i].toRect());
  // The scale is not part of the compared state. Without this, a resize that changes nothing else
  // would return early and leave text and icons at the old size.
  shown_.clear();
  refresh();
}

KeypadGeometry LandscapeKeypad::geometryFor(QSizeF size, int actionCount) const {
  return landscapeKeypad(size, actionCount);
}

}  // namespace detail

}  // namespace screens
