/*
 * Turns a saved game into a share link and shows it as a QR code and as text, with buttons to copy
 * it or pass it to the system. The constructor decides once whether the player's progress can be
 * offered, then builds the widgets. Every later change of choice, palette, language or parent goes
 * through refresh(), which encodes the link again, sets texts and colours and ends by fitting the
 * code. Fitting depends on the scroll viewport's size and on the heights of the texts, so it also
 * runs when the viewport is resized. Copying and sharing encode the link anew from the same state,
 * so they match what is shown.
 */
#include "screens/sharing/qr_share_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "import/puzzle_progress.h"
#include "import/share_link.h"
#include "l10n/app_localizations.h"
#include "models/puzzle_state.h"
#include "theme/app_theme.h"
#include "util/puzzle_labels.h"
#include "util/system_share.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/qr_code.h"
#include "widgets/common/wrapped_text.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"

namespace screens {

namespace {

using theme::AppTheme;

// Used for the column's margins and again in the size sums of qrSideFor() and fitCode(), which are
// right only while these agree.
constexpr int kPadding = 24;

std::optional<import::PuzzleProgress> progressOf(const models::SavedGame &game) {
  return import::PuzzleProgress::fromBytes(game.puzzleBytes);
}

}  // namespace

int qrSideFor(int availableWidth, int viewHeight, int above, int below) {
  // The 32 is the panel's inner margin of 16 on both sides. A width of 600 gives 420, 300 gives
  // 268, and 200 gives 168, because the outer minimum overrules the lower bound of 200 where the
  // panel would not fit.
  int side = std::min(std::clamp(availableWidth - 32, 200, 420), availableWidth - 32);
  if (viewHeight > 0) {
    // The panel's inner space and a little of the page's padding around it.
    const int scrolledTo = viewHeight - 32 - kPadding;
    const int unscrolled = scrolledTo - above - below;
    // With a width of 600, a view height of 600, 150 above and 120 below, scrolledTo is 544 and
    // the side 274. With 400 above and below together only 144 would be left, so the side stays at
    // 200 and the page scrolls. In a view 200 high even the scrolled panel has room for just 144.
    side = std::min(side, std::max(unscrolled, std::min(200, scrolledTo)));
  }
  // A width under 32 makes the sum negative, which a widget size must not be.
  return std::max(0, side);
}

// The choice has to be settled before build(), which shows or hides the buttons by it and encodes
// the first link. It is not worked out again, so it holds for the life of the page.
QrShareScreen::QrShareScreen(models::SavedGamePtr game, QWidget *parent, LinkSharer share)
    : QWidget(parent), game_(std::move(game)), share_(std::move(share)) {
  // A sharer given by the caller is used as it is, and the message on failure below belongs only
  // to the default one.
  if (!share_) {
    share_ = [this](const QUrl &url, const QString &subject, std::optional<QRect> origin) {
      // The failure is in the error log already; the player is told what to do instead.
      util::shareLink(url, subject, origin).onFailed(this, [this] {
        const AppLocalizations *l10n = AppLocalizations::of(this);
        // A failure can arrive after the player has moved on, so the message is shown only while
        // the page is visible.
        if (l10n && isVisible()) widgets::showFloatingMessage(this, l10n->shareNoMailProgram());
      });
    };
  }
  const std::optional<import::PuzzleProgress> progress = progressOf(*game_);
  // A won game offers no choice, nor does one whose progress cannot be had or is empty; its link
  // then carries the puzzle alone.
  choiceOffered_ = !game_->userHasWon && progress && !progress->isEmpty();
  build();
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { refresh(); });
}

void QrShareScreen::setIncludeProgress(bool include) {
  includeProgress_ = include;
  refresh();
}

// Encodes from the saved bytes on each call and keeps no copy. Progress goes in only when it was
// both offered and chosen, so setting includeProgress_ on a page without the choice does not
// change the link.
QString QrShareScreen::link() const {
  const CluesAndRegions cells = cluesAndRegions(game_->puzzleBytes);
  std::optional<import::PuzzleProgress> progress;
  if (choiceOffered_ && includeProgress_) progress = progressOf(*game_);
  return import::encodeSharePayload(cells.clues, cells.regions, game_->mapType, game_->adjType,
                                    progress);
}

