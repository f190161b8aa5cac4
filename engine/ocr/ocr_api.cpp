// Photo grid recognition.
#include "sudoku_engine.h"

extern "C" {

// All four entry points ignore their arguments and return 0, so an output array keeps whatever its
// caller had put in it.
int32_t sudoku_ocr_locate(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) { return 0; }
int32_t sudoku_ocr_recognize(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) { return 0; }
int32_t sudoku_ocr_regions(const uint8_t *, int32_t, int32_t, int32_t, int32_t *) { return 0; }
int32_t sudoku_ocr_detect_x(const uint8_t *, int32_t, int32_t, int32_t) { return 0; }

}  // extern "C"
