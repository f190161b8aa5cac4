/*
 * Shows the games of one kind as slides. games_ is a list read from the store, view_ holds one
 * page for each entry at the same index, and slideIndex_ is the slide that the bar and the arrows
 * speak of; refresh() brings these widgets in line with the current state. Turns made in the view
 * come back through pageChanged(), which records them, while moves that must record nothing run
 * with the view's signals blocked. No game is read before a show has found the scope.
 */
#include "screens/album/slideshow_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "models/thumbnail_cache.h"
#include "screens/album/album_add_flow.h"
#include "screens/album/open_game.h"
#include "screens/album/paged_view.h"
#include "screens/album/slide_geometry.h"
#include "screens/sharing/qr_share_screen.h"
#include "theme/app_theme.h"
#include "util/puzzle_labels.h"
#include "widgets/common/app_icons.h"
#include "widgets/album/live_thumbnail.h"
#include "widgets/common/empty_hint.h"
#include "widgets/common/spinner.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/settings_action.h"
#include "widgets/shell/shared_element.h"

namespace screens {

using models::SavedGamePtr;

namespace detail {

SlidePage::SlidePage(widgets::AppScope &scope, SavedGamePtr game, QWidget *parent)
    : QWidget(parent), game_(game) {
  // game_ already holds its own copy, so the parameter can be moved on, and tagPicture() can read
  // the uuid from game_.
  picture_ = new widgets::LiveThumbnail(scope.session(), scope.engine(), scope.thumbnails(),
                                        std::move(game), this);
  tagPicture();
}

void SlidePage::tagPicture() {
  picture_->setObjectName(QStringLiteral("slide_grid_") + game_->uuid);
  widgets::setSharedElementTag(picture_, picture_->objectName());
}

// The tag is built from the uuid, so it is set again along with the game; otherwise the picture
// would keep the tag of the game before.
void SlidePage::setGame(SavedGamePtr game) {
  game_ = game;
  tagPicture();
  static_cast<widgets::LiveThumbnail *>(picture_)->setStoredGame(std::move(game));
}

QRect SlidePage::square() const {
  const double w = width();
  const double h = height() - SlideGeometry::kTopStrip;
  // The arrows stand at the page's sides: the picture keeps clear of them, 4 pixels off.
  constexpr double kArrowStrip = 32 + 4 - 8;
  // The strip comes to 28 because slideGeometry() takes 8 more off each side. At width 400 the
  // square is at most 400 - 56 - 16 = 328 wide, which leaves 36 on either side: the arrow's 32 and
  // the 4.
  const std::optional<SlideGeometry> g = slideGeometry(w - 2 * kArrowStrip, h);
  if (!g) return {};
  // Square and gap are centred as one block, so the square sits half a gap above the middle. For a
  // page of 400 by 644, h is 600, the side 328 and the gap about 109, which puts the top at about
  // 125.
  const double top = SlideGeometry::kTopStrip + (h - g->side - g->gap) / 2;
  return QRectF((w - g->side) / 2, top, g->side, g->side).toRect();
}

void SlidePage::resizeEvent(QResizeEvent *) {
  const QRect box = square();
  // An empty box means there is no room; the picture is hidden then and keeps its last geometry
  // until there is room again.
  picture_->setVisible(!box.isEmpty());
  if (!box.isEmpty()) picture_->setGeometry(box);
}

NavArrow::NavArrow(bool next, QWidget *parent) : QWidget(parent), next_(next) {
  setFixedSize(32, 64);
  setCursor(Qt::PointingHandCursor);
}

void NavArrow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor box(0, 0, 0, 0x42);
  painter.setBrush(box);
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
  // The box stands over the page or the picture's cells; a light page greys it too little for
  // the translucent white to read, and the scheme's dark ink takes its place.
  std::vector<QColor> fills;
  for (const QColor &under : theme::cellColorsOf(theme::AppTheme::scheme()))
    fills.push_back(theme::composited(box, under));
  fills.push_back(theme::composited(box, theme::AppTheme::bg()));
  QColor ink(255, 255, 255, 0xB3);
  // One ink has to serve every fill: the first on which white falls below 3 to 1 makes inkOn()
  // choose against the whole list, and the search ends there.
  for (const QColor &fill : fills) {
    if (theme::contrastRatio(theme::composited(ink, fill), fill) < 3.0) {
      ink = theme::AppTheme::inkOn(fills, 3.0);
      break;
    }
  }
  QPen pen(ink, 3);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  const QPointF c = QRectF(rect()).center();
  // The sign mirrors the chevron: the tip lies at x +4 for next and -4 for previous.
  const double d = next_ ? 1 : -1;
  painter.drawPolyline(
      QPolygonF({c + QPointF(-5 * d, -9), c + QPointF(4 * d, 0), c + QPointF(-5 * d, 9)}));
}

void NavArrow::mouseReleaseEvent(QMouseEvent *event) {
  // Letting go outside the arrow cancels the click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  auto *view = parentWidget()->findChild<PagedView *>();
  // The index may run one past either end here; animateTo() clamps it. The view is found as a
  // child of the arrow's own parent, so the two have to share that parent.
  if (view != nullptr) view->animateTo(view->currentPage() + (next_ ? 1 : -1));
}

}  // namespace detail

