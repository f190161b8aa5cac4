/*
 * Drives the grid editor as a player would: clicks, taps, drags and menus go into a shown window,
 * and the checks read the page's state, its widgets, the store and the files on disk.
 * PageTest::open puts the editor above a first page, so a stack depth of 2 means the editor is
 * still there and 1 that it has closed. Decoding a picture, checking a puzzle and saving it finish
 * after the call that starts them, hence the many waits. The scheme, the clipboard and the image
 * chooser belong to the whole process, so what one case sets can reach the next.
 */
#include "screens/editable_grid/editable_grid_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QPainter>
#include <QWheelEvent>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "replaced_symbol.h"
#include "l10n/app_localizations.h"
#include "import/importer.h"
#include "import/text_format_detector.h"
#include "legibility.h"
#include "models/album_session.h"
#include "models/folder_writer.h"
#include "models/saved_game_store.h"
#include "picture_bytes.h"
#include "puzzle/core/puzzle_line.h"
#include "screens/crop/grid_crop_picture.h"
#include "screens/editable_grid/editable_grid_body.h"
#include "screens/editable_grid/image_file_dialog.h"
#include "screens/editable_grid/editable_grid_panels.h"
#include "screens/editable_grid/source_image.h"
#include "theme/app_theme.h"
#include "widgets/shell/floating_message.h"
#include "window_input.h"
#include "util/work_pool.h"

using namespace screens;
using screens::detail::EditMode;
using screens::detail::GridBody;
using screens::detail::Symmetry;

namespace {

// One solution each.
constexpr std::string_view kIrregular =
    "4....2.....8..1...........7...94.7.....1..8...5...3.........9...2......654....... "
    "004422211004421111300422211300445221330445577333355557888356577866666667888886777";
// 81 cells in reading order with a dot for an empty one. kIrregular adds a space and 81 region
// digits from 0 to 8, one for each cell.
constexpr std::string_view kSquare =
    ".................1.....2.3......3.2...1.4......5....6..3......4.7..8...962...7...";

import::Cells cluesOf(std::string_view text){
    // The result is dereferenced at once, so the text has to be a line the parser accepts, as both
    // constants are.
    const puzzle::PuzzleLine line = *puzzle::parsePuzzleLine(text);
import::Cells clues{};
for (int i = 0; i < 81; ++i) clues[i] = line.clues[i];
return clues;
}  // namespace

// One region number for each cell, in the form PageArgs::groups takes. It is used with the
// irregular line, whose second field holds the regions.
std::vector<int> groupsOf(std::string_view text) {
  const puzzle::PuzzleLine line = *puzzle::parsePuzzleLine(text);
  return {line.groups.begin(), line.groups.end()};
}

QString shotPath(const QString &name) {
  return QStringLiteral(GRIVELLE_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png");
}

// What open() passes to the editor. Left as it is, it describes hand entry: no clues, text,
// picture or regions. Giving groups is what opens the page as an irregular puzzle.
struct PageArgs {
  import::Cells clues{};
  puzzle::SudokuAdjType adj = puzzle::SudokuAdjType::normal;
  models::PuzzleOrigin origin = models::PuzzleOrigin::imported;
  std::optional<QString> rawText;
  std::optional<QByteArray> image;
  std::optional<std::vector<int>> groups;
};

// The page pushed over a first page in a shown window.
class PageTest : public testing::Test {
 protected:
  // Test mode moves the application's standard data and settings folders away from the user's own.
  static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

  // Each case starts with the scheme, palette and style sheet a fresh run starts with,
  // whatever the case before it installed.
  void SetUp() override {
    fixture::ensureWidgetApplication();
    struct Fresh {
      QString scheme;
      QPalette palette;
      QString styleSheet;
    };
    // Static, so it is filled on the first SetUp, before any case here has changed the look, and
    // only read afterwards. The scheme's name is passed with its size because a string view need
    // not end in a null.
    static const Fresh fresh{
        QString::fromLatin1(theme::AppTheme::scheme().name.data(),
                            static_cast<qsizetype>(theme::AppTheme::scheme().name.size())),
        QApplication::palette(), qApp->styleSheet()};
    // The palette and style sheet are put back after the scheme, so they win over anything that
    // selecting a scheme installs.
    theme::AppTheme::select(fresh.scheme);
    QApplication::setPalette(fresh.palette);
    qApp->setStyleSheet(fresh.styleSheet);
    QCoreApplication::processEvents();
  }

  // A failed assertion in here leaves only open(), not the test that called it. Called again
  // without a TearDown, it builds the new app while the old one still lives, as the assignment
  // destroys the old one last.
  void open(PageArgs args = {}, QSize size = QSize(1024, 760)) {
    app_ = std::make_unique<fixture::AppFixture>(size);
    app_->stack().push(new QWidget, QStringLiteral("home"));
    page_ = new EditableGridScreen(args.clues, args.adj, args.origin, std::nullopt, args.rawText,
                                   args.image, args.groups);
    app_->stack().push(page_, QStringLiteral("editableGrid"));
    app_->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->window()));
    QCoreApplication::processEvents();
  }

  void TearDown() override {
    // A pop-up left open would still be the active one for the next case, and openMenu() looks at
    // exactly that.
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    QCoreApplication::processEvents();
    // May run twice: a case that calls TearDown itself gets it again from the test framework, and
    // resetting an empty pointer does nothing. page_ is not usable again until the next open().
    app_.reset();
  }

  GridBody *grid() { return page_->gridBody(); }
  // In the grid's own coordinates; an event sent to the window needs it mapped there first.
  QPoint at(int cell) { return grid()->cellCentre(cell); }
  const detail::EditableGridState &state() { return page_->state(); }
  const AppLocalizations &en() { return *AppLocalizations::of(&app_->window()); }

  void click(int cell) { window_input::click(grid(), at(cell)); }

  // The picture dialog once it shows over the page; null when none shows.
  QFileDialog *pictureDialog() {
    QFileDialog *dialog = nullptr;
    fixture::waitUntil([&] {
      dialog = page_->window()->findChild<QFileDialog *>();
      return dialog != nullptr && dialog->isVisible();
    });
    return dialog;
  }

  // With one cell in the list this is a plain right click, with several a sweep.
  void rightDrag(const std::vector<int> &cells) {
    std::vector<QPoint> path;
    for (int cell : cells) path.push_back(at(cell));
    window_input::dragThrough(grid(), path, Qt::RightButton);
    QCoreApplication::processEvents();
  }

  // A pop-up of another name is not accepted. When the right one does not come in time the result
  // is null, so callers assert on it.
  QMenu *openMenu(const QString &name) {
    fixture::waitUntil(
        [&] {
          auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
          return menu != nullptr && menu->objectName() == name;
        },
        2000);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == name ? menu : nullptr;
  }

