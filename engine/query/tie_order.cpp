#include "engine/query/tie_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/query/sort_scratch.h"

namespace tamrin {

namespace {

// Per stretch of a group's queue (see AppendGroup): the rows joined by its
// start, then how far the queue turns.
struct Stretch {
  int32_t joined;
  int32_t turn;
};

// The arrays of the placement, kept between sorts.
struct TieScratch {
  ScratchArray<int32_t> group_start;
  ScratchArray<int32_t> below;
  ScratchArray<int32_t> tree;
  ScratchArray<int32_t> ring;
  ScratchArray<int32_t> joins_at;
  ScratchArray<int32_t> queue;
  std::vector<Stretch> stretches;
};

TieScratch& TheTieScratch() {
  static TieScratch scratch;
  return scratch;
}

// Which of the positions 0 .. n-1 are still free, selected by rank in
// O(log n) (a binary indexed tree, sized to a power of two so that a
// selection never leaves it). Lives in `storage`, which it takes over for
// its lifetime.
class FreePlaces {
 public:
  // Every position is free at first.
  FreePlaces(ScratchArray<int32_t>& storage, size_t n) {
    while (size_ < n + 1) size_ *= 2;
    tree_ = storage.Get(size_);
    tree_[0] = 0;
    for (size_t i = 1; i < size_; ++i) {
      // Node i counts the free positions among i - lowbit(i) .. i - 1.
      size_t low = i - (i & (~i + 1));
      size_t high = std::min(i, n);
      tree_[i] = high > low ? static_cast<int32_t>(high - low) : 0;
    }
  }

  void Take(size_t position) {
    for (size_t i = position + 1; i < size_; i += i & (~i + 1)) --tree_[i];
  }

  // The free position with exactly k free positions below it.
  // REQUIRES: 0 <= k < the number of free positions.
  size_t Select(int32_t k) const {
    size_t at = 0;
    for (size_t step = size_ / 2; step > 0; step /= 2) {
      int32_t count = tree_[at + step];
      bool take = count <= k;
      at += take ? step : 0;
      k -= take ? count : 0;
    }
    return at;
  }

