/*
 * Drives the hint card through its buttons and public calls and checks what it shows against the
 * beat that the engine reports in explainStep(). Each fixture test starts from a real hint found
 * by playing a puzzle forward, then shown by a card that lives under a host widget with a language
 * catalog. Time comes from a manual scheduler, so the player's ticks, 2600 ms apart, happen only
 * when a test advances it. The card writes the current beat into the engine, which is why the
 * tests read both sides after each step. The host, and the card with it, must go before the engine
 * is disposed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <optional>
#include <string>

#include "game_fixture.h"
#include "hint_walk.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/app_settings.h"
#include "util/scheduler.h"
#include "widgets/board/hint_overlay.h"

using namespace puzzle;
using namespace widgets;
using util::milliseconds;

// Readable failures for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The argument variables are static because QApplication keeps references to them for as long as
// it lives. Widgets need a QApplication rather than a plain QCoreApplication, so it is made before
// the shared fixture runs, and only when no application exists yet.
void ensureWidgets() {
  static int argc = 1;
  static char name[] = "test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  fixture::ensureApplication();
}

// A card on a forcing-net hint of four beats, on a host with the English catalog.
class HintOverlayTest : public ::testing::Test {
 protected:
  // The order matters: the application comes before any widget, and the catalog is on the host
  // before the card looks for texts. If no hint is found the fatal assertion ends the setup,
  // Google Test skips the test body, and card stays null.
  void SetUp() override {
    ensureWidgets();
    host = std::make_unique<QWidget>();
    host->resize(400, 300);
    LocalizationScope::install(host.get(), lookupAppLocalizations(QLocale("en")));
    settings = std::make_unique<models::AppSettings>(folder.path());
    hint = hint_walk::walkTo(
        engine, hint_walk::kIrregular,
        [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 26 && t.chain.size() == 4; });
    ASSERT_TRUE(hint);
    // The walk's own notifications are delivered before the card is there.
    QCoreApplication::processEvents();
    // The host is the parent and deletes the card. The two callbacks only count, so neither button
    // changes the game or removes the card here.
    card = new HintOverlay(
        engine, scheduler, settings.get(), [this] { ++dismissed; }, [this] { ++applied; },
        host.get());
    card->setHint(hint, engine.mapType());
    card->setGeometry(0, 0, 400, 300);
    host->show();
  }
  // The card holds the engine, the scheduler and the settings. Left to the destructor, members
  // would go in reverse order and those three would die before the host and its card.
  void TearDown() override {
    host.reset();
    engine.dispose();
  }

  // Goes through all children of that name and takes the first not hidden within the card, so a
  // null result also means that the body now showing does not offer the widget. isVisibleTo()
  // ignores whether the host itself is on screen.
  template <typename T>
  T *find(const char *name) const {
    for (T *child : card->findChildren<T *>(QLatin1String(name))) {
      if (child->isVisibleTo(card)) return child;
    }
    return nullptr;
  }
  // The placeholder makes a comparison fail with a readable value where a null label would crash
  // the test.
  QString text(const char *name) const {
    QLabel *label = find<QLabel>(name);
    return label ? label->text() : QStringLiteral("<none>");
  }
  QString tooltip(const char *name) const {
    QToolButton *button = find<QToolButton>(name);
    return button ? button->toolTip() : QStringLiteral("<none>");
  }
  // QAbstractButton covers push buttons and tool buttons alike. Qt ignores click() on a disabled
  // button, so the check for enabled turns a silent no-op into a failure. A failed assertion
  // leaves only this helper, and the calling test goes on.
  void click(const char *name) {
    QAbstractButton *button = find<QAbstractButton>(name);
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
  }
  // The beat the engine shows, by its text.
  QString shownBeat() const {
    return engine.explainStep() ? engine.explainStep()->text : QStringLiteral("<none>");
  }

  QTemporaryDir folder;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<models::AppSettings> settings;
  PuzzleEngine engine;
  util::ManualScheduler scheduler;
  std::shared_ptr<const Hint> hint;
  HintOverlay *card = nullptr;
  int dismissed = 0, applied = 0;
};

}  // namespace

// Both callbacks are reached in one run because closing merely reports to the owner: the card is
// still there for the second click. In the normal body the engine has no beat to show.
TEST_F(HintOverlayTest, NormalBodyOffersTheShowMeButtonWithCatalogTooltips) {
  EXPECT_EQ(text("hintTitle"), "Cell Forcing Net");
  EXPECT_TRUE(find<QPushButton>("hintShowMe"));
  EXPECT_EQ(find<QPushButton>("hintApply")->text(), "Erase 1 candidate");
  EXPECT_EQ(tooltip("hintClose"), "Dismiss hint");
  click("hintClose");
  click("hintApply");
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(engine.explainStep(), nullptr);
}

// Follows one clock from 0 ms on: ticks at 2600 and 5200, a pause, a fresh start and the closing
// tick, then a second run by hand.
TEST_F(HintOverlayTest, StepPlayerOnVirtualTime) {
  click("hintShowMe");
  ASSERT_EQ(card->stepIndex(), 0);
  EXPECT_TRUE(card->playing());
  EXPECT_EQ(text("hintStepOf"), "Step 1 of 4");
  // The label holds markup, so the beat is escaped before the comparison, and only its first 20
  // characters are used so that a span further on does not matter.
  EXPECT_TRUE(text("hintBeat").contains(shownBeat().toHtmlEscaped().left(20)));
  EXPECT_FALSE(find<QToolButton>("hintPrevious")->isEnabled());
  EXPECT_EQ(tooltip("hintPlayPause"), "Pause");
  EXPECT_EQ(tooltip("hintPlayerClose"), "Back to hint");
  const QString beat0 = shownBeat();

  // One millisecond short of the interval nothing may move; the next one brings the tick.
  scheduler.advance(milliseconds(2599));
  EXPECT_EQ(card->stepIndex(), 0);
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(card->stepIndex(), 1);
  EXPECT_NE(shownBeat(), beat0);
  EXPECT_EQ(tooltip("hintPrevious"), "Back");
  EXPECT_TRUE(find<QToolButton>("hintPrevious")->isEnabled());

  // Next by hand 1000 ms into the beat leaves the timer as it runs: its tick at 5200.
  scheduler.advance(milliseconds(1000));
  click("hintNext");
  EXPECT_EQ(card->stepIndex(), 2);
  // The clock stands at 3600 here, so this reaches 5199. Had the click restarted the timer, the
  // tick would come at 6200 and the check one millisecond later would fail.
  scheduler.advance(milliseconds(1599));
  EXPECT_EQ(card->stepIndex(), 2);
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(card->stepIndex(), 3);
  EXPECT_EQ(tooltip("hintNext"), "Done");

  click("hintPrevious");
  EXPECT_EQ(card->stepIndex(), 2);
  EXPECT_EQ(tooltip("hintNext"), "Forward");

  // Pause: no tick moves on; play starts the timer anew.
  click("hintPlayPause");
  EXPECT_FALSE(card->playing());
  EXPECT_EQ(tooltip("hintPlayPause"), "Play");
  // Long enough for two ticks of 2600 ms, so a timer still running would have moved the beat or
  // closed the player.
  scheduler.advance(milliseconds(6000));
  EXPECT_EQ(card->stepIndex(), 2);
  click("hintPlayPause");
  scheduler.advance(milliseconds(2600));
  EXPECT_EQ(card->stepIndex(), 3);

  // The tick 2600 ms after the last beat closes the player.
  scheduler.advance(milliseconds(2600));
  EXPECT_EQ(card->stepIndex(), std::nullopt);
  EXPECT_FALSE(card->playing());
  EXPECT_EQ(engine.explainStep(), nullptr);
  EXPECT_TRUE(find<QPushButton>("hintShowMe"));
  // No task may stay behind in the scheduler once the player has closed itself.
  EXPECT_EQ(scheduler.pendingCount(), 0);

  // Done on the last beat closes it too.
  click("hintShowMe");
  // Three clicks lead from index 0 to index 3, the last of the four beats.
  for (int i = 0; i < 3; ++i) click("hintNext");
  EXPECT_EQ(card->stepIndex(), 3);
  click("hintNext");
  EXPECT_EQ(card->stepIndex(), std::nullopt);
  EXPECT_EQ(engine.explainStep(), nullptr);
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The comparisons are of pointers, not of texts. Going forward and back, or closing and reopening
// the player, must hand over the very same object, so the explanation is built once and kept.
TEST_F(HintOverlayTest, EachBeatIsHandedOverAsOneObject) {
  click("hintShowMe");
  const auto first = engine.explainStep();
  click("hintNext");
  click("hintPrevious");
  EXPECT_EQ(engine.explainStep(), first);
  click("hintPlayerClose");
  EXPECT_EQ(engine.explainStep(), nullptr);
  click("hintShowMe");
  EXPECT_EQ(engine.explainStep(), first);
}

TEST_F(HintOverlayTest, ANewHintMidPlayShowsItsNormalBody) {
  click("hintShowMe");
  scheduler.advance(milliseconds(2600));
  // A second engine plays the same puzzle to another hint, so the first engine's game stays where
  // it is. The hint is then shown in the first engine before the card gets it, in the same order
  // as in the setup.
  PuzzleEngine other;
  const auto next = hint_walk::walkTo(
      other, hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 36 && t.steps.size() == 3; });
  ASSERT_TRUE(next);
  engine.showHint(next);
  card->setHint(next, engine.mapType());
  EXPECT_EQ(card->stepIndex(), std::nullopt);
  EXPECT_FALSE(card->playing());
  EXPECT_EQ(text("hintTitle"), "Naked Pair");
  EXPECT_EQ(scheduler.pendingCount(), 0);
  other.dispose();
}

// Deleting the card also takes it out of the host's children, so the later teardown does not
// delete it again.
TEST_F(HintOverlayTest, RemovalStopsTheTimerAndClearsTheBeatQuietly) {
  click("hintShowMe");
  ASSERT_NE(engine.explainStep(), nullptr);
  fixture::Counter counter(engine);
  delete card;
  // The beat is gone at once but the listener has heard nothing yet: the notification waits for
  // the event loop, so no listener runs in the middle of the deletion.
  EXPECT_EQ(engine.explainStep(), nullptr);
  EXPECT_EQ(counter.count, 0);
  // Three ticks of 2600 ms would fit in here; one left behind would call into a deleted card.
  scheduler.advance(milliseconds(10000));
  EXPECT_EQ(engine.explainStep(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.count, 1);
}

TEST_F(HintOverlayTest, AnotherArrowSettingRebuildsTheExplanation) {
  // A chain whose link beats name their arrow's colour once arrows are on.
  PuzzleEngine chainGame;
  const auto chain = hint_walk::walkTo(
      chainGame, hint_walk::kIrregular,
      [](const HintTechnique &t, PuzzleEngine &) { return t.atom == 11 && t.chain.size() > 2; });
  ASSERT_TRUE(chain);
  // Lives on the stack although it has a parent: it is destroyed at the end of the test, before
  // the host, and so leaves the host's children in time. Its empty callbacks are never needed, as
  // nothing clicks its buttons.
  HintOverlay chainCard(chainGame, scheduler, settings.get(), {}, {}, host.get());
  chainCard.setHint(chain, chainGame.mapType());
  chainCard.show();
  const auto beatOf = [&] { return chainGame.explainStep(); };
  chainCard.startPlayer();
  ASSERT_TRUE(beatOf());
  const auto before = beatOf();
  EXPECT_FALSE(before->color.has_value());

  // The setting takes effect inside this call, with no event processing: the player closes, the
  // beat is cleared and the timer is gone. The next start then builds beats that carry a colour.
  settings->setHintArrows(true);
  EXPECT_EQ(chainCard.stepIndex(), std::nullopt);
  EXPECT_EQ(beatOf(), nullptr);
  EXPECT_EQ(scheduler.pendingCount(), 0);
  chainCard.startPlayer();
  ASSERT_TRUE(beatOf());
  EXPECT_TRUE(beatOf()->color.has_value());
  EXPECT_NE(beatOf()->text, before->text);
  // The engine is disposed while the card still exists, so the player is stopped first.
  chainCard.stopPlayer();
  chainGame.dispose();
}

// Unlike a changed arrow setting, a new language keeps the player open on its beat and swaps only
// the texts.
TEST_F(HintOverlayTest, ALanguageChangeRebuildsTheTextsAndTheBeat) {
  click("hintShowMe");
  click("hintNext");
  const auto english = engine.explainStep();
  LocalizationScope::install(host.get(), lookupAppLocalizations(QLocale("de")));
  // Sent straight to the card, because exchanging the catalog on the host installs no Qt
  // translator that would raise the event. sendEvent() returns after delivery, so the event can
  // live on the stack.
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(card, &change);
  EXPECT_EQ(card->stepIndex(), 1);
  EXPECT_EQ(text("hintStepOf"), "Schritt 2 von 4");
  ASSERT_TRUE(engine.explainStep());
  EXPECT_NE(engine.explainStep()->text, english->text);
  click("hintPlayerClose");
  EXPECT_EQ(text("hintTitle"), "Feld-Forcing-Net");
}

TEST(HintBeatMarkup, EscapesTheTextAndClampsTheSpan) {
  const QColor blue(0x1A, 0x6A, 0xE0);
  struct Case {
    const char *text;
    int start, end;
    const char *markup;
  };
  // Positions count characters of the raw text, before escaping: 3 to 6 in the first case is
  // "b>b", which grows to "b&gt;b" inside the span. An end of 99 is cut to the length 10, a start
  // of -4 is raised to 0, and an end of 1 before a start of 2 gives an empty span at 2.
  const Case cases[] = {
      {"a <b>blue</b> link", 3, 6,
       "a &lt;<span style=\"font-weight:800; color:#1a6ae0;\">b&gt;b</span>lue&lt;/b&gt; link"},
      {"red & more", 6, 99,
       "red &amp; <span style=\"font-weight:800; color:#1a6ae0;\">more</span>"},
      {"xy", -4, 1, "<span style=\"font-weight:800; color:#1a6ae0;\">x</span>y"},
      {"xy", 2, 1, "xy<span style=\"font-weight:800; color:#1a6ae0;\"></span>"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(
        widgets::detail::beatMarkup(QString::fromUtf8(c.text), c.start, c.end, blue).toStdString(),
        c.markup);
  }
}