  void closeMenu(QMenu *menu, bool choose) {
    if (choose) {
      // The first action is clicked where the menu draws it, as a player would; the other way out
      // is Escape, which chooses nothing.
      window_input::click(menu, menu->actionGeometry(menu->actions().front()).center());
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
    // What the menu's choice leads to may come through the event loop after the menu has closed.
    QCoreApplication::processEvents();
  }

  bool keypadShown() {
    auto *keypad = page_->findChild<QWidget *>(QStringLiteral("editorKeypad"));
    return keypad != nullptr && keypad->isVisible();
  }

  QStringList gameFiles() {
    // QDir::Files leaves folders out, which matters where a case puts a folder in the place of a
    // game's file.
    return QDir(app_->folder()).entryList({QStringLiteral("*.gvljson")}, QDir::Files);
  }

  // Presses Add and waits for the engine's verdict.
  void pressAdd() {
    window_input::click(page_->findChild<QPushButton *>(QStringLiteral("addButton")));
    ASSERT_TRUE(fixture::waitUntil([&] { return !page_->checking(); }, 20000));
  }

  QString errorLine() {
    auto *line = page_->findChild<QWidget *>(QStringLiteral("errorLine"));
    // A hidden line counts as no error, even if its label still holds an older text.
    return line->isVisible() ? page_->findChild<QLabel *>(QStringLiteral("errorText"))->text()
                             : QString();
  }

  // The window with an open pop-up menu drawn where it stands.
  void shoot(const QString &name) {
    QCoreApplication::processEvents();
    // Grabbing the window misses an open menu, which is a window of its own, so the menu is
    // painted on at its distance from the window's corner.
    QPixmap shot = app_->window().grab();
    if (QWidget *popup = QApplication::activePopupWidget()) {
      QPainter painter(&shot);
      painter.drawPixmap(app_->window().mapFromGlobal(popup->pos()), popup->grab());
    }
    shot.save(shotPath(name));
  }

  std::unique_ptr<fixture::AppFixture> app_;
  // Not owned here. A case that deletes the page itself sets this to null.
  EditableGridScreen *page_ = nullptr;
};

// With a mouse every digit goes in through the pop-up keypad at the pointer. A person
// aims each click from the page as it shows after the one before: the keypad under the
// grid has gone and the source strip has come, and each click lands on the cell meant.
TEST_F(PageTest, AMouseEntersDigitsThroughThePopupKeypadAtThePointer) {
  struct Case {
    QSize size;
    const char *language;
  } cases[] = {{QSize(1024, 760), "en"},
               {QSize(800, 600), "de"},
               {QSize(640, 760), "en"},
               {QSize(480, 400), "uk"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size.width() << "x" << c.size.height() << " " << c.language);
    open({}, c.size);
    app_->setLanguage(QString::fromLatin1(c.language));
    QCoreApplication::processEvents();
    ASSERT_TRUE(keypadShown());
    QWidget *window = &app_->window();
    // Cells 0 and 40 are each entered twice: 5 becomes 2, and 7 is cleared by 0. Three clues are
    // left at the end: 2 in cell 0, 1 in cell 13 and 9 in cell 80.
    const std::pair<int, int> steps[] = {{0, 5}, {40, 7}, {80, 9}, {40, 0}, {13, 1}, {0, 2}};
    for (const auto &[cell, digit] : steps) {
      SCOPED_TRACE(testing::Message() << "cell " << cell << " digit " << digit);
      // Worked out anew for each step, because the grid may have moved since the last click.
      const QPoint pointer = grid()->mapTo(window, at(cell));
      // Sent to the window and not to the grid, so whatever lies at that point gets the click.
      window_input::click(window, pointer);
      QMenu *menu = openMenu(QStringLiteral("popupKeypad"));
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(state().selected(), cell);
      EXPECT_FALSE(keypadShown());
      // At the pointer, unless the screen's edge pushes it aside.
      const QPoint global = window->mapToGlobal(pointer);
      // Only when the whole menu fits on the screen from the pointer on must its corner be exactly
      // there; otherwise it is enough that the menu covers the pointer, give or take 2 pixels.
      if (menu->screen()->geometry().contains(QRect(global, menu->size())))
        EXPECT_EQ(menu->pos(), global);
      else
        EXPECT_TRUE(menu->geometry().adjusted(-2, -2, 2, 2).contains(global));
      auto *key = menu->findChild<QPushButton *>(QStringLiteral("popupKey%1").arg(digit));
      ASSERT_NE(key, nullptr);
      window_input::click(key);
      // The key closes the pop-up; the clue is read once it has gone.
      fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
      EXPECT_EQ(state().clues()[cell], digit);
    }
    EXPECT_EQ(state().clues()[0], 2);
    EXPECT_EQ(state().clues()[13], 1);
    EXPECT_EQ(state().clues()[40], 0);
    EXPECT_EQ(state().clues()[80], 9);
    EXPECT_EQ(state().clueCount(), 3);

    // A pop-up dismissed without a key changes nothing.
    window_input::click(window, grid()->mapTo(window, at(0)));
    QMenu *menu = openMenu(QStringLiteral("popupKeypad"));
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
    EXPECT_EQ(state().clues()[0], 2);
    EXPECT_FALSE(keypadShown());
    // The strip stays because the grid still holds clues.
    EXPECT_TRUE(page_->findChild<QWidget *>(QStringLiteral("sourcePanel"))->isVisible());
    // Ends the round's app before the next size is opened.
    TearDown();
  }
}

TEST_F(PageTest, MouseOpensThePopupKeypadAndTouchKeepsTheBottomOne) {
  open();
  EXPECT_TRUE(keypadShown());
  auto *undo = page_->findChild<QToolButton *>(QStringLiteral("undoButton"));
  auto *redo = page_->findChild<QToolButton *>(QStringLiteral("redoButton"));
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // Touch selects and keeps the keypad under the grid.
  const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
  const QPoint inWindow = grid()->mapTo(&app_->window(), at(12));
  // Each touchEvent() sequence is sent when its statement ends, so press and release arrive as two
  // events.
  QTest::touchEvent(&app_->window(), touch.get()).press(0, inWindow);
  QTest::touchEvent(&app_->window(), touch.get()).release(0, inWindow);
  QCoreApplication::processEvents();
  EXPECT_EQ(state().selected(), 12);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(keypadShown());
  // The keys under the grid act on the selected cell, here 12 from the tap.
  window_input::click(page_->findChild<QPushButton *>(QStringLiteral("editorKey7")));
  EXPECT_EQ(state().clues()[12], 7);

  // A mouse click opens the pop-up keypad; a key sets the clue; the bottom keypad goes.
  click(3);
  QMenu *menu = openMenu(QStringLiteral("popupKeypad"));
  ASSERT_NE(menu, nullptr);
  shoot(QStringLiteral("page_popup_keypad"));
  window_input::click(menu->findChild<QPushButton *>(QStringLiteral("popupKey5")));
  fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  EXPECT_EQ(state().clues()[3], 5);
  // One mouse click is enough to take the lower keypad away, and it does not come back for the
  // touch tap at the end of this test.
  EXPECT_FALSE(keypadShown());

  // Backspace clears it.
  click(3);
  menu = openMenu(QStringLiteral("popupKeypad"));
  ASSERT_NE(menu, nullptr);
  // Key 0 stands for an empty cell.
  window_input::click(menu->findChild<QPushButton *>(QStringLiteral("popupKey0")));
  fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  EXPECT_EQ(state().clues()[3], 0);

  // Undo and redo through the bar.
  EXPECT_TRUE(undo->isEnabled());
  window_input::click(undo);
  EXPECT_EQ(state().clues()[3], 5);
  EXPECT_TRUE(redo->isEnabled());
  window_input::click(redo);
  EXPECT_EQ(state().clues()[3], 0);
  // Once the last step has been redone there is nothing more to redo.
  EXPECT_FALSE(redo->isEnabled());

  // Later touch taps select without any keypad.
  QTest::touchEvent(&app_->window(), touch.get()).press(0, grid()->mapTo(&app_->window(), at(40)));
  QTest::touchEvent(&app_->window(), touch.get())
      .release(0, grid()->mapTo(&app_->window(), at(40)));
  QCoreApplication::processEvents();
  EXPECT_EQ(state().selected(), 40);
  EXPECT_FALSE(keypadShown());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PageTest, SecondaryButtonErasesClues) {
  PageArgs args;
  args.clues = cluesOf(kSquare);
  // Fills the first row so that each of its cells holds its own number plus one: cell 1 holds 2
  // and cell 5 holds 6. Every swept cell then has something to erase.
  for (int i = 0; i < 9; ++i) args.clues[i] = i + 1;
  open(args);
  // Taken as a starting point, so the test does not depend on how many steps opening the page
  // leaves behind.
  const size_t depth = state().undoDepth();

  // A right click clears one clue without asking.
  rightDrag({0});
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(state().clues()[0], 0);
  EXPECT_EQ(state().undoDepth(), depth + 1);

  // Four cells: the menu offers to erase them; dismissing only removes the tint.
  rightDrag({1, 2, 3, 4});
  QMenu *menu = openMenu(QStringLiteral("eraseMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().front()->text(), en().editableGridEraseSwept(4));
  // The swept cells stay tinted while the menu is open, which shows the player what would be
  // erased.
  EXPECT_EQ(grid()->painterInputs().swept, (std::vector<int>{1, 2, 3, 4}));
  shoot(QStringLiteral("page_sweep_menu"));
  closeMenu(menu, false);
  EXPECT_TRUE(grid()->painterInputs().swept.empty());
  EXPECT_EQ(state().clues()[1], 2);
  // Still the one step of the right click; a dismissed menu adds none.
  EXPECT_EQ(state().undoDepth(), depth + 1);

  rightDrag({1, 2, 3, 4});
  menu = openMenu(QStringLiteral("eraseMenu"));
  ASSERT_NE(menu, nullptr);
  closeMenu(menu, true);
  for (int cell : {1, 2, 3, 4}) EXPECT_EQ(state().clues()[cell], 0) << cell;
  EXPECT_EQ(state().clues()[5], 6);
  // Four cells erased together make one step, so a single undo brings them all back.
  EXPECT_EQ(state().undoDepth(), depth + 2);
  page_->undo();
  for (int cell : {1, 2, 3, 4}) EXPECT_NE(state().clues()[cell], 0) << cell;
}

TEST_F(PageTest, SweepsInRegionsAndColoursModes) {
  PageArgs args;
  args.groups = groupsOf(kIrregular);
  open(args);
  page_->setMode(EditMode::colors);
  // In colours mode there is nothing to erase: neither a sweep of three cells nor a right click
  // may change the regions or open a menu.
  const auto groups = state().groupMap();
  rightDrag({0, 1, 2});
  rightDrag({5});
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(state().groupMap(), groups);

  page_->setMode(EditMode::regions);
  page_->setSymmetry(Symmetry::mirrorV);
  rightDrag({0, 1});
  QMenu *menu = openMenu(QStringLiteral("eraseMenu"));
  ASSERT_NE(menu, nullptr);
  // The menu counts the two cells swept, not the mirrored ones that will go with them.
  EXPECT_EQ(menu->actions().front()->text(), en().editableGridEraseSwept(2));
  closeMenu(menu, true);
  // The mirror turns row 0 into row 8, so cells 0 and 1 take 72 and 73 along. -1 marks a cell
  // without a region.
  for (int cell : {0, 1, 72, 73}) EXPECT_EQ(state().groupMap()[cell], -1) << cell;
  EXPECT_EQ(state().groupMap()[2], groups[2]);
  shoot(QStringLiteral("page_regions_mirror"));
}

TEST_F(PageTest, DraggingPaintsOneStep) {
  PageArgs args;
  args.groups = groupsOf(kIrregular);
  open(args);
  page_->setMode(EditMode::regions);
  page_->clearRegions();
  // Clearing comes first and is a step of its own; counted from here, the whole stroke must add
  // exactly one.
  const size_t depth = state().undoDepth();
  page_->setActiveRegion(3);
  window_input::dragThrough(grid(), {at(0), at(1), at(2), at(3), at(4)});
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(state().groupMap()[cell], 3) << cell;
  EXPECT_EQ(state().undoDepth(), depth + 1);
  page_->undo();
  // One undo goes back to the cleared grid and not to the regions the page opened with.
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(state().groupMap()[cell], -1) << cell;
}

TEST_F(PageTest, AddingAUniqueIrregularPuzzle) {
  PageArgs args;
  args.clues = cluesOf(kIrregular);
  args.groups = groupsOf(kIrregular);
  open(args);
  ASSERT_TRUE(state().irregular());
  pressAdd();
  pressAdd();  // a second press while the first add runs
  // A stored puzzle closes the editor and leaves the first page.
  ASSERT_TRUE(fixture::waitUntil([&] { return app_->stack().depth() == 1; }));
  // The exemplar may be stored later than the page closes. The result of this wait is not checked
  // here, since the size check further down reports a missing one.
  fixture::waitUntil([&] { return !app_->scope().store().exemplars().empty(); });
  // One file, although Add was pressed twice.
  EXPECT_EQ(gameFiles().size(), 1u);
  ASSERT_EQ(app_->scope().store().games().size(), 1u);
  const models::SavedGamePtr game = app_->scope().store().games().front();
  EXPECT_EQ(game->mapType, puzzle::SudokuMapType::irregular);
  ASSERT_EQ(app_->scope().store().exemplars().size(), 1u);
  // The exemplar entry points to the game by its id.
  EXPECT_EQ(app_->scope().store().exemplars().front().second, game->uuid);
  const QString message = widgets::currentFloatingMessage(&app_->window());
  EXPECT_TRUE(message.startsWith(QStringLiteral("Imported as"))) << message.toStdString();
  EXPECT_TRUE(message.endsWith(en().variantIrregular())) << message.toStdString();
  // Adding a game also moves the session's path to that game's map type and difficulty.
  EXPECT_EQ(app_->scope().session().path().mapType(), puzzle::SudokuMapType::irregular);
  EXPECT_EQ(app_->scope().session().path().difficulty(), game->difficulty);
}

TEST_F(PageTest, RefusalsAndTooFewCluesLeaveThePuzzle) {
  PageArgs args;
  for (int i = 0; i < 9; ++i) {  // two consistent rows: many solutions
    args.clues[i] = i + 1;
    // The second row is the first moved on by three: 4 5 6 7 8 9 1 2 3. No digit repeats in a row,
    // column or box, so the clues do not clash.
    args.clues[9 + i] = (i + 3) % 9 + 1;
  }
  open(args);
  pressAdd();
  EXPECT_EQ(errorLine(), en().refusalMultipleSolutions());
  EXPECT_TRUE(gameFiles().isEmpty());
  EXPECT_EQ(app_->stack().depth(), 2);
  // After a refusal Add works again, so the player can correct the grid and retry.
  EXPECT_TRUE(page_->findChild<QPushButton *>(QStringLiteral("addButton"))->isEnabled());

  page_->setIrregular(true);
  pressAdd();
  // The refusal now names 0 regions instead of several solutions, so the regions are looked at
  // before the clues.
  EXPECT_EQ(errorLine(), en().editableGridRegionCount(0));
  shoot(QStringLiteral("page_error_line"));
}

// A classifier that holds its verdict of several solutions until the test lets it go.
QSemaphore heldEntered, heldReleased;
// Runs in place of the engine's own classifier. One semaphore tells the test that the call has
// arrived, the other holds the calling thread until the test lets go.
int32_t heldClassify(const int32_t *, const int32_t *, int32_t, int32_t,
                     SudokuClassifyResultNative *out) {
  heldEntered.release();
  heldReleased.acquire();
  *out = {};
  // With the rest zeroed, this says that there is a solution but not that it is the only one.
  out->hasSolution = 1;
  return 1;
}

TEST_F(PageTest, AnAddWaitsForTheVerdictBesideTheEventLoop) {
  const fixture::Replaced<puzzle::EngineSymbol::classifyClues> replaced(&heldClassify);
  PageArgs args;
  args.clues = cluesOf(kSquare);
  open(args);
  auto *add = page_->findChild<QPushButton *>(QStringLiteral("addButton"));
  window_input::click(add);
  // Blocks the test's own thread without turning the event loop, so it returns only because the
  // classifier is called on another thread.
  heldEntered.acquire();
  QTest::qWait(20);  // the event loop turns while the engine works
  EXPECT_TRUE(page_->checking());
  EXPECT_FALSE(add->isEnabled());
  // Has to come before the wait, as checking() cannot end while the classifier is held.
  heldReleased.release();
  ASSERT_TRUE(fixture::waitUntil([&] { return !page_->checking(); }));
  // kSquare has one solution, so this text proves that the held verdict was the one used.
  EXPECT_EQ(errorLine(), en().refusalMultipleSolutions());
  EXPECT_TRUE(add->isEnabled());
  EXPECT_TRUE(gameFiles().isEmpty());
}

TEST_F(PageTest, OriginDecidesFormatAndPayload) {
  struct Case {
    models::PuzzleOrigin origin;
    std::optional<QString> rawText;
    QString format;
    QString payload;
  } cases[] = {
      {models::PuzzleOrigin::camera, std::nullopt, QStringLiteral("camera"),
       QString::fromLatin1(kSquare.data(), 81)},
      {models::PuzzleOrigin::imported, QStringLiteral("pasted text"), QStringLiteral("manual"),
       QStringLiteral("pasted text")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    PageArgs args;
    args.clues = cluesOf(kSquare);
    args.origin = c.origin;
    args.rawText = c.rawText;
    open(args);
    pressAdd();
    // Each round has an app of its own, so one stored game is the one just added.
    ASSERT_TRUE(fixture::waitUntil([&] { return app_->scope().store().games().size() == 1; }));
    const models::SavedGamePtr game = app_->scope().store().games().front();
    ASSERT_TRUE(game->origin);
    EXPECT_EQ(game->origin->kind, c.origin);
    EXPECT_EQ(game->origin->format, c.format);
    EXPECT_EQ(game->origin->rawPayload, c.payload);
    TearDown();
  }
}

TEST_F(PageTest, AFailedSaveKeepsThePuzzleAndSaysSo) {
  PageArgs args;
  args.clues = cluesOf(kSquare);
  open(args);
  // A file where the folder was: nothing can be written there, not even by root.
  const QString folder = app_->folder();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  pressAdd();
  fixture::waitUntil([&] { return !errorLine().isEmpty(); });
  // The folder is put back before the checks, so the app finds it again when it closes, whatever
  // the checks say.
  QFile::remove(folder);
  QDir().mkpath(folder);
  EXPECT_EQ(errorLine(), en().failureOther());
  EXPECT_EQ(app_->stack().depth(), 2);
  // The entered clues are still on the page, so nothing the player typed is lost.
  EXPECT_EQ(state().clues(), cluesOf(kSquare));
  EXPECT_TRUE(page_->findChild<QPushButton *>(QStringLiteral("addButton"))->isEnabled());
}

// Showing the added game closes the open one: an open game that cannot be written back
// keeps the add from storing anything, however often it is pressed.
TEST_F(PageTest, AnAddOverAnOpenGameThatCannotBeWrittenStoresNothing) {
  PageArgs args;
  args.clues = cluesOf(kSquare);
  open(args);
  models::SavedGameStore &store = app_->scope().store();
  const QString other = QStringLiteral(
      "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......");
  // Built the way a pasted text is: parsed, classified, then turned into a game. It only has to be
  // a game other than the one on the page.
  const models::SavedGamePtr game =
      import::buildImportedGame(import::classifyParsed(*import::TextFormatDetector().parse(other)),
                                models::PuzzleOrigin::paste, other);
  ASSERT_TRUE(game);
  auto saved = store.save(game);
  // The save and the opening are waited for one after the other, so the game is on disk and open
  // before its file is taken away.
  ASSERT_TRUE(fixture::waitUntil([&] { return saved.isFinished(); }));
  auto opened = app_->scope().session().open(game);
  ASSERT_TRUE(fixture::waitUntil([&] { return opened.isFinished(); }));
  ASSERT_TRUE(opened.result().ok());
  // A folder that holds something stands where the open game's file goes.
  const QString file = store.gamePath(game->uuid);
  QFile::remove(file);
  // The inner folder keeps the outer one from being empty, so a file cannot simply be moved over
  // it.
  ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
  // With an empty argument only the message's fixed words are left. startsWith() then matches
  // whatever reason follows them.
  const QString told = en().importOpenGameNotSaved(QString()).trimmed();
  for (int press = 0; press < 3; ++press) {
    pressAdd();
    ASSERT_TRUE(fixture::waitUntil([&] { return errorLine().startsWith(told); }))
        << errorLine().toStdString();
    // adding() lasts longer than checking(), and the next press should meet a page that is done
    // with this one.
    ASSERT_TRUE(fixture::waitUntil([&] { return !state().adding(); }));
    // Files are written in the background; counted earlier, a late write would be missed.
    models::FolderWriter::shared().waitForPending();
    EXPECT_TRUE(gameFiles().isEmpty()) << press;
    EXPECT_EQ(app_->stack().depth(), 2);
  }
  // The way clear, the add stores the entered puzzle once and writes the open game.
  ASSERT_TRUE(QDir(file).removeRecursively());
  pressAdd();
  // Two files: the entered puzzle and the open game, which could be written at last.
  ASSERT_TRUE(fixture::waitUntil([&] { return gameFiles().size() == 2; }));
  EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST_F(PageTest, DescriberBelongsToItsPage) {
  open();
  puzzle::PuzzleEngine &engine = app_->scope().engine();
  ASSERT_TRUE(engine.gridDescriber());
  EXPECT_EQ(engine.gridText(), state().describeGrid());
  // A copy of the function the engine holds, to be called after its page has gone.
  const std::function<QString()> first = engine.gridDescriber();

  // A second page takes over; closing the first leaves the second's describer alone.
  auto *second = new EditableGridScreen(cluesOf(kSquare), puzzle::SudokuAdjType::normal,
                                        models::PuzzleOrigin::imported);
  app_->stack().push(second, QStringLiteral("second"));
  QCoreApplication::processEvents();
  EXPECT_EQ(engine.gridText(), second->describeGrid());
  // Deleted directly, so the first page ends while the second is on top.
  delete page_;
  page_ = nullptr;
  EXPECT_EQ(engine.gridText(), second->describeGrid());
  EXPECT_TRUE(first().isEmpty());  // outlived its page
  delete second;
  // When the page that owns the describer goes, the engine is left with none.
  EXPECT_FALSE(engine.gridDescriber());
}

TEST_F(PageTest, SwitchesMoveIntoAStripOnNarrowWindows) {
  // The two widths on either side of the limit: the strip is used below 600 and not at 600 itself.
  for (int width : {599, 600}) {
    open({}, QSize(width, 760));
    auto *strip = page_->findChild<QWidget *>(QStringLiteral("toggleStrip"));
    auto *irregular = page_->findChild<QCheckBox *>(QStringLiteral("irregularSwitch"));
    ASSERT_NE(irregular, nullptr);
    EXPECT_EQ(strip->isVisible(), width < 600) << width;
    // Looks for the switch itself inside the strip, so an empty strip does not pass.
    EXPECT_EQ(strip->isAncestorOf(irregular), width < 600) << width;
    shoot(QStringLiteral("page_width_%1").arg(width));
    TearDown();
  }
}

TEST_F(PageTest, TheSwitchLabelsReadInTheBarAndInTheStripInEveryScheme) {
  // One width with the switches in the strip and one with them in the bar.
  for (int width : {599, 1024}) {
    open({}, QSize(width, 760));
    QList<QLabel *> labels;
    for (QLabel *label : page_->findChildren<QLabel *>()) {
      if (label->text() == en().editableGridIrregular() ||
          label->text() == en().editableGridXLabel())
        labels.push_back(label);
    }
    // Found by their text, so a third label with the same words would fail here instead of being
    // measured.
    ASSERT_EQ(labels.size(), 2) << width;
    for (const std::string_view scheme : legibility::kSchemes) {
      legibility::useScheme(scheme);
      shoot(QStringLiteral("page_switches_%1_%2")
                .arg(width)
                .arg(QLatin1String(scheme.data(), int(scheme.size()))));
      // The same labels are measured after each change of scheme, so they have to take up the new
      // colours without the page being opened again.
      for (QLabel *label : labels) {
        EXPECT_GE(legibility::inkContrast(legibility::shotOf(label)), 3.0)
            << width << " " << scheme << " " << label->text().toStdString();
      }
    }
    legibility::useScheme("earthy");
    TearDown();
  }
}

// A fresh hand-entry page shows the grid alone; the first clue, typed on the keypad
// under the grid, adds the strip with the attach button above it.
TEST_F(PageTest, SourcePanelAppearsWithTheFirstClue) {
  open({}, QSize(640, 760));
  auto *panel = page_->findChild<QWidget *>(QStringLiteral("sourcePanel"));
  EXPECT_FALSE(panel->isVisible());
  // The grid's top edge while it stands alone, to compare with the strip's place later.
  const int alone = grid()->mapTo(page_, QPoint(0, 0)).y();
  auto *attach = panel->findChild<QPushButton *>(QStringLiteral("attachSource"));
  EXPECT_EQ(attach->text(), en().editableGridAttachSource());
  EXPECT_FALSE(attach->icon().isNull());
  const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
  const QPoint inWindow = grid()->mapTo(&app_->window(), at(0));
  QTest::touchEvent(&app_->window(), touch.get()).press(0, inWindow);
  QTest::touchEvent(&app_->window(), touch.get()).release(0, inWindow);
  QCoreApplication::processEvents();
  // Selecting a cell is not enough; the strip waits for a clue.
  EXPECT_FALSE(panel->isVisible());
  window_input::click(page_->findChild<QPushButton *>(QStringLiteral("editorKey4")));
  QCoreApplication::processEvents();
  EXPECT_EQ(state().clues()[0], 4);
  EXPECT_TRUE(panel->isVisible());
  // 64 is the strip's height with only the attach button; with a picture it is 108.
  EXPECT_EQ(panel->height(), 64);
  EXPECT_TRUE(attach->isVisible());
  EXPECT_TRUE(window_input::reaches(attach));
  const QRect strip(panel->mapTo(page_, QPoint(0, 0)), panel->size());
  // bottom() is the last row inside the rectangle, so a strip that touches the grid still passes.
  EXPECT_LE(strip.bottom(), grid()->mapTo(page_, QPoint(0, 0)).y()) << "strip above the grid";
  EXPECT_GE(strip.top(), alone - 1) << "strip where the grid stood";
}

}  // namespace

namespace {

// The sides of 160 and 100 give a ratio of 1.6, which the scaled sizes in later tests follow from.
QImage photo() {
  QImage image(160, 100, QImage::Format_RGB32);
  image.fill(QColor(70, 110, 160));
  QPainter painter(&image);
  painter.fillRect(QRect(20, 20, 60, 60), Qt::white);
  return image;
}

}  // namespace

TEST(SourcePictureTest, DecodesOnceOffTheUiThreadAndTurnsByOrientation) {
  fixture::ensureWidgetApplication();
  detail::SourcePicture picture;
  int decoded = 0;
  QObject::connect(&picture, &detail::SourcePicture::decoded, [&] { ++decoded; });
  const QByteArray png = fixture::encodePicture(photo(), "png");
  picture.setBytes(png);
  // setBytes() only starts the decode, so there is no image until the event loop has turned.
  EXPECT_TRUE(picture.decoding());
  EXPECT_TRUE(picture.image().isNull());
  ASSERT_TRUE(fixture::waitUntil([&] { return !picture.decoding(); }));
  EXPECT_EQ(picture.image().size(), QSize(160, 100));
  // The key belongs to the image's data, so the same key later means that the picture was not
  // decoded again.
  const qint64 key = picture.image().cacheKey();
  // A second copy of the bytes at another address: the picture has to compare contents, not
  // pointers.
  picture.setBytes(QByteArray(png.constData(), png.size()));  // equal bytes
  EXPECT_FALSE(picture.decoding());
  EXPECT_EQ(picture.image().cacheKey(), key);
  EXPECT_EQ(decoded, 1);

  // A copy for each size asked; one asked for meanwhile wins.
  picture.fitTo(QSize(80, 80));
  EXPECT_TRUE(picture.scaling());
  // Asked for while the copy for 80 x 80 is still being made; the older result must not end up as
  // the one shown.
  picture.fitTo(QSize(40, 40));
  ASSERT_TRUE(fixture::waitUntil([&] { return !picture.scaling(); }));
  // Drains the pool and then delivers what it posted, so a late copy for 80 x 80 would show up
  // here.
  util::sharedPool().waitForDone();
  QCoreApplication::processEvents();
  // 160 x 100 fits into 40 x 40 at a quarter of its size: 40 x 25.
  EXPECT_EQ(picture.scaled().size(), QSize(40, 25));

  picture.setBytes(QByteArray("not a picture"));
  // The old copy goes as soon as new bytes come, before it is known whether they are a picture.
  EXPECT_TRUE(picture.scaled().isNull());
  ASSERT_TRUE(fixture::waitUntil([&] { return !picture.decoding(); }));
  EXPECT_TRUE(picture.image().isNull());
  EXPECT_FALSE(picture.scaling());
  EXPECT_TRUE(picture.scaled().isNull());

  QByteArray turned;
  QBuffer buffer(&turned);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
    GTEST_SKIP() << "this JPEG writer stores no orientation";
  writer.setTransformation(QImageIOHandler::TransformationRotate90);
  ASSERT_TRUE(writer.write(photo()));
  picture.setBytes(turned);
  ASSERT_TRUE(fixture::waitUntil([&] { return !picture.decoding(); }));
  // The file holds 160 x 100 with a quarter turn noted, so the upright image has its sides
  // swapped.
  EXPECT_EQ(picture.image().size(), QSize(100, 160));
  // Made for the size asked before.
  ASSERT_TRUE(fixture::waitUntil([&] { return !picture.scaling(); }));
  // The size asked for outlives the picture: 100 x 160 into 40 x 40 gives 25 x 40 without a new
  // fitTo().
  EXPECT_EQ(picture.scaled().size(), QSize(25, 40));
}

TEST_F(PageTest, SourcePanelBesideAndAboveTheGrid) {
  struct Case {
    QSize window;
    bool beside;
    const char *shot;
  } cases[] = {{{1024, 760}, true, "page_source_beside"}, {{640, 760}, false, "page_source_above"}};
  for (const Case &c : cases) {
    PageArgs args;
    args.clues = cluesOf(kSquare);
    args.image = fixture::encodePicture(photo(), "png");
    open(args, c.window);
    auto *panel = page_->findChild<detail::SourcePanel *>(QStringLiteral("sourcePanel"));
    ASSERT_TRUE(panel->isVisible());
    // loading() is the stricter wait: the picture must be ready to show before the shot is taken.
    ASSERT_TRUE(fixture::waitUntil([&] { return !panel->loading(); }));
    EXPECT_TRUE(panel->showsPicture());
    if (c.beside) {
      // Beside each other, picture and grid share the width evenly and start at the same height.
      EXPECT_EQ(panel->width(), grid()->width());
      EXPECT_EQ(panel->y(), grid()->y());
    } else {
      // Above the grid, the strip takes 108 pixels and the grid begins right below it.
      EXPECT_EQ(panel->height(), 108);
      EXPECT_EQ(grid()->y(), 108);
    }
    shoot(QLatin1String(c.shot));
    TearDown();
  }
}

TEST_F(PageTest, TappingThePictureOpensAZoomableViewer) {
  PageArgs args;
  args.image = fixture::encodePicture(photo(), "png");
  open(args);
  auto *panel = page_->findChild<detail::SourcePanel *>(QStringLiteral("sourcePanel"));
  ASSERT_TRUE(fixture::waitUntil([&] { return panel->showsPicture(); }));
  window_input::click(panel, panel->rect().center());
  // The first page, the editor and the viewer.
  ASSERT_EQ(app_->stack().depth(), 3);
  auto *view =
      app_->stack().topPage()->findChild<detail::ZoomView *>(QStringLiteral("sourceImageView"));
  ASSERT_NE(view, nullptr);
  QCoreApplication::processEvents();
  const qreal fitted = view->zoom();
  // A scroll area gets its wheel and mouse events through the viewport, so they are sent there.
  window_input::wheel(view->viewport(), 2, QPoint(100, 100));
  EXPECT_GT(view->zoom(), fitted * 1.2);
  // Zoomed in further, so the picture is larger than the view and the drag has something to
  // scroll.
  for (int i = 0; i < 4; ++i) window_input::wheel(view->viewport(), 2, QPoint(100, 100));
  QCoreApplication::processEvents();
  const QPoint before(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
  window_input::drag(view->viewport(), QPoint(200, 200), QPoint(120, 150));
  EXPECT_NE(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()),
            before);
  shoot(QStringLiteral("page_source_viewer"));
  // The viewer is a page of its own and leaves by a pop, like any other.
  EXPECT_TRUE(app_->stack().pop());
}

TEST_F(PageTest, TheSourceShowsWhatTheCropPageWouldOpen) {
  const QByteArray jpeg = fixture::encodePicture(photo(), "jpeg");
  // 6400 x 4000 is 25.6 million pixels, just above the 24 million that a shown picture may have.
  QImage huge(6400, 4000, QImage::Format_RGB32);
  huge.fill(QColor(70, 110, 160));
  struct Case {
    const char *name;
    QByteArray bytes;
    bool shown;
  } cases[] = {
      {"undecodable", QByteArray("\xff\xd8 broken", 9), false},
      {"truncated jpeg", jpeg.chopped(16), false},
      {"png declaring 40000x40000", fixture::pngDeclaring(40000, 40000), false},
      {"good jpeg", jpeg, true},
      {"25 megapixel jpeg", fixture::encodePicture(huge, "jpeg"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PageArgs args;
    args.image = c.bytes;
    open(args, QSize(640, 760));
    auto *panel = page_->findChild<detail::SourcePanel *>(QStringLiteral("sourcePanel"));
    // The strip is there even when the picture cannot be shown, so the player can attach another.
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(fixture::waitUntil([&] { return !panel->decoding(); }));
    EXPECT_EQ(panel->showsPicture(), c.shown);
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("attachSource"))->isVisible(),
              !c.shown);
    // With a picture the strip is 108 high; without one it keeps the lower height of the button.
    EXPECT_EQ(panel->height(), c.shown ? 108 : 64);
    // Only a shown picture opens the viewer.
    window_input::click(panel, panel->rect().center());
    ASSERT_EQ(app_->stack().depth(), c.shown ? 3 : 2);
    if (c.shown) {
      auto *view =
          app_->stack().topPage()->findChild<detail::ZoomView *>(QStringLiteral("sourceImageView"));
      ASSERT_NE(view, nullptr);
      const QSizeF seen = view->scene()->itemsBoundingRect().size();
      // The large picture is shown made smaller, not refused, and its ratio of 6400 / 4000 = 1.6
      // is kept.
      EXPECT_LE(seen.width() * seen.height(), 24e6);
      EXPECT_NEAR(seen.width() / seen.height(), 1.6, 0.01);
      EXPECT_TRUE(app_->stack().pop());
    }
    TearDown();
  }
}

TEST_F(PageTest, WhileDecodingThePanelWaitsAndTheNewestBytesWin) {
  open({}, QSize(640, 760));
  // The panel gets a page of its own above the editor, so the stack is 3 deep before any viewer
  // opens.
  auto *host = new QWidget;
  auto *panel = new detail::SourcePanel({}, host);
  panel->setGeometry(0, 0, 600, 300);
  app_->stack().push(host, QStringLiteral("host"));
  QImage wide(1200, 300, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  // The first picture is replaced before its decode can report back. It is much wider than the
  // second, so the final size tells which one won.
  panel->setImage(fixture::encodePicture(wide, "jpeg"));
  panel->setImage(fixture::encodePicture(photo(), "png"));
  // Neither has come back yet: the frame waits, without the attach button or the viewer.
  EXPECT_TRUE(panel->decoding());
  EXPECT_FALSE(panel->showsPicture());
  EXPECT_FALSE(panel->findChild<QPushButton *>(QStringLiteral("attachSource"))->isVisible());
  EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("sourceSpinner"))->isVisible());
  // A click during the wait opens nothing, so the depth stays at 3.
  window_input::click(panel, panel->rect().center());
  EXPECT_EQ(app_->stack().depth(), 3);

  ASSERT_TRUE(fixture::waitUntil([&] { return !panel->loading(); }));
  // Lets the older decode finish and deliver as well, so that it would be caught taking the newer
  // one's place.
  util::sharedPool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->showsPicture());
  EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("sourceSpinner"))->isVisible());
  window_input::click(panel, panel->rect().center());
  ASSERT_EQ(app_->stack().depth(), 4);
  auto *view =
      app_->stack().topPage()->findChild<detail::ZoomView *>(QStringLiteral("sourceImageView"));
  ASSERT_NE(view, nullptr);
  // 160 x 100 is the second picture; the first was 1200 x 300.
  EXPECT_EQ(view->scene()->itemsBoundingRect().size(), QSizeF(160, 100));
}

