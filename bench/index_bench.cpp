// Inserting into and probing the two index kinds with keys like the phone
// book's row identifiers: random eight-character texts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/row_store.h"

namespace {

using namespace tamrin;

// Eight characters and the ending zero, which NewRow copies along.
constexpr int32_t kKeySize = 9;  // CHARACTER(8)

// The fixed seed gives every benchmark and every run the same keys. They are not checked for
// duplicates: with 62^8 possible texts, about 2.2e14, a repeat among 800,000 is very unlikely, and
// the aborts below would show it.
std::vector<std::string> RandomKeys(int64_t n) {
  std::mt19937 rng(42);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    std::string key(8, ' ');
    for (char& c : key) c = alphabet[rng() % 62];
    keys.push_back(key);
  }
  return keys;
}

// One table with the key as its only attribute.
struct KeyTable {
  TABLEREC table;
  // Not owned: the attribute belongs to table.attributes.
  ATTRIBREC* key = nullptr;

  KeyTable() {
    STORE_Init(table.store);
    table.store.row_size = kKeySize;
    auto a = std::make_unique<ATTRIBREC>();
    a->name = "KEY";
    a->type = DBTK_CHARACTER;
    a->size = kKeySize;
    // Taken before the move below, which leaves `a` null.
    key = a.get();
    table.attributes.Add("KEY", std::move(a));
  }
  ~KeyTable() { TABLE_Release(table); }

  // Fills a row but enters it in no index; the caller does that with the number returned. The text
  // may have at most 8 characters, or the copy would run past the row.
  int32_t NewRow(const std::string& text) {
    int32_t r = STORE_NewRow(table.store, 1);
    std::memcpy(STORE_Data(table.store, r), text.c_str(), text.size() + 1);
    return r;
  }
  void AddOrdered() {
    key->index_count = 1;
    key->ordered_index = std::make_unique<IDXSORT>();
    // The index is handed the address of this table's store, so the KeyTable has to stay where it
    // was built.
    IDXSORT_Init(*key->ordered_index, key->type, key->offset, &table.store);
  }
  UNIQUEIDX& AddUnique() {
    auto index = std::make_unique<UNIQUEIDX>();
    index->attributes.Add(key);
    IDXHASH_New(index->hash, kUniqueHashFirstSize);
    // The move passes ownership to the store but leaves the object at its address, so the
    // reference stays good as long as the store keeps the index.
    UNIQUEIDX& ref = *index;
    table.store.unique.Add("UKEY", std::move(index));
    return ref;
  }
  // What INSERT does for one row: check, enter, grow an over-full hash.
  void InsertUnique(int32_t r) {
    if (!UNIQUE_Check(table.store, r)) std::abort();
    if (!UNIQUE_AddRow(table.store, r)) UNIQUE_Grow(table.store, 1);
  }
};

// The table is built inside the timed loop, so each pass starts with an empty index, and the time
// includes making the rows and releasing the table.
void BM_OrderedInsert(benchmark::State& state) {
  std::vector<std::string> keys = RandomKeys(state.range(0));
  for (auto _ : state) {
    KeyTable t;
    t.AddOrdered();
    for (const std::string& k : keys) ORDERED_AddRow(t.table, t.NewRow(k));
    benchmark::DoNotOptimize(IDXSORT_Count(*t.key->ordered_index));
  }
  // The fit takes the keys of one pass as n, while the item count covers all passes and so gives a
  // rate per key.
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Filling the index happens once, before the timed loop, so only the look-ups are measured.
void BM_OrderedProbe(benchmark::State& state) {
  std::vector<std::string> keys = RandomKeys(state.range(0));
  KeyTable t;
  t.AddOrdered();
  for (const std::string& k : keys) ORDERED_AddRow(t.table, t.NewRow(k));
  RowList out;
  for (auto _ : state) {
    for (const std::string& k : keys) {
      // The list is reused between probes; without the clearing, the second probe would count 2
      // rows and abort.
      out.Clear();
      // The count below checks the answer.
      (void)IDXSORT_Select(*t.key->ordered_index, DBTK_EQ,
                           reinterpret_cast<const uint8_t*>(k.c_str()), out);
      if (out.count() != 1) std::abort();
    }
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Starts each pass from a hash of the first size, so the cost of growing it is part of the result.
void BM_UniqueInsert(benchmark::State& state) {
  std::vector<std::string> keys = RandomKeys(state.range(0));
  for (auto _ : state) {
    KeyTable t;
    t.AddUnique();
    for (const std::string& k : keys) t.InsertUnique(t.NewRow(k));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UniqueProbe(benchmark::State& state) {
  std::vector<std::string> keys = RandomKeys(state.range(0));
  KeyTable t;
  UNIQUEIDX& index = t.AddUnique();
  for (const std::string& k : keys) t.InsertUnique(t.NewRow(k));
  for (auto _ : state) {
    for (const std::string& k : keys) {
      // A negative result means the key was not found. Every key was inserted above, so a miss
      // ends the program rather than passing as a fast probe.
      if (UNIQUE_Probe(t.table.store, index, reinterpret_cast<const uint8_t*>(k.c_str())) < 0)
        std::abort();
    }
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 50,000 and 200,000 keys, and 800,000 to show where the cost per key settles once
// the rows no longer fit the caches; the fitted complexity must not come out
// worse than n log n.
void IndexSizes(benchmark::internal::Benchmark* b) {
  // The time fitted is that of a whole pass over n keys, so a cost of log n per key shows up as n
  // log n.
  b->Arg(50000)
      ->Arg(200000)
      ->Arg(800000)
      ->Unit(benchmark::kMillisecond)
      ->Complexity(benchmark::oNLogN);
}
BENCHMARK(BM_OrderedInsert)->Apply(IndexSizes);
BENCHMARK(BM_OrderedProbe)->Apply(IndexSizes);
BENCHMARK(BM_UniqueInsert)->Apply(IndexSizes);
BENCHMARK(BM_UniqueProbe)->Apply(IndexSizes);

}  // namespace
