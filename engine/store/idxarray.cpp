#include "engine/store/idxarray.h"

#include <string>

#include "common/error_reporter.h"
#include "platform/process.h"

namespace tamrin {

void IDXARRAY_NameFault(std::string_view name) {
  std::string text(name);
  if (text.empty()) DB_Error("(IDXARRAY_Add) Name not defined\n");
  else DB_Error("(IDXARRAY_Add) Invalid name '%s'\n", text.c_str());
  host::ImmediateExit(1);
}

}  // namespace tamrin
