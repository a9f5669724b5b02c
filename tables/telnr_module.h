#pragma once
// The TELNR module: the only code that reads and writes the directory table
// TELNR. Every operation takes the directory handle and returns 1 for
// success, 0 for failure. The changing operations, the reads by key and the
// count run inside the transaction frame (tables/table_transaction.h); the
// module's own reads see every row whatever result row limit the user set.

#include <string>
#include <string_view>

#include "client/db_handle.h"
#include "client/db_result.h"
#include "tables/table_requests.h"
#include "tables/telnr_record.h"
#include "tables/telnr_rows.h"

// iDB codes of TELNR_Do.
inline constexpr int kTelnrDoNothing = 0;
inline constexpr int kTelnrDoGetId = 1;
inline constexpr int kTelnrDoGetName = 2;
inline constexpr int kTelnrDoInsert = 5;
inline constexpr int kTelnrDoUpdate = 6;
inline constexpr int kTelnrDoDelete = 7;

// Copies columns 0..6 of the row (-1: the only row) into the record.
[[nodiscard]] int TELNR_Fill(TELNRREC& record, DBresultHandle& holder, int row, int status);

// The row with the record's TELNR_Id / exactly the record's Name; 0 (without
// a message) when there is none.
[[nodiscard]] int TELNR_Get_Id(TELNRREC& record, DBHANDLE& handle);
[[nodiscard]] int TELNR_Get_Name(TELNRREC& record, DBHANDLE& handle);

// Inserts the record under a new identifier, which is left in the record.
[[nodiscard]] int TELNR_Insert(TELNRREC& record, DBHANDLE& handle);
// Inserts the record as it is, its own identifier included (bulk load).
[[nodiscard]] int TELNR_Load_Insert(const TELNRREC& record, DBHANDLE& handle);
// Many records in one request, each inserted as TELNR_Load_Insert does.
const TABLE_BulkInsert& TELNR_Bulk_Insert();
// Every row read straight into records, as TELNR_Select_All and
// TELNR_Fetch_All give them (a save).
const TABLE_BulkRead& TELNR_Bulk_Read();
// Replaces every column of the row with the record's identifier.
[[nodiscard]] int TELNR_Update(const TELNRREC& record, DBHANDLE& handle);
[[nodiscard]] int TELNR_Delete(const TELNRREC& record, DBHANDLE& handle);
[[nodiscard]] int TELNR_Delete_All(DBHANDLE& handle);

// All rows / the rows whose NAME matches the LIKE pattern in the record's
// Name, ordered by NAME; kept in a module cursor and handed out one per
// fetch. The record is used to fill each row.
[[nodiscard]] int TELNR_Select_All(TELNRREC& record, DBHANDLE& handle);
[[nodiscard]] int TELNR_Fetch_All(TELNRREC& record);
// Every row appended to `rows` as TELNR_Select_All and TELNR_Fetch_All give
// them to a record fresh from TELNR_Init, read straight from the table where
// the engine can give them so (else through the select). 1, or 0 as the
// select fails.
[[nodiscard]] int TELNR_Read_All(DBHANDLE& handle, TelnrRows& rows);
[[nodiscard]] int TELNR_Select_Name(TELNRREC& record, DBHANDLE& handle);
// The same with the pattern given apart: a pattern may be longer than the
// Name field holds ("%" around a name of the full column width).
[[nodiscard]] int TELNR_Select_Name(std::string_view pattern, TELNRREC& record, DBHANDLE& handle);
[[nodiscard]] int TELNR_Fetch_Name(TELNRREC& record);

// The number of rows of TELNR.
[[nodiscard]] int TELNR_Cur_Count(DBHANDLE& handle, int& count);

// Runs the operation the record's iDB names.
[[nodiscard]] int TELNR_Do(TELNRREC& record, DBHANDLE& handle);

std::string TELNR_Csv_Header();
// Every field quoted, its quotes and backslashes escaped, trailing blanks removed.
std::string TELNR_Csv_Line(const TELNRREC& record);
