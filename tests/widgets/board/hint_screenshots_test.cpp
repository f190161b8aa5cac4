// Pictures of the board with the hint drawn and its card, for looking at: every hint kind
// with arrows on and off, both card bodies, portrait and landscape, other boards and
// languages. Written under the build tree in hint_shots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "hint_walk.h"
#include "import/importer.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/app_settings.h"
#include "util/scheduler.h"
#include "widgets/board/hint_highlight_painter.h"
#include "widgets/board/hint_overlay.h"
#include "widgets/board/puzzle_grid.h"

using namespace puzzle;

namespace {

// Qt keeps references to these arguments, hence the static storage. The widget application must be
// the first one made, since a process can hold only one.
void ensureWidgets() {
  static int argc = 1;
  static char name[] = "test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  fixture::ensureApplication();
}

constexpr std::string_view kX =
    "......1.8...7............5.81.2.3....9......5.4.........7..4..29..6......2....3.. x";

// The defaults describe a portrait picture of the normal body in English without arrows, so a row
// of the table lists only what departs from that, in field order. The name doubles as the file
// name: two rows sharing one would overwrite each other's picture.
struct Shot {
  const char *name;
  // Must load a game into the engine, show the hint there and return it; null makes the shot fail.
  std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> setUp;
  bool arrows = false;
  // Counted from zero, so 2 is the third beat.
  int beat = -1;  // the player's beat, or the normal body
  bool landscape = false;
  const char *language = "en";
};

// The returned function keeps only a view of the puzzle text, so the text has to outlive it. The
// callers pass constants.
std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> walk(std::string_view line,
                                                                hint_walk::Wanted wanted) {
  return [line, wanted](PuzzleEngine &e) { return hint_walk::walkTo(e, line, wanted); };
}
// Takes the first hint as it comes instead of walking, because walkTo() gives null for a hint that
// has no technique. The builder is copied into the function, so a temporary may be passed.
std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> mistake(fixture::GameBuilder game) {
  return [game](PuzzleEngine &e) {
    game.loadInto(e);
    auto hint = e.requestHint();
    e.showHint(hint);
    return hint;
  };
}
// The first hint with the digit assistant off: a placement, found after eliminations when
// no single shows yet.
std::function<std::shared_ptr<const Hint>(PuzzleEngine &)> firstHint(std::string_view line) {
  return [line](PuzzleEngine &e) {
    fixture::GameBuilder(line).loadInto(e);
    auto hint = e.requestHint();
    e.showHint(hint);
    return hint;
  };
}
// Goes through firstHint(), since walkTo() would load the puzzle with the digit assistant on.
constexpr std::string_view kSingleAfterEliminations =
    "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1";

// Adapts a test of the technique alone to the walk's signature, which also passes the engine.
hint_walk::Wanted kind(std::function<bool(const HintTechnique &)> test) {
  return [test](const HintTechnique &t, PuzzleEngine &) { return test(t); };
}

// Renders the board and card as the game screen lays them out and saves the picture.
QImage render(const Shot &shot) {
  QTemporaryDir folder;
  models::AppSettings settings(folder.path());
  // Set before the card is made and given its hint, so its texts and the drawn layer start out
  // with the same choice.
  settings.setHintArrows(shot.arrows);
  // Never advanced here, so no timed change can alter a picture between two runs.
  util::ManualScheduler clock;
  PuzzleEngine engine;
  const auto hint = shot.setUp(engine);
  // A fatal assertion is not possible in a function that returns a value. The null image returned
  // below lets the caller stop instead.
  EXPECT_TRUE(hint) << shot.name;
  QImage image;
  if (!hint) return image;
  // Irregular groups in a proper colouring, as an imported game has them.
  std::vector<int32_t> groups;
  for (const auto &cell : engine.cells()) groups.push_back(cell ? cell->group : 0);
  // A square map is left with the colouring it has from loading.
  if (engine.mapType() != SudokuMapType::square) {
    engine.restoreColorMap(import::colorMapFromGroupMap(groups));
  }
  // Delivers what the walk has posted while no widget is listening yet.
  QCoreApplication::processEvents();
  {
    // Declared in an inner block so that the host, with the board and card it owns, is gone before
    // the engine is disposed and the settings and clock are destroyed.
    QWidget host;
    LocalizationScope::install(&host, lookupAppLocalizations(QLocale(shot.language)));
    const QSize size = shot.landscape ? QSize(760, 440) : QSize(440, 640);
    host.resize(size);
    host.setAutoFillBackground(true);
    auto *grid = new widgets::PuzzleGrid(engine, &settings, clock, &host);
    widgets::attachHintLayer(*grid, engine, &settings);
    auto *card = new widgets::HintOverlay(engine, clock, &settings, {}, {}, &host);
    card->setHint(hint, engine.mapType());
    if (shot.landscape) {
      grid->setGeometry(10, 10, 420, 420);
      const int height = card->heightFor(740, 420);
      // The card's lower edge lies on the board's, at 430, and it grows upwards over the board: a
      // height of 150 would put its top at 280. In portrait it starts at 430, just under the
      // board.
      card->setGeometry(10, 430 - height, 740, height);
    } else {
      grid->setGeometry(10, 10, 420, 420);
      const int height = card->heightFor(420, 200);
      card->setGeometry(10, 430, 420, height);
    }
    host.show();
    if (shot.beat >= 0) {
      // Starting shows beat 0, toggling pauses it, and each next() moves one beat on, so a beat of
      // 2 takes two calls.
      card->startPlayer();
      card->togglePlaying();
      for (int i = 0; i < shot.beat; ++i) card->next();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The image is a copy of the pixels and outlives the host.
    image = host.grab().toImage();
  }
  engine.dispose();
  const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/hint_shots");
  // Creates parent folders as needed and accepts a folder that already exists.
  QDir().mkpath(dir);
  image.save(dir + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png"));
  return image;
}

}  // namespace

// Each row runs its own walk in a new engine, so the pictures do not depend on each other or on
// their order.
TEST(HintScreenshots, EveryKindBodyLayoutBoardAndLanguage) {
  ensureWidgets();
  const auto placement = kind([](const HintTechnique &t) { return t.placement.has_value(); });
  const auto three = kind([](const HintTechnique &t) { return t.steps.size() == 3; });
  const auto four = kind([](const HintTechnique &t) { return t.steps.size() == 4; });
  const auto pair =
      kind([](const HintTechnique &t) { return t.atom == 36 && t.steps.size() == 3; });
  const auto net = kind([](const HintTechnique &t) { return t.atom == 26 && t.chain.size() == 4; });
  const auto chain =
      kind([](const HintTechnique &t) { return t.atom == 11 && t.chain.size() > 2; });
  const auto pointing = kind([](const HintTechnique &t) { return t.atom == 34; });
  const auto xStep = kind([](const HintTechnique &t) { return !t.chain.empty(); });
  // In the first two rows the game itself holds the mistake. The mask 0b10110 stands for
  // candidates 1, 2 and 4 of cell 2, whose solution 4 is then erased; the second row places a 1 in
  // that cell.
  const Shot shots[] = {
      {"erased_candidate", mistake(fixture::GameBuilder().candidates(2, 0b10110).erase(2, 4))},
      {"wrong_digit", mistake(fixture::GameBuilder().place(2, 1)), true},
      {"placement", walk(hint_walk::kHard, placement), true},
      {"placement_after_eliminations", firstHint(kSingleAfterEliminations), false},
      {"placement_after_eliminations_uk", firstHint(kSingleAfterEliminations), true, -1, false,
       "uk"},
      {"three_off", walk(hint_walk::kHard, three), false},
      {"three_on", walk(hint_walk::kHard, three), true},
      {"four_on", walk(hint_walk::kHard, four), true},
      {"subset_normal", walk(hint_walk::kIrregular, pair), false},
      {"subset_beat", walk(hint_walk::kIrregular, pair), true, 1},
      {"net_off", walk(hint_walk::kIrregular, net), false},
      {"net_on", walk(hint_walk::kIrregular, net), true},
      {"net_beat", walk(hint_walk::kIrregular, net), true, 2},
      {"chain_on", walk(hint_walk::kIrregular, chain), true},
      {"chain_beat_blue", walk(hint_walk::kIrregular, chain), true, 0},
      {"chain_beat_red", walk(hint_walk::kIrregular, chain), true, 1},
      {"chain_landscape", walk(hint_walk::kIrregular, chain), true, -1, true},
      {"chain_beat_landscape", walk(hint_walk::kIrregular, chain), true, 1, true},
      {"irregular_pointing", walk(hint_walk::kIrregular, pointing), true},
      {"x_chain_on", walk(kX, xStep), true},
      {"x_chain_off", walk(kX, xStep), false},
      {"german", walk(hint_walk::kIrregular, chain), true, 1, false, "de"},
      {"japanese", walk(hint_walk::kIrregular, chain), true, -1, false, "ja"},
  };
  for (const Shot &shot : shots) {
    SCOPED_TRACE(shot.name);
    const QImage image = render(shot);
    // A picture that could not be made ends the loop here, with the shot's name in the trace.
    ASSERT_FALSE(image.isNull());
    // Both host widths, 440 and 760, lie above this limit.
    EXPECT_GT(image.width(), 400);
  }
}
