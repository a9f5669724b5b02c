// Unique indexes: hash tables of row numbers that catch duplicate keys.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "common/error_reporter.h"
#include "common/text_scan.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/row_store.h"

namespace tamrin {

namespace {

// IDXHASH_New falls back to this bucket count when it is asked for 10 or fewer.
constexpr int32_t kSmallestHashSize = 11;
constexpr uint32_t kCharFactor = 300017;
constexpr uint32_t kBlankHash = 32 * kCharFactor;  // 9600544
// Texts that agree in their first 15 bytes share a bucket; by_key, which covers the whole text,
// still tells them apart.
constexpr int32_t kHashedTextBytes = 15;

size_t BucketOf(const IDXHASH& hash, uint32_t value) {
  return value % static_cast<uint32_t>(hash.size);
}

// Records where in its bucket a row sits, so that IDXHASH_Remove need not search. The array grows
// by half its length beyond the need: with 10 entries, row 10 makes it 10 + 1 + 5 = 16, the new
// ones -1.
void NoteSlot(IDXHASH& hash, int32_t row, int32_t slot) {
  if (hash.repeated_rows || row < 0) return;
  if (static_cast<size_t>(row) >= hash.slot_of_row.size())
    hash.slot_of_row.resize(static_cast<size_t>(row) + 1 + hash.slot_of_row.size() / 2, -1);
  hash.slot_of_row[static_cast<size_t>(row)] = slot;
}

int32_t SlotOf(const IDXHASH& hash, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= hash.slot_of_row.size()) return -1;
  return hash.slot_of_row[static_cast<size_t>(row)];
}

// The text of a CHARACTER value as CmpStrg sees it for equality: up to its
// end (or the bound), without trailing blanks.
std::string_view TextKey(const uint8_t* value, size_t bound) {
  const char* p = reinterpret_cast<const char*>(value);
  const void* end = std::memchr(p, 0, bound);
  const size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - p) : bound;
  return {p, TEXT_WithoutTrailingBlanks(value, n)};
}

// Values other than text count in full width, zero bytes included.
std::string_view AttributeKey(const ATTRIBREC& a, const uint8_t* value) {
  if (a.type == DBTK_CHARACTER) return TextKey(value, static_cast<size_t>(a.size));
  return {reinterpret_cast<const char*>(value), static_cast<size_t>(a.size)};
}

// Folds one attribute's key into the hash: its length, then its bytes eight
// at a time (a multiply and a rotation per word), the last partial word
// padded with zeros. Keys are equal exactly when their lengths and bytes
// are, so equal keys always hash alike.
uint64_t Mix(uint64_t h, std::string_view bytes) {
  constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
  auto fold = [&](uint64_t word) { h = std::rotl((h ^ word) * kPrime, 29); };
  fold(bytes.size());
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    fold(word);
  }
  if (i < bytes.size()) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    fold(word);
  }
  return h;
}
constexpr uint64_t kKeySeed = 14695981039346656037ULL;

uint64_t RowKeyHash(const UNIQUEIDX& index, const uint8_t* row_data) {
  uint64_t h = kKeySeed;
  for (int32_t i = 0; i < index.attributes.count(); ++i) {
    const ATTRIBREC& a = *index.attributes[i];
    h = Mix(h, AttributeKey(a, row_data + a.offset));
  }
  return h;
}

// Stricter than the key hash: memcmp covers the full attribute width, so bytes after the end of a
// text and trailing blanks count here.
bool SameKeyBytes(const UNIQUEIDX& index, const uint8_t* a, const uint8_t* b) {
  for (int32_t i = 0; i < index.attributes.count(); ++i) {
    const ATTRIBREC& at = *index.attributes[i];
    if (std::memcmp(a + at.offset, b + at.offset, static_cast<size_t>(at.size)) != 0) return false;
  }
  return true;
}

// Calls f(row) for every row of the hash in row order, until f returns
// false. Rows lie hundreds of bytes apart: the key of a row a few places on
// is asked for while this one is looked at.
template <typename F>
void ForEachHashedRow(const STORE& store, const IDXHASH& hash, int32_t offset, F f) {
  constexpr size_t kAhead = 16;
  const size_t rows = hash.slot_of_row.size();
  for (size_t r = 0; r < rows; ++r) {
    if (r + kAhead < rows && hash.slot_of_row[r + kAhead] >= 0)
      __builtin_prefetch(STORE_Data(store, static_cast<int32_t>(r + kAhead)) + offset);
    if (hash.slot_of_row[r] >= 0 && !f(static_cast<int32_t>(r))) return;
  }
}

