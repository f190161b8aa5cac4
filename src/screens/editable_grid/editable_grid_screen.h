#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "import/importer.h"
#include "import/verdict_runner.h"
#include "models/saved_game.h"
#include "puzzle/core/puzzle_types.h"
#include "screens/crop/grid_crop_screen.h"
#include "screens/editable_grid/editable_grid_state.h"
#include "widgets/shell/page_stack.h"

class AppLocalizations;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace puzzle {
class PuzzleEngine;
}

namespace widgets {
class AppBar;
}

namespace screens {

namespace detail {
class GridBody;
class SourcePanel;
class GridArea;
class AppBarToggle;
}  // namespace detail

// Texts the page takes from the shell's labels.
struct EditableGridLabels {
  std::function<QString(const AppLocalizations &, puzzle::SudokuDifficulty)> difficulty;
  std::function<QString(const AppLocalizations &, puzzle::SudokuMapType, puzzle::SudokuAdjType)>
      variant;
  std::function<QString(const AppLocalizations &, import::ImportRefusal)> refusal;
  std::function<QString(const AppLocalizations &, const std::exception *)> failure;
};

// The hand-entry page: clues, regions and colours edited on a grid, then added to the album.
class EditableGridScreen : public QWidget, public widgets::PageCloseGuard {
  Q_OBJECT
 public:
  // Picks an image for the page; the callback gets its bytes, or nothing when cancelled.
  using ImageChooser =
      std::function<void(QWidget *parent, std::function<void(std::optional<QByteArray>)>)>;

  EditableGridScreen(const import::Cells &clues, puzzle::SudokuAdjType adjType,
                     models::PuzzleOrigin origin, std::optional<QString> title = std::nullopt,
                     std::optional<QString> rawText = std::nullopt,
                     std::optional<QByteArray> sourceImage = std::nullopt,
                     std::optional<std::vector<int>> groups = std::nullopt,
                     QWidget *parent = nullptr);
  ~EditableGridScreen() override;

  // Entered clues or drawn regions.
  bool hasUnsavedWork() const override;

  static void setImageChooser(ImageChooser chooser);
  static void setLabels(EditableGridLabels labels);

  const detail::EditableGridState &state() const { return state_; }
  detail::GridBody *gridBody() const { return grid_; }
  QString describeGrid() const { return state_.describeGrid(); }
  std::optional<QByteArray> sourceImage() const;

  // What the controls do, for the bars and for tests.
  void undo();
  void redo();
  void setIrregular(bool on);
  void setX(bool on);
  void setMode(detail::EditMode mode);
  void setSymmetry(detail::Symmetry sym);
  void setActiveRegion(int region);
  void setDigit(int digit);
  void pickColor(int color);
  void loadBoxes();
  void clearRegions();
  void attachSource();
  void addToAlbum();
  // An add waits for the engine's verdict on the puzzle.
  bool checking() const { return verdicts_.busy(); }

 protected:
  bool event(QEvent *event) override;
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void build();
  void refresh();
  // The source panel's place, by whether it shows (or decodes) a picture.
  // Whether the page offers to attach a picture: not for a text brought in without one.
  bool offersAttach() const;
  // Whether the source panel shows: with a picture, or with clues where attaching is offered.
  bool sourceShown() const;
  void arrangeSource();
  void rebuildBottomPanel();
  // Where below the grid they would leave it small, the bottom panel and the controls
  // under and over the grid go into a column beside it.
  void placeBottomPanel();
  void placeToggles(bool restyle);
  void applyTheme();
  void hookDescriber();
  void unhookDescriber();
  void setErrorText(const QString &text);
  void failAdd(const std::exception *error);
  void addJudged(const import::ImportResult &verdict, const QString &payload,
                 const std::optional<std::vector<int>> &colorMap);

  void onTapCell(int cell, detail::PointerKind kind, QPoint globalPos);
  void onSweepEnd(QPoint globalPos);
  void popupKeypadAt(QPoint globalPos);

  const AppLocalizations *texts() const;
  QString formatId() const;
  QString rawPayload() const;

  detail::EditableGridState state_;
  import::VerdictRunner verdicts_;
  models::PuzzleOrigin origin_;
  std::optional<QString> title_;
  std::optional<QString> rawText_;
  std::optional<QByteArray> sourceImageArg_;
  std::optional<QByteArray> attachedImage_;
  QPointer<puzzle::PuzzleEngine> engine_;
  quintptr describerToken_;
  QPointer<QWidget> watchedWindow_;

  widgets::AppBar *bar_ = nullptr;
  QToolButton *undoButton_ = nullptr;
  QToolButton *redoButton_ = nullptr;
  QWidget *barToggles_ = nullptr;
  QWidget *toggleStrip_ = nullptr;
  detail::AppBarToggle *irregularToggle_ = nullptr;
  detail::AppBarToggle *xToggle_ = nullptr;
  QWidget *modeBar_ = nullptr;
  std::vector<QToolButton *> modeButtons_;
  QWidget *symmetryBar_ = nullptr;
  QLabel *symmetryLabel_ = nullptr;
  QComboBox *symmetryBox_ = nullptr;
  QPushButton *boxesButton_ = nullptr;
  QPushButton *clearButton_ = nullptr;
  QLabel *hint_ = nullptr;
  detail::GridArea *gridArea_ = nullptr;
  detail::GridBody *grid_ = nullptr;
  detail::SourcePanel *sourcePanel_ = nullptr;
  QWidget *errorLine_ = nullptr;
  QLabel *errorMark_ = nullptr;
  QLabel *errorText_ = nullptr;
  QVBoxLayout *column_ = nullptr;
  QHBoxLayout *middle_ = nullptr;
  QWidget *bottomPanel_ = nullptr;
  QScrollArea *side_ = nullptr;
  QVBoxLayout *sideLayout_ = nullptr;
  QGridLayout *symmetryRow_ = nullptr;
  QWidget *statusBar_ = nullptr;
  QBoxLayout *statusRow_ = nullptr;
  bool panelBeside_ = false;
  // The mode and map the column beside the grid last showed.
  detail::EditMode shownMode_ = detail::EditMode::digits;
  bool shownIrregular_ = false;
  QVBoxLayout *bottomLayout_ = nullptr;
  QWidget *bottomContent_ = nullptr;
  QString bottomKey_;
  QLabel *status_ = nullptr;
  QPushButton *addButton_ = nullptr;
};

// The editable grid over what a photo scan read.
QWidget *editableGridForScan(const ScannedGrid &grid);

}  // namespace screens
