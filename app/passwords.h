#pragma once
// The directory's password: the check at start-up and the commands that
// set and clear it.

#include "app/app_state.h"

// Returns when the directory has no password or the right one was typed.
// Wrong tries are recorded with their time and shown at the next start-up.
// "q" (or the end of input) saves the directory and ends the process.
void Check_Password(AppState& app);
