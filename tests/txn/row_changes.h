#pragma once
// Row changes made the way UPDATE and DELETE make them, straight on the
// store: the table joins the connection's update list, a changed row gets
// an update version at the transaction timestamp, a deleted row the
// transaction timestamp as delete timestamp, and the indexes follow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "engine/store/transactions.h"

namespace txn_test {

// Writes the new values into the image of the row's update version; false
// (the row as it was) on a unique index violation.
inline bool ChangeRow(tamrin::CONNREC& conn, tamrin::TABLEREC& table, int32_t row,
                      const std::function<void(uint8_t*)>& write) {
  using namespace tamrin;
  STORE& store = table.store;
  if (!TXN_NoteTable(conn.update_list, table)) return false;
  UNIQUE_RemoveRow(store, row);
  ORDERED_RemoveRow(table, row);
  std::vector<uint8_t> old(STORE_Data(store, row), STORE_Data(store, row) + store.row_size);
  int32_t version = STORE_Change(store, row, conn.transaction_ts);
  write(STORE_Data(store, version));
  if (!UNIQUE_Check(store, version)) {
    // A row changed before in this transaction is its own version: it gets
    // its values back instead of being given away.
    if (version == row)
      std::memcpy(STORE_Data(store, row), old.data(), old.size());
    else
      STORE_FreeRow(store, version);
    UNIQUE_AddRow(store, row);
    ORDERED_AddRow(table, row);
    return false;
  }
  UNIQUE_AddRow(store, version);
  ORDERED_AddRow(table, version);
  return true;
}

inline void DeleteRow(tamrin::CONNREC& conn, tamrin::TABLEREC& table, int32_t row) {
  using namespace tamrin;
  ASSERT_TRUE(TXN_NoteTable(conn.update_list, table));
  table.store.rows[static_cast<size_t>(row)].delete_ts = conn.transaction_ts;
  UNIQUE_RemoveRow(table.store, row);
  ORDERED_RemoveRow(table, row);
}

}  // namespace txn_test
