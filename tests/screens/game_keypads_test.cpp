/*
 * Sends mouse events to the keypads of a puzzle game and checks what reaches the engine, the hooks
 * and the dialogs. The fixture builds a keypad over a loaded game and gives it hooks that only
 * count calls or record messages. Time comes from a manual scheduler, so a held key is a press, an
 * advance of the timers and a release. Tests that need a nearly full or an empty board build their
 * own engine instead. Expected digits follow from the loaded puzzle, where cell 0 is a given and
 * cell 2 is open with solution 4.
 */
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "util/scheduler.h"
#include "models/app_settings.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game_keypads.h"

using namespace screens;
using namespace screens::detail;
using namespace std::chrono_literals;

namespace {

// A recorded call of the showMessage hook, with the wording and the duration it asked for.
struct Message {
  QString text;
  std::chrono::milliseconds shown;
};

// A keypad on a loaded classic game, in a window with the English catalog.
class KeypadTest : public testing::Test {
 protected:
  // The application has to exist before the first widget is constructed. The catalog is installed
  // on the window before makeKeypad puts a keypad in it, so the labels can be looked up from the
  // start.
  void SetUp() override {
    fixture::ensureWidgetApplication();
    settings = std::make_unique<models::AppSettings>(folder.path());
    window = std::make_unique<QWidget>();
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    fixture::loadClassic(engine);
  }

  // The pad type is a template parameter so that the landscape keypad gets the same hooks and
  // window. The window is passed as the parent and owns the keypad, so tests must not delete the
  // returned pointer.
  template <typename Pad = Keypad>
  Pad *makeKeypad(QSize size = {567, 189}) {
    KeypadHooks hooks;
    hooks.showMessage = [this](QWidget *, const QString &text, std::chrono::milliseconds shown) {
      messages.push_back({text, shown});
    };
    hooks.hideMessage = [this](QWidget *) { ++hides; };
    hooks.preloadTock = [this] { ++preloads; };
    hooks.playTock = [this] { ++tocks; };
    // Long presses and the delay of the check key run on this scheduler, so they fire only when a
    // test calls advance.
    hooks.scheduler = &timers;
    auto *pad = new Pad(engine, *settings, hooks, window.get());
    pad->resize(size);
    window->resize(size);
    // isVisible is true only when the ancestors are shown as well, and the test of the hint
    // setting depends on it.
    window->show();
    return pad;
  }

  int userDigit(int cell) const { return engine.cell(cell)->userDigit; }
  // Counts the dialogs that still exist under the window, visible or not. A closed dialog is
  // counted until its deferred deletion has run.
  int openDialogs() const { return int(window->findChildren<QDialog *>().size()); }

  // Declared before the settings that are given its path, so the settings are destroyed first and
  // the folder after them.
  QTemporaryDir folder;
  std::unique_ptr<models::AppSettings> settings;
  std::unique_ptr<QWidget> window;
  puzzle::PuzzleEngine engine;
  util::ManualScheduler timers;
  std::vector<Message> messages;
  int hides = 0;
  int preloads = 0;
  int tocks = 0;
};

// Press and release follow each other with no advance of the manual scheduler between them, so a
// left click made here does not become a long press.
void click(QWidget *key, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(key, button, {}, key->rect().center());
}

}  // namespace

TEST_F(KeypadTest, DigitKeysPlaceReplaceClearAndHighlight) {
  auto *pad = makeKeypad();
  // Cell 2 is open (candidates 1, 2, 4); cell 0 is the given 5.
  engine.selectCell(2);
  // Traces the three outcomes on an open cell: 4 into an empty cell gives 4, 1 over the 4 gives 1,
  // and 1 over the 1 gives 0, which means no digit.
  click(pad->digitKey(4));
  EXPECT_EQ(userDigit(2), 4);
  click(pad->digitKey(1));
  EXPECT_EQ(userDigit(2), 1) << "another digit replaces";
  click(pad->digitKey(1));
  EXPECT_EQ(userDigit(2), 0) << "the cell's own digit clears it";

  engine.selectCell(0);
  click(pad->digitKey(7));
  EXPECT_EQ(engine.highlightedDigit(), 7) << "a given only highlights";
  EXPECT_NE(engine.cell(0)->given, 0);
  // -1 means that no cell is selected: pressing a digit while a given is selected drops the
  // selection and leaves the highlight.
  EXPECT_EQ(engine.selectedCell(), -1);
  click(pad->digitKey(7));
  EXPECT_EQ(engine.highlightedDigit(), 0) << "the same digit again clears the highlight";
}

