// The execution wrappers: how each classifies the outcome and what it says.
#include <functional>

#include "client/db_cursors.h"
#include "tests/client/db_api_fixture.h"

namespace {

using DbExecTest = DbApiTest;

// The engine's own part of the message. The wrappers put a line of their own in front, which names
// the statement or the wrapper.
constexpr const char* kNoSuchTable = "Error: (SELECT) Table 'NOSUCH' does not exist\n";
constexpr const char* kSyntax = "Error: Syntax error: attrib-name expected (found 'FROM')\n";

// An unknown table gives MYDB_BAD_RESPONSE and a syntax error MYDB_NONFATAL_ERROR, and the first
// words of the message follow that status. In both cases the wrapper returns 0.
TEST_F(DbExecTest, EachWrapperNamesTheFailedStatement) {
  DBresultHandle res;
  const struct {
    const char* label;
    // Returns the wrapper's own result and passes the status out through the reference, so that
    // wrappers with different parameters fit into one table.
    std::function<int(int&)> run;
    int status;
    std::string messages;  // the whole buffer, or its start when `prefix`
    // Rows that leave this out are compared in full. It is set where the rest of the engine's text
    // is not pinned down.
    bool prefix = false;
  } cases[] = {
      {"dbexec bad", [&](int& s) { return dbexec(slot(), "SELECT", "* FROM NOSUCH", res, s); },
       MYDB_BAD_RESPONSE, std::string("BAD RESPONSE to 'SELECT' command.\n") + kNoSuchTable},
      {"dbexec syntax", [&](int& s) { return dbexec(slot(), "SELECT", "FROM TAB", res, s); },
       MYDB_NONFATAL_ERROR, std::string("NONFATAL ERROR occured in 'SELECT' command.\n") + kSyntax},
      {"dbexec1 bad", [&](int& s) { return dbexec1(slot(), "SELECT * FROM NOSUCH", res, s); },
       MYDB_BAD_RESPONSE, std::string("BAD RESPONSE to dbexec1 command.\n") + kNoSuchTable},
      {"dbexec1 syntax", [&](int& s) { return dbexec1(slot(), "SELECT FROM TAB", res, s); },
       MYDB_NONFATAL_ERROR, std::string("NONFATAL ERROR occured in dbexec1 command.\n") + kSyntax},
      {"dbbinexec1 bad",
       [&](int& s) {
         // The binary wrappers take no statement; they send what stands in the request buffer, so
         // the request is put together by hand first.
         DBquery_reset();
         DBquery_addcmd(CMD_SELECT);  // a select without its body
         return dbbinexec1(slot(), res, s);
       },
       MYDB_BAD_RESPONSE, "BAD RESPONSE to dbbinexec1 command.\nError: (SELECT) ", true},
      {"dbinsert bad", [&](int& s) { return dbinsert(slot(), "NOSUCH", "VALUES (1)", s); },
       MYDB_BAD_RESPONSE,
       "BAD RESPONSE to INSERT INTO NOSUCH VALUES (1) command.\nError: (INSERT) ", true},
      {"dbinsert syntax", [&](int& s) { return dbinsert(slot(), "TAB", "VALUES (", s); },
       MYDB_NONFATAL_ERROR,
       "NONFATAL ERROR occured in INSERT INTO TAB VALUES ( command.\nError: ", true},
      {"dbupdate bad", [&](int& s) { return dbupdate(slot(), "NOSUCH", "ID = 1", s); },
       MYDB_BAD_RESPONSE, "BAD RESPONSE to UPDATE NOSUCH SET ID = 1 command.\nError: (UPDATE) ",
       true},
      {"dbupdate syntax", [&](int& s) { return dbupdate(slot(), "TAB", "ID =", s); },
       MYDB_NONFATAL_ERROR,
       "NONFATAL ERROR occured in UPDATE TAB SET ID = command.\nError: ", true},
      {"dbdelete bad", [&](int& s) { return dbdelete(slot(), "NOSUCH", "ID = 1", s); },
       MYDB_BAD_RESPONSE,
       "BAD RESPONSE to DELETE FROM NOSUCH WHERE ID = 1 command.\nError: (DELETE) ", true},
      {"dbdeleteall bad", [&](int& s) { return dbdeleteall(slot(), "NOSUCH", s); },
       MYDB_BAD_RESPONSE, "BAD RESPONSE to DELETE FROM NOSUCH command.\nError: (DELETE) ", true},
      {"dbexecsql bad",
       [&](int& s) {
         int count;
         int ok = dbexecsql(slot(), "SELECT * FROM NOSUCH", &res, count);
         // Unlike the other wrappers, dbexecsql has no status parameter, so the status is read
         // from the result it leaves in the holder.
         s = dbstatus(res);
         return ok;
       },
       MYDB_BAD_RESPONSE,
       std::string("BAD RESPONSE to SELECT * FROM NOSUCH; command.\n") + kNoSuchTable},
  };
  ASSERT_EQ(dbbegin(slot()), 1);  // so that INSERT gets as far as the table
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Old text in the buffer shows that each wrapper clears it before adding its own message.
    DB_Message("left over from before\n");
    int status = -1;
    EXPECT_EQ(c.run(status), 0);
    EXPECT_EQ(status, c.status);
    if (c.prefix) {
      EXPECT_TRUE(Messages().starts_with(c.messages)) << Messages();
      EXPECT_TRUE(Messages().ends_with("\n")) << Messages();
      // A check of the start and the end alone would miss old text in between. The full comparison
      // below needs no such check.
      EXPECT_EQ(Messages().find("left over"), std::string::npos);
    } else {
      EXPECT_EQ(Messages(), c.messages);
    }
  }
}

