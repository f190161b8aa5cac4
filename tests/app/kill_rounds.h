#pragma once

// Rounds of killing the app: each starts the app (or the driver that plays it) in a home
// of its own, kills it with SIGKILL at a random moment, starts the app again and checks
// what it left on disk. Shared by the kill test and bench_kills.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "models/asset_prefill.h"
#include "models/json_reader.h"
#include "models/puzzle_identity.h"
#include "models/puzzle_queue_entry.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"
#include "sudoku_state_layout.h"

namespace kill_rounds {

inline long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The programs, and how long unsaved play may be before the game is written.
struct Setup {
  QString app;
  QString driver;
  QString archive;
  int unsavedLimitMs = 5000;
  // Moves a round may lose beyond the limit's: one in flight and the write itself.
  int slackMs = 1000;
};

// What the rounds found.
struct Tally {
  int kills = 0;
  int filesWhole = 0;  // rounds after which every file read whole
  int gamesLost = 0;
  int movesLostMax = 0;
  int slowCloses = 0;       // closes that outlasted their wait, the files checked all the same
  int temporariesLeft = 0;  // files beside the app's own after a restart (a write cut off)
  QStringList faults;

  void fault(const QString &what) {
    if (faults.size() < 40) faults.append(what);
  }
};

// A home and a runtime folder of its own, so the app is alone with its files.
class Home {
 public:
  Home() {
    QDir().mkpath(runtime());
    QFile::setPermissions(runtime(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString home() const { return dir_.path() + "/home"; }
  QString runtime() const { return dir_.path() + "/run"; }
  QString storage() const { return home() + "/Documents/GrivelleGames"; }
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    env.insert("XDG_RUNTIME_DIR", runtime());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("XDG_DOCUMENTS_DIR");
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    return env;
  }
  // Replaces this home's storage folder with a copy of another's.
  void copyStorageFrom(const Home &other) const {
    QDir(storage()).removeRecursively();
    copyTree(other.storage(), storage());
  }

 private:
  static void copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    for (const QFileInfo &info :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (info.isDir())
        copyTree(info.filePath(), to + "/" + info.fileName());
      else
        QFile::copy(info.filePath(), to + "/" + info.fileName());
    }
  }
  QTemporaryDir dir_;
};

// One running program with its output read line by line.
class Child {
 public:
  Child(const QString &program, const QStringList &arguments, const Home &home) {
    process_.setProcessEnvironment(home.environment());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
    process_.waitForStarted(10000);
  }
  ~Child() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  // The lines printed so far.
  const QStringList &lines() {
    read();
    return lines_;
  }
  bool running() const { return process_.state() == QProcess::Running; }
  // Once it has ended: whether by itself (not on a signal) with status 0.
  bool endedCleanly() const {
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }
  pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
  // Waits until a line holds `text`; false when the program ended or the time ran out.
  bool waitForLine(const QString &text, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
      read();
      for (const QString &line : lines_)
        if (line.contains(text)) return true;
      if (!running() || timer.elapsed() > timeoutMs) return false;
      process_.waitForReadyRead(50);
    }
  }
  // Reads on for ms milliseconds.
  void runFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && running()) {
      process_.waitForReadyRead(
          std::max<int>(1, std::min<int>(50, ms - static_cast<int>(timer.elapsed()))));
      read();
    }
  }
  // SIGKILL; the moment it was sent.
  long long kill() {
    const long long at = monotonicMs();
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
    read();
    return at;
  }
  // SIGTERM: how the program ended. A program that has not ended after timeoutMs (a
  // generator run in progress finishes first) is killed and counted as slow.
  enum class Closed { cleanly, badly, slowly };
  Closed close(int timeoutMs = 60000) {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(timeoutMs)) {
      kill();
      return Closed::slowly;
    }
    read();
    return endedCleanly() ? Closed::cleanly : Closed::badly;
  }

 private:
  void read() {
    partial_ += process_.readAll();
    for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
      lines_.append(QString::fromUtf8(partial_.left(end)));
      partial_.remove(0, end + 1);
    }
  }
  QProcess process_;
  QByteArray partial_;
  QStringList lines_;
};

// --- what the files hold

