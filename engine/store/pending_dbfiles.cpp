#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int CREATEDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CREATE DATABASE"); }
int DROPDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DROP DATABASE"); }
int SAVEDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SAVE DATABASE"); }

}  // namespace tamrin
