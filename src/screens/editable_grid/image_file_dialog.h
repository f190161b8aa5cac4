#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace screens {

// The folder the picture dialog opens in: the kept one where it still exists, else the
// pictures folder, else the home folder.
QString firstPictureFolder(const QString &kept);

// Opens the dialog that picks a picture file, its one filter named in the catalog's
// language, in the folder the last picture came from and within the window; `chosen` gets
// the file's path, or nothing when the player cancels.
void chooseImageFile(QWidget *parent, std::function<void(std::optional<QString>)> chosen);

}  // namespace screens
