#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "import/importer.h"
#include "import/text_format_detector.h"
#include "import/verdict_runner.h"
#include "models/saved_game.h"
#include "widgets/shell/page_stack.h"

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace screens {

// What the editable grid page is opened with.
struct EditGridRequest {
  import::Cells clues{};
  puzzle::SudokuAdjType adjType = puzzle::SudokuAdjType::normal;
  models::PuzzleOrigin origin = models::PuzzleOrigin::imported;
  std::optional<QString> rawText;
  std::optional<import::Cells> groups;
};

// Pages the import page opens that other parts of the app provide; a page not provided
// leaves its button disabled.
struct ImportPages {
  std::function<QWidget *(const EditGridRequest &request)> editableGrid;
  std::function<QWidget *(const QByteArray &imageBytes)> photoCrop;
};

// The app's own pages: the editable grid and the photo crop page.
ImportPages appImportPages();

// Calls back once the typing has paused; a new start replaces the waiting call.
class PauseTimer {
 public:
  virtual ~PauseTimer() = default;
  virtual void start(std::function<void()> fire) = 0;
  virtual void stop() = 0;
  virtual bool pending() const = 0;
};

std::unique_ptr<PauseTimer> makePauseTimer(std::chrono::milliseconds pause);

// Asks the player for an image file; the callback gets its path, or nothing when cancelled.
using ImageChooser =
    std::function<void(QWidget *parent, std::function<void(std::optional<QString> path)> chosen)>;
// Scans one QR code; the callback gets its text, or nothing when the scan was left.
using QrScanner =
    std::function<void(QWidget *place, std::function<void(std::optional<QString> text)> done)>;

// Replaceable parts of the import page; empty ones take the app's own.
struct ImportScreenHooks {
  std::unique_ptr<PauseTimer> pause;
  ImageChooser chooseImage;
  QrScanner scan;
  // None: the app's own.
  std::optional<ImportPages> pages;
};

// The import page: text pasted, typed or scanned is read in the background of typing,
// judged, previewed, and opened or added to the album.
class ImportScreen : public QWidget, public widgets::PageCloseGuard {
  Q_OBJECT

 public:
  // A longer text is held aside and only its start shows in the box: laying a huge line
  // out would hold the window up.
  static constexpr qsizetype kLongTextChars = 16 * 1024;

  explicit ImportScreen(std::optional<QString> initialText = std::nullopt,
                        QWidget *parent = nullptr, ImportScreenHooks hooks = {});
  ~ImportScreen() override;

  const std::optional<QString> &initialText() const { return initialText_; }

  // The verdict on the box's text, for views and tests.
  const std::optional<import::ImportResult> &result() const { return result_; }
  bool asX() const { return asX_; }
  bool fromScan() const { return fromScan_; }
  bool importing() const { return importing_; }
  bool reparsePending() const;
  // A parsed puzzle waits for its verdict from the engine.
  bool checking() const { return verdicts_.busy(); }
  QPlainTextEdit *textBox() const { return box_; }
  // The text read: the box's, or the whole of a long text whose start the box shows.
  QString text() const;
  bool showsStartOnly() const { return longText_.has_value(); }
  // Text the player typed or pasted: anything in the box but what the page was opened with.
  bool hasUnsavedWork() const override;

 protected:
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void build();
  void retranslate();
  void rebuildVerdict();
  void onTextEdited();
  void setTextAndReparse(const QString &text, bool asX, bool fromScan);
  void showText(const QString &text);
  void reparse(const QString &text, bool asX = false, bool fromScan = false);
  void updateButtons();
  void fitBoxHeight();

  void pasteFromClipboard();
  void pasteRead(const QString &text, bool parses, const QByteArray &picture);
  void scanQr();
  void pickImage();
  void editInGrid();
  void importGame(bool open);

  std::optional<QString> initialText_;
  ImportScreenHooks hooks_;
  ImportPages pages_;
  import::TextFormatDetector detector_;
  import::VerdictRunner verdicts_;
  std::optional<import::ImportResult> result_;
  std::optional<QString> longText_;
  // The game stored for the current verdict by a press whose open did not go through.
  models::SavedGamePtr stored_;
  // The format of ours that a text nothing read plainly begins.
  std::optional<QString> incomplete_;
  // Changes with every edit and reading of the text: a late answer about an older text is
  // dropped.
  uint64_t verdictSerial_ = 0;
  bool asX_ = false;
  bool importing_ = false;
  bool fromScan_ = false;
  bool settingText_ = false;

  QPushButton *paste_ = nullptr;
  QPushButton *scan_ = nullptr;
  QPushButton *image_ = nullptr;
  QPushButton *edit_ = nullptr;
  QWidget *helper_ = nullptr;
  QPlainTextEdit *box_ = nullptr;
  QWidget *verdict_ = nullptr;
  QVBoxLayout *column_ = nullptr;
  QWidget *appBar_ = nullptr;
  QPushButton *open_ = nullptr;
  QPushButton *add_ = nullptr;
};

// Opens an empty import page on the root page stack.
void pushImportScreen(QWidget *context);

}  // namespace screens
