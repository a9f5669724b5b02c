#pragma once
// Copying result rows into table records.

#include <cstddef>

#include "client/db_result.h"

// The row of the result to fill from: row itself, or for -1 the result's
// only row. -1 when there is none to fill from: the status is not
// MYDB_TUPLES_OK ("<module>_Fill: Status is not DB_TUPLES_OK!\n"), -1 was
// asked for and the result has more than one row ("<module>_Fill: None or
// more than one resulttuple!\n") or none (no message), or the row is not in
// the result (no message).
[[nodiscard]] int TABLE_FillRow(const char* module, const DBresultHandle& holder, int row,
                                int status);

// Copies one value in binary form into a record field of field_size bytes.
// A value wider than the field (a column that was made larger than the
// module's) is cut to the field; a text field always ends with its
// terminator, and the bytes behind it are zero.
void TABLE_FillField(const DBresult& result, int row, int column, void* field, size_t field_size,
                     bool text);

template <size_t N>
void TABLE_FillText(const DBresult& result, int row, int column, char (&field)[N]) {
  TABLE_FillField(result, row, column, field, N, true);
}
