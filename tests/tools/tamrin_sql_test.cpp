// The SQL console program end to end: statements in, results out, tables
// saved at its end, and the redo log of secure tables after a hard kill.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/store/dbfiles_fixture.h"
#include "tests/support/terminal_run.h"
#include "tests/tools/tool_process.h"

namespace dbfiles_test {
namespace {

namespace fs = std::filesystem;

// Drives the real console program as a child process and checks four things: standard output,
// standard error, the exit status and the files left in a temporary directory. Each test has a
// directory of its own, so a second run in the same test is a restart that finds what the first
// one left. Expected table files and redo logs are built byte by byte with the helpers of the
// fixture and compared whole, which ties these tests to the file formats. Tests that signal or
// kill the program first wait for its answers, because only an answer shows that a statement has
// been carried out.
constexpr const char* kBanner = "Tamrin-SQL-database 2.0.1\n";
// The same encoding that ToolProcess::Wait returns for a child ended by a signal: 128 + 9 = 137
// here.
constexpr int kKilled = 128 + SIGKILL;
// 4 bytes for the integer and 11 for the text, one more than its ten characters. It must agree
// with the columns in the CREATE TABLE statements and with Row(), since the table file carries
// this number in its header.
constexpr int32_t kRowSize = 15;  // ID INTEGER, NAME CHARACTER(10)

class TamrinSqlTest : public ::testing::Test {
 protected:
  std::string DbDir() const { return tmp_.path() + "/ENG.dat/DB"; }
  std::string RedoLog() const { return DbDir() + "/redo.log"; }

  // Runs the program to its end with the input.
  int Run(const std::string& input, std::string* out = nullptr, std::string* err = nullptr,
          const std::vector<std::string>& args = {"ENG", "db"}) {
    // Wait() closes the input, so the program ends even when the input holds no quit. The
    // collected output is complete only after it, which is why out and err are copied last. The
    // status is -1 if the program does not end in time.
    ToolProcess p(args, tmp_.path());
    p.Send(input);
    int status = p.Wait();
    if (out) *out = p.out;
    if (err) *err = p.err;
    return status;
  }

  static FileBytes Row(int32_t id, const std::string& name) {
    FileBytes row;
    row.Int(id).Chars(name, 10);
    return row;
  }
  // The log holds requests in their parsed form, not the SQL text. The parser gets the closing
  // semicolon here, which the lines typed into the console do without.
  static Bytes Request(const std::string& statement) {
    return test_support::ParsedRequest(statement + ";");
  }
  // A record is the length of the request followed by its bytes, so a request of one byte gives
  // the length 1 and that byte.
  static Bytes RedoRecord(const Bytes& request) {
    return FileBytes().Int(static_cast<int32_t>(request.size())).Raw(request);
  }

  test_support::TempDir tmp_;
};

TEST_F(TamrinSqlTest, WithoutItsTwoArgumentsItShowsTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"ENG"}, {"ENG", "DB", "more"}}) {
    std::string out, err;
    EXPECT_EQ(Run("", &out, &err, args), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "usage: tamrin-sql ENGINE-NAME DATABASE-NAME\n");
  }
  // The arguments are checked before the engine creates its folder, so a wrong call leaves nothing
  // behind.
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

