// tamrin-sql: an SQL console for the engine with its databases on disk.
// It starts the engine with the engine name (its databases are read from
// the engine directory and their redo logs replayed), connects to the
// database and runs one statement per input line.
#include <getopt.h>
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

namespace {

constexpr const char* kUsage = "usage: tamrin-sql ENGINE-NAME DATABASE-NAME\n";
constexpr const char* kHelp =
    "Runs SQL statements, one per line, on the database DATABASE-NAME of the engine\n"
    "directory $TAMRIN_PATH/ENGINE-NAME.dat (without TAMRIN_PATH: $HOME/ENGINE-NAME.dat).\n"
    "\"quit\" or the end of the input ends it. On a terminal lines can be edited and\n"
    "earlier ones recalled; the history is kept in ~/.tamrin_sql_history.\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "See tamrin-sql(1).\n";

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;  // an unknown option gets the usage, like a missing argument
  for (int code; (code = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
    if (code == 'h') {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (code == 'V') {
      std::fputs("tamrin-sql 1.3 (Tamrin 2.0.1)\n", stdout);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argc - optind != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  argv += optind - 1;  // the two arguments as argv[1] and argv[2]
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
