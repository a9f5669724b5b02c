// The engine's exit path: every database saved once, then the process ends.
// It lives with the store because saving is the store's job, and every layer
// of the engine ends through it on a fault.
#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "engine/store/transactions.h"
#include "platform/process.h"

namespace tamrin {

int DB_SaveAll() {
  for (const auto& db : Engine().databases) {
    if (!DB_SaveTables(*db)) return 0;
    // The tables are saved; a log left behind is replayed over the same rows.
    (void)REDO_Delete("", *db);
  }
  return 1;
}

void DB_EmergencyExit(int) {
  EngineState& e = Engine();
  if (!e.saving_started) {
    e.saving_started = true;
    if (!DB_SaveAll()) DB_Error("(RORAVIVE) Saving data failed (data may be corrupted)\n");
  }
  // The status is always 1, also after a normal end of the application.
  host::ImmediateExit(1);
}

}  // namespace tamrin
