#pragma once

#include <QString>
#include <QTranslator>

namespace l10n {

// The toolkit's texts that its own catalogs leave in English, for the catalog's languages:
// the file dialog's "Folder" type. Installed after the toolkit's own translator, it is
// asked first and answers nothing else.
class QtGapsTranslator : public QTranslator {
 public:
  explicit QtGapsTranslator(QString language, QObject *parent = nullptr);

  QString translate(const char *context, const char *sourceText, const char *disambiguation,
                    int n) const override;
  bool isEmpty() const override;

 private:
  QString language_;
};

}  // namespace l10n
