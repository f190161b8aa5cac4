#pragma once

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "import/parsed_puzzle.h"
#include "puzzle/core/puzzle_types.h"

class AppLocalizations;

namespace screens {

namespace detail {

using import::Cells;

enum class EditMode { digits, regions, colors };
enum class Symmetry { none, rot180, mirrorH, mirrorV };

// What kind of pointer tapped: mouse and touchpad open the pop-up keypad.
enum class PointerKind { mouse, touchpad, touch };

struct Snapshot {
  Cells clues{};
  Cells groups{};
  bool operator==(const Snapshot &) const = default;
};

// The error line: a check's problem with its numbers, or a finished text.
struct GridError {
  enum class Kind { centreLine, regionCount, regionSize, regionNotConnected, minClues, text };
  Kind kind = Kind::text;
  int first = 0;
  int second = 0;
  QString text;
  bool operator==(const GridError &) const = default;
};

QString errorText(const AppLocalizations &texts, const GridError &error);

// Whether two region maps cut the grid into the same regions, whatever their labels.
bool sameRegions(const Cells &a, const Cells &b);

int partnerCell(Symmetry sym, int cell);
int partnerGroup(int group);

// "center" for region 8, the region number 1..8 otherwise, "0" for the eraser.
QString regionSelector(int region);

// The editing state of the hand-entry grid: clues, regions, colours, undo and redo, the
// pointer's sweep and drag, and the checks before an add. No widgets.
class EditableGridState {
 public:
  EditableGridState(const Cells &clues, puzzle::SudokuAdjType adjType,
                    const std::optional<std::vector<int>> &groups = std::nullopt);

  const Cells &clues() const { return clues_; }
  const Cells &groupMap() const { return groupMap_; }
  puzzle::SudokuMapType mapType() const { return mapType_; }
  puzzle::SudokuAdjType adjType() const { return adjType_; }
  bool irregular() const { return mapType_ == puzzle::SudokuMapType::irregular; }
  Symmetry symmetry() const { return sym_; }
  EditMode mode() const { return mode_; }
  int selected() const { return selected_; }
  int activeRegion() const { return activeRegion_; }
  int colorRegion() const { return colorRegion_; }
  const std::map<int, int> &colorOverrides() const { return colorOverrides_; }
  const std::optional<GridError> &error() const { return error_; }
  const std::vector<int> &swept() const { return swept_; }
  bool sweeping() const { return sweeping_; }
  bool panning() const { return panning_; }
  bool mouseUsed() const { return mouseUsed_; }
  bool adding() const { return adding_; }
  size_t undoDepth() const { return undoStack_.size(); }
  size_t redoDepth() const { return redoStack_.size(); }

  int clueCount() const;
  int minimumClues() const;
  // The map the puzzle is checked, stored and described with: the boxes on a square map.
  Cells effectiveGroups() const;
  int regionCellCount(int region) const;
  int assignedCount() const;

  // Edits.
  void setDigit(int digit);
  void paintCell(int cell);
  void eraseCell(int cell);
  void clearRegions();
  void loadBoxes();
  void setIrregular(bool on);
  void setX(bool on);
  void setMode(EditMode mode);
  void setSymmetry(Symmetry sym);
  void setActiveRegion(int region);
  void setSelected(int cell) { selected_ = cell >= 0 && cell < 81 ? cell : -1; }
  void setError(std::optional<GridError> error) { error_ = std::move(error); }
  void setAdding(bool adding) { adding_ = adding; }

  // Runs an edit as one undo step when it changes the clues or the regions.
  void mutate(const std::function<void()> &edit);
  void undo();
  void redo();

  // Drag-painting in regions mode: one undo step from the first cell to the end.
  void paintCellPan(int cell);
  void paintPanEnd();

  // Pointer input. A primary press: true when the pop-up keypad should open.
  bool tapCell(int cell, PointerKind kind);
  // Secondary-button sweep. The end answers the swept cells when a confirmation is
  // needed (two or more); a single cell is erased at once and nothing is answered.
  void sweepStart(int cell);
  void sweepExtend(int cell);
  std::vector<int> sweepEnd();
  void finishSweep(const std::vector<int> &cells, bool erase);
  void secondaryTapCell(int cell);

  // Colours: nine indices into a palette of `paletteSize` colours.
  std::array<int, 9> computeColors(int paletteSize = 4) const;
  std::set<int> forbiddenColorsFor(int region, int paletteSize = 4) const;
  void pickColor(int color, int paletteSize = 4);

  // Checks before an add, in their order: regions (irregular maps), then the clue minimum.
  std::optional<GridError> validateRegions() const;
  bool isConnected(int region) const;
  std::optional<GridError> checkBeforeAdd() const;
  import::ParsedPuzzle parsedPuzzle(const QString &format) const;

  // The bug-report description of the grid as it is now.
  QString describeGrid() const;
  QString hintText(const AppLocalizations &texts) const;
  QString statusText(const AppLocalizations &texts) const;

 private:
  Snapshot current() const { return {clues_, groupMap_}; }
  void restore(const Snapshot &snapshot);
  void record(const Snapshot &before);
  void eraseSwept(const std::vector<int> &cells);

  Cells clues_{};
  Cells groupMap_{};
  puzzle::SudokuAdjType adjType_ = puzzle::SudokuAdjType::normal;
  puzzle::SudokuMapType mapType_ = puzzle::SudokuMapType::square;
  Symmetry sym_ = Symmetry::none;
  EditMode mode_ = EditMode::digits;
  int selected_ = -1;
  std::vector<Snapshot> undoStack_;
  std::vector<Snapshot> redoStack_;
  bool panning_ = false;
  std::optional<Snapshot> panSnapshot_;
  std::vector<int> swept_;
  bool sweeping_ = false;
  bool mouseUsed_ = false;
  int activeRegion_ = 0;
  int colorRegion_ = -1;
  std::map<int, int> colorOverrides_;
  std::optional<GridError> error_;
  bool adding_ = false;
};

}  // namespace detail

}  // namespace screens
