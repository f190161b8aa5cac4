/*
 * Takes puzzles through share links, text detection, classification and the building of a saved
 * game, and checks what each step keeps or refuses. A shared puzzle leaves through
 * encodeSharePayload and returns through TextFormatDetector, classifyParsed and buildImportedGame,
 * until an engine loads the outcome. Where a test needs an answer or a failure the engine would
 * not give on demand, it swaps one engine function through fixture::Replaced, and file-level
 * variables carry the forced answers and the handle counts. The last tests check that
 * colorMapFromGroupMap gives touching groups different colours.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "import/import_query.h"
#include "import/importer.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "import_test_util.h"
#include "puzzle/binding/puzzle_ffi.h"
#include "replaced_symbol.h"
#include "sample_puzzles.h"

using namespace import;
using namespace puzzle_state;

namespace {

class ImporterTest : public testing::Test {
 protected:
  // Runs before each test of the fixture and of the suites derived from it, so ensureApplication
  // is called many times in one process.
  void SetUp() override { fixture::ensureApplication(); }
};

// Builds by hand what a parser would return, so classification can be tested without going through
// text. It sets neither progress nor a saved game.
ParsedPuzzle parsedOf(std::string_view lineText) {
  const puzzle::PuzzleLine line = fixtures::line(lineText);
  ParsedPuzzle parsed;
  for (int i = 0; i < 81; ++i) {
    parsed.clues[i] = line.clues[i];
    parsed.groupMap[i] = line.groups[i];
  }
  parsed.mapType =
      line.irregular ? puzzle::SudokuMapType::irregular : puzzle::SudokuMapType::square;
  parsed.adjType = line.isX ? puzzle::SudokuAdjType::xSudoku : puzzle::SudokuAdjType::normal;
  parsed.format = QStringLiteral("81-string");
  return parsed;
}

// Progress in the first open cells of the puzzle: digits, marks or both.
PuzzleProgress progressFor(const ParsedPuzzle &parsed, bool digits, bool marks) {
  // Open cells are numbered from 0 and the first four are used: numbers 0 and 2 get the digits 1
  // and 3, numbers 1 and 3 get marks. Clue cells are skipped because progress over a clue is
  // dropped on reading, which would break the round-trip comparison. The digits need not agree
  // with the solution.
  PuzzleProgress progress;
  int open = 0;
  for (int i = 0; i < 81 && open < 4; ++i) {
    if (parsed.clues[i] != 0) continue;
    if (digits && open % 2 == 0) progress.digits[i] = open + 1;
    if (marks && open % 2 == 1) {
      progress.marks[i] = 0x206;  // candidates 1, 2 and 9
      // Of the two marked cells only the first shows its marks, so both states of the flag make
      // the trip.
      progress.showMarks[i] = open == 1;
    }
    ++open;
  }
  return progress;
}

// Assembles the link independently of encodeSharePayload, in the fixed order m, a, c, g, p, k.
// Only the k text is borrowed, from detail::encodeMarks.
QString expectedLink(const ParsedPuzzle &parsed, const std::optional<PuzzleProgress> &progress) {
  QString link = QStringLiteral("https://grivelle.example/p?m=%1&a=%2&c=")
                     .arg(puzzle::code(parsed.mapType))
                     .arg(puzzle::code(parsed.adjType));
  for (int32_t clue : parsed.clues) link += clue ? QString::number(clue) : QStringLiteral(".");
  // A square puzzle carries no g; its groups are restored as boxes when the link is read.
  if (parsed.mapType == puzzle::SudokuMapType::irregular) {
    link += "&g=";
    for (int32_t group : parsed.groupMap) link += QString::number(group);
  }
  if (progress && progress->digitsPlaced() > 0) {
    link += "&p=";
    for (int d : progress->digits) link += d ? QString::number(d) : QStringLiteral(".");
  }
  // Testing the masks alone is enough here because progressFor never sets a flag without a mask.
  if (progress &&
      !std::all_of(progress->marks.begin(), progress->marks.end(), [](int m) { return m == 0; }))
    link += "&k=" + detail::encodeMarks(*progress);
  return link;
}

// Both name and line are borrowed views, so the text behind them must outlive the rows.
struct ShareRow {
  const char *name;
  std::string_view line;
  bool digits;
  bool marks;
};

class ShareLinks : public ImporterTest, public testing::WithParamInterface<ShareRow> {};

TEST_P(ShareLinks, ReadBackAndImportWhatWasShared) {
  const ShareRow &row = GetParam();
  const ParsedPuzzle puzzle = parsedOf(row.line);
  std::optional<PuzzleProgress> progress;
  if (row.digits || row.marks) progress = progressFor(puzzle, row.digits, row.marks);
  const QString link =
      encodeSharePayload(puzzle.clues, puzzle.groupMap, puzzle.mapType, puzzle.adjType, progress);
  EXPECT_EQ(link, expectedLink(puzzle, progress));

  // Both readings carry this same query, so they may differ only in the format name and the source
  // text.
  const QString query = link.mid(link.indexOf(u'?') + 1);
  const std::pair<QString, QString> readings[] = {{link, "grivelle-web"},
                                                  {"grivelle://import?" + query, "grivelle-url"}};
  for (const auto &[text, format] : readings) {
    const std::optional<ParsedPuzzle> read = TextFormatDetector().parse(text);
    ASSERT_TRUE(read) << text.toStdString();
    EXPECT_EQ(read->format, format);
    EXPECT_EQ(read->sourceUri, text);
    EXPECT_EQ(read->clues, puzzle.clues);
    EXPECT_EQ(read->groupMap, puzzle.groupMap);
    EXPECT_EQ(read->mapType, puzzle.mapType);
    EXPECT_EQ(read->adjType, puzzle.adjType);
    // Compares optionals: a link shared without progress must read back as no progress, not as an
    // empty one.
    EXPECT_EQ(read->progress, progress);

    const ImportResult result = classifyParsed(*read);
    ASSERT_TRUE(result.accepted());
    const models::SavedGamePtr game = buildImportedGame(result, models::PuzzleOrigin::paste, text);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->receivedProgress, progress.has_value());
    const PuzzleProgress stored = *PuzzleProgress::fromBytes(game->puzzleBytes);
    // The saved state can hold only cells, so a missing progress is compared as an empty one.
    EXPECT_EQ(stored, progress.value_or(PuzzleProgress{}));
    // The distance counts open cells without a player digit. Marks do not lower it: with two
    // digits placed it is 81 minus the clues minus 2.
    EXPECT_EQ(game->distance, 81 - puzzle.nClues() - stored.digitsPlaced());
    EXPECT_EQ(game->elapsedSeconds, 0);
    EXPECT_EQ(game->origin->format, format);
    // Loading into a fresh engine shows that the stored bytes are usable, not merely equal field
    // by field.
    puzzle::PuzzleEngine engine;
    EXPECT_TRUE(puzzle::loadSavedGame(engine, *game));
  }
}

std::vector<ShareRow> shareRows() {
  const std::pair<const char *, std::string_view> variants[] = {
      {"Square", fixtures::kSquareLine},
      {"Irregular", fixtures::kIrregularLine},
      {"X", fixtures::kXLine},
      {"IrregularX", fixtures::kIrregularXLine}};
  // Static because the rows keep pointers into these strings after the function has returned.
  static std::vector<std::string> names;
  std::vector<ShareRow> rows;
  // Reserves all 16 names, four variants times four kinds of progress, before a pointer is taken.
  // If the vector grew, short strings would move together with their characters and the earlier
  // c_str() pointers would dangle.
  names.reserve(16);
  for (const auto &[name, line] : variants) {
    // Read as two bits, bit 0 for digits and bit 1 for marks, which matches the order of the
    // labels: 1 is Digits, 2 is Marks and 3 is Both.
    for (int shared = 0; shared < 4; ++shared) {
      const char *what[] = {"NoProgress", "Digits", "Marks", "Both"};
      names.push_back(std::string(name) + what[shared]);
      rows.push_back({names.back().c_str(), line, (shared & 1) != 0, (shared & 2) != 0});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Variants, ShareLinks, testing::ValuesIn(shareRows()),
                         [](const testing::TestParamInfo<ShareRow> &row) {
                           return std::string(row.param.name);
                         });

// Classifications the real engine never gives for a chosen puzzle.
SudokuClassifyResultNative forcedRecord;
// Return value of forcedClassify. It and forcedRecord are globals because the replacement is a
// plain function pointer and cannot capture a row.
int32_t forcedResult = 1;
int32_t forcedClassify(const int32_t *, const int32_t *, int32_t, int32_t,
                       SudokuClassifyResultNative *out) {
  *out = forcedRecord;
  return forcedResult;
}

// The integers mirror the engine's return value and record. An empty refusal means the puzzle is
// accepted, and classified says whether the record must be kept in the result.
struct RefusalRow {
  const char *name;
  int32_t result;
  int32_t difficulty, hasSolution, unique, complete;
  std::optional<ImportRefusal> refusal;
  bool classified;
  int32_t searchStopped = 0;
};

class Refusals : public ImporterTest, public testing::WithParamInterface<RefusalRow> {};

// Checks that acceptance, a difficulty and the absence of a refusal go together, and that a
// refused result cannot be built into a game.
TEST_P(Refusals, FollowTheClassification) {
  const RefusalRow &row = GetParam();
  // Cleared first, since the record is shared by all rows and would otherwise keep values from the
  // previous one.
  forcedRecord = {};
  forcedRecord.difficulty = row.difficulty;
  forcedRecord.hasSolution = row.hasSolution;
  forcedRecord.unique = row.unique;
  forcedRecord.complete = row.complete;
  forcedRecord.searchStopped = row.searchStopped;
  forcedResult = row.result;
  // Needs a name: a temporary would be destroyed at the end of this statement, before
  // classifyParsed runs.
  const fixture::Replaced<puzzle::EngineSymbol::classifyClues> replaced(&forcedClassify);
  const ImportResult result = classifyParsed(parsedOf(fixtures::kSquareLine));
  EXPECT_EQ(result.refusal, row.refusal);
  EXPECT_EQ(result.classification.has_value(), row.classified);
  EXPECT_EQ(result.accepted(), !row.refusal);
  EXPECT_EQ(result.difficulty.has_value(), !row.refusal);
  if (row.refusal) {
    EXPECT_FALSE(buildImportedGame(result, models::PuzzleOrigin::paste, "x"));
  }
}

// Each of the first five rows differs from Accepted in one field, so the refusal can be traced to
// that field. The stopped rows show precedence: with hasSolution or unique at 0 they would look
// like NoSolution or MultipleSolutions, but searchStopped makes them solverIncomplete.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, Refusals,
    testing::Values(
        RefusalRow{"ClassifierFailed", 0, 3, 1, 1, 1, ImportRefusal::classifierFailed, false},
        RefusalRow{"NoSolution", 1, 3, 0, 1, 1, ImportRefusal::noSolution, true},
        RefusalRow{"MultipleSolutions", 1, 3, 1, 0, 1, ImportRefusal::multipleSolutions, true},
        RefusalRow{"NoDifficulty", 1, -1, 1, 1, 1, ImportRefusal::solverIncomplete, true},
        RefusalRow{"Incomplete", 1, 3, 1, 1, 0, ImportRefusal::solverIncomplete, true},
        RefusalRow{"Accepted", 1, 3, 1, 1, 1, std::nullopt, true},
        // A count stopped at its bound settles neither existence nor uniqueness.
        RefusalRow{"StoppedBeforeASolution", 1, -1, 0, 0, 0, ImportRefusal::solverIncomplete, true,
                   1},
        RefusalRow{"StoppedAfterOneSolution", 1, -1, 1, 0, 0, ImportRefusal::solverIncomplete, true,
                   1}),
    [](const testing::TestParamInfo<RefusalRow> &row) { return std::string(row.param.name); });

TEST_F(ImporterTest, RealEngineRefusesBrokenClues) {
  ParsedPuzzle twoOnes = parsedOf(fixtures::kSquareLine);
  // Cells 0 and 1 share a row, so two ones there contradict each other. The test asks for a
  // refusal without fixing which one.
  twoOnes.clues[0] = twoOnes.clues[1] = 1;
  EXPECT_TRUE(classifyParsed(twoOnes).refusal.has_value());
  ParsedPuzzle fewer = parsedOf(fixtures::kSquareLine);
  // Takes away the first two clues, which leaves this sample with more than one solution.
  for (int i = 0, removed = 0; i < 81 && removed < 2; ++i) {
    if (fewer.clues[i]) {
      fewer.clues[i] = 0;
      ++removed;
    }
  }
  EXPECT_EQ(classifyParsed(fewer).refusal, ImportRefusal::multipleSolutions);
}

TEST_F(ImporterTest, RealEngineGivesUpOnARunawayLink) {
  // Fourteen clues on nine groups of nine that are not connected shapes.
  const std::optional<ParsedPuzzle> parsed = TextFormatDetector().parse(QStringLiteral(
      "grivelle://import?m=1&a=0&c=43..........3..8..........1....5..9.8.....6..........."
      "................4.9........&g=00011122200011122020011122233344455533344455533344455566"
      "6777888676767888666777888"));
  ASSERT_TRUE(parsed);
  // The text parses, so the refusal comes from classification. The record is kept and tells
  // through searchStopped that the search was cut short, not that the puzzle was shown to be
  // unsolvable.
  const ImportResult result = classifyParsed(*parsed);
  EXPECT_EQ(result.refusal, ImportRefusal::solverIncomplete);
  ASSERT_TRUE(result.classification);
  EXPECT_TRUE(result.classification->searchStopped);
}

// A game file pasted with progress, history, a win and 300 seconds of play.
models::SavedGameFields pastedFields() {
  models::SavedGameFields fields;
  fields.uuid = QStringLiteral("0b7f3c1e-9d2a-4c5b-8e6f-1a2b3c4d5e6f");
  fields.created = models::Timestamp::now();
  fields.difficulty = puzzle::SudokuDifficulty::hard;
  // The state holds no player digits or marks; tests that need progress add it themselves.
  fields.puzzleBytes = fixtures::bareState(fixtures::line(fixtures::kSquareLine));
  fields.colorMap = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  fields.userHasWon = true;
  fields.elapsedSeconds = 300;
  fields.undoStack = {models::UndoEntry{fields.puzzleBytes, 4}};
  fields.redoStack = {models::UndoEntry{fields.puzzleBytes, -1}};
  return fields;
}

// Writes the fields as game file text and reads them back, so the tests start from what a user
// would paste.
ImportResult pastedResult(const models::SavedGameFields &fields) {
  const QString text = QString::fromUtf8(models::SavedGame(fields).toFileText());
  const std::optional<ParsedPuzzle> parsed = TextFormatDetector().parse(text);
  // EXPECT rather than ASSERT, because the fatal macros work only in functions that return void.
  EXPECT_TRUE(parsed && parsed->savedGame);
  return classifyParsed(*parsed);
}

// A pasted game keeps its history, win, time and board, but gets its own uuid so that it does not
// collide with the game it was copied from.
TEST_F(ImporterTest, GameFileIsCopiedUnderANewUuid) {
  const models::SavedGameFields fields = pastedFields();
  const ImportResult result = pastedResult(fields);
  // A game file is accepted without a classification; its difficulty is the one it was saved with.
  EXPECT_FALSE(result.classification);
  EXPECT_EQ(result.difficulty, puzzle::SudokuDifficulty::hard);
  const models::SavedGamePtr game = buildImportedGame(result, models::PuzzleOrigin::paste, "text");
  ASSERT_TRUE(game);
  EXPECT_NE(game->uuid, fields.uuid);
  EXPECT_TRUE(models::isCanonicalUuid(game->uuid));
  EXPECT_TRUE(game->userHasWon);
  EXPECT_EQ(game->elapsedSeconds, 300);
  EXPECT_EQ(game->undoStack(), fields.undoStack);
  EXPECT_EQ(game->redoStack(), fields.redoStack);
  EXPECT_EQ(game->puzzleBytes, fields.puzzleBytes);
  // Received progress depends on the board: neither the history, the win nor the 300 seconds make
  // it true.
  EXPECT_FALSE(game->receivedProgress);
  EXPECT_EQ(game->origin->format, "gvljson");
  EXPECT_EQ(game->origin->rawPayload, "text");
  EXPECT_EQ(game->origin->kind, models::PuzzleOrigin::paste);

  models::SavedGameFields withDigit = pastedFields();
  // Finds the first cell that is not given. The loop has no bound of its own and relies on the
  // sample having an open cell.
  int open = 0;
  while (cellField(withDigit.puzzleBytes, open * kCellStride, kGivenOffset)) ++open;
  setCellField(withDigit.puzzleBytes, open * kCellStride, kPlayerDigitOffset, 5);
  const models::SavedGamePtr progressed =
      buildImportedGame(pastedResult(withDigit), models::PuzzleOrigin::paste, "text");
  ASSERT_TRUE(progressed);
  EXPECT_TRUE(progressed->receivedProgress);
  // One digit is placed, so 81 minus the clues minus 1.
  EXPECT_EQ(progressed->distance, 80 - parsedOf(fixtures::kSquareLine).nClues());
  puzzle::PuzzleEngine engine;
  EXPECT_TRUE(puzzle::loadSavedGame(engine, *progressed));
}

// The limit is 512 UTF-16 units. After 511 letters the pair would fill units 511 and 512, across
// the cut, so it is dropped whole and 511 units remain. After 510 letters it ends exactly at the
// limit and stays.
TEST_F(ImporterTest, PayloadIsCutBeforeASurrogatePair) {
  const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");  // one character, two units
  EXPECT_EQ(detail::truncatedPayload(repeated("a", 600)), repeated("a", 512));
  EXPECT_EQ(detail::truncatedPayload(repeated("a", 512)), repeated("a", 512));
  EXPECT_EQ(detail::truncatedPayload(repeated("a", 511) + pair + "b"), repeated("a", 511));
  EXPECT_EQ(detail::truncatedPayload(repeated("a", 510) + pair + "b"), repeated("a", 510) + pair);

  // Checks that the stored payload of a built game goes through the same cut.
  const ImportResult result = classifyParsed(parsedOf(fixtures::kSquareLine));
  const models::SavedGamePtr game =
      buildImportedGame(result, models::PuzzleOrigin::qrCode, repeated("a", 600));
  ASSERT_TRUE(game);
  EXPECT_EQ(game->origin->rawPayload, repeated("a", 512));
  EXPECT_EQ(game->origin->kind, models::PuzzleOrigin::qrCode);
}

// The expected map comes from a second engine instance built with the same inputs, so the test
// holds whatever form the engine reports the colours in.
TEST_F(ImporterTest, StoresTheColourMapTheEngineReportsBack) {
  const ImportResult result = classifyParsed(parsedOf(fixtures::kIrregularLine));
  ASSERT_TRUE(result.accepted());
  // One colour from 0 to 3 for each of the nine groups, given explicitly in place of a computed
  // colouring.
  const std::vector<int> mine = {3, 2, 1, 0, 3, 2, 1, 0, 3};
  const models::SavedGamePtr game =
      buildImportedGame(result, models::PuzzleOrigin::camera, "x", mine);
  ASSERT_TRUE(game);
  // What a fresh instance built with the same colours reports.
  puzzle::PuzzleFFI ffi;
  const std::vector<int> clues(result.parsed.clues.begin(), result.parsed.clues.end());
  const std::vector<int> groups(result.parsed.groupMap.begin(), result.parsed.groupMap.end());
  ASSERT_TRUE(ffi.buildFromClues(result.parsed.mapType, result.parsed.adjType, *result.difficulty,
                                 clues, result.classification->solution, groups, mine));
  EXPECT_EQ(game->colorMap, ffi.getColorMap());
  EXPECT_EQ(game->mapType, puzzle::SudokuMapType::irregular);
  EXPECT_EQ(game->difficulty, *result.difficulty);
  EXPECT_FALSE(game->receivedProgress);
  EXPECT_TRUE(game->undoStack().empty());
}

// Stands in for a build that fails: 0 is the engine's failure result.
int32_t refusingBuild(SudokuEngine *, int32_t, int32_t, int32_t, const int32_t *, const int32_t *,
                      const int32_t *, const int32_t *) {
  return 0;
}

TEST_F(ImporterTest, EngineThatCannotBuildGivesNothing) {
  // Classified before the replacement, so that the build is the only step that fails.
  const ImportResult result = classifyParsed(parsedOf(fixtures::kSquareLine));
  const fixture::Replaced<puzzle::EngineSymbol::buildFromClues> replaced(&refusingBuild);
  EXPECT_FALSE(buildImportedGame(result, models::PuzzleOrigin::paste, "x"));
}

// True when no two cells that share an edge but not a group have the same colour. Looking right
// and down meets each pair once; cells in the last column or row have no such neighbour and use
// -1. Cells that meet only at a corner may match.
bool proper(const Cells &map, const std::vector<int> &colours) {
  for (int cell = 0; cell < 81; ++cell) {
    const int right = cell % 9 < 8 ? cell + 1 : -1;
    const int below = cell < 72 ? cell + 9 : -1;
    for (int other : {right, below}) {
      if (other >= 0 && map[cell] != map[other] && colours[map[cell]] == colours[map[other]])
        return false;
    }
  }
  return true;
}

// Boxes 0 and 4 touch only at a corner and can share colour 0, so two of the four colours are
// enough.
TEST(Colouring, BoxesAlternate) {
  EXPECT_EQ(colorMapFromGroupMap(standardBoxMap()), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

// The counting functions call through these two pointers, which must be set from original() before
// either one runs.
puzzle::engine_library::Function<puzzle::EngineSymbol::newInstance> realNew = nullptr;
puzzle::engine_library::Function<puzzle::EngineSymbol::free> realFree = nullptr;
int made = 0;
int freed = 0;
SudokuEngine *countingNew() {
  ++made;
  return realNew();
}
void countingFree(SudokuEngine *h) {
  ++freed;
  realFree(h);
}

// Compares handles made and freed on three paths: a successful build, a build the engine refuses
// and an exception. Classification comes first so that its handles are not counted.
TEST_F(ImporterTest, EveryHandleIsFreedOnEveryPath) {
  const ImportResult result = classifyParsed(parsedOf(fixtures::kIrregularLine));
  ASSERT_TRUE(result.accepted());
  const fixture::Replaced<puzzle::EngineSymbol::newInstance> news(&countingNew);
  const fixture::Replaced<puzzle::EngineSymbol::free> frees(&countingFree);
  realNew = news.original();
  realFree = frees.original();
  made = freed = 0;
  EXPECT_TRUE(buildImportedGame(result, models::PuzzleOrigin::paste, "x"));
  // Without this, a path that made no handle would pass as 0 equal to 0.
  EXPECT_GE(made, 1);
  EXPECT_EQ(freed, made) << "built";
  made = freed = 0;
  {
    // Refuses the build inside this block only, while the counting replacements stay in force
    // around it.
    const fixture::Replaced<puzzle::EngineSymbol::buildFromClues> refusing(&refusingBuild);
    EXPECT_FALSE(buildImportedGame(result, models::PuzzleOrigin::paste, "x"));
  }
  EXPECT_EQ(freed, made) << "refused by the engine";
  made = freed = 0;
  // Eight colours break the binding's precondition: it throws before the engine is called.
  EXPECT_THROW(buildImportedGame(result, models::PuzzleOrigin::paste, "x", std::vector<int>(8, 0)),
               std::out_of_range);
  // At least one handle existed when the exception was thrown, so equal counts show that unwinding
  // released it.
  EXPECT_GE(made, 1);
  EXPECT_EQ(freed, made) << "thrown";
}

// Turns one digit per cell into a group number. The text must hold at least 81 characters, since
// the length is not checked.
Cells mapOf(const char *digits) {
  Cells map{};
  for (int i = 0; i < 81; ++i) map[i] = digits[i] - '0';
  return map;
}

// Greedy gives groups 0 to 7 the colours 0, 1, 0, 2, 3, 2, 0, 1, and group 8 touches groups 2, 4,
// 5 and 7, which use 0, 3, 2 and 1. Group 7 has no other choice, so the search goes back to group
// 6 and gives it 1. Then group 7 can take 0 and group 8 takes 1.
TEST(Colouring, BacktracksWhereGreedySticks) {
  // Greedy in group order finds all four colours around group 8.
  const Cells map =
      mapOf("000012122010111222004131252331045452334444558633434885667677585637678858666777788");
  const std::vector<int> colours = colorMapFromGroupMap(map);
  EXPECT_EQ(colours, (std::vector<int>{0, 1, 0, 2, 3, 2, 1, 0, 1}));
  EXPECT_TRUE(proper(map, colours));
}

// Groups 0, 1, 2, 4 and 5 all touch one another, so four colours cannot suffice. The result must
// still have nine entries from 0 to 3, and proper() is not asked.
TEST(Colouring, WithoutAFourColouringStaysInRange) {
  const Cells map =
      mapOf("020541682512143225001087021450387558336277506148646424506617817663447387521873338");
  const std::vector<int> colours = colorMapFromGroupMap(map);
  ASSERT_EQ(colours.size(), 9u);
  for (int c : colours) EXPECT_TRUE(c >= 0 && c <= 3);
}

// Runs the irregular sample layouts used above through the colouring with the real group shapes.
TEST(Colouring, SampleLayoutsAreProper) {
  for (std::string_view text : {fixtures::kIrregularLine, fixtures::kIrregularXLine}) {
    const puzzle::PuzzleLine line = fixtures::line(text);
    Cells map{};
    for (int i = 0; i < 81; ++i) map[i] = line.groups[i];
    EXPECT_TRUE(proper(map, colorMapFromGroupMap(map)));
  }
}

}  // namespace
