#include "screens/editable_grid/image_file_dialog.h"

#include <QFileDialog>

#include "l10n/app_localizations.h"

namespace screens {

void chooseImageFile(QWidget *parent, std::function<void(std::optional<QString>)> chosen) {
  auto *dialog = new QFileDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  const AppLocalizations *catalog = AppLocalizations::of(parent);
  const QString name = catalog != nullptr ? catalog->importImageFiles() : QStringLiteral("Images");
  dialog->setNameFilter(name + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int code) {
    const QStringList files = dialog->selectedFiles();
    if (code == QDialog::Accepted && !files.isEmpty())
      chosen(files.first());
    else
      chosen(std::nullopt);
  });
  dialog->open();
}

}  // namespace screens
