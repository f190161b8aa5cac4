/*
 * Builds the settings page: a title bar, a strip of language buttons and a scrolling column of
 * switch rows and segmented choices. A click runs a setter on the AppSettings found through the
 * enclosing AppScope; the settings' changed signal then runs refresh(), which copies the stored
 * values back into the rows. Texts are held as pointers to catalog methods, so retranslate() can
 * fill them again when the language changes. Scope and catalog may both be absent while the page
 * has no parent, so binding, translating and refreshing are repeated on reparenting and on show.
 * The segments and the language names share one technique: measure the width without padding, then
 * choose the largest padding that fits.
 */
#include "screens/settings/settings_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app_version.h"
#include "l10n/app_localizations.h"
#include "models/app_settings.h"
#include "screens/help/help_screen.h"
#include "theme/app_theme.h"
#include "util/supported_locales.h"
#include "widgets/common/app_icons.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/page_stack.h"

namespace screens {

namespace detail {

namespace {

// Wraps `content` in a frameless area that scrolls horizontally only. The area takes ownership of
// `content`, so callers may create it without a parent, and being resizable it stretches narrow
// content to its full width.
QScrollArea *sideways(QWidget *content, QWidget *parent) {
  auto *area = new QScrollArea(parent);
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  area->setBackgroundRole(QPalette::Window);
  area->viewport()->setAutoFillBackground(false);
  // Must come after setWidget(), which turns the content's background filling on.
  content->setAutoFillBackground(false);
  return area;
}

// Expects a font sized in points: pointSizeF() is -1 for one sized in pixels, and the product
// would be no valid size.
QFont scaled(QFont font, double factor) {
  font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

// A white phone outline.

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 40);"));
  return line;
}

}  // namespace

// The labels stay empty until the first retranslate(). `key` becomes the object name by which
// SettingsScreen::switchRow() finds the row, and the check box gets the same name with "Switch"
// added.
SwitchRow::SwitchRow(const QString &key, Text title, Text subtitle, std::function<void(bool)> set,
                     QWidget *parent)
    : QWidget(parent),
      titleText_(title),
      subtitleText_(subtitle),
      title_(new QLabel(this)),
      subtitle_(new QLabel(this)),
      toggle_(new QCheckBox(this)) {
  setObjectName(key);
  toggle_->setObjectName(key + QStringLiteral("Switch"));
  title_->setWordWrap(true);
  subtitle_->setWordWrap(true);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 8);
  layout->addLayout(texts, 1);
  layout->addWidget(toggle_, 0, Qt::AlignVCenter);
  // clicked comes from the user's action and not from setChecked(), so setValue() can show a
  // stored value without calling `set` again.
  connect(toggle_, &QCheckBox::clicked, this, [set = std::move(set)](bool on) { set(on); });
}

void SwitchRow::retranslate(const AppLocalizations &catalog) {
  title_->setText((catalog.*titleText_)());
  subtitle_->setText((catalog.*subtitleText_)());
  // The check box carries no text of its own, so assistive tools need the title as its name.
  toggle_->setAccessibleName(title_->text());
}

void SwitchRow::setValue(bool on) { toggle_->setChecked(on); }

// Dimmed by the disabled colours of the palette, which still read: the subtitle tells why
// the switch cannot be moved.
void SwitchRow::setOperable(bool operable) { setEnabled(operable); }

