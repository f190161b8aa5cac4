/*
 * Checks the sound service against a recorder that writes each call on a player as a line of text,
 * so that a test can compare the exact order of source, volume, stop, play and resume. `Rig` ties
 * together the log, a clock that moves only when told to, and the service. With that clock the
 * delayed end of the silent preload can be tested to the millisecond. The last two tests cover the
 * shared instance and the system's own players.
 */
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/error_log.h"
#include "services/sound_service.h"
#include "sound_recorder.h"
#include "util/scheduler.h"

using namespace services;
using namespace std::chrono_literals;

namespace {

struct Rig {
  // Shared with the recorder, so the lines can still be read after the service and its recorder
  // are gone.
  std::shared_ptr<fixture::SoundLog> log = std::make_shared<fixture::SoundLog>();
  // Declared before the service, which is built on it, and therefore destroyed after it.
  util::ManualScheduler clock;
  std::unique_ptr<SoundService> service;

  explicit Rig(bool audio = true) {
    // Set before the service exists, so that the probe for audio output finds the right answer
    // whenever it is made.
    log->audio = audio;
    service = std::make_unique<SoundService>(std::make_unique<fixture::SoundRecorder>(log), clock);
  }
};

TEST(SoundServiceTest, WinSoundsArePreparedOnceAndStartAtOnceWhenPrepared) {
  struct Case {
    std::string name;
    std::function<void(SoundService &)> calls;
    QStringList expected;
  };
  // `true` stands for the applause and `false` for the tada sound. A prepared sound only needs its
  // volume and a resume; otherwise the player is stopped and given the file to play.
  const std::vector<Case> cases = {
      {"prepared applause starts at once",
       [](SoundService &s) {
         s.preloadWin(true);
         s.playWin(true);
       },
       {"win source sounds/applause.wav", "win volume 1", "win resume"}},
      {"another win sound than the prepared one stops and plays",
       [](SoundService &s) {
         s.preloadWin(true);
         s.playWin(false);
       },
       {"win source sounds/applause.wav", "win volume 1", "win stop", "win play sounds/tada.wav"}},
      {"the same preparation twice loads once",
       [](SoundService &s) {
         s.preloadWin(false);
         s.preloadWin(false);
       },
       {"win source sounds/tada.wav"}},
      {"a played sound is prepared again on the next call",
       [](SoundService &s) {
         s.preloadWin(true);
         s.playWin(true);
         s.preloadWin(true);
       },
       {"win source sounds/applause.wav", "win volume 1", "win resume",
        "win source sounds/applause.wav"}},
      {"a change of kind prepares the other sound",
       [](SoundService &s) {
         s.preloadWin(true);
         s.preloadWin(false);
       },
       {"win source sounds/applause.wav", "win source sounds/tada.wav"}},
      {"without preparation the sound plays from the file",
       [](SoundService &s) { s.playWin(false); },
       {"win volume 1", "win stop", "win play sounds/tada.wav"}},
      {"the tock plays from its start",
       [](SoundService &s) { s.playTock(); },
       {"tock stop", "tock play sounds/tock.wav"}},
  };
  for (const Case &c : cases) {
    // A new rig for each case, so that no preparation carries over from the one before.
    Rig rig;
    c.calls(*rig.service);
    EXPECT_EQ(rig.log->lines, c.expected) << c.name;
    // The output is probed once, however many calls a case makes.
    EXPECT_EQ(rig.log->probes, 1) << c.name;
  }
}

TEST(SoundServiceTest, AFailedPreparationIsForgottenAndTheWinFallsBackToPlaying) {
  Rig rig;
  // Makes the recorder refuse this file, so the preparation fails and `preparedWin()` stays false.
  rig.log->failingSources.insert("sounds/applause.wav");
  rig.service->preloadWin(true);
  EXPECT_FALSE(rig.service->preparedWin());
  rig.service->playWin(true);
  rig.service->preloadWin(true);  // tried again
  // The win goes through stop and play, not resume, because nothing is prepared. The last line is
  // the second attempt, which shows that the failure does not block a new try.
  EXPECT_EQ(rig.log->lines,
            (QStringList{"win source sounds/applause.wav", "win volume 1", "win stop",
                         "win play sounds/applause.wav", "win source sounds/applause.wav"}));
}

TEST(SoundServiceTest, TheTockIsPreloadedSilentlyOncePerRun) {
  Rig rig;
  rig.service->preloadTock();
  rig.service->preloadTock();
  // Played at volume 0, so the player gets the file without anything being heard.
  EXPECT_EQ(rig.log->lines, (QStringList{"tock volume 0", "tock play sounds/tock.wav"}));
  // The preload ends after 50 ms: at 49 ms the log still has two lines, and one more millisecond
  // adds the other two.
  rig.clock.advance(49ms);
  EXPECT_EQ(rig.log->lines.size(), 2);
  rig.clock.advance(1ms);
  // The stop has to come before the volume goes back to 1, or the rest of the tock would be heard.
  EXPECT_EQ(rig.log->lines, (QStringList{"tock volume 0", "tock play sounds/tock.wav", "tock stop",
                                         "tock volume 1"}));
  // A call after the preload has ended does nothing either, so the log stays at four lines and one
  // player.
  rig.service->preloadTock();
  rig.clock.advance(1s);
  EXPECT_EQ(rig.log->lines.size(), 4);
  EXPECT_EQ(rig.log->playersMade, 1);
}

TEST(SoundServiceTest, AServiceGoneBeforeThePreloadEndsLeavesNothingBehind) {
  Rig rig;
  rig.service->preloadTock();
  // Ends the service while its 50 ms step is still scheduled. The step must go with it, so neither
  // a new line nor a pending task is left.
  rig.service.reset();
  rig.clock.advance(100ms);
  EXPECT_EQ(rig.log->lines.size(), 2);
  EXPECT_EQ(rig.clock.pendingCount(), 0);
}

TEST(SoundServiceTest, WithoutAudioOutputNothingPlaysAndOneErrorIsLogged) {
  // Counts matching entries in the process-wide log. Other tests may have added some, so only the
  // difference is checked.
  const auto logged = [] {
    int n = 0;
    for (const LoggedError &e : ErrorLog::instance().entries())
      n += e.source == "audio" && e.message == kNoAudioMessage ? 1 : 0;
    return n;
  };
  const int before = logged();
  Rig rig(false);
  rig.service->preloadTock();
  rig.service->playTock();
  rig.service->preloadWin(true);
  rig.service->playWin(true);
  rig.service->playWin(false);
  // Far beyond the 50 ms of a preload, which shows that no later step was scheduled either.
  rig.clock.advance(1s);
  EXPECT_TRUE(rig.log->lines.isEmpty());
  EXPECT_EQ(rig.log->playersMade, 0);
  EXPECT_EQ(rig.log->probes, 1);
  EXPECT_FALSE(rig.service->audioOk());
  // Five calls that wanted sound leave a single entry.
  EXPECT_EQ(logged(), before + 1);
}

TEST(SoundServiceTest, AnInstalledServiceIsTheOneHandedOut) {
  auto log = std::make_shared<fixture::SoundLog>();
  util::ManualScheduler clock;
  auto service =
      std::make_unique<SoundService>(std::make_unique<fixture::SoundRecorder>(log), clock);
  // Kept before the ownership moves, so that the addresses can be compared afterwards.
  SoundService *installed = service.get();
  SoundService::install(std::move(service));
  EXPECT_EQ(&SoundService::instance(), installed);
  SoundService::instance().playTock();
  // One tock makes two lines, a stop and a play.
  EXPECT_EQ(log->lines.size(), 2);
  // Done while the local clock still exists, because the installed service was built on it.
  SoundService::install(nullptr);
}

// The system players find the packaged sounds beside the executable; nothing is played.
TEST(SoundServiceTest, SystemPlayersLoadPackagedSoundsAndRefuseMissingOnes) {
  static int argc = 1;
  static char name[] = "test_services_sound";
  static char *argv[] = {name, nullptr};
  // Qt allows one application object at a time, and this test has to own it.
  ASSERT_FALSE(QCoreApplication::instance());
  // Multimedia keeps threads that must end with the application object, before exit.
  QCoreApplication app(argc, argv);
  auto player = makeSystemSoundBackend()->makePlayer("win");
  // `setSource` returns no value on success and an error text on failure.
  for (const char *asset : {kTockSound, kApplauseSound, kTadaSound})
    EXPECT_EQ(player->setSource(asset), std::nullopt) << asset;
  const auto missing = player->setSource("sounds/missing.wav");
  ASSERT_TRUE(missing);
  // The text has to name the file, so that a logged error tells which sound is missing.
  EXPECT_TRUE(missing->contains("missing.wav"));
}

}  // namespace
