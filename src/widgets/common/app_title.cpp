#include "widgets/common/app_title.h"

#include <QEvent>
#include <QFontMetrics>

#include "l10n/app_localizations.h"

namespace widgets {

namespace {

AppTitle::Text &titleText() {
  static AppTitle::Text text = [](const AppLocalizations &catalog, bool) {
    return catalog.appTitle();
  };
  return text;
}

}  // namespace

AppTitle::AppTitle(QWidget *parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QFont big = font();
  big.setPointSizeF(big.pointSizeF() * 1.25);
  setFont(big);
}

void AppTitle::setText(Text text) { titleText() = std::move(text); }

void AppTitle::refresh() {
  const AppLocalizations *catalog = AppLocalizations::of(this);
  if (catalog == nullptr) return;
  const QString full = titleText()(*catalog, false);
  const QFontMetrics metrics(font());
  // The room the text is drawn in decides both whether it fits and where it is cut.
  const int room = contentsRect().width();
  const bool fits = metrics.horizontalAdvance(full) <= room;
  // Where even the short form does not fit it ends in "…".
  QLabel::setText(fits ? full
                       : metrics.elidedText(titleText()(*catalog, true), Qt::ElideRight, room));
}

void AppTitle::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  refresh();
}

void AppTitle::showEvent(QShowEvent *event) {
  QLabel::showEvent(event);
  refresh();
}

void AppTitle::changeEvent(QEvent *event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) refresh();
}

}  // namespace widgets
