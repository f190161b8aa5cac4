/*
 * Runs PuzzleQueueStore against bin files on disk: loading, handing out entries, replacing bins,
 * and seeding a SavedGameStore with puzzles taken from the bins. A typical test writes files,
 * loads a store, acts on it and reads the files back. Writes go through a FolderWriter and may
 * still be pending, so a store is often disposed of or destroyed before its files are read. The
 * seeding tests also use a pre-fill record on disk, whose count per kind carries progress from one
 * run to the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <set>

#include "models/puzzle_identity.h"
#include "models/queue_entry_reskin.h"
#include "models/saved_game_store.h"
#include "queue_fixture.h"

using namespace models;
using namespace puzzle;
using namespace queue_fixture;
using storage_fixture::resultOf;

namespace {

const SudokuDifficulty kHard = SudokuDifficulty::hard;
// Must stay in step with kHard. A key is map type, adjacency and difficulty as numbers, so this is
// square, normal, hard, and 1_0_7 is irregular, normal, fiendish.
const QString kHardKey = QStringLiteral("0_0_5");

class QueueStore : public QueueFolder {
 protected:
  // Returns a store that is not loaded yet. It uses the fixture's writer, so a test can wait for
  // its writes through that writer.
  std::unique_ptr<PuzzleQueueStore> makeStore() {
    return std::make_unique<PuzzleQueueStore>(queues(), archive(), &writer);
  }
  // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
  // returns one. After a failed load the test goes on with the store it gets.
  std::unique_ptr<PuzzleQueueStore> loadedStore() {
    auto store = makeStore();
    EXPECT_TRUE(resultOf(store->load()).ok());
    return store;
  }
};

// --- load

TEST_F(QueueStore, AStrayEntryIsFiledUnderItsKindAndBothFilesAreRewrittenOnce) {
  const PuzzleQueueEntry own = squareEntry(kHard, 1);
  const PuzzleQueueEntry stray =
      sampleEntry(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::fiendish, 2);
  writeFile(binFile(kHardKey), binText({own, stray}));
  {
    // The store lives only in this block: its destruction finishes the pending writes, so both
    // files are complete when they are read below.
    auto store = loadedStore();
    EXPECT_TRUE(store->loaded());
    EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 1);
    EXPECT_EQ(
        store->depth(SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::fiendish),
        1);
  }
  EXPECT_EQ(fileEntries(binFile(kHardKey)), std::vector{own});
  EXPECT_EQ(fileEntries(binFile("1_0_7")), std::vector{stray});

  // Rewritten files hold only their own kind: a second load writes nothing. A file laid
  // out by hand shows whether it was written again.
  const QByteArray handWritten = "[\n  " + compactJson(own.toJson()) + "\n]";
  // The line breaks and spaces would be lost in a rewrite to compact text, even though the entries
  // would compare equal.
  writeFile(binFile(kHardKey), handWritten);
  auto again = loadedStore();
  again->dispose();
  EXPECT_EQ(readFile(binFile(kHardKey)), handWritten);
}

TEST_F(QueueStore, ABrokenFileKeepsTheEntriesBeforeTheFault) {
  const Json good = squareEntry(kHard, 1).toJson();
  Json bad = good;
  bad["colorMap"] = "red";
  struct Case {
    const char *name;
    QByteArray text;
    // Counts the entries before the first fault. In good, good, bad, good that is 2: the entry
    // after the bad one is not picked up. The load itself still succeeds, which loadedStore
    // checks.
    int depth;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[{\"puzzleBytes\":", 0},
      {"not an array", compactJson(good), 0},
      {"bad third entry", compactJson(Json::array({good, good, bad, good})), 2},
      {"item not an object", compactJson(Json::array({good, 7, good})), 1},
      {"entry with bad Base64",
       compactJson(Json::array({good, Json::parse(R"({"puzzleBytes":"@@@@","colorMap":[],
         "mapType":0,"adjType":0,"difficulty":5,"schemaVersion":2})")})),
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's bins, including anything its store wrote, so the depth comes from
    // this case's text alone.
    QDir(queues()).removeRecursively();
    writeFile(binFile(kHardKey), c.text);
    auto store = loadedStore();
    EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), c.depth);
  }
}

TEST_F(QueueStore, AFolderThatCannotBeMadeFailsEveryLoad) {
  // A plain file stands where the parent folder should be, so creating the queues folder below it
  // has to fail.
  writeFile(dir.path() + "/plain", "a file, not a folder");
  PuzzleQueueStore store(dir.path() + "/plain/queues", archive(), &writer);
  const QFuture<FileResult> first = store.load();
  EXPECT_FALSE(resultOf(first).ok());
  // A second load must report the failure again, not pass off the earlier attempt as done.
  EXPECT_FALSE(resultOf(store.load()).ok());
  EXPECT_FALSE(store.loaded());
}

// --- dequeue

TEST_F(QueueStore, DequeueHandsOutTheFrontReskinnedUntilTheBinIsEmpty) {
  std::vector<PuzzleQueueEntry> entries;
  for (int i = 0; i < 3; ++i) entries.push_back(squareEntry(kHard, i + 1));
  writeFile(binFile(kHardKey), binText(entries));
  auto store = loadedStore();
  for (const PuzzleQueueEntry &expected : entries) {
    std::optional<PuzzleQueueEntry> got =
        store->dequeue(SudokuMapType::square, SudokuAdjType::normal, kHard);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->colorMap, expected.colorMap);  // the colours tell the entries apart
    EXPECT_EQ(got->kindKey(), expected.kindKey());
    // Re-skinned: other bytes, the same puzzle.
    EXPECT_NE(got->puzzleBytes, expected.puzzleBytes);
    // Without this check two empty identities would compare equal, and the next line would pass
    // without proving anything.
    ASSERT_TRUE(puzzleIdentity(expected.puzzleBytes));
    EXPECT_EQ(puzzleIdentity(got->puzzleBytes), puzzleIdentity(expected.puzzleBytes));
  }
  EXPECT_FALSE(store->dequeue(SudokuMapType::square, SudokuAdjType::normal, kHard));
  // No event loop ran since: the writes were started by dequeue and finished by dispose.
  store.reset();
  // An emptied bin keeps its file, holding an empty array.
  EXPECT_EQ(readFile(binFile(kHardKey)), "[]");
}

TEST_F(QueueStore, TwoDequeuesInARowLeaveTheFileAsAfterTheSecond) {
  std::vector<PuzzleQueueEntry> entries;
  for (int i = 0; i < 3; ++i) entries.push_back(squareEntry(kHard, i + 1));
  writeFile(binFile(kHardKey), binText(entries));
  auto store = loadedStore();
  store->dequeue(SudokuMapType::square, SudokuAdjType::normal, kHard);
  // The second dequeue may come while the first one's write is still pending. The later state has
  // to win: with three entries, only the third is left in the file.
  store->dequeue(SudokuMapType::square, SudokuAdjType::normal, kHard);
  store->dispose();
  EXPECT_EQ(fileEntries(binFile(kHardKey)), std::vector{entries[2]});
}

TEST_F(QueueStore, DequeueDropsEntriesThatCannotLoad) {
  PuzzleQueueEntry shortState = squareEntry(kHard, 1);
  // Cuts the bytes below a whole state; the next entry instead gets 8 colours where the samples
  // have 9.
  shortState.puzzleBytes.resize(100);
  PuzzleQueueEntry fewColours = squareEntry(kHard, 2);
  fewColours.colorMap.resize(8);
  const PuzzleQueueEntry good = squareEntry(kHard, 3);
  writeFile(binFile(kHardKey), binText({shortState, fewColours, good}));
  auto store = loadedStore();
  // Loading does not weed out such entries, so all three count until a dequeue meets them.
  EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 3);
  std::optional<PuzzleQueueEntry> got =
      store->dequeue(SudokuMapType::square, SudokuAdjType::normal, kHard);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->colorMap, good.colorMap);
  // One dequeue used up three entries: two dropped and one handed out.
  EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 0);
}

TEST_F(QueueStore, AKindWithoutABinHasDepthZeroAndNoKey) {
  auto store = loadedStore();
  EXPECT_EQ(store->depth(SudokuMapType::irregular, SudokuAdjType::xSudoku, kHard), 0);
  EXPECT_FALSE(store->dequeue(SudokuMapType::irregular, SudokuAdjType::xSudoku, kHard));
  // Asking for the depth of a missing kind, or dequeuing from it, must not create a bin for it.
  EXPECT_TRUE(store->bins().empty());
}

TEST_F(QueueStore, ReplaceBinsRewritesExistingBinsAndRefusesUnknownKeys) {
  writeFile(binFile(kHardKey), binText({squareEntry(kHard, 1), squareEntry(kHard, 2)}));
  auto store = loadedStore();
  int notified = 0;
  QObject::connect(store.get(), &PuzzleQueueStore::changed, [&notified] { ++notified; });
  const PuzzleQueueEntry kept = squareEntry(kHard, 2);
  EXPECT_TRUE(resultOf(store->replaceBins({{kHardKey, {kept}}})).ok());
  EXPECT_EQ(fileEntries(binFile(kHardKey)), std::vector{kept});
  EXPECT_EQ(notified, 1);

  // No bin was loaded for this key, and replaceBins does not create one, even for an empty list. A
  // refusal must also leave the changed signal silent, so the count stays at 1.
  const FileResult refused = resultOf(store->replaceBins({{"1_1_9", {}}}));
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error.contains("no such bin")) << refused.error.toStdString();
  EXPECT_EQ(notified, 1);
}

// --- seeding

class Seeding : public QueueStore {
 protected:
  // The base set-up comes first, since the album is placed in its folder and shares its writer.
  void SetUp() override {
    QueueStore::SetUp();
    album = std::make_unique<SavedGameStore>(dir.path() + "/games", &writer);
    ASSERT_TRUE(resultOf(album->load()).ok());
  }

  // Adds the result of each comparison as 0 or 1, and so counts the album's games whose kind key
  // equals the given one.
  int albumGames(const QString &key) const {
    int n = 0;
    for (const SavedGamePtr &g : album->games())
      n += QString::fromStdString(puzzleKindKey(g->mapType, g->adjType, g->difficulty)) == key;
    return n;
  }
  // Reads the file anew at each call, so it shows what reached the disk and not what a store holds
  // in memory.
  std::optional<AssetPrefill> record() const {
    return AssetPrefill::fromJson(readFile(prefillFile()));
  }

  std::unique_ptr<SavedGameStore> album;
};

TEST_F(Seeding, EmptyBinsRecordZeroAndSeedOnALaterRun) {
  {
    auto store = loadedStore();
    EXPECT_TRUE(resultOf(store->seedAlbum(*album)).ok());
  }
  std::optional<AssetPrefill> first = record();
  ASSERT_TRUE(first);
  // Every kind gets an entry, even with no bins at all: 2 map types times 2 adjacencies times 10
  // difficulties make 40.
  EXPECT_EQ(first->seeded.size(), 40u);
  for (const auto &[key, n] : first->seeded) EXPECT_EQ(n, 0) << key.toStdString();

  writeFile(binFile(kHardKey),
            binText({squareEntry(kHard, 1), squareEntry(kHard, 2), squareEntry(kHard, 3)}));
  auto store = loadedStore();
  EXPECT_TRUE(resultOf(store->seedAlbum(*album)).ok());
  // A kind is seeded up to two games. Of three entries two move to the album and one stays,
  // because the zero recorded by the first run does not mark the kind as finished.
  EXPECT_EQ(albumGames(kHardKey), 2);
  EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 1);
  EXPECT_EQ(countOf(record()->seeded, kHardKey), 2);
  EXPECT_EQ(album->games().size(), 2u);
}

TEST_F(Seeding, CountsDecideHowManyGamesAKindGets) {
  struct Case {
    const char *name;
    int albumHas;                 // games of the kind already in the album
    std::optional<int> recorded;  // the kind's "seeded" count on disk
    int expectedGames;            // games of the kind added
    int expectedCount;
  };
  // The aim is a count of two per kind, and games already in the album count towards it. One album
  // game leaves one to add; three leave none, and the count is still stored as 2. A recorded two
  // with an empty album adds nothing, so games that are gone from the album are not replaced. A
  // recorded -3 is taken as 0 and gives two games.
  const std::vector<Case> cases = {
      {"three album games, first seeding", 3, std::nullopt, 0, 2},
      {"one album game", 1, std::nullopt, 1, 2},
      {"recorded two, empty album", 0, 2, 0, 2},
      {"recorded one", 0, 1, 1, 2},
      {"recorded negative reads as zero", 0, -3, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the album, bins and record of the previous case. The album object is then built
    // anew, because the old one still holds its games in memory.
    QDir(dir.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    album = std::make_unique<SavedGameStore>(dir.path() + "/games", &writer);
    ASSERT_TRUE(resultOf(album->load()).ok());
    for (int i = 0; i < c.albumHas; ++i) {
      SavedGameFields f = storage_fixture::sampleFields(100 + i);
      f.difficulty = kHard;
      ASSERT_TRUE(resultOf(album->save(SavedGame::make(f))).ok());
    }
    // Without a recorded count no file is written, which makes the case a first seeding.
    if (c.recorded)
      writeFile(prefillFile(), QByteArray(R"({"taken":{},"seeded":{"0_0_5":)") +
                                   QByteArray::number(*c.recorded) + "}}");
    writeFile(binFile(kHardKey), binText({squareEntry(kHard, 1), squareEntry(kHard, 2),
                                          squareEntry(kHard, 3), squareEntry(kHard, 4)}));
    auto store = loadedStore();
    EXPECT_TRUE(resultOf(store->seedAlbum(*album)).ok());
    EXPECT_EQ(albumGames(kHardKey), c.albumHas + c.expectedGames);
    EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard),
              4 - c.expectedGames);
    ASSERT_TRUE(record());
    EXPECT_EQ(countOf(record()->seeded, kHardKey), c.expectedCount);
  }
}

TEST_F(Seeding, APuzzleTheAlbumAlreadyHoldsIsNotSeededAgain) {
  // A start killed after a seeded game's file was written and before its bin's was: the
  // bins still hold the album's puzzles at their fronts.
  const std::vector<PuzzleQueueEntry> hard = {squareEntry(kHard, 1), squareEntry(kHard, 2),
                                              squareEntry(kHard, 3)};
  const PuzzleQueueEntry quickie = squareEntry(SudokuDifficulty::quickie, 4);
  const std::vector<PuzzleQueueEntry> quickies = {quickie,
                                                  squareEntry(SudokuDifficulty::quickie, 5)};
  writeFile(binFile(kHardKey), binText(hard));
  writeFile(binFile("0_0_0"), binText(quickies));
  // The album gets re-skinned copies, so their bytes differ from those at the bin fronts and only
  // the puzzle identity can reveal the match.
  for (const PuzzleQueueEntry &seededBefore : {reskinned(hard[0]), reskinned(quickie)}) {
    SavedGameFields f = storage_fixture::sampleFields(static_cast<int>(album->games().size()) + 1);
    f.difficulty = seededBefore.difficulty;
    f.puzzleBytes = seededBefore.puzzleBytes;
    ASSERT_TRUE(resultOf(album->save(SavedGame::make(f))).ok());
  }
  // The quickie kind already counts two seeded games.
  writeFile(prefillFile(), R"({"taken":{},"seeded":{"0_0_0":2}})");
  auto store = loadedStore();
  EXPECT_TRUE(resultOf(store->seedAlbum(*album)).ok());
  store->dispose();
  // The album shares this writer, so its game files are finished here as well.
  writer.waitForPending();

  // A multiset keeps duplicates, so a puzzle seeded twice would show a count of 2, which a plain
  // set would hide.
  std::multiset<QString> identities;
  for (const SavedGamePtr &g : album->games()) identities.insert(*puzzleIdentity(g->puzzleBytes));
  // Two games were saved above and one is added. The first hard puzzle is dropped as already held
  // and counts as one, the second is seeded, and the third stays in the bin.
  EXPECT_EQ(album->games().size(), 3u);
  EXPECT_EQ(identities.count(*puzzleIdentity(hard[0].puzzleBytes)), 1u);
  EXPECT_EQ(identities.count(*puzzleIdentity(hard[1].puzzleBytes)), 1u);
  EXPECT_EQ(fileEntries(binFile(kHardKey)), std::vector{hard[2]});
  // A kind with its count reached still drops the album's puzzle from its front.
  EXPECT_EQ(fileEntries(binFile("0_0_0")), std::vector{quickies[1]});
}

TEST_F(Seeding, ABinWrittenWhileASeededGameIsStoredStillHoldsItsPuzzle) {
  const std::vector<PuzzleQueueEntry> hard = {squareEntry(kHard, 1), squareEntry(kHard, 2),
                                              squareEntry(kHard, 3)};
  writeFile(binFile(kHardKey), binText(hard));
  auto store = loadedStore();
  // The album's answers wait for the event loop, which does not run until the bin is read.
  FolderWriter albumWriter;
  SavedGameStore games(dir.path() + "/other_games", &albumWriter);
  ASSERT_TRUE(resultOf(games.load()).ok());
  // The future is kept and not waited for, which leaves the seeding under way while the bin
  // changes.
  QFuture<FileResult> seeding = store->seedAlbum(games);
  // A worker's result for the kind comes while the first game's file is being written.
  const PuzzleQueueEntry harvested = squareEntry(kHard, 4);
  store->file({harvested});
  QElapsedTimer timer;
  timer.start();
  // Polls by sleeping, since running the event loop would let the seeding move on. If the file has
  // not changed after 60 seconds the loop ends and the next check fails.
  while (fileEntries(binFile(kHardKey)) == hard && timer.elapsed() < 60000)
    QThread::msleep(10);
  // The first puzzle is still at the front although its game is being stored. A stop at this
  // moment would therefore not lose it, and a later start can recognise a duplicate.
  EXPECT_EQ(fileEntries(binFile(kHardKey)), (std::vector{hard[0], hard[1], hard[2], harvested}));
  EXPECT_TRUE(resultOf(seeding).ok());
  store->dispose();
  writer.waitForPending();
  // Once the seeding is done, the two stored puzzles leave the file, while the entry filed in
  // between keeps its place behind the third.
  EXPECT_EQ(fileEntries(binFile(kHardKey)), (std::vector{hard[2], harvested}));
  EXPECT_EQ(games.games().size(), 2u);
}

TEST_F(Seeding, AFailingSaveReturnsThePuzzleAndKeepsTheCountsReached) {
  // The games folder cannot be made, so every save fails.
  writeFile(dir.path() + "/plain", "a file, not a folder");
  SavedGameStore broken(dir.path() + "/plain/games", &writer);
  const std::vector<PuzzleQueueEntry> entries = {squareEntry(kHard, 1), squareEntry(kHard, 2)};
  writeFile(binFile(kHardKey), binText(entries));
  auto store = loadedStore();
  EXPECT_FALSE(resultOf(store->seedAlbum(broken)).ok());
  EXPECT_EQ(store->depth(SudokuMapType::square, SudokuAdjType::normal, kHard), 2);
  // The puzzle goes back to the front, not to the end, so the order of the bin is as before the
  // failed save.
  EXPECT_EQ(store->bins().front().second.front().colorMap, entries[0].colorMap);
  store->dispose();
  EXPECT_EQ(fileEntries(binFile(kHardKey)).size(), 2u);
  // The kinds before it were counted; the failing kind keeps what it had reached.
  std::optional<AssetPrefill> kept = record();
  ASSERT_TRUE(kept);
  EXPECT_EQ(countOf(kept->seeded, "0_0_4"), 0);
  // Kinds are handled in order and the run stops at the failure: the six entries are 0_0_0 to
  // 0_0_5, and the other 34 kinds get none, unlike in a full run.
  EXPECT_EQ(kept->seeded.size(), 6u);
  EXPECT_EQ(countOf(kept->seeded, kHardKey), 0);
}

}  // namespace
