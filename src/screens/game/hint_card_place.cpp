#include "screens/game/hint_card_place.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace screens::detail {

namespace {

// Between the card and what it leaves in sight.
constexpr double kGap = 4;
constexpr double kEpsilon = 1e-6;

bool holds(const QRectF &outer, const QRectF &inner) {
  return inner.left() >= outer.left() - kEpsilon && inner.top() >= outer.top() - kEpsilon &&
         inner.right() <= outer.right() + kEpsilon && inner.bottom() <= outer.bottom() + kEpsilon;
}

bool overlaps(const QRectF &a, const QRectF &b) {
  return a.left() < b.right() - kEpsilon && b.left() < a.right() - kEpsilon &&
         a.top() < b.bottom() - kEpsilon && b.top() < a.bottom() - kEpsilon;
}

// The stretches of [from, to] that none of the intervals covers, each with whether it
// reaches an end (lies beyond everything rather than between).
struct Stretch {
  double from = 0, to = 0;
  bool outer = false;
};

std::vector<Stretch> uncovered(double from, double to, std::vector<std::pair<double, double>> taken) {
  std::sort(taken.begin(), taken.end());
  std::vector<Stretch> free;
  double at = from;
  bool first = true;
  for (const auto &[lo, hi] : taken) {
    if (lo > at + kEpsilon) free.push_back({at, std::min(lo, to), first});
    at = std::max(at, hi);
    first = false;
    if (at >= to) break;
  }
  if (at < to - kEpsilon) free.push_back({at, to, true});
  return free;
}

// The kinds of free room, best first.
enum class Room { beside, beyond, between, over, anywhere };

// Where the card would lie in a piece of free room, and how good that is.
struct Option {
  HintCardSpot spot;
  int worst = 0;  // the heaviest mark it lies over
  Room kind = Room::anywhere;
  double size = 0;  // the card's width when whole, else its height: more is better
  double room = 0;  // the piece's area
};

// Lower is better: over no heavy mark, over the least weight of marks; beside the board whole; beyond the marks whole, then
// scrolled; anywhere else clear of them; then whole, larger, in more room.
auto score(const Option &o) {
  int tier = 3;
  if (o.kind == Room::beside && o.spot.whole) tier = 0;
  if (o.kind == Room::beyond) tier = o.spot.whole ? 1 : 2;
  return std::make_tuple(o.worst, o.spot.covered, tier, o.spot.whole ? 0 : 1, -o.size, -o.room);
}

// The card's edges that lie inside the cells moved on, away from the card, to the next line
// between cells, each where that leaves `blocks` clear and stays in `area`.
QRectF reachCellLines(QRectF rect, const QRectF &cells, const QRectF &area,
                      const std::vector<QRectF> &blocks) {
  if (cells.isEmpty() || !overlaps(rect, cells)) return rect;
  const double side = cells.width() / 9;
  const auto clear = [&](const QRectF &r) {
    return holds(area, r) &&
           std::none_of(blocks.begin(), blocks.end(), [&](const QRectF &b) { return overlaps(r, b); });
  };
  // The line between cells at `at`, else the next one forward (down, right) or back.
  const auto lineAfter = [side](double at, double origin, bool forward) {
    const double steps = (at - origin) / side;
    const double near = std::round(steps);
    if (std::abs(steps - near) < 1e-3) return origin + near * side;
    return origin + (forward ? std::ceil(steps) : std::floor(steps)) * side;
  };
  const auto inside = [](double at, double from, double to) {
    return at > from + kEpsilon && at < to - kEpsilon;
  };
  // Each edge inside the cells moves to the next line out where that covers nothing more.
  using Get = qreal (QRectF::*)() const;
  using Set = void (QRectF::*)(qreal);
  struct Edge {
    Get get;
    Set set;
    bool across, forward;
  };
  const Edge edges[] = {{&QRectF::bottom, &QRectF::setBottom, false, true},
                        {&QRectF::top, &QRectF::setTop, false, false},
                        {&QRectF::right, &QRectF::setRight, true, true},
                        {&QRectF::left, &QRectF::setLeft, true, false}};
  QRectF r = rect;
  for (const Edge &e : edges) {
    const double from = e.across ? cells.left() : cells.top();
    const double to = e.across ? cells.right() : cells.bottom();
    if (!inside((r.*e.get)(), from, to)) continue;
    QRectF grown = r;
    (grown.*e.set)(lineAfter((r.*e.get)(), from, e.forward));
    if (clear(grown)) r = grown;
  }
  return r;
}

}  // namespace

