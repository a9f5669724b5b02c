// The phone book on a large directory: finding a part of a name, and the
// time from the program's start to its first prompt.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup_schema.h"
#include "bench/phonebook/directory_generator.h"
#include "bench/phonebook/process_run.h"
#include "client/db_transactions.h"
#include "client/text_tools.h"
#include "engine/engine.h"
#include "tables/telnr_module.h"

namespace {

constexpr int kDirectorySize = 100000;

// One engine in the process, holding the generated directory.
AppState& LoadedDirectory() {
  static AppState* app = [] {
    static AppState state;
    setenv("HOME", std::filesystem::temp_directory_path().c_str(), 1);
    // A benchmark on a directory that failed to build would measure nothing.
    if (!tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{false})) std::abort();
    Startup_OpenDirectory(state);
    DBCONNSLOT& slot = *state.directory->connection;
    if (!dbbegin(slot)) std::abort();
    for (const TELNRREC& entry : GenerateEntries(kDirectorySize))
      if (!TELNR_Load_Insert(entry, *state.directory)) std::abort();
    if (!dbend(slot)) std::abort();
    return &state;
  }();
  return *app;
}

// What "f" does with the database: the pattern of the typed text, the
// select ordered by name, every match fetched.
void BM_FindNamePart(benchmark::State& state, const char* typed) {
  AppState& app = LoadedDirectory();
  int64_t found = 0;
  for (auto _ : state) {
    TELNRREC record;
    TELNR_Init(record);
    // No match is an answer too: the fetch loop counts what was found.
    (void)TELNR_Select_Name(Make_LikePattern(typed), record, *app.directory);
    found = 0;
    while (TELNR_Fetch_Name(record)) ++found;
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_FindNamePart, rare, "Koehler Olga 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNamePart, common, "mann")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNamePart, everything, "*")->Unit(benchmark::kMillisecond);

// Starts the program in a directory of its own and waits for its first
// prompt; then the input ends and the program quits without saving.
double SecondsToFirstPrompt(const std::string& root) {
  ProcessCommand command;
  command.argv = {TELVANA_BINARY};
  command.env = {"HOME=" + root, "TAMRIN_PATH=" + root, "TELVANA_ROOT=" + root, "LANG=C"};
  ProcessResult result = RunUntilShown(command, "> ");
  return result.ran ? result.seconds : -1;
}

void BM_StartupToFirstPrompt(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  char pattern[] = "/tmp/telvana-bench-XXXXXX";
  const std::string root = mkdtemp(pattern);
  if (entries > 0 && !WriteGroupFile(root + "/telvana.grp", GenerateEntries(entries))) {
    state.SkipWithError("cannot write the data group file");
    return;
  }
  for (auto _ : state) {
    double seconds = SecondsToFirstPrompt(root);
    if (seconds < 0) {
      state.SkipWithError("no prompt");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(root);
}
// The data group file's count has five digits: 99999 entries at most.
BENCHMARK(BM_StartupToFirstPrompt)
    ->Arg(0)
    ->Arg(99999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