// Like SwitchRow, starts without texts; it also stays without segment styling until the first
// restyle(). `segments` fixes the number of buttons for the row's lifetime.
SegmentedSetting::SegmentedSetting(const QString &key, Text title, Text subtitle,
                                   std::vector<Text> segments, std::function<void(int)> set,
                                   QWidget *parent)
    : QWidget(parent),
      titleText_(title),
      subtitleText_(subtitle),
      segmentTexts_(std::move(segments)),
      title_(new QLabel(this)),
      subtitle_(new QLabel(this)),
      group_(new QButtonGroup(this)) {
  setObjectName(key);
  title_->setWordWrap(true);
  title_->setFont(scaled(title_->font(), 1.1));
  subtitle_->setWordWrap(true);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  group_->setExclusive(true);
  auto *strip = new QWidget;
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 4, 0, 4);
  stripLayout->setSpacing(0);
  for (int i = 0; i < count(); ++i) {
    auto *button = new QPushButton(strip);
    button->setCheckable(true);
    button->setObjectName(key + QStringLiteral("Segment%1").arg(i));
    // The button's id is its position, which is what `set`, setCurrent() and current() all work
    // with.
    group_->addButton(button, i);
    stripLayout->addWidget(button);
  }
  // The strip is stretched to the width of the area; the trailing stretch takes the surplus so
  // that the segments stay packed at the start.
  stripLayout->addStretch(1);
  area_ = sideways(strip, this);
  area_->setFixedHeight(strip->sizeHint().height() + 14);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 8);
  layout->setSpacing(2);
  layout->addWidget(title_);
  layout->addWidget(subtitle_);
  layout->addWidget(area_);
  // Sent for clicks and not for setChecked(), so setCurrent() does not write back. Clicking the
  // segment already chosen still calls `set` with the same position.
  connect(group_, &QButtonGroup::idClicked, this, [set = std::move(set)](int id) { set(id); });
}

// New texts change the segments' widths, so the padding is worked out again at the end.
void SegmentedSetting::retranslate(const AppLocalizations &catalog) {
  title_->setText((catalog.*titleText_)());
  subtitle_->setText((catalog.*subtitleText_)());
  for (int i = 0; i < count(); ++i) group_->button(i)->setText((catalog.*segmentTexts_[i])());
  fitSegments();
}

// Rebuilds each style sheet with the present padding and tells the helper which segments are the
// first and the last. fitSegments() may call back here with another padding; that second round
// measures the same bare widths, finds the padding unchanged and ends.
void SegmentedSetting::restyle() {
  const QString padding = QStringLiteral("6px %1px").arg(padding_);
  for (int i = 0; i < count(); ++i) {
    group_->button(i)->setStyleSheet(
        theme::segmentStyleSheet(QStringLiteral("QPushButton"), i == 0, i == count() - 1, padding));
  }
  fitSegments();
}

void SegmentedSetting::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  fitSegments();
}

// Example: five segments with a bare width of 300 in a room of 400. Padding 14 needs 300 + 10 * 14
// = 440, and the loop steps down to 10, which needs exactly 400. If even the least padding is too
// wide, the area scrolls.
void SegmentedSetting::fitSegments() {
  // A segment's width grows by twice its padding, so the widths at no padding tell the rest.
  constexpr int kFullPadding = 14;
  constexpr int kLeastPadding = 4;
  // Before the first restyle() the size hints come from the plain style and do not contain
  // padding_, so subtracting it would give a wrong bare width.
  if (group_->button(0)->styleSheet().isEmpty()) return;  // not styled yet
  int bare = 0;
  for (int i = 0; i < count(); ++i) bare += group_->button(i)->sizeHint().width() - 2 * padding_;
  const int room = area_->contentsRect().width();
  int padding = kFullPadding;
  while (padding > kLeastPadding && bare + 2 * count() * padding > room) --padding;
  // Ends the mutual calls with restyle() and spares the style sheets when a resize makes no
  // difference.
  if (padding == padding_) return;
  padding_ = padding;
  restyle();
}

// A position without a button is ignored and the earlier choice stays.
void SegmentedSetting::setCurrent(int position) {
  if (QAbstractButton *button = group_->button(position)) button->setChecked(true);
}

// -1 while no segment is checked.
int SegmentedSetting::current() const { return group_->checkedId(); }

// Null for a position outside the row.
QAbstractButton *SegmentedSetting::segment(int position) const { return group_->button(position); }

