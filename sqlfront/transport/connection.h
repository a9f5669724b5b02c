#pragma once
// The client's connection to the engine. Requests go to the engine by a
// direct call of process_request; the answer is copied out of the engine's
// response buffer at once, so nothing the client keeps depends on it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Connection record, owned by whoever called DBconnect.
struct DBconn {
  // Values of status.
  static constexpr int32_t kConnected = 0;
  static constexpr int32_t kFailed = 1;      // the reason is in message
  static constexpr int32_t kNoTransfer = 6;  // nothing to send, or no answer came

  int32_t status = kConnected;
  int32_t conn_id = -1;  // the id the engine knows the connection by
  std::string dbname;    // upper-cased copy of the name given to DBconnect
  std::string message;   // last error text, "" when there is none
};
using DBconnHandle = std::unique_ptr<DBconn>;

// The process-wide state of the transport: the connection id counter.
struct TransportState {
  int32_t next_conn_id = 0;  // the first DBconnect of a process gets 0
};
TransportState& Transport();

// Opens a connection to the database; the record says whether it worked
// (status 0) or not (status 1, reason in message). The char* form upper-cases
// the caller's text in place, the string_view form works on a copy.
DBconnHandle DBconnect(char* name);
DBconnHandle DBconnect(std::string_view name);
// As DBconnect, but the engine creates the database instead of opening it.
DBconnHandle DBcreatedb(char* name);
DBconnHandle DBcreatedb(std::string_view name);
// Tells the engine the connection is closed; the record stays with its owner. 1.
[[nodiscard]] int DBdisconnect(DBconn& conn);
// Drops the connection's database and disconnects: 1; 0 when the engine
// refuses (message in the connection).
[[nodiscard]] int DBdropdb(DBconn& conn);
// Disconnects and connects again under the same id: 1; 0 when refused.
[[nodiscard]] int DBreset(DBconn& conn);

// Sends the request buffer's content: 1; 0 when it is empty (status 6).
[[nodiscard]] int DBsend(DBconn& conn);
// Copies the engine's answer: into the buffer when it is shorter than the
// buffer (its length in length), else into a copy of exactly its size (in
// larger and larger_length) when the caller asks for one, else the buffer
// takes what fits. 1 received; 0 when there is no answer (status 6).
[[nodiscard]] int DBrecv(DBconn& conn, std::span<uint8_t> buffer, int32_t& length,
                         std::unique_ptr<uint8_t[]>* larger, int32_t* larger_length);
// The engine's answer where it lies, for a caller that decodes it into
// copies of its own before anything else is sent: a large result set is then
// not copied twice. The view is valid until the next request. 1 received; 0
// when there is no answer (status 6).
[[nodiscard]] int DBrecv_view(DBconn& conn, std::span<const uint8_t>& answer);

// The message text, ending with a line feed (one is appended when missing).
const char* DBconn_message(DBconn& conn);
