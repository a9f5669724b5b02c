// The phone book's jobs on a directory of 99,999 entries, each run as a
// whole process the way a user runs it: start-up to the first prompt, "f" of
// a name part that matches 100 entries, "l" of every entry, "s" after one
// change, "e", "i" of a file that brings 100 new names, and tamrin-sql
// starting on a database with a 99,999-row table. Every job runs five times
// (median shown) beside Debian's abook holding the same entries (when it is
// installed) and beside phonebook_reference, a plain program that reads,
// indexes and writes the same bytes; tamrin-sql's start is set beside the
// sqlite3 shell's on the same rows (when it is installed). The output is a
// table in Markdown with the machine's state, so that runs can be put side
// by side.
//
//   phonebook_jobs [--entries N] [--runs N]
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/phonebook/abook_file.h"
#include "bench/phonebook/directory_generator.h"
#include "bench/phonebook/process_run.h"
#include "client/text_tools.h"

namespace fs = std::filesystem;

namespace {

// The temporary directory, removed at the end and when the run is stopped.
char g_work_dir[256] = {};

void RemoveWorkDir() {
  if (g_work_dir[0] == '\0') return;
  std::error_code ignored;
  fs::remove_all(g_work_dir, ignored);
  g_work_dir[0] = '\0';
}

// Only async-signal-safe calls: rm in a child process, then the end.
void OnStop(int signal_number) {
  if (g_work_dir[0] != '\0') {
    pid_t pid = fork();
    if (pid == 0) {
      char rm[] = "/bin/rm";
      char flags[] = "-rf";
      char* argv[] = {rm, flags, g_work_dir, nullptr};
      char* envp[] = {nullptr};
      execve(rm, argv, envp);
      _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  _exit(128 + signal_number);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Copy(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A part of a name that exactly `wanted` names contain, or the nearest
// count found. Candidates end inside the number and are counted once per
// name that holds them at that place; the best ones are then counted
// against every name, which is the count that holds.
std::string PartMatching(const std::vector<TELNRREC>& entries, size_t wanted, size_t& found) {
  std::vector<std::string> names;
  for (const TELNRREC& e : entries)
    names.emplace_back(STR_WithoutTrailingBlanks(FieldText(e.Name)));
  std::unordered_map<std::string, size_t> counts;
  for (const std::string& name : names) {
    const size_t number = name.rfind(' ');
    if (number == std::string::npos) continue;
    for (size_t start = 0; start <= number; ++start) {
      // From a word's start: up to any digit of the number. From inside a
      // word (the end of a surname): up to the number's first two digits.
      const bool word = start == 0 || name[start] == ' ' || name[start - 1] == ' ';
      const size_t last = word ? name.size() : std::min(name.size(), number + 3);
      for (size_t end = number + 2; end <= last; ++end) ++counts[name.substr(start, end - start)];
    }
  }
  auto distance = [&](size_t n) { return n > wanted ? n - wanted : wanted - n; };
  std::vector<std::pair<size_t, std::string>> nearest;
  for (const auto& [part, n] : counts) nearest.emplace_back(distance(n), part);
  std::sort(nearest.begin(), nearest.end());
  std::string best;
  found = 0;
  for (size_t i = 0; i < std::min<size_t>(nearest.size(), 50); ++i) {
    size_t n = 0;
    for (const std::string& name : names) n += name.find(nearest[i].second) != std::string::npos;
    if (best.empty() || distance(n) < distance(found)) {
      best = nearest[i].second;
      found = n;
    }
    if (n == wanted) break;
  }
  return best;
}

struct Measured {
  std::optional<double> ms;  // median; none when a run failed or was skipped
  long resident_kb = -1;
};

// Runs one side of one job `runs` times: prepare (not timed), then the run,
// which answers whether the job did what it should.
Measured Measure(int runs, const std::function<void()>& prepare,
                 const std::function<std::optional<ProcessResult>()>& run) {
  Measured m;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    // The last run's output goes back before the next child is started (a
    // start copies this process's page tables, whatever they hold).
    malloc_trim(0);
    std::optional<ProcessResult> r = run();
    if (!r) return m;
    times.push_back(r->seconds * 1000);
    if (r->resident_kb > 0) m.resident_kb = std::max(m.resident_kb, r->resident_kb);
  }
  m.ms = Median(times);
  return m;
}

std::string Cell(const Measured& m) {
  if (!m.ms) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", *m.ms);
  return text;
}

std::string FirstLine(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) {
      size_t colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  return "unknown";
}

std::string LoadAverage() {
  std::string text = ReadText("/proc/loadavg");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int entries_count = 99999;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--entries") == 0) entries_count = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  if (entries_count < 200 || entries_count > 99999 || runs < 1) {
    std::fprintf(stderr, "usage: phonebook_jobs [--entries 200..99999] [--runs N]\n");
    return 2;
  }

  const std::string load_before = LoadAverage();
  char pattern[] = "/tmp/telvana-jobs-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::snprintf(g_work_dir, sizeof g_work_dir, "%s", pattern);
  std::atexit(RemoveWorkDir);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, OnStop);
  signal(SIGPIPE, SIG_IGN);  // a program that ends early must not end the benchmark
  const std::string work = g_work_dir;
  for (const char* dir : {"/files", "/root", "/floppy", "/engine", "/abook", "/ref"})
    fs::create_directories(work + dir);

  // The directories: the whole one, one entry short (for "a" then "s"), and
  // 100 short, whose missing names the whole one brings in (for "i").
  std::vector<TELNRREC> all = GenerateEntries(entries_count);
  std::vector<TELNRREC> one_short(all.begin() + 1, all.end());
  std::vector<TELNRREC> hundred_short(all.begin() + 100, all.end());
  std::vector<TELNRREC> hundred_new(all.begin(), all.begin() + 100);
  const size_t all_size = all.size();
  const size_t hundred_short_size = hundred_short.size();
  const std::string files = work + "/files";
  if (!WriteGroupFile(files + "/all.grp", all) ||
      !WriteGroupFile(files + "/one_short.grp", one_short) ||
      !WriteGroupFile(files + "/hundred_short.grp", hundred_short)) {
    std::fprintf(stderr, "cannot write the data group files\n");
    return 1;
  }
  size_t part_matches = 0;
  const std::string part = PartMatching(all, 100, part_matches);
  const std::string all_count = std::to_string(entries_count);

  const std::vector<std::string> our_env = {
      "HOME=" + work + "/root", "TAMRIN_PATH=" + work + "/root", "TELVANA_ROOT=" + work + "/root",
      "TELVANA_FLOPPY=" + work + "/floppy", "LANG=C"};
  const std::string root_file = work + "/root/telvana.grp";
  const std::string floppy_file = work + "/floppy/telvana.grp";
  auto ours = [&](const std::string& input) {
    return ProcessCommand{{TELVANA_BINARY}, our_env, input};
  };
  auto put_root = [&](const char* name) {
    return [&, name] {
      Copy(files + "/" + name, root_file);
      fs::remove_all(work + "/root/.dat");
    };
  };
  auto ran_and_shows = [](ProcessResult r,
                          std::vector<std::string> texts) -> std::optional<ProcessResult> {
    if (!r.ran) return std::nullopt;
    for (const std::string& t : texts)
      if (r.output.find(t) == std::string::npos) return std::nullopt;
    return r;
  };

  // tamrin-sql's database: the phone book's table with every entry, kept on
  // disk as a static table.
  const std::vector<std::string> sql_env = {"HOME=" + work + "/engine",
                                            "TAMRIN_PATH=" + work + "/engine", "LANG=C"};
  // The sqlite3 shell, what a user of SQL would pick instead, gets the same
  // rows in a database file of its own.
  const std::optional<std::string> sqlite = FindProgram("sqlite3");
  const std::string sqlite_db = work + "/engine/phonebook.sqlite";
  {
    const std::string create =
        "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE CHARACTER(25), "
        "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT "
        "CHARACTER(80))";
    std::string sql = create + "\nSET TABLE TELNR STATIC\nBEGIN\n";
    std::string lite = create + ";\nBEGIN;\n";
    for (const TELNRREC& e : all) {
      auto quoted = [](std::string_view text) {
        return "'" + std::string(STR_WithoutTrailingBlanks(text)) + "'";
      };
      const std::string insert = "INSERT INTO TELNR VALUES (" + quoted(FieldText(e.TELNR_Id)) +
                                 ", " + quoted(FieldText(e.Name)) + ", " +
                                 quoted(FieldText(e.Private)) + ", '', '', " +
                                 quoted(FieldText(e.Email)) + ", '')";
      sql += insert + "\n";
      lite += insert + ";\n";
    }
    sql += "END\nquit\n";
    lite += "COMMIT;\n";
    ProcessResult made = RunPiped({{TAMRIN_SQL_BINARY, "BENCH", "PHONEBOOK"}, sql_env, sql});
    if (!made.ran) std::fprintf(stderr, "tamrin-sql could not make its table\n");
    if (sqlite && !RunPiped({{*sqlite, sqlite_db}, {"LANG=C"}, lite}).ran)
      std::fprintf(stderr, "sqlite3 could not make its table\n");
  }

  // abook's files: the same directories in its own format.
  const std::optional<std::string> abook = FindProgram("abook");
  const std::string ab = work + "/abook";
  const std::vector<std::string> ab_env = {"HOME=" + ab, "TERM=xterm", "LANG=C"};
  if (abook) {
    if (!WriteAbookFile(ab + "/all", all) || !WriteAbookFile(ab + "/one_short", one_short) ||
        !WriteAbookFile(ab + "/hundred_short", hundred_short) ||
        !WriteAbookFile(ab + "/hundred_new", hundred_new)) {
      std::fprintf(stderr, "cannot write abook's files\n");
      return 1;
    }
  }
  // The entries are in their files now. Every run starts a child from this
  // process, and a start copies the parent's page tables and shares its
  // pages: a benchmark that held 100 MB of entries would add that to every
  // side's every run.
  for (std::vector<TELNRREC>* entries : {&all, &one_short, &hundred_short, &hundred_new})
    std::vector<TELNRREC>().swap(*entries);
  // What the allocator keeps of the files' texts goes back too.
  malloc_trim(0);
  const std::string ab_data = ab + "/addressbook";
  auto abook_with = [&](std::vector<std::string> args, const std::string& input = "") {
    std::vector<std::string> argv = {*abook, "--config", "/dev/null", "--datafile", ab_data};
    argv.insert(argv.end(), args.begin(), args.end());
    return ProcessCommand{argv, ab_env, input};
  };
  auto put_abook = [&](const char* name) { return [&, name] { Copy(ab + "/" + name, ab_data); }; };

  const std::string ref_file = work + "/ref/telvana.grp";
  auto reference = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {REFERENCE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return ProcessCommand{argv, {"LANG=C"}, ""};
  };
  auto put_ref = [&](const char* name) {
    return [&, name] { Copy(files + "/" + name, ref_file); };
  };

  struct Job {
    std::string name;
    int goal_ms;
    Measured ours, abook, reference;
  };
  std::vector<Job> jobs;
  auto nothing = [] {};

  std::fprintf(stderr, "measuring (%d runs of every job)...\n", runs);
  {
    Job j{"start-up to the status line and prompt", 60, {}, {}, {}};
    j.ours = Measure(runs, put_root("all.grp"), [&] {
      return ran_and_shows(RunUntilShown(ours("q\n"), "> "), {all_count + " entries\n"});
    });
    if (abook)
      j.abook = Measure(runs, put_abook("all"), [&] {
        return ran_and_shows(RunOnTerminal(abook_with({}), {{"", all_count}, {"q", ""}}), {});
      });
    j.reference = Measure(runs, put_ref("all.grp"), [&] {
      return ran_and_shows(RunPiped(reference({"startup", ref_file})), {all_count + " entries"});
    });
    jobs.push_back(j);
  }
  const std::string found = "found " + std::to_string(part_matches) + " items";
  {
    // Should no part be held by exactly 100 names, the nearest count is shown.
    Job j{"\"f\" of a part matching " + std::to_string(part_matches), 70, {}, {}, {}};
    j.ours = Measure(runs, put_root("all.grp"), [&] {
      return ran_and_shows(RunPiped(ours("f\n" + part + "\nq\n")), {found});
    });
    if (abook)
      j.abook = Measure(runs, put_abook("all"), [&] {
        ProcessResult r = RunPiped(abook_with({"--mutt-query", part}));
        return Count(r.output, "\n") == part_matches + 1 ? std::optional(r) : std::nullopt;
      });
    j.reference = Measure(runs, put_ref("all.grp"), [&] {
      return ran_and_shows(RunPiped(reference({"find", ref_file, part})), {found});
    });
    jobs.push_back(j);
  }
  {
    Job j{"\"l\" of every entry", 80, {}, {}, {}};
    j.ours = Measure(runs, put_root("all.grp"), [&] {
      return ran_and_shows(RunPiped(ours("l\n*\nq\n")), {"found " + all_count + " items"});
    });
    if (abook)
      j.abook = Measure(runs, put_abook("all"), [&] {
        ProcessResult r =
            RunPiped(abook_with({"--convert", "--informat", "abook", "--infile", ab_data,
                                 "--outformat", "custom", "--outformatstr", "{name}"}));
        return Count(r.output, "\n") == all_size ? std::optional(r) : std::nullopt;
      });
    j.reference = Measure(runs, put_ref("all.grp"), [&] {
      return ran_and_shows(RunPiped(reference({"list", ref_file})),
                           {"found " + all_count + " items"});
    });
    jobs.push_back(j);
  }
  {
    Job j{"\"s\" after one change (an entry added)", 140, {}, {}, {}};
    j.ours = Measure(runs, put_root("one_short.grp"), [&] {
      return ran_and_shows(RunPiped(ours("a\nZeta Neu 1\n0711 1\n\n\nz@x.org\n\ns\nq\n")),
                           {"item added", "saved to file"});
    });
    if (abook)
      j.abook = Measure(runs, put_abook("one_short"), [&] {
        ProcessResult r = RunPiped(abook_with(
            {"--add-email-quiet"}, "From: Zeta Neu 1 <z@x.org>\nSubject: hello\n\nhello\n"));
        return r.ran && ReadText(ab_data).find("name=Zeta Neu 1") != std::string::npos
                   ? std::optional(r)
                   : std::nullopt;
      });
    j.reference = Measure(runs, put_ref("one_short.grp"), [&] {
      return ran_and_shows(RunPiped(reference({"save", ref_file})), {});
    });
    jobs.push_back(j);
  }
  {
    Job j{"\"e\" export", 160, {}, {}, {}};
    j.ours = Measure(
        runs,
        [&] {
          put_root("all.grp")();
          fs::remove(floppy_file);
        },
        [&] {
          ProcessResult r = RunPiped(ours("e\nq\n"));
          return r.ran && fs::exists(floppy_file) &&
                         fs::file_size(floppy_file) == fs::file_size(root_file)
                     ? std::optional(r)
                     : std::nullopt;
        });
    if (abook)
      j.abook = Measure(runs, put_abook("all"), [&] {
        const std::string copy = work + "/floppy/addressbook";
        fs::remove(copy);
        // abook converts only to another format: its fullest, vCard.
        ProcessResult r =
            RunPiped(abook_with({"--convert", "--informat", "abook", "--infile", ab_data,
                                 "--outformat", "vcard", "--outfile", copy}));
        return r.ran && fs::exists(copy) ? std::optional(r) : std::nullopt;
      });
    j.reference = Measure(runs, put_ref("all.grp"), [&] {
      return ran_and_shows(RunPiped(reference({"export", ref_file, work + "/floppy/ref.grp"})), {});
    });
    jobs.push_back(j);
  }
  {
    Job j{"\"i\" import of 100 new names", 220, {}, {}, {}};
    j.ours = Measure(
        runs,
        [&] {
          put_root("hundred_short.grp")();
          Copy(files + "/all.grp", floppy_file);
        },
        [&]() -> std::optional<ProcessResult> {
          ProcessResult r = RunPiped(ours("i\nq\n"));
          if (!r.ran || Count(r.output, "' loaded\n") != 100 ||
              r.output.find("loaded successfully") == std::string::npos ||
              r.output.find("saved to file") == std::string::npos)
            return std::nullopt;
          return r;
        });
    // abook has no merge by name: it appends what it imports, so it is
    // given the 100 new names alone and ends with the same entries.
    if (abook)
      j.abook = Measure(runs, put_abook("hundred_short"), [&]() -> std::optional<ProcessResult> {
        ProcessResult r = RunOnTerminal(abook_with({}), {{"", std::to_string(hundred_short_size)},
                                                         {"i", "select a filter"},
                                                         {"a", "Filename"},
                                                         {ab + "/hundred_new\r", all_count},
                                                         {"q", ""}});
        if (!r.ran || Count(ReadText(ab_data), "\nname=") != all_size) return std::nullopt;
        return r;
      });
    j.reference =
        Measure(runs, put_ref("hundred_short.grp"), [&]() -> std::optional<ProcessResult> {
          ProcessResult r = RunPiped(reference({"import", ref_file, files + "/all.grp"}));
          return r.ran && Count(r.output, "' loaded\n") == 100 ? std::optional(r) : std::nullopt;
        });
    jobs.push_back(j);
  }
  {
    Job j{"tamrin-sql start with a " + all_count + "-row table", 60, {}, {}, {}};
    j.ours = Measure(runs, nothing, [&] {
      return ran_and_shows(RunPiped({{TAMRIN_SQL_BINARY, "BENCH", "PHONEBOOK"},
                                     sql_env,
                                     "SELECT COUNT(*) FROM TELNR\nquit\n"}),
                           {"\n" + all_count + "\n"});
    });
    jobs.push_back(j);
  }
  Measured sqlite_start;
  if (sqlite)
    sqlite_start = Measure(runs, nothing, [&] {
      return ran_and_shows(
          RunPiped({{*sqlite, sqlite_db, "SELECT COUNT(*) FROM TELNR"}, {"LANG=C"}, ""}),
          {all_count + "\n"});
    });

  // The report.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::time_t now = std::time(nullptr);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::printf("## Phone book jobs, %d entries, median of %d runs (%s)\n\n", entries_count, runs,
              when);
  std::printf("- machine: %s, %ld cores online, %s\n",
              FirstLine("/proc/cpuinfo", "model name").c_str(), sysconf(_SC_NPROCESSORS_ONLN),
              host);
  std::printf("- load average (1, 5, 15 min, runnable/all, last pid): before %s; after %s\n",
              load_before.c_str(), LoadAverage().c_str());
  std::printf("- \"f\" looks for \"%s\" (%zu names contain it)\n", part.c_str(), part_matches);
  std::printf("- abook: %s\n\n", abook ? abook->c_str() : "not installed, its column is skipped");
  std::printf("| job | ours ms | goal ms | abook ms | ours / abook | reference ms |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Job& j : jobs) {
    std::string ratio = "–";
    if (j.ours.ms && j.abook.ms && *j.abook.ms > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", *j.ours.ms / *j.abook.ms);
      ratio = text;
    }
    std::printf("| %s | %s | %d | %s | %s | %s |\n", j.name.c_str(), Cell(j.ours).c_str(),
                j.goal_ms, Cell(j.abook).c_str(), ratio.c_str(), Cell(j.reference).c_str());
  }
  const double file_mb = static_cast<double>(fs::file_size(files + "/all.grp")) / 1e6;
  std::printf(
      "\nResident set after start-up: ours %.1f MB for the %.1f MB data group file "
      "(%.2f times; goal at most 1.5)",
      jobs[0].ours.resident_kb * 1024 / 1e6, file_mb,
      jobs[0].ours.resident_kb * 1024 / 1e6 / file_mb);
  if (abook && jobs[0].abook.resident_kb > 0)
    std::printf(", abook %.1f MB", jobs[0].abook.resident_kb * 1024 / 1e6);
  std::printf(".\n");
  if (sqlite_start.ms && jobs.back().ours.ms)
    std::printf(
        "tamrin-sql start beside the sqlite3 shell answering the same count on the same rows "
        "(%s): ours %s ms, sqlite3 %s ms (%.2f times).\n",
        sqlite->c_str(), Cell(jobs.back().ours).c_str(), Cell(sqlite_start).c_str(),
        *jobs.back().ours.ms / *sqlite_start.ms);
  std::printf("A \"–\" is a job that side does not have, or a run that did not do the job.\n");
  return 0;
}
