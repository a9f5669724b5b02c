/*
 * Turns a failing status into two messages, the caller's wording for that status and then the
 * result's own error text; a succeeding status returns before the result is read.
 */
#include "client/db_classify.h"

#include "client/db_messages.h"
#include "client/db_result.h"

int DB_Classify(int status, const ClassifyMessages& messages, const char* name, DBresult& result) {
  const char* message = nullptr;
  switch (status) {
    case MYDB_BAD_RESPONSE:
      message = messages.bad_response;
      break;
    case MYDB_FATAL_ERROR:
      message = messages.fatal_error;
      break;
    case MYDB_NONFATAL_ERROR:
      message = messages.nonfatal_error;
      break;
    default:
      return 1;
  }
  DB_Message(message, name);
  DB_Message("Error: %s", DBresult_message(result));
  return 0;
}
