/*
 * Runs SavedGameStore on real files in a temporary folder and compares what its futures report
 * with the list in memory and the bytes on disk. A test usually puts files down first, calls the
 * store and waits through resultOf before it looks at the outcome. Tests about overlapping
 * requests start several calls before waiting for the first, so the store has to settle their
 * order itself. The store's file changes pass through the shared FolderWriter, which is why Gate
 * can delay them by queueing blocking work on the same paths, and why some tests drain that writer
 * before checking the disk.
 */
#include "models/saved_game_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include <sys/stat.h>

#include "storage_fixture.h"
#include "util/async_error.h"

using namespace puzzle;
using namespace models;

using models::FileResult;
using models::Json;
using models::SavedGameFields;
using models::SavedGamePtr;
using models::SavedGameStore;
using storage_fixture::ErrorHook;
using storage_fixture::resultOf;
using storage_fixture::sampleFields;
using storage_fixture::sampleGame;
using storage_fixture::uuidFor;

namespace {

// A file that is missing or can't be opened gives the same empty array as an empty file, so tests
// that need to know a file is gone ask QFileInfo::exists instead.
QByteArray contentOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void and leaves just this helper: after a failed write
// the test is marked failed but its body runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
  ASSERT_TRUE(models::FolderWriter::writeNow(path, bytes).ok()) << path.toStdString();
}

// Keeps the store's order, so comparing the result with a vector checks positions as well as which
// games are there.
std::vector<QString> uuids(const SavedGameStore &store) {
  std::vector<QString> out;
  for (const SavedGamePtr &game : store.games()) out.push_back(game->uuid);
  return out;
}

// Gives each test its own temporary directory. The store's folder lies one level below it, which
// leaves room for files outside the folder that the store must not touch. SetUp does not create
// that folder; the first write or the store's load has to.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_fixture::ensureApplication();
    ASSERT_TRUE(dir_.isValid());
  }
  // The prefix is joined without a separator, so round_ must bring its own slash: "after/" gives
  // <dir>/after/GrivelleGames, while the empty default gives <dir>/GrivelleGames.
  QString folder() const { return dir_.filePath(round_ + QStringLiteral("GrivelleGames")); }
  QString path(const QString &name) const { return folder() + QLatin1Char('/') + name; }
  // Names the file after the game's uuid, the same name under which the store saves it.
  void writeGame(const SavedGamePtr &game) {
    writeFile(path(game->uuid + ".gvljson"), game->toFileText());
  }

  QTemporaryDir dir_;
  QString round_;  // a prefix of the folder, for rounds that each start afresh
};

}  // namespace

