#pragma once
// How a command reports a table operation that failed: the client's
// collected messages, then which operation it was.

// DB_Print_Error, then "db-error in <operation>!\n" on standard error.
void Report_Db_Error(const char* operation);
