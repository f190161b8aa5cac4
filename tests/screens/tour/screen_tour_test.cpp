// The screen tour: the real app over a temporary folder, brought to every screen and
// state a player reaches, in each colour scheme and at window sizes from the smallest to a
// large desktop. Each picture is saved and judged from its pixels and the widget tree:
// text and icons read against what lies behind them, nothing lies cut off, a scheme
// switched with the screen open paints as the screen opened in it, and a shared code reads
// back. The pictures go together in one contact sheet per scheme under the build tree.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLockFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app_fixture.h"
#include "game_fixture.h"
#include "hint_walk.h"
#include "import/text_format_detector.h"
#include "models/app_settings.h"
#include "models/folder_writer.h"
#include "platform/asset_store.h"
#include "played_frames.h"
#include "screen_test_util.h"
#include "screens/album/startup.h"
#include "screens/bug_report/bug_report_overlay.h"
#include "screens/crop/grid_crop_screen.h"
#include "screens/editable_grid/editable_grid_body.h"
#include "screens/editable_grid/editable_grid_screen.h"
#include "screens/game/game_body.h"
#include "screens/game/game_keypads.h"
#include "screens/game/game_keys.h"
#include "screens/game/game_screen.h"
#include "screens/game/new_game_dialog.h"
#include "screens/help/help_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sharing/import_screen.h"
#include "screens/sharing/qr_scan_screen.h"
#include "screens/sharing/qr_share_screen.h"
#include "screens/shell/grivelle_app.h"
#include "screens/shell/layout_host.h"
#include "screens/shell/split_view_shell.h"
#include "theme/app_theme.h"
#include "screens/editable_grid/editable_grid_panels.h"
#include "widgets/album/album_row.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/album/game_card.h"
#include "widgets/board/cell_widget.h"
#include "widgets/board/dot_progress.h"
#include "widgets/board/hint_marks.h"
#include "widgets/board/puzzle_grid.h"
#include "widgets/common/qr_code.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/settings_action.h"
#include "window_input.h"

using namespace screens;
using models::ColorSchemeChoice;

namespace {

// ---------------------------------------------------------------------------------------
// Where the tour goes.

struct SchemeName {
  ColorSchemeChoice choice;
  const char *name;
};
constexpr SchemeName kSchemes[] = {{ColorSchemeChoice::earthy, "earthy"},
                                   {ColorSchemeChoice::marine, "marine"},
                                   {ColorSchemeChoice::classic, "classic"},
                                   {ColorSchemeChoice::midnight, "midnight"}};

// The first size is where the scheme switch is compared: there the screen is opened fresh.
// The smallest window the one-pane layout allows, the one-pane sizes (shorter side below
// 600), the smallest two-pane window, the laptops and a large desktop.
const QSize kSizes[] = {QSize(1366, 768), QSize(480, 400),   QSize(480, 800),
                        QSize(800, 600),  QSize(1024, 590),  QSize(1024, 768),
                        QSize(1280, 800), QSize(1920, 1080), QSize(2560, 1440)};

// ---------------------------------------------------------------------------------------
// Faults known today and not yet mended; a finding that matches one is logged instead of
// failing. Take an entry out when its fault is mended.

struct KnownFault {
  const char *stop;    // "*" for any
  const char *scheme;  // "*" for any
  const char *size;    // "WxH" or "*"
  const char *check;
  const char *widget;  // a part of the widget's description, "*" for any
  const char *fault;
};

const std::vector<KnownFault> knownFaults = {
    {"crop", "ja", "800x600", "clipped", "CropCanvas",
     "the crop box's handle reaches past the picture's edge below the Japanese instructions"},
};

bool matches(const char *pattern, const QString &value) {
  return QLatin1String(pattern) == QLatin1String("*") || value.contains(QLatin1String(pattern));
}

// A widget pattern: a class with its object name or the start of its text matches where it
// appears; a bare class name matches only widgets of that class without an object name.
bool widgetMatches(const char *pattern, const QString &widget) {
  const QLatin1String p(pattern);
  if (p == QLatin1String("*")) return true;
  const qsizetype at = widget.indexOf(p);
  if (at < 0) return false;
  if (p.contains(QLatin1Char('#')) || p.contains(QLatin1Char('\''))) return true;
  const qsizetype after = at + p.size();
  return after == widget.size() || widget[after] == QLatin1Char(' ');
}

// ---------------------------------------------------------------------------------------
// Colours and pixels.

double channel(double c) {
  c /= 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// What lies behind the marks of the area: each channel's median, as marks are the few
// pixels and a gradient's middle is its median.
QRgb dominantColour(const QImage &image, const QRect &area) {
  std::array<std::array<long, 256>, 3> counts{};
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      ++counts[0][static_cast<size_t>(qRed(line[x]))];
      ++counts[1][static_cast<size_t>(qGreen(line[x]))];
      ++counts[2][static_cast<size_t>(qBlue(line[x]))];
    }
  }
  const long half = static_cast<long>(area.width()) * area.height() / 2;
  std::array<int, 3> median{};
  for (size_t c = 0; c < 3; ++c) {
    long seen = 0;
    int v = 0;
    while (v < 255 && (seen += counts[c][static_cast<size_t>(v)]) <= half) ++v;
    median[c] = v;
  }
  return qRgb(median[0], median[1], median[2]);
}

struct InkVerdict {
  bool anyInk = false;
  // The weakest mark: the contrast of its strongest pixel against the background.
  double weakest = 21.0;
  QRgb background = 0;
  QRgb weakestInk = 0;
};

// The marks in the area (pixels set off from its dominant colour, joined into pieces) and
// how the weakest of them stands out. Pieces that run from edge to edge are frames or
// backgrounds, not marks; `inset` cuts a frame off first. The other pieces are read as
// words: pieces at most two pixels apart go together, so that a dot, an accent or a stop
// counts with its letters and a thin stroke with the stems beside it, and a word is as
// strong as its strongest pixel, the one that shows the ink's own colour.
InkVerdict judgeInk(const QImage &image, QRect area, int inset) {
  InkVerdict verdict;
  if (area.width() > 4 * inset + 4 && area.height() > 4 * inset + 4)
    area.adjust(inset, inset, -inset, -inset);
  verdict.background = dominantColour(image, area);
  const double back = luminance(verdict.background);
  const int w = area.width();
  const int h = area.height();
  std::vector<double> lum(static_cast<size_t>(w * h));
  std::vector<char> ink(static_cast<size_t>(w * h), 0);
  for (int y = 0; y < h; ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(area.top() + y));
    for (int x = 0; x < w; ++x) {
      const QRgb p = line[area.left() + x];
      const size_t i = static_cast<size_t>(y * w + x);
      lum[i] = luminance(p);
      const int distance = std::abs(qRed(p) - qRed(verdict.background)) +
                           std::abs(qGreen(p) - qGreen(verdict.background)) +
                           std::abs(qBlue(p) - qBlue(verdict.background));
      ink[i] = distance > 40 || contrast(lum[i], back) > 1.3 ? 1 : 0;
    }
  }
  struct Piece {
    int count = 0;
    double strongest = 1.0;
    int strongestAt = 0;
    bool frame = false;
  };
  std::vector<Piece> pieces;
  std::vector<int> pieceOf(static_cast<size_t>(w * h), -1);
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (ink[static_cast<size_t>(start)] != 1 || pieceOf[static_cast<size_t>(start)] >= 0) continue;
    const int id = static_cast<int>(pieces.size());
    Piece piece;
    int left = w;
    int right = 0;
    int top = h;
    int bottom = 0;
    stack.assign(1, start);
    pieceOf[static_cast<size_t>(start)] = id;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      ++piece.count;
      const int x = i % w;
      const int y = i / w;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      const double c = contrast(lum[static_cast<size_t>(i)], back);
      if (c > piece.strongest) {
        piece.strongest = c;
        piece.strongestAt = i;
      }
      for (const auto &[dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t n = static_cast<size_t>(ny * w + nx);
        if (ink[n] == 1 && pieceOf[n] < 0) {
          pieceOf[n] = id;
          stack.push_back(ny * w + nx);
        }
      }
    }
    piece.frame = (left == 0 && right == w - 1) || (top == 0 && bottom == h - 1);
    pieces.push_back(piece);
  }
  // Words: the marks joined across gaps of up to two pixels.
  std::vector<size_t> parent(pieces.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = pieceOf[static_cast<size_t>(y * w + x)];
      if (a < 0 || pieces[static_cast<size_t>(a)].frame) continue;
      for (int dy = 0; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if ((dy == 0 && dx <= 0) || nx < 0 || nx >= w || ny >= h) continue;
          const int b = pieceOf[static_cast<size_t>(ny * w + nx)];
          if (b < 0 || b == a || pieces[static_cast<size_t>(b)].frame) continue;
          parent[root(static_cast<size_t>(a))] = root(static_cast<size_t>(b));
        }
      }
    }
  }
  std::map<size_t, Piece> words;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].frame) continue;
    Piece &word = words[root(i)];
    word.count += pieces[i].count;
    if (pieces[i].strongest > word.strongest) {
      word.strongest = pieces[i].strongest;
      word.strongestAt = pieces[i].strongestAt;
    }
  }
  for (const auto &[id, word] : words) {
    if (word.count < 6) continue;
    verdict.anyInk = true;
    if (word.strongest < verdict.weakest) {
      verdict.weakest = word.strongest;
      verdict.weakestInk =
          image.pixel(area.left() + word.strongestAt % w, area.top() + word.strongestAt / w);
    }
  }
  return verdict;
}

QString hex(QRgb rgb) { return QColor(rgb).name(); }

// ---------------------------------------------------------------------------------------
// The widget tree.

QString describe(const QWidget *w) {
  QString text = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) text += QLatin1Char('#') + w->objectName();
  QString shown;
  if (const auto *label = qobject_cast<const QLabel *>(w)) shown = label->text();
  if (const auto *button = qobject_cast<const QAbstractButton *>(w)) shown = button->text();
  shown = shown.simplified();
  if (shown.size() > 30) shown = shown.left(30) + QStringLiteral("…");
  if (!shown.isEmpty()) text += QStringLiteral(" '") + shown + QLatin1Char('\'');
  return text;
}

bool inLayout(const QLayout *layout, const QWidget *w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (item->widget() == w) return true;
    if (item->layout() != nullptr && inLayout(item->layout(), w)) return true;
  }
  return false;
}

// The smallest size the layout may give the widget, as Qt's layouts work it out.
QSize smallestAllowed(const QWidget *w) {
  const QSize hint = w->minimumSizeHint();
  const QSize set = w->minimumSize();
  const QSizePolicy policy = w->sizePolicy();
  auto pick = [&](int setValue, QSizePolicy::Policy p, int minHint, int sizeHint) {
    if (setValue > 0) return setValue;
    if (p == QSizePolicy::Ignored) return 0;
    return (p & QSizePolicy::ShrinkFlag) != 0 ? minHint : sizeHint;
  };
  return {pick(set.width(), policy.horizontalPolicy(), hint.width(), w->sizeHint().width()),
          pick(set.height(), policy.verticalPolicy(), hint.height(), w->sizeHint().height())};
}

// On an app bar (a tool bar or the app's own bar), at any depth.
bool onAppBar(const QWidget *w) {
  for (const QWidget *p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (qobject_cast<const QToolBar *>(p) != nullptr ||
        QByteArray(p->metaObject()->className()).contains("AppBar"))
      return true;
  }
  return false;
}

bool shownIn(const QWidget *w, const QWidget *subject) {
  return w->isVisibleTo(subject) && w->width() > 0 && w->height() > 0;
}

