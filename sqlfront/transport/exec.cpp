// Running a statement: parse, send, receive and decode.
#include <span>
#include <string>

#include "common/memory.h"
#include "engine/engine.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/transport/result.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"

namespace {

DBresultHandle SendAndDecode(DBconn& conn) {
  if (!DBsend(conn)) ClientFaultExit();
  // The answer is read where the engine left it; a row set's values stay
  // there, the buffer lent to the result until the engine writes it again.
  std::span<const uint8_t> answer;
  if (!DBrecv_view(conn, answer)) ClientFaultExit();
  return DBdecode_lent(RESP_Buffer());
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
