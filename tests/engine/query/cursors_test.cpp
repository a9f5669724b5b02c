// DECLARE, FETCH and CLOSE: cursor slots of a connection inside a transaction.
#include <string>
#include <vector>

#include "engine/store/engine_state.h"
#include "tests/engine/query/query_fixture.h"

namespace query_test {
namespace {

using Strings = std::vector<std::string>;

class CursorsTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    tamrin::TABLEREC& t = MakeTelnr();
    for (const char* name : {"Adams", "Baker", "Cole", "Dean"}) Insert(t, {name, name, "x"});
    OpenTransaction();
  }
};

TEST_F(CursorsTest, DeclareFetchOneByOneThenAll) {
  Response declared = Sql("DECLARE C1 CURSOR FOR SELECT NAME FROM TELNR ORDER BY NAME");
  ASSERT_EQ(declared.status, '3') << declared.error;
  EXPECT_EQ(declared.count, 4);
  Response one = Sql("FETCH IN C1");
  ASSERT_EQ(one.status, '2') << one.error;
  EXPECT_EQ(one.ColumnNames(), Strings{"NAME"});
  EXPECT_EQ(one.TextColumn(0), Strings{"Adams"});
  EXPECT_EQ(Sql("FETCH IN C1").TextColumn(0), Strings{"Baker"});
  EXPECT_EQ(Sql("FETCH ALL IN C1").TextColumn(0), (Strings{"Cole", "Dean"}));
  // Exhausted: the columns and no rows.
  Response none = Sql("FETCH IN C1");
  ASSERT_EQ(none.status, '2');
  EXPECT_EQ(none.ColumnNames(), Strings{"NAME"});
  EXPECT_TRUE(none.rows.empty());
  EXPECT_TRUE(Sql("FETCH ALL IN C1").rows.empty());
}

TEST_F(CursorsTest, RowLimitAppliesToTheDeclaredQuery) {
  Conn().max_results = 3;
  Response declared = Sql("DECLARE C1 CURSOR FOR SELECT NAME FROM TELNR");
  EXPECT_EQ(declared.count, 3);
  // A cut result is not reported as such when fetched.
  EXPECT_EQ(Sql("FETCH ALL IN C1").status, '2');
}

TEST_F(CursorsTest, SlotsNamesAndCount) {
  ASSERT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT * FROM TELNR").status, '3');
  EXPECT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT * FROM TELNR").error,
            "(DECLARE) Cursor 'C1' already in use for Conn_Id 1\n");
  for (int i = 2; i <= 20; ++i)
    ASSERT_EQ(Sql("DECLARE C" + std::to_string(i) + " CURSOR FOR SELECT * FROM TELNR").status, '3')
        << i;
  EXPECT_EQ(Conn().open_cursor_count, 20);
  EXPECT_EQ(Sql("DECLARE C21 CURSOR FOR SELECT * FROM TELNR").error,
            "(DECLARE) Too many open cursors for Conn_Id 1 (DB_MAXCURSORS = 20)\n");
  // Closing a lower slot leaves the count; the freed slot is taken next.
  EXPECT_EQ(Sql("CLOSE C5").status, '1');
  EXPECT_EQ(Conn().open_cursor_count, 20);
  EXPECT_EQ(Sql("DECLARE C21 CURSOR FOR SELECT * FROM TELNR").status, '3');
  EXPECT_EQ(Conn().cursors[4].name, "C21");
  // Closing the highest slot lowers the count past the free slots below it.
  for (int i = 16; i <= 19; ++i) ASSERT_EQ(Sql("CLOSE C" + std::to_string(i)).status, '1');
  EXPECT_EQ(Conn().open_cursor_count, 20);
  EXPECT_EQ(Sql("CLOSE C20").status, '1');
  EXPECT_EQ(Conn().open_cursor_count, 15);
  EXPECT_EQ(Sql("CLOSE C20").error, "(CLOSE) Cursor 'C20' not found for Conn_Id 1\n");
  EXPECT_EQ(Sql("FETCH IN C20").error, "(FETCH) Cursor 'C20' not found for Conn_Id 1\n");
}

TEST_F(CursorsTest, CloseAllEndsEveryCursor) {
  ASSERT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT * FROM TELNR").status, '3');
  ASSERT_EQ(Sql("DECLARE C2 CURSOR FOR SELECT * FROM TELNR").status, '3');
  tamrin::CURSOR_CloseAll(Conn());
  EXPECT_EQ(Conn().open_cursor_count, 0);
  EXPECT_EQ(Sql("FETCH IN C1").error, "(FETCH) Cursor 'C1' not found for Conn_Id 1\n");
  EXPECT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT * FROM TELNR").status, '3');
}

TEST_F(CursorsTest, AFailedQueryKeepsTheSlot) {
  EXPECT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT NOPE FROM TELNR").error,
            "(SELECT) Attribute NOPE not found");
  EXPECT_EQ(Conn().open_cursor_count, 1);
  EXPECT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT * FROM TELNR").error,
            "(DECLARE) Cursor 'C1' already in use for Conn_Id 1\n");
}

TEST_F(CursorsTest, Refusals) {
  using test_support::RequestBuilder;
  Conn().transaction_ts = -1;
  struct Case {
    Bytes request;
    int32_t conn;
    const char* message;
  } cases[] = {
      {RequestBuilder('N').Text('a', "C1").bytes(), 9, "(DECLARE) Conn_Id 9 not found\n"},
      {RequestBuilder('N').Text('a', "C1").bytes(), 1, "(DECLARE) No transaction"},
      {RequestBuilder('O').Text('a', "C1").bytes(), 1, "(FETCH) No transaction"},
      {RequestBuilder('P').Text('a', "C1").bytes(), 1, "(CLOSE) No transaction"},
      {RequestBuilder('O').Text('a', "C1").bytes(), 9, "(FETCH) Conn_Id 9 not found\n"},
      {RequestBuilder('P').Text('a', "C1").bytes(), 9, "(CLOSE) Conn_Id 9 not found\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raw(c.request, c.conn).error, c.message);
  OpenTransaction();
  struct Syntax {
    Bytes request;
    const char* message;
  } syntax[] = {
      {{'N'}, "(DECLARE) cursor-name is missing\n"},
      {RequestBuilder('N').Int('d', 1).bytes(),
       "(DECLARE) cursor-name is missing\nSyntax error: <identifier value> expected (found "
       "<integer value>)"},
      {{'O', '%'}, "(FETCH) cursor-name is missing\n"},
      {{'O', 'a', 9, 0},
       "(FETCH) cursor-name is missing\nSyntax error: <name> expected (unexpected end of squery)"},
      {{'P'}, "(CLOSE) cursor-name is missing\n"},
  };
  for (const Syntax& c : syntax) EXPECT_EQ(Raw(c.request).error, c.message);
  ASSERT_EQ(test_support::Send(4, test_support::ConnectRequest("")), Bytes{'1'});
  EXPECT_EQ(Raw(RequestBuilder('N').Text('a', "C1").bytes(), 4).error,
            "(DECLARE) No database selected for Conn_Id 4\n");
}

}  // namespace
}  // namespace query_test
