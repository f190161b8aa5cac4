/*
 * Turns a language code into parsed JSON, cuts a message into bare text, and supplies the regular
 * expressions that such text must not match. The rules are only handed out here: the caller does
 * the matching and decides whether a rule's exceptions apply. A pattern sees one piece or block at
 * a time, so ^ and a missing neighbour mean the edge of that piece, not of the whole message.
 * Calls share no changing state and can come in any order.
 */
#include "catalog_json.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace catalog_json {

// A file that can't be opened is recorded as a test failure but doesn't stop the function: readAll
// then yields nothing, and parsing the empty text throws.
Json readCatalog(const char *language) {
  const QString folder = qEnvironmentVariableIsSet("GRIVELLE_L10N_DIR")
                             ? qEnvironmentVariable("GRIVELLE_L10N_DIR")
                             : QStringLiteral(GRIVELLE_SOURCE_DIR "/src/l10n");
  // Both values go into one arg call, so a % sequence inside the folder name isn't taken for a
  // placeholder.
  QFile file(QStringLiteral("%1/%2.json").arg(folder, QString::fromUtf8(language)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return Json::parse(file.readAll().toStdString());
}

QStringList literalPieces(QString message) {
  static const QRegularExpression argument(QStringLiteral(R"(\{\$?[A-Za-z]\w*\})"));
  static const QRegularExpression header(QStringLiteral(R"(\{\w+, (select|plural),\s*)"));
  static const QRegularExpression caseWord(QStringLiteral(R"(\s*[^\s{}]+\{)"));
  // Arguments go first, or their closing braces would be taken for cuts below. Headers go before
  // case words, because in "x{n, plural, " the "x{" looks like the start of a case.
  message.replace(argument, QStringLiteral("\uFFFC"));
  message.replace(header, QStringLiteral("\u0001"));
  message.replace(caseWord, QStringLiteral("\u0001"));
  message.replace(QLatin1Char('}'), QChar(0x0001));
  return message.split(QChar(0x0001), Qt::SkipEmptyParts);
}

namespace {

// Without further options a pattern is case-sensitive, and \d means ASCII digits only.
QRegularExpression re(const char16_t *pattern) {
  return QRegularExpression(QString::fromUtf16(pattern));
}

}  // namespace

std::vector<TypographyRule> typographyRules(const QString &language) {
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
  // A ¿ or ¡ anywhere earlier in the same text satisfies its rule; it need not open that very
  // sentence.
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
        {"ASCII space", re(u" "), {"settingsVersionFooter", "slideshowPosition"}},
        {"middle dot (Japanese writes \u30FB)", re(u"\u00B7"), {}},
        {"ASCII punctuation", re(u"[,?!()]|:(?!//)|\\.(?![a-z])"), {}},
        {"ASCII solidus",
         re(u"/"),
         {"hintStepOf", "editableGridRegionFill", "editableGridRegionStatus", "slideshowPosition",
          "importFormatsHelper"}},
        {"hyphen in a range of numbers", re(u"\\d-\\d"), {}},
        {"quotes other than corner brackets", re(u"[\"\u201C\u201D\u00AB\u00BB]"), {}},
    };
  // In the last rule, the lookbehind for a digit or dot stops a match from starting inside a
  // number: without it, the "2" of "3 / 12 показує" would match.
  if (language == u"uk")
    return {
        {"em dash without a space on each side", re(u"[^ ]\u2014|\u2014[^ ]"), {}},
        {"en dash outside a range of numbers", re(u"[^\\d]\u2013|\u2013[^\\d]"), {}},
        {"straight apostrophe", re(u"'"), {}},
        {"hyphen in a range of numbers", re(u"\\d-\\d"), {}},
        {"space inside angle quotes, or straight quotes",
         re(u"\u00AB\\s|\\s\u00BB|[\"\u201C\u201D]"),
         {}},
        // Not after a times sign or a solidus: 3×3 and 3 / 12 count nothing.
        {"plain space between a number and the word it counts",
         re(u"(?<!\u00D7)(?<!/)(?<!/ )(?<![\\d.])\\d+ [\u0430-\u044F\u0454\u0456\u0457\u0491]"),
         {}},
    };
  // An unlisted language gets no rules, so its texts pass unchecked.
  return {};
}

}  // namespace catalog_json
