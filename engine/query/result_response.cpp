#include "engine/query/result_response.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "wire/growing_buffer.h"
#include "wire/request_buffer.h"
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

// The bytes one value of column c takes in the body.
int64_t CellBytes(Token type, int32_t size, RESDATA_Cell cell) {
  if (type == DBTK_CHARACTER) {
    const int64_t len = cell.bytes && cell.length > 0 ? cell.length - 1 : 0;
    return 2 + std::min<int64_t>(len, kMaxTokenText) + 1;
  }
  if (type == DBTK_BINARY) {
    const int16_t m = cell.bytes ? LoadInt16(cell.bytes) : int16_t{0};
    return 4 + std::max<int16_t>(m, 0);
  }
  return 2 + std::max(size, 0);
}

// Writes one value as AddCell does, at out; returns the byte after it.
uint8_t* PutCell(uint8_t* out, Token type, int32_t size, RESDATA_Cell cell) {
  const uint8_t* value = cell.bytes;
  if (type == DBTK_CHARACTER) {
    const int32_t len =
        value && cell.length > 0 ? std::min<int32_t>(cell.length - 1, kMaxTokenText) : 0;
    const int16_t n = static_cast<int16_t>(len + 1);
    std::memcpy(out, &n, 2);
    if (len > 0) std::memcpy(out + 2, value, static_cast<size_t>(len));
    out[2 + len] = 0;
    return out + 3 + len;
  }
  if (type == DBTK_BINARY) {
    int16_t m = value ? LoadInt16(value) : int16_t{0};
    if (m < 0) m = 0;
    const int16_t n = static_cast<int16_t>(m + 2);
    std::memcpy(out, &n, 2);
    std::memcpy(out + 2, &m, 2);
    if (m > 0) std::memcpy(out + 4, value + 2, static_cast<size_t>(m));
    return out + 4 + m;
  }
  const int16_t n = static_cast<int16_t>(size);
  std::memcpy(out, &n, 2);
  if (size <= 0) return out + 2;
  if (value)
    std::memcpy(out + 2, value, static_cast<size_t>(size));
  else
    std::memset(out + 2, 0, static_cast<size_t>(size));
  return out + 2 + size;
}

void AddBody(const RESDATA& result, int32_t first, int32_t count) {
  RESP_AddInt(result.column_count);
  RESP_AddInt(count);
  for (int32_t c = 0; c < result.column_count; ++c) {
    RESP_AddString(result.names[static_cast<size_t>(c)]);
    RESP_AddByte(result.types[static_cast<size_t>(c)]);
    RESP_AddInt(result.sizes[static_cast<size_t>(c)]);
  }
  const int32_t end = first + count;
  const int32_t columns = result.column_count;
  auto row_at = [&](int32_t i) { return result.row_order[static_cast<size_t>(i)]; };
  if (result.stride != columns) {
    // Cells not laid out for the columns (no row was started): cell by cell.
    for (int32_t i = first; i < end; ++i)
      for (int32_t c = 0; c < columns; ++c)
        AddCell(result, c, RESDATA_CellAt(result, row_at(i), c));
    return;
  }
  // The rows come in output order, which after ORDER BY is far from the
  // order they lie in memory. The cells of a row further ahead and the
  // values of a nearer one are fetched ahead, so that the memory waits
  // overlap instead of coming one after the other; each row then goes into
  // the buffer in one piece.
  constexpr int32_t kCellsAhead = 32;
  constexpr int32_t kValuesAhead = 12;
  constexpr size_t kLine = 64;
  const size_t row_bytes = sizeof(RESDATA_Cell) * static_cast<size_t>(columns);
  GrowingBuffer& buffer = RESP_Buffer();
  for (int32_t i = first; i < end; ++i) {
    if (i + kCellsAhead < end) {
      if (const RESDATA_Cell* ahead = RESDATA_RowCells(result, row_at(i + kCellsAhead))) {
        // Every cache line the row's cells touch.
        const auto* first = reinterpret_cast<const uint8_t*>(ahead);
        for (size_t at = 0; at < row_bytes; at += kLine) __builtin_prefetch(first + at);
        __builtin_prefetch(first + row_bytes - 1);
      }
    }
    if (i + kValuesAhead < end) {
      if (const RESDATA_Cell* ahead = RESDATA_RowCells(result, row_at(i + kValuesAhead)))
        for (int32_t c = 0; c < columns; ++c)
          if (ahead[c].bytes) __builtin_prefetch(ahead[c].bytes);
    }
    const RESDATA_Cell* cells = RESDATA_RowCells(result, row_at(i));
    if (!cells) {
      for (int32_t c = 0; c < columns; ++c) AddCell(result, c, RESDATA_Cell{});
      continue;
    }
    int64_t bytes = 0;
    for (int32_t c = 0; c < columns; ++c)
      bytes += CellBytes(result.types[static_cast<size_t>(c)], result.sizes[static_cast<size_t>(c)],
                         cells[c]);
    if (bytes > GrowingBuffer::kGrowthStep) {
      // A row wider than a growth step grows the buffer value by value.
      for (int32_t c = 0; c < columns; ++c) AddCell(result, c, cells[c]);
      continue;
    }
    uint8_t* out = buffer.Extend(static_cast<int32_t>(bytes));
    for (int32_t c = 0; c < columns; ++c)
      out = PutCell(out, result.types[static_cast<size_t>(c)], result.sizes[static_cast<size_t>(c)],
                    cells[c]);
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
