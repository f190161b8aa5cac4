/*
 * Arranges the board, the keypad, the play time with its progress dots, and the hint card for the
 * body's size. GameBody::place chooses portrait or landscape and runs again on a resize, a
 * settings change or a card's request for another height. In landscape DraggableKeypadLayout
 * positions both keypad and board, then calls back so that the card can follow a drag. The card
 * comes last, because its place depends on where the board and keys ended up, and it may move the
 * board.
 */
#include "screens/game/game_body.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <map>

#include "models/app_settings.h"
#include "puzzle/game/puzzle_engine.h"
#include "screens/game/game_layout.h"
#include "screens/game/hint_card_place.h"
#include "theme/app_theme.h"
#include "widgets/board/hint_overlay.h"
#include "widgets/board/puzzle_grid.h"

namespace screens::detail {

using theme::AppTheme;

namespace {

// Three dots stacked in the middle; the whole box takes the pointer.
class DragHandle : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::quietIcon());
    const double x = width() / 2.0 - 2;
    // Three dots of 4 with gaps of 3 make 18: in a height of 40 the first starts at 11 and the
    // others at 18 and 25.
    const double top = height() / 2.0 - (3 * 4 + 2 * 3) / 2.0;
    for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(x, top + i * 7, 4, 4));
  }
};

// The hint card grows no wider than this, or the board where that is wider, and keeps
// this much width for its lines and buttons.
constexpr double kWidestCard = 520;
constexpr double kNarrowestCard = 220;

// Stands in for a view nobody supplied.
class EmptyView : public QWidget {
 public:
  using QWidget::QWidget;
};

}  // namespace

PlayInfo::PlayInfo(puzzle::PuzzleEngine &engine, models::AppSettings &settings,
                   const BoardViews &views, bool column, QWidget *parent)
    : QWidget(parent), engine_(engine), settings_(settings), column_(column) {
  time_ = new QLabel(this);
  QFont font = time_->font();
  font.setPixelSize(column ? 11 : 13);
  font.setWeight(QFont::Medium);
  time_->setFont(font);
  time_->setAlignment(Qt::AlignCenter);
  // The dots view is optional, so later uses of dots_ test it first.
  if (views.dots) dots_ = views.dots(engine_, column, this);
  connect(&engine_, &puzzle::PuzzleEngine::changed, this, &PlayInfo::refresh);
  connect(&settings_, &models::AppSettings::changed, this, &PlayInfo::refresh);
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this, &PlayInfo::refresh);
  refresh();
}

QString PlayInfo::timeText() const { return formatTime(engine_.elapsedSeconds()); }

void PlayInfo::refresh() {
  const auto &values = settings_.values();
  time_->setVisible(values.showTimer);
  if (dots_) dots_->setVisible(values.showProgress);
  const QString text = timeText();
  // The engine reports many changes within one second; the label is touched only when its text
  // differs.
  if (time_->text() != text) time_->setText(text);
  QPalette palette = time_->palette();
  palette.setColor(QPalette::WindowText, AppTheme::clueText());
  time_->setPalette(palette);
  // Follows the new text, since the time's size hint decides where the dots go.
  place();
}

void PlayInfo::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

void PlayInfo::place() {
  const bool timer = settings_.values().showTimer;
  const bool progress = dots_ && settings_.values().showProgress;
  const int w = width(), h = height();
  if (column_) {
    // The time over the dot square, the pair centred in the height.
    const int timeHeight = timer ? time_->sizeHint().height() : 0;
    const int gap = timer && progress ? 6 : 0;
    // The dots take the largest square left under the time. In 60 by 100 with a time 14 high, the
    // gap is 6, the square 60 and top 10, so the dots start at 30.
    const int square = progress ? std::min(w, h - timeHeight - gap) : 0;
    const int top = (h - timeHeight - gap - square) / 2;
    time_->setGeometry(0, top, w, timeHeight);
    if (dots_) dots_->setGeometry((w - square) / 2, top + timeHeight + gap, square, square);
    return;
  }
  const int timeWidth = timer ? time_->sizeHint().width() : 0;
  const int gap = timer && progress ? 8 : 0;
  time_->setGeometry(0, 0, timeWidth, h);
  // A hidden time takes no width and no gap, which leaves the dots the whole strip.
  if (dots_) dots_->setGeometry(timeWidth + gap, 0, std::max(0, w - timeWidth - gap), h);
}

