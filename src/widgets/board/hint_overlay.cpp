/*
 * Shows a hint as a card and plays its explanation beat by beat. state_ drives it all: while
 * stepIndex is set the card shows the player, otherwise the normal body with the apply button.
 * Each move changes the state first, then passes the beat to the engine and calls rebuild, which
 * replaces the whole body with one made from that state. explanation() builds the texts and beats
 * once per hint and language and keeps them for the rebuilds that follow.
 */
#include "widgets/board/hint_overlay.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QStyleHints>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "l10n/app_localizations.h"
#include "puzzle/hint_text/hint_explanation_builder.h"
#include "puzzle/hint_text/hint_overlay_support.h"
#include "theme/app_theme.h"
#include "widgets/board/hint_card_text.h"

namespace widgets {

namespace {

// A mistake's box, title and apply button use these fixed colours under any scheme; other cards
// take theirs from the theme.
constexpr QRgb kMistakeBackground = 0xFFFFEBEE;
constexpr QRgb kMistakeBorder = 0xFFD32F2F;
constexpr QRgb kMistakeText = 0xFFB71C1C;
constexpr QRgb kMistakeApply = 0xFFFFCDD2;

enum class Glyph { close, play, pause, back, forward };

// Pixel sizes at the card's scale; fractional sizes go through point sizes at 96 dpi.
QFont fontOf(double pixels, int weight) {
  QFont font;
  // 72 points to 96 pixels gives the factor: 15 pixels become 11.25 points. setPixelSize takes
  // whole numbers and could not express 12.5.
  font.setPointSizeF(pixels * 0.75);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

using theme::withAlpha;

QIcon glyphIcon(Glyph glyph, const QColor &color, int size) {
  // Twice the size with a pixel ratio of 2: an icon of 20 has 40 pixels a side, while the drawing
  // below keeps to coordinates from 0 to 20.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  QPen pen(color, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (glyph) {
    case Glyph::close:
      p.setPen(pen);
      p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
      p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
      break;
    case Glyph::play:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPolygon(QPolygonF(
          {QPointF(s * 0.3, s * 0.2), QPointF(s * 0.8, s * 0.5), QPointF(s * 0.3, s * 0.8)}));
      break;
    case Glyph::pause:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRect(QRectF(s * 0.25, s * 0.2, s * 0.17, s * 0.6));
      p.drawRect(QRectF(s * 0.58, s * 0.2, s * 0.17, s * 0.6));
      break;
    case Glyph::back:
    case Glyph::forward: {
      p.setPen(pen);
      // The two arrows mirror each other: back has its tip at 0.35 and its ends at 0.6, forward
      // has 0.65 and 0.4.
      const double tip = glyph == Glyph::back ? 0.35 : 0.65,
                   tail = glyph == Glyph::back ? 0.6 : 0.4;
      p.drawPolyline(QPolygonF(
          {QPointF(s * tail, s * 0.25), QPointF(s * tip, s * 0.5), QPointF(s * tail, s * 0.75)}));
      break;
    }
  }
  return QIcon(pixmap);
}

// The button is made without a parent; the layout it is added to gives it one.
QToolButton *iconButton(Glyph glyph, const QColor &color, int iconSize, const QString &tooltip,
                        const char *name) {
  auto *button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setIcon(glyphIcon(glyph, color, iconSize));
  button->setIconSize(QSize(iconSize, iconSize));
  button->setMinimumSize(32, 32);
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The card's rounded box.
class CardFrame : public QFrame {
 public:
  // Set by rebuild, which calls update afterwards, as assigning them repaints nothing.
  QColor background, border;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 2));
    p.setBrush(background);
    // The inset of 1 is half the pen's width, so the whole border falls inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  }
};

// A scroll area as tall as its text, so that the card fits its content; it scrolls only
// when the card is given less.
class FittingScroll : public QScrollArea {
 public:
  explicit FittingScroll(QLabel *label, int minimum) : label_(label), minimum_(minimum) {
    // The scroll area owns the label from here on; label_ just points to it.
    setWidget(label);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the label's background filling on. Otherwise the
    // card's colour would be covered.
    label->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // The label wraps its text, so its height depends on the width; the bound of 1 keeps a zero or
    // negative width from reaching it.
    return std::max(minimum_, label_->heightForWidth(std::max(width, 1)));
  }
  // Scrolled, about three lines of the text stay in sight.
  int leastHeightForWidth(int width) const {
    // Text 30 high needs its 30, text 200 high can do with 48. The result never exceeds the full
    // height, so the difference taken in HintOverlay::leastHeightForWidth is not negative.
    return std::min(heightForWidth(width), std::max(minimum_, kLeastText));
  }
  static constexpr int kLeastText = 48;
  QSize sizeHint() const override { return {label_->sizeHint().width(), heightForWidth(width())}; }
  // As wide as the text's longest word, which cannot wrap.
  QSize minimumSizeHint() const override { return {label_->minimumSizeHint().width(), minimum_}; }