// Partly scrolled out of a scroll area's view: judged where a scroll shows it whole.
bool cutByScrolling(const QWidget *w) {
  for (const QWidget *p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
    if (area == nullptr || area->viewport() != p) continue;
    const QRect placed(w->mapTo(p, QPoint(0, 0)), w->size());
    return !p->rect().contains(placed) && w->height() <= p->height();
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Findings.

struct Finding {
  QString check;
  QString widget;
  QString detail;
};

// ---------------------------------------------------------------------------------------
// The app under the tour.

QString outputDir() {
  const QString dir = QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/tour");
  QDir().mkpath(dir + QStringLiteral("/parts"));
  return dir;
}

const QString kClassic = screen_test::kClassic;

// An irregular puzzle whose hints soon reach techniques the step player shows.
constexpr std::string_view kStepClues =
    "4....2.....8..1...........7...94.7.....1..8...5...3.........9...2......654.......";
const std::vector<int> kStepGroups = [] {
  std::vector<int> groups;
  for (QChar c : screen_test::kIrregularGroups) groups.push_back(c.digitValue());
  return groups;
}();

models::SavedGamePtr classicGame(int n, models::SudokuDifficulty difficulty) {
  models::SavedGameFields fields;
  fields.uuid = fixture::uuidFor(n);
  fields.mapType = models::SudokuMapType::square;
  fields.adjType = models::SudokuAdjType::normal;
  fields.difficulty = difficulty;
  if (n == 1) {
    fields.mapType = models::SudokuMapType::irregular;
    fields.puzzleBytes = fixture::stateFromClues(kStepClues, kStepGroups);
  } else {
    fields.puzzleBytes = fixture::stateFromClues(fixture::kClassicPuzzle);
  }
  fields.distance = 51;
  fields.created = models::Timestamp::now();
  return models::SavedGame::make(fields);
}

// GrivelleApp over its own folder, with three saved hard games, shown at a size in a scheme
// chosen through its settings before it first showed.
class Tour {
 public:
  Tour(ColorSchemeChoice scheme, QSize size, const QString &language = QStringLiteral("en")) {
    fixture::ensureWidgetApplication();
    app_ = std::make_unique<GrivelleApp>(widgets::AppScope::Options{dir_.path(), {}, {}});
    models::PuzzleQueueStore::WorkerSetup held;
    held.startDelayMs = 600000;
    app_->scope().queue().setWorkerSetup(held);
    EXPECT_TRUE(fixture::waitUntil([this] { return settings().loaded(); }));
    settings().setColorScheme(scheme);
    settings().setLanguage(language);
    settings().setAnimationSpeed(models::AnimationSpeed::teleport);
    for (int i = 0; i < 3; ++i) {
      auto saved = app_->scope().store().save(classicGame(i + 1, models::SudokuDifficulty::hard));
      EXPECT_TRUE(fixture::waitUntil([&] { return saved.isFinished(); }));
    }
    app_->resize(size);
    app_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    // The start-up run seeds the album; every stop starts from the album it leaves.
    EXPECT_TRUE(fixture::waitUntil([this] {
      return screens::detail::Startup::of(app_->scope().store(), app_->scope().queue())
          ->done()
          .isFinished();
    }));
    settle();
  }
  ~Tour() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      if (window != app_.get() && window->isVisible() && window->parentWidget() != nullptr)
        window->close();
    }
    app_.reset();
    models::FolderWriter::shared().waitForPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  GrivelleApp &app() { return *app_; }
  // The engine was walked to the hint the game stops show.
  bool walked = false;
  models::AppSettings &settings() { return app_->scope().settings(); }
  models::AlbumSession &session() { return app_->scope().session(); }
  puzzle::PuzzleEngine &engine() { return app_->scope().engine(); }
  widgets::PageStack &root() { return *app_->rootStack(); }

  void resize(QSize size) {
    app_->resize(size);
    settle();
  }
  // Lets the pages build, animate and lay out, and the keys' surfaces finish their fades.
  void settle() {
    EXPECT_TRUE(fixture::settleWindows());
    EXPECT_TRUE(fixture::waitUntil([this] {
      for (const auto *key : app_->findChildren<screens::detail::ActionKey *>())
        if (key->fading()) return false;
      for (const auto *key : app_->findChildren<screens::detail::DigitKey *>())
        if (key->fading()) return false;
      return true;
    }));
  }

  // The scheme changed the way a player does it: the settings page opened over what shows,
  // its scheme row's segment clicked, the page closed again. With a dialog open, which
  // keeps the settings out of reach, through the same settings model.
  void switchScheme(ColorSchemeChoice scheme, bool throughPage) {
    if (!throughPage) {
      settings().setColorScheme(scheme);
      settle();
      return;
    }
    widgets::openSettingsPage(root().topPage(), false);
    settle();
    auto *page = qobject_cast<SettingsScreen *>(root().topPage());
    ASSERT_NE(page, nullptr);
    page->choiceRow(QStringLiteral("colorScheme"))->segment(static_cast<int>(scheme))->click();
    settle();
    root().pop();
    settle();
  }

  // The game screen that shows, if any.
  GameScreen *gameScreen() {
    for (GameScreen *screen : app_->findChildren<GameScreen *>()) {
      if (screen->isVisible()) return screen;
    }
    return nullptr;
  }
  // Opens the first saved game through the album session, unless it is open.
  void openGame() {
    if (!session().openGame()) {
      auto opened = session().open(classicGame(1, models::SudokuDifficulty::hard));
      EXPECT_TRUE(fixture::waitUntil([&] { return opened.isFinished(); }));
      settle();
    }
  }
  template <typename T>
  T *pushOnce(const std::function<T *()> &make) {
    if (auto *page = qobject_cast<T *>(root().topPage())) return page;
    T *page = make();
    root().push(page, QString::fromLatin1(T::staticMetaObject.className()));
    settle();
    return page;
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<GrivelleApp> app_;
};

// ---------------------------------------------------------------------------------------
// One stop of the tour.

struct Stop {
  const char *name;
  // Brings the app to the state; called again after each resize and scheme switch, so it
  // only does what is missing.
  std::function<void(Tour &)> reach;
  // The window judged: the app's unless a dialog is the screen.
  std::function<QWidget *(Tour &)> subject = [](Tour &tour) -> QWidget * { return &tour.app(); };
  // Checks of its own on the picture and the screen.
  std::function<void(Tour &, const QImage &, std::vector<Finding> &)> extra = {};
  bool dialog = false;
  // Undoes what holds a picture of the old scheme on purpose before a switch.
  std::function<void(Tour &)> beforeSwitch = {};
  // Sizes toured besides the common ones, in every scheme and language.
  std::vector<QSize> moreSizes = {};
};

// The sizes a stop is toured at: the common ones, then its own.
template <size_t N>
std::vector<QSize> sizesOf(const Stop &stop, const QSize (&common)[N]) {
  std::vector<QSize> sizes(std::begin(common), std::end(common));
  sizes.insert(sizes.end(), stop.moreSizes.begin(), stop.moreSizes.end());
  return sizes;
}

class Judge {
 public:
  Judge(const Stop &stop, const char *scheme, QSize size)
      : stop_(QString::fromLatin1(stop.name)),
        scheme_(QString::fromLatin1(scheme)),
        size_(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())) {}

  void report(const std::vector<Finding> &findings) {
    for (const Finding &f : findings) {
      const KnownFault *known = nullptr;
      for (const KnownFault &k : knownFaults) {
        if (matches(k.stop, stop_) && matches(k.scheme, scheme_) && matches(k.size, size_) &&
            QLatin1String(k.check) == f.check && widgetMatches(k.widget, f.widget)) {
          known = &k;
          break;
        }
      }
      const QString line = QStringLiteral("%1 %2 %3: %4 %5: %6")
                               .arg(stop_, scheme_, size_, f.check, f.widget, f.detail);
      if (known != nullptr) {
        std::printf("known fault (%s): %s\n", known->fault, qPrintable(line));
      } else {
        ADD_FAILURE() << line.toStdString();
      }
    }
  }

 private:
  QString stop_;
  QString scheme_;
  QString size_;
};

// Every label, button text and icon against what lies behind it; app-bar buttons also
// while the pointer is over them.
void checkContrast(QWidget *subject, const QImage &shot, std::vector<Finding> &findings) {
  const QRect bounds = shot.rect();
  for (QWidget *w : subject->findChildren<QWidget *>()) {
    if (!shownIn(w, subject) || !w->isEnabled()) continue;
    const auto *label = qobject_cast<QLabel *>(w);
    auto *button = qobject_cast<QAbstractButton *>(w);
    bool iconOnly = false;
    if (label != nullptr) {
      if (label->text().trimmed().isEmpty() || !label->pixmap().isNull()) continue;
    } else if (button != nullptr) {
      // A key that paints its own face without a text shows an icon.
      const bool painted = QByteArray(w->metaObject()->className()).endsWith("Key");
      iconOnly = button->text().isEmpty() && (!button->icon().isNull() || painted);
      if (button->text().isEmpty() && button->icon().isNull() && !painted) continue;
    } else {
      continue;
    }
    const QRect area = w->visibleRegion().boundingRect().translated(w->mapTo(subject, QPoint()));
    const QRect inside = area & bounds;
    if (inside.width() < 6 || inside.height() < 6) continue;
    if (cutByScrolling(w)) continue;
    // Under a card or a form: what shows there is judged as that widget.
    QWidget *top = subject->childAt(inside.center());
    if (top != nullptr && top != w && !w->isAncestorOf(top)) continue;
    const QFontInfo font(w->font());
    const bool large = font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19);
    const double needed = iconOnly || large ? 3.0 : 4.5;
    // A button's frame is no mark.
    const int inset = button != nullptr ? 2 : 0;
    auto judge = [&](const QImage &image, const QRect &rect, const QString &check) {
      const InkVerdict ink = judgeInk(image, rect, inset);
      if (!ink.anyInk) {
        findings.push_back({check, describe(w),
                            QStringLiteral("nothing readable on %1").arg(hex(ink.background))});
      } else if (ink.weakest < needed) {
        findings.push_back({check, describe(w),
                            QStringLiteral("%1 on %2 is %3:1, needs %4:1")
                                .arg(hex(ink.weakestInk), hex(ink.background))
                                .arg(ink.weakest, 0, 'f', 2)
                                .arg(needed, 0, 'f', 1)});
      }
    };
    judge(shot, inside, QStringLiteral("contrast"));
    if (qEnvironmentVariableIsSet("TOUR_DEBUG")) {
      const InkVerdict ink = judgeInk(shot, inside, inset);
      std::printf("  %s [%d,%d %dx%d] parent %s: %s on %s %.2f (needs %.1f)\n",
                  qPrintable(describe(w)), inside.x(), inside.y(), inside.width(), inside.height(),
                  qPrintable(describe(w->parentWidget())), qPrintable(hex(ink.weakestInk)),
                  qPrintable(hex(ink.background)), ink.weakest, needed);
    }
    // The pointer over an app-bar button.
    if (button != nullptr && qobject_cast<QToolButton *>(button) != nullptr && onAppBar(button)) {
      button->setAttribute(Qt::WA_UnderMouse, true);
      const QImage hovered = subject->grab(inside).toImage().convertToFormat(QImage::Format_RGB32);
      button->setAttribute(Qt::WA_UnderMouse, false);
      judge(hovered, hovered.rect(), QStringLiteral("contrast-hover"));
    }
  }
}

// The slideshow's paged view keeps the slides beside the shown one outside it and swipes
// them in.
bool pagesThrough(const QWidget *parent) {
  return QByteArray(parent->metaObject()->className()).endsWith("PagedView");
}

// Every widget inside its parent, or inside a scroll area that scrolls to it; none smaller
// than its layout allows.
void checkClipping(QWidget *subject, std::vector<Finding> &findings) {
  for (QWidget *w : subject->findChildren<QWidget *>()) {
    if (!shownIn(w, subject)) continue;
    if (w->objectName() == QLatin1String("themeCrossFade")) continue;
    QWidget *parent = w->parentWidget();
    if (parent == nullptr || !shownIn(parent, subject) || w->isWindow()) continue;
    const QRect r = w->geometry();
    auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
    if (area != nullptr && area->viewport() == parent) {
      const int overX = r.width() - parent->width();
      const int overY = r.height() - parent->height();
      const QScrollBar *h = area->horizontalScrollBar();
      const QScrollBar *v = area->verticalScrollBar();
      if (overX > 2 && (!h->isVisibleTo(area) || h->maximum() < overX - 2)) {
        findings.push_back({QStringLiteral("clipped"), describe(w),
                            QStringLiteral("%1 px wider than its scroll area %2, which cannot "
                                           "scroll across")
                                .arg(overX)
                                .arg(describe(area))});
      }
      // Pages scroll down, never sideways; only a strip that cannot scroll down may.
      if (overX > 2 && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        findings.push_back(
            {QStringLiteral("scrolls-sideways"), describe(w),
             QStringLiteral("%1 px wider than its scroll area %2").arg(overX).arg(describe(area))});
      }
      if (overY > 2 && (!v->isVisibleTo(area) || v->maximum() < overY - 2)) {
        findings.push_back({QStringLiteral("clipped"), describe(w),
                            QStringLiteral("%1 px taller than its scroll area %2, which cannot "
                                           "scroll down")
                                .arg(overY)
                                .arg(describe(area))});
      }
    } else if (!parent->rect().adjusted(-1, -1, 1, 1).contains(r) && !pagesThrough(parent)) {
      findings.push_back({QStringLiteral("clipped"), describe(w),
                          QStringLiteral("at %1,%2 %3x%4 outside %5 (%6x%7)")
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(describe(parent))
                              .arg(parent->width())
                              .arg(parent->height())});
    }
    if (parent->layout() != nullptr && inLayout(parent->layout(), w)) {
      const QSize least = smallestAllowed(w);
      const bool narrow = w->width() < least.width() - 1;
      const bool low = !w->hasHeightForWidth() && w->height() < least.height() - 1;
      if (narrow || low) {
        findings.push_back({QStringLiteral("undersized"), describe(w),
                            QStringLiteral("%1x%2, below its least %3x%4")
                                .arg(w->width())
                                .arg(w->height())
                                .arg(least.width())
                                .arg(least.height())});
      }
    }
  }
}

// The share of pixels that differ clearly between two pictures of one size.
double differingShare(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return 1.0;
  long differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d =
          std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                    std::abs(qBlue(la[x]) - qBlue(lb[x]))});
      if (d > 48) ++differ;
    }
  }
  return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

// Where the two pictures differ most, as a box, for the message.
QRect differingBox(const QImage &a, const QImage &b) {
  QRect box;
  for (int y = 0; y < a.height(); y += 2) {
    for (int x = 0; x < a.width(); x += 2) {
      const QRgb pa = a.pixel(x, y);
      const QRgb pb = b.pixel(x, y);
      if (std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                    std::abs(qBlue(pa) - qBlue(pb))}) > 48)
        box |= QRect(x, y, 2, 2);
    }
  }
  return box;
}

QImage grabOf(QWidget *subject) {
  return subject->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Shot {
  QWidget *subject = nullptr;
  QImage picture;
};

// The stop reached afresh with the window at `size`, and its subject's picture saved as
// <base>_<width>x<height>.png; no subject when the stop shows none.
Shot shootAt(Tour &app, const Stop &stop, QSize size, const QString &base) {
  app.resize(size);
  stop.reach(app);
  app.settle();
  Shot shot{stop.subject(app), {}};
  if (shot.subject == nullptr) return shot;
  shot.picture = grabOf(shot.subject);
  shot.picture.save(base + QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height()),
                    nullptr, 80);
  return shot;
}

