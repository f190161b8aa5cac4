#include "widgets/album/cached_thumbnail.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <array>
#include <utility>

#include "models/puzzle_state.h"
#include "theme/app_theme.h"
#include "widgets/common/pixel_lines.h"

namespace widgets {

namespace {

QString keyOf(const models::SavedGame &game) {
  return game.uuid + QLatin1Char('#') + QString::number(game.thumbSig);
}

// The group of each cell: the boxes on a square map, else the groups the state holds.
std::array<int, 81> groupsOf(const models::SavedGame &game) {
  std::array<int, 81> groups{};
  const std::vector<int32_t> held = cluesAndRegions(game.puzzleBytes).regions;
  for (int i = 0; i < 81; ++i) {
    groups[static_cast<size_t>(i)] = game.mapType == models::SudokuMapType::square
                                         ? (i / 27) * 3 + (i % 9) / 3
                                         : held[static_cast<size_t>(i)];
  }
  return groups;
}

// Below this many pixels a cell, the lines inside a group are left out: scaled that far
// down they fade to a trace that tells nothing.
constexpr qreal kThinLinesFrom = 10;

// The picture's lines drawn again on the screen's pixels: scaled down, the picture's own
// lines are a fraction of a pixel wide and fade into the cells.
void drawCellLines(QImage &picture, const std::array<int, 81> &groups) {
  const QSizeF side = QSizeF(picture.size()) / picture.devicePixelRatio();
  const qreal w = side.width() / 9;
  const qreal h = side.height() / 9;
  QVector<QLineF> thin;
  QVector<QLineF> thick;
  for (int r = 0; r < 9; ++r) {
    for (int q = 0; q < 9; ++q) {
      const int i = r * 9 + q;
      const auto group = [&groups](int cell) { return groups[static_cast<size_t>(cell)]; };
      if (q < 8) {
        (group(i) == group(i + 1) ? thin : thick)
            .append(QLineF((q + 1) * w, r * h, (q + 1) * w, (r + 1) * h));
      }
      if (r < 8) {
        (group(i) == group(i + 9) ? thin : thick)
            .append(QLineF(q * w, (r + 1) * h, (q + 1) * w, (r + 1) * h));
      }
    }
  }
  for (const qreal at : {0.0, 9.0}) {
    thick.append(QLineF(at * w, 0, at * w, side.height()));
    thick.append(QLineF(0, at * h, side.width(), at * h));
  }
  // The board's widths on a card; a small picture keeps its borders a pixel wide.
  // Where the lines inside groups are left out, the groups' lines take a whole pixel.
  const qreal thickWidth = std::clamp(side.width() / 100, w >= kThinLinesFrom ? 0.5 : 1.0, 1.5);
  QPainter painter(&picture);
  // Cells of a few pixels, as in a list's small picture, would drown in lines a pixel wide:
  // there only the groups are drawn again.
  if (w >= kThinLinesFrom) widgets::fillPixelLines(painter, thin, 0.5, theme::AppTheme::cellLine());
  widgets::fillPixelLines(painter, thick, thickWidth, theme::AppTheme::cellBorder());
}

// The picture with the lines inside each group covered by the cells beside them: each
// thin line's strip is drawn over with the column (row) of the cell just before it.
QImage withoutThinLines(const QImage &picture, const std::array<int, 81> &groups) {
  QImage out = picture.copy();
  const qreal b = picture.width() / 9.0;
  const auto group = [&groups](int cell) { return groups[static_cast<size_t>(cell)]; };
  constexpr int kHalf = 2;  // the strip covers the line and its softened edges
  QPainter painter(&out);
  for (int r = 0; r < 9; ++r) {
    for (int q = 0; q < 9; ++q) {
      const int i = r * 9 + q;
      const int top = qRound(r * b) + kHalf + 1;
      const int left = qRound(q * b) + kHalf + 1;
      const int across = qRound(b) - 2 * (kHalf + 1);
      if (q < 8 && group(i) == group(i + 1)) {
        const int x = qRound((q + 1) * b);
        painter.drawImage(QRect(x - kHalf, top, 2 * kHalf + 1, across), picture,
                          QRect(x - kHalf - 2, top, 1, across));
      }
      if (r < 8 && group(i) == group(i + 9)) {
        const int y = qRound((r + 1) * b);
        painter.drawImage(QRect(left, y - kHalf, across, 2 * kHalf + 1), picture,
                          QRect(left, y - kHalf - 2, across, 1));
      }
    }
  }
  return out;
}

}  // namespace

CachedThumbnail::CachedThumbnail(models::ThumbnailCache &cache, models::SavedGamePtr game,
                                 QWidget *parent)
    : QWidget(parent), cache_(cache), game_(std::move(game)) {
  connect(&cache_, &models::ThumbnailCache::changedFor, this, [this](const QString &uuid) {
    // A view showing a picture waits for news of its own game; one showing nothing yet
    // looks at every notification.
    if (image_ && game_ && !uuid.isEmpty() && uuid != game_->uuid) return;
    lookAgain();
  });
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          qOverload<>(&QWidget::update));
  resolve(false);
}

