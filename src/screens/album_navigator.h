#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/album_path.h"
#include "widgets/page_stack.h"

namespace models {
class AlbumSession;
class AppSettings;
}  // namespace models

namespace widgets {
class SharedElementController;
}

namespace screens {

// One page of the album stack: its key, its level (none on the game page), how to build
// it and how to tell a kept page of the path as it is now.
struct AlbumPage {
  QString key;
  std::optional<models::AlbumLevel> level;
  std::function<QWidget *()> build;
  std::function<void(QWidget *)> refresh;
};

// The album pages for the session's path and open game, bottom first. In the pane the
// slides show only with the slideshow setting, and the game never.
std::vector<AlbumPage> albumPages(models::AlbumSession &session, bool slideshow, bool inPane);
// The page stack closed a page: the path loses the page's level.
void albumPageRemoved(models::AlbumSession &session, const QWidget *page);
// The level an album page was built for, or none.
std::optional<models::AlbumLevel> albumLevelOf(const QWidget *page);

// The album as a stack of pages rebuilt from the session on each of its notifications and
// when the slideshow setting turns.
class AlbumNavigator : public QWidget {
  Q_OBJECT

 public:
  AlbumNavigator(models::AlbumSession &session, models::AppSettings &settings, bool inPane,
                 QWidget *parent = nullptr);
  ~AlbumNavigator() override;

  widgets::PageStack *stack() const { return stack_; }
  bool inPane() const { return inPane_; }
  // A back action: closes the top album page (which may refuse); false when only the
  // first page is left, so the enclosing page may take the action.
  bool back();

 private:
  void rebuild();

  models::AlbumSession &session_;
  models::AppSettings &settings_;
  bool inPane_;
  bool slideshow_;
  widgets::PageStack *stack_;
  std::unique_ptr<widgets::SharedElementController> sharedElements_;
};

}  // namespace screens
