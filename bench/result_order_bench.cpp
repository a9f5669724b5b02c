// ORDER BY's sort alone, on filled results of 10,000 and 100,000 rows laid
// out as a SELECT leaves them (texts blank-padded to their column's size):
// the workloads of the query benchmarks, and the phone book's names, which
// share long prefixes ("Zimmermann Peter 123"), sorted by NAME as "l" does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/phonebook/directory_generator.h"
#include "engine/query/result_order.h"
#include "wire/resdata.h"

namespace {

using tamrin::OrderKeys;

// A result of CHARACTER columns (sizes without the NUL) or one INTEGER
// column; freed with the benchmark's end.
class Result {
 public:
  explicit Result(const std::vector<int32_t>& text_sizes) : sizes_(text_sizes) {
    RESDATA_Init(r_);
    for (int32_t size : sizes_) RESDATA_Header_Data(r_, "KK", DBTK_CHARACTER, size + 1);
  }
  Result() {
    RESDATA_Init(r_);
    RESDATA_Header_Data(r_, "KK", DBTK_INTEGER, 4);
  }
  ~Result() { RESDATA_Free(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  // The next CHARACTER value as stored: padded with blanks, then its NUL.
  void AddText(const std::string& text) {
    const int32_t size = sizes_[static_cast<size_t>(r_.fill_position)];
    std::string cell = text;
    cell.resize(static_cast<size_t>(size), ' ');
    RESDATA_Fill_Binary(r_, cell.c_str(), size + 1);
  }
  void AddInteger(int32_t value) { RESDATA_Fill_Binary(r_, &value, 4); }
  RESDATA& Get() { return r_; }

 private:
  RESDATA r_;
  std::vector<int32_t> sizes_;
};

std::unique_ptr<Result> Offices(int rows) {
  auto result = std::make_unique<Result>(std::vector<int32_t>{25});
  for (int i = 0; i < rows; ++i) result->AddText("Office" + std::to_string(i % 50));
  return result;
}

std::unique_ptr<Result> ReversedOnePair(int rows) {
  auto result = std::make_unique<Result>();
  for (int i = 0; i < rows; ++i) result->AddInteger(rows - i + (i == rows / 2 ? 1 : 0));
  return result;
}

std::unique_ptr<Result> Shuffled(int rows) {
  auto result = std::make_unique<Result>(std::vector<int32_t>{12});
  char text[16];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(text, sizeof text, "K%07d", static_cast<int>((int64_t{i} * 7919) % rows));
    result->AddText(text);
  }
  return result;
}

// Every column of the phone book's table, as SELECT * gives them; the names
// are the second.
std::unique_ptr<Result> Entries(int rows) {
  auto result = std::make_unique<Result>(std::vector<int32_t>{8, 35, 25, 25, 25, 80, 80});
  for (const TELNRREC& e : GenerateEntries(rows))
    for (const char* field : {e.TELNR_Id, e.Name, e.Private, e.Office, e.Handy, e.Email, e.Comment})
      result->AddText(field);
  return result;
}

template <std::unique_ptr<Result> (*Make)(int)>
void Sort(benchmark::State& state, int32_t column, int32_t direction) {
  const int rows = static_cast<int>(state.range(0));
  std::unique_ptr<Result> result = Make(rows);
  const OrderKeys keys{{column}, {direction}};
  for (auto _ : state) {
    tamrin::RESULT_IdentityOrder(result->Get());
    tamrin::RESULT_Sort(result->Get(), keys);
    benchmark::DoNotOptimize(result->Get().row_order.data());
  }
}

void Ties50(benchmark::State& s) {
  Sort<Offices>(s, 0, 1);
}
void ReversedPair(benchmark::State& s) {
  Sort<ReversedOnePair>(s, 0, 1);
}
void Distinct(benchmark::State& s) {
  Sort<Shuffled>(s, 0, 1);
}
void PhoneBookNames(benchmark::State& s) {
  Sort<Entries>(s, 1, 1);
}
void PhoneBookNamesDescending(benchmark::State& s) {
  Sort<Entries>(s, 1, -1);
}

BENCHMARK(Ties50)->Name("Sort_Ties50")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReversedPair)
    ->Name("Sort_ReversedOnePair")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Distinct)->Name("Sort_Distinct")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhoneBookNames)
    ->Name("Sort_PhoneBookNames")
    ->Arg(10000)
    ->Arg(99999)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PhoneBookNamesDescending)
    ->Name("Sort_PhoneBookNamesDescending")
    ->Arg(99999)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
