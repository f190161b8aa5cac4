/*
 * Lets the player choose a puzzle kind, generates it on an engine and turns the result, or an
 * entry of the puzzle queue, into a saved game. The dialog's handlers write the choice to members
 * and call rebuild, which brings the widgets in line with them; startGame hands the choice to the
 * engine and finishGame closes with the outcome. A runner wraps the dialog as a future, which
 * savedGameFromDialog follows with a snapshot of the engine. dequeueWithWait gives queue entries
 * instead, polling while there are none. Engines are read before they are disposed, since the
 * snapshot comes from their state.
 */
#include "screens/game/new_game_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

#include "l10n/app_localizations.h"
#include "models/puzzle_queue_store.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "theme/app_theme.h"
#include "util/puzzle_labels.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/spinner.h"

namespace screens {

using models::PuzzleQueueEntry;
using models::SavedGamePtr;
using puzzle::PuzzleEngine;

namespace {

constexpr int kPollMs = 500;

// Also the order of the chips. The constructor makes a chip for each entry and rebuild looks each
// one up again, so both must walk this same list.
constexpr std::array<SudokuDifficulty, 10> kDifficulties = {
    SudokuDifficulty::quickie,   SudokuDifficulty::easy,           SudokuDifficulty::moderatelyEasy,
    SudokuDifficulty::moderate,  SudokuDifficulty::moderatelyHard, SudokuDifficulty::hard,
    SudokuDifficulty::vicious,   SudokuDifficulty::fiendish,       SudokuDifficulty::hell,
    SudokuDifficulty::beyondHell};

QLabel *heading(QWidget *parent) {
  auto *label = new QLabel(parent);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

}  // namespace

namespace detail {

// The creation time is the moment of this call, not that of the generation. Fields not set here
// keep the defaults of SavedGameFields.
SavedGamePtr buildSavedGame(const QString &uuid, SudokuMapType map, SudokuAdjType adj,
                            SudokuDifficulty difficulty, int distance,
                            std::vector<uint8_t> puzzleBytes, std::vector<int> colorMap) {
  models::SavedGameFields f;
  f.uuid = uuid;
  f.created = models::Timestamp::now();
  f.difficulty = difficulty;
  f.mapType = map;
  f.adjType = adj;
  f.distance = distance;
  f.puzzleBytes = std::move(puzzleBytes);
  f.colorMap = std::move(colorMap);
  return models::SavedGame::make(std::move(f));
}

}  // namespace detail

// Starts from the kind the engine holds, so a caller presets the choice by setting the engine's
// kind first. The widgets are made without texts or checked states; the rebuild at the end fills
// them in.
NewGameDialog::NewGameDialog(PuzzleEngine &engine, QWidget *parent, puzzle::GenerationHooks hooks)
    : QDialog(parent),
      engine_(&engine),
      hooks_(std::move(hooks)),
      difficulty_(engine.difficulty()),
      mapType_(engine.mapType()),
      adjType_(engine.adjType()) {
  auto *outer = new QVBoxLayout(this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto *body = new QWidget(scroll_);
  // No alignment on the layout: an aligned layout gets its one-line size hint, and the
  // wrapped chips would lie outside it.
  content_ = new QVBoxLayout(body);
  scroll_->setWidget(body);
  outer->addWidget(scroll_, 1);

  auto *difficultyHeading = heading(body);
  difficultyHeading->setObjectName(QStringLiteral("difficultyHeading"));
  content_->addWidget(difficultyHeading);
  content_->addSpacing(8);
  auto *chipsHost = new QWidget(body);
  auto *chips = new widgets::FlowLayout(chipsHost, 8);
  auto *chipGroup = new QButtonGroup(this);
  for (SudokuDifficulty d : kDifficulties) {
    auto *chip = new QPushButton(chipsHost);
    chip->setCheckable(true);
    // Buttons in a dialog are auto-default unless told otherwise and would take Enter when
    // focused. With this off here, on the segments and on Cancel, Enter stays with Generate.
    chip->setAutoDefault(false);
    chip->setObjectName(QStringLiteral("chip_%1").arg(static_cast<int>(d)));
    // The enum's code serves as the group id and as the end of the object name: the click handler
    // turns the id back into a difficulty, and rebuild finds the chip by the name.
    chipGroup->addButton(chip, static_cast<int>(d));
    chips->addWidget(chip);
  }
  // idClicked follows clicks and not setChecked, so rebuild can set the checked states without
  // coming back here.
  connect(chipGroup, &QButtonGroup::idClicked, this, [this](int id) {
    difficulty_ = puzzle::difficultyFromCode(id);
    rebuild();
  });
  content_->addWidget(chipsHost);
  content_->addSpacing(16);

  auto *groupsHeading = heading(body);
  groupsHeading->setObjectName(QStringLiteral("groupsHeading"));
  content_->addWidget(groupsHeading);
  content_->addSpacing(8);
  auto *segments = new QHBoxLayout;
  segments->setSpacing(0);
  auto *segmentGroup = new QButtonGroup(this);
  for (SudokuMapType m : {SudokuMapType::square, SudokuMapType::irregular}) {
    auto *segment = new QPushButton(body);
    segment->setCheckable(true);
    segment->setAutoDefault(false);
    segment->setObjectName(m == SudokuMapType::square ? QStringLiteral("segmentSquare")
                                                      : QStringLiteral("segmentIrregular"));
    segmentGroup->addButton(segment, static_cast<int>(m));
    segments->addWidget(segment);
  }
  segments->addStretch(1);
  connect(segmentGroup, &QButtonGroup::idClicked, this, [this](int id) {
    mapType_ = puzzle::mapTypeFromCode(id);
    rebuild();
  });
  content_->addLayout(segments);
  content_->addSpacing(12);
  auto *xBox = new QCheckBox(body);
  xBox->setObjectName(QStringLiteral("xSudoku"));
  // Unlike idClicked, toggled also fires when code changes the state, which is why rebuild blocks
  // the box's signals.
  connect(xBox, &QCheckBox::toggled, this, [this](bool on) {
    adjType_ = on ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    rebuild();
  });
  content_->addWidget(xBox);
  content_->addStretch(1);

  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  cancel_->setFlat(true);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &NewGameDialog::reject);
  actions->addWidget(cancel_);
  generate_ = new QPushButton(this);
  generate_->setObjectName(QStringLiteral("generate"));
  generate_->setProperty(theme::filledButtonProperty, true);
  generate_->setDefault(true);
  // The text is emptied during a generation; this keeps the button from shrinking to the spinner.
  generate_->setMinimumWidth(96);
  auto *spinnerBox = new QHBoxLayout(generate_);
  spinnerBox->setContentsMargins(0, 0, 0, 0);
  spinner_ = new widgets::Spinner(generate_, 16, 2, Qt::white);
  spinnerBox->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
  connect(generate_, &QPushButton::clicked, this, &NewGameDialog::startGame);
  actions->addWidget(generate_);
  outer->addLayout(actions);

  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &NewGameDialog::rebuild);
  rebuild();
}

// generating_ stays true once a generation has started, even after it ended, so the engine is
// asked too whether there is still one to cancel.
NewGameDialog::~NewGameDialog() {
  // Going away mid-generation acts as Cancel; the caller hears the generation's end.
  if (generating_ && engine_ && engine_->generating()) engine_->cancelGeneration();
}

void NewGameDialog::changeEvent(QEvent *event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) rebuild();
}

void NewGameDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only the first show fits the height; a later one keeps the size the player gave the dialog.
  if (fitted_) return;
  fitted_ = true;
  // The scroll area asks for one line of chips; grow once to show them wrapped.
  const int needed = scroll_->widget()->layout()->totalHeightForWidth(scroll_->viewport()->width());
  const int extra = needed - scroll_->viewport()->height();
  if (extra <= 0) return;
  // With height 400, a viewport of 300 and 520 needed, extra is 220 and most 620; a screen with
  // 600 available limits it to 600. The max below keeps the dialog from shrinking where the screen
  // has less than its present height.
  int most = height() + extra;
  if (const QScreen *place = screen()) most = std::min(most, place->availableGeometry().height());
  resize(width(), std::max(height(), most));
}

// Safe to repeat: it reads the members and writes the widgets, never the other way round. It runs
// after each choice, at the start of a generation and on a change of language or palette, so a new
// text or colour belongs here and not in the constructor.
void NewGameDialog::rebuild() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  const QString selectedBg = theme::AppTheme::groupBorder().name();
  // White reads on the dark borders of the light schemes; midnight's are light.
  const QString selectedText =
      theme::readableOn(Qt::white, theme::AppTheme::groupBorder(), theme::AppTheme::bg()).name();
  const QString plainText = theme::AppTheme::clueText().name();
  for (SudokuDifficulty d : kDifficulties) {
    // The lookups here rest on the object names given in the constructor and are used without a
    // null check, so a name has to change in both places.
    auto *chip = findChild<QPushButton *>(QStringLiteral("chip_%1").arg(static_cast<int>(d)));
    const bool selected = d == difficulty_;
    chip->setText(l10n ? util::localized(*l10n, d) : QString());
    // In an exclusive group the checked button ignores setChecked(false). The old chip is released
    // when the new one is checked, so the order of the loop doesn't matter.
    chip->setChecked(selected);
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                  " border-radius: 8px; padding: 6px 12px; }")
                       .arg(selectedBg, selectedText)
                 : QStringLiteral("QPushButton { color: %1; border: 1px solid %1;"
                                  " border-radius: 8px; padding: 6px 12px; }")
                       .arg(plainText));
  }
  auto *square = findChild<QPushButton *>(QStringLiteral("segmentSquare"));
  auto *irregular = findChild<QPushButton *>(QStringLiteral("segmentIrregular"));
  square->setStyleSheet(theme::segmentStyleSheet(QStringLiteral("QPushButton"), true, false));
  irregular->setStyleSheet(theme::segmentStyleSheet(QStringLiteral("QPushButton"), false, true));
  square->setChecked(mapType_ == SudokuMapType::square);
  irregular->setChecked(mapType_ == SudokuMapType::irregular);
  auto *xBox = findChild<QCheckBox *>(QStringLiteral("xSudoku"));
  {
    // Without the blocker a changed state would emit toggled, whose handler calls rebuild again
    // from inside this one.
    const QSignalBlocker block(xBox);
    xBox->setChecked(adjType_ == SudokuAdjType::xSudoku);
  }
  if (l10n != nullptr) {
    setWindowTitle(l10n->newGameTitle());
    findChild<QLabel *>(QStringLiteral("difficultyHeading"))->setText(l10n->newGameDifficulty());
    findChild<QLabel *>(QStringLiteral("groupsHeading"))->setText(l10n->newGameGroups());
    findChild<QPushButton *>(QStringLiteral("segmentSquare"))->setText(l10n->mapTypeSquare());
    findChild<QPushButton *>(QStringLiteral("segmentIrregular"))->setText(l10n->mapTypeIrregular());
    xBox->setText(l10n->newGameXSudoku());
    cancel_->setText(l10n->newGameCancel());
    generate_->setText(generating_ ? QString() : l10n->newGameGenerate());
  }
  generate_->setEnabled(!generating_);
  spinner_->setVisible(generating_);
}

