#pragma once
// The start-up step that brings back the directory saved by an earlier run.

#include "app/app_state.h"

// Loads the data group file when it exists as a regular file; a load that
// fails is reported on standard output, the file is kept aside whole
// (Keep_Damaged_Directory) and the start-up goes on with what the tables then
// hold. A missing file is not reported.
void Startup_LoadDirectory(AppState& app);
