#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace screens {

// Opens the dialog that picks a picture file, its one filter named in the catalog's
// language; `chosen` gets the file's path, or nothing when the player cancels.
void chooseImageFile(QWidget *parent, std::function<void(std::optional<QString>)> chosen);

}  // namespace screens
