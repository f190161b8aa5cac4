#include "theme/app_theme.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace theme {

namespace {

double luminance(const QColor &c) {
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double contrastRatio(const QColor &a, const QColor &b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &preferred, const QColor &under, const QColor &fallback,
                  double least) {
  return contrastRatio(preferred, under) >= least ? preferred : fallback;
}

const AppScheme *AppTheme::current_ = &appSchemes.front();

bool AppTheme::select(QStringView name) {
  const AppScheme &next = schemeNamed(name.toUtf8().toStdString());
  if (&next == current_) return false;
  current_ = &next;
  emit changes().installing();
  emit changes().changed();
  return true;
}

detail::PaletteChanges &AppTheme::changes() {
  static detail::PaletteChanges changes;
  return changes;
}

const AppScheme &AppTheme::scheme() { return *current_; }

std::array<QColor, 4> AppTheme::groupColors() {
  std::array<QColor, 4> colors;
  for (int i = 0; i < 4; ++i) colors[i] = QColor::fromRgba(scheme().groupColors[i]);
  return colors;
}

namespace {

double worstAgainst(const QColor &tone, std::span<const QColor> under) {
  double worst = 21.0;
  for (const QColor &c : under) worst = std::min(worst, contrastRatio(tone, c));
  return worst;
}

QColor mixToward(const QColor &a, const QColor &b, double share) {
  const auto t = static_cast<float>(share);
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

}  // namespace

QColor composited(const QColor &top, const QColor &under) {
  const float a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a),
                          top.greenF() * a + under.greenF() * (1 - a),
                          top.blueF() * a + under.blueF() * (1 - a));
}

namespace {

// The colour of the seed's hue and saturation at the lightness nearest the seed's for which
// `worst` (the weakest contrast the tone makes) reaches `least`; else the closest one.
QColor toneJudgedBy(const QColor &seed, const std::function<double(const QColor &)> &worst,
                    double least) {
  const QColor opaque = QColor::fromRgbF(seed.redF(), seed.greenF(), seed.blueF());
  if (worst(opaque) >= least) return seed;
  const float hue = std::max(0.0f, opaque.hslHueF());
  const float saturation = opaque.hslSaturationF();
  const float start = opaque.lightnessF();
  QColor best = opaque;
  double bestContrast = worst(opaque);
  // Outward in both directions a step at a time: the first lightness that reaches wins.
  for (int step = 1; step <= 100; ++step) {
    for (const float sign : {-1.0f, 1.0f}) {
      const float lightness = start + sign * 0.01f * static_cast<float>(step);
      if (lightness < 0.0f || lightness > 1.0f) continue;
      // Judged as painted, on eight bits a channel.
      const QColor tone = QColor::fromRgb(QColor::fromHslF(hue, saturation, lightness).rgb());
      const double contrast = worst(tone);
      if (contrast >= least) {
        QColor reached = tone;
        reached.setAlphaF(seed.alphaF());
        return reached;
      }
      if (contrast > bestContrast) {
        best = tone;
        bestContrast = contrast;
      }
    }
  }
  best.setAlphaF(seed.alphaF());
  return best;
}

}  // namespace

QColor toneReaching(const QColor &seed, std::span<const QColor> under, double least) {
  return toneJudgedBy(
      seed, [under](const QColor &tone) { return worstAgainst(tone, under); }, least);
}

QColor washed(const QColor &under, const AppScheme &scheme, int layers) {
  QColor wash = QColor::fromRgba(scheme.hintTarget);
  wash.setAlphaF(static_cast<float>(kHouseWashAlpha));
  QColor shown = under;
  for (int i = 0; i < layers; ++i) shown = composited(wash, shown);
  return shown;
}

std::vector<QColor> cellColorsOf(const AppScheme &scheme) {
  std::vector<QColor> colors;
  const QColor dim = QColor::fromRgba(scheme.dimTarget);
  const QColor same = QColor::fromRgba(scheme.sameDigitCell);
  for (const std::uint32_t g : scheme.groupColors) {
    const QColor base = QColor::fromRgba(g);
    colors.push_back(base);
    colors.push_back(mixToward(base, same, kSameDigitShare));
    colors.push_back(mixToward(base, dim, kDimmedShare));
  }
  colors.push_back(QColor::fromRgba(scheme.unassignedCell));
  return colors;
}

namespace {

// What the lines between cells reach against every cell colour.
constexpr double kLineContrast = 3.0;

}  // namespace

namespace {

// A line that reaches 3:1 against every cell colour; under a hint, also where the houses'
// washes lie over both the line and the cells beside it, as often as houses overlap there.
QColor cellLineToned(const QColor &seed, const AppScheme &scheme, bool underHint) {
  const std::vector<QColor> cells = cellColorsOf(scheme);
  const int washes = underHint ? kMostHouseWashes : 0;
  return toneJudgedBy(
      seed,
      [&cells, &scheme, washes](const QColor &tone) {
        double worst = 21.0;
        for (int layers = 0; layers <= washes; ++layers) {
          const QColor line = washed(tone, scheme, layers);
          for (const QColor &cell : cells)
            worst = std::min(worst, contrastRatio(line, washed(cell, scheme, layers)));
        }
        return worst;
      },
      kLineContrast);
}

}  // namespace

QColor cellLineOf(const AppScheme &scheme, bool underHint) {
  return cellLineToned(QColor::fromRgba(scheme.gridLine), scheme, underHint);
}

QColor cellBorderOf(const AppScheme &scheme, bool underHint) {
  return cellLineToned(QColor::fromRgba(scheme.groupBorder), scheme, underHint);
}

namespace {

// What quiet texts reach against every surface they sit on; more than the least for body
// text, as small type is drawn thinner than its colour.
constexpr double kQuietContrast = 5.5;
constexpr double kIconContrast = 3.0;
constexpr double kDisabledContrast = 4.5;
constexpr double kFrameContrast = 3.5;

std::array<QColor, 3> quietSurfacesOf(const AppScheme &scheme) {
  return {QColor::fromRgba(scheme.bg), QColor::fromRgba(scheme.keypadBg),
          QColor::fromRgba(scheme.clueCell)};
}

QColor quietTextOf(const AppScheme &scheme) {
  return toneReaching(QColor::fromRgba(scheme.gridLine), quietSurfacesOf(scheme), kQuietContrast);
}

}  // namespace

QColor AppTheme::quietText() { return quietTextOf(scheme()); }

QColor AppTheme::quietIcon() {
  return toneReaching(gridLine(), quietSurfacesOf(scheme()), kIconContrast);
}

QColor AppTheme::inkOn(std::span<const QColor> fills, double least) {
  const QColor white(Qt::white);
  if (worstAgainst(white, fills) >= least) return white;
  const QColor page = bg();
  const QColor text = clueText();
  return toneReaching(luminance(page) < luminance(text) ? page : text, fills, least);
}

QColor AppTheme::badgeText() {
  // The pill lets a little of the picture through: it is judged over every cell colour.
  std::vector<QColor> fills;
  for (const QColor &cell : cellColorsOf(scheme())) fills.push_back(composited(badgeFill(), cell));
  return inkOn(fills);
}

namespace {

// Colours of the seed's hue at a given lightness: accents keep its saturation, neutrals
// keep a little of it.
struct Tones {
  float hue;
  float saturation;

