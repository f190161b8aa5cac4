/*
 * Takes a puzzle as typed or pasted text, a QR scan or a picture, judges it and lets the player
 * open it or store it in the album. Text set by the page itself goes through setTextAndReparse;
 * typing goes through a short pause timer, and both end in reparse, which clears the old result
 * and starts a new judgement. The answer lands in result_, and rebuildVerdict redraws the lower
 * part of the page from that state. A text too long for the box lives in longText_ while the box
 * shows only its start, so code that needs the puzzle must ask text() and not the box.
 * verdictSerial_ rises with each edit and reparse, so that a late clipboard answer can be dropped.
 * importGame acts only on an accepted result with no reparse waiting.
 */
#include "screens/sharing/import_screen.h"

#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "import/import_refusal_label.h"
#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "screens/crop/grid_crop_screen.h"
#include "screens/editable_grid/editable_grid_screen.h"
#include "screens/editable_grid/image_file_dialog.h"
#include "screens/sharing/qr_scan_screen.h"
#include "services/error_log.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/off_thread.h"
#include "util/puzzle_labels.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/board/clue_preview.h"
#include "widgets/common/app_icons.h"
#include "widgets/common/flow_layout.h"
#include "widgets/shell/album_handle.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"

Q_LOGGING_CATEGORY(importLog, "import")

namespace screens {

namespace {

using import::ImportResult;
using theme::AppTheme;

// A countdown that calls back once. Starting it again while it runs restarts the countdown and
// replaces the callback, so a burst of edits ends in one call with the last callback given.
class QtPauseTimer : public PauseTimer {
 public:
  explicit QtPauseTimer(std::chrono::milliseconds pause) {
    timer_.setSingleShot(true);
    timer_.setInterval(pause);
    // The connection belongs to timer_, a member, so it cannot fire after this object is gone. The
    // callback is tested because fire_ is empty until the first start().
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (fire_) fire_();
    });
  }
  void start(std::function<void()> fire) override {
    fire_ = std::move(fire);
    timer_.start();
  }
  void stop() override { timer_.stop(); }
  // A single-shot QTimer is already inactive when its timeout is emitted, so pending() is false
  // inside the callback. That is what lets the reparse it starts enable the buttons again.
  bool pending() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> fire_;
};

// The icon in one colour, its light marks (the cross of a stop sign, the mark of a
// question) in the page's colour, so that they still show inside it.
QPixmap tintedIcon(QStyle::StandardPixmap which, const QColor &color, int size) {
  // Format_ARGB32 keeps colour and alpha apart, not premultiplied, and holds one QRgb per pixel.
  // The cast of the scan line and the separate handling of alpha below both depend on it.
  QImage image = QApplication::style()
                     ->standardIcon(which)
                     .pixmap(size, size)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32);
  const QColor page = AppTheme::bg();
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(line[x]);
      if (alpha == 0) continue;
      // How far a pixel counts as a light mark: 0 up to a lightness of 0.6, 1 from 0.9 on, and a
      // ramp between. At 0.75 it is (0.75 - 0.6) / 0.3 = 0.5, so the pixel becomes half tint and
      // half page colour.
      const double light = std::clamp((QColor(line[x]).lightnessF() - 0.6) / 0.3, 0.0, 1.0);
      const auto blend = [light](int tint, int under) {
        return static_cast<int>(std::lround(tint * (1 - light) + under * light));
      };
      // Only the colour changes; the old alpha is written back, which keeps the smoothed edges of
      // the icon.
      line[x] = qRgba(blend(color.red(), page.red()), blend(color.green(), page.green()),
                      blend(color.blue(), page.blue()), alpha);
    }
  }
  return QPixmap::fromImage(image);
}

// An icon and a wrapping text in one colour, top-aligned.
QWidget *verdictRow(QStyle::StandardPixmap icon, const QColor &color, const QString &text) {
  auto *row = new QWidget;
  row->setObjectName(QStringLiteral("verdictRow"));
  // The row carries its text as a property too, so it can be read from the row without searching
  // its child labels.
  row->setProperty("text", text);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto *iconLabel = new QLabel;
  iconLabel->setPixmap(tintedIcon(icon, color, 18));
  iconLabel->setAlignment(Qt::AlignTop);
  auto *textLabel = new QLabel(text);
  textLabel->setWordWrap(true);
  textLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  layout->addWidget(iconLabel, 0, Qt::AlignTop);
  layout->addWidget(textLabel, 1);
  return row;
}

// Writes the colour as #AARRGGBB, the form in which a style sheet takes an alpha value along with
// the colour.
QString rgba(const QColor &color, double opacity = 1.0) {
  return theme::withOpacity(color, opacity).name(QColor::HexArgb);
}

// Builds one line of the fact list as rich text. The object name and the two properties hold the
// plain label and value, so they can be found without picking the HTML apart.
QWidget *factLine(const QString &label, const QString &value, const AppLocalizations &l10n) {
  auto *line = new QLabel;
  line->setObjectName(QStringLiteral("fact"));
  line->setProperty("name", label);
  line->setProperty("value", value);
  line->setTextFormat(Qt::RichText);
  line->setWordWrap(true);
  // Label and value are escaped because the label renders HTML: a "<" in either would otherwise
  // start a tag. The four values go into one arg() call, which fills all places in a single pass,
  // so a "%1" inside a value is left as it stands.
  line->setText(QStringLiteral("<span style=\"color:%1; font-size:12pt;\">%2&nbsp;&nbsp;</span>"
                               "<b style=\"color:%3; font-size:12pt;\">%4</b>")
                    .arg(AppTheme::quietText().name(), l10n.importFactLabel(label).toHtmlEscaped(),
                         AppTheme::clueText().name(), value.toHtmlEscaped()));
  return line;
}

