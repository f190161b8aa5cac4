/*
 * Draws one square card of a game list and turns mouse, touch and key input into the signals
 * tapped and longPressed. The card stacks child widgets: the live picture, then the badges, a note
 * when the state is invalid, and the frame. LiveGame passes new records to the picture and the
 * count badge. Sizes are set by hand in resizeEvent, and the badges are placed again on each
 * paint. The timer, the gesture and the mouse handlers share pressed_ and held_, so a hold that
 * has been reported does not end in a tap as well.
 */
#include "widgets/album/game_card.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTapAndHoldGesture>

#include "l10n/app_localizations.h"
#include "models/puzzle_state.h"
#include "theme/app_theme.h"
#include "widgets/album/cached_thumbnail.h"
#include "widgets/album/live_game.h"
#include "widgets/shell/app_scope.h"

namespace widgets {

namespace {

// Other numbers in Badge follow from this side: the pill radius 11 is half of it, and the check's
// box fills it as 4 + 14 + 4.
constexpr int kBadgeSide = 22;
constexpr int kInset = 4;
// Shared by the picture's mask, the frame and the note's border, so their corners line up.
constexpr qreal kCorner = 8;
constexpr int kFrame = 3;

// Offsets in both directions are fractions of the width, so the box must be square. A side of 14
// gives the points (2.1, 7.7), (5.88, 11.2) and (12.32, 3.5).
void paintCheck(QPainter &painter, const QRectF &box, const QColor &ink) {
  QPen pen(ink, 2.2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  const qreal s = box.width();
  painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(s * 0.15, s * 0.55),
                                  box.topLeft() + QPointF(s * 0.42, s * 0.8),
                                  box.topLeft() + QPointF(s * 0.88, s * 0.25)}));
}

// The card's frame, drawn above the picture.
class CardFrame : public QWidget {
 public:
  explicit CardFrame(GameCard *card) : QWidget(card), card_(card) {
    // The frame covers the whole card, which is to get the mouse events itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    if (!card_->selected() && !card_->hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (card_->selected()) {
      painter.setPen(QPen(theme::AppTheme::userText(), kFrame));
      // A pen is centred on its path, so the rectangle shrinks by half of kFrame to keep the whole
      // stroke inside the widget.
      painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kCorner, kCorner);
    } else {
      painter.setPen(QPen(theme::AppTheme::gridLine(), 1, Qt::DotLine));
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    }
  }

 private:
  GameCard *card_;
};

}  // namespace

namespace detail {

Badge::Badge(int distance, bool won, QWidget *parent)
    : QWidget(parent), distance_(distance), won_(won) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize();
}

void Badge::set(int distance, bool won) {
  distance_ = distance;
  won_ = won;
  resize();
  update();
}

// Takes its size from the content and hides QWidget's own resize overloads in this class. The font
// set here must match the one in paintEvent, or the number may not fit.
void Badge::resize() {
  if (showsCheck()) {
    setFixedSize(kBadgeSide, kBadgeSide);
    return;
  }
  QFont font = this->font();
  font.setBold(true);
  font.setPixelSize(12);
  const int text = QFontMetrics(font).horizontalAdvance(QString::number(distance_));
  // Leaves 5 pixels on each side of the number: a text 17 wide gives 27, while one 9 wide stays at
  // the minimum of 22 and so a circle.
  setFixedSize(std::max(kBadgeSide, text + 10), kBadgeSide);
}

void Badge::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (showsCheck()) {
    const QColor gold = theme::AppTheme::winGold();
    painter.setBrush(gold);
    painter.drawEllipse(QRectF(rect()));
    // The ink is chosen against the gold, which is a named local because its address is passed.
    paintCheck(painter, QRectF(4, 4, 14, 14), theme::AppTheme::inkOn({&gold, 1}, 3.0));
    return;
  }
  painter.setBrush(theme::AppTheme::badgeFill());
  painter.drawRoundedRect(QRectF(rect()), 11, 11);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(theme::AppTheme::badgeText());
  painter.drawText(rect(), Qt::AlignCenter, QString::number(distance_));
}

OriginBadge::OriginBadge(models::PuzzleOrigin origin, QWidget *parent)
    : QWidget(parent), origin_(origin) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A zero size lets the card place this badge like the others without showing anything.
  if (origin == models::PuzzleOrigin::generated) {
    setFixedSize(0, 0);
  } else {
    setFixedSize(kBadgeSide, kBadgeSide);
  }
}

void OriginBadge::paintEvent(QPaintEvent *) {
  if (origin_ == models::PuzzleOrigin::generated) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::AppTheme::badgeFill());
  painter.drawEllipse(QRectF(rect()));
  // A 13-pixel icon in the middle.
  const QRectF icon(4.5, 4.5, 13, 13);
  const QColor ink = theme::AppTheme::badgeText();
  QPen pen(ink, 1.4);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (origin_) {
    case models::PuzzleOrigin::paste:
      painter.drawRoundedRect(icon.adjusted(1.5, 2, -1.5, 0), 1.5, 1.5);
      painter.drawRect(QRectF(icon.center().x() - 2.5, icon.top(), 5, 3));
      break;
    case models::PuzzleOrigin::qrCode:
      // Corner squares start at 0 or 8 and are 5 wide, so the far ones end at 13, the icon's edge.
      for (const QPointF corner :
           {icon.topLeft(), icon.topLeft() + QPointF(8, 0), icon.topLeft() + QPointF(0, 8)}) {
        painter.drawRect(QRectF(corner, QSizeF(5, 5)));
      }
      painter.fillRect(QRectF(icon.topLeft() + QPointF(9, 9), QSizeF(3, 3)), ink);
      break;
    case models::PuzzleOrigin::camera:
      painter.drawRoundedRect(icon.adjusted(0, 3, 0, -1), 2, 2);
      // The body spans 3 to 12 from the icon's top, so its middle is 7.5, one below the icon's own
      // centre at 6.5.
      painter.drawEllipse(icon.center() + QPointF(0, 1), 2.8, 2.8);
      break;
    case models::PuzzleOrigin::imported:
      painter.drawPolygon(
          QPolygonF({icon.topLeft() + QPointF(0, 3), icon.topLeft() + QPointF(5, 3),
                     icon.topLeft() + QPointF(6.5, 5), icon.topRight() + QPointF(0, 5),
                     icon.bottomRight() + QPointF(0, -1), icon.bottomLeft() + QPointF(0, -1)}));
      break;
    case models::PuzzleOrigin::generated: break;
  }
}

}  // namespace detail

