#include "engine/query/result_response.h"

#include <cstring>
#include <string_view>

#include "wire/response_writer.h"
#include "wire/values.h"

namespace tamrin {

namespace {

void AddBody(const RESDATA& result, int32_t first, int32_t count) {
  RESP_AddInt(result.column_count);
  RESP_AddInt(count);
  for (int32_t c = 0; c < result.column_count; ++c) {
    RESP_AddString(result.names[static_cast<size_t>(c)]);
    RESP_AddByte(result.types[static_cast<size_t>(c)]);
    RESP_AddInt(result.sizes[static_cast<size_t>(c)]);
  }
  for (int32_t i = first; i < first + count; ++i) {
    int32_t row = result.row_order[static_cast<size_t>(i)];
    for (int32_t c = 0; c < result.column_count; ++c) {
      Token type = result.types[static_cast<size_t>(c)];
      const uint8_t* value = RESDATA_Value(result, row, c);
      if (type == DBTK_CHARACTER) {
        RESP_AddString(value ? std::string_view(reinterpret_cast<const char*>(value))
                             : std::string_view());
      } else if (type == DBTK_BINARY) {
        static const uint8_t kEmpty[2] = {0, 0};
        RESP_AddBinary(value ? value : kEmpty);
      } else {
        int32_t size = result.sizes[static_cast<size_t>(c)];
        int16_t n = static_cast<int16_t>(size);
        RESP_AddBytes(&n, 2);
        if (value) {
          RESP_AddBytes(value, size);
        } else {
          for (int32_t k = 0; k < size; ++k) RESP_AddByte(0);
        }
      }
    }
  }
}

}  // namespace

void RESP_AddResult(const RESDATA& result, int32_t first, int32_t count) {
  if (result.cut_short)
    RESP_TuplesCut();
  else
    RESP_Tuples();
  AddBody(result, first, count);
}

void RESP_AddRows(const RESDATA& result, int32_t first, int32_t count) {
  RESP_Tuples();
  AddBody(result, first, count);
}

}  // namespace tamrin
