#include "wire/resdata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "wire/values.h"

namespace {

// Accounting figures of the memory total.
constexpr int64_t kInitTotal = 200500;
constexpr int64_t kRowGrowthTotal = int64_t{8} * RESDATA::kRowStep;        // 40,000
constexpr int64_t kColumnGrowthTotal = int64_t{9} * RESDATA::kColumnStep;  // 1,800
constexpr int64_t kCellPointerSize = 4;

template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

void Release(RESDATA_CellBuffer& cells) {
  cells = RESDATA_CellBuffer();
}

bool Initialised(const RESDATA& r) {
  return r.block_count > 0;
}

void EnsureInitialised(RESDATA& r) {
  if (!Initialised(r)) RESDATA_Init(r);
}

RESDATA::Block MakeBlock(RESDATA& r, int32_t n) {
  if (r.block_count >= r.block_limit) {
    DB_Error("(RESDATA) Out of memory (max = %d)\n", RESDATA::kMaxBlocks);
    ClientFaultExit();
  }
  // Its bytes are taken when something is first stored in it (Reserve).
  RESDATA::Block block;
  block.size = std::max(n, RESDATA::kBlockSize);
  r.memory_total += block.size;
  ++r.block_count;
  return block;
}

// Moves to the next block. After a Clear the next block already exists; when
// it is too small for the value that caused the move, a block of the value's
// own size is put in front of it, so the smaller block stays for later reuse.
void NewBlock(RESDATA& r, int32_t n) {
  int32_t next = r.current_block + 1;
  if (next == static_cast<int32_t>(r.blocks.size())) {
    r.blocks.push_back(MakeBlock(r, n));
  } else if (r.blocks[next].size < n) {
    RESDATA::Block block = MakeBlock(r, n);
    r.blocks.insert(r.blocks.begin() + next, std::move(block));
  }
  r.current_block = next;
  r.used = 0;
}

// Moves on to a block with room for n bytes when the current one has none.
void Room(RESDATA& r, int32_t n) {
  if (static_cast<int64_t>(r.used) + n >= r.blocks[r.current_block].size) NewBlock(r, n);
}

// Room for n bytes; the caller then commits what the value occupies (<= n).
// A block's memory is taken here, at its first use: a result whose values
// are all borrowed counts its blocks without ever taking them.
uint8_t* Reserve(RESDATA& r, int32_t n) {
  Room(r, n);
  RESDATA::Block& block = r.blocks[r.current_block];
  if (!block.bytes)
    block.bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(block.size));
  return block.bytes.get() + r.used;
}

const uint8_t* Store(RESDATA& r, const void* bytes, int32_t n) {
  uint8_t* p = Reserve(r, n);
  if (n > 0) std::memcpy(p, bytes, static_cast<size_t>(n));
  r.used += n;
  return p;
}

const char* StoreText(RESDATA& r, const char* text) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  return reinterpret_cast<const char*>(Store(r, text, static_cast<int32_t>(len + 1)));
}

