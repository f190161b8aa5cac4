#pragma once

// The board may not include the album's views.
#include "widgets/album/game_card.h"
