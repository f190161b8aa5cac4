#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "models/album_session.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"
#include "screens/game/game_body.h"
#include "util/scheduler.h"
#include "widgets/shell/page_stack.h"

class AppLocalizations;
class QStackedLayout;
class QToolButton;

namespace models {
class AppSettings;
class SavedGameStore;
}  // namespace models

namespace puzzle {
class PuzzleEngine;
class PuzzleFFI;
}  // namespace puzzle

namespace widgets {
class AppBar;
class EmptyHint;
}  // namespace widgets

namespace screens {

// What the game screen opens or asks of other parts of the app, handed in when it is built.
struct GameScreenHooks {
  BoardViews views;
  std::function<void(QWidget *place, models::SavedGamePtr game)> share;
  std::function<void(QWidget *place)> import;
  std::function<void(QWidget *place, puzzle::SudokuMapType map)> help;
  std::function<QWidget *(QWidget *parent)> settingsButton;
  // Opens the new-game dialog over the engine.
  std::function<void(QWidget *place, puzzle::PuzzleEngine &engine)> newGame;
  // A new game (new uuid) from the engine's puzzle, made from the game played before.
  std::function<models::SavedGamePtr(const puzzle::PuzzleEngine &engine,
                                     const models::SavedGame &before)>
      savedGameFromEngine;
  std::function<QString(const AppLocalizations &, const models::FileResult &)> failureMessage;
  std::function<QString(const AppLocalizations &, const puzzle::PuzzleEngine &)> gameTitle;
  std::function<void(bool clean)> preloadWin;
  // Plays a win sound: the applause for a clean win, the other sound otherwise.
  std::function<void(bool clean)> playWin;
  std::function<void()> preloadTock;
  std::function<void()> playTock;
  // The screen's timers; the system's when null.
  util::Scheduler *scheduler = nullptr;
};

// The app's own: its pages, board views and sounds, timed by `scheduler` (the system's when
// null).
GameScreenHooks defaultGameScreenHooks(util::Scheduler *scheduler = nullptr);

inline constexpr std::chrono::milliseconds winDuration{3200};
// The game is also stored once play has been quiet this long after a change, and at the
// latest this long after the first change not yet stored, so a crash loses no more.
inline constexpr std::chrono::milliseconds quietSaveDelay{2000};
inline constexpr std::chrono::milliseconds unsavedPlayLimit{5000};
inline constexpr std::chrono::milliseconds winFlashDuration{400};

// The play screen of one game over the app-wide engine, settings and store (found through
// the AppScope above it once it is placed). It never closes by itself outside the two-pane
// layout: the back action leaves the game through the album session.
class GameScreen : public QWidget, public widgets::PageCloseGuard {
  Q_OBJECT

 public:
  using AdoptHandler = std::function<void(models::SavedGamePtr)>;

  GameScreen(std::optional<QString> boardTag, models::SavedGamePtr savedGame, AdoptHandler onAdopt,
             models::AlbumSession *albumSession, GameScreenHooks hooks = defaultGameScreenHooks(),
             QWidget *parent = nullptr);
  ~GameScreen() override;

  const std::optional<QString> &boardTag() const { return boardTag_; }
  const models::SavedGamePtr &savedGame() const { return game_; }
  models::AlbumSession *albumSession() const { return albumSession_; }

  bool mayClose() override;

  // The state the flows leave, for tests and the shell.
  bool settled() const { return settled_; }
  bool saving() const { return saving_; }
  // The last try to store the game failed, and none has stored it since.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  bool winStarted() const { return winStarted_; }
  bool winAnimating() const { return winFrames_.isActive(); }
  bool cascadeRunning() const { return cascadeRunning_; }
  std::optional<int> deferredCell() const { return deferredCell_; }
  detail::GameBody *body() const { return body_; }
  widgets::AppBar *appBar() const { return bar_; }
  QWidget *shownBody() const;
  QToolButton *shareButton() const { return share_; }
  QToolButton *albumButton() const { return album_; }

  void settle();
  void leaveGame();
  // Stores the game now if it may; the asynchronous form returns at once.
  void autosave();
  void autosaveNow();

 protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void attach();
  void buildPage();
  void retranslate();
  void onEngineChanged();
  void updateBody();
  void tick();
  bool twoPane() const;
  models::AlbumSession *session() const;
  bool mayAutosave() const;
  // What a stored game keeps of the engine's state, the play time aside.
  size_t playSignature() const;
  void notePlay();
  void quietSave();
  void leaveThroughSession();
  void takeRecord(const models::SavedGamePtr &record);
  void reportSaveFailure(const models::FileResult &result);
  void saveDone(const models::FileResult &result);
  void armRetry();
  void adoptGenerated();

  void startWinAnimation();
  void onWinTick(double value);
  void endWinAnimation();
  void cancelWinAnimation();

  void startAutoAnswerCascade();
  void driveNextAutoAnswer(std::chrono::milliseconds ms);
  void finishAutoAnswerCascade();
  void cancelAutoAnswerCascade();
  void flushDeferredCell();

  std::optional<QString> boardTag_;
  AdoptHandler onAdopt_;
  GameScreenHooks hooks_;
  models::AlbumSession *albumSession_;
  util::Scheduler &scheduler_;

  models::SavedGamePtr game_;
  bool saving_ = false;
  // A change came while a save ran: another follows it.
  bool saveAgain_ = false;
  bool lastSaveFailed_ = false;
  bool closeSaved_ = false;
  std::optional<size_t> playSignature_;
  util::TaskHandle quietTimer_;
  util::TaskHandle limitTimer_;
  QPointer<puzzle::PuzzleEngine> engine_;
  models::AppSettings *settings_ = nullptr;
  models::SavedGameStore *store_ = nullptr;
  bool settled_ = false;
  models::AlbumSession *splitSession_ = nullptr;
  util::TaskHandle playTimer_;
  util::TaskHandle winFrames_;
  std::optional<std::vector<int>> winColorMap_;
  bool winStarted_ = false;
  std::vector<int> cascadeCells_;
  util::TaskHandle cascadeTimer_;
  bool cascadeRunning_ = false;
  std::optional<int> deferredCell_;
  std::weak_ptr<const puzzle::PuzzleFFI> deferredFfi_;

  QPointer<models::AlbumSession> settleSession_;
  int settleToken_ = -1;
  bool closing_ = false;
  bool generatingFromNoGame_ = false;
  QPointer<QWidget> watchedWindow_;

  widgets::AppBar *bar_ = nullptr;
  QToolButton *share_ = nullptr;
  QToolButton *import_ = nullptr;
  QToolButton *help_ = nullptr;
  QToolButton *album_ = nullptr;
  QStackedLayout *bodies_ = nullptr;
  QWidget *generating_ = nullptr;
  widgets::EmptyHint *noGame_ = nullptr;
  detail::GameBody *body_ = nullptr;
};

}  // namespace screens
