// Writing a static table's data file and index file. Both are rewritten
// whole at every save: the data file holds the rows visible at the
// database timestamp in chain order, the index file the order of those rows
// in each ordered index, as positions in the data file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/error_reporter.h"
#include "engine/store/compare.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "platform/files.h"
#include "wire/values.h"

namespace tamrin {

namespace {

constexpr char kFileHeader[] = "##";
constexpr char kSectionHeader = '#';
constexpr int32_t kWrittenNameSize = 4;
constexpr size_t kWritePiece = 1 << 20;

// A file built beside its target and renamed over it once it is complete:
// a save that fails or is cut off leaves the previous file as it was. The
// temporary file gets a new name of its own every time, made so that a link
// planted beside the target is never followed.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string target) : target_(std::move(target)) {}
  ~ReplacementFile() {
    if (!pending_) return;
    file_.reset();
    // A leftover is removed at the next start-up.
    (void)host::RemoveFile(temp_);
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Open() {
    file_ = host::CreateTemporaryFile(target_ + ".tmp", &temp_);
    pending_ = file_ != nullptr;
    return pending_;
  }

  void Write(const void* bytes, size_t n) {
    if (ok_ && std::fwrite(bytes, 1, n, file_.get()) != n) ok_ = false;
  }
  void WriteInt(int32_t v) {
    uint8_t b[4];
    StoreValue(b, v);
    Write(b, sizeof b);
  }

  // Flushes and closes the temporary file; false when any write failed.
  bool Finish() {
    ok_ = ok_ && host::FlushToDisk(file_.get());
    if (std::fclose(file_.release()) != 0) ok_ = false;
    return ok_;
  }

  // Puts the finished file in place of the target.
  bool Commit() {
    if (!host::RenameFile(temp_, target_)) return false;
    pending_ = false;
    return true;
  }

  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  host::File file_;
  bool pending_ = false;
  bool ok_ = true;
};

// The data file positions of the written rows in the order of the
// attribute's ordered index, each once. While a transaction is open the
// index holds its versions (an updated row's new value, not the row's
// removed by a delete) and not all the rows that were written; the rows
// are then put in order by their written values, so the file still lists
// every written row once, sorted.
std::vector<int32_t> IndexOrder(const ATTRIBREC& a, const STORE& store,
                                const std::vector<int32_t>& written,
                                const std::vector<int32_t>& positions) {
  const int32_t n = static_cast<int32_t>(written.size());
  std::vector<int32_t> order;
  order.reserve(written.size());
  std::vector<bool> listed(written.size(), false);
  for (const auto& page : a.ordered_index->pages) {
    for (int32_t row : *page) {
      if (row < 0 || static_cast<size_t>(row) >= positions.size()) continue;
      int32_t position = positions[static_cast<size_t>(row)];
      if (position < 0 || position >= n || listed[static_cast<size_t>(position)]) continue;
      listed[static_cast<size_t>(position)] = true;
      order.push_back(position);
    }
  }
  if (static_cast<int32_t>(order.size()) == n) return order;

  order.clear();
  for (int32_t i = 0; i < n; ++i) order.push_back(i);
  auto value = [&](int32_t position) {
    return STORE_Data(store, written[static_cast<size_t>(position)]) + a.offset;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t x, int32_t y) { return CmpData(a.type, value(x), value(y)) < 0; });
  return order;
}

// The numbers as little-endian int32, in one write.
void WriteNumbers(ReplacementFile& file, const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return;
  const size_t size = numbers.size() * 4;
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  for (size_t i = 0; i < numbers.size(); ++i) StoreValue(bytes.get() + 4 * i, numbers[i]);
  file.Write(bytes.get(), size);
}

bool WriteIndexFile(ReplacementFile& file, const TABLEREC& table,
                    const std::vector<int32_t>& written, const std::vector<int32_t>& positions) {
  file.Write(kFileHeader, 2);
  file.WriteInt(static_cast<int32_t>(written.size()));
  table.attributes.ForEach([&](int32_t, const std::string& name, const ATTRIBREC& a) {
    if (a.index_count <= 0 || !a.ordered_index) return;
    file.Write(&kSectionHeader, 1);
    file.WriteInt(kWrittenNameSize);
    char head[kWrittenNameSize] = {};
    std::copy_n(name.data(), std::min(name.size(), sizeof head), head);
    file.Write(head, sizeof head);
    WriteNumbers(file, IndexOrder(a, table.store, written, positions));
  });
  return file.Finish();
}

void NoteSaved(const DBREC& db, STORE& store) {
  store.saved_changes = store.changes;
  store.saved_timestamp = db.timestamp;
}

// The table's files were written by the last save, and neither the rows,
// their versions, the ordered indexes nor the database timestamp have
// changed since: the save would write the same bytes again. (A table just
// loaded does not count: its chain runs the other way round from its file.)
bool SavedAsItIs(const DBREC& db, const TABLEREC& table) {
  const STORE& store = table.store;
  if (store.saved_changes != store.changes || store.saved_timestamp != db.timestamp) return false;
  // The files must still be there as files the engine can open; otherwise
  // the save runs and reports what stands in its way.
  auto openable = [](const std::string& path) {
    return host::IsRegularFile(path) && host::OpenFile(path, "rb") != nullptr;
  };
  if (!openable(TABLE_DataPath(db.name, table.name))) return false;
  return !TABLE_HasOrderedIndexes(table) || openable(TABLE_IndexPath(db.name, table.name));
}

}  // namespace

