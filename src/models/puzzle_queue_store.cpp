/*
 * Keeps ready-made puzzles in one bin per kind, in memory and in a JSON file each, and hands them
 * out from the front. load reads the folder and the packaged archive on another thread, then
 * finishLoad merges them into the bins and writes what changed. Later changes go to the bin in
 * memory first and then through persistQueueOrThrow, which writes a snapshot of the whole bin. The
 * pre-fill record counts what each kind has received from the archive and given to the album, so
 * that neither is repeated on the next start.
 */
#include "models/puzzle_queue_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <random>
#include <set>
#include <zlib.h>

#include "models/saved_game_store.h"
#include "models/puzzle_identity.h"
#include "models/puzzle_state.h"
#include "models/queue_entry_reskin.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "sudoku_state_layout.h"
#include "util/off_thread.h"

namespace models {

namespace {

void debugLine(const QString &line) { qDebug().noquote() << line; }

QByteArray binText(const std::vector<PuzzleQueueEntry> &entries) {
  // Starts as an array, so an empty bin is written as [] and not as null, which readBinFile would
  // not take for a bin.
  Json array = Json::array();
  for (const PuzzleQueueEntry &entry : entries) array.push_back(entry.toJson());
  return compactJson(array);
}

// The entries of one bin file up to its first fault.
std::vector<PuzzleQueueEntry> readBinFile(const QString &path) {
  std::vector<PuzzleQueueEntry> entries;
  static constexpr std::string_view base64Keys[] = {"puzzleBytes"};
  ReadResult<Json> json = readJsonFile(path, file_limits::queueBin, base64Keys);
  if (!json.ok()) {
    qDebug().noquote() << QStringLiteral("PuzzleQueueStore: not read: %1").arg(json.error.text());
    return entries;
  }
  if (!json.value->is_array()) return entries;
  for (const Json &item : *json.value) {
    ReadResult<PuzzleQueueEntry> entry = PuzzleQueueEntry::fromJson(item);
    if (!entry.ok()) break;
    entries.push_back(std::move(*entry.value));
  }
  return entries;
}

// The inflated bytes of a zlib stream, or the reason there are none.
std::optional<QByteArray> inflateZlib(const QByteArray &in, QString &error) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    error = QStringLiteral("zlib could not start");
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  stream.avail_in = static_cast<uInt>(in.size());
  QByteArray out;
  char chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(chunk);
    stream.avail_out = sizeof(chunk);
    status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_OK || status == Z_STREAM_END)
      out.append(chunk, static_cast<qsizetype>(sizeof(chunk) - stream.avail_out));
    // Input used up with room left in the chunk means the stream was cut short. A full chunk with
    // no input left goes round once more instead, as zlib may still hold output.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    error = QStringLiteral("not a zlib stream (%1)").arg(status);
    return std::nullopt;
  }
  return out;
}

}  // namespace

namespace detail {

// The games of inflated archive bytes; the archive is freed on every path.
std::vector<PuzzleQueueEntry> parseQueueBytes(const QByteArray &bytes) {
  std::optional<SudokuQueueArchive *> archive = sudokuQueueLoad(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())));
  std::vector<PuzzleQueueEntry> entries;
  if (!archive) {
    debugLine(QStringLiteral("PuzzleQueueStore: sudokuQueueLoad returned null"));
    return entries;
  }
  // The destructor also runs when adding an entry throws, for instance when memory runs out, which
  // loadQueueAsset catches further up.
  struct Freed {
    SudokuQueueArchive *handle;
    ~Freed() { sudokuQueueFree(handle); }
  } freed{*archive};
  const int count = sudokuQueueGameCount(*archive);
  for (int i = 0; i < count; ++i) {
    std::optional<QueueGame> game = sudokuQueueGetGame(*archive, i);
    if (!game) continue;
    entries.push_back({std::move(game->stateBytes), std::move(game->colorMap),
                       mapTypeFromCode(game->mapCode), adjTypeFromCode(game->adjCode),
                       difficultyFromCode(game->difficultyCode)});
  }
  return entries;
}

