/*
 * Ties the general TABLE_ helpers to the PASSWD table by supplying its statements, row requests
 * and fill callback. The helpers handle records as untyped pointers, which FillAny, RowValues and
 * RowRequest cast back to PASSWDREC. Each of the two Select functions shares a static cursor with
 * its Fetch partner, so the Select has to come first. The column order (PASSWD_Id, Password,
 * Subnummer, At) is repeated in RowValues, PASSWD_Fill and the CSV functions and must change in
 * all of them together.
 */
#include "tables/passwd_module.h"

#include "client/db_api.h"
#include "client/value_strings.h"
#include "common/error_reporter.h"
#include "tables/table_fill.h"
#include "tables/table_requests.h"
#include "tables/table_transaction.h"
#include "wire/request_buffer.h"

namespace {

// Created on first use and then shared by all callers, whichever handle they pass; it belongs to
// PASSWD_Select_All and PASSWD_Fetch_All.
ModuleCursor& AllRows() {
  static ModuleCursor cursor(sizeof(PASSWDREC));
  return cursor;
}

// Kept apart from AllRows, so that a select by Subnummer does not take over the cursor
// PASSWD_Fetch_All reads from.
ModuleCursor& RowsBySubnummer() {
  static ModuleCursor cursor(sizeof(PASSWDREC));
  return cursor;
}

// The cast is unchecked: the helpers must be given the address of a PASSWDREC together with this
// callback.
int FillAny(void* record, DBresultHandle& holder, int row, int status) {
  return PASSWD_Fill(*static_cast<PASSWDREC*>(record), holder, row, status);
}

// Get, Update and Delete all find their row through this condition, so changing PASSWD_Id in a
// record before PASSWD_Update addresses another row instead of renaming the old one.
std::string IdCondition(const PASSWDREC& record) {
  return TABLE_Text({"PASSWD_ID = ", TABLE_Quoted(FieldText(record.PASSWD_Id), kPasswdIdSize)});
}

// Adds only the values to the request buffer and starts no request. RowRequest puts the start
// before them; the bulk insert takes this function by itself.
void RowValues(const void* any) {
  const PASSWDREC& record = *static_cast<const PASSWDREC*>(any);
  TABLE_AddText(FieldText(record.PASSWD_Id));
  TABLE_AddText(FieldText(record.Password));
  DBquery_addtokdata(DBTK_SMALLINT, &record.Subnummer, sizeof record.Subnummer);
  DBquery_addtokdata(DBTK_TIMESTAMP, &record.At, sizeof record.At);
}

void RowRequest(uint8_t command, const void* any) {
  TABLE_StartRequest(command, "PASSWD");
  RowValues(any);
}

// Runs a changing statement inside the frame; count: the rows it changed.
int RunCounted(DBHANDLE& handle, const std::string& sql, int& count) {
  DBCONNSLOT& slot = *handle.connection;
  // The value returned by the lambda tells the frame how the statement went: done stays 0 when
  // dbexec1 fails, and count is then not passed on at all. The rows must be counted before
  // dbclear, since dbrowcount reads the result.
  int result = TABLE_InTransaction(slot, [&] {
    DBresultHandle res;
    int status = MYDB_EMPTY_QUERY;
    int done = 0;
    if (dbexec1(slot, sql.c_str(), res, status)) done = dbrowcount(slot, res, status, count);
    dbclear(res);
    return done;
  });
  Free_ValueStrings();
  return result;
}

}  // namespace

int PASSWD_Fill(PASSWDREC& record, DBresultHandle& holder, int row, int status) {
  // A negative index means there is no row to read; the holder is dereferenced only after this
  // test, and the record's fields are not filled.
  const int at = TABLE_FillRow("PASSWD", holder, row, status);
  if (at < 0) return 0;
  const DBresult& result = *holder;
  // The column numbers rely on the order in which SELECT * delivers the table's columns.
  TABLE_FillText(result, at, 0, record.PASSWD_Id);
  TABLE_FillText(result, at, 1, record.Password);
  TABLE_FillField(result, at, 2, &record.Subnummer, sizeof record.Subnummer, false);
  TABLE_FillField(result, at, 3, &record.At, sizeof record.At, false);
  return 1;
}

int PASSWD_Get_Id(PASSWDREC& record, DBHANDLE& handle) {
  // The text starts at the asterisk here, whereas TABLE_Select is given the statement with its
  // SELECT.
  return TABLE_GetOne(handle, TABLE_Text({"* FROM PASSWD WHERE ", IdCondition(record)}), &record,
                      FillAny);
}

int PASSWD_Get_Subnummer(PASSWDREC& record, DBHANDLE& handle) {
  return TABLE_GetOne(
      handle, TABLE_Text({"* FROM PASSWD WHERE SUBNUMMER = ", std::to_string(record.Subnummer)}),
      &record, FillAny);
}

