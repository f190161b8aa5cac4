/*
 * Checks AppSettings against real files in temporary folders: how JSON becomes AppSettingsFields,
 * how setters signal and store the values, and what happens when reading or writing fails. Setters
 * change the value in memory at once and leave the writing to the shared FolderWriter, so a test
 * must wait for pending writes before it looks at the file. Loading ends in the loaded state even
 * when the file is absent or unusable, with the defaults in place. Most expectations start from a
 * default AppSettingsFields and apply the differences.
 */
#include "models/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <sys/stat.h>

#include "full_disk.h"
#include "storage_fixture.h"
#include "util/async_error.h"

using namespace puzzle;
using namespace models;

using models::AnimationSpeed;
using models::AppSettings;
using models::AppSettingsFields;
using models::ColorSchemeChoice;
using models::Json;
using storage_fixture::resultOf;

namespace {

// An absent or unreadable file gives the same empty array as an empty one; the case without a file
// relies on this.
QByteArray contentOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { storage_fixture::ensureApplication(); }
  // Only a name: the fixture does not create this folder, so the first write has to.
  QString folder() const { return dir_.filePath(QStringLiteral("GrivelleGames")); }
  QString file() const { return folder() + QStringLiteral("/settings.json"); }
  // Puts the text on disk without going through AppSettings, so it must be called before the load
  // under test.
  void writeSettings(const QByteArray &text) {
    ASSERT_TRUE(models::FolderWriter::writeNow(file(), text).ok());
  }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(SettingsTest, ReadingTheFile) {
  struct Case {
    const char *name;
    // Null means that no file is written at all.
    const char *file;
    std::function<void(AppSettingsFields &)> expected;  // the changes from the defaults
  };
  // Two kinds of bad value behave differently. A name that is not known, such as "Marine" or "UK",
  // gives the default for its key. A value of the wrong type ends the reading: with "autoAnswer":2
  // the valid "language":"de" after it is not taken, while hintArrows before it is.
  const Case cases[] = {
      {"no file", nullptr, [](AppSettingsFields &) {}},
      {"split view off, a scheme name with a capital",
       R"({"splitView":false,"colorScheme":"Marine"})",
       [](AppSettingsFields &f) { f.splitView = false; }},
      {"text where a flag belongs stops the reading there",
       R"({"splitView":false,"albumSlideshow":true,"manualGeneration":true,"soundEffects":false,)"
       R"("winAnimation":false,"leftHandedKeypad":true,"showTimer":"yes","showProgress":true,)"
       R"("colorScheme":"midnight"})",
       [](AppSettingsFields &f) {
         // The text in showTimer stops the reading, so showProgress and colorScheme keep their
         // defaults although their own values are valid.
         f.splitView = false;
         f.albumSlideshow = f.manualGeneration = f.leftHandedKeypad = true;
         f.soundEffects = f.winAnimation = false;
       }},
      {"a number where a name belongs", R"({"hintArrows":true,"autoAnswer":2,"language":"de"})",
       [](AppSettingsFields &f) { f.hintArrows = true; }},
      {"unknown language", R"({"language":"xx"})", [](AppSettingsFields &) {}},
      {"language in capitals", R"({"language":"UK"})", [](AppSettingsFields &) {}},
      {"supported language", R"({"language":"uk"})",
       [](AppSettingsFields &f) { f.language = QStringLiteral("uk"); }},
      {"auto-answer name without its underscore", R"({"autoAnswer":"auto"})",
       [](AppSettingsFields &) {}},
      {"every name",
       R"({"autoAnswer":"auto_","animationSpeed":"crawl","colorScheme":"classic","bugReporting":true})",
       [](AppSettingsFields &f) {
         f.autoAnswer = AutoAnswerMode::auto_;
         f.animationSpeed = AnimationSpeed::crawl;
         f.colorScheme = ColorSchemeChoice::classic;
         f.bugReporting = true;
       }},
      {"null is the default", R"({"soundEffects":null,"language":null,"animationSpeed":null})",
       [](AppSettingsFields &) {}},
      {"not JSON", "{\"splitView\":", [](AppSettingsFields &) {}},
      {"not an object", "[false]", [](AppSettingsFields &) {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    if (c.file) {
      ASSERT_TRUE(models::FolderWriter::writeNow(path, c.file).ok());
    }
    AppSettings settings(dir.path());
    QSignalSpy changed(&settings, &AppSettings::changed);
    resultOf(settings.load());
    AppSettingsFields expected;
    c.expected(expected);
    EXPECT_EQ(settings.values(), expected);
    EXPECT_TRUE(settings.loaded());
    // One signal for each load, even if no value differs from the defaults.
    EXPECT_EQ(changed.count(), 1);
    // Reading never writes.
    EXPECT_EQ(contentOf(path), c.file ? QByteArray(c.file) : QByteArray());
  }
}

// Applying JSON replaces the whole set. The object names splitView alone, so the hints, the scheme
// and the language set above it return to their defaults; splitView is true by default, so the
// result equals a fresh set.
TEST_F(SettingsTest, AbsentKeysSetTheDefaultNotTheValueHeld) {
  AppSettingsFields fields;
  fields.enableHints = false;
  fields.colorScheme = ColorSchemeChoice::midnight;
  fields.language = QStringLiteral("fr");
  EXPECT_FALSE(fields.applyJson(Json::parse(R"({"splitView":true})")).has_value());
  EXPECT_EQ(fields, AppSettingsFields());
  // A mistyped key names itself; it and the keys after it keep what they held.
  fields.cellHighlighting = false;
  // hintArrows comes first in the reading order and is applied; the number 1 is no flag, so
  // cellHighlighting fails. Its default is true, so finding false afterwards shows that it was
  // kept and not reset.
  const auto failure = fields.applyJson(Json::parse(R"({"hintArrows":true,"cellHighlighting":1})"));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->key, "cellHighlighting");
  EXPECT_TRUE(fields.hintArrows);
  EXPECT_FALSE(fields.cellHighlighting);
}

TEST_F(SettingsTest, SettersSignalAndWriteTheWholeFile) {
  AppSettings settings(folder());
  resultOf(settings.load());
  // Loading without a file must not create one.
  EXPECT_FALSE(QFileInfo::exists(file()));
  QSignalSpy changed(&settings, &AppSettings::changed);
  settings.setShowTimer(true);
  settings.setLanguage(QStringLiteral("ja"));
  settings.setAnimationSpeed(AnimationSpeed::fast);
  settings.setColorScheme(ColorSchemeChoice::marine);
  settings.setAutoAnswer(AutoAnswerMode::touch);
  resultOf(settings.save());
  // One for each setter. The signal of the load came before the spy, and save() adds none.
  EXPECT_EQ(changed.count(), 5);
  EXPECT_EQ(
      contentOf(file()),
      R"({"splitView":true,"albumSlideshow":false,"manualGeneration":false,"soundEffects":true,)"
      R"("winAnimation":true,"leftHandedKeypad":false,"showTimer":true,"showProgress":false,)"
      R"("enableHints":true,"hintArrows":false,"cellHighlighting":true,"bugReporting":false,)"
      R"("autoAnswer":"touch","animationSpeed":"fast","colorScheme":"marine","language":"ja"})");

  // The same value again still signals and writes.
  ASSERT_TRUE(QFile::remove(file()));
  // The file was removed first, so its return proves that an unchanged value is written too.
  settings.setShowTimer(true);
  models::FolderWriter::shared().waitForPending();
  EXPECT_EQ(changed.count(), 6);
  EXPECT_TRUE(QFileInfo::exists(file()));

  // A new run reads back what was written.
  settings.setLanguage(std::nullopt);
  // The second instance must not read before this write is done, or it would see the older
  // language.
  models::FolderWriter::shared().waitForPending();
  AppSettings next(folder());
  resultOf(next.load());
  EXPECT_EQ(next.values(), settings.values());
}

// Setters called during a load win over the file for their own keys, and the file wins for the
// rest. Here showTimer and midnight come from the file, while the sound setting and "es" come from
// the setters, although the file says true and "de".
TEST_F(SettingsTest, ASetterBeforeTheReadKeepsTheFilesOtherValues) {
  writeSettings(
      R"({"showTimer":true,"colorScheme":"midnight","soundEffects":true,"language":"de"})");
  AppSettings settings(folder());
  QFuture<void> loading = settings.load();
  settings.setSoundEffects(false);  // before the file has been read
  settings.setLanguage(QStringLiteral("es"));
  EXPECT_FALSE(settings.loaded());
  // Asked for before the read has ended. Writing the values held at this moment would lose what
  // the file has in showTimer and colorScheme.
  const QFuture<models::FileResult> written = settings.save();
  resultOf(loading);
  EXPECT_TRUE(resultOf(written).ok());
  models::FolderWriter::shared().waitForPending();

  AppSettingsFields expected;
  expected.showTimer = true;
  expected.colorScheme = ColorSchemeChoice::midnight;
  expected.soundEffects = false;
  expected.language = QStringLiteral("es");
  EXPECT_EQ(settings.values(), expected);
  EXPECT_EQ(contentOf(file()), models::compactJson(expected.toJson()));
}

TEST_F(SettingsTest, AFailedWriteGoesToTheAsynchronousReport) {
  std::mutex mutex;
  QStringList reported;
  util::setAsyncErrorHook([&](const QString &message, const std::optional<QString> &) {
    // The hook may run on another thread than the test, so the list is guarded.
    std::lock_guard lock(mutex);
    reported.append(message);
  });
  // A regular file stands where a parent folder would have to be, so the settings folder cannot be
  // made and the write must fail.
  ASSERT_TRUE(models::FolderWriter::writeNow(dir_.filePath(QStringLiteral("plain")), "x").ok());
  AppSettings settings(dir_.filePath(QStringLiteral("plain/GrivelleGames")));
  resultOf(settings.load());
  settings.setHintArrows(true);
  models::FolderWriter::shared().waitForPending();
  // The hook refers to local variables, so it is removed before they go, and after the wait so
  // that the report is not missed.
  util::setAsyncErrorHook({});
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(
      reported[0].startsWith(dir_.filePath(QStringLiteral("plain/GrivelleGames/settings.json: "))))
      << reported[0].toStdString();
  // A failed write does not take the change back in memory.
  EXPECT_TRUE(settings.values().hintArrows);
}

TEST(SettingsNames, PrintedNamesAndDurations) {
  EXPECT_EQ(models::toString(AnimationSpeed::crawl), "AnimationSpeed.crawl");
  EXPECT_EQ(models::toString(ColorSchemeChoice::earthy), "ColorSchemeChoice.earthy");
  EXPECT_EQ(models::toString(AutoAnswerMode::auto_), "AutoAnswerMode.auto_");
  // Indexed by the numeric value of AnimationSpeed, so the order follows the enum.
  const int expected[] = {0, 250, 500, 750, 1500};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(models::duration(static_cast<AnimationSpeed>(i)).count(), expected[i]);
  // Names are matched with their case.
  EXPECT_EQ(models::animationSpeedFromName("Crawl"), std::nullopt);
  EXPECT_EQ(models::colorSchemeFromName("midnight"), ColorSchemeChoice::midnight);
}

TEST_F(SettingsTest, AWriteOnAFullDiskKeepsTheFileAndSaysSo) {
  writeSettings(R"({"showTimer":true})");
  const QByteArray before = contentOf(file());
  AppSettings settings(folder());
  resultOf(settings.load());
  QSignalSpy failed(&settings, &AppSettings::saveFailed);
  {
    // The disk counts as full while this object lives. The wait stands inside the block, since a
    // write still pending at its end could find room and succeed.
    fixture::FullDisk full(folder());
    settings.setHintArrows(true);
    models::FolderWriter::shared().waitForPending();
  }
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed[0][0].value<models::FileResult>().kind, util::FailureKind::diskFull);
  // The failed write must not have truncated or replaced the old file.
  EXPECT_EQ(contentOf(file()), before);
  EXPECT_TRUE(settings.values().hintArrows);
  // With room again the next change writes every value.
  settings.setShowProgress(true);
  models::FolderWriter::shared().waitForPending();
  EXPECT_EQ(failed.count(), 1);
  // The file now also holds hintArrows, which was set while the disk was full, because a write
  // stores the whole set and not the last change.
  EXPECT_EQ(contentOf(file()), models::compactJson(settings.values().toJson()));
}

// A settings file that is no regular file, or far too large, is passed over: the load
// ends with the defaults instead of waiting on it.
TEST_F(SettingsTest, ASpecialOrHugeFileIsRefusedAndTheDefaultsStand) {
  const struct {
    const char *name;
    std::function<void(const QString &)> make;
  } cases[] = {
      {"a FIFO", [](const QString &path) {
         // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
       }},
      {"a link to /dev/zero", [](const QString &path) {
         // Reading from this device never reaches an end.
         ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
       }},
      {"50 MB", [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // Gives the file its length without writing 50 MB of content.
         ASSERT_TRUE(file.resize(50 * 1024 * 1024));
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("GrivelleGames"));
    // Made by hand, since these entries are placed directly and not through the folder writer.
    ASSERT_TRUE(QDir().mkpath(folder));
    c.make(folder + QStringLiteral("/settings.json"));
    AppSettings settings(folder);
    resultOf(settings.load());
    EXPECT_TRUE(settings.loaded());
    EXPECT_EQ(settings.values(), AppSettingsFields());
  }
}
