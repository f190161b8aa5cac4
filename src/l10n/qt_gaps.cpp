/*
 * Answers a few toolkit texts from a fixed table, matched by language, context and source text.
 * Both methods scan that table with the same language test, so a language without rows makes the
 * translator empty.
 */
#include "l10n/qt_gaps.h"

#include <cstring>

namespace l10n {

namespace {

struct Gap {
  const char *language;
  const char *context;
  const char *source;
  const char *text;
};

// The file dialog names a folder's type through the icon provider.
constexpr Gap kGaps[] = {
    {"de", "QAbstractFileIconProvider", "Folder", "Ordner"},
    {"es", "QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"fr", "QAbstractFileIconProvider", "Folder", "Dossier"},
    {"ja", "QAbstractFileIconProvider", "Folder", "フォルダー"},
    {"uk", "QAbstractFileIconProvider", "Folder", "Тека"},
};

}  // namespace

QtGapsTranslator::QtGapsTranslator(QString language, QObject *parent)
    : QTranslator(parent), language_(std::move(language)) {}

// The language is matched by prefix, so "de_AT" finds the "de" rows. A null string tells Qt to ask
// the next translator.
QString QtGapsTranslator::translate(const char *context, const char *sourceText, const char *,
                                    int) const {
  if (context == nullptr || sourceText == nullptr) return {};
  for (const Gap &gap : kGaps) {
    if (language_.startsWith(QLatin1String(gap.language)) &&
        std::strcmp(context, gap.context) == 0 && std::strcmp(sourceText, gap.source) == 0)
      return QString::fromUtf8(gap.text);
  }
  return {};
}

// The base class judges by a loaded catalog file; the texts here come from the table instead.
bool QtGapsTranslator::isEmpty() const {
  for (const Gap &gap : kGaps) {
    if (language_.startsWith(QLatin1String(gap.language))) return false;
  }
  return true;
}

}  // namespace l10n
