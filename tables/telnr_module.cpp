#include "tables/telnr_module.h"

#include <cstddef>

#include "client/db_api.h"
#include "client/value_strings.h"
#include "common/error_reporter.h"
#include "engine/engine.h"
#include "tables/full_read.h"
#include "tables/table_fill.h"
#include "tables/table_requests.h"
#include "tables/table_transaction.h"

namespace {

ModuleCursor& AllRows() {
  static ModuleCursor cursor(sizeof(TELNRREC));
  return cursor;
}

ModuleCursor& RowsByName() {
  static ModuleCursor cursor(sizeof(TELNRREC));
  return cursor;
}

// Fits TELNR_Fill to the untyped fill signature. The cast holds because the callers here pass the
// address of a TELNRREC.
int FillAny(void* record, DBresultHandle& holder, int row, int status) {
  return TELNR_Fill(*static_cast<TELNRREC*>(record), holder, row, status);
}

// Get, update and delete share this condition, so they address a row in the same way.
std::string IdCondition(const TELNRREC& record) {
  return TABLE_Text({"TELNR_ID = ", TABLE_Quoted(FieldText(record.TELNR_Id), kTelnrIdSize)});
}

void RowValues(const void* any) {
  const TELNRREC& record = *static_cast<const TELNRREC*>(any);
  TABLE_AddText(FieldText(record.TELNR_Id));
  TABLE_AddText(FieldText(record.Name));
  TABLE_AddText(FieldText(record.Private));
  TABLE_AddText(FieldText(record.Office));
  TABLE_AddText(FieldText(record.Handy));
  TABLE_AddText(FieldText(record.Email));
  TABLE_AddText(FieldText(record.Comment));
}

void RowRequest(uint8_t command, const void* any) {
  TABLE_StartRequest(command, "TELNR");
  RowValues(any);
}

}  // namespace

int TELNR_Fill(TELNRREC& record, DBresultHandle& holder, int row, int status) {
  // Turns the requested row, which may be -1, into a row index. A negative answer means there is
  // nothing to copy, and the record stays as it was.
  const int at = TABLE_FillRow("TELNR", holder, row, status);
  if (at < 0) return 0;
  const DBresult& result = *holder;
  TABLE_FillText(result, at, 0, record.TELNR_Id);
  TABLE_FillText(result, at, 1, record.Name);
  TABLE_FillText(result, at, 2, record.Private);
  TABLE_FillText(result, at, 3, record.Office);
  TABLE_FillText(result, at, 4, record.Handy);
  TABLE_FillText(result, at, 5, record.Email);
  TABLE_FillText(result, at, 6, record.Comment);
  return 1;
}

int TELNR_Get_Id(TELNRREC& record, DBHANDLE& handle) {
  return TABLE_GetOne(handle, TABLE_Text({"* FROM TELNR WHERE ", IdCondition(record)}), &record,
                      FillAny);
}

int TELNR_Get_Name(TELNRREC& record, DBHANDLE& handle) {
  return TABLE_GetOne(handle,
                      TABLE_Text({"* FROM TELNR WHERE NAME = ",
                                  TABLE_Quoted(FieldText(record.Name), kTelnrNameSize)}),
                      &record, FillAny);
}

// The record's identifier is overwritten on each attempt, so after a failure it no longer holds
// what the caller put there.
int TELNR_Insert(TELNRREC& record, DBHANDLE& handle) {
  return TABLE_Insert(handle, record.TELNR_Id, RowRequest, &record,
                      "TELNR_Insert: Insert not possible (100 tries)\n");
}

const TABLE_BulkInsert& TELNR_Bulk_Insert() {
  // RowValues writes the descriptor's text fields in order.
  static const TABLE_BulkInsert bulk{"TELNR", RowValues, true};
  return bulk;
}

const TABLE_BulkRead& TELNR_Bulk_Read() {
  // TELNR_Fill fills the descriptor's text fields from the columns in order.
  static const TABLE_BulkRead bulk{"TELNR"};
  return bulk;
}

int TELNR_Load_Insert(const TELNRREC& record, DBHANDLE& handle) {
  return TABLE_LoadInsert(handle, RowRequest, &record);
}

// Condition and values come from the same record, so the identifier column is written back with
// the value it had.
int TELNR_Update(const TELNRREC& record, DBHANDLE& handle) {
  return TABLE_Update(handle, RowRequest, &record, IdCondition(record));
}

int TELNR_Delete(const TELNRREC& record, DBHANDLE& handle) {
  return TABLE_Delete(handle, "telnr", IdCondition(record));
}

int TELNR_Delete_All(DBHANDLE& handle) {
  return TABLE_DeleteAll(handle, "TELNR");
}

// The statement has no ORDER BY, so callers must not count on an order of the rows.
int TELNR_Select_All(TELNRREC& record, DBHANDLE& handle) {
  return TABLE_Select(handle, "SELECT * FROM TELNR ", AllRows(), kTelnrTable, &record, FillAny);
}