// The name comes from the locale's own catalog, so it reads the same whichever language is in
// effect. The locale must have a catalog, as the lookup result is used without a check.
LanguageButton::LanguageButton(const QLocale &locale, QWidget *parent)
    : QToolButton(parent), locale_(locale) {
  setObjectName(QStringLiteral("language_") + code());
  setCheckable(true);
  setAutoRaise(true);
  setMinimumHeight(36);
  setText(lookupAppLocalizations(locale)->languageName());
  setLocale(locale);
  // Makes layouts place the button by its whole rectangle, without the inset some styles ask for.
  setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

// Language only: a locale such as pt_BR gives "pt". present() compares this code for equality with
// the active name, and a click sends it to the settings.
QString LanguageButton::code() const { return QLocale::languageToCode(locale_.language()); }

// The checked state has to be set before restyle(), which reads it to choose weight and underline.
// An inactive name keeps the base colour at 70% opacity.
void LanguageButton::setActive(bool active, const QColor &base) {
  setChecked(active);
  color_ = base;
  if (!active) color_.setAlphaF(0.7f);
  restyle();
}

// Leaves an unchanged padding alone, since a new style sheet makes the button polish and measure
// itself again.
void LanguageButton::setPadding(int pixels) {
  if (pixels == padding_) return;
  padding_ = pixels;
  restyle();
}

// The first arg() call fills %1 to %3 together, leaving %4 for the padding. The colour is written
// with its alpha, as in "#ffffffff" for opaque white, so that the dimming survives in the style
// sheet.
void LanguageButton::restyle() {
  const bool active = isChecked();
  setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: %2; text-decoration: %3;"
                               " padding: 0 %4px; border: none; background: transparent; }")
                    .arg(color_.name(QColor::HexArgb),
                         active ? QStringLiteral("700") : QStringLiteral("400"),
                         active ? QStringLiteral("underline") : QStringLiteral("none"))
                    .arg(padding_));
}

// Lays the device button first, then one button per supported locale in the order of that list.
// The bar itself keeps no choice: clicks only emit `chosen`, and present() sets what is shown as
// active.
LanguageBar::LanguageBar(QWidget *parent) : QToolBar(parent), device_(new QToolButton) {
  setObjectName(QStringLiteral("languageBar"));
  setMovable(false);
  setFloatable(false);
  setFixedHeight(40);
  auto *strip = new QWidget;
  strip_ = strip;
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(8, 0, 8, 0);
  stripLayout->setSpacing(0);
  device_->setParent(strip);
  device_->setObjectName(QStringLiteral("languageDevice"));
  device_->setCheckable(true);
  device_->setAutoRaise(true);
  device_->setIconSize(QSize(20, 20));
  stripLayout->addWidget(device_);
  // An empty optional stands for following the device, whereas the language buttons send their
  // code.
  connect(device_, &QToolButton::clicked, this, [this] { emit chosen(std::nullopt); });
  for (const QLocale &locale : util::appSupportedLocales()) {
    auto *button = new LanguageButton(locale, strip);
    buttons_.push_back(button);
    stripLayout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button] { emit chosen(button->code()); });
  }
  stripLayout->addStretch(1);
  area_ = sideways(strip, this);
  // Overrides the policy set by sideways(): a scroll bar would take its height from the names in
  // this low strip.
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setFixedHeight(40);
  area_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                     "{ background: transparent; }"));
  addWidget(area_);
}

// area_ is null until the constructor has built the strip, so events arriving before that get only
// the base handling. QToolBar goes first because the margins read below are those it has after
// handling the event.
bool LanguageBar::event(QEvent *event) {
  const bool done = QToolBar::event(event);
  // The strip takes the bar's height less the margins its style gives the bar.
  if (area_ != nullptr && (event->type() == QEvent::StyleChange ||
                           event->type() == QEvent::Polish || event->type() == QEvent::Resize ||
                           event->type() == QEvent::LayoutRequest)) {
    const QMargins margins = layout()->contentsMargins();
    const int room = std::max(0, height() - margins.top() - margins.bottom());
    // With a height of 40 and margins of 3 above and below, the strip gets 34. Setting the same
    // height again changes nothing, so the LayoutRequest this may cause does not keep repeating.
    area_->setFixedHeight(room);
    // The buttons fill the strip's height, whatever the style leaves of the bar.
    for (LanguageButton *button : buttons_) button->setMinimumHeight(room);
    // Of these events a resize is the one that brings a new width; present() refits the names
    // after restyling them.
    if (event->type() == QEvent::Resize) fitNames();
  }
  return done;
}

