// Telvana: the console phone book.
#include <cstdlib>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/command_loop.h"
#include "app/commands.h"
#include "app/directory_guard.h"
#include "app/passwords.h"
#include "app/startup_load.h"
#include "app/startup_schema.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "platform/console.h"
#include "platform/quit_signals.h"

int main(int argc, char** argv) {
  // Options are the ways in from scripts and mail readers; without them the
  // program is the interactive phone book, exactly as ever.
  if (argc > 1) return Cli_Main(argc, argv);

  // From here on a failed allocation ends through the engine's exit path.
  DB_InstallNewHandler();

  host::ConsoleWrite("Telvana 1.3 (12.07.2003) - the console phone book\n");
  // Before anything is read: a second program on the same file would save
  // over the first one's changes.
  Startup_ClaimDirectory();

  // No engine directory: nothing is read back from disk, the directory
  // lives in memory and persists only in the data group file.
  if (!Tamrin1_Init("", "TELVANA")) {
    host::ConsoleWriteErr("Tamrin1_Init error!\n");
    std::exit(1);
  }
  // In place of the engine's handlers: an ending signal saves the user's
  // changes as "q" does, and Ctrl-C in the generic search stops only the
  // statement that runs.
  host::InstallQuitSignalHandlers();
  host::IgnoreFileSizeSignal();

  AppState& app = App();
  Startup_OpenDirectory(app);
  app.changed = 0;
  Startup_LoadDirectory(app);
  Check_Password(app);

  Cmd_Status(app);
  Cmd_Help(app);
  // Saves a changed directory on the way out.
  Command_Loop(app);

  // The engine's at-exit handler turns this into the final status.
  std::exit(0);
}