struct Album {
  std::map<QString, models::SavedGamePtr> games;  // by uuid
  // Variant (map code x 2 + adjacency code) and identity of the queued puzzles.
  std::vector<std::pair<int, QString>> queued;
  std::vector<QString> queuedFiles;  // the file of each, in the same order
  std::optional<models::AssetPrefill> record;
  QStringList broken;       // files that did not read whole
  QStringList temporaries;  // files that are none of the app's own: what a cut write left
};

inline QByteArray fileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline std::string_view viewOf(const QByteArray &bytes) {
  return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Reads every file of the storage folder the app reads.
inline Album readAlbum(const QString &storage) {
  Album album;
  for (const QFileInfo &info : QDir(storage).entryInfoList(QDir::Files)) {
    const QString name = info.fileName();
    const QByteArray bytes = fileBytes(info.filePath());
    if (!name.endsWith(".gvljson") && !name.endsWith(".json") && name != "grivelle.lock")
      album.temporaries.append(name);
    if (name.endsWith(".gvljson")) {
      auto game = models::SavedGame::fromFileText(viewOf(bytes));
      if (!game.ok()) {
        album.broken.append(name + ": " + game.error.text());
        continue;
      }
      album.games[(*game.value)->uuid] = *game.value;
    } else if (name.endsWith(".json")) {
      auto json = models::parseJsonText(viewOf(bytes));
      if (!json.ok() || !json.value->is_object()) album.broken.append(name);
    }
  }
  const QString queues = storage + "/queues";
  for (const QFileInfo &info : QDir(queues).entryInfoList(QDir::Files)) {
    const QString name = info.fileName();
    const QByteArray bytes = fileBytes(info.filePath());
    if (!name.endsWith(".json")) album.temporaries.append("queues/" + name);
    if (name == "asset_prefill.json") {
      album.record = models::AssetPrefill::fromJson(bytes);
      if (!album.record) album.broken.append(name);
    } else if (name.startsWith("queue_") && name.endsWith(".json")) {
      auto json = models::parseJsonText(viewOf(bytes));
      if (!json.ok() || !json.value->is_array()) {
        album.broken.append(name);
        continue;
      }
      for (const models::Json &item : *json.value) {
        auto entry = models::PuzzleQueueEntry::fromJson(item);
        if (!entry.ok()) {
          album.broken.append(name);
          break;
        }
        if (auto identity = models::puzzleIdentity(entry.value->puzzleBytes))
          album.queued.emplace_back(puzzle::variantCode(entry.value->mapType, entry.value->adjType),
                                    *identity);
        album.queuedFiles.push_back(name);
      }
    }
  }
  return album;
}

// Files that a restart should have removed.
inline void countTemporaries(const Album &album, const QString &round, Tally &tally) {
  if (album.temporaries.isEmpty()) return;
  tally.temporariesLeft += static_cast<int>(album.temporaries.size());
  tally.fault(round + ": files left beside the album's: " + album.temporaries.join(", "));
}

// Archive identities by variant.
inline std::set<std::pair<int, QString>> archiveIdentities(const QString &archive) {
  std::set<std::pair<int, QString>> identities;
  for (const models::PuzzleQueueEntry &entry : models::detail::loadQueueAsset(archive))
    if (auto identity = models::puzzleIdentity(entry.puzzleBytes))
      identities.insert({puzzle::variantCode(entry.mapType, entry.adjType), *identity});
  return identities;
}

// The faults of a finished first start: 80 seeded games, two of every kind, no puzzle
// twice in a variant, and every packaged puzzle in the album or a queue.
inline QStringList firstStartFaults(const Album &album,
                                    const std::set<std::pair<int, QString>> &archive) {
  QStringList faults;
  if (album.games.size() != 80)
    faults.append(QStringLiteral("%1 games instead of 80").arg(album.games.size()));
  std::map<QString, int> perKind;
  std::map<std::pair<int, QString>, int> seen;
  std::map<std::pair<int, QString>, QStringList> where;
  for (const auto &[uuid, game] : album.games) {
    ++perKind[QString::fromStdString(
        puzzle::puzzleKindKey(game->mapType, game->adjType, game->difficulty))];
    if (auto identity = models::puzzleIdentity(game->puzzleBytes)) {
      const std::pair<int, QString> item{puzzle::variantCode(game->mapType, game->adjType),
                                         *identity};
      ++seen[item];
      where[item].append(QStringLiteral("game ") + uuid);
    }
  }
  for (const auto &[key, n] : perKind)
    if (n != 2) faults.append(QStringLiteral("kind %1 has %2 games").arg(key).arg(n));
  for (size_t i = 0; i < album.queued.size(); ++i) {
    ++seen[album.queued[i]];
    where[album.queued[i]].append(album.queuedFiles[i]);
  }
  for (const auto &[item, n] : seen)
    if (n > 1)
      faults.append(
          QStringLiteral("a puzzle held %1 times: %2").arg(n).arg(where[item].join(", ")));
  int missing = 0;
  for (const auto &item : archive) missing += !seen.contains(item);
  if (missing > 0)
    faults.append(QStringLiteral("%1 packaged puzzles never delivered").arg(missing));
  return faults;
}

// Closes the app, counting a slow close; a bad one gives `failure`.
inline QStringList closeCounted(Child &app, int &slowCloses, const QString &failure) {
  switch (app.close()) {
    case Child::Closed::cleanly: return {};
    case Child::Closed::slowly: ++slowCloses; return {};
    case Child::Closed::badly: return {failure};
  }
  return {};
}

// Starts the app on the home and lets it run until the first start's album is complete
// (every kind seeded twice and the record written), then closes it.
inline QStringList runToCompletion(const Setup &setup, const Home &home, int &slowCloses,
                                   int timeoutMs = 60000) {
  Child app(setup.app, {}, home);
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    app.runFor(200);
    if (!app.running())
      return {QStringLiteral("the app ended by itself: ") + app.lines().join(" | ").right(400)};
    const Album album = readAlbum(home.storage());
    const bool seeded = album.record && album.record->seeded.size() == 40;
    if (seeded && album.games.size() >= 80) break;
    if (timer.elapsed() > timeoutMs) return {QStringLiteral("the first start did not finish")};
  }
  app.runFor(300);
  return closeCounted(app, slowCloses, QStringLiteral("the app did not close cleanly"));
}

