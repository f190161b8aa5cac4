/*
 * Keeps one process-wide cache of irregular layouts behind a mutex and draws random boards from
 * it. Naming a new folder only drops the cache; the next call that needs layouts reads the files
 * while it holds the lock. Callers share the vector through a shared_ptr, so a later folder change
 * leaves the one they hold intact.
 */
#include "generation/group_map_library.h"

#include <mutex>

#include "generation/group_map_file.h"
#include "generation/group_map_maker.h"

namespace engine {

namespace group_map_library {
namespace {

struct Library {
  std::mutex mutex;
  std::string folder;
  std::shared_ptr<const std::vector<BoardHouses::GroupMap>> layouts;
};

Library &library() {
  static Library instance;
  return instance;
}

}  // namespace

void setFolder(const std::string &folder) {
  Library &lib = library();
  std::lock_guard lock(lib.mutex);
  if (folder == lib.folder && lib.layouts) return;
  lib.folder = folder;
  lib.layouts.reset();
}

std::string folder() {
  Library &lib = library();
  std::lock_guard lock(lib.mutex);
  return lib.folder;
}

std::shared_ptr<const std::vector<BoardHouses::GroupMap>> layouts() {
  Library &lib = library();
  std::lock_guard lock(lib.mutex);
  if (!lib.layouts) {
    auto read = std::make_shared<std::vector<BoardHouses::GroupMap>>();
    if (!lib.folder.empty()) *read = group_map_file::readFolder(lib.folder);
    // An empty result is stored too, so a folder without valid layouts is read once and not again
    // at each call.
    lib.layouts = std::move(read);
  }
  return lib.layouts;
}

std::optional<BoardHouses::GroupMap> pickLayout(RandomSource &rng,
                                                const std::atomic<bool> *cancel) {
  auto all = layouts();
  if (!all->empty())
    return transformedLayout((*all)[rng.below(static_cast<int>(all->size()))], rng.below(8));
  return randomIrregularLayout(rng, cancel);
}

}  // namespace group_map_library

}  // namespace engine
