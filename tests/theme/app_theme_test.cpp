/*
 * Checks the colour schemes: selecting one, the colour of each role, the Qt palette and style
 * sheet made from them, and the contrast that derived colours reach. The current scheme is shared
 * by the whole process, so each AppTheme test selects the scheme it needs before reading any
 * colour. Two tests install the theme on a real application and grab the rendered widgets, while
 * the others only work on values. The tests of `toneReaching` pass in plain colours and do not
 * depend on the selected scheme.
 */
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

using theme::AppTheme;

namespace {

// Made on first use and never deleted, so the widget tests share one application. The arguments
// are static because the application keeps referring to them.
void ensureApp() {
  static int argc = 1;
  static char name[] = "test_theme_app_theme";
  static char *argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Includes alpha, so 0x30C89040 becomes "#30c89040" and a wrong transparency fails as well.
// Comparing text also makes a failure readable.
std::string hex(QColor color) { return color.name(QColor::HexArgb).toStdString(); }

// A tool bar with one action, a filled button and a plain one, with `theme` installed on
// the application: under a style sheet, only the application's palette reaches widgets
// that no rule styles.
struct Bars {
  QWidget root;
  // The widgets made with `new` get `root` as their parent through the layout and are deleted with
  // it.
  QToolBar *bar = new QToolBar;
  QPushButton *filled = new QPushButton(QStringLiteral("Play"));
  QPushButton *plain = new QPushButton(QStringLiteral("Later"));
  QToolButton *back = nullptr;

  explicit Bars(const theme::ToolkitTheme &theme) {
    auto *layout = new QVBoxLayout(&root);
    // The tool bar makes a button of its own for the action. That button is looked up here because
    // a test reads its text colour.
    back =
        qobject_cast<QToolButton *>(bar->widgetForAction(bar->addAction(QStringLiteral("Back"))));
    // Set before the style sheet is installed: Qt does not apply rules that match a property again
    // when the property changes later.
    filled->setProperty(theme::filledButtonProperty, true);
    layout->addWidget(bar);
    layout->addWidget(filled);
    layout->addWidget(plain);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    root.resize(220, 130);
    // The window is never shown, so the polishing and layout that showing would bring about are
    // asked for here. Without them the widgets would not have their final sizes and places.
    root.ensurePolished();
    layout->activate();
  }

  QColor at(QWidget *widget, QPoint inside) {
    // Grabs the whole window rather than the widget, so the pixel includes what parents paint
    // behind it. The point is given in the widget's own coordinates.
    return root.grab().toImage().pixelColor(widget->mapTo(&root, inside));
  }
};

}  // namespace

TEST(AppTheme, SelectAnswersWhetherTheSchemeChangedAndNotifiesOnlyThen) {
  // A known start, so that the first step is a real change.
  AppTheme::select(u"earthy");
  struct Step {
    const char16_t *name;
    bool changed;
    const char *current;
  };
  // Each step builds on the one before: "Marine" counts as a change because midnight was current,
  // while the empty name then finds earthy already selected.
  const Step steps[] = {
      {u"midnight", true, "midnight"}, {u"midnight", false, "midnight"},
      {u"Marine", true, "earthy"},  // names match exactly; anything else is earthy
      {u"", false, "earthy"},          {u"marine", true, "marine"},
      {u"classic", true, "classic"},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(QString::fromUtf16(step.name).toStdString());
    std::vector<std::string_view> seen;  // the scheme a listener reads while notified
    // The connection ends with this object at the end of the step, so no listener is left with a
    // reference to an old `seen`.
    QObject context;
    // Reading the scheme inside the signal shows that it has already been switched when listeners
    // are told.
    QObject::connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, &context,
                     [&] { seen.push_back(AppTheme::scheme().name); });
    EXPECT_EQ(AppTheme::select(step.name), step.changed);
    EXPECT_EQ(AppTheme::scheme().name, step.current);
    // One entry on a change means one notification, and an unchanged selection must send none.
    EXPECT_EQ(seen, step.changed ? std::vector<std::string_view>{step.current}
                                 : std::vector<std::string_view>{});
  }
}