TEST_F(KeypadTest, CandidateModeTogglesCandidatesWithSmallPencilDigits) {
  auto *pad = makeKeypad();
  engine.selectCell(2);
  engine.toggleSmallMode(2);
  ASSERT_TRUE(keypadCandidateMode(engine));
  // Digit 3 is not among the candidates of cell 2, yet its key switches too, so the mode applies
  // to the pad and not to single digits.
  EXPECT_TRUE(pad->digitKey(3)->candidateMode());
  // Kept so that two presses of the same key can be shown to cancel out, without relying on how
  // candidates are encoded.
  const int before = engine.cell(2)->candidates;
  click(pad->digitKey(4));
  EXPECT_EQ(userDigit(2), 0);
  EXPECT_NE(engine.cell(2)->candidates, before);
  click(pad->digitKey(4));
  EXPECT_EQ(engine.cell(2)->candidates, before) << "a second press brings it back";

  engine.toggleSmallMode(2);
  EXPECT_FALSE(pad->digitKey(3)->candidateMode());
}

TEST(KeypadMaxed, AFullDigitShowsZeroAndStillHighlights) {
  fixture::ensureWidgetApplication();
  QTemporaryDir folder;
  models::AppSettings settings(folder.path());
  puzzle::PuzzleEngine engine;
  // Only cell 2 (solution 4) is open: every digit but 4 is on the board nine times.
  fixture::loadClassic(engine, fixture::solutionWithHoles({2}));
  Keypad pad(engine, settings, {});
  // Eight of the nine 4s are on the board, so 9 - 8 = 1 is left. For 1, 5 and 9 it is 9 - 9 = 0,
  // which makes them maxed.
  EXPECT_EQ(pad.digitKey(4)->remaining(), 1);
  EXPECT_FALSE(pad.digitKey(4)->maxed());
  for (int d : {1, 5, 9}) {
    EXPECT_EQ(pad.digitKey(d)->remaining(), 0);
    EXPECT_TRUE(pad.digitKey(d)->maxed());
  }
  // A key with nothing left to place has to stay clickable, because it still highlights its digit.
  QTest::mouseClick(pad.digitKey(9), Qt::LeftButton);
  EXPECT_EQ(engine.highlightedDigit(), 9);
}

// The test does not assume how many engine steps one placement takes. It empties each stack in a
// loop and checks the keys at both ends, so a selection may or may not be a step of its own.
TEST_F(KeypadTest, UndoAndRedoKeysFollowTheStacks) {
  auto *pad = makeKeypad();
  EXPECT_FALSE(pad->undoKey()->isEnabled());
  EXPECT_FALSE(pad->redoKey()->isEnabled());
  engine.selectCell(2);
  click(pad->digitKey(4));
  EXPECT_TRUE(pad->undoKey()->isEnabled());
  click(pad->undoKey());
  EXPECT_EQ(userDigit(2), 0);
  while (engine.hasUndo()) click(pad->undoKey());
  EXPECT_FALSE(pad->undoKey()->isEnabled());
  EXPECT_TRUE(pad->redoKey()->isEnabled());
  while (engine.hasRedo()) click(pad->redoKey());
  // Redoing everything has to end where the placement left off, with 4 back in cell 2.
  EXPECT_EQ(userDigit(2), 4);
  EXPECT_FALSE(pad->redoKey()->isEnabled());
}