TEST_F(StoreTest, LoadSkipsWhatItCannotReadAndDeletesPictures) {
  const SavedGamePtr good = sampleGame(5);
  writeGame(good);
  // Starts from a valid game and takes out one key, so the missing key is the sole reason the load
  // can have for refusing it.
  Json noColors = Json::parse(sampleGame(6)->toFileText().toStdString());
  noColors.erase("colorMap");
  // One file for each reason to pass over: broken JSON, a missing key, another ending, a uuid that
  // is no canonical one, and JSON that is not an object. The map is kept so the bytes can be
  // compared after the load; skipping must not alter or delete them.
  const std::map<QString, QByteArray> kept = {
      {uuidFor(1) + ".gvljson", "{\"uuid\": broken"},
      {uuidFor(6) + ".gvljson", models::compactJson(noColors)},
      {"notes.txt", "a text file"},
      {"outside.gvljson",
       [] {
         SavedGameFields f = sampleFields(8);
         f.uuid = QStringLiteral("../x");
         return models::SavedGame(f).toFileText();
       }()},
      {"list.gvljson", "[1, 2]"},
  };
  for (const auto &[name, bytes] : kept) writeFile(path(name), bytes);
  writeFile(path("thumb.png"), "png");
  writeFile(path("upper.PNG"), "png");  // the ending is matched as written
  // A directory with a game file's ending must neither fail the load nor turn up in the list.
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sub.gvljson")));

  // Has to exist before the load starts, as the lines it collects are written while the folder is
  // read.
  storage_fixture::DebugLines debug;
  SavedGameStore store(folder());
  QSignalSpy changed(&store, &SavedGameStore::changed);
  const FileResult result = resultOf(store.load());
  // Lets queued folder work finish, so the checks for the deleted picture and the kept files see
  // the final state of the disk.
  models::FolderWriter::shared().waitForPending();

  EXPECT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_TRUE(store.loaded());
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(store.games().size(), 1u);
  EXPECT_EQ(store.games()[0]->toFileText(), good->toFileText());
  EXPECT_FALSE(QFileInfo::exists(path("thumb.png")));
  EXPECT_TRUE(QFileInfo::exists(path("upper.PNG")));
  for (const auto &[name, bytes] : kept)
    EXPECT_EQ(contentOf(path(name)), bytes) << name.toStdString();

  // Each skipped game file is named with its reason.
  const QStringList lines = debug.taken();
  // Looks for "/<name>: " and the reason in one and the same line. The slash keeps a longer name
  // with the same end from matching, and the shared line keeps one file's reason from counting for
  // another.
  auto named = [&lines](const QString &name, const QString &reason) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
      return line.contains(QLatin1Char('/') + name + QStringLiteral(": ")) && line.contains(reason);
    });
  };
  EXPECT_TRUE(named(uuidFor(1) + ".gvljson", QStringLiteral("parse error")))
      << lines.join('\n').toStdString();
  EXPECT_TRUE(named(uuidFor(6) + ".gvljson", QStringLiteral("\"colorMap\": is missing")));
  EXPECT_TRUE(named(QStringLiteral("outside.gvljson"), QStringLiteral("../x")));
  EXPECT_TRUE(named(QStringLiteral("list.gvljson"), QStringLiteral("not a JSON object")));

  // Every later load shares the first.
  EXPECT_EQ(resultOf(store.load()).error, result.error);
  EXPECT_EQ(changed.count(), 1);
}

// The sample games' numbers give their age, a higher one being newer: files written as 3, 9, 1, 7
// load as 9, 7, 3, 1. After the load a save no longer sorts: a known uuid keeps its index and a
// new one goes to the end.
TEST_F(StoreTest, LoadSortsNewestFirstAndSavesKeepPositions) {
  for (int n : {3, 9, 1, 7}) writeGame(sampleGame(n));
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  EXPECT_EQ(uuids(store), (std::vector<QString>{uuidFor(9), uuidFor(7), uuidFor(3), uuidFor(1)}));

  QSignalSpy changed(&store, &SavedGameStore::changed);
  SavedGameFields played = sampleFields(3, 4);
  played.elapsedSeconds = 321;
  const SavedGamePtr replaced = models::SavedGame::make(played);
  ASSERT_TRUE(resultOf(store.save(replaced)).ok());
  ASSERT_TRUE(resultOf(store.save(sampleGame(0))).ok());  // older than all, still last
  EXPECT_EQ(uuids(store),
            (std::vector<QString>{uuidFor(9), uuidFor(7), uuidFor(3), uuidFor(1), uuidFor(0)}));
  // Compares pointers, not content: index 2, where game 3 was loaded, now holds the object given
  // to save.
  EXPECT_EQ(store.games()[2], replaced);
  // One signal for the replacement and one for the added game.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(contentOf(path(uuidFor(3) + ".gvljson")), replaced->toFileText());

  // A new store reads back what was saved.
  SavedGameStore again(folder());
  ASSERT_TRUE(resultOf(again.load()).ok());
  // Sorted afresh from disk, game 3 is again at index 2 behind 9 and 7, so the changed elapsed
  // time has no effect on its place.
  EXPECT_EQ(again.games()[2]->toFileText(), replaced->toFileText());
}