// One row of the contact sheet: the stop's pictures at every size, side by side.
QImage sheetRow(const QString &title, const std::vector<std::pair<QSize, QImage>> &shots) {
  constexpr int kHeight = 220;
  constexpr int kLabel = 22;
  int width = 8;
  std::vector<QImage> scaled;
  for (const auto &[size, shot] : shots) {
    scaled.push_back(shot.scaledToHeight(kHeight, Qt::SmoothTransformation));
    width += scaled.back().width() + 8;
  }
  QImage row(width, kHeight + kLabel + 8, QImage::Format_RGB32);
  row.fill(QColor(0x40, 0x40, 0x40));
  QPainter painter(&row);
  painter.setPen(Qt::white);
  int x = 8;
  for (size_t i = 0; i < scaled.size(); ++i) {
    painter.drawText(QPoint(x, 16), QStringLiteral("%1 %2x%3")
                                        .arg(title)
                                        .arg(shots[i].first.width())
                                        .arg(shots[i].first.height()));
    painter.drawImage(QPoint(x, kLabel), scaled[i]);
    x += scaled[i].width() + 8;
  }
  return row;
}

// Puts every stop's row of the scheme, as far as they are written, into its contact sheet.
void writeContactSheet(const char *scheme) {
  const QString dir = outputDir();
  QLockFile lock(dir + QStringLiteral("/sheet.lock"));
  lock.lock();
  QDir parts(dir + QStringLiteral("/parts"));
  const QStringList names =
      parts.entryList({QStringLiteral("*_") + QLatin1String(scheme) + QStringLiteral(".png")},
                      QDir::Files, QDir::Name);
  std::vector<QImage> rows;
  int width = 0;
  int height = 0;
  for (const QString &name : names) {
    QImage row(parts.filePath(name));
    if (row.isNull()) continue;
    width = std::max(width, row.width());
    height += row.height();
    rows.push_back(row);
  }
  if (rows.empty()) return;
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(QColor(0x40, 0x40, 0x40));
  QPainter painter(&sheet);
  int y = 0;
  for (const QImage &row : rows) {
    painter.drawImage(QPoint(0, y), row);
    y += row.height();
  }
  painter.end();
  sheet.save(dir + QStringLiteral("/contact_") + QLatin1String(scheme) + QStringLiteral(".png"));
}

// ---------------------------------------------------------------------------------------
// Reachability: what a person sees and clicks is what a click there meets.

// The controls a person clicks: buttons of every kind (keys, chips, segments, switches),
// drop-downs, and the app's own tap targets.
bool isControl(const QWidget *w) {
  if (qobject_cast<const QAbstractButton *>(w) != nullptr) return true;
  if (qobject_cast<const QComboBox *>(w) != nullptr) return true;
  const QByteArray name(w->metaObject()->className());
  for (const char *tapped : {"GameCard", "CellWidget", "AlbumRow", "NavArrow", "SlidePage",
                             "DragHandle", "GridBody", "CropCanvas"}) {
    if (name.endsWith(tapped)) return true;
  }
  return false;
}

// The widget's rectangle in the subject, cut to every parent's; empty when scrolled away.
QRect shownRect(const QWidget *w, const QWidget *subject) {
  QRect r(w->mapTo(subject, QPoint(0, 0)), w->size());
  for (const QWidget *p = w->parentWidget(); p != nullptr && p != subject; p = p->parentWidget())
    r &= QRect(p->mapTo(subject, QPoint(0, 0)), p->size());
  return r & subject->rect();
}

// Whether the shot shows the widget's own picture around `local`: a card or a form that
// paints over it hides it, a layer that paints nothing does not.
bool showsItself(QWidget *w, QPoint local, const QImage &shot, QPoint inShot) {
  constexpr int kHalf = 3;
  const QImage own =
      w->grab(QRect(local - QPoint(kHalf, kHalf), QSize(2 * kHalf + 1, 2 * kHalf + 1)))
          .toImage()
          .convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  int same = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      const QPoint at = inShot + QPoint(x - kHalf, y - kHalf);
      const QRgb mine = own.pixel(x, y);
      if (qAlpha(mine) < 255 || !shot.rect().contains(at)) continue;
      ++opaque;
      const QRgb there = shot.pixel(at);
      if (std::abs(qRed(mine) - qRed(there)) + std::abs(qGreen(mine) - qGreen(there)) +
              std::abs(qBlue(mine) - qBlue(there)) <=
          36)
        ++same;
    }
  }
  return opaque == 0 || 2 * same >= opaque;
}

// Whether what a click at the widget meets paints over it: a picture, or a widget (up to
// what holds both) that fills its own background. A layer that paints nothing does not.
bool coveredBy(const QWidget *hit, const QWidget *w) {
  for (const QWidget *p = hit; p != nullptr && !p->isAncestorOf(w); p = p->parentWidget()) {
    const auto *label = qobject_cast<const QLabel *>(p);
    if (p->autoFillBackground() || p->testAttribute(Qt::WA_OpaquePaintEvent) ||
        p->testAttribute(Qt::WA_StyledBackground) ||
        (label != nullptr && !label->pixmap().isNull()))
      return true;
  }
  return false;
}

// Every visible enabled control is the widget a click at its centre meets through the
// window (the editable grid at each cell, the crop page at its handle too); no tool bar
// keeps an action in its overflow; no control lies outside the window.
void checkReach(QWidget *subject, const QImage &shot, std::vector<Finding> &findings) {
  QWidget *window = subject->window();
  const QRect windowRect = window->rect();
  auto reachAt = [&](QWidget *w, QPoint local, const QString &what) {
    const QPoint inSubject = w->mapTo(subject, local);
    if (!shownRect(w, subject).contains(inSubject)) return;
    if (!showsItself(w, local, shot, inSubject)) return;
    if (window_input::reaches(w, local)) return;
    if (coveredBy(window_input::widgetAt(w, local), w)) return;
    findings.push_back({QStringLiteral("unreachable"), what,
                        QStringLiteral("a click at %1,%2 meets %3")
                            .arg(inSubject.x())
                            .arg(inSubject.y())
                            .arg(describe(window_input::widgetAt(w, local)))});
  };
  for (QWidget *w : subject->findChildren<QWidget *>()) {
    if (!shownIn(w, subject) || !w->isEnabled() || !isControl(w)) continue;
    bool transparent = false;
    for (const QWidget *p = w; p != nullptr && p != subject; p = p->parentWidget())
      transparent = transparent || p->testAttribute(Qt::WA_TransparentForMouseEvents);
    if (transparent) continue;
    // Outside the window, unless a scroll area or the slideshow's pages keep it out of view.
    QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
      auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
      if ((area != nullptr && area->viewport() == p) || pagesThrough(p))
        placed &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    if (!placed.isEmpty() && !windowRect.adjusted(-1, -1, 1, 1).contains(placed)) {
      findings.push_back({QStringLiteral("outside-window"), describe(w),
                          QStringLiteral("at %1,%2 %3x%4 in a %5x%6 window")
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(windowRect.width())
                              .arg(windowRect.height())});
    }
    // Beside the view of a scroll area that cannot scroll across, as under its scroll bar:
    // a part of the control no scroll brings into view.
    for (const QWidget *p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
      auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
      if (area == nullptr || area->viewport() != p) continue;
      const QRect inView(w->mapTo(p, QPoint(0, 0)), w->size());
      const int beyond = std::max(-inView.left(), inView.right() - (p->width() - 1));
      const QScrollBar *across = area->horizontalScrollBar();
      if (beyond > 1 && (!across->isVisibleTo(area) || across->maximum() < beyond)) {
        findings.push_back({QStringLiteral("unreachable"), describe(w),
                            QStringLiteral("%1 px of it beside the view of %2, which cannot "
                                           "scroll across")
                                .arg(beyond)
                                .arg(describe(area))});
      }
      break;
    }
    if (auto *grid = qobject_cast<detail::GridBody *>(w)) {
      for (int cell = 0; cell < 81; ++cell)
        reachAt(grid, grid->cellCentre(cell), describe(w) + QStringLiteral(" cell %1").arg(cell));
    } else if (auto *canvas = qobject_cast<detail::CropCanvas *>(w)) {
      const QRectF handle = canvas->handleRect();
      if (handle.isEmpty()) continue;
      const QRect whole = handle.toAlignedRect();
      if (!canvas->rect().contains(whole)) {
        findings.push_back({QStringLiteral("clipped"), describe(w) + QStringLiteral(" handle"),
                            QStringLiteral("the handle at %1,%2 %3x%4 lies partly outside")
                                .arg(whole.x())
                                .arg(whole.y())
                                .arg(whole.width())
                                .arg(whole.height())});
      }
      reachAt(canvas, handle.center().toPoint(), describe(w) + QStringLiteral(" handle"));
    } else {
      reachAt(w, w->rect().center(), describe(w));
    }
  }
  for (QToolBar *bar : subject->findChildren<QToolBar *>()) {
    if (!shownIn(bar, subject)) continue;
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QStringList hidden;
    for (QAction *action : bar->actions()) {
      QWidget *shown = bar->widgetForAction(action);
      if (!action->isVisible() || shown == nullptr || shown->isVisible()) continue;
      // Named by the controls it holds.
      QStringList held;
      for (QWidget *c : shown->findChildren<QWidget *>()) {
        if (isControl(c) || (qobject_cast<QLabel *>(c) != nullptr && !c->objectName().isEmpty()))
          held << describe(c);
      }
      hidden << (held.isEmpty() ? describe(shown) : held.join(QStringLiteral(", ")));
    }
    if ((more != nullptr && more->isVisible()) || !hidden.isEmpty()) {
      findings.push_back(
          {QStringLiteral("toolbar-overflow"), describe(bar),
           QStringLiteral("actions out of the bar: %1")
               .arg(hidden.isEmpty() ? QStringLiteral("?") : hidden.join(QStringLiteral(", ")))});
    }
  }
}

// The whole tour of one stop: each scheme fresh at every size, then the scheme switched
// through the settings with the screen open at the first size.
void tour(const Stop &stop) {
  const QString dir = outputDir();
  std::map<int, QImage> fresh;
  for (const SchemeName &scheme : kSchemes) {
    Tour app(scheme.choice, kSizes[0]);
    std::vector<std::pair<QSize, QImage>> shots;
    for (const QSize &size : sizesOf(stop, kSizes)) {
      const auto [subject, shot] = shootAt(
          app, stop, size,
          dir + QStringLiteral("/%1_%2").arg(QLatin1String(stop.name), QLatin1String(scheme.name)));
      ASSERT_NE(subject, nullptr) << stop.name;
      if (size == kSizes[0] && shots.empty()) fresh[static_cast<int>(scheme.choice)] = shot;
      shots.emplace_back(size, shot);
      std::vector<Finding> findings;
      checkContrast(subject, shot, findings);
      checkClipping(subject, findings);
      checkReach(subject, shot, findings);
      if (stop.extra) stop.extra(app, shot, findings);
      Judge(stop, scheme.name, size).report(findings);
      // The dialog keeps its own size.
      if (stop.dialog && size != kSizes[0]) break;
    }
    sheetRow(QStringLiteral("%1 %2").arg(QLatin1String(stop.name), QLatin1String(scheme.name)),
             shots)
        .save(dir + QStringLiteral("/parts/%1_%2.png")
                        .arg(QLatin1String(stop.name), QLatin1String(scheme.name)));
    writeContactSheet(scheme.name);
  }

  // Midnight first, then each scheme in turn through the settings.
  Tour app(ColorSchemeChoice::midnight, kSizes[0]);
  stop.reach(app);
  app.settle();
  for (const SchemeName &scheme : kSchemes) {
    if (stop.beforeSwitch) stop.beforeSwitch(app);
    app.switchScheme(scheme.choice, !stop.dialog);
    stop.reach(app);
    app.settle();
    const QImage switched = grabOf(stop.subject(app));
    const QImage &opened = fresh[static_cast<int>(scheme.choice)];
    const double share = differingShare(switched, opened);
    std::vector<Finding> findings;
    if (share > 0.02) {
      const QRect box = differingBox(switched, opened);
      switched.save(dir + QStringLiteral("/%1_%2_switched.png")
                              .arg(QLatin1String(stop.name), QLatin1String(scheme.name)));
      findings.push_back({QStringLiteral("stale-scheme"), QStringLiteral("window"),
                          QStringLiteral("%1% of the pixels differ from the screen opened in the "
                                         "scheme, within %2,%3 %4x%5")
                              .arg(share * 100, 0, 'f', 2)
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height())});
    }
    Judge(stop, scheme.name, kSizes[0]).report(findings);
  }
}

// ---------------------------------------------------------------------------------------
// The stops.

const models::AlbumPath kClassicKind(models::SudokuMapType::square, models::SudokuAdjType::normal);
const models::AlbumPath kHardList(models::SudokuMapType::square, models::SudokuAdjType::normal,
                                  models::SudokuDifficulty::hard);

void goTo(Tour &tour, const models::AlbumPath &path) {
  if (tour.session().path() == path) return;
  tour.session().goTo(path);
  tour.settle();
}

template <typename T>
T *findChildNamed(QWidget *in, const char *name) {
  for (T *child : in->findChildren<T *>(QLatin1String(name))) {
    if (child->isVisible()) return child;
  }
  return nullptr;
}

// The game open with a hint's card up and its step player running.
void reachHint(Tour &tour, bool leftHanded) {
  if (tour.settings().values().leftHandedKeypad != leftHanded) {
    tour.settings().setLeftHandedKeypad(leftHanded);
    tour.settle();
  }
  tour.openGame();
  if (!tour.walked) {
    // The engine walked to a forcing net, a hint the step player shows.
    ASSERT_TRUE(hint_walk::walkTo(tour.engine(), hint_walk::kIrregular,
                                  [](const puzzle::HintTechnique &t, puzzle::PuzzleEngine &) {
                                    return t.atom == 26 && t.chain.size() == 4;
                                  }));
    tour.engine().dismissHint();
    tour.walked = true;
    tour.settle();
  }
  GameScreen *screen = tour.gameScreen();
  ASSERT_NE(screen, nullptr);
  detail::GameBody *body = screen->body();
  if (body->hintCard() == nullptr || !body->hintCard()->isVisible()) {
    QAbstractButton *key = body->portrait()
                               ? static_cast<QAbstractButton *>(body->portraitKeypad()->hintKey())
                               : body->keypadArea()->keypad()->hintKey();
    ASSERT_NE(key, nullptr);
    key->click();
    tour.settle();
  }
  ASSERT_NE(body->hintCard(), nullptr);
  if (findChildNamed<QAbstractButton>(body->hintCard(), "hintPlayerClose") != nullptr) return;
  auto *showMe = findChildNamed<QPushButton>(body->hintCard(), "hintShowMe");
  ASSERT_NE(showMe, nullptr);
  showMe->click();
  tour.settle();
}

