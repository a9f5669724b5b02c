#include "tables/table_transaction.h"

#include "client/db_transactions.h"
#include "engine/engine.h"

void TABLE_Begin(DBCONNSLOT& slot) {
  if (!dbbegin(slot)) tamrin::DB_EmergencyExit(1);
}

void TABLE_End(DBCONNSLOT& slot) {
  if (!dbend(slot)) tamrin::DB_EmergencyExit(1);
}
