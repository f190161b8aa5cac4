#pragma once

#include <array>
#include <random>
#include <vector>

#include <QStringList>
#include <opencv2/core.hpp>

#include "hand_catalog.h"
#include "network_trainer.h"
#include "phone_photo_set.h"
#include "print_trainer.h"

// The player's marks drawn into a rectified grid (kGridSide square, gray) in one hand among
// `faces`, as on a page a player has worked on: in some of the cells `empty` names an answer
// digit, in others candidate marks (small digits, each in its place of the cell's three-by-three
// layout). One pencil (grey, grainy) or pen (dark) per page, a cell now and then in the other;
// each mark slightly turned, scaled, slanted and moved, its strokes thicker or thinner. Every
// draw comes from `rng`. Returns what each cell got; each mark stays inside its cell's lines.
enum class HandMark { none, answer, candidates };
std::array<HandMark, 81> drawHandMarks(cv::Mat &grid, const std::array<bool, 81> &empty,
                                       const std::vector<const HandFace *> &faces,
                                       std::mt19937 &rng);

// The faces of one group of hands.
std::vector<const HandFace *> handGroup(const std::vector<HandFace> &faces, int group);

// Samples of the handwriting class, each group's drawn only on photos and renders of the fold of
// the same number, so the weights of a fold never met the hands of its group.
struct HandSamples {
  int fold = -1;
  std::vector<Sample> samples;
};

// A phone photo's grid rectified from its true corners (as the app reads such a crop) with marks
// drawn into its empty cells in the hands of its fold's group, from `rng` seeded for the photo
// from `seed`; `rng` is left where the drawing ended.
struct DrawnGrid {
  cv::Mat grid;
  std::array<HandMark, 81> marks{};
  int fold = -1;
};
DrawnGrid drawnPhoneGrid(const std::vector<PhonePhotoCase> &photos, std::size_t i,
                         const std::vector<HandFace> &faces, int folds, unsigned seed,
                         std::mt19937 &rng);

// The drawn cells of the phone photos' empty cells (rectified from their true corners, as the
// app reads such a crop) and of `renders` synthetic printed grids in `fonts` (render g in fold
// g mod `folds`), each cut as real_cells.h cuts cells, over `rounds` looks. Seeded per photo and
// per render from `seed`.
std::vector<HandSamples> handSamples(const std::vector<PhonePhotoCase> &photos,
                                     const QStringList &fonts, int renders, int folds, int rounds,
                                     unsigned seed, int threads);

// The phone photos' grids with marks drawn as drawnPhoneGrid draws them, in photo order, their
// givens the cells that hold print, for fitting the print test.
std::vector<PrintGrid> drawnPrintGrids(const std::vector<PhonePhotoCase> &photos, int folds,
                                       unsigned seed, int threads);
