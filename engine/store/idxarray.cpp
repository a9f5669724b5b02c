/*
 * Reports the two IDXARRAY faults and then ends the process, so neither call returns.
 */
#include "engine/store/idxarray.h"

#include <string>

#include "common/error_reporter.h"
#include "engine/engine.h"

namespace tamrin {

void IDXARRAY_NameFault(std::string_view name) {
  // A string_view need not end in a zero byte, which %s relies on.
  std::string text(name);
  if (text.empty())
    DB_Error("(IDXARRAY_Add) Name not defined\n");
  else
    DB_Error("(IDXARRAY_Add) Invalid name '%s'\n", text.c_str());
  DB_EmergencyExit(1);
}

void IDXARRAY_DeleteFault() {
  DB_Error("(IDXARRAY_Delete) Index not found\n");
  DB_EmergencyExit(1);
}

}  // namespace tamrin
