#pragma once

#include <QString>

// The crop page's road on a folder of phone photos of puzzle pages (corners.csv, givens.csv):
// the photo scaled to at most `side` pixels a side, located, cut as the 1.04 square around the
// box (or the centred default box when nothing is located) and read by the compiled weights,
// which were fitted on the shared phone photos (in-sample there).
// Returns the process's exit code.
int phoneMode(const QString &folder, int side);
