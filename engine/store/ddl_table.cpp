// DROP TABLE, SET TABLE (static) and SET TABLE SECURE.
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "engine/store/table_file_removal.h"
#include "engine/store/table_files.h"
#include "engine/store/transactions.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// True when a transaction of another connection has changed the table: its
// rollback or commit would still walk the table's rows.
bool ChangedByOtherTransaction(const CONNREC& self, const TABLEREC* table) {
  for (const auto& conn : Engine().connections) {
    if (conn.get() == &self || conn->transaction_ts == kNoTimestamp) continue;
    if (TXN_ListHolds(conn->update_list, table) || TXN_ListHolds(conn->insert_list, table))
      return true;
  }
  return false;
}

// Positions in the database's index names of every index of the table,
// non-unique ones first. False (after the answer) when one is missing, so
// that nothing has been removed yet.
bool FindIndexNames(const DBREC& db, const TABLEREC& table, std::vector<int32_t>& positions) {
  bool ok = true;
  auto find = [&](int32_t, const std::string& name, const auto&) {
    if (!ok) return;
    int32_t position = -1;
    const TableRef* owner = db.index_names.Find(name, &position);
    if (!owner || owner->table != &table) {
      RESP_Error("(DROP TABLE) Index '" + name + "' not found");
      ok = false;
      return;
    }
    positions.push_back(position);
  };
  table.store.non_unique.ForEach(find);
  table.store.unique.ForEach(find);
  return ok;
}

// SET TABLE and SET TABLE SECURE: the table becomes static, and secure or
// not, and its rows are written to its table files at once.
int SetTable(int32_t conn_id, const uint8_t* request, int32_t length, const char* statement,
             char secure) {
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, statement, db)) return 0;
  const std::string prefix = statement;
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, prefix + " table-name is missing", name) < 0)
    return 0;
  TABLEREC* table = db->tables.Find(name);
  if (!table) {
    RESP_Error(prefix + " Table '" + name + "' does not exist in database '" + db->name + "'");
    return 0;
  }
  table->static_flag = '1';
  table->secure = secure;
  if (!DB_WriteDefinition(*db)) {
    // The flags stay set: the next successful write records them.
    RESP_Error(prefix + " Database file could not be generated\n");
    return 0;
  }
  if (!TABLE_Save(*db, *table))
    DB_Error("(RORAVIVE) Warning: Could not save table '%s'\n", table->name.c_str());
  RESP_Ok();
  return 1;
}

}  // namespace

int DROPTABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_BoundConnection(conn_id, "(DROP TABLE)", db);
  if (!conn) return 0;
  if (conn->transaction_ts != kNoTimestamp) {
    RESP_Error("(DROP TABLE) Not possible within active transaction");
    return 0;
  }
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, "(DROP TABLE) table-name is missing", name) <
      0)
    return 0;
  int32_t position = -1;
  TABLEREC* table = db->tables.Find(name, &position);
  if (!table) {
    RESP_Error(std::string("(DROP TABLE) Table '") + name + "' does not exist in database '" +
               db->name + "'");
    return 0;
  }
  if (ChangedByOtherTransaction(*conn, table)) {
    RESP_Error(
        std::string("(DROP TABLE) Not possible while another transaction has changed table '") +
        name + "'");
    return 0;
  }
  std::vector<int32_t> index_positions;
  if (!FindIndexNames(*db, *table, index_positions)) return 0;

  for (int32_t p : index_positions) db->index_names.Delete(p);
  const std::string table_name = table->name;
  const bool was_static = table->static_flag == '1';
  TABLE_Release(*table);
  db->tables.Delete(position);
  if (was_static) TABLE_DeleteFiles(*db, table_name);

  if (!DB_WriteDefinition(*db)) {
    RESP_Error("(DROP TABLE) Database file could not be generated (please restart database)!\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

int SETTABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  return SetTable(conn_id, request, length, "(SET TABLE)", '0');
}

int SETTABLESECURE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  return SetTable(conn_id, request, length, "(SET TABLE SECURE)", '1');
}

}  // namespace tamrin
