/*
 * Prints the client's messages ahead of the line naming the failed operation.
 */
#include "app/db_error_report.h"

#include "client/db_messages.h"
#include "platform/console.h"

void Report_Db_Error(const char* operation) {
  DB_Print_Error();
  host::ConsolePrintfErr("db-error in %s!\n", operation);
}
