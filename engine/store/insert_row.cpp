// The checks and the end that the three INSERT statements share.
#include "engine/store/insert_row.h"

#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "engine/store/transactions.h"
#include "wire/response_writer.h"

namespace tamrin {

bool INSERT_TakeTable(const char* statement, int32_t conn_id, RequestView request, NewRow& target) {
  target.conn = STMT_TransactionConnection(conn_id, statement, target.db);
  if (!target.conn) return false;
  const char* name = nullptr;
  int offset = STMT_ReadName(1, request, std::string(statement) + " table-name is missing", name);
  if (offset < 0) return false;
  target.table = DB_FindTable(*target.db, name);
  if (!target.table) {
    RESP_Error(std::string(statement) + " Table '" + name + "' does not exist in database '" +
               target.db->name + "'");
    return false;
  }
  target.offset = offset;
  return true;
}

bool INSERT_TakeRow(const char* statement, int32_t conn_id, RequestView request, NewRow& target) {
  if (!INSERT_TakeTable(statement, conn_id, request, target)) return false;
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
  INSERT_JoinIndexes(target);
  if (table.secure == '1') REDO_Append(*target.conn, request.bytes, request.length);
  RESP_Ok();
  return 1;
}

void INSERT_JoinIndexes(NewRow& target) {
  STORE& store = target.table->store;
  if (!UNIQUE_AddRow(store, target.row)) UNIQUE_Grow(store, target.conn->transaction_ts);
  ORDERED_AddRow(*target.table, target.row);
}

}  // namespace tamrin