QString QrShareScreen::heading() const {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (!l10n) return {};
  return l10n->qrShareHeading(
      util::localizedVariant(*l10n, game_->mapType, game_->adjType).value_or(QString()),
      util::localized(*l10n, game_->difficulty));
}

QString QrShareScreen::shareSubject() const {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (!l10n) return {};
  return choiceOffered_ && includeProgress_
             ? l10n->shareSubjectProgress(l10n->appTitle(), heading())
             : l10n->shareSubject(l10n->appTitle(), heading());
}

// Creates the widgets once, without texts or colours. The closing refresh() fills them in and
// measures them, so it has to come after every widget exists.
void QrShareScreen::build() {
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  appBar_ = new widgets::AppBar;
  outer->addWidget(appBar_);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The viewport is watched, not the page, because its size is what fitCode() measures.
  scroll->viewport()->installEventFilter(this);
  viewport_ = scroll->viewport();
  outer->addWidget(scroll, 1);
  column_ = new QWidget;
  column_->setObjectName(QStringLiteral("shareContent"));
  scroll->setWidget(column_);
  auto *layout = new QVBoxLayout(column_);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(12);

  heading_ = new QLabel;
  heading_->setAlignment(Qt::AlignCenter);
  heading_->setWordWrap(true);
  instructions_ = new QLabel;
  instructions_->setAlignment(Qt::AlignCenter);
  instructions_->setWordWrap(true);
  layout->addWidget(heading_);
  layout->addWidget(instructions_);

  choice_ = new QWidget;
  auto *choiceRow = new QHBoxLayout(choice_);
  choiceRow->setContentsMargins(0, 0, 0, 0);
  choiceRow->setSpacing(0);
  puzzleOnly_ = new QPushButton;
  puzzleOnly_->setObjectName(QStringLiteral("sharePuzzleChoice"));
  withProgress_ = new QPushButton;
  withProgress_->setObjectName(QStringLiteral("shareProgressChoice"));
  auto *group = new QButtonGroup(choice_);
  // The group keeps exactly one of the two buttons checked, so a click on the checked one cannot
  // clear the choice.
  group->setExclusive(true);
  for (QPushButton *b : {puzzleOnly_, withProgress_}) {
    b->setCheckable(true);
    group->addButton(b);
    choiceRow->addWidget(b);
  }
  puzzleOnly_->setChecked(true);
  // Listens to clicked, not toggled: refresh() calls setChecked(), which sends no clicked signal,
  // so it cannot call itself through these handlers.
  connect(puzzleOnly_, &QPushButton::clicked, this, [this] { setIncludeProgress(false); });
  connect(withProgress_, &QPushButton::clicked, this, [this] { setIncludeProgress(true); });
  layout->addWidget(choice_, 0, Qt::AlignHCenter);
  // While hidden, the row counts as an empty layout item, and fitCode() leaves it out of the
  // height above the panel.
  choice_->setVisible(choiceOffered_);
  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("progressNote"));
  note_->setAlignment(Qt::AlignCenter);
  note_->setWordWrap(true);
  layout->addWidget(note_);

  panel_ = new QFrame;
  panel_->setObjectName(QStringLiteral("qrPanel"));
  auto *panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(16, 16, 16, 16);
  qr_ = new widgets::QrCodeView;
  qr_->setObjectName(QStringLiteral("qrCode"));
  panelLayout->addWidget(qr_);
  codeRow_ = new QWidget;
  codeRow_->setObjectName(QStringLiteral("codeRow"));
  // The direction is only a start: fitCode() switches between a column and a row as the window's
  // size asks.
  codeLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, codeRow_);
  codeLayout_->setContentsMargins(0, 0, 0, 0);
  codeLayout_->setSpacing(12);
  codeLayout_->addWidget(panel_, 0, Qt::AlignCenter);
  trailing_ = new QWidget;
  trailing_->setObjectName(QStringLiteral("linkColumn"));
  auto *trailingLayout = new QVBoxLayout(trailing_);
  trailingLayout->setContentsMargins(0, 0, 0, 0);
  trailingLayout->setSpacing(12);
  // The stretch gives the link column all the width the fixed-size panel leaves when they stand
  // side by side.
  codeLayout_->addWidget(trailing_, 1);
  layout->addWidget(codeRow_);

  auto *buttons = new QWidget;
  auto *flow = new widgets::FlowLayout(buttons, 12, 8, true);
  copy_ = new QPushButton;
  copy_->setObjectName(QStringLiteral("copyLinkButton"));
  copy_->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  shareButton_ = new QPushButton;
  shareButton_->setObjectName(QStringLiteral("shareLinkButton"));
  shareButton_->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowForward));
  flow->addWidget(copy_);
  flow->addWidget(shareButton_);
  connect(copy_, &QPushButton::clicked, this, &QrShareScreen::copyLink);
  connect(shareButton_, &QPushButton::clicked, this, &QrShareScreen::shareCurrentLink);
  trailingLayout->addWidget(buttons);

  // The link breaks anywhere without marks in it, so a selection copies the link itself.
  linkText_ = new widgets::WrappedText;
  linkText_->setObjectName(QStringLiteral("linkText"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(11);
  linkText_->setFont(mono);
  trailingLayout->addWidget(linkText_);
  trailingLayout->addStretch(1);
  layout->addStretch(1);
  refresh();
}

// Safe to repeat, as it derives everything from the game, the choice and the palette. The note's
// visibility and all texts must be set before fitCode(), since they change the heights it adds up.
void QrShareScreen::refresh() {
  const QString current = link();
  qr_->setText(current);
  linkText_->setText(current);
  linkText_->setAlignment(Qt::AlignCenter);
  note_->setVisible(choiceOffered_ && includeProgress_);
  // An exclusive group refuses to uncheck its checked button, so it is the setChecked(true) among
  // these two calls that moves the choice; the other then has nothing left to do.
  puzzleOnly_->setChecked(!includeProgress_);
  withProgress_->setChecked(includeProgress_);
  // The panel is white under every palette, because a QR code needs a light ground and a light
  // margin to be scanned.
  setStyleSheet(
      QStringLiteral("#shareContent { background: %1; }"
                     " #qrPanel { background: #ffffff; border-radius: 12px; }"
                     " #sharePuzzleChoice:checked, #shareProgressChoice:checked"
                     " { background: %2; color: %3; }")
          .arg(AppTheme::bg().name(), AppTheme::groupBorder().name(),
               theme::readableOn(Qt::white, AppTheme::groupBorder(), AppTheme::bg()).name()));
  heading_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16pt; color: %1;")
                              .arg(AppTheme::clueText().name()));
  instructions_->setStyleSheet(
      QStringLiteral("font-size: 12pt; color: %1;").arg(AppTheme::quietText().name()));
  note_->setStyleSheet(
      QStringLiteral("font-size: 12pt; color: %1;").arg(AppTheme::clueText().name()));
  linkText_->setStyleSheet(QStringLiteral("QTextEdit { color: %1; background: transparent; }")
                               .arg(AppTheme::quietText().name()));
  // Without translations the old texts stay, but the code is still fitted below.
  if (const AppLocalizations *l10n = AppLocalizations::of(this)) {
    static_cast<widgets::AppBar *>(appBar_)->setTitle(l10n->sharePuzzleTitle());
    heading_->setText(heading());
    instructions_->setText(l10n->qrShareScanInstructions());
    puzzleOnly_->setText(l10n->shareWhatPuzzle());
    withProgress_->setText(l10n->shareWhatProgress());
    note_->setText(l10n->shareProgressNote());
    copy_->setText(l10n->buttonCopyLink());
    shareButton_->setText(l10n->buttonShareLink());
  }
  fitCode();
}