int32_t FirstOffset(const UNIQUEIDX& index) {
  return index.attributes.count() > 0 ? index.attributes[0]->offset : 0;
}

// Builds a waiting key map from the rows of the hash: in row order where
// the hash knows each row's place (so the rows' data is read front to
// back), else bucket by bucket.
void BuildKeyMap(const STORE& store, const UNIQUEIDX& index) {
  const IDXHASH& hash = index.hash;
  KeyMap& keys = index.by_key;
  const auto entries = static_cast<size_t>(std::max(hash.count, 0));
  keys = KeyMap{};
  keys.Reserve(entries);
  keys.BeginBatch(entries);
  if (!hash.repeated_rows) {
    ForEachHashedRow(store, hash, FirstOffset(index), [&](int32_t row) {
      keys.Insert(RowKeyHash(index, STORE_Data(store, row)), row);
      return true;
    });
  } else {
    for (const BucketTable::View bucket : hash.buckets)
      for (const int32_t row : bucket) keys.Insert(RowKeyHash(index, STORE_Data(store, row)), row);
  }
  keys.EndBatch();
  index.keys_pending = false;
}

// Whether the next look-up of a waiting key map scans the rows instead (it
// is counted): only while the hash knows each row's place, and for the
// first few look-ups.
constexpr int32_t kScansBeforeBuild = 2;
bool ScanInstead(const UNIQUEIDX& index) {
  if (!index.keys_pending || index.hash.repeated_rows ||
      index.scans_while_pending >= kScansBeforeBuild)
    return false;
  ++index.scans_while_pending;
  return true;
}

const KeyMap& Keys(const STORE& store, const UNIQUEIDX& index) {
  if (index.keys_pending) BuildKeyMap(store, index);
  return index.by_key;
}

void EnterRow(UNIQUEIDX& index, const uint8_t* data, int32_t row) {
  IDXHASH_Add(index.hash, UNIQUE_Hash(index, data), row);
  // A waiting key map takes the row when it is built.
  if (!index.keys_pending) index.by_key.Insert(RowKeyHash(index, data), row);
}

// REQUIRES: the key map is built (it is built from the hash, so before the
// row leaves the hash).
bool DropKey(UNIQUEIDX& index, uint64_t key, int32_t row) {
  return index.by_key.Erase(key, row);
}

}  // namespace

void IDXHASH_New(IDXHASH& hash, int32_t size) {
  if (size <= 10) {
    DB_Error("(IDXHASH_New) Warning: HashSize %d is too small (11 used)\n", size);
    size = kSmallestHashSize;
  }
  hash.buckets.Reset(static_cast<size_t>(size));
  hash.size = size;
  hash.count = 0;
  hash.slot_of_row.clear();
  hash.repeated_rows = false;
}

void IDXHASH_Add(IDXHASH& hash, uint32_t value, int32_t row) {
  const size_t b = BucketOf(hash, value);
  if (!hash.repeated_rows && SlotOf(hash, row) != -1) {
    // The same row twice: positions per row no longer tell where it is.
    hash.repeated_rows = true;
    hash.slot_of_row.clear();
  }
  hash.buckets.Push(b, row);
  NoteSlot(hash, row, static_cast<int32_t>(hash.buckets[b].size()) - 1);
  ++hash.count;
}

int IDXHASH_Remove(IDXHASH& hash, uint32_t value, int32_t row) {
  if (hash.size <= 0) return 0;
  const size_t b = BucketOf(hash, value);
  const BucketTable::View bucket = hash.buckets[b];
  size_t slot;
  if (!hash.repeated_rows) {
    int32_t s = SlotOf(hash, row);
    if (s < 0 || static_cast<size_t>(s) >= bucket.size() || bucket[static_cast<size_t>(s)] != row)
      return 0;
    slot = static_cast<size_t>(s);
  } else {
    auto it = std::find(bucket.begin(), bucket.end(), row);
    if (it == bucket.end()) return 0;
    slot = static_cast<size_t>(it - bucket.begin());
  }
  // The bucket's last entry takes the freed place.
  const int32_t last = bucket[bucket.size() - 1];
  hash.buckets.Set(b, slot, last);
  hash.buckets.PopBack(b);
  NoteSlot(hash, last, static_cast<int32_t>(slot));
  NoteSlot(hash, row, -1);
  --hash.count;
  return 1;
}

