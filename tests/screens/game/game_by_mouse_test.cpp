// Games played by the mouse alone, in the app's own window over a temporary folder: every
// press goes to the window at the point where the cell or key is drawn, in each
// arrangement of the board and keypad, in one pane and in two.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "models/album_session.h"
#include "models/app_settings.h"
#include "models/folder_writer.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_body.h"
#include "screens/game/game_keypads.h"
#include "screens/game/game_keys.h"
#include "screens/game/game_screen.h"
#include "screens/shell/grivelle_app.h"
#include "theme/app_theme.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/puzzle_grid.h"
#include "hint_walk.h"
#include "widgets/board/hint_overlay.h"
#include "window_input.h"

using namespace screens;
using screens::detail::DraggableKeypadLayout;
using screens::detail::Keypad;

namespace {

// The classic puzzle's solution with these cells open; cell 2 takes a 4, cell 3 a 6, and
// two take a 9, so a 9 placed wrongly leaves the nines short of nine.
const std::vector<int> kHoles = {2, 3, 12, 40, 68, 80};

struct Arrangement {
  const char *name;
  QSize window;
  bool splitView;
  bool panel;  // play time and progress shown
  bool leftHanded;
  bool portrait;
  bool twoPane;
};

const Arrangement kArrangements[] = {
    {"portrait, one pane, smallest window", {480, 400}, true, true, false, true, false},
    {"landscape, one pane, smallest window", {480, 400}, true, false, false, false, false},
    {"portrait, two panes", {1100, 1300}, true, false, false, true, true},
    {"landscape keypad right, one pane", {1366, 768}, false, false, false, false, false},
    {"landscape keypad left, one pane", {800, 600}, false, true, true, false, false},
    {"landscape keypad right, two panes", {1920, 1080}, true, false, false, false, true},
    {"landscape keypad left, two panes", {1920, 1080}, true, true, true, false, true},
};

// The app as main builds it, with its workers held, its settings as the arrangement asks
// and the near-solved game open.
class MouseGame {
 public:
  // The game opened is the near-solved one unless `game` makes another on the engine.
  using GameMaker = std::function<models::SavedGamePtr(puzzle::PuzzleEngine &)>;
  explicit MouseGame(const Arrangement &a, const GameMaker &game = {}) {
    fixture::ensureWidgetApplication();
    theme::AppTheme::select(u"earthy");
    app_ = std::make_unique<GrivelleApp>(widgets::AppScope::Options{dir_.path(), {}, {}});
    models::PuzzleQueueStore::WorkerSetup held;
    held.startDelayMs = 600000;
    app_->scope().queue().setWorkerSetup(held);
    app_->resize(a.window);
    app_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    EXPECT_TRUE(fixture::waitUntil([this] { return settings().loaded(); }));
    settings().setSplitView(a.splitView);
    settings().setShowTimer(a.panel);
    settings().setShowProgress(a.panel);
    settings().setLeftHandedKeypad(a.leftHanded);
    settings().setWinAnimation(false);
    settings().setSoundEffects(false);

    models::SavedGameFields fields;
    fields.uuid = fixture::uuidFor(41);
    fields.difficulty = puzzle::SudokuDifficulty::easy;
    fields.puzzleBytes = fixture::stateFromClues(fixture::solutionWithHoles(kHoles));
    fields.distance = static_cast<int>(kHoles.size());
    auto opened = app_->scope().session().open(game ? game(engine())
                                                    : models::SavedGame::make(fields));
    EXPECT_TRUE(fixture::waitUntil([&] { return opened.isFinished(); }));
    EXPECT_TRUE(fixture::waitUntil([this] { return screen() && screen()->isVisible(); }));
    settle();
  }
  ~MouseGame() {
    app_.reset();
    models::FolderWriter::shared().waitForPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  models::AppSettings &settings() { return app_->scope().settings(); }
  puzzle::PuzzleEngine &engine() { return app_->scope().engine(); }
  QWidget &window() { return *app_; }

  GameScreen *screen() const {
    for (GameScreen *s : app_->findChildren<GameScreen *>()) {
      if (s->isVisible()) return s;
    }
    return nullptr;
  }
  detail::GameBody *body() const { return screen()->body(); }
  widgets::CellWidget *cell(int index) const {
    return static_cast<widgets::PuzzleGrid *>(body()->board())->cell(index);
  }
  // The keypad that shows.
  Keypad *keypad() const {
    return body()->portrait() ? body()->portraitKeypad() : body()->keypadArea()->keypad();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // A press and release where the widget is drawn; it must be what the pointer meets there.
  void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_TRUE(w != nullptr);
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(window_input::reaches(w))
        << w->metaObject()->className() << " lies under " << window_input::describeHit(w);
    window_input::click(w, QPoint(-1, -1), button);
    settle();
  }
  void clickDigit(int digit) { click(keypad()->digitKey(digit)); }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<GrivelleApp> app_;
};

int solutionOf(int cell) { return fixture::kClassicSolution[static_cast<size_t>(cell)] - '0'; }

}  // namespace

TEST(GameByMouse, EveryCellAndKeyTakesTheClickDrawnOverIt) {
  for (const Arrangement &a : kArrangements) {
    SCOPED_TRACE(a.name);
    MouseGame game(a);
    ASSERT_NE(game.screen(), nullptr);
    EXPECT_EQ(!game.screen()->albumButton()->isVisibleTo(game.screen()), a.twoPane);
    ASSERT_EQ(game.body()->portrait(), a.portrait);
    for (int i = 0; i < 81; ++i) {
      EXPECT_TRUE(window_input::reaches(game.cell(i)))
          << "cell " << i << " lies under " << window_input::describeHit(game.cell(i));
    }
    for (int d = 1; d <= 9; ++d) EXPECT_TRUE(window_input::reaches(game.keypad()->digitKey(d)));
    for (QWidget *key : game.keypad()->actionKeys()) EXPECT_TRUE(window_input::reaches(key));
    if (!a.portrait) {
      EXPECT_TRUE(window_input::reaches(game.body()->keypadArea()->handle()));
    }
  }
}

// Select, place, replace, clear, pencil a candidate, undo and redo, then fill every open
// cell to the win; in landscape the keypad is dragged to the other side halfway through.
TEST(GameByMouse, AShortGameToTheWinInEveryArrangement) {
  for (const Arrangement &a : kArrangements) {
    SCOPED_TRACE(a.name);
    MouseGame game(a);
    ASSERT_NE(game.screen(), nullptr);
    ASSERT_EQ(game.body()->portrait(), a.portrait);
    puzzle::PuzzleEngine &engine = game.engine();

    // A wrong digit, cleared by pressing it again, placed anew and replaced by the right one.
    game.click(game.cell(2));
    EXPECT_EQ(engine.selectedCell(), 2);
    game.clickDigit(9);
    EXPECT_EQ(engine.cell(2)->userDigit, 9);
    game.clickDigit(9);
    EXPECT_EQ(engine.cell(2)->userDigit, 0);
    game.clickDigit(9);
    EXPECT_EQ(engine.cell(2)->userDigit, 9);
    game.clickDigit(4);
    EXPECT_EQ(engine.cell(2)->userDigit, 4);

    // A secondary click selects too; a click on the selected cell shows its candidates,
    // where a digit key switches a candidate instead of placing it.
    game.click(game.cell(3), Qt::RightButton);
    EXPECT_EQ(engine.selectedCell(), 3);
    game.click(game.cell(3));
    ASSERT_TRUE(engine.cell(3)->smallMode);
    const int mask = engine.cell(3)->candidates;
    game.clickDigit(6);
    EXPECT_EQ(engine.cell(3)->candidates ^ mask, 1 << 6);
    EXPECT_EQ(engine.cell(3)->userDigit, 0);
    game.clickDigit(6);
    EXPECT_EQ(engine.cell(3)->candidates, mask);
    game.click(game.cell(3));
    EXPECT_FALSE(engine.cell(3)->smallMode);
    game.clickDigit(6);
    EXPECT_EQ(engine.cell(3)->userDigit, 6);

    // Undo takes the placement back, redo brings it again.
    game.click(game.keypad()->undoKey());
    EXPECT_EQ(engine.cell(3)->userDigit, 0);
    game.click(game.keypad()->redoKey());
    EXPECT_EQ(engine.cell(3)->userDigit, 6);

    if (!a.portrait) {
      // The handle carries the keypad to the other side, where it stays.
      DraggableKeypadLayout *area = game.body()->keypadArea();
      QWidget *handle = area->handle();
      ASSERT_TRUE(window_input::reaches(handle));
      const int toward = a.leftHanded ? 1 : -1;
      const QPoint from = handle->rect().center();
      const int track = area->width() - area->keypad()->width() - handle->width();
      window_input::drag(handle, from, from + QPoint(toward * track * 3 / 4, 0));
      ASSERT_TRUE(fixture::waitUntil([&] { return !area->dragging(); }));
      game.settle();
      EXPECT_EQ(game.settings().values().leftHandedKeypad, !a.leftHanded);
      EXPECT_EQ(area->keypadPosition(), a.leftHanded ? 1.0 : 0.0);
    }

    for (int hole : kHoles) {
      if (engine.cell(hole)->userDigit != 0) continue;
      game.click(game.cell(hole));
      ASSERT_EQ(engine.selectedCell(), hole);
      game.clickDigit(solutionOf(hole));
      EXPECT_EQ(engine.cell(hole)->userDigit, solutionOf(hole));
    }
    EXPECT_TRUE(engine.solved());
    EXPECT_TRUE(fixture::waitUntil([&] { return game.screen()->winStarted(); }));
  }
}

// The game screen with a forcing net's card open, and its step player, in every scheme at
// the smallest, a small, a laptop and a large window, saved for looking at: the card lies
// inside the window and its buttons take the pointer.
TEST(GameByMouse, TheHintCardInEverySchemeAndSize) {
  const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/by_mouse_shots");
  QDir().mkpath(dir);
  const Arrangement sizes[] = {
      {"480x400", {480, 400}, true, true, false, true, false},
      {"800x600", {800, 600}, true, false, false, false, true},
      {"1024x600", {1024, 600}, true, true, false, true, true},
      {"1366x768", {1366, 768}, true, false, false, false, true},
      {"1920x1080", {1920, 1080}, true, true, false, false, true},
  };
  const std::pair<models::ColorSchemeChoice, const char *> schemes[] = {
      {models::ColorSchemeChoice::earthy, "earthy"},
      {models::ColorSchemeChoice::marine, "marine"},
      {models::ColorSchemeChoice::classic, "classic"},
      {models::ColorSchemeChoice::midnight, "midnight"},
  };
  for (const Arrangement &a : sizes) {
    SCOPED_TRACE(a.name);
    MouseGame game(a);
    ASSERT_NE(game.screen(), nullptr);
    // The open screen follows the engine to a position whose next step is a forcing net.
    ASSERT_TRUE(hint_walk::walkTo(game.engine(), hint_walk::kIrregular,
                                  [](const puzzle::HintTechnique &t, puzzle::PuzzleEngine &) {
                                    return t.atom == 26 && t.chain.size() == 4;
                                  }));
    game.engine().dismissHint();
    game.settle();
    game.click(game.keypad()->hintKey());
    auto *card = qobject_cast<widgets::HintOverlay *>(game.body()->hintCard());
    ASSERT_NE(card, nullptr);
    for (const auto &[scheme, name] : schemes) {
      SCOPED_TRACE(name);
      game.settings().setColorScheme(scheme);
      ASSERT_TRUE(fixture::settleWindows());  // past the cross-fade of the scheme change
      game.settle();
      EXPECT_TRUE(game.window().rect().contains(
          QRect(card->mapTo(&game.window(), QPoint(0, 0)), card->size())));
      const QString stem = dir + QStringLiteral("/hint_%1_%2").arg(QLatin1String(name),
                                                                   QLatin1String(a.name));
      game.window().grab().save(stem + QStringLiteral(".png"));
      auto *showMe = card->findChild<QPushButton *>(QStringLiteral("hintShowMe"));
      ASSERT_NE(showMe, nullptr);
      game.click(showMe);
      ASSERT_TRUE(card->stepIndex());
      game.window().grab().save(stem + QStringLiteral("_player.png"));
      QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
      QToolButton *close = nullptr;
      for (auto *b : card->findChildren<QToolButton *>(QStringLiteral("hintPlayerClose")))
        if (b->isVisible()) close = b;
      game.click(close);
      EXPECT_FALSE(card->stepIndex());
      QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
  }
}

namespace {

// The cells a hint points at: the cell to fill or correct, the candidates it erases with
// their sources, its pattern and its chain.
std::set<int> pointedAt(const puzzle::Hint &hint) {
  std::set<int> cells;
  if (hint.mistake) cells.insert(hint.mistake->cell);
  if (!hint.technique) return cells;
  const puzzle::HintTechnique &t = *hint.technique;
  if (t.placement) cells.insert(t.placement->cell);
  for (const puzzle::HintCandidate &c : t.pattern) cells.insert(c.cell);
  for (const puzzle::HintCandidate &c : t.chain) cells.insert(c.cell);
  for (const puzzle::HintStep &s : t.steps) {
    cells.insert(s.target.cell);
    for (const puzzle::HintCandidate &c : s.sources) cells.insert(c.cell);
  }
  return cells;
}

QRect onWindow(QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// Where the card covers what the hint points at or a key needed meanwhile: the cells, the
// boxes of the lines drawn to them, the digit and action keys.
std::string coveredBy(MouseGame &game) {
  QStringList covered;
  QWidget *card = game.body()->hintCard();
  if (card == nullptr || !card->isVisible()) return "no card";
  const QRect shown = onWindow(card);
  const puzzle::Hint &hint = *game.engine().hint();
  for (int cell : pointedAt(hint)) {
    if (shown.intersects(onWindow(game.cell(cell))))
      covered << QStringLiteral("r%1c%2").arg(cell / 9 + 1).arg(cell % 9 + 1);
  }
  auto *grid = static_cast<widgets::PuzzleGrid *>(game.body()->board());
  const QRectF frame = grid->cellsFrame();
  const QPoint origin = grid->mapTo(&game.window(), QPoint(0, 0));
  for (const widgets::HintMark &m :
       widgets::hintMarks(hint, game.engine().cells(), game.engine().explainStep().get(),
                          frame.size(), game.settings().values().hintArrows)) {
    const QRectF mark = m.rect.translated(frame.topLeft() + QPointF(origin));
    if (QRectF(shown).intersects(mark.adjusted(1, 1, -1, -1)))
      covered << QStringLiteral("a mark at %1,%2").arg(int(mark.x())).arg(int(mark.y()));
  }
  Keypad *keys = game.keypad();
  for (int d = 1; d <= 9; ++d) {
    if (shown.intersects(onWindow(keys->digitKey(d)))) covered << QStringLiteral("the key %1").arg(d);
  }
  for (QWidget *key : keys->actionKeys()) {
    if (shown.intersects(onWindow(key))) covered << QStringLiteral("the key ") + key->toolTip();
  }
  return covered.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// In German, in the smallest window, a small one and two panes of a low laptop screen:
// every hint along a game's walk, forcing nets whose chains reach every row and column
// among them, and every beat of the step player of the net the walk ends at, leaves what
// it points at and the keys in sight. The card is opened by the hint key and the player
// walked by its buttons, each clicked where it is drawn; the board takes its whole size
// again once the card is closed.
TEST(GameByMouse, TheHintCardLeavesWhatItPointsAtInSight) {
  const Arrangement sizes[] = {
      {"480x400", {480, 400}, true, true, false, true, false},
      {"480x400, no panel", {480, 400}, true, false, false, false, false},
      {"520x440", {520, 440}, true, true, false, true, false},
      {"1024x600, two panes", {1024, 600}, true, true, false, true, true},
  };
  for (const Arrangement &a : sizes) {
    SCOPED_TRACE(a.name);
    MouseGame game(a);
    ASSERT_NE(game.screen(), nullptr);
    game.settings().setLanguage(QStringLiteral("de"));
    game.settle();
    ASSERT_EQ(!game.screen()->albumButton()->isVisibleTo(game.screen()), a.twoPane);
    const QRect board = game.body()->board()->geometry();
    const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/by_mouse_shots");
    QDir().mkpath(dir);
    const QString stem = dir + QStringLiteral("/hint_de_%1x%2%3")
                                   .arg(a.window.width())
                                   .arg(a.window.height())
                                   .arg(a.portrait ? "" : "_landscape");
    int hints = 0;
    const auto reached = hint_walk::walkTo(
        game.engine(), hint_walk::kIrregular,
        [&](const puzzle::HintTechnique &t, puzzle::PuzzleEngine &engine) {
          // Shown again by the hint key, as a player asks for it.
          engine.dismissHint();
          game.settle();
          EXPECT_EQ(game.body()->board()->geometry(), board);
          game.click(game.keypad()->hintKey());
          const std::string what = "hint " + std::to_string(++hints) + ", technique " +
                                   std::to_string(t.atom);
          EXPECT_EQ(coveredBy(game), "") << what << ": the card covers these";
          if (t.atom == 26) game.window().grab().save(stem + QStringLiteral("_hint%1.png").arg(hints));
          return t.atom == 26 && t.chain.size() == 4;
        });
    ASSERT_NE(reached, nullptr);
    game.settle();
    auto *card = qobject_cast<widgets::HintOverlay *>(game.body()->hintCard());
    ASSERT_NE(card, nullptr);
    QPushButton *showMe = nullptr;
    for (auto *b : card->findChildren<QPushButton *>(QStringLiteral("hintShowMe")))
      if (b->isVisible()) showMe = b;
    game.click(showMe);
    ASSERT_TRUE(card->stepIndex());
    // Past the double click that the switch to the player ignores.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    for (int beat = 1; card->stepIndex(); ++beat) {
      game.settle();
      EXPECT_EQ(coveredBy(game), "") << "beat " << beat << ": the card covers these";
      game.window().grab().save(stem + QStringLiteral("_beat%1.png").arg(beat));
      QToolButton *next = nullptr;
      for (auto *b : card->findChildren<QToolButton *>(QStringLiteral("hintNext")))
        if (b->isVisible()) next = b;
      game.click(next);
      ASSERT_LT(beat, 20);
    }
    // Closed: the board is back at its whole size.
    QToolButton *close = nullptr;
    for (auto *b : card->findChildren<QToolButton *>(QStringLiteral("hintClose")))
      if (b->isVisible()) close = b;
    if (close != nullptr) {
      QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
      game.click(close);
      EXPECT_EQ(game.body()->hintCard(), nullptr);
    }
    EXPECT_EQ(game.body()->board()->geometry(), board);
  }
}

// Window sizes from the smallest up, one pane and two, the play time shown and not: at each,
// for every hint along the walk, the card leaves what the hint points at and the keys in
// sight.
TEST(GameByMouse, TheHintCardLeavesWhatItPointsAtInSightAtEverySize) {
  const QSize sizes[] = {{480, 400}, {520, 440},  {560, 420},  {640, 400},  {640, 520},
                         {720, 480}, {800, 600},  {900, 500},  {1024, 590}, {1024, 600},
                         {1100, 700}, {1280, 800}, {1366, 768}, {480, 800}};
  for (const bool panel : {true, false}) {
    SCOPED_TRACE(panel ? "with the play time" : "without the play time");
    MouseGame game({"walk", {480, 400}, true, panel, false, true, false});
    ASSERT_NE(game.screen(), nullptr);
    game.settings().setLanguage(QStringLiteral("de"));
    game.settle();
    int hints = 0;
    hint_walk::walkTo(game.engine(), hint_walk::kIrregular,
                      [&](const puzzle::HintTechnique &t, puzzle::PuzzleEngine &) {
                        ++hints;
                        for (const QSize &size : sizes) {
                          game.window().resize(size);
                          EXPECT_TRUE(fixture::waitUntil(
                              [&] { return game.window().size() == size; }));
                          game.settle();
                          EXPECT_EQ(coveredBy(game), "")
                              << "hint " << hints << ", technique " << t.atom << ", at "
                              << size.width() << "x" << size.height();
                        }
                        return t.atom == 26 && t.chain.size() == 4;
                      });
    EXPECT_GT(hints, 10);
  }
}
