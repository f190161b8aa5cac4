/*
 * Builds a centred column of icon, title, subtitle and action, with equal stretches above and
 * below. The subtitle label's hidden flag doubles as the record of whether a subtitle exists, so
 * setter and getter must agree on it. On a palette change the icon only repaints, while the
 * subtitle gets a new style sheet.
 */
#include "widgets/common/empty_hint.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"

namespace widgets {

namespace {

// A 3 by 3 grid drawn in the scheme's grid-line colour.
class GridIcon : public QWidget {
 public:
  explicit GridIcon(QWidget *parent) : QWidget(parent) {
    setFixedSize(72, 72);
    // The colour is read at each paint, so a repaint is enough to follow the scheme. qOverload
    // picks the update() without arguments.
    connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
            qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = theme::AppTheme::quietIcon();
    const QRectF frame(12, 12, 48, 48);
    QPen pen(colour, 3);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawRoundedRect(frame, 4, 4);
    pen.setWidthF(2);
    painter.setPen(pen);
    for (int i = 1; i < 3; ++i) {
      // The 48-unit frame holds three cells of 16, so the inner lines fall at 28 and 44.
      const qreal at = 12 + 16.0 * i;
      painter.drawLine(QPointF(at, 12), QPointF(at, 60));
      painter.drawLine(QPointF(12, at), QPointF(60, at));
    }
  }
};

}  // namespace

EmptyHint::EmptyHint(const QString &title, const std::optional<QString> &subtitle, QWidget *action,
                     QWidget *parent)
    : QWidget(parent),
      icon_(new GridIcon(this)),
      title_(new QLabel(title, this)),
      subtitle_(new QLabel(this)),
      action_(action) {
  auto *layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(icon_, 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  QFont font = title_->font();
  font.setPixelSize(18);
  title_->setFont(font);
  layout->addWidget(title_);
  layout->addSpacing(8);
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  layout->addWidget(subtitle_);
  if (action_ != nullptr) {
    // Reparenting gives the hint ownership, so the action is destroyed with it.
    action_->setParent(this);
    layout->addSpacing(16);
    layout->addWidget(action_, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  setSubtitle(subtitle);
  restyle();
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &EmptyHint::restyle);
}

void EmptyHint::setTitle(const QString &title) { title_->setText(title); }

void EmptyHint::setSubtitle(const std::optional<QString> &subtitle) {
  // An absent subtitle hides the label, while a present but empty one leaves it shown with no
  // text.
  subtitle_->setText(subtitle.value_or(QString()));
  subtitle_->setVisible(subtitle.has_value());
}

QString EmptyHint::title() const { return title_->text(); }

std::optional<QString> EmptyHint::subtitle() const {
  // isHidden() reports the label's own flag. isVisible() would also be false while the hint itself
  // is not on screen, losing a subtitle that was set.
  if (subtitle_->isHidden()) return std::nullopt;
  return subtitle_->text();
}

void EmptyHint::restyle() {
  // A style sheet of its own: the application's sheet re-polishes palettes.
  subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::AppTheme::quietText().name()));
}

}  // namespace widgets
