#pragma once

#include <stdexcept>
#include <vector>

#include <QStringList>

// A font file the renders draw digits in, and the Debian package of scripts/packages-tools.txt
// that installs it.
struct FontFile {
  const char *package;
  const char *path;
};

// The named font files, never whatever else is installed, so that renders and the weights
// trained on them come out the same on every machine with the tool packages: the faces a
// regular, semi-bold and bold digit takes in each family of those packages that draws 1-9,
// leaving out symbol and hairline families and those not made for Latin text.
const std::vector<FontFile> &digitFontFiles();

// A named font file that is missing or does not load; what() names the file and its package.
class MissingFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The families of the named font files whose digits can be drawn, sorted. Throws
// MissingFontError when a file is missing. Needs a QGuiApplication.
QStringList digitFontFamilies();
