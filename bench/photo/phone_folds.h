#pragma once

#include <QStringList>

// The phone photos of puzzle pages read from their grids' true corners (photo and corners scaled
// so the longer side is at most --size pixels, 2048 unless told, as the crop page scales it),
// so the figures do not hang on the locator: read exactly, cells right, extra digits (on
// handwriting, on candidate marks), missed and wrong against the printed givens; irregular
// regions and X found; the crop page's calls on the square around the true box. Then the print
// test fitted in five folds grouped by puzzle, each fold read by the test fitted on the other
// four's photos cut at every size of kPhoneSizes. With --newspaper,
// the printed digits of the newspaper photos (as the app cuts them) the print test passes over.
//   bench_photo --phone-folds <folder> [--newspaper <folder>] [--weights <dir>] [--threads <n>]
//                             [--size <pixels>] [--traits <csv>] [--hands]
// Then the photos with the player's marks drawn into their empty cells as digit_trainer --hands
// draws them (hand_marks.h), each fold's in the faces of its group, which neither the fold's
// weights nor its print test met: the drawn marks taken as print. With --hands each print-test
// fold is also fitted on the other folds' photos with their marks drawn.
// Each fold is read by digit weights that never saw its puzzles: the trainer's fold0.inc ..
// fold4.inc for finely drawn grids (fine_fold_weights/ beside the trainer unless --weights names
// another folder; "--weights compiled" reads every fold with the compiled weights).
// The last line is "phone folds: 5 photos: <n> exact: <k> cells_right_pct: <p>
// worst_fold_exact_pct: <w> size: <size>".
int phoneFoldMode(const QStringList &args);
