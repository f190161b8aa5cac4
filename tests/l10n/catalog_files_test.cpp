// The catalog files: the same 441 keys in every language (327 plain texts, the questions
// before a link replaces unsaved work and before the window closes over unsaved moves among
// them, and 114 messages), and each language's typography.
#include "catalog_json.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <vector>

namespace {

using catalog_json::Json;
using catalog_json::kLanguages;
using catalog_json::literalPieces;
using catalog_json::readCatalog;
using catalog_json::TypographyRule;
using catalog_json::typographyRules;

QStringList keysOf(const Json &json) {
  QStringList keys;
  for (const auto &[key, value] : json.items())
    if (key.front() != '@') keys << QString::fromStdString(key);
  return keys;
}

TEST(CatalogFiles, EveryLanguageHasTheSameKeys) {
  const Json en = readCatalog("en");
  const QStringList keys = keysOf(en);
  EXPECT_EQ(keys.size(), 444);
  // A key counts as a message when English also has it with an @ in front; the others are plain
  // texts. A new key therefore changes the total and one of the two parts.
  int messages = 0;
  for (const QString &key : keys)
    messages += en.contains((QStringLiteral("@") + key).toStdString()) ? 1 : 0;
  EXPECT_EQ(messages, 114);
  EXPECT_EQ(keys.size() - messages, 330);
  for (const char *language : kLanguages) {
    const QStringList other = keysOf(readCatalog(language));
    // Compared as sets, so the files may list their keys in different orders.
    EXPECT_EQ(QSet<QString>(other.begin(), other.end()), QSet<QString>(keys.begin(), keys.end()))
        << language;
    EXPECT_EQ(other.size(), 444) << language;
  }
}

TEST(CatalogFiles, TypographyOfEachLanguage) {
  for (const char *language : kLanguages) {
    const QString code = QString::fromUtf8(language);
    const std::vector<TypographyRule> rules = typographyRules(code);
    const Json json = readCatalog(language);
    for (const auto &[key, value] : json.items()) {
      if (key.front() == '@') continue;
      const QString name = QString::fromStdString(key);
      for (const TypographyRule &rule : rules) {
        // Exceptions belong to a rule and not to a language: a key excused from one rule is still
        // held to the others.
        if (rule.exceptions.contains(name)) continue;
        // Only the literal pieces are matched, so the braces and argument names of the message
        // syntax cannot set off a typography rule.
        for (const QString &piece : literalPieces(QString::fromStdString(value.get<std::string>())))
          EXPECT_FALSE(rule.forbidden.match(piece).hasMatch())
              << language << " " << key << ": " << rule.what << " in \"" << piece.toStdString()
              << "\"";
      }
    }
  }
}

}  // namespace

