#pragma once
// The table modules' own reads must see every row: the connection's result
// row limit (MAX) guards what a user asks for in free SQL, but a directory
// larger than the limit must still be saved, exported and found completely.
// While a FullRead lives, the connection's limit is lifted; afterwards the
// limit the user had is put back.
//
// The limit is read and set past the client statement API, so the client
// error buffer keeps the messages of the module's own statement.

#include <cstdint>
#include <optional>

#include "client/db_handle.h"

class FullRead {
 public:
  explicit FullRead(DBCONNSLOT& slot);
  ~FullRead();
  FullRead(const FullRead&) = delete;
  FullRead& operator=(const FullRead&) = delete;

 private:
  DBCONNSLOT& slot_;
  std::optional<int32_t> saved_;  // the user's limit, when it was lifted
};