std::vector<QRectF> freeRects(const QRectF &space, const std::vector<QRectF> &blocks) {
  std::vector<QRectF> free;
  if (space.width() > kEpsilon && space.height() > kEpsilon) free.push_back(space);
  for (const QRectF &block : blocks) {
    std::vector<QRectF> next;
    for (const QRectF &f : free) {
      if (!overlaps(f, block)) {
        next.push_back(f);
        continue;
      }
      if (block.left() > f.left() + kEpsilon)
        next.emplace_back(f.left(), f.top(), block.left() - f.left(), f.height());
      if (block.right() < f.right() - kEpsilon)
        next.emplace_back(block.right(), f.top(), f.right() - block.right(), f.height());
      if (block.top() > f.top() + kEpsilon)
        next.emplace_back(f.left(), f.top(), f.width(), block.top() - f.top());
      if (block.bottom() < f.bottom() - kEpsilon)
        next.emplace_back(f.left(), block.bottom(), f.width(), f.bottom() - block.bottom());
    }
    // Only the largest: a piece inside another is dropped (of two equal ones, the later).
    free.clear();
    for (size_t i = 0; i < next.size(); ++i) {
      bool inside = false;
      for (size_t j = 0; j < next.size() && !inside; ++j) {
        if (i == j || !holds(next[j], next[i])) continue;
        inside = !holds(next[i], next[j]) || j < i;
      }
      if (!inside) free.push_back(next[i]);
    }
  }
  return free;
}

HintCardSpot placeHintCard(const HintCardRoom &room) {
  std::vector<QRectF> keep;
  for (const QRectF &k : room.keep) keep.push_back(k.adjusted(-kGap, -kGap, kGap, kGap));
  QRectF marked;
  for (const HintMark &m : room.marks) marked |= m.rect.adjusted(-kGap, -kGap, kGap, kGap);

  // Beside the board; beyond everything marked, across the page or down it; between marked
  // rows or columns; over the board between the marks; anywhere clear of the controls.
  std::vector<std::pair<QRectF, Room>> pieces;
  std::vector<QRectF> blocks = keep;
  blocks.push_back(room.board | marked);
  for (const QRectF &r : freeRects(room.area, blocks)) pieces.emplace_back(r, Room::beside);
  if (!marked.isNull()) {
    std::vector<std::pair<double, double>> rows, columns;
    for (const HintMark &m : room.marks) {
      rows.emplace_back(m.rect.top() - kGap, m.rect.bottom() + kGap);
      columns.emplace_back(m.rect.left() - kGap, m.rect.right() + kGap);
    }
    const QRectF &a = room.area;
    for (const Stretch &s : uncovered(a.top(), a.bottom(), rows)) {
      for (const QRectF &r : freeRects(QRectF(a.left(), s.from, a.width(), s.to - s.from), keep))
        pieces.emplace_back(r, s.outer ? Room::beyond : Room::between);
    }
    for (const Stretch &s : uncovered(a.left(), a.right(), columns)) {
      for (const QRectF &r : freeRects(QRectF(s.from, a.top(), s.to - s.from, a.height()), keep))
        pieces.emplace_back(r, s.outer ? Room::beyond : Room::between);
    }
    blocks = keep;
    for (const HintMark &m : room.marks) blocks.push_back(m.rect.adjusted(-kGap, -kGap, kGap, kGap));
    for (const QRectF &r : freeRects(room.area, blocks)) pieces.emplace_back(r, Room::over);
  }
  for (const QRectF &r : freeRects(room.area, keep)) pieces.emplace_back(r, Room::anywhere);

  // Both heights at each width the pieces give, asked once.
  std::map<double, std::pair<double, double>> heights;
  const auto heightsAt = [&](double width) {
    auto found = heights.find(width);
    if (found == heights.end()) {
      const double natural = room.heightAt ? room.heightAt(width) : 0.0;
      const double least = room.leastHeightAt ? room.leastHeightAt(width) : natural;
      found = heights.emplace(width, std::pair{natural, std::min(natural, least)}).first;
    }
    return found->second;
  };
  // The heaviest mark under a rect and the weight of all of them.
  const auto covered = [&](const QRectF &rect) {
    std::pair<int, int> weight{0, 0};
    for (const HintMark &m : room.marks) {
      if (!overlaps(rect, m.rect)) continue;
      weight.first = std::max(weight.first, m.weight);
      weight.second += m.weight;
    }
    return weight;
  };
  const QPointF focus = marked.isNull() ? room.board.center() : marked.center();

  std::optional<Option> best;
  // When nothing takes the card at its least size: the largest piece, cut to it.
  std::optional<Option> cramped;
  for (const auto &[piece, kind] : pieces) {
    const double width = std::min(piece.width(), std::max(room.widest, room.leastWidth));
    const auto [natural, least] = heightsAt(width);
    const double height = std::min(natural, piece.height());
    const double left = std::clamp(room.board.center().x() - width / 2, piece.left(),
                                   piece.right() - width);
    Option option;
    option.kind = kind;
    option.room = piece.width() * piece.height();
    // Hanging from the piece's top or standing on its bottom: over fewer marks, then the
    // farther from them.
    bool chosen = false;
    double away = 0;
    for (const double top : {piece.top(), piece.bottom() - height}) {
      const QRectF rect(left, top, width, height);
      const auto weight = covered(rect);
      const auto shown = std::pair{option.worst, option.spot.covered};
      const double distance = std::abs(rect.center().y() - focus.y());
      if (!chosen || weight < shown || (weight == shown && distance > away + kEpsilon)) {
        chosen = true;
        option.spot.rect = rect;
        option.worst = weight.first;
        option.spot.covered = weight.second;
        away = distance;
      }
    }
    option.spot.whole = height >= natural - kEpsilon;
    option.size = option.spot.whole ? width : height;
    const bool fits =
        width >= room.leastWidth - kEpsilon &&
        height >= least - kEpsilon;
    if (fits) {
      if (!best || score(option) < score(*best)) best = option;
    } else if (kind == Room::anywhere && (!cramped || option.room > cramped->room)) {
      cramped = option;
    }
  }
  if (best) {
    // Over no more than it lies over now; up to the edge of a marked cell at most.
    std::vector<QRectF> clearOf = keep;
    for (const HintMark &m : room.marks) {
      if (!overlaps(best->spot.rect, m.rect)) clearOf.push_back(m.rect);
    }
    HintCardSpot spot = best->spot;
    spot.rect = reachCellLines(spot.rect, room.cells, room.area, clearOf);
    return spot;
  }
  if (cramped) return cramped->spot;
  return {QRectF(room.area.topLeft(), QSizeF(0, 0)), false, 0};
}

