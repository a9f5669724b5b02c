// Queries of a phone book table of 10,000 and 100,000 entries through the
// client transport (SQL text in, decoded result out), beside the same
// workloads through SQLite's C API when it is there. At the end a table
// gives both times per operation and their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "sqlfront/transport/transport.h"

#ifdef TELVANA_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

std::string CreateTable(const char* name) {
  return std::string("CREATE TABLE ") + name +
         " (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE CHARACTER(25), "
         "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80))";
}

// The phone book table with its unique indexes, a spare table of the same
// columns for the inserts, and a table of sort keys for ORDER BY.
const std::vector<std::string> kSchema = {
    CreateTable("TELNR"), "CREATE UNIQUE INDEX XTELNR01 ON TELNR (TELNR_ID)",
    "CREATE UNIQUE INDEX XTELNR02 ON TELNR (NAME)", CreateTable("SPARE"),
    "CREATE TABLE SORTS (NAME CHARACTER(35), REVERSED INTEGER, SHUFFLED CHARACTER(12))"};

std::string Name(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Name%06d", i);
  return text;
}

std::string InsertSql(int i, const char* table = "TELNR") {
  char text[512];
  std::snprintf(text, sizeof text,
                "INSERT INTO %s VALUES ('%08d', '%s', '0711-%06d', 'Office%d', '0170-%06d', "
                "'n%d@example.org', 'entry %d')",
                table, i, Name(i).c_str(), i, i % 50, i, i, i);
  return text;
}

// Row i of the sort keys: REVERSED falls as i grows, with one pair of equal
// values in the middle; SHUFFLED is distinct and in no order.
std::string SortsInsertSql(int i, int rows) {
  int reversed = rows - i + (i == rows / 2 ? 1 : 0);
  char text[256];
  std::snprintf(text, sizeof text, "INSERT INTO SORTS VALUES ('%s', %d, 'K%07d')", Name(i).c_str(),
                reversed, static_cast<int>((int64_t{i} * 7919) % rows));
  return text;
}

// Per-operation times, (workload, rows, implementation) -> nanoseconds.
struct Timings {
  std::map<std::tuple<std::string, int, std::string>, double> ns;
  ~Timings() {
    if (ns.empty()) return;
    std::printf("\n%-28s %8s %14s %14s %8s\n", "workload", "rows", "ours (us)", "sqlite (us)",
                "ratio");
    for (const auto& [key, ours] : ns) {
      const auto& [workload, rows, impl] = key;
      if (impl != "ours") continue;
      auto other = ns.find({workload, rows, "sqlite"});
      if (other == ns.end()) {
        std::printf("%-28s %8d %14.1f %14s %8s\n", workload.c_str(), rows, ours / 1000, "-", "-");
      } else {
        std::printf("%-28s %8d %14.1f %14.1f %8.2f\n", workload.c_str(), rows, ours / 1000,
                    other->second / 1000, ours / other->second);
      }
    }
  }
};
Timings& Times() {
  static Timings timings;
  return timings;
}

void Record(const std::string& workload, int rows, const char* impl,
            std::chrono::steady_clock::duration elapsed, int64_t iterations) {
  if (iterations <= 0) return;
  Times().ns[{workload, rows, impl}] =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
      static_cast<double>(iterations);
}

// One instance of an implementation per table size, filled on first use.
template <typename Engine>
Engine& For(int rows) {
  static std::map<int, std::unique_ptr<Engine>> instances;
  auto& slot = instances[rows];
  if (!slot) slot = std::make_unique<Engine>(rows);
  return *slot;
}

// --- ours ---------------------------------------------------------------------

class Ours {
 public:
  explicit Ours(int rows) {
    // One engine for the run, one database per table size.
    static std::filesystem::path dir = StartEngine();
    (void)dir;
    std::string db = "BENCH" + std::to_string(rows);
    if (!tamrin::EngineStart("", db.c_str(), tamrin::StartOptions{false})) std::abort();
    conn_ = DBconnect(std::string_view(db));
    for (const std::string& statement : kSchema) Exec(statement);
    Exec("MAX 1000000");
    Exec("BEGIN");
    for (int i = 0; i < rows; ++i) Exec(InsertSql(i));
    for (int i = 0; i < rows; ++i) Exec(SortsInsertSql(i, rows));
    Exec("END");
  }
  // The engine writes its definition files into a directory of its own.
  static std::filesystem::path StartEngine() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "telvana-bench";
    std::filesystem::create_directories(dir);
    setenv("TAMRIN_PATH", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    tamrin::ENGINE_ResetForTests();
    if (!tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{false})) std::abort();
    return dir;
  }

  int32_t Exec(const std::string& sql) {
    DBresultHandle r = DBexec(*conn_, sql.c_str());
    int32_t rows = DBresult_ntuples(*r);
    DBresult_free(r);
    return rows;
  }

 private:
  DBconnHandle conn_;
};

