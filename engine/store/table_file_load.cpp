// Reading a static table's data file and index file back into its store.
// Both files come from the disk and are checked before anything in them
// is used: sizes, counts and row numbers are bounded by what was read, and
// an index file that does not describe the rows just read only costs a
// rebuild of the ordered indexes.
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/store/compare.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "platform/file_map.h"
#include "platform/files.h"
#include "wire/values.h"

namespace tamrin {

namespace {

constexpr int32_t kNameSizeLimit = 100;
// Row numbers are int32 and one more header is taken after the last row.
constexpr size_t kMaxRows = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 1;

// Bounded reads from the bytes of a file.
class FileReader {
 public:
  explicit FileReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Take(const char* text, size_t n) {
    if (Left() < n || std::memcmp(bytes_.data() + pos_, text, n) != 0) return false;
    pos_ += n;
    return true;
  }
  bool Int(int32_t& v) {
    if (Left() < 4) return false;
    v = LoadInt32(bytes_.data() + pos_);
    pos_ += 4;
    return true;
  }
  const uint8_t* Bytes(size_t n) {
    if (Left() < n) return nullptr;
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  size_t Left() const { return bytes_.size() - pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

bool Exists(const std::string& path) {
  return host::IsRegularFile(path) || host::IsDirectory(path);
}

// A value whose length the row cannot hold would send readers past the
// row: a CHARACTER value ends within its bytes, a BINARY length fits them.
const ATTRIBREC* InvalidValue(const TABLEREC& table, const uint8_t* row) {
  const ATTRIBREC* bad = nullptr;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (bad) return;
    const uint8_t* value = row + a.offset;
    if (a.type == DBTK_CHARACTER) {
      if (!std::memchr(value, 0, static_cast<size_t>(a.size))) bad = &a;
    } else if (a.type == DBTK_BINARY) {
      int16_t length = LoadInt16(value);
      if (length < 0 || length > a.size - 2) bad = &a;
    }
  });
  return bad;
}

// Compares like strncmp: at most `size` characters, up to a zero byte.
bool SameNameHead(const uint8_t* head, int32_t size, const std::string& name) {
  for (int32_t i = 0; i < size; ++i) {
    char want = static_cast<size_t>(i) < name.size() ? name[static_cast<size_t>(i)] : '\0';
    if (static_cast<char>(head[i]) != want) return false;
    if (want == '\0') return true;
  }
  return true;
}

class IndexFileLoader {
 public:
  IndexFileLoader(TABLEREC& table, std::string path, const std::vector<int32_t>& file_rows)
      : table_(table), path_(std::move(path)), file_rows_(file_rows) {}

  // Fills every ordered index from the file; false (after a warning where
  // one is due) when the file cannot serve, leaving the indexes to rebuild.
  bool Load() {
    std::optional<host::FileMap> file = host::FileMap::Open(path_);
    if (!file) return false;
    FileReader in(file->bytes());
    if (!in.Take("##", 2)) return Warn("unexpected end of file (##-header missing)");
    int32_t n = 0;
    if (!in.Int(n)) return Warn("unexpected end of file (row-size missing)");
    if (static_cast<size_t>(n) != file_rows_.size() || n < 0) {
      DB_Error("(TAMRIN) Warning: Index-file '%s' lists %d rows, the data-file holds %d!\n",
               ENGINE_ShownPath(path_).c_str(), n, static_cast<int32_t>(file_rows_.size()));
      return false;
    }
    bool ok = true;
    table_.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
      if (ok && a.index_count > 0 && a.ordered_index) ok = LoadSection(in, a);
    });
    return ok;
  }

 private:
  // "(TAMRIN) Warning: Index-file '<path>' <what>!"
  bool Warn(const char* what) {
    DB_Error("(TAMRIN) Warning: Index-file '%s' %s!\n", ENGINE_ShownPath(path_).c_str(), what);
    return false;
  }

  bool LoadSection(FileReader& in, ATTRIBREC& a) {
    if (!in.Take("#", 1)) return Warn("unexpected end of file (#-header missing)");
    int32_t name_size = 0;
    if (!in.Int(name_size)) return Warn("unexpected end of file (name-size missing)");
    if (name_size < 0 || name_size >= kNameSizeLimit) {
      DB_Error("(TAMRIN) Warning: Index-file '%s' invalid name-size (%d)!\n",
               ENGINE_ShownPath(path_).c_str(), name_size);
      return false;
    }
    const uint8_t* head = in.Bytes(static_cast<size_t>(name_size));
    if (!head) return false;
    if (!SameNameHead(head, name_size, a.name)) {
      const char* found = reinterpret_cast<const char*>(head);
      std::string shown(found, strnlen(found, static_cast<size_t>(name_size)));
      DB_Error("(TAMRIN) Warning: Index-file '%s' index for attrib '%s' expected (found '%s')!\n",
               ENGINE_ShownPath(path_).c_str(), a.name.c_str(), shown.c_str());
      return false;
    }
    const uint8_t* numbers = in.Bytes(file_rows_.size() * 4);
    if (!numbers) {
      DB_Error("(TAMRIN) Warning: Index-file '%s' unexpected end of file reading index '%s'!\n",
               ENGINE_ShownPath(path_).c_str(), a.name.c_str());
      return false;
    }
    std::vector<int32_t> rows;
    if (!RowsInOrder(a, numbers, rows) || !IDXSORT_Load(*a.ordered_index, rows)) {
      DB_Error("(TAMRIN) Warning: Index-file '%s' index '%s' does not match the data-file!\n",
               ENGINE_ShownPath(path_).c_str(), a.name.c_str());
      return false;
    }
    return true;
  }