BucketTable::View IDXHASH_Bucket(const IDXHASH& hash, uint32_t value) {
  if (hash.size <= 0) return {nullptr, 0};
  return hash.buckets[BucketOf(hash, value)];
}

void IDXHASH_Clear(IDXHASH& hash) {
  hash.buckets.EmptyAll();
  hash.count = 0;
  hash.slot_of_row.clear();
  hash.repeated_rows = false;
}

void IDXHASH_Free(IDXHASH& hash) {
  hash.buckets.Reset(0);
  hash.size = -1;
  hash.count = 0;
  hash.slot_of_row.clear();
  hash.repeated_rows = false;
}

// Takes the hash so far and returns it with this value mixed in, which lets UNIQUE_Hash chain
// attributes.
uint32_t UNIQUE_HashValue(uint32_t hash, Token type, int32_t size, const uint8_t* value) {
  if (type == DBTK_CHARACTER) {
    // Trailing blanks and the end of the text hash alike.
    int32_t bound = std::min(size, kHashedTextBytes);
    int32_t i = 0;
    for (; i < bound && value[i] != 0; ++i) hash += static_cast<uint32_t>(value[i]) * kCharFactor;
    // Each missing byte counts as a blank: in CHARACTER(4), "AB" gives (65 + 66) * 300017 + 2 *
    // 9600544 = 58503315, the same as "AB" followed by two blanks.
    if (i < bound) hash += static_cast<uint32_t>(bound - i) * kBlankHash;
    return hash;
  }
  int32_t last_word = 0;
  for (int32_t o = 0; o < size - 3; o += 4) {
    uint32_t word = static_cast<uint32_t>(value[o]) | static_cast<uint32_t>(value[o + 1]) << 8 |
                    static_cast<uint32_t>(value[o + 2]) << 16 |
                    static_cast<uint32_t>(value[o + 3]) << 24;
    hash ^= word;
    last_word = o;
  }
  // Starts at the last whole word, not after it, so that word's bytes count twice: from hash 0 the
  // bytes 1, 0, 0, 0 give 1 by the XOR and 2 after the sum. Values under 4 bytes are only summed.
  for (int32_t k = size < 4 ? 0 : last_word; k < size; ++k) hash += value[k];
  return hash;
}

uint32_t UNIQUE_Hash(const UNIQUEIDX& index, const uint8_t* row_data) {
  uint32_t h = 0;
  for (int32_t i = 0; i < index.attributes.count(); ++i) {
    const ATTRIBREC& a = *index.attributes[i];
    h = UNIQUE_HashValue(h, a.type, a.size, row_data + a.offset);
  }
  return h;
}

// Does not test uniqueness; that is UNIQUE_Check's part. A result of 0 means that some hash holds
// more rows than buckets and can still grow; the row has been entered in every index all the same.
int UNIQUE_AddRow(STORE& store, int32_t row) {
  const uint8_t* data = STORE_Data(store, row);
  int ok = 1;
  store.unique.ForEach([&](int32_t, const std::string&, UNIQUEIDX& index) {
    EnterRow(index, data, row);
    if (index.hash.size < kUniqueHashLastSize && index.hash.count > index.hash.size) ok = 0;
  });
  return ok;
}

void UNIQUE_DeferKeyMaps(STORE& store) {
  store.unique.ForEach([](int32_t, const std::string&, UNIQUEIDX& index) {
    if (index.keys_pending) return;
    // Its memory goes back now: the map is built anew at its size then.
    index.by_key = KeyMap{};
    index.keys_pending = true;
    index.scans_while_pending = 0;
  });
}

void UNIQUE_Clear(STORE& store) {
  store.unique.ForEach([](int32_t, const std::string&, UNIQUEIDX& index) {
    IDXHASH_Clear(index.hash);
    index.by_key.Clear();
    index.keys_pending = false;
  });
}

