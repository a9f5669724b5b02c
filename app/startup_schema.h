#pragma once
// The start-up steps between the engine start and loading the directory:
// collect the client's messages, open the directory handle and make sure
// that both tables and their unique indexes exist.

#include "app/app_state.h"

// Ends the process with status 1, after printing the collected messages and
// what failed, when the handle cannot be opened or an object not created.
void Startup_OpenDirectory(AppState& app);
