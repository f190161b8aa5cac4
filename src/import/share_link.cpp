/*
 * Assembles a share link in one fixed parameter order: map type, adjacency type and clues, then
 * the region map for irregular puzzles, then whatever the progress adds.
 */
#include "import/share_link.h"

#include "app_config.h"

namespace import {

QString encodeSharePayload(std::span<const int32_t> clues, std::span<const int32_t> groupMap,
                           puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                           const std::optional<PuzzleProgress> &progress) {
  QString link = QStringLiteral("https://") + QString::fromUtf8(grivelle::config::kWebDomain) +
                 QStringLiteral("/p?m=") + QString::number(puzzle::code(mapType)) +
                 QStringLiteral("&a=") + QString::number(puzzle::code(adjType)) +
                 QStringLiteral("&c=") + cluesToString(clues);
  // Other map types send no regions, so groupMap is not read for them.
  if (mapType == puzzle::SudokuMapType::irregular)
    link += QStringLiteral("&g=") + groupMapToString(groupMap);
  if (progress) link += progress->toQuery();
  return link;
}

QString cluesToString(std::span<const int32_t> clues) {
  QString text;
  text.reserve(static_cast<qsizetype>(clues.size()));
  // Nothing separates the cells, so a character's position is its cell: 5, 0, 3 becomes "5.3". A
  // value above 9 would take two characters and shift the cells after it.
  for (int32_t clue : clues) text += clue == 0 ? QStringLiteral(".") : QString::number(clue);
  return text;
}

QString groupMapToString(std::span<const int32_t> groupMap) {
  QString text;
  text.reserve(static_cast<qsizetype>(groupMap.size()));
  for (int32_t group : groupMap) text += QString::number(group);
  return text;
}

}  // namespace import