TEST_F(TamrinSqlTest, RunsOneStatementPerLineAndSavesStaticTablesAtTheEnd) {
  std::string out, err;
  int status =
      Run("CREATE TABLE TB (ID INTEGER, NAME CHARACTER(10))\n"
          "SET TABLE TB STATIC\n"
          "BEGIN\n"
          "INSERT INTO TB VALUES (1, 'Anna')\n"
          "INSERT INTO TB VALUES (2, 'Bert')\n"
          "END\n"
          "SELECT * FROM TB ORDER BY ID\n"
          "\n"
          "SELECT * FROM NOPE\n"
          "  quit  \n"
          "SELECT * FROM TB\n",
          &out, &err);
  // Even an orderly end gives status 1, so callers cannot take 1 as a sign of failure.
  EXPECT_EQ(status, 1);  // the engine's exit path
  std::string done = "sql-command successfully executed\n";
  // Six answers for CREATE, SET, BEGIN, two INSERTs and END. The blank line prints nothing, the
  // failed SELECT answers on standard error only, and the SELECT after quit is never run.
  EXPECT_EQ(out, done + done + done + done + done + done +
                     "ID, NAME\n1, Anna\n2, Bert\nsql-command successfully evaluated 2 items\n");
  EXPECT_EQ(err, std::string(kBanner) +
                     "BAD RESPONSE to SELECT * FROM NOPE; command.\n"
                     "Error: (SELECT) Table 'NOPE' does not exist\n");
  // Committed after SET TABLE, written by the save at the end.
  EXPECT_EQ(ReadBytes(DbDir() + "/TB.dat"),
            FileBytes().Text("##").Int(kRowSize).Raw(Row(2, "Bert")).Raw(Row(1, "Anna")).bytes());

  // The next start reads them back; the end of the input ends it too.
  EXPECT_EQ(Run("SELECT NAME FROM TB WHERE ID = 2", &out, &err), 1);
  EXPECT_EQ(out, "NAME\nBert\nsql-command successfully evaluated 1 items\n");
  EXPECT_EQ(err, kBanner);
}

TEST_F(TamrinSqlTest, CommittedChangesOfSecureTablesSurviveAKill) {
  {
    ToolProcess p({"ENG", "DB"}, tmp_.path());
    p.Send(
        "CREATE TABLE TB (ID INTEGER, NAME CHARACTER(10))\n"
        "SET TABLE TB SECURE\n"
        "CREATE TABLE TS (ID INTEGER, NAME CHARACTER(10))\n"
        "SET TABLE TS STATIC\n"
        "BEGIN\n"
        "INSERT INTO TB VALUES (1, 'Anna')\n"
        "INSERT INTO TB VALUES (3, 'Cora')\n"
        "INSERT INTO TS VALUES (1, 'Anna')\n"
        "END\n"
        "BEGIN\n"
        "UPDATE TB SET NAME = 'Anne' WHERE ID = 1\n"
        "DELETE FROM TB WHERE ID = 3\n"
        "END\n"
        "BEGIN\n"
        "INSERT INTO TB VALUES (2, 'Open')\n");
    // The twelfth such answer belongs to the third BEGIN, so both commits are finished before the
    // kill. UPDATE and DELETE answer with a number of items instead and are counted by the next
    // wait.
    ASSERT_TRUE(p.WaitForOutput("successfully executed", 12)) << p.out << p.err;
    ASSERT_TRUE(p.WaitForOutput("successfully evaluated 1 items", 2)) << p.out << p.err;
    // SIGKILL cannot be caught, so the save at the program's end does not run and only what is
    // already on disk remains.
    p.Kill();
    EXPECT_EQ(p.Wait(), kKilled);
  }
  // Only the committed change of the secure table is in the log.
  EXPECT_EQ(ReadBytes(RedoLog()),
            FileBytes()
                .Raw(RedoRecord(Request("INSERT INTO TB VALUES (1, 'Anna')")))
                .Raw(RedoRecord(Request("INSERT INTO TB VALUES (3, 'Cora')")))
                .Raw(RedoRecord(Request("UPDATE TB SET NAME = 'Anne' WHERE ID = 1")))
                .Raw(RedoRecord(Request("DELETE FROM TB WHERE ID = 3")))
                .bytes());
  // The table file is still the bare header with the row size. Until a save, the committed rows of
  // a secure table exist on disk only in the log.
  EXPECT_EQ(ReadBytes(DbDir() + "/TB.dat"), FileBytes().Text("##").Int(kRowSize).bytes());

  std::string out, err;
  // The replay must keep the order of the log: Anna is inserted and then renamed to Anne, Cora is
  // inserted and then deleted, which leaves one row.
  EXPECT_EQ(Run("SELECT * FROM TB\n", &out, &err), 1);
  EXPECT_EQ(out, "ID, NAME\n1, Anne\nsql-command successfully evaluated 1 items\n");
  EXPECT_EQ(err, kBanner);
  // The replay saved the table and deleted the log.
  EXPECT_FALSE(fs::exists(RedoLog()));
  EXPECT_EQ(ReadBytes(DbDir() + "/TB.dat"),
            FileBytes().Text("##").Int(kRowSize).Raw(Row(1, "Anne")).bytes());
  // The static table that is not secure lost its change with the process.
  EXPECT_EQ(ReadBytes(DbDir() + "/TS.dat"), FileBytes().Text("##").Int(kRowSize).bytes());
}