DraggableKeypadLayout::DraggableKeypadLayout(puzzle::PuzzleEngine &engine,
                                             models::AppSettings &settings, KeypadHooks hooks,
                                             util::Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), settings_(settings), scheduler_(scheduler) {
  keypad_ = new LandscapeKeypad(engine, settings, std::move(hooks), this);
  handle_ = new DragHandle(this);
  handle_->setCursor(Qt::OpenHandCursor);
  // The handle has no drag code of its own; its mouse events are handled in eventFilter.
  handle_->installEventFilter(this);
  connect(&settings_, &models::AppSettings::changed, this, [this] {
    followSettings();
    place();
  });
  followSettings();
}

void DraggableKeypadLayout::setKeypadWidth(double width) {
  keypadWidth_ = width;
  place();
}

// position_ runs from 0, keypad at the left, to 1, at the right. Settings are ignored during a
// drag or snap, or the keypad would jump from under the pointer.
void DraggableKeypadLayout::followSettings() {
  if (dragging_ || snap_.isActive()) return;
  shownLeftHanded_ = settings_.values().leftHandedKeypad;
  position_ = shownLeftHanded_ ? 0 : 1;
}

void DraggableKeypadLayout::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

// The board is placed in the parent's coordinates, so it has to be set again when this area moves,
// even at the same size.
void DraggableKeypadLayout::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  place();
}

void DraggableKeypadLayout::place() {
  const auto g = draggableKeypad(QSizeF(size()), keypadWidth_, position_, shownLeftHanded_);
  keypad_->setGeometry(g.keypad.toRect());
  handle_->setGeometry(g.handle.toRect());
  // The area spans the board too: only its keys and handle take the pointer, so a click
  // on the board reaches the cell drawn there.
  setMask(QRegion(keypad_->geometry()).united(handle_->geometry()));
  // Hidden in portrait, where the body places the board.
  if (board_ && !isHidden()) {
    // The board is a sibling of this area, not its child, hence the shift by pos().
    const QRectF box = g.boardBox.translated(pos()).adjusted(boardPadding, boardPadding,
                                                             -boardPadding, -boardPadding);
    board_->setGeometry(box.toRect());
    if (placed_) placed_();
  }
}

bool DraggableKeypadLayout::eventFilter(QObject *watched, QEvent *event) {
  if (watched != handle_) return QWidget::eventFilter(watched, event);
  // The distance the keypad can travel: the width less the handle and the keys.
  const auto track = [this] { return width() - (handleWidth + keypadWidth_); };
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() != Qt::LeftButton || snap_.isActive()) break;
      pressX_ = mouse->globalPosition().x();
      return true;
    }
    case QEvent::MouseMove: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      if (!(mouse->buttons() & Qt::LeftButton) || snap_.isActive()) break;
      // The drag begins with the first move, so a plain click on the handle neither snaps nor
      // changes the setting.
      if (!dragging_) {
        dragging_ = true;
        handle_->setCursor(Qt::ClosedHandCursor);
      }
      // Global coordinates, because the handle moves along with the drag and local ones would
      // shift under the pointer. pressX_ then advances, so each event adds only the step since the
      // last.
      const double x = mouse->globalPosition().x();
      position_ = dragPosition(position_, x - pressX_, track());
      pressX_ = x;
      place();
      return true;
    }
    case QEvent::MouseButtonRelease:
    // Losing the mouse grab ends a drag just as a release does. The check for an active snap keeps
    // the second of the two events from starting another one.
    case QEvent::UngrabMouse:
      if (dragging_ && !snap_.isActive()) snapToNearest();
      return event->type() == QEvent::MouseButtonRelease;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void DraggableKeypadLayout::snapToNearest() {
  snapFrom_ = position_;
  snapTo_ = snapTarget(position_);
  // dragging_ is still true here, so if this change comes back through followSettings it returns
  // early and position_ does not jump to the end before the animation.
  settings_.setLeftHandedKeypad(snapTo_ == 0);
  snap_ = scheduler_.onFrame(
      [this](std::chrono::milliseconds since) {
        const double t = std::min(1.0, double(since.count()) / keypadSnapDuration.count());
        position_ = snapFrom_ + (snapTo_ - snapFrom_) * easeOut(t);
        if (t >= 1) {
          snap_.cancel();
          // Both the snap and dragging_ must be cleared before followSettings, which does nothing
          // while either is set; it then puts position_ exactly on the stored side.
          snap_ = {};
          dragging_ = false;
          handle_->setCursor(Qt::OpenHandCursor);
          followSettings();
        }
        place();
      },
      this);
}

