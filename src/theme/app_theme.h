#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

#include "theme/app_scheme.h"

namespace theme {

namespace detail {

// Notifies when the current scheme changes: `installing` first, for whoever installs the
// application's palette and style sheet, then `changed`, for the widgets that set their own
// colours over them (a style sheet installed later would restore their old palettes).
class PaletteChanges : public QObject {
  Q_OBJECT
 signals:
  void installing();
  void changed();
};

}  // namespace detail

// What the application installs for a scheme: its palette and the style sheet for the
// tool bars (the app bars) and the filled buttons.
struct ToolkitTheme {
  QPalette palette;
  QString styleSheet;
};

// `color` with its alpha multiplied by `opacity`.
inline QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

// `color` with its alpha set to `alpha`.
inline QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// `preferred` when it reaches `least` against `under`, else `fallback`.
QColor readableOn(const QColor &preferred, const QColor &under, const QColor &fallback,
                  double least = 4.5);

// The style sheet of one segment of a single-choice row of buttons of the class `type`:
// outlined, the chosen segment filled, the row's ends rounded.
QString segmentStyleSheet(const QString &type, bool first, bool last,
                          const QString &padding = QStringLiteral("6px 14px"));

// A push button with this dynamic property set to true is drawn as a filled button.
inline constexpr char filledButtonProperty[] = "filled";

// The scheme in use, for the user-interface thread.
class AppTheme {
 public:
  AppTheme() = delete;

  // Makes the scheme with exactly this name current (an unknown name gives earthy).
  // True when the current scheme changed; only then `changes` notifies, `installing` before
  // `changed`.
  static bool select(QStringView name);

  static detail::PaletteChanges &changes();

  // The whole current scheme, to hand its colours to work off the user-interface thread.
  static const AppScheme &scheme();

  // Built anew on each call from the current scheme.
  static ToolkitTheme theme();

  static QColor barColor() { return role(&AppScheme::barColor); }
  // Text and icons on the app bar.
  static QColor barForeground() { return QColor(Qt::white); }
  static QColor dimTarget() { return role(&AppScheme::dimTarget); }
  static QColor checkerLight() { return role(&AppScheme::checkerLight); }
  static QColor checkerDark() { return role(&AppScheme::checkerDark); }
  static QColor hintBlue() { return role(&AppScheme::hintBlue); }
  static QColor hintTarget() { return role(&AppScheme::hintTarget); }
  static QColor hintRed() { return role(&AppScheme::hintRed); }
  static QColor bg() { return role(&AppScheme::bg); }
  static QColor gridLine() { return role(&AppScheme::gridLine); }
  static QColor groupBorder() { return role(&AppScheme::groupBorder); }
  static QColor clueText() { return role(&AppScheme::clueText); }
  static QColor userText() { return role(&AppScheme::userText); }
  static QColor errorText() { return role(&AppScheme::errorText); }
  static QColor pencilText() { return role(&AppScheme::pencilText); }
  static QColor sameDigitCell() { return role(&AppScheme::sameDigitCell); }
  static QColor clueCell() { return role(&AppScheme::clueCell); }
  static QColor keypadBg() { return role(&AppScheme::keypadBg); }
  static QColor winGold() { return role(&AppScheme::winGold); }
  static QColor unassignedCell() { return role(&AppScheme::unassignedCell); }
  static QColor goldGlow() { return role(&AppScheme::goldGlow); }
  static QColor progressEmpty() { return role(&AppScheme::progressEmpty); }
  static QColor progressDim() { return role(&AppScheme::progressDim); }
  static QColor progressBright() { return role(&AppScheme::progressBright); }
  static std::array<QColor, 4> groupColors();

  // Quiet texts (subtitles, captions, helper and status lines): the grid line's colour
  // where it reads on the pages, the keypad and the text boxes, else the grid line's hue
  // made darker (lighter in a dark scheme) until it does.
  static QColor quietText();

 private:
  static QColor role(std::uint32_t AppScheme::*member) {
    return QColor::fromRgba(scheme().*member);
  }

  static const AppScheme *current_;
};

}  // namespace theme
