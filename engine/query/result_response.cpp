#include "engine/query/result_response.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "wire/response_writer.h"
#include "wire/values.h"

namespace tamrin {

namespace {

// One value of column c, as its column's type writes it.
void AddCell(const RESDATA& result, int32_t c, RESDATA_Cell cell) {
  Token type = result.types[static_cast<size_t>(c)];
  const uint8_t* value = cell.bytes;
  if (type == DBTK_CHARACTER) {
    // A text cell's length counts its NUL.
    RESP_AddString(value && cell.length > 0 ? std::string_view(reinterpret_cast<const char*>(value),
                                                               static_cast<size_t>(cell.length - 1))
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

void AddBody(const RESDATA& result, int32_t first, int32_t count) {
  RESP_AddInt(result.column_count);
  RESP_AddInt(count);
  for (int32_t c = 0; c < result.column_count; ++c) {
    RESP_AddString(result.names[static_cast<size_t>(c)]);
    RESP_AddByte(result.types[static_cast<size_t>(c)]);
    RESP_AddInt(result.sizes[static_cast<size_t>(c)]);
  }
  // The rows come in output order, which after ORDER BY is far from the
  // order they lie in memory. Their cells are looked up a stretch at a
  // time, with the values' bytes fetched ahead, so that the memory waits
  // overlap instead of coming one after the other.
  constexpr int32_t kStretch = 64;
  const size_t columns = static_cast<size_t>(result.column_count);
  std::vector<RESDATA_Cell> cells(static_cast<size_t>(kStretch) * columns);
  for (int32_t start = first; start < first + count; start += kStretch) {
    int32_t n = std::min(kStretch, first + count - start);
    for (int32_t i = 0; i < n; ++i) {
      int32_t row = result.row_order[static_cast<size_t>(start) + static_cast<size_t>(i)];
      for (size_t c = 0; c < columns; ++c) {
        RESDATA_Cell cell = RESDATA_CellAt(result, row, static_cast<int32_t>(c));
        if (cell.bytes) __builtin_prefetch(cell.bytes);
        cells[static_cast<size_t>(i) * columns + c] = cell;
      }
    }
    for (int32_t i = 0; i < n; ++i)
      for (size_t c = 0; c < columns; ++c)
        AddCell(result, static_cast<int32_t>(c), cells[static_cast<size_t>(i) * columns + c]);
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
