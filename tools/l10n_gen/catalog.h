#pragma once

#include "message.h"

#include <map>
#include <string>
#include <vector>

namespace l10n_gen {

enum class ParameterType { text, integer, anyValue };

struct Parameter {
  std::string name;
  ParameterType type = ParameterType::text;
};

struct KeyDeclaration {
  std::string key;
  std::vector<Parameter> parameters;
};

struct Language {
  std::string code;  // the file's stem, e.g. "de"
  std::map<std::string, Message> messages;
};

struct Catalog {
  std::vector<KeyDeclaration> keys;  // in the template's order
  std::vector<Language> languages;   // in the order of the files given
};

// Reads the template (the language whose file declares the parameters) and every
// language file, and checks each language against the template. Problems are
// appended to `errors`, one line each; the catalog is usable only when none arose.
Catalog loadCatalog(const std::string &templatePath, const std::vector<std::string> &languagePaths,
                    std::vector<std::string> &errors);

// The separator that must follow the lead marker in a language, or empty when unknown.
std::string leadSeparator(const std::string &languageCode);

}  // namespace l10n_gen
