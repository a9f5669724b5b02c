/*
 * Builds DECLARE and CLOSE statements as text, sends them through the slot and frees the result on
 * return. Both succeed only with kDone, so even a row set counts as a failure. The error text
 * comes from the connection when no result came back, and from the result otherwise.
 */
#include "client/db_cursors.h"

#include <string>

#include "client/db_messages.h"
#include "client/db_slot.h"

int dbdeclare(DBCONNSLOT& slot, const char* cursor, const char* query) {
  DB_Messages_Clear();
  // With "c1" and "SELECT * FROM t" this gives "DECLARE c1 CURSOR FOR SELECT * FROM t"; neither
  // argument may be null.
  std::string statement = std::string("DECLARE ") + cursor + " CURSOR FOR " + query;
  DBresultHandle res = DB_SlotExec(slot, statement.c_str());
  if (!res) {
    DB_SlotFailed(slot, "DECLARE CURSOR");
    return 0;
  }
  if (DBresult_status(*res) != DBresult::kDone) {
    DB_Message("DECLARE CURSOR command failed (%s/%s).\n", cursor, query);
    DB_Message("Error: %s", DBresult_message(*res));
    return 0;
  }
  return 1;
}

int dbclose(DBCONNSLOT& slot, const char* cursor) {
  DB_Messages_Clear();
  std::string statement = std::string("CLOSE ") + cursor;
  DBresultHandle res = DB_SlotExec(slot, statement.c_str());
  if (!res) {
    DB_Message("CLOSE CURSOR command failed: %s\n", cursor);
    DB_Message("Error: %s", DB_SlotMessage(slot));
    return 0;
  }
  if (DBresult_status(*res) != DBresult::kDone) {
    DB_Message("CLOSE CURSOR command failed %s.\n", cursor);
    DB_Message("Error: %s", DBresult_message(*res));
    return 0;
  }
  return 1;
}
