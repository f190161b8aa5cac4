/*
 * Draws small pictures of saved games on a thread pool and keeps a limited number of them, one per
 * game, tied to the signature of the state drawn. get() answers from order_, joins a render
 * already running for the same state, or starts one; finishRender() stores the result, emits the
 * signals and then answers the waiting futures. A failure reaches the caller as a null image. The
 * lists and maps have no lock, so calls must come from one thread; the drawing at the end touches
 * no cache member.
 */
#include "models/thumbnail_cache.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "puzzle/binding/puzzle_ffi.h"
#include "theme/app_theme.h"
#include "util/async_error.h"
#include "util/off_thread.h"

namespace models {

// One running drawing and the promises it will answer. Its address also serves as identity:
// finishRender() compares pointers to tell whether rendering_ still holds this run.
struct ThumbnailCache::Render {
  std::vector<std::shared_ptr<QPromise<QImage>>> waiters;
};

namespace {

// Two states of one game get different keys, so they render separately and a failure of one does
// not block the next.
QString keyOf(const SavedGame &game) {
  return game.uuid + QLatin1Char('#') + QString::number(game.thumbSig);
}

QFuture<QImage> ready(QImage image) { return QtFuture::makeReadyFuture(std::move(image)); }

// Carries a worker's outcome back as a plain value, with exceptions already turned into text. An
// empty error with a null image still counts as a failure in finishRender().
struct Drawn {
  QImage image;
  QString error;
};

}  // namespace

ThumbnailCache::ThumbnailCache(QObject *parent) : ThumbnailCache(&detail::renderGame, parent) {}

ThumbnailCache::ThumbnailCache(Renderer renderer, QObject *parent, std::size_t stackBytes)
    : QObject(parent),
      renderer_(std::move(renderer)),
      pool_(std::clamp(QThread::idealThreadCount() / 2, 2, 4), stackBytes) {
  // The font database loads on the first text drawn: let that happen on the pool now
  // rather than in the first picture.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    util::startOnPool(pool_, [family = QGuiApplication::font().family()] {
      QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      painter.setFont(QFont(family));
      painter.drawText(0, 12, QStringLiteral("1"));
    });
  }
}

// dispose() comes first so that a late result stores and emits nothing. Queued work is then
// dropped, and running work is waited for while the members still exist.
ThumbnailCache::~ThumbnailCache() {
  dispose();
  pool_.clear();
  pool_.waitForDone();
}

std::list<ThumbnailCache::Entry>::iterator ThumbnailCache::find(const QString &uuid) {
  return std::find_if(order_.begin(), order_.end(),
                      [&uuid](const Entry &e) { return e.uuid == uuid; });
}

std::list<ThumbnailCache::Entry>::const_iterator ThumbnailCache::find(const QString &uuid) const {
  return std::find_if(order_.begin(), order_.end(),
                      [&uuid](const Entry &e) { return e.uuid == uuid; });
}

QFuture<QImage> ThumbnailCache::get(const SavedGamePtr &game) {
  if (!game || disposed_) return ready({});
  // Noted before any early return, so even a cache hit decides which state finishRender() treats
  // as newest.
  latest_.insert(game->uuid, game->thumbSig);
  auto at = find(game->uuid);
  if (at != order_.end() && at->signature == game->thumbSig) {
    // order_ runs from least to most recently asked for. Splicing moves the entry to the end
    // without copying it, and the front is what gets dropped when the cache is full.
    order_.splice(order_.end(), order_, at);
    return ready(order_.back().image);
  }
  const QString key = keyOf(*game);
  if (failed_.contains(key)) return ready({});
  auto promise = std::make_shared<QPromise<QImage>>();
  promise->start();
  QFuture<QImage> future = promise->future();
  if (auto running = rendering_.value(key)) {
    running->waiters.push_back(promise);
    return future;
  }
  auto render = std::make_shared<Render>();
  render->waiters.push_back(promise);
  rendering_.insert(key, render);
  ++rendersStarted_;
  // Colours and font are taken here, on this thread, when the render starts.
  const theme::AppScheme scheme = theme::AppTheme::scheme();
  const QString family = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? QGuiApplication::font().family()
                             : QString();
  util::runOffThread(
      this,
      [renderer = renderer_, game, scheme, family] {
        try {
          return Drawn{renderer(*game, scheme, family), {}};
        } catch (const std::exception &e) {
          return Drawn{{}, QString::fromUtf8(e.what())};
        } catch (...) {
          return Drawn{{}, QStringLiteral("unknown failure")};
        }
      },
      [this, key, render, game](Drawn drawn) {
        finishRender(key, render, game, std::move(drawn.image), drawn.error);
      },
      pool_);
  return future;
}

