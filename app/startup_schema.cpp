/*
 * Walks a fixed list of tables and indexes, probes the database for each and creates those it does
 * not find. An empty database gets all six; one that has them all is left unchanged. Every failure
 * goes through FailStartup, which does not return, so a caller that gets control back has an open
 * handle and the whole schema.
 */
#include "app/startup_schema.h"

#include <cstdlib>

#include "client/db_api.h"
#include "common/memory.h"
#include "platform/console.h"

namespace {

// is_table chooses the pair of probe and create calls, and the name is what the probe asks for, so
// it must match the name inside the statement.
struct SchemaObject {
  bool is_table;
  const char* name;
  const char* statement;  // sent exactly as written
  const char* failure;
};

// In this order: each index after its table.
constexpr SchemaObject kSchema[] = {
    {true, "TELNR",
     "CREATE TABLE TELNR (  TELNR_ID CHARACTER(8),  NAME CHARACTER(35),  PRIVATE CHARACTER(25),  "
     "OFFICE CHARACTER(25),  HANDY CHARACTER(25),  EMAIL CHARACTER(80),  COMMENT CHARACTER(80));",
     "DB_Create_Table 'TELNR' error!\n"},
    {false, "XTELNR01", "CREATE UNIQUE INDEX XTELNR01 ON TELNR (  TELNR_ID);",
     "DB_Create_Index 'XTELNR01' error!\n"},
    {false, "XTELNR02", "CREATE UNIQUE INDEX XTELNR02 ON TELNR (  NAME);",
     "DB_Create_Index 'XTELNR02' error!\n"},
    {true, "PASSWD",
     "CREATE TABLE PASSWD (  PASSWD_ID CHARACTER(8),  PASSWORD CHARACTER(35),  SUBNUMMER "
     "SMALLINT,  AT TIMESTAMP);",
     "DB_Create_Table 'PASSWD' error!\n"},
    {false, "XPASSWD01", "CREATE UNIQUE INDEX XPASSWD01 ON PASSWD (  PASSWD_ID);",
     "DB_Create_Index 'XPASSWD01' error!\n"},
    {false, "XPASSWD02", "CREATE UNIQUE INDEX XPASSWD02 ON PASSWD (  SUBNUMMER);",
     "DB_Create_Index 'XPASSWD02' error!\n"},
};

[[noreturn]] void FailStartup(const char* message) {
  DB_Print_Error();
  host::ConsoleWriteErr(message);
  ClientFaultExit();
}

}  // namespace

void Startup_OpenDirectory(AppState& app) {
  // Comes before the first call that can fail, so that FailStartup has the messages to print.
  DB_Messages_Collect();
  if (!DBHANDLE_Init(app.directory, "TELVANA")) FailStartup("DBHANDLE_Init error!\n");
  DBHANDLE& handle = *app.directory;
  for (const SchemaObject& object : kSchema) {
    // A failed probe only means the object must be created.
    if (object.is_table) {
      // The create runs only when the probe fails. A table that exists is taken as it is; its
      // columns are not compared with the statement.
      if (!DB_Exist_Table(handle, object.name) && !DB_Create_Table(handle, object.statement))
        FailStartup(object.failure);
    } else {
      if (!DB_Exist_Index(handle, object.name) && !DB_Create_Index(handle, object.statement))
        FailStartup(object.failure);
    }
  }
}
