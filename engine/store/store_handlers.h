#pragma once
// The statement handlers that the store answers itself (connections,
// databases, DDL, transactions, INSERT). Each takes the connection id and the
// whole request (offset 0 is the command byte), writes exactly one response
// and returns 1 (success) or 0 (failure).

#include <cstdint>

namespace tamrin {

using StatementHandler = int (*)(int32_t conn_id, const uint8_t* request, int32_t length);

// Connections (engine start and connection table).
[[nodiscard]] int CONNECT_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DISCONNECT_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int SETDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int STOPDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

// Database directories.
[[nodiscard]] int CREATEDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DROPDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int SAVEDB_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

// DDL.
[[nodiscard]] int CREATETABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DROPTABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int SETTABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int SETTABLESECURE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int CREATEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int CREATEUNIQUEINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DROPINDEX_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

// Transactions.
[[nodiscard]] int BEGIN_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int END_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int ABORT_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

// Inserts.
[[nodiscard]] int INSERT_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int INSERTSTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int INSERTLOAD_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
// The table name, an integer token with the number of rows the load brings
// in all (room is made for them; a hint only), then rows one after another,
// each an integer token with the byte length of its values and the values
// of an INSERT LOAD. Every row is inserted exactly as its
// own INSERT LOAD would insert it; the first row refused is answered with
// that INSERT LOAD's message and ends the request, the rows before it stay.
[[nodiscard]] int INSERTLOADMANY_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
// As INSERT LOAD MANY, with the rows as records: after the table name and
// the announced row count, integer tokens with the record size, the number
// of fields and each field's position and size, then the records one after
// another. Field i holds the text of the table's attribute i up to its first
// zero byte or the field's last byte; each record is inserted exactly as
// the INSERT LOAD of those texts as CHARACTER values would insert it.
[[nodiscard]] int INSERTLOADRECORDS_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

}  // namespace tamrin