TEST_F(DbExecTest, SuccessEmptiesTheBufferAndKeepsTheResult) {
  DB_Message("left over\n");
  DBresultHandle res;
  int status = -1;
  // The statement comes in two parts, the command word and the rest. On failure the message names
  // only the first part.
  ASSERT_EQ(dbexec(slot(), "SELECT", "ID FROM TAB ORDER BY ID", res, status), 1);
  EXPECT_EQ(status, MYDB_TUPLES_OK);
  EXPECT_EQ(Messages(), "");
  ASSERT_EQ(dbntuples(res), 2);
  // Rows and columns count from 0, so this is the second row, and values arrive as text even for
  // an INTEGER column.
  EXPECT_STREQ(dbgetvalue(res, 1, 0), "2");
  dbclear(res);
  // Clearing also empties the holder itself, so it can be tested like a null pointer afterwards.
  EXPECT_FALSE(res);
}

// The last argument decides whether a failure is put into words: with 0 the caller learns of it
// only from the result and the status, with 1 the message is written as well.
TEST_F(DbExecTest, QuietBinaryExecutionFailsOnlyOnAnErrorAnswer) {
  DBresultHandle res;
  int status = -1;
  DBquery_reset();
  DBquery_addcmd(CMD_SELECT);
  EXPECT_EQ(dbbinexec2(slot(), res, status, 0), 0);
  EXPECT_EQ(status, MYDB_BAD_RESPONSE);
  EXPECT_EQ(Messages(), "");

  DBquery_reset();
  DBquery_addcmd(CMD_SELECT);
  EXPECT_EQ(dbbinexec2(slot(), res, status, 1), 0);
  EXPECT_TRUE(Messages().starts_with("BAD RESPONSE to dbbinexec1 command.\n"));

  DBquery_reset();
  // BEGIN needs no body, so this request is complete. It answers without rows, which gives
  // MYDB_COMMAND_OK and counts as success.
  DBquery_addcmd(CMD_BEGIN);
  EXPECT_EQ(dbbinexec2(slot(), res, status, 0), 1);
  EXPECT_EQ(status, MYDB_COMMAND_OK);
}