TEST_F(KeypadTest, LongPressOrRightClickOnUndoAsksToStartOverOnlyWhenEnabled) {
  auto *pad = makeKeypad();
  auto *undo = pad->undoKey();
  // Disabled: neither a right click nor a long press does anything.
  click(undo, Qt::RightButton);
  // Press and release are sent separately so that the whole hold interval can pass between them.
  QTest::mousePress(undo, Qt::LeftButton, {}, undo->rect().center());
  timers.advance(
      std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
  QTest::mouseRelease(undo, Qt::LeftButton, {}, undo->rect().center());
  EXPECT_EQ(openDialogs(), 0);

  // Two digits in two cells tell the outcomes apart: a single undo would take back only the 6 in
  // cell 3, while starting over empties both cells.
  engine.selectCell(2);
  click(pad->digitKey(4));
  engine.selectCell(3);
  click(pad->digitKey(6));
  ASSERT_TRUE(undo->isEnabled());

  // A right click asks; cancelling keeps the game.
  click(undo, Qt::RightButton);
  ASSERT_EQ(openDialogs(), 1);
  auto *dialog = window->findChild<QDialog *>();
  EXPECT_EQ(dialog->windowTitle(), AppLocalizations::of(window.get())->gameStartOverTitle());
  click(dialog->findChild<QPushButton *>("cancel"));
  // Deferred deletions wait for an event loop that this test does not run, so they are delivered
  // by hand. Without this the cancelled dialog would still be counted, and findChild could return
  // it later in place of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_EQ(userDigit(2), 4);

  // A press held for the interval asks, and the release undoes nothing.
  const auto hold =
      std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  QTest::mousePress(undo, Qt::LeftButton, {}, undo->rect().center());
  // One millisecond short of the interval nothing may open. The last millisecond brings up the
  // dialog while the button is still down.
  timers.advance(hold - 1ms);
  EXPECT_EQ(openDialogs(), 0);
  timers.advance(1ms);
  ASSERT_EQ(openDialogs(), 1);
  QTest::mouseRelease(undo, Qt::LeftButton, {}, undo->rect().center());
  EXPECT_EQ(userDigit(3), 6) << "the long press is not also a tap";
  click(window->findChild<QDialog *>()->findChild<QPushButton *>("confirm"));
  EXPECT_EQ(userDigit(2), 0);
  EXPECT_EQ(userDigit(3), 0);
}

TEST_F(KeypadTest, LongPressOnAssistAsksToResetCandidates) {
  auto *pad = makeKeypad();
  // A plain click switches the assistant itself. The question about the candidates belongs to the
  // second gesture, sent below as a right click.
  click(pad->assistKey());
  EXPECT_TRUE(engine.digitAssistant());
  EXPECT_TRUE(pad->assistKey()->active());
  click(pad->assistKey(), Qt::RightButton);
  auto *dialog = window->findChild<QDialog *>();
  // Stops the test here when no dialog opened, because the next line dereferences the pointer.
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), AppLocalizations::of(window.get())->gameResetEliminationTitle());
}

TEST_F(KeypadTest, CheckKeyLatchesAfterHalfASecond) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  // One keypad has been built and no key touched, so the preload belongs to construction and not
  // to the first press.
  EXPECT_EQ(preloads, 1);
  const QPoint at = check->rect().center();

  // How long the key is held, whether the check is still on after the release, and how many tocks
  // were played by then.
  struct Case {
    std::chrono::milliseconds held;
    bool staysOn;
    int tocks;
  };
  // The order matters. 499 ms ends with the check off, which the next case needs as its start, and
  // 500 ms leaves the key latched for the steps after the loop.
  for (const Case &c : {Case{499ms, false, 0}, Case{500ms, true, 1}}) {
    tocks = 0;
    QTest::mousePress(check, Qt::LeftButton, {}, at);
    EXPECT_TRUE(engine.checkAnswer()) << "on while held";
    timers.advance(c.held);
    QTest::mouseRelease(check, Qt::LeftButton, {}, at);
    EXPECT_EQ(engine.checkAnswer(), c.staysOn) << c.held.count();
    EXPECT_EQ(tocks, c.tocks) << c.held.count();
    // The release must also cancel the timer. After 499 ms a timer left pending would latch the
    // key 1 ms later, with no button down.
    EXPECT_EQ(timers.pendingCount(), 0);
  }
  // Latched: the next press, however long, switches it off on release.
  QTest::mousePress(check, Qt::LeftButton, {}, at);
  timers.advance(2000ms);
  // The check stays on for the whole press even when the key was already latched. The release is
  // what ends it.
  EXPECT_TRUE(engine.checkAnswer());
  QTest::mouseRelease(check, Qt::LeftButton, {}, at);
  EXPECT_FALSE(engine.checkAnswer());
}

