#pragma once

#include <QStringList>

// Installed font families whose digits can be drawn (symbol, icon and hairline fonts left out).
// Needs a QGuiApplication.
QStringList digitFontFamilies();
