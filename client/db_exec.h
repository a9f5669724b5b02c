#pragma once
// Executing statements with one classification of the outcome: an error
// answer (MYDB_BAD_RESPONSE), a refused text (MYDB_NONFATAL_ERROR) and
// MYDB_FATAL_ERROR fail with a message naming the statement, followed by
// "Error: " and the result's error text; every other status succeeds.

#include "client/db_handle.h"
#include "client/db_result.h"

// These leave the result in the holder, also after a failure.
// Runs the command word and the rest, joined by a blank.
[[nodiscard]] int dbexec(DBCONNSLOT& slot, const char* command, const char* rest,
                         DBresultHandle& holder, int& status);
[[nodiscard]] int dbexec1(DBCONNSLOT& slot, const char* sql, DBresultHandle& holder, int& status);
// Sends the request prepared in the request buffer.
[[nodiscard]] int dbbinexec1(DBCONNSLOT& slot, DBresultHandle& holder, int& status);
// As dbbinexec1 with report 1. With report 0 nothing is reported, and only
// an error answer (or a fatal error) fails: for attempts that may be retried.
[[nodiscard]] int dbbinexec2(DBCONNSLOT& slot, DBresultHandle& holder, int& status, int report);

// These free the result themselves.
[[nodiscard]] int dbinsert(DBCONNSLOT& slot, const char* table, const char* tail, int& status);
[[nodiscard]] int dbupdate(DBCONNSLOT& slot, const char* table, const char* assignments,
                           int& status);
[[nodiscard]] int dbdelete(DBCONNSLOT& slot, const char* table, const char* condition, int& status);
[[nodiscard]] int dbdeleteall(DBCONNSLOT& slot, const char* table, int& status);

// The command byte of the request most recently built in the request buffer
// (the statement last sent), 0 when there is none.
[[nodiscard]] int DB_Last_Request_Command();
