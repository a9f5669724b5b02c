// The redo log: what a transaction's changes of secure tables leave in it,
// when it is written, how failures are reported, and reading and deleting it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/transactions.h"
#include "tests/engine/store/txn_fixture.h"
#include "tests/support/file_contents.h"

namespace {

using namespace txn_test;
using namespace tamrin;
namespace fs = std::filesystem;

// Changes a secure and an ordinary table and compares the redo log byte for byte with the records
// expected from the requests sent. During a transaction the records gather in the connection's
// redo buffer; END writes them to the file and empties the buffer, while ABORT just empties it.
// The later tests damage the database directory to see what is reported, and call REDO_Read and
// REDO_Delete directly on files they write themselves.
class RedoLogTest : public TxnTest {
 protected:
  void SetUp() override {
    TxnTest::SetUp();
    // The wide NAME allows requests of about 30000 bytes, so that two of them outgrow the buffer's
    // first 50000.
    Run(1, "CREATE TABLE SEC (KY INTEGER, NAME CHARACTER(30000));");
    Run(1, "CREATE UNIQUE INDEX XSEC ON SEC (KY);");
    // This setting is what brings SEC's changes into the log; PLAIN goes without it and serves as
    // the contrast.
    Run(1, "SET TABLE SEC SECURE;");
    Run(1, "CREATE TABLE PLAIN (KY INTEGER);");
  }
  std::string DbDir() const { return EngineDir() + "/TELVANA"; }
  std::string LogPath() const { return DbDir() + "/redo.log"; }
  std::vector<uint8_t> LogBytes() const { return test_support::ReadBytes(LogPath()); }
  // A record is a four-byte length, low byte first, followed by the request. The length does not
  // count its own four bytes.
  static void AddRecord(Bytes& log, const Bytes& request) {
    Bytes length = test_support::Le32(static_cast<int32_t>(request.size()));
    log.insert(log.end(), length.begin(), length.end());
    log.insert(log.end(), request.begin(), request.end());
  }
  Bytes SecRow(uint8_t command, int32_t key, const std::string& name) {
    return RequestBuilder(command)
        .Text('a', "SEC")
        .Raw(Typed('2', ValueBytes(key)))
        .Text('0', name)
        .bytes();
  }
};

TEST_F(RedoLogTest, ChangesOfSecureTablesReachTheLogAtEnd) {
  // Collects only the requests that were accepted, in the order sent, so a refused or unlogged
  // change that slipped in would shift the bytes.
  Bytes expected;
  Run(1, "BEGIN;");
  Bytes insert = ParsedRequest("INSERT INTO SEC (KY, NAME) VALUES (1, 'Meier');");
  ASSERT_EQ(Send(1, insert), kOk);
  AddRecord(expected, insert);
  // Each record keeps the request as it came, however long.
  Bytes std_row = SecRow('D', 2, std::string(30000, 'x'));
  ASSERT_EQ(Send(1, std_row), kOk);
  AddRecord(expected, std_row);
  Bytes load = SecRow('L', 3, std::string(29000, 'y'));
  ASSERT_EQ(Send(1, load), kOk);
  AddRecord(expected, load);
  // Neither a refused change nor one of a table that is not secure counts.
  EXPECT_NE(Send(1, SecRow('D', 2, "again")), kOk);
  Run(1, "INSERT INTO PLAIN VALUES (1);");

  EXPECT_FALSE(fs::exists(LogPath())) << "nothing is written before END";
  // The used count includes the four length bytes in front of each record.
  EXPECT_EQ(Conn(1).redo.used, static_cast<int32_t>(expected.size()));
  // The first two records fit into 50000 bytes; the third brings the total past 59000, which takes
  // a single step of growth.
  EXPECT_EQ(Conn(1).redo.capacity, 150000) << "50000 first, then 100000 more at a time";
  Run(1, "END;");
  EXPECT_EQ(LogBytes(), expected);
  EXPECT_EQ(Conn(1).redo.used, 0);

  // An aborted transaction's records are dropped; the next commit appends.
  Run(1, "BEGIN;");
  ASSERT_EQ(Send(1, SecRow('D', 4, "dropped")), kOk);
  Run(1, "ABORT;");
  EXPECT_EQ(Conn(1).redo.used, 0);
  Run(1, "BEGIN;");
  Bytes last = SecRow('D', 5, "kept");
  ASSERT_EQ(Send(1, last), kOk);
  Run(1, "END;");
  // Added to the earlier three records, not to an empty buffer: the second commit must leave the
  // first one's bytes in the file.
  AddRecord(expected, last);
  EXPECT_EQ(LogBytes(), expected);
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(RedoLogTest, TablesThatAreNotSecureWriteNothing) {
  Run(1, "BEGIN;");
  // The transaction does change something, yet END must not even create an empty log for it.
  Run(1, "INSERT INTO PLAIN VALUES (1);");
  Run(1, "END;");
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(RedoLogTest, NothingIsRecordedWhileReplaying) {
  // While the flag is set the row is still inserted, but no record is made; otherwise replaying a
  // log would add its changes to it again.
  Engine().replay_mode = true;
  Run(1, "BEGIN;");
  ASSERT_EQ(Send(1, SecRow('D', 1, "replayed")), kOk);
  EXPECT_EQ(Conn(1).redo.used, 0);
  Run(1, "END;");
  Engine().replay_mode = false;
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(RedoLogTest, AFailedWriteIsReportedAndTheCommitStands) {
  const std::string corrupted = "(TAMRIN) Redo-log-file '" + LogPath() +
                                "' is corrupted!\n         Save data and restart database!\n";
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the directory
    // reaches them as an argument.
    void (*damage)(const std::string& db_dir);
    std::string reported;
  } cases[] = {
      {"no database directory", [](const std::string& dir) { fs::remove_all(dir); }, corrupted},
      {"a directory in place of the log",
       [](const std::string& dir) { fs::create_directories(dir + "/redo.log"); },
       "(TAMRIN) Warning: Redo-log-file '" + LogPath() + "' could not be opened!\n" + corrupted},
  };
  // Counts the commits as well as the keys: each END raises the timestamp by one, even when the
  // log write fails.
  int32_t key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(1, "BEGIN;");
    ASSERT_EQ(Send(1, SecRow('D', ++key, "row")), kOk);
    // Done after the insert and before END, since END is when the file is opened.
    c.damage(DbDir());
    errors_->clear();
    Run(1, "END;");
    EXPECT_EQ(errors_->text(), c.reported);
    EXPECT_EQ(Db().timestamp, key);
    EXPECT_EQ(Conn(1).redo.used, 0);
    // Clears away the damage and leaves an empty directory, so the next case does not inherit a
    // log or its replacement.
    fs::remove_all(DbDir());
    fs::create_directories(DbDir());
  }
}

TEST_F(RedoLogTest, ReadGivesTheWholeLogAndItsPath) {
  // No log exists yet. The exact text compared further down holds one message, so this first call
  // must have reported nothing.
  EXPECT_FALSE(REDO_Read(Db()));
  std::ofstream(LogPath(), std::ios::binary).close();
  EXPECT_FALSE(REDO_Read(Db())) << "an empty log cannot be read";
  EXPECT_EQ(errors_->text(), "(TAMRIN) Error reading redo-log-file '" + LogPath() + "'!\n");

  // The temporary stream is closed at the end of the statement, so the three bytes are in the file
  // before it is read.
  std::ofstream(LogPath(), std::ios::binary) << "abc";
  std::optional<RedoLog> log = REDO_Read(Db());
  ASSERT_TRUE(log);
  EXPECT_EQ(log->bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(log->path, LogPath());

  fs::remove_all(DbDir());
  errors_->clear();
  EXPECT_FALSE(REDO_Read(Db()));
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(RedoLogTest, DeleteRemovesTheLogAndReportsWhatItCannotRemove) {
  std::ofstream(LogPath(), std::ios::binary) << "abc";
  EXPECT_EQ(REDO_Delete("", Db()), 1);
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(REDO_Delete("", Db()), 1) << "no log is no fault";

  // Lies outside the database directory, to show that a path passed in is used as given.
  std::string other = TmpPath() + "/elsewhere.log";
  std::ofstream(other, std::ios::binary) << "abc";
  EXPECT_EQ(REDO_Delete(other, Db()), 1);
  EXPECT_FALSE(fs::exists(other));

  // A directory with something in it cannot be removed like a file, which forces the deletion to
  // fail.
  fs::create_directories(LogPath() + "/inside");
  EXPECT_EQ(REDO_Delete("", Db()), 0);
  // rfind with position 0 tests the beginning only; what follows the second prefix is left open.
  EXPECT_EQ(errors_->text().rfind(
                "(TAMRIN) Error deleting redo-log-file '" + LogPath() + "'!\n(TAMRIN): ", 0),
            0u)
      << errors_->text();

  fs::remove_all(DbDir());
  errors_->clear();
  // Returns 0 without a report, whereas an absent log in an existing directory returned 1 above.
  EXPECT_EQ(REDO_Delete("", Db()), 0);
  EXPECT_EQ(errors_->text(), "");
}

}  // namespace
