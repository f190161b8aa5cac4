// The hint flow on a real game screen: the hint key shows the card over the board, the
// step player walks the explanation by click, apply changes the board and close dismisses.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "game_fixture.h"
#include "hint_walk.h"
#include "models/app_settings.h"
#include "models/saved_game.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_keypads.h"
#include "screens/game/game_screen.h"
#include "services/game_snapshot.h"
#include "util/scheduler.h"
#include "widgets/board/hint_overlay.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/puzzle_grid.h"
#include "window_input.h"

using namespace screens;
using namespace puzzle;

namespace {

const QString kUuid = QStringLiteral("00000000-0000-4000-8000-000000000019");

class GameScreenHintTest : public testing::Test {
 protected:
  void SetUp() override {
    screenHooks = defaultGameScreenHooks(&clock);
    screenHooks.preloadWin = {};
    app = std::make_unique<fixture::AppFixture>(QSize(1000, 856));
    ASSERT_TRUE(fixture::waitUntil([&] { return settings().loaded(); }));
    app->stack().push(new QWidget, QStringLiteral("album"));
  }
  void TearDown() override {
    delete screen.data();
    auto written = settings().save();
    fixture::waitUntil([&] { return written.isFinished(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
  }

  PuzzleEngine &engine() { return app->scope().engine(); }
  models::AppSettings &settings() { return app->scope().settings(); }

  // Opens the screen on the game the engine holds.
  void open() {
    engine().dismissHint();
    QCoreApplication::processEvents();
    models::SavedGameFields fields;
    fields.uuid = kUuid;
    fields.created = models::Timestamp::now();
    auto game =
        services::entryFromEngine(engine(), models::SavedGame(fields), *engine().snapshotBytes());
    screen = new GameScreen(
        std::nullopt, game, [](models::SavedGamePtr) {}, nullptr, screenHooks);
    app->stack().push(screen, QStringLiteral("game"));
    app->window().show();
    clock.runPending();
    QCoreApplication::processEvents();
  }

  widgets::HintOverlay *card() const {
    return screen ? qobject_cast<widgets::HintOverlay *>(screen->body()->hintCard()) : nullptr;
  }
  QAbstractButton *hintKey() const {
    return screen->body()->portrait()
               ? static_cast<QAbstractButton *>(screen->body()->portraitKeypad()->hintKey())
               : screen->body()->keypadArea()->keypad()->hintKey();
  }
  // A click where the widget is drawn, sent to the window; the widget must be what the
  // pointer meets there.
  void click(QWidget *widget) {
    ASSERT_TRUE(widget);
    ASSERT_TRUE(window_input::reaches(widget))
        << widget->objectName().toStdString() << " lies under "
        << window_input::describeHit(widget);
    window_input::click(widget);
    QCoreApplication::processEvents();
  }
  // A person's pause between two presses, longer than a double click.
  void pause() { clock.advance(std::chrono::milliseconds(600)); }
  template <typename T>
  T *inCard(const char *name) const {
    if (!card()) return nullptr;
    for (T *child : card()->findChildren<T *>(QLatin1String(name))) {
      if (child->isVisibleTo(card())) return child;
    }
    return nullptr;
  }
  QString label(const char *name) const {
    QLabel *l = inCard<QLabel>(name);
    return l ? l->text() : QStringLiteral("<none>");
  }
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Saves the window's picture under the build tree for looking at.
  void shoot(const char *name) {
    settle();
    const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/hint_shots");
    QDir().mkpath(dir);
    app->window().grab().save(dir + QLatin1Char('/') + QLatin1String(name) +
                              QStringLiteral(".png"));
  }

  GameScreenHooks screenHooks;
  util::ManualScheduler clock;
  std::unique_ptr<fixture::AppFixture> app;
  QPointer<GameScreen> screen;
};

}  // namespace

TEST_F(GameScreenHintTest, HintKeyShowMeStepsApplyAndClose) {
  // A game walked to a forcing net of four beats.
  ASSERT_TRUE(hint_walk::walkTo(
      engine(), hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 26 && t.chain.size() == 4; }));
  open();
  ASSERT_EQ(card(), nullptr);

  click(hintKey());
  ASSERT_TRUE(card());
  EXPECT_TRUE(card()->isVisible());
  EXPECT_EQ(label("hintTitle").toStdString(), "Cell Forcing Net");
  // Inside the screen, clear of the cell it erases from and of the keys' action row.
  EXPECT_TRUE(screen->body()->rect().contains(card()->geometry()));
  const HintCandidate erased = engine().hint()->technique->steps.front().target;
  auto *grid = static_cast<widgets::PuzzleGrid *>(screen->body()->board());
  const QRect cell(grid->cell(erased.cell)->mapTo(screen->body(), QPoint(0, 0)),
                   grid->cell(erased.cell)->size());
  EXPECT_FALSE(card()->geometry().intersects(cell));
  for (const QWidget *key : screen->body()->portraitKeypad()->actionKeys()) {
    EXPECT_FALSE(card()->geometry().intersects(
        QRect(key->mapTo(screen->body(), QPoint(0, 0)), key->size())));
  }
  EXPECT_GT(card()->height(), 60);

  shoot("game_hint_portrait");
  click(inCard<QPushButton>("hintShowMe"));
  EXPECT_EQ(card()->stepIndex(), 0);
  shoot("game_hint_beat_portrait");
  EXPECT_EQ(label("hintStepOf").toStdString(), "Step 1 of 4");
  const auto first = engine().explainStep();
  ASSERT_TRUE(first);
  pause();
  click(inCard<QToolButton>("hintNext"));
  EXPECT_EQ(card()->stepIndex(), 1);
  EXPECT_NE(engine().explainStep(), first);
  click(inCard<QToolButton>("hintPrevious"));
  EXPECT_EQ(card()->stepIndex(), 0);
  EXPECT_EQ(engine().explainStep(), first);
  click(inCard<QToolButton>("hintPlayerClose"));
  EXPECT_EQ(engine().explainStep(), nullptr);
  pause();

  // Apply erases the candidate and takes the card away.
  const HintCandidate target = engine().hint()->technique->steps.front().target;
  click(inCard<QPushButton>("hintApply"));
  settle();
  EXPECT_EQ(engine().hint(), nullptr);
  EXPECT_EQ(card(), nullptr);
  EXPECT_EQ(engine().cell(target.cell)->candidates >> target.digit & 1, 0);
  EXPECT_TRUE(engine().cell(target.cell)->smallMode);

  // The next hint's card closes without changing the board.
  click(hintKey());
  ASSERT_TRUE(card());
  const GameCells before = engine().cells();
  click(inCard<QToolButton>("hintClose"));
  settle();
  EXPECT_EQ(engine().hint(), nullptr);
  EXPECT_EQ(card(), nullptr);
  EXPECT_EQ(engine().cells(), before);
}

TEST_F(GameScreenHintTest, PlacementHintPlacesTheDigit) {
  fixture::loadClassic(engine());
  open();
  click(hintKey());
  ASSERT_TRUE(card());
  const auto hint = engine().hint();
  ASSERT_TRUE(hint && hint->technique && hint->technique->placement);
  const HintCandidate place = *hint->technique->placement;
  EXPECT_EQ(inCard<QPushButton>("hintApply")->text().toStdString(), "Place it");
  click(inCard<QPushButton>("hintApply"));
  settle();
  EXPECT_EQ(engine().cell(place.cell)->userDigit, place.digit);
  EXPECT_EQ(card(), nullptr);
}

TEST_F(GameScreenHintTest, LandscapeCardLeavesTheChainAndEveryKeyInSight) {
  ASSERT_TRUE(hint_walk::walkTo(
      engine(), hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 11 && t.chain.size() > 2; }));
  settings().setHintArrows(true);
  app->window().resize(1200, 600);
  open();
  ASSERT_FALSE(screen->body()->portrait());
  click(hintKey());
  ASSERT_TRUE(card());
  // The cells the hint explains stay in sight, and so do the keys a player needs.
  const HintTechnique &t = *engine().hint()->technique;
  auto *grid = static_cast<widgets::PuzzleGrid *>(screen->body()->board());
  const auto onBody = [this](const QWidget *w) {
    return QRect(w->mapTo(screen->body(), QPoint(0, 0)), w->size());
  };
  std::vector<int> cells;
  for (const HintCandidate &c : t.chain) cells.push_back(c.cell);
  for (const HintStep &s : t.steps) cells.push_back(s.target.cell);
  for (int cell : cells)
    EXPECT_FALSE(card()->geometry().intersects(onBody(grid->cell(cell)))) << "cell " << cell;
  const auto *keys = screen->body()->keypadArea()->keypad();
  for (const QWidget *key : keys->actionKeys())
    EXPECT_FALSE(card()->geometry().intersects(onBody(key)));
  for (int d = 1; d <= 9; ++d)
    EXPECT_FALSE(card()->geometry().intersects(onBody(keys->digitKey(d)))) << "key " << d;
  EXPECT_TRUE(screen->body()->rect().contains(card()->geometry()));
  shoot("game_hint_landscape");
  click(inCard<QPushButton>("hintShowMe"));
  pause();
  click(inCard<QToolButton>("hintNext"));
  shoot("game_hint_beat_landscape");
}

namespace {

// What of the card a reader cannot see: a label lower than its wrapped text or narrower
// than its longest word, a text area that has to scroll with less than three lines in
// sight, a button narrower than its label, a part outside the window or under something
// else.
std::string cutParts(QWidget *card) {
  std::string faults;
  QWidget *top = card->window();
  for (QWidget *w : card->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(top) || w->width() == 0) continue;
    const std::string name = w->objectName().isEmpty() ? w->metaObject()->className()
                                                       : w->objectName().toStdString();
    const QRect inWindow(w->mapTo(top, QPoint(0, 0)), w->size());
    const bool scrolled = qobject_cast<QScrollArea *>(w->parentWidget()->parentWidget());
    if (!scrolled && !top->rect().contains(inWindow)) faults += name + " leaves the window; ";
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
      if (scroll->verticalScrollBar()->maximum() > 0 && scroll->height() < 45)
        faults += name + " scrolls with " + std::to_string(scroll->height()) + " px in sight; ";
      continue;
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
      if (scrolled) continue;
      if (label->height() < label->heightForWidth(label->width()))
        faults += name + " is cut below; ";
      if (label->width() < label->minimumSizeHint().width()) faults += name + " is cut aside; ";
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
      if (button->width() < button->sizeHint().width() ||
          button->height() < std::min(button->sizeHint().height(), 32))
        faults += name + " is cut; ";
      if (!window_input::reaches(button))
        faults += name + " lies under " + window_input::describeHit(button) + "; ";
    }
  }
  return faults;
}

}  // namespace

