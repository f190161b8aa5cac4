#include "models/puzzle_state.h"
