#pragma once

#include <array>
#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "network_trainer.h"
#include "sudoku_ocr.h"

// Labelled patches cut from one rectified photo grid: the plain cells, then `rounds - 1` more
// passes with the grid's light, blur, noise, JPEG loss and stroke width changed and each cell's
// window shifted, scaled and turned a little. A cell the patch cutter finds empty but the
// digits call full is left out; a mark in a cell the digits call empty is "not a digit", and
// a cell labelled with the handwriting class keeps it.
std::vector<Sample> realCellSamples(const cv::Mat &grid, const std::array<int, 81> &digits,
                                    int rounds, std::mt19937 &rng, grivelle::ocr::Light light);
