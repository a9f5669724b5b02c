#pragma once
// What keeps the data group file safe around the phone book's own use of it:
// one program at a time, no temporary copies of personal data left behind by
// an earlier run, and a file that failed to load kept aside whole.

#include "app/app_state.h"

// Takes the lock beside the data group file ("telvana.grp.lock"). When
// another process holds it, the program says so on standard error and ends
// with status 1. When the lock file cannot be made it goes on without it.
// Holding the lock, it removes the temporary files of saves that an earlier
// run could not finish ("telvana.grp.tmp" and six characters).
void Startup_ClaimDirectory();

// Moves the data group file that failed to load to "telvana.grp.damaged"
// (".1", ".2" and so on after it when that name is taken) and says where;
// a later save then writes a new file. When the move fails, the file stays
// and every save is refused (AppState::damaged_file_in_place).
void Keep_Damaged_Directory(AppState& app);