 private:
  QLabel *label_;
  int minimum_;
};

// Buttons right-aligned in a row, or one above the other where the row is too narrow for
// them side by side.
class ButtonRow : public QWidget {
 public:
  static constexpr int kSpacing = 4;

  // No layout manages these buttons: resizeEvent places them, and updateGeometry tells the
  // surrounding layout that the row's size hints have changed.
  void add(QWidget *button) {
    button->setParent(this);
    buttons_.push_back(button);
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  // Works out both arrangements in one pass. Two buttons 28 high need 28 side by side and 28 + 4 +
  // 28 = 60 stacked. The choice must use the same test as resizeEvent, or the buttons would not
  // fit the height granted.
  int heightForWidth(int width) const override {
    int high = 0, stacked = 0;
    for (const QWidget *b : buttons_) {
      high = std::max(high, b->sizeHint().height());
      stacked += b->sizeHint().height() + (stacked > 0 ? kSpacing : 0);
    }
    return width >= rowWidth() ? high : stacked;
  }
  QSize sizeHint() const override { return {rowWidth(), heightForWidth(rowWidth())}; }
  // The row can shrink to its widest button, and the height given is the one for that width.
  QSize minimumSizeHint() const override {
    int widest = 0;
    for (const QWidget *b : buttons_) widest = std::max(widest, b->sizeHint().width());
    return {widest, heightForWidth(widest)};
  }

 protected:
  void resizeEvent(QResizeEvent *) override {
    const bool side = width() >= rowWidth();
    int right = width(), top = 0;
    // Goes from the last button to the first, so the last one added ends at the right edge. In a
    // width of 200, buttons of 80 and 60 land at x = 56 and x = 140. The loop does nothing when
    // the row is stacked.
    for (auto it = buttons_.rbegin(); it != buttons_.rend() && side; ++it) {
      const QSize hint = (*it)->sizeHint();
      (*it)->setGeometry(right - hint.width(), 0, hint.width(), hint.height());
      right -= hint.width() + kSpacing;
    }
    // Stacked, the buttons keep the order in which they were added, from top to bottom.
    for (QWidget *b : buttons_) {
      if (side) break;
      const QSize hint = b->sizeHint();
      b->setGeometry(width() - hint.width(), top, hint.width(), hint.height());
      top += hint.height() + kSpacing;
    }
  }

 private:
  // The gap is counted between buttons and not before the first, matching the steps resizeEvent
  // takes.
  int rowWidth() const {
    int side = 0;
    for (const QWidget *b : buttons_) side += b->sizeHint().width() + (side > 0 ? kSpacing : 0);
    return side;
  }

  std::vector<QWidget *> buttons_;
};

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const char *name) {
  auto *label = new QLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setFont(font);
  label->setWordWrap(true);
  // Plain text shows markup characters as they are. Labels switched to rich text later must have
  // their text escaped by the caller.
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QString cssColor(const QColor &color) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alphaF());
}

// Rich text with the line height of 1.3.
QString paragraph(const QString &inner) {
  // The inner text goes in as it stands, so it must be escaped already. pre-wrap keeps its line
  // breaks and repeated spaces, which rich text would otherwise fold.
  return QStringLiteral("<div style=\"line-height:130%; white-space:pre-wrap;\">%1</div>")
      .arg(inner);
}

}  // namespace

namespace detail {

QString beatMarkup(const QString &text, int start, int end, const QColor &color) {
  const int length = static_cast<int>(text.size());
  // Any range is accepted. In a text of 10, the range 4 to 99 becomes 4 to 10, and 6 to 2 becomes
  // an empty span at 6.
  const int from = std::clamp(start, 0, length);
  const int to = std::clamp(end, from, length);
  // The offsets count characters of the raw text, so it is cut first and escaped piece by piece; a
  // "<" escaped earlier would grow to four characters and shift them. Filling both places with one
  // arg call leaves a "%1" inside the text untouched.
  return text.left(from).toHtmlEscaped() +
         QStringLiteral("<span style=\"font-weight:800; color:%1;\">%2</span>")
             .arg(color.name(QColor::HexRgb), text.mid(from, to - from).toHtmlEscaped()) +
         text.mid(to).toHtmlEscaped();
}

}  // namespace detail

