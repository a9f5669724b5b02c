/*
 * Sends one statement per call through dbexec1 and compares the status with the one that kind of
 * statement should give: a row set for SHOW, a plain completion for CREATE and DROP.
 */
#include "client/db_schema.h"

#include <string>

#include "client/db_exec.h"

namespace {

// dbexec1 of the statement; 1 when it succeeds with the wanted status.
int RunExpecting(DBHANDLE& handle, const std::string& statement, int wanted) {
  DBresultHandle res;
  int status = MYDB_EMPTY_QUERY;
  int ok = dbexec1(*handle.connection, statement.c_str(), res, status);
  dbclear(res);
  // Success alone is not enough: a row set answering DROP TABLE has ok 1 but fails the comparison,
  // and no message is reported then.
  return ok && status == wanted;
}

}  // namespace

// A 0 also covers a statement that failed or was not sent, so it does not prove that the table is
// missing.
int DB_Exist_Table(DBHANDLE& handle, const char* name) {
  return RunExpecting(handle, std::string("SHOW TABLE ") + name + ";", MYDB_TUPLES_OK);
}

int DB_Exist_Index(DBHANDLE& handle, const char* name) {
  return RunExpecting(handle, std::string("SHOW INDEX ") + name + ";", MYDB_TUPLES_OK);
}

int DB_Create_Table(DBHANDLE& handle, const char* statement) {
  return RunExpecting(handle, statement, MYDB_COMMAND_OK);
}

int DB_Create_Index(DBHANDLE& handle, const char* statement) {
  return RunExpecting(handle, statement, MYDB_COMMAND_OK);
}

int DB_Drop_Table(DBHANDLE& handle, const char* name) {
  return RunExpecting(handle, std::string("DROP TABLE ") + name + ";", MYDB_COMMAND_OK);
}

int DB_Drop_Index(DBHANDLE& handle, const char* name) {
  return RunExpecting(handle, std::string("DROP INDEX ") + name + ";", MYDB_COMMAND_OK);
}
