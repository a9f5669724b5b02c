/*
 * Turns typed text into one entry, trying it as a full name first and as part of a name second.
 * Each round either returns or asks again, as it does after no match, several matches or a failed
 * select. On 0 the record may still hold values from an earlier round.
 */
#include "app/entry_selection.h"

#include <string>

#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_display.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

int Select_Entry(AppState& app, TELNRREC& record) {
  DBHANDLE& handle = *app.directory;
  std::string typed;
  for (;;) {
    if (!Input_Field("# Name? ", typed, kTelnrNameSize, 1)) return 0;
    TELNR_Init(record);
    my_strncpy(record.Name, typed.c_str(), kTelnrNameSize);
    if (TELNR_Get_Name(record, handle)) {
      Show_Entry_Short(record);
      host::ConsoleWrite("\n");
      return 1;
    }
    // Not a full name: the entries whose names contain the text.
    if (!TELNR_Select_Name(Make_LikePattern(typed), record, handle)) {
      Report_Db_Error("TELNR_Select_Name");
      continue;
    }
    int matches = 0;
    TELNRREC match{};
    while (TELNR_Fetch_Name(match)) {
      Show_Entry_Short(match);
      // The first match is kept at once, because only the end of the fetch loop tells whether it
      // was the only one.
      if (++matches == 1) record = match;
    }
    if (matches > 0) host::ConsoleWrite("\n");
    if (matches == 1) return 1;
  }
}
