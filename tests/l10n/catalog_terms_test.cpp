// Terminology of the catalogs: words a language must not use, the clue word kept apart
// from the hint word, technique names that two keys share, the mark in a range of
// numbers, and labels that other texts name.
#include "catalog_json.h"
#include "message.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using catalog_json::Json;
using catalog_json::kLanguages;
using catalog_json::literalPieces;
using catalog_json::readCatalog;

QString text(const Json &json, const std::string &key) {
  return QString::fromStdString(json.at(key).get<std::string>());
}

QRegularExpression re(const char16_t *pattern) {
  return QRegularExpression(
      QString::fromUtf16(pattern),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

std::vector<std::string> keysOf(const Json &json) {
  std::vector<std::string> keys;
  for (const auto &[key, value] : json.items())
    if (key.front() != '@') keys.push_back(key);
  return keys;
}

// Keys whose English text matches the pattern.
std::vector<std::string> englishKeysNaming(const char16_t *pattern) {
  const Json en = readCatalog("en");
  std::vector<std::string> keys;
  for (const std::string &key : keysOf(en))
    if (re(pattern).match(text(en, key)).hasMatch()) keys.push_back(key);
  return keys;
}

struct Exception {
  const char *key;
  const char *why;
};

struct ForbiddenTerm {
  const char *language;
  const char *what;
  const char16_t *pattern;  // matched, case-insensitively, against each literal piece
  const char16_t *allowed;  // uses cut out of a piece before the match, or null
  std::vector<Exception> exceptions;
};

// The keys that do cancel, and the import screen's own undo of the X reading.
const std::vector<Exception> kCancelKeys = {
    {"gameCancel", "Cancel"},
    {"newGameCancel", "Cancel"},
    {"albumDeleteCancel", "Cancel"},
    {"bugReportCancel", "Cancel"},
    {"importNotAnX", "takes back the X reading, not a move"}};

const ForbiddenTerm kForbiddenTerms[] = {
    {"fr",
     "«ligne» names a row; a house that may be a column or a diagonal is no «ligne»",
     u"\\blignes?\\b",
     u"lignes? ou (la même )?colonnes?|lignes? et (de |une )?colonnes?|lignes?, (une |la "
     u")?colonnes?"
     u"|lignes \\(ou colonnes\\)|\\(ou lignes\\)|lignes? \uFFFC|^lignes?$",
     {{"importFormatGridLines", "lines of text in a grid file, not houses"}}},
    {"de",
     "«auf einer/dieser Ziffer» is a calque of «on a digit»; German says «für die/eine Ziffer»",
     u"\\bauf (einer|dieser|der) (einzigen )?Ziffer\\b",
     nullptr,
     {}},
    {"uk",
     "«на одній/цій цифрі» is a calque of «on a digit»; Ukrainian says «для»",
     u"(^|\\s)на (одній|цій|тій) цифрі",
     nullptr,
     {}},
    {"uk", "«одиниця» is the digit one; a single is «одинак»", u"одиниц", nullptr, {}},
    {"uk", "the swordfish is «Меч-риба»", u"риба-меч", nullptr, {}},
    {"ja", "the puzzle is ナンプレ", u"数独", nullptr, {}},
    {"fr", "«un différent» without its noun", u"\\bchacune? un différent\\b", nullptr, {}},
    {"es",
     "«dónde voy» means where I am going; where I am is «por dónde voy»",
     u"(?<!por )\\bdónde voy\\b",
     nullptr,
     {}},
    {"fr",
     "«annuler» is Cancel; a text that sends the player to the Undo key says «défaire»",
     u"\\bannul",
     nullptr,
     kCancelKeys},
    {"uk",
     "«скасувати» is Cancel; a text that sends the player to the Undo key says «відмінити»",
     u"скасу",
     nullptr,
     kCancelKeys},
    {"fr",
     "a peek names no feature; the event is a used hint",
     u"coup d\u2019\u0153il",
     nullptr,
     {}},
    {"uk", "a peek names no feature; the event is a used hint", u"підгляд", nullptr, {}},
    {"fr",
     "«désactivez-la» points back to the game, not to the option",
     u"désactivez-la",
     nullptr,
     {}},
    {"es", "«desactívala» points back to the game, not to the option", u"desactívala", nullptr, {}},
    {"es",
     "«regiones que se tocan» reads as regions that are tapped",
     u"que se tocan",
     nullptr,
     {}},
};

TEST(CatalogTerms, NoLanguageUsesItsForbiddenTerms) {
  for (const ForbiddenTerm &rule : kForbiddenTerms) {
    const Json json = readCatalog(rule.language);
    const QRegularExpression forbidden = re(rule.pattern);
    const QRegularExpression allowed = rule.allowed ? re(rule.allowed) : QRegularExpression();
    std::set<std::string> excepted;
    for (const Exception &e : rule.exceptions) {
      EXPECT_TRUE(json.contains(e.key)) << rule.language << " " << e.key;
      excepted.insert(e.key);
    }
    for (const std::string &key : keysOf(json)) {
      if (excepted.count(key)) continue;
      for (QString piece : literalPieces(text(json, key))) {
        if (rule.allowed) piece.replace(allowed, QStringLiteral(" "));
        EXPECT_FALSE(forbidden.match(piece).hasMatch())
            << rule.language << " " << key << ": " << rule.what << ", in \"" << piece.toStdString()
            << "\"";
      }
    }
  }
}

// The word for a clue (a given digit) and the word of the hint key, as each language
// writes them; matched case-insensitively anywhere in a text.
struct ClueAndHint {
  const char *language;
  const char16_t *hintWord;
  const char16_t *clueWord;
};

const ClueAndHint kClueAndHint[] = {
    {"en", u"hint", u"clue"},    {"de", u"hinweis", u"vorgabe"}, {"es", u"pista", u"inicial"},
    {"fr", u"indice", u"donné"}, {"ja", u"ヒント", u"初期数字"}, {"uk", u"підказ", u"початков"},
};

TEST(CatalogTerms, ClueWordIsNotTheHintWord) {
  const std::vector<std::string> clueKeys = englishKeysNaming(u"\\bclues?\\b");
  const std::vector<std::string> hintKeys = englishKeysNaming(u"\\bhints?\\b");
  ASSERT_GE(clueKeys.size(), 6u);
  ASSERT_GE(hintKeys.size(), 10u);
  for (const ClueAndHint &rule : kClueAndHint) {
    const Json json = readCatalog(rule.language);
    const QString hint = QString::fromUtf16(rule.hintWord),
                  clue = QString::fromUtf16(rule.clueWord);
    EXPECT_TRUE(text(json, "toolbarHint").contains(hint, Qt::CaseInsensitive)) << rule.language;
    for (const std::string &key : clueKeys) {
      const QString t = text(json, key);
      EXPECT_TRUE(t.contains(clue, Qt::CaseInsensitive) && !t.contains(hint, Qt::CaseInsensitive))
          << rule.language << " " << key
          << " names a clue without the clue word, or with the hint word: " << t.toStdString();
    }
    for (const std::string &key : hintKeys) {
      const QString t = text(json, key);
      EXPECT_TRUE(t.contains(hint, Qt::CaseInsensitive) && !t.contains(clue, Qt::CaseInsensitive))
          << rule.language << " " << key
          << " names a hint without the hint word, or with the clue word: " << t.toStdString();
    }
  }
}

// The flat text of a message: literals, {argument}s, and every case of its choices.
std::string flatText(const l10n_gen::Message &message) {
  std::string out;
  for (const l10n_gen::Part &part : message) {
    switch (part.kind) {
      case l10n_gen::PartKind::literal: out += part.text; break;
      case l10n_gen::PartKind::argument: out += "{" + part.text + "}"; break;
      case l10n_gen::PartKind::constant: out += "{$" + part.text + "}"; break;
      default:
        for (const l10n_gen::Case &c : part.cases) out += flatText(c.body) + "\n";
    }
  }
  return out;
}

// The body of one case of the first choice on the argument, depth first.
std::optional<l10n_gen::Message> caseOf(const l10n_gen::Message &message,
                                        const std::string &argument, const std::string &word) {
  for (const l10n_gen::Part &part : message) {
    for (const l10n_gen::Case &c : part.cases) {
      if (part.text == argument && c.word == word) return c.body;
      if (auto inner = caseOf(c.body, argument, word)) return inner;
    }
  }
  return std::nullopt;
}

// The technique name of nameKey stands inside the text of key, or inside the one case
// of key that argument and word pick.
struct SharedName {
  const char *key;
  const char *argument;  // empty: the whole text
  const char *word;
  const char *nameKey;
  std::vector<std::string> languages;  // empty: every language
};

const SharedName kSharedNames[] = {
    // Ukrainian names the finned fish in the fishSize choice itself.
    {"proseFinnedFish", "fishSize", "2", "techniqueFinnedXWing", {"uk"}},
    {"proseFinnedFish", "fishSize", "3", "techniqueFinnedSwordfish", {"uk"}},
    {"proseFinnedFish", "fishSize", "4", "techniqueFinnedJellyfish", {"uk"}},
    {"proseFinnedFish", "fishSize", "3", "techniqueSwordfish", {"uk"}},
    {"proseFinnedFish", "fishSize", "4", "techniqueJellyfish", {"uk"}},
    {"proseFinnedFish", "", "", "techniqueFinnedFish", {"ja"}},
    {"proseFishFallback", "size", "3", "techniqueSwordfish", {}},
    {"proseFishFallback", "size", "4", "techniqueJellyfish", {}},
    {"techniqueFinnedXWing", "", "", "techniqueXWing", {}},
    {"techniqueFinnedSwordfish", "", "", "techniqueSwordfish", {}},
    {"techniqueFinnedJellyfish", "", "", "techniqueJellyfish", {}},
    {"techniqueFrankenXWing", "", "", "techniqueXWing", {}},
    {"techniqueFrankenSwordfish", "", "", "techniqueSwordfish", {}},
    {"techniqueFrankenJellyfish", "", "", "techniqueJellyfish", {}},
    {"techniqueHiddenSingleBox", "", "", "techniqueHiddenSingle", {}},
    {"techniqueHiddenSingleGroup", "", "", "techniqueHiddenSingle", {}},
    {"techniqueHiddenSingleLine", "", "", "techniqueHiddenSingle", {}},
    {"proseXChain", "", "", "techniqueXChain", {}},
    {"proseXChainFallback", "", "", "techniqueXChain", {}},
    {"proseXYChain", "", "", "techniqueXYChain", {}},
    {"proseEmptyRectangle", "", "", "techniqueEmptyRectangle", {}},
    {"proseXYWing", "", "", "techniqueXYWing", {}},
    {"proseXYZWing", "", "", "techniqueXYZWing", {}},
    {"proseWWing", "", "", "techniqueWWing", {}},
};

TEST(CatalogTerms, KeysAgreeOnTechniqueNames) {
  for (const SharedName &rule : kSharedNames) {
    std::vector<std::string> languages = rule.languages;
    if (languages.empty()) languages.assign(std::begin(kLanguages), std::end(kLanguages));
    for (const std::string &language : languages) {
      const Json json = readCatalog(language.c_str());
      const l10n_gen::ParseResult parsed =
          l10n_gen::parseMessage(json.at(rule.key).get<std::string>());
      ASSERT_TRUE(parsed.error.empty()) << language << " " << rule.key;
      std::optional<l10n_gen::Message> body = parsed.message;
      if (*rule.argument) body = caseOf(parsed.message, rule.argument, rule.word);
      ASSERT_TRUE(body.has_value()) << language << " " << rule.key << " has no case " << rule.word;
      const QString where = QString::fromStdString(flatText(*body));
      const QString name = text(json, rule.nameKey);
      EXPECT_TRUE(where.contains(name, Qt::CaseInsensitive))
          << language << " " << rule.key << (*rule.argument ? " case " : "") << rule.word
          << " does not name " << rule.nameKey << " \"" << name.toStdString()
          << "\": " << where.toStdString();
    }
  }
}

// Two numbers joined by a dash or tilde form a range, written with the language's mark
// and no spaces: the en dash, the wave dash in Japanese, and in English the hyphen of
// its own texts.
struct RangeMark {
  const char *language;
  QChar mark;
};

const RangeMark kRangeMarks[] = {{"en", u'-'},      {"de", u'\u2013'}, {"es", u'\u2013'},
                                 {"fr", u'\u2013'}, {"ja", u'\u301C'}, {"uk", u'\u2013'}};

TEST(CatalogTerms, RangesOfNumbersTakeTheLanguagesMark) {
  const QRegularExpression range(
      QStringLiteral("\\d(\\s*)([-\u2010-\u2014\u2212\u301C~\uFF5E])(\\s*)\\d"),
      QRegularExpression::UseUnicodePropertiesOption);
  for (const RangeMark &rule : kRangeMarks) {
    const Json json = readCatalog(rule.language);
    for (const std::string &key : keysOf(json))
      for (const QString &piece : literalPieces(text(json, key)))
        for (const QRegularExpressionMatch &m : range.globalMatch(piece))
          EXPECT_TRUE(m.captured(2) == rule.mark && m.captured(1).isEmpty() &&
                      m.captured(3).isEmpty())
              << rule.language << " " << key << ": range \"" << m.captured(0).toStdString()
              << "\" wants " << QString(rule.mark).toStdString();
  }
}

// A text that names the label of a key names it exactly, and that label does not read
// as the label of another control on the same screen.
struct NamedLabel {
  const char *key;
  const char *labelKey;
  const char *otherKey;  // a label it must differ from
};

const NamedLabel kNamedLabels[] = {
    // The start-over dialog points to the Undo key and has a Cancel button of its own.
    {"gameStartOverContent", "toolbarUndo", "gameCancel"},
};

TEST(CatalogTerms, NamedLabelsAreExactAndDistinct) {
  for (const char *language : kLanguages) {
    const Json json = readCatalog(language);
    for (const NamedLabel &rule : kNamedLabels) {
      const QString label = text(json, rule.labelKey);
      EXPECT_TRUE(text(json, rule.key).contains(label))
          << language << " " << rule.key << " " << rule.labelKey;
      EXPECT_NE(label, text(json, rule.otherKey))
          << language << " " << rule.labelKey << " " << rule.otherKey;
    }
  }
}

// A subtitle that explains the segments of a choice names each one by its label, in
// order, each followed by a colon.
struct SegmentSubtitle {
  const char *key;
  std::vector<const char *> segmentKeys;
};

const SegmentSubtitle kSegmentSubtitles[] = {
    {"settingsAutoAnswerSubtitle",
     {"settingsAutoAnswerOff", "settingsAutoAnswerTouch", "settingsAutoAnswerAuto"}},
};

TEST(CatalogTerms, SubtitlesNameTheSegmentsByTheirLabels) {
  for (const char *language : kLanguages) {
    const Json json = readCatalog(language);
    for (const SegmentSubtitle &rule : kSegmentSubtitles) {
      const QString subtitle = text(json, rule.key);
      qsizetype from = 0;
      for (const char *segment : rule.segmentKeys) {
        const QRegularExpression named(QRegularExpression::escape(text(json, segment)) +
                                       QStringLiteral("\u00A0?[:\uFF1A]"));
        const QRegularExpressionMatch m = named.match(subtitle, from);
        const bool first = segment == rule.segmentKeys.front();
        EXPECT_TRUE(m.hasMatch() && (!first || m.capturedStart() == 0))
            << language << " " << rule.key << " does not name " << segment << " \""
            << text(json, segment).toStdString() << "\": " << subtitle.toStdString();
        if (m.hasMatch()) from = m.capturedEnd();
      }
    }
  }
}

}  // namespace
