// Rows of a table straight into fixed-size records: what a save of the
// phone book would otherwise get through a whole select, its result set,
// the response and a fill of every field.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "wire/resdata.h"

namespace tamrin {

namespace {

// A CHARACTER(1) column carries a flag: the client shows the bytes 0 and 1
// as the characters '0' and '1'.
constexpr int32_t kFlagColumnSize = 2;

// The field as the client's text fill leaves it: zeros, then the value up to
// its zero byte, cut so that the field's last byte stays zero.
void FillTextField(uint8_t* field, int32_t field_size, const uint8_t* value, int32_t value_size) {
  std::memset(field, 0, static_cast<size_t>(field_size));
  if (value_size == kFlagColumnSize) {
    const uint8_t c = value[0];
    field[0] = c == 0 ? '0' : c == 1 ? '1' : c;
  } else {
    const void* end = std::memchr(value, 0, static_cast<size_t>(value_size));
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - value)
                              : static_cast<size_t>(value_size);
    std::memcpy(field, value, std::min(length, static_cast<size_t>(field_size)));
  }
  field[field_size - 1] = 0;
}

}  // namespace

int64_t ENGINE_ReadRecords(int32_t conn_id, const char* table_name, const RecordLayout& layout,
                           std::vector<uint8_t>& out) {
  const CONNREC* conn = CONN_Find(conn_id);
  const DBREC* db = conn ? CONN_Database(*conn) : nullptr;
  if (!db || !table_name) return -1;
  TABLEREC* table = DB_FindTable(*db, table_name);
  if (!table) return -1;

  const size_t record_size = layout.initial.size();
  std::vector<const ATTRIBREC*> columns;
  bool fits = true;
  table->attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    const size_t i = columns.size();
    columns.push_back(&a);
    if (i >= layout.fields.size() || a.type != DBTK_CHARACTER || a.size <= 0) {
      fits = false;
      return;
    }
    const RecordField& f = layout.fields[i];
    if (f.size <= 0 || f.position < 0 ||
        static_cast<size_t>(f.position) + static_cast<size_t>(f.size) > record_size)
      fits = false;
  });
  if (!fits || columns.size() != layout.fields.size()) return -1;

  const STORE& store = table->store;
  const int32_t ts =
      conn->transaction_ts != kNoTimestamp ? conn->transaction_ts : db->timestamp + 1;
  const int64_t rows = STORE_CountVisible(store, ts);
  // The select's result holds every value and its bookkeeping; far from its
  // limit the result is never cut short. Near it, the select decides.
  const int64_t result_bytes = rows * (std::max(store.row_size, 0) + 64);
  if (result_bytes * 2 >= Engine().result_memory_limit) return -1;
  // Nor near the number of blocks a result may take.
  const int64_t block_bytes = int64_t{RESDATA::kMaxBlocks} * RESDATA::kBlockSize;
  if (result_bytes * 2 >= block_bytes) return -1;

  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(rows) * record_size);
  uint8_t* record = out.data() + start;
  int64_t written = 0;
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, ts); r != -1 && written < rows;
       r = STORE_NextRow(store, scan, ts), ++written, record += record_size) {
    const uint8_t* row = STORE_Data(store, r);
    std::memcpy(record, layout.initial.data(), record_size);
    for (size_t i = 0; i < columns.size(); ++i) {
      const RecordField& f = layout.fields[i];
      FillTextField(record + f.position, f.size, row + columns[i]->offset, columns[i]->size);
    }
  }
  out.resize(start + static_cast<size_t>(written) * record_size);
  return written;
}

}  // namespace tamrin
