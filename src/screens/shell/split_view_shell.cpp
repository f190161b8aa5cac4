/*
 * Lays out an album pane of bounded width, a one-pixel divider and a holder that takes the
 * remaining width. The window width drives the left side through resizeEvent. The album session
 * drives the right side: its change notifications run showGame, which swaps the game screen or the
 * empty pane only when the session's game key differs from the one last shown. Colours are read at
 * paint time, so a scheme change needs only a repaint.
 */
#include "screens/shell/split_view_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/app_localizations.h"
#include "models/album_session.h"
#include "screens/game/game_screen.h"
#include "screens/shell/album_navigator.h"
#include "theme/app_theme.h"
#include "widgets/common/empty_hint.h"
#include "widgets/shell/album_handle.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/layout_markers.h"
#include "widgets/shell/settings_action.h"

namespace screens {

namespace {

// Filled with a colour role of the scheme, repainted when the scheme changes.
class Filled : public QWidget {
 public:
  // The role is kept as a function, not as a colour, so each paint reads the current scheme.
  Filled(QColor (*role)(), QWidget *parent) : QWidget(parent), role_(role) {
    connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
            qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), role_()); }

 private:
  QColor (*role_)();
};

}  // namespace

int albumPaneWidth(int windowWidth) {
  // A width of 1001 gives 380.38, truncated to 380; 700 falls below the range and gives 300; 1300
  // lies above it and gives 460.
  return std::clamp(static_cast<int>(0.38 * windowWidth), 300, 460);
}

EmptyPane::EmptyPane(QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new widgets::AppBar(this);
  bar->setBackShown(false);
  bar->addTrailing(new widgets::SettingsAction(false, bar));
  layout->addWidget(bar);
  hint_ = new widgets::EmptyHint(QString(), std::nullopt, nullptr, this);
  layout->addWidget(hint_, 1);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          qOverload<>(&QWidget::update));
  retranslate();
}

void EmptyPane::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void EmptyPane::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

void EmptyPane::showEvent(QShowEvent *event) {
  retranslate();
  QWidget::showEvent(event);
}

void EmptyPane::retranslate() {
  // The lookup starts at this widget and may find no catalog. The title then stays as it was until
  // a later show or language change tries again.
  if (const AppLocalizations *catalog = AppLocalizations::of(this)) {
    static_cast<widgets::EmptyHint *>(hint_)->setTitle(catalog->emptyPanePickAPuzzle());
  }
}

SplitViewShell::SplitViewShell(models::AlbumSession &session, models::AppSettings &settings,
                               widgets::AlbumHandle &handle, QWidget *parent)
    : QWidget(parent), session_(session), handle_(handle) {
  widgets::SplitViewScope::mark(this, &session_);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  pane_ = new QWidget(this);
  widgets::AlbumPane::mark(pane_);
  auto *paneLayout = new QVBoxLayout(pane_);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  navigator_ = new AlbumNavigator(session_, settings, true, pane_);
  paneLayout->addWidget(navigator_);
  row->addWidget(pane_);
  divider_ = new Filled(&theme::AppTheme::gridLine, this);
  divider_->setFixedWidth(1);
  row->addWidget(divider_);
  gameHolder_ = new QWidget(this);
  auto *gameLayout = new QVBoxLayout(gameHolder_);
  gameLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(gameHolder_, 1);
  handle_.attach(&session_, navigator_->stack());
  connect(&session_, &models::AlbumSession::changed, this, &SplitViewShell::showGame);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          qOverload<>(&QWidget::update));
  showGame();
}

// The destructor body runs before QWidget deletes the children, so the navigator and its stack
// still exist here.
SplitViewShell::~SplitViewShell() { handle_.detach(navigator_->stack()); }

void SplitViewShell::resizeEvent(QResizeEvent *event) {
  // Only the game holder stretches, so it takes the rest: at 1001 wide that is 1001 - 380 - 1 =
  // 620.
  pane_->setFixedWidth(albumPaneWidth(event->size().width()));
  QWidget::resizeEvent(event);
}

void SplitViewShell::showGame() {
  if (session_.disposed()) return;
  const models::SavedGamePtr game = session_.openGame();
  const QString key = game ? session_.gameKey() : QString();
  // The null check lets the first call through, although the empty key of "no game" equals the
  // initial gameKey_. Later notifications with an unchanged key keep the screen and whatever state
  // it holds.
  if (game_ != nullptr && key == gameKey_) return;
  gameKey_ = key;
  if (game_ != nullptr) {
    game_->hide();
    // Deletion waits for the event loop, because this slot may run while a call from the old
    // screen is still on the stack. Hiding it first keeps it from sharing the holder with its
    // successor meanwhile.
    game_->deleteLater();
  }
  if (game) {
    models::AlbumSession *owner = &session_;
    game_ = new GameScreen(
        std::nullopt, game,
        [owner](models::SavedGamePtr adopted) { owner->adopt(std::move(adopted)); }, nullptr,
        defaultGameScreenHooks(), gameHolder_);
  } else {
    game_ = new EmptyPane(gameHolder_);
  }
  gameHolder_->layout()->addWidget(game_);
  game_->show();
}

void SplitViewShell::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), theme::AppTheme::bg());
}

}  // namespace screens