QRect onWindow(const QWidget *w, const QWidget *window);

// The hint card's place: over none of the cells the hint points at (the cell to fill, the
// candidates to erase with their sources, the pattern and the chain) or the lines drawn to
// them, none of the digit keys and none of the undo, redo, assistant, check and hint keys.
void checkCardPlace(Tour &tour, const QImage &, std::vector<Finding> &findings) {
  GameScreen *screen = tour.gameScreen();
  const auto &hint = tour.engine().hint();
  if (screen == nullptr || !hint || !hint->technique) return;
  QWidget *card = screen->body()->hintCard();
  if (card == nullptr || !card->isVisible()) return;
  auto *grid = qobject_cast<widgets::PuzzleGrid *>(screen->body()->board());
  if (grid == nullptr) return;
  const QRect placed = onWindow(card, &tour.app());
  const puzzle::HintTechnique &t = *hint->technique;
  std::set<int> cells;
  if (t.placement) cells.insert(t.placement->cell);
  for (const auto &c : t.pattern) cells.insert(c.cell);
  for (const auto &c : t.chain) cells.insert(c.cell);
  for (const auto &step : t.steps) {
    cells.insert(step.target.cell);
    for (const auto &c : step.sources) cells.insert(c.cell);
  }
  QStringList covered;
  for (int cell : cells) {
    if (placed.intersects(onWindow(grid->cell(cell), &tour.app())))
      covered << QStringLiteral("r%1c%2").arg(cell / 9 + 1).arg(cell % 9 + 1);
  }
  if (!covered.isEmpty()) {
    findings.push_back({QStringLiteral("card-place"), describe(card),
                        QStringLiteral("over the cells it points at: %1")
                            .arg(covered.join(QStringLiteral(", ")))});
  }
  // The lines drawn to them and the rings on their candidates.
  const QRectF frame = grid->cellsFrame();
  const QPointF origin = QPointF(grid->mapTo(&tour.app(), QPoint(0, 0))) + frame.topLeft();
  int lines = 0;
  for (const widgets::HintMark &m :
       widgets::hintMarks(*hint, tour.engine().cells(), tour.engine().explainStep().get(),
                          frame.size(), tour.settings().values().hintArrows)) {
    if (QRectF(placed).intersects(m.rect.translated(origin).adjusted(1, 1, -1, -1))) ++lines;
  }
  if (lines > 0) {
    findings.push_back({QStringLiteral("card-place"), describe(card),
                        QStringLiteral("over %1 of the lines and rings the hint draws").arg(lines)});
  }
  const detail::Keypad *keys = screen->body()->portrait()
                                   ? static_cast<detail::Keypad *>(screen->body()->portraitKeypad())
                                   : screen->body()->keypadArea()->keypad();
  for (QWidget *key : keys->actionKeys()) {
    if (placed.intersects(onWindow(key, &tour.app())))
      findings.push_back({QStringLiteral("card-place"), describe(card),
                          QStringLiteral("over the key %1").arg(key->toolTip())});
  }
  for (int d = 1; d <= 9; ++d) {
    if (placed.intersects(onWindow(keys->digitKey(d), &tour.app())))
      findings.push_back({QStringLiteral("card-place"), describe(card),
                          QStringLiteral("over the digit key %1").arg(d)});
  }
}

// A QR share page opened from the game's share button, after a move.
QrShareScreen *reachShare(Tour &tour, bool withProgress) {
  if (auto *page = qobject_cast<QrShareScreen *>(tour.root().topPage())) {
    page->setIncludeProgress(withProgress);
    return page;
  }
  tour.openGame();
  if (tour.engine().cell(2) && tour.engine().cell(2)->userDigit == 0) {
    tour.engine().setUserAnswer(2, screen_test::kClassicSolution[2].digitValue());
    tour.settle();
  }
  GameScreen *screen = tour.gameScreen();
  if (screen == nullptr) return nullptr;
  screen->shareButton()->click();
  tour.settle();
  auto *page = qobject_cast<QrShareScreen *>(tour.root().topPage());
  if (page != nullptr) {
    page->setIncludeProgress(withProgress);
    tour.settle();
  }
  return page;
}

// The code read from the whole window, and the link as selected on the page and as copied.
void checkShare(Tour &tour, const QImage &shot, std::vector<Finding> &findings) {
  auto *page = qobject_cast<QrShareScreen *>(tour.root().topPage());
  if (page == nullptr) {
    findings.push_back({QStringLiteral("qr-decode"), QStringLiteral("page"),
                        QStringLiteral("the share page is not open")});
    return;
  }
  const QString link = page->link();
  // The page's pieces, each button of the row apart: none lies over another, and from the
  // smallest two-pane window up all of them show at once, the choice included.
  if (auto *content = page->findChild<QWidget *>(QStringLiteral("shareContent"))) {
    // Plain holders are looked into: what they hold are the pieces.
    std::vector<std::pair<QWidget *, QRect>> pieces;
    std::function<void(QWidget *)> collect = [&](QWidget *holder) {
      for (QWidget *piece : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!piece->isVisible() || piece->height() == 0) continue;
        if (QByteArray(piece->metaObject()->className()) == "QWidget") {
          collect(piece);
          continue;
        }
        pieces.emplace_back(piece, QRect(piece->mapTo(content, QPoint(0, 0)), piece->size()));
      }
    };
    collect(content);
    QRect all;
    for (size_t i = 0; i < pieces.size(); ++i) {
      all |= pieces[i].second;
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const QRect both = pieces[i].second & pieces[j].second;
        if (both.isEmpty()) continue;
        findings.push_back({QStringLiteral("overlap"), describe(pieces[i].first),
                            QStringLiteral("lies %1 px over %2")
                                .arg(both.height())
                                .arg(describe(pieces[j].first))});
      }
    }
    const QWidget *view = content->parentWidget();
    const QRect shown(content->mapFrom(view, QPoint(0, 0)), view->size());
    if (shot.width() >= 800 && shot.height() >= 600 && !shown.contains(all)) {
      findings.push_back({QStringLiteral("not-whole"), describe(page),
                          QStringLiteral("its pieces reach %1 px below a view %2 px high")
                              .arg(all.bottom() + 1 - shown.bottom() - 1)
                              .arg(view->height())});
    }
  }
  // Scrolled to the code, as a player does where the window is short: all of it shows.
  std::optional<QString> read = widgets::readQrCode(shot);
  QImage scrolled = shot;
  if (auto *scroll = page->findChild<QScrollArea *>()) {
    if (!read) {
      // The message the last copy left is clicked away, as a player would.
      for (QLabel *message :
           tour.app().findChildren<QLabel *>(QStringLiteral("grivelleFloatingMessage"))) {
        if (message->isVisible()) QTest::mouseClick(message, Qt::LeftButton);
      }
    }
    widgets::QrCodeView *code = page->qrView();
    scroll->ensureWidgetVisible(code, 0, 0);
    QCoreApplication::processEvents();
    const QRect placed(code->mapTo(scroll->viewport(), QPoint(0, 0)), code->size());
    if (!scroll->viewport()->rect().contains(placed)) {
      findings.push_back({QStringLiteral("qr-decode"), describe(code),
                          QStringLiteral("%1x%2 code cannot show whole in its %3x%4 view")
                              .arg(code->width())
                              .arg(code->height())
                              .arg(scroll->viewport()->width())
                              .arg(scroll->viewport()->height())});
    }
    if (!read) {
      scrolled = grabOf(&tour.app());
      read = widgets::readQrCode(scrolled);
    }
    scroll->verticalScrollBar()->setValue(0);
  }
  if (!read || *read != link) {
    scrolled.save(outputDir() + QStringLiteral("/%1_%2x%3_unread.png")
                                    .arg(page->objectName())
                                    .arg(shot.width())
                                    .arg(shot.height()));
    findings.push_back(
        {QStringLiteral("qr-decode"), describe(page->qrView()),
         read ? QStringLiteral("reads another text") : QStringLiteral("no code read")});
  }
  auto *shown = page->findChild<QLabel *>(QStringLiteral("linkText"));
  if (shown != nullptr) {
    shown->setSelection(0, static_cast<int>(shown->text().size()));
    const QString selected = shown->selectedText();
    shown->setSelection(0, 0);
    const auto parsed = import::TextFormatDetector().parse(selected);
    if (!parsed || selected.trimmed() != link) {
      findings.push_back(
          {QStringLiteral("link-import"), describe(shown),
           QStringLiteral("the selected link %1 (%2 characters, the link has %3)")
               .arg(parsed ? QStringLiteral("differs") : QStringLiteral("does not import"))
               .arg(selected.size())
               .arg(link.size())});
    }
  }
  if (auto *copy = page->findChild<QPushButton *>(QStringLiteral("copyLinkButton"))) {
    QGuiApplication::clipboard()->clear();
    copy->click();
    QCoreApplication::processEvents();
    const QString copied = QGuiApplication::clipboard()->text();
    if (!import::TextFormatDetector().parse(copied)) {
      findings.push_back({QStringLiteral("link-import"), describe(copy),
                          QStringLiteral("the copied link does not import")});
    }
  }
}

QByteArray photoBytes() {
  QFile file(QStringLiteral(GRIVELLE_SHARED_DATA_DIR "/sudoku_photos/image10.jpg"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return file.readAll();
}

QWidget *newGameDialog(Tour &tour) {
  for (auto *dialog : tour.app().findChildren<NewGameDialog *>()) {
    if (dialog->isVisible()) return dialog;
  }
  return nullptr;
}

std::vector<int> groupsOf(const QString &line) {
  std::vector<int> groups;
  for (QChar c : line) groups.push_back(c.digitValue());
  return groups;
}

// ---------------------------------------------------------------------------------------
// What tells cells apart, and the marks on cards and chips, measured in every scheme.

// The 81 cells of a board or a picture as rectangles of the window, with the test that two
// neighbouring cells share a group.
struct CellsOnScreen {
  QString where;
  std::array<QRect, 81> cells;
  std::function<bool(int, int)> sameGroup;
  // Edges beside these cells are left out: the selected cell stands out by its own colour.
  std::set<int> aside;
};

struct LineFigure {
  double contrast = 21.0;
  QString edge;
};

// How a line between cells a and b stands out: at points along the middle half of the edge,
// the pixel across it that differs most from both cells' colours (the weaker of its two
// contrasts); the median of those points, so that a digit touching the line does not count.
// The colour most pixels of the area have: a cell's fill, whatever digit stands in it.
QRgb flatColour(const QImage &image, const QRect &area) {
  std::map<QRgb, int> counts;
  QRgb most = 0;
  int best = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y) | 0xFF000000u;
      if (++counts[c] > best) {
        best = counts[c];
        most = c;
      }
    }
  }
  return most;
}

double edgeContrast(const QImage &shot, const QRect &a, const QRect &b) {
  const QRgb underA = flatColour(shot, a.adjusted(2, 2, -2, -2));
  const QRgb underB = flatColour(shot, b.adjusted(2, 2, -2, -2));
  const bool upright = b.left() > a.right();
  std::vector<double> points;
  const int from = upright ? a.top() + a.height() / 4 : a.left() + a.width() / 4;
  const int to = upright ? a.bottom() - a.height() / 4 : a.right() - a.width() / 4;
  const int boundary = upright ? (a.right() + b.left() + 1) / 2 : (a.bottom() + b.top() + 1) / 2;
  for (int along = from; along <= to; ++along) {
    double best = 1.0;
    for (int across = boundary - 3; across <= boundary + 3; ++across) {
      const QPoint at = upright ? QPoint(across, along) : QPoint(along, across);
      if (!shot.rect().contains(at)) continue;
      const double l = luminance(shot.pixel(at));
      best =
          std::max(best, std::min(contrast(l, luminance(underA)), contrast(l, luminance(underB))));
    }
    points.push_back(best);
  }
  if (points.empty()) return 21.0;
  std::nth_element(points.begin(), points.begin() + static_cast<long>(points.size() / 2),
                   points.end());
  return points[points.size() / 2];
}

// The weakest thin line (inside a group) and the weakest thick one (between groups).
std::pair<LineFigure, LineFigure> cellLineFigures(const QImage &shot, const CellsOnScreen &on) {
  LineFigure thin;
  LineFigure thick;
  for (int i = 0; i < 81; ++i) {
    for (const int j : {i % 9 < 8 ? i + 1 : -1, i < 72 ? i + 9 : -1}) {
      if (j < 0 || on.aside.count(i) != 0 || on.aside.count(j) != 0) continue;
      const double c =
          edgeContrast(shot, on.cells[static_cast<size_t>(i)], on.cells[static_cast<size_t>(j)]);
      LineFigure &figure = on.sameGroup(i, j) ? thin : thick;
      if (c < figure.contrast) {
        figure.contrast = c;
        figure.edge = QStringLiteral("r%1c%2|r%3c%4")
                          .arg(i / 9 + 1)
                          .arg(i % 9 + 1)
                          .arg(j / 9 + 1)
                          .arg(j % 9 + 1);
      }
    }
  }
  return {thin, thick};
}