// Sizes the code for the viewport and chooses whether the link stands below or beside it. It first
// tries the column, and goes to the row only if the column would need scrolling and the row has
// width enough.
void QrShareScreen::fitCode() {
  const int available = viewport_->width() - 2 * kPadding;
  // Before the first layout the viewport may have no usable width; its later resize event brings
  // the call back here.
  if (available <= 0) return;
  // What stands above the panel in the column, at the column's width.
  auto *layout = static_cast<QBoxLayout *>(column_->layout());
  // Starts with the top margin, then adds each shown item with the spacing after it. A heading of
  // 30 and instructions of 40 with the rest hidden give 24 + 30 + 12 + 40 + 12 = 118.
  int above = kPadding;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (item->widget() == codeRow_) break;
    if (item->isEmpty()) continue;
    // Wrapped labels grow taller as the column narrows, so their height is asked for at this
    // width; the plain size hint would be wrong for them.
    above +=
        (item->hasHeightForWidth() ? item->heightForWidth(available) : item->sizeHint().height()) +
        layout->spacing();
  }
  // Below the panel the buttons and the link; where the page cannot show whole so and the
  // window is wide enough, they stand beside it.
  const int viewHeight = viewport_->height();
  const int spacing = codeLayout_->spacing();
  // With 800 available, a view 500 high, 118 above and a link column 100 high, the side is 500 -
  // 32 - 24 - 118 - 112 = 214.
  int side =
      qrSideFor(available, viewHeight, above, spacing + trailing_->heightForWidth(available));
  // Adds the same parts up again, as the side may have been held at 200 although the page does not
  // fit. The example above comes to exactly 500 and counts as whole; in a view 400 high the side
  // is 200, the sum 486, and the row is considered.
  const bool whole =
      above + side + 32 + spacing + trailing_->heightForWidth(available) + kPadding <= viewHeight;
  constexpr int kLinkColumn = 240;
  // What is left for the code after the gap, the link column and the panel's margins. The row
  // needs at least 200 here, so available must be 484 or more; 800 leaves 516.
  const int besideRoom = available - spacing - kLinkColumn - 32;
  const bool beside = !whole && besideRoom >= 200;
  // Nothing stands below the panel in a row, so the side is worked out again without that height:
  // in the view 400 high it grows from 200 to 226.
  if (beside) side = std::min(qrSideFor(available, viewHeight, above), besideRoom);
  codeLayout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // At the top the panel lines up with the buttons beside it; in the column it is centred.
  codeLayout_->setAlignment(panel_, beside ? Qt::AlignTop : Qt::AlignCenter);
  qr_->setSide(side);
  // Set on the panel too, so the column below reckons with the new side at once.
  panel_->setFixedSize(side + 32, side + 32);
  // The scroll area sizes the page by its minimum, which leaves out the height that the
  // wrapped texts need at this width: without this the page is squeezed and cut off.
  column_->setMinimumHeight(column_->layout()->totalHeightForWidth(viewport_->width()));
}