HintOverlay::HintOverlay(puzzle::PuzzleEngine &engine, util::Scheduler &scheduler,
                         const models::AppSettings *settings, std::function<void()> onDismiss,
                         std::function<void()> onApply, QWidget *parent)
    : QWidget(parent),
      engine_(engine),
      scheduler_(scheduler),
      settings_(settings),
      onDismiss_(std::move(onDismiss)),
      onApply_(std::move(onApply)) {
  // Only the frame and its layout are made here. The card has no body until rebuild first runs.
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 0, 6, 0);
  auto *frame = new CardFrame;
  card_ = frame;
  auto *shadow = new QGraphicsDropShadowEffect(frame);
  shadow->setColor(QColor(0, 0, 0, 46));
  shadow->setOffset(0, 3);
  shadow->setBlurRadius(8);
  frame->setGraphicsEffect(shadow);
  auto *inner = new QVBoxLayout(frame);
  inner->setContentsMargins(14, 8, 6, 10);
  inner->setSpacing(0);
  outer->addWidget(frame);
  // Settings are optional; without them arrows() is false.
  if (settings) {
    connect(settings, &models::AppSettings::changed, this, [this] { followSettings(); });
  }
  // Colours are fixed into labels, icons and style sheets when they are built, so a new palette
  // needs a new body.
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          [this] { rebuild(); });
}

HintOverlay::~HintOverlay() {
  // The timer's callback uses this object, so it must not fire any more.
  state_.timer.cancel();
  // The screen may be going; its listeners hear of the cleared beat later, in one go.
  engine_.changeQuietly([this] { engine_.setExplainStep(nullptr); });
}

void HintOverlay::setHint(std::shared_ptr<const puzzle::Hint> hint, puzzle::SudokuMapType mapType) {
  // The same hint again leaves the card alone, and a running player stays on its beat.
  if (hint == hint_ && mapType == mapType_) return;
  hint_ = std::move(hint);
  mapType_ = mapType;
  // The beat on show belongs to the old hint. stopPlayer rebuilds the card itself, hence the
  // return.
  if (state_.stepIndex || state_.playing) {
    stopPlayer();
    return;
  }
  rebuild();
}

// The kept result is valid for one hint and one localization object. The arrow setting is not part
// of this test: followSettings drops the result when that changes. The returned reference lasts
// until the explanation is built anew or forgotten.
const puzzle::HintExplanation &HintOverlay::explanation(const AppLocalizations &l10n) {
  if (state_.keptExplanation && state_.explanationLocale == &l10n &&
      state_.explainedHint == hint_) {
    return *state_.keptExplanation;
  }
  const bool withArrows = arrows();
  puzzle::HintExplanation built;
  // A hint without a technique gets an empty explanation, which is kept like any other.
  if (hint_ && hint_->technique) {
    puzzle::PuzzleEngine &engine = engine_;
    built = puzzle::buildExplanation(
        l10n, *hint_->technique,
        [&engine](int cell) { return puzzle::hint_overlay::_naturalCandidates(engine, cell); },
        [&engine](int cell) { return puzzle::hint_overlay::regionOf(engine, cell); }, mapType_,
        withArrows);
  }
  state_.beats.clear();
  for (const puzzle::ExplanationStep &step : built.steps) {
    // Each beat becomes a shared object of its own, so the engine can go on holding one after this
    // list is cleared. Rebuilding the card from the kept list passes on the same objects, which
    // the board's painter compares by identity.
    state_.beats.push_back(std::make_shared<const puzzle::ExplanationStep>(step));
  }
  state_.keptExplanation = std::move(built);
  state_.explanationLocale = &l10n;
  state_.explainedHint = hint_;
  state_.explainedWithArrows = withArrows;
  return *state_.keptExplanation;
}

// Clears the beats along with the explanation, since both come from one build. explainedWithArrows
// may stay, as it is not read without a kept explanation.
void HintOverlay::forgetExplanation() {
  state_.keptExplanation.reset();
  state_.beats.clear();
  state_.explanationLocale = nullptr;
  state_.explainedHint.reset();
}

