#pragma once
// The PASSWD module: reads and writes the table PASSWD, which holds the
// password row (Subnummer 1, the password hash) and one row per failed
// log-in attempt (Subnummer 2 and up, the time of the try). It follows the
// TELNR module in every respect: transaction frame, fill rule, inserts with
// fresh identifiers, module cursors, iDB dispatch.

#include <string>

#include "client/db_handle.h"
#include "client/db_result.h"
#include "tables/passwd_record.h"
#include "tables/table_requests.h"

// iDB codes of PASSWD_Do.
inline constexpr int kPasswdDoNothing = 0;
inline constexpr int kPasswdDoGetId = 1;
inline constexpr int kPasswdDoGetSubnummer = 2;
inline constexpr int kPasswdDoInsert = 5;
inline constexpr int kPasswdDoUpdate = 6;
inline constexpr int kPasswdDoDelete = 7;

// Copies columns 0..3 of the row (-1: the only row) into the record.
[[nodiscard]] int PASSWD_Fill(PASSWDREC& record, DBresultHandle& holder, int row, int status);

[[nodiscard]] int PASSWD_Get_Id(PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Get_Subnummer(PASSWDREC& record, DBHANDLE& handle);

[[nodiscard]] int PASSWD_Insert(PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Load_Insert(const PASSWDREC& record, DBHANDLE& handle);
// Many records in one request, each inserted as PASSWD_Load_Insert does.
const TABLE_BulkInsert& PASSWD_Bulk_Insert();
[[nodiscard]] int PASSWD_Update(const PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Delete(const PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Delete_All(DBHANDLE& handle);

// All rows in the engine's order / the rows with the record's Subnummer.
[[nodiscard]] int PASSWD_Select_All(PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Fetch_All(PASSWDREC& record);
[[nodiscard]] int PASSWD_Select_Subnummer(PASSWDREC& record, DBHANDLE& handle);
[[nodiscard]] int PASSWD_Fetch_Subnummer(PASSWDREC& record);

// Deletes every failed-attempt row; count: how many went.
[[nodiscard]] int PASSWD_Delete_Attempts(DBHANDLE& handle, int& count);
// Puts the record's Password into the password row; count: the rows
// changed (0 when there is no password row).
[[nodiscard]] int PASSWD_Set_Password(const PASSWDREC& record, DBHANDLE& handle, int& count);

[[nodiscard]] int PASSWD_Do(PASSWDREC& record, DBHANDLE& handle);

std::string PASSWD_Csv_Header();
std::string PASSWD_Csv_Line(const PASSWDREC& record);