GameBody::GameBody(puzzle::PuzzleEngine &engine, models::AppSettings &settings, BoardViews views,
                   KeypadHooks hooks, util::Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), engine_(engine), settings_(settings), views_(std::move(views)) {
  board_ = views_.board ? views_.board(engine_, this) : new EmptyView(this);
  // The layout sets the board's geometry in this widget's coordinates, so a board made with
  // another parent is moved here. Changing the parent hides a widget, hence the show() after it.
  if (board_->parentWidget() != this) board_->setParent(this);
  board_->show();
  topBar_ = new PlayInfo(engine_, settings_, views_, false, this);
  sidePanel_ = new PlayInfo(engine_, settings_, views_, true, this);
  portraitKeypad_ = new Keypad(engine_, settings_, hooks, this);
  area_ = new DraggableKeypadLayout(engine_, settings_, hooks, scheduler, this);
  area_->setBoard(board_);
  // A drag or a change of side places the board anew: the card follows.
  area_->setOnPlaced([this] {
    // place() moves the area more than once, and each move calls back here; placing_ holds the
    // card until the final geometry is known.
    if (!placing_ && !portrait_ && card_) placeLandscapeCard();
  });
  connect(&settings_, &models::AppSettings::changed, this, &GameBody::refresh);
  refresh();
}

void GameBody::refresh() {
  const auto &values = settings_.values();
  engine_.setAutoAnswerMode(values.autoAnswer);
  engine_.setAnimateAutoAnswer(values.animationSpeed != models::AnimationSpeed::teleport);
  place();
}

void GameBody::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

bool GameBody::event(QEvent *event) {
  // The card asks for another height when its body changes (the step player, a language).
  if (event->type() == QEvent::LayoutRequest && card_) place();
  return QWidget::event(event);
}

void GameBody::place() {
  placing_ = true;
  const auto &values = settings_.values();
  const bool panel = values.showTimer || values.showProgress;
  const QSizeF body(size());
  portrait_ = preferPortraitKeypad(panel, body.width(), body.height());
  topBar_->setVisible(portrait_);
  portraitKeypad_->setVisible(portrait_);
  // Must come before the area's geometry is set, because a hidden area does not place the board.
  area_->setVisible(!portrait_);
  sidePanel_->setVisible(!portrait_ && panel);
  if (portrait_) {
    const auto layout = buildPortrait(body);
    // The strip's content is centred: the dots take the width left after the time.
    topBar_->setGeometry(layout.board.left(), 0, layout.board.width(), topStripHeight);
    // Starts again from the layout's place, undoing any shift made earlier for a card.
    board_->setGeometry(layout.board.toRect());
    portraitKeypad_->setGeometry(layout.keypad.toRect());
    placeCard(*portraitKeypad_, QRectF(portraitKeypad_->geometry()));
  } else {
    const auto layout = buildLandscape(body, panel, values.leftHandedKeypad);
    sidePanel_->setGeometry(layout.sidePanel.toRect());
    area_->setGeometry(layout.keypadArea.toRect());
    // Places the area even when nothing changed, which also brings the board back from a shift
    // made for a card.
    area_->setKeypadWidth(layout.keypadWidth);
    placeLandscapeCard();
  }
  placing_ = false;
}

void GameBody::placeLandscapeCard() {
  LandscapeKeypad &keys = *area_->keypad();
  // The keys' geometry is relative to the area, while the card is placed in this widget's
  // coordinates.
  placeCard(keys, QRectF(keys.geometry().translated(area_->pos())));
}

