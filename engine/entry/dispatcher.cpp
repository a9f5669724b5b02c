/*
 * Routes each client request to the handler chosen by its first byte and sees to it that an answer
 * is left in the response buffer. process_request clears the buffer, lets process_sql look up and
 * run the handler, and then fills in an error if nothing was written. The lookup table is built at
 * compile time and never changes.
 */
#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/query/query_handlers.h"
#include "engine/store/store_handlers.h"
#include "wire/response_writer.h"
#include "wire/tokens.h"

namespace {

using tamrin::StatementHandler;

constexpr std::array<StatementHandler, 256> MakeCommandTable() {
  // Bytes without an assignment below stay null, which process_sql reports as an unknown command.
  std::array<StatementHandler, 256> t{};
  t[CMD_CONNECT] = tamrin::CONNECT_Exec;
  t[CMD_DISCONNECT] = tamrin::DISCONNECT_Exec;
  t[CMD_CREATEDATABASE] = tamrin::CREATEDB_Exec;
  t[CMD_DROPDATABASE] = tamrin::DROPDB_Exec;
  t[CMD_CREATETABLE] = tamrin::CREATETABLE_Exec;
  t[CMD_DROPTABLE] = tamrin::DROPTABLE_Exec;
  t[CMD_CREATEINDEX] = tamrin::CREATEINDEX_Exec;
  t[CMD_CREATEUNIQUEINDEX] = tamrin::CREATEUNIQUEINDEX_Exec;
  t[CMD_DROPINDEX] = tamrin::DROPINDEX_Exec;
  t[CMD_SELECT] = tamrin::SELECT_Exec;
  t[CMD_INSERTSTD] = tamrin::INSERTSTD_Exec;
  t[CMD_INSERT] = tamrin::INSERT_Exec;
  t[CMD_DELETESTD] = tamrin::DELETESTD_Exec;
  t[CMD_DELETE] = tamrin::DELETE_Exec;
  t[CMD_UPDATESTD] = tamrin::UPDATESTD_Exec;
  t[CMD_UPDATE] = tamrin::UPDATE_Exec;
  t[CMD_BEGIN] = tamrin::BEGIN_Exec;
  t[CMD_END] = tamrin::END_Exec;
  t[CMD_INSERTLOAD] = tamrin::INSERTLOAD_Exec;
  t[CMD_INSERTLOADMANY] = tamrin::INSERTLOADMANY_Exec;
  t[CMD_INSERTLOADRECORDS] = tamrin::INSERTLOADRECORDS_Exec;
  t[CMD_ABORT] = tamrin::ABORT_Exec;
  t[CMD_DECLARE] = tamrin::CURSOR_Declare;
  t[CMD_FETCH] = tamrin::CURSOR_Fetch;
  t[CMD_CLOSE] = tamrin::CURSOR_Close;
  t[CMD_SETTABLE] = tamrin::SETTABLE_Exec;
  t[CMD_SAVEDATABASE] = tamrin::SAVEDB_Exec;
  t[CMD_SHOW] = tamrin::SHOW_Exec;
  t[CMD_MAX] = tamrin::MAX_Exec;
  t[CMD_SETTABLESECURE] = tamrin::SETTABLESECURE_Exec;
  t[CMD_STOPDATABASE] = tamrin::STOPDB_Exec;
  t[CMD_SETDATABASE] = tamrin::SETDB_Exec;
  return t;
}

constexpr std::array<StatementHandler, 256> kCommands = MakeCommandTable();

}  // namespace

int32_t process_sql(int32_t conn_id, const uint8_t* request, int32_t length) {
  if (!request || length <= 0) {
    RESP_Error("No SQL string to process!");
    return 0;
  }
  // The table has an entry for every value of a byte, so the index needs no range check; the test
  // above ensures that there is a byte to read.
  StatementHandler handler = kCommands[request[0]];
  if (!handler) {
    std::string message = "Unknown command '";
    message.push_back(static_cast<char>(request[0]));
    message += "'!";
    RESP_Error(message);
    return 1;
  }
  return handler(conn_id, request, length);
}

void process_request(int32_t conn_id, const uint8_t* request, int32_t length) {
  // Must come first: an answer left from the previous request would otherwise hide an empty one
  // from the length test at the end.
  RESP_Reset();
  // This is the digit '0', not a zero byte, which goes on to process_sql. An empty request is not
  // read here; process_sql answers it with the same message.
  if (length > 0 && request[0] == '0') {
    RESP_Error("No SQL string to process!");
    return;
  }
  // The handler's answer is in the response buffer, success or failure.
  (void)process_sql(conn_id, request, length);
  // Covers a handler that returned without writing anything, whatever its result.
  if (RESP_Buffer().length() == 0) RESP_Error("No result string from process_sql!");
}