TEST_F(KeypadTest, CheckKeyRightClickTogglesLatchedWithATock) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  click(check, Qt::RightButton);
  EXPECT_TRUE(engine.checkAnswer());
  EXPECT_TRUE(check->latched());
  EXPECT_TRUE(check->active());
  EXPECT_EQ(tocks, 1);
  click(check, Qt::RightButton);
  EXPECT_FALSE(engine.checkAnswer());
  EXPECT_FALSE(check->latched());
  // Switching off is silent, so the count stays at the 1 from switching on.
  EXPECT_EQ(tocks, 1);

  // The keypad already exists at this point, so the setting has to be honoured when the key is
  // used and not only when it is built.
  settings->setSoundEffects(false);
  click(check, Qt::RightButton);
  EXPECT_TRUE(engine.checkAnswer());
  EXPECT_EQ(tocks, 1) << "no tock with sound effects off";
}

TEST_F(KeypadTest, CheckErrorGivesTheRedRing) {
  auto *pad = makeKeypad();
  engine.selectCell(2);
  click(pad->digitKey(1));  // wrong: the solution is 4
  // A wrong digit alone forfeits nothing. The ring appears once a check is made while the digit is
  // on the board.
  EXPECT_FALSE(pad->checkKey()->forfeited());
  click(pad->checkKey(), Qt::RightButton);
  EXPECT_TRUE(engine.hadCheckError());
  EXPECT_TRUE(pad->checkKey()->forfeited());
}

TEST_F(KeypadTest, HintKeyShowsAHintAndSelectsItsTarget) {
  auto *pad = makeKeypad();
  ASSERT_TRUE(pad->hintKey()->isEnabled());
  EXPECT_FALSE(pad->hintKey()->forfeited());
  click(pad->hintKey());
  ASSERT_TRUE(engine.hint());
  const auto &hint = *engine.hint();
  ASSERT_TRUE(hint.technique);
  // A technique that places a digit names its cell. One without a placement is followed to the
  // target of its first step, so it must have at least one step.
  const int target = hint.technique->placement ? hint.technique->placement->cell
                                               : hint.technique->steps.front().target.cell;
  EXPECT_EQ(engine.selectedCell(), target);
  EXPECT_TRUE(engine.hintsUsed());
  EXPECT_TRUE(pad->hintKey()->forfeited());
  EXPECT_TRUE(messages.empty());
}

TEST_F(KeypadTest, AWrongDigitMakesTheHintPointAtIt) {
  auto *pad = makeKeypad();
  engine.selectCell(2);
  click(pad->digitKey(1));
  // Moves the selection away from the wrong digit. Cell 2 would otherwise still be selected from
  // placing it, and the last check would pass without the hint doing anything.
  engine.selectCell(80);
  click(pad->hintKey());
  ASSERT_TRUE(engine.hint());
  ASSERT_TRUE(engine.hint()->mistake);
  EXPECT_EQ(engine.selectedCell(), 2);
}

TEST(KeypadNoHint, SaysWhyForSixOrThreeSecondsReplacingTheMessageShown) {
  fixture::ensureWidgetApplication();
  QWidget window;
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale("en")));
  const auto *l10n = AppLocalizations::of(&window);
  struct Case {
    // The text is not loaded as a puzzle. A value that is not empty only selects the branch that
    // solves a board with one hole.
    std::string clues;  // empty: no puzzle
    QString text;
    std::chrono::milliseconds shown;
  };
  const std::vector<Case> cases = {
      {"", l10n->gameNoHintAvailable(), 6000ms},
      {std::string(fixture::kClassicSolution), l10n->gamePuzzleSolvedHint(), 3000ms},
  };
  for (const auto &c : cases) {
    puzzle::PuzzleEngine engine;
    if (!c.clues.empty()) {
      fixture::loadClassic(engine, fixture::solutionWithHoles({2}));
      engine.selectCell(2);
      // Fills the only hole with its solution, which completes the board.
      engine.setUserAnswer(2, 4);
      ASSERT_TRUE(engine.solved());
    }
    // Both hooks write to one log because their order counts: the old message has to be hidden
    // before the new one is shown.
    std::vector<std::string> log;
    KeypadHooks hooks;
    hooks.hideMessage = [&](QWidget *) { log.push_back("hide"); };
    hooks.showMessage = [&](QWidget *, const QString &text, std::chrono::milliseconds shown) {
      log.push_back("show " + text.toStdString() + " " + std::to_string(shown.count()));
    };
    keypadShowHint(engine, &window, hooks);
    EXPECT_EQ(log, (std::vector<std::string>{"hide", "show " + c.text.toStdString() + " " +
                                                         std::to_string(c.shown.count())}));
    EXPECT_FALSE(engine.hint());
  }
}

