/*
 * Keeps a grid of cards in step with the store's games of one kind and handles opening, deleting,
 * adding and scrolling to them. The first show that finds the app scope connects the store; a
 * change of the store or palette then runs rebuild, which makes the cards anew, and showFlags and
 * layoutCards settle what is visible and where. games gives the order that cards_ and
 * ensureVisible both count by. Results of opening, deleting and scrolling arrive later through
 * callbacks, which check that the page or scope is still there.
 */
#include "screens/album/game_list_screen.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/app_settings.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "screens/album/album_add_flow.h"
#include "screens/album/card_geometry.h"
#include "screens/album/open_game.h"
#include "screens/sharing/import_screen.h"
#include "services/error_log.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/common/app_icons.h"
#include "widgets/album/game_card.h"
#include "widgets/common/empty_hint.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/settings_action.h"

namespace screens {

using models::SavedGamePtr;

namespace {

constexpr int kScrollMs = 300;

// The card over the grid's centre while a puzzle is awaited.
QWidget *makeGeneratingCard(QWidget *parent) {
  auto *card = new QFrame(parent);
  card->setObjectName(QStringLiteral("generatingCard"));
  card->setFrameShape(QFrame::StyledPanel);
  card->setAutoFillBackground(true);
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(20, 16, 20, 16);
  row->addWidget(new widgets::Spinner(card, 20, 2, theme::AppTheme::groupBorder()));
  row->addSpacing(16);
  auto *text = new QLabel(card);
  // retranslate looks the label up by this name and uses the result unchecked, so the two strings
  // must stay the same.
  text->setObjectName(QStringLiteral("generatingText"));
  row->addWidget(text);
  card->hide();
  return card;
}

}  // namespace

GameListScreen::GameListScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                               puzzle::SudokuDifficulty difficulty, std::optional<QString> scrollTo,
                               QWidget *parent)
    : QWidget(parent),
      mapType_(mapType),
      adjType_(adjType),
      difficulty_(difficulty),
      scrollTo_(std::move(scrollTo)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  barSpinner_ = new widgets::Spinner(bar_, 18, 2, theme::AppTheme::barForeground());
  barSpinner_->hide();
  bar_->addTrailing(barSpinner_);
  import_ = new QToolButton(bar_);
  import_->setObjectName(QStringLiteral("import"));
  widgets::setBarIcon(import_, widgets::AppIcon::import);
  bar_->addTrailing(import_);
  add_ = new QToolButton(bar_);
  add_->setObjectName(QStringLiteral("add"));
  widgets::setBarIcon(add_, widgets::AppIcon::add);
  bar_->addTrailing(add_);
  bar_->addTrailing(new widgets::SettingsAction(false, bar_));
  connect(import_, &QToolButton::clicked, this, [this] {
    if (widgets::PageStack *stack = widgets::PageStack::rootOf(this)) stack->push(new ImportScreen);
  });
  layout->addWidget(bar_);

  body_ = new QStackedWidget(this);
  empty_ = new widgets::EmptyHint(QString(), std::nullopt, nullptr, body_);
  body_->addWidget(empty_);
  scroll_ = new QScrollArea(body_);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The scroll area does not stretch the grid; layoutCards sets its width and height, and the
  // scroll range follows from that.
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  grid_ = new QWidget;
  grid_->setAutoFillBackground(false);
  scroll_->setWidget(grid_);
  // The scroll area fills its widget; the page's own colour shows through instead.
  grid_->setAutoFillBackground(false);
  body_->addWidget(scroll_);
  layout->addWidget(body_, 1);
  // A child of the page, not of body_, so it can lie over whichever page of the stack is showing
  // and keeps its place while the grid scrolls.
  generatingCard_ = makeGeneratingCard(this);

  flow_ = new AlbumAddFlow(this, {mapType, adjType, difficulty},
                           [this](const SavedGamePtr &game, std::function<void()> shown) {
                             ensureVisible(game->uuid, std::move(shown));
                           });
  connect(flow_, &AlbumAddFlow::changed, this, &GameListScreen::showFlags);
  connect(add_, &QToolButton::clicked, flow_, &AlbumAddFlow::addToAlbum);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &GameListScreen::rebuild);
}