void LanguageBar::fitNames() {
  // The names at their full spacing, else as close as needed for all of them to show. A
  // button's width grows by twice its padding, so the widths at no padding tell the rest.
  constexpr int kFullPadding = 10;
  constexpr int kLeastPadding = 2;
  const QMargins margins = strip_->layout()->contentsMargins();
  int bare = margins.left() + margins.right() + device_->sizeHint().width();
  for (LanguageButton *button : buttons_) bare += button->sizeHint().width() - 2 * button->padding();
  // Each pixel of padding widens every language button by two. With ten buttons perStep is 20: a
  // bare width of 500 in an area of 640 needs 700 at padding 10 and 640 at padding 7, where the
  // loop stops. The device button's width is fixed and counted in `bare`.
  const int perStep = 2 * static_cast<int>(buttons_.size());
  int padding = kFullPadding;
  while (padding > kLeastPadding && bare + perStep * padding > area_->width()) --padding;
  for (LanguageButton *button : buttons_) button->setPadding(padding);
}

// Two buttons can be marked at once: while the device is followed, the device button is checked
// and so is the language whose catalog is in effect.
void LanguageBar::present(const QString &active, bool followsDevice,
                          const AppLocalizations &catalog) {
  // The app bar's foreground, white unless the scheme sets another.
  const QColor base(Qt::white);
  QColor deviceColor = base;
  if (!followsDevice) deviceColor.setAlphaF(0.55f);
  device_->setChecked(followsDevice);
  device_->setToolTip(catalog.settingsLanguageDevice());
  device_->setAccessibleName(catalog.settingsLanguageDevice());
  // The icon takes the colour too, and the chosen button is underlined like a language.
  device_->setIcon(widgets::appIcon(widgets::AppIcon::phone, deviceColor));
  device_->setStyleSheet(
      QStringLiteral("QToolButton { color: %1; border: none; background: transparent;"
                     " font-size: 16px; padding: 0 4px; border-bottom: 2px solid %2; }")
          .arg(deviceColor.name(QColor::HexArgb),
               followsDevice ? base.name(QColor::HexArgb) : QStringLiteral("transparent")));
  for (LanguageButton *button : buttons_) button->setActive(button->code() == active, base);
  // The chosen name is bold, so the names may need to draw closer.
  fitNames();
}

}  // namespace detail