// The preview card: the picture and the facts of a verdict.
QWidget *previewCard(const ImportResult &result, const AppLocalizations &l10n, QWidget *place) {
  auto *card = new QFrame;
  card->setObjectName(QStringLiteral("previewCard"));
  // The selector names the card, so the background and rounded corners do not spread to the labels
  // inside it.
  card->setStyleSheet(QStringLiteral("#previewCard { background: %1; border-radius: 12px; }")
                          .arg(AppTheme::clueCell().name()));
  auto *layout = new QHBoxLayout(card);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(16);
  const import::ParsedPuzzle &parsed = result.parsed;
  if (parsed.savedGame) {
    // The scope is looked up from the given place because the card has no parent yet. Without a
    // scope the thumbnail is left out and the facts stand alone.
    if (widgets::AppScope *scope = widgets::AppScope::of(place)) {
      auto *thumb = new widgets::CachedThumbnail(scope->thumbnails(), parsed.savedGame);
      thumb->setObjectName(QStringLiteral("previewThumbnail"));
      thumb->setFixedSize(140, 140);
      layout->addWidget(thumb, 0, Qt::AlignTop);
    }
  } else {
    auto *preview = new widgets::CluePreview;
    preview->setObjectName(QStringLiteral("cluePreview"));
    widgets::detail::CluePreviewPainter painter;
    // The painter gets its own copies of the cells: result_ is reset by the next reparse, while
    // the preview stays on screen until the verdict is rebuilt.
    painter.clues = std::make_shared<const import::Cells>(parsed.clues);
    painter.groupMap = std::make_shared<const import::Cells>(parsed.groupMap);
    painter.isX = parsed.adjType == puzzle::SudokuAdjType::xSudoku;
    if (parsed.progress)
      painter.progress = std::make_shared<const import::PuzzleProgress>(*parsed.progress);
    preview->setPainter(std::move(painter));
    layout->addWidget(preview, 0, Qt::AlignTop);
  }
  auto *facts = new QVBoxLayout;
  facts->setSpacing(2);
  auto add = [&](const QString &label, const QString &value) {
    facts->addWidget(factLine(label, value, l10n));
  };
  add(l10n.importFactFormat(), util::importFormatLabel(l10n, parsed.format));
  add(l10n.importFactVariant(),
      util::localizedVariant(l10n, parsed.mapType, parsed.adjType).value_or(QString()));
  const auto &classification = result.classification;
  // A saved game brings its own difficulty, which is shown as it is. Otherwise the judged
  // difficulty is used, worded with the solve level when a classification exists, and the line is
  // missing when there is neither.
  if (parsed.savedGame) {
    add(l10n.importFactDifficulty(), util::localized(l10n, parsed.savedGame->difficulty));
  } else if (result.difficulty) {
    add(l10n.importFactDifficulty(),
        classification
            ? util::importDifficultyLabel(l10n, *result.difficulty, classification->solveLevel)
            : util::localized(l10n, *result.difficulty));
  }
  if (!parsed.savedGame) add(l10n.importFactClues(), QString::number(parsed.nClues()));
  if (parsed.progress) {
    const QString digits = l10n.importProgressDigits(parsed.progress->digitsPlaced());
    add(l10n.importFactProgress(),
        parsed.progress->hasPencilMarks() ? l10n.importProgressWithMarks(digits) : digits);
  }
  // A search stopped at its bound settled nothing about uniqueness.
  if (classification && !classification->searchStopped) {
    add(l10n.importFactUniqueSolution(),
        classification->unique ? l10n.importValueYes() : l10n.importValueNo());
    // Whether guessing is needed is listed only for a puzzle with one solution; for the others the
    // list ends with the "no" above.
    if (classification->unique)
      add(l10n.importFactSolvableNoGuessing(),
          classification->solvableWithoutGuessing() ? l10n.importValueYes() : l10n.importValueNo());
  }
  facts->addStretch(1);
  layout->addLayout(facts, 1);
  return card;
}

// The icon's number is kept on the button so that tintIcon can draw it again after a palette
// change. The second name marks the unfilled buttons and is the selector used by the style sheet
// in retranslate.
constexpr char appIconProperty[] = "appIcon";
constexpr char plainButtonProperty[] = "plainButton";

// The button's icon in its text colour, white on the filled buttons.
void tintIcon(QPushButton *b) {
  const auto which = static_cast<widgets::AppIcon>(b->property(appIconProperty).toInt());
  const QColor ink = b->property(theme::filledButtonProperty).toBool()
                         ? AppTheme::barForeground()
                         : AppTheme::theme().palette.color(QPalette::ButtonText);
  QIcon icon = widgets::appIcon(which, ink);
  // Disabled, a filled button loses its fill: its icon takes the dimmed text's colour.
  const QColor dimmed =
      AppTheme::theme().palette.color(QPalette::Disabled, QPalette::WindowText);
  // Drawn at single and double pixel density, so the dimmed icon stays sharp on dense screens as
  // well.
  for (const qreal ratio : {1.0, 2.0})
    icon.addPixmap(widgets::appIconPixmap(which, dimmed, widgets::kBarIconSide, ratio),
                   QIcon::Disabled);
  b->setIcon(icon);
}

