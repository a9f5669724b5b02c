/*
 * Translates transport statuses into client statuses and reads rows, columns and values through a
 * holder that may be empty. Functions that read from a holder test it first, so callers get
 * neutral answers instead of dereferencing nothing.
 */
#include "client/db_result.h"

#include "client/db_messages.h"

namespace {

// The client status of a transport result status.
int ClientStatus(int32_t transport_status) {
  switch (transport_status) {
    case 0:
      return MYDB_EMPTY_QUERY;
    case DBresult::kDone:
      return MYDB_COMMAND_OK;
    case DBresult::kTuples:
      return MYDB_TUPLES_OK;
    case DBresult::kTuplesCut:
      return MYDB_TUPLES_PARTIAL;
    case DBresult::kSyntaxError:
      return MYDB_NONFATAL_ERROR;
    case 6:
      return MYDB_FATAL_ERROR;
    // An unlisted status counts as a failure, so a new transport status needs its own case before
    // it can succeed.
    default:  // kBadResponse and anything unknown
      return MYDB_BAD_RESPONSE;
  }
}

}  // namespace

// DB_Classify takes the status of an empty holder as a success, so the statement operations test
// the holder before they classify.
int dbstatus(const DBresultHandle& holder) {
  return holder ? ClientStatus(DBresult_status(*holder)) : MYDB_EMPTY_QUERY;
}

void dbclear(DBresultHandle& holder) {
  DBresult_free(holder);
}

int dbgetlength() {
  DB_Message("(dbgetlength) Not yet implemented\n");
  return -1;
}

int dbntuples(const DBresultHandle& holder) {
  return holder ? DBresult_ntuples(*holder) : 0;
}

int dbnfields(const DBresultHandle& holder) {
  return holder ? DBresult_nfields(*holder) : 0;
}

// An empty string rather than null lets callers append the answer to a std::string.
const char* dbfname(const DBresultHandle& holder, int column) {
  return holder ? DBresult_fname(*holder, column) : "";
}

int dbftype(const DBresultHandle& holder, int column) {
  return holder ? DBresult_ftype(*holder, column) : -1;
}

const char* dbgetvalue(DBresultHandle& holder, int row, int column) {
  return holder ? DBresult_getvalue(*holder, row, column) : "";
}

const void* dbgetbinary(const DBresultHandle& holder, int row, int column) {
  return holder ? DBresult_getbinary(*holder, row, column) : nullptr;
}
