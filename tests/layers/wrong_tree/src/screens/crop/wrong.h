#pragma once

// The crop page may not include the editable grid, which stands above it.
#include "screens/editable_grid/editable_grid_screen.h"