// The archive's games, empty on any failure.
std::vector<PuzzleQueueEntry> loadQueueAsset(const QString &path) {
  // A failure gives an empty list and a line in the debug log. readFolder takes an empty archive
  // as nothing to deliver and does not read the record then, so the load goes on with the bins
  // alone and the record stays as it is.
  try {
    FileBytes file = readWholeFile(path, file_limits::packagedAsset);
    if (!file.result.ok()) {
      debugLine(QStringLiteral("PuzzleQueueStore: could not load queue asset: %1")
                    .arg(file.result.error));
      return {};
    }
    QString error;
    std::optional<QByteArray> inflated = inflateZlib(file.bytes, error);
    if (!inflated) {
      debugLine(QStringLiteral("PuzzleQueueStore: could not load queue asset: %1").arg(error));
      return {};
    }
    return parseQueueBytes(*inflated);
  } catch (const std::exception &e) {
    debugLine(QStringLiteral("PuzzleQueueStore: could not load queue asset: %1")
                  .arg(QString::fromUtf8(e.what())));
    return {};
  }
}

}  // namespace detail

QString PuzzleKind::key() const {
  return QString::fromStdString(puzzleKindKey(mapType, adjType, difficulty));
}

// A number for the kind, made from its codes: 1, 1 and 3 give 20 + 10 + 3 = 33. It is unique and
// within 0..39 only while the first two codes are 0 or 1 and the difficulty is 0..9; finishLoad
// uses it as an index into a list of 40.
int PuzzleKind::position() const {
  return code(mapType) * 20 + code(adjType) * 10 + code(difficulty);
}

struct PuzzleQueueStore::LoadRead {
  FileResult result;
  // File key and the entries read from it.
  std::vector<std::pair<QString, std::vector<PuzzleQueueEntry>>> files;
  std::vector<PuzzleQueueEntry> archive;
  std::optional<AssetPrefill> record;
};

// State of one seeding run, shared by the callbacks that carry seedStep from one save to the next.
// kind, an index into allCombos, and n together mark where the next step goes on. store is a plain
// pointer, so the album store has to outlive the run.
struct PuzzleQueueStore::SeedRun {
  std::shared_ptr<QPromise<FileResult>> promise;
  SavedGameStore *store = nullptr;
  AssetPrefill record;
  bool recordChanged = false;
  size_t kind = 0;
  int n = -1;  // -1 until the kind's count is worked out
  // Variant and identity of every album puzzle.
  std::set<std::pair<int, QString>> albumIdentities;
};

PuzzleQueueStore::PuzzleQueueStore(QString queuesFolder, QString archivePath, FolderWriter *writer,
                                   QObject *parent)
    : QObject(parent),
      folder_(queuesFolder.isEmpty() ? defaultQueuesFolder() : std::move(queuesFolder)),
      archivePath_(archivePath.isEmpty() ? defaultArchivePath() : std::move(archivePath)),
      writer_(writer ? writer : &FolderWriter::shared()) {
  // Captures a copy of the path, so it can run on another thread without reaching into the store.
  archiveSource_ = [path = archivePath_] { return detail::loadQueueAsset(path); };
}

PuzzleQueueStore::~PuzzleQueueStore() { dispose(); }

// This order, map type outermost and difficulty innermost, is the one in which files are read, the
// archive is delivered and the album is seeded. The loops must yield exactly 40 kinds, as the
// array is filled without a bound check.
const std::array<PuzzleKind, 40> &PuzzleQueueStore::allCombos() {
  static const std::array<PuzzleKind, 40> kinds = [] {
    std::array<PuzzleKind, 40> all{};
    size_t i = 0;
    for (int m = 0; m < kMapTypeCount; ++m)
      for (int a = 0; a < kAdjTypeCount; ++a)
        for (int d = 0; d < kDifficultyCount; ++d)
          all[i++] = {mapTypeFromCode(m), adjTypeFromCode(a), difficultyFromCode(d)};
    return all;
  }();
  return kinds;
}