int DB_SaveTables(const DBREC& db) {
  if (!host::IsDirectory(DB_Directory(db.name))) return 0;
  int ok = 1;
  db.tables.ForEach([&](int32_t, const std::string&, TABLEREC& table) {
    if (ok && !TABLE_Save(db, table)) ok = 0;
  });
  return ok;
}

int TABLE_Save(const DBREC& db, TABLEREC& table) {
  if (table.static_flag != '1' || table.loaded != '1') return 1;
  if (!host::IsDirectory(DB_Directory(db.name))) return 0;

  STORE& store = table.store;
  if (SavedAsItIs(db, table)) return 1;
  ReplacementFile data(TABLE_DataPath(db.name, table.name));
  if (!data.Open()) {
    DB_Error("(TAMRIN) Data-file '%s' could not be created!\n",
             ENGINE_ShownPath(data.target()).c_str());
    return 0;
  }
  data.Write(kFileHeader, 2);
  data.WriteInt(store.row_size);

  // The data file position each row gets from this save (-1: not written),
  // by row number, for the index file.
  std::vector<int32_t> positions(store.rows.size(), -1);
  // Readers at the database timestamp see the committed rows: rows that an
  // open transaction inserted are not written, rows it deleted still are.
  std::vector<int32_t> written;
  // The images go out in large pieces: one copy from the rows into the
  // piece, one write per piece.
  std::vector<uint8_t> piece;
  const size_t row_bytes = static_cast<size_t>(std::max(store.row_size, 0));
  piece.reserve(std::max(kWritePiece, row_bytes));
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, db.timestamp); r != -1;
       r = STORE_NextRow(store, scan, db.timestamp)) {
    positions[static_cast<size_t>(r)] = static_cast<int32_t>(written.size());
    written.push_back(r);
    if (!piece.empty() && piece.size() + row_bytes > piece.capacity()) {
      data.Write(piece.data(), piece.size());
      piece.clear();
    }
    const uint8_t* image = STORE_Data(store, r);
    piece.insert(piece.end(), image, image + row_bytes);
  }
  if (!piece.empty()) data.Write(piece.data(), piece.size());
  if (!data.Finish()) return 0;

  if (!TABLE_HasOrderedIndexes(table)) {
    if (!data.Commit()) return 0;
    NoteSaved(db, store);
    return 1;
  }

  const std::string index_path = TABLE_IndexPath(db.name, table.name);
  ReplacementFile index(index_path);
  bool index_ok = index.Open();
  if (!index_ok)
    DB_Error("(TAMRIN) Index-file '%s' could not be created!\n",
             ENGINE_ShownPath(index_path).c_str());
  else
    index_ok = WriteIndexFile(index, table, written, positions);

  // The old index file describes the old rows: it goes before the new data
  // file takes their place, so the two never disagree on disk (a missing
  // index file only makes the next load rebuild the indexes).
  // Should it stay, the load sees it disagree with the data and rebuilds.
  if (host::IsRegularFile(index_path)) (void)host::RemoveFile(index_path);
  if (!data.Commit()) return 0;
  if (!index_ok) return 0;
  if (!index.Commit()) return 0;
  NoteSaved(db, store);
  return 1;
}

}  // namespace tamrin
