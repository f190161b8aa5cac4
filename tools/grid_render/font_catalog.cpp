#include "font_catalog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRegularExpression>

QStringList digitFontFamilies() {
  static const QRegularExpression excluded(
      "symbol|dingbat|emoji|math|icon|awesome|d050000l|cursor|music|braille|ornament|"
      // Printed puzzles never use hairline faces.
      "thin|hairline|extralight|ultralight",
      QRegularExpression::CaseInsensitiveOption);
  QStringList out;
  for (const QString &family : QFontDatabase::families(QFontDatabase::Latin)) {
    if (excluded.match(family).hasMatch() || QFontDatabase::isPrivateFamily(family)) continue;
    const QFont font(family);
    const QFontMetrics metrics(font);
    bool all = true;
    for (QChar d = u'1'; d <= u'9'; d = QChar(d.unicode() + 1)) all = all && metrics.inFont(d);
    if (all) out << family;
  }
  return out;
}
