/*
 * Runs the installer on a temporary tree of fake assets and checks which files land in the support
 * folder and which folder the callback is told. The fixture lays out the assets, and run() stands
 * for one start of the program; tests call it again after changing files to see what a later start
 * restores or leaves alone. The last test looks at the real packaged files instead.
 */
#include "platform/group_map_installer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

// A file that cannot be opened reads as empty, which fails the comparisons below just as wrong
// contents do.
QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this function only, so it has to return void, and a test body that
// calls it goes on after the failure. The file is flushed and closed as it leaves scope.
void writeAll(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class GroupMapInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    assetRoot = temp.path() + "/app";
    support = temp.path() + "/support/Grivelle";
    QDir().mkpath(assetRoot + "/" + GroupMapInstaller::kAssetFolder);
    // Each asset holds its own name, so a copy under the wrong name is noticed. The support folder
    // is left for the installer to make.
    for (const QString &name : GroupMapInstaller::fileNames()) {
      writeAll(assetRoot + "/" + GroupMapInstaller::kAssetFolder + name, "asset " + name.toUtf8());
    }
  }

  std::optional<QString> run(const QString &variable = {}) {
    GroupMapInstaller::Environment env{variable, support, assetRoot,
                                       [this](const QString &folder) { told.push_back(folder); }};
    return GroupMapInstaller::initGroupMaps(env);
  }

  QString folder() const { return support + "/group_maps"; }

  QTemporaryDir temp;
  QString assetRoot, support;
  QStringList told;
};

TEST_F(GroupMapInstallerTest, FirstStartCopiesAllFilesAndSecondCopiesNothing) {
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(told, QStringList{folder()});
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 15);
  for (const QString &name : GroupMapInstaller::fileNames()) {
    EXPECT_EQ(readAll(folder() + "/" + name), "asset " + name.toUtf8()) << name.toStdString();
  }
  // A changed asset does not reach files that are already there.
  writeAll(assetRoot + "/" + GroupMapInstaller::kAssetFolder + "mir01.z", "new release");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(readAll(folder() + "/mir01.z"), "asset mir01.z");
  // The folder is told on every successful start, even when nothing had to be copied.
  EXPECT_EQ(told.size(), 2);
}

TEST_F(GroupMapInstallerTest, DeletedFileIsCopiedAgainAndEditedFileStays) {
  ASSERT_EQ(run(), std::nullopt);
  QFile::remove(folder() + "/rot_3grp04.z");
  writeAll(folder() + "/mir05.z", "edited by the user");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(readAll(folder() + "/rot_3grp04.z"), "asset rot_3grp04.z");
  EXPECT_EQ(readAll(folder() + "/mir05.z"), "edited by the user");
}

TEST_F(GroupMapInstallerTest, VariableNamesTheFolderUnchecked) {
  const QString named = temp.path() + "/does/not/exist";
  // A set variable bypasses the copying: its folder is passed on without being made, and the
  // default one is not filled either.
  ASSERT_EQ(run(named), std::nullopt);
  EXPECT_EQ(told, QStringList{named});
  EXPECT_FALSE(QDir(named).exists());
  EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(GroupMapInstallerTest, MissingAssetIsAnErrorAndTheEngineIsNotTold) {
  QFile::remove(assetRoot + "/" + GroupMapInstaller::kAssetFolder + "rot_2grp01.z");
  auto error = run();
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains("rot_2grp01.z"));
  EXPECT_TRUE(told.isEmpty());
  // The files before the missing one were written.
  EXPECT_TRUE(QFile::exists(folder() + "/mir10.z"));
}

TEST(GroupMapInstallerAssets, PackagedFilesLieBesideTheExecutable) {
  for (const QString &name : GroupMapInstaller::fileNames()) {
    EXPECT_TRUE(
        QFile::exists(QString(GRIVELLE_BIN_DIR) + "/" + GroupMapInstaller::kAssetFolder + name))
        << name.toStdString();
  }
}

}  // namespace
