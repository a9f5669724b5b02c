// INSERT LOAD of many rows in one request: the bulk load of a table. Each
// row goes through exactly the steps of its own INSERT LOAD (a new row at
// the transaction timestamp, its typed values, the unique indexes with
// their growth, the ordered indexes, the redo buffer of a secure table), so
// the table ends as the single requests would leave it; what the request
// saves is the per-row round trip, and the announced row count lets the
// store and the unique indexes make room once.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/insert_row.h"
#include "engine/store/row_values.h"
#include "engine/store/store_handlers.h"
#include "engine/store/transactions.h"
#include "wire/response_writer.h"
#include "wire/tokens.h"

namespace tamrin {

namespace {

constexpr const char* kStatement = "(INSERT LOAD)";
// A hint beyond this is not believed: room is made for this many at most.
constexpr int32_t kMostRowsReserved = 1 << 24;

// The request that INSERT LOAD of one row would have carried: its command
// byte, the table name token and the row's values. A secure table's redo
// log gets exactly that, so a replay needs nothing new.
std::vector<uint8_t> SingleRowRequest(RequestView req, int name_end, int row_start, int row_end) {
  std::vector<uint8_t> single;
  single.reserve(static_cast<size_t>(1 + (name_end - 1) + (row_end - row_start)));
  single.push_back(CMD_INSERTLOAD);
  single.insert(single.end(), req.bytes + 1, req.bytes + name_end);
  single.insert(single.end(), req.bytes + row_start, req.bytes + row_end);
  return single;
}

}  // namespace

int INSERTLOADMANY_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  RequestView req{request, length};
  NewRow target;
  if (!INSERT_TakeTable(kStatement, conn_id, req, target)) return 0;
  const int name_end = target.offset;
  std::string message;
  Token token = 0;
  int32_t announced = 0;
  int offset = REQ_GetToken(name_end, req, token, message);
  if (offset >= 0 && token != DBTK_INTEGERVAL) offset = -1;
  if (offset >= 0) offset = REQ_GetInt(offset, req, announced, message);
  if (offset < 0) {
    RESP_Error(std::string(kStatement) + " row count is missing\n" + message);
    return 0;
  }

  TABLEREC& table = *target.table;
  STORE& store = table.store;
  const int32_t room = std::clamp(announced, 0, kMostRowsReserved);
  STORE_Reserve(store, room);
  UNIQUE_Reserve(store, room);
  // Nothing here looks a key up (a load does not test uniqueness): the key
  // maps take this request's rows at its end, whatever way it ends.
  UniqueBatch batch(store);

  while (offset < length) {
    // Each row is framed by its length: its values are read as its own
    // INSERT LOAD would read them, up to the row's end and no further
    // (values for attributes the table lacks are passed over; values it
    // misses end the row as they would end a request).
    int32_t row_length = 0;
    offset = REQ_GetToken(offset, req, token, message);
    if (offset >= 0 && token != DBTK_INTEGERVAL) offset = -1;
    if (offset >= 0) offset = REQ_GetInt(offset, req, row_length, message);
    if (offset < 0 || row_length < 0 || row_length > length - offset) {
      RESP_Error(std::string(kStatement) + " row length is missing\n" + message);
      return 0;
    }
    const int row_start = offset;
    const int row_end = offset + row_length;
    const RequestView row_view{request, row_end};
    target.row = STORE_NewRow(store, target.conn->transaction_ts);
    uint8_t* row = STORE_Data(store, target.row);
    int at = row_start;
    table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
      if (at >= 0) at = VALUE_ReadTypedValue(at, row_view, a, table.name, row, kStatement, message);
    });
    if (at < 0) return INSERT_Refuse(target, message);
    INSERT_JoinIndexes(target);
    if (table.secure == '1') {
      std::vector<uint8_t> single = SingleRowRequest(req, name_end, row_start, row_end);
      REDO_Append(*target.conn, single.data(), static_cast<int32_t>(single.size()));
    }
    offset = row_end;
  }
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
