// Rows of a table straight into fixed-size records, a chunk at a time:
// what a save of the phone book would otherwise get through a whole
// select, its result set, the response and a fill of every field.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/text_scan.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "wire/resdata.h"

namespace tamrin {

namespace {

// A CHARACTER(1) column carries a flag: the client shows the bytes 0 and 1
// as the characters '0' and '1'.
constexpr int32_t kFlagColumnSize = 2;

// The records a sink gets at a time.
constexpr size_t kChunkBytes = size_t{256} << 10;

// The field as the client's text fill leaves it: the value up to its zero
// byte, cut so that the field's last byte stays zero, then zeros.
void FillTextField(uint8_t* field, int32_t field_size, const uint8_t* value, int32_t value_size) {
  const auto size = static_cast<size_t>(field_size);
  if (value_size == kFlagColumnSize) {
    const uint8_t c = value[0];
    std::memset(field, 0, size);
    field[0] = c == 0 ? '0' : c == 1 ? '1' : c;
  } else {
    const size_t length =
        std::min(TEXT_BytesBeforeZero(value, static_cast<size_t>(value_size)), size - 1);
    std::memcpy(field, value, length);
    std::memset(field + length, 0, size - length);
  }
  field[size - 1] = 0;
}

}  // namespace

int64_t ENGINE_ReadRecords(int32_t conn_id, const char* table_name, const RecordLayout& layout,
                           RecordSink& sink) {
  const CONNREC* conn = CONN_Find(conn_id);
  const DBREC* db = conn ? CONN_Database(*conn) : nullptr;
  if (!db || !table_name) return -1;
  TABLEREC* table = DB_FindTable(*db, table_name);
  if (!table) return -1;

  const size_t record_size = layout.initial.size();
  std::vector<const ATTRIBREC*> columns;
  bool fits = record_size > 0;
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

  if (!sink.Begin(rows)) return 0;
  // One chunk of whole records, reused: it stays in the cache, and the
  // records cost no memory of their own size.
  const size_t chunk_records = std::max<size_t>(1, kChunkBytes / record_size);
  // Every record in it starts as `initial` once; each row then overwrites
  // only its fields, so the bytes around them stay as they are.
  std::vector<uint8_t> chunk(std::min(chunk_records, static_cast<size_t>(rows)) * record_size);
  for (size_t at = 0; at < chunk.size(); at += record_size)
    std::memcpy(chunk.data() + at, layout.initial.data(), record_size);
  size_t filled = 0;
  int64_t written = 0;
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, ts);
       r != -1 && written + static_cast<int64_t>(filled) < rows;
       r = STORE_NextRow(store, scan, ts)) {
    uint8_t* record = chunk.data() + filled * record_size;
    const uint8_t* row = STORE_Data(store, r);
    for (size_t i = 0; i < columns.size(); ++i) {
      const RecordField& f = layout.fields[i];
      FillTextField(record + f.position, f.size, row + columns[i]->offset, columns[i]->size);
    }
    if (++filled == chunk_records) {
      if (!sink.Write({chunk.data(), filled * record_size})) return written;
      written += static_cast<int64_t>(filled);
      filled = 0;
    }
  }
  if (filled > 0) {
    if (!sink.Write({chunk.data(), filled * record_size})) return written;
    written += static_cast<int64_t>(filled);
  }
  return written;
}

}  // namespace tamrin
