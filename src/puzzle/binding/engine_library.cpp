/*
 * Opens the shared library sudoku_engine beside the executable and turns symbol numbers into
 * function pointers. One process-wide Binding holds an atomic slot for each symbol. A filled slot
 * is read without a lock; an empty one is filled under the mutex, which also opens the library
 * when needed. Replacements go into the same slots, so later lookups return them.
 */
#include "puzzle/binding/engine_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace puzzle {

namespace {

// Expanded from the same macro list as EngineSymbol, so an enum value is also the index of its
// name here and of its slot in functions_.
constexpr std::array<const char *, kEngineSymbolCount> kNames = {
#define GRIVELLE_ENGINE_NAME(id, symbol) #symbol,
    GRIVELLE_ENGINE_FUNCTIONS(GRIVELLE_ENGINE_NAME)
#undef GRIVELLE_ENGINE_NAME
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
    // Another thread may have filled the slot while this one waited for the mutex. Without this
    // second look, a replacement stored meanwhile would be overwritten.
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
    // Resolving first gives a real previous pointer and fills the slot, so a waiting resolve()
    // cannot store over the replacement.
    QFunctionPointer previous = resolve(symbol);
    functions_[static_cast<size_t>(symbol)].store(replacement, std::memory_order_release);
    return previous;
  }

 private:
  // Call with mutex_ held.
  QLibrary &open() {
    if (library_ && library_->isLoaded()) return *library_;
    auto library = std::make_unique<QLibrary>(
        QDir(executableFolder()).filePath(QStringLiteral("sudoku_engine")));
    if (!library->load()) {
      throw EngineLibraryError("cannot open the engine library sudoku_engine: " +
                               library->errorString().toStdString());
    }
    // Kept only after a successful load, so a failed attempt leaves library_ as it was and the
    // next lookup tries again.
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

namespace detail {

QFunctionPointer resolve(EngineSymbol symbol) { return binding().resolve(symbol); }

QFunctionPointer replace(EngineSymbol symbol, QFunctionPointer replacement) {
  return binding().replace(symbol, replacement);
}

}  // namespace detail

const char *symbolName(EngineSymbol symbol) { return kNames[static_cast<size_t>(symbol)]; }

void resolveAll() {
#define GRIVELLE_ENGINE_RESOLVE(id, symbol) function<EngineSymbol::id>();
  GRIVELLE_ENGINE_FUNCTIONS(GRIVELLE_ENGINE_RESOLVE)
#undef GRIVELLE_ENGINE_RESOLVE
}

int puzzleByteSize() {
  // If the call throws, the static stays uninitialised and the next call asks again. Once set,
  // replacing the symbol no longer changes the size.
  static const int size = call<EngineSymbol::puzzleByteSize>();
  return size;
}

}  // namespace engine_library

}  // namespace puzzle