QString PuzzleQueueStore::defaultQueuesFolder() { return queuesFolderIn(defaultStorageFolder()); }

QString PuzzleQueueStore::queuesFolderIn(const QString &storageFolder) {
  return storageFolder + QStringLiteral("/queues");
}

QString PuzzleQueueStore::binFileName(const QString &key) {
  return QStringLiteral("queue_") + key + QStringLiteral(".json");
}

bool PuzzleQueueStore::ownsFileName(const QString &name) {
  if (name == QLatin1String(kPrefillFile)) return true;
  return std::any_of(allCombos().begin(), allCombos().end(),
                     [&name](const PuzzleKind &kind) { return name == binFileName(kind.key()); });
}

QString PuzzleQueueStore::defaultArchivePath() {
  // The asset root: the folder of the executable, which holds "assets/".
  return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/queues/queues.z");
}

QString PuzzleQueueStore::binPath(const QString &key) const {
  return folder_ + QLatin1Char('/') + binFileName(key);
}

QString PuzzleQueueStore::prefillPath() const {
  return folder_ + QLatin1Char('/') + QLatin1String(kPrefillFile);
}

// Adds an empty bin when the key is new, so a mere lookup goes through findBin instead;
// replaceBins relies on that to tell an unknown key.
std::vector<PuzzleQueueEntry> &PuzzleQueueStore::binFor(const QString &key) {
  for (auto &[k, bin] : bins_)
    if (k == key) return bin;
  return bins_.emplace_back(key, std::vector<PuzzleQueueEntry>{}).second;
}

const std::vector<PuzzleQueueEntry> *PuzzleQueueStore::findBin(const QString &key) const {
  for (const auto &[k, bin] : bins_)
    if (k == key) return &bin;
  return nullptr;
}

// --- load

QFuture<FileResult> PuzzleQueueStore::load() {
  // Later calls share the first call's future, so the folder is read and the archive delivered
  // once per store.
  if (loading_) return *loading_;
  auto promise = std::make_shared<QPromise<FileResult>>();
  promise->start();
  loading_ = promise->future();
  util::runOffThread(
      this, [folder = folder_, archive = archiveSource_] { return readFolder(folder, archive); },
      [this, promise](LoadRead read) { finishLoad(promise, std::move(read)); });
  return *loading_;
}

PuzzleQueueStore::LoadRead PuzzleQueueStore::readFolder(const QString &folder,
                                                        const ArchiveSource &archive) {
  LoadRead read;
  read.result = ensureFolder(folder);
  if (!read.result.ok()) return read;
  for (const PuzzleKind &kind : allCombos()) {
    const QString key = kind.key();
    const QString path = folder + QLatin1Char('/') + binFileName(key);
    if (!QFileInfo::exists(path)) continue;
    read.files.emplace_back(key, readBinFile(path));
  }
  read.archive = archive();
  if (!read.archive.empty()) {
    read.record = AssetPrefill::readFile(folder + QLatin1Char('/') + QLatin1String(kPrefillFile));
  }
  return read;
}

