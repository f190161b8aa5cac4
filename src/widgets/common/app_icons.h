#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

class QAbstractButton;

namespace widgets {

// The app's own line icons, packaged with it, so no action depends on the desktop's icon
// theme.
enum class AppIcon {
  add,
  album,
  back,
  backspace,
  blocked,
  centre,
  close,
  digitPad,
  grid,
  help,
  import,
  libraryAdd,
  palette,
  paste,
  phone,
  photo,
  play,
  qr,
  redo,
  rotateLeft,
  rotateRight,
  settings,
  undo,
};

// The side of every icon in an app bar, and of the buttons that carry them.
inline constexpr int kBarIconSide = 24;
inline constexpr int kBarButtonSide = 40;

// The icon drawn in `color`, sharp at the screens' pixel ratios.
QIcon appIcon(AppIcon icon, const QColor &color);

// The icon at `side` logical pixels in `color`, and in `checked` on a checked button when
// that is given.
QIcon appIcon(AppIcon icon, const QColor &color, int side, const QColor &checked = QColor());

// The icon drawn into a square pixmap of `side` logical pixels.
QPixmap appIconPixmap(AppIcon icon, const QColor &color, int side, qreal ratio = 1.0);

// Makes `button` an app-bar action: the icon in the bar's foreground at the bar's icon
// size, in a button of the bar's button size; the text gives way to the icon.
void setBarIcon(QAbstractButton *button, AppIcon icon);
// The same in a fixed colour, for a bar of its own colour whatever the scheme.
void setBarIcon(QAbstractButton *button, AppIcon icon, const QColor &ink);

}  // namespace widgets
