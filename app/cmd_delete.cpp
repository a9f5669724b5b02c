// "d": delete an entry.
#include "app/commands.h"
#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_selection.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

void Cmd_Delete(AppState& app) {
  TELNRREC record{};
  if (!Select_Entry(app, record)) return;
  host::ConsoleWrite("Are you sure? (y/n) ");
  // Without a yes the entry stays and changed is not set.
  if (!Ask_YesNo()) return;
  // Deletes the entry that Select_Entry left in record; only a successful delete marks the
  // directory as changed.
  if (TELNR_Delete(record, *app.directory)) {
    host::ConsoleWrite("item deleted\n");
    app.changed = 1;
  } else {
    Report_Db_Error("TELNR_Delete");
  }
}
