#pragma once
// What the phone book keeps for the whole run.

#include "client/db_handle.h"

struct AppState {
  // 1 when the directory's rows changed since the last successful save.
  int changed = 0;
  // The one connection to the database TELVANA, open from the start-up on.
  DBHANDLEPtr directory;
  // Set when the data group file failed to load and could not be moved
  // aside: it then stays where it is and nothing may be saved over it. The
  // error number of the failed move is the reason a refused save gives.
  bool damaged_file_in_place = false;
  int damaged_file_error = 0;
};

// The one instance of the program.
AppState& App();
