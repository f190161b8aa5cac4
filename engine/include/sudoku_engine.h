/* The puzzle engine's C interface. Every integer is signed 32-bit except the harvest seed
 * and the archive length; yes/no results are 0 or 1. Buffers are owned by the caller;
 * only instances and queue archives are created and released by the engine. */
#ifndef SUDOKU_ENGINE_H
#define SUDOKU_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(SUDOKU_ENGINE_BUILD)
/* The engine's own Windows build must define SUDOKU_ENGINE_BUILD to export the functions; a client
   leaves it undefined and imports them. */
#define SUDOKU_API __declspec(dllexport)
#else
#define SUDOKU_API __declspec(dllimport)
#endif
#else
/* Keeps the functions visible in the shared library even when the build hides symbols by default. */
#define SUDOKU_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Both types are left incomplete, so callers can only hold pointers to them and do not depend on
   their layout. */
typedef struct SudokuEngine SudokuEngine;
typedef struct SudokuQueueArchive SudokuQueueArchive;

/* 81 cell records of 64 bytes each. sudoku_state_layout.h asserts this product at compile time, so
   the size and the stride there must change together. */
#define SUDOKU_PUZZLE_BYTE_SIZE 5184
#define SUDOKU_CELL_RECORD_SIZE 36
/* Six integers, three arrays of 81 integers and 80 characters: 24 + 972 + 80 = 1076. A change to
   the struct's fields must be carried over here. */
#define SUDOKU_CLASSIFY_RECORD_SIZE 1076

/* One cell as sudoku_get_cell writes it: nine 32-bit integers, 36 bytes. */
typedef struct SudokuCellNative {
  /* Equal four-byte fields leave no padding, so a binding in another language can use fixed
     offsets: candidates at 8, group at 24, col at 32. */
  int32_t solution;
  int32_t given;
  int32_t candidates;
  int32_t userDigit;
  int32_t smallMode;
  int32_t reserved;
  int32_t group;
  int32_t row;
  int32_t col;
} SudokuCellNative;

/* The verdict written by both classify calls, 1076 bytes. */
typedef struct SudokuClassifyResultNative {
  /* The field order is part of the binary interface: cellTechniques starts at byte 24, solution at
     348, cellFlags at 672, method at 996 and detail at 1012. */
  int32_t difficulty;
  int32_t solveLevel;
  int32_t hasSolution;
  int32_t unique;
  int32_t complete;
  int32_t searchStopped; /* the solution count stopped at its bound: uniqueness unknown */
  int32_t cellTechniques[81];
  int32_t solution[81];
  int32_t cellFlags[81];
  char method[16];
  char detail[64];
} SudokuClassifyResultNative;

/* Instances, state bytes and play. */
SUDOKU_API int32_t sudoku_puzzle_byte_size(void);
SUDOKU_API SudokuEngine *sudoku_new(void);
/* Ends the life of a handle from sudoku_new; the C library's free must not be used on it. */
SUDOKU_API void sudoku_free(SudokuEngine *h);
SUDOKU_API void sudoku_setup_loaded(SudokuEngine *h, int32_t mapType, int32_t adjType);
/* No length is passed, so the caller must supply a buffer of SUDOKU_PUZZLE_BYTE_SIZE bytes. */
SUDOKU_API void sudoku_get_puzzle_bytes(SudokuEngine *h, uint8_t *state);
SUDOKU_API void sudoku_set_puzzle_bytes(SudokuEngine *h, const uint8_t *state);
SUDOKU_API void sudoku_get_cell(SudokuEngine *h, int32_t cell, SudokuCellNative *out);
SUDOKU_API void sudoku_set_user_answer(SudokuEngine *h, int32_t cell, int32_t digit,
                                       int32_t previousDigit, int32_t digitAssistant);
SUDOKU_API int32_t sudoku_toggle_small_mode(SudokuEngine *h, int32_t cell);
SUDOKU_API void sudoku_toggle_elim_bit(SudokuEngine *h, int32_t cell, int32_t digit);
/* A number ending a buffer's name is its length in 32-bit integers, as no length is passed:
   buffer10 takes 40 bytes, an out81 takes 324. */
