/*
 * Fits a text view's height to its wrapped content, up to a limit. Each width change re-wraps the
 * document and so may change the height, which is why resizing leads back into fit().
 */
#include "widgets/common/wrapped_text.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace widgets {

WrappedText::WrappedText(const QString &text, int mostHeight, QWidget *parent)
    : QTextEdit(parent), mostHeight_(mostHeight) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The layout sets the width regardless of the hint, while the height is the widget's own.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setAcceptRichText(false);
  viewport()->setAutoFillBackground(false);
  setPlainText(text);
}

void WrappedText::setText(const QString &text) {
  // Setting the same text again would drop the reader's selection and scroll position.
  if (text == toPlainText()) return;
  setPlainText(text);
  fit();
}

QSize WrappedText::sizeHint() const { return {200, fittedHeight()}; }

QSize WrappedText::minimumSizeHint() const { return {60, fittedHeight()}; }

void WrappedText::resizeEvent(QResizeEvent *event) {
  QTextEdit::resizeEvent(event);
  fit();
}

int WrappedText::fittedHeight() const {
  QTextDocument *doc = document();
  // The document's height depends on its wrap width, so that is set before the size is read.
  doc->setTextWidth(viewport()->width());
  const int whole = static_cast<int>(std::ceil(doc->size().height())) + 2 * frameWidth();
  return std::min(mostHeight_, whole);
}

void WrappedText::fit() {
  const int wanted = fittedHeight();
  // Setting the height triggers another resize and another fit(); this check ends that cycle.
  if (wanted == height()) return;
  setFixedHeight(wanted);
  // Called from a resize, the scroll area has already placed its viewport for the old
  // height: place it again for the new one.
  setViewportMargins(0, 0, 0, 0);
}

}  // namespace widgets