// Works in a fixed order: entries from files go to the bins of their own kind, the archive's
// undelivered ones are added behind them, bins and record are written, and only after those writes
// does the future finish. When the folder could not be set up, the bins stay as they are and
// loaded_ is not set.
void PuzzleQueueStore::finishLoad(const std::shared_ptr<QPromise<FileResult>> &promise,
                                  LoadRead read) {
  if (!read.result.ok()) {
    promise->addResult(read.result);
    promise->finish();
    return;
  }
  std::vector<QString> rewrite;
  auto addRewrite = [&rewrite](const QString &key) {
    if (std::find(rewrite.begin(), rewrite.end(), key) == rewrite.end()) rewrite.push_back(key);
  };
  for (auto &[fileKey, entries] : read.files) {
    for (PuzzleQueueEntry &entry : entries) {
      const QString key = entry.kindKey();
      // An entry goes by its content, not by the file it lay in. When the two differ both files
      // are written again, or the next load would find the same stray entry.
      if (key != fileKey) {
        addRewrite(fileKey);
        addRewrite(key);
      }
      binFor(key).push_back(std::move(entry));
    }
  }
  // Each pending write with its key, and for the pre-fill the archive count it delivers.
  struct Pending {
    QString key;
    QFuture<FileResult> write;
    int archiveCount = -1;  // -1 for a rewrite of a stray entry's bins
  };
  auto pending = std::make_shared<std::vector<Pending>>();
  for (const QString &key : rewrite) {
    // Makes sure of a bin for a file whose entries all belonged elsewhere; its file is then
    // written empty.
    binFor(key);
    pending->push_back({key, persistQueueOrThrow(key)});
  }
  const int nonEmpty = static_cast<int>(
      std::count_if(bins_.begin(), bins_.end(), [](const auto &b) { return !b.second.empty(); }));

  // The pre-fill from the packaged archive.
  auto record = std::make_shared<AssetPrefill>();
  bool recordRead = read.record.has_value();
  bool recordChanged = false;
  int total = 0;
  // The kinds whose bins take archive entries in this run, with the kind's archive count.
  std::vector<std::pair<QString, int>> delivered;
  if (!read.archive.empty()) {
    std::vector<std::vector<PuzzleQueueEntry>> perKind(allCombos().size());
    for (PuzzleQueueEntry &entry : read.archive) {
      const PuzzleKind kind{entry.mapType, entry.adjType, entry.difficulty};
      perKind[static_cast<size_t>(kind.position())].push_back(std::move(entry));
    }
    const bool anyHeld = nonEmpty > 0;
    // Three cases. A record from disk is continued. Without one, puzzles in the bins mean the
    // whole archive is taken as delivered, so bins from earlier use are not filled again. Without
    // a record and with empty bins, counting starts from zero and everything is delivered.
    if (read.record) {
      *record = *read.record;
    } else if (anyHeld) {
      KindCounts counts;
      for (const PuzzleKind &kind : allCombos())
        setCount(counts, kind.key(),
                 static_cast<int>(perKind[static_cast<size_t>(kind.position())].size()));
      *record = AssetPrefill::alreadyDelivered(std::move(counts));
    }
    std::random_device device;
    std::mt19937 source(device());
    for (const PuzzleKind &kind : allCombos()) {
      const QString key = kind.key();
      std::vector<PuzzleQueueEntry> &archived = perKind[static_cast<size_t>(kind.position())];
      const int count = static_cast<int>(archived.size());
      // A position in the kind's archive list. With 50 archived and 30 taken the last 20 are
      // looked at; with 30 archived and 30 taken the kind is skipped. A newer archive therefore
      // has to add puzzles of a kind behind the ones it already had.
      const int taken = std::max(0, countOf(record->taken, key));
      if (taken >= count) continue;
      std::vector<PuzzleQueueEntry> &bin = binFor(key);
      // A run killed after this bin's file was written but before the record was: what
      // the file already holds is not delivered again.
      const auto bytesOf = [](const PuzzleQueueEntry &entry) {
        return QByteArray(reinterpret_cast<const char *>(entry.puzzleBytes.data()),
                          static_cast<qsizetype>(entry.puzzleBytes.size()));
      };
      QSet<QByteArray> held;
      for (const PuzzleQueueEntry &entry : bin) held.insert(bytesOf(entry));
      std::vector<PuzzleQueueEntry> fresh;
      for (auto it = archived.begin() + taken; it != archived.end(); ++it)
        if (!held.contains(bytesOf(*it))) fresh.push_back(*it);
      if (fresh.empty()) {
        setCount(record->taken, key, count);
        recordChanged = true;
        continue;
      }
      // Only the new entries are shuffled, and they go behind the old ones, so the order of what
      // was already queued is kept.
      std::shuffle(fresh.begin(), fresh.end(), source);
      bin.insert(bin.end(), fresh.begin(), fresh.end());
      total += static_cast<int>(fresh.size());
      delivered.emplace_back(key, count);
    }
    prefilledFromAsset_ = total;
  } else {
    recordRead = true;  // nothing to deliver: the record is left alone
  }
  // Without a record on disk one is written even when nothing was delivered, so the next start
  // finds it and need not judge by the bins.
  if (!recordRead || total > 0) recordChanged = true;

  // Bin and record writes that fail do not fail the load: the bins in memory are complete, so the
  // result is still a success.
  auto finish = [this, promise, nonEmpty, total] {
    if (total > 0)
      debugLine(QStringLiteral("PuzzleQueueStore: pre-filled %1 entries from asset").arg(total));
    size_t entries = 0;
    for (const auto &bin : bins_) entries += bin.second.size();
    debugLine(QStringLiteral("PuzzleQueueStore: %1 non-empty queues from disk, %2 total entries")
                  .arg(nonEmpty)
                  .arg(entries));
    loaded_ = true;
    emit changed();
    promise->addResult(FileResult{});
    promise->finish();
  };
  // Runs when the bin writes have finished, so result() does not wait. A kind whose write failed
  // keeps its old count, and its puzzles are offered again on the next start.
  auto written = [this, pending, record, recordChanged, finish] {
    // A failed write is printed where every bin write is watched.
    for (const Pending &p : *pending) {
      // Only entries that reached their file count as delivered.
      if (p.write.result().ok() && p.archiveCount >= 0)
        setCount(record->taken, p.key, p.archiveCount);
    }
    if (recordChanged) {
      saveAssetPrefill(*record).then(this, [finish](FileResult) { finish(); });
    } else {
      finish();
    }
  };
  // The record saved first still lacks the counts of the kinds being delivered; written adds them
  // and saves it a second time.
  const bool firstDelivery = !read.record && !delivered.empty();
  auto writeBins = [this, pending, delivered = std::move(delivered), written] {
    for (const auto &[key, count] : delivered)
      pending->push_back({key, persistQueueOrThrow(key), count});
    if (pending->empty()) {
      written();
      return;
    }
    QList<QFuture<FileResult>> futures;
    for (const Pending &p : *pending) futures.append(p.write);
    QtFuture::whenAll(futures.begin(), futures.end())
        .then(this, [written](const QList<QFuture<FileResult>> &) { written(); });
  };
  if (firstDelivery) {
    // A first delivery: the record is on disk before any bin file, so a start killed in
    // between never takes the bins it finds for a delivery that happened.
    saveAssetPrefill(*record).then(this, [writeBins](FileResult) { writeBins(); });
  } else {
    writeBins();
  }
}

