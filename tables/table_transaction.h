#pragma once
// The transaction frame of the table modules: every operation that changes a
// table (and the reads by key and the count) runs between dbbegin and dbend,
// nested in whatever transaction its caller has open. A frame that cannot be
// opened or closed leaves the data in an unknown state, so the process ends
// (status 1) through the engine's exit, which closes its log; the client's
// messages stay in the client error buffer.

#include "client/db_handle.h"

void TABLE_Begin(DBCONNSLOT& slot);
void TABLE_End(DBCONNSLOT& slot);

// Runs body (which returns the operation's result) inside the frame.
template <typename Body>
[[nodiscard]] int TABLE_InTransaction(DBCONNSLOT& slot, Body&& body) {
  TABLE_Begin(slot);
  int result = body();
  TABLE_End(slot);
  return result;
}
