// tamrin-sql: an SQL console for the engine with its databases on disk.
// It starts the engine with the engine name (its databases are read from
// the engine directory and their redo logs replayed), connects to the
// database and runs one statement per input line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/db_handle.h"
#include "client/db_messages.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "sqlfront/parser/lexer.h"
#include "tools/tamrin_sql/sql_console.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tamrin-sql ENGINE-NAME DATABASE-NAME\n", stderr);
    return 2;
  }
  // The client sends database names upper-cased, as SQL names are: the
  // database the engine creates at start-up must be the one it connects to.
  std::string database = argv[2];
  for (char& c : database) c = SqlToUpper(c);

  DB_InstallNewHandler();
  if (!Tamrin1_Init(argv[1], database.c_str())) {
    std::fputs("Tamrin1_Init error!\n", stderr);
    // Through the engine's exit path, which saves what was loaded.
    std::exit(1);
  }

  DB_Messages_Collect();
  // The handle is opened on the database as given: no system prefix.
  auto handle = std::make_unique<DBHANDLE>();
  handle->name = database;
  if (!dbopen(*handle, database.c_str())) {
    DB_Print_Error();
    std::exit(1);
  }

  SqlConsole_Run(*handle, isatty(STDIN_FILENO) == 1);

  // The engine's at-exit handler saves every static table and ends the
  // process (always with status 1).
  std::exit(0);
}