// Filters the store's list without sorting it, so the cards follow the store's order. The result
// is empty until the scope is found.
std::vector<SavedGamePtr> GameListScreen::games() const {
  std::vector<SavedGamePtr> kind;
  if (scope_ == nullptr) return kind;
  for (const SavedGamePtr &g : scope_->store().games()) {
    if (g->mapType == mapType_ && g->adjType == adjType_ && g->difficulty == difficulty_) {
      kind.push_back(g);
    }
  }
  return kind;
}

void GameListScreen::showEvent(QShowEvent *event) {
  if (scope_ == nullptr) {
    scope_ = widgets::AppScope::of(this);
    if (scope_ != nullptr) {
      connect(&scope_->store(), &models::SavedGameStore::changed, this, &GameListScreen::rebuild);
      rebuild();
    }
  }
  QWidget::showEvent(event);
  // Only the first show scrolls to the target; coming back to the page later leaves the player's
  // own scroll position alone.
  if (!scrolledAtStart_ && scrollTo_) {
    scrolledAtStart_ = true;
    ensureVisible(*scrollTo_);
  }
}

void GameListScreen::setScrollTo(std::optional<QString> uuid) {
  // Compared before scrollTo_ is overwritten. The same uuid again does not scroll, an empty one
  // only clears the target, and after such a clearing the old uuid counts as new.
  const bool fresh = uuid && uuid != scrollTo_;
  scrollTo_ = std::move(uuid);
  if (fresh) ensureVisible(*scrollTo_);
}

void GameListScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void GameListScreen::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

void GameListScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutCards();
}

void GameListScreen::retranslate() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n == nullptr) return;
  fitTitle();
  import_->setToolTip(l10n->tooltipImportPuzzle());
  add_->setToolTip(l10n->tooltipNewGame());
  empty_->setTitle(l10n->gameListNoGamesYet());
  empty_->setSubtitle(l10n->gameListTapToStart());
  generatingCard_->findChild<QLabel *>(QStringLiteral("generatingText"))
      ->setText(l10n->gameListGenerating());
}

void GameListScreen::fitTitle() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n == nullptr) return;
  const QString variant = util::localizedVariant(*l10n, mapType_, adjType_).value_or(QString());
  const QString difficulty = util::localized(*l10n, difficulty_);
  const QString full = l10n->albumSectionTitle(variant, difficulty);
  auto *shown = bar_->findChild<QLabel *>(QStringLiteral("appBarTitle"));
  // The filter is installed once, by the first call that finds the label; from then on its resize,
  // show and font changes run fitTitle again.
  if (shown != nullptr && !titleWatched_) {
    shown->installEventFilter(this);
    titleWatched_ = true;
  }
  // A little under the label's room, so the bar never elides what was made to fit.
  const int room = shown != nullptr ? shown->contentsRect().width() - 4 : 0;
  // Before the label is laid out or shown its width says nothing, so the full title is set for now
  // and the event filter fits it later.
  if (shown == nullptr || room <= 0 || !shown->isVisible()) {
    bar_->setTitle(full);
    return;
  }
  const QFontMetrics metrics(shown->font());
  QString title = full;
  if (metrics.horizontalAdvance(full) > room) {
    // What is left for the variant once the title around it is measured with an empty variant:
    // with 200 pixels of room and 130 for the rest, it gets 70.
    const int forVariant =
        room - metrics.horizontalAdvance(l10n->albumSectionTitle({}, difficulty));
    // Where the ellipsis is one character, "Cl…" has size 3 and is kept, while "C…" has size 2 and
    // gives way to the difficulty alone.
    const QString shortened = metrics.elidedText(variant, Qt::ElideRight, forVariant);
    // A variant cut to its ellipsis says nothing: the difficulty alone then.
    title = shortened.size() > 2 ? l10n->albumSectionTitle(shortened, difficulty) : difficulty;
  }
  // Setting a title can resize the label and so lead back here through eventFilter; leaving an
  // equal title alone ends that round.
  if (title != bar_->title()) bar_->setTitle(title);
}

bool GameListScreen::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
      event->type() == QEvent::FontChange) {
    if (watched == bar_->findChild<QLabel *>(QStringLiteral("appBarTitle"))) fitTitle();
  }
  return QWidget::eventFilter(watched, event);
}

