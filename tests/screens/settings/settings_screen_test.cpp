/*
 * Clicks through the settings page in a real window and checks the outcome in the widgets, in the
 * settings object and in the JSON file on disk. SettingsTest builds the page over a first one; the
 * parameterised suites on top of it run one body per switch or choice row, and the tests that
 * depend on the window size build their own fixture. A save reaches the file some time after the
 * click, so file checks poll through fileValue(). Tests that change the default locale or the
 * scheme put a fixed one back at the end, because both belong to the whole process.
 */
#include "screens/settings/settings_screen.h"

#include <QToolButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "legibility.h"
#include "app_fixture.h"
#include "models/app_settings.h"
#include "screens/help/help_screen.h"
#include "theme/app_theme.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/page_stack.h"

using namespace screens;

namespace {

// The settings page pushed over a first page of the app's root stack.
class SettingsTest : public ::testing::Test {
 protected:
  // The default size matters: its shorter side, 700, is over the 600 from which the split view
  // rows show, so the tests on this fixture find those rows visible.
  explicit SettingsTest(QSize size = QSize(1024, 700)) : app_(size) {
    // As the app's shell does: help's settings button opens this page.
    app_.scope().setSettingsPage([](bool fromHelp) { return new SettingsScreen(fromHelp); });
    app_.stack().push(new QWidget, QStringLiteral("home"));
    // The page is made once the settings are loaded, so its rows start from the loaded values.
    fixture::waitUntil([this] { return settings().loaded(); });
    screen_ = new SettingsScreen(false);
    app_.stack().push(screen_, QStringLiteral("settings"));
    app_.window().show();
    fixture::waitUntil([] { return false; }, 20);
  }

  models::AppSettings &settings() { return app_.scope().settings(); }

  // The file's value of the key once a save has written `expected`.
  QJsonValue fileValue(const QString &key, const QJsonValue &expected) {
    // Holds the last value read, so when the wait runs out the caller's comparison prints what the
    // file really had. It stays null if the file could never be opened.
    QJsonValue value;
    fixture::waitUntil([&] {
      QFile file(settings().settingsPath());
      // The file may not exist before the first save; that counts as not yet written, and the wait
      // goes on.
      if (!file.open(QIODevice::ReadOnly)) return false;
      value = QJsonDocument::fromJson(file.readAll()).object().value(key);
      return value == expected;
    });
    return value;
  }

  fixture::AppFixture app_;
  SettingsScreen *screen_;
};

// The key serves three times: to find the row, to read the file and to name the test.
struct SwitchCase {
  const char *key;
  bool initial;  // the default
};

// Built on SettingsTest, so each case gets a window and page of its own and no switch is left
// flipped for the next.
class SwitchRows : public SettingsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchRows, ClickFlipsTheSettingInTheFile) {
  const QString key = QString::fromLatin1(GetParam().key);
  // The slideshow row takes no clicks while split view is off, so the case turns it on itself
  // rather than lean on the default.
  if (key == u"albumSlideshow") settings().setSplitView(true);
  detail::SwitchRow *row = screen_->switchRow(key);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->isVisible());
  EXPECT_EQ(row->toggle()->isChecked(), GetParam().initial);
  // Two clicks go there and back: soundEffects starts true, the first click writes false and the
  // second true. The second shows that the default is written out too, not left as the earlier
  // value.
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  EXPECT_EQ(fileValue(key, !GetParam().initial), QJsonValue(!GetParam().initial));
  EXPECT_EQ(row->toggle()->isChecked(), !GetParam().initial);
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  EXPECT_EQ(fileValue(key, GetParam().initial), QJsonValue(GetParam().initial));
}

// The key becomes the end of the test's name, so it has to be unique in the list and made of
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Rows, SwitchRows,
    ::testing::Values(SwitchCase{"soundEffects", true}, SwitchCase{"winAnimation", true},
                      SwitchCase{"leftHandedKeypad", false}, SwitchCase{"showTimer", false},
                      SwitchCase{"showProgress", false}, SwitchCase{"enableHints", true},
                      SwitchCase{"hintArrows", false}, SwitchCase{"cellHighlighting", true},
                      SwitchCase{"bugReporting", false}, SwitchCase{"splitView", true},
                      SwitchCase{"albumSlideshow", false}, SwitchCase{"manualGeneration", false}),
    [](const auto &param) { return std::string(param.param.key); });

