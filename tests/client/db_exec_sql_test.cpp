// Free SQL: the ";" rule, print mode and holder mode, the counts; the schema
// probes and creators.
#include <string>

#include "tests/client/db_api_fixture.h"
#include "tests/support/console_script.h"

namespace {

using DbExecSqlTest = DbApiTest;

// The rows run in order on one connection: BEGIN opens a transaction and "ABORT;" ends it before
// the last row. Blanks, tabs and line ends may follow the ";", but anything else, even a second
// ";", is refused before sending. The failed SELECT shows that a missing ";" is added, as the
// message quotes the statement with one.
TEST_F(DbExecSqlTest, PrintModeShowsHeaderRowsAndTheOutcome) {
  const struct {
    const char* sql;
    int result;
    int count;
    bool sent;
    // The name stored as 'de  ' is printed as "de", without its trailing blanks.
    std::string out;
    const char* messages;
  } cases[] = {
      {"SELECT ID, NAME FROM TAB ORDER BY ID", 1, 2, true,
       "ID, NAME\n1, abc\n2, de\nsql-command successfully evaluated 2 items\n", ""},
      {"SELECT ID FROM TAB WHERE ID = 2;  \t\n ", 1, 1, true,
       "ID\n2\nsql-command successfully evaluated 1 items\n", ""},
      {"SELECT ID\nFROM TAB\nWHERE ID = 1", 1, 1, true,
       "ID\n1\nsql-command successfully evaluated 1 items\n", ""},
      {"SELECT COUNT(*) FROM TAB; SELECT 1", 0, 0, false, "",
       "syntax error in SQL-command (characters after ';')!\n"},
      {"SELECT ID FROM TAB;;", 0, 0, false, "",
       "syntax error in SQL-command (characters after ';')!\n"},
      {"BEGIN", 1, 0, true, "sql-command successfully executed\n", ""},
      {"ABORT;", 1, 0, true, "sql-command successfully executed\n", ""},
      {"SELECT * FROM NOSUCH", 0, 0, true, "",
       "BAD RESPONSE to SELECT * FROM NOSUCH; command.\n"
       "Error: (SELECT) Table 'NOSUCH' does not exist\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // A new console for each row, so that the output compared below belongs to this statement
    // alone.
    test_support::ConsoleScript console("");
    Mark();
    // No row expects -7, so the check below proves that the count is written even when the call
    // fails, then as 0.
    int count = -7;
    EXPECT_EQ(DB_Exec_SQL(*handle_, c.sql, count, 1), c.result);
    EXPECT_EQ(count, c.count);
    // Mark() left its own command byte in the request buffer. If it is still there, the statement
    // was turned down on the client side.
    EXPECT_EQ(Sent() != kNothingSent, c.sent);
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(Messages(), c.messages);
  }
}

// Two ways to stay silent: dbexecsql hands the rows over in a result holder, while DB_Exec_SQL
// with 0 as its last argument reports only the count.
TEST_F(DbExecSqlTest, HolderModePrintsNothingAndKeepsTheResult) {
  test_support::ConsoleScript console("");
  DBresultHandle res;
  int count = -7;
  ASSERT_EQ(dbexecsql(slot(), "SELECT NAME FROM TAB", &res, count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(dbstatus(res), MYDB_TUPLES_OK);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(DB_Exec_SQL(*handle_, "SELECT NAME FROM TAB", count, 0), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(console.out(), "");
}

TEST_F(DbExecSqlTest, ARowSetCutShortCountsNegative) {
  // Limits the answer to one row, while the WHERE clause below matches both rows of TAB.
  Run("MAX 1");
  test_support::ConsoleScript console("");
  int count = 0;
  ASSERT_EQ(DB_Exec_SQL(*handle_, "SELECT ID FROM TAB WHERE ID = 1 OR ID = 2", count, 1), 1);
  // The sign marks the answer as incomplete and the amount is the number of rows received: one row
  // gives -1.
  EXPECT_EQ(count, -1);
  // Only the start and the end of the output are compared, which leaves open which of the two rows
  // was delivered.
  EXPECT_TRUE(console.out().starts_with("ID\n")) << console.out();
  EXPECT_TRUE(
      console.out().ends_with("\nnot all results evaluated!\n"
                              "sql-command successfully executed\n"))
      << console.out();
}

// The row prints as one line of 6000 + 2 + 6000 = 12002 characters, so a line buffer of fixed,
// smaller size would cut it.
TEST_F(DbExecSqlTest, LongLinesArePrintedWhole) {
  const std::string a(6000, 'a');
  const std::string b(6000, 'b');
  Run("CREATE TABLE WIDE (  AA CHARACTER(6000),  BB CHARACTER(6000))");
  // The INSERT needs an open transaction, as it does in the fixture's setup.
  Run("BEGIN");
  Run(("INSERT INTO WIDE (AA, BB) VALUES ('" + a + "', '" + b + "')").c_str());
  Run("END");
  test_support::ConsoleScript console("");
  int count = 0;
  ASSERT_EQ(DB_Exec_SQL(*handle_, "SELECT * FROM WIDE", count, 1), 1) << Messages();
  EXPECT_EQ(console.out(),
            "AA, BB\n" + a + ", " + b + "\nsql-command successfully evaluated 1 items\n");
}

// The steps build on each other: the table must exist before the index, and each probe confirms
// the step before it.
TEST_F(DbExecSqlTest, ProbesAndCreators) {
  EXPECT_EQ(DB_Exist_Table(*handle_, "TAB"), 1);
  EXPECT_EQ(Messages(), "");
  // A probe that finds nothing returns 0 and leaves the engine's error in the message buffer, so
  // an ordinary "no" leaves text behind too.
  EXPECT_EQ(DB_Exist_Table(*handle_, "NOSUCH"), 0);
  EXPECT_EQ(Messages(),
            "BAD RESPONSE to dbexec1 command.\nError: (SHOW TABLE) Table 'NOSUCH' not found\n");
  EXPECT_EQ(DB_Exist_Index(*handle_, "XNEW01"), 0);
  EXPECT_TRUE(Messages().starts_with("BAD RESPONSE to dbexec1 command.\nError: ")) << Messages();

  EXPECT_EQ(DB_Create_Table(*handle_, "CREATE TABLE NEWTAB (  ID INTEGER);"), 1) << Messages();
  EXPECT_EQ(DB_Exist_Table(*handle_, "NEWTAB"), 1);
  EXPECT_EQ(DB_Create_Table(*handle_, "CREATE TABLE NEWTAB (  ID INTEGER);"), 0);  // exists
  EXPECT_TRUE(Messages().starts_with("BAD RESPONSE to dbexec1 command.\n")) << Messages();
  EXPECT_EQ(DB_Create_Index(*handle_, "CREATE UNIQUE INDEX XNEW01 ON NEWTAB (  ID);"), 1)
      << Messages();
  EXPECT_EQ(DB_Exist_Index(*handle_, "XNEW01"), 1);
  // A statement that answers with a row set is not a creation.
  EXPECT_EQ(DB_Create_Table(*handle_, "SHOW TABLES;"), 0);

  // The index goes first, while its table still exists, so that its own removal can be observed.
  EXPECT_EQ(DB_Drop_Index(*handle_, "XNEW01"), 1);
  EXPECT_EQ(DB_Exist_Index(*handle_, "XNEW01"), 0);
  EXPECT_EQ(DB_Drop_Table(*handle_, "NEWTAB"), 1);
  EXPECT_EQ(DB_Exist_Table(*handle_, "NEWTAB"), 0);
  // The table is already gone, so a second drop reports failure.
  EXPECT_EQ(DB_Drop_Table(*handle_, "NEWTAB"), 0);
}

}  // namespace
