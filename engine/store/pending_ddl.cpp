/*
 * Answers the table and index definition statements with whatever PendingStatement returns for
 * their name; the unnamed parameters show that no handler parses its request.
 */
#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int CREATETABLE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CREATE TABLE"); }
int DROPTABLE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DROP TABLE"); }
int SETTABLE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SET TABLE"); }
int SETTABLESECURE_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SET TABLE SECURE"); }
int CREATEINDEX_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CREATE INDEX"); }
// Passes its own text, so the unique form stays distinct from CREATE INDEX.
int CREATEUNIQUEINDEX_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CREATE UNIQUE INDEX"); }
int DROPINDEX_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DROP INDEX"); }

}  // namespace tamrin
