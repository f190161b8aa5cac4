#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "models/folder_writer.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"

template <typename T>
class QPromise;

namespace models {

using namespace puzzle;

// Kind key to the uuid of the kind's exemplar game, in the order the entries came.
using Exemplars = std::vector<std::pair<QString, QString>>;

// The album: every saved game, one file each named by its uuid, and the exemplar of each
// kind in "exemplars.json", all in one folder. File work runs off the UI thread; the list
// changes and the changed() signal happen on the thread the store lives on, after the
// file work. Each operation's future finishes after its list change.
class SavedGameStore : public QObject {
  Q_OBJECT

 public:
  // An empty folder means the default storage folder.
  explicit SavedGameStore(QString folder = {}, FolderWriter *writer = nullptr,
                          QObject *parent = nullptr);
  ~SavedGameStore() override;

  // Reads the folder once: the first call starts it, every later call gives the same
  // future. Files are parsed on several threads; a file that cannot be read is skipped,
  // named with its reason in the debug output, and left on disk. Of several files that
  // hold one uuid the last written is kept; the others stay on disk and are named in
  // the error log. Fails only when the
  // folder cannot be made or listed. Saves and deletions asked meanwhile win over what
  // the folder held.
  QFuture<FileResult> load();
  // Writes the game's file, then puts the record in place of the one with its uuid, or
  // at the end; a new game asked for before the load finished takes its place in the
  // load's order, newest first, whenever its write lands. A failed write leaves the list
  // as it was. A game deleted in this run is not saved again: nothing is written and the
  // result is success. A save asked while the game's deletion runs waits for it, and
  // writes only if the deletion fails.
  QFuture<FileResult> save(SavedGamePtr game);
  // Deletes every file of the game, then the records and exemplar entries with that
  // uuid, and rewrites "exemplars.json". When a file cannot be removed the game stays
  // whole: listed, with its exemplar entries, and saved again by later saves.
  QFuture<FileResult> deleteGame(const QString &uuid);
  // Makes the game the kind's exemplar; nothing when it already is. Failures of the
  // exemplar file are ignored.
  QFuture<void> setExemplar(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty,
                            const QString &uuid);

  // The kind's exemplar, else its first game, else nothing.
  SavedGamePtr exemplarFor(SudokuMapType map, SudokuAdjType adj, SudokuDifficulty difficulty) const;
  // The exemplar of the variant's easiest difficulty that has one, else its first game.
  SavedGamePtr typeExemplarFor(SudokuMapType map, SudokuAdjType adj) const;

  const std::vector<SavedGamePtr> &games() const { return games_; }
  const Exemplars &exemplars() const { return exemplars_; }
  bool loaded() const { return loaded_; }
  const QString &folder() const { return folder_; }
  QString gamePath(const QString &uuid) const;

  // The files it writes in its folder: one per game, named by its uuid, and the exemplars.
  static QString gameFileName(const QString &uuid);
  static constexpr const char *kExemplarsFile = "exemplars.json";
  static bool ownsFileName(const QString &name);

 signals:
  void changed();

 private:
  struct FolderListing;
  struct FileRead;
  using ExemplarChange = std::function<void(Exemplars &)>;

  static FolderListing listFolder(const QString &folder, FolderWriter *writer);
  static FileRead readGameFile(const QString &path);
  void parseListed(const std::shared_ptr<QPromise<FileResult>> &promise, FolderListing listing);
  void finishLoad(const std::shared_ptr<QPromise<FileResult>> &promise,
                  const QList<FileRead> &reads, const std::optional<Json> &exemplarFile);
  // byLoadOrder: a new game goes where the load's order puts it, not at the end.
  QFuture<FileResult> saveInOrder(SavedGamePtr game, bool byLoadOrder);
  void placeGame(const SavedGamePtr &game, bool byLoadOrder);
  void placeSaved(const SavedGamePtr &game, bool byLoadOrder);
  void removeFiles(QStringList paths, std::function<void(FileResult)> done);
  void endDeletion(const QString &uuid, bool deleted);
  void changeExemplars(const ExemplarChange &change);
  QFuture<FileResult> saveExemplars();
  void writeDeferredExemplars();
  QString exemplarsPath() const;
  static QFuture<FileResult> refused(const QString &uuid);

  QString folder_;
  FolderWriter *writer_;
  std::vector<SavedGamePtr> games_;
  Exemplars exemplars_;
  std::optional<QFuture<FileResult>> loadResult_;
  bool loading_ = false;
  bool loaded_ = false;
  // How many records at the front of games_ stand in the load's order.
  size_t inLoadOrder_ = 0;
  // While the load runs: the records saved (or, as null, deleted) since it started, and
  // the exemplar changes to replay over the file's entries.
  QHash<QString, SavedGamePtr> changedDuringLoad_;
  std::vector<ExemplarChange> exemplarChangesDuringLoad_;
  std::shared_ptr<QPromise<FileResult>> deferredExemplarWrite_;
  // The uuids deleted in this run, or being deleted.
  QSet<QString> deleted_;
  // The deletions running, each with what waits for its outcome (true: deleted).
  QHash<QString, std::vector<std::function<void(bool)>>> afterDeletion_;
  // Each loaded uuid's files, when it was found in more than the one named after it.
  QHash<QString, QStringList> filesOf_;
};

}  // namespace models
