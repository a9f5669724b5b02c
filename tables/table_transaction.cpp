#include "tables/table_transaction.h"

#include "client/db_transactions.h"
#include "engine/engine.h"
#include "sqlfront/transport/fault_exit.h"

void TABLE_Begin(DBCONNSLOT& slot) {
  if (!dbbegin(slot)) ClientFaultExit();
}

void TABLE_End(DBCONNSLOT& slot) {
  if (!dbend(slot)) ClientFaultExit();
}
