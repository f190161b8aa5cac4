/*
 * Keeps the clues, region map, colours and selection of a 9x9 grid being edited, along with its
 * undo history. Edits to clues or map run between two snapshots: mutate() wraps single edits,
 * while a painting drag keeps its snapshot from the first paintCellPan() to paintPanEnd(). A sweep
 * goes through sweepStart(), sweepExtend() and sweepEnd(), and two or more swept cells then wait
 * for finishSweep(). Region colours are not stored but worked out from the map and the picked
 * overrides when asked for. checkBeforeAdd() reports the first problem, and parsedPuzzle() hands
 * the grid on without checking it.
 */
#include "screens/editable_grid/editable_grid_state.h"

#include "l10n/app_localizations.h"

#include <algorithm>

namespace screens {

namespace detail {

namespace {

using puzzle::SudokuAdjType;
using puzzle::SudokuMapType;

// A string_view need not end in a null, so the length is passed explicitly.
QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Regions run from 0 to 8 and -1 means unassigned, so this test guards the indexing of nine-entry
// arrays.
bool validRegion(int region) { return region >= 0 && region < 9; }

// The regions whose cells share an edge with a cell of each region.
std::array<std::set<int>, 9> neighbourSets(const Cells &groups) {
  std::array<std::set<int>, 9> sets;
  for (int i = 0; i < 81; ++i) {
    const int g = groups[i];
    if (!validRegion(g)) continue;
    // Recording both directions keeps the relation symmetric, so looking right and down from each
    // cell is enough to meet each shared edge once.
    auto touch = [&](int other) {
      const int h = groups[other];
      if (!validRegion(h) || h == g) return;
      sets[g].insert(h);
      sets[h].insert(g);
    };
    // Without the column test, cell 8 would touch cell 9, which starts the next row.
    if (i % 9 != 8) touch(i + 1);
    if (i / 9 != 8) touch(i + 9);
  }
  return sets;
}

// Uncoloured neighbours hold -1 and block nothing. With neighbours coloured 0, 1 and 3 the result
// is 2; when the palette is used up it is -1.
int smallestFree(const std::set<int> &neighbours, const std::array<int, 9> &colors,
                 int paletteSize) {
  for (int c = 0; c < paletteSize; ++c) {
    bool taken = false;
    for (int h : neighbours) taken = taken || colors[h] == c;
    if (!taken) return c;
  }
  return -1;
}

// A proper colouring that keeps the fixed regions' colours, lowest colours first; false
// when the fixed colours leave none.
bool colourByBacktracking(const std::array<std::set<int>, 9> &neighbours,
                          const std::array<bool, 9> &fixed, int paletteSize,
                          std::array<int, 9> &colors, int region = 0) {
  if (region == 9) return true;
  if (fixed[region])
    return colourByBacktracking(neighbours, fixed, paletteSize, colors, region + 1);
  for (int c = 0; c < paletteSize; ++c) {
    bool clash = false;
    // Only fixed and earlier regions count, since later ones may still hold values left from the
    // greedy pass.
    for (int h : neighbours[region]) clash = clash || ((fixed[h] || h < region) && colors[h] == c);
    if (clash) continue;
    colors[region] = c;
    if (colourByBacktracking(neighbours, fixed, paletteSize, colors, region + 1)) return true;
  }
  // A failed search leaves -1 in the regions it tried, so the caller must pass a copy it can
  // discard.
  colors[region] = -1;
  return false;
}

}  // namespace

// The meaning of first and second depends on the kind: for regionSize they are the 1-based region
// and its size, for minClues the clues needed and the clues present.
QString errorText(const AppLocalizations &texts, const GridError &error) {
  switch (error.kind) {
    case GridError::Kind::centreLine: return texts.editableGridCentreLine();
    case GridError::Kind::regionCount: return texts.editableGridRegionCount(error.first);
    case GridError::Kind::regionSize:
      return texts.editableGridRegionSize(error.first, error.second);
    case GridError::Kind::regionNotConnected:
      return texts.editableGridRegionNotConnected(error.first);
    case GridError::Kind::minClues: return texts.editableGridMinClues(error.first, error.second);
    case GridError::Kind::text: return error.text;
  }
  return error.text;
}

// True when both maps split the grid alike, whatever the labels. Both directions are needed: one
// map alone would miss two regions of a merging into a single region of b.
bool sameRegions(const Cells &a, const Cells &b) {
  std::map<int, int> aToB;
  std::map<int, int> bToA;
  for (int i = 0; i < 81; ++i) {
    // emplace keeps an existing entry, so the comparison below is against the first pairing seen
    // for that label.
    const auto [ab, newA] = aToB.emplace(a[i], b[i]);
    const auto [ba, newB] = bToA.emplace(b[i], a[i]);
    if (ab->second != b[i] || ba->second != a[i]) return false;
  }
  return true;
}

// Applying it twice gives the cell back. Cell 10 (row 1, column 1) maps to 70 under rot180, 16
// under mirrorH and 64 under mirrorV; cells on the axis or at the centre map to themselves.
int partnerCell(Symmetry sym, int cell) {
  const int r = cell / 9;
  const int c = cell % 9;
  switch (sym) {
    case Symmetry::none: return cell;
    case Symmetry::rot180: return 80 - cell;
    case Symmetry::mirrorH: return r * 9 + (8 - c);
    case Symmetry::mirrorV: return (8 - r) * 9 + c;
  }
  return cell;
}

// Flipping the lowest bit pairs 0 with 1, 2 with 3, 4 with 5 and 6 with 7, while 8 is its own
// partner. The argument must be a valid region.
int partnerGroup(int group) { return group == 8 ? 8 : group ^ 1; }

// Gives the key the status text selects on: "center" for region 8, 1 to 8 for the others and 0 for
// no region.
QString regionSelector(int region) {
  if (region == 8) return QStringLiteral("center");
  return QString::number(validRegion(region) ? region + 1 : 0);
}

EditableGridState::EditableGridState(const Cells &clues, SudokuAdjType adjType,
                                     const std::optional<std::vector<int>> &groups)
    : clues_(clues), adjType_(adjType) {
  // Values outside 0 to 9 become 0, the mark of an empty cell.
  for (int32_t &clue : clues_) clue = clue >= 0 && clue <= 9 ? clue : 0;
  const Cells boxes = import::standardBoxMap();
  groupMap_ = boxes;
  if (groups && groups->size() == 81) {
    // Labels the page cannot draw read as unassigned.
    for (int i = 0; i < 81; ++i) groupMap_[i] = validRegion((*groups)[i]) ? (*groups)[i] : -1;
    // Boxes that merely carry other labels do not make the map irregular.
    if (!sameRegions(groupMap_, boxes)) mapType_ = SudokuMapType::irregular;
  }
}

int EditableGridState::clueCount() const {
  return static_cast<int>(
      std::count_if(clues_.begin(), clues_.end(), [](int c) { return c != 0; }));
}

int EditableGridState::minimumClues() const {
  // 17 is the known minimum for a classic sudoku with one solution; an irregular map or the X rule
  // lowers the floor to 8.
  return mapType_ == SudokuMapType::square && adjType_ == SudokuAdjType::normal ? 17 : 8;
}

Cells EditableGridState::effectiveGroups() const {
  return irregular() ? groupMap_ : import::standardBoxMap();
}

// Passing -1 counts the unassigned cells, which assignedCount() relies on.
int EditableGridState::regionCellCount(int region) const {
  return static_cast<int>(std::count(groupMap_.begin(), groupMap_.end(), region));
}

int EditableGridState::assignedCount() const { return 81 - regionCellCount(-1); }

void EditableGridState::setDigit(int digit) {
  // Digit 0 is allowed and empties the cell; a selection of -1 means there is nothing to edit.
  if (selected_ < 0 || digit < 0 || digit > 9) return;
  mutate([&] {
    clues_[selected_] = digit;
    error_.reset();
  });
}

// Records no undo step itself; paintCellPan() takes the snapshot that covers it.
void EditableGridState::paintCell(int cell) {
  if (cell < 0 || cell >= 81) return;
  const int b = activeRegion_;
  // An active region of -1 acts as the eraser.
  if (b < 0) {
    eraseCell(cell);
    return;
  }
  error_.reset();
  if (sym_ == Symmetry::none) {
    groupMap_[cell] = b;
    return;
  }
  const int p = partnerCell(sym_, cell);
  // A cell that is its own partner would need two regions at once, so only region 8, its own
  // partner, may go there.
  if (p == cell) {
    if (b == 8) {
      groupMap_[cell] = 8;
    } else {
      error_ = GridError{GridError::Kind::centreLine};
    }
    return;
  }
  // Under rot180, painting cell 0 with region 2 also gives cell 80 region 3.
  groupMap_[cell] = b;
  groupMap_[p] = partnerGroup(b);
}

void EditableGridState::eraseCell(int cell) {
  if (cell < 0 || cell >= 81) return;
  error_.reset();
  groupMap_[cell] = -1;
  // The partner is emptied too, so that erasing keeps the map symmetric.
  if (sym_ != Symmetry::none) groupMap_[partnerCell(sym_, cell)] = -1;
}

void EditableGridState::clearRegions() {
  mutate([&] {
    groupMap_.fill(-1);
    colorOverrides_.clear();
    error_.reset();
  });
}

void EditableGridState::loadBoxes() {
  mutate([&] {
    groupMap_ = import::standardBoxMap();
    error_.reset();
  });
}

// Turning it on blanks the map even when it was already irregular; turning it off brings back the
// boxes and drops the symmetry.
void EditableGridState::setIrregular(bool on) {
  // The map it replaces stays reachable through undo; the map type is not recorded.
  mutate([&] {
    error_.reset();
    colorOverrides_.clear();
    if (on) {
      mapType_ = SudokuMapType::irregular;
      groupMap_.fill(-1);
      mode_ = EditMode::regions;
      // Taps paint in regions mode, so no cell may stay selected for digits.
      selected_ = -1;
    } else {
      mapType_ = SudokuMapType::square;
      groupMap_ = import::standardBoxMap();
      sym_ = Symmetry::none;
      mode_ = EditMode::digits;
    }
  });
}

void EditableGridState::setX(bool on) {
  adjType_ = on ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
  error_.reset();
}

// Dropping both selections keeps a later digit or colour from landing on a choice made in the
// previous mode.
void EditableGridState::setMode(EditMode mode) {
  mode_ = mode;
  selected_ = -1;
  colorRegion_ = -1;
}

// Affects later strokes only; cells already painted stay as they are.
void EditableGridState::setSymmetry(Symmetry sym) {
  sym_ = sym;
  error_.reset();
}

void EditableGridState::setActiveRegion(int region) {
  activeRegion_ = validRegion(region) ? region : -1;
}

void EditableGridState::record(const Snapshot &before) {
  // An edit that changes nothing adds no step and leaves the redo steps intact.
  if (before == current()) return;
  undoStack_.push_back(before);
  redoStack_.clear();
}

// Do not nest calls: the inner and the outer one would each record a step for the same change.
void EditableGridState::mutate(const std::function<void()> &edit) {
  const Snapshot before = current();
  edit();
  record(before);
}

// Only clues and map come back; mode, symmetry, map type and colour overrides keep their present
// values.
void EditableGridState::restore(const Snapshot &snapshot) {
  clues_ = snapshot.clues;
  groupMap_ = snapshot.groups;
  error_.reset();
  swept_.clear();
}

void EditableGridState::undo() {
  if (undoStack_.empty()) return;
  redoStack_.push_back(current());
  // Copied rather than referenced, because pop_back() destroys the element.
  const Snapshot top = undoStack_.back();
  undoStack_.pop_back();
  restore(top);
}

void EditableGridState::redo() {
  if (redoStack_.empty()) return;
  // Pushed directly, since record() would clear the redo steps still to come.
  undoStack_.push_back(current());
  const Snapshot top = redoStack_.back();
  redoStack_.pop_back();
  restore(top);
}

void EditableGridState::paintCellPan(int cell) {
  // Only the first cell of a stroke takes the snapshot; later cells just paint.
  if (!panning_) {
    panning_ = true;
    panSnapshot_ = current();
  }
  paintCell(cell);
}

// Must also follow a plain press in regions mode, because tapCell() opens a stroke there.
void EditableGridState::paintPanEnd() {
  if (!panning_) return;
  panning_ = false;
  const Snapshot before = *panSnapshot_;
  panSnapshot_.reset();
  record(before);
}

// Returns true only when a pointer other than touch has selected a cell.
bool EditableGridState::tapCell(int cell, PointerKind kind) {
  if (cell < 0 || cell >= 81) return false;
  if (irregular() && mode_ == EditMode::colors) {
    // Tapping an unassigned cell clears the choice, after which pickColor() does nothing.
    colorRegion_ = validRegion(groupMap_[cell]) ? groupMap_[cell] : -1;
    return false;
  }
  if (irregular() && mode_ == EditMode::regions) {
    // The drag's snapshot comes before the press paints, so the whole stroke is one step.
    paintCellPan(cell);
    return false;
  }
  selected_ = cell;
  if (kind == PointerKind::touch) return false;
  mouseUsed_ = true;
  return true;
}

void EditableGridState::sweepStart(int cell) {
  if (irregular() && mode_ == EditMode::colors) return;
  if (cell < 0 || cell >= 81) return;
  sweeping_ = true;
  swept_ = {cell};
}

void EditableGridState::sweepExtend(int cell) {
  if (!sweeping_ || cell < 0 || cell >= 81) return;
  // Crossing a cell twice keeps one entry, so the size tested in sweepEnd() counts distinct cells.
  if (std::find(swept_.begin(), swept_.end(), cell) == swept_.end()) swept_.push_back(cell);
}

std::vector<int> EditableGridState::sweepEnd() {
  if (!sweeping_) return {};
  sweeping_ = false;
  std::vector<int> cells = swept_;
  // swept_ stays filled here until finishSweep() or restore() clears it.
  if (cells.size() >= 2) return cells;
  swept_.clear();
  // A sweep that never left its first cell counts as a secondary tap and erases at once.
  if (cells.size() == 1) secondaryTapCell(cells.front());
  return {};
}

void EditableGridState::finishSweep(const std::vector<int> &cells, bool erase) {
  swept_.clear();
  if (erase) mutate([&] { eraseSwept(cells); });
}

// Takes no snapshot, so it has to run inside mutate().
void EditableGridState::eraseSwept(const std::vector<int> &cells) {
  error_.reset();
  const bool regions = irregular() && mode_ == EditMode::regions;
  for (int cell : cells) {
    if (cell < 0 || cell >= 81) continue;
    if (regions) {
      groupMap_[cell] = -1;
      if (sym_ != Symmetry::none) groupMap_[partnerCell(sym_, cell)] = -1;
    } else {
      clues_[cell] = 0;
    }
  }
}

void EditableGridState::secondaryTapCell(int cell) {
  if (irregular() && mode_ == EditMode::regions) {
    mutate([&] { eraseCell(cell); });
    return;
  }
  if (irregular() && mode_ == EditMode::colors) return;
  // setDigit() works on the selection, so the cell is selected first and stays selected
  // afterwards.
  setSelected(cell);
  setDigit(0);
}

// Colours are settled in order: overrides, then symmetry partners, then the lowest free colour,
// and a full search only if that runs out.
std::array<int, 9> EditableGridState::computeColors(int paletteSize) const {
  const auto neighbours = neighbourSets(groupMap_);
  std::array<int, 9> colors;
  colors.fill(-1);
  std::array<bool, 9> fixed{};
  for (const auto &[region, color] : colorOverrides_) {
    if (!validRegion(region)) continue;
    colors[region] = std::max(0, color);
    fixed[region] = true;
  }
  if (sym_ != Symmetry::none) {
    for (int a = 0; a < 8; ++a) {
      const int p = partnerGroup(a);
      // An overridden region passes its colour to an uncoloured partner. The copy is not marked
      // fixed, so the later search may still change it.
      if (colors[a] < 0 || colors[p] >= 0 || fixed[p]) continue;
      bool clash = false;
      // Partners that touch each other clash here as well, because neighbours[p] then contains a.
      for (int h : neighbours[p]) clash = clash || colors[h] == colors[a];
      if (!clash) colors[p] = colors[a];
    }
  }
  bool ranOut = false;
  for (int r = 0; r < 9; ++r) {
    if (colors[r] >= 0) continue;
    const int c = smallestFree(neighbours[r], colors, paletteSize);
    ranOut = ranOut || c < 0;
    // With no free colour the region falls back to 0, so every region ends up with a usable index.
    colors[r] = std::max(0, c);
  }
  if (ranOut) {
    // Greedy left touching regions alike; search for a proper colouring instead.
    std::array<int, 9> searched = colors;
    // If the search fails too, the greedy colours stand, even with touching regions alike.
    if (colourByBacktracking(neighbours, fixed, paletteSize, searched)) colors = searched;
  }
  return colors;
}

std::set<int> EditableGridState::forbiddenColorsFor(int region, int paletteSize) const {
  std::set<int> forbidden;
  if (!validRegion(region)) return forbidden;
  // Neighbours' automatic colours are forbidden as well as picked ones: beside a region
  // automatically given 0, picking 0 is refused.
  const auto colors = computeColors(paletteSize);
  for (int i = 0; i < 81; ++i) {
    if (groupMap_[i] != region) continue;
    const int r = i / 9;
    const int c = i % 9;
    const int around[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
    for (const auto &cell : around) {
      if (cell[0] < 0 || cell[0] > 8 || cell[1] < 0 || cell[1] > 8) continue;
      const int q = groupMap_[cell[0] * 9 + cell[1]];
      if (validRegion(q) && q != region) forbidden.insert(colors[q]);
    }
  }
  return forbidden;
}

void EditableGridState::pickColor(int color, int paletteSize) {
  if (colorRegion_ < 0) return;
  if (forbiddenColorsFor(colorRegion_, paletteSize).count(color) != 0) return;
  colorOverrides_[colorRegion_] = color;
}

// Floods out from the region's first cell and compares the cells reached with the cells it has. An
// empty region counts as not connected.
bool EditableGridState::isConnected(int region) const {
  std::vector<int> cells;
  for (int i = 0; i < 81; ++i)
    if (groupMap_[i] == region) cells.push_back(i);
  if (cells.empty()) return false;
  std::array<bool, 81> seen{};
  std::vector<int> stack = {cells.front()};
  seen[cells.front()] = true;
  size_t reached = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    ++reached;
    const int r = i / 9;
    const int c = i % 9;
    const int around[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
    for (const auto &next : around) {
      if (next[0] < 0 || next[0] > 8 || next[1] < 0 || next[1] > 8) continue;
      const int j = next[0] * 9 + next[1];
      if (seen[j] || groupMap_[j] != region) continue;
      // Marked when pushed, not when popped; otherwise a cell could be stacked twice and inflate
      // reached.
      seen[j] = true;
      stack.push_back(j);
    }
  }
  return reached == cells.size();
}

// Reports the first problem only, from unassigned cells to sizes to connectivity. Regions are
// numbered from 1 in the result.
std::optional<GridError> EditableGridState::validateRegions() const {
  const int unassigned = 81 - assignedCount();
  // The error carries the assigned count: three empty cells report 78.
  if (unassigned > 0) return GridError{GridError::Kind::regionCount, 81 - unassigned};
  for (int r = 0; r < 9; ++r) {
    const int n = regionCellCount(r);
    if (n != 9) return GridError{GridError::Kind::regionSize, r + 1, n};
  }
  for (int r = 0; r < 9; ++r)
    if (!isConnected(r)) return GridError{GridError::Kind::regionNotConnected, r + 1};
  return std::nullopt;
}

std::optional<GridError> EditableGridState::checkBeforeAdd() const {
  if (irregular()) {
    if (auto problem = validateRegions()) return problem;
  }
  // Regions are judged before clues. A plain square grid with 16 clues gives minClues with 17 and
  // 16.
  if (clueCount() < minimumClues())
    return GridError{GridError::Kind::minClues, minimumClues(), clueCount()};
  return std::nullopt;
}

import::ParsedPuzzle EditableGridState::parsedPuzzle(const QString &format) const {
    import::ParsedPuzzle parsed;
parsed.clues = clues_;
// A square puzzle gets the standard boxes here, whatever labels groupMap_ holds.
parsed.groupMap = effectiveGroups();
parsed.mapType = mapType_;
parsed.adjType = adjType_;
parsed.format = format;
return parsed;
}  // namespace detail

// Writes clues and map as 81 characters each, row by row, with '.' for an empty cell and '-' for
// an unassigned one. Regions appear as 0 to 8, not 1 to 9.
QString EditableGridState::describeGrid() const {
  QString clueLine = QStringLiteral("clues ");
  for (int clue : clues_) clueLine += clue != 0 ? QChar(u'0' + clue) : QChar(u'.');
  QString mapLine = QStringLiteral("map   ");
  for (int g : effectiveGroups()) mapLine += validRegion(g) ? QChar(u'0' + g) : QChar(u'-');
  const QString kind = QStringLiteral("scan confirm: %1, %2, %3 clues")
                           .arg(fromView(puzzle::name(mapType_)), fromView(puzzle::name(adjType_)))
                           .arg(clueCount());
  return clueLine + u'\n' + mapLine + u'\n' + kind;
}

QString EditableGridState::hintText(const AppLocalizations &texts) const {
  // Colours and regions modes count only on an irregular map; otherwise a digit hint is shown.
  if (irregular() && mode_ == EditMode::colors) return texts.editableGridTapColor();
  if (irregular() && mode_ == EditMode::regions) {
    switch (sym_) {
      case Symmetry::none: return texts.editableGridTapPaintRegion();
      case Symmetry::rot180: return texts.editableGridTapPaintRegionSym(QStringLiteral("rot180"));
      case Symmetry::mirrorH: return texts.editableGridTapPaintRegionSym(QStringLiteral("mirrorH"));
      case Symmetry::mirrorV: return texts.editableGridTapPaintRegionSym(QStringLiteral("mirrorV"));
    }
  }
  if (!irregular() && adjType_ == SudokuAdjType::xSudoku) return texts.editableGridTapDigitX();
  return texts.editableGridTapDigit();
}

QString EditableGridState::statusText(const AppLocalizations &texts) const {
  if (!irregular() || mode_ != EditMode::regions) return texts.editableGridClueCount(clueCount());
  // With the eraser active the selector is 0 and the region count is the number of unassigned
  // cells.
  return texts.editableGridRegionStatus(regionSelector(activeRegion_),
                                        regionCellCount(activeRegion_), assignedCount());
}

}  // namespace screens

}  // namespace screens
