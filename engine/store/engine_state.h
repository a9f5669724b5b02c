#pragma once
// The engine's process-wide state: the database table, the connection table,
// the replay and saving flags and the result memory limit. One instance,
// created by Tamrin1_Init and never freed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/catalog.h"
#include "wire/resdata.h"

namespace tamrin {

inline constexpr int DB_MAXDBS = 15;
inline constexpr int DB_MAXCONNS = 15;
inline constexpr int DB_MAXCURSORS = 20;
inline constexpr int DB_MAXTABLES = 256;
inline constexpr int32_t kDefaultMaxResults = 30000;

struct CURSOR {
  std::string name;  // empty: a free slot
  int32_t fetch_position = 0;
  RESDATA result;
};

struct REDOBUFFER {
  std::vector<uint8_t> bytes;  // capacity() is the block's size
  int32_t used = 0;
  int32_t capacity = -1;  // -1: no block yet
};

struct CONNREC {
  int32_t conn_id = 0;
  int32_t database = -1;  // position in the database table; -1 = none
  int32_t transaction_ts = kNoTimestamp;
  PTRLIST<TABLEREC*> update_list;  // tables changed by UPDATE/DELETE in the open transaction
  std::array<CURSOR, DB_MAXCURSORS> cursors;
  int32_t open_cursor_count = 0;  // one past the highest slot in use
  int32_t max_results = kDefaultMaxResults;
  std::string redo_path;  // empty until the first redo write
  REDOBUFFER redo;
  PTRLIST<TABLEREC*> insert_list;  // tables changed by INSERT in the open transaction
};

struct EngineState {
  std::string engine_name;  // empty: nothing is loaded or replayed at start-up
  std::vector<std::unique_ptr<DBREC>> databases;      // compact, at most DB_MAXDBS
  std::vector<std::unique_ptr<CONNREC>> connections;  // compact, at most DB_MAXCONNS
  bool replay_mode = true;
  bool saving_started = false;
  int64_t result_memory_limit = 0;
};

EngineState& Engine();

// The first connection record with this id, or null.
CONNREC* CONN_Find(int32_t conn_id);
// The connection's database, or null when it has none.
DBREC* CONN_Database(const CONNREC& conn);
// A database by exact name, or null; its position in *position.
DBREC* DB_Find(std::string_view name, int32_t* position = nullptr);
// A table of a database by name, or null.
TABLEREC* DB_FindTable(const DBREC& db, std::string_view name, int32_t* position = nullptr);

// Frees every cursor slot of the connection (END, ABORT and a new binding):
// every name emptied, open cursor count 0. The slots keep their result memory.
void CURSOR_CloseAll(CONNREC& conn);

// Fills a new connection record (the table must have room) and counts it.
CONNREC& CONN_Open(int32_t conn_id, int32_t database);
// Binds the connection to the database at the position as a fresh binding:
// cursors closed (their result sets kept for reuse), no transaction, empty
// changed-table lists, the default result limit and no redo path or records.
void CONN_Bind(CONNREC& conn, int32_t database);
// Closes the record's cursors and drops its redo buffer.
void CONN_Release(CONNREC& conn);
// Releases the record and removes it from the connection table; the last
// record moves into its slot (the table stays compact).
void CONN_Remove(CONNREC& conn);

// Removes the database record at a position; the last record moves into
// the freed slot and the connections bound to it follow it there. Returns
// true when a record moved.
[[nodiscard]] bool DB_Remove(int32_t position);

// True when the connection is inside a transaction of its database.
[[nodiscard]] bool CONN_InTransaction(const CONNREC& conn);

// Engine directory and database directory paths ("/" separated host paths).
std::string ENGINE_Directory();
std::string DB_Directory(std::string_view db_name);
// A host path as a message shows it: engine messages are in the console's
// code page, host paths are not.
std::string ENGINE_ShownPath(const std::string& path);

// Tests only: forgets every database and connection and returns the engine
// to its state before start-up (replay mode on, saving not started).
void ENGINE_ResetForTests();

}  // namespace tamrin
