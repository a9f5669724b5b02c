#include "tables/table_transaction.h"

#include "client/db_transactions.h"
#include "common/memory.h"
#include "engine/engine.h"

void TABLE_Begin(DBCONNSLOT& slot) {
  if (!dbbegin(slot)) ClientFaultExit();
}

void TABLE_End(DBCONNSLOT& slot) {
  if (!dbend(slot)) ClientFaultExit();
}
