#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <set>

class AppLocalizations;

namespace screens {

namespace detail {

// A region's chip: its colour, its label (or the centre mark), its fill count.
class RegionChip : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Mark { none, centre, eraser };
  RegionChip(QString label, Mark mark, QColor color, std::optional<int> count, QString countText,
             bool active, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {54, 44}; }
  bool active() const { return active_; }
  std::optional<int> count() const { return count_; }
  // The fill text's ink: the border colour in bold when the region is full.
  QColor countColor() const;
  bool countBold() const { return count_ == 9; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Mark mark_;
  QColor color_;
  std::optional<int> count_;
  QString countText_;
  bool active_;
};

// The nine region chips and the eraser, wrapped and centred.
class RegionPalette : public QWidget {
  Q_OBJECT
 public:
  RegionPalette(const AppLocalizations &texts, int activeRegion, const std::array<int, 9> &colors,
                const std::array<int, 9> &counts, std::function<void(int)> onRegion,
                QWidget *parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  std::vector<RegionChip *> chips_;
};

// One palette colour to pick in colours mode.
class Swatch : public QAbstractButton {
  Q_OBJECT
 public:
  Swatch(QColor color, bool selected, bool disabled, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {48, 40}; }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QColor color_;
  bool selected_;
};

// The instruction and a swatch per palette colour for the picked region.
class ColorPalette : public QWidget {
  Q_OBJECT
 public:
  ColorPalette(const AppLocalizations &texts, int region, int currentColor,
               const std::set<int> &forbidden, std::function<void(int)> onPick,
               QWidget *parent = nullptr);
};

// The keypad under the grid: digits 1 to 9 and a wide erase key.
class EditorKeypad : public QWidget {
  Q_OBJECT
 public:
  EditorKeypad(const AppLocalizations &texts, std::function<void(int)> onDigit,
               QWidget *parent = nullptr);
};

// The keypad inside the pop-up menu: keys 1 to 9 and a backspace key.
class PopupKeypad : public QWidget {
  Q_OBJECT
 public:
  explicit PopupKeypad(std::function<void(int)> onKey, QWidget *parent = nullptr);
};

}  // namespace detail

}  // namespace screens
