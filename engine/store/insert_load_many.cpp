// INSERT LOAD of many rows in one request: the bulk load of a table. Each
// row goes through exactly the steps of its own INSERT LOAD (a new row at
// the transaction timestamp, its typed values, the unique indexes with
// their growth, the ordered indexes, the redo buffer of a secure table), so
// the table ends as the single requests would leave it; what the request
// saves is the per-row round trip, and the announced row count lets the
// store and the unique indexes make room once.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_scan.h"
#include "engine/store/catalog.h"
#include "engine/store/insert_row.h"
#include "engine/store/row_values.h"
#include "engine/store/store_handlers.h"
#include "engine/store/transactions.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"
#include "wire/tokens.h"

namespace tamrin {

namespace {

constexpr const char* kStatement = "(INSERT LOAD)";
// A hint beyond this is not believed: room is made for this many at most.
constexpr int32_t kMostRowsReserved = 1 << 24;
// More fields than a table can have attributes is no layout.
constexpr int32_t kMostFields = 10000;

// The request that INSERT LOAD of one row would have carried: its command
// byte, the table name token and the row's values. A secure table's redo
// log gets exactly that, so a replay needs nothing new.
std::vector<uint8_t> SingleRowRequest(RequestView req, int name_end,
                                      std::span<const uint8_t> values) {
  std::vector<uint8_t> single;
  single.reserve(static_cast<size_t>(name_end) + values.size());
  single.push_back(CMD_INSERTLOAD);
  single.insert(single.end(), req.bytes + 1, req.bytes + name_end);
  single.insert(single.end(), values.begin(), values.end());
  return single;
}

// Reads an integer token; false (message set) when there is none.
bool ReadInt(int& offset, RequestView req, int32_t& value, std::string& message) {
  Token token = 0;
  offset = REQ_GetToken(offset, req, token, message);
  if (offset >= 0 && token != DBTK_INTEGERVAL) offset = -1;
  if (offset >= 0) offset = REQ_GetInt(offset, req, value, message);
  return offset >= 0;
}

struct TextField {
  int32_t position = 0;
  int32_t size = 0;
};

// The text a field holds: up to its first zero byte, and never its last
// byte (the terminator the record keeps there).
std::string_view FieldText(const uint8_t* record, const TextField& f) {
  const uint8_t* text = record + f.position;
  return {reinterpret_cast<const char*>(text),
          TEXT_BytesBeforeZero(text, static_cast<size_t>(f.size - 1))};
}

// The values of a record as its own INSERT LOAD carries them: a CHARACTER
// value per field.
void RowValues(const uint8_t* record, const std::vector<TextField>& fields,
               std::vector<uint8_t>& out) {
  out.clear();
  for (const TextField& f : fields) {
    const std::string_view text = FieldText(record, f);
    const int16_t length = static_cast<int16_t>(text.size() + 1);
    out.push_back(DBTK_CHARACTER);
    const auto* l = reinterpret_cast<const uint8_t*>(&length);
    out.insert(out.end(), l, l + sizeof length);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
}

// The common case stored directly: every attribute a CHARACTER whose field
// text fits, stored as a typed value of that text is (blank-padded, the
// empty text as the zero byte alone). False, with nothing of the row's
// values trusted, when some value is not of that kind.
bool StoreTexts(const std::vector<const ATTRIBREC*>& attributes, const uint8_t* record,
                const std::vector<TextField>& fields, uint8_t* row) {
  for (size_t i = 0; i < attributes.size(); ++i) {
    const ATTRIBREC& a = *attributes[i];
    const std::string_view text = FieldText(record, fields[i]);
    if (text.size() + 1 > static_cast<size_t>(a.size)) return false;
    uint8_t* dest = row + a.offset;
    if (text.empty()) {
      dest[0] = 0;
      continue;
    }
    const size_t n = static_cast<size_t>(ATTRIB_DeclaredSize(a));
    std::memcpy(dest, text.data(), text.size());
    std::memset(dest + text.size(), ' ', n - text.size());
    dest[n] = 0;
  }
  return true;
}

}  // namespace

int INSERTLOADRECORDS_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  RequestView req{request, length};
  NewRow target;
  if (!INSERT_TakeTable(kStatement, conn_id, req, target)) return 0;
  const int name_end = target.offset;
  std::string message;
  int offset = name_end;
  int32_t announced = 0, record_size = 0, field_count = 0;
  bool ok = ReadInt(offset, req, announced, message) &&
            ReadInt(offset, req, record_size, message) &&
            ReadInt(offset, req, field_count, message) && record_size > 0 && field_count >= 0 &&
            field_count <= kMostFields;
  std::vector<TextField> fields;
  for (int32_t i = 0; ok && i < field_count; ++i) {
    TextField f;
    ok = ReadInt(offset, req, f.position, message) && ReadInt(offset, req, f.size, message) &&
         f.position >= 0 && f.size > 0 && f.size <= record_size - f.position &&
         f.size - 1 <= kMaxTokenText;
    fields.push_back(f);
  }
  if (!ok || (length - offset) % record_size != 0) {
    RESP_Error(std::string(kStatement) + " record layout is missing or does not fit\n" + message);
    return 0;
  }

