#pragma once
// The key map of a unique index: row numbers by a 64-bit hash of their key,
// several rows per key allowed (rows loaded without a uniqueness test may
// share one). One flat array with open addressing and linear probing, so
// that entering a row allocates nothing once the map has room for the rows
// a load announces; removal shifts the following entries back instead of
// leaving markers, so lookups never slow down with age.
//
// A slot keeps 32 bits of the key beside the row (8 bytes a slot, so the
// map of a large table stays within the caches): rows whose keys share
// those bits and the slot are all reported, and the callers compare the
// key bytes of every row reported, as they must for rows of equal hash.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrin {

class KeyMap {
 public:
  // Room for this many entries in all without growing.
  void Reserve(size_t entries);
  void Insert(uint64_t key, int32_t row);
  // False when the pair is not in the map.
  [[nodiscard]] bool Erase(uint64_t key, int32_t row);
  // Empties the map (and a batch's entries); its room stays.
  void Clear();
  size_t size() const { return count_ + batch_.size(); }

  // Between these, Insert only notes its entry; EndBatch enters them all in
  // the order of their slots, so a bulk load touches the map's memory from
  // one end to the other instead of once at random for every row.
  // REQUIRES: no Erase or ForEachRow during a batch.
  void BeginBatch(size_t expected_entries = 0) {
    batching_ = true;
    batch_.reserve(expected_entries);
  }
  void EndBatch();

  // Calls f(row) for every row entered under the key, in no particular
  // order, until f returns false.
  template <typename F>
  void ForEachRow(uint64_t key, F f) const {
    if (!batch_.empty()) BatchFault();
    if (slots_.empty()) return;
    const uint64_t mixed = Mixed(key);
    for (size_t i = Home(mixed);; i = Next(i)) {
      const Slot& s = slots_[i];
      if (s.row < 0) return;
      if (s.tag == Tag(mixed) && !f(s.row)) return;
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0;
    int32_t row = -1;  // -1: empty
  };
  // Keys of similar texts differ in few bits: a full mix (the finaliser of
  // a 64-bit hash) spreads them before 32 of its bits make the tag, which
  // picks the slot (so the map can grow from the tags alone): the tag as a
  // fraction of 2^32 times the number of slots, so any number of slots
  // serves and the map can be sized to what it holds.
  static uint64_t Mixed(uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDULL;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ULL;
    key ^= key >> 33;
    return key;
  }
  static uint32_t Tag(uint64_t mixed) { return static_cast<uint32_t>(mixed >> 32); }
  size_t Home(uint64_t mixed) const { return HomeOfTag(Tag(mixed)); }
  size_t HomeOfTag(uint32_t tag) const {
    return static_cast<size_t>((static_cast<uint64_t>(tag) * slots_.size()) >> 32);
  }
  size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  void Place(uint32_t tag, int32_t row);
  [[noreturn]] static void BatchFault();
  void Rehash(size_t slot_count);

  std::vector<Slot> slots_;
  size_t count_ = 0;
  bool batching_ = false;
  struct Pending {
    uint64_t key;
    int32_t row;
  };
  std::vector<Pending> batch_;
};

}  // namespace tamrin