// The game must not be null, as its fields are read here. The parameter is moved from in the
// initialiser list, so the body uses game_.
GameCard::GameCard(AppScope &scope, models::SavedGamePtr game, bool selected, QWidget *parent)
    : QWidget(parent), game_(std::move(game)), selected_(selected) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto *thumbnail = new CachedThumbnail(scope.thumbnails(), game_);
  // Made before LiveGame, whose constructor calls the callback at once when this game is already
  // open.
  badge_ = new detail::Badge(game_->distance, game_->userHasWon, this);
  // The picture and the badge follow the open game's moves.
  live_ = new LiveGame(
      scope.session(), scope.engine(), game_, thumbnail,
      [thumbnail, badge = badge_](const models::SavedGamePtr &now) {
        // Only the picture and the badge move on; game_ stays the record the card was built with.
        thumbnail->setGame(now);
        badge->set(now->distance, now->userHasWon);
      },
      this);
  live_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The badge was created before the live view and would otherwise lie beneath it.
  badge_->raise();
  if (game_->origin) {
    origin_ = new detail::OriginBadge(game_->origin->kind, this);
    origin_->raise();
  }
  if (!models::isValidPuzzleState(game_->puzzleBytes)) {
    // Nothing to draw: the face says the game cannot be opened.
    unreadable_ = new QLabel(this);
    unreadable_->setObjectName(QStringLiteral("unreadableNote"));
    unreadable_->setAlignment(Qt::AlignCenter);
    unreadable_->setWordWrap(true);
    unreadable_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unreadable_->setMargin(kInset * 2);
    showUnreadable();
    // The colours are written into the style sheet as text, so a palette change needs a new sheet.
    connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
            &GameCard::showUnreadable);
  }
  frame_ = new CardFrame(this);
  frame_->raise();
  hold_.setSingleShot(true);
  connect(&hold_, &QTimer::timeout, this, [this] {
    if (!pressed_) return;
    // Set before the signal, so the release that follows is not taken for a tap.
    held_ = true;
    emit longPressed();
  });
  grabGesture(Qt::TapAndHoldGesture);
}

void GameCard::resizeEvent(QResizeEvent *) {
  live_->setGeometry(rect());
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), kCorner, kCorner);
  live_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
  frame_->setGeometry(rect());
  if (unreadable_) unreadable_->setGeometry(rect());
  placeBadges();
}

void GameCard::showUnreadable() {
  if (!unreadable_) return;
  // The first arg call fills %1 to %3 together, the second puts 8 into %4.
  unreadable_->setStyleSheet(
      QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; }")
          .arg(theme::AppTheme::errorText().name(), theme::AppTheme::bg().name(),
               theme::AppTheme::gridLine().name())
          .arg(kCorner));
  // Without a catalog the text stays empty, and event() tries again when the card is shown.
  if (const AppLocalizations *l10n = AppLocalizations::of(this))
    unreadable_->setText(l10n->gameCardUnreadable());
  unreadable_->raise();
  // No count for a game nobody can play.
  badge_->hide();
}

void GameCard::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) showUnreadable();
  QWidget::changeEvent(event);
}

void GameCard::placeBadges() {
  badge_->move(width() - kInset - badge_->width(), kInset);
  if (origin_) origin_->move(kInset, kInset);
}

// A new count can change the badge's width without resizing the card, so its right edge is set
// again here. Badges already in place do not move.
void GameCard::paintEvent(QPaintEvent *) { placeBadges(); }

void GameCard::mousePressEvent(QMouseEvent *event) {
  // A secondary click does what a long press does.
  if (event->button() == Qt::RightButton) {
    // Ends a left press in progress, so neither its timer nor its release adds a second signal.
    hold_.stop();
    pressed_ = false;
    held_ = false;
    event->accept();
    emit longPressed();
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  held_ = false;
  hold_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void GameCard::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  hold_.stop();
  // A pointer dragged off the card before release gives no tap.
  const bool tap = pressed_ && !held_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  held_ = false;
  if (tap) emit tapped();
}

void GameCard::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    emit tapped();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool GameCard::event(QEvent *event) {
  // The catalog is found once the card sits in the window.
  if (event->type() == QEvent::Show && unreadable_ && unreadable_->text().isEmpty())
    showUnreadable();
  if (event->type() == QEvent::Gesture) {
    auto *gestures = static_cast<QGestureEvent *>(event);
    if (QGesture *g = gestures->gesture(Qt::TapAndHoldGesture)) {
      // The timer and the gesture can both notice one hold; whichever comes first sets held_ and
      // the other stays silent.
      if (g->state() == Qt::GestureFinished && !held_) {
        held_ = true;
        hold_.stop();
        emit longPressed();
      }
      gestures->accept(g);
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace widgets
