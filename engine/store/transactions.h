#pragma once
// Transactions: rollback and commit of row versions, the tables a
// transaction changed, and the redo log.
//
// A transaction of a connection is identified by its timestamp T (database
// timestamp + 1 at BEGIN). Rows it inserts carry T as insert timestamp, rows
// it deletes T as delete timestamp, and rows it changes an update version
// with T as update timestamp; END makes them final by moving the database
// timestamp to T, ABORT undoes them from those timestamps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/engine_state.h"

namespace tamrin {

// Rolls the connection's open transaction back: every table of the update
// list, then every table of the insert list that is not also in the update
// list; transaction timestamp -1, both lists and the redo buffer emptied.
// Cursors are left to the caller.
void TXN_Rollback(CONNREC& conn);

// A changed-table list (update list or insert list) of a connection.
using ChangedTables = PTRLIST<TABLEREC*>;
[[nodiscard]] bool TXN_ListHolds(const ChangedTables& list, const TABLEREC* table);
// Puts the table into the list unless it is there already. 0, leaving the
// list as it is, when the table is new and the list holds DB_MAXTABLES.
[[nodiscard]] int TXN_NoteTable(ChangedTables& list, TABLEREC& table);

// Undoes every change the transaction with this timestamp made to the
// store, keeping the unique and ordered indexes in step.
void STORE_DeleteTimestamp(STORE& store, TABLEREC& table, int32_t ts);
// Reclaims deleted rows and makes update versions the current rows.
void STORE_Commit(STORE& store);

// The redo buffer: a 4-byte length and the request per change of a secure
// table, written to the database's redo log at END. Nothing is recorded in
// replay mode.
void REDO_Append(CONNREC& conn, const uint8_t* request, int32_t length);
// Appends the buffer to the redo log and empties it; a failure is reported
// and the commit stands.
void REDO_Write(CONNREC& conn);

struct RedoLog {
  std::vector<uint8_t> bytes;
  std::string path;
};
// The whole redo log of the database, or none when there is no log (or it
// cannot be read; an empty log counts as unreadable and is reported).
std::optional<RedoLog> REDO_Read(const DBREC& db);
// Deletes the redo log at the path, or with an empty path at the database's
// default path (0, silently, when the database directory does not exist).
// 0 after reporting a log that exists and cannot be removed; otherwise 1.
[[nodiscard]] int REDO_Delete(const std::string& path, const DBREC& db);

}  // namespace tamrin
