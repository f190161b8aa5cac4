#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/album_path.h"
#include "widgets/shell/page_stack.h"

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
  // The album stack's last answer to whether it can close a page.
  bool innerCanPop() const { return innerCanPop_; }
  // True when a back action may close the page that holds the album: one page is left
  // and the stack last said it could not close one.
  bool mayLeave() const;
  // A back action: false when the enclosing page may take it; otherwise the album stack
  // is asked to close its top page, which may refuse, and the action is taken.
  bool back();

 signals:
  // The album stack opened or closed pages.
  void navigated();
  void innerCanPopChanged(bool canPop);

 private:
  void rebuild();
  void followStack();

  models::AlbumSession &session_;
  models::AppSettings &settings_;
  bool inPane_;
  bool slideshow_;
  bool innerCanPop_ = false;
  widgets::PageStack *stack_;
  std::unique_ptr<widgets::SharedElementController> sharedElements_;
};

}  // namespace screens
