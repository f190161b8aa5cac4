#pragma once

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>
#include <string_view>

#include "app_fixture.h"
#include "theme/app_theme.h"

// Contrast measured on what lands on the screen: grabs of the window, not palette claims.
namespace legibility {

inline constexpr std::array<std::string_view, 4> kSchemes = {"earthy", "marine", "classic",
                                                             "midnight"};

// Makes the scheme current and installs it as the app does.
inline void useScheme(std::string_view name) {
  fixture::ensureWidgetApplication();
  const auto install = [] {
    const theme::ToolkitTheme toolkit = theme::AppTheme::theme();
    QApplication::setPalette(toolkit.palette);
    qApp->setStyleSheet(toolkit.styleSheet);
  };
  // Installed once at the start and then only on `installing`, as in the app: the palette
  // goes in before the screens hear of the scheme, so the colours they set over it last. A
  // second install would repolish every widget and undo those colours.
  static const QMetaObject::Connection installing = [&install] {
    install();
    return QObject::connect(&theme::AppTheme::changes(),
                            &theme::detail::PaletteChanges::installing, install);
  }();
  (void)installing;
  theme::AppTheme::select(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
  QCoreApplication::processEvents();
}

// The widget's part of a grab of its whole window, so that what lies behind it shows.
inline QImage shotOf(QWidget *widget) {
  QWidget *window = widget->window();
  const QImage all = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return all.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// The inside of a bar button, clear of its rounded corners.
inline QImage faceOf(QWidget *button) {
  return shotOf(button).copy(QRect(QPoint(0, 0), button->size()).adjusted(6, 6, -6, -6));
}

// The colour that covers most of the picture.
inline QColor backgroundOf(const QImage &picture) {
  QHash<QRgb, int> counts;
  QRgb most = 0;
  int best = -1;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y) | 0xFF000000u;
      const int n = ++counts[c];
      if (n > best) {
        best = n;
        most = c;
      }
    }
  }
  return QColor::fromRgb(most);
}

// The contrast of the picture's ink (its pixel farthest from the background) against its
// background.
inline double inkContrast(const QImage &picture) {
  const QColor under = backgroundOf(picture);
  double most = 1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      most = std::max(most, theme::contrastRatio(QColor::fromRgb(picture.pixel(x, y)), under));
  return most;
}

}  // namespace legibility
