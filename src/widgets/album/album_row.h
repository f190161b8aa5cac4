#pragma once

#include <QWidget>

#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace widgets {

// One row of an album list: a leading picture, a title over a subtitle and a chevron; the
// whole row reacts to a click, and a selected row stands on the keypad colour.
class AlbumRow : public QWidget {
  Q_OBJECT

 public:
  AlbumRow(QWidget *leading, int titleWeight, QWidget *parent = nullptr);

  void setTexts(const QString &title, const QString &subtitle);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QString title() const;
  QString subtitle() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QLabel *title_;
  QLabel *subtitle_;
  bool selected_ = false;
  bool pressed_ = false;
};

// Paints a row list's dividers in the scheme's line colour. On the list's first build it also
// closes the list and shows its rows, so the list lays them out whole before it first paints.
void finishRowList(QVBoxLayout *list, const std::vector<AlbumRow *> &rows,
                   const std::vector<QFrame *> &dividers, bool first);

}  // namespace widgets
