/*
 * Picks the parser for pasted text by asking each in turn, and separately names one of the app's
 * own formats when a text only begins like it. Both entry points ignore surrounding whitespace and
 * give nothing for blank text.
 */
#include "import/text_format_detector.h"

#include <QRegularExpression>

#include <array>

#include "app_config.h"

#include "import/text_format_parsers.h"
#include "import/text_whitespace.h"

namespace import {

std::span<const TextFormatParser *const> TextFormatDetector::parsers() {
  static const GvlJsonParser gameFile;
  static const GrivelleUrlParser appLink;
  static const GrivelleWebUrlParser webLink;
  static const SudokuCoachUrlParser outsideSite;
  static const GridLinesParser gridLines;
  static const CsvParser csv;
  static const EightyOneStringParser eightyOne;
  static const PlainGridParser plainGrid;
  // The order decides between formats that overlap: nine lines of nine digits also count 81
  // characters without whitespace, so the grid-lines parser must be asked before the 81-character
  // one.
  static const std::array<const TextFormatParser *, 8> list = {
      &gameFile, &appLink, &webLink, &outsideSite, &gridLines, &csv, &eightyOne, &plainGrid};
  return list;
}

std::optional<ParsedPuzzle> TextFormatDetector::parse(QStringView text) const {
  if (detail::trimmedText(text).isEmpty()) return std::nullopt;
  for (const TextFormatParser *parser : parsers()) {
    if (!parser->detect(text)) continue;
    // A parser may accept a text in detect and still fail to read it; the search then goes on with
    // the next one.
    if (std::optional<ParsedPuzzle> parsed = parser->parse(text)) return parsed;
  }
  return std::nullopt;
}

std::optional<QString> TextFormatDetector::incompleteFormat(QStringView text) {
  const QStringView trimmed = detail::trimmedText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  static const QRegularExpression appLink(QStringLiteral("^grivelle:/{0,2}import\\?"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (appLink.match(trimmed).hasMatch()) return QStringLiteral("grivelle-url");
  // Asks for "c=" but not for 81 clues, so a link cut within its clues still matches. Whitespace
  // after the "?" rules the text out.
  static const QRegularExpression webLink(
      QStringLiteral("^(?:https?://)?(?:www\\.)?") +
          QRegularExpression::escape(QString::fromUtf8(grivelle::config::kWebDomain)) +
          QStringLiteral("/[^\\s?]*\\?\\S*\\bc=\\S*$"),
      QRegularExpression::CaseInsensitiveOption);
  // A link is short: a long text is no link.
  constexpr qsizetype kLongestLink = 8 * 1024;
  // The length is tested first, so the pattern never runs over a long text.
  if (trimmed.size() <= kLongestLink && webLink.match(trimmed).hasMatch())
    return QStringLiteral("grivelle-web");
  // A game file's keys stand in alphabetical order: a cut one keeps at least its first.
  if (trimmed.startsWith(u'{')) {
    for (const char16_t *key : {u"\"adjType\"", u"\"mapType\"", u"\"puzzleBytes\""}) {
      if (trimmed.contains(QStringView(key))) return QStringLiteral("gvljson");
    }
  }
  return std::nullopt;
}

}  // namespace import
