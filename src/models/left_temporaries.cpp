/*
 * Passes the storage, queue and group-map folders to removeLeftTemporariesIn, each with a test for
 * the file names the app owns there, and joins the removed paths into one list.
 */
#include "models/left_temporaries.h"

#include "models/app_settings.h"
#include "models/desktop_memory.h"
#include "models/duplicate_repair.h"
#include "models/folder_writer.h"
#include "models/puzzle_queue_store.h"
#include "models/saved_game_store.h"
#include "platform/group_map_installer.h"

namespace models {

QStringList removeLeftTemporaries(const QString &storageFolder, const QString &groupMapFolder) {
  // Four owners keep files side by side in this folder, so a name is accepted when one of them
  // claims it.
  QStringList removed = removeLeftTemporariesIn(storageFolder, [](const QString &name) {
    return SavedGameStore::ownsFileName(name) || AppSettings::ownsFileName(name) ||
           RepairLedger::ownsFileName(name) || DesktopMemory::ownsFileName(name);
  });
  removed += removeLeftTemporariesIn(PuzzleQueueStore::queuesFolderIn(storageFolder),
                                     &PuzzleQueueStore::ownsFileName);
  if (!groupMapFolder.isEmpty())
    removed += removeLeftTemporariesIn(groupMapFolder, &platform::GroupMapInstaller::ownsFileName);
  return removed;
}

}  // namespace models
