/*
 * Builds the panels used with the hand-entry grid: region chips, colour swatches, a full keypad
 * and a compact one. Each takes the values to show in its constructor and reports clicks through
 * the callback given there, which must not be empty because it is called unchecked. Region -1
 * stands for the eraser or for no region, and digit 0 for erasing. The chips are placed by hand
 * from a fixed size, while the other panels use layouts.
 */
#include "screens/editable_grid/editable_grid_panels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "screens/editable_grid/editable_grid_state.h"
#include "theme/app_theme.h"
#include "widgets/common/app_icons.h"
#include "widgets/common/flow_layout.h"

namespace screens {

namespace detail {

namespace {

using theme::AppTheme;

// Shared by chips and swatches; strong marks the active or selected one.
void paintBox(QPainter &painter, QRectF rect, QColor fill, bool strong) {
  const qreal border = strong ? 3 : 1;
  // A pen is centred on its path, so the outline is moved in by half its width: 1.5 for a strong
  // border. Otherwise its outer half would be cut off at the widget's edge.
  rect.adjust(border / 2, border / 2, -border / 2, -border / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(strong ? AppTheme::userText() : AppTheme::gridLine(), border));
  painter.setBrush(fill);
  painter.drawRoundedRect(rect, 8, 8);
}

// Any index gives a colour, negative ones included: with ten colours, 12 becomes 2 and -1 becomes
// 9.
QColor paletteColor(int index) {
  const auto palette = AppTheme::groupColors();
  const int n = static_cast<int>(palette.size());
  return palette[((index % n) + n) % n];
}

QString keyStyle(int fontSize) {
  // HexArgb keeps the alpha of the theme colours, which a plain colour name would drop. The two
  // colours fill the first two places and the font size the third.
  return QStringLiteral(
             "QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
             " font-size: %3px; font-weight: bold; }")
      .arg(AppTheme::keypadBg().name(QColor::HexArgb), AppTheme::clueText().name(QColor::HexArgb))
      .arg(fontSize);
}

}  // namespace

RegionChip::RegionChip(QString label, Mark mark, QColor color, std::optional<int> count,
                       QString countText, bool active, QWidget *parent)
    : QAbstractButton(parent),
      mark_(mark),
      color_(color),
      count_(count),
      countText_(std::move(countText)),
      active_(active) {
  setText(std::move(label));
  // RegionPalette computes its rows from this size: 54 plus a gap of 6 is its step of 60, and 44
  // plus 6 its step of 50. A change here must be made there too.
  setFixedSize(54, 44);
  setCursor(Qt::PointingHandCursor);
}

QColor RegionChip::countColor() const {
  // Read on every chip's colour alike, so a count keeps its colour when its chip's changes;
  // the small type is drawn thinner than its colour, which therefore reaches more than 4.5.
  constexpr double kCountContrast = 6.0;
  const auto chips = AppTheme::groupColors();
  return theme::toneReaching(countBold() ? AppTheme::groupBorder() : AppTheme::errorText(), chips,
                             kCountContrast);
}

void RegionChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintBox(painter, rect(), color_, active_);
  // With a count, the label takes the height from 4 to 28 and the count the 14 pixels below it.
  // Without one, the label is centred in the whole chip.
  const qreal labelBottom = count_ ? 28 : height();
  const QRectF labelRect(0, count_ ? 4 : 0, width(), labelBottom - (count_ ? 4 : 0));
  painter.setPen(AppTheme::clueText());
  // A mark is drawn instead of the text, so the ninth region shows the centre icon although its
  // text is set to 9.
  if (mark_ != Mark::none) {
    constexpr int kIcon = 17;
    // Rendered for the screen's pixel ratio, so the icon stays sharp on a scaled display.
    const QPixmap icon = widgets::appIconPixmap(
        mark_ == Mark::centre ? widgets::AppIcon::centre : widgets::AppIcon::backspace,
        AppTheme::clueText(), kIcon, devicePixelRatioF());
    QRectF place(0, 0, kIcon, kIcon);
    place.moveCenter(labelRect.center());
    painter.drawPixmap(place.topLeft(), icon);
  } else {
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(labelRect, Qt::AlignCenter, text());
  }
  // This tests whether a count was given, not its value, so an empty region still shows its zero.
  if (count_) {
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(countBold());
    painter.setFont(font);
    painter.setPen(countColor());
    painter.drawText(QRectF(0, 28, width(), 14), Qt::AlignCenter, countText_);
  }
}

RegionPalette::RegionPalette(const AppLocalizations &texts, int activeRegion,
                             const std::array<int, 9> &colors, const std::array<int, 9> &counts,
                             std::function<void(int)> onRegion, QWidget *parent)
    : QWidget(parent) {
  for (int i = 0; i <= 9; ++i) {
    RegionChip *chip;
    // The tenth pass makes the eraser, which reports -1 and is active whenever no region is.
    const int region = i < 9 ? i : -1;
    if (region >= 0) {
      chip = new RegionChip(QString::number(i + 1),
                            i == 8 ? RegionChip::Mark::centre : RegionChip::Mark::none,
                            paletteColor(colors[i]), counts[i],
                            texts.editableGridRegionFill(counts[i]), activeRegion == i, this);
    } else {
      chip = new RegionChip({}, RegionChip::Mark::eraser, AppTheme::keypadBg(), std::nullopt, {},
                            activeRegion < 0, this);
    }
    chip->setObjectName(region >= 0 ? QStringLiteral("regionChip%1").arg(i)
                                    : QStringLiteral("eraserChip"));
    // The callback and the region are captured by value, since the constructor's arguments are
    // gone when a click comes.
    connect(chip, &QAbstractButton::clicked, this, [onRegion, region] { onRegion(region); });
    chips_.push_back(chip);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int RegionPalette::heightForWidth(int width) const {
  // The last chip in a row needs no gap after it, hence the added 6: a width of 300 gives 306 / 60
  // = 5 chips. A very narrow panel still gets one per row.
  const int perRow = std::max(1, (width + 6) / 60);
  const int rows = (static_cast<int>(chips_.size()) + perRow - 1) / perRow;
  // Ten chips at five per row make two rows: 88 for the chips, 6 between them and 4 above and
  // below, 102 in all.
  return rows * 44 + (rows - 1) * 6 + 8;
}

void RegionPalette::resizeEvent(QResizeEvent *) {
  const int perRow = std::max(1, (width() + 6) / 60);
  const int n = static_cast<int>(chips_.size());
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow;
    // The last row may be shorter and is centred by itself. At a width of 400 there are six per
    // row, so the second row has four: 234 wide, starting at 83.
    const int inRow = std::min(perRow, n - row * perRow);
    const int left = (width() - (inRow * 60 - 6)) / 2;
    chips_[i]->move(left + (i % perRow) * 60, 4 + row * 50);
  }
  // Reserves the height that the wrapped rows need. It depends on the width alone, so the resize
  // it may cause asks for the same height again and the layout settles.
  setMinimumHeight(heightForWidth(width()));
}

Swatch::Swatch(QColor color, bool selected, bool disabled, QWidget *parent)
    : QAbstractButton(parent), color_(color), selected_(selected) {
  setFixedSize(48, 40);
  // The disabled state both blocks clicks and tells paintEvent to fade the swatch.
  setEnabled(!disabled);
}

void Swatch::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The opacity applies to everything drawn after it, so the mark fades along with the colour.
  if (!isEnabled()) painter.setOpacity(0.35);
  paintBox(painter, rect(), color_, selected_);
  const QPointF c = QRectF(rect()).center();
  // Selection comes before the disabled mark, so a region's current colour shows its tick even
  // when it is also forbidden.
  if (selected_) {
    painter.setPen(QPen(AppTheme::clueText(), 2.4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tick;
    tick.moveTo(c + QPointF(-7, 0));
    tick.lineTo(c + QPointF(-2, 5));
    tick.lineTo(c + QPointF(8, -5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  } else if (!isEnabled()) {
    painter.setPen(QPen(AppTheme::errorText(), 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, 7, 7);
    painter.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
  }
}

ColorPalette::ColorPalette(const AppLocalizations &texts, int region, int currentColor,
                           const std::set<int> &forbidden, std::function<void(int)> onPick,
                           QWidget *parent)
    : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 4);
  column->setSpacing(8);
  // Without a region the hint asks for one, and the swatches below are all disabled with none
  // selected.
  auto *hint = new QLabel(region < 0 ? texts.editableGridRecolorHint()
                                     : texts.editableGridRegionPickColor(regionSelector(region)),
                          this);
  hint->setObjectName(QStringLiteral("colorHint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                          .arg(AppTheme::quietText().name(QColor::HexArgb)));
  column->addWidget(hint);
  // In rows of their own where the panel is narrow.
  auto *swatches = new QWidget(this);
  auto *row = new widgets::FlowLayout(swatches, 12, 8, true);
  const auto palette = AppTheme::groupColors();
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    // The colour index i is the swatch's place in the theme's palette, and the same number is
    // compared, forbidden and reported.
    auto *swatch = new Swatch(palette[i], region >= 0 && i == currentColor,
                              region < 0 || forbidden.count(i) != 0, swatches);
    swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
    connect(swatch, &QAbstractButton::clicked, this, [onPick, i] { onPick(i); });
    row->addWidget(swatch);
  }
  column->addWidget(swatches);
}

EditorKeypad::EditorKeypad(const AppLocalizations &texts, std::function<void(int)> onDigit,
                           QWidget *parent)
    : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The lambda borrows the constructor's arguments only while the keys are being built. Each click
  // handler holds its own copies of the callback and the digit.
  auto key = [&](const QString &label, int digit, int width) {
    auto *button = new QPushButton(label, this);
    button->setFixedSize(width, 44);
    button->setStyleSheet(keyStyle(18));
    button->setObjectName(QStringLiteral("editorKey%1").arg(digit));
    connect(button, &QPushButton::clicked, this, [onDigit, digit] { onDigit(digit); });
    return button;
  };
  // Digits run from the top left: row 1, column 2 gives 1 * 3 + 2 + 1 = 6.
  for (int r = 0; r < 3; ++r) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);
    row->addStretch();
    for (int c = 0; c < 3; ++c)
      row->addWidget(key(QString::number(r * 3 + c + 1), r * 3 + c + 1, 52));
    row->addStretch();
    column->addLayout(row);
  }
  column->addSpacing(4);
  auto *last = new QHBoxLayout;
  last->addStretch();
  // The erase key is as wide as the row above it: three keys of 52 and two gaps of 8 make 172.
  last->addWidget(key(texts.editableGridErase(), 0, 172));
  last->addStretch();
  column->addLayout(last);
}

PopupKeypad::PopupKeypad(std::function<void(int)> onKey, QWidget *parent) : QWidget(parent) {
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  const QString style = QStringLiteral(
      "QPushButton { border: none; font-size: 20px; font-weight: 600; }"
      "QPushButton:hover { background: palette(midlight); }");
  auto key = [&](const QString &label, int digit, int width) {
    auto *button = new QPushButton(label, this);
    button->setFixedSize(width, 44);
    button->setStyleSheet(style);
    button->setObjectName(QStringLiteral("popupKey%1").arg(digit));
    connect(button, &QPushButton::clicked, this, [onKey, digit] { onKey(digit); });
    return button;
  };
  // Digits fill three columns from the top: 6 goes to row 5 / 3 = 1 and column 5 % 3 = 2.
  for (int d = 1; d <= 9; ++d)
    grid->addWidget(key(QString::number(d), d, 44), (d - 1) / 3, (d - 1) % 3);
  // With no spacing in the grid, 132 is exactly three keys of 44, and the key spans all three
  // columns.
  QPushButton *erase = key(QString(), 0, 132);
  // The icon takes its colour once, when the keypad is built, from the theme's button text.
  erase->setIcon(widgets::appIcon(widgets::AppIcon::backspace,
                                  AppTheme::theme().palette.color(QPalette::ButtonText), 20));
  erase->setIconSize(QSize(20, 20));
  grid->addWidget(erase, 3, 0, 1, 3);
  setMinimumHeight(48);
}

}  // namespace detail

}  // namespace screens
