/*
 * Entry points for UPDATE and DELETE and their STD forms; each ignores its arguments and returns
 * what PendingStatement gives for the statement's name.
 */
#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int UPDATE_Exec(int32_t, const uint8_t*, int32_t) {
  return PendingStatement("UPDATE");
}
int UPDATESTD_Exec(int32_t, const uint8_t*, int32_t) {
  return PendingStatement("UPDATE STD");
}
int DELETE_Exec(int32_t, const uint8_t*, int32_t) {
  return PendingStatement("DELETE");
}
int DELETESTD_Exec(int32_t, const uint8_t*, int32_t) {
  return PendingStatement("DELETE STD");
}

}  // namespace tamrin
