// Connections: CONNECT, CREATE DATABASE, DISCONNECT, DROP DATABASE, and the
// sending and receiving of requests.
#include "sqlfront/transport/connection.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "sqlfront/parser/lexer.h"
#include "sqlfront/transport/response_readers.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"

namespace {

// The engine's answer in its response buffer; when there is none, the
// connection is marked and false comes back.
bool AnswerArrived(DBconn& conn) {
  if (RESP_Buffer().length() > 0) return true;
  std::fputs("DBrecv: No data received\n", stderr);
  conn.status = DBconn::kNoTransfer;
  return false;
}

// The whole answer, of any size (for the operations that only look at its
// status and error text). Failing to send or receive ends the process.
std::vector<uint8_t> SendAndReceive(DBconn& conn) {
  if (!DBsend(conn) || !AnswerArrived(conn)) ClientFaultExit();
  const GrowingBuffer& response = RESP_Buffer();
  return std::vector<uint8_t>(response.data(), response.data() + response.length());
}

// An error answer's text, or the operation's own text when it has none.
std::string ErrorText(const std::vector<uint8_t>& response, const char* missing) {
  ResponseView rsp{response.data(), static_cast<int32_t>(response.size())};
  std::string text;
  std::string reader_message;
  if (RSP_GetErrorText(1, rsp, text, reader_message) < 0) return missing;
  return text;
}

// Sends the command with the connection's database name. An error answer
// fails the connection with its text (missing: the text when it has none).
bool NameRequest(DBconn& conn, uint8_t command, const char* missing) {
  DBquery_reset();
  DBquery_addcmd(command);
  DBquery_addtokstring(DBTK_IDENTIFIER, conn.dbname.c_str());
  std::vector<uint8_t> response = SendAndReceive(conn);
  if (response[0] != RESP_STATUS_ERROR) return true;
  conn.message = ErrorText(response, missing);
  conn.status = DBconn::kFailed;
  return false;
}

DBconnHandle Open(std::string upper_name, bool missing, uint8_t command) {
  auto conn = std::make_unique<DBconn>();
  if (missing) {
    conn->message = "(DBconnect) Database name missing\n";
    conn->status = DBconn::kFailed;
    return conn;
  }
  conn->dbname = std::move(upper_name);
  conn->conn_id = Transport().next_conn_id++;
  if (NameRequest(*conn, command, "(DBconnect) Result error message missing\n"))
    conn->status = DBconn::kConnected;
  return conn;
}

DBconnHandle OpenInPlace(char* name, uint8_t command) {
  bool missing = !name || !*name;
  if (!missing)
    for (char* p = name; *p; ++p) *p = SqlToUpper(*p);
  return Open(missing ? std::string() : std::string(name), missing, command);
}

DBconnHandle OpenCopy(std::string_view name, uint8_t command) {
  std::string upper(name.substr(0, name.find('\0')));
  for (char& c : upper) c = SqlToUpper(c);
  return Open(upper, upper.empty(), command);
}

}  // namespace

TransportState& Transport() {
  static TransportState state;
  return state;
}

DBconnHandle DBconnect(char* name) {
  return OpenInPlace(name, CMD_CONNECT);
}
DBconnHandle DBconnect(std::string_view name) {
  return OpenCopy(name, CMD_CONNECT);
}
DBconnHandle DBcreatedb(char* name) {
  return OpenInPlace(name, CMD_CREATEDATABASE);
}
DBconnHandle DBcreatedb(std::string_view name) {
  return OpenCopy(name, CMD_CREATEDATABASE);
}

int DBdisconnect(DBconn& conn) {
  conn.message.clear();
  DBquery_reset();
  DBquery_addcmd(CMD_DISCONNECT);
  if (!DBsend(conn)) ClientFaultExit();
  return 1;
}

int DBdropdb(DBconn& conn) {
  if (!NameRequest(conn, CMD_DROPDATABASE, "(DBdropdb) Result error message missing\n")) return 0;
  (void)DBdisconnect(conn);  // the database is dropped; the connection only closes
  return 1;
}

int DBreset(DBconn& conn) {
  (void)DBdisconnect(conn);  // a fresh CONNECT follows either way
  if (!NameRequest(conn, CMD_CONNECT, "(DBreset) Result error message missing\n")) return 0;
  conn.status = DBconn::kConnected;
  return 1;
}

int DBsend(DBconn& conn) {
  const GrowingBuffer& request = DBquery_buffer();
  if (request.length() <= 0) {
    DB_Error("DBsend: No data to send\n");
    conn.status = DBconn::kNoTransfer;
    return 0;
  }
  process_request(conn.conn_id, request.data(), request.length());
  return 1;
}

int DBrecv_view(DBconn& conn, std::span<const uint8_t>& answer) {
  if (!AnswerArrived(conn)) return 0;
  const GrowingBuffer& response = RESP_Buffer();
  answer = std::span<const uint8_t>(response.data(), static_cast<size_t>(response.length()));
  return 1;
}

int DBrecv(DBconn& conn, std::span<uint8_t> buffer, int32_t& length,
           std::unique_ptr<uint8_t[]>* larger, int32_t* larger_length) {
  if (!AnswerArrived(conn)) return 0;
  const GrowingBuffer& response = RESP_Buffer();
  int32_t n = response.length();
  if (static_cast<size_t>(n) < buffer.size()) {
    std::memcpy(buffer.data(), response.data(), static_cast<size_t>(n));
    length = n;
    return 1;
  }
  if (larger && larger_length) {
    *larger = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(n));
    std::memcpy(larger->get(), response.data(), static_cast<size_t>(n));
    *larger_length = n;
    return 1;
  }
  // No room for the whole answer: the buffer takes what fits.
  length = static_cast<int32_t>(buffer.size());
  if (!buffer.empty()) std::memcpy(buffer.data(), response.data(), buffer.size());
  return 1;
}

const char* DBconn_message(DBconn& conn) {
  if (conn.message.empty() || conn.message.back() != '\n') conn.message.push_back('\n');
  return conn.message.c_str();
}
