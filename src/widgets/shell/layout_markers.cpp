/*
 * Stores layout facts as dynamic properties on host widgets, which views read back by climbing
 * their parents, so neither side needs the other's class.
 */
#include "widgets/shell/layout_markers.h"

#include <algorithm>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "models/album_session.h"

namespace widgets {

bool isTabletDevice(const QWidget *place) {
  if (place == nullptr) return false;
  const QSize size = place->window()->size();
  // The window's current size counts, not the screen's: 800 by 600 passes, 1200 by 599 does not.
  return std::min(size.width(), size.height()) >= 600;
}

namespace {

constexpr char sessionProperty[] = "grivelleSplitViewSession";
constexpr char paneProperty[] = "grivelleAlbumPane";

}  // namespace

void SplitViewScope::mark(QWidget *host, models::AlbumSession *session) {
  host->setProperty(sessionProperty, QVariant::fromValue(static_cast<QObject *>(session)));
}

models::AlbumSession *SplitViewScope::of(const QWidget *place) {
  for (const QWidget *w = place; w != nullptr; w = w->parentWidget()) {
    const QVariant value = w->property(sessionProperty);
    // A host marked with a null session still holds a valid variant, so the climb stops there with
    // null.
    if (value.isValid()) return qobject_cast<models::AlbumSession *>(value.value<QObject *>());
  }
  return nullptr;
}

void AlbumPane::mark(QWidget *host) { host->setProperty(paneProperty, true); }

bool AlbumPane::of(const QWidget *place) {
  for (const QWidget *w = place; w != nullptr; w = w->parentWidget()) {
    if (w->property(paneProperty).toBool()) return true;
  }
  return false;
}

}  // namespace widgets
