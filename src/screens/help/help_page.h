#pragma once

#include <QString>

#include <optional>

#include "platform/asset_store.h"
#include "puzzle/core/puzzle_types.h"

namespace screens {

// The page the help opens with.
inline constexpr char kHelpIndexPage[] = "index.html";

// The asset path of a page: "assets/help/<page>" for English, else
// "assets/help/<language>/<page>".
QString helpAssetPath(const QString &page, const QString &languageCode = QStringLiteral("en"));

// The page's text: the translation when the manifest lists it, else the English page.
// Nothing when the chosen asset cannot be read.
std::optional<QString> loadHelpPageNow(const platform::AssetStore &assets, const QString &page,
                                       const QString &languageCode);

// The page with every element whose "data-map" differs from the wanted value removed, the
// wanted value being "square" or "irregular", or "either" without a map type.
QString selectMapBlocks(const QString &html, std::optional<puzzle::SudokuMapType> mapType);

// A bare page name such as "play.html".
bool isHelpPageLink(const QString &link);
// An https link with a host, or a mailto link with an address.
bool isExternalHelpLink(const QString &link);

}  // namespace screens