// Joined to the folder, the uuid "../x" would name <folder>/../x.gvljson, which is exactly the
// file placed outside. Both save and deleteGame must refuse it with an error before any file is
// touched.
TEST_F(StoreTest, UuidsThatAreNotCanonicalNeverBecomePaths) {
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  const QString outside = dir_.filePath(QStringLiteral("x.gvljson"));
  writeFile(outside, "keep");
  SavedGameFields f = sampleFields(1);
  f.uuid = QStringLiteral("../x");
  const FileResult saved = resultOf(store.save(models::SavedGame::make(f)));
  const FileResult deleted = resultOf(store.deleteGame(QStringLiteral("../x")));
  // A write or removal wrongly queued for the outside file would land here, before its content is
  // checked.
  models::FolderWriter::shared().waitForPending();
  EXPECT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error.contains(QStringLiteral("../x")));
  EXPECT_FALSE(deleted.ok());
  EXPECT_EQ(contentOf(outside), "keep");
  EXPECT_TRUE(store.games().empty());
}

// Game a holds two exemplar entries and b one. Deleting a must drop both of its entries and leave
// b's, although a's file has been removed behind the store's back: a file that is already gone
// counts as deleted.
TEST_F(StoreTest, DeleteRemovesRecordsAndExemplarsEvenWithoutAFile) {
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  const SavedGamePtr a = sampleGame(1), b = sampleGame(2);
  ASSERT_TRUE(resultOf(store.save(a)).ok());
  ASSERT_TRUE(resultOf(store.save(b)).ok());
  resultOf(store.setExemplar(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard,
                             a->uuid));
  resultOf(store.setExemplar(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy,
                             b->uuid));
  resultOf(store.setExemplar(SudokuMapType::irregular, SudokuAdjType::normal,
                             SudokuDifficulty::hell, a->uuid));
  ASSERT_TRUE(QFile::remove(path(a->uuid + ".gvljson")));

  QSignalSpy changed(&store, &SavedGameStore::changed);
  const FileResult result = resultOf(store.deleteGame(a->uuid));
  EXPECT_TRUE(result.ok()) << result.error.toStdString();
  // The list and the exemplars both change, yet listeners hear of it once.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(uuids(store), std::vector<QString>{b->uuid});
  // The key joins map type, adjacency type and difficulty as numbers: square, normal and easy make
  // "0_0_1".
  EXPECT_EQ(store.exemplars(), (models::Exemplars{{"0_0_1", b->uuid}}));
  EXPECT_EQ(contentOf(path("exemplars.json")), "{\"0_0_1\":\"" + b->uuid.toUtf8() + "\"}");

  // Its file goes too.
  ASSERT_TRUE(resultOf(store.deleteGame(b->uuid)).ok());
  EXPECT_FALSE(QFileInfo::exists(path(b->uuid + ".gvljson")));
  // With the last entry gone the file stays and holds an empty object.
  EXPECT_EQ(contentOf(path("exemplars.json")), "{}");
}

// The three requests are made back to back and waited for afterwards. The deletion wins over the
// save before it and the one after it. The later save still reports success although nothing is
// written, so callers can't take ok() as proof that a file exists.
TEST_F(StoreTest, AGameDeletedInThisRunIsNotSavedAgain) {
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  const SavedGamePtr a = sampleGame(1);
  // A save asked before the deletion and one asked after it.
  QFuture<FileResult> before = store.save(a);
  QFuture<FileResult> deleted = store.deleteGame(a->uuid);
  QFuture<FileResult> after = store.save(SavedGame::make(sampleFields(1, 2)));
  EXPECT_TRUE(resultOf(before).ok());
  EXPECT_TRUE(resultOf(deleted).ok());
  EXPECT_TRUE(resultOf(after).ok());
  EXPECT_TRUE(store.games().empty());
  EXPECT_FALSE(QFileInfo::exists(path(a->uuid + ".gvljson")));
  ASSERT_TRUE(resultOf(store.save(sampleGame(2))).ok());  // others still save
  EXPECT_EQ(uuids(store), std::vector<QString>{uuidFor(2)});
}

