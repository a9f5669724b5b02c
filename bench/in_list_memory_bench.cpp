// The memory of a long IN list: tamrin-sql in a directory of its own runs
// SELECT COUNT(*) ... WHERE XX IN (0, 1, ..., N-1) on a table of 1,000 rows,
// and the resident set is read from /proc before, at its peak during, and
// after the statement (counters in MB). The time is that of the statement.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/phonebook/process_run.h"

namespace {

// Resident set (VmRSS) and its peak (VmHWM) of a process, in MB.
struct Resident {
  double now = 0;
  double peak = 0;
};

Resident ResidentOf(pid_t pid) {
  Resident r;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    double kb = 0;
    if (key == "VmRSS:" && status >> kb) r.now = kb / 1024;
    if (key == "VmHWM:" && status >> kb) r.peak = kb / 1024;
  }
  return r;
}

// tamrin-sql with piped input and output; each statement is written and
// its answer read up to the line that ends it.
class Console {
 public:
  explicit Console(const std::filesystem::path& root) {
    PipedChild child;
    if (!StartPiped({{TAMRIN_SQL_BINARY, "MEMBENCH", "MEMDB"},
                     {"HOME=" + root.string(), "TAMRIN_PATH=" + root.string()},
                     ""},
                    child))
      std::abort();
    pid_ = child.pid;
    to_ = fdopen(child.in, "w");
    from_ = fdopen(child.out, "r");
  }
  ~Console() {
    std::fclose(to_);
    std::fclose(from_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Runs one statement; false when its answer ended without success.
  bool Run(const std::string& sql) {
    std::fputs(sql.c_str(), to_);
    std::fputc('\n', to_);
    std::fflush(to_);
    char line[4096];
    while (std::fgets(line, sizeof line, from_))
      if (std::string(line).find("sql-command successfully") != std::string::npos) return true;
    return false;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

void BM_InListMemory(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("telvana-in-list-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  std::string in_list = "SELECT COUNT(*) FROM NUMS WHERE XX IN (0";
  for (int i = 1; i < values; ++i) in_list += ", " + std::to_string(i);
  in_list += ")";
  Resident before, during, after;
  {
    Console console(root);
    bool ok = console.Run("CREATE TABLE NUMS (XX INTEGER, NAME CHARACTER(20))") &&
              console.Run("CREATE UNIQUE INDEX XNUMS ON NUMS (XX)") && console.Run("BEGIN");
    for (int i = 0; ok && i < 1000; ++i)
      ok = console.Run("INSERT INTO NUMS VALUES (" + std::to_string(i * 7) + ", 'n" +
                       std::to_string(i) + "')");
    ok = ok && console.Run("END");
    before = ResidentOf(console.pid());
    for (auto _ : state) ok = ok && console.Run(in_list);
    during = ResidentOf(console.pid());
    ok = ok && console.Run("SELECT COUNT(*) FROM NUMS WHERE XX IN (1, 2)");
    after = ResidentOf(console.pid());
    if (!ok) state.SkipWithError("a statement failed");
    console.Run("quit");
  }
  std::filesystem::remove_all(root);
  state.counters["rss_before_MB"] = before.now;
  state.counters["peak_MB"] = during.peak;
  state.counters["rss_after_MB"] = after.now;
}
BENCHMARK(BM_InListMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
