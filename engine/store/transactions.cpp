// BEGIN, END and ABORT, and the rollback that ABORT, DISCONNECT and SET
// DATABASE share.
#include "engine/store/transactions.h"

#include <string>

#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// END and ABORT need an open transaction that the database has not passed.
CONNREC* OpenTransaction(const char* statement, int32_t conn_id, DBREC*& db) {
  CONNREC* conn = STMT_BoundConnection(conn_id, statement, db);
  if (!conn) return nullptr;
  if (conn->transaction_ts == kNoTimestamp) {
    RESP_Error(std::string(statement) + " Connection Timestamp not defined");
    return nullptr;
  }
  if (db->timestamp >= conn->transaction_ts) {
    RESP_Error(std::string(statement) + " Connection Timestamp " +
               std::to_string(conn->transaction_ts) + " not greater than DB-Timestamp " +
               std::to_string(db->timestamp) + "\n");
    return nullptr;
  }
  return conn;
}

}  // namespace

bool TXN_ListHolds(const ChangedTables& list, const TABLEREC* table) {
  for (const TABLEREC* t : list.items)
    if (t == table) return true;
  return false;
}

int TXN_NoteTable(ChangedTables& list, TABLEREC& table) {
  if (TXN_ListHolds(list, &table)) return 1;
  if (list.count() >= DB_MAXTABLES) return 0;
  list.Add(&table);
  return 1;
}

void TXN_Rollback(CONNREC& conn) {
  int32_t ts = conn.transaction_ts;
  for (TABLEREC* table : conn.update_list.items) STORE_DeleteTimestamp(table->store, *table, ts);
  for (TABLEREC* table : conn.insert_list.items) {
    // A table that was also updated has been rolled back with the update list.
    if (!TXN_ListHolds(conn.update_list, table)) STORE_DeleteTimestamp(table->store, *table, ts);
  }
  conn.transaction_ts = kNoTimestamp;
  conn.update_list.Clear();
  conn.insert_list.Clear();
  conn.redo.used = 0;
}

int BEGIN_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_BoundConnection(conn_id, "(BEGIN)", db);
  if (!conn) return 0;
  int32_t ts = db->timestamp + 1;
  for (const auto& other : Engine().connections) {
    if (other->database != conn->database || other->transaction_ts != ts) continue;
    if (other.get() == conn) {
      RESP_Error("(BEGIN) Already open transaction for database '" + db->name + "'\n");
      return 0;
    }
    // Another connection holds the database's next transaction: the client
    // asks again later.
    RESP_AddByte(RESP_STATUS_DEFERRED);
    return 1;
  }
  conn->transaction_ts = ts;
  RESP_Ok();
  return 1;
}

int END_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  DBREC* db = nullptr;
  CONNREC* conn = OpenTransaction("(END)", conn_id, db);
  if (!conn) return 0;
  // From here on the transaction's changes are committed: readers at the
  // database timestamp see its rows.
  db->timestamp = conn->transaction_ts;
  CURSOR_CloseAll(*conn);
  for (TABLEREC* table : conn->update_list.items) STORE_Commit(table->store);
  conn->update_list.Clear();
  conn->insert_list.Clear();
  conn->transaction_ts = kNoTimestamp;
  if (conn->redo.used > 0) REDO_Write(*conn);
  RESP_Ok();
  return 1;
}

int ABORT_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  DBREC* db = nullptr;
  CONNREC* conn = OpenTransaction("(ABORT)", conn_id, db);
  if (!conn) return 0;
  CURSOR_CloseAll(*conn);
  TXN_Rollback(*conn);
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
