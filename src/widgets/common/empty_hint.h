#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace widgets {

// The placeholder of an empty page: a grid icon, a title, an optional subtitle and an
// optional button, centred.
class EmptyHint : public QWidget {
  Q_OBJECT

 public:
  // The hint owns the action.
  explicit EmptyHint(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                     QWidget *action = nullptr, QWidget *parent = nullptr);

  void setTitle(const QString &title);
  void setSubtitle(const std::optional<QString> &subtitle);
  QString title() const;
  std::optional<QString> subtitle() const;
  QWidget *action() const { return action_; }

 private:
  void restyle();

  QWidget *icon_;
  QLabel *title_;
  QLabel *subtitle_;
  QWidget *action_;
};

}  // namespace widgets
