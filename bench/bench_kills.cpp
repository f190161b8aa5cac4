// bench_kills <grivelle> <kill driver> <queue archive> [kills]: kills the app at random
// moments of first starts, of play and of deletions, starts it again after each, and checks
// what it left (as the kill test does, at scale). The last line:
// kills: N files_whole: N games_lost: G moves_lost_max: K temporaries_left: T

#include <QCoreApplication>

#include <cstdio>
#include <random>

#include "kill_rounds.h"
#include "screens/game/game_screen.h"

using namespace kill_rounds;

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_kills <grivelle> <kill driver> <queue archive> [kills]\n");
    return 2;
  }
  Setup setup;
  setup.app = QString::fromLocal8Bit(argv[1]);
  setup.driver = QString::fromLocal8Bit(argv[2]);
  setup.archive = QString::fromLocal8Bit(argv[3]);
  setup.unsavedLimitMs = static_cast<int>(screens::unsavedPlayLimit.count());
  const int wanted = argc > 4 ? std::atoi(argv[4]) : 120;
  std::mt19937 random(std::random_device{}());
  const auto archive = archiveIdentities(setup.archive);
  if (archive.empty()) {
    std::fprintf(stderr, "no puzzles in the archive\n");
    return 2;
  }
  Tally tally;
  Home seeded;
  for (const QString &fault : runToCompletion(setup, seeded, tally.slowCloses))
    std::fprintf(stderr, "seeding the album: %s\n", qPrintable(fault));

  // Faults are printed as they come.
  qsizetype told = 0;
  const auto tell = [&tally, &told] {
    for (; told < tally.faults.size(); ++told)
      std::printf("fault after %d kills: %s\n", tally.kills, qPrintable(tally.faults[told]));
    std::fflush(stdout);
  };
  // A third of the kills each: first starts (three kills a home), play, deletion.
  const int third = (wanted + 2) / 3;
  while (tally.kills < third) {
    firstStartRound(setup, 3, 2500, random, archive, tally);
    tell();
  }
  std::printf("first starts: %d kills, %d faults\n", tally.kills,
              static_cast<int>(tally.faults.size()));
  std::fflush(stdout);
  const int played = tally.kills;
  while (tally.kills < played + third) {
    playRound(setup, seeded, 0, 10000, random, tally);
    tell();
  }
  std::printf("play: %d kills, most moves lost %d\n", tally.kills - played, tally.movesLostMax);
  std::fflush(stdout);
  const int deleted = tally.kills;
  while (tally.kills < std::max(wanted, deleted + 1)) {
    deleteRound(setup, seeded, 1500, random, tally);
    tell();
  }
  std::printf("deletion: %d kills\n", tally.kills - deleted);
  std::printf("closes that outlasted 60 s (killed, files checked all the same): %d\n",
              tally.slowCloses);
  std::printf("kills: %d files_whole: %d games_lost: %d moves_lost_max: %d temporaries_left: %d\n",
              tally.kills, tally.filesWhole, tally.gamesLost, tally.movesLostMax,
              tally.temporariesLeft);
  return tally.faults.isEmpty() ? 0 : 1;
}