TEST_F(StoreTest, Exemplars) {
  // Three entries, the second not text: only the first is taken.
  writeFile(path("exemplars.json"),
            "{\"0_0_3\":\"" + uuidFor(2).toUtf8() + "\",\"0_0_5\":7,\"0_0_6\":\"x\"}");
  // Builds a game whose number sets its uuid and age, while the difficulty and map type place it
  // in a kind.
  auto kind = [](int n, SudokuDifficulty d, SudokuMapType m = SudokuMapType::square) {
    SavedGameFields f = sampleFields(n);
    f.difficulty = d;
    f.mapType = m;
    return models::SavedGame::make(f);
  };
  using D = SudokuDifficulty;
  // Two moderate and two hard square games, so that choosing within a kind matters, and one
  // irregular game whose kind has no stored exemplar.
  for (const SavedGamePtr &g : {kind(1, D::moderate), kind(2, D::moderate), kind(3, D::hard),
                                kind(4, D::hard), kind(5, D::easy, SudokuMapType::irregular)}) {
    writeGame(g);
  }
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  EXPECT_EQ(store.exemplars(), (models::Exemplars{{"0_0_3", uuidFor(2)}}));
  const auto sq = SudokuMapType::square;
  const auto normal = SudokuAdjType::normal;
  EXPECT_EQ(store.exemplarFor(sq, normal, D::moderate)->uuid, uuidFor(2));
  // No entry is stored for hard, so the choice falls back to the newest game of that kind, 4
  // rather than 3.
  EXPECT_EQ(store.exemplarFor(sq, normal, D::hard)->uuid, uuidFor(4));  // newest of the kind
  // A kind without games has nothing to fall back on and gives null.
  EXPECT_EQ(store.exemplarFor(sq, normal, D::hell), nullptr);

  // Setting the stored uuid again neither signals nor writes.
  const QByteArray before = contentOf(path("exemplars.json"));
  QSignalSpy changed(&store, &SavedGameStore::changed);
  resultOf(store.setExemplar(sq, normal, D::moderate, uuidFor(2)));
  EXPECT_EQ(changed.count(), 0);
  // With the file removed, a write of unchanged exemplars would show by bringing it back.
  ASSERT_TRUE(QFile::remove(path("exemplars.json")));
  resultOf(store.setExemplar(sq, normal, D::moderate, uuidFor(2)));
  EXPECT_FALSE(QFileInfo::exists(path("exemplars.json")));

  // The easiest difficulty with a live exemplar stands for the variant.
  resultOf(store.setExemplar(sq, normal, D::hard, uuidFor(3)));
  // The spy has been listening since before the two repeated settings, so this one signal belongs
  // to the change of the hard entry alone.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(store.typeExemplarFor(sq, normal)->uuid, uuidFor(2));
  ASSERT_TRUE(resultOf(store.deleteGame(uuidFor(2))).ok());
  // Deleting game 2 also dropped its moderate entry, so this kind falls back to its remaining
  // game, 1.
  EXPECT_EQ(store.exemplarFor(sq, normal, D::moderate)->uuid, uuidFor(1));
  // Moderate is easier than hard, but its game 1 is just a fallback. A stored exemplar goes first,
  // so the variant is now represented by 3, the entry for hard.
  EXPECT_EQ(store.typeExemplarFor(sq, normal)->uuid, uuidFor(3));
  // This variant has no stored exemplar at all and is represented by its one game.
  EXPECT_EQ(store.typeExemplarFor(SudokuMapType::irregular, normal)->uuid, uuidFor(5));
  EXPECT_EQ(store.typeExemplarFor(SudokuMapType::irregular, SudokuAdjType::xSudoku), nullptr);
  EXPECT_EQ(contentOf(path("exemplars.json")), "{\"0_0_5\":\"" + uuidFor(3).toUtf8() + "\"}");
}

