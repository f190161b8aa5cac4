#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "import/parsed_puzzle.h"

namespace import {

// The puzzle of an app link's or web share link's query, given without its "?".
std::optional<ParsedPuzzle> parseImportQuery(QStringView query, const QString &format,
                                             const std::optional<QString> &sourceUri);

namespace detail {

// A URI component decoded into UTF-8 text, "+" kept; nothing for a malformed escape or
// bytes that are not UTF-8.
std::optional<QString> percentDecoded(QStringView value);

// The clue and group readers of 81-character texts.
std::optional<Cells> cluesFrom81(QStringView text);
std::optional<Cells> groupMapFrom81(QStringView text);
std::optional<ParsedPuzzle> squareFrom81(
    QStringView text, const QString &format,
    puzzle::SudokuAdjType adjType = puzzle::SudokuAdjType::normal,
    const std::optional<QString> &sourceUri = std::nullopt);

}  // namespace detail

}  // namespace import
