/*
 * Turns an icon value into a coloured picture: the value picks an SVG resource, its strokes are
 * recoloured in the text, and the result is rendered at device resolution. appIconPixmap does this
 * work, and the icon builders call it for ratios 1 and 2, gathering the pixmaps in one QIcon under
 * the states they serve. The colour is baked into the pixels, so an icon must be built and set
 * again when its colour should change.
 */
#include "widgets/common/app_icons.h"

#include <QAbstractButton>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>

#include "theme/app_theme.h"

// The icons live in a static library, whose resources must be registered by hand.
static void initIconResources() { Q_INIT_RESOURCE(app_icons); }

namespace widgets {

namespace {

void initResources() {
  // A function's static is initialised once, on the first call, so the registration runs a single
  // time. The comma expression gives the void call a value to store.
  static const bool done = (initIconResources(), true);
  (void)done;
}

QString resourceOf(AppIcon icon) {
  switch (icon) {
    case AppIcon::add: return QStringLiteral(":/icons/add.svg");
    case AppIcon::album: return QStringLiteral(":/icons/album.svg");
    case AppIcon::back: return QStringLiteral(":/icons/back.svg");
    case AppIcon::backspace: return QStringLiteral(":/icons/backspace.svg");
    case AppIcon::blocked: return QStringLiteral(":/icons/blocked.svg");
    case AppIcon::centre: return QStringLiteral(":/icons/centre.svg");
    case AppIcon::close: return QStringLiteral(":/icons/close.svg");
    case AppIcon::digitPad: return QStringLiteral(":/icons/digit_pad.svg");
    case AppIcon::grid: return QStringLiteral(":/icons/grid.svg");
    case AppIcon::help: return QStringLiteral(":/icons/help.svg");
    case AppIcon::import: return QStringLiteral(":/icons/import.svg");
    case AppIcon::libraryAdd: return QStringLiteral(":/icons/library_add.svg");
    case AppIcon::palette: return QStringLiteral(":/icons/palette.svg");
    case AppIcon::paste: return QStringLiteral(":/icons/paste.svg");
    case AppIcon::phone: return QStringLiteral(":/icons/phone.svg");
    case AppIcon::photo: return QStringLiteral(":/icons/photo.svg");
    case AppIcon::play: return QStringLiteral(":/icons/play.svg");
    case AppIcon::qr: return QStringLiteral(":/icons/qr.svg");
    case AppIcon::redo: return QStringLiteral(":/icons/redo.svg");
    case AppIcon::rotateLeft: return QStringLiteral(":/icons/rotate_left.svg");
    case AppIcon::rotateRight: return QStringLiteral(":/icons/rotate_right.svg");
    case AppIcon::settings: return QStringLiteral(":/icons/settings.svg");
    case AppIcon::undo: return QStringLiteral(":/icons/undo.svg");
  }
  // Reached for a value outside the enumerators. The empty path fails to open, the SVG stays empty
  // and the caller gets a fully transparent pixmap of the requested size.
  return {};
}

}  // namespace

QPixmap appIconPixmap(AppIcon icon, const QColor &color, int side, qreal ratio) {
  initResources();
  QFile file(resourceOf(icon));
  QByteArray svg;
  if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
  // The drawings stroke in currentColor; the colour's alpha goes to the painter.
  svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(svg);
  // Device pixels, rounded to the nearest: side 24 at ratio 2 gives 48.
  const int pixels = qRound(side * ratio);
  QPixmap picture(pixels, pixels);
  // A new pixmap has undefined content, so it is cleared before the drawing is laid over it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The hex colour name put into the SVG has no alpha, so a half-transparent colour takes effect
  // only here.
  painter.setOpacity(color.alphaF());
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  // Set after painting: until then the painter's units are raw pixels. With ratio 2 set earlier,
  // the 48-unit target would span 96 device pixels and only a quarter of the icon would land in
  // the pixmap.
  picture.setDevicePixelRatio(ratio);
  return picture;
}

QIcon appIcon(AppIcon icon, const QColor &color) { return appIcon(icon, color, kBarIconSide); }

QIcon appIcon(AppIcon icon, const QColor &color, int side, const QColor &checked) {
  QIcon made;
  for (const qreal ratio : {1.0, 2.0}) {
    made.addPixmap(appIconPixmap(icon, color, side, ratio));
    // The default argument is an invalid colour, which means no separate picture for the checked
    // state.
    if (checked.isValid()) {
      made.addPixmap(appIconPixmap(icon, checked, side, ratio), QIcon::Normal, QIcon::On);
    }
  }
  return made;
}

void setBarIcon(QAbstractButton *button, AppIcon icon) {
  setBarIcon(button, icon, theme::AppTheme::barForeground());
}

void setBarIcon(QAbstractButton *button, AppIcon icon, const QColor &ink) {
  QColor disabled = ink;
  // The disabled picture uses the same ink at 0.45 opacity, replacing any alpha the ink had.
  disabled.setAlphaF(0.45f);
  QIcon made;
  for (const qreal ratio : {1.0, 2.0}) {
    made.addPixmap(appIconPixmap(icon, ink, kBarIconSide, ratio));
    made.addPixmap(appIconPixmap(icon, disabled, kBarIconSide, ratio), QIcon::Disabled);
  }
  button->setText(QString());
  button->setIcon(made);
  button->setIconSize(QSize(kBarIconSide, kBarIconSide));
  button->setFixedSize(kBarButtonSide, kBarButtonSide);
  // The cast gives null for other kinds of button, which keep their own style and frame.
  if (auto *tool = qobject_cast<QToolButton *>(button)) {
    tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tool->setAutoRaise(true);
  }
}

}  // namespace widgets
