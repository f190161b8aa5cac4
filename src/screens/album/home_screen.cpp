/*
 * Lists one row for each entry of kVariants and goes to that variant's page when the row is
 * clicked. attach waits for a show that finds the app scope; after it, store, palette and language
 * changes refill the rows through rebuildRows. Apart from that, the first paint schedules startUp,
 * which joins the shared start-up run and reports its failures. kVariants, rows_ and thumbs_ are
 * matched by index.
 */
#include "screens/album/home_screen.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "app_version.h"
#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "screens/album/startup.h"
#include "screens/sharing/import_screen.h"
#include "theme/app_theme.h"
#include "util/puzzle_labels.h"
#include "widgets/common/app_icons.h"
#include "widgets/album/album_row.h"
#include "widgets/album/thumbnail_box.h"
#include "widgets/common/app_title.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/settings_action.h"

namespace screens {

using puzzle::SudokuAdjType;
using puzzle::SudokuMapType;

namespace {

// The order here is the order of the rows, and the position ties a variant to its row: index 2 is
// irregular with normal, shown third.
constexpr std::array<std::pair<SudokuMapType, SudokuAdjType>, 4> kVariants = {{
    {SudokuMapType::square, SudokuAdjType::normal},
    {SudokuMapType::square, SudokuAdjType::xSudoku},
    {SudokuMapType::irregular, SudokuAdjType::normal},
    {SudokuMapType::irregular, SudokuAdjType::xSudoku},
}};

constexpr std::chrono::seconds kStartupMessageShown(8);

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  // Set for the class, not for one title, and before the AppTitle below is made. The function
  // takes the catalogue and a short-form flag instead of holding a fixed text.
  widgets::AppTitle::setText([](const AppLocalizations &catalog, bool shortForm) {
    return appBarTitle(catalog, shortForm);
  });
  bar_->setTitleWidget(new widgets::AppTitle(bar_));
  import_ = new QToolButton(bar_);
  import_->setObjectName(QStringLiteral("import"));
  widgets::setBarIcon(import_, widgets::AppIcon::import);
  bar_->addTrailing(import_);
  connect(import_, &QToolButton::clicked, this, [this] { pushImportScreen(this); });
  bar_->addTrailing(new widgets::SettingsAction(false, bar_));
  layout->addWidget(bar_);
  auto *body = new QWidget(this);
  list_ = new QVBoxLayout(body);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  layout->addWidget(body, 1);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &HomeScreen::rebuildRows);
}

void HomeScreen::attach() {
  // A second show returns here, so the store is connected once; while no scope is found, each show
  // tries again.
  if (scope_ != nullptr) return;
  scope_ = widgets::AppScope::of(this);
  if (scope_ == nullptr) return;
  connect(&scope_->store(), &models::SavedGameStore::changed, this, &HomeScreen::rebuildRows);
  rebuildRows();
}

void HomeScreen::showEvent(QShowEvent *event) {
  attach();
  QWidget::showEvent(event);
}

void HomeScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) rebuildRows();
}

void HomeScreen::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::AppTheme::bg());
  // The flag is raised at the first paint, not when the timer fires, so further paints in between
  // do not queue startUp twice.
  if (!painted_) {
    painted_ = true;
    // After this frame, not inside it.
    QTimer::singleShot(0, this, &HomeScreen::startUp);
  }
}

void HomeScreen::rebuildRows() {
  if (scope_ == nullptr) return;
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n != nullptr) import_->setToolTip(l10n->tooltipImportPuzzle());
  models::SavedGameStore &store = scope_->store();
  // True only for the call that builds the rows; it is read ahead of the loop because the loop
  // fills rows_.
  const bool first = rows_.empty();
  for (size_t i = 0; i < kVariants.size(); ++i) {
    const auto [map, adj] = kVariants[i];
    if (first) {
      if (i > 0) {
        dividers_.push_back(divider(this));
        list_->addWidget(dividers_.back());
      }
      auto *thumb = new widgets::ThumbnailBox(*scope_, store.typeExemplarFor(map, adj), 56, 28);
      auto *row = new widgets::AlbumRow(thumb, QFont::Bold, this);
      connect(row, &widgets::AlbumRow::clicked, this, [this, map, adj] {
        selected_ = Variant(map, adj);
        // Rows are matched to the choice by comparing pairs at the same index. The pairs are
        // distinct, so exactly one row is selected and the previous one is cleared.
        for (size_t j = 0; j < rows_.size(); ++j) rows_[j]->setSelected(kVariants[j] == *selected_);
        if (scope_ != nullptr) scope_->session().goTo(models::AlbumPath(map, adj));
      });
      rows_.push_back(row);
      thumbs_.push_back(thumb);
      list_->addWidget(row);
    } else {
      thumbs_[i]->setGame(store.typeExemplarFor(map, adj));
    }
    widgets::AlbumRow *row = rows_[i];
    // Difficulty is not tested, so a row's number covers the variant's games of all difficulties.
    const auto count = std::count_if(store.games().begin(), store.games().end(),
                                     [map, adj](const models::SavedGamePtr &g) {
                                       return g->mapType == map && g->adjType == adj;
                                     });
    if (l10n != nullptr) {
      row->setTexts(util::localizedVariant(*l10n, map, adj).value_or(QString()),
                    l10n->gameListSavedGamesCount(static_cast<int>(count)));
    }
    row->setSelected(selected_ == Variant(map, adj));
    row->update();
  }
  widgets::finishRowList(list_, rows_, dividers_, first);
}

void HomeScreen::startUp() {
  widgets::AppScope *scope = widgets::AppScope::of(this);
  if (scope == nullptr) return;
  std::shared_ptr<detail::Startup> run = 
      detail::Startup::of(scope->store(), scope->queue(), scope->options().failStartupStep);
  QPointer<HomeScreen> page(this);
  // The handler holds run as well as the page pointer, so the reported flag is still there when
  // the outcome arrives.
  run->done().then(this, [page, run](const detail::StartupOutcome &outcome) {
    // A page that is gone or not visible leaves reported unset, so another page joined to the same
    // run can still tell the player.
    if (!page || !page->isVisible() || run->reported) return;
    run->reported = true;
    // The storage-note banner never shows on this platform.
    const AppLocalizations *l10n = AppLocalizations::of(page);
    if (l10n == nullptr) return;
    const QStringList texts = startupMessages(outcome.failed, *l10n, outcome.storage);
    // No texts means nothing to tell, and no message appears; several are joined into one, a line
    // each.
    if (!texts.isEmpty()) {
      widgets::showFloatingMessage(page, texts.join(QLatin1Char('\n')), kStartupMessageShown);
    }
  });
}

}  // namespace screens