TEST_F(PageTest, APanelGoneMidDecodeHearsNothing) {
  PageArgs args;
  args.image = fixture::encodePicture(photo(), "jpeg");
  open(args, QSize(640, 760));
  auto *panel = page_->findChild<detail::SourcePanel *>(QStringLiteral("sourcePanel"));
  ASSERT_TRUE(fixture::waitUntil([&] { return !panel->loading(); }));
  // A new picture, then the page goes before it comes back.
  QImage other(800, 500, QImage::Format_RGB32);
  other.fill(Qt::darkRed);
  // This chooser answers at once with a picture, so no dialog opens and the decode starts inside
  // attachSource().
  EditableGridScreen::setImageChooser(
      [&](QWidget *, std::function<void(std::optional<QByteArray>)> done) {
        done(fixture::encodePicture(other, "jpeg"));
      });
  // A picture on the clipboard would be taken first and the chooser never asked.
  QGuiApplication::clipboard()->clear();
  page_->attachSource();
  // The chooser is static and the lambda refers to a local picture, so it is taken out as soon as
  // it has been used.
  EditableGridScreen::setImageChooser({});
  ASSERT_TRUE(panel->decoding());
  EXPECT_TRUE(app_->stack().pop());
  // Deleted right here and not at some later turn of the loop, so the page goes while its decode
  // is still on the way.
  delete page_;
  page_ = nullptr;
  // The decode ends and its result is delivered with nobody left to take it; reaching the last
  // check without a crash is the point.
  util::sharedPool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(app_->stack().depth(), 1);
}

