#include "engine/query/row_sets.h"

#include <algorithm>

namespace tamrin {

void RowMembership::Build(const RowList& list) {
  present_.clear();
  has_all_ = false;
  empty_ = list.empty();
  int32_t highest = -1;
  for (int32_t row : list.items) highest = std::max(highest, row);
  present_.assign(static_cast<size_t>(highest) + 1, 0);
  for (int32_t row : list.items) {
    if (row == kAllRows)
      has_all_ = true;
    else if (row >= 0)
      present_[static_cast<size_t>(row)] = 1;
  }
}

bool RowMembership::Contains(int32_t row) const {
  // Must come first, or a probe with -1 would match an empty list.
  if (empty_) return false;
  if (has_all_ || row == kAllRows) return true;
  return row >= 0 && static_cast<size_t>(row) < present_.size() &&
         present_[static_cast<size_t>(row)];
}

void RowMembership::Insert(int32_t row) {
  empty_ = false;
  if (row == kAllRows) {
    has_all_ = true;
    return;
  }
  if (row < 0) return;
  if (static_cast<size_t>(row) >= present_.size()) present_.resize(static_cast<size_t>(row) + 1, 0);
  present_[static_cast<size_t>(row)] = 1;
}

void ExpandList(RowList& list, const STORE& store, int32_t timestamp) {
  if (!IsUnexpanded(list)) return;
  list.Clear();
  int32_t scan = STORE_Rewind(store);
  // With no visible rows the list ends up empty, which is no longer the unexpanded form.
  for (int32_t row; (row = STORE_NextRow(store, scan, timestamp)) != -1;) list.items.push_back(row);
}

int32_t CountVisibleRows(const STORE& store, int32_t timestamp) {
  return STORE_CountVisible(store, timestamp);
}

bool HasVisibleRow(const STORE& store, int32_t timestamp) {
  int32_t scan = STORE_Rewind(store);
  // Stops at the first visible row instead of counting them all.
  return STORE_NextRow(store, scan, timestamp) != -1;
}

namespace {

// Exact equality of entries, as the linear search compares them: -1 is
// only equal to -1 here.
class ExactMembership {
 public:
  explicit ExactMembership(const RowList& list) {
    for (int32_t row : list.items) Insert(row);
  }
  void Insert(int32_t row) {
    if (row < 0) {
      negatives_.push_back(row);
      return;
    }
    if (static_cast<size_t>(row) >= present_.size())
      present_.resize(static_cast<size_t>(row) + 1, 0);
    present_[static_cast<size_t>(row)] = 1;
  }
  bool Contains(int32_t row) const {
    if (row < 0) return std::find(negatives_.begin(), negatives_.end(), row) != negatives_.end();
    return static_cast<size_t>(row) < present_.size() && present_[static_cast<size_t>(row)];
  }

 private:
  std::vector<uint8_t> present_;
  std::vector<int32_t> negatives_;
};

}  // namespace

RowList RowList_Intersect(const RowList& left, const RowList& right) {
  const RowList& walk = left.count() < right.count() ? left : right;
  const RowList& other = &walk == &left ? right : left;
  ExactMembership in_other(other);
  RowList out;
  out.items.reserve(walk.items.size());
  // Duplicates in the walked list survive, since each entry is tested on its own.
  for (int32_t row : walk.items)
    if (in_other.Contains(row)) out.items.push_back(row);
  return out;
}

RowList RowList_Union(const RowList& left, const RowList& right) {
  const RowList& longer = left.count() >= right.count() ? left : right;
  const RowList& shorter = &longer == &left ? right : left;
  RowList out;
  out.items = longer.items;
  ExactMembership held(out);
  for (int32_t row : shorter.items) {
    if (held.Contains(row)) continue;
    out.items.push_back(row);
    // Keeps later duplicates of the shorter list out: {4, 1, 7} with {7, 2, 2} gives {4, 1, 7, 2}.
    held.Insert(row);
  }
  return out;
}

RowList RowList_Complement(const RowList& candidates, const RowList& operand) {
  ExactMembership in_operand(operand);
  RowList out;
  for (int32_t row : candidates.items)
    if (!in_operand.Contains(row)) out.items.push_back(row);
  return out;
}

}  // namespace tamrin
