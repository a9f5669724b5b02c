// "c": change an entry.
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/db_error_report.h"
#include "app/entry_display.h"
#include "app/entry_selection.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/telnr_module.h"

namespace {

struct ChangeField {
  const char* prompt;
  char* field;
  int max;
};

bool IsBlank(const char* text) {
  return text[std::strspn(text, " ")] == '\0';
}

// Asks for a field showing its current value (which an empty answer keeps).
// 0 when the user typed "q".
int AskField(const char* prompt, char* field, int max) {
  const std::string current(STR_WithoutTrailingBlanks(field));
  std::string typed;
  if (!Input_Field_Default(prompt, current, typed, max)) return 0;
  my_strncpy(field, typed.c_str(), max);
  return 1;
}

}  // namespace

void Cmd_Change(AppState& app) {
  DBHANDLE& handle = *app.directory;
  TELNRREC record{};
  if (!Select_Entry(app, record)) return;

  do {
    if (!AskField("# Name: ", record.Name, kTelnrNameSize)) return;
  } while (IsBlank(record.Name));
  const ChangeField fields[] = {
      {"# Private: ", record.Private, kTelnrPhoneSize},
      {"# Office: ", record.Office, kTelnrPhoneSize},
      {"# Handy: ", record.Handy, kTelnrPhoneSize},
      {"# Email: ", record.Email, kTelnrTextSize},
      {"# Comment: ", record.Comment, kTelnrTextSize},
  };
  for (const ChangeField& f : fields) {
    if (!AskField(f.prompt, f.field, f.max)) return;
  }

  // Keeping the entry's own name is fine; another entry's name is not.
  TELNRREC other = record;
  while (TELNR_Get_Name(other, handle) && std::strcmp(other.TELNR_Id, record.TELNR_Id) != 0) {
    if (!AskField("# Name: ", record.Name, kTelnrNameSize)) return;
    other = record;
  }

  if (TELNR_Update(record, handle)) {
    host::ConsoleWrite("item changed\n");
    app.changed = 1;
  } else {
    Report_Db_Error("TELNR_Update");
  }
}