// During a generation this only asks the engine to stop. finishGame later closes through done(),
// which doesn't pass through here, so generating_ being still true doesn't hold the dialog open.
void NewGameDialog::reject() {
  if (!generating_) {
    QDialog::reject();
    return;
  }
  // Stays open: the dialog closes when the generation returns.
  if (engine_) engine_->cancelGeneration();
}

void NewGameDialog::startGame() {
  if (generating_ || !engine_) return;
  // Set before the engine is called, so that the rebuild disables Generate and shows the spinner
  // first, and a second start returns at once. It is not cleared again: one dialog runs one
  // generation.
  generating_ = true;
  rebuild();
  QFuture<bool> done;
  // Errors come in two ways: thrown by the call itself, caught here, or carried by the future,
  // handled below. Both end in finishGame(false).
  try {
    done = engine_->generateNewPuzzle(mapType_, adjType_, difficulty_, hooks_);
  } catch (const std::exception &error) {
    qDebug().noquote() << "generateNewPuzzle threw: " + QString::fromUtf8(error.what()) + "\n";
    finishGame(false);
    return;
  }
  // With this as context the handlers run in the dialog's thread, and not at all once the dialog
  // is gone. The first onFailed takes standard exceptions, the second whatever else was thrown.
  done.then(this,
            [this](bool ok) {
              qDebug().noquote() << "generateNewPuzzle returned ok=" << ok;
              finishGame(ok);
            })
      .onFailed(this,
                [this](const std::exception &error) {
                  qDebug().noquote()
                      << "generateNewPuzzle threw: " + QString::fromUtf8(error.what()) + "\n";
                  finishGame(false);
                })
      .onFailed(this, [this] {
        qDebug().noquote() << "generateNewPuzzle threw: unknown error\n";
        finishGame(false);
      });
}

