// SIGKILL the real app at random moments of a first start, of play and of a deletion,
// start it again, and check what it left: every file whole, the seeded album or all the
// player's games, and no more moves lost than the unsaved-play window holds.

#include <gtest/gtest.h>

#include <random>

#include "app_process_test.h"
#include "kill_rounds.h"
#include "screens/game/game_screen.h"

using namespace kill_rounds;

namespace {

Setup setup() {
  Setup s;
  s.app = QStringLiteral(GRIVELLE_APP);
  s.driver = QStringLiteral(GRIVELLE_KILL_DRIVER);
  s.archive = QStringLiteral(GRIVELLE_BIN_DIR "/assets/queues/queues.z");
  s.unsavedLimitMs = static_cast<int>(screens::unsavedPlayLimit.count());
  return s;
}

std::mt19937 &random() {
  static std::mt19937 source(std::random_device{}());
  return source;
}

void expectClean(const Tally &tally, int kills) {
  EXPECT_EQ(tally.kills, kills);
  EXPECT_EQ(tally.filesWhole, tally.kills);
  EXPECT_EQ(tally.gamesLost, 0);
  EXPECT_EQ(tally.temporariesLeft, 0);
  EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.join("\n").toStdString();
}

class KillTest : public AppProcessTest {
 protected:
  static const Home &seeded() { return AppProcessTest::seeded(setup()); }
};

TEST_F(KillTest, AFirstStartKilledAtAnyMomentEndsWithTheSeededAlbum) {
  const auto archive = archiveIdentities(setup().archive);
  ASSERT_FALSE(archive.empty());
  Tally tally;
  // Three homes, each killed three times in a row before it may finish: early in the
  // pre-fill, in the seeding, and at any moment up to the end of the start.
  for (int home = 0; home < 3; ++home) firstStartRound(setup(), 3, 2500, random(), archive, tally);
  expectClean(tally, 9);
}

TEST_F(KillTest, PlayKilledAtAnyMomentLosesNoMoreThanTheUnsavedWindow) {
  const Home &album = seeded();
  Tally tally;
  // Short rounds end before the first save; long ones run past the limit of unsaved
  // play, and the longest past the end of play.
  const int rounds[] = {1500, 3000, 4500, 6000, 7500, 9000, 10500};
  for (int ms : rounds) playRound(setup(), album, ms - 1500, ms, random(), tally);
  expectClean(tally, 7);
}

TEST_F(KillTest, ADeletionKilledAtAnyMomentTakesNoOtherGame) {
  const Home &album = seeded();
  Tally tally;
  for (int round = 0; round < 5; ++round) deleteRound(setup(), album, 1500, random(), tally);
  expectClean(tally, 5);
}

// What a write cut off by a kill leaves beside the album's files goes at the next start;
// files of the player's that look alike stay.
TEST_F(KillTest, AStartRemovesWhatACutWriteLeftAndNothingElse) {
  Home home;
  home.copyStorageFrom(seeded());
  const Album before = readAlbum(seeded().storage());
  ASSERT_FALSE(before.games.empty());
  const QString uuid = before.games.begin()->first;
  // The group-map folder of the app's home, as seen from the storage folder.
  const QString groupMaps = QStringLiteral("../../.local/share/Grivelle/group_maps/");
  const struct {
    QString name;
    bool removed;
  } files[] = {
      {QStringLiteral("queues/queue_1_1_4.json.HQjTAs"), true},
      {QStringLiteral("queues/asset_prefill.json.tmp"), true},
      {uuid + QStringLiteral(".gvljson.QwErTy"), true},
      {QStringLiteral("settings.json.aBcDeF"), true},
      {QStringLiteral("notes.txt.HQjTAs"), false},
      {QStringLiteral("settings.json.bak1"), false},
      {QStringLiteral("queues/readme.txt"), false},
      {groupMaps + QStringLiteral("mir01.z.AbCdEf"), true},
      {groupMaps + QStringLiteral("notes.txt.AbCdEf"), false},
  };
  ASSERT_TRUE(QDir().mkpath(home.storage() + u'/' + groupMaps));
  for (const auto &file : files) {
    QFile made(home.storage() + u'/' + file.name);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("{\"cut\":");
  }
  int slow = 0;
  const QStringList faults = restart(setup(), home, slow);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  for (const auto &file : files)
    EXPECT_EQ(QFileInfo::exists(home.storage() + u'/' + file.name), !file.removed)
        << file.name.toStdString();
  EXPECT_EQ(readAlbum(home.storage()).games.size(), before.games.size());
}

}  // namespace