SUDOKU_API int32_t sudoku_get_state(SudokuEngine *h, int32_t *buffer10);
SUDOKU_API void sudoku_maxed_digits(SudokuEngine *h, int32_t *out10);
SUDOKU_API int32_t sudoku_distance(SudokuEngine *h);
SUDOKU_API void sudoku_restart(SudokuEngine *h);
SUDOKU_API void sudoku_cancel(SudokuEngine *h);
SUDOKU_API int32_t sudoku_are_neighbors(SudokuEngine *h, int32_t a, int32_t b);
SUDOKU_API int32_t sudoku_same_group_right(SudokuEngine *h, int32_t cell);
SUDOKU_API int32_t sudoku_same_group_below(SudokuEngine *h, int32_t cell);
SUDOKU_API void sudoku_get_color_map(SudokuEngine *h, int32_t *out9);
SUDOKU_API void sudoku_digit_assistant_all(SudokuEngine *h);
SUDOKU_API void sudoku_digit_assistant_update(SudokuEngine *h);
SUDOKU_API void sudoku_digit_assistant_hide(SudokuEngine *h);

/* Generation, harvest, classification, building and transforms. */
SUDOKU_API int32_t sudoku_generate(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                   int32_t difficulty, int32_t symmetric);
SUDOKU_API int32_t sudoku_generate_harvest(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                           int32_t nodeBudget, int32_t removalAttempts,
                                           uint32_t seed);
/* The harvest getters take no handle, unlike the harvest call itself, so a caller cannot choose an
   instance to read from. */
SUDOKU_API void sudoku_harvest_solution(int32_t *out81);
SUDOKU_API void sudoku_harvest_groupmap(int32_t *out81);
SUDOKU_API void sudoku_harvest_colormap(int32_t *out9);
SUDOKU_API int32_t sudoku_harvest_clues(int32_t difficulty, int32_t *out81);
/* The four arrays are read-only inputs: 81 clues, 81 solution digits, 81 groups and 9 colours. */
SUDOKU_API int32_t sudoku_build_from_clues(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                           int32_t difficulty, const int32_t *clues81,
                                           const int32_t *solution81, const int32_t *groups81,
                                           const int32_t *colors9);
SUDOKU_API int32_t sudoku_classify_handle(SudokuEngine *h, int32_t mapType, int32_t adjType,
                                          SudokuClassifyResultNative *out);
/* Needs no instance: the board comes from the arrays, and the verdict has the same layout as that
   of sudoku_classify_handle. */
SUDOKU_API int32_t sudoku_classify_clues(const int32_t *clues81, const int32_t *groups81,
                                         int32_t mapType, int32_t adjType,
                                         SudokuClassifyResultNative *out);
/* Works in place: state is both input and output, so a caller who still needs the old puzzle must
   copy it first. */
SUDOKU_API void sudoku_transform_puzzle(uint8_t *state, int32_t symmetry,
                                        const int32_t *permutation9);

/* Queue archive, desired depth, photo recognition and the group-map folder. */
SUDOKU_API SudokuQueueArchive *sudoku_queue_load(const uint8_t *bytes, size_t length);
SUDOKU_API int32_t sudoku_queue_game_count(SudokuQueueArchive *archive);
/* The index picks the game, and the results go into the caller's own buffers and integers. */
SUDOKU_API int32_t sudoku_queue_get_game(SudokuQueueArchive *archive, int32_t index, uint8_t *state,
                                         int32_t *colors9, int32_t *mapType, int32_t *adjType,
                                         int32_t *difficulty);
/* Releases an archive obtained from sudoku_queue_load; the pointer must not be used afterwards. */
SUDOKU_API void sudoku_queue_free(SudokuQueueArchive *archive);
SUDOKU_API int32_t sudoku_desired_queue_depth(int32_t mapType, int32_t adjType, int32_t difficulty);
/* The image is described by width, height and bytes per pixel alone, so a caller has no way to
   declare padding at the end of its rows. */
SUDOKU_API int32_t sudoku_ocr_locate(const uint8_t *pixels, int32_t width, int32_t height,
                                     int32_t bytesPerPixel, int32_t *out4);
SUDOKU_API int32_t sudoku_ocr_recognize(const uint8_t *pixels, int32_t width, int32_t height,
                                        int32_t bytesPerPixel, int32_t *out81);
SUDOKU_API int32_t sudoku_ocr_regions(const uint8_t *pixels, int32_t width, int32_t height,
                                      int32_t bytesPerPixel, int32_t *out81);
/* Unlike the other recognition calls it has no output buffer; the answer is the return value. */
SUDOKU_API int32_t sudoku_ocr_detect_x(const uint8_t *pixels, int32_t width, int32_t height,
                                       int32_t bytesPerPixel);
/* Takes no handle, so the folder cannot be chosen per instance. */
SUDOKU_API void sudoku_set_group_maps_dir(const char *pathUtf8);

#ifdef __cplusplus
}
#endif

#endif