// Starts the app on the home, lets its start-up run finish and closes it.
inline QStringList restart(const Setup &setup, const Home &home, int &slowCloses) {
  Child app(setup.app, {}, home);
  if (!app.waitForLine(QStringLiteral("seedAlbum"), 30000))
    return {QStringLiteral("the restarted app did not seed: ") +
            app.lines().join(" | ").right(400)};
  app.runFor(700);
  return closeCounted(app, slowCloses, QStringLiteral("the restarted app did not close cleanly"));
}

// Kills during a first start: `kills` starts of one home are each killed at a random
// moment within `windowMs`, then one runs to the end.
inline void firstStartRound(const Setup &setup, int kills, int windowMs, std::mt19937 &random,
                            const std::set<std::pair<int, QString>> &archive, Tally &tally) {
  Home home;
  for (int k = 0; k < kills; ++k) {
    Child app(setup.app, {}, home);
    app.runFor(std::uniform_int_distribution<int>(0, windowMs)(random));
    app.kill();
    ++tally.kills;
  }
  for (const QString &fault : runToCompletion(setup, home, tally.slowCloses))
    tally.fault("first start: " + fault);
  const Album album = readAlbum(home.storage());
  if (album.broken.isEmpty())
    tally.filesWhole += kills;
  else
    tally.fault("first start: broken files " + album.broken.join(", "));
  countTemporaries(album, "first start", tally);
  const QStringList faults = firstStartFaults(album, archive);
  for (const QString &fault : faults) tally.fault("first start: " + fault);
  if (album.games.size() < 80) tally.gamesLost += static_cast<int>(80 - album.games.size());
}

// A played move as the driver printed it.
struct Move {
  long long at;
  int cell;
  int digit;
};

inline std::vector<Move> movesOf(const QStringList &lines, QString &uuid) {
  std::vector<Move> moves;
  for (const QString &line : lines) {
    const QStringList parts = line.split(' ');
    if (parts.size() >= 3 && parts[1] == "ready") uuid = parts[2];
    if (parts.size() == 5 && parts[1] == "move")
      moves.push_back({parts[0].toLongLong(), parts[3].toInt(), parts[4].toInt()});
  }
  return moves;
}