  // The rows of the listed data file positions: every position once, in
  // the order of the attribute's values (what searches in the index rely on).
  bool RowsInOrder(const ATTRIBREC& a, const uint8_t* numbers, std::vector<int32_t>& rows) {
    const size_t n = file_rows_.size();
    std::vector<bool> listed(n, false);
    rows.reserve(n);
    const STORE& store = table_.store;
    const uint8_t* previous = nullptr;
    for (size_t i = 0; i < n; ++i) {
      int32_t position = LoadInt32(numbers + 4 * i);
      if (position < 0 || static_cast<size_t>(position) >= n) return false;
      if (listed[static_cast<size_t>(position)]) return false;
      listed[static_cast<size_t>(position)] = true;
      int32_t row = file_rows_[static_cast<size_t>(position)];
      const uint8_t* value = STORE_Data(store, row) + a.offset;
      if (previous && CmpData(a.type, previous, value) > 0) return false;
      previous = value;
      rows.push_back(row);
    }
    return true;
  }

  TABLEREC& table_;
  std::string path_;
  const std::vector<int32_t>& file_rows_;
};

void RebuildOrderedIndexes(TABLEREC& table, int32_t timestamp) {
  table.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index) IDXSORT_Rebuild(*a.ordered_index, timestamp);
  });
}

}  // namespace

int TABLE_Load(const DBREC& db, TABLEREC& table) {
  if (table.static_flag != '1') return 1;
  if (!host::IsDirectory(DB_Directory(db.name))) return 0;

  const std::string path = TABLE_DataPath(db.name, table.name);
  // Mapped, not copied: the rows go from the file's pages into their images.
  std::optional<host::FileMap> file;
  if (host::IsRegularFile(path)) file = host::FileMap::Open(path);
  if (!file) {
    DB_Error("(TAMRIN) Warning: Data-file '%s' could not be opened!\n",
             ENGINE_ShownPath(path).c_str());
    // Only a missing file means an empty table. A file that is there but
    // cannot be read would otherwise be replaced by the empty table at the
    // next save.
    return Exists(path) ? 0 : 1;
  }

  STORE& store = table.store;
  const int32_t row_size = store.row_size;
  const std::span<const uint8_t> b = file->bytes();
  size_t start = 0;
  const bool header = b.size() >= 2 && b[0] == '#' && b[1] == '#';
  if (header) {
    if (b.size() < 6) {
      DB_Error("(TAMRIN) Warning: Data-file '%s' unexpected end of file (row-size missing)!\n",
               ENGINE_ShownPath(path).c_str());
      return 0;
    }
    if (LoadInt32(b.data() + 2) != row_size) {
      DB_Error("(TAMRIN) Warning: Data-file '%s' different row size for table '%s'!\n",
               ENGINE_ShownPath(path).c_str(), table.name.c_str());
      return 0;
    }
    start = 6;
  }

  // A short last row (a partly written file) is dropped.
  const size_t count = row_size > 0 ? (b.size() - start) / static_cast<size_t>(row_size) : 0;
  if (count > kMaxRows) {
    DB_Error("(TAMRIN) Warning: Data-file '%s' too many rows for table '%s'!\n",
             ENGINE_ShownPath(path).c_str(), table.name.c_str());
    return 0;
  }
  auto row_bytes = [&](size_t i) { return b.data() + start + i * static_cast<size_t>(row_size); };
  // Every row is checked before the first enters the store, so a bad file
  // leaves the table empty and the file as it is.
  for (size_t i = 0; i < count; ++i) {
    if (const ATTRIBREC* bad = InvalidValue(table, row_bytes(i))) {
      DB_Error("(TAMRIN) Warning: Data-file '%s' invalid value of attribute '%s' in row %d!\n",
               ENGINE_ShownPath(path).c_str(), bad->name.c_str(), static_cast<int32_t>(i));
      return 0;
    }
  }

  const int32_t ts = db.timestamp;
  std::vector<int32_t> file_rows;
  file_rows.reserve(count);
  // The file tells how many rows come: the headers make room for them once
  // (and for the header of the read that finds the end).
  STORE_Reserve(store, static_cast<int32_t>(count) + 1);
  {
    // Loading looks no key up: the key maps are built at their first use.
    UNIQUE_DeferKeyMaps(store);
    for (size_t i = 0; i < count; ++i) {
      int32_t r = STORE_NewRow(store, ts);
      std::memcpy(STORE_Data(store, r), row_bytes(i), static_cast<size_t>(row_size));
      // Loading does not test uniqueness.
      if (!UNIQUE_AddRow(store, r)) UNIQUE_Grow(store, ts);
      if (!header) ORDERED_AddRow(table, r);
      file_rows.push_back(r);
    }
    // The header taken for the read that found the end goes back to the free list.
    STORE_FreeRow(store, STORE_NewRow(store, ts));
  }

  if (header && TABLE_HasOrderedIndexes(table)) {
    IndexFileLoader index(table, TABLE_IndexPath(db.name, table.name), file_rows);
    if (!index.Load()) RebuildOrderedIndexes(table, ts);
  }
  return 1;
}

}  // namespace tamrin
