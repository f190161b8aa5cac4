// The catalog files as the file tests read them.
#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

namespace catalog_json {

using Json = nlohmann::ordered_json;

inline constexpr const char *kLanguages[] = {"de", "en", "es", "fr", "ja", "uk"};

// The <language>.json of the source tree, or of the folder GRIVELLE_L10N_DIR names
// when that is set (to lint other catalog files, such as an earlier commit's).
Json readCatalog(const char *language);

// The literal pieces of a message, split where arguments and choices stand; an argument
// inside a piece reads as U+FFFC.
QStringList literalPieces(QString message);

// A typographic convention of a language, as a pattern no literal piece may match.
struct TypographyRule {
  const char *what;
  QRegularExpression forbidden;
  QSet<QString> exceptions;  // keys allowed to break the rule
};

// The conventions of a language's texts; the catalog lint and the help pages share them.
std::vector<TypographyRule> typographyRules(const QString &language);

}  // namespace catalog_json