// Creates a button without text or parent; the caller supplies both. Exactly one of the two style
// properties is set, and this must come before tintIcon, which reads the filled mark and the icon
// number to choose what to draw.
QPushButton *button(widgets::AppIcon icon, bool filled, const QString &name) {
  auto *b = new QPushButton;
  b->setObjectName(name);
  b->setProperty(filled ? theme::filledButtonProperty : plainButtonProperty, true);
  b->setProperty(appIconProperty, static_cast<int>(icon));
  tintIcon(b);
  return b;
}

// Gets the message out of a stored exception by throwing it again and catching it. The pointer
// must not be null, since rethrowing a null exception_ptr is undefined; the caller tests it first.
QString describe(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// The start of a long text, as the box shows it: a few lines, a few hundred characters.
QString startOf(const QString &text) {
  constexpr qsizetype kChars = 400;
  constexpr int kLines = 6;
  qsizetype end = std::min(text.size(), kChars);
  int lines = 0;
  for (qsizetype i = 0; i < end; ++i) {
    // Moving end to the sixth line break also ends the loop, and leaves that break out. With lines
    // of 20 characters the breaks sit at 20, 41, 62, 83, 104 and 125, so 125 characters are kept:
    // six lines, well under the 400.
    if (text[i] == u'\n' && ++lines == kLines) end = i;
  }
  // A cut between the two halves of a surrogate pair would leave a broken character before the
  // ellipsis, so the lone first half is dropped.
  if (end > 0 && text[end - 1].isHighSurrogate()) --end;
  return text.left(end) + u'\u2026';
}

// True for an empty text as well, since all_of holds over no characters.
bool blank(const QString &text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The page's text box: an insertion that would make its text long hands the whole new text
// to the page instead of laying it out.
class ImportTextBox : public QPlainTextEdit {
 public:
  std::function<void(const QString &whole)> takeLongText;

 protected:
  // Qt brings pastes and drops through here, while plain typing does not pass. Without a handler,
  // or with data that has no text, the normal insertion runs.
  void insertFromMimeData(const QMimeData *source) override {
    if (takeLongText && source && source->hasText()) {
      const QString inserted = source->text();
      const QTextCursor cursor = textCursor();
      const int start = cursor.selectionStart();
      const int replaced = cursor.selectionEnd() - start;
      // The document counts the closing paragraph mark as well.
      const qsizetype length = document()->characterCount() - 1;
      // Judges the length the text would have after the insertion, with the selection taken out. A
      // box of 100 characters with 30 selected and 50 coming in gives 100 - 30 + 50 = 120, and
      // that is compared with the limit.
      if (length - replaced + inserted.size() > ImportScreen::kLongTextChars) {
        // Built by concatenation: a replace into an empty text costs more than the copy.
        const QString current = toPlainText();
        // Cursor positions serve as indexes into the plain text because a paragraph break counts
        // as one character in both. The box itself is not touched here; the handler decides what
        // it shows.
        takeLongText(current.isEmpty()
                         ? inserted
                         : current.left(start) + inserted + current.sliced(start + replaced));
        return;
      }
    }
    QPlainTextEdit::insertFromMimeData(source);
  }
};

// Names where a stored game came from. A scan wins over the format, so a gvljson text read from a
// QR code counts as qrCode; the same text pasted counts as imported, and any other format as
// paste.
models::PuzzleOrigin originKind(bool fromScan, const QString &format) {
  if (fromScan) return models::PuzzleOrigin::qrCode;
  if (format == u"gvljson") return models::PuzzleOrigin::imported;
  return models::PuzzleOrigin::paste;
}

}  // namespace

// The pages this screen leads to when the hooks supply none. A null function in ImportPages turns
// the matching button off in updateButtons.
ImportPages appImportPages() {
  ImportPages pages;
  pages.editableGrid = [](const EditGridRequest &request) -> QWidget * {
    std::optional<std::vector<int>> groups;
    if (request.groups) groups = std::vector<int>(request.groups->begin(), request.groups->end());
    return new EditableGridScreen(request.clues, request.adjType, request.origin, std::nullopt,
                                  request.rawText, std::nullopt, groups);
  };
  pages.photoCrop = [](const QByteArray &imageBytes) -> QWidget * {
    return new GridCropScreen(imageBytes, editableGridForScan);
  };
  return pages;
}

std::unique_ptr<PauseTimer> makePauseTimer(std::chrono::milliseconds pause) {
  return std::make_unique<QtPauseTimer>(pause);
}

// pages_ reads hooks_ after the argument has been moved into it, so hooks_ has to be declared
// before pages_ in the class. Hooks left empty get the app's own versions, and this happens before
// build(), whose last step already reads them to enable the buttons.
ImportScreen::ImportScreen(std::optional<QString> initialText, QWidget *parent,
                           ImportScreenHooks hooks)
    : QWidget(parent),
      initialText_(std::move(initialText)),
      hooks_(std::move(hooks)),
      pages_(hooks_.pages ? *hooks_.pages : appImportPages()) {
  if (!hooks_.pause) hooks_.pause = makePauseTimer(std::chrono::milliseconds(150));
  if (!hooks_.chooseImage) hooks_.chooseImage = chooseImageFile;
  if (!hooks_.scan) {
    hooks_.scan = [](QWidget *place, std::function<void(std::optional<QString>)> done) {
      scanQrPuzzle(place, std::move(done));
    };
  }
  build();
  // Colours are baked into style sheets, palettes and tinted icons, so a palette change needs the
  // whole of retranslate and not just a repaint.
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { retranslate(); });
  if (initialText_) {
    // Waits for the event loop, so the caller can first place the page in its stack. The screen is
    // the timer's context, so nothing runs if the page is destroyed before that.
    QTimer::singleShot(0, this, [this] { setTextAndReparse(*initialText_, false, false); });
  }
}

