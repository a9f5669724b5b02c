// "a": add an entry.
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_display.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

namespace {

// One prompt of the entry dialogue. field points into the record being built, so that record must
// outlive the table; a min of 1 makes the answer compulsory, as for the name.
struct AddField {
  const char* prompt;
  char* field;
  int max;
  int min;
};

}  // namespace

void Cmd_Add(AppState& app) {
  DBHANDLE& handle = *app.directory;
  TELNRREC record{};
  TELNR_Init(record);
  const AddField fields[] = {
      {"# Name: ", record.Name, kTelnrNameSize, 1},
      {"# Private: ", record.Private, kTelnrPhoneSize, 0},
      {"# Office: ", record.Office, kTelnrPhoneSize, 0},
      {"# Handy: ", record.Handy, kTelnrPhoneSize, 0},
      {"# Email: ", record.Email, kTelnrTextSize, 0},
      {"# Comment: ", record.Comment, kTelnrTextSize, 0},
  };
  std::string typed;
  for (const AddField& f : fields) {
    // Leaving at any prompt drops the whole entry, since nothing is stored before the insert.
    if (!Input_Field(f.prompt, typed, f.max, f.min)) return;
    my_strncpy(f.field, typed.c_str(), f.max);
  }

  // The name is the user's key for an entry: it must be new.
  TELNRREC existing = record;
  // Get_Name may overwrite existing with the row it finds, so the typed answers are kept apart in
  // record. Each new name goes into both: record for the insert, existing for the next look-up.
  while (TELNR_Get_Name(existing, handle)) {
    if (!Input_Field_Default("# Name: ", Shown(record.Name), typed, kTelnrNameSize)) return;
    my_strncpy(record.Name, typed.c_str(), kTelnrNameSize);
    my_strncpy(existing.Name, typed.c_str(), kTelnrNameSize);
  }

  if (TELNR_Insert(record, handle)) {
    host::ConsoleWrite("item added\n");
    app.changed = 1;
  } else {
    Report_Db_Error("TELNR_Insert");
  }
}