TEST_F(TamrinSqlTest, AnInterruptOrTerminationSavesTheStaticTables) {
  struct Case {
    int signal_number;
    std::string message;
  } cases[] = {
      {SIGINT, ""},
      {SIGTERM, "(RORAVIVE) Abnormal termination\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    // Both cases create the same table, so the second one needs the engine's folder gone.
    fs::remove_all(tmp_.path() + "/ENG.dat");
    ToolProcess p({"ENG", "DB"}, tmp_.path());
    p.Send(
        "CREATE TABLE TB (ID INTEGER, NAME CHARACTER(10))\n"
        "SET TABLE TB STATIC\n"
        "BEGIN\n"
        "INSERT INTO TB VALUES (1, 'Anna')\n"
        "END\n");
    ASSERT_TRUE(p.WaitForOutput("successfully executed", 5)) << p.out << p.err;
    p.Signal(c.signal_number);
    // Status 1 shows that the program handled the signal and took its own exit path. Had the
    // signal ended it, Wait() would give 130 for SIGINT or 143 for SIGTERM.
    EXPECT_EQ(p.Wait(), 1);
    EXPECT_EQ(p.err, kBanner + c.message);
    EXPECT_EQ(ReadBytes(DbDir() + "/TB.dat"),
              FileBytes().Text("##").Int(kRowSize).Raw(Row(1, "Anna")).bytes());
  }
}

TEST_F(TamrinSqlTest, EmptyRedoLogIsReportedAndTheStartGoesOn) {
  ASSERT_EQ(Run("CREATE TABLE TB (ID INTEGER, NAME CHARACTER(10))\nSET TABLE TB SECURE\n"), 1);
  WriteBytes(RedoLog(), Bytes{});
  std::string out, err;
  EXPECT_EQ(Run("SELECT * FROM TB\n", &out, &err), 1);
  EXPECT_EQ(err,
            std::string(kBanner) + "(TAMRIN) Error reading redo-log-file '" + RedoLog() + "'!\n");
  // The statement after the start ran.
  EXPECT_TRUE(out.ends_with("sql-command successfully executed\n")) << out;
}

TEST_F(TamrinSqlTest, RedoLogThatCannotBeExecutedEndsTheStart) {
  ASSERT_EQ(Run("CREATE TABLE TB (ID INTEGER, NAME CHARACTER(10))\nSET TABLE TB SECURE\n"), 1);
  // Taken before any broken log is written, as the state that each failed start has to leave
  // untouched.
  const Bytes table_file = ReadBytes(DbDir() + "/TB.dat");
  // Placed in front of several broken records, this one can be executed by itself. A replay that
  // saved its progress before meeting the bad record would add Anna to the table file and fail the
  // comparison below.
  const Bytes good = RedoRecord(Request("INSERT INTO TB VALUES (1, 'Anna')"));
  struct Case {
    const char* what;
    Bytes log;
  } cases[] = {
      {"record runs past the end", FileBytes().Int(100).Text("E").bytes()},
      {"length cut short", FileBytes().Raw(good).Text("\x05\x00", 2).bytes()},
      {"empty record", FileBytes().Raw(good).Int(0).bytes()},
      {"record that fails", RedoRecord(Request("INSERT INTO NOPE VALUES (1)"))},
      // Statements a log never holds: run, they would end the replay's
      // transaction or save and delete the log half-way.
      {"a commit", FileBytes().Raw(good).Raw(RedoRecord(Bytes{CMD_END})).bytes()},
      {"a save", FileBytes().Raw(good).Raw(RedoRecord(Bytes{CMD_SAVEDATABASE})).bytes()},
      {"a query", RedoRecord(Request("SELECT * FROM TB"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the log that the one before left behind. The table needs no reset, since
    // no case may change it.
    WriteBytes(RedoLog(), c.log);
    std::string out, err;
    EXPECT_EQ(Run("SELECT * FROM TB\n", &out, &err), 1);
    EXPECT_EQ(err, std::string(kBanner) + "(TAMRIN1) Redo-log '" + RedoLog() +
                       "' cannot be executed!\n  (delete it to continue)\n");
    // The start ended before the first line of input was executed.
    EXPECT_EQ(out, "");
    // Nothing is saved: the log and the table stay for the next attempt.
    EXPECT_EQ(ReadBytes(RedoLog()), c.log);
    EXPECT_EQ(ReadBytes(DbDir() + "/TB.dat"), table_file);
    EXPECT_TRUE(fs::exists(tmp_.path() + "/ENG.dat/DB.def"));
  }
}

TEST_F(TamrinSqlTest, HelpAndVersionAnswerAtOnce) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "usage: tamrin-sql ENGINE-NAME DATABASE-NAME\nRuns SQL statements", ""},
      {{"-h", "ENG", "db"}, 0, "usage: tamrin-sql", ""},
      {{"--version"}, 0, "tamrin-sql 1.3 (Tamrin 2.0.1)\n", ""},
      {{"-V"}, 0, "tamrin-sql 1.3 (Tamrin 2.0.1)\n", ""},
      {{"--bogus", "ENG", "db"}, 2, "", "usage: tamrin-sql ENGINE-NAME DATABASE-NAME\n"},
  };
  // The informing options win over the number of arguments: -h answers with status 0 although two
  // more arguments follow, while an unknown option gets the usage on standard error and status 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::string out, err;
    EXPECT_EQ(Run("", &out, &err, c.args), c.status);
    EXPECT_TRUE(out.starts_with(c.out_start)) << out;
    EXPECT_EQ(err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

TEST_F(TamrinSqlTest, OnATerminalLinesAreEditedAndKeptInAHistory) {
  // HOME points to the temporary directory, so the history file lands there and the history of
  // whoever runs the test is neither read nor changed.
  const std::vector<std::string> env = {"HOME=" + tmp_.path(), "TAMRIN_PATH=" + tmp_.path(),
                                        "LANG=C", "TERM=dumb"};
  // The up arrow brings back the statement before, run a second time; the
  // left arrow and a typed character mend a line before it is sent.
  test_support::TerminalResult first = test_support::RunProgramInTerminal(
      TAMRIN_SQL_BINARY, {"ENG", "db"}, env, tmp_.path(),
      {{"> ", "CREATE TABLE TB (ID INTEGER)\r"},
       {"> ", "INSERT INTO TB VALUES (7\x1b[D\x1b[D\x1b[D\x1b[C\x1b[C\x1b[C)\r"},
       {"> ", "SELECT COUNT(*) FROM TB\r"},
       {"> ", "\x1b[A\r"},
       {"> ", "quit\r"}});
  EXPECT_EQ(first.exit_status, 1) << first.shown;
  size_t counts = 0;
  for (size_t at = first.shown.find("sql-command successfully evaluated 1 items");
       at != std::string::npos;
       at = first.shown.find("sql-command successfully evaluated 1 items", at + 1)) {
    ++counts;
  }
  // One answer for the typed count and one for the recalled one. COUNT(*) gives a single item
  // however many rows the table has.
  EXPECT_EQ(counts, 2u) << first.shown;
  const std::string history = tmp_.path() + "/.tamrin_sql_history";
  struct stat st {};
  ASSERT_EQ(stat(history.c_str(), &st), 0);
  // Statements can contain data, so the history must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next run finds the history: two up arrows pass "quit" and reach the
  // count.
  test_support::TerminalResult second =
      test_support::RunProgramInTerminal(TAMRIN_SQL_BINARY, {"ENG", "db"}, env, tmp_.path(),
                                         {{"> ", "\x1b[A\x1b[A\r"}, {"> ", "quit\r"}});
  EXPECT_NE(second.shown.find("sql-command successfully evaluated 1 items"), std::string::npos)
      << second.shown;
}

}  // namespace
}  // namespace dbfiles_test
