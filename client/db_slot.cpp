/*
 * Stands between the statement operations and the transport for a slot that may have no
 * connection: execution then returns an empty result, and the message is a fixed text.
 */
#include "client/db_slot.h"

#include "client/db_messages.h"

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

void DB_SlotFailed(DBCONNSLOT& slot, const char* what) {
  DB_Message("%s command failed:\n  %s", what, DB_SlotMessage(slot));
  DB_Message("Error: %s", DB_SlotMessage(slot));
}
