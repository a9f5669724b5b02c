#pragma once
// IDXARRAY: a named array with stable positions. A table's position in its
// database's table array is its table number and an attribute's position is
// its attribute number, so removing an item only empties its slot; no other
// item ever moves. Names hold 2 to 31 characters and compare exactly; of
// several items with the same name, lookups find the one at the lowest
// position.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrin {

inline constexpr int kMaxNameLength = 31;

// True for a name the catalog can hold (2 to 31 characters). Statements and
// the definition reader refuse other names before they reach an array.
[[nodiscard]] inline bool IDXARRAY_ValidName(std::string_view name) {
  return name.size() >= 2 && name.size() <= static_cast<size_t>(kMaxNameLength);
}

// Ends the process (status 1) for a name the array cannot hold: the
// statements refuse such names before they get here.
[[noreturn]] void IDXARRAY_NameFault(std::string_view name);
// Ends the process (status 1): removal of a position that holds no item.
[[noreturn]] void IDXARRAY_DeleteFault();

template <typename T>
class IDXARRAY {
 public:
  struct Item {
    std::string name;  // empty: an emptied slot
    std::unique_ptr<T> data;
  };

  // Appends the item; returns its position.
  int32_t Add(std::string_view name, std::unique_ptr<T> data) {
    if (!IDXARRAY_ValidName(name)) IDXARRAY_NameFault(name);
    int32_t pos = static_cast<int32_t>(items_.size());
    // The slot array starts at 100 items and grows by 500.
    if (items_.capacity() == 0)
      items_.reserve(100);
    else if (items_.size() == items_.capacity())
      items_.reserve(items_.capacity() + 500);
    items_.push_back(Item{std::string(name), std::move(data)});
    index_.emplace(items_.back().name, pos);  // keeps an earlier item of the same name
    return pos;
  }

  // Names of fewer than two characters are never found.
  T* Find(std::string_view name, int32_t* position = nullptr) const {
    if (name.size() < 2) return nullptr;
    auto it = index_.find(name);
    if (it == index_.end()) return nullptr;
    if (position) *position = it->second;
    return items_[static_cast<size_t>(it->second)].data.get();
  }

  // The item at a position; null beyond the count or for an emptied slot.
  T* Get(int32_t position) const {
    if (position < 0 || position >= Count()) return nullptr;
    const Item& item = items_[static_cast<size_t>(position)];
    return item.name.empty() ? nullptr : item.data.get();
  }

  const std::string& NameAt(int32_t position) const {
    return items_[static_cast<size_t>(position)].name;
  }

  // Empties the slot and releases its data. A position without an item is
  // an internal fault that ends the process.
  void Delete(int32_t position) {
    if (!Holds(position)) IDXARRAY_DeleteFault();
    Item& item = items_[static_cast<size_t>(position)];
    std::string name = std::move(item.name);
    item.name.clear();
    item.data.reset();
    auto it = index_.find(std::string_view(name));
    if (it != index_.end() && it->second == position) {
      index_.erase(it);
      for (int32_t p = position + 1; p < Count(); ++p)
        if (items_[static_cast<size_t>(p)].name == name) {
          index_.emplace(name, p);
          break;
        }
    }
  }

  // Takes the data out of a slot without releasing it, emptying the slot.
  std::unique_ptr<T> Release(int32_t position) {
    if (!Holds(position)) IDXARRAY_DeleteFault();
    std::unique_ptr<T> data = std::move(items_[static_cast<size_t>(position)].data);
    Delete(position);
    return data;
  }

  [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  [[nodiscard]] int32_t Live() const {
    int32_t n = 0;
    for (const Item& item : items_) n += item.name.empty() ? 0 : 1;
    return n;
  }

  // Live items in position order: f(position, name, data).
  template <typename F>
  void ForEach(F&& f) const {
    for (int32_t p = 0; p < Count(); ++p) {
      const Item& item = items_[static_cast<size_t>(p)];
      if (!item.name.empty()) f(p, item.name, *item.data);
    }
  }

  void Clear() {
    items_.clear();
    index_.clear();
  }

 private:
  [[nodiscard]] bool Holds(int32_t position) const {
    return position >= 0 && position < Count() &&
           !items_[static_cast<size_t>(position)].name.empty();
  }

  // Lookups by string_view without building a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Item> items_;
  std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> index_;
};

}  // namespace tamrin
