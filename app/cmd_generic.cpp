// "g": the generic search, SQL typed by the user.
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "client/db_api.h"
#include "engine/engine.h"
#include "platform/console.h"
#include "platform/quit_signals.h"
#include "wire/tokens.h"

namespace {

constexpr int kStatementMax = 160;

// Whether the user's statements have left a transaction open: the request
// that reached the engine tells which statement ran, whatever its spelling.
void TrackTransaction(bool& open) {
  switch (DB_Last_Request_Command()) {
    case CMD_BEGIN:
      open = true;
      break;
    case CMD_END:  // END and COMMIT
    case CMD_ABORT:
    case CMD_SETDATABASE:  // leaving the database rolls its transaction back
      open = false;
      break;
    default:
      break;
  }
}

// Runs one statement of the user's. Ctrl-C meanwhile stops the statement
// (the engine answers it with an error) instead of ending the program, so a
// runaway query never costs the user their unsaved work. 1 on success.
int RunInterruptible(DBHANDLE& handle, const std::string& statement, int& count) {
  // A request left over from an earlier statement is not this one's.
  (void)ENGINE_TakeInterrupt();
  host::SetInterrupter(ENGINE_RequestInterrupt);
  const int ok = DB_Exec_SQL(handle, statement.c_str(), count, 1);
  host::SetInterrupter(nullptr);
  const bool interrupted = ENGINE_TakeInterrupt();
  if (!ok) {
    if (interrupted)
      host::ConsoleWriteErr("statement interrupted\n");
    else
      DB_Print_Error();
  }
  return ok;
}

}  // namespace

void Cmd_Generic(AppState& app) {
  if (!app.directory) return;
  DBHANDLE& handle = *app.directory;
  bool transaction_open = false;
  std::string statement;
  while (Input_Field("# SQL-command? ", statement, kStatementMax, 1)) {
    int count = 0;
    if (!RunInterruptible(handle, statement, count)) continue;
    TrackTransaction(transaction_open);
    if (count < 0) host::ConsoleWrite("not all rows evaluated!\n");
  }
  // A transaction left open would make the next table operation's BEGIN
  // fail and end the program without saving: roll it back.
  if (transaction_open) {
    DBresultHandle res;
    int status = MYDB_EMPTY_QUERY;
    if (dbexec1(*handle.connection, "ABORT", res, status) && status == MYDB_COMMAND_OK)
      host::ConsoleWrite("open transaction rolled back\n");
  }
}