bool HintOverlay::arrows() const { return settings_ && settings_->values().hintArrows; }

void HintOverlay::followSettings() {
  // With nothing built yet there is nothing to replace: the next call of explanation() reads the
  // setting itself.
  if (!state_.keptExplanation || state_.explainedWithArrows == arrows()) {
    return;
  }
  // The beats name arrows by colour: with the setting changed they are built anew.
  forgetExplanation();
  if (state_.stepIndex || state_.playing) {
    stopPlayer();
    return;
  }
  rebuild();
}

void HintOverlay::showBeat() {
  if (!state_.stepIndex) return;
  const auto index = static_cast<size_t>(*state_.stepIndex);
  // An index beyond the beats clears the engine's beat instead of reading past the list.
  engine_.setExplainStep(index < state_.beats.size() ? state_.beats[index] : nullptr);
}

// Cancelling first means that at most one timer runs and that a new one begins with a full period.
// When paused it just stops the old one, so playing must be set before the call.
void HintOverlay::arm() {
  state_.timer.cancel();
  state_.timer = {};
  if (state_.playing) {
    state_.timer = scheduler_.every(
        kBeatPeriod, [this] { next(true); }, this);
  }
}

void HintOverlay::startPlayer() {
  const AppLocalizations *l10n = AppLocalizations::of(this);
  // Besides testing for steps, this call fills state_.beats, from which showBeat reads below.
  if (!l10n || explanation(*l10n).steps.empty()) return;
  state_.stepIndex = 0;
  state_.playing = true;
  showBeat();
  arm();
  rebuild();
}

// Moving on from the last beat closes the player: with three beats, index 2 gives 3 < 3, which is
// false. A step by the timer arms it again, while a step by the button leaves the running timer as
// it is.
void HintOverlay::next(bool automatic) {
  if (!state_.stepIndex) return;
  if (*state_.stepIndex + 1 < static_cast<int>(state_.beats.size())) {
    ++*state_.stepIndex;
    showBeat();
    if (automatic) arm();
    rebuild();
  } else {
    stopPlayer();
  }
}

void HintOverlay::previous() {
  // At the first beat there is nothing before it, so the call has no effect.
  if (!state_.stepIndex || *state_.stepIndex <= 0) return;
  --*state_.stepIndex;
  showBeat();
  rebuild();
}

void HintOverlay::togglePlaying() {
  // Flipped first, because both arm and rebuild read it: one for the timer, the other for the play
  // or pause icon.
  state_.playing = !state_.playing;
  arm();
  rebuild();
}

void HintOverlay::stopPlayer() {
  state_.timer.cancel();
  state_.timer = {};
  // The index must be gone before rebuild, which chooses between player and normal body by it.
  // Clearing the engine's beat brings the board back to the whole drawing of the hint.
  state_.stepIndex.reset();
  state_.playing = false;
  engine_.setExplainStep(nullptr);
  rebuild();
}

int HintOverlay::heightForWidth(int width) const {
  // The height depends on the width as soon as the layout holds a text area or a button row;
  // without such content the plain size hint has to do.
  return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                       : layout()->totalSizeHint().height();
}

// Takes from the full height what each text area can give up by scrolling. A card 300 high with
// text of 200 gives up 200 - 48 = 152 and needs at least 148.
int HintOverlay::leastHeightForWidth(int width) const {
  int least = heightForWidth(width);
  if (!body_) return least;
  // The text areas span the body, inside the card's margins and the frame's.
  const QMargins outer = layout()->contentsMargins();
  const QMargins inner = card_->layout()->contentsMargins();
  // With the constructor's margins of 6 + 6 and 14 + 6, a card 332 wide leaves 300 for the text.
  const int textWidth = width - outer.left() - outer.right() - inner.left() - inner.right();
  for (const QScrollArea *area : body_->findChildren<QScrollArea *>()) {
    // The cast holds because every scroll area put into the body is a FittingScroll. A plain
    // QScrollArea added there would break it.
    const auto *scroll = static_cast<const FittingScroll *>(area);
    least -= std::max(0, scroll->heightForWidth(textWidth) - scroll->leastHeightForWidth(textWidth));
  }
  return least;
}

int HintOverlay::heightFor(int width, int limit) const {
  return std::min(heightForWidth(width), limit);
}

void HintOverlay::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    // The rebuild comes first: in the player it calls explanation(), which makes new beats for
    // another localization object. showBeat then passes on the new beat; the other way round the
    // engine would get the old one.
    rebuild();
    showBeat();
  }
}

