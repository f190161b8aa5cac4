/*
 * Holds the built engine library to an exact list of exported functions, from two sides. One test
 * loads the library and looks up each listed name; the other reads its dynamic symbols through nm
 * and fails on a name outside the list or an export that is not code. A function added to or
 * removed from the interface therefore needs the same change in kInterface and in the count the
 * first test asserts.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::string kLibraryPath = std::string(GRIVELLE_BIN_DIR) + "/libsudoku_engine.so";

const std::set<std::string> kInterface = {
    "sudoku_puzzle_byte_size",
    "sudoku_new",
    "sudoku_free",
    "sudoku_setup_loaded",
    "sudoku_get_puzzle_bytes",
    "sudoku_set_puzzle_bytes",
    "sudoku_get_cell",
    "sudoku_set_user_answer",
    "sudoku_toggle_small_mode",
    "sudoku_toggle_elim_bit",
    "sudoku_get_state",
    "sudoku_maxed_digits",
    "sudoku_distance",
    "sudoku_restart",
    "sudoku_cancel",
    "sudoku_are_neighbors",
    "sudoku_same_group_right",
    "sudoku_same_group_below",
    "sudoku_get_color_map",
    "sudoku_digit_assistant_all",
    "sudoku_digit_assistant_update",
    "sudoku_digit_assistant_hide",
    "sudoku_generate",
    "sudoku_generate_harvest",
    "sudoku_harvest_solution",
    "sudoku_harvest_groupmap",
    "sudoku_harvest_colormap",
    "sudoku_harvest_clues",
    "sudoku_build_from_clues",
    "sudoku_classify_handle",
    "sudoku_classify_clues",
    "sudoku_transform_puzzle",
    "sudoku_queue_load",
    "sudoku_queue_game_count",
    "sudoku_queue_get_game",
    "sudoku_queue_free",
    "sudoku_desired_queue_depth",
    "sudoku_ocr_locate",
    "sudoku_ocr_recognize",
    "sudoku_ocr_regions",
    "sudoku_ocr_detect_x",
    "sudoku_set_group_maps_dir",
};

// Defined dynamic symbols of the library as "type name" pairs from nm.
std::multiset<std::pair<char, std::string>> definedSymbols() {
  std::multiset<std::pair<char, std::string>> symbols;
  const std::string command = "nm -D --defined-only '" + kLibraryPath + "'";
  FILE *pipe = popen(command.c_str(), "r");
  // A failed popen gives the same empty result as an nm that printed nothing; the caller asserts
  // that the set is not empty.
  if (!pipe) return symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string address, type, name;
    // A line such as "0000000000001139 T sudoku_new" splits into address, type and name. A version
    // suffix is cut at the '@'; without one, find gives npos and substr keeps the whole name.
    if (in >> address >> type >> name) symbols.insert({type[0], name.substr(0, name.find('@'))});
  }
  pclose(pipe);
  return symbols;
}

}  // namespace

TEST(EngineExports, EveryInterfaceSymbolResolvesByName) {
  // A set drops duplicates, so a name listed twice in place of another shows up here.
  ASSERT_EQ(kInterface.size(), 42u);
  void *library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string &name : kInterface) {
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  }
  using ByteSize = int (*)();
  auto byteSize = reinterpret_cast<ByteSize>(dlsym(library, "sudoku_puzzle_byte_size"));
  ASSERT_NE(byteSize, nullptr);
  // 5184 bytes are 81 cell records of 64 bytes.
  EXPECT_EQ(byteSize(), 5184);
  dlclose(library);
}

TEST(EngineExports, NothingButTheInterfaceIsExported) {
  const auto symbols = definedSymbols();
  ASSERT_FALSE(symbols.empty()) << "nm printed nothing for " << kLibraryPath;
  std::set<std::string> functions;
  for (const auto &[type, name] : symbols) {
    // nm prints T for global code, W for a weak symbol and i for an indirect function. Letters for
    // data, such as D or B, take the failing branch.
    const bool isFunction = type == 'T' || type == 'W' || type == 'i';
    if (isFunction) {
      EXPECT_TRUE(kInterface.count(name)) << "unexpected export " << name;
      functions.insert(name);
    } else {
      EXPECT_TRUE(false) << "unexpected data export " << type << " " << name;
    }
  }
  // The loop catches extra names; this comparison also catches a listed one that nm did not show.
  EXPECT_EQ(functions, kInterface);
}
