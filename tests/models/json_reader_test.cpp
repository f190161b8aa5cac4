/*
 * Feeds overly nested JSON to parseJsonText and then to the stores and records that load files.
 * The first test pins the boundary on plain strings, just at the limit and just past it. The
 * second writes one very deep file where a given reader looks for it, runs that reader, and
 * expects empty or default values, a debug line with path and reason, and an untouched file.
 */
#include "models/json_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "models/app_settings.h"
#include "models/asset_prefill.h"
#include "models/duplicate_repair.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "storage_fixture.h"

using namespace models;
using storage_fixture::resultOf;

namespace {

// Puts depth copies of open before inner and depth copies of close after it, so depth 2 with "[",
// "1", "]" gives [[1]]. When open holds several brackets, close must hold theirs in reverse order,
// and one repetition then adds several levels.
std::string nested(int depth, const std::string &open, const std::string &inner,
                   const std::string &close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

}  // namespace

TEST(JsonDepth, TextNestedBeyondTheLimitIsRefused) {
  struct Case {
    const char *what;
    std::string text;
    bool read;
  };
  // With the limit of 64 that the message names, the mixed case repeats a two-level pair 33 times
  // and reaches 66. The last case has only two real levels: its thousands of brackets sit inside a
  // string value and a key, where they must not count.
  const std::vector<Case> cases = {
      {"arrays at the limit", nested(kMaxJsonDepth, "[", "1", "]"), true},
      {"arrays past it", nested(kMaxJsonDepth + 1, "[", "1", "]"), false},
      {"objects at the limit", nested(kMaxJsonDepth, "{\"a\":", "1", "}"), true},
      {"objects past it", nested(kMaxJsonDepth + 1, "{\"a\":", "1", "}"), false},
      {"mixed past it", nested(kMaxJsonDepth / 2 + 1, "[{\"a\":", "1", "}]"), false},
      {"a hundred thousand levels", nested(100000, "[", "", "]"), false},
      {"unclosed", std::string(100000, '['), false},
      {"brackets in text",
       "[\"" + std::string(1000, '[') + "\",{\"" + std::string(1000, '{') + "\":1}]", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult<Json> json = parseJsonText(c.text);
    EXPECT_EQ(json.ok(), c.read);
    // Only the closed text of a hundred thousand levels gets here: the ones just past the limit
    // are shorter than 1000 characters, and the unclosed one ends in '['.
    if (!json.ok() && c.text.size() > 1000 && c.text.back() == ']') {
      EXPECT_EQ(json.error.reason, "nested deeper than 64 levels");
    }
  }
}

TEST(JsonDepth, EveryReaderOfOurFilesRefusesADeepFileAndNamesIt) {
  storage_fixture::ensureApplication();
  const QByteArray deep = QByteArray::fromStdString(nested(100000, "[", "", "]"));
  struct Case {
    const char *what;
    QString file;  // in the games folder
    std::function<bool(const QString &folder)> readsNothing;
  };
  const std::vector<Case> cases = {
      {"settings", "settings.json",
       [](const QString &folder) {
         AppSettings settings(folder);
         resultOf(settings.load());
         return settings.loaded() && settings.values() == AppSettingsFields{};
       }},
      {"exemplars", "exemplars.json",
       [](const QString &folder) {
         SavedGameStore store(folder);
         return resultOf(store.load()).ok() && store.exemplars().empty();
       }},
      {"game file", storage_fixture::uuidFor(1) + ".gvljson",
       [](const QString &folder) {
         SavedGameStore store(folder);
         return resultOf(store.load()).ok() && store.games().empty();
       }},
      {"repairs", "repairs.json",
       [](const QString &folder) { return RepairLedger(folder).read() == Json::object(); }},
      {"queue file", "queues/queue_0_0_1.json",
       [](const QString &folder) {
         PuzzleQueueStore queue(folder + "/queues", folder + "/no_archive.z");
         return resultOf(queue.load()).ok() &&
                queue.depth(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy) ==
                    0;
       }},
      {"pre-fill record", "queues/asset_prefill.json",
       [](const QString &folder) {
         return !AssetPrefill::readFile(folder + "/queues/asset_prefill.json").has_value();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath("GrivelleGames");
    const QString path = folder + "/" + c.file;
    ASSERT_TRUE(FolderWriter::writeNow(path, deep).ok());
    storage_fixture::DebugLines debug;
    EXPECT_TRUE(c.readsNothing(folder));
    // Lets writes queued on the shared writer finish, so a reader that replaced the deep file
    // would be caught by the size check below.
    FolderWriter::shared().waitForPending();
    const QStringList lines = storage_fixture::DebugLines::taken();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&path](const QString &line) {
      return line.contains(path) && line.contains("nested deeper than 64 levels");
    })) << lines.join('\n').toStdString();
    // The file stays as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().size(), deep.size());
  }
}