// --- writing

QFuture<FileResult> PuzzleQueueStore::persistQueueOrThrow(const QString &key) {
  // The bin is copied here and turned into text from the copy, so changes made after this call
  // need a write of their own. A key without a bin writes an empty one.
  const std::vector<PuzzleQueueEntry> *bin = findBin(key);
  std::vector<PuzzleQueueEntry> snapshot;
  // A puzzle being seeded stays in its file until its game's file is written.
  if (seeding_ && seeding_->first == key) snapshot.push_back(seeding_->second);
  if (bin) snapshot.insert(snapshot.end(), bin->begin(), bin->end());
  // The writer keeps the writes of one path in call order.
  // Told on this thread, where the writer finishes its futures, before any caller is: a
  // future takes one continuation.
  QFuture<FileResult> write =
      writer_
          ->write(binPath(key), [snapshot = std::move(snapshot)] { return binText(snapshot); })
          .then([self = QPointer<PuzzleQueueStore>(this), key](FileResult result) {
            if (self) self->notePersisted(key, result);
            return result;
          });
  // One entry per key, holding its latest write. As writes of one path keep their order, waiting
  // for that one in dispose covers the earlier ones too.
  for (auto &[k, last] : writes_) {
    if (k == key) {
      last = write;
      return write;
    }
  }
  writes_.emplace_back(key, write);
  return write;
}

