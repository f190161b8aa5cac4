#include <algorithm>

#include <gtest/gtest.h>

#include "gui_app.h"
#include "phone_photo_set.h"
#include "sudoku_ocr.h"

namespace ocr = grivelle::ocr;

namespace {

using PrintedDigitsTest = fixture::GuiAppTest;

struct StartedPuzzle {
  const char *photo;
  int cell;  // a cell whose handwriting or candidate marks the network reads as a digit
  int held;  // what the cell holds: a handwritten digit or PhonePhotoCase::kCandidates
};

// Phone photos of puzzles the player has started, read from the grid's true corners: the
// reading is the printed puzzle, the player's digits and candidate marks left empty.
TEST_F(PrintedDigitsTest, HandwritingAndCandidateMarksAreNotReadAsGivens) {
  const auto photos = loadPhonePhotoSet(QString(GRIVELLE_SHARED_DATA_DIR) + "/phone_photos");
  const StartedPuzzle cases[] = {
      {"01_01_iphone_14_0", 7, 3},                             // pencilled 3 in r1c8
      {"02_07_iphone_14_0", 65, PhonePhotoCase::kCandidates},  // small marks in r8c3
  };
  for (const StartedPuzzle &c : cases) {
    SCOPED_TRACE(c.photo);
    const auto photo = std::find_if(photos.begin(), photos.end(),
                                    [&](const PhonePhotoCase &p) { return p.name == c.photo; });
    ASSERT_NE(photo, photos.end());
    ASSERT_EQ(photo->givens[c.cell], 0);
    ASSERT_EQ(photo->cells[c.cell], c.held);
    const cv::Mat grid = rectifiedFromCorners(*photo);
    ASSERT_FALSE(grid.empty());
    // The network alone takes the mark for a digit.
    const ocr::GridMarks marks = ocr::readMarks(grid);
    ASSERT_TRUE(marks[c.cell].has_value());
    EXPECT_NE(marks[c.cell]->guess.digit, 0);

    const ocr::CellValues read = ocr::readDigits(grid);
    EXPECT_EQ(read[c.cell], 0);
    int handwritten = 0, right = 0;
    for (int i = 0; i < 81; ++i) {
      handwritten += photo->handwritten(i);
      right += read[i] == photo->givens[i];
    }
    EXPECT_GT(handwritten, 0);
    EXPECT_EQ(right, 81);
  }
}

}  // namespace