  QColor accent(float lightness) const { return QColor::fromHslF(hue, saturation, lightness); }
  QColor neutral(float lightness) const {
    return QColor::fromHslF(hue, saturation * 0.25f, lightness);
  }
};

Tones tonesOf(const QColor &seed) {
  const float hue = seed.hslHueF();
  return {hue < 0 ? 0.0f : hue, hue < 0 ? 0.0f : seed.hslSaturationF()};
}

QColor mix(const QColor &a, const QColor &b, float share) {
  return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share),
                          a.greenF() * share + b.greenF() * (1 - share),
                          a.blueF() * share + b.blueF() * (1 - share));
}

// A disabled text: the text a little over a third of the way from what lies under it,
// toned until it reaches 4.5:1 there and on the scheme's other surfaces.
QColor disabledTextOf(const AppScheme &scheme, const QColor &text, const QColor &under) {
  const std::array<QColor, 3> pages = quietSurfacesOf(scheme);
  std::vector<QColor> surfaces(pages.begin(), pages.end());
  surfaces.push_back(under);
  return toneReaching(mix(text, under, 0.38f), surfaces, kDisabledContrast);
}

QPalette paletteOf(const AppScheme &scheme) {
  const bool dark = scheme.brightness == Brightness::dark;
  const Tones t = tonesOf(QColor::fromRgba(scheme.gridLine));
  const QColor window = QColor::fromRgba(scheme.bg);
  const QColor text = t.neutral(dark ? 0.92f : 0.10f);
  const QColor button = t.accent(dark ? 0.24f : 0.90f);

  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, t.neutral(dark ? 0.13f : 0.99f));
  p.setColor(QPalette::AlternateBase, t.neutral(dark ? 0.18f : 0.95f));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::PlaceholderText, quietTextOf(scheme));
  p.setColor(QPalette::BrightText, dark ? Qt::black : Qt::white);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Light, t.accent(dark ? 0.36f : 0.98f));
  p.setColor(QPalette::Midlight, t.accent(dark ? 0.30f : 0.94f));
  p.setColor(QPalette::Mid, t.accent(dark ? 0.18f : 0.62f));
  p.setColor(QPalette::Dark, t.accent(dark ? 0.10f : 0.45f));
  p.setColor(QPalette::Shadow, t.neutral(dark ? 0.02f : 0.20f));
  p.setColor(QPalette::Highlight, t.accent(dark ? 0.70f : 0.40f));
  p.setColor(QPalette::HighlightedText, dark ? t.neutral(0.10f) : QColor(Qt::white));
  p.setColor(QPalette::Link, t.accent(dark ? 0.75f : 0.35f));
  p.setColor(QPalette::LinkVisited, t.accent(dark ? 0.65f : 0.28f));
  p.setColor(QPalette::ToolTipBase, t.neutral(dark ? 0.90f : 0.20f));
  p.setColor(QPalette::ToolTipText, t.neutral(dark ? 0.10f : 0.95f));

  // Disabled texts fade toward what lies under them, as far as they still read there.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    const QColor under = role == QPalette::ButtonText ? button : window;
    p.setColor(QPalette::Disabled, role, disabledTextOf(scheme, text, under));
  }
  p.setColor(QPalette::Disabled, QPalette::PlaceholderText, quietTextOf(scheme));
  return p;
}

