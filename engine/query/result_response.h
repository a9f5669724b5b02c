#pragma once
// Writing a result set into the response: status '2' (or '4' when the
// result was cut short), then the result-set body.

#include <cstdint>

#include "wire/resdata.h"

namespace tamrin {

// The status, column count, `count` as the row count, the column headers
// and the rows from position `first` of the order array on.
void RESP_AddResult(const RESDATA& result, int32_t first, int32_t count);
// The same with status '2' whatever the cut flag says (the rows of a cursor).
void RESP_AddRows(const RESDATA& result, int32_t first, int32_t count);

}  // namespace tamrin
