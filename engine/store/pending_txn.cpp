#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int BEGIN_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("BEGIN"); }
int END_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("END"); }
int ABORT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("ABORT"); }
int INSERT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT"); }
int INSERTSTD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT STD"); }
int INSERTLOAD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("INSERT LOAD"); }

}  // namespace tamrin
