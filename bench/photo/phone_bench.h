#pragma once

#include <QString>

// The crop page's road on a folder of phone photos of puzzle pages (corners.csv, givens.csv):
// the photo scaled to at most `side` pixels a side, located, cut as the 1.04 square around the
// box (or the centred default box when nothing is located) and read by the compiled weights,
// which were fitted on the shared phone photos (in-sample there).
// Returns the process's exit code.
int phoneMode(const QString &folder, int side);

// The locating alone on the same photos, each turned by 0 to 3 quarter turns clockwise: a photo
// is located in a turn when the box covers 0.85 of its union with the grid's and each of its
// edges lies within 3% of the grid's side of the grid's frame. Prints the misses.
int phoneTurnsMode(const QString &folder, int side);