void checkCellLines(const QImage &shot, const CellsOnScreen &on, std::vector<Finding> &findings,
                    QStringList &figures) {
  const auto [thin, thick] = cellLineFigures(shot, on);
  figures << QStringLiteral("%1 thin %2 thick %3")
                 .arg(on.where)
                 .arg(thin.contrast, 0, 'f', 2)
                 .arg(thick.contrast, 0, 'f', 2);
  for (const auto &[figure, kind] : {std::pair{thin, "thin"}, std::pair{thick, "thick"}}) {
    if (figure.contrast >= 3.0) continue;
    findings.push_back({QStringLiteral("cell-lines"), on.where,
                        QStringLiteral("%1 lines reach %2:1 (weakest at %3), need 3:1")
                            .arg(QLatin1String(kind))
                            .arg(figure.contrast, 0, 'f', 2)
                            .arg(figure.edge)});
  }
}

// The groups of a game the tour saved: the irregular one's, else the boxes.
std::function<bool(int, int)> sameGroupIn(const models::SavedGame &game) {
  const bool irregular = game.mapType == models::SudokuMapType::irregular;
  return [irregular](int a, int b) {
    if (irregular)
      return kStepGroups[static_cast<size_t>(a)] == kStepGroups[static_cast<size_t>(b)];
    return (a / 27) * 3 + (a % 9) / 3 == (b / 27) * 3 + (b % 9) / 3;
  };
}

// The picture of a card, fitted square and centred in its view, cut into its cells.
CellsOnScreen cellsOfPicture(const widgets::CachedThumbnail *view, const QWidget *window,
                             const QString &where) {
  CellsOnScreen on{where, {}, sameGroupIn(*view->game()), {}};
  const int side = std::min(view->width(), view->height());
  const QPointF origin = QPointF(view->mapTo(window, QPoint(0, 0))) +
                         QPointF((view->width() - side) / 2.0, (view->height() - side) / 2.0);
  const qreal s = side / 9.0;
  for (int i = 0; i < 81; ++i) {
    const QPointF corner = origin + QPointF((i % 9) * s, (i / 9) * s);
    on.cells[static_cast<size_t>(i)] =
        QRect(QPoint(qRound(corner.x()), qRound(corner.y())),
              QPoint(qRound(corner.x() + s) - 1, qRound(corner.y() + s) - 1));
  }
  return on;
}

// Text or an icon in `area` of the shot against what lies behind it.
void checkMark(const QImage &shot, const QRect &area, double needed, const QString &check,
               const QString &what, std::vector<Finding> &findings, QStringList &figures) {
  const InkVerdict ink = judgeInk(shot, area & shot.rect(), 0);
  figures << QStringLiteral("%1 %2").arg(what).arg(ink.anyInk ? ink.weakest : 0.0, 0, 'f', 2);
  if (!ink.anyInk) {
    findings.push_back(
        {check, what, QStringLiteral("nothing shows on %1").arg(hex(ink.background))});
  } else if (ink.weakest < needed) {
    findings.push_back({check, what,
                        QStringLiteral("%1 on %2 is %3:1, needs %4:1")
                            .arg(hex(ink.weakestInk), hex(ink.background))
                            .arg(ink.weakest, 0, 'f', 2)
                            .arg(needed, 0, 'f', 1)});
  }
}

// A count badge's number against the pill: the pill lets the picture's lines show through
// a little, so only the strongest pixel inside the pill's round ends counts, the number's.
void checkBadge(const QImage &shot, const QRect &badge, const QString &what,
                std::vector<Finding> &findings, QStringList &figures) {
  const QRect area = badge.adjusted(3, 4, -3, -4) & shot.rect();
  const QRgb pill = dominantColour(shot, area);
  double strongest = 1.0;
  QRgb ink = pill;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const double c = contrast(luminance(shot.pixel(x, y)), luminance(pill));
      if (c > strongest) {
        strongest = c;
        ink = shot.pixel(x, y);
      }
    }
  }
  figures << QStringLiteral("%1 %2").arg(what).arg(strongest, 0, 'f', 2);
  if (strongest < 4.5) {
    findings.push_back({QStringLiteral("badge"), what,
                        QStringLiteral("%1 on %2 is %3:1, needs 4.5:1")
                            .arg(hex(ink), hex(pill))
                            .arg(strongest, 0, 'f', 2)});
  }
}

QRect onWindow(const QWidget *w, const QWidget *window) {
  return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// The board of the open game with a given selected: plain, dimmed and tinted cells.
void measureBoard(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                  QStringList &figures) {
  tour.openGame();
  GameScreen *screen = tour.gameScreen();
  ASSERT_NE(screen, nullptr);
  auto *grid = screen->findChild<widgets::PuzzleGrid *>();
  ASSERT_NE(grid, nullptr);
  int given = 0;
  while (given < 81 && !(tour.engine().cell(given) && tour.engine().cell(given)->given)) ++given;
  ASSERT_LT(given, 81);
  tour.engine().selectCell(given);
  tour.settle();
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("board")));
  CellsOnScreen on{QStringLiteral("board"), {}, {}, {given}};
  for (int i = 0; i < 81; ++i)
    on.cells[static_cast<size_t>(i)] = onWindow(grid->cell(i), &tour.app());
  on.sameGroup = [&tour](int a, int b) {
    return tour.engine().cell(a)->group == tour.engine().cell(b)->group;
  };
  checkCellLines(shot, on, findings, figures);
}

// The game list's cards: the lines of their pictures and their count badges.
void measureCards(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                  QStringList &figures) {
  goTo(tour, kHardList);
  std::vector<widgets::GameCard *> cards;
  const auto gather = [&] {
    cards.clear();
    for (auto *card : tour.app().findChildren<widgets::GameCard *>()) {
      // Whole cards only: one scrolled partly out of view shows its badge or not at all.
      if (!card->isVisible() || card->visibleRegion().boundingRect() != card->rect()) continue;
      auto *view = card->findChild<widgets::CachedThumbnail *>();
      if (view == nullptr || !view->image()) return false;
      cards.push_back(card);
    }
    return !cards.empty();
  };
  ASSERT_TRUE(fixture::waitUntil(gather, 10000)) << "the cards show no pictures";
  // The list may rebuild meanwhile: the cards are looked up again once it rests.
  tour.settle();
  ASSERT_TRUE(gather()) << "the cards show no pictures";
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("cards")));
  for (widgets::GameCard *card : cards) {
    const QString where = QStringLiteral("card %1").arg(card->game()->uuid.left(8));
    CellsOnScreen on =
        cellsOfPicture(card->findChild<widgets::CachedThumbnail *>(), &tour.app(), where);
    // The cells under the badges show the badges.
    const QRect badge = onWindow(card->badge(), &tour.app());
    for (int i = 0; i < 81; ++i) {
      const QRect cell = on.cells[static_cast<size_t>(i)];
      if (cell.intersects(badge)) on.aside.insert(i);
      if (card->originBadge() != nullptr &&
          cell.intersects(onWindow(card->originBadge(), &tour.app())))
        on.aside.insert(i);
    }
    if (qEnvironmentVariableIsSet("TOUR_DEBUG"))
      shot.copy(badge).save(shotName.arg(where + QStringLiteral(" badge")));
    checkCellLines(shot, on, findings, figures);
    checkBadge(shot, badge, where + QStringLiteral(" badge"), findings, figures);
  }
}

// The chevrons of the difficulty list, on the page and on the selected row.
void measureChevrons(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                     QStringList &figures) {
  goTo(tour, kClassicKind);
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("rows")));
  int seen = 0;
  for (auto *row : tour.app().findChildren<widgets::AlbumRow *>()) {
    if (!row->isVisible()) continue;
    for (auto *child : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
      if (child->size() != QSize(24, 24) || qobject_cast<QLabel *>(child) != nullptr) continue;
      const QRect area = onWindow(child, &tour.app());
      if (!shot.rect().contains(area)) continue;
      ++seen;
      checkMark(shot, area, 3.0, QStringLiteral("chevron"),
                QStringLiteral("chevron of '%1'%2")
                    .arg(row->title(), row->selected() ? QStringLiteral(" (selected)") : QString()),
                findings, figures);
    }
  }
  EXPECT_GT(seen, 0) << "no chevron shows";
}

// The region chips' counts: full regions (bold) and empty ones.
void measureChips(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                  QStringList &figures) {
  auto *page = tour.pushOnce<EditableGridScreen>([] {
    return new EditableGridScreen(screen_test::cellsOf(screen_test::kIrregularClues),
                                  models::SudokuAdjType::normal, models::PuzzleOrigin::paste,
                                  std::nullopt, std::nullopt, std::nullopt,
                                  groupsOf(screen_test::kIrregularGroups));
  });
  for (const bool full : {true, false}) {
    if (full) {
      page->setMode(detail::EditMode::regions);
    } else {
      page->setIrregular(false);
      page->setIrregular(true);
    }
    tour.settle();
    const QImage shot = grabOf(&tour.app());
    shot.save(shotName.arg(full ? QStringLiteral("chips_full") : QStringLiteral("chips_empty")));
    int seen = 0;
    for (auto *chip : page->findChildren<detail::RegionChip *>()) {
      if (!chip->isVisible() || !chip->count()) continue;
      ++seen;
      // The count's line under the label.
      const QRect area = onWindow(chip, &tour.app()).adjusted(4, 28, -4, -2);
      checkMark(shot, area, 4.5, QStringLiteral("chip-count"),
                QStringLiteral("%1 count %2").arg(chip->objectName()).arg(*chip->count()), findings,
                figures);
    }
    EXPECT_GT(seen, 0) << "no region chip shows a count";
  }
  tour.root().pop();
  tour.settle();
}

// ---------------------------------------------------------------------------------------
// Lines and controls in the states a player meets them in: under a hint's wash, disabled,
// empty, in a dialog, in the lists' small pictures.

// The board while a hint's houses lie washed over it; the cells the card covers are left
// out.
void measureHintLines(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                      QStringList &figures) {
  reachHint(tour, false);
  GameScreen *screen = tour.gameScreen();
  ASSERT_NE(screen, nullptr);
  auto *grid = screen->findChild<widgets::PuzzleGrid *>();
  ASSERT_NE(grid, nullptr);
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("hint_lines")));
  CellsOnScreen on{QStringLiteral("board under a hint"), {}, {}, {}};
  QRect card;
  if (QWidget *shown = screen->body()->hintCard(); shown != nullptr && shown->isVisible())
    card = onWindow(shown, &tour.app());
  for (int i = 0; i < 81; ++i) {
    on.cells[static_cast<size_t>(i)] = onWindow(grid->cell(i), &tour.app());
    if (card.intersects(on.cells[static_cast<size_t>(i)])) on.aside.insert(i);
  }
  // The hint's own cell stands out by its frame, which lies over its lines.
  if (const auto &hint = tour.engine().hint()) {
    if (hint->technique && hint->technique->placement)
      on.aside.insert(hint->technique->placement->cell);
    // So do the cells of its pattern.
    if (hint->technique) {
      for (const auto &c : hint->technique->pattern) on.aside.insert(c.cell);
    }
    if (hint->mistake) on.aside.insert(hint->mistake->cell);
  }
  on.sameGroup = [&tour](int a, int b) {
    return tour.engine().cell(a)->group == tour.engine().cell(b)->group;
  };
  checkCellLines(shot, on, findings, figures);
}

// The empty dots of the progress against what lies around them.
void measureDots(Tour &tour, const QImage &shot, std::vector<Finding> &findings,
                 QStringList &figures) {
  int seen = 0;
  const int clues = [&tour] {
    int n = 0;
    for (int i = 0; i < 81; ++i) n += tour.engine().cell(i) && tour.engine().cell(i)->given;
    return n;
  }();
  const int filled = [&tour] {
    int n = 0;
    for (int i = 0; i < 81; ++i)
      n += tour.engine().cell(i) && !tour.engine().cell(i)->given &&
           tour.engine().cell(i)->userDigit != 0;
    return n;
  }();
  for (QWidget *dots : tour.app().findChildren<QWidget *>()) {
    const QByteArray name(dots->metaObject()->className());
    const bool row = name.endsWith("DotProgress");
    if ((!row && !name.endsWith("DotProgressGrid")) || !dots->isVisible() || dots->width() < 20)
      continue;
    const QRect area = onWindow(dots, &tour.app()) & shot.rect();
    if (area.isEmpty()) continue;
    const QRgb around = dominantColour(shot, area);
    const QSizeF canvas(dots->size());
    const double side = std::min(dots->width(), dots->height());
    double weakest = 21.0;
    for (int i = clues + filled; i < 81; ++i) {
      QPointF centre;
      double r = 0;
      if (row) {
        centre = widgets::dotRowCentre(i, canvas);
        r = widgets::dotRowRadius(canvas);
      } else {
        const double c = side / 9;
        centre = QPointF((dots->width() - side) / 2, (dots->height() - side) / 2) +
                 QPointF((i % 9 + 0.5) * c, (i / 9 + 0.5) * c);
        r = 0.35 * c;
      }
      const QPointF at = QPointF(area.topLeft()) + centre;
      double strongest = 1.0;
      for (int y = qFloor(at.y() - r); y <= qCeil(at.y() + r); ++y) {
        for (int x = qFloor(at.x() - r); x <= qCeil(at.x() + r); ++x) {
          if (!shot.rect().contains(x, y)) continue;
          strongest = std::max(strongest, contrast(luminance(shot.pixel(x, y)), luminance(around)));
        }
      }
      weakest = std::min(weakest, strongest);
    }
    if (clues + filled >= 81) continue;
    ++seen;
    const QString what = QStringLiteral("%1 empty dots").arg(QLatin1String(name));
    figures << QStringLiteral("%1 %2").arg(what).arg(weakest, 0, 'f', 2);
    if (weakest < 3.0) {
      findings.push_back(
          {QStringLiteral("progress-dots"), what,
           QStringLiteral("reach %1:1 on %2, need 3:1").arg(weakest, 0, 'f', 2).arg(hex(around))});
    }
  }
  EXPECT_GT(seen, 0) << "no progress dots show";
}