void ThumbnailCache::finishRender(const QString &key, const std::shared_ptr<Render> &render,
                                  const SavedGamePtr &game, QImage image, const QString &error) {
  const auto answer = [&render](const QImage &result) {
    for (auto &waiter : render->waiters) {
      waiter->addResult(result);
      waiter->finish();
    }
  };
  if (disposed_) {
    answer({});
    return;
  }
  // False once clearAll() has emptied rendering_, even if a new render has since started under the
  // same key. Such a result still answers its own waiters but is not stored.
  const bool current = rendering_.value(key) == render;
  if (current) rendering_.remove(key);
  if (!error.isEmpty() || image.isNull()) {
    if (current) failed_.insert(key, true);
    util::reportAsyncError(QStringLiteral("thumbnail of %1 not drawn: %2")
                               .arg(game->uuid, error.isEmpty() ? QStringLiteral("empty") : error));
    answer({});
    return;
  }
  auto old = find(game->uuid);
  // A render of an older state that ends after a newer one's leaves the newer picture.
  const bool newest = latest_.value(game->uuid) == game->thumbSig;
  // An older state is stored only when the game has no picture yet. If states 1 and 2 are both
  // asked for and 1 ends first, it shows until 2 replaces it; if 2 ends first, 1 is not stored.
  if (current && (newest || old == order_.end())) {
    // The game's old entry goes before the capacity check, so replacing a picture does not push
    // out another game's.
    if (old != order_.end()) order_.erase(old);
    while (static_cast<int>(order_.size()) >= kCapacity) order_.pop_front();
    order_.push_back({game->uuid, image, game->thumbSig});
    emit changed();
    emit changedFor(game->uuid);
  }
  answer(image);
}

// A picture of another state counts as absent. Unlike get(), this starts no render and leaves the
// order of use alone.
std::optional<QImage> ThumbnailCache::imageFor(const SavedGame &game) const {
  auto at = find(game.uuid);
  if (at == order_.end() || at->signature != game.thumbSig) return std::nullopt;
  return at->image;
}

bool ThumbnailCache::hasFresh(const SavedGame &game) const { return imageFor(game).has_value(); }

void ThumbnailCache::warm(const std::vector<SavedGamePtr> &games) {
  for (const SavedGamePtr &game : games) {
    // The future is dropped on purpose: the picture arrives through order_ and the signals.
    if (game && !hasFresh(*game)) get(game);
  }
}

void ThumbnailCache::evict(const QString &uuid) {
  auto at = find(uuid);
  if (at == order_.end()) return;
  order_.erase(at);
  if (disposed_) return;
  emit changed();
  emit changedFor(uuid);
}

// Running renders go on and answer their waiters. failed_ is kept, so a state that could not be
// drawn still gives a null image afterwards. The empty uuid in changedFor() stands for no single
// game.
void ThumbnailCache::clearAll() {
  order_.clear();
  rendering_.clear();
  latest_.clear();
  if (disposed_) return;
  emit changed();
  emit changedFor(QString());
}

void ThumbnailCache::dispose() {
  disposed_ = true;
  order_.clear();
  rendering_.clear();
  latest_.clear();
}

// --- drawing