SlideshowScreen::SlideshowScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                                 puzzle::SudokuDifficulty difficulty, QString slide,
                                 QWidget *parent)
    : QWidget(parent),
      mapType_(mapType),
      adjType_(adjType),
      difficulty_(difficulty),
      slide_(std::move(slide)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  position_ = new QLabel(bar_);
  position_->setObjectName(QStringLiteral("position"));
  position_->setAlignment(Qt::AlignCenter);
  QFont small = position_->font();
  small.setPixelSize(14);
  position_->setFont(small);
  position_->setContentsMargins(0, 0, 8, 0);
  bar_->addTrailing(position_);
  share_ = new QToolButton(bar_);
  share_->setObjectName(QStringLiteral("share"));
  widgets::setBarIcon(share_, widgets::AppIcon::qr);
  bar_->addTrailing(share_);
  connect(share_, &QToolButton::clicked, this, [this] {
    if (models::SavedGamePtr game = gameOf(slideIndex_)) pushQrShareScreen(this, std::move(game));
  });
  add_ = new QToolButton(bar_);
  add_->setObjectName(QStringLiteral("add"));
  widgets::setBarIcon(add_, widgets::AppIcon::add);
  auto *spinnerBox = new QHBoxLayout(add_);
  spinnerBox->setContentsMargins(0, 0, 0, 0);
  addSpinner_ = new widgets::Spinner(add_, 20, 2, theme::AppTheme::barForeground());
  spinnerBox->addWidget(addSpinner_, 0, Qt::AlignCenter);
  addSpinner_->hide();
  bar_->addTrailing(add_);
  bar_->addTrailing(new widgets::SettingsAction(false, bar_));
  layout->addWidget(bar_);

  body_ = new QStackedWidget(this);
  empty_ = new widgets::EmptyHint(QString(), std::nullopt, nullptr, body_);
  // The order of the two addWidget calls matters: refresh() picks the hint as index 0 and the
  // pages as index 1.
  body_->addWidget(empty_);
  auto *pages = new QWidget(body_);
  // View and arrows are siblings without a layout, placed by hand in placeArrows(), so that the
  // arrows can lie over the picture.
  view_ = new detail::PagedView(pages);
  previous_ = new detail::NavArrow(false, pages);
  next_ = new detail::NavArrow(true, pages);
  pages->installEventFilter(this);
  body_->addWidget(pages);
  layout->addWidget(body_, 1);

  // The flow hands back the game to show and a callback to run once its slide is in place;
  // scrollToNew() does both.
  flow_ = new AlbumAddFlow(this, {mapType, adjType, difficulty},
                           [this](const SavedGamePtr &game, std::function<void()> shown) {
                             scrollToNew(game->uuid, std::move(shown));
                           });
  connect(flow_, &AlbumAddFlow::changed, this, &SlideshowScreen::refresh);
  connect(add_, &QToolButton::clicked, flow_, &AlbumAddFlow::addToAlbum);
  connect(view_, &detail::PagedView::pageChanged, this, &SlideshowScreen::pageChanged);
  connect(view_, &detail::PagedView::tapped, this, [this](int index) {
    if (scope_ != nullptr && gameOf(index)) openFromAlbum(this, scope_->session(), gameOf(index));
  });
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &SlideshowScreen::refresh);
}

