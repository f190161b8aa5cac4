/*
 * Turns the session's album path and open game into a stack of widget pages and carries closed
 * pages back into the session. A session change or a flip of the slideshow setting runs rebuild(),
 * which lists the wanted pages as keyed descriptions, hands them to the page stack and then
 * refreshes those that take updates. In the other direction, a popped page's stored level tells
 * the session which part of the path to drop. Session and settings are held by reference and must
 * outlive the navigator.
 */
#include "screens/shell/album_navigator.h"

#include <QVBoxLayout>
#include <QVariant>

#include "models/album_session.h"
#include "models/app_settings.h"
#include "screens/album/difficulty_screen.h"
#include "screens/album/game_list_screen.h"
#include "screens/album/home_screen.h"
#include "screens/album/slideshow_screen.h"
#include "screens/game/game_screen.h"
#include "widgets/shell/shared_element.h"

namespace screens {

namespace {

constexpr char kLevelProperty[] = "grivelleAlbumLevel";

QString nameOf(auto value) { return QString::fromLatin1(name(value)); }

// Stores the level on the widget itself, since the stack's popped signal hands back only a key and
// a widget; albumLevelOf() reads it from there.
QWidget *withLevel(QWidget *page, std::optional<models::AlbumLevel> level) {
  if (level) page->setProperty(kLevelProperty, static_cast<int>(*level));
  return page;
}

}  // namespace

std::optional<models::AlbumLevel> albumLevelOf(const QWidget *page) {
  if (page == nullptr) return std::nullopt;
  const QVariant value = page->property(kLevelProperty);
  // An unset property reads as an invalid QVariant, which keeps an untagged page apart from a
  // level whose number is 0.
  if (!value.isValid()) return std::nullopt;
  return static_cast<models::AlbumLevel>(value.toInt());
}

// Each deeper page is added only inside the condition of the one below it. For a path with
// variant, difficulty and slide, in the pane with the slideshow off, the result is home, variant
// and difficulty, and the slide becomes the list's scroll target.
std::vector<AlbumPage> albumPages(models::AlbumSession &session, bool slideshow, bool inPane) {
  using models::AlbumLevel;
  const bool slidesShown = !inPane || slideshow;
  const models::AlbumPath &path = session.path();
  std::vector<AlbumPage> pages;
  pages.push_back({QStringLiteral("album"),
                   AlbumLevel::home,
                   [] { return withLevel(new HomeScreen, AlbumLevel::home); },
                   {}});
  bool slidesBelowGame = false;
  if (path.mapType() && path.adjType()) {
    const puzzle::SudokuMapType map = *path.mapType();
    const puzzle::SudokuAdjType adj = *path.adjType();
    const QString variantKey = QStringLiteral("album/") + nameOf(map) + u'.' + nameOf(adj);
    pages.push_back(
        {variantKey,
         AlbumLevel::variant,
         [map, adj] { return withLevel(new DifficultyScreen(map, adj), AlbumLevel::variant); },
         {}});
    if (path.difficulty()) {
      const puzzle::SudokuDifficulty difficulty = *path.difficulty();
      const QString difficultyKey = variantKey + u'/' + nameOf(difficulty);
      // With the slides hidden, the path's slide says where the list scrolls; without one, or with
      // slides shown, the session's own target is used.
      std::optional<QString> scrollTo = slidesShown ? std::nullopt : path.slide();
      if (!scrollTo) scrollTo = session.scrollTo();
      pages.push_back({difficultyKey, AlbumLevel::difficulty,
                       [map, adj, difficulty, scrollTo] {
                         return withLevel(new GameListScreen(map, adj, difficulty, scrollTo),
                                          AlbumLevel::difficulty);
                       },
                       [scrollTo](QWidget *page) {
                         // The cast gives null for a null page or another type, so the refresh
                         // then does nothing.
                         if (auto *list = dynamic_cast<GameListScreen *>(page))
                           list->setScrollTo(scrollTo);
                       }});
      if (path.slide() && slidesShown) {
        const QString slide = *path.slide();
        // The key leaves out the slide's id: moving to another slide keeps the key, and the
        // refresh below passes the new slide on.
        pages.push_back({difficultyKey + QStringLiteral("/slides"), AlbumLevel::slide,
                         [map, adj, difficulty, slide] {
                           return withLevel(new SlideshowScreen(map, adj, difficulty, slide),
                                            AlbumLevel::slide);
                         },
                         [slide](QWidget *page) {
                           if (auto *show = dynamic_cast<SlideshowScreen *>(page)) {
                             show->setSlide(slide);
                           }
                         }});
        slidesBelowGame = true;
      }
    }
  }
  const models::SavedGamePtr game = session.openGame();
  if (game && !inPane) {
    std::optional<QString> tag;
    // The tag is set only when a slideshow page lies directly beneath the game.
    if (slidesBelowGame) tag = QStringLiteral("slide_grid_") + game->uuid;
    models::AlbumSession *owner = &session;
    pages.push_back(
        {QStringLiteral("game/") + QString::number(session.generation()),
         std::nullopt,
         [tag, game, owner] {
           return new GameScreen(
               tag, game,
               [owner](models::SavedGamePtr adopted) { owner->adopt(std::move(adopted)); }, owner);
         },
         {}});
  }
  return pages;
}

void albumPageRemoved(models::AlbumSession &session, const QWidget *page) {
  // The game page carries no level, so closing it leaves the path alone here.
  if (std::optional<models::AlbumLevel> level = albumLevelOf(page)) session.removed(*level);
}

AlbumNavigator::AlbumNavigator(models::AlbumSession &session, models::AppSettings &settings,
                               bool inPane, QWidget *parent)
    : QWidget(parent),
      session_(session),
      settings_(settings),
      inPane_(inPane),
      slideshow_(settings.values().albumSlideshow),
      stack_(new widgets::PageStack(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);
  if (!inPane_) sharedElements_ = std::make_unique<widgets::SharedElementController>(stack_);
  connect(stack_, &widgets::PageStack::popped, this,
          [this](const QString &, QWidget *page) { albumPageRemoved(session_, page); });
  connect(stack_, &widgets::PageStack::changed, this, &AlbumNavigator::followStack);
  connect(&session_, &models::AlbumSession::changed, this, &AlbumNavigator::rebuild);
  connect(&settings_, &models::AppSettings::changed, this, [this] {
    // The signal also comes for other settings, which need no rebuild.
    if (settings_.values().albumSlideshow == slideshow_) return;
    slideshow_ = settings_.values().albumSlideshow;
    rebuild();
  });
  // Runs last, so the first pages are already reported through the connections above.
  rebuild();
}

// Defined here because the header only forward-declares SharedElementController, and unique_ptr
// needs the full type to delete it.
AlbumNavigator::~AlbumNavigator() = default;

bool AlbumNavigator::mayLeave() const { return stack_->depth() == 1 && !innerCanPop_; }

bool AlbumNavigator::back() {
  if (mayLeave()) return false;
  // The result of pop() is not passed on: the action counts as taken even if the page refuses.
  stack_->pop();
  return true;
}

void AlbumNavigator::followStack() {
  const bool canPop = stack_->depth() > 1;
  // Going from depth 1 to 2 emits the change, from 2 to 3 only navigated().
  if (canPop != innerCanPop_) {
    innerCanPop_ = canPop;
    emit innerCanPopChanged(innerCanPop_);
  }
  emit navigated();
}

void AlbumNavigator::rebuild() {
  if (session_.disposed()) return;
  const std::vector<AlbumPage> pages = albumPages(session_, slideshow_, inPane_);
  std::vector<widgets::PageSpec> specs;
  specs.reserve(pages.size());
  for (const AlbumPage &page : pages) specs.push_back({page.key, page.build});
  stack_->setPages(specs);
  // Must follow setPages(), which puts the pages under the keys looked up here.
  for (const AlbumPage &page : pages) {
    if (page.refresh) page.refresh(stack_->page(page.key));
  }
}

}  // namespace screens
