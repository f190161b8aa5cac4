/*
 * Runs the page on which a puzzle is played: it keeps the engine, the visible body and the saved
 * record in step. attach binds the screen to the app's scope once, and from then on engine changes
 * pass through onEngineChanged, which starts the win colouring and the auto-answer cascade,
 * schedules saves and refreshes the page. Both animations leave the engine in a passing state, so
 * the colours and the deferred cell are put right before a snapshot is taken. Saves run one at a
 * time in the background, except on close or quit, when the file is written at once. After settle
 * the screen writes nothing more itself, unless the session resumes it.
 */
#include "screens/game/game_screen.h"

#include <QApplication>
#include <QEvent>
#include <QHashFunctions>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "models/folder_writer.h"
#include "models/saved_game_store.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_layout.h"
#include "screens/game/new_game_dialog.h"
#include "screens/help/help_screen.h"
#include "screens/sharing/import_screen.h"
#include "screens/sharing/qr_share_screen.h"
#include "services/error_log.h"
#include "services/game_snapshot.h"
#include "services/sound_service.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/board/dot_progress.h"
#include "widgets/board/hint_card_text.h"
#include "widgets/board/hint_highlight_painter.h"
#include "widgets/board/hint_marks.h"
#include "widgets/board/hint_overlay.h"
#include "widgets/board/puzzle_grid.h"
#include "widgets/common/app_icons.h"
#include "widgets/common/empty_hint.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/settings_action.h"
#include "widgets/shell/shared_element.h"