// Holds back the writer's work on a path until opened; opens as it goes, so a failed
// check never leaves a worker waiting.
class Gate {
 public:
  Gate() : opened_(promise_.get_future().share()) {}
  ~Gate() { open(); }
  // Tests open the gate themselves and the destructor does it again. A second set_value on a
  // promise throws, so call_once lets the first call through and makes later ones do nothing.
  void open() { std::call_once(once_, [this] { promise_.set_value(); }); }
  // Work on the path after this waits for the gate.
  void hold(models::FolderWriter &writer, const QString &path, QByteArray bytes) {
    // The work takes its own copy of the shared future and owns the bytes, so it does not depend
    // on the Gate object once queued. It occupies a worker of the writer until the gate opens,
    // then hands over the bytes to write.
    writer.write(path, [opened = opened_, bytes = std::move(bytes)] {
      opened.wait();
      return bytes;
    });
  }

 private:
  // Must be declared before opened_: members are initialized in declaration order, and the
  // constructor takes opened_ from this promise.
  std::promise<void> promise_;
  std::shared_future<void> opened_;
  std::once_flag once_;
};

// Saves, a deletion and an exemplar change asked while the folder is read win over what it
// held, and the album's order is the same whether their writes land while the load runs or
// after it has finished.
TEST_F(StoreTest, SavesAndDeletionsDuringTheLoadWin) {
  // Runs the same requests in both orders. With the gate shut until the load has ended, their
  // results are applied to a finished list; with the gate opened first, they are in before the
  // load delivers its own.
  for (const bool landAfterTheLoad : {false, true}) {
    SCOPED_TRACE(landAfterTheLoad ? "the writes land after the load" : "they land during it");
    // Set before the first file is written, since folder() and path() read it. Each round thereby
    // gets a folder of its own and sees nothing of the other's.
    round_ = landAfterTheLoad ? QStringLiteral("after/") : QStringLiteral("during/");
    const SavedGamePtr deleted = sampleGame(1), replaced = sampleGame(2),
                       untouched = sampleGame(3), newest = sampleGame(900);
    for (const SavedGamePtr &g : {deleted, replaced, untouched, newest}) writeGame(g);
    writeFile(path("exemplars.json"), "{\"0_0_5\":\"" + deleted->uuid.toUtf8() +
                                          "\",\"0_0_6\":\"" + untouched->uuid.toUtf8() + "\"}");

    SavedGameStore store(folder());
    SavedGameFields changedFields = sampleFields(2, 2);
    changedFields.elapsedSeconds = 77;
    const SavedGamePtr newer = models::SavedGame::make(changedFields), added = sampleGame(4);
    // Earlier work on each path holds the store's change to it back.
    models::FolderWriter &writer = models::FolderWriter::shared();
    // Declared after the store and so destroyed before it: if the test leaves early, the held work
    // is released while the store still exists.
    Gate gate;
    for (const SavedGamePtr &game : {deleted, replaced, added})
      gate.hold(writer, path(game->uuid + ".gvljson"), game->toFileText());
    auto load = store.load();
    // All of these are asked before the load's result is in, and none is waited for here, as
    // waiting with the gate shut would not end.
    QFuture<FileResult> del = store.deleteGame(deleted->uuid);
    QFuture<FileResult> rep = store.save(newer);
    QFuture<FileResult> add = store.save(added);
    QFuture<void> exemplar = store.setExemplar(SudokuMapType::square, SudokuAdjType::normal,
                                               SudokuDifficulty::quickie, added->uuid);
    if (landAfterTheLoad) {
      EXPECT_TRUE(resultOf(load).ok());
      // The load has finished but the changes are still held: the deleted game is listed, the
      // added one is not, and the order is by age, 900, 3, 2, 1.
      EXPECT_EQ(uuids(store), (std::vector<QString>{newest->uuid, untouched->uuid,
                                                    replaced->uuid, deleted->uuid}));
    }
    gate.open();
    // The load's steps come back through the event loop, which this wait leaves alone: the
    // writes land first.
    if (!landAfterTheLoad) writer.waitForPending();
    // In the round with early writes the event loop has not run since the load began, so the store
    // can't have taken in its result yet.
    EXPECT_EQ(store.loaded(), landAfterTheLoad);
    EXPECT_TRUE(resultOf(load).ok());
    EXPECT_TRUE(resultOf(del).ok());
    EXPECT_TRUE(resultOf(rep).ok());
    EXPECT_TRUE(resultOf(add).ok());
    storage_fixture::waitFor(exemplar);
    // A game saved once the load has finished goes to the end, newest or not.
    const SavedGamePtr later = sampleGame(950);
    EXPECT_TRUE(resultOf(store.save(later)).ok());
    writer.waitForPending();

    // Game 4 was asked for before the load finished and is sorted in by age, between 900 and 3.
    // Game 950 came afterwards and stays last although it is the newest.
    EXPECT_EQ(uuids(store), (std::vector<QString>{newest->uuid, added->uuid, untouched->uuid,
                                                  replaced->uuid, later->uuid}));
    EXPECT_EQ(store.games()[3], newer);
    EXPECT_FALSE(QFileInfo::exists(path(deleted->uuid + ".gvljson")));
    const models::Exemplars expected = {{"0_0_6", untouched->uuid}, {"0_0_0", added->uuid}};
    EXPECT_EQ(store.exemplars(), expected);
    // Entries keep the order in which they came: "0_0_6" is left over from the file and "0_0_0"
    // was set later, so it follows without sorting. The entry of the deleted game is gone.
    EXPECT_EQ(contentOf(path("exemplars.json")), "{\"0_0_6\":\"" + untouched->uuid.toUtf8() +
                                                     "\",\"0_0_0\":\"" + added->uuid.toUtf8() +
                                                     "\"}");
  }
}

