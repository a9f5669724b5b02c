// DECLARE, FETCH, CLOSE and MAX.
#include <string>

#include "engine/query/query_handlers.h"
#include "engine/query/result_response.h"
#include "engine/query/select_decode.h"
#include "engine/query/where.h"
#include "engine/store/statement_checks.h"
#include "wire/request_readers.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// The cursor below the open cursor count that holds the name. Otherwise
// answers "<statement> Cursor '<name>' not found for Conn_Id %d\n" and
// returns null.
CURSOR* FindCursor(CONNREC& conn, const char* name, const char* statement) {
  // The count is an upper bound, not the number of open cursors: closed slots may lie below it,
  // hence the test for an empty name.
  for (int32_t i = 0; i < conn.open_cursor_count; ++i) {
    CURSOR& cursor = conn.cursors[static_cast<size_t>(i)];
    if (!cursor.name.empty() && cursor.name == name) return &cursor;
  }
  RESP_Error(std::string(statement) + " Cursor '" + name + "' not found for Conn_Id " +
             std::to_string(conn.conn_id) + "\n");
  return nullptr;
}

}  // namespace

int CURSOR_Declare(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_TransactionConnection(conn_id, "(DECLARE)", db);
  if (!conn) return 0;
  RequestView req{request, length};
  const char* name;
  int next = STMT_ReadName(1, req, "(DECLARE) cursor-name is missing", name);
  if (next < 0) return 0;
  int32_t free_slot = -1;
  // The scan goes on after a free slot is found, because a cursor of the same name may still
  // follow it.
  for (int32_t i = 0; i < conn->open_cursor_count; ++i) {
    const CURSOR& cursor = conn->cursors[static_cast<size_t>(i)];
    if (cursor.name.empty()) {
      if (free_slot < 0) free_slot = i;
    } else if (cursor.name == name) {
      RESP_Error(std::string("(DECLARE) Cursor '") + name + "' already in use for Conn_Id " +
                 std::to_string(conn_id) + "\n");
      return 0;
    }
  }
  if (free_slot < 0) {
    // A full count is an error only when no gap below it can be reused.
    if (conn->open_cursor_count == DB_MAXCURSORS) {
      RESP_Error("(DECLARE) Too many open cursors for Conn_Id " + std::to_string(conn_id) +
                 " (DB_MAXCURSORS = " + std::to_string(DB_MAXCURSORS) + ")\n");
      return 0;
    }
    // The old count is the index of the new slot.
    free_slot = conn->open_cursor_count++;
  }
  CURSOR& cursor = conn->cursors[static_cast<size_t>(free_slot)];
  cursor.fetch_position = 0;
  cursor.name = name;
  // A reused slot still holds the rows of its former cursor.
  RESDATA_Clear(cursor.result);
  Token current;
  // The query text starts where the name ended, so the offset from the name reader is passed on.
  if (SELECT_Run(*conn, req, next, current, conn->transaction_ts, *db, cursor.result) < 0) return 0;
  // Only the row count is answered; the rows stay in the slot for FETCH.
  RESP_Count(cursor.result.row_count);
  return 1;
}

int CURSOR_Fetch(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_TransactionConnection(conn_id, "(FETCH)", db);
  if (!conn) return 0;
  RequestView req{request, length};
  Token token;
  int next = STMT_ReadToken(1, req, "(FETCH)", token);
  if (next < 0) return 0;
  bool all = token == DBTK_ALL;
  std::string detail;
  const char* name;
  // For one row the name's data follows at once: the byte just read stands
  // for its token.
  next = all ? REQ_ExpectName(next, req, name, detail) : REQ_GetName(next, req, name, detail);
  if (next < 0) {
    STMT_ReaderError("(FETCH) cursor-name is missing", next, detail);
    return 0;
  }
  CURSOR* found = FindCursor(*conn, name, "(FETCH)");
  if (!found) return 0;
  CURSOR& cursor = *found;
  int32_t total = cursor.result.row_count;
  // Single fetches move the position on even past the end, so it is limited to the total here.
  // With 3 rows and position 5, first is 3 and count is 0.
  int32_t first = cursor.fetch_position < total ? cursor.fetch_position : total;
  // ALL means what has not been fetched yet: after one of 3 rows it gives the remaining 2.
  int32_t count = all ? total - first : (first < total ? 1 : 0);
  RESP_AddRows(cursor.result, first, count);
  cursor.fetch_position = all ? total : cursor.fetch_position + 1;
  return 1;
}

int CURSOR_Close(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_TransactionConnection(conn_id, "(CLOSE)", db);
  if (!conn) return 0;
  const char* name;
  if (STMT_ReadName(1, RequestView{request, length}, "(CLOSE) cursor-name is missing", name) < 0)
    return 0;
  CURSOR* cursor = FindCursor(*conn, name, "(CLOSE)");
  if (!cursor) return 0;
  cursor->name.clear();
  int32_t count = 0;
  // The count becomes one more than the highest slot in use. With slots 0, 1 and 2 open, closing 1
  // leaves it at 3 and the gap for the next DECLARE; closing 2 afterwards lowers it to 1.
  for (int32_t i = 0; i < DB_MAXCURSORS; ++i)
    if (!conn->cursors[static_cast<size_t>(i)].name.empty()) count = i + 1;
  conn->open_cursor_count = count;
  RESP_Ok();
  return 1;
}

int MAX_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  // Unlike the cursor statements, this asks for the connection without the transaction lookup.
  CONNREC* conn = STMT_Connection(conn_id, "(MAX)");
  if (!conn) return 0;
  RequestView req{request, length};
  Token token;
  int next = STMT_ReadToken(1, req, "(MAX)", token);
  if (next < 0) return 0;
  if (token == DBTK_INTEGERVAL) {
    std::string detail;
    int32_t value;
    next = REQ_GetInt(next, req, value, detail);
    if (next < 0) {
      STMT_ReaderError("(MAX)", next, detail);
      return 0;
    }
    conn->max_results = value;
    RESP_Ok();
    return 1;
  }
  // Any token other than an integer value gets the current setting as an answer and changes
  // nothing.
  RESP_Tuples();
  RESP_AddInt(1);
  RESP_AddInt(1);
  RESP_AddString("Max-Results");
  RESP_AddByte(DBTK_CHARACTER);
  RESP_AddInt(9);
  // The number is sent as text, to match the CHARACTER type announced above.
  RESP_AddString(std::to_string(conn->max_results));
  return 1;
}

}  // namespace tamrin