// --- SQLite ------------------------------------------------------------------

#ifdef TELVANA_BENCH_SQLITE
class Lite {
 public:
  explicit Lite(int rows) {
    sqlite3_open(":memory:", &db_);
    for (const std::string& statement : kSchema) Exec(statement);
    Exec("BEGIN");
    for (int i = 0; i < rows; ++i) Exec(InsertSql(i));
    for (int i = 0; i < rows; ++i) Exec(SortsInsertSql(i, rows));
    Exec("COMMIT");
  }
  ~Lite() { sqlite3_close(db_); }

  // Runs the statement and reads every value of every row as text.
  int32_t Exec(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return -1;
    int32_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};
#endif

// --- the workloads -------------------------------------------------------------

template <typename Engine>
void Query(benchmark::State& state, const char* impl, const char* workload,
           std::string (*make_sql)(int rows, int64_t i)) {
  int rows = static_cast<int>(state.range(0));
  Engine& engine = For<Engine>(rows);
  int64_t i = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(engine.Exec(make_sql(rows, i++)));
  Record(workload, rows, impl, std::chrono::steady_clock::now() - start, state.iterations());
}

std::string ByName(int rows, int64_t i) {
  return "SELECT * FROM TELNR WHERE NAME = '" + Name(static_cast<int>((i * 7919) % rows)) + "'";
}
std::string LikeOrdered(int, int64_t) {
  return "SELECT * FROM TELNR WHERE NAME LIKE '%12%' ORDER BY NAME";
}
std::string Count(int, int64_t) {
  return "SELECT COUNT(*) FROM TELNR";
}
// Many rows share a key: the sort must keep the exchange sort's order of them.
std::string OrderedWithTies(int, int64_t) {
  return "SELECT NAME, OFFICE FROM TELNR ORDER BY OFFICE";
}
// Listed in the reverse of the sort order, two of them equal.
std::string OrderedReversedOnePair(int, int64_t) {
  return "SELECT NAME, REVERSED FROM SORTS ORDER BY REVERSED";
}
std::string OrderedDistinct(int, int64_t) {
  return "SELECT NAME, SHUFFLED FROM SORTS ORDER BY SHUFFLED";
}
std::string TwoConditions(int, int64_t i) {
  return "SELECT * FROM TELNR WHERE OFFICE = 'Office" + std::to_string(i % 50) +
         "' AND NAME LIKE 'Name0%'";
}

// 10,000 single-row inserts in one transaction, rolled back so that every
// iteration starts from the same table.
template <typename Engine>
void Inserts(benchmark::State& state, const char* impl, const char* begin, const char* rollback) {
  int rows = static_cast<int>(state.range(0));
  Engine& engine = For<Engine>(rows);
  std::vector<std::string> statements;
  for (int i = 0; i < 10000; ++i) statements.push_back(InsertSql(rows + i, "SPARE"));
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine.Exec(begin);
    for (const std::string& sql : statements) engine.Exec(sql);
    engine.Exec(rollback);
  }
  Record("10000 inserts", rows, impl, std::chrono::steady_clock::now() - start, state.iterations());
}

struct QueryWorkload {
  const char* label;  // in the table at the end
  const char* name;   // of the benchmark, after the implementation's prefix
  std::string (*make_sql)(int rows, int64_t i);
};
constexpr QueryWorkload kQueries[] = {
    {"NAME = (unique hash)", "ByName", ByName},
    {"LIKE '%x%' ORDER BY NAME", "LikeOrdered", LikeOrdered},
    {"COUNT(*)", "Count", Count},
    {"ORDER BY OFFICE (50 values)", "OrderedWithTies", OrderedWithTies},
    {"ORDER BY reversed, one pair", "OrderedReversedOnePair", OrderedReversedOnePair},
    {"ORDER BY distinct keys", "OrderedDistinct", OrderedDistinct},
    {"OFFICE = AND NAME LIKE", "TwoConditions", TwoConditions},
};

// Every workload on one implementation, each at both table sizes.
template <typename Engine>
void RegisterWorkloads(const char* impl, const std::string& prefix, const char* begin,
                       const char* rollback) {
  for (const QueryWorkload& w : kQueries) {
    benchmark::RegisterBenchmark(
        (prefix + w.name).c_str(),
        [impl, w](benchmark::State& s) { Query<Engine>(s, impl, w.label, w.make_sql); })
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark(
      (prefix + "Inserts").c_str(),
      [impl, begin, rollback](benchmark::State& s) { Inserts<Engine>(s, impl, begin, rollback); })
      ->Arg(10000)
      ->Arg(100000)
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterWorkloads<Ours>("ours", "Ours_", "BEGIN", "ABORT");
#ifdef TELVANA_BENCH_SQLITE
  RegisterWorkloads<Lite>("sqlite", "Sqlite_", "BEGIN", "ROLLBACK");
#endif
  return true;
}();

}  // namespace