// Every shown disabled control and text in the subject: its marks still read (icons 3:1,
// texts 4.5:1), and a control looks unlike itself enabled, its marks clearly fainter.
void checkDisabled(QWidget *subject, const QImage &shot, std::vector<Finding> &findings,
                   QStringList &figures) {
  for (QWidget *w : subject->findChildren<QWidget *>()) {
    if (!shownIn(w, subject) || w->isEnabled()) continue;
    auto *label = qobject_cast<QLabel *>(w);
    auto *button = qobject_cast<QAbstractButton *>(w);
    const bool painted = QByteArray(w->metaObject()->className()).endsWith("Key");
    bool iconOnly = false;
    if (label != nullptr) {
      if (label->text().trimmed().isEmpty() || !label->pixmap().isNull()) continue;
    } else if (button != nullptr) {
      iconOnly = button->text().isEmpty();
      if (iconOnly && button->icon().isNull() && !painted &&
          qobject_cast<QCheckBox *>(w) == nullptr)
        continue;
    } else {
      continue;
    }
    // A check box without text is its box alone: a margin around it shows the box's
    // outline whole, where the other buttons' frames are cut off.
    const bool box = qobject_cast<QCheckBox *>(w) != nullptr && iconOnly;
    const int pad = box ? 3 : 0;
    const QRect area = onWindow(w, subject).adjusted(-pad, -pad, pad, pad) & shot.rect();
    if (area.width() < 6 || area.height() < 6 || cutByScrolling(w)) continue;
    QWidget *top = subject->childAt(area.center());
    if (top != nullptr && top != w && !w->isAncestorOf(top)) continue;
    const double needed = iconOnly ? 3.0 : 4.5;
    const int inset = button != nullptr && !box ? 2 : 0;
    const InkVerdict ink = judgeInk(shot, area, inset);
    const QString what = describe(w) + QStringLiteral(" (disabled)");
    figures << QStringLiteral("%1 %2").arg(what).arg(ink.anyInk ? ink.weakest : 0.0, 0, 'f', 2);
    if (!ink.anyInk || ink.weakest < needed) {
      findings.push_back({QStringLiteral("disabled-contrast"), what,
                          QStringLiteral("%1 on %2 is %3:1, needs %4:1")
                              .arg(hex(ink.weakestInk), hex(ink.background))
                              .arg(ink.anyInk ? ink.weakest : 1.0, 0, 'f', 2)
                              .arg(needed, 0, 'f', 1)});
    }
    if (button == nullptr) continue;
    // The same control enabled, drawn where it stands: the widget that is disabled itself,
    // the control or a row around it, is enabled for the picture.
    QWidget *off = w;
    while (!off->testAttribute(Qt::WA_ForceDisabled) && off->parentWidget() != nullptr &&
           off->parentWidget() != subject)
      off = off->parentWidget();
    if (!off->testAttribute(Qt::WA_ForceDisabled)) continue;
    off->setEnabled(true);
    const QImage enabled = subject->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    off->setEnabled(false);
    const InkVerdict lit = judgeInk(enabled, enabled.rect(), inset);
    const double dimmed = contrast(luminance(ink.background), luminance(lit.background));
    if (lit.anyInk && ink.anyInk && ink.weakest > 0.7 * lit.weakest && dimmed < 1.5) {
      findings.push_back({QStringLiteral("disabled-looks-enabled"), what,
                          QStringLiteral("its marks reach %1:1 on %2, enabled %3:1 on %4")
                              .arg(ink.weakest, 0, 'f', 2)
                              .arg(hex(ink.background))
                              .arg(lit.weakest, 0, 'f', 2)
                              .arg(hex(lit.background))});
    }
  }
}

// A control's outline against the page: the strongest pixel of each side's middle, a strip
// just above it standing for the page; the weakest side counts.
double outlineAgainstPage(const QImage &shot, const QRect &area) {
  const QRgb around =
      dominantColour(shot, QRect(area.left(), area.top() - 5, area.width(), 3) & shot.rect());
  const auto strongestOn = [&](QPoint from, QPoint step, int n) {
    double c = 1.0;
    for (int i = 0; i < n; ++i) {
      const QPoint at = from + step * i;
      if (shot.rect().contains(at))
        c = std::max(c, contrast(luminance(shot.pixel(at)), luminance(around)));
    }
    return c;
  };
  const QPoint mid = area.center();
  return std::min({strongestOn({mid.x(), area.top()}, {0, 1}, 4),
                   strongestOn({mid.x(), area.bottom()}, {0, -1}, 4),
                   strongestOn({area.left(), mid.y()}, {1, 0}, 4),
                   strongestOn({area.right(), mid.y()}, {-1, 0}, 4)});
}

void needAtLeast(double figure, double needed, const QString &check, const QString &what,
                 const QString &measured, std::vector<Finding> &findings, QStringList &figures) {
  figures << QStringLiteral("%1 %2").arg(what).arg(figure, 0, 'f', 2);
  if (figure < needed) {
    findings.push_back({check, what,
                        QStringLiteral("%1 reaches %2:1, needs %3:1")
                            .arg(measured)
                            .arg(figure, 0, 'f', 2)
                            .arg(needed, 0, 'f', 1)});
  }
}

// The edge of a window opened over the page (a dialog, a pop-up): its outermost ring of
// pixels against what lies just outside it in `under` (the window's picture without it)
// and against its own face; the median of the weaker of the two counts.
void checkEdgeOver(QWidget *popup, const QImage &under, const QWidget *window,
                   const QString &what, std::vector<Finding> &findings, QStringList &figures) {
  ASSERT_NE(popup, nullptr);
  const QImage face = grabOf(popup);
  const QRgb inside = dominantColour(face, face.rect().adjusted(6, 6, -6, -6));
  const QPoint origin = window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
  std::vector<double> ring;
  const auto take = [&](QPoint at, QPoint out) {
    const QPoint outside = origin + at + out;
    if (!under.rect().contains(outside)) return;
    const double l = luminance(face.pixel(at));
    ring.push_back(std::min(contrast(l, luminance(under.pixel(outside))),
                            contrast(l, luminance(inside))));
  };
  for (int x = 8; x < face.width() - 8; ++x) {
    take({x, 0}, {0, -2});
    take({x, face.height() - 1}, {0, 2});
  }
  for (int y = 8; y < face.height() - 8; ++y) {
    take({0, y}, {-2, 0});
    take({face.width() - 1, y}, {2, 0});
  }
  ASSERT_FALSE(ring.empty()) << what.toStdString() << " lies outside the window";
  std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 2), ring.end());
  needAtLeast(ring[ring.size() / 2], 3.0, QStringLiteral("popup-edge"),
              what + QStringLiteral(" edge"), QStringLiteral("its edge"), findings, figures);
}

// The import page's Open Puzzle while disabled: outlined, not filled, so that it does not
// look like the filled button it is when it can be pressed.
void checkOpenDisabled(ImportScreen *page, QWidget *window, const QImage &shot,
                       std::vector<Finding> &findings, QStringList &figures) {
  auto *open = page->findChild<QPushButton *>(QStringLiteral("openButton"));
  if (open == nullptr || !open->isVisible()) {
    findings.push_back({QStringLiteral("open-disabled"), QStringLiteral("Open Puzzle"),
                        QStringLiteral("the refused puzzle shows no Open Puzzle")});
    return;
  }
  const QString what = describe(open) + QStringLiteral(" (disabled)");
  if (open->isEnabled()) {
    findings.push_back(
        {QStringLiteral("open-disabled"), what, QStringLiteral("enabled for a refused puzzle")});
    return;
  }
  const QRect area = onWindow(open, window) & shot.rect();
  // The page: a strip just above the button.
  const QRgb around =
      dominantColour(shot, QRect(area.left(), area.top() - 5, area.width(), 3) & shot.rect());
  const QRgb inside = dominantColour(shot, area.adjusted(3, 3, -3, -3));
  const double edge = outlineAgainstPage(shot, area);
  const double fill = contrast(luminance(inside), luminance(around));
  figures
      << QStringLiteral("%1 edge %2 fill %3").arg(what).arg(edge, 0, 'f', 2).arg(fill, 0, 'f', 2);
  if (fill > 1.1) {
    findings.push_back({QStringLiteral("open-disabled"), what,
                        QStringLiteral("filled with %1 on %2 (%3:1), looks enabled")
                            .arg(hex(inside), hex(around))
                            .arg(fill, 0, 'f', 2)});
  }
  if (edge < 3.0) {
    findings.push_back({QStringLiteral("open-disabled"), what,
                        QStringLiteral("its outline reaches %1:1 on %2, needs 3:1")
                            .arg(edge, 0, 'f', 2)
                            .arg(hex(around))});
  }
  // Its icon, before the text: icon, a little space and text stand centred together.
  const QSize icon = open->iconSize();
  const int content = icon.width() + 4 + open->fontMetrics().horizontalAdvance(open->text());
  const QRect iconArea(area.center().x() - content / 2 - 2,
                       area.center().y() - icon.height() / 2 - 1, icon.width() + 3,
                       icon.height() + 2);
  if (qEnvironmentVariableIsSet("TOUR_DEBUG"))
    shot.copy(iconArea).save(outputDir() + QStringLiteral("/open_icon.png"));
  checkMark(shot, iconArea, 3.0, QStringLiteral("open-disabled"), what + QStringLiteral(" icon"),
            findings, figures);
}

// The import page's text box and plain buttons: the box's edge and the filled Paste from
// clipboard stand out from the page; a disabled Add to Album keeps its outline.
void checkImportControls(ImportScreen *page, QWidget *window, const QImage &shot,
                         std::vector<Finding> &findings, QStringList &figures) {
  const QRgb pageColour = theme::AppTheme::bg().rgb();
  const auto whole = [](const QWidget *w) {
    return w != nullptr && w->isVisible() && w->visibleRegion().boundingRect() == w->rect();
  };
  if (auto *box = page->findChild<QPlainTextEdit *>(QStringLiteral("textBox")); whole(box)) {
    needAtLeast(outlineAgainstPage(shot, onWindow(box, window) & shot.rect()), 3.0,
                QStringLiteral("text-box-edge"), describe(box) + QStringLiteral(" edge"),
                QStringLiteral("its edge on %1").arg(hex(pageColour)), findings, figures);
  }
  if (auto *paste = page->findChild<QPushButton *>(QStringLiteral("pasteButton")); whole(paste)) {
    const QRect area = onWindow(paste, window) & shot.rect();
    const QRgb fill = dominantColour(shot, area.adjusted(3, 3, -3, -3));
    needAtLeast(contrast(luminance(fill), luminance(pageColour)), 3.0,
                QStringLiteral("filled-button"), describe(paste) + QStringLiteral(" fill"),
                QStringLiteral("%1 on %2").arg(hex(fill), hex(pageColour)), findings, figures);
  }
  if (auto *add = page->findChild<QPushButton *>(QStringLiteral("addButton")); whole(add)) {
    needAtLeast(outlineAgainstPage(shot, onWindow(add, window) & shot.rect()), 3.0,
                QStringLiteral("button-outline"),
                describe(add) + (add->isEnabled() ? QString() : QStringLiteral(" (disabled)")) +
                    QStringLiteral(" outline"),
                QStringLiteral("its outline"), findings, figures);
  }
}

// The hand-entry grid of a square map: its cells take the scheme's colour; the mouse's
// pop-up keypad stands out from the grid it opens over.
void measureEditorStates(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                         QStringList &figures) {
  auto *page = tour.pushOnce<EditableGridScreen>([] {
    return new EditableGridScreen(screen_test::cellsOf(kClassic), models::SudokuAdjType::normal,
                                  models::PuzzleOrigin::paste);
  });
  detail::GridBody *body = page->gridBody();
  ASSERT_NE(body, nullptr);
  // Where each cell lies; an empty one in view is looked at.
  std::array<QRect, 81> cells{};
  for (int y = 0; y < body->height(); y += 2) {
    for (int x = 0; x < body->width(); x += 2) {
      const int at = body->cellAt(QPointF(x, y));
      if (at >= 0 && at < 81) cells[static_cast<size_t>(at)] |= QRect(x, y, 1, 1);
    }
  }
  QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("editor_square")));
  int empty = 0;
  const auto inView = [&](int c) {
    const QRect r = cells[static_cast<size_t>(c)];
    return !r.isEmpty() && shot.rect().contains(body->mapTo(&tour.app(), r.center()));
  };
  while (empty < 81 && (page->state().clues()[static_cast<size_t>(empty)] != 0 || !inView(empty)))
    ++empty;
  if (empty == 81) {
    findings.push_back({QStringLiteral("editor-cells"), QStringLiteral("square editor"),
                        QStringLiteral("no empty cell shows")});
    tour.root().pop();
    tour.settle();
    return;
  }
  const QRect cell = cells[static_cast<size_t>(empty)];
  const QPoint middle = body->mapTo(&tour.app(), cell.center());
  const QColor seen(shot.pixel(middle));
  const QColor wanted = theme::AppTheme::unassignedCell();
  figures << QStringLiteral("square editor cell %1").arg(seen.name());
  if (seen != wanted) {
    findings.push_back({QStringLiteral("editor-cells"), QStringLiteral("square editor cell"),
                        QStringLiteral("%1, not the scheme's %2").arg(seen.name(), wanted.name())});
  }
  window_input::click(body, cell.center());
  tour.settle();
  QWidget *popup = QApplication::activePopupWidget();
  if (popup == nullptr || popup->objectName() != QStringLiteral("popupKeypad")) {
    findings.push_back({QStringLiteral("popup-edge"), QStringLiteral("pop-up keypad"),
                        QStringLiteral("a click on an empty cell opens no pop-up keypad")});
  } else {
    grabOf(popup).save(shotName.arg(QStringLiteral("editor_popup")));
    checkEdgeOver(popup, shot, &tour.app(), QStringLiteral("pop-up keypad"), findings, figures);
    popup->close();
  }
  tour.settle();
  tour.root().pop();
  tour.settle();
}

