// CONNECT, DISCONNECT, SET DATABASE and STOP DATABASE through the engine's entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"

namespace {

using test_support::Bytes;
using test_support::ConnectRequest;
using test_support::ErrorMessage;
using test_support::RequestBuilder;
using test_support::Send;
using test_support::StderrIs;
using namespace tamrin;

// Drives the connection commands as raw request bytes and then looks at the engine's own records,
// so both the reply and the state behind it are checked. A connection names its database by index
// into the engine's list, with -1 for none. Connections and databases are both removed by moving
// the last entry into the freed slot, which is why several tests check order, indexes and record
// addresses after a removal. The death tests come last because a successful STOP DATABASE ends the
// process.
const Bytes kOk{'1'};
const Bytes kDisconnected{'\\'};

Bytes SetDatabase(const std::string& db) {
  return RequestBuilder('X').Text('a', db).bytes();
}

class ConnectionsTest : public test_support::EngineFixture {
 protected:
  // A second database beside TELVANA, created the way start-up does.
  void AddDatabase(const char* name) { ASSERT_EQ(EngineStart("", name, StartOptions{false}), 1); }
  // Ids come back in slot order, so a test sees where a record moved as well as which ones are
  // left.
  std::vector<int32_t> ConnectionIds() const {
    std::vector<int32_t> ids;
    for (const auto& c : Engine().connections) ids.push_back(c->conn_id);
    return ids;
  }
};

TEST_F(ConnectionsTest, ConnectBindsAFreshRecord) {
  ASSERT_EQ(Send(7, ConnectRequest("TELVANA")), kOk);
  CONNREC* conn = CONN_Find(7);
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(conn->database, 0);
  EXPECT_EQ(CONN_Database(*conn), Engine().databases[0].get());
  // -1 means no transaction, as it cannot exceed a database timestamp of zero or more.
  EXPECT_EQ(conn->transaction_ts, -1);
  EXPECT_EQ(conn->max_results, 30000);
  EXPECT_EQ(conn->open_cursor_count, 0);
  EXPECT_TRUE(conn->redo_path.empty());
  EXPECT_EQ(conn->redo.used, 0);
  EXPECT_FALSE(CONN_InTransaction(*conn));
}

TEST_F(ConnectionsTest, ConnectWithEmptyNameHasNoDatabase) {
  ASSERT_EQ(Send(3, ConnectRequest("")), kOk);
  ASSERT_NE(CONN_Find(3), nullptr);
  EXPECT_EQ(CONN_Find(3)->database, -1);
  EXPECT_EQ(CONN_Database(*CONN_Find(3)), nullptr);
}

// The name lookup is case-sensitive: 'telvana' does not find TELVANA. In the case that runs past
// the request, the length says 40 but only two bytes follow, so the read must stop at the
// request's end.
TEST_F(ConnectionsTest, ConnectRefusals) {
  struct Case {
    const char* what;
    Bytes request;
    const char* message;
  } cases[] = {
      {"no name token", {'1'}, "(CONNECT) Database-name missing\n"},
      {"another token", RequestBuilder('1').Int('d', 4).bytes(),
       "(CONNECT) Database-name missing\n"
       "Syntax error: <identifier value> expected (found <integer value>)"},
      {"name running past the request",
       {'1', 'a', 40, 0, 'T', 0},
       "(CONNECT) Database-name missing\n"
       "Syntax error: <name> expected (unexpected end of squery)"},
      {"unknown database", ConnectRequest("telvana"), "(CONNECT) Database 'telvana' not found!"},
      {"name longer than any database name", ConnectRequest(std::string(40, 'D')),
       "(CONNECT) Database 'DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD' not found!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(Send(1, c.request)), c.message) << c.what;
    // A refused CONNECT must not leave a half-made record that would use up one of the 15 places.
    EXPECT_TRUE(Engine().connections.empty()) << c.what;
  }
}

TEST_F(ConnectionsTest, SixteenthConnectionIsRefused) {
  for (int id = 1; id <= 15; ++id) ASSERT_EQ(Send(id, ConnectRequest("TELVANA")), kOk);
  EXPECT_EQ(ErrorMessage(Send(16, ConnectRequest("TELVANA"))),
            "(CONNECT) No more connections available (DB_MAXCONNS = 15)!");
  EXPECT_EQ(Engine().connections.size(), 15u);
  // The limit counts records, not id values: once id 4 has gone, id 16 gets in, even without a
  // database.
  ASSERT_EQ(Send(4, {'2'}), kDisconnected);
  EXPECT_EQ(Send(16, ConnectRequest("")), kOk);
}

TEST_F(ConnectionsTest, ConnectLoadsTablesNotYetRead) {
  DBREC& db = *Engine().databases[0];
  auto table = std::make_unique<TABLEREC>();
  table->loaded = '0';
  table->name = "TELNR";
  // The catalog takes ownership in the Add below, so the plain pointer is kept to look at the
  // record afterwards.
  TABLEREC* raw = table.get();
  db.tables.Add("TELNR", std::move(table));
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  EXPECT_EQ(raw->loaded, '1');
}

// The slots hold ids 1, 2, 1 before the DISCONNECT and 1, 2 after it. Closing the gap by shifting
// would give 2, 1 instead. Id 1 then resolves to the younger record, bound to OTHER at index 1.
TEST_F(ConnectionsTest, SameIdTwiceAddsASecondRecordFoundAfterTheFirst) {
  AddDatabase("OTHER");
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  ASSERT_EQ(Send(2, ConnectRequest("")), kOk);
  ASSERT_EQ(Send(1, ConnectRequest("OTHER")), kOk);
  EXPECT_EQ(CONN_Find(1)->database, 0);
  // DISCONNECT removes the first record; the last one moves into its slot.
  ASSERT_EQ(Send(1, {'2'}), kDisconnected);
  EXPECT_EQ(ConnectionIds(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(CONN_Find(1)->database, 1);
}

TEST_F(ConnectionsTest, DisconnectOfAnUnknownIdStillSucceeds) {
  Bytes request{'2'};
  // The direct call checks the engine's return value, which the reply byte alone does not show.
  EXPECT_EQ(process_sql(99, request.data(), 1), 1);
  EXPECT_EQ(Send(99, request), kDisconnected);
}

TEST_F(ConnectionsTest, MovedRecordKeepsItsOwnCursorsAndRedoBuffer) {
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  ASSERT_EQ(Send(2, ConnectRequest("TELVANA")), kOk);
  CONNREC* second = CONN_Find(2);
  second->cursors[0].name = "C1";
  second->open_cursor_count = 1;
  second->redo.bytes.assign(10, 7);
  second->redo.used = 10;
  ASSERT_EQ(Send(1, {'2'}), kDisconnected);
  ASSERT_EQ(ConnectionIds(), (std::vector<int32_t>{2}));
  // The same address shows that the record itself was kept and only its slot changed, so pointers
  // to it outlive another connection's DISCONNECT.
  EXPECT_EQ(CONN_Find(2), second);
  EXPECT_EQ(second->cursors[0].name, "C1");
  EXPECT_EQ(second->open_cursor_count, 1);
  EXPECT_EQ(second->redo.used, 10);
}

TEST_F(ConnectionsTest, SetDatabaseRebindsAndResetsTheConnection) {
  AddDatabase("OTHER");
  ASSERT_EQ(Send(1, ConnectRequest("")), kOk);
  CONNREC* conn = CONN_Find(1);
  // These fields are moved off their starting values so that the reset becomes visible. SET
  // DATABASE works on the existing record, so conn stays valid.
  conn->max_results = 5;
  conn->open_cursor_count = 3;
  conn->redo_path = "somewhere/redo.log";
  ASSERT_EQ(Send(1, SetDatabase("OTHER")), kOk);
  EXPECT_EQ(conn->database, 1);
  EXPECT_EQ(conn->max_results, 30000);
  EXPECT_EQ(conn->open_cursor_count, 0);
  EXPECT_EQ(conn->transaction_ts, -1);
  EXPECT_TRUE(conn->redo_path.empty());
}

TEST_F(ConnectionsTest, SetDatabaseRefusals) {
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  struct Case {
    const char* what;
    int32_t conn;
    Bytes request;
    const char* message;
  } cases[] = {
      {"unknown connection", 8, SetDatabase("TELVANA"), "(SET DATABASE) Conn_Id 8 not found\n"},
      {"no name", 1, {'X'}, "(SET DATABASE) database-name is missing\n"},
      {"wrong token",
       1,
       {'X', 'x'},
       "(SET DATABASE) database-name is missing\n"
       "Syntax error: <identifier value> expected (found ;)"},
      {"unknown database", 1, SetDatabase("NOPE"), "(SET DATABASE) Database 'NOPE' not found!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(Send(c.conn, c.request)), c.message) << c.what;
    // The old binding must survive a refusal, so the new name has to be resolved before the record
    // is touched.
    EXPECT_EQ(CONN_Find(1)->database, 0) << c.what;
  }
}

TEST_F(ConnectionsTest, StopDatabaseRefusals) {
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  EXPECT_EQ(ErrorMessage(Send(5, {'V'})), "(STOP DATABASE) Database connection not found");

  ASSERT_EQ(Send(2, ConnectRequest("TELVANA")), kOk);
  EXPECT_EQ(ErrorMessage(Send(1, {'V'})), "(STOP DATABASE) Not possible with open connections");
  // Connection 1 has to be alone on TELVANA again, otherwise the last check below would meet the
  // open-connections refusal and not the transaction one.
  ASSERT_EQ(Send(2, {'2'}), kDisconnected);

  // Two connections without a database count as sharing one.
  ASSERT_EQ(Send(3, ConnectRequest("")), kOk);
  ASSERT_EQ(Send(4, ConnectRequest("")), kOk);
  // Both records hold index -1, and equal indexes are what counts here.
  EXPECT_EQ(ErrorMessage(Send(3, {'V'})), "(STOP DATABASE) Not possible with open connections");

  CONN_Find(1)->transaction_ts = 1;
  EXPECT_EQ(ErrorMessage(Send(1, {'V'})), "(STOP DATABASE) Not possible within active transaction");
}

// The comparison is strict: 5 against a database at 4 is a transaction, 4 against 4 is not.
// Without a database the answer is false whatever the timestamp says.
TEST_F(ConnectionsTest, InTransactionNeedsATimestampAboveTheDatabases) {
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  CONNREC& conn = *CONN_Find(1);
  Engine().databases[0]->timestamp = 4;
  conn.transaction_ts = 5;
  EXPECT_TRUE(CONN_InTransaction(conn));
  conn.transaction_ts = 4;
  EXPECT_FALSE(CONN_InTransaction(conn));
  conn.transaction_ts = 5;
  conn.database = -1;
  EXPECT_FALSE(CONN_InTransaction(conn));
}

TEST_F(ConnectionsTest, RemovedDatabaseSlotIsFilledByTheLastAndItsConnectionsFollow) {
  AddDatabase("SECOND");
  AddDatabase("THIRD");
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  ASSERT_EQ(Send(2, ConnectRequest("THIRD")), kOk);
  ASSERT_EQ(Send(3, ConnectRequest("SECOND")), kOk);
  // The list TELVANA, SECOND, THIRD becomes THIRD, SECOND. Connection 2 must go from index 2 to 0,
  // connection 3 keeps index 1, and connection 1 loses its database. The result is true because a
  // record moved.
  EXPECT_TRUE(DB_Remove(0));
  ASSERT_EQ(Engine().databases.size(), 2u);
  EXPECT_EQ(Engine().databases[0]->name, "THIRD");
  EXPECT_EQ(CONN_Database(*CONN_Find(2))->name, "THIRD");
  EXPECT_EQ(CONN_Database(*CONN_Find(3))->name, "SECOND");
  EXPECT_EQ(CONN_Find(1)->database, -1);
  EXPECT_FALSE(DB_Remove(1));  // the last record: nothing moves
  EXPECT_EQ(CONN_Find(3)->database, -1);
}

using ConnectionsDeathTest = ConnectionsTest;

TEST_F(ConnectionsDeathTest, StopDatabaseSavesAndEndsWithStatus1) {
  // The save needs the database's directory; with it in place the exit is silent.
  std::filesystem::create_directories(EngineDir() + "/TELVANA");
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  // EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. Clearing
  // the sink there sends error text to stderr, where the matcher can read it.
  EXPECT_EXIT(
      {
        DB_SetErrorSink(nullptr);
        Send(1, {'V'});
      },
      ::testing::ExitedWithCode(1), StderrIs(""));
}

TEST_F(ConnectionsDeathTest, StopDatabaseReportsAFailedSave) {
  // No database directory: the save fails, the process still ends with 1.
  ASSERT_EQ(Send(1, ConnectRequest("TELVANA")), kOk);
  // The exit status is 1 with or without a good save, so only the text on stderr tells the two
  // outcomes apart.
  EXPECT_EXIT(
      {
        DB_SetErrorSink(nullptr);
        Send(1, {'V'});
      },
      ::testing::ExitedWithCode(1),
      StderrIs("(RORAVIVE) Saving data failed (data may be corrupted)\n"));
}

}  // namespace