TEST(AppTheme, RolesOfTheCurrentScheme) {
  struct Case {
    const char16_t *scheme;
    const char *role;
    // A plain function pointer takes both the static getters and the lambdas below, as these
    // capture nothing.
    QColor (*read)();
    QRgb expected;
  };
  // The expected values are ARGB. `goldGlow` has alpha 0x30 in all four schemes, while the other
  // colours listed are opaque. The case with index -1 shows that a negative index still gives a
  // colour.
  const Case cases[] = {
      {u"earthy", "bg", AppTheme::bg, 0xFFF5F0E8},
      {u"earthy", "checkerDark", AppTheme::checkerDark, 0xFFA8A49C},
      {u"marine", "pencilText", AppTheme::pencilText, 0xFF4A6A80},
      {u"classic", "winGold", AppTheme::winGold, 0xFFE07800},
      {u"midnight", "hintTarget", AppTheme::hintTarget, 0xFF3AA0F0},
      {u"midnight", "groupBorder", AppTheme::groupBorder, 0xFF97A6B3},
      {u"midnight", "progressBright", AppTheme::progressBright, 0xFFFFB040},
      {u"earthy", "goldGlow", AppTheme::goldGlow, 0x30C89040},
      {u"marine", "goldGlow", AppTheme::goldGlow, 0x3030A0C8},
      {u"classic", "goldGlow", AppTheme::goldGlow, 0x30D8B830},
      {u"midnight", "goldGlow", AppTheme::goldGlow, 0x30FFC050},
      {u"classic", "groupColors[0]", [] { return AppTheme::groupColors()[0]; }, 0xFFBED4EC},
      {u"midnight", "groupColors[2]", [] { return AppTheme::groupColors()[2]; }, 0xFF44292C},
      {u"midnight", "group colour -1",
       [] { return QColor::fromRgba(AppTheme::scheme().groupColor(-1)); }, 0xFF243B54},
      {u"marine", "group colour 7",
       [] { return QColor::fromRgba(AppTheme::scheme().groupColor(7)); }, 0xFFE0D09C},
  };
  for (const Case &c : cases) {
    AppTheme::select(c.scheme);
    SCOPED_TRACE(QString::fromUtf16(c.scheme).toStdString() + " " + c.role);
    EXPECT_EQ(hex(c.read()), hex(QColor::fromRgba(c.expected)));
  }
}

TEST(AppTheme, OnlyMidnightIsDark) {
  const struct {
    const char16_t *scheme;
    bool dark;
  } cases[] = {{u"earthy", false}, {u"marine", false}, {u"classic", false}, {u"midnight", true}};
  for (const auto &c : cases) {
    AppTheme::select(c.scheme);
    SCOPED_TRACE(QString::fromUtf16(c.scheme).toStdString());
    const QPalette palette = AppTheme::theme().palette;
    EXPECT_EQ(AppTheme::scheme().brightness == theme::Brightness::dark, c.dark);
    EXPECT_EQ(hex(palette.color(QPalette::Window)), hex(AppTheme::bg()));
    for (QPalette::ColorRole back : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      // One comparison covers both directions: the background must be dark in a dark scheme and
      // must not be in a light one. The texts below are checked the other way round.
      EXPECT_EQ(palette.color(back).lightnessF() < 0.5, c.dark) << back;
    }
    for (QPalette::ColorRole front : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      EXPECT_EQ(palette.color(front).lightnessF() > 0.5, c.dark) << front;
    }
  }
}

TEST(AppTheme, ClassicBarsAndFilledButtonsAreNearBlackWithWhiteText) {
  ensureApp();
  AppTheme::select(u"classic");
  Bars bars(AppTheme::theme());
  const QColor bar(0x18, 0x18, 0x18);

  // Three pixels in from the right edge and halfway down, away from the Back button at the other
  // end.
  EXPECT_EQ(hex(bars.at(bars.bar, {bars.bar->width() - 3, bars.bar->height() / 2})), hex(bar));
  // Text colours are read from the palette, because the pixels of smoothed letters blend with the
  // background.
  EXPECT_EQ(hex(bars.back->palette().color(bars.back->foregroundRole())), hex(Qt::white));
  // Close to the left edge, where the fill shows and the centred label does not reach.
  EXPECT_EQ(hex(bars.at(bars.filled, {3, bars.filled->height() / 2})), hex(bar));
  EXPECT_EQ(hex(bars.filled->palette().color(bars.filled->foregroundRole())), hex(Qt::white));
  // Guards against a rule that paints every button near black, not just those with the property.
  EXPECT_NE(hex(bars.at(bars.plain, {3, bars.plain->height() / 2})), hex(bar));
}