TEST_F(KeypadTest, HintKeyGoesWithTheSettingAndIsOffOnceSolved) {
  auto *pad = makeKeypad();
  ASSERT_EQ(pad->actionKeys().size(), 5u);
  // The width with all five keys in the row, used as the baseline for hiding the hint key and
  // bringing it back.
  const int fiveWide = pad->undoKey()->width();
  settings->setEnableHints(false);
  // actionKeys lists the keys in use, so the hidden hint key drops out of it although hintKey
  // still returns it.
  EXPECT_EQ(pad->actionKeys().size(), 4u);
  EXPECT_FALSE(pad->hintKey()->isVisible());
  EXPECT_GT(pad->undoKey()->width(), fiveWide) << "the other keys widen";
  settings->setEnableHints(true);
  EXPECT_TRUE(pad->hintKey()->isVisible());
  EXPECT_EQ(pad->undoKey()->width(), fiveWide);
}

TEST_F(KeypadTest, KeysCarryTheirLabelsAsTooltipsAndAccessibleNames) {
  auto *pad = makeKeypad();
  const auto *l10n = AppLocalizations::of(window.get());
  const std::vector<std::pair<ActionKey *, QString>> keys = {
      {pad->undoKey(), l10n->toolbarUndo()},
      {pad->redoKey(), l10n->toolbarRedo()},
      {pad->assistKey(), l10n->toolbarAssist()},
      {pad->checkKey(), l10n->toolbarCheck()},
      {pad->hintKey(), l10n->toolbarHint()}};
  for (const auto &[key, label] : keys) {
    EXPECT_EQ(key->toolTip(), label);
    EXPECT_EQ(key->accessibleName(), label);
  }
}

TEST_F(KeypadTest, ATickDoesNotRebuildTheKeys) {
  auto *pad = makeKeypad();
  // Building and showing the keypad may already have refreshed the keys, so the test compares with
  // this count and not with zero.
  const int before = pad->refreshes();
  engine.tickSecond();
  engine.tickSecond();
  EXPECT_EQ(pad->refreshes(), before);
  // Shows that the counter does move on a real change. Without this step, a counter that never
  // moved would also pass.
  engine.selectCell(2);
  engine.setUserAnswer(2, 4);
  EXPECT_GT(pad->refreshes(), before);
}

TEST_F(KeypadTest, LandscapeKeypadPlacesDigitsInABlock) {
  auto *pad = makeKeypad<LandscapeKeypad>({420, 600});
  // s = 3: keys 120 wide, 90 high, 12 apart.
  const QRect one = pad->digitKey(1)->geometry();
  // Key 5 is one column right of and one row below key 1, so each difference is one key plus one
  // gap: 120 + 12 = 132 across and 90 + 12 = 102 down.
  const QRect five = pad->digitKey(5)->geometry();
  EXPECT_EQ(one.width(), 120);
  EXPECT_EQ(one.height(), 90);
  EXPECT_EQ(five.left() - one.left(), 132);
  EXPECT_EQ(five.top() - one.top(), 102);
  // 9 lies in the last row of the block, so an action key that starts below it is clear of all the
  // digits.
  EXPECT_GT(pad->undoKey()->geometry().top(), pad->digitKey(9)->geometry().bottom());
}
