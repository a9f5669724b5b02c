#pragma once
// Where ORDER BY's exchange sort leaves rows that are equal in every key.
// The sort is not stable: the order of equal rows depends on where the
// smaller rows stood. tie_order.cpp finds that order in O(n log n) from
// the rows sorted stably.

#include <cstdint>
#include <span>

namespace tamrin {

// How a group's rows are put in place: by turning them in a ring, by the
// places where they joined, or by whichever costs less for the group (the
// one to use; the others are there so that tests can reach both ways).
enum class GroupPlacement { Cheaper, Ring, Joins };

// Writes into `out` the rows in the exchange sort's order. `sorted` holds
// the rows sorted stably by the keys (equal rows in row order), group_of
// each row's group: rows equal in every key share one, and the groups are
// numbered 0 .. groups - 1 in sort order. REQUIRES: the keys' comparison
// is a consistent order (a total preorder) of the rows; `out` holds as
// many entries as `sorted` and does not overlap the inputs.
void ExchangeOrderOfGroups(std::span<const int32_t> sorted, std::span<const int32_t> group_of,
                           int32_t groups, std::span<int32_t> out,
                           GroupPlacement placement = GroupPlacement::Cheaper);

}  // namespace tamrin