TEST_F(PageTest, AttachTakesTheClipboardElseTheChooser) {
  open({}, QSize(640, 760));
  int asked = 0;
  const QByteArray picked = fixture::encodePicture(photo(), "png");
  EditableGridScreen::setImageChooser(
      [&](QWidget *, std::function<void(std::optional<QByteArray>)> done) {
        ++asked;
        // The first question is cancelled, the second answered with a picture.
        done(asked == 1 ? std::nullopt : std::optional(picked));
      });
  QGuiApplication::clipboard()->clear();
  page_->attachSource();  // cancelled
  EXPECT_EQ(asked, 1);
  // Cancelling leaves the page without a picture, and the chooser can be asked again.
  EXPECT_FALSE(page_->sourceImage());
  page_->attachSource();
  EXPECT_EQ(page_->sourceImage(), picked);

  QImage copied(30, 20, QImage::Format_RGB32);
  copied.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(copied);
  page_->attachSource();
  // Still 2: the picture on the clipboard was taken without asking.
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(page_->sourceImage());
  // The clipboard holds an image and not a file, so sizes are compared and not bytes. A failed
  // decode gives an empty size and fails the check.
  EXPECT_EQ(decodePicture(*page_->sourceImage()).value_or(QImage()).size(), QSize(30, 20));
  EditableGridScreen::setImageChooser({});
  QGuiApplication::clipboard()->clear();
}

