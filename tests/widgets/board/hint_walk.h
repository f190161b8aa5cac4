#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "game_fixture.h"
#include "puzzle/game/puzzle_engine.h"
#include "widgets/board/hint_card_text.h"

// Games played by their hints: the real hint engine's steps, each applied as the card
// applies it, until one of the wanted kind is on screen.
namespace hint_walk {

using namespace puzzle;

// Puzzles whose walks meet the hint kinds the card tells apart: a hard classic one with
// locked candidates of three and four targets, and an irregular one with subsets and
// forcing nets.
inline constexpr std::string_view kHard =
    "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......";
inline constexpr std::string_view kIrregular =
    "4....2.....8..1...........7...94.7.....1..8...5...3.........9...2......654....... "
    "004422211004421111300422211300445221330445577333355557888356577866666667888886777";

using Wanted = std::function<bool(const HintTechnique &, PuzzleEngine &)>;

// Loads the puzzle with the digit assistant on and applies hints until the engine's next
// hint is wanted; that hint is then shown. Null when the walk ends first.
inline std::shared_ptr<const Hint> walkTo(PuzzleEngine &engine, std::string_view line,
                                          const Wanted &wanted, int limit = 200) {
  LoadOptions options;
  options.digitAssistant = true;
  fixture::GameBuilder(line).options(options).loadInto(engine);
  for (int n = 0; n < limit; ++n) {
    std::shared_ptr<const Hint> hint = engine.requestHint();
    if (!hint || !hint->technique) return nullptr;
    engine.showHint(hint);
    if (wanted(*hint->technique, engine)) return hint;
    widgets::detail::applyHint(engine);
  }
  return nullptr;
}

}  // namespace hint_walk