 private:
  std::span<int32_t> tree_;
  size_t size_ = 1;
};

// Copies n entries of a ring (its size a power of two) from index `from`
// to index `to`, both taken modulo the size; the two stretches must not
// overlap.
void CopyInRing(std::span<int32_t> ring, size_t to, size_t from, size_t n) {
  const size_t mask = ring.size() - 1;
  while (n > 0) {
    size_t t = to & mask;
    size_t f = from & mask;
    size_t chunk = std::min({n, ring.size() - t, ring.size() - f});
    std::memcpy(&ring[t], &ring[f], chunk * sizeof(int32_t));
    to += chunk;
    from += chunk;
    n -= chunk;
  }
}

// The queue of a group (see AppendGroup) as a ring of twice the group's
// size: joining writes behind the back, a turn copies rows from the front
// behind the back, or from the back in front of the front when that is
// shorter. Writes the queue front to back at `out`.
int32_t* TurnInRing(std::span<const int32_t> group, std::span<const Stretch> stretches,
                    int32_t* out) {
  size_t capacity = 1;
  while (capacity < 2 * group.size()) capacity *= 2;
  const size_t mask = capacity - 1;
  std::span<int32_t> ring = TheTieScratch().ring.Get(capacity);
  size_t front = 0;
  size_t count = 0;
  for (const Stretch& stretch : stretches) {
    for (; count < static_cast<size_t>(stretch.joined); ++count)
      ring[(front + count) & mask] = group[count];
    size_t turn = static_cast<size_t>(stretch.turn);
    if (turn <= count - turn) {
      CopyInRing(ring, front + count, front, turn);
      front = (front + turn) & mask;
    } else {
      size_t back = count - turn;
      CopyInRing(ring, front - back, front + count - back, back);
      front = (front - back) & mask;
    }
  }
  for (size_t i = 0; i < count; ++i) *out++ = ring[(front + i) & mask];
  return out;
}

// The same queue without moving rows: the queue is read as a line in which
// a joining row goes just before the front, at index `front`; the last row
// to join is where its index says, and each earlier one takes the place its
// index names among the places the later ones left free.
int32_t* PlaceByJoins(std::span<const int32_t> group, std::span<const Stretch> stretches,
                      int32_t* out) {
  TieScratch& scratch = TheTieScratch();
  std::span<int32_t> joins_at = scratch.joins_at.Get(group.size());
  int64_t front = 0;
  int32_t joined = 0;
  for (const Stretch& stretch : stretches) {
    const int32_t d = stretch.joined;
    for (; joined < d; ++joined) {
      joins_at[static_cast<size_t>(joined)] = static_cast<int32_t>(front);
      ++front;
    }
    if (d > 0) {
      // The front lies within the queue, or just past its end after joins.
      if (front >= d) front -= d;
      front += stretch.turn;
      if (front >= d) front -= d;
    }
  }
  std::span<int32_t> queue = scratch.queue.Get(static_cast<size_t>(joined));
  FreePlaces free_places(scratch.tree, static_cast<size_t>(joined));
  for (int32_t i = joined - 1; i >= 0; --i) {
    size_t place = free_places.Select(joins_at[static_cast<size_t>(i)]);
    queue[place] = group[static_cast<size_t>(i)];
    free_places.Take(place);
  }
  const size_t first = static_cast<size_t>(front % joined);
  out = std::copy(queue.begin() + static_cast<std::ptrdiff_t>(first), queue.end(), out);
  return std::copy(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(first), out);
}

// Writes the rows of one group of rows equal in all keys at `out` in the
// order the exchange sort leaves them. `group` holds their positions,
// ascending; below[row] how many rows that sort before the group lie at
// positions below the row; `smaller_count` how many there are in all.
//
// Why this is the exchange sort's order: number the positions that hold a
// row of the group or a smaller one S[0] < S[1] < ..., and the smaller
// rows' positions L[0] < L[1] < ... Whatever the rows, at step t the
// group's and the smaller rows occupy S[t..] and the smaller ones L[t..],
// so at step t only the group's row at S[t] moves, if there is one: to
// L[t]. Let d(t) be the number of the group's positions below L[t]; it
// never decreases, and that row lands at S-index t + d(t). At step t the
// S-indices t .. t + d(t) - 1 hold rows of the group: a queue that turns
// by one each step, front to back. Where d grows, the group's next rows in
// position order join the back first. When the smaller rows are used up,
// the queue comes out front to back, then the rows never reached, in
// position order.
//
// Between two rises of d the queue only turns, so each stretch is one
// rotation. Where the rotations move few rows in all, the queue is turned
// in a ring of twice its size; otherwise the rows' final places are found
// from where each joined, in reverse order of joining (O(log) per row).
int32_t* AppendGroup(std::span<const int32_t> group, std::span<const int32_t> below,
                     int32_t smaller_count, GroupPlacement placement, int32_t* out) {
  const int32_t size = static_cast<int32_t>(group.size());
  auto smaller_below = [&](int32_t i) { return below[static_cast<size_t>(group[i])]; };
  std::vector<Stretch>& stretches = TheTieScratch().stretches;
  stretches.clear();
  int64_t moves = 0;  // rows a ring moves, each turn taken the shorter way
  int32_t d = 0;
  for (int32_t t = 0; t < smaller_count;) {
    // The group's rows below L[t] are those with at most t smaller rows below.
    while (d < size && smaller_below(d) <= t) ++d;
    // d stays the same up to the smaller rows above the group's next row.
    int32_t end = d < size ? smaller_below(d) : smaller_count;
    end = std::max(end, t + 1);
    int32_t turn = d > 0 ? (end - t) % d : 0;
    stretches.push_back({d, turn});
    moves += std::min(turn, d - turn);
    t = end;
  }
  const int32_t joined = d;
  if (joined > 0) {
    const int64_t log = std::bit_width(static_cast<uint32_t>(joined));
    // A row moved in a ring costs a small part of a step in the tree.
    bool ring = moves <= int64_t{16} * joined * log;
    if (placement != GroupPlacement::Cheaper) ring = placement == GroupPlacement::Ring;
    if (ring) {
      out = TurnInRing(group, stretches, out);
    } else {
      out = PlaceByJoins(group, stretches, out);
    }
  }
  return std::copy(group.begin() + joined, group.end(), out);
}

// For each row of a group of several rows, how many rows of earlier groups
// lie at lower positions (other rows' entries are left as they are).
void SmallerBelow(std::span<const int32_t> group_of, std::span<const int32_t> sorted,
                  std::span<const int32_t> group_start, int32_t groups, std::span<int32_t> below) {
  const size_t rows = group_of.size();
  size_t tied = 0;
  for (int32_t g = 0; g < groups; ++g) {
    int32_t size = group_start[static_cast<size_t>(g) + 1] - group_start[static_cast<size_t>(g)];
    if (size > 1) tied += static_cast<size_t>(size);
  }
  // A few tied rows are counted directly; otherwise one pass in position
  // order over a tree of counts per group.
  if (tied <= 2 * static_cast<size_t>(std::bit_width(static_cast<uint32_t>(groups)))) {
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t begin = group_start[static_cast<size_t>(g)];
      const int32_t end = group_start[static_cast<size_t>(g) + 1];
      if (end - begin < 2) continue;
      for (int32_t i = begin; i < end; ++i) {
        const int32_t row = sorted[static_cast<size_t>(i)];
        int32_t count = 0;
        for (int32_t q = 0; q < row; ++q) count += group_of[static_cast<size_t>(q)] < g;
        below[static_cast<size_t>(row)] = count;
      }
    }
    return;
  }
  // A tree of counts over the groups, a leaf per group and a node per pair
  // of nodes below it: one pass in position order counts, on the way from a
  // row's leaf to the root, the rows seen in the left siblings, then counts
  // the row in. Every step is the same, without branches to mispredict.
  const auto levels = std::bit_width(static_cast<uint32_t>(groups - 1));
  std::span<int32_t> tree = TheTieScratch().tree.Get(size_t{2} << levels);
  std::fill(tree.begin(), tree.end(), 0);
  const size_t leaves = size_t{1} << levels;
  for (size_t row = 0; row < rows; ++row) {
    int32_t count = 0;
    for (size_t node = leaves | static_cast<size_t>(group_of[row]); node > 1; node >>= 1) {
      count += (node & 1) ? tree[node ^ 1] : 0;
      ++tree[node];
    }
    below[row] = count;
  }
}

}  // namespace

