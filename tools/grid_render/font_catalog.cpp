/*
 * Registers a fixed list of font files with Qt and returns the sorted names of the families fit
 * for drawing digits. One file that is missing or fails to load ends the call with an exception,
 * so a returned list always rests on the full set. Qt's font database needs a QGuiApplication to
 * exist first.
 */
#include "font_catalog.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRegularExpression>

const std::vector<FontFile> &digitFontFiles() {
  static const std::vector<FontFile> files = {
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
      {"fonts-dejavu-extra", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"},
      {"fonts-dejavu-extra", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
      {"fonts-dejavu-extra", "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf"},
      {"fonts-dejavu-extra", "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf"},
      {"fonts-noto-cjk", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
      {"fonts-noto-cjk", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
      {"fonts-noto-cjk", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"},
      {"fonts-noto-cjk", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"},
  };
  return files;
}

QStringList digitFontFamilies() {
  // Matches anywhere in the family name, whatever the case, so a name ending in "ExtraLight" is
  // dropped.
  static const QRegularExpression excluded(
      "symbol|dingbat|emoji|math|icon|awesome|d050000l|cursor|music|braille|ornament|"
      // Printed puzzles never use hairline faces.
      "thin|hairline|extralight|ultralight",
      QRegularExpression::CaseInsensitiveOption);
  QStringList out;
  for (const FontFile &file : digitFontFiles()) {
    const QString path = QString::fromUtf8(file.path);
    // An id of -1 stands both for an absent file and for one Qt rejects, so a single check covers
    // the two.
    const int id = QFile::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
    if (id < 0) {
      throw MissingFontError(std::string("font file ") + file.path +
                             " is missing or does not load (install the package " + file.package +
                             ")");
    }
    for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
      // Regular and bold files can share a family, as DejaVu Sans does, and a collection can hold
      // several; each name is kept once.
      if (out.contains(family) || excluded.match(family).hasMatch()) continue;
      const QFontMetrics metrics{QFont(family)};
      bool all = true;
      // Only 1 to 9 are checked, so a family without a 0 still passes.
      for (QChar d = u'1'; d <= u'9'; d = QChar(d.unicode() + 1)) all = all && metrics.inFont(d);
      if (all) out << family;
    }
  }
  // Sorting makes the order depend on the names alone, not on the order of the file list.
  out.sort();
  return out;
}
