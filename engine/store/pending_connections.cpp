/*
 * Answers the connection and database statements by passing just a statement name to
 * PendingStatement; connection id, request and length stay unread.
 */
#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int CONNECT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CONNECT"); }
int DISCONNECT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DISCONNECT"); }
int SETDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SET DATABASE"); }
int STOPDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("STOP DATABASE"); }

}  // namespace tamrin
