// Undoing a transaction's row versions (ABORT and the rollbacks of
// DISCONNECT and SET DATABASE) and making them final (END).
#include "common/error_reporter.h"
#include "engine/store/catalog.h"
#include "engine/store/transactions.h"

namespace tamrin {

namespace {

void IndexIn(TABLEREC& table, int32_t row) {
  // An over-full hash is left as it is: the next INSERT grows it.
  (void)UNIQUE_AddRow(table.store, row);
  ORDERED_AddRow(table, row);
}

void IndexOut(TABLEREC& table, int32_t row) {
  UNIQUE_RemoveRow(table.store, row);
  ORDERED_RemoveRow(table, row);
}

// A timestamp above the one being undone belongs to no transaction that
// can exist while this one is open: the store is inconsistent. Warned
// about; the rollback goes on.
void WarnLaterTimestamps(const ROWHDR& h, int32_t ts) {
  if (ts < h.delete_ts) DB_Error("STORE_DeleteTimestamp: Delete-Timestamp illegal\n");
  if (ts < h.insert_ts) DB_Error("STORE_DeleteTimestamp: Insert-Timestamp illegal\n");
  if (ts < h.update_ts) DB_Error("STORE_DeleteTimestamp: Update-Timestamp illegal\n");
}

bool SetAtOrAfter(int32_t stamp, int32_t ts) {
  return stamp != kNoTimestamp && stamp >= ts;
}

}  // namespace

void STORE_DeleteTimestamp(STORE& store, TABLEREC& table, int32_t ts) {
  int32_t element = store.chain_head;
  while (element != -1) {
    // Remembered first: the element may leave the chain below.
    int32_t next = STORE_Row(store, element).next;
    int32_t r = STORE_Row(store, element).before != -1 ? STORE_Row(store, element).before : element;
    WarnLaterTimestamps(STORE_Row(store, r), ts);
    int32_t v = STORE_Row(store, r).after;
    bool inserted_before = STORE_Row(store, r).insert_ts < ts;

    // The indexes: the transaction's versions out, the rows they hid back in.
    if (v != -1) {
      if (STORE_Row(store, v).delete_ts == kNoTimestamp) IndexOut(table, v);
      if (inserted_before) IndexIn(table, r);
    } else if (inserted_before) {
      if (SetAtOrAfter(STORE_Row(store, r).update_ts, ts))
        DB_Error("STORE_DeleteTimestamp: Update-Timestamp illegal (1)\n");
      else if (SetAtOrAfter(STORE_Row(store, r).delete_ts, ts))
        IndexIn(table, r);  // the delete is undone
    } else if (STORE_Row(store, r).delete_ts == kNoTimestamp) {
      IndexOut(table, r);
    }

    if (SetAtOrAfter(STORE_Row(store, r).delete_ts, ts))
      STORE_Row(store, r).delete_ts = kNoTimestamp;

    if (STORE_Row(store, r).insert_ts < ts && STORE_Row(store, r).update_ts < ts) {
      // The row existed before the transaction: it stays, its update
      // version goes.
      if (v != -1) {
        STORE_Row(store, r).after = -1;
        ROWHDR& vh = STORE_Row(store, v);
        WarnLaterTimestamps(vh, ts);
        if (SetAtOrAfter(vh.delete_ts, ts)) vh.delete_ts = kNoTimestamp;
        if (SetAtOrAfter(vh.insert_ts, ts) || SetAtOrAfter(vh.update_ts, ts)) {
          if (vh.after != -1) DB_Error("STORE_DeleteTimestamp: After illegal\n");
          STORE_FreeRow(store, v);
        }
      }
    } else {
      // The transaction inserted or updated the row: it goes with its version.
      if (v != -1) STORE_FreeRow(store, v);
      if (STORE_Row(store, r).before != -1) DB_Error("STORE_DeleteTimestamp: Before illegal\n");
      STORE_FreeRow(store, r);
    }
    element = next;
  }
  STORE_RecountRows(store);
}

void STORE_Commit(STORE& store) {
  int32_t element = store.chain_head;
  while (element != -1) {
    int32_t next = STORE_Row(store, element).next;
    int32_t r = STORE_Row(store, element).before != -1 ? STORE_Row(store, element).before : element;
    int32_t v = STORE_Row(store, r).after;
    if (v == -1) {
      if (STORE_Row(store, r).delete_ts != kNoTimestamp) STORE_FreeRow(store, r);
    } else if (STORE_Row(store, v).delete_ts != kNoTimestamp) {
      // Both go: the version takes the row's place in the chain, then
      // leaves it.
      STORE_FreeRow(store, r);
      STORE_FreeRow(store, v);
    } else {
      // The version takes the row's place in the chain.
      STORE_FreeRow(store, r);
    }
    element = next;
  }
  STORE_RecountRows(store);
}

}  // namespace tamrin
