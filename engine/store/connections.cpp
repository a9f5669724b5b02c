// The statements that manage connections: CONNECT, DISCONNECT, SET DATABASE
// and STOP DATABASE.
#include <string>

#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "engine/store/table_files.h"
#include "engine/store/transactions.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// Loads the rows of every table of the database that has not been read from
// its table files yet. On failure answers "<statement> Data of table ..."
// and returns false; tables loaded so far stay loaded.
bool LoadPendingTables(DBREC& db, const char* statement) {
  bool ok = true;
  db.tables.ForEach([&](int32_t, const std::string& table_name, TABLEREC& table) {
    if (!ok || table.loaded != '0') return;
    if (!TABLE_Load(db, table)) {
      RESP_Error(std::string(statement) + " Data of table '" + table_name + "' in database '" +
                 db.name + "' could not be loaded!");
      ok = false;
      return;
    }
    table.loaded = '1';
  });
  return ok;
}

}  // namespace

int CONNECT_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, "(CONNECT) Database-name missing", name) < 0)
    return 0;
  EngineState& e = Engine();
  if (static_cast<int>(e.connections.size()) >= DB_MAXCONNS) {
    RESP_Error("(CONNECT) No more connections available (DB_MAXCONNS = " +
               std::to_string(DB_MAXCONNS) + ")!");
    return 0;
  }
  int32_t position = -1;
  if (*name) {
    // A name longer than a database name can be matches no database.
    DBREC* db = DB_Find(name, &position);
    if (!db) {
      RESP_Error(std::string("(CONNECT) Database '") + name + "' not found!");
      return 0;
    }
    if (!LoadPendingTables(*db, "(CONNECT)")) return 0;
  }
  CONN_Open(conn_id, position);
  RESP_Ok();
  return 1;
}

int DISCONNECT_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  if (CONNREC* conn = CONN_Find(conn_id)) {
    if (CONN_InTransaction(*conn)) TXN_Rollback(*conn);
    conn->transaction_ts = kNoTimestamp;
    CONN_Remove(*conn);
  }
  // Also when no connection has the id: the client is disconnected either way.
  RESP_AddByte(RESP_STATUS_DISCONNECTED);
  return 1;
}

int SETDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  CONNREC* conn = STMT_Connection(conn_id, "(SET DATABASE)");
  if (!conn) return 0;
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, "(SET DATABASE) database-name is missing",
                    name) < 0)
    return 0;
  // The open transaction is rolled back before the new database is looked
  // up: a failed switch leaves the connection bound, outside a transaction.
  if (CONN_InTransaction(*conn)) TXN_Rollback(*conn);
  int32_t position = -1;
  DBREC* db = DB_Find(name, &position);
  if (!db) {
    RESP_Error(std::string("(SET DATABASE) Database '") + name + "' not found!");
    return 0;
  }
  if (!LoadPendingTables(*db, "(SET DATABASE)")) return 0;
  CONN_Bind(*conn, position);
  RESP_Ok();
  return 1;
}

int STOPDB_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  CONNREC* conn = CONN_Find(conn_id);
  if (!conn) {
    RESP_Error("(STOP DATABASE) Database connection not found");
    return 0;
  }
  if (!STMT_SoleIdleConnection(*conn, "(STOP DATABASE)")) return 0;
  DB_EmergencyExit(1);
}

}  // namespace tamrin
