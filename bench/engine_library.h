#pragma once

#include <dlfcn.h>

#include "sudoku_engine.h"

// One build of the engine library opened through its C interface, with an engine of its
// own, so two builds can be measured side by side in one process.
class EngineLibrary {
 public:
  explicit EngineLibrary(const char *path)
      : path_(path), handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    auto *newEngine = symbol<SudokuEngine *(*)()>("sudoku_new");
    freeEngine_ = symbol<void (*)(SudokuEngine *)>("sudoku_free");
    if (newEngine && freeEngine_) engine_ = newEngine();
  }
  ~EngineLibrary() {
    if (engine_) freeEngine_(engine_);
    if (handle_) dlclose(handle_);
  }
  EngineLibrary(const EngineLibrary &) = delete;
  EngineLibrary &operator=(const EngineLibrary &) = delete;

  const char *path() const { return path_; }
  SudokuEngine *engine() const { return engine_; }

  // The library's function of that name, or null when it has none.
  template <class Function>
  Function symbol(const char *name) const {
    return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
  }

 private:
  const char *path_;
  void *handle_;
  void (*freeEngine_)(SudokuEngine *) = nullptr;
  SudokuEngine *engine_ = nullptr;
};
