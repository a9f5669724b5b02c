#pragma once
// Free SQL as the user types it: one statement, with or without a final
// ";", run as it stands. In print mode the rows are printed and a success
// line ends the output; otherwise the result stays in the caller's holder.

#include "client/db_handle.h"
#include "client/db_result.h"

// Without a holder (nullptr) the operation prints: the column names, one
// line per row, and the success message. count: the rows returned or
// changed, negated for a row set cut short by the result limit. Text after
// the first ";" other than white space refuses the statement unsent.
[[nodiscard]] int dbexecsql(DBCONNSLOT& slot, const char* sql, DBresultHandle* holder, int& count);
// dbexecsql on the handle's connection, printing when print is 1, else with
// a holder of its own that is freed afterwards.
[[nodiscard]] int DB_Exec_SQL(DBHANDLE& handle, const char* sql, int& count, int print);
