#include "client/db_transactions.h"

#include "client/db_client_state.h"
#include "client/db_messages.h"
#include "client/db_slot.h"

int dbbegin(DBCONNSLOT& slot) {
  DB_Messages_Clear();
  DbClientState& client = TheDbClient();
  if (client.begin_depth++ != 0) return 1;
  DBCONNSLOT* sent_on = &slot;
  DBresultHandle res = DB_SlotExec(slot, "BEGIN");
  if (!res && client.last_handle) {
    // The connection is gone: open the latest handle again and retry there.
    DBHANDLE& last = *client.last_handle;
    std::string name = client.last_name;
    if (dbopen(last, name.c_str())) {
      sent_on = last.connection.get();
      res = DB_SlotExec(*sent_on, "BEGIN");
    }
  }
  if (res) {
    if (DBresult_status(*res) == DBresult::kDone) return 1;
    DB_Message("BEGIN command failed.\n");
    DB_Message("Error: %s", DBresult_message(*res));
    return 0;
  }
  DB_SlotFailed(*sent_on, "BEGIN");
  return 0;
}

int dbend(DBCONNSLOT& slot) {
  DB_Messages_Clear();
  DbClientState& client = TheDbClient();
  int result = 1;
  if (--client.begin_depth == 0) {
    // The answer is not looked at: the transaction is over for the client.
    DBresultHandle res = DB_SlotExec(slot, "END");
    if (!res) {
      DB_SlotFailed(slot, "END");
      result = 0;
    }
  }
  if (client.begin_depth < 0) DB_Message("BEGIN-stack underflow (too many dbends).\n");
  return result;
}

namespace {

// COMMIT and ABORT at depth 1; the answer's status is not looked at. name:
// the operation in messages.
int FinishOutermost(DBCONNSLOT& slot, const char* statement, const char* name) {
  DB_Messages_Clear();
  DbClientState& client = TheDbClient();
  if (client.begin_depth <= 0) {
    DB_Message("%s command without BEGIN", name);
    return 0;
  }
  if (client.begin_depth > 1) return 1;
  DBresultHandle res = DB_SlotExec(slot, statement);
  if (!res) {
    DB_SlotFailed(slot, name);
    return 0;
  }
  client.begin_depth = 0;
  return 1;
}

}  // namespace

int dbcommit(DBCONNSLOT& slot) {
  return FinishOutermost(slot, "COMMIT", "COMMIT");
}

int dbrollback(DBCONNSLOT& slot) {
  return FinishOutermost(slot, "ABORT", "ROLLBACK");
}
