#pragma once
// Placeholder answer of a statement whose handler is not built yet: an error
// response that names the statement. Each pending_*.cpp file goes away when
// its statements are built.

#include <string>

#include "sqlfront/wire/response_writer.h"

namespace tamrin {

inline int PendingStatement(const char* statement) {
  RESP_Error(std::string("(") + statement + ") Statement not available in this build");
  return 0;
}

}  // namespace tamrin