// The picture dialog of the page names its filter in the player's language and shows
// PNG and JPEG pictures at once, as the import page's does.
TEST_F(PageTest, ThePictureDialogSpeaksThePlayersLanguage) {
  for (const char *language : {"fr", "uk", "en"}) {
    SCOPED_TRACE(language);
    open({}, QSize(640, 760));
    app_->setLanguage(QString::fromLatin1(language));
    QCoreApplication::processEvents();
    // Otherwise a picture left on the clipboard would be attached and no dialog would open.
    QGuiApplication::clipboard()->clear();
    window_input::click(page_->findChild<QToolButton *>(QStringLiteral("attachButton")));
    QFileDialog *dialog = pictureDialog();
    ASSERT_NE(dialog, nullptr);
    // Asked from the page after the change of language, so the expected name is in the player's
    // language too.
    const QString name = AppLocalizations::of(page_)->importImageFiles();
    // With one filter only, PNG and JPEG files show together and the player has nothing to switch.
    ASSERT_EQ(dialog->nameFilters().size(), 1) << dialog->nameFilters().join(u'|').toStdString();
    const QString filter = dialog->selectedNameFilter();
    EXPECT_TRUE(filter.startsWith(name + QStringLiteral(" ("))) << filter.toStdString();
    for (const char *pattern : {"*.png", "*.jpg", "*.jpeg"})
      EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << filter.toStdString();
    // The dialog is closed before the app under it goes away.
    dialog->reject();
    QCoreApplication::processEvents();
    TearDown();
  }
}