void NewGameDialog::finishGame(bool ok) {
  qDebug().noquote() << "NewGameDialog: shown=" << isVisible() << " closing with " << ok;
  // done() hides the dialog and emits finished, from which the runner takes its answer.
  done(ok ? QDialog::Accepted : QDialog::Rejected);
}

DialogRunner newGameDialogRunner(QWidget *parent, puzzle::GenerationHooks hooks) {
  // The runner may be called after the parent has gone; the dialog then opens without one.
  QPointer<QWidget> host(parent);
  return [host, hooks](PuzzleEngine &engine) -> QFuture<bool> {
    // Shared because the handlers below are copied, while a QPromise can only be moved.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // A normal close answers twice: first from finished, then with false from destroyed after
    // deleteLater. The flag lets only the first through, as the promise may finish just once.
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](bool value) {
      if (*answered) return;
      *answered = true;
      promise->addResult(value);
      promise->finish();
    };
    auto *dialog = new NewGameDialog(engine, host.data(), hooks);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
      answer(result == QDialog::Accepted);
      dialog->deleteLater();
    });
    QPointer<PuzzleEngine> watched(&engine);
    // destroyed is emitted after ~NewGameDialog has run, so the cancel has been asked for by now,
    // though the engine may still be generating. The handler captures no dialog, which is no
    // longer usable here.
    QObject::connect(dialog, &QObject::destroyed, [watched, answer] {
      // Gone without an answer, e.g. with its page: the answer waits for the cancelled
      // generation to return, so the engine is not disposed under a running worker.
      if (!watched || !watched->generating()) {
        answer(false);
        return;
      }
      // Kept on the heap so that the handler can cut its own connection, which is known only after
      // connect returns.
      auto connection = std::make_shared<QMetaObject::Connection>();
      *connection =
          QObject::connect(watched.data(), &PuzzleEngine::changed, [watched, answer, connection] {
            // A change while the generation still runs is no end of it; wait for the next.
            if (watched && watched->generating()) return;
            QObject::disconnect(*connection);
            answer(false);
          });
    });
    // open() returns at once, without an event loop of its own, so the caller has the future
    // before the player answers.
    dialog->open();
    return promise->future();
  };
}

QFuture<std::optional<PuzzleQueueEntry>> dequeueWithWait(models::PuzzleQueueStore &queue,
                                                         SudokuMapType map, SudokuAdjType adj,
                                                         SudokuDifficulty difficulty,
                                                         std::function<bool()> keepWaiting,
                                                         std::function<void(bool)> onWaiting,
                                                         WaitStep wait) {
  auto promise = std::make_shared<QPromise<std::optional<PuzzleQueueEntry>>>();
  promise->start();
  QFuture<std::optional<PuzzleQueueEntry>> future = promise->future();
  // An entry already there is handed out at once: neither keepWaiting nor onWaiting is called.
  if (std::optional<PuzzleQueueEntry> entry = queue.dequeue(map, adj, difficulty)) {
    promise->addResult(std::move(entry));
    promise->finish();
    return future;
  }
  if (!wait) {
    wait = [](std::function<void()> step) {
      QTimer::singleShot(kPollMs, QCoreApplication::instance(), std::move(step));
    };
  }
  // What the wait needs after this function has returned. The queue is a guarded pointer, as it
  // may be destroyed during a pause.
  struct Wait {
    QPointer<models::PuzzleQueueStore> queue;
    SudokuMapType map;
    SudokuAdjType adj;
    SudokuDifficulty difficulty;
    std::function<bool()> keepWaiting;
    std::function<void(bool)> onWaiting;
    WaitStep wait;
    std::shared_ptr<QPromise<std::optional<PuzzleQueueEntry>>> promise;
    // onWaiting hears the end before the future gets its result. Call it once per wait, since it
    // finishes the promise.
    void end(std::optional<PuzzleQueueEntry> entry) {
      if (onWaiting) onWaiting(false);
      promise->addResult(std::move(entry));
      promise->finish();
    }
    // A destroyed queue stops the wait like a false from keepWaiting; without a keepWaiting
    // nothing else stops it.
    bool goOn() const { return queue && (!keepWaiting || keepWaiting()); }
  };
  auto state = std::make_shared<Wait>(Wait{&queue, map, adj, difficulty, std::move(keepWaiting),
                                           std::move(onWaiting), std::move(wait), promise});
  if (state->onWaiting) state->onWaiting(true);
  // One round of the wait. The function holds a pointer to itself, which keeps it and the state
  // alive between pauses; each way out clears it to break that cycle. With the default pause an
  // entry that arrives after 1.2 s is taken by the third poll, at 1.5 s.
  auto pass = std::make_shared<std::function<void()>>();
  *pass = [state, pass] {
    if (!state->goOn()) {
      state->end(std::nullopt);
      *pass = nullptr;
      return;
    }
    // Asked again in each round, so the kind keeps its priority for as long as the wait lasts.
    state->queue->prioritize(state->map, state->adj, state->difficulty);
    // The step starts the next round itself. A WaitStep that ran it at once, without returning
    // first, would nest the rounds on the stack.
    state->wait([state, pass] {
      // Checked again because the pause may have outlived the queue or the caller's interest.
      // Coming before the dequeue, it leaves an entry in the queue when the wait was stopped.
      if (!state->goOn()) {
        state->end(std::nullopt);
        *pass = nullptr;
        return;
      }
      if (auto entry = state->queue->dequeue(state->map, state->adj, state->difficulty)) {
        state->end(std::move(entry));
        *pass = nullptr;
        return;
      }
      (*pass)();
    });
  };
  (*pass)();
  return future;
}

