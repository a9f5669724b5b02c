// Statements through DBexec against the engine started in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlfront/transport/transport.h"
#include "tests/support/engine_harness.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"

namespace {

// EngineFixture starts the engine before conn_ is opened, and TearDown disconnects before the
// engine goes down, so DBdisconnect still has an engine to answer it. GoogleTest builds a new
// fixture object for each test, so conn_ is never shared between tests.
class ExecTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    conn_ = DBconnect(std::string_view("telvana"));
    ASSERT_EQ(conn_->status, 0) << conn_->message;
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when the ASSERT in SetUp has failed, so the handle is tested
    // before it is dereferenced.
    if (conn_) {
      EXPECT_EQ(DBdisconnect(*conn_), 1);
    }
    EngineFixture::TearDown();
  }

  // Runs a statement that must answer with the status.
  DBresultHandle Exec(const char* sql, int32_t expected_status) {
    DBresultHandle res = DBexec(*conn_, sql);
    // A wrong status is recorded but does not end the test, and the handle is still returned.
    // Callers that go on to read rows therefore assert the row count first.
    EXPECT_EQ(DBresult_status(*res), expected_status) << sql << ": " << res->message;
    return res;
  }

  DBconnHandle conn_;
};

TEST_F(ExecTest, ConnectingToAnUnknownDatabaseGivesTheEnginesMessage) {
  // A failed connect still returns a handle, which carries the status and the message. The name
  // comes back in upper case, and DBconn_message adds a newline that the message field lacks.
  DBconnHandle other = DBconnect(std::string_view("nosuch"));
  EXPECT_EQ(other->status, 1);
  EXPECT_EQ(other->message, "(CONNECT) Database 'NOSUCH' not found!");
  EXPECT_STREQ(DBconn_message(*other), "(CONNECT) Database 'NOSUCH' not found!\n");
}

TEST_F(ExecTest, ASyntaxErrorSendsNothing) {
  const uint8_t marker[] = {'M', 'a', 'r', 'k'};
  // The response buffer is filled with a known marker beforehand. An answer from the engine would
  // replace it, so finding the same four bytes afterwards shows that the statement failed before
  // it was sent.
  RESP_Reset();
  RESP_AddBytes(marker, 4);
  DBresultHandle res = DBexec(*conn_, "SELECT FROM WHERE");
  EXPECT_EQ(DBresult_status(*res), 5);
  EXPECT_NE(res->message, "");
  ASSERT_EQ(RESP_Buffer().length(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(RESP_Buffer().data()), 4), "Mark");
}

TEST_F(ExecTest, TheSemicolonIsAppendedWhenMissing) {
  DBresultHandle without = DBexec(*conn_, "SELECT * FROM T");
  // The request is copied because the second DBexec writes its own request into the same query
  // buffer.
  std::vector<uint8_t> request(DBquery_buffer().data(),
                               DBquery_buffer().data() + DBquery_buffer().length());
  DBresultHandle with = DBexec(*conn_, "SELECT * FROM T;");
  // This only rules out the syntax error status. Whether T exists does not matter, as the test
  // compares request bytes and not answers.
  EXPECT_NE(DBresult_status(*without), 5) << without->message;
  EXPECT_EQ(std::vector<uint8_t>(DBquery_buffer().data(),
                                 DBquery_buffer().data() + DBquery_buffer().length()),
            request);
}

TEST_F(ExecTest, AnEngineErrorIsABadResponseWithItsMessage) {
  // The statement parses, so it fails in the engine with status 4, unlike the syntax error's 5.
  DBresultHandle res = Exec("SELECT * FROM NOSUCH", 4);
  EXPECT_NE(std::string(DBresult_message(*res)).find("NOSUCH"), std::string::npos);
}

TEST_F(ExecTest, StatementsGiveTheirStatuses) {
  // Statements without a row set answer 1, and a SELECT answers 2 even when no row matches.
  Exec("CREATE TABLE TT (ID INTEGER, NAME CHARACTER(20), FL FLOAT)", 1);
  Exec("BEGIN", 1);
  Exec("INSERT INTO TT VALUES (1, 'eins', 1.5)", 1);
  Exec("INSERT INTO TT VALUES (2, 'zwei', 100.0)", 1);
  Exec("COMMIT", 1);
  DBresultHandle rows = Exec("SELECT ID, NAME, FL FROM TT ORDER BY ID", 2);
  ASSERT_EQ(DBresult_ntuples(*rows), 2);
  EXPECT_STREQ(DBresult_fname(*rows, 1), "NAME");
  // Rows and columns count from 0, so (1, 1) is the NAME of the second row. CHARACTER(20) is
  // blank-padded: 4 letters and 16 blanks.
  EXPECT_EQ(std::string(DBresult_getvalue(*rows, 1, 1)), "zwei" + std::string(16, ' '));
  EXPECT_STREQ(DBresult_getvalue(*rows, 1, 2), "100");
  DBresult_free(rows);
  DBresultHandle none = Exec("SELECT * FROM TT WHERE ID = 9", 2);
  EXPECT_EQ(DBresult_ntuples(*none), 0);
  Exec("BEGIN", 1);
  DBresultHandle count = Exec("UPDATE TT SET NAME = 'x' WHERE ID > 0", 1);
  // For an UPDATE the tuple count is the number of rows changed, here both, although the status is
  // 1 and not 2.
  EXPECT_EQ(DBresult_ntuples(*count), 2);
}

