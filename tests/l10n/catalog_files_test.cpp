// The catalog files: the same 416 keys in every language, and each language's typography.
#include "catalog_json.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace {

using catalog_json::Json;
using catalog_json::kLanguages;
using catalog_json::literalPieces;
using catalog_json::readCatalog;

QStringList keysOf(const Json &json) {
  QStringList keys;
  for (const auto &[key, value] : json.items())
    if (key.front() != '@') keys << QString::fromStdString(key);
  return keys;
}

TEST(CatalogFiles, EveryLanguageHasTheSameKeys) {
  const Json en = readCatalog("en");
  const QStringList keys = keysOf(en);
  EXPECT_EQ(keys.size(), 416);
  int messages = 0;
  for (const QString &key : keys)
    messages += en.contains((QStringLiteral("@") + key).toStdString()) ? 1 : 0;
  EXPECT_EQ(messages, 107);
  EXPECT_EQ(keys.size() - messages, 309);
  for (const char *language : kLanguages) {
    const QStringList other = keysOf(readCatalog(language));
    EXPECT_EQ(QSet<QString>(other.begin(), other.end()), QSet<QString>(keys.begin(), keys.end()))
        << language;
    EXPECT_EQ(other.size(), 416) << language;
  }
}

struct Rule {
  const char *what;
  QRegularExpression forbidden;  // matched against each literal piece
  QSet<QString> exceptions;      // keys allowed to break the rule
};

QRegularExpression re(const char16_t *pattern) {
  return QRegularExpression(QString::fromUtf16(pattern));
}

std::vector<Rule> rulesFor(const QString &language) {
  if (language == u"en")
    return {
        {"em dash without a space on each side", re(u"[^ ]\u2014|\u2014[^ ]"), {}},
        {"en dash", re(u"\u2013"), {}},
        {"space before an ellipsis, or three dots", re(u" \u2026|\\.\\.\\."), {}},
        {"typographic quotes", re(u"[\u2018\u2019\u201C\u201D\u201E\u00AB\u00BB]"), {}},
    };
  if (language == u"de")
    return {
        {"em dash (German writes an en dash)", re(u"\u2014"), {}},
        {"en dash neither between spaces nor in a range of numbers",
         re(u"(?<!\\d)\u2013(?! )|(?<! )\u2013(?!\\d)"),
         {}},
        {"ellipsis without a no-break space before it", re(u"[^\u00A0]\u2026"), {}},
        {"quotes other than \u201E\u201C", re(u"[\"\u201D\u00AB\u00BB]"), {}},
    };
  if (language == u"es")
    return {
        {"em dash outside titles and share subjects",
         re(u"\u2014"),
         {"albumSectionTitle", "shareSubject", "shareSubjectProgress",
          "importDifficultyWithTechnique"}},
        {"question without \u00BF", re(u"^[^\u00BF]*\\?"), {}},
        {"exclamation without \u00A1", re(u"^[^\u00A1]*!"), {}},
        {"space inside angle quotes, or straight quotes",
         re(u"\u00AB\\s|\\s\u00BB|[\"\u201C\u201D]"),
         {}},
    };
  if (language == u"fr")
    return {
        {"straight apostrophe", re(u"'"), {}},
        {"no no-break space before : ; ? !", re(u"(^|[^\u00A0])[:;?!](?!//)"), {}},
        {"angle quotes without inner no-break spaces", re(u"\u00AB[^\u00A0]|[^\u00A0]\u00BB"), {}},
        {"straight or English quotes", re(u"[\"\u201C\u201D]"), {}},
    };
  if (language == u"ja")
    return {
        {"ASCII space",
         re(u" "),
         {"settingsVersionFooter", "editableGridRegionStatus", "slideshowPosition"}},
        {"ASCII punctuation", re(u"[,?!()]|:(?!//)|\\.(?![a-z])"), {}},
        {"ASCII solidus",
         re(u"/"),
         {"hintStepOf", "editableGridRegionFill", "editableGridRegionStatus", "slideshowPosition",
          "importFormatsHelper"}},
        {"hyphen in a range of numbers", re(u"\\d-\\d"), {}},
        {"quotes other than corner brackets", re(u"[\"\u201C\u201D\u00AB\u00BB]"), {}},
    };
  if (language == u"uk")
    return {
        {"em dash without a space on each side", re(u"[^ ]\u2014|\u2014[^ ]"), {}},
        {"en dash outside a range of numbers", re(u"[^\\d]\u2013|\u2013[^\\d]"), {}},
        {"straight apostrophe", re(u"'"), {}},
        {"hyphen in a range of numbers", re(u"\\d-\\d"), {}},
        {"space inside angle quotes, or straight quotes",
         re(u"\u00AB\\s|\\s\u00BB|[\"\u201C\u201D]"),
         {}},
    };
  return {};
}

TEST(CatalogFiles, TypographyOfEachLanguage) {
  for (const char *language : kLanguages) {
    const QString code = QString::fromUtf8(language);
    const std::vector<Rule> rules = rulesFor(code);
    const Json json = readCatalog(language);
    for (const auto &[key, value] : json.items()) {
      if (key.front() == '@') continue;
      const QString name = QString::fromStdString(key);
      for (const Rule &rule : rules) {
        if (rule.exceptions.contains(name)) continue;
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

// Ukrainian joins a count to the noun it counts with a no-break space; the progress
// line of the import preview keeps plain spaces.
TEST(CatalogFiles, UkrainianCountsHoldTheirNounWithANoBreakSpace) {
  static const QRegularExpression plural(QStringLiteral(R"(\{(\w+), plural,)"));
  const Json uk = readCatalog("uk");
  for (const auto &[key, value] : uk.items()) {
    if (key == "importProgressDigits") continue;
    const QString text = QString::fromStdString(value.get<std::string>());
    for (const QRegularExpressionMatch &m : plural.globalMatch(text)) {
      const QRegularExpression spaced(QStringLiteral("\\{%1\\} \\p{L}").arg(m.captured(1)));
      EXPECT_FALSE(spaced.match(text).hasMatch()) << key;
    }
  }
}

// Keys that name the same thing carry the same text in every language.
TEST(CatalogFiles, SharedTextsAgreeInEveryLanguage) {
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
  EXPECT_NE(en["solveLevelRestriction"], en["techniqueLockedCandNakedPair"]);
  const Json ja = readCatalog("ja");
  EXPECT_EQ(ja["solveLevelByDigit"], ja["techniqueHiddenSingle"]);
  EXPECT_EQ(ja["techniqueAlmostLockedSet"], "ALS");
}

}  // namespace