// When the card switches between its two bodies, a new button may appear under the pointer. A
// press within the double-click interval of the switch is swallowed, so the second half of a
// double click does not trigger that button.
bool HintOverlay::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && switchedAt_) {
    const util::milliseconds since = scheduler_.now() - *switchedAt_;
    if (since < util::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void HintOverlay::rebuild() {
  ++builds_;
  // The constructor made both objects with these types, so the casts need no check.
  auto *frame = static_cast<CardFrame *>(card_);
  auto *layout = static_cast<QVBoxLayout *>(frame->layout());
  if (body_) {
    // The old body may hold the button being clicked: it goes once the click is done.
    body_->hide();
    layout->removeWidget(body_);
    body_->deleteLater();
  }
  auto *body = new QWidget;
  body->setObjectName(QStringLiteral("hintBody"));
  body_ = body;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  layout->addWidget(body);

  const AppLocalizations *l10n = AppLocalizations::of(this);
  const bool mistake = hint_ && hint_->mistake;
  const QColor text = mistake ? QColor::fromRgba(kMistakeText) : theme::AppTheme::groupBorder();
  frame->background = mistake ? QColor::fromRgba(kMistakeBackground) : theme::AppTheme::bg();
  frame->border = mistake ? QColor::fromRgba(kMistakeBorder) : theme::AppTheme::groupBorder();
  frame->update();
  // Without texts or a hint the body stays empty and the frame has just its colours.
  if (!l10n || !hint_) return;
  const bool player = state_.stepIndex.has_value();
  // The time is noted only when the view changes, not on every rebuild, so quick presses on the
  // player's own buttons are not held back by the filter.
  if (player != shownPlayer_) {
    shownPlayer_ = player;
    switchedAt_ = scheduler_.now();
  }
  if (player) {
    buildPlayer(column, *l10n, text);
  } else {
    buildNormal(column, *l10n, text);
  }
  // The buttons are new each time, so the filter has to be installed on every rebuild.
  for (QAbstractButton *button : body->findChildren<QAbstractButton *>()) {
    button->installEventFilter(this);
  }
  // A child added to a parent already on screen stays hidden until it is shown. updateGeometry
  // then lets the surrounding layout ask for the new height.
  body->show();
  updateGeometry();
}

void HintOverlay::buildNormal(QVBoxLayout *column, const AppLocalizations &l10n,
                              const QColor &text) {
  const bool mistake = hint_->mistake.has_value();
  // A mistake has no technique to explain, so the empty explanation stands in and nothing is built
  // or kept.
  const puzzle::HintExplanation &explained =
      mistake ? puzzle::HintExplanation::empty() : explanation(l10n);
  const detail::HintCardText texts = detail::hintCardText(*hint_, explained, l10n, mapType_);

  auto *top = new QHBoxLayout;
  auto *heading = new QVBoxLayout;
  heading->setSpacing(2);
  heading->addWidget(textLabel(texts.title, fontOf(15, 600), text, "hintTitle"));
  if (texts.subtitle) {
    heading->addWidget(
        textLabel(*texts.subtitle, fontOf(13, 500), theme::AppTheme::clueText(), "hintSubtitle"));
  }
  top->addLayout(heading, 1);
  QToolButton *close = iconButton(Glyph::close, text, 20, l10n.tooltipDismissHint(), "hintClose");
  // The card does not remove itself: closing and applying are left to the owner's callbacks,
  // either of which may be empty.
  connect(close, &QToolButton::clicked, this, [this] {
    if (onDismiss_) onDismiss_();
  });
  top->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(top);

  column->addSpacing(5);
  QLabel *prose = textLabel(texts.prose, fontOf(12.5, 400),
                            withAlpha(theme::AppTheme::clueText(), 0.85), "hintProse");
  prose->setTextFormat(Qt::RichText);
  // Escaped first, because paragraph wraps it in markup for the sake of the line height.
  prose->setText(paragraph(texts.prose.toHtmlEscaped()));
  // The stretch of 1 gives the text the spare height, and with a minimum of 0 it is also the part
  // that yields when the card is too short.
  column->addWidget(new FittingScroll(prose, 0), 1);

  column->addSpacing(8);
  auto *buttons = new ButtonRow;
  if (texts.showMe) {
    auto *showMe = new QPushButton(glyphIcon(Glyph::play, text, 18), l10n.hintShowMe());
    showMe->setObjectName(QStringLiteral("hintShowMe"));
    showMe->setFlat(true);
    showMe->setIconSize(QSize(18, 18));
    showMe->setCursor(Qt::PointingHandCursor);
    showMe->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
            .arg(cssColor(text)));
    // Starting the player rebuilds the card from within this button's own click, which is why
    // rebuild deletes the old body later and not at once.
    connect(showMe, &QPushButton::clicked, this, [this] { startPlayer(); });
    buttons->add(showMe);
  }
  auto *apply = new QPushButton(texts.applyLabel);
  apply->setObjectName(QStringLiteral("hintApply"));
  apply->setFont(fontOf(13, 600));
  apply->setCursor(Qt::PointingHandCursor);
  const QColor tone =
      mistake ? QColor::fromRgba(kMistakeApply) : withAlpha(theme::AppTheme::winGold(), 0.18);
  apply->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                      "border-radius: 14px; padding: 4px 14px; }")
                           .arg(cssColor(text), cssColor(tone)));
  connect(apply, &QPushButton::clicked, this, [this] {
    if (onApply_) onApply_();
  });
  // Added last, the apply button stands at the right edge, or at the bottom when the buttons are
  // stacked.
  buttons->add(apply);
  column->addWidget(buttons);
}

