#pragma once
// Transactions: rollback and commit of row versions, and the redo log.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/engine_state.h"

namespace tamrin {

// Rolls the connection's open transaction back: every table of the update
// list, then every table of the insert list that is not also in the update
// list; transaction timestamp -1, both lists and the redo buffer emptied.
void TXN_Rollback(CONNREC& conn);

void STORE_DeleteTimestamp(STORE& store, TABLEREC& table, int32_t timestamp);
void STORE_Commit(STORE& store);

void REDO_Append(CONNREC& conn, const uint8_t* request, int32_t length);
void REDO_Write(CONNREC& conn);

struct RedoLog {
  std::vector<uint8_t> bytes;
  std::string path;
};
std::optional<RedoLog> REDO_Read(const DBREC& db);
// With an empty path the default path of the database is used.
int REDO_Delete(const std::string& path, const DBREC& db);

}  // namespace tamrin
