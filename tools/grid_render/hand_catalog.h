#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "font_catalog.h"

// Font files that imitate a hand, each with the Debian package of scripts/packages-tools.txt
// that installs it, for drawing the player's answers and candidate marks into grids: named,
// never whatever else is installed.
const std::vector<FontFile> &handFontFiles();

// The hands fall into this many groups, a package's files in one, so that training can leave
// one group's hands out whole.
inline constexpr int kHandGroups = 5;

struct HandFace {
  QString path;
  QByteArray data;  // the file's bytes, for a QRawFont on any thread
  int group = 0;
};

// Every named file loaded, in the catalog's order, its group the place of its package among the
// catalog's packages, dealt round the groups. Throws MissingFontError when a file is missing or
// does not draw each of 1-9.
std::vector<HandFace> loadHandFaces();
