#pragma once
// Client statuses of results and the accessors of a result holder. A result
// holder is a DBresultHandle: the statement operations fill it, dbclear (or
// the holder going away) frees the result.

#include <cstdint>

#include "sqlfront/transport/result.h"

// What dbstatus answers.
inline constexpr int MYDB_EMPTY_QUERY = 0;     // nothing was executed
inline constexpr int MYDB_COMMAND_OK = 1;      // executed, no row set
inline constexpr int MYDB_TUPLES_OK = 2;       // row set delivered completely
inline constexpr int MYDB_BAD_RESPONSE = 3;    // error answer, or an undecodable one
inline constexpr int MYDB_NONFATAL_ERROR = 4;  // the text was refused before sending
inline constexpr int MYDB_FATAL_ERROR = 5;
inline constexpr int MYDB_TUPLES_PARTIAL = 6;  // row set cut short by the result limit

// The client status of the holder's result (MYDB_EMPTY_QUERY when empty).
[[nodiscard]] int dbstatus(const DBresultHandle& holder);
void dbclear(DBresultHandle& holder);
// Always -1: not available.
[[nodiscard]] int dbgetlength();

// Pass-throughs to the result; an empty holder has no rows and no columns.
[[nodiscard]] int dbntuples(const DBresultHandle& holder);
[[nodiscard]] int dbnfields(const DBresultHandle& holder);
const char* dbfname(const DBresultHandle& holder, int column);
[[nodiscard]] int dbftype(const DBresultHandle& holder, int column);
const char* dbgetvalue(DBresultHandle& holder, int row, int column);
const void* dbgetbinary(const DBresultHandle& holder, int row, int column);
