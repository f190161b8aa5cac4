#pragma once

#include <QString>
#include <QStringList>

namespace models {

// Removes what writes cut off by a killed process left beside the app's own files, each
// folder's owner naming its files: the album's game files and exemplars, the settings and
// the repair ledger in the storage folder; the bins and the pre-fill record in its queue
// folder; the installed maps in the group-map folder (none when empty). Only for the
// process that alone writes the folders; gives the paths removed.
QStringList removeLeftTemporaries(const QString &storageFolder, const QString &groupMapFolder);

}  // namespace models