namespace detail {

QImage renderGame(const SavedGame &game, const theme::AppScheme &scheme,
                  const QString &fontFamily) {
  std::array<CellData, 81> cells;
  {
    puzzle::PuzzleFFI instance;
    // Disposes of the instance on every way out of the block, including an exception from
    // restoring. The cells are copied out first, so painting needs no instance.
    struct Release {
      puzzle::PuzzleFFI &instance;
      ~Release() { instance.dispose(); }
    } release{instance};
    instance.restoreBytes(game.puzzleBytes);
    instance.setupLoaded(game.mapType, game.adjType);
    for (int i = 0; i < 81; ++i) cells[static_cast<size_t>(i)] = instance.getCell(i);
  }
  const auto color = [](std::uint32_t argb) { return QColor::fromRgba(argb); };
  constexpr int S = ThumbnailCache::kSize;
  constexpr double b = S / 9.0;
  // Three small boxes and four one-pixel gaps fill a cell. With b = 40, c is 12 and d is 13: boxes
  // start at 1, 14 and 27, and the last ends at 39.
  constexpr double c = (b - 4) / 3;
  constexpr double d = c + 1;

  QImage image(S, S, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  // Fills and lines on whole pixels: crisp, and the cells tile the picture without gaps.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QPen thin(theme::cellLineOf(scheme), 1);
  const QPen thick(theme::cellBorderOf(scheme), 3);
  const std::vector<int> colors = game.groupColors();  // nine, missing ones 0
  const auto cellRect = [&](int q, int r) { return QRectF(q * b, r * b, b, b); };

  for (int i = 0; i < 81; ++i) {
    const CellData &cell = cells[static_cast<size_t>(i)];
    const int r = i / 9, q = i % 9;
    // Clamped because it indexes the nine colours. On a square map the parity picks the colour
    // instead: group 4 gets 0, group 5 gets 1.
    const int group = std::clamp(cell.group, 0, 8);
    const int index = game.mapType == SudokuMapType::square
                          ? group % 2
                          : std::clamp(colors[static_cast<size_t>(group)], 0, 3);
    p.fillRect(cellRect(q, r), color(scheme.groupColor(index)));
    // Bits 1 to 9 stand for the candidates, so 2 and 5 together are 4 + 32 = 36; the mask ignores
    // bit 0. A small-mode cell with none set gets a 3 by 3 chequer.
    if (cell.smallMode && (cell.candidates & 0x3FE) == 0) {
      for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h)
          p.fillRect(QRectF(q * b + 1 + h * d, r * b + 1 + v * d, c, c),
                     color((h + v) % 2 == 0 ? scheme.checkerLight : scheme.checkerDark));
    }
  }
  const auto groupOf = [&](int i) { return cells[static_cast<size_t>(i)].group; };
  for (int i = 0; i < 81; ++i) {
    const int r = i / 9, q = i % 9;
    // Each cell draws only its right and bottom edges, so inner lines are drawn once. The last
    // column is skipped because i + 1 would be in the next row.
    if (q < 8) {
      p.setPen(groupOf(i) == groupOf(i + 1) ? thin : thick);
      p.drawLine(QPointF((q + 1) * b, r * b), QPointF((q + 1) * b, (r + 1) * b));
    }
    if (r < 8) {
      p.setPen(groupOf(i) == groupOf(i + 9) ? thin : thick);
      p.drawLine(QPointF(q * b, (r + 1) * b), QPointF((q + 1) * b, (r + 1) * b));
    }
  }

  p.setRenderHint(QPainter::Antialiasing, true);
  QFont pencil(fontFamily);
  pencil.setPixelSize(static_cast<int>((b - 5) / 3));
  p.setFont(pencil);
  p.setPen(color(scheme.pencilText));
  for (int i = 0; i < 81; ++i) {
    const CellData &cell = cells[static_cast<size_t>(i)];
    if (!cell.smallMode || cell.given || (cell.candidates & 0x3FE) == 0) continue;
    const int r = i / 9, q = i % 9;
    for (int k = 1; k <= 9; ++k) {
      if (!(cell.candidates & (1 << k))) continue;
      // Candidate 6 gives column 5 % 3 = 2 and row 5 / 3 = 1: the right box of the middle row.
      const QRectF box(q * b + 1 + ((k - 1) % 3) * d, r * b + 1 + ((k - 1) / 3) * d, c, c);
      p.drawText(box, Qt::AlignCenter, QString::number(k));
    }
  }

  QFont clue(fontFamily);
  clue.setPixelSize(static_cast<int>(0.55 * b));
  clue.setWeight(QFont::Bold);
  QFont user(fontFamily);
  user.setPixelSize(static_cast<int>(0.55 * b));
  user.setWeight(QFont::Normal);
  user.setItalic(true);
  for (int i = 0; i < 81; ++i) {
    const CellData &cell = cells[static_cast<size_t>(i)];
    const int r = i / 9, q = i % 9;
    if (cell.given) {
      p.setFont(clue);
      p.setPen(color(scheme.clueText));
      p.drawText(cellRect(q, r), Qt::AlignCenter, QString::number(cell.solution));
    } else if (cell.userDigit >= 1 && cell.userDigit <= 9 && !cell.smallMode) {
      // A wrong digit is coloured as an error only when the game checks answers; otherwise it
      // looks like any other.
      const bool wrong = game.checkAnswer && cell.userDigit != cell.solution;
      p.setFont(user);
      p.setPen(color(wrong ? scheme.errorText : scheme.userText));
      p.drawText(cellRect(q, r), Qt::AlignCenter, QString::number(cell.userDigit));
    }
  }

  if (game.adjType == SudokuAdjType::xSudoku) {
    // A diagonal band this wide measures b / 2 across horizontally, 20 pixels for b = 40. The clip
    // to each cell stops it spilling into side neighbours at the corners.
    QPen glow(color(scheme.goldGlow), std::sqrt(2.0) * b / 4);
    glow.setCapStyle(Qt::FlatCap);
    p.setPen(glow);
    for (int i = 0; i < 9; ++i) {
      const QRectF down = cellRect(i, i);
      p.setClipRect(down);
      p.drawLine(down.topLeft(), down.bottomRight());
      const QRectF up = cellRect(8 - i, i);
      p.setClipRect(up);
      p.drawLine(up.topRight(), up.bottomLeft());
    }
    // Without this the frame below would be clipped to the last diagonal cell.
    p.setClipping(false);
  }

  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(thick);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0, 0, S, S));
  // Ends painting before the return, which may move or copy the image while the painter would
  // still be active on it.
  p.end();
  return image;
}

}  // namespace detail

}  // namespace models