// The waiting callback holds a bare pointer to this screen, so the countdown is stopped before the
// members go.
ImportScreen::~ImportScreen() { hooks_.pause->stop(); }

bool ImportScreen::reparsePending() const { return hooks_.pause->pending(); }

void ImportScreen::build() {
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *bar = new widgets::AppBar;
  appBar_ = bar;
  outer->addWidget(bar);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll, 1);
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("importContent"));
  scroll->setWidget(content);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);

  auto *buttons = new QWidget;
  auto *flow = new widgets::FlowLayout(buttons, 8, 8);
  paste_ = button(widgets::AppIcon::paste, true, QStringLiteral("pasteButton"));
  scan_ = button(widgets::AppIcon::qr, false, QStringLiteral("scanButton"));
  image_ = button(widgets::AppIcon::photo, false, QStringLiteral("imageButton"));
  edit_ = button(widgets::AppIcon::grid, false, QStringLiteral("editButton"));
  for (QPushButton *b : {paste_, scan_, image_, edit_}) flow->addWidget(b);
  column_->addWidget(buttons);
  connect(paste_, &QPushButton::clicked, this, &ImportScreen::pasteFromClipboard);
  connect(scan_, &QPushButton::clicked, this, &ImportScreen::scanQr);
  connect(image_, &QPushButton::clicked, this, &ImportScreen::pickImage);
  connect(edit_, &QPushButton::clicked, this, &ImportScreen::editInGrid);

  auto *helper = new QLabel;
  helper->setObjectName(QStringLiteral("formatsHelper"));
  helper->setWordWrap(true);
  helper_ = helper;
  column_->addWidget(helper);

  auto *box = new ImportTextBox;
  // The countdown is stopped because the text is judged at once, and a reparse still waiting from
  // earlier typing would only do the work again.
  box->takeLongText = [this](const QString &whole) {
    hooks_.pause->stop();
    showText(whole);
    reparse(whole);
  };
  box_ = box;
  box_->setObjectName(QStringLiteral("textBox"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(13);
  box_->setFont(mono);
  column_->addWidget(box_);
  // This signal also comes when the page fills the box itself; onTextEdited tells the two apart by
  // settingText_.
  connect(box_, &QPlainTextEdit::textChanged, this, &ImportScreen::onTextEdited);

  verdict_ = new QWidget;
  column_->addWidget(verdict_);
  column_->addStretch(1);
  retranslate();
}

bool ImportScreen::event(QEvent *event) {
  // Built before it is placed, the page reads its texts once it has a catalog above it.
  if (event->type() == QEvent::ParentChange) retranslate();
  // A new width changes how the text wraps and so the number of lines. The measuring waits for the
  // event loop, when the box has its new size.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
    QTimer::singleShot(0, this, [this] { fitBoxHeight(); });
  return QWidget::event(event);
}

void ImportScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Sets colours first and texts second. The colours need no catalog, so a page not yet placed is
// styled already and gets its texts with a later call. It runs on a palette change, a language
// change and a new parent, so it must be repeatable at any time.
void ImportScreen::retranslate() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  // The plain buttons are outlined and as large as the filled ones, their frame inside the
  // same box; disabled, they lose their face and their text dims as far as it reads.
  const QPalette &inksOfApp = AppTheme::theme().palette;
  setStyleSheet(
      QStringLiteral("#importContent { background: %1; }"
                     " QPushButton[%2=\"true\"] { background: %3; color: %4;"
                     " border: 1px solid %5; border-radius: 4px; padding: 5px 15px; }"
                     " QPushButton[%2=\"true\"]:hover { background: %6; }"
                     " QPushButton[%2=\"true\"]:disabled { background: transparent; color: %7; }")
          .arg(AppTheme::bg().name(), QLatin1String(plainButtonProperty),
               inksOfApp.color(QPalette::Button).name(),
               inksOfApp.color(QPalette::ButtonText).name(), AppTheme::quietIcon().name(),
               inksOfApp.color(QPalette::Midlight).name(),
               inksOfApp.color(QPalette::Disabled, QPalette::WindowText).name()));
  // The text's colours go by the palette, set before the style sheet polishes the box: a
  // style sheet's colour would set the placeholder at half its strength.
  QPalette inks = box_->palette();
  inks.setColor(QPalette::Text, AppTheme::clueText());
  const QColor box[] = {AppTheme::clueCell()};
  inks.setColor(QPalette::PlaceholderText, theme::toneReaching(AppTheme::quietText(), box, 4.5));
  box_->setPalette(inks);
  box_->viewport()->setPalette(inks);
  box_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1;"
                                     " border: 1px solid %2; border-radius: 8px; }")
                          .arg(AppTheme::clueCell().name(), AppTheme::quietIcon().name()));
  // The cast relies on build() having created helper_ as a QLabel; the one for appBar_ below
  // relies on an AppBar in the same way.
  auto *helper = static_cast<QLabel *>(helper_);
  helper->setStyleSheet(
      QStringLiteral("color: %1; font-size: 11pt;").arg(rgba(AppTheme::quietText())));
  for (QPushButton *b : {paste_, scan_, image_, edit_}) tintIcon(b);
  fitBoxHeight();
  updateButtons();
  if (!l10n) return;
  static_cast<widgets::AppBar *>(appBar_)->setTitle(l10n->importTitle());
  paste_->setText(l10n->importPasteClipboard());
  scan_->setText(l10n->importScanQr());
  image_->setText(l10n->importFromImage());
  helper->setText(l10n->importFormatsHelper());
  box_->setPlaceholderText(l10n->importPasteHint());
  // The verdict's labels hold finished texts and colours, so they are built anew instead of being
  // updated one by one.
  rebuildVerdict();
}