TEST_F(ExecTest, ABeginWhileAnotherConnectionHoldsOneIsDeferred) {
  DBconnHandle other = DBconnect(std::string_view("TELVANA"));
  ASSERT_EQ(other->status, 0);
  Exec("BEGIN", 1);
  // One thread drives both connections, so a BEGIN that waited for the first transaction to end
  // would never return. It has to answer 1 at once.
  DBresultHandle deferred = DBexec(*other, "BEGIN");
  EXPECT_EQ(DBresult_status(*deferred), 1) << deferred->message;
  Exec("ABORT", 1);
  EXPECT_EQ(DBdisconnect(*other), 1);
}

TEST_F(ExecTest, AnAnswerOfManyRowsIsDecodedWhole) {
  Exec("CREATE TABLE WW (KK INTEGER, VAL CHARACTER(200))", 1);
  // 190 letters in a CHARACTER(200) leave 10 blanks of padding. 120 such rows carry 24000 bytes of
  // VAL alone, which puts the answer above the 20000 checked below.
  const std::string wide(190, 'w');
  Exec("BEGIN", 1);
  for (int i = 0; i < 120; ++i) {
    std::string sql = "INSERT INTO WW VALUES (" + std::to_string(i) + ", '" + wide + "')";
    Exec(sql.c_str(), 1);
  }
  Exec("COMMIT", 1);
  DBresultHandle res = Exec("SELECT * FROM WW", 2);
  EXPECT_GT(RESP_Buffer().length(), 20000);
  ASSERT_EQ(DBresult_ntuples(*res), 120);
  EXPECT_EQ(DBresult_getvalue(*res, 119, 1), wide + std::string(10, ' '));  // stored padded
}

// A row set is read where the engine's answer lies: later statements, large
// and small, row sets among them, must leave every earlier result as it was,
// and two results alive at once keep their own values.
TEST_F(ExecTest, RowSetsStayAsTheyWereWhileLaterStatementsRun) {
  Exec("CREATE TABLE LL (KK INTEGER, VAL CHARACTER(100))", 1);
  Exec("BEGIN", 1);
  for (int i = 0; i < 3000; ++i) {
    // The value lengths vary with i % 90: row 95 holds "v95" and five x. The longest has 1 + 4 +
    // 89 = 94 characters and still fits CHARACTER(100).
    std::string sql = "INSERT INTO LL VALUES (" + std::to_string(i) + ", 'v" + std::to_string(i) +
                      std::string(static_cast<size_t>(i % 90), 'x') + "')";
    Exec(sql.c_str(), 1);
  }
  Exec("COMMIT", 1);
  // Each value is copied into a string of its own, so the expected values do not lie in the memory
  // whose stability is being tested.
  auto values = [](DBresult& res) {
    std::vector<std::string> all;
    for (int32_t r = 0; r < DBresult_ntuples(res); ++r)
      for (int32_t c = 0; c < DBresult_nfields(res); ++c)
        all.emplace_back(DBresult_getvalue(res, r, c));
    return all;
  };
  DBresultHandle first = Exec("SELECT * FROM LL WHERE KK < 2000", 2);
  const std::vector<std::string> first_values = values(*first);
  // 2000 rows of two columns.
  ASSERT_EQ(first_values.size(), 4000u);
  // Swapped columns and another order make this result differ from the first, so a mix-up of the
  // two would show.
  DBresultHandle second = Exec("SELECT VAL, KK FROM LL ORDER BY VAL DESC", 2);
  const std::vector<std::string> second_values = values(*second);
  Exec("BEGIN", 1);
  Exec("UPDATE LL SET VAL = 'changed'", 1);
  Exec("COMMIT", 1);
  Exec("SELECT FROM WHERE", 5);
  Exec("SELECT COUNT(*) FROM LL", 2);
  DBresultHandle third = Exec("SELECT * FROM LL", 2);
  EXPECT_EQ(values(*first), first_values);
  EXPECT_EQ(values(*second), second_values);
  // The UPDATE had no WHERE, so row 0 shows the new value without an ORDER BY: 7 letters and 93
  // blanks.
  EXPECT_EQ(DBresult_getvalue(*third, 0, 1), "changed" + std::string(93, ' '));
  // Freed in another order than made, with the engine writing in between.
  DBresult_free(second);
  Exec("SELECT * FROM LL", 2);
  EXPECT_EQ(values(*first), first_values);
}

TEST_F(ExecTest, ResetReconnectsUnderTheSameId) {
  // DBreset works on the same connection object, so the id is saved before the call.
  int32_t id = conn_->conn_id;
  EXPECT_EQ(DBreset(*conn_), 1) << conn_->message;
  EXPECT_EQ(conn_->status, 0);
  EXPECT_EQ(conn_->conn_id, id);
  DBresultHandle res = DBexec(*conn_, "SELECT * FROM T");
  // Only a complaint about the connection id counts here; the SELECT itself may fail for another
  // reason.
  EXPECT_EQ(res->message.find("Conn_Id"), std::string::npos) << res->message;
}

TEST_F(ExecTest, DroppingTheDatabaseDisconnects) {
  // TearDown still disconnects conn_ after this and expects 1, so a disconnect has to succeed
  // after the drop too.
  EXPECT_EQ(DBdropdb(*conn_), 1) << conn_->message;
  DBconnHandle again = DBconnect(std::string_view("TELVANA"));
  EXPECT_EQ(again->status, 1);
}

}  // namespace
