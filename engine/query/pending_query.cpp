#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int SELECT_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SELECT"); }
int CURSOR_Declare(int32_t, const uint8_t*, int32_t) { return PendingStatement("DECLARE"); }
int CURSOR_Fetch(int32_t, const uint8_t*, int32_t) { return PendingStatement("FETCH"); }
int CURSOR_Close(int32_t, const uint8_t*, int32_t) { return PendingStatement("CLOSE"); }
int MAX_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("MAX"); }
int UPDATE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("UPDATE"); }
int UPDATESTD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("UPDATE STD"); }
int DELETE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DELETE"); }
int DELETESTD_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DELETE STD"); }

}  // namespace tamrin