  TABLEREC& table = *target.table;
  STORE& store = table.store;
  std::vector<const ATTRIBREC*> attributes;
  bool all_text = true;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    attributes.push_back(&a);
    if (a.type != DBTK_CHARACTER) all_text = false;
  });
  // Only a table of as many CHARACTER attributes as fields is stored
  // directly; any other takes each record's values as its own request.
  const bool direct = all_text && attributes.size() == fields.size() && table.secure != '1';

  const int32_t room = std::clamp(announced, 0, kMostRowsReserved);
  STORE_Reserve(store, room);
  UNIQUE_DeferKeyMaps(store);

  std::vector<uint8_t> values;
  for (; offset < length; offset += record_size) {
    const uint8_t* record = request + offset;
    target.row = STORE_NewRow(store, target.conn->transaction_ts);
    uint8_t* row = STORE_Data(store, target.row);
    if (!direct || !StoreTexts(attributes, record, fields, row)) {
      // The row's own INSERT LOAD, built and read as the client would send it.
      std::memset(row, 0, static_cast<size_t>(std::max(store.row_size, 0)));
      RowValues(record, fields, values);
      const std::vector<uint8_t> single = SingleRowRequest(req, name_end, values);
      const RequestView own{single.data(), static_cast<int32_t>(single.size())};
      int at = name_end;
      for (const ATTRIBREC* a : attributes)
        if (at >= 0) at = VALUE_ReadTypedValue(at, own, *a, table.name, row, kStatement, message);
      if (at < 0) return INSERT_Refuse(target, message);
      INSERT_JoinIndexes(target);
      if (table.secure == '1')
        REDO_Append(*target.conn, single.data(), static_cast<int32_t>(single.size()));
      continue;
    }
    INSERT_JoinIndexes(target);
  }
  RESP_Ok();
  return 1;
}

int INSERTLOADMANY_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  RequestView req{request, length};
  NewRow target;
  if (!INSERT_TakeTable(kStatement, conn_id, req, target)) return 0;
  const int name_end = target.offset;
  std::string message;
  int32_t announced = 0;
  int offset = name_end;
  if (!ReadInt(offset, req, announced, message)) {
    RESP_Error(std::string(kStatement) + " row count is missing\n" + message);
    return 0;
  }

  TABLEREC& table = *target.table;
  STORE& store = table.store;
  const int32_t room = std::clamp(announced, 0, kMostRowsReserved);
  STORE_Reserve(store, room);
  // Nothing here looks a key up (a load does not test uniqueness): the key
  // maps are built when a key is first looked up.
  UNIQUE_DeferKeyMaps(store);

  while (offset < length) {
    // Each row is framed by its length: its values are read as its own
    // INSERT LOAD would read them, up to the row's end and no further
    // (values for attributes the table lacks are passed over; values it
    // misses end the row as they would end a request).
    int32_t row_length = 0;
    if (!ReadInt(offset, req, row_length, message) || row_length < 0 ||
        row_length > length - offset) {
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
      const std::vector<uint8_t> single = SingleRowRequest(
          req, name_end, std::span<const uint8_t>(request + row_start, request + row_end));
      REDO_Append(*target.conn, single.data(), static_cast<int32_t>(single.size()));
    }
    offset = row_end;
  }
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