void PuzzleQueueStore::persistQueue(const QString &key) { persistQueueOrThrow(key); }

// The text is made at once, so the caller may go on changing the record. A failed save is logged
// and passed on, but loading and seeding carry on regardless.
QFuture<FileResult> PuzzleQueueStore::saveAssetPrefill(const AssetPrefill &record) {
  QByteArray text = record.toJson();
  return writer_->write(prefillPath(), [text] { return text; }).then([](FileResult result) {
    if (!result.ok())
      debugLine(QStringLiteral("PuzzleQueueStore: could not save asset prefill state: %1")
                    .arg(result.error));
    return result;
  });
}

std::optional<AssetPrefill> PuzzleQueueStore::loadAssetPrefill() const {
  return AssetPrefill::readFile(prefillPath());
}

// --- the bins

int PuzzleQueueStore::depth(SudokuMapType map, SudokuAdjType adj,
                            SudokuDifficulty difficulty) const {
  const std::vector<PuzzleQueueEntry> *bin = findBin(PuzzleKind{map, adj, difficulty}.key());
  return bin ? static_cast<int>(bin->size()) : 0;
}

// Gives the first entry of the right sizes and throws away the unusable ones before it: a bin of
// one bad and one good entry ends up empty, with the good one returned. Nothing is written or
// signalled here. changedBin tells the caller that both are due, and it can be true with no entry
// returned.
std::optional<PuzzleQueueEntry> PuzzleQueueStore::takeFront(const QString &key, bool &changedBin) {
  changedBin = false;
  if (!findBin(key)) return std::nullopt;
  std::vector<PuzzleQueueEntry> &bin = binFor(key);
  std::optional<PuzzleQueueEntry> taken;
  while (!bin.empty() && !taken) {
    PuzzleQueueEntry front = std::move(bin.front());
    bin.erase(bin.begin());
    changedBin = true;
    if (front.puzzleBytes.size() == static_cast<size_t>(puzzle_state::kByteSize) &&
        front.colorMap.size() == 9) {
      taken = std::move(front);
    } else {
      debugLine(QStringLiteral("PuzzleQueueStore: dropped a queued %1 entry that cannot load "
                               "(%2 bytes, %3 colours)")
                    .arg(key)
                    .arg(front.puzzleBytes.size())
                    .arg(front.colorMap.size()));
    }
  }
  return taken;
}

std::optional<PuzzleQueueEntry> PuzzleQueueStore::dequeue(SudokuMapType map, SudokuAdjType adj,
                                                          SudokuDifficulty difficulty) {
  const PuzzleKind kind{map, adj, difficulty};
  const QString key = kind.key();
  bool changedBin = false;
  std::optional<PuzzleQueueEntry> taken = takeFront(key, changedBin);
  // Nothing left the bin, so there is nothing to write or signal. When only unusable entries were
  // dropped, the steps below still run and the caller gets none.
  if (!changedBin) return std::nullopt;
  persistQueue(key);
  emit changed();
  maybeKickWorker(kind);
  if (!taken) return std::nullopt;
  return reskinned(*taken);
}

void PuzzleQueueStore::prioritize(SudokuMapType map, SudokuAdjType adj,
                                  SudokuDifficulty difficulty) {
  const PuzzleKind kind{map, adj, difficulty};
  kickStart_ = kind.position();
  maybeKickWorker(kind, true);
}

QueueBins PuzzleQueueStore::bins() const { return bins_; }