TEST_F(DbExecTest, CursorsDeclareFetchAndClose) {
  // The engine accepts a cursor only inside a transaction, so the same call fails here and
  // succeeds after dbbegin.
  EXPECT_EQ(dbdeclare(slot(), "C1", "SELECT COUNT(*) FROM TAB"), 0);
  EXPECT_EQ(Messages(),
            "DECLARE CURSOR command failed (C1/SELECT COUNT(*) FROM TAB).\n"
            "Error: (DECLARE) No transaction\n");

  ASSERT_EQ(dbbegin(slot()), 1);
  ASSERT_EQ(dbdeclare(slot(), "C1", "SELECT COUNT(*) FROM TAB"), 1);
  DBresultHandle res;
  int status = -1;
  ASSERT_EQ(dbexec(slot(), "FETCH ALL", "in C1", res, status), 1);
  int count = -1;
  // Reads the single value of the fetched row, COUNT(*) over the two rows of TAB, not the number
  // of rows fetched, which is 1.
  EXPECT_EQ(dbfill_count(slot(), res, status, count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(dbclose(slot(), "C1"), 1);
  // The first close removed the cursor, so its name is now unknown.
  EXPECT_EQ(dbclose(slot(), "C1"), 0);
  EXPECT_TRUE(Messages().starts_with("CLOSE CURSOR command failed C1.\nError: (CLOSE) "))
      << Messages();
}

// dbfill_count accepts exactly one row. Without a row it fails silently, while several rows or a
// status without rows bring a message.
TEST_F(DbExecTest, SingleValues) {
  const struct {
    const char* sql;
    int result;
    int value;  // starts at -7
    const char* messages;
  } counts[] = {
      {"SELECT COUNT(*) FROM TAB", 1, 2, ""},
      {"SELECT ID FROM TAB WHERE ID = 99", 0, -7, ""},  // no row: silent
      {"SELECT ID FROM TAB", 0, -7, "(dbfill_count) More than one resulttuple!\n"},
      {"BEGIN", 0, -7, "(dbfill_count) Status is not MYDB_TUPLES_OK!\n"},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.sql);
    DBresultHandle res;
    int status = -1;
    // The statement itself succeeds in each row of the table; it is only the filling step below
    // that may fail.
    ASSERT_EQ(dbexec1(slot(), c.sql, res, status), 1);
    int value = -7;
    EXPECT_EQ(dbfill_count(slot(), res, status, value), c.result);
    // On failure the caller's variable keeps its old value, here -7.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Messages(), c.messages);
  }
  // The last row of the table really opened a transaction, so it is ended before the second half
  // of the test.
  Run("ABORT");

  DBresultHandle res;
  int status = -1;
  std::string text = "unchanged";
  ASSERT_EQ(dbexec1(slot(), "SELECT NAME FROM TAB WHERE ID = 2", res, status), 1);
  EXPECT_EQ(dbfill_string(slot(), res, status, text), 1);
  // NAME is ten characters wide, so only the first two are compared and trailing blanks do not
  // matter.
  EXPECT_EQ(text.substr(0, 2), "de");
  ASSERT_EQ(dbexec1(slot(), "SELECT NAME FROM TAB", res, status), 1);
  EXPECT_EQ(dbfill_string(slot(), res, status, text), 0);
  EXPECT_EQ(Messages(), "(dbfill_string) More than one resulttuple!\n");
}

// The function goes by the status passed in, not by that of the result. The same two-row result
// therefore counts as 0 for an empty query, 2 for a full answer and -2 for a partial one; error
// statuses fail and leave the count alone.
TEST_F(DbExecTest, RowCountFollowsTheStatus) {
  DBresultHandle res;
  int status = -1;
  ASSERT_EQ(dbexec1(slot(), "SELECT * FROM TAB", res, status), 1);
  const struct {
    int status;
    int result;
    int count;  // starts at -7
  } cases[] = {
      {MYDB_EMPTY_QUERY, 1, 0},     {MYDB_COMMAND_OK, 1, 2},    {MYDB_TUPLES_OK, 1, 2},
      {MYDB_TUPLES_PARTIAL, 1, -2}, {MYDB_BAD_RESPONSE, 0, -7}, {MYDB_NONFATAL_ERROR, 0, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    int count = -7;
    EXPECT_EQ(dbrowcount(slot(), res, c.status, count), c.result);
    EXPECT_EQ(count, c.count);
  }
}

}  // namespace
