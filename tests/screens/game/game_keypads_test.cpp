/*
 * Exercises the game keypad from pointer press to result: a click travels through the window to a
 * key, the key acts on the puzzle engine, and the tests read back engine state, recorded hook
 * calls, painted pixels or key geometry. The shared fixture owns the engine, the settings, the
 * window and a hand-driven scheduler, and its makeKeypad wires a keypad to them with hooks that
 * count sounds and store messages. Holds, the check latch and colour fades run on that scheduler,
 * so time passes for a key when a test advances it, usually between press and release. The colour
 * scheme is shared by the whole process, so tests that change it put earthy back before they end.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/app_settings.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_keypads.h"
#include "theme/app_theme.h"
#include "util/scheduler.h"
#include "widgets/shell/floating_message.h"
#include "window_input.h"

using namespace screens;
using namespace screens::detail;
using namespace std::chrono_literals;

namespace {

// One recorded call of the showMessage hook, kept so that a test can tell whether the keypad said
// anything and for how long.
struct Message {
  QString text;
  std::chrono::milliseconds shown;
};

// A keypad on a loaded classic game, in a window with the English catalog.
class KeypadTest : public testing::Test {
 protected:
  // The application has to exist before the window, since Qt allows no widget without one. The
  // catalog goes onto the window before a keypad is made in it, and the tests look up their
  // expected texts through the same window.
  void SetUp() override {
    fixture::ensureWidgetApplication();
    settings = std::make_unique<models::AppSettings>(folder.path());
    window = std::make_unique<QWidget>();
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    fixture::loadClassic(engine);
  }

  // Builds the keypad as a child of the window, which therefore deletes it; callers keep a plain
  // pointer. Pad can be another keypad class with the same constructor, as the landscape test
  // uses. The default 567 x 189 is the size whose numbers the geometry test works out, a scale of
  // 1.89.
  template <typename Pad = Keypad>
  Pad *makeKeypad(QSize size = {567, 189}) {
    KeypadHooks hooks;
    hooks.showMessage = [this](QWidget *, const QString &text, std::chrono::milliseconds shown) {
      messages.push_back({text, shown});
    };
    hooks.hideMessage = [this](QWidget *) { ++hides; };
    hooks.preloadTock = [this] { ++preloads; };
    hooks.playTock = [this] { ++tocks; };
    // Hands the keypad the manual clock. On a real one the holds and fades would need actual
    // waiting, and the checks one millisecond either side of a limit could not be exact.
    hooks.scheduler = &timers;
    auto *pad = new Pad(engine, *settings, hooks, window.get());
    pad->resize(size);
    // The window takes the keypad's size, so the keypad at its origin fills it, and it is shown
    // because clicks are delivered through it and need visible keys under the pointer.
    window->resize(size);
    window->show();
    return pad;
  }

  // Returns 0 for a cell without a placed digit, including a given, whose digit is held apart in
  // the cell's given field.
  int userDigit(int cell) const { return engine.cell(cell)->userDigit; }
  // Counts dialog objects, not visible dialogs: a closed one is still found here until its
  // deferred deletion has run.
  int openDialogs() const { return int(window->findChildren<QDialog *>().size()); }

  QTemporaryDir folder;
  std::unique_ptr<models::AppSettings> settings;
  std::unique_ptr<QWidget> window;
  puzzle::PuzzleEngine engine;
  // Time stands still unless a test advances it, so a press followed at once by a release counts
  // as a press of no length.
  util::ManualScheduler timers;
  std::vector<Message> messages;
  int hides = 0;
  int preloads = 0;
  int tocks = 0;
};

// Presses go to the window at the key's centre, as a person's pointer does.
void click(QWidget *key, Qt::MouseButton button = Qt::LeftButton) {
  window_input::click(key, key->rect().center(), button);
}

// Selects a scheme for one test.
struct SchemeGuard {
  // The scheme is static state in AppTheme, so one left behind would recolour the tests that
  // follow. The destructor goes back to earthy, not to whichever scheme was in force before.
  explicit SchemeGuard(const char16_t *name) { theme::AppTheme::select(name); }
  ~SchemeGuard() { theme::AppTheme::select(u"earthy"); }
};

// Paints the key by itself into an image, so nothing lying over it in the window is seen. The
// point counts image pixels, which match the key's own coordinates at a device pixel ratio of 1.
QColor pixel(QWidget *key, QPoint at) { return key->grab().toImage().pixelColor(at); }

// Allows a difference of 2 in each channel for rounding in painting: 120 against 122 is near, 120
// against 123 is not.
bool near(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
         std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

// Each channel of c lies strictly between those of a and b wherever they differ.
bool between(const QColor &c, const QColor &a, const QColor &b) {
  // With ends 10 and 20, a value of 15 passes while 10 and 20 themselves fail, so a fade that has
  // not started or has already finished is caught. Where the ends agree, the value must equal them
  // exactly.
  const auto inside = [](int v, int x, int y) {
    return x == y ? v == x : std::min(x, y) < v && v < std::max(x, y);
  };
  return inside(c.red(), a.red(), b.red()) && inside(c.green(), a.green(), b.green()) &&
         inside(c.blue(), a.blue(), b.blue()) && inside(c.alpha(), a.alpha(), b.alpha());
}

// Keeps red, green and blue and drops the opacity to 0, the colour a ring fades in from. Between
// this and the full colour only alpha differs, so a midway ring must match the other three
// channels exactly.
QColor transparent(QColor c) {
  c.setAlpha(0);
  return c;
}

// A point of a key's face clear of its digit, icon and corner count.
QColor faceOf(QWidget *key) { return pixel(key, QPoint(key->width() / 5, key->height() / 2)); }
// The key's corner, outside its rounded shape.
QColor cornerOf(QWidget *key) { return pixel(key, QPoint(0, 0)); }

// Press and release are kept apart so that a test can advance the clock, or look at the key, while
// it is held.
void press(QWidget *key) { window_input::press(key); }
void release(QWidget *key) { window_input::release(key); }

// Asks the platform's style hints instead of fixing a number, so the tests hold for as long as the
// running platform demands.
std::chrono::milliseconds holdInterval() {
  return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

}  // namespace

TEST_F(KeypadTest, DigitKeysPlaceReplaceClearAndHighlight) {
  auto *pad = makeKeypad();
  // Cell 2 is open (candidates 1, 2, 4); cell 0 is the given 5.
  engine.selectCell(2);
  // Cell 2 stays selected through all three presses, so its digit runs 4, then 1, then 0.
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
  // -1 means no cell is selected. The second press of 7 therefore meets no cell and acts on the
  // highlight alone.
  EXPECT_EQ(engine.selectedCell(), -1);
  click(pad->digitKey(7));
  EXPECT_EQ(engine.highlightedDigit(), 0) << "the same digit again clears the highlight";
}

TEST_F(KeypadTest, CandidateModeTogglesCandidatesWithSmallPencilDigits) {
  auto *pad = makeKeypad();
  engine.selectCell(2);
  engine.toggleSmallMode(2);
  ASSERT_TRUE(keypadCandidateMode(engine));
  EXPECT_TRUE(pad->digitKey(3)->candidateMode());
  // The candidates are a bit mask; saving it whole lets the second press be checked against every
  // bit, not just the one for 4.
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
  // What remains is nine less the times the digit is on the board: with cell 2 open there are
  // eight 4s, which leaves 1, while 1, 5 and 9 are complete and leave 0.
  EXPECT_EQ(pad.digitKey(4)->remaining(), 1);
  EXPECT_FALSE(pad.digitKey(4)->maxed());
  for (int d : {1, 5, 9}) {
    EXPECT_EQ(pad.digitKey(d)->remaining(), 0);
    EXPECT_TRUE(pad.digitKey(d)->maxed());
  }
  // Sent straight to the key, because this keypad is never shown and so has no window on screen to
  // route a click through.
  QTest::mouseClick(pad.digitKey(9), Qt::LeftButton);
  EXPECT_EQ(engine.highlightedDigit(), 9);
}

TEST_F(KeypadTest, UndoAndRedoKeysFollowTheStacks) {
  auto *pad = makeKeypad();
  EXPECT_FALSE(pad->undoKey()->isEnabled());
  EXPECT_FALSE(pad->redoKey()->isEnabled());
  engine.selectCell(2);
  click(pad->digitKey(4));
  EXPECT_TRUE(pad->undoKey()->isEnabled());
  // The first undo must already take the digit back. The loops after it empty the stacks without
  // assuming how many steps a selection and a placement leave there.
  click(pad->undoKey());
  EXPECT_EQ(userDigit(2), 0);
  while (engine.hasUndo()) click(pad->undoKey());
  EXPECT_FALSE(pad->undoKey()->isEnabled());
  EXPECT_TRUE(pad->redoKey()->isEnabled());
  while (engine.hasRedo()) click(pad->redoKey());
  EXPECT_EQ(userDigit(2), 4);
  EXPECT_FALSE(pad->redoKey()->isEnabled());
}

TEST_F(KeypadTest, LongPressOrRightClickOnUndoAsksToStartOverOnlyWhenEnabled) {
  auto *pad = makeKeypad();
  auto *undo = pad->undoKey();
  // Disabled: neither a right click nor a long press does anything.
  click(undo, Qt::RightButton);
  press(undo);
  // Moves the manual clock by the full hold time while the button is down; without this the press
  // would be a mere tap and prove nothing about long presses.
  timers.advance(
      std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
  release(undo);
  EXPECT_EQ(openDialogs(), 0);

  // Two placements give starting over more than one move to clear, and leave cell 3 as the move
  // that a plain undo would take back.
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
  // Runs the deletion the closed dialog has queued. Without it the dialog would still be counted,
  // and the lookup for the confirm button further down could find this one instead.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_EQ(userDigit(2), 4);

  // A press held for the interval asks, and the release undoes nothing.
  const auto hold =
      std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  // Tests both sides of the limit: with an interval of 800 ms, no dialog may be open at 799 ms and
  // one must be at 800 ms.
  press(undo);
  timers.advance(hold - 1ms);
  EXPECT_EQ(openDialogs(), 0);
  timers.advance(1ms);
  ASSERT_EQ(openDialogs(), 1);
  release(undo);
  // Cell 3 holds the latest move, so a release that also counted as a tap would have undone it and
  // left 0 here.
  EXPECT_EQ(userDigit(3), 6) << "the long press is not also a tap";
  click(window->findChild<QDialog *>()->findChild<QPushButton *>("confirm"));
  EXPECT_EQ(userDigit(2), 0);
  EXPECT_EQ(userDigit(3), 0);
}

TEST_F(KeypadTest, LongPressOnAssistAsksToResetCandidates) {
  auto *pad = makeKeypad();
  // A plain tap switches the assistant on and opens no dialog; the right click after it is what
  // asks.
  click(pad->assistKey());
  EXPECT_TRUE(engine.digitAssistant());
  EXPECT_TRUE(pad->assistKey()->active());
  click(pad->assistKey(), Qt::RightButton);
  auto *dialog = window->findChild<QDialog *>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), AppLocalizations::of(window.get())->gameResetEliminationTitle());
}

TEST_F(KeypadTest, CheckKeyLatchesAfterHalfASecond) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  // The sound is made ready once while the keypad is built, before any press can call for it.
  EXPECT_EQ(preloads, 1);
  const QPoint at = check->rect().center();

  // How long the key is held, whether the check stays on after the release, and how many tocks the
  // press gives.
  struct Case {
    std::chrono::milliseconds held;
    bool staysOn;
    int tocks;
  };
  // The order matters: the 499 ms press leaves the check off, so the next one starts afresh, and
  // the 500 ms press leaves it latched for the steps after the loop.
  for (const Case &c : {Case{499ms, false, 0}, Case{500ms, true, 1}}) {
    tocks = 0;
    window_input::press(check, at);
    EXPECT_TRUE(engine.checkAnswer()) << "on while held";
    timers.advance(c.held);
    window_input::release(check, at);
    EXPECT_EQ(engine.checkAnswer(), c.staysOn) << c.held.count();
    EXPECT_EQ(tocks, c.tocks) << c.held.count();
    // A release before the limit has to cancel the waiting latch, or it would fire later on a key
    // nobody holds.
    EXPECT_EQ(timers.pendingCount(), 0);
  }
  // Latched: the next press, however long, switches it off on release.
  window_input::press(check, at);
  // Four times the latch delay, yet the check stays on and nothing changes until the release: a
  // press on a latched key waits to switch it off.
  timers.advance(2000ms);
  EXPECT_TRUE(engine.checkAnswer());
  window_input::release(check, at);
  EXPECT_FALSE(engine.checkAnswer());
}

TEST_F(KeypadTest, CheckKeyRightClickTogglesLatchedWithATock) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  click(check, Qt::RightButton);
  EXPECT_TRUE(engine.checkAnswer());
  EXPECT_TRUE(check->latched());
  EXPECT_TRUE(check->active());
  // Latching by right click needs no hold but gives the same single tock. Switching off is silent,
  // which is why the count is still 1 after the second click.
  EXPECT_EQ(tocks, 1);
  click(check, Qt::RightButton);
  EXPECT_FALSE(engine.checkAnswer());
  EXPECT_FALSE(check->latched());
  EXPECT_EQ(tocks, 1);

  settings->setSoundEffects(false);
  click(check, Qt::RightButton);
  EXPECT_TRUE(engine.checkAnswer());
  EXPECT_EQ(tocks, 1) << "no tock with sound effects off";
}

TEST_F(KeypadTest, CheckErrorGivesTheRedRing) {
  auto *pad = makeKeypad();
  engine.selectCell(2);
  click(pad->digitKey(1));  // wrong: the solution is 4
  // The wrong digit alone forfeits nothing; the ring comes once the check is switched on and finds
  // it.
  EXPECT_FALSE(pad->checkKey()->forfeited());
  click(pad->checkKey(), Qt::RightButton);
  EXPECT_TRUE(engine.hadCheckError());
  EXPECT_TRUE(pad->checkKey()->forfeited());
}

TEST_F(KeypadTest, KeySurfacesCrossFadeToANewSchemeAsPainted) {
  theme::AppTheme::select(u"earthy");
  auto *pad = makeKeypad();
  const QColor before = theme::AppTheme::keypadBg();
  // Switched after the keypad has been built in earthy, so the keys have an old colour to fade
  // from.
  SchemeGuard scheme(u"midnight");
  const QColor after = theme::AppTheme::keypadBg();
  ASSERT_NE(before, after);
  for (QWidget *key : std::vector<QWidget *>{pad->digitKey(5), pad->undoKey()}) {
    // Left of the face's middle, clear of the digit, the icon and the corner count.
    const QPoint fill(key->width() / 5, key->height() / 2);
    SCOPED_TRACE(key->metaObject()->className());
    // At the start of the fade the key must still paint the old colour, although the theme already
    // reports the new one.
    timers.runPending();
    EXPECT_TRUE(near(pixel(key, fill), before));
    timers.advance(surfaceFadeTime / 2);
    const QColor midway = pixel(key, fill);
    EXPECT_TRUE(between(midway, before, after)) << midway.name().toStdString();
    timers.advance(surfaceFadeTime / 2);
    EXPECT_TRUE(near(pixel(key, fill), after));
    // Back for the next key.
    theme::AppTheme::select(u"earthy");
    // Every key fades on the same clock, so by now the next one has reached midnight too. Going
    // back to earthy and letting that fade finish gives it a settled start, and the switch below
    // begins its own fade.
    timers.advance(surfaceFadeTime);
    theme::AppTheme::select(u"midnight");
  }
  // The loop ends by selecting midnight once more, so this last fade has to finish before the fill
  // is compared. The surface is a computed colour, not a painted pixel, and is held to exact
  // equality.
  timers.advance(surfaceFadeTime);
  EXPECT_EQ(pad->digitKey(5)->surface().fill, after);
}

TEST_F(KeypadTest, TheRedRingFadesInOnACheckError) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  // One pixel in from the left edge at half height, where the ring is drawn over what is otherwise
  // the key's background.
  const QPoint ring(1, check->height() / 2);
  const QColor red = theme::AppTheme::hintRed();
  const QColor bg = theme::AppTheme::keypadBg();
  engine.selectCell(2);
  click(pad->digitKey(1));  // wrong: the solution is 4
  click(check, Qt::RightButton);
  ASSERT_TRUE(check->forfeited());
  EXPECT_TRUE(near(pixel(check, ring), bg)) << "the ring has not begun to show";
  timers.advance(surfaceFadeTime / 2);
  // The surface gives the ring's own colour, with only its opacity on the way. The painted pixel
  // mixes that with the background, so it is compared with both ends instead.
  EXPECT_TRUE(between(check->surface().ring, transparent(red), red));
  EXPECT_FALSE(near(pixel(check, ring), bg));
  EXPECT_FALSE(near(pixel(check, ring), red));
  timers.advance(surfaceFadeTime / 2);
  EXPECT_TRUE(near(pixel(check, ring), red));
  EXPECT_EQ(check->surface().ring, red);
}

// Drives single keys without a keypad or engine, so that a second change can be made at an exact
// moment of a running fade. A key has to start again from the colours on show and take a full fade
// to the newest goal, without jumping or ending early.
TEST(KeySurface, AChangeMidwayEndsAtTheLatestSurface) {
  fixture::ensureWidgetApplication();
  theme::AppTheme::select(u"earthy");
  // Colours can be read for the selected scheme alone, so each scheme is selected in turn to
  // collect them before the cases run.
  const QColor earthyRed = theme::AppTheme::hintRed();
  const QColor earthyBg = theme::AppTheme::keypadBg();
  theme::AppTheme::select(u"midnight");
  const QColor midnightRed = theme::AppTheme::hintRed();
  const QColor midnightBg = theme::AppTheme::keypadBg();
  theme::AppTheme::select(u"earthy");

  struct Case {
    const char *name;
    bool forfeitedAfter;
    const char16_t *schemeAfter;
    // The fill and ring the key must end with. A ring taken back ends as red with no opacity, not
    // as some other colour.
    KeySurface end;
  };
  const Case cases[] = {
      {"ring taken back", false, u"earthy", {earthyBg, transparent(earthyRed)}},
      {"scheme switched", true, u"midnight", {midnightBg, midnightRed}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    util::ManualScheduler timers;
    ActionKey key(KeyIcon::hint, timers);
    key.resize(60, 40);
    key.setLook(false, true, 1);
    timers.advance(surfaceFadeTime / 2);
    const KeySurface halfway = key.surface();
    key.setLook(false, c.forfeitedAfter, 1);
    theme::AppTheme::select(c.schemeAfter);
    EXPECT_EQ(key.surface(), halfway) << "the new fade starts from what shows";
    // By now a whole fade time has passed since the first change but half of one since the second,
    // so a key still keeping the first timetable would already be at its end.
    timers.advance(surfaceFadeTime / 2);
    EXPECT_NE(key.surface(), c.end) << "the new fade takes its own time";
    timers.advance(surfaceFadeTime / 2);
    EXPECT_EQ(key.surface(), c.end);
    // Gives a frame that may still be queued the chance to run; it must not queue another, or an
    // idle key would go on waking the scheduler.
    timers.advance(util::Scheduler::kFramePeriod);
    EXPECT_EQ(timers.pendingCount(), 0) << "no frames once settled";
    theme::AppTheme::select(u"earthy");
  }

  // A key that goes mid-fade leaves nothing behind to run.
  util::ManualScheduler timers;
  // The scheduler is declared first and outlives the key. Advancing it after the key is gone would
  // run any frame still queued for it.
  auto key = std::make_unique<ActionKey>(KeyIcon::undo, timers);
  key->setLook(false, true, 1);
  key.reset();
  timers.advance(surfaceFadeTime);
  EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(KeypadTest, HintKeyShowsAHintAndSelectsItsTarget) {
  auto *pad = makeKeypad();
  ASSERT_TRUE(pad->hintKey()->isEnabled());
  EXPECT_FALSE(pad->hintKey()->forfeited());
  click(pad->hintKey());
  ASSERT_TRUE(engine.hint());
  const auto &hint = *engine.hint();
  ASSERT_TRUE(hint.technique);
  // A technique either places a digit, and then the target is that cell, or erases candidates, and
  // then it is the target of its first step.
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
  // Moves the selection away from the wrong digit, so finding cell 2 selected afterwards can only
  // be the hint's doing.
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
    // The clues serve here only to tell whether a game is loaded. The solved game is reached by
    // playing 4 into its one open cell, so the engine itself declares it solved.
    if (!c.clues.empty()) {
      fixture::loadClassic(engine, fixture::solutionWithHoles({2}));
      engine.selectCell(2);
      engine.setUserAnswer(2, 4);
      ASSERT_TRUE(engine.solved());
    }
    // Both hooks write to one list, so the comparison also checks the order: the old message is
    // hidden before the new one shows.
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

// A floating message shown over the keys, short over the action row or long enough to
// reach the digits, lets a click at a key's centre through to the key.
TEST_F(KeypadTest, AFloatingMessageOverTheKeysLetsTheirClicksThrough) {
  auto *pad = makeKeypad();
  // Repeated until the message is tall enough to reach up to the digit row; the short text of the
  // second case covers only the action row.
  const QString longText = QStringLiteral("This message runs on for several lines. ").repeated(24);
  struct Case {
    const char *what;
    QWidget *key;
    QString text;
    std::function<bool()> pressed;
  };
  const Case cases[] = {
      {"digit key", pad->digitKey(4), longText, [&] { return userDigit(2) == 4; }},
      {"assist key", pad->assistKey(), QStringLiteral("Imported as Moderate, square"),
       [&] { return engine.digitAssistant(); }},
  };
  engine.selectCell(2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    widgets::showFloatingMessage(window.get(), c.text);
    auto *message = window->findChild<QLabel *>(QStringLiteral("grivelleFloatingMessage"));
    ASSERT_NE(message, nullptr);
    const QPoint centre = window_input::pointOf(c.key);
    // Both sides are in window coordinates. If the message did not cover this point, the click
    // would reach the key anyway and the test would prove nothing.
    ASSERT_TRUE(message->geometry().contains(centre)) << "the message lies beside the key";
    EXPECT_TRUE(window_input::reaches(c.key)) << window_input::describeHit(c.key);
    // Makes sure the effect is not there yet, so that finding it after the click shows the click
    // got through.
    ASSERT_FALSE(c.pressed());
    click(c.key);
    EXPECT_TRUE(c.pressed());
  }
}

TEST_F(KeypadTest, HintKeyGoesWithTheSettingAndIsOffOnceSolved) {
  auto *pad = makeKeypad();
  ASSERT_EQ(pad->actionKeys().size(), 5u);
  // The width with five keys is the measure for both changes: hiding the hint key must widen the
  // others at once, and bringing it back must restore exactly this width.
  const int fiveWide = pad->undoKey()->width();
  settings->setEnableHints(false);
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
  const int before = pad->refreshes();
  // A tick changes the engine's play time, which no key shows, so rebuilding on it would be wasted
  // work every second. The placement further down shows that the counter does move when the keys
  // have to change.
  engine.tickSecond();
  engine.tickSecond();
  EXPECT_EQ(pad->refreshes(), before);
  engine.selectCell(2);
  engine.setUserAnswer(2, 4);
  EXPECT_GT(pad->refreshes(), before);
}

TEST_F(KeypadTest, LandscapeKeypadPlacesDigitsInABlock) {
  auto *pad = makeKeypad<LandscapeKeypad>({420, 600});
  // s = 3: keys 120 wide, 90 high, 12 apart.
  const QRect one = pad->digitKey(1)->geometry();
  // Key 5 lies one column right of and one row below key 1, so this pair gives both steps: 120 +
  // 12 = 132 across and 90 + 12 = 102 down.
  const QRect five = pad->digitKey(5)->geometry();
  EXPECT_EQ(one.width(), 120);
  EXPECT_EQ(one.height(), 90);
  EXPECT_EQ(five.left() - one.left(), 132);
  EXPECT_EQ(five.top() - one.top(), 102);
  EXPECT_GT(pad->undoKey()->geometry().top(), pad->digitKey(9)->geometry().bottom());
}

TEST_F(KeypadTest, ACheckPressCutShortSwitchesTheCheckOffWithoutALatch) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  press(check);
  ASSERT_TRUE(engine.checkAnswer());
  pad->hide();  // the press is cut short
  EXPECT_FALSE(engine.checkAnswer());
  EXPECT_FALSE(check->pressed());
  // Well past the latch delay: a latch left waiting by the press that was cut short would fire
  // now, with a tock.
  timers.advance(1s);
  EXPECT_FALSE(check->latched());
  EXPECT_EQ(tocks, 0);
}

TEST(KeypadGeometry, PortraitRowsShareTheHeightElevenToTen) {
  // 567 x 189: scale 1.89; rows of 83.16 and 75.6 px after 4x, 8x and a 4x gap.
  const auto g = portraitKeypad(QSizeF(567, 189), 5);
  // The gaps take 16 x 1.89 = 30.24 of the height, leaving 158.76. Split into 21 parts of 7.56,
  // that gives 11 parts or 83.16 to the digits and 10 parts or 75.6 to the actions.
  EXPECT_DOUBLE_EQ(g.scale, 1.89);
  EXPECT_NEAR(g.digits[0].top(), 7.56, 1e-9);
  EXPECT_NEAR(g.digits[0].height(), 83.16, 1e-9);
  EXPECT_NEAR(g.actions[0].top(), 7.56 + 83.16 + 7.56, 1e-9);
  EXPECT_NEAR(g.actions[0].height(), 75.6, 1e-9);
  EXPECT_NEAR(g.actions[4].bottom(), 189 - 8 * 1.89, 1e-9);
  // Nine keys 3x apart and five 4x apart, both rows 6 px in from the sides.
  EXPECT_NEAR(g.digits[0].left(), 6, 1e-9);
  // The margin of 6 px does not grow with the scale, unlike the gaps between keys: 567 - 6 = 561.
  EXPECT_NEAR(g.digits[8].right(), 561, 1e-9);
  EXPECT_NEAR(g.digits[1].left() - g.digits[0].right(), 3 * 1.89, 1e-9);
  EXPECT_NEAR(g.actions[4].right(), 561, 1e-9);
  EXPECT_NEAR(g.actions[1].left() - g.actions[0].right(), 4 * 1.89, 1e-9);
  // Without the hint key four keys share the row.
  const auto four = portraitKeypad(QSizeF(567, 189), 4);
  // The row is 555 px between its margins. Five keys with four gaps of 7.56 are about 104.95 wide
  // each, four keys with three gaps 133.08.
  EXPECT_GT(four.actions[0].width(), g.actions[0].width());
  EXPECT_NEAR(four.actions[3].right(), 561, 1e-9);
}

TEST_F(KeypadTest, AHeldKeyIsShadedByItsInkInsideItsRoundedShape) {
  auto *pad = makeKeypad();
  struct Case {
    const char16_t *scheme;
    bool darker;
  };
  for (const Case &c : {Case{u"earthy", true}, Case{u"midnight", false}}) {
    SchemeGuard scheme(c.scheme);
    // Lets the fade to the scheme finish, since the plain face is measured next and has to be the
    // settled keypad colour.
    timers.advance(surfaceFadeTime);
    for (QWidget *key :
         std::vector<QWidget *>{pad->digitKey(5), pad->assistKey(), pad->checkKey()}) {
      SCOPED_TRACE(QString::fromUtf16(c.scheme).toStdString() + " " +
                   key->metaObject()->className());
      const QColor face = faceOf(key), corner = cornerOf(key);
      ASSERT_TRUE(near(face, theme::AppTheme::keypadBg()));
      press(key);
      const QColor shaded = faceOf(key);
      EXPECT_FALSE(near(shaded, face));
      // The shade comes from the key's ink, so its direction follows the scheme: it darkens the
      // keys of earthy and lightens those of midnight.
      EXPECT_EQ(shaded.lightness() < face.lightness(), c.darker) << shaded.name().toStdString();
      EXPECT_EQ(cornerOf(key), corner) << "the shade keeps to the rounded shape";
      if (key == pad->digitKey(5))
        pad->grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/keypad_pressed_%1.png")
                             .arg(QString::fromUtf16(c.scheme)));
      // Each release is also a tap: 5 becomes highlighted and the assistant comes on. The check
      // switches itself off again, because the clock has not moved and the press is too short to
      // latch.
      release(key);
      EXPECT_TRUE(near(faceOf(key), face)) << "plain again once released";
      EXPECT_EQ(cornerOf(key), corner);
      // Undo the assistant and the highlight for the next scheme.
      if (key != pad->checkKey()) click(key);
    }
  }
}

TEST_F(KeypadTest, ADisabledKeyPressedStaysPlain) {
  auto *pad = makeKeypad();
  auto *undo = pad->undoKey();
  ASSERT_FALSE(undo->isEnabled());
  // The whole image is kept, not one pixel, so that any trace of a shade on the disabled key shows
  // up in the comparisons.
  const QImage plain = undo->grab().toImage();
  press(undo);
  EXPECT_EQ(undo->grab().toImage(), plain);
  timers.advance(holdInterval());
  EXPECT_EQ(undo->grab().toImage(), plain);
  release(undo);

  // Disabled while held, as when the last move is undone another way.
  engine.selectCell(2);
  click(pad->digitKey(4));
  ASSERT_TRUE(undo->isEnabled());
  press(undo);
  // The shade must be there first, or finding the key plain after it is disabled would say
  // nothing. The moves are then undone on the engine, as the key itself is being held.
  ASSERT_FALSE(near(faceOf(undo), theme::AppTheme::keypadBg()));
  while (engine.hasUndo()) engine.undo();
  ASSERT_FALSE(undo->isEnabled());
  EXPECT_EQ(undo->grab().toImage(), plain);
  release(undo);
}

TEST_F(KeypadTest, APressStillActsOnceOnReleaseByMouseOrTouch) {
  auto *pad = makeKeypad();
  const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
  auto *four = pad->digitKey(4);
  // Touch events are sent to the window, so the key's centre is needed in window coordinates; the
  // mouse helpers take the key itself.
  const QPoint inWindow = four->mapTo(window.get(), four->rect().center());
  struct Input {
    const char *name;
    std::function<void()> down, up;
  };
  const Input inputs[] = {
      {"mouse", [&] { press(four); }, [&] { release(four); }},
      {"touch", [&] { QTest::touchEvent(window.get(), touch.get()).press(0, inWindow); },
       [&] { QTest::touchEvent(window.get(), touch.get()).release(0, inWindow); }},
  };
  for (const auto &input : inputs) {
    SCOPED_TRACE(input.name);
    engine.selectCell(2);
    // Takes away the 4 left by the input before, so that the mouse and the touch both start from
    // an empty cell.
    engine.setUserAnswer(2, 0);
    const QColor face = faceOf(four);
    input.down();
    QCoreApplication::processEvents();
    EXPECT_FALSE(near(faceOf(four), face));
    EXPECT_EQ(userDigit(2), 0) << "nothing happens before the release";
    input.up();
    QCoreApplication::processEvents();
    // Twice would clear it again: pressing a cell's own digit clears it.
    EXPECT_EQ(userDigit(2), 4);
    EXPECT_TRUE(near(faceOf(four), face));
  }

  auto *assist = pad->assistKey();
  press(assist);
  EXPECT_FALSE(engine.digitAssistant());
  release(assist);
  EXPECT_TRUE(engine.digitAssistant()) << "toggled once";
}

TEST_F(KeypadTest, TheShadeLastsThroughALongPressAndGoesWithThePointer) {
  auto *pad = makeKeypad();
  auto *check = pad->checkKey();
  const QColor face = faceOf(check);

  // Held past the latch: shaded until the release.
  press(check);
  timers.advance(checkLatchDelay + 100ms);
  ASSERT_TRUE(check->latched());
  EXPECT_FALSE(near(faceOf(check), face));
  release(check);
  EXPECT_TRUE(near(faceOf(check), face));

  // The pointer leaving takes the shade; coming back brings it back.
  auto *five = pad->digitKey(5);
  press(five);
  // 20 px beyond the right edge with the button still down: the press goes on, but the key must
  // stop looking as if a release would act.
  QTest::mouseMove(five, QPoint(five->width() + 20, five->height() / 2));
  EXPECT_TRUE(near(faceOf(five), face));
  QTest::mouseMove(five, five->rect().center());
  EXPECT_FALSE(near(faceOf(five), face));
  QTest::mouseMove(five, QPoint(five->width() + 20, five->height() / 2));
  QTest::mouseRelease(five, Qt::LeftButton, {}, QPoint(five->width() + 20, five->height() / 2));
  // With no cell selected, a tap would have highlighted 5, so 0 shows that the release outside was
  // ignored.
  EXPECT_EQ(engine.highlightedDigit(), 0) << "released outside: no tap";

  // Hidden mid-press, a key comes back plain.
  press(five);
  pad->hide();
  pad->show();
  EXPECT_TRUE(near(faceOf(five), face));
  release(five);

  // A long press that opens a dialog ends the press: the key is plain behind the dialog.
  auto *assist = pad->assistKey();
  press(assist);
  // One millisecond short of the hold the key is still shaded; the last one opens the dialog, and
  // the shade must go then, without waiting for the release.
  timers.advance(holdInterval() - 1ms);
  EXPECT_FALSE(near(faceOf(assist), face)) << "shaded while held";
  timers.advance(1ms);
  ASSERT_EQ(openDialogs(), 1);
  EXPECT_TRUE(near(faceOf(assist), face));
  release(assist);
  EXPECT_FALSE(engine.digitAssistant()) << "the long press is not also a tap";
  click(window->findChild<QDialog *>()->findChild<QPushButton *>("cancel"));
  EXPECT_TRUE(near(faceOf(assist), face));
}