// Describes the free room, the marks and the keys to placeBoardAndCard, then applies the answer.
// The card is created at the first call with a hint and reused until the hint is gone. `keysPlace`
// is the keypad's rectangle in this widget's coordinates.
void GameBody::placeCard(const Keypad &keys, const QRectF &keysPlace) {
  if (!engine_.hint() || !views_.hintCard) {
    // Gone from sight and from the pointer at once; deleted when the event is done.
    if (card_) {
      card_->hide();
      card_->deleteLater();
    }
    card_ = nullptr;
    return;
  }
  if (!card_) card_ = views_.hintCard(engine_, this);
  if (!card_) return;
  HintCardRoom room;
  room.area = QRectF(rect());
  room.board = QRectF(board_->geometry());
  // Marks come in the board's coordinates and are shifted by its position, so they must be asked
  // for again once the board has moved.
  const auto marksOfBoard = [this] {
    std::vector<HintMark> marks;
    if (!views_.hintMarks) return marks;
    for (const widgets::HintMark &mark : views_.hintMarks(engine_, board_))
      marks.push_back({mark.rect.translated(board_->pos()), mark.weight});
    return marks;
  };
  const auto cellsOfBoard = [this] {
    auto *grid = qobject_cast<widgets::PuzzleGrid *>(board_);
    return grid != nullptr ? grid->cellsFrame().translated(board_->pos()) : QRectF();
  };
  room.cells = cellsOfBoard();
  room.marks = marksOfBoard();
  // The action row and the digits stay in sight.
  QRectF actions, digits;
  for (const ActionKey *key : keys.actionKeys())
    actions |= QRectF(key->geometry()).translated(keysPlace.topLeft());
  for (int d = 1; d <= 9; ++d) {
    if (const QWidget *key = keys.digitKey(d))
      digits |= QRectF(key->geometry()).translated(keysPlace.topLeft());
  }
  // Two rectangles rather than their union, so that space between the actions and the digits is
  // not blocked.
  for (const QRectF &k : {actions, digits}) {
    if (!k.isEmpty()) room.keep.push_back(k);
  }
  // Heights asked once per width: whole, and with the text scrolled.
  std::map<int, std::pair<int, int>> heights;
  auto *overlay = qobject_cast<widgets::HintOverlay *>(card_);
  // Widths are cut to whole pixels, so 300.2 and 300.9 share one entry. A card that is not a
  // HintOverlay cannot scroll, and its least height equals its natural one.
  const auto heightsAt = [this, overlay, &heights](int width) {
    auto found = heights.find(width);
    if (found != heights.end()) return found->second;
    const int natural = card_->hasHeightForWidth()
                            ? card_->heightForWidth(width)
                            : std::max(card_->sizeHint().height(), card_->minimumHeight());
    const int least = overlay != nullptr ? overlay->leastHeightForWidth(width) : natural;
    return heights.emplace(width, std::pair{natural, least}).first->second;
  };
  // These functions refer to locals of this call, so `room` must not be kept beyond it.
  room.heightAt = [&heightsAt](double width) { return double(heightsAt(int(width)).first); };
  room.leastHeightAt = [&heightsAt](double width) { return double(heightsAt(int(width)).second); };
  room.leastWidth = std::max(double(card_->minimumSizeHint().width()), kNarrowestCard);
  room.widest = std::max(room.board.width(), kWidestCard);
  // The board keeps clear of the keys, the handle and the play time.
  std::vector<QRectF> boardBlocks = room.keep;
  const bool panel = settings_.values().showTimer || settings_.values().showProgress;
  if (portrait_ && panel) boardBlocks.push_back(QRectF(topBar_->geometry()));
  if (!portrait_ && panel) boardBlocks.push_back(QRectF(sidePanel_->geometry()));
  if (!portrait_) boardBlocks.push_back(QRectF(area_->handle()->geometry()).translated(area_->pos()));
  const BoardAndCard placed = placeBoardAndCard(room, boardBlocks);
  HintCardSpot spot = placed.card;
  // The first spot was chosen with the board's exact rectangle, which setGeometry rounds to whole
  // pixels. The card is therefore placed again from the real geometry, and the new spot wins
  // unless it covers more; on a tie it is taken.
  if (placed.board != room.board) {
    board_->setGeometry(placed.board.toRect());
    // Placed again over the marks where the board now lies.
    room.board = QRectF(board_->geometry());
    room.marks = marksOfBoard();
    room.cells = cellsOfBoard();
    room.widest = std::max(room.board.width(), kWidestCard);
    const HintCardSpot there = placeHintCard(room);
    if (there.covered <= spot.covered) spot = there;
  }
  const QRectF &place = spot.rect;
  // The width is cut, not rounded, just as in heightsAt, so the card gets the width its height was
  // measured for.
  card_->setGeometry(int(std::round(place.left())), int(std::round(place.top())),
                     int(place.width()), int(place.height()));
  // The board and the keypad area are siblings of the card and could otherwise lie over it.
  card_->raise();
  card_->show();
}

}  // namespace screens::detail
