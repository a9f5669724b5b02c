// "f" and "l": the entries whose names contain a text, in full or by name.
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_display.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

namespace {

// Entries come in blocks by the first character of their names.
void FindEntries(AppState& app, bool names_only) {
  std::string typed;
  if (!Input_Field("# Name? ", typed, kTelnrNameSize, 1)) return;
  TELNRREC record{};
  TELNR_Init(record);
  if (!TELNR_Select_Name(Make_LikePattern(typed), record, *app.directory))
    Report_Db_Error("TELNR_Select_Name");
  int shown = 0;
  char previous_initial = '\0';
  while (TELNR_Fetch_Name(record)) {
    if (shown > 0 && record.Name[0] != previous_initial) host::ConsoleWrite("\n");
    previous_initial = record.Name[0];
    if (names_only)
      Show_Entry_Short(record);
    else
      Show_Entry(record);
    ++shown;
  }
  if (shown > 0) host::ConsoleWrite("\n");
  host::ConsolePrintf("found %d items\n", shown);
}

}  // namespace

void Cmd_Find(AppState& app) {
  FindEntries(app, false);
}

void Cmd_List(AppState& app) {
  FindEntries(app, true);
}