namespace {

using models::AnimationSpeed;
using models::AppSettings;
using models::AutoAnswerMode;
using models::ColorSchemeChoice;

// The widest the rows grow; beyond it they stand centred.
constexpr int kMaxRowsWidth = 900;

// One switch row as data. `key` must be plain Latin-1, as it is turned into the object name;
// `field` and `set` must name the same setting, or a click would change one value while the row
// shows another.
struct SwitchSpec {
  const char *key;
  detail::Text title;
  detail::Text subtitle;
  bool models::AppSettingsFields::*field;
  void (AppSettings::*set)(bool);
};

// The switch rows: the list above the choices, then the tablet rows, then the last one.
const std::vector<SwitchSpec> &switchSpecs() {
  using L = AppLocalizations;
  using F = models::AppSettingsFields;
  // The order is a contract. The constructor places entries 0 to 7 above the automatic answer
  // choice, 8 below it, 9 and 10 among the tablet rows and 11 last, and refresh() pairs entry i
  // with switches_[i]. Inserting an entry means adjusting those indices.
  static const std::vector<SwitchSpec> specs = {
      {"soundEffects", &L::settingsSoundEffects, &L::settingsSoundEffectsSubtitle, &F::soundEffects,
       &AppSettings::setSoundEffects},
      {"winAnimation", &L::settingsWinAnimation, &L::settingsWinAnimationSubtitle, &F::winAnimation,
       &AppSettings::setWinAnimation},
      {"leftHandedKeypad", &L::settingsLeftHanded, &L::settingsLeftHandedSubtitle,
       &F::leftHandedKeypad, &AppSettings::setLeftHandedKeypad},
      {"showTimer", &L::settingsShowTimer, &L::settingsShowTimerSubtitle, &F::showTimer,
       &AppSettings::setShowTimer},
      {"showProgress", &L::settingsShowProgress, &L::settingsShowProgressSubtitle, &F::showProgress,
       &AppSettings::setShowProgress},
      {"enableHints", &L::settingsEnableHints, &L::settingsEnableHintsSubtitle, &F::enableHints,
       &AppSettings::setEnableHints},
      {"hintArrows", &L::settingsHintArrows, &L::settingsHintArrowsSubtitle, &F::hintArrows,
       &AppSettings::setHintArrows},
      {"cellHighlighting", &L::settingsCellHighlighting, &L::settingsCellHighlightingSubtitle,
       &F::cellHighlighting, &AppSettings::setCellHighlighting},
      {"bugReporting", &L::settingsBugReporting, &L::settingsBugReportingSubtitle, &F::bugReporting,
       &AppSettings::setBugReporting},
      {"splitView", &L::settingsSplitView, &L::settingsSplitViewSubtitle, &F::splitView,
       &AppSettings::setSplitView},
      {"albumSlideshow", &L::settingsAlbumSlideshow, &L::settingsAlbumSlideshowSubtitle,
       &F::albumSlideshow, &AppSettings::setAlbumSlideshow},
      {"manualGeneration", &L::settingsManualGeneration, &L::settingsManualGenerationSubtitle,
       &F::manualGeneration, &AppSettings::setManualGeneration},
  };
  return specs;
}

// The stored enum value is used directly as the segment position. Any other key is answered with
// the animation speed, so a further choice row needs its own line here.
int positionOf(const models::AppSettingsFields &values, const QString &key) {
  if (key == u"autoAnswer") return static_cast<int>(values.autoAnswer);
  if (key == u"colorScheme") return static_cast<int>(values.colorScheme);
  return static_cast<int>(values.animationSpeed);
}

}  // namespace

