#include "client/db_exec.h"

#include <string>

#include "client/db_classify.h"
#include "client/db_messages.h"
#include "client/db_slot.h"
#include "wire/request_buffer.h"

namespace {

// The three messages of a wrapper: their one %s (where they have one) takes
// the statement or its command word.
constexpr ClassifyMessages kQuotedCommand{"BAD RESPONSE to '%s' command.\n",
                                          "FATAL ERROR occured in '%s' command.\n",
                                          "NONFATAL ERROR occured in '%s' command.\n"};
constexpr ClassifyMessages kDbexec1{"BAD RESPONSE to dbexec1 command.\n",
                                    "FATAL ERROR occured in dbexec1 command.\n",
                                    "NONFATAL ERROR occured in dbexec1 command.\n"};
constexpr ClassifyMessages kDbbinexec1{"BAD RESPONSE to dbbinexec1 command.\n",
                                       "FATAL ERROR occured in dbbinexec1 command.\n",
                                       "NONFATAL ERROR occured in dbbinexec1 command.\n"};

// No result came back (the slot has no connection): the wrappers fail with
// the status of a statement that was not sent.
int NoResult(int& status) {
  status = MYDB_NONFATAL_ERROR;
  return 0;
}

// The wrappers that leave the result in the holder: the outcome of what came
// back. failed names the statement when nothing came back (the connection's
// text follows it); the messages and shown name classify the rest.
int Outcome(DBCONNSLOT& slot, DBresultHandle& holder, int& status, const std::string& failed,
            const ClassifyMessages& messages, const char* shown) {
  if (!holder) {
    DB_Message("%s command failed:\n  %s", failed.c_str(), DB_SlotMessage(slot));
    return NoResult(status);
  }
  status = dbstatus(holder);
  return DB_Classify(status, messages, shown, *holder);
}

// The statement wrappers that free their result: the statement itself names
// the failure, and `failed` (the table, the connection's text) when nothing
// came back.
int RunAndFree(DBCONNSLOT& slot, const std::string& statement, const char* failed,
               const char* table, bool with_error_line, int& status) {
  DB_Messages_Clear();
  DBresultHandle res = DB_SlotExec(slot, statement.c_str());
  if (!res) {
    DB_Message(failed, table, DB_SlotMessage(slot));
    if (with_error_line) DB_Message("Error: %s", DB_SlotMessage(slot));
    return NoResult(status);
  }
  status = dbstatus(res);
  return DB_Classify(status, kStatementNamed, statement.c_str(), *res);
}

}  // namespace

int dbexec(DBCONNSLOT& slot, const char* command, const char* rest, DBresultHandle& holder,
           int& status) {
  DB_Messages_Clear();
  std::string statement = std::string(command) + " " + rest;
  holder = DB_SlotExec(slot, statement.c_str());
  return Outcome(slot, holder, status, std::string("(dbexec) '") + command + "'", kQuotedCommand,
                 command);
}

int dbexec1(DBCONNSLOT& slot, const char* sql, DBresultHandle& holder, int& status) {
  DB_Messages_Clear();
  holder = DB_SlotExec(slot, sql);
  return Outcome(slot, holder, status, "dbexec1", kDbexec1, "");
}

int dbbinexec1(DBCONNSLOT& slot, DBresultHandle& holder, int& status) {
  DB_Messages_Clear();
  holder = DB_SlotBinExec(slot);
  return Outcome(slot, holder, status, "dbbinexec1", kDbbinexec1, "");
}

int dbbinexec2(DBCONNSLOT& slot, DBresultHandle& holder, int& status, int report) {
  if (report == 1) return dbbinexec1(slot, holder, status);
  DB_Messages_Clear();
  holder = DB_SlotBinExec(slot);
  if (!holder) return NoResult(status);
  status = dbstatus(holder);
  return status != MYDB_BAD_RESPONSE && status != MYDB_FATAL_ERROR;
}

int dbinsert(DBCONNSLOT& slot, const char* table, const char* tail, int& status) {
  return RunAndFree(slot, std::string("INSERT INTO ") + table + " " + tail,
                    "INSERT command failed for table '%s':\n  %s", table, false, status);
}

int dbupdate(DBCONNSLOT& slot, const char* table, const char* assignments, int& status) {
  return RunAndFree(slot, std::string("UPDATE ") + table + " SET " + assignments,
                    "UPDATE command failed for table '%s':\n  %s", table, true, status);
}

int dbdelete(DBCONNSLOT& slot, const char* table, const char* condition, int& status) {
  return RunAndFree(slot, std::string("DELETE FROM ") + table + " WHERE " + condition,
                    "DELETE command failed for table '%s':\n  %s", table, true, status);
}

int dbdeleteall(DBCONNSLOT& slot, const char* table, int& status) {
  return RunAndFree(slot, std::string("DELETE FROM ") + table,
                    "DELETEALL command failed for table '%s':\n  %s", table, true, status);
}

int DB_Last_Request_Command() {
  const GrowingBuffer& request = DBquery_buffer();
  return request.length() > 0 ? request.data()[0] : 0;
}
