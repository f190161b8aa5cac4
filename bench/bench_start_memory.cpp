// bench_start_memory <grivelle> [games] [cap MB]: the address space the app reserves at a
// second start of its seeded album and at a start of an album of `games` games (1000), all
// under an address-space cap (2000 MB, 0 for none) that the app inherits, as `ulimit -v`
// sets it. The last line:
// second_start_vmpeak_mb: A album_start_vmpeak_mb: B games: N started: yes|no

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <sys/resource.h>

#include "kill_rounds.h"

using namespace kill_rounds;

namespace {

// The peak of the process's address space, in MB; -1 when it cannot be read.
long long vmPeakMb(pid_t pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmPeak:"))
      return line.mid(7).trimmed().split(' ').front().toLongLong() / 1024;
  return -1;
}

// Starts the app on the home, waits for its start-up run to load the album and the queues,
// and gives its peak; -1 when the start did not get that far or the close was bad.
long long startPeak(const Setup &setup, const Home &home, const char *what) {
  Child app(setup.app, {}, home);
  if (!app.waitForLine(QStringLiteral("seedAlbum"), 120000)) {
    std::printf("%s: the start did not get to seeding: %s\n", what,
                qPrintable(app.lines().join(" | ").right(600)));
    return -1;
  }
  // The queue workers start beside the seeding.
  app.runFor(2000);
  const long long peak = app.running() ? vmPeakMb(app.pid()) : -1;
  int slow = 0;
  const QStringList faults =
      closeCounted(app, slow, QStringLiteral("the app did not close cleanly"));
  for (const QString &fault : faults) std::printf("%s: %s\n", what, qPrintable(fault));
  std::printf("%s: vmpeak_mb %lld\n", what, peak);
  std::fflush(stdout);
  return faults.isEmpty() ? peak : -1;
}

// Fills the album up to `games` games, copies of its own under new uuids.
void fillAlbum(const QString &storage, int games) {
  QStringList names = QDir(storage).entryList({QStringLiteral("*.gvljson")}, QDir::Files);
  const int have = static_cast<int>(names.size());
  for (int i = have; i < games && have > 0; ++i) {
    const QString name = names[i % have];
    const QString uuid = name.chopped(8);
    QByteArray text = fileBytes(storage + u'/' + name);
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    text.replace(uuid.toUtf8(), fresh.toUtf8());
    QFile out(storage + u'/' + fresh + QStringLiteral(".gvljson"));
    if (out.open(QIODevice::WriteOnly)) out.write(text);
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_start_memory <grivelle> [games] [cap MB]\n");
    return 2;
  }
  Setup setup;
  setup.app = QString::fromLocal8Bit(argv[1]);
  const int games = argc > 2 ? std::atoi(argv[2]) : 1000;
  const long long capMb = argc > 3 ? std::atoll(argv[3]) : 2000;
  if (capMb > 0) {
    const rlimit cap{static_cast<rlim_t>(capMb) * 1024 * 1024,
                     static_cast<rlim_t>(capMb) * 1024 * 1024};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) std::perror("setrlimit");
  }
  Home seeded;
  int slow = 0;
  for (const QString &fault : runToCompletion(setup, seeded, slow))
    std::printf("first start: %s\n", qPrintable(fault));
  const long long second = startPeak(setup, seeded, "second start");

  Home large;
  large.copyStorageFrom(seeded);
  fillAlbum(large.storage(), games);
  const int count = static_cast<int>(
      QDir(large.storage()).entryList({QStringLiteral("*.gvljson")}, QDir::Files).size());
  const long long album = startPeak(setup, large, "album start");
  std::printf("second_start_vmpeak_mb: %lld album_start_vmpeak_mb: %lld games: %d started: %s\n",
              second, album, count, second > 0 && album > 0 ? "yes" : "no");
  return second > 0 && album > 0 ? 0 : 1;
}
