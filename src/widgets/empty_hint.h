#pragma once

#include <QWidget>

class QLabel;
class QAbstractButton;

namespace widgets {

// The placeholder of an empty page: a grid icon, a title, an optional subtitle and an
// optional button, centred.
class EmptyHint : public QWidget {
  Q_OBJECT

 public:
  EmptyHint(const QString &title, const QString &subtitle = {}, QAbstractButton *action = nullptr,
            QWidget *parent = nullptr);

  void setTexts(const QString &title, const QString &subtitle = {});
  QString title() const;
  QString subtitle() const;

 private:
  void restyle();

  QLabel *title_;
  QLabel *subtitle_;
};

}  // namespace widgets