// Sizes the box to its content, between three and six lines; beyond that the box scrolls. Wrapped
// lines are counted, not paragraphs: one paragraph wrapped to three lines and a short one give 3 +
// 1 = 4. A paragraph without a layout counts as one line, so an empty box comes to 1 and is raised
// to 3.
void ImportScreen::fitBoxHeight() {
  int shown = 0;
  for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next())
    shown += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  const int lines = std::clamp(shown, 3, 6);
  const QMargins m = box_->contentsMargins();
  // The height that is not text: the frame on both sides, the margins and the document's own
  // margin above and below. Without it the last line would be cut.
  const int frame = 2 * box_->frameWidth() + m.top() + m.bottom() +
                    static_cast<int>(2 * box_->document()->documentMargin());
  box_->setFixedHeight(lines * box_->fontMetrics().lineSpacing() + frame);
}

// Draws the whole verdict from the current state into a new widget and then swaps it for the old
// one. The state is either a check under way, no result, or a result; a long text adds its own row
// above any of them. Without a catalog nothing changes, and the old verdict stays.
void ImportScreen::rebuildVerdict() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (!l10n) return;
  auto *fresh = new QWidget;
  fresh->setObjectName(QStringLiteral("verdict"));
  auto *layout = new QVBoxLayout(fresh);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // The old buttons leave with the old verdict. Both pointers are cleared here and set again only
  // when there is a result; updateButtons accepts null for them.
  open_ = nullptr;
  add_ = nullptr;
  edit_->setText(result_ ? l10n->importFixInEditor() : l10n->importEnterManually());
  if (longText_) {
    layout->addWidget(verdictRow(
        QStyle::SP_MessageBoxInformation, AppTheme::userText(),
        l10n->importLongTextShown(QLocale(l10n->localeName).toString(longText_->size()))));
  }
  if (checking()) {
    layout->addWidget(
        verdictRow(QStyle::SP_BrowserReload, AppTheme::userText(), l10n->importChecking()));
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("checkingBar"));
    // An empty range makes the bar show movement without a percentage, as the length of the check
    // is not known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(4);
    layout->addWidget(busy);
  } else if (!result_) {
    // No result has two readings: a known format that breaks off, or a text that fits none. A
    // blank box gets no message at all.
    if (incomplete_)
      layout->addWidget(
          verdictRow(QStyle::SP_MessageBoxWarning, AppTheme::errorText(),
                     l10n->importIncomplete(util::importFormatLabel(*l10n, *incomplete_))));
    else if (!blank(text()))
      layout->addWidget(verdictRow(QStyle::SP_MessageBoxQuestion, AppTheme::errorText(),
                                   l10n->importNoFormatDetected()));
  } else {
    const import::ParsedPuzzle &parsed = result_->parsed;
    layout->addWidget(previewCard(*result_, *l10n, this));
    // A refused puzzle still gets its preview and its buttons. The refusal is shown in words, and
    // updateButtons keeps open and add disabled because the result is not accepted.
    if (result_->refusal)
      layout->addWidget(verdictRow(QStyle::SP_BrowserStop, AppTheme::errorText(),
                                   import::localized(*l10n, *result_->refusal)));
    // Offered only for a normal puzzle that is not a saved game. The click judges the same text
    // again with asX set, and the row to take that back appears below once the result is an
    // X-Sudoku.
    if (!parsed.savedGame && parsed.adjType == puzzle::SudokuAdjType::normal) {
      QPushButton *tryX = button(widgets::AppIcon::close, false, QStringLiteral("tryAsXButton"));
      tryX->setText(l10n->importTryAsX());
      connect(tryX, &QPushButton::clicked, this,
              [this] { setTextAndReparse(text(), true, fromScan_); });
      layout->addWidget(tryX, 0, Qt::AlignLeft);
    }
    if (asX_ && parsed.adjType == puzzle::SudokuAdjType::xSudoku) {
      QPushButton *notX = button(widgets::AppIcon::undo, false, QStringLiteral("notAnXButton"));
      notX->setText(l10n->importNotAnX());
      connect(notX, &QPushButton::clicked, this,
              [this] { setTextAndReparse(text(), false, false); });
      layout->addWidget(notX, 0, Qt::AlignLeft);
    }
    if (asX_ && !result_->refusal && result_->difficulty)
      layout->addWidget(verdictRow(QStyle::SP_MessageBoxInformation, AppTheme::userText(),
                                   l10n->importInterpretedAsX()));
    auto *actions = new QWidget;
    auto *flow = new widgets::FlowLayout(actions, 8, 8);
    open_ = button(widgets::AppIcon::play, true, QStringLiteral("openButton"));
    open_->setText(l10n->importOpenPuzzle());
    add_ = button(widgets::AppIcon::libraryAdd, false, QStringLiteral("addButton"));
    add_->setText(l10n->importAddToAlbum());
    flow->addWidget(open_);
    flow->addWidget(add_);
    connect(open_, &QPushButton::clicked, this, [this] { importGame(true); });
    connect(add_, &QPushButton::clicked, this, [this] { importGame(false); });
    layout->addWidget(actions);
  }
  // The layout hands back the old widget's item.
  delete column_->replaceWidget(verdict_, fresh);
  // A button of the old verdict may be running its click: take it out now, delete it later.
  verdict_->hide();
  verdict_->setParent(nullptr);
  verdict_->deleteLater();
  verdict_ = fresh;
  updateButtons();
}

