/*
 * Writes window geometry and a picture folder through one DesktopMemory and reads them through
 * another on the same folder, then puts bad contents into that file and expects empty values.
 */
#include "models/desktop_memory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "models/folder_writer.h"
#include "storage_fixture.h"

namespace {

class DesktopMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { storage_fixture::ensureApplication(); }
  QString folder() const { return dir_.filePath(QStringLiteral("GrivelleGames")); }

  QTemporaryDir dir_;
};

}  // namespace

// What one run keeps the next run reads; a missing, damaged or foreign file keeps nothing.
TEST_F(DesktopMemoryTest, KeptBetweenRunsAndNothingFromABadFile) {
  {
    models::DesktopMemory first(folder());
    EXPECT_TRUE(first.windowGeometry().isEmpty());
    EXPECT_TRUE(first.pictureFolder().isEmpty());
    // The length is given because the bytes are not plain text: four raw bytes and nine characters
    // make 13.
    first.setWindowGeometry(QByteArray("\x01\xd9\xd0\xcb geometry", 13));
    first.setPictureFolder(QStringLiteral("/home/ana/Фото"));
    // The second object reads from disk, so the writes queued by the setters must have landed
    // first.
    models::FolderWriter::shared().waitForPending();
  }
  const models::DesktopMemory second(folder());
  EXPECT_EQ(second.windowGeometry(), QByteArray("\x01\xd9\xd0\xcb geometry", 13));
  EXPECT_EQ(second.pictureFolder(), QStringLiteral("/home/ana/Фото"));

  // Broken JSON, JSON that is no object, and an object whose values have the wrong types.
  for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("[1, 2]"),
                                QByteArray(R"({"windowGeometry": 7, "pictureFolder": []})")}) {
    SCOPED_TRACE(bad.toStdString());
    ASSERT_TRUE(models::FolderWriter::writeNow(second.path(), bad).ok());
    const models::DesktopMemory read(folder());
    EXPECT_TRUE(read.windowGeometry().isEmpty());
    EXPECT_TRUE(read.pictureFolder().isEmpty());
  }
}