// Not a check: the four schemes' bars side by side, for a person to look at.
TEST(AppTheme, SavesASheetOfTheBars) {
  ensureApp();
  // Room for four schemes side by side, each 220 by 130 as `Bars` sizes its window. The width has
  // to grow when a scheme is added.
  QImage sheet(4 * 220, 130, QImage::Format_ARGB32);
  QPainter painter(&sheet);
  int x = 0;
  for (const theme::AppScheme &scheme : theme::appSchemes) {
    // The name is a view, so its length is passed along instead of relying on a closing zero.
    AppTheme::select(QString::fromUtf8(scheme.name.data(), scheme.name.size()));
    // Made anew for each scheme, because its constructor is what installs the palette and the
    // style sheet.
    Bars bars(AppTheme::theme());
    painter.drawPixmap(x, 0, bars.root.grab());
    x += 220;
  }
  // The painter has to let go of the image before it is saved.
  painter.end();
  const QString folder = QStringLiteral(GRIVELLE_BIN_DIR "/screenshots");
  // Saving an image does not create folders, so the path is made first.
  QDir().mkpath(folder);
  EXPECT_TRUE(sheet.save(folder + QStringLiteral("/theme_bars.png")));
}

TEST(ToneReaching, KeepsASeedThatReadsAndElseMovesItsLightnessAsLittleAsNeeded) {
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  struct Case {
    const char *what;
    QColor seed;
    // The tone has to reach `least` against each of these, so the worst of them decides.
    std::vector<QColor> under;
    double least;
  };
  const Case cases[] = {
      {"reads already", QColor(0x60, 0x60, 0x60), {white}, 4.5},
      {"too light on white", QColor(0x8B, 0x73, 0x55), {white, QColor(0xEE, 0xEE, 0xEE)}, 4.5},
      {"too dark on black", QColor(0x3A, 0x46, 0x50), {black, QColor(0x24, 0x3B, 0x54)}, 3.0},
      {"a red on light pinks", QColor(0xCC, 0x22, 0x00), {QColor(0xEA, 0xBC, 0xBC)}, 4.5},
  };
  for (const Case &c : cases) {
    const QColor tone = theme::toneReaching(c.seed, c.under, c.least);
    // 21 is the ratio of black to white and the highest there is, so the first background can only
    // lower it or leave it.
    double worst = 21;
    for (const QColor &u : c.under) worst = std::min(worst, theme::contrastRatio(tone, u));
    EXPECT_GE(worst, c.least) << c.what << " " << hex(tone);
    // A seed that reads already must come back unchanged, and then there is no nearer tone to try.
    if (std::string_view(c.what) == "reads already") {
      EXPECT_EQ(hex(tone), hex(c.seed));
      continue;
    }
    // Same hue, and a step lighter or darker toward the seed no longer reads.
    EXPECT_NEAR(tone.hslHueF(), c.seed.hslHueF(), 0.02) << c.what;
    // Steps back toward the seed. The second seed has lightness 0.44, (139 + 85) / 510, and must
    // get darker to read on white, so its step back is +0.02.
    const float back = tone.lightnessF() < c.seed.lightnessF() ? 0.02f : -0.02f;
    const QColor nearer =
        QColor::fromHslF(tone.hslHueF(), tone.hslSaturationF(), tone.lightnessF() + back);
    double nearerWorst = 21;
    for (const QColor &u : c.under)
      nearerWorst = std::min(nearerWorst, theme::contrastRatio(nearer, u));
    // If the nearer tone still read, the search would have moved at least 0.02 further than
    // needed.
    EXPECT_LT(nearerWorst, c.least) << c.what << " " << hex(tone) << " is not the nearest";
  }
}

TEST(ToneReaching, ComesAsCloseAsItCanWhenNoLightnessReads) {
  // Against black and white together nothing reaches 5:1; middle grey is the best there is.
  const QColor under[] = {QColor(Qt::white), QColor(Qt::black)};
  const QColor tone = theme::toneReaching(QColor(0x20, 0x20, 0x20), under, 5.0);
  // The best grey has a luminance of about 0.18, which gives (1 + 0.05) / (0.18 + 0.05), or about
  // 4.6, against white and the same against black. So 5 is out of reach, but 4 on both sides is
  // not.
  EXPECT_GT(theme::contrastRatio(tone, Qt::white), 4.0) << hex(tone);
  EXPECT_GT(theme::contrastRatio(tone, Qt::black), 4.0) << hex(tone);
}

