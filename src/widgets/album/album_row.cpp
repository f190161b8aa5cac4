/*
 * Draws and handles one clickable row of an album list, and finishes a list made of such rows. The
 * constructor lays out the leading widget, the two labels and the chevron; the selection and focus
 * marks are painted beneath them. Mouse and keyboard both end in the clicked() signal, and the row
 * leaves its own selection to whoever calls setSelected().
 */
#include "widgets/album/album_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"

namespace widgets {

namespace {

// A right chevron in the colour of quiet icons.
class Chevron : public QWidget {
 public:
  explicit Chevron(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }

 protected:
  // The colour is read at each paint, so a repaint is enough to follow a change of scheme.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::AppTheme::quietIcon(), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
  }
};

}  // namespace

AlbumRow::AlbumRow(QWidget *leading, int titleWeight, QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(16);
  // The row becomes the parent and so the owner of leading, which must not be null.
  leading->setParent(this);
  row->addWidget(leading);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(this);
  QFont titleFont = title_->font();
  titleFont.setWeight(static_cast<QFont::Weight>(titleWeight));
  title_->setFont(titleFont);
  subtitle_ = new QLabel(this);
  QFont small = subtitle_->font();
  small.setPixelSize(12);
  subtitle_->setFont(small);
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch(1);
  // The stretch gives the texts all the spare width, which keeps the chevron at the right edge.
  row->addLayout(texts, 1);
  row->addWidget(new Chevron(this));
}

void AlbumRow::setTexts(const QString &title, const QString &subtitle) {
  title_->setText(title);
  subtitle_->setText(subtitle);
  const QString color = theme::AppTheme::clueText().name();
  // The colour is fixed in the style sheet at this call, so after a change of scheme the title
  // keeps the old one until setTexts() is called again.
  title_->setStyleSheet(QStringLiteral("color: %1;").arg(color));
}

void AlbumRow::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

QString AlbumRow::title() const { return title_->text(); }
QString AlbumRow::subtitle() const { return subtitle_->text(); }

void AlbumRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (selected_) painter.fillRect(rect(), theme::AppTheme::keypadBg());
  if (hasFocus()) {
    painter.setPen(QPen(theme::AppTheme::gridLine(), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's width and height. In a row 100
    // wide the rectangle starts at 1 and is 97 wide, so the line covers 1 to 98 and leaves a pixel
    // free on both sides.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void AlbumRow::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void AlbumRow::mouseReleaseEvent(QMouseEvent *event) {
  // A click needs both the press and the release inside the row; dragging off before letting go
  // calls it off.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked();
}

void AlbumRow::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    emit clicked();
    return;
  }
  // The base class ignores other keys, which lets them travel on to the parent widget.
  QWidget::keyPressEvent(event);
}

void finishRowList(QVBoxLayout *list, const std::vector<AlbumRow *> &rows,
                   const std::vector<QFrame *> &dividers, bool first) {
  for (QFrame *line : dividers) {
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(theme::AppTheme::gridLine().name()));
  }
  // Later calls only recolour the dividers; another stretch would be added to the list each time
  // otherwise.
  if (!first) return;
  list->addStretch(1);
  for (QWidget *w : rows) w->show();
  for (QWidget *w : dividers) w->show();
}

}  // namespace widgets