// The smallest window in both arrangements, every language: the card of a mistake, of a
// placement and of a forcing net with its step player shows every part whole, its text
// scrolling where the room clear of the hint's cells is too low for all of it.
TEST_F(GameScreenHintTest, TheCardShowsWholeInTheSmallestWindowInEveryLanguage) {
  struct Kind {
    const char *name;
    std::function<void(PuzzleEngine &)> load;
  };
  const Kind kinds[] = {
      {"mistake",
       [](PuzzleEngine &e) {
         fixture::loadClassic(e);
         e.selectCell(2);
         e.setUserAnswer(2, 7);
       }},
      {"placement", [](PuzzleEngine &e) { fixture::loadClassic(e); }},
      {"forcing_net",
       [](PuzzleEngine &e) {
         hint_walk::walkTo(e, hint_walk::kIrregular, [](const HintTechnique &t, PuzzleEngine &) {
           return t.atom == 26 && t.chain.size() == 4;
         });
       }},
  };
  const char *languages[] = {"en", "de", "es", "fr", "ja", "uk"};
  app->window().resize(480, 400);
  for (const bool panel : {true, false}) {
    settings().setShowTimer(panel);
    settings().setShowProgress(panel);
    for (const Kind &kind : kinds) {
      kind.load(engine());
      open();
      SCOPED_TRACE(std::string(kind.name) + (panel ? ", portrait" : ", landscape"));
      ASSERT_EQ(screen->body()->portrait(), panel);
      click(hintKey());
      ASSERT_TRUE(card());
      for (const char *language : languages) {
        SCOPED_TRACE(language);
        app->setLanguage(QString::fromLatin1(language));
        settle();
        EXPECT_EQ(cutParts(card()), "");
        EXPECT_TRUE(screen->body()->rect().contains(card()->geometry()));
        const std::string shot = std::string("hint_480x400_") + (panel ? "portrait_" : "landscape_") +
                                 kind.name + "_" + language;
        if (QPushButton *showMe = inCard<QPushButton>("hintShowMe")) {
          click(showMe);
          settle();
          ASSERT_TRUE(card()->stepIndex());
          EXPECT_EQ(cutParts(card()), "") << "step player";
          EXPECT_TRUE(screen->body()->rect().contains(card()->geometry()));
          shoot((shot + "_player").c_str());
          pause();
          click(inCard<QToolButton>("hintPlayerClose"));
          settle();
          pause();
        }
        shoot(shot.c_str());
      }
      app->setLanguage(QStringLiteral("en"));
      delete screen.data();
      settle();
    }
  }
}

