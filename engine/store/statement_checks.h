#pragma once
// Checks and answers shared by the catalog statements (DDL and SHOW): the
// bound connection, reader failures, and the names and sizes the catalog
// can hold.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/engine_state.h"
#include "sqlfront/wire/request_readers.h"

namespace tamrin {

// The connection with the id, bound to a database. Otherwise answers
// "<statement> Conn_Id %d not found\n" or "<statement> No database selected
// for Conn_Id %d\n" and returns null.
CONNREC* STMT_BoundConnection(int32_t conn_id, const char* statement, DBREC*& db);

// Answers a reader failure: the message, a newline and the reader's detail,
// which stays empty when the request simply ended (reader result -1).
void STMT_ReaderError(std::string_view message, int reader_result, const std::string& detail);

// Reads an identifier token; on failure answers the missing-name message
// with the reader's detail. The new offset, or a negative number.
int STMT_ReadName(int offset, RequestView req, const char* missing, const char*& name);

// A name the catalog can hold (2 to 31 characters). Otherwise answers
// "<statement> Invalid <what> '%s' (2 to 31 characters)" and returns false.
bool STMT_CheckNewName(const char* statement, const char* what, const char* name);

}  // namespace tamrin
