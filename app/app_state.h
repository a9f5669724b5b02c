#pragma once
// What the phone book keeps for the whole run.

struct AppState {
  // 1 when the directory's rows changed since the last successful save.
  int changed = 0;
  // The directory handle joins here with the client library.
};

// The one instance of the program.
AppState& App();