// The question before a game is deleted, over the list and the board beside it.
void measureDeleteDialog(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                         QStringList &figures) {
  // Only the two-pane layout shows the board beside the list.
  if (dynamic_cast<SplitViewShell *>(tour.app().layoutHost()->shown()) == nullptr) return;
  goTo(tour, kHardList);
  widgets::GameCard *card = nullptr;
  ASSERT_TRUE(fixture::waitUntil(
      [&] {
        for (auto *c : tour.app().findChildren<widgets::GameCard *>())
          if (c->isVisible()) card = c;
        return card != nullptr;
      },
      10000));
  const QImage under = grabOf(&tour.app());
  emit card->longPressed();
  tour.settle();
  auto *dialog = tour.app().findChild<QDialog *>(QStringLiteral("deleteDialog"));
  ASSERT_NE(dialog, nullptr) << "a long press asks no question";
  grabOf(dialog).save(shotName.arg(QStringLiteral("delete_dialog")));
  checkEdgeOver(dialog, under, &tour.app(), QStringLiteral("Delete game? dialog"), findings,
                figures);
  dialog->reject();
  tour.settle();
}

Stop stopNamed(const std::string &name);

// The scanning page's bar takes the scheme's bar colour, as every page's does.
void measureScanBar(Tour &tour, const QString &shotName, std::vector<Finding> &findings,
                    QStringList &figures) {
  stopNamed("qr_scan").reach(tour);
  auto *scan = qobject_cast<QrScanScreen *>(tour.root().topPage());
  ASSERT_NE(scan, nullptr);
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("scan_bar")));
  auto *bar = scan->findChild<widgets::AppBar *>();
  ASSERT_NE(bar, nullptr);
  const QRect area = onWindow(bar, &tour.app()) & shot.rect();
  const QColor seen(dominantColour(shot, area));
  const QColor wanted = theme::AppTheme::barColor();
  figures << QStringLiteral("scan bar %1").arg(seen.name());
  if (seen != wanted) {
    findings.push_back({QStringLiteral("scan-bar"), QStringLiteral("scan page's bar"),
                        QStringLiteral("%1, not the scheme's %2").arg(seen.name(), wanted.name())});
  }
  tour.root().pop();
  tour.settle();
  tour.root().pop();
  tour.settle();
}

// The page's vertical scroll bars at the top of their range: the thumb stands at the top
// and stands out from its groove and the page.
void checkScrollBars(QWidget *subject, std::vector<Finding> &findings, QStringList &figures) {
  for (QScrollBar *bar : subject->findChildren<QScrollBar *>()) {
    if (!shownIn(bar, subject) || bar->orientation() != Qt::Vertical || bar->maximum() <= 0)
      continue;
    bar->setValue(0);
    QCoreApplication::processEvents();
    const QImage shot = grabOf(bar);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    const QRect below(0, thumb.bottom() + 4, bar->width(), bar->height() - thumb.bottom() - 4);
    if (thumb.height() < 8 || below.height() < 8) continue;
    // The thumb's own colour: the middle of its middle.
    const QRgb ink = dominantColour(shot, thumb.adjusted(thumb.width() / 3, thumb.height() / 3,
                                                         -thumb.width() / 3, -thumb.height() / 3));
    const QRgb groove = dominantColour(shot, below);
    const double c = std::min(contrast(luminance(ink), luminance(groove)),
                              contrast(luminance(ink), luminance(theme::AppTheme::bg().rgb())));
    const QString what = describe(bar->parentWidget()) + QStringLiteral(" scroll bar");
    figures << QStringLiteral("%1 %2").arg(what).arg(c, 0, 'f', 2);
    if (c < 3.0) {
      findings.push_back({QStringLiteral("scroll-bar"), what,
                          QStringLiteral("thumb %1 over groove %2 is %3:1, needs 3:1")
                              .arg(hex(ink), hex(groove))
                              .arg(c, 0, 'f', 2)});
    }
  }
}

// A text box's placeholder, while it is empty, against the box.
void checkPlaceholder(QPlainTextEdit *box, QWidget *window, const QImage &shot,
                      std::vector<Finding> &findings, QStringList &figures) {
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->toPlainText().isEmpty());
  ASSERT_FALSE(box->placeholderText().isEmpty());
  // Clear of the box's rounded frame, whose corners reach into the view.
  const QRect area = onWindow(box->viewport(), window).adjusted(6, 4, -6, -4) & shot.rect();
  checkMark(shot, area, 4.5, QStringLiteral("placeholder"),
            QStringLiteral("placeholder '%1'").arg(box->placeholderText().left(24)), findings,
            figures);
}

// A dialog's outline against the page it opens over: its outermost pixels.
void checkDialogEdge(QWidget *dialog, std::vector<Finding> &findings, QStringList &figures) {
  ASSERT_NE(dialog, nullptr);
  const QImage shot = grabOf(dialog);
  const double page = luminance(theme::AppTheme::bg().rgb());
  std::vector<double> ring;
  for (int x = 0; x < shot.width(); ++x) {
    ring.push_back(contrast(luminance(shot.pixel(x, 0)), page));
    ring.push_back(contrast(luminance(shot.pixel(x, shot.height() - 1)), page));
  }
  for (int y = 0; y < shot.height(); ++y) {
    ring.push_back(contrast(luminance(shot.pixel(0, y)), page));
    ring.push_back(contrast(luminance(shot.pixel(shot.width() - 1, y)), page));
  }
  std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 2), ring.end());
  const double edge = ring[ring.size() / 2];
  const QString what = describe(dialog) + QStringLiteral(" edge");
  figures << QStringLiteral("%1 %2").arg(what).arg(edge, 0, 'f', 2);
  if (edge < 3.0) {
    findings.push_back({QStringLiteral("dialog-edge"), what,
                        QStringLiteral("stands %1:1 off the page %2, needs 3:1")
                            .arg(edge, 0, 'f', 2)
                            .arg(theme::AppTheme::bg().name())});
  }
}

// The lists' small pictures: the lines inside a group read or are left out (no trace that
// tells nothing); the figures of the lines between groups are printed.
void measureSmallPictures(Tour &tour, const models::AlbumPath &path, const QString &shotName,
                          std::vector<Finding> &findings, QStringList &figures) {
  goTo(tour, path);
  std::vector<widgets::CachedThumbnail *> views;
  const auto gather = [&] {
    views.clear();
    for (auto *view : tour.app().findChildren<widgets::CachedThumbnail *>()) {
      if (!view->isVisible() || view->width() > 64 || !view->image() || !view->game()) continue;
      views.push_back(view);
    }
    return !views.empty();
  };
  ASSERT_TRUE(fixture::waitUntil(gather, 10000)) << "no small picture shows";
  tour.settle();
  ASSERT_TRUE(gather());
  const QImage shot = grabOf(&tour.app());
  shot.save(shotName.arg(QStringLiteral("small_pictures_%1").arg(views.front()->width())));
  for (auto *view : views) {
    const QString where = QStringLiteral("%1 px picture").arg(view->width());
    const CellsOnScreen on = cellsOfPicture(view, &tour.app(), where);
    const auto [thin, thick] = cellLineFigures(shot, on);
    figures << QStringLiteral("%1 thin %2 thick %3")
                   .arg(where)
                   .arg(thin.contrast, 0, 'f', 2)
                   .arg(thick.contrast, 0, 'f', 2);
    if (thin.contrast >= 1.2 && thin.contrast < 3.0) {
      findings.push_back({QStringLiteral("cell-lines"), where,
                          QStringLiteral("thin lines show at %1:1 (at %2): 3:1 or left out")
                              .arg(thin.contrast, 0, 'f', 2)
                              .arg(thin.edge)});
    }
  }
}

// The album pages of the kind with the longest English title, where a bar that cannot
// shorten its title runs out of room first.
const models::AlbumPath kLongTitleList(models::SudokuMapType::irregular,
                                       models::SudokuAdjType::xSudoku,
                                       models::SudokuDifficulty::moderatelyEasy);

void saveLongTitleGames(Tour &tour) {
  const auto &games = tour.app().scope().store().games();
  const bool saved = std::any_of(games.begin(), games.end(), [](const models::SavedGamePtr &g) {
    return g->uuid == fixture::uuidFor(11);
  });
  if (saved) return;
  for (int n = 11; n <= 12; ++n) {
    models::SavedGameFields fields = classicGame(1, models::SudokuDifficulty::hard)->fields();
    fields.uuid = fixture::uuidFor(n);
    fields.adjType = models::SudokuAdjType::xSudoku;
    fields.puzzleBytes = fixture::stateFromClues(screen_test::kIrregularXClues.toStdString(),
                                                 groupsOf(screen_test::kIrregularXGroups));
    fields.difficulty = models::SudokuDifficulty::moderatelyEasy;
    auto written = tour.app().scope().store().save(models::SavedGame::make(fields));
    EXPECT_TRUE(fixture::waitUntil([&] { return written.isFinished(); }));
  }
  tour.settle();
}

// ---------------------------------------------------------------------------------------
// The stops, by name.

// A fresh hand-entry page.
EditableGridScreen *reachHandEntry(Tour &t) {
  return t.pushOnce<EditableGridScreen>([] {
    return new EditableGridScreen(import::Cells{}, models::SudokuAdjType::normal,
                                  models::PuzzleOrigin::imported);
  });
}

// An irregular puzzle on the editable grid, in a mode.
void reachIrregularGrid(Tour &t, detail::EditMode mode) {
  auto *page = t.pushOnce<EditableGridScreen>([] {
    return new EditableGridScreen(screen_test::cellsOf(screen_test::kIrregularClues),
                                  models::SudokuAdjType::normal, models::PuzzleOrigin::paste,
                                  std::nullopt, std::nullopt, std::nullopt,
                                  groupsOf(screen_test::kIrregularGroups));
  });
  if (page->state().mode() != mode) {
    page->setMode(mode);
    t.settle();
  }
}

Stop stopNamed(const std::string &name) {
  if (name == "home") return {"home", [](Tour &t) { goTo(t, models::AlbumPath()); }};
  if (name == "difficulties") return {"difficulties", [](Tour &t) { goTo(t, kClassicKind); }};
  if (name == "game_list") return {"game_list", [](Tour &t) { goTo(t, kHardList); }};
  if (name == "slideshow") {
    return {"slideshow", [](Tour &t) {
              if (!t.settings().values().albumSlideshow) t.settings().setAlbumSlideshow(true);
              goTo(t, kHardList.withSlide(fixture::uuidFor(2)));
            }};
  }
  if (name == "game_hint_left" || name == "game_hint_right") {
    const bool left = name == "game_hint_left";
    Stop stop{left ? "game_hint_left" : "game_hint_right",
              [left](Tour &t) { reachHint(t, left); }, Stop{}.subject, checkCardPlace};
    // A small one-pane window and the smallest two-pane one of a low laptop screen.
    stop.moreSizes = {QSize(520, 440), QSize(1024, 600)};
    return stop;
  }
  if (name == "new_game") {
    Stop stop{"new_game",
              [](Tour &t) {
                if (newGameDialog(t) != nullptr) return;
                newGameDialogRunner(t.app().layoutHost())(t.engine());
                t.settle();
              },
              newGameDialog};
    stop.dialog = true;
    return stop;
  }
  if (name == "settings") {
    return {"settings", [](Tour &t) {
              if (qobject_cast<SettingsScreen *>(t.root().topPage()) != nullptr) return;
              widgets::openSettingsPage(t.root().topPage(), false);
              t.settle();
            }};
  }
  if (name == "help") {
    return {"help", [](Tour &t) {
              if (qobject_cast<HelpScreen *>(t.root().topPage()) != nullptr) return;
              pushHelpScreen(t.root().topPage(), models::SudokuMapType::square,
                             platform::AssetStore(QStringLiteral(GRIVELLE_BIN_DIR)));
              auto *help = qobject_cast<HelpScreen *>(t.root().topPage());
              ASSERT_NE(help, nullptr);
              fixture::waitUntil([help] { return !help->loading(); }, 60000);
              // Past the page's turn.
              t.settle();
            }};
  }
  if (name == "bug_report") {
    Stop stop{"bug_report", [](Tour &t) {
                if (!t.settings().values().bugReporting) t.settings().setBugReporting(true);
                t.openGame();
                auto *overlay = t.app().findChild<BugReportOverlay *>();
                ASSERT_NE(overlay, nullptr);
                if (overlay->reportOpen()) return;
                overlay->openReport();
                fixture::waitUntil([overlay] { return overlay->reportOpen(); }, 60000);
                t.settle();
              }};
    // The form shows the window as it was captured.
    stop.beforeSwitch = [](Tour &t) {
      t.app().findChild<BugReportOverlay *>()->closeReport();
      t.settle();
    };
    return stop;
  }
  if (name == "import") {
    return {"import", [](Tour &t) {
              if (qobject_cast<ImportScreen *>(t.root().topPage()) != nullptr) return;
              t.app().handleIncomingUri(screen_test::shareLinkOf(kClassic, std::nullopt));
              t.settle();
              auto *page = qobject_cast<ImportScreen *>(t.root().topPage());
              ASSERT_NE(page, nullptr);
              fixture::waitUntil([page] { return page->result().has_value(); }, 60000);
              t.settle();
            }};
  }
  if (name == "qr_share_puzzle")
    return {"qr_share_puzzle", [](Tour &t) { reachShare(t, false); }, Stop{}.subject, checkShare};
  if (name == "qr_share_progress")
    return {"qr_share_progress", [](Tour &t) { reachShare(t, true); }, Stop{}.subject, checkShare};
  if (name == "qr_scan") {
    return {"qr_scan", [](Tour &t) {
              if (qobject_cast<QrScanScreen *>(t.root().topPage()) != nullptr) return;
              auto *import = t.pushOnce<ImportScreen>([] { return new ImportScreen; });
              QPointer<screen_test::PlayedFrames> camera;
              scanQrPuzzle(
                  import, [](std::optional<QString>) {},
                  [&camera] {
                    auto played = std::make_unique<screen_test::PlayedFrames>();
                    camera = played.get();
                    return played;
                  });
              t.settle();
              // A frame with no code in it keeps the page scanning.
              if (camera) camera->play(screen_test::frameShowing(std::nullopt));
              t.settle();
            }};
  }
  if (name == "grid_square") {
    return {"grid_square", [](Tour &t) {
              t.pushOnce<EditableGridScreen>([] {
                return new EditableGridScreen(screen_test::cellsOf(kClassic),
                                              models::SudokuAdjType::normal,
                                              models::PuzzleOrigin::paste);
              });
            }};
  }
  if (name == "grid_irregular") {
    return {"grid_irregular", [](Tour &t) { reachIrregularGrid(t, detail::EditMode::digits); }};
  }
  if (name == "grid_irregular_regions") {
    return {"grid_irregular_regions",
            [](Tour &t) { reachIrregularGrid(t, detail::EditMode::regions); }};
  }
  if (name == "grid_irregular_colours") {
    return {"grid_irregular_colours",
            [](Tour &t) { reachIrregularGrid(t, detail::EditMode::colors); }};
  }
  // Hand entry switched to irregular: regions mode on an empty map.
  if (name == "grid_hand_irregular") {
    return {"grid_hand_irregular", [](Tour &t) {
              EditableGridScreen *page = reachHandEntry(t);
              if (page->state().irregular()) return;
              page->setIrregular(true);
              t.settle();
            }};
  }
  if (name == "crop") {
    return {"crop", [](Tour &t) {
              auto *page = t.pushOnce<GridCropScreen>([] {
                return new GridCropScreen(photoBytes(),
                                          [](const ScannedGrid &) { return nullptr; });
              });
              fixture::waitUntil([page] { return page->hasPicture() && !page->busy(); }, 10000);
              t.settle();
            }};
  }
  if (name == "game_list_long") {
    return {"game_list_long", [](Tour &t) {
              saveLongTitleGames(t);
              goTo(t, kLongTitleList);
            }};
  }
  if (name == "slideshow_long") {
    return {"slideshow_long", [](Tour &t) {
              if (!t.settings().values().albumSlideshow) t.settings().setAlbumSlideshow(true);
              saveLongTitleGames(t);
              goTo(t, kLongTitleList.withSlide(fixture::uuidFor(11)));
            }};
  }
  ADD_FAILURE() << "no stop " << name;
  return {"none", [](Tour &) {}};
}

