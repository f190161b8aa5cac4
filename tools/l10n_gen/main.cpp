// Checks the catalog files and writes the C++ catalog classes.
//   grivelle_l10n_gen --template en.json --out DIR lang.json...
// Exits with 1 and one line per problem when any catalog file is broken.
#include "catalog.h"
#include "code_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// A failed open leaves the stream in a failed state through the insertion, so the one test at the
// end covers it too.
bool writeFile(const std::filesystem::path &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

int usage() {
  std::cerr << "usage: grivelle_l10n_gen --template FILE --out DIR FILE...\n";
  return 2;
}

}  // namespace

// Exit codes: 0 when everything was written, 1 for a broken catalog or a failed write, 2 for wrong
// arguments.
int main(int argc, char **argv) {
  std::string templatePath;
  std::filesystem::path outDir;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The bound is tested before ++i, which steps onto the option's value and so keeps it out of
    // the file list.
    if (arg == "--template" && i + 1 < argc)
      templatePath = argv[++i];
    else if (arg == "--out" && i + 1 < argc)
      outDir = argv[++i];
    else
      files.push_back(arg);
  }
  if (templatePath.empty() || outDir.empty() || files.empty()) return usage();

  std::vector<std::string> errors;
  const l10n_gen::Catalog catalog = l10n_gen::loadCatalog(templatePath, files, errors);
  // Stops before any folder or file is touched, so a broken catalog leaves earlier output as it
  // was.
  if (!errors.empty()) {
    for (const std::string &e : errors) std::cerr << "error: " << e << '\n';
    return 1;
  }

  // With --out gen the files land in gen/l10n. An existing folder is no error for
  // create_directories, which throws if it cannot make one.
  const std::filesystem::path dir = outDir / "l10n";
  std::filesystem::create_directories(dir);
  bool ok = writeFile(dir / "app_localizations.h", l10n_gen::interfaceHeader(catalog));
  for (const l10n_gen::Language &lang : catalog.languages) {
    const std::string stem = "app_localizations_" + lang.code;
    // writeFile stands left of && so that it runs even after an earlier failure; the remaining
    // files are still attempted and ok stays false.
    ok = writeFile(dir / (stem + ".h"), l10n_gen::languageHeader(catalog, lang)) && ok;
    ok = writeFile(dir / (stem + ".cpp"), l10n_gen::languageSource(catalog, lang)) && ok;
  }
  if (!ok) {
    std::cerr << "error: cannot write into " << dir << '\n';
    return 1;
  }
  std::cout << catalog.languages.size() << " languages, " << catalog.keys.size() << " keys\n";
  return 0;
}
