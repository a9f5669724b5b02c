#include "engine/store/key_map.h"

#include <algorithm>
#include <bit>

namespace tamrin {

namespace {

constexpr size_t kFirstSlots = 16;

// At most half of the slots are used: probe runs stay short.
size_t SlotsFor(size_t entries) {
  return std::bit_ceil(std::max(kFirstSlots, entries * 2));
}

}  // namespace

void KeyMap::Reserve(size_t entries) {
  if (SlotsFor(entries) > slots_.size()) Rehash(SlotsFor(entries));
}

void KeyMap::Rehash(size_t slot_count) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slot_count, Slot{});
  mask_ = slot_count - 1;
  count_ = 0;
  for (const Slot& s : old)
    if (s.row >= 0) Place(s.tag, s.row);
}

void KeyMap::Place(uint32_t tag, int32_t row) {
  size_t i = HomeOfTag(tag);
  while (slots_[i].row >= 0) i = (i + 1) & mask_;
  slots_[i] = Slot{tag, row};
  ++count_;
}

void KeyMap::Insert(uint64_t key, int32_t row) {
  if (SlotsFor(count_ + 1) > slots_.size()) Rehash(SlotsFor(count_ + 1) * 2);
  Place(Tag(Mixed(key)), row);
}

bool KeyMap::Erase(uint64_t key, int32_t row) {
  if (slots_.empty()) return false;
  const uint32_t tag = Tag(Mixed(key));
  size_t i = HomeOfTag(tag);
  for (;; i = (i + 1) & mask_) {
    if (slots_[i].row < 0) return false;
    if (slots_[i].tag == tag && slots_[i].row == row) break;
  }
  // Backward shift: every later entry of the run whose home does not lie
  // cyclically between the hole and itself moves into the hole.
  size_t hole = i;
  for (size_t j = (i + 1) & mask_; slots_[j].row >= 0; j = (j + 1) & mask_) {
    size_t home = HomeOfTag(slots_[j].tag);
    bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot{};
  --count_;
  return true;
}

void KeyMap::Clear() {
  for (Slot& s : slots_) s = Slot{};
  count_ = 0;
}

}  // namespace tamrin
