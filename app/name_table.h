#pragma once
// A hash table from names to small numbers, for the look-ups of the import
// over a whole directory: open addressing over one array of slots, the names
// kept side by side in one text, so a hundred thousand names cost a few
// allocations instead of one node and one string each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameTable {
 public:
  // Room for that many names without growing.
  void Reserve(size_t names);
  // The number stored for the name; null when the name is not in the table.
  // Valid until the next Put.
  int32_t* Find(std::string_view name);
  const int32_t* Find(std::string_view name) const;
  // Stores the name with its number unless the name is there already; the
  // name's number either way. Names are at most 65535 bytes long.
  int32_t& Put(std::string_view name, int32_t value);
  size_t size() const { return used_; }

 private:
  // 16 bytes, so that a table of a hundred thousand names stays in cache.
  struct Slot {
    uint32_t hash = 0;
    uint32_t offset = 0;
    int32_t value = 0;
    uint16_t length = 0;
    bool taken = false;
  };
  size_t SlotOf(std::string_view name, uint32_t hash) const;
  void Grow(size_t slots);

  std::vector<Slot> slots_;  // a power of two in size, at most 7/8 taken
  std::string names_;
  size_t used_ = 0;
};
