// Running a statement: parse, send, receive and decode.
#include <array>
#include <string>

#include "engine/engine.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/transport/fault_exit.h"
#include "sqlfront/transport/result.h"
#include "wire/request_buffer.h"

namespace {

constexpr size_t kReceiveBuffer = 10000;

DBresultHandle SendAndDecode(DBconn& conn) {
  if (!DBsend(conn)) ClientFaultExit();
  // Answers shorter than the buffer are received into it; longer ones into a
  // copy of their own size, released when decoding is done.
  static std::array<uint8_t, kReceiveBuffer> buffer;
  int32_t length = 0;
  std::unique_ptr<uint8_t[]> larger;
  int32_t larger_length = 0;
  if (!DBrecv(conn, buffer, length, &larger, &larger_length)) ClientFaultExit();
  if (larger) return DBdecode_response({larger.get(), static_cast<size_t>(larger_length)});
  return DBdecode_response({buffer.data(), static_cast<size_t>(length)});
}

DBresultHandle NewResult() {
  auto res = std::make_unique<DBresult>();
  RESDATA_InitEmpty(res->data);
  return res;
}

}  // namespace

DBresultHandle DBexec(DBconn& conn, const char* sql) {
  DBresultHandle res = NewResult();
  std::string text = sql ? sql : "";
  if (text.empty() || text.back() != ';') text.push_back(';');
  DBquery_reset();
  if (!SQL_Parse(text.data(), res->message)) {
    res->status = DBresult::kSyntaxError;
    return res;
  }
  return SendAndDecode(conn);
}

DBresultHandle DBbinexec(DBconn& conn) {
  return SendAndDecode(conn);
}

void DBresult_free(DBresultHandle& result) {
  if (!result) return;
  RESDATA_Free(result->data);
  result.reset();
}
