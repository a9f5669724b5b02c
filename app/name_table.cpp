/*
 * Finds a name by walking the slots from its hash onwards until the name or a free slot turns up.
 * SlotOf does this for Find and Put alike; Find takes a free slot as a miss, Put fills it. Names
 * are not removed, so a free slot proves absence, and the load limit keeps one free so that the
 * walk ends.
 */
#include "app/name_table.h"

#include <functional>

namespace {

uint32_t HashOf(std::string_view name) {
  const uint64_t h = std::hash<std::string_view>{}(name);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

size_t Room(size_t slots) {
  // 16 slots take 14 names, 32 take 28.
  return slots / 8 * 7;
}

size_t PowerOfTwoFor(size_t names) {
  size_t slots = 16;
  while (Room(slots) < names) slots *= 2;
  return slots;
}

}  // namespace

size_t NameTable::SlotOf(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.taken) return i;
    if (s.hash == hash && std::string_view(names_).substr(s.offset, s.length) == name) return i;
  }
}

void NameTable::Grow(size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{});
  const size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (!s.taken) continue;
    // The stored hash is enough here: the names are known to differ, so none is compared.
    size_t i = s.hash & mask;
    while (slots_[i].taken) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void NameTable::Reserve(size_t names) {
  const size_t slots = PowerOfTwoFor(names);
  if (slots > slots_.size()) Grow(slots);
}

int32_t* NameTable::Find(std::string_view name) {
  return const_cast<int32_t*>(static_cast<const NameTable&>(*this).Find(name));
}

const int32_t* NameTable::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[SlotOf(name, HashOf(name))];
  return s.taken ? &s.value : nullptr;
}

int32_t& NameTable::Put(std::string_view name, int32_t value) {
  // Growing comes before the slot is chosen, since it moves every slot. With 14 names in 16 slots
  // the next Put makes 64.
  if (slots_.empty() || used_ + 1 > Room(slots_.size())) Grow(PowerOfTwoFor(used_ + 1) * 2);
  const uint32_t hash = HashOf(name);
  Slot& s = slots_[SlotOf(name, hash)];
  if (!s.taken) {
    s = Slot{hash, static_cast<uint32_t>(names_.size()), value, static_cast<uint16_t>(name.size()),
             true};
    names_.append(name);
    ++used_;
  }
  return s.value;
}