namespace screens {

namespace {

using std::chrono::milliseconds;

// One hint, one check error or any received progress is enough to make a win not clean. The answer
// picks the win sound to preload and play, and the length of the colouring.
bool cleanWin(const puzzle::PuzzleEngine &engine) {
  return !engine.hintsUsed() && !engine.hadCheckError() && !engine.receivedProgress();
}

// A game of the engine's puzzle under a new uuid, created now.
models::SavedGamePtr newGameFromEngine(const puzzle::PuzzleEngine &engine,
                                       const models::SavedGame &before) {
  // Without snapshot bytes there is nothing to store, so the result is null and adoptGenerated
  // keeps the current record. Otherwise the old record's fields are the base, with a new identity
  // and no origin, so the old game is not overwritten.
  auto bytes = engine.snapshotBytes();
  if (!bytes) return nullptr;
  models::SavedGameFields fields = before.fields();
  fields.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  fields.created = models::Timestamp::now();
  fields.origin.reset();
  return services::entryFromEngine(engine, models::SavedGame(fields), std::move(*bytes));
}

QToolButton *barButton(const QString &name, widgets::AppIcon icon, QWidget *parent) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  widgets::setBarIcon(button, icon);
  return button;
}

// The body while a puzzle is generated.
QWidget *generatingOverlay(puzzle::PuzzleEngine &engine, QWidget *parent, QLabel *&text,
                           QPushButton *&cancel) {
  // The labels stay empty here; retranslate fills them, finding both widgets by object name. A
  // changed name would make its lookup return null, which it does not check.
  auto *overlay = new QWidget(parent);
  auto *column = new QVBoxLayout(overlay);
  column->addStretch();
  auto *spinner = new widgets::Spinner(overlay, 36, 3, theme::AppTheme::groupBorder());
  spinner->setObjectName(QStringLiteral("generatingSpinner"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  text = new QLabel(overlay);
  QFont font = text->font();
  font.setPixelSize(16);
  text->setFont(font);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  cancel = new QPushButton(overlay);
  cancel->setObjectName(QStringLiteral("cancelGeneration"));
  cancel->setFlat(true);
  // The guarded pointer makes a click after the engine is gone do nothing.
  QPointer<puzzle::PuzzleEngine> target(&engine);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [target] {
    if (target) target->cancelGeneration();
  });
  column->addWidget(cancel, 0, Qt::AlignHCenter);
  column->addStretch();
  return overlay;
}

}  // namespace

GameScreenHooks defaultGameScreenHooks(util::Scheduler *timing) {
  // The views need a real clock at once, while h.scheduler keeps the null that was passed;
  // GameScreen resolves that to the same system scheduler. A scheduler passed in has to outlive
  // the hooks, since the lambdas hold its bare address.
  util::Scheduler *clock = timing ? timing : &util::Scheduler::system();
  GameScreenHooks h;
  h.scheduler = timing;
  h.views.board = [clock](puzzle::PuzzleEngine &engine, QWidget *parent) -> QWidget * {
    auto *settings =
        widgets::AppScope::of(parent) ? &widgets::AppScope::of(parent)->settings() : nullptr;
    auto *grid = new widgets::PuzzleGrid(engine, settings, *clock, parent);
    widgets::attachHintLayer(*grid, engine, settings);
    if (settings != nullptr) {
      // The flip between digits and candidates takes the animation speed's time.
      const auto follow = [grid, settings] {
        grid->setFlipDuration(models::duration(settings->values().animationSpeed));
      };
      follow();
      QObject::connect(settings, &models::AppSettings::changed, grid, follow);
    }
    return grid;
  };
  h.views.hintCard = [clock](puzzle::PuzzleEngine &engine, QWidget *parent) -> QWidget * {
    auto *settings =
        widgets::AppScope::of(parent) ? &widgets::AppScope::of(parent)->settings() : nullptr;
    auto *card = new widgets::HintOverlay(
        engine, *clock, settings, [&engine] { engine.dismissHint(); },
        [&engine] { widgets::detail::applyHint(engine); }, parent);
    card->setHint(engine.hint(), engine.mapType());
    // A hint asked for while the card is open replaces the one it shows.
    QObject::connect(&engine, &puzzle::PuzzleEngine::changed, card, [card, &engine] {
      if (engine.hint()) card->setHint(engine.hint(), engine.mapType());
    });
    return card;
  };
  h.views.hintMarks = [](puzzle::PuzzleEngine &engine, QWidget *board) {
    std::vector<widgets::HintMark> marks;
    // Marks need the real grid for their geometry, so another kind of board, or an engine without
    // a hint, yields an empty list.
    auto *grid = qobject_cast<widgets::PuzzleGrid *>(board);
    if (grid == nullptr || !engine.hint()) return marks;
    auto *scope = widgets::AppScope::of(board);
    const bool arrows = scope != nullptr && scope->settings().values().hintArrows;
    const QRectF frame = grid->cellsFrame();
    marks = widgets::hintMarks(*engine.hint(), engine.cells(), engine.explainStep().get(),
                               frame.size(), arrows);
    // hintMarks is given only the frame's size, so its rectangles start at the cells' corner; the
    // shift brings them into the board widget's coordinates.
    for (widgets::HintMark &mark : marks) mark.rect.translate(frame.topLeft());
    return marks;
  };
  h.views.dots = [](puzzle::PuzzleEngine &engine, bool square, QWidget *parent) -> QWidget * {
    // Generic because the two progress widgets are separate types that both offer setCounts. It
    // fills in the counts right away, so the widget is correct before the engine's first change.
    const auto follow = [&engine](auto *dots) {
      const auto update = [dots, &engine] {
        dots->setCounts(engine.clueCount(), engine.userFilledCount());
      };
      QObject::connect(&engine, &puzzle::PuzzleEngine::changed, dots, update);
      update();
      return dots;
    };
    if (square) return follow(new widgets::DotProgressGrid(parent));
    return follow(new widgets::DotProgress(parent));
  };
  h.share = [](QWidget *place, models::SavedGamePtr game) {
    pushQrShareScreen(place, std::move(game));
  };
  h.import = [](QWidget *place) { pushImportScreen(place); };
  h.help = [](QWidget *place, puzzle::SudokuMapType map) { pushHelpScreen(place, map); };
  h.settingsButton = [](QWidget *parent) -> QWidget * {
    return new widgets::SettingsAction(false, parent);
  };
  h.newGame = [](QWidget *place, puzzle::PuzzleEngine &engine) {
    newGameDialogRunner(place)(engine);
  };
  h.savedGameFromEngine = newGameFromEngine;
  // The file error itself goes to the error log; the player reads what kept it from the disk.
  h.failureMessage = [](const AppLocalizations &l10n, const models::FileResult &result) {
    return l10n.gameNotSaved(util::failureMessage(l10n, result.kind));
  };
  h.gameTitle = [](const AppLocalizations &l10n, const puzzle::PuzzleEngine &engine) {
    return util::gameTitle(l10n, engine.difficulty(), engine.mapType(), engine.adjType());
  };
  h.preloadWin = [](bool clean) { services::SoundService::instance().preloadWin(clean); };
  h.preloadTock = [] { services::SoundService::instance().preloadTock(); };
  h.playTock = [] { services::SoundService::instance().playTock(); };
  h.playWin = [](bool clean) { services::SoundService::instance().playWin(clean); };
  return h;
}

GameScreen::GameScreen(std::optional<QString> boardTag, models::SavedGamePtr savedGame,
                       AdoptHandler onAdopt, models::AlbumSession *albumSession,
                       GameScreenHooks hooks, QWidget *parent)
    : QWidget(parent),
      boardTag_(std::move(boardTag)),
      onAdopt_(std::move(onAdopt)),
      hooks_(std::move(hooks)),
      albumSession_(albumSession),
      scheduler_(hooks_.scheduler ? *hooks_.scheduler : util::Scheduler::system()),
      game_(std::move(savedGame)) {
  // The app bar sits above the body in the same column, so the page's minimum is taller than the
  // body's: 480 by 400.
  setMinimumSize(minimumGameBody.width(), minimumGameBody.height() + 60);
  setAutoFillBackground(true);
  // Does nothing if the parent has no scope yet; event tries again when the screen is reparented
  // or shown.
  attach();
}

GameScreen::~GameScreen() {
  // The session holds callbacks that capture this screen, so they are withdrawn first, and only if
  // they were registered.
  if (settleSession_) settleSession_->clearSettle(settleToken_);
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  playTimer_.cancel();
  quietTimer_.cancel();
  limitTimer_.cancel();
  cascadeTimer_.cancel();
  if (engine_) {
    // What they change reaches the listeners once, after the screen is gone.
    engine_->changeQuietly([this] {
      flushDeferredCell();
      cancelWinAnimation();
    });
  }
  winFrames_.cancel();
}

bool GameScreen::event(QEvent *event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    attach();
    splitSession_ = widgets::SplitViewScope::of(this);
    // Reparenting can move the screen to another window. The filter moves with it, so minimising,
    // hiding and closing are noticed on the current window and no longer on the old one. A screen
    // that is its own window installs no filter on itself.
    if (window() != watchedWindow_) {
      if (watchedWindow_) watchedWindow_->removeEventFilter(this);
      watchedWindow_ = window();
      if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
    }
    if (bar_) {
      bar_->setBackShown(!twoPane());
      if (album_) album_->setVisible(!twoPane());
    }
  }
  return QWidget::event(event);
}

