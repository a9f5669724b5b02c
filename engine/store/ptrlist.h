#pragma once
// PTRLIST: the engine's growable list of pointers or row numbers. Its order
// is part of what users see (row sets come out in list order), so removal
// follows the one rule: removing item i moves the last item into place i.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrin {

template <typename T>
struct PTRLIST {
  std::vector<T> items;

  [[nodiscard]] int32_t count() const { return static_cast<int32_t>(items.size()); }
  [[nodiscard]] bool empty() const { return items.empty(); }
  T& operator[](int32_t i) { return items[static_cast<size_t>(i)]; }
  const T& operator[](int32_t i) const { return items[static_cast<size_t>(i)]; }

  void Add(T v) {
    // First room for 100 items, then 5000 more at a time.
    if (items.capacity() == 0)
      items.reserve(100);
    else if (items.size() == items.capacity())
      items.reserve(items.capacity() + 5000);
    items.push_back(v);
  }
  void Remove(int32_t i) {
    items[static_cast<size_t>(i)] = items.back();
    items.pop_back();
  }
  void RemoveFirst() { items.erase(items.begin()); }
  void Clear() { items.clear(); }
};

// A list of row numbers of one table's STORE; the entry -1 stands for every
// row visible at the statement's timestamp.
using RowList = PTRLIST<int32_t>;
inline constexpr int32_t kAllRows = -1;

}  // namespace tamrin
