#pragma once
// The buckets of a unique index's hash: per bucket its row numbers in the
// order they were entered. A hash of 300,017 buckets holds most of them
// empty or with one or two rows, so the buckets do not each own a vector:
// every bucket is a run in one shared pool (8 bytes of bookkeeping per
// bucket, nothing allocated per bucket). A run that is full moves to the end
// of the pool at twice its room. A run's room follows the most rows its
// bucket held (as a vector's capacity would), and what it left behind is
// less than that room: the pool stays within twice the rooms of the runs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrin {

class BucketTable {
 public:
  // The rows of one bucket, valid until the table changes.
  class View {
   public:
    View(const int32_t* rows, size_t count) : rows_(rows), count_(count) {}
    const int32_t* begin() const { return rows_; }
    const int32_t* end() const { return rows_ + count_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int32_t operator[](size_t i) const { return rows_[i]; }
    operator std::vector<int32_t>() const { return {begin(), end()}; }
    friend bool operator==(const View& a, const std::vector<int32_t>& b) {
      return std::vector<int32_t>(a) == b;
    }

   private:
    const int32_t* rows_;
    size_t count_;
  };

  class Iterator {
   public:
    Iterator(const BucketTable& table, size_t bucket) : table_(table), bucket_(bucket) {}
    View operator*() const { return table_[bucket_]; }
    Iterator& operator++() {
      ++bucket_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return bucket_ != other.bucket_; }

   private:
    const BucketTable& table_;
    size_t bucket_;
  };

  // count empty buckets; all rows are gone.
  void Reset(size_t count);
  // Every bucket empty; the number of buckets stays.
  void EmptyAll();
  size_t size() const { return heads_.size(); }
  View operator[](size_t bucket) const {
    const Head& h = heads_[bucket];
    return {pool_.data() + h.offset, h.size()};
  }
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, heads_.size()}; }

  // REQUIRES: bucket < size(); for Set and PopBack also a row at slot or one
  // at all.
  void Push(size_t bucket, int32_t row);
  void Set(size_t bucket, size_t slot, int32_t row) { pool_[heads_[bucket].offset + slot] = row; }
  void PopBack(size_t bucket) { --heads_[bucket].size_and_room; }

 private:
  // The run's place in the pool, its rows (the low 27 bits) and its room,
  // a power of two kept as its exponent plus one (the high 5 bits; 0: no
  // room yet).
  struct Head {
    uint32_t offset = 0;
    uint32_t size_and_room = 0;
    static constexpr uint32_t kSizeBits = 27;
    static constexpr uint32_t kMostRows = (1u << kSizeBits) - 1;
    uint32_t size() const { return size_and_room & kMostRows; }
    uint32_t room() const {
      const uint32_t code = size_and_room >> kSizeBits;
      return code == 0 ? 0 : 1u << (code - 1);
    }
  };
  std::vector<Head> heads_;
  std::vector<int32_t> pool_;
};

}  // namespace tamrin