// Lays the cells (and texts) out for the current column count; only a
// header added after rows were started changes it.
void Restride(RESDATA& r) {
  const int32_t columns = r.column_count;
  if (columns == r.stride) return;
  auto relaid = [&](auto& flat, auto empty) {
    std::remove_reference_t<decltype(flat)> wider;
    const size_t rows = r.stride > 0 ? flat.size() / static_cast<size_t>(r.stride) : 0;
    wider.assign(rows * static_cast<size_t>(columns), empty);
    for (size_t row = 0; row < rows; ++row)
      for (int32_t c = 0; c < std::min(r.stride, columns); ++c)
        wider[row * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
            flat[row * static_cast<size_t>(r.stride) + static_cast<size_t>(c)];
    flat = std::move(wider);
  };
  relaid(r.cells, RESDATA_Cell{});
  relaid(r.texts, static_cast<const char*>(nullptr));
  r.stride = columns;
}

void StartRowIfNeeded(RESDATA& r, const char* who) {
  if (r.column_count <= 0) {
    // Only a programming error fills a value before any column exists.
    DB_Error("%s No column defined\n", who);
    ClientFaultExit();
  }
  if (r.fill_position != 0) return;
  if (r.row_count == r.row_capacity) {
    r.row_capacity += RESDATA::kRowStep;
    r.row_order.resize(static_cast<size_t>(r.row_capacity), 0);
    r.memory_total += kRowGrowthTotal;
  }
  if (r.stride != r.column_count) Restride(r);
  // A row started before and left unfinished (a Clear between) is dropped.
  r.started_rows = r.row_count + 1;
  const size_t cells = static_cast<size_t>(r.started_rows) * static_cast<size_t>(r.stride);
  if (r.cells.size() >= cells) {
    r.cells.resize(cells);
    std::fill_n(r.cells.end() - r.stride, r.stride, RESDATA_Cell{});
  } else {
    r.cells.resize(cells);  // the new cells are empty
  }
  r.memory_total += kCellPointerSize * r.column_count;
}

// The cell of a started row.
RESDATA_Cell& ExistingCell(RESDATA& r, int32_t row, int32_t column) {
  if (r.stride != r.column_count) Restride(r);
  return r.cells[static_cast<size_t>(row) * static_cast<size_t>(r.stride) +
                 static_cast<size_t>(column)];
}

// The cell at the fill position of the row being filled.
RESDATA_Cell& FillCell(RESDATA& r) {
  return ExistingCell(r, r.row_count, r.fill_position);
}

void FinishValue(RESDATA& r) {
  ++r.fill_position;
  if (r.fill_position >= r.column_count) {
    ++r.row_count;
    r.fill_position = 0;
  }
}

// A cell of a complete row, for the XY fills; any other is an internal fault.
void CheckCell(const RESDATA& r, int32_t row, int32_t column, const char* who) {
  if (row >= 0 && row < r.row_count && column >= 0 && column < r.column_count) return;
  DB_Error("%s Invalid Row/Column\n", who);
  ClientFaultExit();
}

// A text value in the store, as the cell that holds it.
RESDATA_Cell TextCell(RESDATA& r, const char* text) {
  const char* stored = StoreText(r, text);
  return RESDATA_Cell{reinterpret_cast<const uint8_t*>(stored),
                      static_cast<int32_t>(std::strlen(stored) + 1)};
}

// Back to no rows, no columns and an empty store (the blocks stay as they are).
void ResetContents(RESDATA& r) {
  r.cells.clear();
  r.texts.clear();
  r.stride = 0;
  r.started_rows = 0;
  r.binary = 0;
  r.fill_position = 0;
  r.row_count = 0;
  r.column_count = 0;
  r.current_block = 0;
  r.used = 0;
  r.has_texts = false;
  r.cut_short = 0;
}

// How many bytes of a binary value of the column's type are kept; -1 when the
// value is malformed (a CHARACTER without NUL, a BINARY whose own length does
// not fit the bytes given).
int32_t Occupied(Token type, const uint8_t* bytes, int32_t n) {
  if (type == DBTK_CHARACTER) {
    const void* nul = n > 0 ? std::memchr(bytes, 0, static_cast<size_t>(n)) : nullptr;
    if (!nul) return -1;
    return static_cast<int32_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
  }
  if (type == DBTK_BINARY) {
    if (n < 2) return -1;
    int16_t m = LoadInt16(bytes);
    if (m < 0 || m + 2 > n) return -1;
    return m + 2;
  }
  return n;
}

// Copies a binary value of the column's type (or, borrowing, only takes its
// room); a malformed value is an internal fault (the engine fills only
// values of its own rows, the client checks each value of a response before
// it is filled).
RESDATA_Cell StoreBinary(RESDATA& r, Token type, const void* bytes, int32_t n, bool xy,
                         bool borrow = false) {
  if (n < 0) n = 0;
  const uint8_t* src = static_cast<const uint8_t*>(bytes);
  int32_t occupied = Occupied(type, src, n);
  if (occupied < 0) {
    if (type == DBTK_CHARACTER) {
      if (xy) {
        DB_Error("(RESDATA_XY_Fill_Binary) String too long\n");
      } else {
        std::string shown(reinterpret_cast<const char*>(src), static_cast<size_t>(n));
        DB_Error("(RESDATA_Fill_Binary) String too long ('%s[...]')\n", shown.c_str());
      }
    } else {
      DB_Error("%s Invalid BINARY length\n",
               xy ? "(RESDATA_XY_Fill_Binary)" : "(RESDATA_Fill_Binary)");
    }
    ClientFaultExit();
  }
  if (borrow) {
    Room(r, n);
    r.used += occupied;
    return RESDATA_Cell{src, occupied};
  }
  uint8_t* p = Reserve(r, n);
  r.used += occupied;
  if (occupied > 0) std::memcpy(p, src, static_cast<size_t>(occupied));
  return RESDATA_Cell{p, occupied};
}

}  // namespace