int TELNR_Fetch_All(TELNRREC& record) {
  return TABLE_Fetch(AllRows(), &record);
}

int TELNR_Read_All(DBHANDLE& handle, TelnrRows& rows) {
  TELNRREC record{};
  TELNR_Init(record);
  const DBconn* conn = handle.connection ? handle.connection->conn.get() : nullptr;
  if (conn) {
    // The columns in order into the text fields, as TELNR_Fill copies them.
    static constexpr tamrin::RecordField kFields[] = {
        {offsetof(TELNRREC, TELNR_Id), sizeof record.TELNR_Id},
        {offsetof(TELNRREC, Name), sizeof record.Name},
        {offsetof(TELNRREC, Private), sizeof record.Private},
        {offsetof(TELNRREC, Office), sizeof record.Office},
        {offsetof(TELNRREC, Handy), sizeof record.Handy},
        {offsetof(TELNRREC, Email), sizeof record.Email},
        {offsetof(TELNRREC, Comment), sizeof record.Comment}};
    TelnrRows::Appender sink = rows.Sink();
    const int64_t read = tamrin::ENGINE_ReadRecords(
        conn->conn_id, "TELNR",
        {{reinterpret_cast<const uint8_t*>(&record), sizeof record}, kFields}, sink);
    if (read >= 0) {
      // The cursor as a select fetched to its end leaves it.
      AllRows().Clear();
      return 1;
    }
  }
  if (!TELNR_Select_All(record, handle)) return 0;
  while (TELNR_Fetch_All(record)) rows.Append(record);
  return 1;
}

int TELNR_Select_Name(TELNRREC& record, DBHANDLE& handle) {
  return TELNR_Select_Name(FieldText(record.Name), record, handle);
}

int TELNR_Select_Name(std::string_view pattern, TELNRREC& record, DBHANDLE& handle) {
  std::string sql =
      TABLE_Text({"SELECT * FROM TELNR WHERE NAME LIKE ",
                  TABLE_Quoted(pattern, static_cast<int>(pattern.size())), " ORDER BY NAME"});
  return TABLE_Select(handle, sql, RowsByName(), kTelnrTable, &record, FillAny);
}

int TELNR_Fetch_Name(TELNRREC& record) {
  return TABLE_Fetch(RowsByName(), &record);
}

int TELNR_Cur_Count(DBHANDLE& handle, int& count) {
  DBCONNSLOT& slot = *handle.connection;
  int result = TABLE_InTransaction(slot, [&] {
    FullRead full(slot);
    if (!dbdeclare(slot, "TELNR_Cur_Count", "SELECT COUNT(*) FROM TELNR")) return 0;
    DBresultHandle res;
    int status = MYDB_EMPTY_QUERY;
    int counted = 0;
    if (dbexec(slot, "FETCH ALL", "in TELNR_Cur_Count", res, status)) {
      counted = dbfill_count(slot, res, status, count);
      (void)dbclose(slot, "TELNR_Cur_Count");  // the count is taken; a close failure is reported
    }
    dbclear(res);
    return counted;
  });
  Free_ValueStrings();
  return result;
}

// Codes 3 and 4 belong to no case, so they end in the default branch like any other unknown code.
// Doing nothing counts as success.
int TELNR_Do(TELNRREC& record, DBHANDLE& handle) {
  switch (record.header.iDB) {
    case kTelnrDoNothing:
      return 1;
    case kTelnrDoGetId:
      return TELNR_Get_Id(record, handle);
    case kTelnrDoGetName:
      return TELNR_Get_Name(record, handle);
    case kTelnrDoInsert:
      return TELNR_Insert(record, handle);
    case kTelnrDoUpdate:
      return TELNR_Update(record, handle);
    case kTelnrDoDelete:
      return TELNR_Delete(record, handle);
    default:
      DB_Error("TELNR_Do: 'iDB'-code unknown!\n");
      return 0;
  }
}

std::string TELNR_Csv_Header() {
  return "TELNR_Id,Name,Private,Office,Handy,Email,Comment";
}

std::string TELNR_Csv_Line(const TELNRREC& record) {
  // TABLE_CsvLine receives seven pointers into the pool at once, so the pool is held until their
  // text has been copied into line. Only then may it be released and freed.
  Hold_ValueStrings();
  std::string line = TABLE_CsvLine({TABLE_CsvText(FieldText(record.TELNR_Id), kTelnrIdSize),
                                    TABLE_CsvText(FieldText(record.Name), kTelnrNameSize),
                                    TABLE_CsvText(FieldText(record.Private), kTelnrPhoneSize),
                                    TABLE_CsvText(FieldText(record.Office), kTelnrPhoneSize),
                                    TABLE_CsvText(FieldText(record.Handy), kTelnrPhoneSize),
                                    TABLE_CsvText(FieldText(record.Email), kTelnrTextSize),
                                    TABLE_CsvText(FieldText(record.Comment), kTelnrTextSize)});
  Release_ValueStrings();
  Free_ValueStrings();
  return line;
}