void ExchangeOrderOfGroups(std::span<const int32_t> sorted, std::span<const int32_t> group_of,
                           int32_t groups, std::span<int32_t> out, GroupPlacement placement) {
  TieScratch& scratch = TheTieScratch();
  const size_t rows = sorted.size();
  // The groups lie one after the other in `sorted`, each as large as its
  // count of rows.
  std::span<int32_t> group_start = scratch.group_start.Get(static_cast<size_t>(groups) + 1);
  std::fill(group_start.begin(), group_start.end(), 0);
  for (int32_t g : group_of) ++group_start[static_cast<size_t>(g) + 1];
  for (size_t g = 1; g < group_start.size(); ++g) group_start[g] += group_start[g - 1];
  std::span<int32_t> below = scratch.below.Get(rows);
  SmallerBelow(group_of, sorted, group_start, groups, below);

  int32_t* at = out.data();
  for (int32_t g = 0; g < groups; ++g) {
    const int32_t begin = group_start[static_cast<size_t>(g)];
    const int32_t end = group_start[static_cast<size_t>(g) + 1];
    if (end - begin == 1) {
      *at++ = sorted[static_cast<size_t>(begin)];
      continue;
    }
    at = AppendGroup(sorted.subspan(static_cast<size_t>(begin), static_cast<size_t>(end - begin)),
                     below, begin, placement, at);
  }
}

}  // namespace tamrin