// The picture dialog opens where the last picture came from, else in the pictures folder,
// and stands within a small window whatever its language.
TEST_F(PageTest, ThePictureDialogOpensWhereTheLastPictureCameFrom) {
  QTemporaryDir dir;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The folder may not exist on a fresh machine.
  ASSERT_TRUE(QDir().mkpath(pictures));
  EXPECT_EQ(firstPictureFolder(QString()), pictures);
  // A remembered folder that has since gone is passed over for the pictures folder.
  EXPECT_EQ(firstPictureFolder(dir.filePath(QStringLiteral("gone"))), pictures);
  EXPECT_EQ(firstPictureFolder(dir.path()), dir.path());

  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("grid.png"))));
  for (const char *language : {"uk", "en"}) {
    SCOPED_TRACE(language);
    open({}, QSize(480, 400));
    app_->setLanguage(QString::fromLatin1(language));
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->clear();
    page_->attachSource();
    QFileDialog *dialog = pictureDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog may not be larger than the window of 480 x 400, also with longer button texts.
    EXPECT_LE(dialog->width(), 480);
    EXPECT_LE(dialog->height(), 400);
    if (QLatin1String(language) == QLatin1String("uk")) {
      EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(pictures).absolutePath());
      // The player types the picture's path and accepts.
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(dir.filePath(QStringLiteral("grid.png")));
      // QFileDialog makes done() protected, but it is public in QDialog. Being virtual, the file
      // dialog's own version still runs.
      static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
      EXPECT_TRUE(fixture::waitUntil([&] { return page_->sourceImage().has_value(); }, 60000));
      // The folder is remembered through the background writer, so its work is finished before the
      // next round opens a new app.
      models::FolderWriter::shared().waitForPending();
      EXPECT_EQ(app_->scope().desktop().pictureFolder(), dir.path());
    } else {
      // A fresh storage folder remembers nothing: the pictures folder again.
      EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(pictures).absolutePath());
      dialog->reject();
    }
    QCoreApplication::processEvents();
    TearDown();
  }
}

