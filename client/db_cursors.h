#pragma once
// Cursors: declared for a query, fetched with dbexec("FETCH ALL", "in name"),
// closed by name.

#include "client/db_handle.h"

[[nodiscard]] int dbdeclare(DBCONNSLOT& slot, const char* cursor, const char* query);
[[nodiscard]] int dbclose(DBCONNSLOT& slot, const char* cursor);
