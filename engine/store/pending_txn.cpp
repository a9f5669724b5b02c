/*
 * Answers six transaction and insert statements by handing a fixed statement name to
 * PendingStatement, ignoring the request they receive, and separately resets a connection's
 * transaction state.
 */
#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int BEGIN_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("BEGIN"); }
int END_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("END"); }
int ABORT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("ABORT"); }
int INSERT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT"); }
int INSERTSTD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT STD"); }
int INSERTLOAD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT LOAD"); }

}  // namespace tamrin

#include "engine/store/transactions.h"

namespace tamrin {

// Resets only the connection: STORE_DeleteTimestamp undoes row versions. Zeroing redo.used drops
// uncommitted records but keeps the block allocated.
void TXN_Rollback(CONNREC& conn) {
  conn.transaction_ts = kNoTimestamp;
  conn.update_list.Clear();
  conn.insert_list.Clear();
  conn.redo.used = 0;
}

}  // namespace tamrin