// A text brought in has no picture: no button offers the original image; hand entry and
// a photo's grid keep it.
TEST_F(PageTest, OnlyAPageThatMayHaveAPictureOffersTheOriginal) {
  // The text a page came with decides: with one the original is not offered, without one it is,
  // whether or not there is a picture yet.
  struct Case {
    const char *name;
    std::optional<QString> rawText;
    bool withImage;
    bool offered;
  } cases[] = {
      {"a pasted text", QStringLiteral("4....."), false, false},
      {"hand entry", std::nullopt, false, true},
      {"a photo's grid", std::nullopt, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PageArgs args;
    args.clues = cluesOf(kSquare);
    args.rawText = c.rawText;
    if (c.withImage) args.image = fixture::encodePicture(photo(), "png");
    open(args, QSize(640, 760));
    // The button in the bar and the source strip follow the same rule, so both are compared with
    // it.
    EXPECT_EQ(page_->findChild<QToolButton *>(QStringLiteral("attachButton"))->isVisible(),
              c.offered);
    auto *panel = page_->findChild<detail::SourcePanel *>(QStringLiteral("sourcePanel"));
    EXPECT_EQ(panel->isVisible(), c.offered);
    TearDown();
  }
}

TEST_F(PageTest, SchemesAndModesAsSeen) {
  PageArgs args;
  args.clues = cluesOf(kSquare);
  open(args, QSize(900, 760));
  for (const char *scheme : {"earthy", "midnight"}) {
    // The open page is repainted in the new scheme, so the shots also show that it follows the
    // change.
    theme::AppTheme::select(QString::fromLatin1(scheme));
    QCoreApplication::processEvents();
    shoot(QStringLiteral("page_square_%1").arg(QLatin1String(scheme)));
  }
  page_->setX(true);
  shoot(QStringLiteral("page_square_x_midnight"));
  theme::AppTheme::select(u"earthy");
  // The second half needs a page opened with regions, so the first app is ended here.
  TearDown();

  args.clues = cluesOf(kIrregular);
  args.groups = groupsOf(kIrregular);
  open(args, QSize(900, 760));
  page_->setMode(EditMode::colors);
  click(0);
  // In colours mode a click picks the region under it instead of entering anything. Cell 0 lies in
  // region 0, which the player sees as "1".
  EXPECT_EQ(state().colorRegion(), 0);
  EXPECT_EQ(grid()->painterInputs().highlightRegion, 0);
  auto *hint = page_->findChild<QLabel *>(QStringLiteral("colorHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), en().editableGridRegionPickColor(QStringLiteral("1")));
  shoot(QStringLiteral("page_colors_picked"));
  page_->setMode(EditMode::regions);
  page_->setSymmetry(Symmetry::rot180);
  EXPECT_EQ(page_->findChild<QLabel *>(QStringLiteral("hintLine"))->text(),
            en().editableGridTapPaintRegionSym(QStringLiteral("rot180")));
  shoot(QStringLiteral("page_regions_rot180"));
}

TEST_F(PageTest, RegionChipsShowTheirFill) {
  PageArgs args;
  args.groups = groupsOf(kIrregular);
  open(args);
  page_->setMode(EditMode::regions);
  page_->setActiveRegion(1);
  // The cell that changes hands lies in the first region, so one count falls to 8 and the next
  // rises to 10.
  click(0);  // region 1 (index 0) gives a cell to region 2: 8 and 10 cells
  // Only a region of exactly 9 cells is set in bold; one cell too few and one too many are both
  // shown as wrong.
  struct Case {
    const char *chip;
    int count;
    bool bold;
  } cases[] = {{"regionChip0", 8, false}, {"regionChip1", 10, false}, {"regionChip2", 9, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chip);
    auto *chip = page_->findChild<detail::RegionChip *>(QLatin1String(c.chip));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->count(), c.count);
    EXPECT_EQ(chip->countBold(), c.bold);
    // The border's or the error's hue, toned until it reads on every chip colour.
    const QColor seed = c.bold ? theme::AppTheme::groupBorder() : theme::AppTheme::errorText();
    EXPECT_NEAR(chip->countColor().hslHueF(), seed.hslHueF(), 0.02);
    // Tried against the whole palette and not just the chip's own fill, so the number reads
    // whichever colour the region has.
    for (const QColor &fill : theme::AppTheme::groupColors())
      EXPECT_GE(theme::contrastRatio(chip->countColor(), fill), 4.5) << fill.name().toStdString();
  }
  EXPECT_TRUE(page_->findChild<detail::RegionChip *>(QStringLiteral("regionChip1"))->active());

  // The eraser: region "0" with the unassigned cells.
  window_input::click(page_->findChild<detail::RegionChip *>(QStringLiteral("eraserChip")));
  // The eraser counts as region -1, the value of a cell without a region.
  EXPECT_EQ(state().activeRegion(), -1);
  // 0 of 81: the cell moved above went from one region to another, so none is unassigned.
  EXPECT_EQ(page_->findChild<QLabel *>(QStringLiteral("statusLine"))->text(),
            en().editableGridRegionStatus(QStringLiteral("0"), 0, 81));
}

TEST_F(PageTest, TextsAndColoursFollowLanguageAndScheme) {
  open();
  auto *hint = page_->findChild<QLabel *>(QStringLiteral("hintLine"));
  // Kept to show that the text really changes and is not the same in both languages.
  const QString english = hint->text();
  app_->setLanguage(QStringLiteral("de"));
  QCoreApplication::processEvents();
  EXPECT_EQ(hint->text(), AppLocalizations::of(page_)->editableGridTapDigit());
  EXPECT_NE(hint->text(), english);
  theme::AppTheme::select(u"midnight");
  // Read without turning the event loop first, so the page has to take the new colours as soon as
  // the scheme is selected.
  EXPECT_EQ(page_->palette().color(QPalette::Window), theme::AppTheme::bg());
  theme::AppTheme::select(u"earthy");
  EXPECT_EQ(page_->palette().color(QPalette::Window), theme::AppTheme::bg());
}

TEST_F(PageTest, MenusClosingAfterTheirPageDropTheirResult) {
  PageArgs args;
  args.clues = cluesOf(kSquare);
  open(args);
  click(0);
  QMenu *keypad = openMenu(QStringLiteral("popupKeypad"));
  ASSERT_NE(keypad, nullptr);
  // The page goes while its menu is open. The menu outlives it, as the click on one of its keys
  // below requires.
  delete page_;
  page_ = nullptr;
  // The key still closes the menu, but the digit has no page to go to and has to be dropped.
  window_input::click(keypad->findChild<QPushButton *>(QStringLiteral("popupKey3")));
  fixture::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000);

  open(args);
  rightDrag({20, 21, 22});
  QMenu *erase = openMenu(QStringLiteral("eraseMenu"));
  ASSERT_NE(erase, nullptr);
  delete page_;
  page_ = nullptr;
  // The same for the erase menu: its first action is chosen when there is no grid left to erase
  // from.
  closeMenu(erase, true);
  QCoreApplication::processEvents();
  // Getting this far is the result; a menu that reached into the deleted page would crash before.
  SUCCEED();
}

namespace {

// From the smallest window to a large desktop, the keypad shows whole beside or below the
// grid; on a wide window without a picture the grid stands in the middle, not in one half.
TEST_F(PageTest, TheGridAndItsKeypadFitFromTheSmallestWindowToALargeOne) {
  struct Case {
    const char *name;
    std::string_view text;
    bool irregular;
  };
  const Case kinds[] = {{"square", kSquare, false}, {"irregular", kIrregular, true}};
  for (const Case &kind : kinds) {
    for (const QSize size : {QSize(480, 400), QSize(480, 800), QSize(1024, 590), QSize(1366, 768),
                             QSize(1920, 1080)}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width()) + "x" +
                   std::to_string(size.height()));
      PageArgs args;
      args.clues = cluesOf(kind.text);
      if (kind.irregular) args.groups = groupsOf(kind.text);
      open(args, size);
      // The condition never holds, so this just lets the event loop run for a moment while the
      // layout settles.
      fixture::waitUntil([] { return false; }, 30);
      const QRect page = page_->rect();
      // Moved into the page's coordinates, in which the keys are placed below.
      const QRectF board = grid()->gridRect().translated(grid()->mapTo(page_, QPoint(0, 0)));
      EXPECT_GE(board.width(), 120) << "grid too small";
      if (size.width() > 700) {
        // On wide windows the grid's centre must lie in the middle third: between 341 and 683 for
        // a page 1024 wide.
        const double third = page.width() / 3.0;
        EXPECT_GT(board.center().x(), third) << "grid in one side of the page";
        EXPECT_LT(board.center().x(), 2 * third) << "grid in one side of the page";
      }
      // The pattern takes exactly one digit, so it finds the keys 0 to 9 and no other widget of
      // the keypad.
      const QList<QPushButton *> keys =
          page_->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^editorKey\\d$")));
      ASSERT_EQ(keys.size(), 10);
      for (QPushButton *key : keys) {
        ASSERT_TRUE(key->isVisible());
        const QRect placed(key->mapTo(page_, QPoint(0, 0)), key->size());
        EXPECT_TRUE(page.contains(placed)) << key->objectName().toStdString() << " cut off";
        EXPECT_FALSE(QRectF(placed).intersects(board)) << key->objectName().toStdString();
        // A key can lie within the page and still be cut off by its own keypad, so that is checked
        // as well.
        EXPECT_TRUE(key->parentWidget()->rect().contains(key->geometry()))
            << key->objectName().toStdString() << " outside its keypad";
      }
      auto *panel = page_->findChild<QWidget *>(QStringLiteral("bottomPanel"));
      // A panel lower than its minimum would press its keys together even if each of them still
      // fits.
      EXPECT_GE(panel->height(), panel->minimumSizeHint().height()) << "keypad squeezed";
      TearDown();
    }
  }
}

}  // namespace

