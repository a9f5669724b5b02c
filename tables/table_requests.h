#pragma once
// What the two table modules share when they build requests without SQL text
// and when they read through SQL text: typed values, the changing operations
// (the insert with fresh identifiers among them), reads by key, the module
// cursors and the CSV lines.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/db_handle.h"
#include "client/db_result.h"
#include "client/record_list.h"

// The parts joined into one text.
std::string TABLE_Text(std::initializer_list<std::string_view> parts);
// A field's text between single quotes for SQL text, escaped by
// Make_FieldValueString (so a field of blanks gives ''). size: the column's.
std::string TABLE_Quoted(std::string_view field, int size);

// Starts a request for the table: DBquery_reset, the command byte and the
// table name.
void TABLE_StartRequest(uint8_t command, const char* table);
// A CHARACTER value (as a text token).
void TABLE_AddText(std::string_view text);

// Writes the request of one row of the module's table: TABLE_StartRequest
// with the command, then every field of the record in column order.
using TABLE_RowRequestFunc = void (*)(uint8_t command, const void* record);

// The changing operations of a module, each inside the transaction frame.
//
// The insert with fresh identifiers: up to 100 attempts, each a new
// identifier from Gen_RandomId into id (which lies in the record), then the
// row's standard insert, sent without reporting. 1 at the first attempt the
// engine accepts; after 100 refused ones failure_message goes to the error
// reporter and the result is 0. A duplicate of another unique key fails
// every attempt the same way.
[[nodiscard]] int TABLE_Insert(DBHANDLE& handle, char* id, TABLE_RowRequestFunc build,
                               const void* record, const char* failure_message);
// The row as it is, its own identifier included (bulk load).
[[nodiscard]] int TABLE_LoadInsert(DBHANDLE& handle, TABLE_RowRequestFunc build,
                                   const void* record);

// Many rows in one request, each inserted as TABLE_LoadInsert inserts it:
// the table's name and the module's writer of one record's values (in
// column order, as its row request writes them).
struct TABLE_BulkInsert {
  const char* table{};
  void (*values)(const void* record){};
  // True when the values are the texts of the descriptor's attributes in
  // order (every one a text field): records can then go as they are.
  bool texts = false;
};
// The rows of the module's table read straight into records (a save): the
// table's name as the engine knows it. Its columns fill the attributes of
// the module's descriptor in order, each a text field, as the module's fill
// of a record from "SELECT * FROM" the table does.
struct TABLE_BulkRead {
  const char* table;
};

// Starts the request; rows_to_come: the rows of this request and of those
// that follow in the same load (the engine makes room for them).
void TABLE_StartLoadMany(const TABLE_BulkInsert& bulk, int rows_to_come);
// Starts a request of whole records of record_size bytes, whose text fields
// (position, size) give the values in order; the records follow with
// DBquery_addbytes.
void TABLE_StartLoadRecords(const TABLE_BulkInsert& bulk, int rows_to_come, int record_size,
                            const std::vector<std::pair<int, int>>& fields);
// Adds one record's row: its length, then its values.
void TABLE_AddLoadRow(const TABLE_BulkInsert& bulk, const void* record);
// Sends the request started and filled with the values of its rows, inside
// the transaction frame, reporting a failure as TABLE_LoadInsert does. The
// rows before a refused one stay inserted.
[[nodiscard]] int TABLE_SendLoadMany(DBHANDLE& handle);
// Every column of the rows that meet the condition (the record's identifier).
[[nodiscard]] int TABLE_Update(DBHANDLE& handle, TABLE_RowRequestFunc build, const void* record,
                               const std::string& condition);
// dbdelete of the rows that meet the condition; table as the statement names it.
[[nodiscard]] int TABLE_Delete(DBHANDLE& handle, const char* table, const std::string& condition);
// Every row of the table.
[[nodiscard]] int TABLE_DeleteAll(DBHANDLE& handle, const char* table);

// Copies one row of a result into a record; 1 on success.
using TABLE_FillFunc = int (*)(void* record, DBresultHandle& holder, int row, int status);

// A read by key: dbexec of "SELECT" and the rest inside the transaction
// frame, then the fill of the only row. Frees the result and the temporary
// value strings.
[[nodiscard]] int TABLE_GetOne(DBHANDLE& handle, const std::string& rest, void* record,
                               TABLE_FillFunc fill);

// A module cursor: the rows of the latest select of one kind, and how many of
// them have been fetched. The select's result stays with the cursor and each
// fetch fills the caller's record from its row, so a select of many rows
// holds them once (in the result) instead of once more as a record per row.
// A fetch gives the bytes a copy made at the select would have given: the
// record as the select had it, its fields filled from the row.
class ModuleCursor {
 public:
  // record_size: the size of the module's records (what TABLE_InitHeader
  // puts into their size field).
  explicit ModuleCursor(size_t record_size) : record_size_(record_size) {}
  ModuleCursor(const ModuleCursor&) = delete;
  ModuleCursor& operator=(const ModuleCursor&) = delete;

  // Forgets the rows (a fetch then finds the end).
  void Clear();

 private:
  friend int TABLE_Select(DBHANDLE&, const std::string&, ModuleCursor&, int, void*, TABLE_FillFunc);
  friend int TABLE_Fetch(ModuleCursor&, void*);

  size_t record_size_;
  DBresultHandle result_;
  int status_ = 0;
  TABLE_FillFunc fill_ = nullptr;
  std::vector<std::byte> image_;  // the record as the select left it
  int rows_ = 0;
  int position_ = 0;
  // Copies of the records, for a record whose size field is not the
  // module's (only a record nobody initialised has one): the list then
  // copies by that size, as it always did.
  ARRAY list_;
  bool copies_ = false;
};

// Runs the query (all rows seen, whatever the connection's row limit) and
// keeps its rows in the cursor, which starts afresh; the record is left
// filled from the last row. 1 when every row can be filled (also for none);
// 0 when the query failed or a fill failed, and the cursor is then empty.
[[nodiscard]] int TABLE_Select(DBHANDLE& handle, const std::string& sql, ModuleCursor& cursor,
                               int table, void* record, TABLE_FillFunc fill);
// The next row into the record (by its size): 1; at the end the cursor's rows
// are freed and the result is 0, also for every later fetch.
[[nodiscard]] int TABLE_Fetch(ModuleCursor& cursor, void* record);

// A field's text for a CSV line: trailing blanks removed, quotes and
// backslashes escaped (Make_ValueString); in the value-string pool.
const char* TABLE_CsvText(std::string_view field, int size);
// The values, each between double quotes, joined by commas.
std::string TABLE_CsvLine(std::initializer_list<std::string_view> values);