void GameListScreen::rebuild() {
  if (scope_ == nullptr) return;
  retranslate();
  // Out of sight at once; deleted later, as a click on one may still be running.
  for (widgets::GameCard *card : cards_) {
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  const std::vector<SavedGamePtr> kind = games();
  const SavedGamePtr exemplar = scope_->store().exemplarFor(mapType_, adjType_, difficulty_);
  for (size_t i = 0; i < kind.size(); ++i) {
    const bool selected = exemplar && exemplar->uuid == kind[i]->uuid;
    auto *card = new widgets::GameCard(*scope_, kind[i], selected, grid_);
    // Each card's handler keeps its own copy of the list, so index i still names the game the card
    // was made for after the store has changed.
    connect(card, &widgets::GameCard::tapped, this, [this, kind, i] { openGame(kind, i); });
    const QString uuid = kind[i]->uuid;
    connect(card, &widgets::GameCard::longPressed, this, [this, uuid] { deleteGame(uuid); });
    card->show();
    cards_.push_back(card);
  }
  showFlags();
  layoutCards();
}

void GameListScreen::showFlags() {
  const bool generating = flow_->generating();
  barSpinner_->setVisible(generating);
  import_->setVisible(!generating);
  add_->setVisible(!generating);
  add_->setEnabled(!flow_->adding());
  // The empty hint shows only when there are no cards and no puzzle is awaited; during generation
  // even a grid without cards is shown, behind the generating card.
  body_->setCurrentWidget(cards_.empty() && !generating ? static_cast<QWidget *>(empty_) : scroll_);
  generatingCard_->setVisible(generating);
  if (generating) {
    generatingCard_->adjustSize();
    const QRect area = body_->geometry();
    // The difference of the two centres is the card's top-left corner: a 400 by 600 body at (0,
    // 56) has its centre at (199, 355), a 200 by 52 card at (99, 25), so the card moves to (100,
    // 330).
    generatingCard_->move(area.center() - generatingCard_->rect().center());
    generatingCard_->raise();
  }
}

void GameListScreen::layoutCards() {
  const int width = scroll_->viewport()->width();
  const detail::CardGeometry grid = detail::CardGeometry::forPage(width);
  for (size_t i = 0; i < cards_.size(); ++i) {
    const int index = static_cast<int>(i);
    const QPointF at(grid.left(index), grid.top(index));
    cards_[i]->setGeometry(QRectF(at, QSizeF(grid.tile, grid.tile)).toRect());
  }
  // Rounded up so that the last row does not lose a fraction of a pixel: a height of 640.2 gives
  // 641.
  grid_->resize(width, static_cast<int>(std::ceil(grid.height(static_cast<int>(cards_.size())))));
  // A resize moves the body's centre, so the card is placed again. showFlags does not call
  // layoutCards, so the two cannot loop.
  if (generatingCard_->isVisible()) showFlags();
}

void GameListScreen::openGame(const std::vector<SavedGamePtr> &kind, size_t index) {
  if (scope_ == nullptr || index >= kind.size()) return;
  const SavedGamePtr game = kind[index];
  models::AlbumSession *split = widgets::SplitViewScope::of(this);
  // With a split view and the slideshow off, the game opens through the split view's session.
  // Otherwise the exemplar is set at once and the app's session goes to the game's own path.
  if (split != nullptr && !scope_->settings().values().albumSlideshow) {
    // A game that did not open does not become the kind's exemplar.
    openFromAlbum(this, *split, game, [this, game] {
      if (scope_ != nullptr)
        scope_->store().setExemplar(mapType_, adjType_, difficulty_, game->uuid);
    });
    return;
  }
  scope_->store().setExemplar(mapType_, adjType_, difficulty_, game->uuid);
  scope_->session().goTo(models::AlbumPath(mapType_, adjType_, difficulty_, game->uuid));
}

void GameListScreen::deleteGame(const QString &uuid) {
  // One question at a time: deleteDialog_ is a QPointer and becomes null by itself once the closed
  // dialog is deleted, which allows the next one.
  if (scope_ == nullptr || deleteDialog_) return;
  const AppLocalizations *l10n = AppLocalizations::of(this);
  auto *dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("deleteDialog"));
  auto *column = new QVBoxLayout(dialog);
  auto *title = new QLabel(dialog);
  QFont big = title->font();
  big.setPixelSize(18);
  title->setFont(big);
  column->addWidget(title);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(dialog);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setFlat(true);
  auto *confirm = new QPushButton(dialog);
  confirm->setObjectName(QStringLiteral("confirm"));
  confirm->setFlat(true);
  // Leaves cancel as the only auto-default button, so Enter in the freshly opened dialog cancels
  // instead of deleting.
  confirm->setAutoDefault(false);
  confirm->setStyleSheet(QStringLiteral("color: %1;").arg(theme::AppTheme::errorText().name()));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  if (l10n != nullptr) {
    dialog->setWindowTitle(l10n->albumDeleteTitle());
    title->setText(l10n->albumDeleteTitle());
    cancel->setText(l10n->albumDeleteCancel());
    confirm->setText(l10n->albumDeleteConfirm());
  }
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // uuid is captured by value: the caller's string lives in a card's handler, and a rebuild may
  // delete that card while the question is open.
  connect(confirm, &QPushButton::clicked, dialog, [this, dialog, uuid] {
    // The card goes first: while it lives it would ask for the picture evicted below.
    const auto card = std::find_if(cards_.begin(), cards_.end(), [&uuid](widgets::GameCard *c) {
      return c->game()->uuid == uuid;
    });
    if (card != cards_.end()) {
      delete *card;
      cards_.erase(card);
      layoutCards();
    }
    if (scope_ != nullptr) {
      if (models::AlbumSession *split = widgets::SplitViewScope::of(this)) split->forget(uuid);
      QPointer<GameListScreen> self(this);
      scope_->store().deleteGame(uuid).then(this, [self](const models::FileResult &result) {
        if (result.ok()) return;
        services::ErrorLog::instance().add(result.error, std::nullopt,
                                           QStringLiteral("delete game"));
        if (!self) return;
        // The game stayed: its card comes back, and the player is told.
        self->rebuild();
        if (const AppLocalizations *catalog = AppLocalizations::of(self))
          widgets::showFloatingMessage(
              self, catalog->gameListDeleteFailed(util::failureMessage(*catalog, result.kind)));
      });
      scope_->thumbnails().evict(uuid);
    }
    dialog->accept();
  });
  // Cancel, confirm and Escape all end in finished. The deletion is put off because accept emits
  // that signal while the confirm button's click handler is still running.
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  deleteDialog_ = dialog;
  dialog->open();
}