// Sets every button from the state in one place, so it has to be called after each change to
// result_, importing_ or the countdown.
void ImportScreen::updateButtons() {
  const ImportPages &pages = pages_;
  scan_->setEnabled(static_cast<bool>(hooks_.scan));
  image_->setEnabled(static_cast<bool>(pages.photoCrop));
  edit_->setEnabled(static_cast<bool>(pages.editableGrid));
  // The last test matters while the user types: result_ still holds the verdict on the earlier
  // text until the countdown ends, and a press then would import something other than what the box
  // shows.
  const bool ready = result_ && result_->accepted() && !importing_ && !reparsePending();
  if (open_) open_->setEnabled(ready);
  if (add_) add_->setEnabled(ready);
}

void ImportScreen::onTextEdited() {
  // The box lays its lines out after this change: measure them afterwards.
  QTimer::singleShot(0, this, [this] { fitBoxHeight(); });
  // The page's own change to the box must not count as an edit: it would drop the long text just
  // set and start a second reparse.
  if (settingText_) return;
  // Makes a clipboard text still being read off the UI thread outdated, so its answer cannot
  // overwrite what the user has typed since.
  ++verdictSerial_;
  // An edit keeps what the box shows.
  if (longText_) {
    // From here text() returns the contents of the box, so the verdict is rebuilt at once to take
    // away the row about the long text.
    longText_.reset();
    rebuildVerdict();
  }
  // The text is read when the countdown ends, not now, so the reparse sees the last edit. The
  // buttons are updated after the start, because only then does reparsePending() report true and
  // disable them.
  hooks_.pause->start([this] { reparse(text()); });
  updateButtons();
}

// A blank box, or one that still holds the text the page was opened with, has nothing to lose.
// With no initial text, anything not blank counts as work.
bool ImportScreen::hasUnsavedWork() const {
  const QString now = text();
  return !blank(now) && now != initialText_.value_or(QString());
}

QString ImportScreen::text() const { return longText_ ? *longText_ : box_->toPlainText(); }

// Keeps a long text whole in longText_ and puts only its start in the box; a short one clears
// longText_ and is shown in full. The member is set before the box, and the box is left alone when
// it already shows the right text, because setPlainText would reset the cursor and the undo
// history.
void ImportScreen::showText(const QString &text) {
  const QString shown = text.size() > kLongTextChars ? startOf(text) : text;
  if (text.size() > kLongTextChars)
    longText_ = text;
  else
    longText_.reset();
  if (box_->toPlainText() != shown) {
    settingText_ = true;
    box_->setPlainText(shown);
    settingText_ = false;
  }
}

// The way in for a text that replaces what the page holds. The order counts: the countdown is
// stopped first, so that no reparse left over from typing follows this one.
void ImportScreen::setTextAndReparse(const QString &text, bool asX, bool fromScan) {
  hooks_.pause->stop();
  showText(text);
  reparse(text, asX, fromScan);
}

// Starts a new judgement of the text. Everything learned from the earlier text is cleared first,
// so no button can act on an old result while the new one is on its way.
void ImportScreen::reparse(const QString &text, bool asX, bool fromScan) {
  asX_ = asX;
  // A reading as X is a second look at the same text, so where that text came from is left as
  // recorded.
  if (!asX) fromScan_ = fromScan;
  ++verdictSerial_;
  result_.reset();
  stored_.reset();
  incomplete_.reset();
  // The earlier judgement is called off before a new one starts, as its answer would belong to
  // another text.
  verdicts_.cancel();
  // Receives the answer on both routes below. It holds a copy of the text, because the caller's
  // string may be gone by the time the answer comes. After an error the text is not tested for an
  // incomplete format, since a failed judgement says nothing about that.
  auto take = [this, text](std::optional<ImportResult> result, std::exception_ptr error) {
    if (error) qCWarning(importLog) << "The puzzle could not be classified:" << describe(error);
    result_ = std::move(result);
    if (!result_ && !error) incomplete_ = import::TextFormatDetector::incompleteFormat(text);
    rebuildVerdict();
  };
  // The engine's search may take a while on odd clues, and reading a long text too: the
  // page stays live meanwhile.
  if (text.size() > kLongTextChars) {
    // A long text is handed over unread, so the parsing leaves this call too. A short one is
    // parsed right here and only the judging is handed on.
    verdicts_.judgeText(text, asX, std::move(take));
  } else if (std::optional<import::ParsedPuzzle> parsed = detector_.parse(text)) {
    // Only a normal puzzle can be turned into an X-Sudoku; another variant keeps its own type even
    // when asX is set.
    if (asX && parsed->adjType == puzzle::SudokuAdjType::normal) parsed = parsed->asXSudoku();
    verdicts_.judge(std::move(*parsed), [take](ImportResult result, std::exception_ptr error) {
      take(std::move(result), error);
    });
  } else {
    incomplete_ = import::TextFormatDetector::incompleteFormat(text);
  }
  // Shows the state reached so far, such as the progress bar or the message that no format fits. A
  // judgement under way rebuilds the verdict again when take gets its answer.
  rebuildVerdict();
}

