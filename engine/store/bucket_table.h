#pragma once
// The buckets of a unique index's hash: per bucket its row numbers in the
// order they were entered. A hash of 300,017 buckets holds most of them
// empty or with one or two rows, so the buckets do not each own a vector:
// every bucket is a run in one shared pool, found through 4 bytes per
// bucket, nothing allocated per bucket. A run starts with a word that holds
// its number of rows and its room; a run that is full moves to the end of
// the pool at twice its room. A run's room follows the most rows its bucket
// held (as a vector's capacity would), and what it left behind is less than
// that room: the pool stays within twice the rooms of the runs.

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
    [[nodiscard]] bool empty() const { return count_ == 0; }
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
    const uint32_t run = heads_[bucket];
    if (run == kNoRun) return {nullptr, 0};
    return {pool_.data() + run + 1, RowsOf(Word(run))};
  }
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, heads_.size()}; }

  // REQUIRES: bucket < size(); for Set and PopBack also a row at slot or one
  // at all.
  void Push(size_t bucket, int32_t row);
  void Set(size_t bucket, size_t slot, int32_t row) { pool_[heads_[bucket] + 1 + slot] = row; }
  void PopBack(size_t bucket) { SetWord(heads_[bucket], Word(heads_[bucket]) - 1); }

 private:
  // A run's first word: its rows in the low 27 bits, its room (a power of
  // two) as its exponent plus one in the high 5 bits.
  static constexpr uint32_t kSizeBits = 27;
  static constexpr uint32_t kMostRows = (1u << kSizeBits) - 1;
  // The pool's first word belongs to no run, so position 0 marks none.
  static constexpr uint32_t kNoRun = 0;
  static uint32_t RowsOf(uint32_t word) { return word & kMostRows; }
  static uint32_t RoomOf(uint32_t word) {
    const uint32_t code = word >> kSizeBits;
    return code == 0 ? 0 : 1u << (code - 1);
  }
  uint32_t Word(uint32_t run) const { return static_cast<uint32_t>(pool_[run]); }
  void SetWord(uint32_t run, uint32_t word) { pool_[run] = static_cast<int32_t>(word); }

  std::vector<uint32_t> heads_;
  std::vector<int32_t> pool_{0};
};

}  // namespace tamrin