void HintOverlay::buildPlayer(QVBoxLayout *column, const AppLocalizations &l10n,
                              const QColor &text) {
  // Called for its effect: it refills state_.beats when the language has changed or the
  // explanation was forgotten.
  explanation(l10n);
  const int count = static_cast<int>(state_.beats.size());
  // The inner max keeps the upper bound at 0 for an empty list; std::clamp must not be given an
  // upper bound below the lower one.
  const int index = std::clamp(*state_.stepIndex, 0, std::max(count - 1, 0));
  auto *top = new QHBoxLayout;
  top->addWidget(textLabel(l10n.hintStepOf(index + 1, count), fontOf(12, 600), text, "hintStepOf"),
                 1);
  QToolButton *close =
      iconButton(Glyph::close, text, 20, l10n.tooltipBackToHint(), "hintPlayerClose");
  connect(close, &QToolButton::clicked, this, [this] { stopPlayer(); });
  top->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(top);

  QLabel *beat = textLabel({}, fontOf(13.5, 400), theme::AppTheme::clueText(), "hintBeat");
  beat->setTextFormat(Qt::RichText);
  if (count > 0) {
    const puzzle::ExplanationStep &step = *state_.beats[static_cast<size_t>(index)];
    QString markup = step.text.toHtmlEscaped();
    // A beat without a colour stays plain escaped text. With one, the whole markup is replaced,
    // starting from the raw text because beatMarkup escapes it itself.
    if (step.color) {
      const QColor color = *step.color == puzzle::LinkColor::blue ? theme::AppTheme::hintBlue()
                                                                  : theme::AppTheme::hintRed();
      markup = detail::beatMarkup(step.text, step.colorStart, step.colorEnd, color);
    }
    beat->setText(paragraph(markup));
  }
  // The minimum of 48 gives beats of up to that height the same room, so the controls below do not
  // move between them.
  column->addWidget(new FittingScroll(beat, 48), 1);

  auto *controls = new QHBoxLayout;
  controls->addStretch(1);
  QToolButton *back = iconButton(Glyph::back, text, 24, l10n.tooltipBack(), "hintPrevious");
  back->setEnabled(index > 0);
  connect(back, &QToolButton::clicked, this, [this] { previous(); });
  controls->addWidget(back);
  QToolButton *play =
      iconButton(state_.playing ? Glyph::pause : Glyph::play, text, 32,
                 state_.playing ? l10n.tooltipPause() : l10n.tooltipPlay(), "hintPlayPause");
  connect(play, &QToolButton::clicked, this, [this] { togglePlaying(); });
  controls->addWidget(play);
  // On the last beat the button stays enabled and its tooltip says done, as next() then closes the
  // player.
  QToolButton *forward =
      iconButton(Glyph::forward, text, 24,
                 index + 1 < count ? l10n.tooltipForward() : l10n.tooltipDone(), "hintNext");
  connect(forward, &QToolButton::clicked, this, [this] { next(false); });
  controls->addWidget(forward);
  // Together with the stretch in front this centres the three controls.
  controls->addStretch(1);
  column->addLayout(controls);
}

}  // namespace widgets