// A new game asked for before the load finished keeps the load's order when games go and
// come after it: it is placed among the loaded games, never among those saved later.
TEST_F(StoreTest, ALateWriteTakesItsPlaceAmongTheLoadedGames) {
  for (int n : {10, 20, 30}) writeGame(sampleGame(n));
  SavedGameStore store(folder());
  models::FolderWriter &writer = models::FolderWriter::shared();
  Gate gate;
  const SavedGamePtr late = sampleGame(25);
  // Delays the save of game 25 until the list has been loaded and then changed.
  gate.hold(writer, path(late->uuid + ".gvljson"), late->toFileText());
  auto load = store.load();
  QFuture<FileResult> saved = store.save(late);
  ASSERT_TRUE(resultOf(load).ok());
  // The load gives 30, 20, 10. Deleting 30 and saving 40 make it 20, 10, 40. When 25 lands it is
  // compared with the loaded games and goes before 20; measured against 40 as well, it would have
  // ended up behind it.
  ASSERT_TRUE(resultOf(store.deleteGame(uuidFor(30))).ok());
  ASSERT_TRUE(resultOf(store.save(sampleGame(40))).ok());
  gate.open();
  EXPECT_TRUE(resultOf(saved).ok());
  EXPECT_EQ(uuids(store),
            (std::vector<QString>{uuidFor(25), uuidFor(20), uuidFor(10), uuidFor(40)}));
}

// A regular file stands where the parent directory would have to be, so the folder can't be
// created. The failure is kept: a second load gives the same error and loaded() stays false.
TEST_F(StoreTest, AFolderThatCannotBeMadeFailsTheLoadForGood) {
  writeFile(dir_.filePath(QStringLiteral("file")), "x");
  SavedGameStore store(dir_.filePath(QStringLiteral("file/GrivelleGames")));
  const FileResult first = resultOf(store.load());
  EXPECT_FALSE(first.ok());
  EXPECT_TRUE(first.error.contains(QStringLiteral("file/GrivelleGames")));
  EXPECT_FALSE(store.loaded());
  EXPECT_EQ(resultOf(store.load()).error, first.error);
  // A save names the file it could not write.
  const FileResult saved = resultOf(store.save(sampleGame(1)));
  EXPECT_FALSE(saved.ok());
  // A game enters the list only once its write has succeeded.
  EXPECT_TRUE(store.games().empty());
}

