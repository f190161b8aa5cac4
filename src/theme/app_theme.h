#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// `seed` when it reaches `least` against every colour of `under`, else the colour of its
// hue and saturation at the nearest lightness that does; when none does, the lightness that
// comes closest.
QColor toneReaching(const QColor &seed, std::span<const QColor> under, double least);

// `top`, translucent, as it shows over the opaque `under`.
QColor composited(const QColor &top, const QColor &under);

// How far a cell's group colour is mixed toward the scheme's shades.
inline constexpr double kSameDigitShare = 0.35;
inline constexpr double kDimmedShare = 0.5;

// What cells are filled with, the selected cell aside (it stands out by itself): the group
// colours plain, tinted for the highlighted digit and dimmed, and the editor's cells
// without a group.
std::vector<QColor> cellColorsOf(const AppScheme &scheme);

// A hint's houses are washed with `hintTarget` at this alpha, once per house: a cell in
// several houses takes several washes. Two cells side by side share at most a line and a
// group, so the line between them lies under two washes at most.
inline constexpr double kHouseWashAlpha = 0.12;
inline constexpr int kMostHouseWashes = 2;
// `under` with a hint's house wash laid over it `layers` times.
QColor washed(const QColor &under, const AppScheme &scheme, int layers);
// The lines between cells of one group and between groups: the grid line's and the group
// border's colours, darker (lighter in a dark scheme) where they would not reach 3:1
// against every cell colour; `underHint`, also where a hint's house washes lie over both.
QColor cellLineOf(const AppScheme &scheme, bool underHint = false);
QColor cellBorderOf(const AppScheme &scheme, bool underHint = false);

// The colours of a single-choice row's segments: the text of the others and the text on
// the chosen one's fill.
struct SegmentInk {
  QColor text;
  QColor chosen;
};
SegmentInk segmentInk();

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
  // Chevrons and icons on the same surfaces: the grid line's colour where it reaches 3:1,
  // else its hue toned until it does.
  static QColor quietIcon();

  static QColor cellLine(bool underHint = false) { return cellLineOf(scheme(), underHint); }
  static QColor cellBorder(bool underHint = false) { return cellBorderOf(scheme(), underHint); }

  // Text and icons on marks filled with the colours of `fills`: white where it reaches
  // `least` on them, else the darker of the page and text colours, toned until it does.
  static QColor inkOn(std::span<const QColor> fills, double least = 4.5);
  // The card's count badge: `groupBorder` at 82 % over the picture, and its number.
  static QColor badgeFill() { return withOpacity(groupBorder(), 0.82); }
  static QColor badgeText();

 private:
  static QColor role(std::uint32_t AppScheme::*member) {
    return QColor::fromRgba(scheme().*member);
  }

  static const AppScheme *current_;
};

}  // namespace theme
