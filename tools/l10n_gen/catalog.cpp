/*
 * Turns a template JSON file and a set of language files into one catalog, collecting every
 * problem found as a line of text instead of stopping at the first. The template is read first,
 * because its keys and declared parameters decide what is looked up in each language file. Its own
 * texts are parsed as well and serve as the reference for which arguments a translation may leave
 * out. Each language text is then parsed and checked for arguments, constants, choices and lead
 * markers. A language file that cannot be read is skipped, while an unreadable template ends the
 * load with an empty catalog.
 */
#include "catalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace l10n_gen {
namespace {

using Json = nlohmann::ordered_json;

// The spaces belong to the separators and are compared byte for byte. A language without an entry
// here gets an error for each of its Lead keys, so a new language needs a line in this table.
const std::map<std::string, std::string> kLeadSeparators = {
    {"en", " \u2014 "}, {"fr", " \u2014 "}, {"uk", " \u2014 "},
    {"de", " \u2013 "}, {"es", ": "},       {"ja", "\uFF1A"},
};
// Names allowed in {$name}. The parser has already removed the '$', so they are listed without it.
const std::set<std::string> kConstants = {"webDomain", "outsideSiteHost"};

// On false exactly one error has been added, so callers need not report the failure again.
bool readJson(const std::string &path, Json &out, std::vector<std::string> &errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot be read");
    return false;
  }
  try {
    out = Json::parse(in);
  } catch (const Json::exception &e) {
    errors.push_back(path + ": not valid JSON: " + e.what());
    return false;
  }
  // An array or a bare number is valid JSON too, but the later lookups by key need an object.
  if (!out.is_object()) {
    errors.push_back(path + ": the top level is not an object");
    return false;
  }
  return true;
}

std::string fileName(const std::string &path) {
  return std::filesystem::path(path).filename().string();
}

// Leaves type untouched when the name is unknown.
bool parseType(const std::string &name, ParameterType &type) {
  if (name == "String")
    type = ParameterType::text;
  else if (name == "int")
    type = ParameterType::integer;
  else if (name == "Object")
    type = ParameterType::anyValue;
  else
    return false;
  return true;
}

// A malformed entry is reported and left out while the rest are kept. List order matters, since
// checkLead takes the first parameter as the marker.
std::vector<Parameter> readDeclaration(const std::string &where, const Json &decl,
                                       std::vector<std::string> &errors) {
  std::vector<Parameter> out;
  // The contains tests must come first: operator[] on a const Json must not be given a missing
  // key.
  if (!decl.is_object() || !decl.contains("parameters") || !decl["parameters"].is_array()) {
    errors.push_back(where + ": declaration needs a \"parameters\" list");
    return out;
  }
  for (const Json &p : decl["parameters"]) {
    Parameter param;
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
        !p["type"].is_string() || !parseType(p["type"].get<std::string>(), param.type)) {
      errors.push_back(where + ": each parameter needs a name and a type String, int or Object");
      continue;
    }
    param.name = p["name"].get<std::string>();
    out.push_back(param);
  }
  return out;
}

// Template keys and their declared parameters.
std::vector<KeyDeclaration> readKeys(const std::string &path, const Json &json,
                                     std::vector<std::string> &errors) {
  std::vector<KeyDeclaration> keys;
  for (const auto &[key, value] : json.items()) {
    // A leading '@' marks data about a key, not a text: "@title" holds the declaration of "title".
    if (key.empty() || key[0] == '@') continue;
    KeyDeclaration decl{key, {}};
    const std::string at = "@" + key;
    // A key without a declaration simply has no parameters, so any argument in its texts is
    // reported later by checkMessage.
    if (json.contains(at))
      decl.parameters = readDeclaration(fileName(path) + ": " + key, json[at], errors);
    keys.push_back(std::move(decl));
  }
  // The reverse check: "@title" without "title" is an error, while names starting with "@@" and a
  // lone "@" pass.
  for (const auto &[key, value] : json.items())
    if (key.size() > 1 && key[0] == '@' && key[1] != '@' && !json.contains(key.substr(1)))
      errors.push_back(fileName(path) + ": declaration " + key + " has no key");
  return keys;
}

// The pointer refers into decl.parameters and is valid only while that vector is unchanged. Null
// means the name is not declared.
const Parameter *findParameter(const KeyDeclaration &decl, const std::string &name) {
  auto it = std::find_if(decl.parameters.begin(), decl.parameters.end(),
                         [&](const Parameter &p) { return p.name == name; });
  return it == decl.parameters.end() ? nullptr : &*it;
}

void checkConstants(const Message &message, const std::string &where,
                    std::vector<std::string> &errors) {
  for (const Part &part : message) {
    if (part.kind == PartKind::constant && !kConstants.count(part.text))
      errors.push_back(where + ": unknown configuration constant '$" + part.text + "'");
    // Constants may also stand inside choice cases, at any depth.
    for (const Case &c : part.cases) checkConstants(c.body, where, errors);
  }
}

// Only plural needs an int; select accepts every parameter type. An undeclared name is passed over
// here because checkMessage reports it already.
void checkChoiceTypes(const Message &message, const KeyDeclaration &decl, const std::string &where,
                      std::vector<std::string> &errors) {
  for (const Part &part : message) {
    if (part.kind == PartKind::plural) {
      const Parameter *p = findParameter(decl, part.text);
      if (p && p->type != ParameterType::integer)
        errors.push_back(where + ": plural choice on '" + part.text + "', which is not an int");
    }
    for (const Case &c : part.cases) checkChoiceTypes(c.body, decl, where, errors);
  }
}