void GameScreen::attach() {
  // A set engine_ marks the screen as attached. Without this check, each later show or reparenting
  // would build a second page and double the connections.
  if (engine_) return;
  auto *scope = widgets::AppScope::of(this);
  if (!scope) return;
  engine_ = &scope->engine();
  settings_ = &scope->settings();
  store_ = &scope->store();
  splitSession_ = widgets::SplitViewScope::of(this);
  // A game that is already solved when opened counts as celebrated, so it gets no win sound or
  // colouring.
  winStarted_ = engine_->solved();

  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended ||
                state == Qt::ApplicationInactive)
              autosave();
          });
  connect(qApp, &QCoreApplication::aboutToQuit, this, &GameScreen::autosaveNow);

  // The session is looked up only after the frame, by which time splitSession_ may have changed.
  // The first callback lets the session settle the screen before writing the game back; the second
  // clears settled_ when play resumes, which allows autosaves again.
  scheduler_.afterFrame(
      [this] {
        if (auto *owner = session()) {
          settleSession_ = owner;
          settleToken_ = owner->setSettle([this] { settle(); }, [this] { settled_ = false; });
        }
      },
      this);
  playTimer_ = scheduler_.every(
      std::chrono::seconds(1), [this] { tick(); }, this);

  buildPage();
  connect(engine_, &puzzle::PuzzleEngine::changed, this, &GameScreen::onEngineChanged);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this, [this] {
    QPalette p = palette();
    p.setColor(QPalette::Window, theme::AppTheme::bg());
    setPalette(p);
    onEngineChanged();
  });
  QPalette p = palette();
  p.setColor(QPalette::Window, theme::AppTheme::bg());
  setPalette(p);
  // The connection reports only later changes, so the present state is applied by hand. This also
  // records the first play signature, against which later changes are measured.
  onEngineChanged();
}

