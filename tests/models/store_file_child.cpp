// A child process for the store's file tests.
//   store_file_child rewrite <folder>: saves two versions of a 2 MB game in turn, forever,
//     printing "saved" after each save.
//   store_file_child fsize <folder>: loads the folder, limits the size of files it may
//     write to 64 KB and saves a 2 MB version of its one game; prints the save's error and
//     what the store then holds.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "models/saved_game_store.h"
#include "storage_fixture.h"

using namespace puzzle;
using namespace models;

namespace {

models::SavedGamePtr version(int elapsedSeconds) {
  models::SavedGameFields f = storage_fixture::sampleFields(1, 300);
  f.elapsedSeconds = elapsedSeconds;
  return models::SavedGame::make(f);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  models::SavedGameStore store(QString::fromLocal8Bit(argv[2]));
  if (std::strcmp(argv[1], "rewrite") == 0) {
    const models::SavedGamePtr versions[] = {version(1), version(2)};
    for (int i = 0;; ++i) {
      if (!storage_fixture::waitFor(store.save(versions[i % 2]))) return 3;
      std::printf("saved\n");
      std::fflush(stdout);
    }
  }
  if (std::strcmp(argv[1], "fsize") == 0) {
    if (!storage_fixture::waitFor(store.load()) || store.games().size() != 1) return 4;
    const models::SavedGamePtr before = store.games()[0];
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 5;
    QFuture<models::FileResult> saved = store.save(version(2));
    if (!storage_fixture::waitFor(saved)) return 6;
    std::printf("error: %s\n", qPrintable(saved.result().error));
    std::printf("games: %zu same: %d\n", store.games().size(), store.games()[0] == before);
    return 0;
  }
  return 2;
}
