// The checks and the end that the three INSERT statements share.
#include "engine/store/insert_row.h"

#include "engine/store/catalog.h"
#include "engine/store/transactions.h"
#include "sqlfront/wire/response_writer.h"

namespace tamrin {

bool INSERT_TakeRow(const char* statement, int32_t conn_id, RequestView request, NewRow& target) {
  std::string prefix = statement;
  std::string id = std::to_string(conn_id);
  target.conn = CONN_Find(conn_id);
  if (!target.conn) {
    RESP_Error(prefix + " Conn_Id " + id + " not found\n");
    return false;
  }
  target.db = CONN_Database(*target.conn);
  if (!target.db) {
    RESP_Error(prefix + " No database selected for Conn_Id " + id + "\n");
    return false;
  }
  if (target.conn->transaction_ts == kNoTimestamp) {
    RESP_Error(prefix + " No transaction");
    return false;
  }
  const char* name = nullptr;
  std::string detail;
  int offset = REQ_ExpectName(1, request, name, detail);
  if (offset < 0) {
    RESP_ErrorDetail(prefix + " table-name is missing", offset == -1 ? std::string() : detail);
    return false;
  }
  target.table = DB_FindTable(*target.db, name);
  if (!target.table) {
    RESP_Error(prefix + " Table '" + name + "' does not exist in database '" + target.db->name +
               "'");
    return false;
  }
  target.offset = offset;
  target.row = STORE_NewRow(target.table->store, target.conn->transaction_ts);
  return true;
}

int INSERT_Refuse(NewRow& target, const std::string& message) {
  // The row has entered no index and no list yet.
  STORE_FreeRow(target.table->store, target.row);
  target.row = -1;
  RESP_Error(message);
  return 0;
}

int INSERT_Finish(const char* statement, NewRow& target, RequestView request, InsertKind kind) {
  TABLEREC& table = *target.table;
  STORE& store = table.store;
  if (kind == InsertKind::kChecked) {
    if (!UNIQUE_Check(store, target.row))
      return INSERT_Refuse(target, std::string(statement) + " Unique index violation");
    // The list is checked before the row enters the indexes, so a refusal
    // has nothing to take out again. Its message names INSERT for both
    // statements.
    if (!TXN_NoteTable(target.conn->insert_list, table))
      return INSERT_Refuse(target,
                           "(INSERT) Too many changed tables in transaction (DB_MAXTABLES " +
                               std::to_string(DB_MAXTABLES) + ")");
  }
  if (!UNIQUE_AddRow(store, target.row)) UNIQUE_Grow(store, target.conn->transaction_ts);
  ORDERED_AddRow(table, target.row);
  if (table.secure == '1') REDO_Append(*target.conn, request.bytes, request.length);
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