// One beat timer at a time: a quick second press on the show-me button, a hint asked for
// while the player runs, and a card dismissed and asked for again while it plays leave one
// timer that steps one beat a period, and a pause stops it.
TEST_F(GameScreenHintTest, ThePlayerRunsOneTimerThatAPauseStops) {
  ASSERT_TRUE(hint_walk::walkTo(
      engine(), hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 26 && t.chain.size() == 4; }));
  settings().setShowTimer(false);
  settings().setShowProgress(false);
  app->window().resize(1200, 700);
  open();
  const auto period = widgets::HintOverlay::kBeatPeriod;
  const auto beatAfter = [&](std::chrono::milliseconds wait) {
    clock.advance(wait);
    settle();
    return card() && card()->stepIndex() ? *card()->stepIndex() : -1;
  };
  // Started at beat 0: one beat a period, then a pause holds it.
  const auto playsOneBeatAPeriod = [&] {
    ASSERT_TRUE(card() && card()->stepIndex());
    EXPECT_EQ(*card()->stepIndex(), 0);
    EXPECT_TRUE(card()->playing());
    EXPECT_EQ(beatAfter(period - std::chrono::milliseconds(1)), 0);
    EXPECT_EQ(beatAfter(std::chrono::milliseconds(1)), 1);
    EXPECT_EQ(beatAfter(period), 2);
    pause();
    click(inCard<QToolButton>("hintPlayPause"));
    EXPECT_FALSE(card()->playing());
    const auto shown = engine().explainStep();
    EXPECT_EQ(beatAfter(period * 3), 2);
    // Nothing else moves the beat on the board either.
    EXPECT_EQ(engine().explainStep(), shown);
  };

  // Two presses within the double-click time: the second lands where the player's buttons
  // now lie and must not pause or step it.
  click(hintKey());
  ASSERT_TRUE(card());
  QPushButton *showMe = inCard<QPushButton>("hintShowMe");
  ASSERT_TRUE(showMe);
  QTest::mouseDClick(window_input::windowOf(showMe), Qt::LeftButton, {},
                     window_input::pointOf(showMe));
  settle();
  playsOneBeatAPeriod();
  pause();
  click(inCard<QToolButton>("hintPlayerClose"));

  // A hint asked for while the player runs brings the normal body back, and nothing steps.
  pause();
  click(inCard<QPushButton>("hintShowMe"));
  ASSERT_TRUE(card()->playing());
  engine().showHint(engine().requestHint());
  settle();
  ASSERT_TRUE(card());
  EXPECT_FALSE(card()->stepIndex());
  EXPECT_EQ(beatAfter(period * 3), -1);
  EXPECT_EQ(engine().explainStep(), nullptr);

  // Dismissed while playing and asked for again before the old card is gone: only the new
  // card's timer runs.
  pause();
  click(inCard<QPushButton>("hintShowMe"));
  ASSERT_TRUE(card()->playing());
  QPointer<QWidget> old = card();
  engine().dismissHint();
  click(hintKey());
  ASSERT_TRUE(card());
  EXPECT_NE(card(), old.data());
  pause();
  click(inCard<QPushButton>("hintShowMe"));
  playsOneBeatAPeriod();
  settle();
  EXPECT_FALSE(old);
}
