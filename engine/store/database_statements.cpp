// The statements on whole databases: CREATE DATABASE, DROP DATABASE and
// SAVE DATABASE.
#include <memory>
#include <string>
#include <string_view>

#include "common/error_reporter.h"
#include "engine/store/engine_state.h"
#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "engine/store/table_file_removal.h"
#include "engine/store/table_files.h"
#include "engine/store/transactions.h"
#include "platform/files.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// A database name names a directory and a file beside it: it must not be
// empty, leave the engine directory or stand for a directory itself.
bool PathSafeName(std::string_view name) {
  // Without a slash the name stays a single path component: "a/b" is refused, while "a..b" passes
  // because only the exact names "." and ".." stand for directories.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

int CREATEDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  EngineState& e = Engine();
  CONNREC* conn = CONN_Find(conn_id);
  // A connection that has no database yet may create one and is bound to it below; one already
  // bound is refused.
  if (conn && CONN_Database(*conn)) {
    RESP_Error("(CREATE DATABASE) Already connected to database");
    return 0;
  }
  // The limit matters only for an unknown conn_id, since a known connection is reused and
  // CONN_Open is not called for it.
  if (!conn && static_cast<int>(e.connections.size()) >= DB_MAXCONNS) {
    RESP_Error(DB_Format("(CREATE DATABASE) No more connections available (DB_MAXCONNS = %d)!",
                         DB_MAXCONNS));
    return 0;
  }
  const char* name = nullptr;
  if (STMT_ReadName(1, RequestView{request, length}, "(CREATE DATABASE) Database-name missing",
                    name) < 0)
    return 0;
  if (DB_Find(name)) {
    RESP_Error(std::string("(CREATE DATABASE) Database '") + name + "' exists!");
    return 0;
  }
  if (static_cast<int>(e.databases.size()) >= DB_MAXDBS) {
    RESP_Error(
        DB_Format("(CREATE DATABASE) No more databases available (DB_MAXDBS = %d)!", DB_MAXDBS));
    return 0;
  }
  const std::string db_name = name;
  if (db_name.size() > static_cast<size_t>(kMaxNameLength)) {
    RESP_Error("(CREATE DATABASE) Database name '" + db_name +
               "' too long (max = " + std::to_string(kMaxNameLength) + ")!\n");
    return 0;
  }
  if (!PathSafeName(db_name)) {
    RESP_Error("(CREATE DATABASE) Invalid database name '" + db_name + "'");
    return 0;
  }

  auto db = std::make_unique<DBREC>();
  db->name = db_name;
  db->timestamp = 0;
  // The definition is written before the database joins the engine's list, so a failed write
  // leaves the list unchanged and the record is freed on return.
  if (!DB_WriteDefinition(*db)) {
    RESP_Error("(CREATE DATABASE) Database file could not be generated\n");
    return 0;
  }
  e.databases.push_back(std::move(db));
  // The new database is the last entry: with two databases present before, it gets position 2,
  // which is what the connection stores.
  const int32_t position = static_cast<int32_t>(e.databases.size()) - 1;
  if (conn)
    CONN_Bind(*conn, position);
  else
    CONN_Open(conn_id, position);
  RESP_Ok();
  return 1;
}

int DROPDB_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  EngineState& e = Engine();
  CONNREC* conn = CONN_Find(conn_id);
  if (!conn) {
    RESP_Error("(DROP DATABASE) Database already dropped");
    return 0;
  }
  DBREC* db = CONN_Database(*conn);
  if (!db) {
    RESP_Error("(DROP DATABASE) No database selected for Conn_Id " + std::to_string(conn_id) +
               "\n");
    return 0;
  }
  if (!STMT_SoleIdleConnection(*conn, "(DROP DATABASE)")) return 0;

  // The catalog goes first: its ordered-index pages return to the pool.
  db->tables.ForEach([](int32_t, const std::string&, TABLEREC& table) { TABLE_Release(table); });
  db->tables.Clear();
  db->index_names.Clear();

  const std::string definition = DB_DefinitionPath(db->name);
  if (host::IsDirectory(ENGINE_Directory()) && host::IsRegularFile(definition)) {
    (void)DB_DeleteFile(definition);  // reported; the database is gone from memory already
    // Depth first, without messages; links are removed, not followed.
    (void)host::RemoveTree(DB_Directory(db->name));
  }

  const int32_t position = conn->database;
  const bool moved = DB_Remove(position);
  CONN_Remove(*conn);
  if (moved && !DB_WriteDefinition(*e.databases[static_cast<size_t>(position)])) {
    RESP_Error("(DROP DATABASE) Database file could not be generated (please restart database)!\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

int SAVEDB_Exec(int32_t conn_id, const uint8_t*, int32_t) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_BoundConnection(conn_id, "(SAVE DATABASE)", db);
  if (!conn) return 0;
  if (DB_SaveTables(*db)) {
    // What the log held is in the table files now; a log that stays is only
    // replayed again over the same rows.
    (void)REDO_Delete(conn->redo_path, *db);
  } else {
    DB_Error("(RORAVIVE) Warning: Could not save database '%s'\n", db->name.c_str());
  }
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
