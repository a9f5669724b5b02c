// Engine start-up, the engine directory, the exit paths and the signal handlers.
#include "engine/entry/engine_start.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"

namespace {

using test_support::Bytes;
using test_support::CapturedErrors;
using test_support::Le16;
using test_support::Le32;
using test_support::ScopedEnv;
using test_support::StderrIs;
using test_support::TempDir;
using namespace tamrin;

namespace fs = std::filesystem;

constexpr const char* kBanner = "Tamrin-SQL-database 2.0.1\n";

// A clean engine in a temporary directory, not started yet.
class EngineStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ENGINE_ResetForTests(); }
  void TearDown() override { ENGINE_ResetForTests(); }

  std::vector<std::string> DatabaseNames() const {
    std::vector<std::string> names;
    for (const auto& db : Engine().databases) names.push_back(db->name);
    return names;
  }

  TempDir tmp_;
  ScopedEnv home_{"HOME", tmp_.path()};
  ScopedEnv tamrin_path_{"TAMRIN_PATH", tmp_.path()};
  CapturedErrors errors_;
};

TEST_F(EngineStartTest, EmptyEngineNameCreatesTheDatabaseInMemoryOnly) {
  // The real start registers the at-exit handler, so it runs in a child
  // process whose normal end then turns into status 1.
  EXPECT_EXIT(
      {
        if (Tamrin1_Init("", "TELVANA") != 1) std::_Exit(10);
        if (errors_.text() != kBanner) std::_Exit(11);
        if (DatabaseNames() != std::vector<std::string>{"TELVANA"}) std::_Exit(12);
        if (Engine().databases[0]->timestamp != 0) std::_Exit(13);
        if (Engine().replay_mode) std::_Exit(14);
        if (Engine().result_memory_limit < int64_t{8} * 1024 * 1024) std::_Exit(15);
        if (!fs::is_empty(tmp_.path())) std::_Exit(16);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(EngineStartTest, SecondStartForAnExistingDatabaseCreatesNothing) {
  ASSERT_EQ(EngineStart("", "TELVANA", StartOptions{false}), 1);
  ASSERT_EQ(EngineStart("", "TELVANA", StartOptions{false}), 1);
  EXPECT_EQ(DatabaseNames(), std::vector<std::string>{"TELVANA"});
  // Names compare exactly.
  ASSERT_EQ(EngineStart("", "telvana", StartOptions{false}), 1);
  EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"TELVANA", "telvana"}));
}

TEST_F(EngineStartTest, EmptyDatabaseNameCreatesNoDatabase) {
  ASSERT_EQ(EngineStart("", "", StartOptions{false}), 1);
  EXPECT_TRUE(Engine().databases.empty());
}

TEST_F(EngineStartTest, SixteenthDatabaseIsRefused) {
  for (int i = 1; i <= 15; ++i)
    ASSERT_EQ(EngineStart("", ("DB" + std::to_string(i)).c_str(), StartOptions{false}), 1);
  errors_.clear();
  EXPECT_EQ(EngineStart("", "DB16", StartOptions{false}), 0);
  EXPECT_EQ(errors_.text(), std::string(kBanner) +
                                "(CREATE DATABASE) No more databases available (DB_MAXDBS = 15)!");
  EXPECT_EQ(Engine().databases.size(), 15u);
}

TEST_F(EngineStartTest, DatabaseNameLongerThanTheRecordIsRefused) {
  std::string name(32, 'N');
  EXPECT_EQ(EngineStart("", name.c_str(), StartOptions{false}), 0);
  EXPECT_NE(errors_.text().find("(CREATE DATABASE) Database name '" + name + "' too long"),
            std::string::npos);
  EXPECT_TRUE(Engine().databases.empty());
  EXPECT_EQ(EngineStart("", std::string(31, 'N').c_str(), StartOptions{false}), 1);
}

