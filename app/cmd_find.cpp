// "f" and "l": the entries whose names contain a text, in full or by name.
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_display.h"
#include "client/text_tools.h"
#include "client/value_strings.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

namespace {

// Written a large piece at a time: a list of the whole directory is
// megabytes, and the terminal or pipe takes it in few writes.
constexpr size_t kListPiece = size_t{64} * 1024;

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
  std::string out;
  out.reserve(kListPiece + 512);
  while (TELNR_Fetch_Name(record)) {
    if (shown > 0 && record.Name[0] != previous_initial) out.push_back('\n');
    previous_initial = record.Name[0];
    if (names_only)
      Append_Entry_Short(out, record);
    else
      Append_Entry(out, record);
    ++shown;
    if (out.size() >= kListPiece) {
      host::ConsoleWrite(out);
      out.clear();
    }
  }
  if (shown > 0) out.push_back('\n');
  if (!out.empty()) host::ConsoleWrite(out);
  Free_ValueStrings();
  host::ConsolePrintf("found %d items\n", shown);
}

}  // namespace

void Cmd_Find(AppState& app) {
  FindEntries(app, false);
}

void Cmd_List(AppState& app) {
  FindEntries(app, true);
}