// The derived colours reach their ratios against what they are drawn on, in every scheme.
TEST(AppTheme, LinesBadgesAndIconsReadInEveryScheme) {
  // Goes through the list of schemes, so a scheme added there is held to the same ratios.
  for (const theme::AppScheme &scheme : theme::appSchemes) {
    AppTheme::select(QString::fromUtf8(scheme.name.data(), scheme.name.size()));
    const std::string name(scheme.name);
    const std::vector<QColor> cells = theme::cellColorsOf(scheme);
    // Keeps the loops below from passing just because there were few or no cells to check.
    ASSERT_GE(cells.size(), 13u);
    for (const QColor &cell : cells) {
      EXPECT_GE(theme::contrastRatio(AppTheme::cellLine(), cell), 3.0) << name << hex(cell);
      EXPECT_GE(theme::contrastRatio(AppTheme::cellBorder(), cell), 3.0) << name << hex(cell);
      // The badge is translucent, so its fill is first blended with the cell behind it and the
      // text is measured against the result. With alpha 0.8, a channel of 0.2 over 1.0 gives 0.2 *
      // 0.8 + 1.0 * 0.2 = 0.36.
      const QColor a = AppTheme::badgeFill();
      const QColor pill =
          QColor::fromRgbF(a.redF() * a.alphaF() + cell.redF() * (1 - a.alphaF()),
                           a.greenF() * a.alphaF() + cell.greenF() * (1 - a.alphaF()),
                           a.blueF() * a.alphaF() + cell.blueF() * (1 - a.alphaF()));
      // Text has to reach 4.5, while lines and icons need only 3.0.
      EXPECT_GE(theme::contrastRatio(AppTheme::badgeText(), pill), 4.5) << name << hex(cell);
    }
    // Under a hint's houses the lines are washed as the cells beside them are, once for
    // each house the cells lie in.
    for (int layers = 1; layers <= theme::kMostHouseWashes; ++layers) {
      for (const QColor &cell : cells) {
        // The cell gets as many washes as the line drawn on it, so the two colours compared are
        // those seen together. The lines are asked for with `true` here, unlike those on bare
        // cells above.
        const QColor under = theme::washed(cell, scheme, layers);
        EXPECT_GE(
            theme::contrastRatio(theme::washed(AppTheme::cellLine(true), scheme, layers), under),
            3.0)
            << name << hex(cell) << " under " << layers << " washes";
        EXPECT_GE(
            theme::contrastRatio(theme::washed(AppTheme::cellBorder(true), scheme, layers), under),
            3.0)
            << name << hex(cell) << " under " << layers << " washes";
      }
    }
    for (const QColor &page : {AppTheme::bg(), AppTheme::keypadBg(), AppTheme::clueCell()})
      EXPECT_GE(theme::contrastRatio(AppTheme::quietIcon(), page), 3.0) << name << hex(page);
    // Disabled texts are dimmer than enabled ones yet read on the page; so do placeholders.
    const QPalette palette = AppTheme::theme().palette;
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::PlaceholderText}) {
      const QColor off = palette.color(QPalette::Disabled, role);
      EXPECT_GE(theme::contrastRatio(off, AppTheme::bg()), 4.5) << name << " role " << role;
    }
    // Keeps disabled text clearly apart: if it has a ratio of 5, the enabled text must have more
    // than 7.5. As disabled text reaches at least 4.5, enabled text ends up above 6.75.
    EXPECT_LT(
        theme::contrastRatio(palette.color(QPalette::Disabled, QPalette::WindowText),
                             AppTheme::bg()) *
            1.5,
        theme::contrastRatio(palette.color(QPalette::Active, QPalette::WindowText), AppTheme::bg()))
        << name << ": a disabled text looks enabled";
    // A named variable because `inkOn` is given a pointer to it and a length of one.
    const QColor gold = AppTheme::winGold();
    EXPECT_GE(theme::contrastRatio(AppTheme::inkOn({&gold, 1}, 3.0), gold), 3.0) << name;
    // Where the scheme's own colour reads, it stays.
    if (theme::contrastRatio(AppTheme::gridLine(), AppTheme::bg()) >= 3.0 &&
        theme::contrastRatio(AppTheme::gridLine(), AppTheme::keypadBg()) >= 3.0 &&
        theme::contrastRatio(AppTheme::gridLine(), AppTheme::clueCell()) >= 3.0) {
      // The three pages in the condition are those the icon was checked on above. If the grid
      // line's colour reaches 3.0 on all of them, there is no reason to change it.
      EXPECT_EQ(hex(AppTheme::quietIcon()), hex(AppTheme::gridLine())) << name;
    }
  }
  // The selection outlives this test, so the loop's last scheme is not left behind for whatever
  // runs next.
  AppTheme::select(u"earthy");
}