SavedGamePtr savedGameFromEntry(const PuzzleQueueEntry &entry, const QString &uuid) {
  return puzzle::withScratchEngine([&](PuzzleEngine &engine) -> SavedGamePtr {
    auto instance = std::make_shared<puzzle::PuzzleFFI>();
    try {
      instance->restoreBytes(entry.puzzleBytes);
      instance->setupLoaded(entry.mapType, entry.adjType);
    } catch (...) {
      // The engine hasn't been given the instance yet, so its disposal on failure falls to this
      // function.
      instance->dispose();
      throw;
    }
    engine.setPuzzleKind(entry.mapType, entry.adjType, entry.difficulty);
    engine.loadFromFFI(instance, entry.colorMap);
    // The saved bytes are the engine's snapshot after loading, not the entry's own, and the
    // distance comes from the same engine.
    std::optional<std::vector<uint8_t>> bytes = engine.snapshotBytes();
    if (!bytes) return nullptr;
    return detail::buildSavedGame(uuid, entry.mapType, entry.adjType, entry.difficulty,
                                  engine.distance(), *bytes, entry.colorMap);
  });
}

SavedGamePtr savedGameFromEngine(const PuzzleEngine &engine, const QString &uuid) {
  std::optional<std::vector<uint8_t>> bytes = engine.snapshotBytes();
  if (!bytes) return nullptr;
  return detail::buildSavedGame(uuid, engine.mapType(), engine.adjType(), engine.difficulty(),
                                engine.distance(), *bytes, engine.colorMap());
}

// The kind given is only the starting choice: the saved game takes its kind from the engine
// afterwards. A throw from runDialog itself reaches the caller, while a failure inside the future
// becomes a null game.
QFuture<SavedGamePtr> savedGameFromDialog(const DialogRunner &runDialog, SudokuMapType map,
                                          SudokuAdjType adj, SudokuDifficulty difficulty,
                                          const QString &uuid) {
  // Deleted later, so that a generation's last signal never reaches a freed engine.
  std::shared_ptr<PuzzleEngine> engine(new PuzzleEngine, [](PuzzleEngine *e) {
    // The usual paths have disposed the engine by the time its last holder lets go; this covers
    // one dropped before that.
    if (!e->disposed()) e->dispose();
    e->deleteLater();
  });
  engine->setPuzzleKind(map, adj, difficulty);
  QFuture<bool> answer;
  try {
    answer = runDialog(*engine);
  } catch (...) {
    engine->dispose();
    throw;
  }
  // A dispose during a generation stops it; its instance goes when the worker returns.
  return answer
      .then(QCoreApplication::instance(),
            [engine, uuid](bool ok) -> SavedGamePtr {
              SavedGamePtr game;
              try {
                // The snapshot has to come before the dispose below. An error here is rethrown
                // into the onFailed that follows, so it too ends as null.
                if (ok) game = savedGameFromEngine(*engine, uuid);
              } catch (...) {
                engine->dispose();
                throw;
              }
              engine->dispose();
              return game;
            })
      .onFailed(QCoreApplication::instance(), [engine]() -> SavedGamePtr {
        engine->dispose();
        return nullptr;
      });
}

}  // namespace screens
