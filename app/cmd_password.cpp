// "n" and "r": set and clear the directory's password.
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/password_hash.h"
#include "platform/console.h"
#include "tables/passwd_module.h"

// The table is read before the prompt, because whether a password row already exists decides
// between changing that row and inserting a new one.
void Cmd_NewPassword(AppState& app) {
  DBHANDLE& handle = *app.directory;
  PASSWDREC row{};
  PASSWD_Init(row);
  PASSWDREC password_row{};
  bool has_password = false;
  // The loop runs through every fetched row; if several carried kPasswordRow, the last one would
  // be the one changed.
  if (PASSWD_Select_All(row, handle)) {
    while (PASSWD_Fetch_All(row)) {
      if (row.Subnummer == kPasswordRow) {
        password_row = row;
        has_password = true;
      }
    }
  }

  std::string typed;
  // On "q" or the end of input the command ends here, with the table untouched.
  if (!Input_Password("# New Password: ", typed, kPasswordSize, 4)) return;
  const std::string hash = Password_Hash(typed);
  Password_Wipe(typed);

  if (has_password) {
    SetField(password_row.Password, hash);
    int changed = 0;
    // An empty hash counts as a failure and is tested first, so it never reaches the table. An
    // update that succeeds but reports zero changed rows is a failure too.
    if (hash.empty() || !PASSWD_Set_Password(password_row, handle, changed) || changed == 0) {
      host::ConsoleWrite("error changing password - password not changed!\n");
      return;
    }
  } else {
    PASSWDREC fresh{};
    PASSWD_Init(fresh);
    SetField(fresh.Password, hash);
    fresh.Subnummer = kPasswordRow;
    if (hash.empty() || !PASSWD_Insert(fresh, handle)) {
      host::ConsoleWrite("error inserting password - password not stored!\n");
      return;
    }
  }
  // Reached only after a successful store; the flag makes "q" save the directory.
  app.changed = 1;
  host::ConsoleWrite("password changed\n");
}

void Cmd_ClearPassword(AppState& app) {
  // A failure has been reported by the module, as the command answers it.
  (void)PASSWD_Delete_All(*app.directory);
  app.changed = 1;
  host::ConsoleWrite("password cleared\n");
}