// In the smallest window, in every mode, the grid keeps cells a finger can hit; the
// palette or keypad moves beside it, scrolls into view there and answers a click.
TEST_F(PageTest, InTheSmallestWindowEveryModeKeepsItsCellsLargeEnough) {
  // A row without a mode leaves the page as it opens, and a row without a control checks only the
  // grid and the Add button.
  struct Case {
    const char *name;
    std::string_view text;
    bool irregular;
    std::optional<EditMode> mode;
    const char *control;  // clicked once scrolled to; nullptr: none
  };
  const Case cases[] = {
      {"square with the keypad", kSquare, false, std::nullopt, "editorKey5"},
      {"irregular digits", kIrregular, true, EditMode::digits, "editorKey5"},
      {"irregular regions", kIrregular, true, EditMode::regions, "regionChip4"},
      {"irregular colours", kIrregular, true, EditMode::colors, nullptr},
      {"a fresh page", {}, false, std::nullopt, "editorKey5"},
  };
  for (const QSize size : {QSize(480, 400), QSize(600, 400), QSize(800, 480)}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()) + "x" +
                   std::to_string(size.height()));
      PageArgs args;
      if (!c.text.empty()) args.clues = cluesOf(c.text);
      if (c.irregular) args.groups = groupsOf(c.text);
      open(args, size);
      if (c.mode) page_->setMode(*c.mode);
      QTest::qWait(30);
      const QRectF board = grid()->gridRect();
      // Cells of 24 pixels make a grid at least 216 wide, more than half the height of the
      // smallest window.
      EXPECT_GE(board.width() / 9, 24.0) << "cells of " << board.width() / 9 << " px";
      const QRect shown(grid()->mapTo(page_, board.topLeft().toPoint()), board.size().toSize());
      EXPECT_TRUE(page_->rect().adjusted(-1, -1, 1, 1).contains(shown)) << "grid cut off";
      // The middle cell must get the pointer itself, so nothing may lie over the grid.
      EXPECT_TRUE(window_input::reaches(grid(), at(40)));
      if (c.control != nullptr) {
        auto *control = page_->findChild<QAbstractButton *>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        // Every scroll area around the control is moved, because one may stand inside another.
        for (QScrollArea *area : page_->findChildren<QScrollArea *>())
          if (area->isAncestorOf(control)) area->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window_input::reaches(control)) << window_input::describeHit(control);
        const QRect placed(control->mapTo(page_, QPoint(0, 0)), control->size());
        EXPECT_TRUE(page_->rect().contains(placed)) << "control cut off";
        // Scrolled into view, the control has to stand beside the grid and not on top of it.
        EXPECT_FALSE(QRectF(placed).intersects(QRectF(shown))) << "control over the grid";
      }
      auto *add = page_->findChild<QPushButton *>(QStringLiteral("addButton"));
      // In a small window Add may have to be scrolled to as well, so it gets the same treatment
      // before it is tried.
      for (QScrollArea *area : page_->findChildren<QScrollArea *>())
        if (area->isAncestorOf(add)) area->ensureWidgetVisible(add);
      QCoreApplication::processEvents();
      EXPECT_TRUE(window_input::reaches(add)) << window_input::describeHit(add);
      shoot(QStringLiteral("page_small_%1_%2x%3")
                .arg(QString::fromLatin1(c.name).replace(u' ', u'_'))
                .arg(size.width())
                .arg(size.height()));
      TearDown();
    }
  }
}

// In the smallest window, in German and Ukrainian, the column beside the grid: in regions
// mode the palette shows every chip whole, the eraser too; after Boxes a change to digits
// mode shows the column from its top, with keys 1 to 3 in sight.
TEST_F(PageTest, TheColumnBesideTheGridStartsAtItsTopInEachMode) {
  for (const char *language : {"de", "uk"}) {
    SCOPED_TRACE(language);
    PageArgs args;
    args.clues = cluesOf(kIrregular);
    args.groups = groupsOf(kIrregular);
    open(args, QSize(480, 400));
    // Changed after opening, so the column has to make room for the longer words on a page already
    // laid out.
    app_->setLanguage(QString::fromLatin1(language));
    QCoreApplication::processEvents();
    auto *column = page_->findChild<QScrollArea *>(QStringLiteral("sideColumn"));
    ASSERT_NE(column, nullptr);
    // True only for a widget that lies whole inside the part of the column now scrolled into view;
    // a missing or hidden one counts as out of sight.
    const auto inSight = [column](const char *name) {
      auto *w = column->findChild<QWidget *>(QLatin1String(name));
      if (w == nullptr || !w->isVisible()) return false;
      const QRect placed(w->mapTo(column->viewport(), QPoint(0, 0)), w->size());
      return column->viewport()->rect().contains(placed);
    };
    // Several widgets may carry the name, so a visible one is taken, the last if there are more. A
    // failed assertion in here leaves only this lambda.
    const auto clickNamed = [this](const char *name) {
      QWidget *w = nullptr;
      for (auto *c : page_->findChildren<QWidget *>(QLatin1String(name)))
        if (c->isVisible()) w = c;
      ASSERT_NE(w, nullptr) << name;
      for (QScrollArea *area : page_->findChildren<QScrollArea *>())
        if (area->isAncestorOf(w)) area->ensureWidgetVisible(w);
      QCoreApplication::processEvents();
      ASSERT_TRUE(window_input::reaches(w)) << name << " lies under " << window_input::describeHit(w);
      window_input::click(w);
      QCoreApplication::processEvents();
    };
    clickNamed("modeRegions");
    ASSERT_TRUE(column->isVisible()) << "the palette stands beside the grid";
    // The palette has to show whole without scrolling, so the bar must stand at its top before the
    // chips are looked for.
    EXPECT_EQ(column->verticalScrollBar()->value(), 0);
    for (int i = 0; i < 9; ++i)
      EXPECT_TRUE(inSight(qPrintable(QStringLiteral("regionChip%1").arg(i)))) << "chip " << i;
    EXPECT_TRUE(inSight("eraserChip"));
    shoot(QStringLiteral("page_small_regions_%1").arg(QLatin1String(language)));
    // Reaching these two buttons may scroll the column down, so the change of mode has a position
    // to undo.
    clickNamed("boxesButton");
    clickNamed("eraserChip");
    clickNamed("modeDigits");
    // The new mode starts at the top and does not keep the place where the palette was left.
    EXPECT_EQ(column->verticalScrollBar()->value(), 0);
    for (int d = 1; d <= 3; ++d)
      EXPECT_TRUE(inSight(qPrintable(QStringLiteral("editorKey%1").arg(d)))) << "key " << d;
    shoot(QStringLiteral("page_small_digits_after_boxes_%1").arg(QLatin1String(language)));
    TearDown();
  }
}
