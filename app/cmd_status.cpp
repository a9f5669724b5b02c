// "t": the status line.
#include "app/commands.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

void Cmd_Status(AppState& app) {
  int count = 0;
  // The count is printed only on success, so a failed query does not show up as 0 entries.
  if (TELNR_Cur_Count(*app.directory, count))
    host::ConsolePrintf("%d entries\n", count);
  else
    host::ConsoleWrite("number of entries could not be determined!\n");
}
