/*
 * Holds the one engine state behind Engine() and the operations on its database and connection
 * tables. A connection names its database by position, not by pointer, so CONN_Database checks the
 * range on each call and DB_Remove rewrites positions when it closes a gap. Both tables own their
 * records through unique_ptr, so a record keeps its address when its slot changes. Directory paths
 * are rebuilt from the environment and the engine name on every call.
 */
#include "engine/store/engine_state.h"

#include <new>
#include <utility>

#include "platform/console.h"
#include "platform/process.h"

namespace tamrin {

namespace {

// The engine state lives until the process ends and is never destroyed:
// the at-exit and signal handlers still save from it while static
// destructors run.
template <typename T>
class Immortal {
 public:
  Immortal() { new (storage_) T(); }
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)]{};
};

// The base of the engine directory: $TAMRIN_PATH, else $HOME, else the
// current directory. Read anew every time, as the environment may change.
std::string EngineBase() {
  if (auto path = host::GetEnv("TAMRIN_PATH")) return *path;
  if (auto home = host::GetEnv("HOME")) return *home;
  return ".";
}

}  // namespace

EngineState& Engine() {
  // Built on the first call, so code that runs during static initialization can use it too.
  static Immortal<EngineState> state;
  return state.get();
}

CONNREC* CONN_Find(int32_t conn_id) {
  for (const auto& conn : Engine().connections)
    if (conn->conn_id == conn_id) return conn.get();
  return nullptr;
}

DBREC* CONN_Database(const CONNREC& conn) {
  const auto& dbs = Engine().databases;
  // The -1 of an unbound connection fails this range test and gives null.
  if (conn.database < 0 || conn.database >= static_cast<int32_t>(dbs.size())) return nullptr;
  return dbs[static_cast<size_t>(conn.database)].get();
}

DBREC* DB_Find(std::string_view name, int32_t* position) {
  const auto& dbs = Engine().databases;
  for (size_t i = 0; i < dbs.size(); ++i) {
    if (dbs[i]->name == name) {
      if (position) *position = static_cast<int32_t>(i);
      return dbs[i].get();
    }
  }
  return nullptr;
}

TABLEREC* DB_FindTable(const DBREC& db, std::string_view name, int32_t* position) {
  return db.tables.Find(name, position);
}

CONNREC& CONN_Open(int32_t conn_id, int32_t database) {
  auto conn = std::make_unique<CONNREC>();
  conn->conn_id = conn_id;
  conn->database = database;
  conn->open_cursor_count = 0;
  conn->transaction_ts = kNoTimestamp;
  conn->max_results = kDefaultMaxResults;
  conn->redo.used = 0;
  // Taken before the move empties conn; the record stays where it is even when push_back
  // reallocates the table.
  CONNREC& ref = *conn;
  Engine().connections.push_back(std::move(conn));
  return ref;
}

void CURSOR_CloseAll(CONNREC& conn) {
  for (CURSOR& cursor : conn.cursors) cursor.name.clear();
  conn.open_cursor_count = 0;
}

void CONN_Bind(CONNREC& conn, int32_t database) {
  conn.database = database;
  CURSOR_CloseAll(conn);
  conn.transaction_ts = kNoTimestamp;
  conn.update_list.Clear();
  conn.insert_list.Clear();
  conn.max_results = kDefaultMaxResults;
  // The redo log belongs to the database: a path kept from an earlier
  // binding would send records to another database's log.
  conn.redo_path.clear();
  // Only the fill count is reset; the buffer's bytes and capacity stay for the next records.
  conn.redo.used = 0;
}

void CONN_Release(CONNREC& conn) {
  for (CURSOR& cursor : conn.cursors) cursor = CURSOR{};
  conn.open_cursor_count = 0;
  conn.redo = REDOBUFFER{};
}

void CONN_Remove(CONNREC& conn) {
  auto& conns = Engine().connections;
  for (size_t i = 0; i < conns.size(); ++i) {
    if (conns[i].get() != &conn) continue;
    CONN_Release(conn);
    // This assignment, or pop_back for the last slot, destroys the record, so the caller's
    // reference dangles afterwards.
    if (i + 1 != conns.size()) conns[i] = std::move(conns.back());
    conns.pop_back();
    return;
  }
}

bool DB_Remove(int32_t position) {
  auto& dbs = Engine().databases;
  if (position < 0 || position >= static_cast<int32_t>(dbs.size())) return false;
  int32_t last = static_cast<int32_t>(dbs.size()) - 1;
  bool moved = position != last;
  if (moved) dbs[static_cast<size_t>(position)] = std::move(dbs.back());
  dbs.pop_back();
  // With four databases, removing position 1 moves 3 into 1: connections on 1 become -1, those on
  // 3 become 1, those on 2 stay. The else keeps a connection from being changed twice.
  for (auto& conn : Engine().connections) {
    if (conn->database == position)
      conn->database = -1;
    else if (moved && conn->database == last)
      conn->database = position;
  }
  return moved;
}

bool CONN_InTransaction(const CONNREC& conn) {
  const DBREC* db = CONN_Database(conn);
  // A timestamp not above the database's own counts as no open transaction, even when it is set.
  return db && conn.transaction_ts != kNoTimestamp && conn.transaction_ts > db->timestamp;
}

std::string ENGINE_Directory() {
  // With TAMRIN_PATH at /data and the engine name shop this gives /data/shop.dat.
  return EngineBase() + "/" + Engine().engine_name + ".dat";
}

std::string DB_Directory(std::string_view db_name) {
  std::string path = ENGINE_Directory();
  path += '/';
  path += db_name;
  return path;
}

std::string ENGINE_ShownPath(const std::string& path) {
  return host::ConsoleHostText(path);
}

void ENGINE_ResetForTests() {
  EngineState& e = Engine();
  e.connections.clear();
  e.databases.clear();
  e.engine_name.clear();
  e.replay_mode = true;
  e.saving_started = false;
  e.result_memory_limit = 0;
}

}  // namespace tamrin
