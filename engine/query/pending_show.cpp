/*
 * Answers SHOW with PendingStatement's return value, leaving the arguments unread.
 */
#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int SHOW_Exec(int32_t, const uint8_t*, int32_t) {
  return PendingStatement("SHOW");
}

}  // namespace tamrin