// The bins are filled first and each touched one is written once: three entries of two kinds make
// two writes and one signal.
void PuzzleQueueStore::file(const std::vector<PuzzleQueueEntry> &entries) {
  std::vector<QString> keys;
  for (const PuzzleQueueEntry &entry : entries) {
    const QString key = entry.kindKey();
    binFor(key).push_back(entry);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  for (const QString &key : keys) persistQueue(key);
  if (!keys.empty()) emit changed();
}

QFuture<FileResult> PuzzleQueueStore::replaceBins(const QueueBins &replacements) {
  QList<QFuture<FileResult>> futures;
  for (const auto &[key, entries] : replacements) {
    if (!findBin(key))
      return QtFuture::makeReadyFuture(
          FileResult{QStringLiteral("replacements: no such bin: %1").arg(key)});
    binFor(key) = entries;
    futures.append(persistQueueOrThrow(key));
  }
  if (!replacements.empty()) emit changed();
  if (futures.isEmpty()) return QtFuture::makeReadyFuture(FileResult{});
  return QtFuture::whenAll(futures.begin(), futures.end())
      .then([](const QList<QFuture<FileResult>> &done) {
        for (const QFuture<FileResult> &f : done)
          if (!f.result().ok()) return f.result();
        return FileResult{};
      });
}

// --- seeding

namespace {

// The game gets an id and creation time of its own; the distance is not part of an entry and is
// worked out from the bytes.
SavedGamePtr entryToSavedGame(const PuzzleQueueEntry &entry) {
  SavedGameFields f;
  f.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  f.created = Timestamp::now();
  f.difficulty = entry.difficulty;
  f.mapType = entry.mapType;
  f.adjType = entry.adjType;
  f.distance = ::distanceFromBytes(entry.puzzleBytes);
  f.puzzleBytes = entry.puzzleBytes;
  f.colorMap = entry.colorMap;
  return SavedGame::make(std::move(f));
}

}  // namespace

bool PuzzleQueueStore::inAlbum(const SeedRun &run, const PuzzleQueueEntry &entry) const {
  // The variant is part of the key because the identity covers only clues and regions, so the same
  // grid with two adjType values is two puzzles. Bytes without an identity count as not in the
  // album.
  const std::optional<QString> identity = puzzleIdentity(entry.puzzleBytes);
  return identity &&
         run.albumIdentities.contains({variantCode(entry.mapType, entry.adjType), *identity});
}

QFuture<FileResult> PuzzleQueueStore::seedAlbum(SavedGameStore &store) {
  debugLine(QStringLiteral("PuzzleQueueStore.seedAlbum: seeding album from queues"));
  auto run = std::make_shared<SeedRun>();
  run->promise = std::make_shared<QPromise<FileResult>>();
  run->promise->start();
  run->store = &store;
  run->record = loadAssetPrefill().value_or(AssetPrefill::fresh());
  for (const SavedGamePtr &game : store.games())
    if (std::optional<QString> identity = puzzleIdentity(game->puzzleBytes))
      run->albumIdentities.insert({variantCode(game->mapType, game->adjType), *identity});
  // A seeded game's file is written before its bin's, so a run killed in between leaves
  // the puzzle at the front of its bin as well: it is not handed out again.
  for (auto &[key, bin] : bins_) {
    size_t dropped = 0;
    while (dropped < bin.size() && inAlbum(*run, bin[dropped])) ++dropped;
    if (dropped == 0) continue;
    bin.erase(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(dropped));
    persistQueue(key);
    emit changed();
  }
  QFuture<FileResult> future = run->promise->future();
  seedStep(run);
  return future;
}

// Works through the kinds until one needs a game saved, then returns; the callback of that save
// calls it again with the same run. Thus a run has one save under way at a time, which seeding_
// depends on, as it holds a single puzzle. n is reset with each move to the next kind.
void PuzzleQueueStore::seedStep(const std::shared_ptr<SeedRun> &run) {
  const auto &kinds = allCombos();
  for (; run->kind < kinds.size(); ++run->kind, run->n = -1) {
    const PuzzleKind &kind = kinds[run->kind];
    const QString key = kind.key();
    const bool recorded = std::any_of(run->record.seeded.begin(), run->record.seeded.end(),
                                      [&key](const auto &c) { return c.first == key; });
    // A recorded count wins over the album, so games deleted since are not replaced. Without one,
    // the album's games of the kind are counted: one game leaves one to seed, two or more leave
    // none.
    if (run->n < 0) {
      if (recorded) {
        run->n = countOf(run->record.seeded, key);
      } else {
        const auto &games = run->store->games();
        run->n = std::min<int>(2, static_cast<int>(std::count_if(
                                      games.begin(), games.end(), [&kind](const SavedGamePtr &g) {
                                        return g->mapType == kind.mapType &&
                                               g->adjType == kind.adjType &&
                                               g->difficulty == kind.difficulty;
                                      })));
      }
    }
    if (run->n < 2) {
      // Taken from the bin in memory; the bin's file follows once the game's file is
      // written, so a kill in between never loses the puzzle nor seeds it twice.
      std::optional<PuzzleQueueEntry> entry;
      bool changedBin = false;
      // Passes over puzzles the album already has, in whatever symmetry or labelling, until one is
      // new or the bin runs dry.
      for (;;) {
        bool changedNow = false;
        entry = takeFront(key, changedNow);
        changedBin = changedBin || changedNow;
        if (!entry || !inAlbum(*run, *entry)) break;
      }
      // The bin ran dry while only unusable or known puzzles left it. No game save follows that
      // would lead to the write, so it is done here.
      if (changedBin && !entry) {
        persistQueue(key);
        emit changed();
        maybeKickWorker(kind);
      }
      if (entry) {
        // The album gets a reskinned copy. The original stays in seeding_, so a write of this bin
        // during the save still has it at the front, and in the callback, which puts it back
        // unchanged if the save fails.
        const PuzzleQueueEntry given = reskinned(*entry);
        seeding_.emplace(key, *entry);
        run->store->save(entryToSavedGame(given))
            .then(this, [this, run, kind, entry = *entry, key](FileResult result) {
              // Has to come before persistQueue, or the snapshot would still add the puzzle: twice
              // in the file after a failure, and once too many after a success.
              seeding_.reset();
              if (!result.ok()) {
                // The puzzle goes back where it was and the counts reached are kept.
                std::vector<PuzzleQueueEntry> &bin = binFor(key);
                bin.insert(bin.begin(), entry);
                persistQueue(key);
                emit changed();
                // The run ends here with the save's failure, and later kinds are not tried. With a
                // count of 1 recorded, the next run seeds only the second game of this kind.
                setCount(run->record.seeded, key, run->n);
                saveAssetPrefill(run->record).then(this, [run, result](FileResult) {
                  run->promise->addResult(result);
                  run->promise->finish();
                });
                return;
              }
              // Keeps later steps of this run from seeding the same puzzle again under another
              // labelling.
              if (std::optional<QString> identity = puzzleIdentity(entry.puzzleBytes))
                run->albumIdentities.insert({variantCode(entry.mapType, entry.adjType), *identity});
              persistQueue(key);
              emit changed();
              maybeKickWorker(kind);
              ++run->n;
              seedStep(run);
            });
        return;
      }
    }
    // Reached with n at 2, or lower when the bin ran dry. The lower count is recorded too, so a
    // later run can seed the rest once the bin has puzzles again.
    if (!recorded || countOf(run->record.seeded, key) != run->n) {
      setCount(run->record.seeded, key, run->n);
      run->recordChanged = true;
    }
  }
  if (!run->recordChanged) {
    finishSeed(run, FileResult{});
    return;
  }
  saveAssetPrefill(run->record).then(this, [this, run](FileResult) {
    finishSeed(run, FileResult{});
  });
}

void PuzzleQueueStore::finishSeed(const std::shared_ptr<SeedRun> &run, FileResult result) {
  run->promise->addResult(result);
  run->promise->finish();
}

void PuzzleQueueStore::dispose() {
  // Lets the destructor call this again after an explicit call.
  if (disposed_) return;
  disposed_ = true;
  stopWorkers();
  // A puzzle handed out must not come back: its bin's write is finished before we go.
  for (auto &[key, write] : writes_) writer_->waitFor(write);
}

}  // namespace models