void GameScreen::buildPage() {
  const GameScreenHooks &hooks = hooks_;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  column->addWidget(bar_);

  share_ = barButton(QStringLiteral("share"), widgets::AppIcon::qr, bar_);
  connect(share_, &QToolButton::clicked, this, [this] {
    if (!game_ || !engine_ || !hooks_.share) return;
    // The stored record may be behind the board, so a live entry is built for sharing; the stored
    // one serves when that yields null.
    auto live = services::liveEntry(*engine_, *game_);
    hooks_.share(this, live ? live : game_);
  });
  import_ = barButton(QStringLiteral("import"), widgets::AppIcon::import, bar_);
  connect(import_, &QToolButton::clicked, this, [this] {
    if (hooks_.import) hooks_.import(this);
  });
  help_ = barButton(QStringLiteral("help"), widgets::AppIcon::help, bar_);
  connect(help_, &QToolButton::clicked, this, [this] {
    if (engine_ && hooks_.help) hooks_.help(this, engine_->mapType());
  });
  album_ = barButton(QStringLiteral("album"), widgets::AppIcon::album, bar_);
  connect(album_, &QToolButton::clicked, this, &GameScreen::leaveGame);
  bar_->addTrailing(share_);
  bar_->addTrailing(import_);
  bar_->addTrailing(help_);
  if (hooks.settingsButton) bar_->addTrailing(hooks.settingsButton(bar_));
  bar_->addTrailing(album_);

  auto *holder = new QWidget(this);
  bodies_ = new QStackedLayout(holder);
  column->addWidget(holder, 1);

  QLabel *generatingText = nullptr;
  QPushButton *cancel = nullptr;
  generating_ = generatingOverlay(*engine_, holder, generatingText, cancel);
  generatingText->setObjectName(QStringLiteral("generatingText"));
  bodies_->addWidget(generating_);

  auto *newGame = new QPushButton;
  newGame->setObjectName(QStringLiteral("newGame"));
  newGame->setProperty(theme::filledButtonProperty, true);
  noGame_ = new widgets::EmptyHint(QString(), std::nullopt, newGame, holder);
  noGame_->setObjectName(QStringLiteral("noGame"));
  connect(newGame, &QPushButton::clicked, this, [this] {
    if (!engine_ || !hooks_.newGame) return;
    // Set before the hook runs, so that engine changes during the dialog already find it.
    // onEngineChanged then adopts the puzzle once it exists and generation has ended.
    generatingFromNoGame_ = true;
    hooks_.newGame(this, *engine_);
  });
  bodies_->addWidget(noGame_);

  KeypadHooks keys;
  keys.showMessage = [](QWidget *place, const QString &text, milliseconds shown) {
    widgets::showFloatingMessage(place, text, shown);
  };
  keys.preloadTock = hooks.preloadTock;
  keys.playTock = hooks.playTock;
  keys.scheduler = &scheduler_;
  body_ = new detail::GameBody(*engine_, *settings_, hooks.views, keys, scheduler_, holder);
  bodies_->addWidget(body_);
  // A game opened from a slide: its picture flies into the board.
  if (boardTag_) widgets::setSharedElementTag(body_->board(), *boardTag_);

  retranslate();
  // In two panes there is nothing to go back to, so the back and album buttons are hidden; event
  // repeats this when the screen changes place.
  bar_->setBackShown(!twoPane());
  album_->setVisible(!twoPane());
}

void GameScreen::retranslate() {
  const auto *l10n = AppLocalizations::of(this);
  if (!l10n || !bar_) return;
  share_->setToolTip(l10n->tooltipSharePuzzle());
  import_->setToolTip(l10n->tooltipImportPuzzle());
  help_->setToolTip(l10n->tooltipHelp());
  album_->setToolTip(l10n->tooltipAlbum());
  generating_->findChild<QLabel *>(QStringLiteral("generatingText"))
      ->setText(l10n->gameListGenerating());
  generating_->findChild<QPushButton *>(QStringLiteral("cancelGeneration"))
      ->setText(l10n->gameCancel());
  noGame_->setTitle(l10n->noPuzzleLoaded());
  noGame_->findChild<QPushButton *>(QStringLiteral("newGame"))->setText(l10n->newGameTitle());
  updateBody();
}

void GameScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

bool GameScreen::twoPane() const { return splitSession_ != nullptr; }

models::AlbumSession *GameScreen::session() const {
  // The split view's session takes precedence over the one passed to the constructor.
  return splitSession_ ? splitSession_ : albumSession_;
}