// Creates all rows once; later changes only update them. tabletRows_ and footer_ start without a
// parent and are handed to the scrolled content further down.
SettingsScreen::SettingsScreen(bool fromHelp, QWidget *parent)
    : QWidget(parent),
      fromHelp_(fromHelp),
      bar_(new widgets::AppBar(this)),
      help_(new QToolButton(bar_)),
      languages_(new detail::LanguageBar(this)),
      tabletRows_(new QWidget),
      footer_(new QLabel) {
  using L = AppLocalizations;
  setObjectName(QStringLiteral("settingsScreen"));
  setAutoFillBackground(true);
  help_->setObjectName(QStringLiteral("settingsHelp"));
  widgets::setBarIcon(help_, widgets::AppIcon::help);
  bar_->addTrailing(help_);
  connect(help_, &QAbstractButton::clicked, this, &SettingsScreen::openHelp);
  connect(languages_, &detail::LanguageBar::chosen, this,
          [this](const std::optional<QString> &code) {
            if (AppSettings *s = settings()) s->setLanguage(code);
          });

  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("settingsRows"));
  auto *rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(0);
  // Appends to switches_ in call order, which has to match the order of the spec table. The row's
  // click looks the settings up at that moment, so a row built before the page is bound still
  // works later, and a click without settings does nothing.
  auto addSwitch = [this](const SwitchSpec &spec, QWidget *into, QVBoxLayout *layout) {
    auto *row = new detail::SwitchRow(
        QString::fromLatin1(spec.key), spec.title, spec.subtitle,
        [this, set = spec.set](bool on) {
          if (AppSettings *s = settings()) (s->*set)(on);
        },
        into);
    switches_.push_back(row);
    layout->addWidget(row);
  };
  // The same late lookup for a choice row; `set` receives the settings and the clicked position.
  auto addChoice = [this, rows, content](const char *key, detail::Text title, detail::Text subtitle,
                                         std::vector<detail::Text> segments,
                                         std::function<void(AppSettings &, int)> set) {
    auto *row = new detail::SegmentedSetting(
        QString::fromLatin1(key), title, subtitle, std::move(segments),
        [this, set = std::move(set)](int position) {
          if (AppSettings *s = settings()) set(*s, position);
        },
        content);
    choices_.push_back(row);
    rows->addWidget(row);
  };
  const auto &specs = switchSpecs();
  for (int i = 0; i < 8; ++i) addSwitch(specs[i], content, rows);
  // The segments must be listed in the order of the enum values, because the setter casts the
  // position to the enum and positionOf() casts it back. This holds for all three choices.
  addChoice("autoAnswer", &L::settingsAutoAnswer, &L::settingsAutoAnswerSubtitle,
            {&L::settingsAutoAnswerOff, &L::settingsAutoAnswerTouch, &L::settingsAutoAnswerAuto},
            [](AppSettings &s, int v) { s.setAutoAnswer(static_cast<AutoAnswerMode>(v)); });
  addSwitch(specs[8], content, rows);
  addChoice("colorScheme", &L::settingsColorScheme, &L::settingsColorSchemeSubtitle,
            {&L::settingsSchemeEarthy, &L::settingsSchemeMarine, &L::settingsSchemeClassic,
             &L::settingsSchemeMidnight},
            [](AppSettings &s, int v) { s.setColorScheme(static_cast<ColorSchemeChoice>(v)); });
  addChoice("animationSpeed", &L::settingsAnimationSpeed, &L::settingsAnimationSpeedSubtitle,
            {&L::settingsSpeedTeleport, &L::settingsSpeedFast, &L::settingsSpeedMed,
             &L::settingsSpeedSlow, &L::settingsSpeedCrawl},
            [](AppSettings &s, int v) { s.setAnimationSpeed(static_cast<AnimationSpeed>(v)); });

  // The two tablet rows and their divider sit in one widget, so a single setVisible() shows or
  // hides them together.
  tabletRows_->setParent(content);
  tabletRows_->setObjectName(QStringLiteral("tabletRows"));
  auto *tablet = new QVBoxLayout(tabletRows_);
  tablet->setContentsMargins(0, 0, 0, 0);
  tablet->setSpacing(0);
  tablet->addWidget(detail::divider(tabletRows_));
  addSwitch(specs[9], tabletRows_, tablet);
  addSwitch(specs[10], tabletRows_, tablet);
  rows->addWidget(tabletRows_);
  // Outside tabletRows_, so this divider remains when the tablet rows are hidden.
  rows->addWidget(detail::divider(content));
  addSwitch(specs[11], content, rows);

  footer_->setParent(content);
  footer_->setObjectName(QStringLiteral("versionFooter"));
  footer_->setAlignment(Qt::AlignCenter);
  footer_->setWordWrap(true);
  footer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // At 96 dots per inch, 7.5 points are 7.5 / 72 * 96 = 10 pixels.
  QFont small = footer_->font();
  small.setPointSizeF(7.5);  // 10 logical pixels
  footer_->setFont(small);
  auto *footerBox = new QHBoxLayout;
  footerBox->setContentsMargins(16, 40, 16, 24);
  footerBox->addWidget(footer_);
  rows->addLayout(footerBox);
  rows->addStretch(1);

  auto *scroll = new QScrollArea(this);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // After setWidget() again, as that call turns the filling on.
  content->setAutoFillBackground(false);
  // On a wide window the rows stay in a centred column, each switch near its title.
  content->setMaximumWidth(kMaxRowsWidth);
  scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(languages_);
  layout->addWidget(scroll, 1);

  // The segments' style sheets are built from the colours in effect at the time, so a palette
  // change has to restyle them.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &SettingsScreen::refresh);
  // Texts go in before refresh(), so the segments are measured with their real widths. Without a
  // catalog or scope both calls leave the missing part for a later event.
  retranslate();
  refresh();
}

