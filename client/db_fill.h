#pragma once
// Reading single values out of a result: the rows a statement affected or
// returned, one integer, one text.

#include <string>

#include "client/db_handle.h"
#include "client/db_result.h"

// By the client status: 0 for MYDB_EMPTY_QUERY, the row count (for a
// changing statement the rows changed) for MYDB_COMMAND_OK and
// MYDB_TUPLES_OK, the row count negated for MYDB_TUPLES_PARTIAL; 1. Any other
// status: 0, count untouched.
[[nodiscard]] int dbrowcount(DBCONNSLOT& slot, const DBresultHandle& holder, int status,
                             int& count);
// The value of the one row's first column, read as a decimal integer or
// copied. The status must be MYDB_TUPLES_OK; more than one row is reported;
// no row fails without a message.
[[nodiscard]] int dbfill_count(DBCONNSLOT& slot, DBresultHandle& holder, int status, int& value);
[[nodiscard]] int dbfill_string(DBCONNSLOT& slot, DBresultHandle& holder, int status,
                                std::string& value);
