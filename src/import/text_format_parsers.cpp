/*
 * Holds the detect and parse steps of the text formats. Parsers keep no state, so parse repeats
 * the search that detect made, through the same helper or pattern. Links with a query go on to
 * parseImportQuery and the 81-cell formats to squareFrom81, while a game file is read and checked
 * here. A failed parse gives an empty result, which lets the caller try another format.
 */
#include "import/text_format_parsers.h"

#include <QRegularExpression>

#include <string>
#include <string_view>

#include "app_config.h"
#include "import/import_query.h"
#include "import/text_whitespace.h"
#include "models/json_reader.h"
#include "models/puzzle_state.h"
#include "models/saved_game.h"
#include "sudoku_state_layout.h"

namespace import {

using detail::isTextSpace;
using detail::leftTrimmedText;
using detail::trimmedText;

namespace {

// The detector's incompleteFormat has its own copy of this pattern; the two must stay alike for a
// link that fails here to be reported as an app link.
const QRegularExpression &appLinkRe() {
  static const QRegularExpression re(QStringLiteral("^grivelle:/{0,2}import\\?"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Not anchored at the start, so the link may follow other text. After the 81 cells must come "/",
// "?", "#" or the end, which keeps a run of 82 digits from matching by its first 81. An optional
// language segment such as "en/" or "pt-br/" is skipped; capture 1 is the kind and capture 2 the
// cells.
const QRegularExpression &outsideSiteRe() {
  static const QRegularExpression re(
      QStringLiteral("https?://(?:www\\.)?") +
      QRegularExpression::escape(QString::fromUtf8(grivelle::config::kOutsideSiteHost)) +
      QStringLiteral("/(?:[a-z]{2}(?:-[a-z]{2})?/)?([a-z-]+)/([0-9.]{81})(?:[/?#]|\\z)"));
  return re;
}

bool isAsciiWord(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

bool isClueChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'*';
}

bool isQueryEnd(char16_t c) { return c == u'#' || isTextSpace(c); }

// Whether [from, to) holds "c=" (either case) at a word boundary followed by 81 clue
// characters. The run of clue characters is measured once per position range.
bool holdsClueKey(QStringView text, qsizetype from, qsizetype to) {
  qsizetype runStart = -1;
  qsizetype runEnd = -1;  // clue characters fill [runStart, runEnd)
  // The key takes two characters and the clues 81, so a range shorter than 83 is never entered and
  // text[i + 1] stays inside it.
  for (qsizetype i = from; i + 2 + 81 <= to; ++i) {
    const char16_t c = text[i].unicode();
    if ((c != u'c' && c != u'C') || text[i + 1] != u'=') continue;
    // Refuses a "c=" that ends a longer name, such as "abc=", but accepts "&c=". The character
    // before the range counts too; for findWebLink that is the "?".
    if (i > 0 && isAsciiWord(text[i - 1].unicode())) continue;
    const qsizetype start = i + 2;
    if (!(start >= runStart && start < runEnd)) {
      runStart = start;
      runEnd = start;
      while (runEnd < to && isClueChar(text[runEnd].unicode())) ++runEnd;
    }
    // A run longer than 81 passes as well: this only says that the text looks like a share link.
    if (runEnd - start >= 81) return true;
  }
  return false;
}

std::optional<QString> outsideSiteHost() {
  return QString::fromUtf8(grivelle::config::kOutsideSiteHost);
}

QString removedChars(QStringView text, bool alsoSeparators) {
  QString out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    if (isTextSpace(c)) continue;
    if (alsoSeparators && (c == u'|' || c == u'+' || c == u'-')) continue;
    out += ch;
  }
  return out;
}

// Gives the 81 cells joined row by row, or nothing unless exactly nine rows are found. "5 3 . | .
// 7 . | . . ." is kept as "53..7....". Which characters fill the cells is not checked here.
std::optional<QString> gridCells(QStringView text) {
  QString joined;
  int lines = 0;
  for (QStringView line : text.tokenize(u'\n')) {
    // Splitting at line feeds leaves a carriage return at the end of each line of a CRLF text;
    // trimming removes it, or it would count as a tenth cell.
    line = trimmedText(line);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    QString kept;
    for (QChar ch : line) {
      const char16_t c = ch.unicode();
      if (c != u'|' && c != u'+' && c != u'-' && c != u' ' && c != u'\t') kept += ch;
      // A grid line holds nine cells: a long line is no grid line.
      if (kept.size() > 9) return std::nullopt;
    }
    // A rule such as "------+-------+------" has nothing left and is not counted as a row.
    if (kept.isEmpty()) continue;
    // The count rises only for a full row, and a tenth row fails at once.
    if (kept.size() != 9 || ++lines > 9) return std::nullopt;
    joined += kept;
  }
  if (lines != 9) return std::nullopt;
  return joined;
}

// Splits the text into exactly 81 trimmed cells. Nine rows of nine values have 72 commas and 8
// line feeds, so 80 separators and 81 cells. A comma after the last value of every row would make
// 90 cells and fail.
std::optional<std::vector<QString>> csvCells(QStringView text) {
  // Trimming comes before the split because a final line feed would otherwise open an 82nd, empty
  // cell.
  text = trimmedText(text);
  if (!text.contains(u',') && !text.contains(u';')) return std::nullopt;
  std::vector<QString> cells;
  qsizetype start = 0;
  // Runs one step past the last character so that the end of the text closes the last cell.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u',' && text[i] != u';' && text[i] != u'\n') continue;
    // Stops at the 82nd cell, so a long list is not collected to its end.
    if (cells.size() == 81) return std::nullopt;
    const QStringView piece = trimmedText(text.sliced(start, i - start));
    // An empty cell means no clue: ",,5" reads as ".", ".", "5".
    cells.push_back(piece.isEmpty() ? QStringLiteral(".") : piece.toString());
    start = i + 1;
  }
  if (cells.size() != 81) return std::nullopt;
  return cells;
}

// Checks the raw JSON of one history list: each entry needs an integer "s" from -1 to 80. A
// missing list passes.
bool validSelectedCells(const models::Json &json, const char *key) {
  const auto it = json.find(key);
  if (it == json.end()) return true;
  for (const models::Json &entry : *it) {
    const auto cell = entry.find("s");
    if (cell == entry.end() || !cell->is_number_integer()) return false;
    const int64_t value = cell->get<int64_t>();
    if (value < -1 || value > 80) return false;
  }
  return true;
}

// One bad state anywhere in the undo or redo history refuses the whole file, not just that entry.
bool validGameFile(const models::Json &json, const models::SavedGame &game) {
  if (!detail::isValidGameFileState(game.puzzleBytes) || game.colorMap.size() != 9) return false;
  for (const std::vector<models::UndoEntry> &stack : {game.undoStack(), game.redoStack()}) {
    for (const models::UndoEntry &entry : stack) {
      if (!detail::isValidGameFileState(entry.bytes)) return false;
    }
  }
  return validSelectedCells(json, "undoStack") && validSelectedCells(json, "redoStack");
}

}  // namespace

namespace detail {

bool isValidGameFileState(std::span<const uint8_t> bytes) {
  using namespace puzzle_state;
  // The store's own check comes before any field is read at its offset.
  if (!models::isValidPuzzleState(bytes)) return false;
  for (int i = 0; i < 81; ++i) {
    const int cell = kCellStride * i;
    const uint32_t given = cellField(bytes, cell, kGivenOffset);
    if (given > 1) return false;
    const uint32_t clue = cellField(bytes, cell, kClueOffset);
    // The clue value matters only in a given cell; an open cell passes with any value there.
    if (given == 1 && (clue < 1 || clue > 9)) return false;
  }
  return true;
}

std::optional<WebLinkMatch> findWebLink(QStringView text) {
  const qsizetype n = text.size();
  qsizetype from = 0;
  while (from < n) {
    const qsizetype q = text.indexOf(u'?', from);
    if (q < 0) return std::nullopt;
    // A query runs to "#" or whitespace, so a further "?" belongs to it. When it holds no clues
    // the search resumes at its end, which keeps the scan from reading the same stretch again for
    // each "?".
    qsizetype end = q + 1;
    while (end < n && !isQueryEnd(text[end].unicode())) ++end;
    if (holdsClueKey(text, q + 1, end)) {
      // The match starts after the last whitespace or "?" before this "?"; the optional
      // scheme lies inside that stretch anyway.
      qsizetype start = q;
      while (start > 0 && text[start - 1] != u'?' && !isTextSpace(text[start - 1].unicode()))
        --start;
      return WebLinkMatch{text.sliced(start, end - start), text.sliced(q + 1, end - q - 1)};
    }
    // Every later "?" before the end of this query sees a part of the same query.
    from = end > q + 1 ? end : q + 1;
  }
  return std::nullopt;
}

}  // namespace detail

// Looks only for the brace and two quoted keys, without parsing; broken JSON can pass here and
// then fail in parse.
bool GvlJsonParser::detect(QStringView text) const {
  return leftTrimmedText(text).startsWith(u'{') && text.contains(u"\"puzzleBytes\"") &&
         text.contains(u"\"mapType\"");
}

std::optional<ParsedPuzzle> GvlJsonParser::parse(QStringView text) const {
  // An exception from reading the file counts as a failed read, so it does not break off the
  // detector's loop.
  try {
    // Needs a name of its own: the string_view below points into its bytes.
    const QByteArray utf8 = trimmedText(text).toUtf8();
    static constexpr std::string_view base64Keys[] = {"puzzleBytes", "b"};
    models::ReadResult<models::Json> json = models::parseJsonText(
        std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), base64Keys);
    if (!json.ok() || !json.value->is_object()) return std::nullopt;
    models::ReadResult<models::SavedGamePtr> game = models::SavedGame::fromJson(*json.value);
    // The checks run before cluesAndRegions takes anything from the puzzle bytes.
    if (!game.ok() || !validGameFile(*json.value, **game.value)) return std::nullopt;
    const models::SavedGamePtr &saved = *game.value;
    const CluesAndRegions cells = cluesAndRegions(saved->puzzleBytes);
    ParsedPuzzle parsed;
    for (int i = 0; i < 81; ++i) parsed.clues[i] = cells.clues[i];
    // Only an irregular puzzle takes its regions from the bytes; for other map types the standard
    // boxes are used whatever the bytes hold.
    if (saved->mapType == puzzle::SudokuMapType::irregular) {
      for (int i = 0; i < 81; ++i) parsed.groupMap[i] = cells.regions[i];
    } else {
      parsed.groupMap = standardBoxMap();
    }
    parsed.mapType = saved->mapType;
    parsed.adjType = saved->adjType;
    parsed.format = QStringLiteral("gvljson");
    // Passes the whole game along, history included, beside the clues taken from it.
    parsed.savedGame = saved;
    return parsed;
  } catch (...) {
    return std::nullopt;
  }
}

bool GrivelleUrlParser::detect(QStringView text) const {
  return appLinkRe().match(trimmedText(text)).hasMatch();
}

std::optional<ParsedPuzzle> GrivelleUrlParser::parse(QStringView text) const {
  const QStringView trimmed = trimmedText(text);
  if (!appLinkRe().match(trimmed).hasMatch()) return std::nullopt;
  const qsizetype q = trimmed.indexOf(u'?');
  return parseImportQuery(trimmed.sliced(q + 1), QStringLiteral("grivelle-url"),
                          trimmed.toString());
}

bool GrivelleWebUrlParser::detect(QStringView text) const {
  return detail::findWebLink(text).has_value();
}

std::optional<ParsedPuzzle> GrivelleWebUrlParser::parse(QStringView text) const {
  const std::optional<detail::WebLinkMatch> match = detail::findWebLink(text);
  if (!match) return std::nullopt;
  return parseImportQuery(match->query, QStringLiteral("grivelle-web"), match->whole.toString());
}

bool SudokuCoachUrlParser::detect(QStringView text) const {
  return outsideSiteRe().match(trimmedText(text)).hasMatch();
}

std::optional<ParsedPuzzle> SudokuCoachUrlParser::parse(QStringView text) const {
  const QRegularExpressionMatch match = outsideSiteRe().match(trimmedText(text));
  if (!match.hasMatch()) return std::nullopt;
  // A substring test on the kind segment, so a longer kind that contains "x-sudoku" also gives the
  // X rule.
  const puzzle::SudokuAdjType adj = match.capturedView(1).contains(u"x-sudoku")
                                        ? puzzle::SudokuAdjType::xSudoku
                                        : puzzle::SudokuAdjType::normal;
  // The configured host serves as the format id here, where the other parsers use a fixed one.
  return detail::squareFrom81(match.capturedView(2), *outsideSiteHost(), adj, match.captured(0));
}

bool GridLinesParser::detect(QStringView text) const { return gridCells(text).has_value(); }

std::optional<ParsedPuzzle> GridLinesParser::parse(QStringView text) const {
  const std::optional<QString> cells = gridCells(text);
  if (!cells) return std::nullopt;
  return detail::squareFrom81(*cells, QStringLiteral("grid-lines"));
}

bool CsvParser::detect(QStringView text) const { return csvCells(text).has_value(); }

std::optional<ParsedPuzzle> CsvParser::parse(QStringView text) const {
  const std::optional<std::vector<QString>> cells = csvCells(text);
  if (!cells) return std::nullopt;
  QString joined;
  for (const QString &cell : *cells) {
    // A cell such as "12" would shift all later cells once joined, so the text is refused although
    // detect accepted it.
    if (cell.size() != 1) return std::nullopt;
    joined += cell;
  }
  return detail::squareFrom81(joined, QStringLiteral("csv"));
}

// Only the count is tested: any 81 characters other than whitespace pass, whatever they are.
bool EightyOneStringParser::detect(QStringView text) const {
  return removedChars(text, false).size() == 81;
}

std::optional<ParsedPuzzle> EightyOneStringParser::parse(QStringView text) const {
  return detail::squareFrom81(removedChars(text, false), QStringLiteral("81-string"));
}

// Accepts all that the 81-character parser detects and more, so it has to stay behind that one in
// the detector's list.
bool PlainGridParser::detect(QStringView text) const {
  return removedChars(text, true).size() == 81;
}

std::optional<ParsedPuzzle> PlainGridParser::parse(QStringView text) const {
  return detail::squareFrom81(removedChars(text, true), QStringLiteral("plain-grid"));
}

}  // namespace import