void CachedThumbnail::setGame(models::SavedGamePtr game) {
  if (!game) return;
  const bool sameGame = game_ && game_->uuid == game->uuid;
  const bool sameState = sameGame && game_->thumbSig == game->thumbSig;
  game_ = std::move(game);
  if (!sameState) resolve(sameGame);
}

void CachedThumbnail::resolve(bool sameGame) {
  if (!game_) return;
  if (std::optional<QImage> fresh = cache_.imageFor(*game_)) {
    pendingKey_.reset();
    shownSignature_ = game_->thumbSig;
    show(*fresh);
    return;
  }
  if (!sameGame) {
    image_.reset();
    shownSignature_.reset();
    update();
  }
  const QString key = keyOf(*game_);
  if (pendingKey_ == key) return;
  pendingKey_ = key;
  QPointer<CachedThumbnail> self(this);
  const int64_t signature = game_->thumbSig;
  cache_.get(game_).then(this, [self, key, signature](QImage image) {
    if (!self || self->pendingKey_ != key) return;
    self->pendingKey_.reset();
    if (image.isNull()) return;  // failed: the placeholder or the old picture stays
    self->shownSignature_ = signature;
    self->show(image);
  });
}

void CachedThumbnail::lookAgain() {
  if (!game_) return;
  std::optional<QImage> fresh = cache_.imageFor(*game_);
  if (fresh) {
    // A new picture of the same state (new colours) replaces the one shown.
    if (!image_ || fresh->cacheKey() != image_->cacheKey()) {
      pendingKey_.reset();
      shownSignature_ = game_->thumbSig;
      show(*fresh);
    }
    return;
  }
  // Cleared or evicted: ask again, keeping the picture meanwhile.
  resolve(true);
}

void CachedThumbnail::show(const QImage &image) {
  image_ = image;  // the handle shown before goes with the assignment, after its frame
  update();
}

void CachedThumbnail::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!image_) {
    painter.fillRect(rect(), theme::AppTheme::bg());
    return;
  }
  QSize fitted = image_->size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint(0, 0), fitted);
  target.moveCenter(rect().center());
  painter.drawImage(target, scaledFor(target.size(), devicePixelRatioF()));
}

const QImage &CachedThumbnail::scaledFor(QSize side, qreal ratio) {
  const QSize pixels = (QSizeF(side) * ratio).toSize();
  if (scaledKey_ != image_->cacheKey() || scaled_.size() != pixels) {
    // The painter's filter samples a few source pixels per screen pixel, so thin grid
    // lines would drop out; a smooth scale averages the whole area instead.
    const bool small = game_ && side.width() / 9.0 < kThinLinesFrom;
    const QImage source = small ? withoutThinLines(*image_, groupsOf(*game_)) : *image_;
    scaled_ = pixels == source.size()
                  ? source.copy()
                  : source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(ratio);
    if (game_) drawCellLines(scaled_, groupsOf(*game_));
    scaledKey_ = image_->cacheKey();
  }
  return scaled_;
}

}  // namespace widgets