// Kills during play: the driver plays the first game of a finished album and is killed
// after a random time between fromMs and toMs; the game file must hold every move but those of the
// last unsaved-play window.
inline void playRound(const Setup &setup, const Home &seeded, int fromMs, int toMs,
                      std::mt19937 &random, Tally &tally) {
  Home home;
  home.copyStorageFrom(seeded);
  const size_t before = readAlbum(home.storage()).games.size();
  Child driver(setup.driver, {QStringLiteral("play"), QStringLiteral("120")}, home);
  if (!driver.waitForLine(QStringLiteral(" ready "), 30000)) {
    tally.fault("play: the driver did not start: " + driver.lines().join(" | ").right(400));
    return;
  }
  driver.runFor(std::uniform_int_distribution<int>(fromMs, toMs)(random));
  const long long killedAt = driver.kill();
  ++tally.kills;
  for (const QString &line : driver.lines())
    if (line.contains("failed:")) tally.fault("play: " + line);
  QString uuid;
  const std::vector<Move> moves = movesOf(driver.lines(), uuid);
  for (const QString &fault : restart(setup, home, tally.slowCloses)) tally.fault("play: " + fault);
  const Album album = readAlbum(home.storage());
  if (album.broken.isEmpty())
    ++tally.filesWhole;
  else
    tally.fault("play: broken files " + album.broken.join(", "));
  countTemporaries(album, "play", tally);
  if (album.games.size() < before) tally.gamesLost += static_cast<int>(before - album.games.size());
  auto game = album.games.find(uuid);
  if (game == album.games.end()) {
    tally.fault("play: the played game is gone");
    ++tally.gamesLost;
    return;
  }
  const std::vector<uint8_t> &bytes = game->second->puzzleBytes;
  const size_t record = bytes.size() / 81;
  // The moves kept: the longest run from the first whose digits the file holds.
  size_t kept = 0;
  while (kept < moves.size()) {
    const size_t at =
        static_cast<size_t>(moves[kept].cell) * record + puzzle_state::kPlayerDigitOffset;
    if (at + 4 > bytes.size() || bytes[at] != moves[kept].digit) break;
    ++kept;
  }
  const int lost = static_cast<int>(moves.size() - kept);
  tally.movesLostMax = std::max(tally.movesLostMax, lost);
  const long long since = killedAt - setup.unsavedLimitMs - setup.slackMs;
  const int allowed = static_cast<int>(
      std::count_if(moves.begin(), moves.end(), [since](const Move &m) { return m.at >= since; }));
  if (lost > allowed)
    tally.fault(QStringLiteral("play: %1 moves lost, only %2 were made in the last %3 ms")
                    .arg(lost)
                    .arg(allowed)
                    .arg(setup.unsavedLimitMs + setup.slackMs));
}

// Kills during deletion: the driver deletes the album's games one after another and is
// killed after a random time; a game is gone only when its deletion had started, and a
// game whose deletion had finished stays gone.
inline void deleteRound(const Setup &setup, const Home &seeded, int deleteMs, std::mt19937 &random,
                        Tally &tally) {
  Home home;
  home.copyStorageFrom(seeded);
  const Album start = readAlbum(home.storage());
  Child driver(setup.driver, {QStringLiteral("delete")}, home);
  if (!driver.waitForLine(QStringLiteral(" ready"), 30000)) {
    tally.fault("delete: the driver did not start: " + driver.lines().join(" | ").right(400));
    return;
  }
  driver.runFor(std::uniform_int_distribution<int>(0, deleteMs)(random));
  driver.kill();
  ++tally.kills;
  std::set<QString> started, finished;
  for (const QString &line : driver.lines()) {
    const QStringList parts = line.split(' ');
    if (parts.size() == 3 && parts[1] == "deleting") started.insert(parts[2]);
    if (parts.size() == 3 && parts[1] == "deleted") finished.insert(parts[2]);
    if (line.contains("failed:")) tally.fault("delete: " + line);
  }
  for (const QString &fault : restart(setup, home, tally.slowCloses))
    tally.fault("delete: " + fault);
  const Album album = readAlbum(home.storage());
  if (album.broken.isEmpty())
    ++tally.filesWhole;
  else
    tally.fault("delete: broken files " + album.broken.join(", "));
  countTemporaries(album, "delete", tally);
  for (const auto &[uuid, game] : start.games) {
    const bool present = album.games.contains(uuid);
    if (!present && !started.contains(uuid)) {
      ++tally.gamesLost;
      tally.fault("delete: a game nobody deleted is gone: " + uuid);
    }
    if (present && finished.contains(uuid))
      tally.fault("delete: a deleted game came back: " + uuid);
  }
}

}  // namespace kill_rounds