BoardAndCard placeBoardAndCard(const HintCardRoom &room, const std::vector<QRectF> &boardBlocks) {
  BoardAndCard home{room.board, placeHintCard(room)};
  const QRectF &from = room.board;
  if (home.card.covered == 0 || room.marks.empty() || from.width() <= 0) return home;

  // Heights asked once for all the boards tried, each at a width a little narrower, where
  // the card is no lower: a few widths serve them all.
  constexpr double kWidthStep = 32;
  std::map<int, std::pair<double, double>> heights;
  HintCardRoom tried = room;
  const auto askHeights = [&](double width) -> const std::pair<double, double> & {
    const int key = int(std::floor(width / kWidthStep));
    auto found = heights.find(key);
    if (found == heights.end()) {
      const double asked = std::max(1.0, key * kWidthStep);
      const double natural = room.heightAt ? room.heightAt(asked) : 0.0;
      const double least = room.leastHeightAt ? room.leastHeightAt(asked) : natural;
      found = heights.emplace(key, std::pair{natural, least}).first;
    }
    return found->second;
  };
  tried.heightAt = [&](double width) { return askHeights(width).first; };
  tried.leastHeightAt = [&](double width) { return askHeights(width).second; };

  const QRectF &a = room.area;
  std::optional<BoardAndCard> best;
  double bestDistance = 0;
  // From the whole board down to half of it.
  for (int step = 0; step <= 12 && !best; ++step) {
    const double side = from.width() * (1.0 - step / 24.0);
    const double scale = side / from.width();
    // Where it stands: its own centre, against the page's sides, against the blocks.
    std::vector<double> lefts{from.center().x() - side / 2, a.left() + kGap,
                              a.right() - kGap - side};
    std::vector<double> tops{from.center().y() - side / 2, a.top() + kGap,
                             a.bottom() - kGap - side};
    for (const QRectF &b : boardBlocks) {
      lefts.push_back(b.left() - kGap - side);
      lefts.push_back(b.right() + kGap);
      tops.push_back(b.top() - kGap - side);
      tops.push_back(b.bottom() + kGap);
    }
    for (const double left : lefts) {
      for (const double top : tops) {
        const QRectF board(left, top, side, side);
        if (!holds(a, board)) continue;
        if (std::any_of(boardBlocks.begin(), boardBlocks.end(),
                        [&](const QRectF &b) { return overlaps(board, b); }))
          continue;
        tried.board = board;
        if (!room.cells.isEmpty()) {
          tried.cells = QRectF(board.topLeft() + (room.cells.topLeft() - from.topLeft()) * scale,
                               room.cells.size() * scale);
        }
        tried.marks.clear();
        for (const HintMark &m : room.marks) {
          const QPointF at = board.topLeft() + (m.rect.topLeft() - from.topLeft()) * scale;
          tried.marks.push_back({QRectF(at, m.rect.size() * scale), m.weight});
        }
        const HintCardSpot spot = placeHintCard(tried);
        const double least = std::min(askHeights(spot.rect.width()).first,
                                      askHeights(spot.rect.width()).second);
        if (spot.covered != 0 || spot.rect.width() < room.leastWidth - kEpsilon ||
            spot.rect.height() < least - kEpsilon)
          continue;
        const double distance = std::hypot(board.center().x() - from.center().x(),
                                           board.center().y() - from.center().y());
        const bool better = !best || (spot.whole && !best->card.whole) ||
                            (spot.whole == best->card.whole && distance < bestDistance - kEpsilon);
        if (better) {
          best = BoardAndCard{board, spot};
          bestDistance = distance;
        }
      }
    }
  }
  return best ? *best : home;
}

}  // namespace screens::detail