TEST_F(StoreTest, DefaultFolderIsInTheDocumentsFolder) {
  const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", dir_.path().toUtf8());
  // The Documents location can be redirected by a user-dirs.dirs file in the XDG configuration
  // folder. With the variable unset, the lookup uses .config below the temporary HOME, which has
  // no such file.
  qunsetenv("XDG_CONFIG_HOME");
  SavedGameStore store;
  EXPECT_EQ(store.folder(), dir_.filePath(QStringLiteral("Documents/GrivelleGames")));
  // Saves without a load before it, and waits for the write while HOME still points at the
  // temporary directory.
  const FileResult saved = resultOf(store.save(sampleGame(1)));
  // Restored ahead of the checks on the save, because the environment belongs to the process and
  // later tests share it. XDG_CONFIG_HOME is put back only if it was set.
  qputenv("HOME", home);
  if (!config.isNull()) qputenv("XDG_CONFIG_HOME", config);
  EXPECT_TRUE(saved.ok()) << saved.error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(
      dir_.filePath(QStringLiteral("Documents/GrivelleGames/") + uuidFor(1) + ".gvljson")));
}

namespace {

// Dates a file back so that two files written moments apart have a clear order. Setting the time
// needs an open file, and ReadWrite opens it without truncating the content.
void setModified(const QString &path, int secondsAgo) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                               QFileDevice::FileModificationTime));
}

}  // namespace

TEST_F(StoreTest, AFailedDeleteKeepsTheGameWholeAndLaterSavesWrite) {
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  const SavedGamePtr game = sampleGame(1);
  ASSERT_TRUE(resultOf(store.save(game)).ok());
  resultOf(store.setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid));
  // A folder that holds something cannot be removed as a file.
  const QString file = path(game->uuid + ".gvljson");
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file + "/inside"));

  QSignalSpy changed(&store, &SavedGameStore::changed);
  const FileResult deleted = resultOf(store.deleteGame(game->uuid));
  EXPECT_FALSE(deleted.ok());
  EXPECT_TRUE(deleted.error.contains(file)) << deleted.error.toStdString();
  // Nothing changed for listeners: the record and its exemplar are as they were before the
  // attempt.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(uuids(store), std::vector<QString>{game->uuid});
  EXPECT_EQ(store.exemplarFor(game->mapType, game->adjType, game->difficulty), game);

  // Once the file can be written again, the next save writes and replaces the record.
  ASSERT_TRUE(QDir(file).removeRecursively());
  const SavedGamePtr played = SavedGame::make(sampleFields(1, 3));
  ASSERT_TRUE(resultOf(store.save(played)).ok());
  EXPECT_EQ(contentOf(file), played->toFileText());
  EXPECT_EQ(store.games().front(), played);
}

TEST_F(StoreTest, ASaveAskedWhileADeletionRunsWritesOnlyIfItFails) {
  SavedGameStore store(folder());
  ASSERT_TRUE(resultOf(store.load()).ok());
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing deletion" : "deletion");
    // The rounds share one store, which refuses to save a uuid it has deleted, so the second round
    // needs another game.
    const SavedGamePtr game = sampleGame(fails ? 2 : 1);
    ASSERT_TRUE(resultOf(store.save(game)).ok());
    const QString file = path(game->uuid + ".gvljson");
    if (fails) {
      ASSERT_TRUE(QFile::remove(file));
      ASSERT_TRUE(QDir().mkpath(file + "/inside"));
    }
    // The save is asked for while the deletion's outcome is still open, so the store has to hold
    // its decision until that is known.
    QFuture<FileResult> deleted = store.deleteGame(game->uuid);
    const SavedGamePtr played = SavedGame::make(sampleFields(fails ? 2 : 1, 2));
    QFuture<FileResult> saved = store.save(played);
    EXPECT_EQ(resultOf(deleted).ok(), !fails);
    // The save asked meanwhile is dropped after a deletion; after a failed one it tries
    // to write, and the folder still in the way fails it.
    EXPECT_EQ(resultOf(saved).ok(), !fails);
    EXPECT_EQ(store.games().size(), fails ? 1u : 0u);
    if (fails) {
      ASSERT_TRUE(QDir(file).removeRecursively());
      ASSERT_TRUE(resultOf(store.save(played)).ok());
      EXPECT_EQ(contentOf(file), played->toFileText());
    } else {
      EXPECT_FALSE(QFileInfo::exists(file));
    }
  }
}

