#include "engine/handlers.h"
#include "engine/pending.h"

namespace tamrin {

int CREATEDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("CREATE DATABASE"); }
int DROPDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("DROP DATABASE"); }
int SAVEDB_Exec(int32_t, const uint8_t*, int32_t) { return PendingStatement("SAVE DATABASE"); }

}  // namespace tamrin

#include "engine/store/table_files.h"
#include "engine/store/transactions.h"

namespace tamrin {

// Until the table files are built, no table has rows on disk.
int TABLE_Save(const DBREC&, TABLEREC&) { return 1; }
int TABLE_Load(const DBREC&, TABLEREC&) { return 1; }
std::optional<RedoLog> REDO_Read(const DBREC&) { return std::nullopt; }
int REDO_Delete(const std::string&, const DBREC&) { return 1; }

}  // namespace tamrin
