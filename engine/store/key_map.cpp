#include "engine/store/key_map.h"

#include <algorithm>
#include <bit>

#include "common/error_reporter.h"
#include "engine/engine.h"

namespace tamrin {

namespace {

constexpr size_t kFirstSlots = 16;
// Stretches of slots a batch is sorted into.
constexpr size_t kPartitions = 4096;

// At most seven slots in ten are used: probe runs stay short.
size_t SlotsFor(size_t entries) {
  return std::max(kFirstSlots, entries + entries * 3 / 7 + 1);
}

}  // namespace

void KeyMap::Reserve(size_t entries) {
  if (SlotsFor(entries) > slots_.size()) Rehash(SlotsFor(entries));
}

void KeyMap::Rehash(size_t slot_count) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slot_count, Slot{});
  count_ = 0;
  for (const Slot& s : old)
    if (s.row >= 0) Place(s.tag, s.row);
}

void KeyMap::Place(uint32_t tag, int32_t row) {
  size_t i = HomeOfTag(tag);
  while (slots_[i].row >= 0) i = Next(i);
  slots_[i] = Slot{tag, row};
  ++count_;
}

void KeyMap::Insert(uint64_t key, int32_t row) {
  if (batching_) {
    batch_.push_back({key, row});
    return;
  }
  if (SlotsFor(count_ + 1) > slots_.size()) Rehash(SlotsFor(2 * (count_ + 1)));
  Place(Tag(Mixed(key)), row);
}

void KeyMap::EndBatch() {
  batching_ = false;
  if (batch_.empty()) return;
  Reserve(count_ + batch_.size());
  // A counting sort of the entries by the stretch of slots they start in:
  // the entries of one stretch are entered one after the other.
  const size_t parts = std::min(slots_.size(), kPartitions);
  auto part_of = [&](uint32_t tag) {
    return static_cast<size_t>((static_cast<uint64_t>(tag) * parts) >> 32);
  };
  std::vector<uint32_t> starts(parts + 1, 0);
  std::vector<uint32_t> tags(batch_.size());
  for (size_t i = 0; i < batch_.size(); ++i) {
    tags[i] = Tag(Mixed(batch_[i].key));
    ++starts[part_of(tags[i]) + 1];
  }
  for (size_t p = 0; p < parts; ++p) starts[p + 1] += starts[p];
  std::vector<Slot> sorted(batch_.size());
  for (size_t i = 0; i < batch_.size(); ++i)
    sorted[starts[part_of(tags[i])]++] = Slot{tags[i], batch_[i].row};
  batch_.clear();
  batch_.shrink_to_fit();
  for (const Slot& s : sorted) Place(s.tag, s.row);
}

void KeyMap::BatchFault() {
  DB_Error("(KeyMap) Lookup during a batch\n");
  DB_EmergencyExit(1);
}

bool KeyMap::Erase(uint64_t key, int32_t row) {
  if (!batch_.empty()) BatchFault();
  if (slots_.empty()) return false;
  const uint32_t tag = Tag(Mixed(key));
  size_t i = HomeOfTag(tag);
  for (;; i = Next(i)) {
    if (slots_[i].row < 0) return false;
    if (slots_[i].tag == tag && slots_[i].row == row) break;
  }
  // Backward shift: every later entry of the run whose home does not lie
  // cyclically between the hole and itself moves into the hole.
  size_t hole = i;
  for (size_t j = Next(i); slots_[j].row >= 0; j = Next(j)) {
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
  batch_.clear();
}

}  // namespace tamrin
