// The catalog files as the file tests read them.
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace catalog_json {

using Json = nlohmann::ordered_json;

inline constexpr const char *kLanguages[] = {"de", "en", "es", "fr", "ja", "uk"};

// The <language>.json of the source tree, or of the folder GRIVELLE_L10N_DIR names
// when that is set (to lint other catalog files, such as an earlier commit's).
Json readCatalog(const char *language);

// The literal pieces of a message, split where arguments and choices stand; an argument
// inside a piece reads as U+FFFC.
QStringList literalPieces(QString message);

}  // namespace catalog_json