QWidget *GameScreen::shownBody() const { return bodies_ ? bodies_->currentWidget() : nullptr; }

void GameScreen::onEngineChanged() {
  if (!engine_) return;
  auto &engine = *engine_;
  const bool puzzle = engine.ffi() != nullptr;
  // The preload follows the clean state as it stands, so a first hint switches it to the other win
  // sound before the puzzle is solved.
  if (puzzle && !engine.solved() && hooks_.preloadWin) hooks_.preloadWin(cleanWin(engine));
  if (engine.solved() && !winStarted_) {
    // Several changes can arrive before the next frame and each queues a callback. The state is
    // checked again inside, and winStarted_ lets only the first one start the win.
    scheduler_.afterFrame(
        [this] {
          if (engine_ && engine_->solved() && !winStarted_) startWinAnimation();
        },
        this);
  }
  // Leaving the solved state, by undo or by another puzzle, rearms the win for the next solve.
  if (!engine.solved()) winStarted_ = false;
  if (!puzzle || engine.generating()) cancelAutoAnswerCascade();
  if (engine.autoAnswerMode() == models::AutoAnswerMode::auto_ && engine.animateAutoAnswer() &&
      !cascadeRunning_ && puzzle && !engine.solved()) {
    // Deferred and checked again for the same reason as the win: the first callback that starts a
    // cascade sets cascadeRunning_, and the others then do nothing.
    scheduler_.afterFrame(
        [this] {
          if (!cascadeRunning_) startAutoAnswerCascade();
        },
        this);
  }
  if (generatingFromNoGame_ && puzzle && !engine.generating()) adoptGenerated();
  notePlay();
  updateBody();
}

size_t GameScreen::playSignature() const {
  const auto &engine = *engine_;
  const std::optional<std::vector<uint8_t>> bytes = engine.snapshotBytes();
  // Hashes the snapshot, then mixes in state that should also trigger a save. Each mix depends on
  // the seed so far, so 3 undo and 1 redo steps differ from 1 and 3. The ffi address makes a
  // replaced puzzle count even when its bytes are equal.
  size_t seed = qHashBits(bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0);
  const auto mix = [&seed](size_t v) {
    seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(engine.undoList().size());
  mix(engine.redoList().size());
  mix(reinterpret_cast<size_t>(engine.ffi().get()));
  // Each flag has its own bit, so no two combinations collide before mixing: hints used and solved
  // give 4 + 32 = 36.
  mix((engine.digitAssistant() << 0) | (engine.checkAnswer() << 1) | (engine.hintsUsed() << 2) |
      (engine.hadCheckError() << 3) | (engine.receivedProgress() << 4) | (engine.solved() << 5));
  return seed;
}

void GameScreen::notePlay() {
  if (!mayAutosave()) return;
  const size_t signature = playSignature();
  const bool first = !playSignature_;
  if (playSignature_ == signature) return;
  playSignature_ = signature;
  // The game as it was opened needs no write.
  if (first) return;
  // The quiet timer starts over with each change and so fires after a pause in play. The limit
  // timer is left running once started, so steady play cannot put off a save indefinitely.
  quietTimer_.cancel();
  quietTimer_ = scheduler_.after(
      quietSaveDelay, [this] { quietSave(); }, this);
  if (!limitTimer_.isActive())
    limitTimer_ = scheduler_.after(
        unsavedPlayLimit, [this] { quietSave(); }, this);
}

void GameScreen::quietSave() {
  if (!mayAutosave()) return;
  // The win colouring and an auto-answer in flight finish first: saving settles both.
  if (winFrames_.isActive() || cascadeRunning_) {
    quietTimer_.cancel();
    quietTimer_ = scheduler_.after(
        quietSaveDelay, [this] { quietSave(); }, this);
    return;
  }
  quietTimer_.cancel();
  limitTimer_.cancel();
  // A save is already under way, so the request is only noted; saveDone calls back here when that
  // save ends.
  if (saving_) {
    saveAgain_ = true;
    return;
  }
  autosave();
}

void GameScreen::updateBody() {
  if (!engine_ || !bodies_) return;
  const auto &engine = *engine_;
  const bool puzzle = engine.ffi() != nullptr;
  if (const auto *l10n = AppLocalizations::of(this)) {
    if (engine.generating())
      bar_->setTitle(l10n->gameGenerating());
    else if (puzzle)
      bar_->setTitle(hooks_.gameTitle(*l10n, engine));
    else
      bar_->setTitle(l10n->appTitle());
  }
  share_->setVisible(puzzle && !engine.generating() && game_);
  // Generation comes before the puzzle, because the engine may still hold the old one while a new
  // one is made.
  QWidget *shown = engine.generating() ? generating_
                   : puzzle            ? static_cast<QWidget *>(body_)
                                       : noGame_;
  if (bodies_->currentWidget() != shown) bodies_->setCurrentWidget(shown);
  // The game body is refreshed only while it is the one shown; switching back to it passes through
  // here too.
  if (shown == body_) body_->refresh();
}

void GameScreen::tick() {
  if (!engine_ || !engine_->ffi() || engine_->solved() || engine_->generating()) return;
  // No play time while the window is minimised or hidden.
  const QWidget *top = window();
  if (top && (top->isMinimized() || !top->isVisible())) return;
  // An inactive application still counts play time, though losing focus triggers an autosave in
  // attach. Only a hidden or suspended one stops the clock.
  const auto state = QGuiApplication::applicationState();
  if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) return;
  engine_->tickSecond();
}

