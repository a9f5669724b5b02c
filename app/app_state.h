#pragma once
// What the phone book keeps for the whole run.

#include "client/db_handle.h"

struct AppState {
  // 1 when the directory's rows changed since the last successful save.
  int changed = 0;
  // The one connection to the database TELVANA, open from the start-up on.
  DBHANDLEPtr directory;
};

// The one instance of the program.
AppState& App();
