#include "client/db_slot.h"

DBresultHandle DB_SlotExec(DBCONNSLOT& slot, const char* sql) {
  if (!slot.conn) return nullptr;
  return DBexec(*slot.conn, sql);
}

DBresultHandle DB_SlotBinExec(DBCONNSLOT& slot) {
  if (!slot.conn) return nullptr;
  return DBbinexec(*slot.conn);
}

const char* DB_SlotMessage(DBCONNSLOT& slot) {
  if (!slot.conn) return "no connection\n";
  return DBconn_message(*slot.conn);
}