// A filled button's face: the bar's colour, toned where it would not stand 3:1 off the
// page or hold its white text at 4.5:1 (midnight's bar is nearly the page).
QColor filledFillOf(const AppScheme &scheme) {
  const QColor page = QColor::fromRgba(scheme.bg);
  const QColor white(Qt::white);
  return toneJudgedBy(
      QColor::fromRgba(scheme.barColor),
      [&page, &white](const QColor &tone) {
        return std::min(contrastRatio(tone, page),
                        contrastRatio(white, tone) * kIconContrast / kDisabledContrast);
      },
      kIconContrast);
}

QString styleSheetOf(const AppScheme &scheme) {
  const QColor bar = QColor::fromRgba(scheme.barColor);
  const QColor filled = filledFillOf(scheme);
  const QColor pressed =
      scheme.brightness == Brightness::dark ? filled.darker(125) : filled.lighter(140);
  // A disabled filled button loses its fill: outlined, its text dimmed as far as it reads.
  const QColor page = QColor::fromRgba(scheme.bg);
  const QColor text = paletteOf(scheme).color(QPalette::WindowText);
  const QColor edge =
      toneReaching(QColor::fromRgba(scheme.gridLine), quietSurfacesOf(scheme), kIconContrast);
  // Dialogs and pop-up menus open over the page and over the board's cells alike.
  std::vector<QColor> under = cellColorsOf(scheme);
  for (const QColor &surface : quietSurfacesOf(scheme)) under.push_back(surface);
  // Past 3:1, so that the softened pixels of the frame's corners still reach it.
  const QColor frame = toneReaching(QColor::fromRgba(scheme.gridLine), under, kFrameContrast);
  const QString disabled =
      QStringLiteral("background: transparent; color: %1; border: 1px solid %2;")
          .arg(disabledTextOf(scheme, text, page).name(), edge.name());
  // The app bars (`widgets::AppBar`) and the tool bars alike.
  return QStringLiteral(
             "QToolBar, widgets--AppBar { background: %1; border: none; }\n"
             "QToolBar QToolButton, QToolBar QLabel, widgets--AppBar QToolButton,"
             " widgets--AppBar QLabel { color: #ffffff; }\n"
             // A light wash under the pointer keeps the white text and icons readable.
             "QToolBar QToolButton, widgets--AppBar QToolButton"
             " { border: none; border-radius: 4px; padding: 2px; }\n"
             "QToolBar QToolButton:hover, widgets--AppBar QToolButton:hover"
             " { background: rgba(255, 255, 255, 36); }\n"
             "QToolBar QToolButton:pressed, QToolBar QToolButton:checked,"
             " widgets--AppBar QToolButton:pressed, widgets--AppBar QToolButton:checked"
             " { background: rgba(255, 255, 255, 64); }\n"
             "QPushButton[%2=\"true\"] { background: %8; color: #ffffff; border: none;"
             " border-radius: 4px; padding: 6px 16px; }\n"
             "QPushButton[%2=\"true\"]:pressed { background: %3; }\n"
             "QPushButton[%2=\"true\"]:disabled { %4 }\n"
             // A dialog stands out from the page it opens over by its edge.
             "QDialog, QMenu { border: 1px solid %7; }\n"
             // Scroll bars: a quiet groove, the thumb in the edge's colour where the view
             // stands.
             "QScrollBar:vertical { background: %6; width: 14px; margin: 0; border: none; }\n"
             "QScrollBar:horizontal { background: %6; height: 14px; margin: 0; border: none; }\n"
             "QScrollBar::handle { background: %5; border-radius: 4px; margin: 3px; }\n"
             "QScrollBar::handle:vertical { min-height: 24px; }\n"
             "QScrollBar::handle:horizontal { min-width: 24px; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
      .arg(bar.name(), QLatin1String(filledButtonProperty), pressed.name(), disabled,
           edge.name(), QColor::fromRgba(scheme.keypadBg).name(), frame.name(),
           filled.name());
}

}  // namespace