// Answers the store's present record for the entry's uuid, as the one in games_ may have been
// replaced since it was read. A game that has left the store is still answered from games_, and an
// index outside the list gives null, which warmAround() relies on at the ends.
SavedGamePtr SlideshowScreen::gameOf(int index) const {
  if (index < 0 || index >= static_cast<int>(games_.size())) return nullptr;
  const SavedGamePtr &entry = games_[static_cast<size_t>(index)];
  if (scope_ != nullptr) {
    for (const SavedGamePtr &g : scope_->store().games()) {
      if (g->uuid == entry->uuid) return g;
    }
  }
  return entry;
}

// Takes the games in the store's order. Pages are matched to this list by index, so a call has to
// be followed by buildPages() before the view is used again.
void SlideshowScreen::readGames() {
  games_.clear();
  if (scope_ == nullptr) return;
  for (const SavedGamePtr &g : scope_->store().games()) {
    if (g->mapType == mapType_ && g->adjType == adjType_ && g->difficulty == difficulty_) {
      games_.push_back(g);
    }
  }
}

void SlideshowScreen::buildPages() {
  std::vector<QWidget *> pages;
  for (size_t i = 0; i < games_.size(); ++i) {
    // scope_ is set whenever this runs, since readGames() leaves the list empty without it. The
    // page starts without a parent; setPages() adopts it and disposes of the old ones.
    pages.push_back(new detail::SlidePage(*scope_, gameOf(static_cast<int>(i))));
  }
  view_->setPages(std::move(pages));
}

void SlideshowScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Every later show ends here, so the pages are built and the store is connected once. A show
  // that finds no scope leaves scope_ null and the next one tries again.
  if (scope_ != nullptr) return;
  scope_ = widgets::AppScope::of(this);
  if (scope_ == nullptr) return;
  readGames();
  const auto at = std::find_if(games_.begin(), games_.end(),
                               [this](const SavedGamePtr &g) { return g->uuid == slide_; });
  slideIndex_ = at == games_.end() ? 0 : static_cast<int>(at - games_.begin());
  buildPages();
  // Placed without reporting a change: an unknown slide records nothing.
  view_->blockSignals(true);
  view_->jumpTo(slideIndex_);
  view_->blockSignals(false);
  // A change in the store renews the pages' games but not their number: games_ is read again only
  // by setSlide() for an unknown slide and by scrollToNew().
  connect(&scope_->store(), &models::SavedGameStore::changed, this, [this] {
    for (int i = 0; i < view_->count(); ++i) {
      static_cast<detail::SlidePage *>(view_->page(i))->setGame(gameOf(i));
    }
    refresh();
  });
  refresh();
  // Warming waits for the event loop, so it does not hold up this show.
  QPointer<SlideshowScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->warmAround(self->slideIndex_);
  });
}

// Before the first show the uuid is just kept, and showEvent() looks it up.
void SlideshowScreen::setSlide(QString uuid) {
  if (uuid == slide_) return;
  slide_ = std::move(uuid);
  if (scope_ == nullptr) return;
  auto find = [this] {
    const auto at = std::find_if(games_.begin(), games_.end(),
                                 [this](const SavedGamePtr &g) { return g->uuid == slide_; });
    return at == games_.end() ? -1 : static_cast<int>(at - games_.begin());
  };
  int index = find();
  // A slide missing from the list may be newer than the list, so the store is read once more. The
  // rebuilt view is first put silently at the old index, and the search is repeated.
  if (index < 0) {
    readGames();
    buildPages();
    view_->blockSignals(true);
    view_->jumpTo(slideIndex_);
    view_->blockSignals(false);
    index = find();
  }
  if (index < 0 || index == slideIndex_) {
    refresh();
    return;
  }
  // The bar and arrows speak of the new slide at once, while the view follows from the event loop.
  // That jump has its signals on, so the move reaches pageChanged() and is recorded.
  slideIndex_ = index;
  refresh();
  QPointer<SlideshowScreen> self(this);
  QTimer::singleShot(0, this, [self, index] {
    if (self && pageStillShown(self)) self->view_->jumpTo(index);
  });
}

