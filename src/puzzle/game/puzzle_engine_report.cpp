/*
 * Turns the current game into two texts for a bug report. gridText writes the grid in readable
 * form, from the describer when one is set and otherwise from the cached cells; bugRepro writes a
 * JSON record with the puzzle kind, the hint on show and the engine's bytes. Both are const and
 * yield an empty result when the data they need is absent.
 */
#include <QByteArray>

#include <nlohmann/json.hpp>

#include "puzzle/hints/hint_render.h"
#include "puzzle/game/puzzle_engine.h"

namespace puzzle {

namespace {

std::string techniqueText(const HintTechnique &technique, SudokuMapType map) {
  std::string text = techniqueDisplayName(technique.atom, map) + " (atom " +
                     std::to_string(technique.atom) + "): ";
  if (technique.placement) {
    return text + "place " + std::to_string(technique.placement->digit) + " at " +
           cellLabel(technique.placement->cell);
  }
  text += "erase ";
  for (size_t i = 0; i < technique.steps.size(); ++i) {
    const HintCandidate &target = technique.steps[i].target;
    if (i > 0) text += ", ";
    text += std::to_string(target.digit) + "@" + cellLabel(target.cell);
  }
  return text;
}

std::string hintText(const Hint *hint, SudokuMapType map) {
  if (!hint) return "none";
  if (hint->mistake) return "mistake at " + cellLabel(hint->mistake->cell);
  if (hint->technique) return techniqueText(*hint->technique, map);
  return "none";
}

QString fromView(std::string_view text) {
  // A string_view need not end in a zero byte, so its length is passed along.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString PuzzleEngine::gridText() const {
  QString text;
  if (gridDescriber_) {
    try {
      text = gridDescriber_();
    } catch (...) {
      return QString();
    }
  } else {
    if (!ffi_) return QString();
    QString clues, map, state;
    for (const std::optional<CellData> &data : cells_) {
      // One missing cell empties the whole text, because a skipped one would shift the later
      // columns.
      if (!data) return QString();
      const bool given = data->given == 1;
      clues += given ? QChar('0' + data->solution) : QChar('.');
      map += QChar('0' + data->group);
      // A given 5 puts 5 in both clues and state; an entered 3 gives a dot in clues and 3 in
      // state.
      const int shown = given ? data->solution : data->userDigit;
      state += shown != 0 ? QChar('0' + shown) : QChar('.');
    }
    text = QStringLiteral("clues ") + clues + QStringLiteral("\nmap   ") + map +
           QStringLiteral("\nstate ") + state + QStringLiteral("\nin play: ") +
           fromView(name(mapType_)) + QStringLiteral(", ") + fromView(name(adjType_));
  }
  if (scanNote_ && !scanNote_->isEmpty() && !text.isEmpty()) text += QChar('\n') + *scanNote_;
  return text;
}

std::optional<QString> PuzzleEngine::bugRepro() const {
  std::optional<std::vector<uint8_t>> bytes = snapshotBytes();
  if (!bytes) return std::nullopt;
  QByteArray raw(reinterpret_cast<const char *>(bytes->data()),
                 static_cast<qsizetype>(bytes->size()));
  // ordered_json keeps the keys in insertion order; plain json would sort them.
  nlohmann::ordered_json record;
  record["mapType"] = code(mapType_);
  record["adjType"] = code(adjType_);
  record["digitAssistant"] = digitAssistant_;
  record["hint"] = hintText(hint_.get(), mapType_);
  // JSON text cannot hold arbitrary bytes, hence the Base64.
  record["puzzleBytes_b64"] = raw.toBase64().toStdString();
  return QString::fromStdString(record.dump());
}

}  // namespace puzzle
