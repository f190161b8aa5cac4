#pragma once

#include <QTextEdit>

namespace widgets {

// Read-only, selectable plain text that breaks anywhere, so a long unbroken line (a link,
// Base64) wraps at the widget's width; the widget grows to show all of it, up to
// `mostHeight`, beyond which it scrolls. What is selected and copied is the text itself.
class WrappedText : public QTextEdit {
  Q_OBJECT

 public:
  explicit WrappedText(const QString &text = {}, int mostHeight = QWIDGETSIZE_MAX,
                       QWidget *parent = nullptr);

  void setText(const QString &text);
  QString text() const { return toPlainText(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  int fittedHeight() const;
  void fit();

  int mostHeight_;
};

}  // namespace widgets
