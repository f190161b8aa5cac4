// bench_start_memory <grivelle> [games] [cap MB]: the address space, resident size and threads
// of the app at a second start of its seeded album and at a start of an album of `games`
// games (1000), all under an address-space cap (2000 MB, 0 for none) that the app inherits,
// as `ulimit -v` sets it. A start passes when every start-up step is done without a failure
// and the app then ends on SIGTERM. The last line:
// second_start_vmpeak_mb: A rss_mb: R threads: T album_start_vmpeak_mb: B rss_mb: S
// threads: U games: N started: yes|no

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <sys/resource.h>

#include "kill_rounds.h"

using namespace kill_rounds;

namespace {

// A figure of the process's status in /proc, its kB turned into MB; -1 when unread.
long long statusField(pid_t pid, const QByteArray &field, bool kilobytes) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) {
      const long long value = line.mid(field.size() + 1).trimmed().split(' ').front().toLongLong();
      return kilobytes ? value / 1024 : value;
    }
  return -1;
}

struct Figures {
  long long vmPeakMb = -1;
  long long rssMb = -1;
  long long threads = -1;
  bool passed = false;
};

// Starts the app on the home, waits for its start-up run to end and its workers to start,
// takes its figures and closes it. It passes when every step was done and it ended on SIGTERM.
Figures startFigures(const Setup &setup, const Home &home, const char *what) {
  Figures figures;
  Child app(setup.app, {}, home);
  QStringList faults;
  if (!app.waitForLine(QStringLiteral("seedAlbum"), 120000)) {
    faults << QStringLiteral("the start did not get to seeding: ") +
                  app.lines().join(" | ").right(600);
  } else if (!app.waitForLine(QStringLiteral("startup: every step run"), 30000)) {
    faults << QStringLiteral("the start-up run did not end");
  }
  // The queue workers start beside the seeding.
  app.runFor(2000);
  if (app.running()) {
    figures.vmPeakMb = statusField(app.pid(), "VmPeak", true);
    figures.rssMb = statusField(app.pid(), "VmRSS", true);
    figures.threads = statusField(app.pid(), "Threads", false);
  } else {
    faults << QStringLiteral("the app ended by itself");
  }
  for (const QString &line : app.lines())
    if (line.contains(QStringLiteral("startup step \"")) ||
        (line.contains(QStringLiteral("startup: every step run")) && !line.endsWith(" 0 failed")))
      faults << line.trimmed();
  switch (app.close(30000)) {
    case Child::Closed::cleanly: break;
    case Child::Closed::badly: faults << QStringLiteral("the app did not close cleanly"); break;
    case Child::Closed::slowly: faults << QStringLiteral("the app did not end on SIGTERM"); break;
  }
  for (const QString &fault : faults) std::printf("%s: %s\n", what, qPrintable(fault));
  figures.passed = faults.isEmpty();
  std::printf("%s: vmpeak_mb %lld rss_mb %lld threads %lld %s\n", what, figures.vmPeakMb,
              figures.rssMb, figures.threads, figures.passed ? "passed" : "failed");
  std::fflush(stdout);
  return figures;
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
  const Figures second = startFigures(setup, seeded, "second start");

  Home large;
  large.copyStorageFrom(seeded);
  fillAlbum(large.storage(), games);
  const int count = static_cast<int>(
      QDir(large.storage()).entryList({QStringLiteral("*.gvljson")}, QDir::Files).size());
  const Figures album = startFigures(setup, large, "album start");
  const bool passed = second.passed && album.passed;
  std::printf(
      "second_start_vmpeak_mb: %lld rss_mb: %lld threads: %lld album_start_vmpeak_mb: %lld "
      "rss_mb: %lld threads: %lld games: %d started: %s\n",
      second.vmPeakMb, second.rssMb, second.threads, album.vmPeakMb, album.rssMb, album.threads,
      count, passed ? "yes" : "no");
  return passed ? 0 : 1;
}
