// The select and plural cases each language gives its messages.
#include "catalog_json.h"
#include "message.h"

#include <gtest/gtest.h>

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using catalog_json::Json;
using CaseSet = std::set<std::string>;
using l10n_gen::PartKind;

using catalog_json::readCatalog;

// Each choice of a message as "select:name" or "plural:name" with its case words.
std::multimap<std::string, CaseSet> choicesOf(const l10n_gen::Message &message) {
  // A multimap, because one message may hold several choices on the same argument, each with its
  // own case words.
  std::multimap<std::string, CaseSet> out;
  for (const l10n_gen::Part &part : message) {
    if (part.kind != PartKind::select && part.kind != PartKind::plural) continue;
    CaseSet words;
    for (const l10n_gen::Case &c : part.cases) {
      words.insert(c.word);
      // Choices nested in a case body join the same flat list, so a plural inside a select is
      // compared like one at the top.
      out.merge(choicesOf(c.body));
    }
    out.emplace(std::string(part.kind == PartKind::select ? "select:" : "plural:") + part.text,
                words);
  }
  return out;
}

// The key must exist in the catalog, as the const lookup neither adds a missing key nor reports
// it. A parse error is recorded as a failure, and the test goes on with the message it got.
std::multimap<std::string, CaseSet> choicesOf(const Json &json, const std::string &key) {
  const l10n_gen::ParseResult parsed = l10n_gen::parseMessage(json[key].get<std::string>());
  EXPECT_TRUE(parsed.error.empty()) << key << ": " << parsed.error;
  return choicesOf(parsed.message);
}

std::set<CaseSet> pluralCases(const std::multimap<std::string, CaseSet> &choices) {
  // Argument names are dropped and equal case sets merge, so two plurals with the same cases leave
  // one entry.
  std::set<CaseSet> out;
  for (const auto &[name, words] : choices)
    if (name.rfind("plural:", 0) == 0) out.insert(words);
  return out;
}

// A language may repeat a choice where its grammar wants the words apart.
std::set<std::pair<std::string, CaseSet>> selectsOf(
    const std::multimap<std::string, CaseSet> &choices) {
  // Being a set, it counts a repeated choice once, so a repeat does not show up as a difference
  // from English.
  std::set<std::pair<std::string, CaseSet>> out;
  for (const auto &[name, words] : choices)
    if (name.rfind("select:", 0) == 0) out.emplace(name, words);
  return out;
}

CaseSet japanesePlural(const std::string &key) {
  // Japanese has the single plural category "other"; the words beside it are explicit cases for
  // particular counts.
  if (key == "explainChainSummary") return {"one", "other"};
  if (key == "importProgressDigits") return {"zero", "other"};
  if (key == "explainHiddenSubsetVictim" || key == "editableGridEraseSwept")
    return {"one", "two", "other"};
  return {"other"};
}

CaseSet ukrainianPlural(const std::string &key) {
  // The four plural categories of Ukrainian, to which some keys add an explicit count. For
  // importProgressDigits the result is zero, one, few, many and other.
  CaseSet out = {"one", "few", "many", "other"};
  if (key == "explainHiddenSubsetVictim" || key == "editableGridEraseSwept") out.insert("two");
  if (key == "importProgressDigits") out.insert("zero");
  return out;
}

TEST(CatalogCases, EveryLanguageKeepsTheSelectCasesAndItsOwnPluralCases) {
  const Json en = readCatalog("en");
  const std::map<std::string, Json> others = {{"de", readCatalog("de")},
                                              {"es", readCatalog("es")},
                                              {"fr", readCatalog("fr")},
                                              {"ja", readCatalog("ja")},
                                              {"uk", readCatalog("uk")}};
  int pluralKeys = 0;
  for (const auto &[key, value] : en.items()) {
    // Keys that start with @ describe another key and hold no message text.
    if (key.front() == '@') continue;
    const auto english = choicesOf(en, key);
    const bool plural = !pluralCases(english).empty();
    pluralKeys += plural ? 1 : 0;
    for (const auto &[language, json] : others) {
      const auto theirs = choicesOf(json, key);
      EXPECT_EQ(selectsOf(theirs), selectsOf(english)) << language << " " << key;
      const std::set<CaseSet> cases = pluralCases(theirs);
      // One expected set means that all plurals in the message must share the same cases. Where
      // English has no plural, Japanese must have none either.
      if (language == "ja") {
        if (plural)
          EXPECT_EQ(cases, std::set<CaseSet>{japanesePlural(key)}) << key;
        else
          EXPECT_TRUE(cases.empty()) << key;
      } else if (language == "uk") {
        // The two chain texts need a plural in Ukrainian whether or not English has one.
        if (plural || key == "proseXChain" || key == "proseXYChain")
          EXPECT_EQ(cases, std::set<CaseSet>{ukrainianPlural(key)}) << key;
        else
          EXPECT_TRUE(cases.empty()) << key;
      } else {
        EXPECT_EQ(cases, pluralCases(english)) << language << " " << key;
      }
    }
  }
  // Guards against an empty success: if plurals were no longer recognised, both sides would be
  // empty and still agree. Adding a message with a plural in English raises this number.
  EXPECT_EQ(pluralKeys, 15);
}

// Fixes the English sets themselves, since the test above uses English as its measure and would
// accept a case lost there and in the languages that follow it.
TEST(CatalogCases, EnglishPluralsHaveTheirExplicitCases) {
  const Json en = readCatalog("en");
  EXPECT_EQ(pluralCases(choicesOf(en, "importProgressDigits")),
            (std::set<CaseSet>{{"zero", "one", "other"}}));
  EXPECT_EQ(pluralCases(choicesOf(en, "explainHiddenSubsetVictim")),
            (std::set<CaseSet>{{"one", "two", "other"}}));
  EXPECT_EQ(pluralCases(choicesOf(en, "editableGridEraseSwept")),
            (std::set<CaseSet>{{"one", "two", "other"}}));
  EXPECT_EQ(pluralCases(choicesOf(en, "hintEraseNCandidate")),
            (std::set<CaseSet>{{"one", "other"}}));
}

}  // namespace