TEST_F(EngineStartTest, ResultMemoryLimit) {
  constexpr int64_t MiB = int64_t{1024} * 1024;
  struct Case {
    unsigned long long memory_and_swap;
    int64_t limit;
  } cases[] = {
      {0, 24 * MiB},       {8 * MiB - 1, 24 * MiB}, {8 * MiB, 8 * MiB},
      {80 * MiB, 8 * MiB}, {100 * MiB, 10 * MiB},   {16384ULL * MiB, 16384LL * MiB / 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ENGINE_ResultMemoryLimit(c.memory_and_swap), c.limit) << c.memory_and_swap;
}

TEST_F(EngineStartTest, EngineDirectoryPaths) {
  struct Case {
    std::optional<std::string> tamrin_path;
    std::optional<std::string> home;
    const char* engine_name;
    std::string engine_dir;
  } cases[] = {
      {"/data/t", "/home/u", "ENG", "/data/t/ENG.dat"},
      {std::nullopt, "/home/u", "ENG", "/home/u/ENG.dat"},
      {std::nullopt, std::nullopt, "ENG", "./ENG.dat"},
      {std::nullopt, std::nullopt, "", "./.dat"},
      {"/data/t", std::nullopt, "", "/data/t/.dat"},
  };
  for (const Case& c : cases) {
    ScopedEnv tp("TAMRIN_PATH", c.tamrin_path);
    ScopedEnv home("HOME", c.home);
    Engine().engine_name = c.engine_name;
    EXPECT_EQ(ENGINE_Directory(), c.engine_dir);
    EXPECT_EQ(DB_Directory("TELVANA"), c.engine_dir + "/TELVANA");
  }
  // The environment is read anew for every path.
  Engine().engine_name = "ENG";
  ScopedEnv tp("TAMRIN_PATH", "/first");
  EXPECT_EQ(ENGINE_Directory(), "/first/ENG.dat");
  ScopedEnv tp2("TAMRIN_PATH", "/second");
  EXPECT_EQ(ENGINE_Directory(), "/second/ENG.dat");
}

TEST_F(EngineStartTest, NamedEngineWritesTheDefinitionOfTheNewDatabase) {
  ASSERT_EQ(EngineStart("ENG", "TELVANA", StartOptions{false}), 1) << errors_.text();
  const std::string def = tmp_.path() + "/ENG.dat/TELVANA.def";
  ASSERT_TRUE(fs::is_regular_file(def));
  EXPECT_EQ(fs::file_size(def), 0u);
  EXPECT_TRUE(fs::is_directory(tmp_.path() + "/ENG.dat/TELVANA"));
}

TEST_F(EngineStartTest, UnwritableDefinitionRefusesTheDatabase) {
  // The engine directory's place is taken by a file.
  std::ofstream(tmp_.path() + "/ENG.dat") << "x";
  EXPECT_EQ(EngineStart("ENG", "TELVANA", StartOptions{false}), 0);
  EXPECT_NE(errors_.text().find("(CREATE DATABASE) Database file could not be generated\n"),
            std::string::npos)
      << errors_.text();
  EXPECT_TRUE(Engine().databases.empty());
}

TEST_F(EngineStartTest, SaveAllNeedsEveryDatabaseDirectory) {
  EXPECT_EQ(DB_SaveAll(), 1);  // nothing to save
  ASSERT_EQ(EngineStart("", "TELVANA", StartOptions{false}), 1);
  EXPECT_EQ(DB_SaveAll(), 0);
  fs::create_directories(tmp_.path() + "/.dat/TELVANA");
  EXPECT_EQ(DB_SaveAll(), 1);
}

// Replay of redo logs at start-up, on an engine whose directory holds the
// definition of TELVANA (no tables) and a redo log beside it.
class ReplayTest : public EngineStartTest {
 protected:
  void SetUp() override {
    EngineStartTest::SetUp();
    fs::create_directories(DbDir());
    std::ofstream(tmp_.path() + "/ENG.dat/TELVANA.def", std::ios::binary);
  }
  std::string DbDir() const { return tmp_.path() + "/ENG.dat/TELVANA"; }
  std::string LogPath() const { return DbDir() + "/redo.log"; }
  void WriteLog(const std::vector<Bytes>& records, const Bytes& tail = {}) {
    std::ofstream out(LogPath(), std::ios::binary);
    for (const Bytes& r : records) {
      Bytes len = Le32(static_cast<int32_t>(r.size()));
      out.write(reinterpret_cast<const char*>(len.data()), 4);
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
    out.write(reinterpret_cast<const char*>(tail.data()),
              static_cast<std::streamsize>(tail.size()));
  }
  std::string FailureText() const {
    return std::string(kBanner) + "(TAMRIN1) Redo-log '" + LogPath() +
           "' cannot be executed!\n  (delete it to continue)\n";
  }
};

using ReplayDeathTest = ReplayTest;

TEST_F(ReplayTest, LogRunsOnConnectionZeroWhichIsClosedAfterwards) {
  // An unknown command byte is answered with an error but counts as done.
  WriteLog({{'W'}});
  ASSERT_EQ(EngineStart("ENG", "TELVANA", StartOptions{false}), 1) << errors_.text();
  EXPECT_EQ(DatabaseNames(), std::vector<std::string>{"TELVANA"});
  EXPECT_TRUE(Engine().connections.empty());
  EXPECT_FALSE(Engine().replay_mode);
}

TEST_F(ReplayDeathTest, FailingRecordEndsTheStartAndKeepsTheLog) {
  struct Case {
    const char* what;
    std::vector<Bytes> records;
    Bytes tail;
  } cases[] = {
      {"a record whose statement fails", {{'J'}}, {}},  // BEGIN inside the replay's BEGIN
      {"a record running past the end", {}, Bytes{10, 0, 0, 0, 'J'}},
      {"a cut length", {{'W'}}, Bytes{1, 0}},
      {"an empty record", {{}}, {}},
  };
  for (const Case& c : cases) {
    WriteLog(c.records, c.tail);
    EXPECT_EXIT(
        {
          DB_SetErrorSink(nullptr);
          (void)EngineStart("ENG", "TELVANA", StartOptions{false});  // ends the process
        },
        ::testing::ExitedWithCode(1), StderrIs(FailureText()))
        << c.what;
    EXPECT_TRUE(fs::exists(LogPath())) << c.what;
  }
}

TEST_F(ReplayDeathTest, InvalidDefinitionEndsTheStart) {
  std::ofstream(tmp_.path() + "/ENG.dat/TELVANA.def", std::ios::binary) << "TELNR";
  EXPECT_EXIT(
      {
        DB_SetErrorSink(nullptr);
        (void)EngineStart("ENG", "TELVANA", StartOptions{false});  // ends the process
      },
      ::testing::ExitedWithCode(1), "\\(TAMRIN1\\) Invalid database-definition data\n$");
}

// The process-wide handlers, each tried in a child process.
class ExitPathsDeathTest : public EngineStartTest {
 protected:
  // Starts with every handler installed; the database directory exists, so
  // saving succeeds and prints nothing.
  void StartWithHandlers() {
    fs::create_directories(tmp_.path() + "/.dat/TELVANA");
    ASSERT_EQ(EngineStart("", "TELVANA", StartOptions{true}), 1);
    DB_SetErrorSink(nullptr);
  }
};

TEST_F(ExitPathsDeathTest, SignalsSaveAndEndWithStatus1) {
  struct Case {
    int signal_number;
    const char* message;
  } cases[] = {
      {SIGINT, ""},
      {SIGTERM, "(RORAVIVE) Abnormal termination\n"},
      {SIGSEGV, "(RORAVIVE) Abnormal termination (Segmentation fault)\n"},
      {SIGFPE, "(RORAVIVE) Abnormal termination (Floating point exception)\n"},
      {SIGILL, "(RORAVIVE) Abnormal termination\n"},
      {SIGABRT, "(RORAVIVE) Abnormal termination\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          StartWithHandlers();
          std::raise(c.signal_number);
        },
        ::testing::ExitedWithCode(1), StderrIs(c.message))
        << c.signal_number;
  }
}

TEST_F(ExitPathsDeathTest, FaultDuringTheSaveEndsWithoutAnotherSaveOrMessage) {
  EXPECT_EXIT(
      {
        StartWithHandlers();
        Engine().saving_started = true;
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), StderrIs(""));
}

TEST_F(ExitPathsDeathTest, NormalExitEndsWithStatus1) {
  EXPECT_EXIT(
      {
        StartWithHandlers();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), StderrIs(""));
}

TEST_F(ExitPathsDeathTest, OutOfMemoryTakesTheEmergencyExit) {
  EXPECT_EXIT(
      {
        StartWithHandlers();
        DB_OutOfMemory();
      },
      ::testing::ExitedWithCode(1), StderrIs("(TAMRIN) Out of memory!\n"));
}

TEST_F(ExitPathsDeathTest, FailedSaveIsReportedOnce) {
  EXPECT_EXIT(
      {
        if (EngineStart("", "TELVANA", StartOptions{true}) != 1) std::_Exit(2);
        DB_SetErrorSink(nullptr);
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(1),
      StderrIs("(RORAVIVE) Saving data failed (data may be corrupted)\n"));
}

}  // namespace
