#pragma once

#include <QList>
#include <QLocale>

namespace util {

// The locales handed to the toolkit: English first, then the catalog's other languages.
const QList<QLocale> &appSupportedLocales();

}  // namespace util
