/*
 * Lets the player pick a picture file without blocking the caller, and remembers the folder it
 * came from for next time. The start folder is read from the desktop settings of the scope around
 * `parent`, and an accepted choice writes its own folder back there. The result arrives later
 * through `chosen`, called from the dialog's finished signal.
 */
#include "screens/editable_grid/image_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QStandardPaths>

#include "l10n/app_localizations.h"
#include "widgets/shell/app_scope.h"

namespace screens {

QString firstPictureFolder(const QString &kept) {
  // A kept folder that was deleted, or whose path now names a file, fails isDir and falls through
  // to the next choice.
  if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

void chooseImageFile(QWidget *parent, std::function<void(std::optional<QString>)> chosen) {
  auto *dialog = new QFileDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  const AppLocalizations *catalog = AppLocalizations::of(parent);
  const QString name = catalog != nullptr ? catalog->importImageFiles() : QStringLiteral("Images");
  dialog->setNameFilter(name + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
  widgets::AppScope *scope = widgets::AppScope::of(parent);
  dialog->setDirectory(firstPictureFolder(scope != nullptr ? scope->desktop().pictureFolder()
                                                           : QString()));
  // Within the window it opens over, however long its texts are in the language.
  if (parent != nullptr) {
    const QSize room = parent->window()->size();
    // The layout would otherwise hold the dialog at its own minimum size, which can exceed the
    // window.
    if (dialog->layout() != nullptr) dialog->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    dialog->setMinimumSize(dialog->minimumSizeHint().boundedTo(room));
    dialog->resize(dialog->sizeHint().boundedTo(room));
  }
  // Turns null if the parent is destroyed; the folder is then not stored.
  QPointer<QWidget> place(parent);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen, place](int code) {
    const QStringList files = dialog->selectedFiles();
    if (code == QDialog::Accepted && !files.isEmpty()) {
      if (widgets::AppScope *at = place ? widgets::AppScope::of(place) : nullptr)
        at->desktop().setPictureFolder(QFileInfo(files.first()).absolutePath());
      chosen(files.first());
    } else {
      chosen(std::nullopt);
    }
  });
  dialog->open();
}

}  // namespace screens