namespace {

// Ukrainian joins a count to the noun it counts with a no-break space, in every plural.
TEST(CatalogFiles, UkrainianCountsHoldTheirNounWithANoBreakSpace) {
  // Captures the name of the argument that is counted; the loop then looks for that name wherever
  // it is printed in the same text.
  static const QRegularExpression plural(QStringLiteral(R"(\{(\w+), plural,)"));
  const Json uk = readCatalog("uk");
  for (const auto &[key, value] : uk.items()) {
    const QString text = QString::fromStdString(value.get<std::string>());
    for (const QRegularExpressionMatch &m : plural.globalMatch(text)) {
      // Matches the printed count, an ordinary space and a letter. With an argument n, "{n} к"
      // fails, while the same text with U+00A0 between them passes.
      const QRegularExpression spaced(QStringLiteral("\\{%1\\} \\p{L}").arg(m.captured(1)));
      EXPECT_FALSE(spaced.match(text).hasMatch()) << key;
    }
  }
}

// Ukrainian counts "кандидат" as a thing, not a being: 1 кандидат, 2 кандидати, 5 кандидатів.
TEST(CatalogFiles, UkrainianCountedCandidatesAreInanimate) {
  // Captures the case word and its body. The body may hold simple placeholders but no nested
  // choice, so with nested choices the innermost cases are matched. Explicit cases such as "two"
  // are not looked at.
  static const QRegularExpression caseBody(
      QStringLiteral(R"((one|few|many|other)\{((?:[^{}]|\{\w+\})*)\})"));
  // The Unicode option lets \w match Cyrillic letters. Without it the capture would stop at
  // "кандидат" and lose the ending that is being checked.
  static const QRegularExpression counted(QStringLiteral("\\{\\w+\\}\u00A0(кандидат\\w*)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  // Ties each case word to its required form: "few" accepts "кандидати" and nothing else.
  const std::map<QString, QString> form = {
      {"one", "кандидат"}, {"few", "кандидати"}, {"many", "кандидатів"}, {"other", "кандидатів"}};
  // Counts the phrases found, so that the test cannot pass because the patterns have stopped
  // matching.
  int seen = 0;
  const Json uk = readCatalog("uk");
  for (const auto &[key, value] : uk.items()) {
    if (key.front() == '@') continue;
    const QString text = QString::fromStdString(value.get<std::string>());
    for (const QRegularExpressionMatch &c : caseBody.globalMatch(text)) {
      for (const QRegularExpressionMatch &m : counted.globalMatch(c.captured(2))) {
        ++seen;
        EXPECT_EQ(m.captured(1), form.at(c.captured(1)))
            << key << " " << c.captured(1).toStdString();
      }
    }
  }
  EXPECT_GE(seen, 12);  // the erase action and both elimination fallbacks
}

// Spanish names a digit with its article ("el 5"), or after a noun that names it.
TEST(CatalogFiles, SpanishDigitsTakeTheirArticle) {
  // Captures the whole run of characters before the space, including attached punctuation: "(el
  // {digit}" gives "(el", which is not in the list. A digit that opens the text has no word before
  // it and is not checked.
  static const QRegularExpression before(QStringLiteral(R"((\S+) \{digit\})"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  // "del" and "al" are "de" and "a" joined with the article. Words are put in lower case before
  // the lookup, so "El" at the start of a sentence passes.
  static const QSet<QString> allowed = {"el", "del", "al", "un", "número", "candidato"};
  const Json es = readCatalog("es");
  for (const auto &[key, value] : es.items()) {
    if (key.front() == '@') continue;
    const QString text = QString::fromStdString(value.get<std::string>());
    for (const QRegularExpressionMatch &m : before.globalMatch(text))
      EXPECT_TRUE(allowed.contains(m.captured(1).toLower()))
          << key << ": " << m.captured().toStdString();
  }
}

// Keys that name the same thing carry the same text in every language.
TEST(CatalogFiles, SharedTextsAgreeInEveryLanguage) {
  // The two keys of a pair must be changed together in each language, or the comparison below
  // fails.
  const std::pair<const char *, const char *> everywhere[] = {
      {"mapTypeSquare", "variantSquare"},
      {"mapTypeIrregular", "variantIrregular"},
      {"editableGridIrregular", "variantIrregular"},
      {"solveLevelDoubleRestriction", "techniqueDoubleRestriction"},
      {"solveLevelSwordfish", "techniqueSwordfish"},
      {"solveLevelJellyfish", "techniqueJellyfish"},
      {"solveLevelXChain", "techniqueXChain"},
      {"solveLevelXyChain", "techniqueXYChain"},
      {"solveLevelFrankenFish", "techniqueFrankenFish"},
      {"solveLevelBruteForce", "techniqueBruteForce"},
      {"importFactDifficulty", "newGameDifficulty"},
      {"editableGridUndo", "toolbarUndo"},
      {"editableGridRedo", "toolbarRedo"},
      {"bugReportTooltip", "bugReportTitle"},
      {"bugReportCancel", "gameCancel"},
  };
  // English is left out because it may word these differently; for the first pair the check near
  // the end even demands a difference.
  const std::pair<const char *, const char *> outsideEnglish[] = {
      {"solveLevelRestriction", "techniqueLockedCandNakedPair"},
      {"solveLevelByMultipleDigits", "techniqueHiddenNakedTripleQuad"},
  };
  for (const char *language : kLanguages) {
    const Json json = readCatalog(language);
    for (const auto &[a, b] : everywhere)
      EXPECT_EQ(json[a], json[b]) << language << " " << a << " " << b;
    if (std::string(language) == "en") continue;
    for (const auto &[a, b] : outsideEnglish)
      EXPECT_EQ(json[a], json[b]) << language << " " << a << " " << b;
  }
  const Json en = readCatalog("en");
  // Keeps the exception honest: should the two English texts become equal, this fails and the pair
  // can move to the list for all languages.
  EXPECT_NE(en["solveLevelRestriction"], en["techniqueLockedCandNakedPair"]);
  const Json ja = readCatalog("ja");
  // Asked of Japanese alone, since other languages may use different words for these two keys.
  EXPECT_EQ(ja["solveLevelByDigit"], ja["techniqueHiddenSingle"]);
  EXPECT_EQ(ja["techniqueAlmostLockedSet"], "ALS");
}

}  // namespace