// True for a name with something before the suffix, so "introLead" counts and "Lead" alone does
// not. The size test also keeps size() - 4 from wrapping around on short keys.
bool isLeadKey(const std::string &key) {
  return key.size() > 4 && key.compare(key.size() - 4, 4, "Lead") == 0;
}

void checkLead(const Message &message, const KeyDeclaration &decl, const std::string &language,
               const std::string &where, std::vector<std::string> &errors) {
  const std::string separator = leadSeparator(language);
  // This must stop here, because an empty separator would match the start of any literal.
  if (separator.empty()) {
    errors.push_back(where + ": no lead separator is known for language '" + language + "'");
    return;
  }
  const bool marker = !decl.parameters.empty() && message.size() >= 2 &&
                      message[0].kind == PartKind::argument &&
                      message[0].text == decl.parameters[0].name;
  const bool joined = marker && message[1].kind == PartKind::literal &&
                      message[1].text.compare(0, separator.size(), separator) == 0;
  if (!joined)
    errors.push_back(where + ": a Lead message must begin with its marker and \"" + separator +
                     "\"");
}

// reference is the template's message for the same key, or null when that text did not parse; then
// only the check for dropped arguments is skipped.
void checkMessage(const Message &message, const Message *reference, const KeyDeclaration &decl,
                  const std::string &language, const std::string &where,
                  std::vector<std::string> &errors) {
  for (const std::string &name : argumentNames(message))
    if (!findParameter(decl, name))
      errors.push_back(where + ": uses argument '" + name + "', which the key does not declare");
  if (auto choice = choiceWithoutOther(message))
    errors.push_back(where + ": the choice on '" + *choice + "' has no other case");
  if (reference) {
    // An argument is required only if the template shows or chooses on it whichever cases are
    // taken. One that the template uses in just some cases may be left out of a translation.
    for (const Parameter &p : decl.parameters)
      if (usesEverywhere(*reference, p.name) && !usesEverywhere(message, p.name))
        errors.push_back(where + ": drops argument '" + p.name + "', which every case needs");
  }
  checkConstants(message, where, errors);
  checkChoiceTypes(message, decl, where, errors);
  if (isLeadKey(decl.key)) checkLead(message, decl, language, where, errors);
}

// Keys that are absent, not strings or unparsable are reported and get no entry in messages, so a
// lookup there can fail even for a declared key.
Language readLanguage(const std::string &path, const Json &json,
                      const std::vector<KeyDeclaration> &keys, std::vector<std::string> &errors) {
  Language lang;
  lang.code = std::filesystem::path(path).stem().string();
  const std::string file = fileName(path);
  std::set<std::string> known;
  for (const KeyDeclaration &decl : keys) {
    known.insert(decl.key);
    if (!json.contains(decl.key)) {
      errors.push_back(file + ": lacks key " + decl.key);
      continue;
    }
    const Json &value = json[decl.key];
    if (!value.is_string()) {
      errors.push_back(file + ": " + decl.key + ": the text is not a string");
      continue;
    }
    ParseResult parsed = parseMessage(value.get<std::string>());
    if (!parsed.error.empty()) {
      errors.push_back(file + ": " + decl.key + ": " + parsed.error);
      continue;
    }
    lang.messages[decl.key] = std::move(parsed.message);
  }
  for (const auto &[key, value] : json.items()) {
    // "@title" is reduced to "title", so a language file may repeat the declaration of a known
    // key. A name starting with "@@" still begins with '@' after this and is ignored.
    const std::string base = !key.empty() && key[0] == '@' ? key.substr(1) : key;
    if (!base.empty() && base[0] != '@' && !known.count(base))
      errors.push_back(file + ": has extra key " + key);
  }
  return lang;
}

}  // namespace

std::string leadSeparator(const std::string &languageCode) {
  auto it = kLeadSeparators.find(languageCode);
  return it == kLeadSeparators.end() ? std::string() : it->second;
}

Catalog loadCatalog(const std::string &templatePath, const std::vector<std::string> &languagePaths,
                    std::vector<std::string> &errors) {
  Catalog catalog;
  Json templateJson;
  if (!readJson(templatePath, templateJson, errors)) return catalog;
  catalog.keys = readKeys(templatePath, templateJson, errors);
  // This parse reports syntax errors in the template but does not run checkMessage on it. That
  // happens only when the template's path is also among languagePaths.
  const Language reference = readLanguage(templatePath, templateJson, catalog.keys, errors);

  for (const std::string &path : languagePaths) {
    Json json;
    if (!readJson(path, json, errors)) continue;
    Language lang = readLanguage(path, json, catalog.keys, errors);
    for (const KeyDeclaration &decl : catalog.keys) {
      auto it = lang.messages.find(decl.key);
      // readLanguage has already reported why this key has no message.
      if (it == lang.messages.end()) continue;
      auto ref = reference.messages.find(decl.key);
      checkMessage(it->second, ref == reference.messages.end() ? nullptr : &ref->second, decl,
                   lang.code, fileName(path) + ": " + decl.key, errors);
    }
    catalog.languages.push_back(std::move(lang));
  }
  return catalog;
}

}  // namespace l10n_gen
