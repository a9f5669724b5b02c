#pragma once
// The one-letter command loop.

#include "app/app_state.h"

// Reads and runs commands until "q" (or the end of input, which counts as "q").
void Command_Loop(AppState& app);
