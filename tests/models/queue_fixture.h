#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "models/folder_writer.h"
#include "models/puzzle_queue_entry.h"
#include "models/puzzle_queue_store.h"
#include "storage_fixture.h"

// A queue folder in a temporary directory, entries to file and readers of the files.
namespace queue_fixture {

using namespace models;
using namespace puzzle;

// A whole state with nine colours; `seed` makes it, its colours and (for seeds 20 apart
// at most) its puzzle its own.
inline PuzzleQueueEntry sampleEntry(SudokuMapType map, SudokuAdjType adj,
                                    SudokuDifficulty difficulty, int seed) {
  return {storage_fixture::sampleState(20 + seed % 20, 0, seed), std::vector<int>(9, seed % 4), map,
          adj, difficulty};
}

inline PuzzleQueueEntry squareEntry(SudokuDifficulty difficulty, int seed) {
  return sampleEntry(SudokuMapType::square, SudokuAdjType::normal, difficulty, seed);
}

inline QByteArray binText(const std::vector<PuzzleQueueEntry> &entries) {
  Json array = Json::array();
  for (const PuzzleQueueEntry &entry : entries) array.push_back(entry.toJson());
  return compactJson(array);
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

inline QByteArray readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The entries a bin file holds; none when it cannot be read.
inline std::vector<PuzzleQueueEntry> fileEntries(const QString &path) {
  std::vector<PuzzleQueueEntry> entries;
  const QByteArray text = readFile(path);
  ReadResult<Json> json =
      parseJsonText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (!json.ok() || !json.value->is_array()) return entries;
  for (const Json &item : *json.value) entries.push_back(*PuzzleQueueEntry::fromJson(item).value);
  return entries;
}

class QueueFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_fixture::ensureApplication();
    ASSERT_TRUE(dir.isValid());
  }

  QString queues() const { return dir.path() + "/queues"; }
  QString binFile(const QString &key) const { return queues() + "/queue_" + key + ".json"; }
  QString prefillFile() const { return queues() + "/asset_prefill.json"; }
  // No archive unless a test names one.
  QString archive() const { return dir.path() + "/no_archive.z"; }

  QTemporaryDir dir;
  FolderWriter writer;
};

}  // namespace queue_fixture
