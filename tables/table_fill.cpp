#include "tables/table_fill.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/error_reporter.h"
#include "wire/resdata.h"

namespace {

// Room for what DBfillbinary writes for a cell: the stored value plus a
// terminator, and never less than the widest fixed layout (a timestamp).
size_t FillRoom(const RESDATA_Cell& cell) {
  return std::max<size_t>(static_cast<size_t>(std::max(cell.length, 0)) + 1, 16);
}

}  // namespace

int TABLE_FillRow(const char* module, const DBresultHandle& holder, int row, int status) {
  if (status != MYDB_TUPLES_OK || !holder) {
    DB_Error("%s_Fill: Status is not DB_TUPLES_OK!\n", module);
    return -1;
  }
  const int rows = dbntuples(holder);
  if (row == -1) {
    if (rows > 1) DB_Error("%s_Fill: None or more than one resulttuple!\n", module);
    return rows == 1 ? 0 : -1;
  }
  return row >= 0 && row < rows ? row : -1;
}

void TABLE_FillField(const DBresult& result, int row, int column, void* field, size_t field_size,
                     bool text) {
  const RESDATA_Cell cell = RESDATA_CellAt(result.data, row, column);
  if (!cell.bytes) {
    std::memset(field, 0, field_size);
    return;
  }
  const RESDATA& data = result.data;
  if (data.types[static_cast<size_t>(column)] == DBTK_CHARACTER &&
      data.sizes[static_cast<size_t>(column)] != 2) {
    // A text (not a CHARACTER(1) flag) goes straight in, with its NUL, cut
    // to the field; the bytes after it are zero, as through the buffer. A
    // text cell's length ends at its first NUL.
    const size_t length = static_cast<size_t>(std::max(cell.length, 0));
    const size_t copied = std::min(length, field_size);
    std::memcpy(field, cell.bytes, copied);
    std::memset(static_cast<char*>(field) + copied, 0, field_size - copied);
    if (text) static_cast<char*>(field)[field_size - 1] = '\0';
    return;
  }
  std::memset(field, 0, field_size);
  // The value goes through a scratch buffer, so a column wider than the
  // field (one the user made larger) is cut instead of overrunning it.
  static std::vector<unsigned char> scratch;
  scratch.assign(FillRoom(cell), 0);
  DBfillbinary(result, scratch.data(), row, column);
  std::memcpy(field, scratch.data(), std::min(field_size, scratch.size()));
  if (text) static_cast<char*>(field)[field_size - 1] = '\0';
}
