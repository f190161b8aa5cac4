#pragma once

namespace grivelle::ocr {

// The settable constants of the grid finder, the rectifier and the patch cutter. The defaults
// are the ones the library reads with; the photo benchmark chooses them afresh on part of its
// photos to measure the rest fairly.
struct ReadingTuning {
  // Grid finder, on the photo shrunk to about 720 pixels a side.
  double thresholdWindow = 0.035;  // adaptive threshold window, share of the longer side
  double thresholdOffset = 5;      // grey levels below the local mean that count as ink
  double minAreaShare = 0.03;      // smallest grid, share of the image
  double minHullFill = 0.8;        // quad area against its outline's hull
  double minGridScore = 0.12;      // plainness of the ruling below which a quad is no grid
  double closeScoreShare = 0.6;    // a place's grid: the largest ruled nearly as plainly
  double betterFit = 1.1;          // a smaller quad sharing three corners must score this much more
  double sameGridShare = 0.75;     // ... and keep this share of the area
  double maxSideRatio = 1.6;       // longest side against shortest of a grid seen at a slant
  double gapSearch = 0.3;          // two joined grids are cut within this share of either end
  double gapShare = 0.35;          // strokes across the cut, against the outline's median
  double sharedCorner = 1.0 / 18;  // corners this share of the side apart are the same
  double comparableArea = 0.6;     // grids this share of the largest count as large
  double otherGridShare = 0.35;    // a place ruled less plainly than this share holds no grid
  double boxLineShare = 0.5;       // a lone box's thin lines against its outer ones
  // Grid outlines found from the inside, as clusters of paper squares.
  double clusterSizeTolerance = 0.25;  // natural log of the size ratio of neighbouring squares
  double clusterReach = 1.35;          // centre distance of neighbours, in squares' sides
  // Rectifier, in pixels of a 40-pixel cell.
  int lineSearch = 12;      // reach of the line search from the corner warp
  int strokeRun = 15;       // shortest stroke taken for a ruled line
  int sideReach = 18;       // reach of the outline fit at each end of a side
  int thinLine = 10;        // widest stroke the outline fit takes for a line
  double inkedShare = 0.5;  // an outline line inked along at least this share of its strongest
  int minLineInk = 8;       // and at least this much along its middle
  // Patch cutter, in shares of the cell unless said otherwise.
  double marginShare = 0.1;              // border left out around each cell
  double minContrastShare = 0.35;        // a cell's ink reach, against the grid's, for a plain mark
  double faintContrastShare = 0.18;      // ... and for a faint one, clear of the edges
  double faintShare = 0.25;              // level of paler ink grown from the seeds
  double minHeightShare = 0.24;          // shortest digit
  double faintMinHeightShare = 0.35;     // shortest faint digit
  double maxWidthShare = 0.8;            // widest digit
  double shadedLevels[2] = {0.65, 0.8};  // deeper ink levels tried on a cell in shade
  double centreShare = 0.22;             // farthest a digit's middle lies from the cell's
  int minMarkArea = 10;                  // pixels of the smallest digit
  int stackGap = 3;                      // pixels between stacked pieces of one digit
  // Reader: the least correlation of two marks' patches that makes them copies of one print,
  // and the share of its likeliest digit below which a mark is read together with its copies.
  double copyMatch = 0.95;
  double copyBelow = 0.7;
};

}  // namespace grivelle::ocr