// The names and labels run in parallel, one of each per segment. The test indexes both with the
// same number but compares the row's count with the names only, so a label must be given for each
// name.
struct ChoiceCase {
  const char *key;
  std::vector<const char *> names;  // the segments' values in order
  std::vector<const char *> labels;
  // An index into names, and not the last one, or the first click of the backwards walk would
  // change nothing. animationSpeed starts at 2 and is clicked in the order 4, 3, 2, 1, 0.
  int initial;
};

class ChoiceRows : public SettingsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceRows, EverySegmentStoresItsValueAndOneIsAlwaysChosen) {
  const ChoiceCase &c = GetParam();
  detail::SegmentedSetting *row = screen_->choiceRow(QString::fromLatin1(c.key));
  ASSERT_NE(row, nullptr);
  // Checked with an assertion that ends the test, since the loop below uses the row's count to
  // index the expected lists.
  ASSERT_EQ(row->count(), static_cast<int>(c.names.size()));
  EXPECT_EQ(row->current(), c.initial);
  // Backwards, so every click changes the value.
  for (int i = row->count() - 1; i >= 0; --i) {
    EXPECT_EQ(row->segment(i)->text(), QString::fromUtf8(c.labels[i]));
    QTest::mouseClick(row->segment(i), Qt::LeftButton);
    const QJsonValue name(QString::fromLatin1(c.names[i]));
    // Waiting for the file before the next click ties each saved value to its own segment.
    EXPECT_EQ(fileValue(QString::fromLatin1(c.key), name), name);
    EXPECT_EQ(row->current(), i);
    QTest::mouseClick(row->segment(i), Qt::LeftButton);  // a second click keeps it chosen
    EXPECT_EQ(row->current(), i);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChoiceRows,
    ::testing::Values(
        ChoiceCase{"autoAnswer", {"none", "touch", "auto_"}, {"Off", "Touch", "Auto"}, 0},
        ChoiceCase{"colorScheme",
                   {"earthy", "marine", "classic", "midnight"},
                   {"Earthy", "Marine", "Classic", "Midnight"},
                   0},
        ChoiceCase{"animationSpeed",
                   {"teleport", "fast", "medium", "slow", "crawl"},
                   {"Teleport", "Fast", "Med", "Slow", "Crawl"},
                   2}),
    [](const auto &param) { return std::string(param.param.key); });

TEST_F(SettingsTest, RowsStandInTheirOrder) {
  const QStringList expected = {
      "soundEffects", "winAnimation",   "leftHandedKeypad", "showTimer",      "showProgress",
      "enableHints",  "hintArrows",     "cellHighlighting", "autoAnswer",     "bugReporting",
      "colorScheme",  "animationSpeed", "splitView",        "albumSlideshow", "manualGeneration"};
  std::vector<std::pair<int, QString>> placed;
  for (const QString &key : expected) {
    QWidget *row = screen_->switchRow(key);
    // The list mixes both kinds of row; a key that names no switch is looked up as a choice.
    if (row == nullptr) row = screen_->choiceRow(key);
    ASSERT_NE(row, nullptr) << key.toStdString();
    // Positions are taken in the page's coordinates, so rows with different parents can be
    // compared, and a row scrolled out of view still has its place.
    placed.emplace_back(row->mapTo(screen_, QPoint(0, 0)).y(), key);
  }
  // Pairs sort by their y first, which turns the list into the order seen from top to bottom. The
  // key decides only between rows at the same height.
  std::sort(placed.begin(), placed.end());
  QStringList order;
  for (const auto &[y, key] : placed) order << key;
  EXPECT_EQ(order, expected);
  // Only the start is compared, so the footer may go on after the build number.
  EXPECT_TRUE(screen_->footer()->text().startsWith(QStringLiteral("Grivelle v2.15.7 · build 6069")))
      << screen_->footer()->text().toStdString();
}

// On a wide window a switch stays near its title: the rows stand in a centred column.
TEST_F(SettingsTest, OnAWideWindowTheRowsStandInACentredColumn) {
  for (const int width : {480, 1024, 1920, 2560}) {
    SCOPED_TRACE(width);
    app_.window().resize(width, 800);
    fixture::waitUntil([] { return false; }, 30);
    const detail::SwitchRow *row = screen_->switchRow(QStringLiteral("soundEffects"));
    ASSERT_NE(row, nullptr);
    const QRect box(row->mapTo(screen_, QPoint(0, 0)), row->size());
    const QRect tick(row->toggle()->mapTo(screen_, QPoint(0, 0)), row->toggle()->size());
    // Measured from the row's left edge to the switch's right edge, so a row stretched across a
    // 1920 or 2560 window fails here.
    EXPECT_LE(tick.right() - box.left(), 920);
    // QRect::right() is the last pixel inside, so even a perfectly centred column differs by one:
    // 900 wide in 1920 it has 510 on the left and 1920 - 1409 = 511 on the right. The tolerance of
    // 24 leaves room for that and for small offsets.
    EXPECT_NEAR(box.left(), screen_->width() - box.right(), 24) << "column not centred";
    // Of the widths tried only 480 gets here: the column must then use the window from its left
    // edge instead of keeping a margin.
    if (width <= 900) {
      EXPECT_LE(box.left(), 2);
    }
  }
}

TEST_F(SettingsTest, SlideshowRowIsDimmedAndInertWhileSplitViewIsOff) {
  // Set to true, which is not the default, so the checks below can tell a kept value from one that
  // was reset.
  settings().setAlbumSlideshow(true);
  settings().setSplitView(false);
  detail::SwitchRow *slideshow = screen_->switchRow(QStringLiteral("albumSlideshow"));
  // Dimmed by the palette's disabled colours, never faded as a whole, so that the subtitle,
  // which says why, still reads (the screen tour measures it in every scheme).
  EXPECT_FALSE(slideshow->isEnabled());
  EXPECT_EQ(slideshow->graphicsEffect(), nullptr);
  EXPECT_TRUE(slideshow->toggle()->isChecked());
  // Qt delivers no mouse clicks to a disabled widget, so the stored value has to stay true.
  QTest::mouseClick(slideshow->toggle(), Qt::LeftButton);
  EXPECT_TRUE(settings().values().albumSlideshow);

  // Turned back on through its own switch, so the slideshow row has to follow a change made on the
  // page as well as one made in the settings. Its kept value comes back with it.
  QTest::mouseClick(screen_->switchRow(QStringLiteral("splitView"))->toggle(), Qt::LeftButton);
  EXPECT_TRUE(settings().values().splitView);
  EXPECT_TRUE(slideshow->isEnabled());
  EXPECT_EQ(slideshow->graphicsEffect(), nullptr);
  EXPECT_TRUE(slideshow->toggle()->isChecked());
  QTest::mouseClick(slideshow->toggle(), Qt::LeftButton);
  EXPECT_FALSE(settings().values().albumSlideshow);
}

// The pair is the window's height and whether the split view rows show at it. The width is 1000,
// so the height is the shorter side.
class ShorterSide : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(ShorterSide, SplitViewRowsOnlyOnTabletWindows) {
  fixture::AppFixture app(QSize(1000, GetParam().first));
  auto *screen = new SettingsScreen(false);
  app.stack().push(screen);
  app.window().show();
  // isVisibleTo() asks whether the row is hidden within the page, whatever the state of the window
  // around it.
  for (const char *key : {"splitView", "albumSlideshow"})
    EXPECT_EQ(screen->switchRow(QString::fromLatin1(key))->isVisibleTo(screen), GetParam().second)
        << key;
  // The row after these two has no such limit, which shows that the size hides single rows and not
  // the end of the page.
  EXPECT_TRUE(screen->switchRow(QStringLiteral("manualGeneration"))->isVisibleTo(screen));
  // Crosses the boundary by one pixel in an open window: the case at 599 goes to 600 and gains the
  // row, the case at 600 goes to 599 and loses it.
  app.window().resize(1000, GetParam().second ? 599 : 600);
  fixture::waitUntil([] { return false; }, 20);
  EXPECT_EQ(screen->switchRow(QStringLiteral("splitView"))->isVisibleTo(screen),
            !GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShorterSide,
                         ::testing::Values(std::pair{599, false}, std::pair{600, true}));

TEST_F(SettingsTest, HelpButtonOpensTheIndexOrReturnsToHelp) {
  QTest::mouseClick(screen_->helpButton(), Qt::LeftButton);
  auto *help = qobject_cast<HelpScreen *>(app_.stack().topPage());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->history(), QStringList{QStringLiteral("index.html")});
  // Home, settings and help make three.
  EXPECT_EQ(app_.stack().depth(), 3);