// Reads the store again, since the new game is not yet in games_, and goes to its slide. shown is
// called after the jump, or at once when the uuid is not found.
void SlideshowScreen::scrollToNew(const QString &uuid, std::function<void()> shown) {
  readGames();
  buildPages();
  const auto at = std::find_if(games_.begin(), games_.end(),
                               [&uuid](const SavedGamePtr &g) { return g->uuid == uuid; });
  view_->blockSignals(true);
  view_->jumpTo(slideIndex_);
  view_->blockSignals(false);
  if (at == games_.end()) {
    refresh();
    if (shown) shown();
    return;
  }
  const int index = static_cast<int>(at - games_.begin());
  slideIndex_ = index;
  refresh();
  QPointer<SlideshowScreen> self(this);
  // The screen is the timer's context, so neither the jump nor shown runs once the screen is
  // destroyed.
  QTimer::singleShot(0, this, [self, index, shown = std::move(shown)] {
    if (self && pageStillShown(self)) self->view_->jumpTo(index);
    if (shown) shown();
  });
}

void SlideshowScreen::pageChanged(int index) {
  if (index < 0 || index >= static_cast<int>(games_.size()) || scope_ == nullptr) return;
  // Set ahead of refresh(), which takes the position text and the arrows from it.
  slideIndex_ = index;
  refresh();
  warmAround(index);
  const QString uuid = games_[static_cast<size_t>(index)]->uuid;
  scope_->store().setExemplar(mapType_, adjType_, difficulty_, uuid);
  // Set before the session is told: should the same uuid come back through setSlide(), it ends at
  // the first check there.
  slide_ = uuid;
  scope_->session().setSlide(uuid);
}

void SlideshowScreen::warmAround(int index) {
  if (scope_ == nullptr) return;
  std::vector<SavedGamePtr> near;
  // Takes the slide and its two neighbours; at index 0, gameOf(-1) is null and just 0 and 1 are
  // warmed.
  for (int i = index - 1; i <= index + 1; ++i) {
    if (SavedGamePtr g = gameOf(i)) near.push_back(g);
  }
  if (!near.empty()) scope_->thumbnails().warm(near);
}

// Can be called at any time after construction, as it derives everything from the present state
// and records nothing. Without translations the texts stay as they are and the rest is still
// updated.
void SlideshowScreen::refresh() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  const bool any = !games_.empty();
  if (l10n != nullptr) {
    bar_->setTitle(l10n->albumSectionTitle(
        util::localizedVariant(*l10n, mapType_, adjType_).value_or(QString()),
        util::localized(*l10n, difficulty_)));
    position_->setText(
        any ? l10n->slideshowPosition(slideIndex_ + 1, static_cast<int>(games_.size()))
            : QString());
    share_->setToolTip(l10n->tooltipSharePuzzle());
    add_->setToolTip(l10n->tooltipNewGame());
    empty_->setTitle(l10n->gameListNoGamesYet());
    empty_->setSubtitle(l10n->gameListTapToStart());
  }
  // The clue colour reads on the dark bar of midnight only; elsewhere the bar's own.
  const QColor ink = theme::readableOn(theme::AppTheme::clueText(), theme::AppTheme::barColor(),
                                       theme::AppTheme::barForeground());
  position_->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
  position_->setVisible(any);
  share_->setVisible(any);
  add_->setEnabled(!flow_->adding());
  addSpinner_->setVisible(flow_->generating());
  // A zero icon size leaves the spinner alone in the button while a puzzle is generated.
  add_->setIconSize(flow_->generating() ? QSize(0, 0)
                                        : QSize(widgets::kBarIconSide, widgets::kBarIconSide));
  body_->setCurrentIndex(any ? 1 : 0);
  // With three games the first slide shows only next, the second both and the last only previous.
  previous_->setVisible(any && slideIndex_ >= 1);
  next_->setVisible(any && slideIndex_ < static_cast<int>(games_.size()) - 1);
  placeArrows();
  update();
}

void SlideshowScreen::placeArrows() {
  QWidget *pages = view_->parentWidget();
  view_->setGeometry(pages->rect());
  const int y = (pages->height() - previous_->height()) / 2;
  previous_->move(0, y);
  next_->move(pages->width() - next_->width(), y);
  // The view fills the same parent, so the arrows are raised to stay above it and get the mouse.
  previous_->raise();
  next_->raise();
}

void SlideshowScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeArrows();
}

bool SlideshowScreen::eventFilter(QObject *watched, QEvent *event) {
  // The stack sizes this widget itself, so its own resize is watched too. The event is not
  // consumed and still reaches the widget.
  if (watched == view_->parentWidget() && event->type() == QEvent::Resize) placeArrows();
  return QWidget::eventFilter(watched, event);
}

void SlideshowScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) refresh();
}

void SlideshowScreen::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

}  // namespace screens
