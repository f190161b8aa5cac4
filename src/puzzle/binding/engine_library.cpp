#include "puzzle/binding/engine_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr std::array<const char *, kEngineSymbolCount> kNames = {
    "sudoku_puzzle_byte_size", "sudoku_new", "sudoku_free", "sudoku_setup_loaded",
    "sudoku_get_puzzle_bytes", "sudoku_set_puzzle_bytes", "sudoku_get_cell",
    "sudoku_set_user_answer", "sudoku_toggle_small_mode", "sudoku_toggle_elim_bit",
    "sudoku_get_state", "sudoku_maxed_digits", "sudoku_distance", "sudoku_restart",
    "sudoku_cancel", "sudoku_are_neighbors", "sudoku_same_group_right",
    "sudoku_same_group_below", "sudoku_get_color_map", "sudoku_digit_assistant_all",
    "sudoku_digit_assistant_update", "sudoku_digit_assistant_hide",
    "sudoku_generate", "sudoku_generate_harvest", "sudoku_harvest_solution",
    "sudoku_harvest_groupmap", "sudoku_harvest_colormap", "sudoku_harvest_clues",
    "sudoku_build_from_clues", "sudoku_classify_handle", "sudoku_classify_clues",
    "sudoku_transform_puzzle",
    "sudoku_queue_load", "sudoku_queue_game_count", "sudoku_queue_get_game",
    "sudoku_queue_free", "sudoku_desired_queue_depth", "sudoku_ocr_locate",
    "sudoku_ocr_recognize", "sudoku_ocr_regions", "sudoku_ocr_detect_x",
    "sudoku_set_group_maps_dir",
};

QString executableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Test programs may run without an application object.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

class Binding {
 public:
  QFunctionPointer resolve(EngineSymbol symbol) {
    const auto index = static_cast<size_t>(symbol);
    if (QFunctionPointer fn = functions_[index].load(std::memory_order_acquire)) return fn;
    std::lock_guard lock(mutex_);
    if (QFunctionPointer fn = functions_[index].load(std::memory_order_acquire)) return fn;
    QLibrary &library = open();
    QFunctionPointer fn = library.resolve(kNames[index]);
    if (!fn) {
      throw EngineLibraryError("the engine library " + library.fileName().toStdString() +
                               " has no function " + kNames[index]);
    }
    functions_[index].store(fn, std::memory_order_release);
    return fn;
  }

  QFunctionPointer replace(EngineSymbol symbol, QFunctionPointer replacement) {
    QFunctionPointer previous = resolve(symbol);
    functions_[static_cast<size_t>(symbol)].store(replacement, std::memory_order_release);
    return previous;
  }

 private:
  QLibrary &open() {
    if (library_ && library_->isLoaded()) return *library_;
    auto library = std::make_unique<QLibrary>(QDir(executableFolder()).filePath(QStringLiteral("sudoku_engine")));
    if (!library->load()) {
      throw EngineLibraryError("cannot open the engine library sudoku_engine: " +
                               library->errorString().toStdString());
    }
    library_ = std::move(library);
    return *library_;
  }

  std::mutex mutex_;
  std::unique_ptr<QLibrary> library_;
  std::array<std::atomic<QFunctionPointer>, kEngineSymbolCount> functions_{};
};

Binding &binding() {
  static Binding instance;
  return instance;
}

}  // namespace

namespace engine_library {

const char *symbolName(EngineSymbol symbol) { return kNames[static_cast<size_t>(symbol)]; }

QFunctionPointer resolve(EngineSymbol symbol) { return binding().resolve(symbol); }

void resolveAll() {
  for (int index = 0; index < kEngineSymbolCount; ++index) resolve(static_cast<EngineSymbol>(index));
}

int puzzleByteSize() {
  static const int size = function<int32_t (*)()>(EngineSymbol::puzzleByteSize)();
  return size;
}

QFunctionPointer replace(EngineSymbol symbol, QFunctionPointer replacement) {
  return binding().replace(symbol, replacement);
}

}  // namespace engine_library
