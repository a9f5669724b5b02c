#pragma once
// Probes and creators of tables and indexes. Each frees its result; a
// failure leaves the messages in the client error buffer.

#include "client/db_handle.h"

// 1 when SHOW TABLE / SHOW INDEX answers with a row set.
[[nodiscard]] int DB_Exist_Table(DBHANDLE& handle, const char* name);
[[nodiscard]] int DB_Exist_Index(DBHANDLE& handle, const char* name);
// The complete CREATE statement as given; 1 when the engine did it.
[[nodiscard]] int DB_Create_Table(DBHANDLE& handle, const char* statement);
[[nodiscard]] int DB_Create_Index(DBHANDLE& handle, const char* statement);
// DROP TABLE / DROP INDEX of the name; 1 when the engine did it.
[[nodiscard]] int DB_Drop_Table(DBHANDLE& handle, const char* name);
[[nodiscard]] int DB_Drop_Index(DBHANDLE& handle, const char* name);
