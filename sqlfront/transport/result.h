#pragma once
// Result objects: what one statement answered, decoded from the engine's
// response, and the accessors the client library and the table modules read
// results through. Rows and columns count from 0; an index outside the counts
// reads an empty text or no value (nothing is read out of bounds).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "sqlfront/transport/connection.h"
#include "wire/growing_buffer.h"
#include "wire/resdata.h"

struct DBresult {
  // Values of status.
  static constexpr int32_t kDone = 1;         // no row set ('1', '3', '-' and others)
  static constexpr int32_t kTuples = 2;       // a complete row set
  static constexpr int32_t kTuplesCut = 3;    // a row set cut short by the engine's limits
  static constexpr int32_t kBadResponse = 4;  // an error answer, or an undecodable one
  static constexpr int32_t kSyntaxError = 5;  // the parser refused the text; nothing sent

  int32_t status = kDone;
  std::string message;  // error text, "" when there is none
  RESDATA data;         // the row set; for a count answer its row count holds the count
  // The answer of a row set as it came, where the values of `data` lie: a
  // copy of it, or the engine's response itself, lent for as long as the
  // result lives.
  std::unique_ptr<uint8_t[]> response;
  std::unique_ptr<GrowingBuffer::Loan> lent;
};
using DBresultHandle = std::unique_ptr<DBresult>;

// Parses the SQL text (a ';' is appended when it does not end with one),
// sends it and decodes the answer. Never returns an empty handle; a failure
// to send or receive ends the process.
DBresultHandle DBexec(DBconn& conn, const char* sql);
// The same for the request the caller built in the request buffer.
DBresultHandle DBbinexec(DBconn& conn);
// Releases the result object and empties the handle.
void DBresult_free(DBresultHandle& result);

// Decodes a response into a fresh result object (a row set from a copy of
// the bytes, so the result does not depend on them).
DBresultHandle DBdecode_response(std::span<const uint8_t> response);
// The same for the answer in the engine's response buffer: a row set is read
// where it lies, the buffer lent to the result (it is copied only when the
// buffer is lent already).
DBresultHandle DBdecode_lent(GrowingBuffer& answer);

[[nodiscard]] int32_t DBresult_status(const DBresult& result);
// The message text, ending with a line feed (one is appended when missing).
const char* DBresult_message(DBresult& result);
[[nodiscard]] int32_t DBresult_ntuples(const DBresult& result);
[[nodiscard]] int32_t DBresult_nfields(const DBresult& result);
const char* DBresult_fname(const DBresult& result, int32_t column);
// Type class: CHARACTER 0, BINARY 1, SMALLINT 2, INTEGER 3, FLOAT 4, TIME 5,
// DATE 6, TIMESTAMP 7, any other code -1.
[[nodiscard]] int32_t DBresult_ftype(const DBresult& result, int32_t column);
// The value as text; stays valid until the result is freed.
const char* DBresult_getvalue(DBresult& result, int32_t row, int32_t column);
// The value in binary form (CHARACTER as text); null outside the counts.
const void* DBresult_getbinary(const DBresult& result, int32_t row, int32_t column);
// Copies the value in binary form into the destination, by the column's type.
void DBfillbinary(const DBresult& result, void* destination, int32_t row, int32_t column);
