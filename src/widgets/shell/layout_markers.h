#pragma once

class QWidget;

namespace models {
class AlbumSession;
}

namespace widgets {

// True when the shorter side of the place's window is 600 logical pixels or more.
bool isTabletDevice(const QWidget *place);

// Marks the top of the two-pane layout; views below it learn the layout's session.
class SplitViewScope {
 public:
  static void mark(QWidget *host, models::AlbumSession *session);
  // The session of the nearest marked widget at or above the place, or null (the
  // one-pane layout).
  static models::AlbumSession *of(const QWidget *place);
};

// Marks the left pane of the two-pane layout.
class AlbumPane {
 public:
  static void mark(QWidget *host);
  static bool of(const QWidget *place);
};

}  // namespace widgets
