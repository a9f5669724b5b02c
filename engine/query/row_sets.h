#pragma once
// Row lists of the query side: expanding the entry that stands for all rows,
// membership lookups, and the list operations behind AND, OR and NOT of row
// sets. The outputs keep exactly the order of the linear-search forms they
// replace; only the membership tests are made with lookups.

#include <cstdint>
#include <vector>

#include "engine/store/ptrlist.h"
#include "engine/store/row_store.h"

namespace tamrin {

// Answers whether a row number occurs in a list. An entry of -1 in the list
// matches every row; a row of -1 matches every entry; an empty list matches
// nothing.
class RowMembership {
 public:
  RowMembership() = default;
  explicit RowMembership(const RowList& list) { Build(list); }
  void Build(const RowList& list);
  [[nodiscard]] bool Contains(int32_t row) const;
  void Insert(int32_t row);

 private:
  std::vector<uint8_t> present_;
  bool has_all_ = false;
  bool empty_ = true;
};

// True for the list that holds exactly the one entry -1.
[[nodiscard]] inline bool IsUnexpanded(const RowList& list) {
  return list.count() == 1 && list[0] == kAllRows;
}

// Replaces the one entry -1 by every row visible at the timestamp, in the
// order the row store yields them. Other lists are left alone.
void ExpandList(RowList& list, const STORE& store, int32_t timestamp);

// Rows visible at the timestamp, counted without building a list.
[[nodiscard]] int32_t CountVisibleRows(const STORE& store, int32_t timestamp);
[[nodiscard]] bool HasVisibleRow(const STORE& store, int32_t timestamp);

// AND of two flagged lists: walk the shorter one (the right one when both
// are equally long) and keep, in its order, each entry the other holds.
RowList RowList_Intersect(const RowList& left, const RowList& right);
// OR: a copy of the longer list (the left one when equally long), then each
// entry of the shorter one that the result does not hold yet.
RowList RowList_Union(const RowList& left, const RowList& right);
// NOT: every candidate, in candidate order, that the operand does not hold.
RowList RowList_Complement(const RowList& candidates, const RowList& operand);

}  // namespace tamrin