bool QrShareScreen::event(QEvent *event) {
  // The first refresh() may have run before the page had a parent from which translations can be
  // found.
  if (event->type() == QEvent::ParentChange) refresh();
  return QWidget::event(event);
}

void QrShareScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(event);
}

bool QrShareScreen::eventFilter(QObject *watched, QEvent *event) {
  // The viewport already has its new size when this event arrives. The event is passed on, so the
  // scroll area still handles it.
  if (watched == viewport_ && event->type() == QEvent::Resize) fitCode();
  return QWidget::eventFilter(watched, event);
}

// Copies first and reports after, so the link reaches the clipboard even when no message can be
// shown.
void QrShareScreen::copyLink() {
  QGuiApplication::clipboard()->setText(link());
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n && isVisible()) widgets::showFloatingMessage(this, l10n->linkCopied());
}

void QrShareScreen::shareCurrentLink() {
  // The rectangle is in screen coordinates, since the system's share service knows nothing of this
  // window's. A hidden or empty button gives no rectangle.
  std::optional<QRect> origin;
  if (shareButton_->isVisible() && !shareButton_->rect().isEmpty())
    origin = QRect(shareButton_->mapToGlobal(QPoint(0, 0)), shareButton_->size());
  share_(QUrl(link()), shareSubject(), origin);
}

// Without a root stack no page is made and nothing happens. The page opened here has the default
// sharer.
void pushQrShareScreen(QWidget *context, models::SavedGamePtr game) {
  if (widgets::PageStack *root = widgets::PageStack::rootOf(context))
    root->push(new QrShareScreen(std::move(game)), QStringLiteral("share"));
}

}  // namespace screens