// Two files carry the same uuid, one under its proper name and one as a copy. The file modified
// last supplies the record whichever name it has, and the load reports the other but leaves it in
// place.
TEST_F(StoreTest, AUuidInTwoFilesIsKeptOnceAndDeletingItRemovesBoth) {
  struct Case {
    const char *what;
    bool copyIsNewer;
  };
  for (const Case c : {Case{"the copy written last", true}, Case{"the named file last", false}}) {
    SCOPED_TRACE(c.what);
    // Both cases use the same folder, so the files of the first must go. In the first case there
    // is no folder yet, which counts as success too.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    SavedGameFields older = sampleFields(1, 1), newer = sampleFields(1, 2);
    older.elapsedSeconds = 10;
    newer.elapsedSeconds = 20;
    const QString named = path(uuidFor(1) + ".gvljson");
    const QString copy = path(uuidFor(1) + " (conflicted copy).gvljson");
    // In the first case the named file gets 10 seconds and the copy 20, and the named file is
    // dated back an hour; the second case swaps them. Either way the record with 20 seconds must
    // win.
    writeFile(named, SavedGame(c.copyIsNewer ? older : newer).toFileText());
    writeFile(copy, SavedGame(c.copyIsNewer ? newer : older).toFileText());
    setModified(c.copyIsNewer ? named : copy, 3600);
    writeGame(sampleGame(2));

    // Installed before the load, which is when the duplicate is reported.
    ErrorHook errors;
    SavedGameStore store(folder());
    ASSERT_TRUE(resultOf(store.load()).ok());
    ASSERT_EQ(uuids(store), (std::vector<QString>{uuidFor(2), uuidFor(1)}));
    EXPECT_EQ(store.games()[1]->elapsedSeconds, 20);
    const QString left = c.copyIsNewer ? named : copy;
    const QStringList logged = errors.messages();
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains(uuidFor(1)) && logged[0].contains("left " + left))
        << logged[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(named) && QFileInfo::exists(copy));

    ASSERT_TRUE(resultOf(store.deleteGame(uuidFor(1))).ok());
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // A copy left behind would bring the deleted game back at the next start, so a fresh store has
    // to find game 2 alone.
    SavedGameStore again(folder());
    ASSERT_TRUE(resultOf(again.load()).ok());
    EXPECT_EQ(uuids(again), std::vector<QString>{uuidFor(2)});
  }
}

// Game files that are no regular files are passed over; a game with a long history, many
// megabytes of undo steps, still loads whole.
TEST_F(StoreTest, SpecialFilesAreSkippedAndALongHistoryLoads) {
  SavedGameFields fields = sampleFields(3);
  for (int i = 0; i < 3000; ++i)
    fields.undoStack.push_back({storage_fixture::sampleState(30, i % 40), i % 81});
  const SavedGamePtr played = SavedGame::make(fields);
  writeGame(played);
  // Makes sure the history really is large: more than 16,777,216 bytes over 3000 steps, or upwards
  // of 5,500 bytes a step.
  ASSERT_GT(QFileInfo(path(played->uuid + ".gvljson")).size(), 16 * 1024 * 1024);
  // Opening a FIFO for reading blocks until someone opens it for writing, which nobody does here,
  // so a load that tried would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(uuidFor(4) + ".gvljson")).constData(), 0600), 0);
  // The link has a proper game file name but leads to a device whose data never ends. The kind of
  // file has to be judged by the link's target, before reading.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(uuidFor(5) + ".gvljson")));

  SavedGameStore store(folder());
  const FileResult result = resultOf(store.load());
  EXPECT_TRUE(result.ok()) << result.error.toStdString();
  ASSERT_EQ(uuids(store), std::vector<QString>{played->uuid});
  EXPECT_EQ(store.games()[0]->undoStack().size(), 3000u);
}
