// The hint flow on a real game screen: the hint key shows the card over the board, the
// step player walks the explanation by click, apply changes the board and close dismisses.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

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
  void click(QWidget *widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
  }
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
  // The card lies over the keypad, below the board, inside the screen.
  const QRect board = screen->body()->board()->geometry();
  EXPECT_GE(card()->geometry().top(), board.bottom() - 1);
  EXPECT_LE(card()->geometry().bottom(), screen->body()->height());
  EXPECT_GT(card()->height(), 60);

  shoot("game_hint_portrait");
  click(inCard<QPushButton>("hintShowMe"));
  EXPECT_EQ(card()->stepIndex(), 0);
  shoot("game_hint_beat_portrait");
  EXPECT_EQ(label("hintStepOf").toStdString(), "Step 1 of 4");
  const auto first = engine().explainStep();
  ASSERT_TRUE(first);
  click(inCard<QToolButton>("hintNext"));
  EXPECT_EQ(card()->stepIndex(), 1);
  EXPECT_NE(engine().explainStep(), first);
  click(inCard<QToolButton>("hintPrevious"));
  EXPECT_EQ(card()->stepIndex(), 0);
  EXPECT_EQ(engine().explainStep(), first);
  click(inCard<QToolButton>("hintPlayerClose"));
  EXPECT_EQ(engine().explainStep(), nullptr);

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

TEST_F(GameScreenHintTest, LandscapeCardSpansTheKeysAndLeavesTheBoardClear) {
  ASSERT_TRUE(hint_walk::walkTo(
      engine(), hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 11 && t.chain.size() > 2; }));
  settings().setHintArrows(true);
  app->window().resize(1200, 600);
  open();
  ASSERT_FALSE(screen->body()->portrait());
  click(hintKey());
  ASSERT_TRUE(card());
  const QRect area = screen->body()->keypadArea()->geometry();
  QWidget *keys = screen->body()->keypadArea()->keypad();
  EXPECT_EQ(card()->geometry().left(), keys->mapTo(screen->body(), QPoint(0, 0)).x());
  EXPECT_NEAR(card()->geometry().width(), keys->width(), 1);
  EXPECT_LE(card()->geometry().bottom(), area.bottom() + 1);
  // The cells the hint explains stay in sight.
  EXPECT_FALSE(card()->geometry().intersects(screen->body()->board()->geometry()));
  shoot("game_hint_landscape");
  click(inCard<QPushButton>("hintShowMe"));
  click(inCard<QToolButton>("hintNext"));
  shoot("game_hint_beat_landscape");
}