namespace {

// The clipboard's picture as encoded bytes, empty without one.
QByteArray clipboardPicture(const QMimeData *mime) {
  QByteArray bytes;
  if (!mime) return bytes;
  // PNG bytes are passed on as they were copied, without decoding. Any other picture is decoded
  // and encoded again as PNG, and one that cannot be decoded leaves the result empty.
  if (mime->hasFormat(QStringLiteral("image/png"))) return mime->data(QStringLiteral("image/png"));
  if (mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull()) image.save(&buffer, "PNG");
  }
  return bytes;
}

}  // namespace

void ImportScreen::pasteFromClipboard() {
  const QClipboard *clipboard = QGuiApplication::clipboard();
  // The clipboard's own text() turns the text into bytes and back, which counts on 10 MB.
  const QMimeData *mime = clipboard->mimeData();
  const QString text = mime && mime->hasText() ? mime->text() : QString();
  // A short text is parsed on the spot, and the picture is fetched only when the text does not
  // parse, which spares encoding an image that would not be used.
  if (text.size() <= kLongTextChars) {
    const bool parses = !text.isEmpty() && detector_.parse(text).has_value();
    pasteRead(text, parses, parses ? QByteArray() : clipboardPicture(mime));
    return;
  }
  const bool picture = mime && (mime->hasImage() || mime->hasFormat(QStringLiteral("image/png")));
  // With no picture, or no page to crop it, there is nothing to choose between: the text is taken
  // without testing it first.
  if (!pages_.photoCrop || !picture) {
    setTextAndReparse(text, false, false);
    return;
  }
  // Whether a long text reads decides between it and the picture beside it: read off the UI
  // thread. The picture is the one copied with the text; an edit meanwhile drops the answer.
  const QByteArray bytes = clipboardPicture(mime);
  // Raising the serial also outdates an earlier paste still being read, so of two quick pastes
  // only the second can be applied.
  const uint64_t serial = ++verdictSerial_;
  util::runOffThread(
      this, [text] { return import::TextFormatDetector().parse(text).has_value(); },
      [this, text, bytes, serial](bool parses) {
        if (serial == verdictSerial_) pasteRead(text, parses, bytes);
      });
}

// Settles what a paste means, in this order: a text that parses, then a picture to crop, then the
// text that does not parse. The last is still put in the box so that the verdict can say what is
// wrong with it; an empty clipboard leaves the page as it was.
void ImportScreen::pasteRead(const QString &text, bool parses, const QByteArray &picture) {
  if (parses) {
    setTextAndReparse(text, false, false);
    return;
  }
  const ImportPages &pages = pages_;
  if (!picture.isEmpty() && pages.photoCrop) {
    if (QWidget *crop = pages.photoCrop(picture))
      widgets::PageStack::rootOf(this)->push(crop, QStringLiteral("crop"));
    return;
  }
  if (!text.isEmpty()) setTextAndReparse(text, false, false);
}

void ImportScreen::scanQr() {
  if (!hooks_.scan) return;
  // The scan answers later, when the page may be closed, so the callback holds a guarded pointer.
  // No text or an empty one leaves the page unchanged.
  QPointer<ImportScreen> self(this);
  hooks_.scan(this, [self](std::optional<QString> text) {
    if (!self || !text || text->isEmpty()) return;
    self->setTextAndReparse(*text, false, true);
  });
}

void ImportScreen::pickImage() {
  if (!pages_.photoCrop) return;
  QPointer<ImportScreen> self(this);
  // The dialog answers through a callback, so the page is checked again before its members are
  // used. The file's bytes go to the crop page as read, without being decoded here.
  hooks_.chooseImage(this, [self](std::optional<QString> path) {
    if (!path || !self) return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    if (!self || !self->pages_.photoCrop) return;
    if (QWidget *crop = self->pages_.photoCrop(bytes))
      widgets::PageStack::rootOf(self)->push(crop, QStringLiteral("crop"));
  });
}