// Searches by object name, which is the spec's key.
detail::SwitchRow *SettingsScreen::switchRow(const QString &key) const {
  for (detail::SwitchRow *row : switches_)
    if (row->objectName() == key) return row;
  return nullptr;
}

detail::SegmentedSetting *SettingsScreen::choiceRow(const QString &key) const {
  for (detail::SegmentedSetting *row : choices_)
    if (row->objectName() == key) return row;
  return nullptr;
}

// Binds on first need. Null as long as the page is not inside an AppScope, so each caller has to
// check.
AppSettings *SettingsScreen::settings() {
  if (bound_ == nullptr) bind();
  return bound_;
}

// Once bound, returns at once; otherwise each show would add another connection and refresh()
// would run several times per change. Finding no scope leaves bound_ null, and the next call tries
// again.
void SettingsScreen::bind() {
  if (bound_ != nullptr) return;
  widgets::AppScope *scope = widgets::AppScope::of(this);
  if (scope == nullptr) return;
  bound_ = &scope->settings();
  connect(bound_, &AppSettings::changed, this, &SettingsScreen::refresh);
}

// Copies the settings into the widgets. Safe to call from the changed signal, since checking a
// button in code does not run its setter.
void SettingsScreen::refresh() {
  // The page's background is the scheme's window colour of the application palette.
  tabletRows_->setVisible(widgets::isTabletDevice(this));

  AppSettings *s = settings();
  if (s == nullptr) return;
  const models::AppSettingsFields &values = s->values();
  const auto &specs = switchSpecs();
  // Relies on switches_ having been filled in table order.
  for (size_t i = 0; i < specs.size(); ++i) switches_[i]->setValue(values.*specs[i].field);
  for (detail::SegmentedSetting *row : choices_) {
    // Restyled on every refresh because the colour scheme may be what changed.
    row->restyle();
    row->setCurrent(positionOf(values, row->objectName()));
  }
  // The slideshow switch can be moved only while the split view is on. The lookup is not checked
  // for null, so the key must stay in the spec table.
  switchRow(QStringLiteral("albumSlideshow"))->setOperable(values.splitView);
  if (const AppLocalizations *catalog = AppLocalizations::of(this))
    languages_->present(catalog->localeName, !values.language.has_value(), *catalog);
}

// Without a catalog the present texts, empty at first, are left as they are.
void SettingsScreen::retranslate() {
  const AppLocalizations *catalog = AppLocalizations::of(this);
  if (catalog == nullptr) return;
  bar_->setTitle(catalog->settingsTitle());
  help_->setToolTip(catalog->tooltipHelp());
  help_->setAccessibleName(catalog->tooltipHelp());
  for (detail::SwitchRow *row : switches_) row->retranslate(*catalog);
  for (detail::SegmentedSetting *row : choices_) row->retranslate(*catalog);
  footer_->setText(versionFooter(*catalog));
}

// A page opened from help goes back to it instead of stacking a second help page on top.
void SettingsScreen::openHelp() {
  if (fromHelp_) {
    if (widgets::PageStack *stack = widgets::PageStack::of(this)) stack->pop();
    return;
  }
  pushHelpScreen(this);
}

// A language change needs the texts and then refresh(), which also updates the language bar. A new
// parent may bring the page into a scope for the first time, so binding comes first.
void SettingsScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    refresh();
  } else if (event->type() == QEvent::ParentChange) {
    bind();
    retranslate();
    refresh();
  }
}

// Covers a page whose ancestor, not the page itself, was put into the scope: ParentChange goes
// only to the widget that is moved.
void SettingsScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  bind();
  retranslate();
  refresh();
}

// Only the tablet rows are decided again here; the segments and the language names refit
// themselves in their own resize handling.
void SettingsScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  tabletRows_->setVisible(widgets::isTabletDevice(this));
}

}  // namespace screens
