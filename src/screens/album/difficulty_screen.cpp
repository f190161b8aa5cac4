/*
 * Shows one row per difficulty for a fixed mapType_ and adjType_, and sends the session to the
 * chosen kind when a row is clicked. Nothing is listed until a show finds the app scope; from then
 * on store, palette and language changes all end in rebuild. The first rebuild creates the rows
 * and later ones refill them, so rows_, thumbs_ and the difficulty codes share one index.
 */
#include "screens/album/difficulty_screen.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "models/saved_game_store.h"
#include "theme/app_theme.h"
#include "util/puzzle_labels.h"
#include "widgets/album/album_row.h"
#include "widgets/album/thumbnail_box.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/settings_action.h"

namespace screens {

using puzzle::SudokuDifficulty;

DifficultyScreen::DifficultyScreen(puzzle::SudokuMapType mapType, puzzle::SudokuAdjType adjType,
                                   QWidget *parent)
    : QWidget(parent), mapType_(mapType), adjType_(adjType) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new widgets::AppBar(this);
  bar_->addTrailing(new widgets::SettingsAction(false, bar_));
  layout->addWidget(bar_);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  auto *body = new QWidget(scroll);
  body->setAutoFillBackground(false);
  list_ = new QVBoxLayout(body);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  // May fire before the first show; rebuild then returns at once because scope_ is still null.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &DifficultyScreen::rebuild);
}

void DifficultyScreen::showEvent(QShowEvent *event) {
  // Once the scope is found this block is skipped, so a page shown again is not connected to the
  // store twice.
  if (scope_ == nullptr) {
    scope_ = widgets::AppScope::of(this);
    if (scope_ != nullptr) {
      connect(&scope_->store(), &models::SavedGameStore::changed, this, &DifficultyScreen::rebuild);
      rebuild();
    }
  }
  QWidget::showEvent(event);
}

void DifficultyScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) rebuild();
}

void DifficultyScreen::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

void DifficultyScreen::rebuild() {
  if (scope_ == nullptr) return;
  const AppLocalizations *l10n = AppLocalizations::of(this);
  if (l10n != nullptr) {
    bar_->setTitle(l10n->difficultyScreenTitle(
        util::localizedVariant(*l10n, mapType_, adjType_).value_or(QString())));
  }
  models::SavedGameStore &store = scope_->store();
  // Read before the loop, which fills rows_: asked inside it, the answer would turn false after
  // the first row and thumbs_[1] would be used before it exists.
  const bool first = rows_.empty();
  for (int code = 0; code < puzzle::kDifficultyCount; ++code) {
    const SudokuDifficulty difficulty = puzzle::difficultyFromCode(code);
    const auto i = static_cast<size_t>(code);
    const models::SavedGamePtr exemplar = store.exemplarFor(mapType_, adjType_, difficulty);
    if (first) {
      // A divider goes above each row but the top one, so three rows would have two.
      if (code > 0) {
        dividers_.push_back(new QFrame(this));
        dividers_.back()->setFixedHeight(1);
        list_->addWidget(dividers_.back());
      }
      auto *thumb = new widgets::ThumbnailBox(*scope_, exemplar, 48, 24);
      auto *row = new widgets::AlbumRow(thumb, QFont::DemiBold, this);
      connect(row, &widgets::AlbumRow::clicked, this, [this, difficulty] {
        selected_ = difficulty;
        // Takes the difficulty's number to be its row index: for number 3 only rows_[3] is
        // selected, and the earlier choice is cleared in the same pass.
        for (size_t j = 0; j < rows_.size(); ++j) {
          rows_[j]->setSelected(static_cast<int>(j) == static_cast<int>(difficulty));
        }
        if (scope_ != nullptr) {
          scope_->session().goTo(models::AlbumPath(mapType_, adjType_, difficulty));
        }
      });
      rows_.push_back(row);
      thumbs_.push_back(thumb);
      list_->addWidget(row);
    } else {
      thumbs_[i]->setGame(exemplar);
    }
    widgets::AlbumRow *row = rows_[i];
    const auto count = std::count_if(store.games().begin(), store.games().end(),
                                     [this, difficulty](const models::SavedGamePtr &g) {
                                       return g->mapType == mapType_ && g->adjType == adjType_ &&
                                              g->difficulty == difficulty;
                                     });
    if (l10n != nullptr) {
      row->setTexts(util::localized(*l10n, difficulty),
                    l10n->savedCountLabel(static_cast<int>(count)));
    }
    // An empty selected_ equals no difficulty, so before the first click each row is unselected.
    row->setSelected(selected_ == difficulty);
    // A palette change alters neither the texts nor the selection, so the repaint is asked for
    // outright.
    row->update();
  }
  widgets::finishRowList(list_, rows_, dividers_, first);
}

}  // namespace screens
