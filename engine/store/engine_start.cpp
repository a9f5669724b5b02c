// Placeholder until the engine start is built: prints the banner only.
#include "engine/store/engine_start.h"

#include "common/error_reporter.h"
#include "platform/process.h"

int Tamrin1_Init(const char*, const char*) {
  DB_Error("Tamrin-SQL-database %s\n", "2.0.1");
  return 1;
}

namespace tamrin {
int DB_SaveAll() { return 1; }
void DB_EmergencyExit(int) { host::ImmediateExit(1); }
}  // namespace tamrin