// ---------------------------------------------------------------------------------------
// Every language: the stops at the smallest window and the smallest two-pane one, judged
// for what a player must reach and read whole: nothing wider than its scroll area or its
// parent, nothing squeezed below its least size, every control reached by a click at its
// centre. The pictures go beside the scheme tour's, named by language.

constexpr const char *kLanguages[] = {"en", "de", "es", "fr", "ja", "uk"};
const QSize kLanguageSizes[] = {QSize(480, 400), QSize(800, 600)};

void tourLanguages(const std::vector<std::string> &names) {
  const QString dir = outputDir();
  for (const char *language : kLanguages) {
    Tour app(ColorSchemeChoice::earthy, kLanguageSizes[0], QString::fromLatin1(language));
    for (const std::string &name : names) {
      const Stop stop = stopNamed(name);
      for (const QSize &size : sizesOf(stop, kLanguageSizes)) {
        const auto [subject, shot] =
            shootAt(app, stop, size,
                    dir + QStringLiteral("/lang_%1_%2")
                              .arg(QLatin1String(stop.name), QLatin1String(language)));
        ASSERT_NE(subject, nullptr) << stop.name;
        std::vector<Finding> findings;
        checkClipping(subject, findings);
        checkReach(subject, shot, findings);
        if (stop.extra) stop.extra(app, shot, findings);
        Judge(stop, language, size).report(findings);
        if (stop.dialog) break;
      }
      // Back to the album's first page for the next stop.
      if (stop.dialog) {
        if (QWidget *dialog = stop.subject(app)) dialog->close();
        app.settle();
      }
      while (app.root().depth() > 1) {
        app.root().pop();
        app.settle();
      }
      goTo(app, models::AlbumPath());
    }
  }
}

// Each scheme at each size in a fresh app: the marks `measure` takes, its figures printed and
// its findings judged under `name`; pictures are saved as <name>_<scheme>_<size>_<what>.png.
void measureInEveryScheme(const char *name, std::initializer_list<QSize> sizes,
                          const std::function<void(Tour &, const QString &, std::vector<Finding> &,
                                                   QStringList &)> &measure) {
  for (const SchemeName &scheme : kSchemes) {
    for (const QSize &size : sizes) {
      Tour app(scheme.choice, size);
      std::vector<Finding> findings;
      QStringList figures;
      const QString shotName =
          outputDir() + u'/' + QLatin1String(name) + u'_' + QLatin1String(scheme.name) +
          QStringLiteral("_%1x%2").arg(size.width()).arg(size.height()) + QStringLiteral("_%1.png");
      measure(app, shotName, findings, figures);
      std::printf("%s %s %dx%d: %s\n", name, scheme.name, size.width(), size.height(),
                  qPrintable(figures.join(QStringLiteral("; "))));
      std::fflush(stdout);
      Judge({name, [](Tour &) {}}, scheme.name, size).report(findings);
    }
  }
}

class ScreenTour : public ::testing::Test {};

}  // namespace

TEST_F(ScreenTour, Home) { tour(stopNamed("home")); }
TEST_F(ScreenTour, DifficultyList) { tour(stopNamed("difficulties")); }
TEST_F(ScreenTour, GameList) { tour(stopNamed("game_list")); }
TEST_F(ScreenTour, Slideshow) { tour(stopNamed("slideshow")); }
TEST_F(ScreenTour, GameWithHintAndShowMe) { tour(stopNamed("game_hint_right")); }
TEST_F(ScreenTour, GameWithHintLeftHanded) { tour(stopNamed("game_hint_left")); }
TEST_F(ScreenTour, NewGameDialog) { tour(stopNamed("new_game")); }
TEST_F(ScreenTour, Settings) { tour(stopNamed("settings")); }
TEST_F(ScreenTour, Help) { tour(stopNamed("help")); }
TEST_F(ScreenTour, BugReportWithAGame) { tour(stopNamed("bug_report")); }
TEST_F(ScreenTour, ImportWithAVerdict) { tour(stopNamed("import")); }
TEST_F(ScreenTour, QrSharePuzzleOnly) { tour(stopNamed("qr_share_puzzle")); }
TEST_F(ScreenTour, QrShareWhereIAm) { tour(stopNamed("qr_share_progress")); }
TEST_F(ScreenTour, QrScanWithATestCamera) { tour(stopNamed("qr_scan")); }
TEST_F(ScreenTour, EditableGridSquare) { tour(stopNamed("grid_square")); }
TEST_F(ScreenTour, EditableGridIrregular) { tour(stopNamed("grid_irregular")); }
TEST_F(ScreenTour, EditableGridHandEntryIrregular) { tour(stopNamed("grid_hand_irregular")); }
TEST_F(ScreenTour, CropAPhoto) { tour(stopNamed("crop")); }
TEST_F(ScreenTour, GameListWithALongTitle) { tour(stopNamed("game_list_long")); }
TEST_F(ScreenTour, SlideshowWithALongTitle) { tour(stopNamed("slideshow_long")); }

// Each language apart, so that the entries run beside each other.
TEST_F(ScreenTour, EveryLanguageAlbum) {
  tourLanguages({"home", "difficulties", "game_list", "slideshow", "game_list_long"});
}
TEST_F(ScreenTour, EveryLanguageGame) {
  tourLanguages({"game_hint_right", "game_hint_left", "new_game"});
}
TEST_F(ScreenTour, EveryLanguageSettingsHelpAndReport) {
  tourLanguages({"settings", "help", "bug_report"});
}
TEST_F(ScreenTour, EveryLanguageSharing) {
  tourLanguages({"import", "qr_share_puzzle", "qr_share_progress", "qr_scan"});
}
TEST_F(ScreenTour, EveryLanguageEditableGrid) {
  tourLanguages({"grid_square", "grid_irregular", "grid_irregular_regions",
                 "grid_irregular_colours", "grid_hand_irregular", "crop"});
}

// Lines between cells on the board and on the cards' pictures, the cards' badges, the
// lists' chevrons and the editor's region counts, in every scheme at three sizes.
TEST_F(ScreenTour, LinesBadgesChevronsAndChipsReadInEveryScheme) {
  measureInEveryScheme(
      "marks", {QSize(480, 400), QSize(1366, 768), QSize(1920, 1080)},
      [](Tour &app, const QString &shotName, std::vector<Finding> &findings, QStringList &figures) {
        measureChevrons(app, shotName, findings, figures);
        measureCards(app, shotName, findings, figures);
        measureBoard(app, shotName, findings, figures);
        measureChips(app, shotName, findings, figures);
      });
}

// Lines and controls in every state a player meets them in, in every scheme: the board's
// lines under a hint, the keypad's handle, the empty progress dots, disabled keys, buttons
// and settings, the text boxes' placeholders, dialogs over the page, the lists' small
// pictures.
TEST_F(ScreenTour, ControlsInEveryStateReadInEveryScheme) {
  // The smallest window, the smallest two-pane one, a laptop's, and a low wide one where
  // the keypad stands beside the board with its handle.
  measureInEveryScheme(
      "states", {QSize(480, 400), QSize(800, 600), QSize(1366, 768), QSize(1024, 590)},
      [](Tour &app, const QString &shotName, std::vector<Finding> &findings, QStringList &figures) {
        measureSmallPictures(app, models::AlbumPath(), shotName, findings, figures);
        measureSmallPictures(app, kClassicKind, shotName, findings, figures);

        // A game not yet played: undo and redo have nothing to do; its progress shows.
        if (!app.settings().values().showProgress) app.settings().setShowProgress(true);
        app.openGame();
        QImage shot = grabOf(&app.app());
        shot.save(shotName.arg(QStringLiteral("fresh_game")));
        checkDisabled(&app.app(), shot, findings, figures);
        measureDots(app, shot, findings, figures);
        if (GameScreen *screen = app.gameScreen();
            screen != nullptr && !screen->body()->portrait()) {
          QWidget *handle = screen->body()->keypadArea()->handle();
          ASSERT_NE(handle, nullptr);
          checkMark(shot, onWindow(handle, &app.app()), 3.0, QStringLiteral("handle"),
                    QStringLiteral("keypad handle"), findings, figures);
        }
        measureHintLines(app, shotName, findings, figures);

        // The new-game dialog over the game.
        newGameDialogRunner(app.app().layoutHost())(app.engine());
        app.settle();
        QWidget *dialog = newGameDialog(app);
        checkDialogEdge(dialog, findings, figures);
        if (dialog != nullptr) dialog->close();
        app.settle();

        // The import page with nothing in it: its placeholder and the disabled Open Puzzle.
        auto *import = app.pushOnce<ImportScreen>([] { return new ImportScreen; });
        shot = grabOf(&app.app());
        shot.save(shotName.arg(QStringLiteral("import_empty")));
        checkPlaceholder(import->findChild<QPlainTextEdit *>(QStringLiteral("textBox")), &app.app(),
                         shot, findings, figures);
        checkImportControls(import, &app.app(), shot, findings, figures);
        checkDisabled(&app.app(), shot, findings, figures);
        // A puzzle that is read but refused: Open Puzzle shows, disabled.
        import->textBox()->setPlainText(QStringLiteral("11") + QString(79, QLatin1Char('.')));
        fixture::waitUntil([import] { return import->result().has_value(); }, 60000);
        app.settle();
        if (auto *open = import->findChild<QPushButton *>(QStringLiteral("openButton"))) {
          if (auto *area = import->findChild<QScrollArea *>())
            area->ensureWidgetVisible(open, 0, 24);
          app.settle();
        }
        shot = grabOf(&app.app());
        shot.save(shotName.arg(QStringLiteral("import_refused")));
        checkOpenDisabled(import, &app.app(), shot, findings, figures);
        checkImportControls(import, &app.app(), shot, findings, figures);
        checkDisabled(&app.app(), shot, findings, figures);
        app.root().pop();
        app.settle();

        measureEditorStates(app, shotName, findings, figures);
        measureScanBar(app, shotName, findings, figures);
        measureDeleteDialog(app, shotName, findings, figures);

        // The settings with split view off: the slideshow row is dimmed, its reason readable.
        if (app.settings().values().splitView) app.settings().setSplitView(false);
        app.settle();
        widgets::openSettingsPage(app.root().topPage(), false);
        app.settle();
        checkScrollBars(&app.app(), findings, figures);
        if (auto *page = qobject_cast<SettingsScreen *>(app.root().topPage())) {
          if (QWidget *row = page->switchRow(QStringLiteral("albumSlideshow")); row->isVisible()) {
            auto *area = page->findChild<QScrollArea *>();
            if (area != nullptr) area->ensureWidgetVisible(row, 0, 40);
            app.settle();
          }
        }
        shot = grabOf(&app.app());
        shot.save(shotName.arg(QStringLiteral("settings_dimmed")));
        checkDisabled(&app.app(), shot, findings, figures);
        app.root().pop();
        app.settle();

        // The bug report's description box, empty.
        if (!app.settings().values().bugReporting) app.settings().setBugReporting(true);
        app.settle();
        if (auto *overlay = app.app().findChild<BugReportOverlay *>()) {
          overlay->openReport();
          fixture::waitUntil([overlay] { return overlay->reportOpen(); }, 60000);
          app.settle();
          shot = grabOf(&app.app());
          shot.save(shotName.arg(QStringLiteral("bug_report")));
          checkPlaceholder(
              app.app().findChild<QPlainTextEdit *>(QStringLiteral("bugReportDescription")),
              &app.app(), shot, findings, figures);
          overlay->closeReport();
          app.settle();
        }
      });
}
