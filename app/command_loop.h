#pragma once
// The one-letter command loop.

#include "app/app_state.h"

// Reads and runs commands until "q" (or the end of input, which counts as
// "q"). At "q" a changed directory is saved; when that save fails on a
// terminal the loop goes on after a warning, and a second "q" right after it
// ends without saving.
void Command_Loop(AppState& app);
