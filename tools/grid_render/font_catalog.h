#pragma once

#include <QStringList>

// Installed font families whose digits can be drawn (symbol and icon fonts left out).
// Needs a QGuiApplication.
QStringList digitFontFamilies();
