/*
 * Stacks a grid icon, title, subtitle and optional button in a centred column. Both labels start
 * empty and are filled by setTexts(), so construction and later changes take one path. An empty
 * subtitle counts as none.
 */
#include "widgets/empty_hint.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "widgets/thumbnail_box.h"

namespace widgets {

namespace {

class GridIcon : public QWidget {
 public:
  explicit GridIcon(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    // The colour is fetched at paint time, so each repaint uses the current scheme.
    paintGridIcon(painter, QRectF(rect()), theme::AppTheme::gridLine());
  }
};

}  // namespace

EmptyHint::EmptyHint(const QString &title, const QString &subtitle, QAbstractButton *action,
                     QWidget *parent)
    : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->addStretch(1);
  column->addWidget(new GridIcon(this), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  title_ = new QLabel(this);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  QFont big = title_->font();
  big.setPixelSize(18);
  title_->setFont(big);
  column->addWidget(title_);
  subtitle_ = new QLabel(this);
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  column->addSpacing(8);
  column->addWidget(subtitle_);
  if (action != nullptr) {
    column->addSpacing(16);
    // The hint becomes the button's parent and so deletes it.
    action->setParent(this);
    column->addWidget(action, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  // Must follow the creation of both labels, which it writes to.
  setTexts(title, subtitle);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &EmptyHint::restyle);
}

void EmptyHint::setTexts(const QString &title, const QString &subtitle) {
  title_->setText(title);
  subtitle_->setText(subtitle);
  // A hidden label takes no room in the column, though the fixed spacing above it remains.
  subtitle_->setVisible(!subtitle.isEmpty());
  restyle();
}

void EmptyHint::restyle() {
  // The colour is written into the sheet as text, so it does not follow the scheme by itself; the
  // constructor's connection calls this again on a palette change.
  subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::AppTheme::gridLine().name()));
}

QString EmptyHint::title() const { return title_->text(); }
QString EmptyHint::subtitle() const { return subtitle_->text(); }

}  // namespace widgets
