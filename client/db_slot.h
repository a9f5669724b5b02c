#pragma once
// What the statement operations share: sending on a connection slot.

#include "client/db_handle.h"
#include "sqlfront/transport/result.h"

// Runs the SQL text on the slot's connection. The transport always answers
// with a result; none comes back only when the slot has no connection.
DBresultHandle DB_SlotExec(DBCONNSLOT& slot, const char* sql);
// The same for the request prepared in the request buffer.
DBresultHandle DB_SlotBinExec(DBCONNSLOT& slot);
// The connection's error text, ending with a line end.
const char* DB_SlotMessage(DBCONNSLOT& slot);
// The messages of a statement that got no answer: "<what> command failed:",
// then the connection's text, and "Error: " with that text again.
void DB_SlotFailed(DBCONNSLOT& slot, const char* what);
