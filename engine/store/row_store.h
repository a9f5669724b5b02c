#pragma once
// The row store of one table and its indexes. A STORE is an array of row
// headers, each with its own row image; a chain through the rows that exist
// (most recently inserted first), a free chain for reuse, and an update
// version hanging off a row while an update is pending. Unique indexes are
// hash tables of row numbers (IDXHASH); ordered indexes (IDXSORT, one per
// indexed attribute) keep row numbers sorted by value in pages.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/store/bucket_table.h"
#include "engine/store/idxarray.h"
#include "engine/store/key_map.h"
#include "engine/store/ptrlist.h"
#include "platform/large_memory.h"
#include "wire/tokens.h"

namespace tamrin {

struct ATTRIBREC;
struct UNIQUEIDX;
struct TABLEREC;

inline constexpr int32_t kNoTimestamp = -1;

// A row image. The store cuts its images from large blocks it owns, so a
// table of many rows makes few allocations; an image of its own (a test's,
// say) is freed with its header.
struct StoredImageDeleter {
  bool owned = true;
  StoredImageDeleter() = default;
  StoredImageDeleter(std::default_delete<uint8_t[]>) {}
  explicit StoredImageDeleter(bool owned_image) : owned(owned_image) {}
  void operator()(uint8_t* image) const {
    if (owned) std::default_delete<uint8_t[]>()(image);
  }
};
using StoredImage = std::unique_ptr<uint8_t[], StoredImageDeleter>;

struct ROWHDR {
  int32_t insert_ts = kNoTimestamp;  // -1 for an update version
  int32_t delete_ts = kNoTimestamp;
  int32_t update_ts = kNoTimestamp;  // set on an update version
  int32_t previous = -1;             // row chain or free chain
  int32_t next = -1;
  int32_t before = -1;  // update version: the row it replaces
  int32_t after = -1;   // row with a pending update: its update version
  int32_t row_number = -1;
  StoredImage data;  // row_size bytes, kept when the header is reused
  // The data file position a save gives the row lives in that save only
  // (table_file_save.cpp), not in every header.
};

// A non-unique index: the attributes it names, in index order.
using AttribList = PTRLIST<ATTRIBREC*>;

// Row numbers are what indexes and row lists hold. Taking a header may move
// the header array, so keep row numbers, not ROWHDR references, across
// STORE_NewRow and STORE_Change; row images (data) never move.
struct STORE {
  // Indexed by row number; rows.size() is the count.
  std::vector<ROWHDR, host::LargeArrayAllocator<ROWHDR>> rows;
  int32_t capacity = -1;  // headers allocated; -1 = none yet
  int32_t row_size = -1;  // -1 until the table's attributes are known
  int32_t chain_head = -1;
  int32_t free_head = -1;
  int32_t free_count = 0;           // headers on the free chain
  IDXARRAY<AttribList> non_unique;  // index name -> attribute list
  IDXARRAY<UNIQUEIDX> unique;       // index name -> unique index
  // The rows of the newest state (what a reader at or above every timestamp
  // of the store sees), kept by every change of the rows so that a count of
  // all rows needs no walk; and the highest timestamp set on a row since
  // STORE_Init or STORE_Free, which tells such readers apart.
  int32_t newest_rows = 0;
  int32_t highest_timestamp = kNoTimestamp;
  // Counts every change of the rows, their versions and the ordered indexes
  // (it only grows, also across STORE_Free), and what it was, with the
  // database timestamp, when the table's files were last written: a save
  // that finds both as they were then would write the same bytes again.
  uint64_t changes = 0;
  uint64_t saved_changes = kNeverSaved;
  // The blocks the row images are cut from, and how many images of the
  // last one are still free. Released only with all rows (STORE_Free).
  std::vector<host::LargeBlock> image_blocks;
  size_t images_left = 0;
  int32_t saved_timestamp = kNoTimestamp;
  static constexpr uint64_t kNeverSaved = UINT64_MAX;
};

inline void STORE_NoteChange(STORE& store) {
  ++store.changes;
}

void STORE_Init(STORE& store);
// A new row at the chain head; row image zero-filled, fresh or reused.
int32_t STORE_NewRow(STORE& store, int32_t insert_ts);
// Room for this many more headers, so a bulk load moves them at most once.
void STORE_Reserve(STORE& store, int32_t more_rows);
// Unlinks the row and puts it at the front of the free chain. A row with an
// update version hands its place in the chain to the version; an update
// version only detaches from its row.
void STORE_FreeRow(STORE& store, int32_t row);
// Scans keep their own position, so scans of one store never disturb each
// other: start with STORE_Rewind, then STORE_NextRow until it returns -1.
[[nodiscard]] int32_t STORE_Rewind(const STORE& store);
// The next row visible at the timestamp (-1: no timestamp, the newest
// state), or -1 at the end. An update version is seen only by readers whose
// timestamp is not below its update timestamp.
[[nodiscard]] int32_t STORE_NextRow(const STORE& store, int32_t& scan_position, int32_t ts);
// The row's update version (created when needed, with a copy of the row's
// image) with its update timestamp set. A row that already has an update
// version is an internal fault that ends the process.
int32_t STORE_Change(STORE& store, int32_t row, int32_t ts);
// Releases every row and every unique index; the store is empty (its row
// size stays).
void STORE_Free(STORE& store);
// Sets the delete timestamp of a row or update version. Timestamps of rows
// change only through the STORE_ operations, so the kept count stays exact.
void STORE_SetDeleteTimestamp(STORE& store, int32_t row, int32_t ts);
// The number of rows STORE_NextRow yields at the timestamp: the kept count
// for readers without timestamp or at or above every timestamp of the store,
// else a walk.
[[nodiscard]] int32_t STORE_CountVisible(const STORE& store, int32_t ts);
// Counts the newest state anew; for operations that rework the chain as a
// whole (commit and rollback).
void STORE_RecountRows(STORE& store);
// The header of a row number, the one way to reach it.
// REQUIRES: 0 <= row < store.rows.size(). The reference lasts until the next
// STORE_NewRow or STORE_Change (see above).
inline ROWHDR& STORE_Row(STORE& store, int32_t row) {
  return store.rows[static_cast<size_t>(row)];
}
inline const ROWHDR& STORE_Row(const STORE& store, int32_t row) {
  return store.rows[static_cast<size_t>(row)];
}
inline uint8_t* STORE_Data(STORE& store, int32_t row) {
  return STORE_Row(store, row).data.get();
}
inline const uint8_t* STORE_Data(const STORE& store, int32_t row) {
  return STORE_Row(store, row).data.get();
}

// Hash table of row numbers. A bucket keeps its entries in insertion order;
// removal moves the bucket's last entry into the freed place.
struct IDXHASH {
  BucketTable buckets;
  int32_t size = -1;
  int32_t count = 0;
  // Where each row sits in its bucket (-1: not in the hash), so that removal
  // needs no walk through a long bucket. Once a row is entered twice the
  // hash walks its buckets instead.
  std::vector<int32_t> slot_of_row;
  bool repeated_rows = false;
};

void IDXHASH_New(IDXHASH& hash, int32_t size);
void IDXHASH_Add(IDXHASH& hash, uint32_t value, int32_t row);
[[nodiscard]] int IDXHASH_Remove(IDXHASH& hash, uint32_t value, int32_t row);
// The rows of the value's bucket, valid until the hash changes.
BucketTable::View IDXHASH_Bucket(const IDXHASH& hash, uint32_t value);
void IDXHASH_Clear(IDXHASH& hash);
void IDXHASH_Free(IDXHASH& hash);

inline constexpr int32_t kUniqueHashFirstSize = 1003;
inline constexpr int32_t kUniqueHashMiddleSize = 30011;
inline constexpr int32_t kUniqueHashLastSize = 300017;

// A unique index. Change its hash only through the UNIQUE_ operations: they
// keep the key map in step with it.
struct UNIQUEIDX {
  PTRLIST<ATTRIBREC*> attributes;
  IDXHASH hash;
  // The rows of the hash by a strong hash of their key (CHARACTER values up
  // to their end without trailing blanks, other values byte for byte). The
  // bucket hash looks at no more than 15 bytes of a text, so keys with a
  // common beginning share a bucket; the key map finds equal keys at once.
  // It holds exactly the rows of the hash, so a bulk load leaves it to be
  // built from them at its first use (keys_pending): a table loaded and
  // only read never pays for it. Built lazily, hence mutable.
  mutable KeyMap by_key;
  mutable bool keys_pending = false;
  // Look-ups answered by a scan of the rows while the map waits: a table
  // loaded and then looked up a few times (one entry added and saved) is
  // spared the build, which costs as much as several scans.
  mutable int32_t scans_while_pending = 0;
};

// The bucket hash of a key: UNIQUE_Hash runs UNIQUE_HashValue over the
// index's attributes in order, starting at 0. A CHARACTER value is read no
// further than its terminating zero byte, so a short constant may be hashed.
uint32_t UNIQUE_HashValue(uint32_t hash, Token type, int32_t size, const uint8_t* value);
uint32_t UNIQUE_Hash(const UNIQUEIDX& index, const uint8_t* row_data);
// 0 when afterwards an index below the largest hash size holds more entries than buckets.
[[nodiscard]] int UNIQUE_AddRow(STORE& store, int32_t row);
// Every unique index gets the next hash size and is filled anew with the rows
// visible at the timestamp.
void UNIQUE_Grow(STORE& store, int32_t timestamp);
// A bulk load looks no key up: from here on the key maps of the store's
// unique indexes are left empty and built from their hashes when first
// needed (a check, a probe, a removal).
void UNIQUE_DeferKeyMaps(STORE& store);
// Empties every unique index of the store (its hash and its key map together).
void UNIQUE_Clear(STORE& store);
// A row missing from an index is an internal fault that ends the process.
void UNIQUE_RemoveRow(STORE& store, int32_t row);
// 0 when some unique index holds another row with equal key bytes.
[[nodiscard]] int UNIQUE_Check(const STORE& store, int32_t row);
// Probe of a one-attribute unique index with a value: the first row of the
// value's bucket whose key equals it (CHARACTER by CmpStrg, other types byte
// for byte over the attribute's size), or -1.
[[nodiscard]] int32_t UNIQUE_Probe(const STORE& store, const UNIQUEIDX& index,
                                   const uint8_t* value);

// Ordered index of one attribute: pages of at most 2000 row numbers, sorted
// over all pages by the attribute's value. Change it only through the
// IDXSORT_ operations; reading the pages in order is free.
struct IDXSORT {
  static constexpr int32_t kPageEntries = 2000;
  static constexpr int32_t kLoadedPageEntries = 1333;
  using Page = std::vector<int32_t>;
  std::vector<std::unique_ptr<Page>> pages;
  int32_t page_capacity = 5;
  Token type = 0;
  int32_t offset = 0;
  STORE* store = nullptr;
  // The page that holds each row (null: not in the index), so that removal
  // does not walk through many pages of equal values. Once a row is entered
  // twice the index walks its pages instead.
  std::vector<Page*> page_of_row;
  bool repeated_rows = false;
};

void IDXSORT_Init(IDXSORT& index, Token type, int32_t offset, STORE* store);
// The value is the attribute's value of the row (or one equal to it).
void IDXSORT_Insert(IDXSORT& ix, const uint8_t* value, int32_t row);
// Leaves the index unchanged when the row is not in it.
void IDXSORT_Remove(IDXSORT& ix, const uint8_t* value, int32_t row);
// Empties the index and inserts every row visible at the timestamp.
void IDXSORT_Rebuild(IDXSORT& ix, int32_t timestamp);
// Appends the rows whose value stands in the relation ('N','O','P','Q','R')
// to the value, in index order; 0 for an empty index or another relation.
[[nodiscard]] int IDXSORT_Select(const IDXSORT& ix, Token relation, const uint8_t* value,
                                 RowList& out);
// Appends the rows from the first entry not below low up to the last entry
// not above high; 0 for an empty index.
[[nodiscard]] int IDXSORT_Between(const IDXSORT& ix, const uint8_t* low, const uint8_t* high,
                                  RowList& out);
[[nodiscard]] int32_t IDXSORT_Count(const IDXSORT& ix);
// Returns every page to the engine-wide page pool.
void IDXSORT_Empty(IDXSORT& ix);
// Fills the empty index with rows in the given order, in pages of 1333
// entries (the order read from an index file). 0, leaving the index empty,
// when a number is no row of the store or comes twice.
[[nodiscard]] int IDXSORT_Load(IDXSORT& ix, std::span<const int32_t> rows);

// The ordered index of every attribute of the table whose index count is above 0.
void ORDERED_AddRow(TABLEREC& table, int32_t row);
void ORDERED_RemoveRow(TABLEREC& table, int32_t row);

// The engine-wide pool of empty pages of ordered indexes.
std::unique_ptr<IDXSORT::Page> PagePool_Take();
void PagePool_Give(std::unique_ptr<IDXSORT::Page> page);
void PagePool_Empty();
[[nodiscard]] int32_t PagePool_Count();

}  // namespace tamrin
