/*
 * Keeps a fixed list of handwriting-like font files and loads them as raw bytes, each tagged with
 * a group number. loadHandFaces walks the list in order, checks each file through a QRawFont and
 * stops at the first one that fails. The groups follow from the order in which package names first
 * appear, so the order of the list is part of the result.
 */
#include "hand_catalog.h"

#include <QFile>
#include <QRawFont>

// Built on the first call and kept until the program ends, so the reference stays valid. Keep a
// package's files next to each other and add new packages at the end: one put in the middle moves
// those after it to other groups.
const std::vector<FontFile> &handFontFiles() {
  static const std::vector<FontFile> files = {
      {"fonts-dkg-handwriting", "/usr/share/fonts/truetype/fifthhorseman/dkg.ttf"},
      {"fonts-dkg-handwriting", "/usr/share/fonts/truetype/fifthhorseman/dkgBd.ttf"},
      {"fonts-dkg-handwriting", "/usr/share/fonts/truetype/fifthhorseman/dkgIt.ttf"},
      {"fonts-dkg-handwriting", "/usr/share/fonts/truetype/fifthhorseman/dkgBI.ttf"},
      {"fonts-breip", "/usr/share/fonts/truetype/breip/Breip.ttf"},
      {"fonts-femkeklaver", "/usr/share/fonts/truetype/femkeklaver/femkeklaver.ttf"},
      {"fonts-humor-sans", "/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf"},
      {"fonts-klee", "/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf"},
      {"fonts-klee", "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf"},
      {"fonts-comic-neue", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Light.otf"},
      {"fonts-comic-neue", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"},
      {"fonts-comic-neue", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"},
      {"fonts-comic-neue", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Italic.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeBuild-Regular.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeConnect-Regular.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeCreate-Regular.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeLearn-Regular.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeMentor-Regular.otf"},
      {"fonts-bwht", "/usr/share/fonts/opentype/bwht/BecauseWeOrganize-Regular.otf"},
      {"fonts-rufscript", "/usr/share/fonts/truetype/rufscript/Rufscript010.ttf"},
      {"fonts-sjfonts", "/usr/share/fonts/truetype/sjfonts/Delphine.ttf"},
      {"fonts-sjfonts", "/usr/share/fonts/truetype/sjfonts/SteveHand.ttf"},
      {"fonts-kristi", "/usr/share/fonts/truetype/kristi/Kristi.ttf"},
      {"fonts-yusei-magic", "/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf"},
  };
  return files;
}

std::vector<HandFace> loadHandFaces() {
  std::vector<HandFace> faces;
  QStringList packages;
  for (const FontFile &file : handFontFiles()) {
    const QString path = QString::fromUtf8(file.path);
    const QString package = QString::fromUtf8(file.package);
    if (!packages.contains(package)) packages << package;
    QFile in(path);
    // A file that cannot be opened becomes empty data, which makes the font invalid, so missing
    // and broken files reach the same throw.
    QByteArray data = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const QRawFont raw(data, 32);
    bool digits = raw.isValid();
    for (QChar d = u'1'; digits && d <= u'9'; d = QChar(d.unicode() + 1))
      digits = raw.supportsCharacter(d);
    if (!digits) {
      throw MissingFontError(std::string("font file ") + file.path +
                             " is missing or does not draw the digits (install the package " +
                             file.package + ")");
    }
    // The package added last is taken as this file's own, which holds while a package's files are
    // adjacent. The first package gets group 0, the fifth 4 and the sixth 5 % 5 = 0 again.
    faces.push_back({path, std::move(data), static_cast<int>(packages.size() - 1) % kHandGroups});
  }
  return faces;
}
