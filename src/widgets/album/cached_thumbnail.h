#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "models/saved_game.h"
#include "models/thumbnail_cache.h"

namespace widgets {

// A game's board picture from the thumbnail cache, scaled to fit and centred; a box in
// the scheme's background colour until the picture is there. A new state of the same game
// keeps the old picture until the new one arrives. A view showing nothing looks again
// whenever the cache changes; one showing a picture only when its own game's picture
// arrives or goes, or every picture was cleared for new colours, and it keeps what it
// shows meanwhile.
class CachedThumbnail : public QWidget {
  Q_OBJECT

 public:
  CachedThumbnail(models::ThumbnailCache &cache, models::SavedGamePtr game,
                  QWidget *parent = nullptr);

  // Another record to show; nothing happens when its uuid and state are those shown.
  void setGame(models::SavedGamePtr game);
  const models::SavedGamePtr &game() const { return game_; }
  // The picture shown, if any.
  const std::optional<QImage> &image() const { return image_; }

  QSize sizeHint() const override { return {160, 160}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void resolve(bool sameGame);
  void lookAgain();
  void show(const QImage &image);
  // The picture at that size, scaled once per picture and size.
  const QImage &scaledFor(QSize side, qreal ratio);

  models::ThumbnailCache &cache_;
  models::SavedGamePtr game_;
  std::optional<QImage> image_;
  QImage scaled_;
  qint64 scaledKey_ = 0;
  // The state the image shows, and the one asked for.
  std::optional<int64_t> shownSignature_;
  std::optional<QString> pendingKey_;
};

}  // namespace widgets