void ImportScreen::editInGrid() {
  const ImportPages &pages = pages_;
  if (!pages.editableGrid) return;
  EditGridRequest request;
  request.origin = models::PuzzleOrigin::imported;
  // A refused result fills the grid as well, which is how a faulty puzzle gets corrected. The
  // group map goes along only for an irregular layout. Without a result the grid gets no clues
  // from here, only the raw text if there is one.
  if (result_) {
    request.clues = result_->parsed.clues;
    request.adjType = result_->parsed.adjType;
    if (result_->parsed.mapType == puzzle::SudokuMapType::irregular)
      request.groups = result_->parsed.groupMap;
  }
  const QString raw = text();
  if (!raw.isEmpty()) request.rawText = raw;
  if (QWidget *page = pages.editableGrid(request))
    widgets::PageStack::rootOf(this)->push(page, QStringLiteral("editGrid"));
}

// Stores the judged puzzle and then opens it or shows it in the album. The steps run one after
// another: write back the open game, save the new one, then show it. Each starts only when the one
// before succeeded, and every way out after importing_ is set goes through finish.
void ImportScreen::importGame(bool open) {
  if (!result_ || !result_->accepted() || importing_ || reparsePending()) return;
  widgets::AppScope *scope = widgets::AppScope::of(this);
  const AppLocalizations *l10n = AppLocalizations::of(this);
  widgets::PageStack *stack = widgets::PageStack::of(this);
  widgets::PageStack *root = widgets::PageStack::rootOf(this);
  if (!scope || !l10n || !stack || !root) return;
  // Set before the first step that answers later, so a second press meanwhile is turned away by
  // the test at the top.
  importing_ = true;
  updateButtons();
  models::SavedGameStore &store = scope->store();
  models::AlbumSession &session = scope->session();
  widgets::AlbumHandle &handle = scope->handle();
  // The page and both stacks can be closed while the steps run. The callbacks test these guarded
  // pointers, so a page that is gone does not stop the save or the message.
  QPointer<ImportScreen> self(this);
  QPointer<widgets::PageStack> host(root);
  QPointer<widgets::PageStack> ownStack(stack);

  auto finish = [self] {
    if (!self) return;
    self->importing_ = false;
    self->updateButtons();
  };
  // The catalog may be replaced while the files are written: look it up when it is used.
  auto catalog = [host]() -> const AppLocalizations * {
    return host ? AppLocalizations::of(host.data()) : nullptr;
  };
  using Told = QString (*)(const AppLocalizations &, util::FailureKind);
  // The shared end of a failed step: the error goes to the log, the user gets the worded message
  // if a catalog can still be found, and the buttons are released.
  auto fail = [host, catalog, finish](const models::FileResult &result, Told told) {
    services::ErrorLog::instance().add(result.error, std::nullopt, QStringLiteral("import"));
    qCWarning(importLog) << result.error;
    if (const AppLocalizations *now = catalog())
      widgets::showFloatingMessage(host, told(*now, result.kind));
    finish();
  };
  const Told plain = [](const AppLocalizations &now, util::FailureKind kind) {
    return util::failureMessage(now, kind);
  };

  // A game an earlier press stored is opened or shown again, never stored twice.
  const bool storedBefore = stored_ != nullptr;
  const models::SavedGamePtr game =
      storedBefore ? stored_
                   : import::buildImportedGame(
                         *result_, originKind(fromScan_, result_->parsed.format), text());
  // No game could be built from the result. Nothing has been written at this point, so it is
  // enough to tell the user and release the buttons.
  if (!game) {
    widgets::showFloatingMessage(root, l10n->importBuildFailed());
    finish();
    return;
  }
  // The last step, for a game that is already in the store. For example, a press on add saves the
  // game and shows it in the album; a later press on open for the same verdict finds stored_ set
  // and comes here without a second save.
  const auto shown = [=, &store, &session, &handle] {
    if (self) self->stored_ = game;
    store.setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid);
    if (const AppLocalizations *now = catalog())
      widgets::showFloatingMessage(
          host,
          now->importImportedAs(
              util::localized(*now, game->difficulty),
              util::localizedVariant(*now, game->mapType, game->adjType).value_or(QString())));
    if (!open) {
      if (host) handle.showInAlbum(*host, session, *game);
      finish();
      return;
    }
    session.open(game).then(&session, [=](models::FileResult opened) {
      if (!opened.ok()) {
        fail(opened, util::gameOpenFailureMessage);
        return;
      }
      finish();
      // Pops only while this page is still on top of its own stack; if another page has been put
      // over it, the pop would remove that one.
      if (self && ownStack && ownStack->topPage() == self) ownStack->pop();
    });
  };
  // The open game is written back before anything is stored: when it cannot be, the import
  // could not open or show its game, and stores nothing.
  handle.writeBackFirst(session, open).then(&session, [=, &store](models::FileResult written) {
    if (!written.ok()) {
      // Says that the game already open could not be saved, with the cause inside, so the user
      // does not take it for a fault in the imported puzzle.
      fail(written, [](const AppLocalizations &now, util::FailureKind kind) {
        return now.importOpenGameNotSaved(util::failureMessage(now, kind));
      });
      return;
    }
    if (storedBefore) {
      shown();
      return;
    }
    store.save(game).then(&store, [=](models::FileResult saved) {
      if (!saved.ok()) {
        fail(saved, plain);
        return;
      }
      shown();
    });
  });
}

// Opens the page empty on the root stack found from the context; without such a stack nothing
// happens.
void pushImportScreen(QWidget *context) {
  if (widgets::PageStack *root = widgets::PageStack::rootOf(context))
    root->push(new ImportScreen, QStringLiteral("import"));
}

}  // namespace screens
