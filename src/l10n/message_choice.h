#pragma once

#include <QStringView>

#include <initializer_list>

// Select and plural choice of the catalog's messages. Both return the index of the
// chosen case within `cases`, and throw std::invalid_argument when no case applies
// and there is no "other" case.
namespace l10n {

enum class PluralCategory { zero, one, two, few, many, other };

// The plural category of a count in a catalog language ("other" for unknown languages).
PluralCategory pluralCategory(QStringView language, qint64 count);

// The exact case, else the case named by the part after the last '.', else "other".
int selectCase(QStringView choice, std::initializer_list<QStringView> cases);

// The exact case "zero", "one" or "two" for 0, 1 or 2, else the case of the language's
// category (few standing in for two), else "other".
int pluralCase(QStringView language, qint64 count, std::initializer_list<QStringView> cases);

}  // namespace l10n