  QTest::mouseClick(help->settingsButton(), Qt::LeftButton);
  // This page comes from the factory given to the scope in the fixture's constructor, which passes
  // fromHelp on.
  auto *fromHelp = qobject_cast<SettingsScreen *>(app_.stack().topPage());
  ASSERT_NE(fromHelp, nullptr);
  EXPECT_TRUE(fromHelp->fromHelp());
  QTest::mouseClick(fromHelp->helpButton(), Qt::LeftButton);
  // The way back has to end on the same help page, with the extra settings page gone. A second
  // help page on top would fail both this and the depth.
  EXPECT_EQ(app_.stack().topPage(), help);
  EXPECT_EQ(app_.stack().depth(), 3);
}

TEST_F(SettingsTest, EveryLanguageIsNamedInItselfWhateverTheInterface) {
  const std::map<QString, QString> names = {{"en", "English"}, {"de", "Deutsch"},
                                            {"es", "Español"}, {"fr", "Français"},
                                            {"ja", "日本語"},  {"uk", "Українська"}};
  for (const QString &interface : {QStringLiteral("en"), QStringLiteral("ja")}) {
    app_.setLanguage(interface);
    QStringList order;
    for (detail::LanguageButton *button : screen_->languageBar()->languageButtons()) {
      // at() throws for a code missing from the map, so a language added to the bar fails here
      // until its name is listed.
      EXPECT_EQ(button->text(), names.at(button->code())) << button->code().toStdString();
      EXPECT_EQ(button->active(), button->code() == interface);
      order << button->code();
    }
    EXPECT_EQ(order, (QStringList{"en", "de", "es", "fr", "ja", "uk"}));
  }
}

TEST_F(SettingsTest, DeviceLanguageOutsideTheSixMarksDeviceAndEnglish) {
  // A Portuguese device with no language set: the root falls back to the English catalog.
  QLocale::setDefault(QLocale(QLocale::Portuguese));
  // The catalog is set by hand to English, the fallback for this device, while the stored language
  // stays unset. Both marks are therefore expected at once: the device button for the setting and
  // English for the interface.
  app_.setLanguage(QStringLiteral("en"));
  EXPECT_TRUE(screen_->languageBar()->deviceButton()->isChecked());
  for (detail::LanguageButton *button : screen_->languageBar()->languageButtons())
    EXPECT_EQ(button->active(), button->code() == u"en") << button->code().toStdString();
  // The default locale is shared by the process. The checks above don't end the test when they
  // fail, so this line is reached and later tests don't run as Portuguese.
  QLocale::setDefault(QLocale::c());
}

TEST_F(SettingsTest, TheChosenSegmentAndTheDeviceButtonStandOutInEveryScheme) {
  detail::SegmentedSetting *row = screen_->choiceRow(QStringLiteral("animationSpeed"));
  ASSERT_NE(row, nullptr);
  QToolButton *device = screen_->languageBar()->deviceButton();
  for (const std::string_view scheme : legibility::kSchemes) {
    legibility::useScheme(scheme);
    // No stored language means that the device button is the chosen one, which its first picture
    // below needs.
    settings().setLanguage(std::nullopt);
    QCoreApplication::processEvents();
    // The colours are read from a grab of the window, so the row has to be scrolled into view or
    // other pixels would be measured.
    screen_->findChild<QScrollArea *>()->ensureWidgetVisible(row);
    QCoreApplication::processEvents();
    app_.window().grab().save(QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/settings_%1.png")
                                  .arg(QLatin1String(scheme.data(), int(scheme.size()))));
    QAbstractButton *chosen = row->segment(row->current());
    // The next segment, going round at the end: with five segments, 2 is compared with 3, and 4
    // would be with 0.
    QAbstractButton *other = row->segment((row->current() + 1) % row->count());
    // The fill is the colour that covers most of the segment, so the letters don't disturb it.
    const QColor chosenFill = legibility::backgroundOf(legibility::shotOf(chosen));
    const QColor otherFill = legibility::backgroundOf(legibility::shotOf(other));
    // The two fills must differ clearly from each other, and the text must stand out from its own
    // fill. Either one alone could pass while the choice is hard to see or to read.
    EXPECT_GE(theme::contrastRatio(chosenFill, otherFill), 3.0) << scheme;
    EXPECT_GE(legibility::inkContrast(legibility::shotOf(chosen)), 4.5) << scheme;
    EXPECT_GE(legibility::inkContrast(legibility::shotOf(other)), 4.5) << scheme;

    // The device button, chosen and not: the picture differs, and the chosen one reads.
    const QImage followed = legibility::shotOf(device);
    EXPECT_GE(legibility::inkContrast(followed), 3.0) << scheme;
    // Storing a language takes the choice away from the device button, so its picture has to
    // change.
    settings().setLanguage(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_NE(legibility::shotOf(device), followed) << scheme;
  }
  // Back to no language and the first scheme; the palette and style sheet belong to the
  // application and would otherwise stay for later tests.
  settings().setLanguage(std::nullopt);
  legibility::useScheme("earthy");
}

TEST_F(SettingsTest, LanguageTapStoresItAndRetranslatesThePage) {
  // As the root view does: a new language setting installs its catalog.
  QObject::connect(&settings(), &models::AppSettings::changed, &app_.window(), [this] {
    // An unset language gives English here, which is why the title is expected in English after
    // the tap on the device button.
    app_.setLanguage(settings().values().language.value_or(QStringLiteral("en")));
  });
  // Index 1 is German in the bar's order of en, de, es, fr, ja, uk.
  detail::LanguageButton *german = screen_->languageBar()->languageButtons()[1];
  QTest::mouseClick(german, Qt::LeftButton);
  EXPECT_EQ(fileValue(QStringLiteral("language"), QJsonValue(QStringLiteral("de"))),
            QJsonValue(QStringLiteral("de")));
  EXPECT_EQ(screen_->appBar()->title(), QStringLiteral("Einstellungen"));
  EXPECT_TRUE(german->active());
  EXPECT_FALSE(screen_->languageBar()->deviceButton()->isChecked());

  QTest::mouseClick(screen_->languageBar()->deviceButton(), Qt::LeftButton);
  // Following the device is stored as an explicit null. A missing key would read as undefined,
  // which is not equal to null, and fail.
  EXPECT_EQ(fileValue(QStringLiteral("language"), QJsonValue(QJsonValue::Null)),
            QJsonValue(QJsonValue::Null));
  EXPECT_EQ(screen_->appBar()->title(), QStringLiteral("Settings"));
  EXPECT_TRUE(screen_->languageBar()->deviceButton()->isChecked());
}

}  // namespace

namespace {

// On the narrowest window, in every language, every choice shows all its segments and the
// bar every language name, each whole and none scrolled off to the side.
TEST(NarrowSettingsTest, EveryLanguageFitsTheNarrowestWindow) {
  // One window goes through all the languages, so the page also has to lay itself out again after
  // each change of text.
  fixture::AppFixture app(QSize(480, 400));
  app.stack().push(new QWidget, QStringLiteral("home"));
  auto *screen = new SettingsScreen(false);
  app.stack().push(screen, QStringLiteral("settings"));
  app.window().show();
  for (const char *code : {"en", "de", "es", "fr", "ja", "uk"}) {
    SCOPED_TRACE(code);
    app.setLanguage(QString::fromLatin1(code));
    fixture::waitUntil([] { return false; }, 20);
    for (const char *key : {"autoAnswer", "colorScheme", "animationSpeed"}) {
      detail::SegmentedSetting *row = screen->choiceRow(QString::fromLatin1(key));
      ASSERT_NE(row, nullptr) << key;
      auto *area = row->findChild<QScrollArea *>();
      ASSERT_NE(area, nullptr) << key;
      // A maximum of 0 means that the content is no wider than its view, so there is nothing to
      // scroll to.
      EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << key << " scrolls sideways";
      for (int i = 0; i < row->count(); ++i) {
        QAbstractButton *segment = row->segment(i);
        // Mapped to the viewport, the part of the scroll area that shows content, so a segment
        // partly outside it is caught.
        const QRect placed(segment->mapTo(area->viewport(), QPoint(0, 0)), segment->size());
        EXPECT_TRUE(area->viewport()->rect().contains(placed))
            << key << " " << segment->text().toStdString() << " off the row";
        // The text needs its own width and the padding on both sides: 40 pixels of text with a
        // padding of 8 need a button of 56.
        EXPECT_GE(segment->width(),
                  segment->fontMetrics().horizontalAdvance(segment->text()) + 2 * row->padding())
            << key << " " << segment->text().toStdString() << " cut";
      }
    }
    detail::LanguageBar *bar = screen->languageBar();
    for (detail::LanguageButton *button : bar->languageButtons()) {
      const std::string name = button->text().toStdString();
      // A child is clipped by each widget around it, so the button must lie inside all of them up
      // to the bar. The break comes after the check, so the bar itself is included.
      for (QWidget *p = button->parentWidget(); p != nullptr; p = p->parentWidget()) {
        const QRect inP(button->mapTo(p, QPoint(0, 0)), button->size());
        EXPECT_TRUE(p->rect().contains(inP)) << name << " off the bar";
        if (p == bar) break;
      }
      EXPECT_GE(button->width(),
                button->fontMetrics().horizontalAdvance(button->text()) + 2 * button->padding())
          << name << " cut";
    }
  }
}

// The device button and every language lie inside the bar, on the narrowest window too.
TEST(LanguageBarTest, EveryNameShowsWholeInsideTheBarAtAnyWidth) {
  // The narrow width tests the squeeze and the wide one that the same layout holds with room to
  // spare.
  for (const int width : {480, 1024}) {
    SCOPED_TRACE(width);
    fixture::AppFixture app(QSize(width, 700));
    app.stack().push(new QWidget, QStringLiteral("home"));
    auto *screen = new SettingsScreen(false);
    app.stack().push(screen, QStringLiteral("settings"));
    app.window().show();
    fixture::waitUntil([] { return false; }, 20);
    detail::LanguageBar *bar = screen->languageBar();
    EXPECT_EQ(bar->height(), 40);
    // The device button and the language buttons are different types; as plain widgets they go
    // through the same checks.
    std::vector<QWidget *> buttons = {bar->deviceButton()};
    for (detail::LanguageButton *button : bar->languageButtons()) buttons.push_back(button);
    for (QWidget *button : buttons) {
      const QRect placed(button->mapTo(bar, QPoint(0, 0)), button->size());
      EXPECT_TRUE(bar->rect().contains(placed)) << button->objectName().toStdString();
      EXPECT_GE(button->width(), button->minimumSizeHint().width())
          << button->objectName().toStdString();
      // Not under the edge of the strip's view either.
      for (QWidget *p = button->parentWidget(); p != bar; p = p->parentWidget()) {
        // The loop stops before the bar, which the check above has already covered.
        const QRect inP(button->mapTo(p, QPoint(0, 0)), button->size());
        EXPECT_TRUE(p->rect().contains(inP)) << button->objectName().toStdString();
      }
    }
  }
}

}  // namespace
