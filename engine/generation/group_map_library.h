#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generation/board_houses.h"
#include "generation/random_source.h"

namespace engine {

using namespace puzzle;

// The irregular layouts the engine draws from: those of the group-map folder the app
// named, read once per folder and shared read-only by every thread.
namespace group_map_library {

void setFolder(const std::string &folder);
std::string folder();
// The layouts of the current folder; empty when it has none.
std::shared_ptr<const std::vector<BoardHouses::GroupMap>> layouts();
// A random layout from the folder, else a random connected one that admits solutions.
std::optional<BoardHouses::GroupMap> pickLayout(RandomSource &rng,
                                                const std::atomic<bool> *cancel = nullptr);

}  // namespace group_map_library

}  // namespace engine
