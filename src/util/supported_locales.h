#pragma once

#include <QList>
#include <QLocale>

// The locales handed to the toolkit: English first, then the catalog's other languages.
const QList<QLocale> &appSupportedLocales();
