/*
 * Drives the import page in a real application window and checks what it shows, what it stores and
 * which pages it opens. Text reaches the page by typing, paste, scan or its constructor, and a
 * pause and an engine check separate an edit from its verdict. Most tests go through ImportPage,
 * whose helpers fire that pause by hand and wait for the check, while the tests using
 * pushImportScreen run the page with its own hooks. The system clipboard is shared by the whole
 * process, so tests that use it wait for their own copy or clear it at the end.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "import/importer.h"
#include "import/share_link.h"
#include "import/text_format_detector.h"
#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "screen_test_util.h"
#include "screens/sharing/import_screen.h"
#include "screens/sharing/qr_share_screen.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/board/clue_preview.h"
#include "stall_meter.h"
#include "window_input.h"
#include "widgets/shell/floating_message.h"
#include "window_input.h"

using namespace screens;

using namespace screen_test;

namespace {

// The link carries clues and groups but no progress. The editor test calls this twice, once for
// the text it enters and once for the raw text it expects back, so both calls must give the same
// string.
QString irregularLink() {
  return linkOf({"irregular", kIrregularClues, kIrregularGroups, puzzle::SudokuAdjType::normal},
                std::nullopt);
}

// A pause that ends only when the test says so, which keeps the typing tests free of real waiting.
// The last callback given to start() replaces an earlier one, so several edits before fire() lead
// to a single run.
class ManualPause : public PauseTimer {
 public:
  void start(std::function<void()> fire) override {
    fire_ = std::move(fire);
    pending_ = true;
  }
  void stop() override { pending_ = false; }
  bool pending() const override { return pending_; }
  // Does nothing when no pause is pending. Helpers can therefore call it after any way of bringing
  // text, also after one that did not start a pause.
  void fire() {
    if (!pending_) return;
    // Cleared before the callback runs, so code reached from the callback already sees that no
    // pause is pending.
    pending_ = false;
    fire_();
  }

 private:
  std::function<void()> fire_;
  bool pending_ = false;
};

// The import page above a home page, its pause fired by hand.
struct ImportPage {
  // All arguments may be left out: the page then starts without text, with an empty scan hook and
  // with no editor or crop page.
  explicit ImportPage(std::optional<QString> initial = std::nullopt, QrScanner scan = {},
                      ImportPages pages = {}) {
    // The home page below gives the stack a depth of 1, and the import page makes it 2. Tests read
    // a depth of 1 as the import page having closed and 3 as another page having opened above it.
    app.stack().push(new QWidget, QStringLiteral("home"));
    auto manual = std::make_unique<ManualPause>();
    // Taken before the move, which leaves manual empty. The pointer does not own the pause, which
    // goes to the page with the hooks, so it must not be used once the page is gone.
    pause = manual.get();
    ImportScreenHooks hooks;
    hooks.pause = std::move(manual);
    hooks.scan = std::move(scan);
    hooks.pages = std::move(pages);
    screen = new ImportScreen(std::move(initial), nullptr, std::move(hooks));
    // A QPointer turns null when the page is deleted, which the plain screen pointer does not.
    // Code that runs after a click that may close the page has to ask this one.
    alive = screen;
    app.stack().push(screen, QStringLiteral("import"));
    // Clicks are sent to a position in the window, so the window has to be shown before a test
    // presses a button.
    app.window().show();
  }

  // Gives null when the page has no button of that name at the moment. The page adds and removes
  // some buttons with the verdict, so look a button up again after a change instead of keeping the
  // pointer.
  QPushButton *button(const char *name) const {
    return screen->findChild<QPushButton *>(QString::fromLatin1(name));
  }
  bool hasButton(const char *name) const { return button(name) != nullptr; }
  // A missing button counts as not enabled, so a false result alone does not tell absent from
  // disabled; hasButton() does.
  bool enabled(const char *name) const { return button(name) && button(name)->isEnabled(); }
  // Presses the button and waits for a check it may have started. A test that wants to see the
  // page during the check must call window_input::click directly, because this returns after the
  // check is over.
  void click(const char *name) {
    window_input::click(button(name));
    settle();
  }
  // The engine's verdict on the box's text has come, or a click has closed the page.
  void settle() {
    // The guard is asked before checking(), since a click on Open or Add can delete the page
    // during the wait. A timeout after 20 seconds marks the test as failed but returns only from
    // this helper, so the caller goes on.
    ASSERT_TRUE(fixture::waitUntil([&] { return !alive || !alive->checking(); }, 20000));
  }

  // The texts of the message rows under the box, read from a property and not from the drawn
  // labels. An accepted puzzle without remarks gives an empty list.
  QStringList rows() const {
    QStringList texts;
    for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("verdictRow")))
      texts << row->property("text").toString();
    return texts;
  }
  // Facts are keyed by their displayed name, so tests look them up with the localized string. A
  // lookup with at() throws when the fact is missing; use count() to check that one is absent.
  std::map<QString, QString> facts() const {
    std::map<QString, QString> lines;
    for (QLabel *line : screen->findChildren<QLabel *>(QStringLiteral("fact")))
      lines[line->property("name").toString()] = line->property("value").toString();
    return lines;
  }
  // What the box displays, which for a long text is only its start. The whole text comes from the
  // page's own text().
  QString text() const { return screen->textBox()->toPlainText(); }

  // Sends key events that add to the text at the cursor, as a user would, then ends the pause and
  // waits for the verdict.
  void type(const QString &keys) {
    QTest::keyClicks(screen->textBox(), keys);
    pause->fire();
    settle();
  }
  // Replaces the whole text at once and then follows the same path as type(), so the verdict is
  // ready on return.
  void setText(const QString &text) {
    screen->textBox()->setPlainText(text);
    pause->fire();
    settle();
  }

  // The stored games once `count` are there.
  const std::vector<models::SavedGamePtr> &games(size_t count) {
    // The result of the wait is dropped and the list is returned even after a timeout, so callers
    // check its size before they use front().
    fixture::waitUntil([&] { return app.scope().store().games().size() >= count; });
    return app.scope().store().games();
  }

  fixture::AppFixture app;
  ManualPause *pause = nullptr;
  ImportScreen *screen = nullptr;
  QPointer<ImportScreen> alive;
};

// Pages the test stands in for, with what they were opened with.
struct StandInPages {
  ImportPages pages(bool withCrop = true) {
    ImportPages pages;
    pages.editableGrid = [this](const EditGridRequest &request) {
      grids.push_back(request);
      return new QWidget;
    };
    // Without the crop page the callback stays empty, which is how the import page learns that no
    // crop page is available.
    if (withCrop) {
      pages.photoCrop = [this](const QByteArray &bytes) {
        crops.push_back(bytes);
        return new QWidget;
      };
    }
    return pages;
  }

  std::vector<EditGridRequest> grids;
  std::vector<QByteArray> crops;
};

}  // namespace

TEST(ImportScreenTest, TypingASquarePuzzleKeyByKeyShowsAVerdictAtTheLastKey) {
  ImportPage page;
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_FALSE(page.hasButton("openButton"));
  // All 81 keys are entered one by one. After keys 0 to 79 the text is too short for any format,
  // and the message is there as soon as the pause fires; only the last key leads to an engine
  // check that has to be awaited.
  for (int i = 0; i < 81; ++i) {
    QTest::keyClicks(page.screen->textBox(), kClassic.mid(i, 1));
    // Checked before firing, because fire() would silently do nothing if the key had not started a
    // pause.
    ASSERT_TRUE(page.screen->reparsePending());
    page.pause->fire();
    if (i < 80) {
      ASSERT_EQ(page.rows(), QStringList{en().importNoFormatDetected()}) << "key " << i;
      ASSERT_FALSE(page.screen->result());
    }
  }
  page.settle();
  ASSERT_TRUE(page.screen->result());
  EXPECT_TRUE(page.rows().isEmpty());
  const auto facts = page.facts();
  EXPECT_EQ(facts.at(en().importFactFormat()), en().importFormat81String());
  EXPECT_EQ(facts.at(en().importFactVariant()), en().variantSquare());
  EXPECT_EQ(facts.at(en().importFactClues()), QStringLiteral("30"));
  EXPECT_EQ(facts.at(en().importFactUniqueSolution()), en().importValueYes());
  EXPECT_EQ(facts.at(en().importFactSolvableNoGuessing()), en().importValueYes());
  EXPECT_TRUE(facts.count(en().importFactDifficulty()));
  // The text holds clues only, so there is no progress to report and the fact is left out
  // altogether.
  EXPECT_FALSE(facts.count(en().importFactProgress()));
  EXPECT_TRUE(page.screen->findChild<widgets::CluePreview *>(QStringLiteral("cluePreview")));
  EXPECT_TRUE(page.enabled("openButton"));
  EXPECT_TRUE(page.enabled("addButton"));
  EXPECT_EQ(page.button("editButton")->text(), en().importFixInEditor());
}

TEST(ImportScreenTest, AnEditWaitsForThePauseAndHoldsOpenAndAddMeanwhile) {
  ImportPage page(kClassic);
  fixture::waitUntil([&] { return page.screen->result().has_value(); });
  ASSERT_TRUE(page.enabled("openButton"));
  // A blank does not change the puzzle, yet it is an edit: the old verdict no longer covers the
  // text until it has been read again.
  QTest::keyClicks(page.screen->textBox(), QStringLiteral(" "));
  EXPECT_TRUE(page.screen->reparsePending());
  EXPECT_FALSE(page.enabled("openButton"));
  EXPECT_FALSE(page.enabled("addButton"));
  // The press lands on a disabled button, so no import may start while the pause is pending.
  page.click("openButton");
  EXPECT_FALSE(page.screen->importing());
  page.pause->fire();
  page.settle();
  EXPECT_TRUE(page.enabled("openButton"));
}

// The same clues are accepted as a plain square and refused as an X puzzle. The refused reading
// must still offer the way back, and going back must restore the facts, the empty rows and the
// enabled Open button.
TEST(ImportScreenTest, TryAsXOnAPuzzleWithoutXSolutionIsRefusedAndCanBeUndone) {
  ImportPage page;
  page.setText(kNoXClues);
  ASSERT_TRUE(page.screen->result());
  ASSERT_TRUE(page.screen->result()->accepted());
  ASSERT_TRUE(page.hasButton("tryAsXButton"));
  EXPECT_FALSE(page.hasButton("notAnXButton"));

  page.click("tryAsXButton");
  ASSERT_TRUE(page.screen->asX());
  EXPECT_EQ(page.rows(), QStringList{en().refusalNoSolution()});
  EXPECT_TRUE(page.hasButton("notAnXButton"));
  EXPECT_FALSE(page.hasButton("tryAsXButton"));
  EXPECT_FALSE(page.enabled("openButton"));
  EXPECT_FALSE(page.enabled("addButton"));
  EXPECT_EQ(page.facts().at(en().importFactVariant()), en().variantSquareX());

  page.click("notAnXButton");
  EXPECT_FALSE(page.screen->asX());
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_TRUE(page.enabled("openButton"));
  EXPECT_EQ(page.facts().at(en().importFactVariant()), en().variantSquare());
}

// An accepted X reading still has one row, the note on how the text was read, so rows() being
// non-empty does not mean that the puzzle was refused.
TEST(ImportScreenTest, AnXReadingThatSolvesSaysSo) {
  ImportPage page;
  page.setText(kXClues);
  ASSERT_TRUE(page.hasButton("tryAsXButton"));
  page.click("tryAsXButton");
  ASSERT_TRUE(page.screen->result());
  ASSERT_TRUE(page.screen->result()->accepted());
  EXPECT_EQ(page.rows(), QStringList{en().importInterpretedAsX()});
  EXPECT_TRUE(page.enabled("openButton"));
}

TEST(ImportScreenTest, OpenPressedTwiceStoresOneGameOpensItAndClosesThePage) {
  ImportPage page;
  page.setText(kClassic);
  // Two quick presses where Open is drawn; the page may be gone before the second.
  QPushButton *openButton = page.button("openButton");
  // Window and position are fetched before the first press, because afterwards the button may
  // already be deleted. The second press then goes to the same spot, whatever is drawn there.
  QWindow *window = window_input::windowOf(openButton);
  const QPoint at = window_input::pointOf(openButton);
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
  // Depth 1 means that only the home page is left. The checks after it read the store and the
  // session, not the page, which no longer exists.
  ASSERT_TRUE(fixture::waitUntil([&] { return page.app.stack().depth() == 1; }));
  EXPECT_EQ(page.app.scope().store().games().size(), 1u);
  const models::SavedGamePtr &open = page.app.scope().session().openGame();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->uuid, page.app.scope().store().games().front()->uuid);
  EXPECT_TRUE(QFile::exists(page.app.scope().store().gamePath(open->uuid)));
}

TEST(ImportScreenTest, AddStoresTheGameAsExemplarAndShowsItInTheAlbum) {
  ImportPage page;
  page.setText(kClassic);
  page.click("addButton");
  const auto &games = page.games(1);
  ASSERT_EQ(games.size(), 1u);
  // Copies the shared pointer out of the store's list, so the game can be compared later without
  // relying on a reference into that list.
  const models::SavedGamePtr game = games.front();
  ASSERT_TRUE(fixture::waitUntil([&] { return page.app.stack().depth() == 1; }));
  // Becoming the exemplar can come later than the page closing, so it is awaited on its own. The
  // wait's result is ignored because the check below makes the same comparison and reports both
  // values.
  fixture::waitUntil([&] {
    return page.app.scope().store().exemplarFor(game->mapType, game->adjType, game->difficulty) ==
           game;
  });
  EXPECT_EQ(page.app.scope().store().exemplarFor(game->mapType, game->adjType, game->difficulty),
            game);
  const QString message = widgets::currentFloatingMessage(&page.app.window());
  // With empty arguments the message keeps only its fixed words. Sections 0 to 1 are the first two
  // of them, enough to recognize the message without knowing the values filled in.
  EXPECT_TRUE(message.startsWith(en().importImportedAs(QString(), QString()).section(u' ', 0, 1)))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(en().variantSquare())) << message.toStdString();
  // Add stores the game without opening it, which is what sets it apart from Open.
  EXPECT_FALSE(page.app.scope().session().openGame());
}

// Each case brings a puzzle by a different route and then adds it. A scan counts as a QR code only
// while its text is untouched: an added blank, or switching to X and back, turns the origin into a
// paste. A game file is imported even when its text was set in the box.
TEST(ImportScreenTest, TheOriginKindFollowsWhereTheTextCameFrom) {
  const QString link = shareLinkOf(kClassic, std::nullopt);
  // The part after the first question mark is reused, so the app link and the web link carry the
  // same puzzle and differ only in their beginning.
  const QString appLink = QStringLiteral("grivelle://import?") + link.section(u'?', 1);
  struct Case {
    const char *name;
    std::function<void(ImportPage &)> steps;
    models::PuzzleOrigin origin;
  };
  const std::vector<Case> cases = {
      {"scanned", [](ImportPage &p) { p.click("scanButton"); }, models::PuzzleOrigin::qrCode},
      {"edited after a scan",
       [](ImportPage &p) {
         p.click("scanButton");
         p.type(QStringLiteral(" "));
       },
       models::PuzzleOrigin::paste},
      {"read as X and back after a scan",
       [](ImportPage &p) {
         p.click("scanButton");
         p.click("tryAsXButton");
         p.click("notAnXButton");
       },
       models::PuzzleOrigin::paste},
      {"a game file", [](ImportPage &p) { p.setText(gameFileOf(kClassic)); },
       models::PuzzleOrigin::imported},
      {"an app link", [&](ImportPage &p) { p.setText(appLink); }, models::PuzzleOrigin::paste},
      {"a web link typed", [&](ImportPage &p) { p.setText(link); }, models::PuzzleOrigin::paste},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ImportPage page(std::nullopt, [&](QWidget *, std::function<void(std::optional<QString>)> done) {
      done(link);
    });
    c.steps(page);
    ASSERT_TRUE(page.screen->result());
    ASSERT_TRUE(page.enabled("addButton"));
    page.click("addButton");
    const auto &games = page.games(1);
    ASSERT_EQ(games.size(), 1u);
    ASSERT_TRUE(games.front()->origin);
    EXPECT_EQ(games.front()->origin->kind, c.origin);
  }
}

// Reading a scan as X keeps the mark of the scan, but undoing that reading drops it. This is why
// the origin test above expects a paste after the round trip.
TEST(ImportScreenTest, TryAsXAfterAScanKeepsTheScanOrigin) {
  ImportPage page(std::nullopt, [&](QWidget *, std::function<void(std::optional<QString>)> done) {
    done(shareLinkOf(kClassic, std::nullopt));
  });
  page.click("scanButton");
  ASSERT_TRUE(page.screen->fromScan());
  page.click("tryAsXButton");
  EXPECT_TRUE(page.screen->fromScan());
  page.click("notAnXButton");
  EXPECT_FALSE(page.screen->fromScan());
}

// The order of preference is text that parses, then an image, then text that does not parse. The
// image is used only when a crop page is provided; otherwise the unreadable text goes into the box
// with its message.
TEST(ImportScreenTest, PasteReadsTextThenAnImage) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  struct Case {
    const char *name;
    QString text;
    bool image;
    QString boxAfter;  // the box starts as "old"
    bool cropOpened;
    QStringList rows;
    bool cropPage = true;  // the crop page is provided
  };
  const QString junk = QStringLiteral("no puzzle here");
  const std::vector<Case> cases = {
      {"parsable text", kClassic, true, kClassic, false, {}},
      {"unparsable text with an image",
       junk,
       true,
       QStringLiteral("old"),
       true,
       {en().importNoFormatDetected()}},
      {"unparsable text alone", junk, false, junk, false, {en().importNoFormatDetected()}},
      {"unparsable text with an image and no crop page",
       junk,
       true,
       junk,
       false,
       {en().importNoFormatDetected()},
       false},
      {"empty clipboard",
       QString(),
       false,
       QStringLiteral("old"),
       false,
       {en().importNoFormatDetected()}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StandInPages stands;
    ImportPage page(std::nullopt, {}, stands.pages(c.cropPage));
    // Starting from a known unreadable text shows whether a paste replaced the box. It also
    // explains the message in the cases where the box keeps it: that row belongs to this text.
    page.setText(QStringLiteral("old"));
    // The clipboard takes ownership of the object in setMimeData, so the test does not delete it.
    auto *mime = new QMimeData;
    if (!c.text.isEmpty()) mime->setText(c.text);
    if (c.image) mime->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(mime);
    page.click("pasteButton");
    EXPECT_EQ(page.text(), c.boxAfter);
    EXPECT_EQ(page.rows(), c.rows);
    ASSERT_EQ(stands.crops.size(), c.cropOpened ? 1u : 0u);
    if (c.cropOpened) {
      QImage decoded;
      // The crop page receives encoded PNG bytes. Decoding them and comparing the size shows that
      // the picture arrived whole, 40 by 30.
      ASSERT_TRUE(decoded.loadFromData(stands.crops.front(), "PNG"));
      EXPECT_EQ(decoded.size(), picture.size());
      EXPECT_EQ(page.app.stack().depth(), 3);
    }
  }
  // Leaves no text or picture behind for a later test that pastes.
  QGuiApplication::clipboard()->clear();
}

// The editor gets the page's reading even when the puzzle was refused, so a user can repair it
// there. With nothing parsed it gets empty cells and no raw text; groups are passed only for the
// irregular puzzle.
TEST(ImportScreenTest, TheEditorGetsTheParsedPuzzle) {
  struct Case {
    const char *name;
    QString text;
    bool asX;
    import::Cells clues;
    puzzle::SudokuAdjType adj;
    std::optional<QString> rawText;
    bool groups;
  };
  const std::vector<Case> cases = {
      {"nothing parsed", QString(), false, import::Cells{}, puzzle::SudokuAdjType::normal,
       std::nullopt, false},
      {"refused", kNoXClues, true, cellsOf(kNoXClues), puzzle::SudokuAdjType::xSudoku, kNoXClues,
       false},
      {"irregular", irregularLink(), false, cellsOf(kIrregularClues), puzzle::SudokuAdjType::normal,
       irregularLink(), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StandInPages stands;
    ImportPage page(std::nullopt, {}, stands.pages());
    if (!c.text.isEmpty()) page.setText(c.text);
    if (c.asX) page.click("tryAsXButton");
    EXPECT_EQ(page.button("editButton")->text(),
              c.text.isEmpty() ? en().importEnterManually() : en().importFixInEditor());
    page.click("editButton");
    ASSERT_EQ(stands.grids.size(), 1u);
    const EditGridRequest &request = stands.grids.front();
    EXPECT_EQ(request.clues, c.clues);
    // In the refused case this is the X reading chosen by the button, not the plain one the text
    // was first read with.
    EXPECT_EQ(request.adjType, c.adj);
    EXPECT_EQ(request.origin, models::PuzzleOrigin::imported);
    EXPECT_EQ(request.rawText, c.rawText);
    ASSERT_EQ(request.groups.has_value(), c.groups);
    if (c.groups) {
      EXPECT_EQ(*request.groups, cellsOf(kIrregularGroups));
    }
    EXPECT_EQ(page.app.stack().depth(), 3);
  }
}

// Edit and image depend on pages passed in from outside, so they are disabled when those are
// empty. Paste needs none, and the scan button stays enabled even with an empty scan hook.
TEST(ImportScreenTest, PagesNotProvidedLeaveTheirButtonsDisabled) {
  ImportPage page;
  EXPECT_FALSE(page.enabled("editButton"));
  EXPECT_FALSE(page.enabled("imageButton"));
  EXPECT_TRUE(page.enabled("scanButton"));
  EXPECT_TRUE(page.enabled("pasteButton"));
}

// A game file is previewed with a thumbnail instead of the clue preview, and since it brings its
// own variant there is no offer to read it as X.
TEST(ImportScreenTest, AGameFileShowsItsThumbnailAndNoClueCountOrXButton) {
  ImportPage page;
  page.setText(gameFileOf(kClassic));
  ASSERT_TRUE(page.screen->result());
  EXPECT_TRUE(
      page.screen->findChild<widgets::CachedThumbnail *>(QStringLiteral("previewThumbnail")));
  EXPECT_FALSE(page.screen->findChild<widgets::CluePreview *>());
  const auto facts = page.facts();
  EXPECT_EQ(facts.at(en().importFactFormat()), en().importFormatGvlJson());
  EXPECT_EQ(facts.at(en().importFactVariant()), en().variantSquare());
  EXPECT_TRUE(facts.count(en().importFactDifficulty()));
  EXPECT_FALSE(facts.count(en().importFactClues()));
  EXPECT_FALSE(page.hasButton("tryAsXButton"));
  page.click("openButton");
  const auto &games = page.games(1);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games.front()->origin->kind, models::PuzzleOrigin::imported);
}

TEST(ImportScreenTest, ALinkWithProgressShowsDigitsAndShownMarks) {
  import::PuzzleProgress progress;
  int placed = 0;
  // Fills the first five empty cells with their solution digits. The puzzle has 30 clues, so the
  // fifth empty cell is at index 34 at the latest, well before the cell used for marks below.
  for (int i = 0; i < 81 && placed < 5; ++i) {
    if (kClassic[i] != u'.') continue;
    progress.digits[static_cast<size_t>(i)] = kClassicSolution[i].digitValue();
    ++placed;
  }
  const size_t open = 78;
  // Marks belong on a cell without a clue. This guards the fixed index in case the sample puzzle
  // is changed.
  ASSERT_EQ(kClassic[static_cast<qsizetype>(open)], u'.');
  progress.showMarks[open] = true;
  // Marks are a bit set: bits 1 and 3 give 2 + 8 = 10. They count as shown because showMarks is
  // set for the same cell.
  progress.marks[open] = (1 << 1) | (1 << 3);
  ImportPage page;
  page.setText(shareLinkOf(kClassic, progress));
  ASSERT_TRUE(page.screen->result());
  EXPECT_EQ(page.facts().at(en().importFactProgress()),
            en().importProgressWithMarks(en().importProgressDigits(5)));
  const auto *preview =
      page.screen->findChild<widgets::CluePreview *>(QStringLiteral("cluePreview"));
  ASSERT_TRUE(preview);
  ASSERT_TRUE(preview->painter().progress);
  // Compares the whole progress, so a digit or mark lost or moved on the way through the link
  // makes the test fail.
  EXPECT_EQ(*preview->painter().progress, progress);
}

TEST(ImportScreenTest, AFailedSaveKeepsThePageTextAndVerdict) {
  ImportPage page;
  page.setText(kClassic);
  // The storage folder becomes a file: the store can neither make nor write it.
  const QString folder = page.app.folder();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  QFile blocker(folder);
  // Opening for writing creates the file, and it is closed again at once because only its presence
  // under the folder's name matters.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  page.click("addButton");
  // The click helper waits for the check alone. Saving is a separate state, so its end is awaited
  // here.
  ASSERT_TRUE(fixture::waitUntil([&] { return !page.screen->importing(); }));
  EXPECT_EQ(widgets::currentFloatingMessage(&page.app.window()), en().failureOther());
  // Still home and import page: a failed save must not close the page, and the button stays
  // enabled so that the user can try again.
  EXPECT_EQ(page.app.stack().depth(), 2);
  EXPECT_EQ(page.text(), kClassic);
  EXPECT_TRUE(page.screen->result());
  EXPECT_TRUE(page.enabled("addButton"));
  EXPECT_TRUE(page.app.scope().store().games().empty());
  // Puts a folder back where the file was, so that the rest of the fixture finds its storage path
  // as a folder again.
  QFile::remove(folder);
  QDir().mkpath(folder);
}

// Follows one link from the share page over the clipboard to the import page. The opened game is a
// new one with its own id, though its clues equal those of the shared game, and it records a paste
// in the web link format.
TEST(ImportScreenTest, ALinkCopiedFromTheSharePageIsPastedAndOpened) {
  fixture::AppFixture app;
  app.stack().push(new QWidget, QStringLiteral("home"));
  app.window().show();
  const models::SavedGamePtr shared = gameOf(shareLinkOf(kClassic, std::nullopt));
  pushQrShareScreen(&app.stack(), shared);
  auto *share = qobject_cast<QrShareScreen *>(app.stack().topPage());
  ASSERT_TRUE(share);
  window_input::click(share->findChild<QPushButton *>(QStringLiteral("copyLinkButton")));
  // The link is compared with the share page's own, so the page has to stay on the stack until the
  // copy has arrived; it is popped only afterwards.
  ASSERT_TRUE(fixture::waitUntil(
      [&] { return QGuiApplication::clipboard()->text() == share->link(); }, 2000));
  app.stack().pop();

  pushImportScreen(&app.stack());
  auto *screen = qobject_cast<ImportScreen *>(app.stack().topPage());
  ASSERT_TRUE(screen);
  window_input::click(screen->findChild<QPushButton *>(QStringLiteral("pasteButton")));
  // There is no hand-fired pause here, as the page was pushed with its own hooks. The test waits
  // for the result itself before it presses Open.
  ASSERT_TRUE(fixture::waitUntil([&] { return screen->result().has_value(); }));
  EXPECT_EQ(screen->result()->parsed.format, QStringLiteral("grivelle-web"));
  EXPECT_EQ(screen->result()->parsed.clues, cellsOf(kClassic));
  window_input::click(screen->findChild<QPushButton *>(QStringLiteral("openButton")));
  ASSERT_TRUE(fixture::waitUntil([&] { return app.stack().depth() == 1; }));
  const models::SavedGamePtr &open = app.scope().session().openGame();
  ASSERT_TRUE(open);
  EXPECT_NE(open->uuid, shared->uuid);
  EXPECT_EQ(open->origin->kind, models::PuzzleOrigin::paste);
  EXPECT_EQ(open->origin->format, QStringLiteral("grivelle-web"));
}

TEST(ImportScreenTest, AGameFilePastedIsOpenedAsImported) {
  fixture::AppFixture app;
  app.stack().push(new QWidget, QStringLiteral("home"));
  app.window().show();
  pushImportScreen(&app.stack());
  auto *screen = qobject_cast<ImportScreen *>(app.stack().topPage());
  const QString file = gameFileOf(kClassic);
  QGuiApplication::clipboard()->setText(file);
  // Pasting before the clipboard returns this very text could read what was there before, so the
  // test waits for it, for up to a minute.
  ASSERT_TRUE(
      fixture::waitUntil([&] { return QGuiApplication::clipboard()->text() == file; }, 60000));
  window_input::click(screen->findChild<QPushButton *>(QStringLiteral("pasteButton")));
  ASSERT_TRUE(fixture::waitUntil([&] { return screen->result().has_value(); }));
  window_input::click(screen->findChild<QPushButton *>(QStringLiteral("openButton")));
  ASSERT_TRUE(fixture::waitUntil([&] { return app.stack().depth() == 1; }));
  ASSERT_TRUE(app.scope().session().openGame());
  EXPECT_EQ(app.scope().session().openGame()->origin->kind, models::PuzzleOrigin::imported);
}

// The system's file dialog offers the pictures under a name in the page's language.
TEST(ImportScreenTest, ThePhotoPickerNamesItsFilterInThePagesLanguage) {
  fixture::AppFixture app;
  // Set before the page is pushed, so the page is built in German and the dialog's filter is
  // expected in German too.
  app.setLanguage(QStringLiteral("de"));
  app.stack().push(new QWidget, QStringLiteral("home"));
  app.window().show();
  pushImportScreen(&app.stack());
  auto *screen = qobject_cast<ImportScreen *>(app.stack().topPage());
  ASSERT_NE(screen, nullptr);
  auto *image = screen->findChild<QPushButton *>(QStringLiteral("imageButton"));
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(fixture::waitUntil([image] { return image->isVisible() && image->isEnabled(); }));
  window_input::click(image);
  QFileDialog *dialog = nullptr;
  // The dialog is searched among the page's children until it appears, and the pointer is kept by
  // the waiting lambda for the checks that follow.
  ASSERT_TRUE(fixture::waitUntil([&] {
    dialog = screen->findChild<QFileDialog *>();
    return dialog != nullptr;
  }));
  const QStringList filters = dialog->nameFilters();
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_TRUE(filters.first().startsWith(QStringLiteral("Bilder (*.png")))
      << filters.first().toStdString();
  // Closes the dialog without a choice, so it does not stay open when the application is torn
  // down.
  dialog->reject();
}

TEST(ImportScreenTest, ALanguageChangedWhileSavingSpeaksTheNewLanguage) {
  ImportPage page;
  page.setText(kClassic);
  // The language changes within the click that starts the save, before its answer.
  QObject::connect(page.button("addButton"), &QPushButton::clicked, &page.app.window(),
                   [&page] { page.app.setLanguage(QStringLiteral("de")); });
  page.click("addButton");
  page.games(1);
  const std::shared_ptr<const AppLocalizations> de =
      lookupAppLocalizations(QLocale(QStringLiteral("de")));
  QString seen;
  // The message may take a moment or be a different one at first. The last non-empty text is kept
  // in seen, so a timeout shows what was displayed instead.
  ASSERT_TRUE(fixture::waitUntil([&] {
    const QString now = widgets::currentFloatingMessage(&page.app.window());
    if (!now.isEmpty()) seen = now;
    return now.endsWith(de->variantSquare());
  })) << seen.toStdString();
  EXPECT_TRUE(widgets::currentFloatingMessage(&page.app.window())
                  .startsWith(de->importImportedAs(QString(), QString()).section(u' ', 0, 0)));
}

// Fourteen clues on nine groups of nine that are not connected shapes: the engine's count
// stops at its bound and the puzzle is refused.
const QString kRunawayLink = QStringLiteral(
    "grivelle://import?m=1&a=0&c=43..........3..8..........1....5..9.8.....6..........."
    "................4.9........&g=000111222000111220200111222333444555333444555333444555666777888"
    "676767888666777888");

// The three ways of bringing the text must all show the checking state first and the refusal
// afterwards. The steps press buttons directly, because the click helper would wait until the
// check is over and hide that first state.
TEST(ImportScreenTest, ARunawayPuzzleIsRefusedWhileThePageKeepsTurning) {
  struct Case {
    const char *road;
    std::function<void(ImportPage &)> bring;
  };
  const std::vector<Case> cases = {
      {"pasted",
       [](ImportPage &p) {
         QGuiApplication::clipboard()->setText(kRunawayLink);
         ASSERT_TRUE(fixture::waitUntil(
             [&] { return QGuiApplication::clipboard()->text() == kRunawayLink; }, 2000));
         window_input::click(p.button("pasteButton"));
       }},
      {"scanned", [](ImportPage &p) { window_input::click(p.button("scanButton")); }},
      {"typed",
       [](ImportPage &p) {
         p.screen->textBox()->setPlainText(kRunawayLink);
         p.pause->fire();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.road);
    ImportPage page(std::nullopt, [](QWidget *, std::function<void(std::optional<QString>)> done) {
      done(kRunawayLink);
    });
    // Meter and clock start before the text is brought, so a stall in the click or in the reading
    // itself is counted as well.
    fixture::StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    c.bring(page);
    ASSERT_TRUE(page.screen->checking());
    EXPECT_EQ(page.rows(), QStringList{en().importChecking()});
    EXPECT_TRUE(page.screen->findChild<QWidget *>(QStringLiteral("checkingBar")));
    EXPECT_FALSE(page.enabled("openButton"));
    page.settle();
    const qint64 waited = clock.elapsed();
    ASSERT_TRUE(page.screen->result());
    // A search that was cut short proves nothing about the number of solutions, so the refusal is
    // its own kind and the fact about uniqueness is left out.
    EXPECT_EQ(page.screen->result()->refusal, import::ImportRefusal::solverIncomplete);
    EXPECT_EQ(page.rows(), QStringList{en().refusalSolverIncomplete()});
    EXPECT_FALSE(page.facts().count(en().importFactUniqueSolution()));
    EXPECT_FALSE(page.enabled("addButton"));
    // The search ran beside the event loop, not in it.
    EXPECT_LT(stalls.worst(), waited / 3) << "waited " << waited << " ms";
  }
  QGuiApplication::clipboard()->clear();
}

// Runs every text through every road, twelve combinations in all. The box may show only the start
// of a long text, but the verdict has to come from the whole of it.
TEST(ImportScreenTest, ALongTextShowsOnlyItsStartAndIsReadWhole) {
  // A game file on one line, long with blanks that JSON allows.
  QString file = gameFileOf(kClassic);
  file.replace(u'\n', u' ');
  // Inserted after the first character, inside the opening brace, where blanks do not change the
  // JSON. This alone makes the text longer than the limit.
  file.insert(1, QString(ImportScreen::kLongTextChars, u' '));
  const QString digits = QString(1 << 20, u'7');
  const QString brackets = QString(100 * 1024, u'[') + QString(100 * 1024, u']');
  // 81 puzzle characters plus the limit less 81 blanks give exactly the limit. Only a text longer
  // than that is shortened, so this one must appear in full.
  const QString atTheLimit = kClassic + QString(ImportScreen::kLongTextChars - 81, u' ');

  struct Text {
    const char *name;
    QString text;
    bool accepted;
  };
  const Text texts[] = {
      {"a game file on one line", file, true},
      {"1 MiB of digits on one line", digits, false},
      {"200 KiB of brackets", brackets, false},
      {"a puzzle padded to the limit", atTheLimit, true},
  };
  struct Road {
    const char *name;
    std::function<void(ImportPage &, const QString &)> bring;
  };
  const auto putOnClipboard = [](const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    // Only the sizes are compared, which spares a comparison of large texts on every turn of the
    // wait.
    ASSERT_TRUE(fixture::waitUntil(
        [&] { return QGuiApplication::clipboard()->text().size() == text.size(); }, 2000));
  };
  const Road roads[] = {
      {"the paste button",
       [&](ImportPage &page, const QString &text) {
         putOnClipboard(text);
         window_input::click(page.button("pasteButton"));
       }},
      {"the paste keys in the box",
       [&](ImportPage &page, const QString &text) {
         putOnClipboard(text);
         // The paste keys go to the widget with the focus, so the box is clicked first.
         window_input::click(page.screen->textBox());
         QTest::keyClick(window_input::windowOf(page.screen), Qt::Key_V, Qt::ControlModifier);
       }},
      {"a scan",
       [&](ImportPage &page, const QString &) { window_input::click(page.button("scanButton")); }},
  };
  for (const Text &t : texts) {
    for (const Road &road : roads) {
      SCOPED_TRACE(std::string(t.name) + " by " + road.name);
      const QString text = t.text;
      ImportPage page(
          std::nullopt,
          [text](QWidget *, std::function<void(std::optional<QString>)> done) { done(text); });
      road.bring(page, text);
      ASSERT_TRUE(fixture::waitUntil([&] { return page.screen->text() == text; }));
      // A text typed or pasted into the box is read once typing pauses.
      page.pause->fire();
      page.settle();
      const bool long_ = text.size() > ImportScreen::kLongTextChars;
      EXPECT_EQ(page.screen->showsStartOnly(), long_);
      // The notice gives the size of the whole text with English digit grouping, for example
      // 1,048,576 for the text of digits.
      const QString notice =
          en().importLongTextShown(QLocale(QStringLiteral("en")).toString(text.size()));
      if (long_) {
        // At most 400 characters of the text and one ellipsis. Without that last character the box
        // must hold an exact beginning of the text.
        EXPECT_LE(page.text().size(), 401);
        EXPECT_TRUE(text.startsWith(page.text().chopped(1)));
        EXPECT_TRUE(page.text().endsWith(u'\u2026'));
        EXPECT_TRUE(page.rows().contains(notice));
      } else {
        EXPECT_EQ(page.text(), text);
        EXPECT_FALSE(page.rows().contains(notice));
      }
      ASSERT_EQ(page.screen->result().has_value(), t.accepted);
      if (t.accepted) {
        EXPECT_TRUE(page.screen->result()->accepted());
      } else {
        EXPECT_TRUE(page.rows().contains(en().importNoFormatDetected()));
      }

      // An edit keeps what the box shows: all of it selected and deleted leaves nothing.
      window_input::click(page.screen->textBox());
      QWindow *window = window_input::windowOf(page.screen);
      QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(window, Qt::Key_Delete);
      page.pause->fire();
      page.settle();
      EXPECT_TRUE(page.text().isEmpty());
      // The part that was not displayed must go too. If the page kept it, clearing the box would
      // leave a text that the user cannot see.
      EXPECT_TRUE(page.screen->text().isEmpty());
      EXPECT_FALSE(page.screen->showsStartOnly());
      EXPECT_TRUE(page.rows().isEmpty());
      EXPECT_FALSE(page.screen->result());
    }
  }
  QGuiApplication::clipboard()->clear();
}

TEST(ImportScreenTest, ALongLinkHandedToThePageShowsOnlyItsStart) {
  // The extra parameter makes the link longer than the limit without touching the puzzle, and the
  // link must still be accepted with it.
  const QString link = shareLinkOf(kClassic, std::nullopt) + QStringLiteral("&z=") +
                       QString(2 * ImportScreen::kLongTextChars, u'x');
  ImportPage page(link);
  ASSERT_TRUE(fixture::waitUntil([&] { return page.screen->text() == link; }));
  page.settle();
  EXPECT_TRUE(page.screen->showsStartOnly());
  EXPECT_LE(page.text().size(), 401);
  ASSERT_TRUE(page.screen->result());
  // The reading as X reads the whole text again.
  window_input::click(page.button("tryAsXButton"));
  page.settle();
  EXPECT_TRUE(page.screen->asX());
  EXPECT_EQ(page.screen->text(), link);
  EXPECT_TRUE(page.screen->showsStartOnly());
  ASSERT_TRUE(page.screen->result());
  // The box holds only a shortened link now, so a correct X reading shows that the page went back
  // to its full text and did not read the box.
  EXPECT_EQ(page.screen->result()->parsed.adjType, puzzle::SudokuAdjType::xSudoku);
}

// A text that starts like a known format but breaks off is named as incomplete with that format.
// Text that merely contains the application's name, or a link to another site, gets the general
// message instead.
TEST(ImportScreenTest, ACutOffLinkOrGameFileSaysItIsIncompleteTypedOrPasted) {
  const QString web = shareLinkOf(kClassic, std::nullopt);
  const QString file = gameFileOf(kClassic);
  const QString cutApp = QStringLiteral("grivelle://import?m=0&a=0&c=.6...98177..1....38");
  struct Case {
    const char *what;
    QString text;
    QString told;
  };
  const Case cases[] = {
      {"cut app link", cutApp, en().importIncomplete(en().importFormatGrivelleApp())},
      {"app link without clues", QStringLiteral("grivelle:import?m=0"),
       en().importIncomplete(en().importFormatGrivelleApp())},
      {"cut web link", web.left(web.size() - 30),
       en().importIncomplete(en().importFormatGrivelleWeb())},
      {"half a game file", file.left(file.size() / 2),
       en().importIncomplete(en().importFormatGvlJson())},
      {"a game file without its end", file.left(file.lastIndexOf(u'}')),
       en().importIncomplete(en().importFormatGvlJson())},
      {"no format at all", QStringLiteral("grivelle is a nice word"),
       en().importNoFormatDetected()},
      {"a link of another site", QStringLiteral("https://elsewhere.example/p?c=123"),
       en().importNoFormatDetected()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    {
      ImportPage page;
      page.setText(c.text);
      EXPECT_FALSE(page.screen->result());
      EXPECT_EQ(page.rows(), QStringList{c.told});
    }
    {
      // Pasted, with no picture beside it.
      ImportPage page;
      auto *mime = new QMimeData;
      mime->setText(c.text);
      QGuiApplication::clipboard()->setMimeData(mime);
      page.click("pasteButton");
      // Unlike the paste of unreadable text beside a picture, this one has no alternative to the
      // text, so it goes into the box with its message.
      EXPECT_EQ(page.text(), c.text);
      EXPECT_EQ(page.rows(), QStringList{c.told});
    }
  }
  // The catalog says it in every language.
  for (const char *code : {"en", "de", "es", "fr", "ja", "uk"}) {
    const auto catalog = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    const QString told = catalog->importIncomplete(QStringLiteral("F"));
    EXPECT_TRUE(told.contains(u'F')) << code;
    // Compared as text, because comparing the char pointers would compare addresses. English is
    // left out since it would be compared with itself; in the other languages an equal string
    // would mean a missing translation.
    if (std::string_view(code) != "en") {
      EXPECT_NE(told, en().importIncomplete(QStringLiteral("F"))) << code;
    }
  }
  QGuiApplication::clipboard()->clear();
}

TEST(ImportScreenTest, ALongPasteBesideAPictureTakesThePictureOfThePasteAndYieldsToAnEdit) {
  // Long enough that reading it takes a while.
  const QString longJunk = QString(8 * 1000 * 1000, u'7');
  QImage first(40, 30, QImage::Format_RGB32);
  first.fill(Qt::darkGreen);
  // Scaled without keeping proportions, to 60 by 20, so the size alone tells the two pictures
  // apart.
  const QImage later = first.scaled(60, 20);
  const auto copy = [&](const QImage &picture) {
    auto *mime = new QMimeData;
    mime->setText(longJunk);
    mime->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(mime);
  };

  // A copy made while the long text is read does not change the picture taken.
  {
    StandInPages stands;
    ImportPage page(std::nullopt, {}, stands.pages());
    copy(first);
    window_input::click(page.button("pasteButton"));
    // Replaces the clipboard while the first paste is still being read. The picture must have been
    // taken at the click, so the crop page is expected to get 40 by 30.
    copy(later);
    ASSERT_TRUE(fixture::waitUntil([&] { return !stands.crops.empty(); }));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(stands.crops.front(), "PNG"));
    EXPECT_EQ(decoded.size(), first.size());
  }
  // An edit made while it is read wins: no crop page, the typed text stays.
  {
    StandInPages stands;
    ImportPage page(std::nullopt, {}, stands.pages());
    copy(first);
    window_input::click(page.button("pasteButton"));
    QTest::keyClicks(page.screen->textBox(), QStringLiteral("12"));
    // Absence cannot be waited for, so this gives a late crop page 300 ms to appear before the
    // check that none did.
    QTest::qWait(300);
    EXPECT_TRUE(stands.crops.empty());
    EXPECT_EQ(page.text(), QStringLiteral("12"));
  }
  QGuiApplication::clipboard()->clear();
}