namespace {

// The bar's colour, unless it is too close to the page (midnight): then the borders'.
QColor segmentFill() {
  return readableOn(AppTheme::barColor(), AppTheme::bg(), AppTheme::groupBorder(), 3.0);
}

}  // namespace

SegmentInk segmentInk() {
  return {paletteOf(AppTheme::scheme()).color(QPalette::WindowText),
          readableOn(AppTheme::barForeground(), segmentFill(), AppTheme::bg())};
}

QString segmentStyleSheet(const QString &type, bool first, bool last, const QString &padding) {
  const QColor fill = segmentFill();
  const SegmentInk ink = segmentInk();
  const QString corner = QStringLiteral("16");
  const QString square = QStringLiteral("0");
  return QStringLiteral(
             "%1 { color: %2; background: transparent; border: 1px solid %3;"
             " padding: %4; border-top-left-radius: %5px;"
             " border-bottom-left-radius: %5px; border-top-right-radius: %6px;"
             " border-bottom-right-radius: %6px; %7 }"
             "%1:checked { color: %8; background: %3; }")
      .arg(type, ink.text.name(), fill.name(), padding, first ? corner : square,
           last ? corner : square, first ? QString() : QStringLiteral("border-left: none;"),
           ink.chosen.name());
}

ToolkitTheme AppTheme::theme() { return {paletteOf(scheme()), styleSheetOf(scheme())}; }

}  // namespace theme