int PASSWD_Insert(PASSWDREC& record, DBHANDLE& handle) {
  // RowRequest reads the id from the record whenever it is called, so the request carries whatever
  // PASSWD_Id holds at that moment.
  return TABLE_Insert(handle, record.PASSWD_Id, RowRequest, &record,
                      "PASSWD_Insert: Insert not possible (100 tries)\n");
}

const TABLE_BulkInsert& PASSWD_Bulk_Insert() {
  // Static, so the returned reference stays valid after the call.
  static const TABLE_BulkInsert bulk{"PASSWD", RowValues};
  return bulk;
}

int PASSWD_Load_Insert(const PASSWDREC& record, DBHANDLE& handle) {
  return TABLE_LoadInsert(handle, RowRequest, &record);
}

int PASSWD_Update(const PASSWDREC& record, DBHANDLE& handle) {
  return TABLE_Update(handle, RowRequest, &record, IdCondition(record));
}

int PASSWD_Delete(const PASSWDREC& record, DBHANDLE& handle) {
  return TABLE_Delete(handle, "passwd", IdCondition(record));
}

int PASSWD_Delete_All(DBHANDLE& handle) {
  return TABLE_DeleteAll(handle, "PASSWD");
}

int PASSWD_Select_All(PASSWDREC& record, DBHANDLE& handle) {
  return TABLE_Select(handle, "SELECT * FROM PASSWD ", AllRows(), kPasswdTable, &record, FillAny);
}

int PASSWD_Fetch_All(PASSWDREC& record) {
  return TABLE_Fetch(AllRows(), &record);
}

int PASSWD_Select_Subnummer(PASSWDREC& record, DBHANDLE& handle) {
  std::string sql =
      TABLE_Text({"SELECT * FROM PASSWD WHERE SUBNUMMER = ", std::to_string(record.Subnummer),
                  " ORDER BY SUBNUMMER"});
  return TABLE_Select(handle, sql, RowsBySubnummer(), kPasswdTable, &record, FillAny);
}

int PASSWD_Fetch_Subnummer(PASSWDREC& record) {
  return TABLE_Fetch(RowsBySubnummer(), &record);
}

int PASSWD_Delete_Attempts(DBHANDLE& handle, int& count) {
  // Rows with Subnummer 1 stay, and those are the ones PASSWD_Set_Password changes.
  return RunCounted(handle, "DELETE FROM PASSWD WHERE SUBNUMMER > 1", count);
}

int PASSWD_Set_Password(const PASSWDREC& record, DBHANDLE& handle, int& count) {
  // Only the Password field of the record is used; its id and Subnummer have no influence on which
  // rows change.
  return RunCounted(
      handle,
      TABLE_Text({"UPDATE PASSWD SET PASSWORD = ",
                  TABLE_Quoted(FieldText(record.Password), kPasswordSize), " WHERE SUBNUMMER = 1"}),
      count);
}

int PASSWD_Do(PASSWDREC& record, DBHANDLE& handle) {
  // The code in the record's header picks the operation. A result of 1 does not prove that a row
  // was touched, since kPasswdDoNothing returns it too.
  switch (record.header.iDB) {
    case kPasswdDoNothing:
      return 1;
    case kPasswdDoGetId:
      return PASSWD_Get_Id(record, handle);
    case kPasswdDoGetSubnummer:
      return PASSWD_Get_Subnummer(record, handle);
    case kPasswdDoInsert:
      return PASSWD_Insert(record, handle);
    case kPasswdDoUpdate:
      return PASSWD_Update(record, handle);
    case kPasswdDoDelete:
      return PASSWD_Delete(record, handle);
    default:
      DB_Error("PASSWD_Do: 'iDB'-code unknown!\n");
      return 0;
  }
}

std::string PASSWD_Csv_Header() {
  return "PASSWD_Id,Password,Subnummer,At";
}

std::string PASSWD_Csv_Line(const PASSWDREC& record) {
  // The hold spans the whole building of the line, because the number and timestamp texts are made
  // as arguments and must last until TABLE_CsvLine has used them. The line is a string of its own,
  // so freeing the value strings afterwards does not affect it.
  Hold_ValueStrings();
  std::string line = TABLE_CsvLine({TABLE_CsvText(FieldText(record.PASSWD_Id), kPasswdIdSize),
                                    TABLE_CsvText(FieldText(record.Password), kPasswordSize),
                                    Show_Number(Make_ShortString(record.Subnummer)),
                                    Make_DatiValueString(record.At)});
  Release_ValueStrings();
  Free_ValueStrings();
  return line;
}