bool GameScreen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == watchedWindow_) {
    switch (event->type()) {
      case QEvent::WindowStateChange:
        if (watchedWindow_->isMinimized()) autosave();
        break;
      case QEvent::Hide: autosave(); break;
      case QEvent::Close:
        // Once per close: the failure's floating message watches the window too, and a
        // filter added while the window's filters run has them run this one again.
        if (!closeSaved_) {
          closeSaved_ = true;
          QTimer::singleShot(0, this, [this] { closeSaved_ = false; });
          autosaveNow();
        }
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Leaving, settling and saving.

void GameScreen::settle() {
  // Has to come first. Ending the cascade queues an attempt to start another, and the calls below
  // can change the engine; with settled_ set, no new cascade and no autosave follows.
  settled_ = true;
  cancelWinAnimation();
  // The write-back that follows stores the board as the player sees it.
  flushDeferredCell();
  cancelAutoAnswerCascade();
}

void GameScreen::leaveGame() {
  if (twoPane()) return;
  if (!albumSession_) {
    // The stack asks mayClose, which settles the screen.
    if (auto *stack = widgets::PageStack::of(this))
      stack->pop();
    else
      settle();
    return;
  }
  leaveThroughSession();
}

bool GameScreen::mayClose() {
  if (twoPane() || closing_) return true;
  if (!albumSession_) {
    settle();
    // Lets a repeated close request through without settling again.
    closing_ = true;
    return true;
  }
  // The session settles the screen, writes the game back and then drops the page.
  leaveThroughSession();
  return false;
}

void GameScreen::leaveThroughSession() {
  // With this as context, the continuation is dropped if the screen is destroyed before the write
  // ends. Success needs nothing here, since the session removes the page.
  albumSession_->leave().then(this, [this](models::FileResult result) {
    if (result.ok()) return;
    // The game stays open and playable (the session resumed it); the next leave or
    // autosave writes it again.
    reportSaveFailure(result);
  });
}

bool GameScreen::mayAutosave() const {
  // Gates the background, immediate and retried saves alike. A settled screen is excluded because
  // the session does the final write, and a generating engine because its puzzle is not yet the
  // one game_ describes.
  return game_ && !settled_ && engine_ && store_ && engine_->ffi() && !engine_->generating();
}

void GameScreen::autosave() {
  if (!mayAutosave()) return;
  if (saving_) {
    // What changed since the running save's snapshot is stored right after it.
    saveAgain_ = true;
    return;
  }
  // Both come before the snapshot, which would otherwise hold rotated colours or a digit whose
  // effects on other cells are still pending. They also precede saving_, so changes they cause are
  // handled as ordinary play.
  cancelWinAnimation();
  flushDeferredCell();
  saving_ = true;
  try {
    services::snapshotGame(*game_, *engine_, *store_)
        .then(this,
              [this](services::Snapshot snapshot) {
                if (snapshot.result.ok() && snapshot.game) takeRecord(snapshot.game);
                saveDone(snapshot.result);
              })
        .onFailed(this, [this] { saveDone({QStringLiteral("the game could not be stored")}); })
        .onCanceled(this, [this] { saveDone({QStringLiteral("the game store went away")}); });
  } catch (const std::exception &error) {
    // Covers an exception thrown before a future exists. Every way out of a save ends in saveDone;
    // otherwise saving_ would stay true and block later saves.
    saveDone({QString::fromUtf8(error.what())});
  }
}

void GameScreen::saveDone(const models::FileResult &result) {
  // Cleared before the repeat below, because quietSave would otherwise see a running save and only
  // set saveAgain_ again.
  saving_ = false;
  if (!result.ok()) {
    reportSaveFailure(result);
    armRetry();
  }
  if (std::exchange(saveAgain_, false)) quietSave();
}

void GameScreen::armRetry() {
  // The play the failed save held stays pending: it is tried again without waiting for
  // another move.
  if (limitTimer_.isActive() || !mayAutosave()) return;
  limitTimer_ = scheduler_.after(
      unsavedPlayLimit, [this] { quietSave(); }, this);
}

void GameScreen::autosaveNow() {
  // Writes synchronously and does not wait for a running background save: on close or quit the
  // event loop may not live long enough to deliver a future's result.
  if (!mayAutosave()) return;
  cancelWinAnimation();
  flushDeferredCell();
  try {
    auto bytes = engine_->snapshotBytes();
    if (!bytes) return;
    auto record = services::entryFromEngine(*engine_, *game_, std::move(*bytes));
    const auto result =
        models::FolderWriter::writeNow(store_->gamePath(record->uuid), record->toFileText());
    if (!result.ok()) {
      reportSaveFailure(result);
      return;
    }
    takeRecord(record);
    // The file is written; the store's list takes the record when its own write is done.
    store_->save(record);
  } catch (const std::exception &error) {
    reportSaveFailure({QString::fromUtf8(error.what())});
  }
}

void GameScreen::takeRecord(const models::SavedGamePtr &record) {
  lastSaveFailed_ = false;
  // A different uuid means the engine's game is stored as a new entry, and the owner is told
  // through onAdopt_. game_ is replaced first, so the handler already sees the new record.
  const bool newGame = !game_ || record->uuid != game_->uuid;
  game_ = record;
  if (newGame && onAdopt_) onAdopt_(record);
  updateBody();
}

void GameScreen::reportSaveFailure(const models::FileResult &result) {
  lastSaveFailed_ = true;
  // Logged even when no translations are available; only the message to the player depends on
  // them.
  services::ErrorLog::instance().add(result.error, std::nullopt, QStringLiteral("autosave"));
  if (const auto *l10n = AppLocalizations::of(this))
    widgets::showFloatingMessage(this, hooks_.failureMessage(*l10n, result));
}

void GameScreen::adoptGenerated() {
  // Cleared before anything can return, so one request adopts at most one puzzle.
  generatingFromNoGame_ = false;
  if (!game_ || !store_ || settled_) return;
  auto record = hooks_.savedGameFromEngine(*engine_, *game_);
  if (!record) return;
  // The new record becomes current before its write is finished. If the write fails, play goes on
  // with it and a later save can store it.
  game_ = record;
  store_->save(record).then(this, [this](models::FileResult result) {
    if (!result.ok()) reportSaveFailure(result);
  });
  if (onAdopt_) onAdopt_(record);
}

// The win flow.

void GameScreen::startWinAnimation() {
  if (!engine_ || !settings_) return;
  const auto &values = settings_->values();
  winColorMap_ = engine_->colorMap();
  winStarted_ = true;
  const bool clean = cleanWin(*engine_);
  if (values.soundEffects && hooks_.playWin) hooks_.playWin(clean);
  if (!values.winAnimation) return;
  // Progress runs to 1 for a clean win and to an eighth for any other. onWinTick cuts the whole
  // range into 32 phases, so a clean win turns the colours through eight rounds of four and the
  // flash through one.
  const double target = clean ? 1.0 : 0.125;
  const auto duration = clean ? winDuration : winFlashDuration;
  winFrames_.cancel();
  winFrames_ = scheduler_.onFrame(
      [this, target, duration](milliseconds since) {
        const double t = std::min(1.0, double(since.count()) / double(duration.count()));
        onWinTick(target * t);
        if (t >= 1) {
          winFrames_.cancel();
          endWinAnimation();
        }
      },
      this);
  // Shows the first rotation at once instead of waiting for a frame.
  onWinTick(0);
}

void GameScreen::onWinTick(double value) {
  if (!winColorMap_ || !engine_) return;
  // The clamp keeps the end value 1 in phase 31 instead of 32. For example, 0.35 * 32 = 11.2 gives
  // phase 11, and 11 % 4 + 1 = rotation 4. The rotation always applies to the colours saved at the
  // start, so steps do not add up.
  const int phase = std::clamp(int(std::floor(value * 32)), 0, 31);
  engine_->setColorMapRotation(*winColorMap_, phase % 4 + 1);
}

void GameScreen::endWinAnimation() {
  if (!winColorMap_) return;
  // The saved colours are taken out before the engine is called, so a nested call caused by the
  // restore finds none and returns.
  auto colors = std::move(*winColorMap_);
  winColorMap_.reset();
  if (engine_) engine_->restoreColorMap(colors);
}

void GameScreen::cancelWinAnimation() {
  winFrames_.cancel();
  winFrames_ = {};
  endWinAnimation();
}

// The animated auto-answer cascade.

void GameScreen::startAutoAnswerCascade() {
  if (cascadeRunning_ || settled_ || !engine_ || !settings_) return;
  auto cells = engine_->collectAutoAnswerOffsets();
  // An empty list ends the chain of cascades, since finishAutoAnswerCascade queues a new attempt
  // each time.
  if (cells.empty()) return;
  cascadeRunning_ = true;
  cascadeCells_ = std::move(cells);
  const milliseconds ms = models::duration(settings_->values().animationSpeed);
  // Each cell is filled, takes effect after ms, and is followed by a pause of ms / 2. At 200 ms
  // the first digit appears at 100, takes effect at 300, and the second appears at 400.
  cascadeTimer_ = scheduler_.after(
      ms / 2, [this, ms] { driveNextAutoAnswer(ms); }, this);
}

void GameScreen::driveNextAutoAnswer(milliseconds ms) {
  if (cascadeCells_.empty() || !engine_) {
    finishAutoAnswerCascade();
    return;
  }
  const int cell = cascadeCells_.front();
  cascadeCells_.erase(cascadeCells_.begin());
  // The digit is placed now but its effects on other cells wait for the timer below. Until then
  // the cell is remembered together with its puzzle, so a save or a leave in between can complete
  // it through flushDeferredCell.
  if (engine_->autoAnswerOneDeferred(cell)) {
    deferredCell_ = cell;
    deferredFfi_ = engine_->ffi();
  }
  cascadeTimer_ = scheduler_.after(
      ms,
      [this, cell, ms] {
        if (!engine_) return;
        deferredCell_.reset();
        engine_->propagateCell(cell);
        // Stops as soon as the puzzle is solved, even with cells left in the list.
        if (!cascadeCells_.empty() && !engine_->solved())
          cascadeTimer_ = scheduler_.after(
              ms / 2, [this, ms] { driveNextAutoAnswer(ms); }, this);
        else
          finishAutoAnswerCascade();
      },
      this);
}

void GameScreen::finishAutoAnswerCascade() {
  cascadeTimer_.cancel();
  cascadeTimer_ = {};
  cascadeCells_.clear();
  cascadeRunning_ = false;
  // The answers just given can make further cells answerable, so another round is tried after the
  // frame. cascadeRunning_ is already false by then, unless something else started a cascade
  // first.
  scheduler_.afterFrame(
      [this] {
        if (engine_ && engine_->autoAnswerMode() == models::AutoAnswerMode::auto_ &&
            engine_->animateAutoAnswer() && !engine_->solved() && !cascadeRunning_)
          startAutoAnswerCascade();
      },
      this);
}

void GameScreen::cancelAutoAnswerCascade() {
  cascadeTimer_.cancel();
  // Skips the finish when no cascade exists; onEngineChanged calls this on every change without a
  // puzzle, and each finish would queue another callback.
  if (cascadeRunning_ || !cascadeCells_.empty()) finishAutoAnswerCascade();
}

void GameScreen::flushDeferredCell() {
  // Taken out and cleared first, so that engine changes caused by propagateCell cannot flush the
  // same cell twice.
  const auto cell = deferredCell_;
  deferredCell_.reset();
  if (!cell || !engine_ || !engine_->ffi()) return;
  // If the puzzle was replaced since the digit was placed, the cell index belongs to the old board
  // and is dropped.
  if (engine_->ffi() == deferredFfi_.lock()) engine_->propagateCell(*cell);
}

}  // namespace screens