void UNIQUE_Grow(STORE& store, int32_t timestamp) {
  // The rows come back at once, and a table that outgrew its hash is
  // likely to grow on: room for half as many again.
  const size_t rows = static_cast<size_t>(STORE_CountVisible(store, timestamp));
  store.unique.ForEach([&](int32_t, const std::string&, UNIQUEIDX& index) {
    int32_t size =
        index.hash.count < kUniqueHashMiddleSize ? kUniqueHashMiddleSize : kUniqueHashLastSize;
    IDXHASH_Free(index.hash);
    IDXHASH_New(index.hash, size);
    if (!index.keys_pending) {
      index.by_key.Clear();
      index.by_key.Reserve(rows + rows / 2);
    }
  });
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, timestamp); r != -1;
       r = STORE_NextRow(store, scan, timestamp)) {
    const uint8_t* data = STORE_Data(store, r);
    store.unique.ForEach(
        [&](int32_t, const std::string&, UNIQUEIDX& index) { EnterRow(index, data, r); });
  }
}

void UNIQUE_RemoveRow(STORE& store, int32_t row) {
  const uint8_t* data = STORE_Data(store, row);
  store.unique.ForEach([&](int32_t, const std::string& name, UNIQUEIDX& index) {
    (void)Keys(store, index);
    bool in_hash = IDXHASH_Remove(index.hash, UNIQUE_Hash(index, data), row) == 1;
    bool in_keys = DropKey(index, RowKeyHash(index, data), row);
    if (!in_hash || !in_keys) {
      DB_Error("(UNIQUE_RemoveRow) Row %d not in unique index '%s'\n", row, name.c_str());
      DB_EmergencyExit(1);
    }
  });
}

int UNIQUE_Check(const STORE& store, int32_t row) {
  const uint8_t* data = STORE_Data(store, row);
  int ok = 1;
  store.unique.ForEach([&](int32_t, const std::string&, const UNIQUEIDX& index) {
    if (!ok) return;
    auto differs = [&](int32_t other) {
      if (other != row && SameKeyBytes(index, data, STORE_Data(store, other))) ok = 0;
      return ok == 1;
    };
    // Equal key bytes give equal keys here and an equal bucket hash, so the
    // rows found here are exactly the equal rows of the row's bucket.
    if (ScanInstead(index)) {
      // Rows whose key differs in its first byte are passed over at once.
      const bool first_byte = index.attributes.count() > 0 && index.attributes[0]->size > 0;
      const int32_t at = FirstOffset(index);
      ForEachHashedRow(store, index.hash, at, [&](int32_t other) {
        return (first_byte && STORE_Data(store, other)[at] != data[at]) || differs(other);
      });
    } else {
      Keys(store, index).ForEachRow(RowKeyHash(index, data), differs);
    }
  });
  return ok;
}

int32_t UNIQUE_Probe(const STORE& store, const UNIQUEIDX& index, const uint8_t* value) {
  if (index.attributes.count() != 1 || index.hash.size <= 0) return -1;
  const ATTRIBREC& a = *index.attributes[0];
  bool text = a.type == DBTK_CHARACTER;
  // A constant may be longer than the attribute; only its own end bounds it.
  std::string_view wanted = text ? TextKey(value, std::strlen(reinterpret_cast<const char*>(value)))
                                 : AttributeKey(a, value);
  auto matches = [&](int32_t r) {
    return AttributeKey(a, STORE_Data(store, r) + a.offset) == wanted;
  };
  int32_t found = -1;
  int32_t n = 0;
  auto count = [&](int32_t r) {
    if (matches(r)) {
      found = r;
      ++n;
    }
    return true;
  };
  if (ScanInstead(index)) {
    // A row whose key equals the wanted text begins with its bytes: most
    // rows are passed over on their first few.
    const size_t head = std::min({wanted.size(), size_t{8}, static_cast<size_t>(a.size)});
    ForEachHashedRow(store, index.hash, a.offset, [&](int32_t r) {
      const uint8_t* key = STORE_Data(store, r) + a.offset;
      return (head > 0 && key[0] != static_cast<uint8_t>(wanted[0])) ||
             std::memcmp(key, wanted.data(), head) != 0 || count(r);
    });
  } else {
    Keys(store, index).ForEachRow(Mix(kKeySeed, wanted), count);
  }
  if (n <= 1) return found;
  // Several equal keys (rows loaded without a uniqueness test): the first
  // of them in bucket order answers.
  for (int32_t r : IDXHASH_Bucket(index.hash, UNIQUE_HashValue(0, a.type, a.size, value)))
    if (matches(r)) return r;
  return found;
}

}  // namespace tamrin