namespace {

// The cells of the latest large result set that went away, kept for the
// next one: a select of a whole table fills its cells and drops them once
// they are written, and the client then reads the answer into cells of the
// same count, which find their pages in place instead of taking (and
// zeroing) new ones. One buffer at most, the largest.
struct SpareCells {
  static constexpr size_t kFrom = (size_t{4} << 20) / sizeof(RESDATA_Cell);
  RESDATA_Cell* cells = nullptr;
  size_t capacity = 0;
  ~SpareCells() { DB_Free(cells); }
};

SpareCells& Spare() {
  static SpareCells spare;
  return spare;
}

// Gives a buffer back: kept as the spare when it is large and larger than
// the one kept, freed otherwise.
void Drop(RESDATA_Cell* cells, size_t capacity) {
  SpareCells& spare = Spare();
  if (capacity < SpareCells::kFrom || capacity <= spare.capacity) {
    DB_Free(cells);
    return;
  }
  DB_Free(spare.cells);
  spare.cells = cells;
  spare.capacity = capacity;
}

}  // namespace

RESDATA_CellBuffer& RESDATA_CellBuffer::operator=(RESDATA_CellBuffer&& other) noexcept {
  if (this != &other) {
    Drop(cells_, capacity_);
    cells_ = std::exchange(other.cells_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

RESDATA_CellBuffer::~RESDATA_CellBuffer() {
  Drop(cells_, capacity_);
}

void RESDATA_CellBuffer::reserve(size_t n) {
  if (n <= capacity_) return;
  SpareCells& spare = Spare();
  if (n >= SpareCells::kFrom && spare.capacity >= n) {
    RESDATA_Cell* taken = std::exchange(spare.cells, nullptr);
    const size_t taken_capacity = std::exchange(spare.capacity, 0);
    if (size_ > 0) std::memcpy(taken, cells_, size_ * sizeof(RESDATA_Cell));
    DB_Free(cells_);
    cells_ = taken;
    capacity_ = taken_capacity;
    return;
  }
  cells_ = static_cast<RESDATA_Cell*>(DB_Realloc(cells_, n * sizeof(RESDATA_Cell)));
  capacity_ = n;
}

void RESDATA_CellBuffer::resize(size_t n) {
  if (n > capacity_) reserve(std::max({n, 2 * capacity_, size_t{64}}));
  if (n > size_) std::fill(cells_ + size_, cells_ + n, RESDATA_Cell{});
  size_ = n;
}

void RESDATA_CellBuffer::assign(size_t n, RESDATA_Cell value) {
  clear();
  resize(n);
  std::fill(cells_, cells_ + n, value);
}

void RESDATA_CellBuffer::erase(RESDATA_Cell* first, RESDATA_Cell* last) {
  std::copy(last, end(), first);
  size_ -= static_cast<size_t>(last - first);
}

void RESDATA_InitEmpty(RESDATA& r) {
  int32_t limit = r.block_limit;
  r = RESDATA{};
  r.block_limit = limit;
}

void RESDATA_Init(RESDATA& r) {
  RESDATA_InitEmpty(r);
  r.shell = 0;
  RESDATA::Block first;
  first.size = RESDATA::kFirstBlockSize;
  first.bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(first.size));
  r.blocks.push_back(std::move(first));
  r.block_count = 1;
  r.current_block = 0;
  r.used = 0;
  r.column_capacity = RESDATA::kFirstColumns;
  r.names.reserve(RESDATA::kFirstColumns);
  r.types.reserve(RESDATA::kFirstColumns);
  r.sizes.reserve(RESDATA::kFirstColumns);
  r.row_capacity = RESDATA::kFirstRows;
  r.row_order.assign(RESDATA::kFirstRows, 0);
  r.memory_total = kInitTotal;
}

void RESDATA_Header_Data(RESDATA& r, const char* name, Token type, int32_t size) {
  EnsureInitialised(r);
  if (r.column_count == r.column_capacity) {
    r.column_capacity += RESDATA::kColumnStep;
    r.names.reserve(static_cast<size_t>(r.column_capacity));
    r.types.reserve(static_cast<size_t>(r.column_capacity));
    r.sizes.reserve(static_cast<size_t>(r.column_capacity));
    r.memory_total += kColumnGrowthTotal;
  }
  r.names.push_back(StoreText(r, name));
  r.types.push_back(type);
  r.sizes.push_back(size);
  ++r.column_count;
}

void RESDATA_Fill(RESDATA& r, const char* text) {
  EnsureInitialised(r);
  if (r.binary == 1) DB_Error("(RESDATA_Fill) Inkonsistent binary definition\n");
  StartRowIfNeeded(r, "(RESDATA_Fill)");
  FillCell(r) = TextCell(r, text);
  FinishValue(r);
}

void RESDATA_XY_Fill(RESDATA& r, int32_t row, int32_t column, const char* text) {
  CheckCell(r, row, column, "(RESDATA_XY_Fill)");
  if (r.binary == 1) DB_Error("(RESDATA_XY_Fill) Inkonsistent binary definition\n");
  ExistingCell(r, row, column) = TextCell(r, text);
}

namespace {

// Before the next binary value (or row of them): the result becomes binary,
// with a warning when text values came before, and the row is started.
void BeginBinaryValue(RESDATA& r) {
  EnsureInitialised(r);
  if (r.binary == 0 && (r.fill_position > 0 || r.row_count > 0))
    DB_Error("(RESDATA_Fill_Binary) Inkonsistent binary definition\n");
  r.binary = 1;
  StartRowIfNeeded(r, "(RESDATA_Fill_Binary)");
}

// The next binary value, copied into the store or, borrowed, pointed at.
void FillBinary(RESDATA& r, const void* bytes, int32_t n, bool borrowed) {
  BeginBinaryValue(r);
  Token type = r.types[static_cast<size_t>(r.fill_position)];
  RESDATA_Cell cell = StoreBinary(r, type, bytes, n, false, borrowed);
  FillCell(r) = cell;
  FinishValue(r);
}

}  // namespace

void RESDATA_Fill_Binary(RESDATA& r, const void* bytes, int32_t n) {
  FillBinary(r, bytes, n, false);
}

void RESDATA_Fill_Borrowed(RESDATA& r, const void* bytes, int32_t n) {
  FillBinary(r, bytes, n, true);
}

void RESDATA_Fill_InPlace(RESDATA& r, RESDATA_Cell cell) {
  BeginBinaryValue(r);
  FillCell(r) = cell;
  FinishValue(r);
}

void RESDATA_Fill_BorrowedRow(RESDATA& r, std::span<const uint8_t* const> values,
                              std::span<const int32_t> sizes) {
  EnsureInitialised(r);
  if (r.fill_position != 0 || r.column_count <= 0) {
    for (size_t c = 0; c < values.size(); ++c) RESDATA_Fill_Borrowed(r, values[c], sizes[c]);
    return;
  }
  BeginBinaryValue(r);
  RESDATA_Cell* cells = &ExistingCell(r, r.row_count, 0);
  for (int32_t c = 0; c < r.column_count; ++c)
    cells[c] = StoreBinary(r, r.types[static_cast<size_t>(c)], values[static_cast<size_t>(c)],
                           sizes[static_cast<size_t>(c)], false, true);
  ++r.row_count;
}

void RESDATA_Fill_InPlaceRow(RESDATA& r, std::span<const RESDATA_Cell> row) {
  EnsureInitialised(r);
  if (r.fill_position != 0 || r.column_count <= 0) {
    for (const RESDATA_Cell& cell : row) RESDATA_Fill_InPlace(r, cell);
    return;
  }
  BeginBinaryValue(r);
  std::copy_n(row.begin(), r.column_count, &ExistingCell(r, r.row_count, 0));
  ++r.row_count;
}

void RESDATA_XY_Fill_Binary(RESDATA& r, int32_t row, int32_t column, const void* bytes, int32_t n) {
  CheckCell(r, row, column, "(RESDATA_XY_Fill_Binary)");
  if (r.binary == 0 && !(row == 0 && column == 0))
    DB_Error("(RESDATA_XY_Fill_Binary) Inkonsistent binary definition\n");
  Token type = r.types[static_cast<size_t>(column)];
  RESDATA_Cell cell = StoreBinary(r, type, bytes, n, true);
  ExistingCell(r, row, column) = cell;
}

void RESDATA_Fill_Null(RESDATA& r) {
  EnsureInitialised(r);
  StartRowIfNeeded(r, "(RESDATA_Fill_Null)");
  FillCell(r) = RESDATA_Cell{};
  FinishValue(r);
}

void RESDATA_SetText(RESDATA& r, int32_t row, int32_t column, const char* text) {
  if (row < 0 || row >= r.started_rows || column < 0 || column >= r.column_count) {
    DB_Error("(RESDATA_SetText) Invalid Row/Column\n");
    ClientFaultExit();
  }
  Restride(r);
  // Rows started after the first text get their slots when a text arrives.
  const size_t at =
      static_cast<size_t>(row) * static_cast<size_t>(r.stride) + static_cast<size_t>(column);
  if (r.texts.size() <= at)
    r.texts.resize((static_cast<size_t>(row) + 1) * static_cast<size_t>(r.stride), nullptr);
  r.has_texts = true;
  r.texts[at] = StoreText(r, text);
}

void RESDATA_DelRow(RESDATA& r, int32_t row) {
  if (row < 0 || row >= r.row_count) {
    DB_Error("(RESDATA) Invalid row-parameter in RESDATA_DelRow\n");
    return;
  }
  Restride(r);
  auto first = r.cells.begin() + static_cast<ptrdiff_t>(row) * r.stride;
  r.cells.erase(first, first + r.stride);
  --r.started_rows;
  r.memory_total -= kCellPointerSize * r.column_count;
  --r.row_count;
}

void RESDATA_KeepRows(RESDATA& r, std::span<const uint8_t> keep) {
  Restride(r);
  const size_t stride = static_cast<size_t>(r.stride);
  size_t out = 0;
  int32_t removed = 0;
  for (size_t row = 0; row < static_cast<size_t>(r.row_count); ++row) {
    if (!keep[row]) {
      ++removed;
      continue;
    }
    if (out != row)
      std::copy_n(r.cells.begin() + static_cast<ptrdiff_t>(row * stride), stride,
                  r.cells.begin() + static_cast<ptrdiff_t>(out * stride));
    ++out;
  }
  // The row being filled, if any, moves up with the rest.
  const size_t started = static_cast<size_t>(r.started_rows);
  for (size_t row = static_cast<size_t>(r.row_count); row < started; ++row, ++out)
    std::copy_n(r.cells.begin() + static_cast<ptrdiff_t>(row * stride), stride,
                r.cells.begin() + static_cast<ptrdiff_t>(out * stride));
  r.cells.resize(out * stride);
  r.started_rows = static_cast<int32_t>(out);
  r.row_count -= removed;
  r.memory_total -= static_cast<int64_t>(kCellPointerSize) * r.column_count * removed;
}

void RESDATA_Clear(RESDATA& r) {
  if (!Initialised(r)) {
    RESDATA_Init(r);
    return;
  }
  r.shell = 0;
  r.names.clear();
  r.types.clear();
  r.sizes.clear();
  ResetContents(r);
  int64_t block_bytes = 0;
  for (const RESDATA::Block& b : r.blocks) block_bytes += b.size;
  r.memory_total = 5 * static_cast<int64_t>(r.column_capacity) +
                   8 * static_cast<int64_t>(r.row_capacity) + block_bytes;
}

void RESDATA_ReserveRows(RESDATA& r, int32_t rows) {
  if (rows <= 0 || r.column_count <= 0) return;
  r.cells.reserve(static_cast<size_t>(rows) * static_cast<size_t>(r.column_count));
}

void RESDATA_Free(RESDATA& r) {
  if (r.shell == 1) return;
  Release(r.cells);
  Release(r.row_order);
  Release(r.texts);
  Release(r.names);
  Release(r.types);
  Release(r.sizes);
  Release(r.blocks);
  ResetContents(r);
  r.block_count = -1;
  r.column_capacity = -1;
  r.row_capacity = -1;
  r.memory_total = 0;
}

bool RESDATA_WouldExhaust(const RESDATA& r, std::span<const int32_t> lengths) {
  // Values that all fit the current block take no block at all (each one is
  // reserved at most the sum's end): the answer of nearly every row.
  if (Initialised(r)) {
    int64_t end = r.used;
    for (int32_t n : lengths) end += std::max(n, 0);
    if (end < r.blocks[static_cast<size_t>(r.current_block)].size) return false;
  }
  // Walks the same moves as Reserve and NewBlock without changing anything.
  int64_t size = RESDATA::kFirstBlockSize;
  int64_t used = 0;
  int32_t next_existing = 1;
  int32_t count = 1;
  if (Initialised(r)) {
    size = r.blocks[r.current_block].size;
    used = r.used;
    next_existing = r.current_block + 1;
    count = r.block_count;
  }
  const int32_t existing = Initialised(r) ? static_cast<int32_t>(r.blocks.size()) : 1;
  for (int32_t n : lengths) {
    if (n < 0) n = 0;
    if (used + n >= size) {
      if (next_existing < existing && r.blocks[next_existing].size >= n) {
        size = r.blocks[next_existing].size;
        ++next_existing;
      } else {
        if (count >= r.block_limit) return true;
        ++count;
        size = std::max(n, RESDATA::kBlockSize);
      }
      used = 0;
    }
    used += n;
  }
  return false;
}

bool RESDATA_WouldExhaust(const RESDATA& r, int32_t n) {
  return RESDATA_WouldExhaust(r, std::span<const int32_t>(&n, 1));
}

const uint8_t* RESDATA_Value(const RESDATA& r, int32_t row, int32_t column) {
  return RESDATA_CellAt(r, row, column).bytes;
}

const char* RESDATA_Text(const RESDATA& r, int32_t row, int32_t column) {
  if (!r.has_texts || row < 0 || column < 0 || column >= r.stride) return nullptr;
  const size_t at =
      static_cast<size_t>(row) * static_cast<size_t>(r.stride) + static_cast<size_t>(column);
  return at < r.texts.size() ? r.texts[at] : nullptr;
}
