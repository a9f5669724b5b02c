/*
 * Turns failed preconditions of a statement into error answers, so a handler only has to stop when
 * it gets null, false or a negative offset. The connection checks build on each other: look-up,
 * then database, then transaction, and the first that fails gives the one answer.
 */
#include "engine/store/statement_checks.h"

#include "wire/response_writer.h"

namespace tamrin {

CONNREC* STMT_Connection(int32_t conn_id, std::string_view statement) {
  CONNREC* conn = CONN_Find(conn_id);
  if (!conn)
    RESP_Error(std::string(statement) + " Conn_Id " + std::to_string(conn_id) + " not found\n");
  return conn;
}

CONNREC* STMT_BoundConnection(int32_t conn_id, std::string_view statement, DBREC*& db) {
  CONNREC* conn = STMT_Connection(conn_id, statement);
  if (!conn) return nullptr;
  db = CONN_Database(*conn);
  if (!db) {
    RESP_Error(std::string(statement) + " No database selected for Conn_Id " +
               std::to_string(conn_id) + "\n");
    return nullptr;
  }
  return conn;
}

// `db` is already set when the transaction check fails, so callers must test the returned pointer,
// not `db`.
CONNREC* STMT_TransactionConnection(int32_t conn_id, std::string_view statement, DBREC*& db) {
  CONNREC* conn = STMT_BoundConnection(conn_id, statement, db);
  if (!conn) return nullptr;
  if (conn->transaction_ts == kNoTimestamp) {
    RESP_Error(std::string(statement) + " No transaction");
    return nullptr;
  }
  return conn;
}

// Other connections are checked first: with both obstacles present, the client hears only about
// the open connections.
bool STMT_SoleIdleConnection(const CONNREC& conn, std::string_view statement) {
  for (const auto& other : Engine().connections) {
    if (other.get() != &conn && other->database == conn.database) {
      RESP_Error(std::string(statement) + " Not possible with open connections");
      return false;
    }
  }
  if (conn.transaction_ts != kNoTimestamp) {
    RESP_Error(std::string(statement) + " Not possible within active transaction");
    return false;
  }
  return true;
}

void STMT_ReaderError(std::string_view message, int reader_result, const std::string& detail) {
  RESP_ErrorDetail(message, reader_result == -1 ? std::string() : detail);
}

// Passes the reader's own negative result through, whereas STMT_ReadToken turns each failure into
// -1.
int STMT_ReadName(int offset, RequestView req, std::string_view missing, const char*& name) {
  std::string detail;
  int next = REQ_ExpectName(offset, req, name, detail);
  if (next < 0) STMT_ReaderError(missing, next, detail);
  return next;
}

int STMT_ReadToken(int offset, RequestView req, std::string_view failure, Token& token) {
  std::string detail;
  int next = REQ_GetToken(offset, req, token, detail);
  if (next >= 0) return next;
  STMT_ReaderError(failure, next, detail);
  return -1;
}

// IDXARRAY_ValidName alone decides; the lower bound 2 in the message is fixed text and must be
// kept in step with it.
bool STMT_CheckNewName(const char* statement, const char* what, const char* name) {
  if (IDXARRAY_ValidName(name)) return true;
  RESP_Error(std::string(statement) + " Invalid " + what + " '" + name + "' (2 to " +
             std::to_string(kMaxNameLength) + " characters)");
  return false;
}

}  // namespace tamrin