void GameListScreen::ensureVisible(const QString &uuid, std::function<void()> shown) {
  QPointer<GameListScreen> self(this);
  // After the next frame, when the grid has its size.
  QTimer::singleShot(0, this, [self, uuid, shown = std::move(shown)] {
    // The early returns go through here, so a caller waiting on shown hears back even when the
    // game is gone or needs no scroll. An unset callback is skipped.
    const auto done = [&shown] {
      if (shown) shown();
    };
    if (!self || self->scroll_->widget() == nullptr) return done();
    const std::vector<SavedGamePtr> kind = self->games();
    const auto at = std::find_if(kind.begin(), kind.end(),
                                 [&uuid](const SavedGamePtr &g) { return g->uuid == uuid; });
    if (at == kind.end()) return done();
    // Gives the grid its present height first; the bar's maximum, read below, depends on it.
    self->layoutCards();
    QScrollBar *bar = self->scroll_->verticalScrollBar();
    const detail::CardGeometry grid =
        detail::CardGeometry::forPage(self->scroll_->viewport()->width());
    const std::optional<int> target =
        detail::ensureVisibleTarget(grid, static_cast<int>(at - kind.begin()), bar->value(),
                                    self->scroll_->viewport()->height(), bar->maximum());
    if (!target) return done();
    // Two animations would both write the bar's value. The stopped one deletes itself, and its
    // destroyed signal still runs the callback waiting on it.
    if (self->scrolling_) self->scrolling_->stop();
    auto *animation = new QPropertyAnimation(bar, "value", self);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(*target);
    self->scrolling_ = animation;
    // Shown once the scroll has ended, or was cut short by another.
    if (shown) QObject::connect(animation, &QObject::destroyed, self, shown);
    // Deletion on stopping is what fires destroyed; without this policy the callback would not run
    // when the scroll ends.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

}  // namespace screens
