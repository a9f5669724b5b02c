#pragma once
// Checks and answers shared by the statement handlers: the connection and
// what it must be bound to, reader failures, and the names and sizes the
// catalog can hold.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/engine_state.h"
#include "wire/request_readers.h"

namespace tamrin {

// The connection with the id. Otherwise answers "<statement> Conn_Id %d not
// found\n" and returns null.
CONNREC* STMT_Connection(int32_t conn_id, std::string_view statement);

// The connection with the id, bound to a database. Otherwise answers
// "<statement> Conn_Id %d not found\n" or "<statement> No database selected
// for Conn_Id %d\n" and returns null.
CONNREC* STMT_BoundConnection(int32_t conn_id, std::string_view statement, DBREC*& db);

// As STMT_BoundConnection, and inside a transaction: otherwise answers
// "<statement> No transaction" and returns null.
CONNREC* STMT_TransactionConnection(int32_t conn_id, std::string_view statement, DBREC*& db);

// The connection is the only one on its database (two connections without a
// database count as sharing one) and outside a transaction. Otherwise
// answers "<statement> Not possible with open connections" or "<statement>
// Not possible within active transaction" and returns false.
[[nodiscard]] bool STMT_SoleIdleConnection(const CONNREC& conn, std::string_view statement);

// Answers a reader failure: the message, a newline and the reader's detail,
// which stays empty when the request simply ended (reader result -1).
void STMT_ReaderError(std::string_view message, int reader_result, const std::string& detail);

// Reads an identifier token; on failure answers the missing-name message
// with the reader's detail. The new offset, or a negative number.
[[nodiscard]] int STMT_ReadName(int offset, RequestView req, std::string_view missing,
                                const char*& name);

// Reads a token; on failure answers `failure` with the reader's detail and
// returns -1.
[[nodiscard]] int STMT_ReadToken(int offset, RequestView req, std::string_view failure,
                                 Token& token);

// A name the catalog can hold (2 to 31 characters). Otherwise answers
// "<statement> Invalid <what> '%s' (2 to 31 characters)" and returns false.
[[nodiscard]] bool STMT_CheckNewName(const char* statement, const char* what, const char* name);

}  // namespace tamrin
