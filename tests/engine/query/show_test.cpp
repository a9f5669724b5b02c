// SHOW: every form's columns, rows and order, and every message.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/ddl_fixture.h"
#include "wire/response_writer.h"

namespace ddl_test {
namespace {

using namespace tamrin;
using Rows = std::vector<std::vector<std::string>>;
using Columns = std::vector<ShowColumn>;

// Checks SHOW answers in two ways: statements go through Show, which decodes the answer into
// columns and rows, while malformed or refused requests go through RawError, which yields the
// message text. The fixture builds the phone book schema with its tables TELNR and PASSWD before
// each test, and tests then add to it or alter its catalog directly. Rows are compared as ordered
// lists, so a change of listing order fails as surely as a wrong value. Connection 1 has the
// database selected, 2 is connected without one where a test opens it, and 9 is not opened here.
const Columns kAttributeColumns{
    {"Attribute", '0', 32}, {"Type", '0', 9}, {"Size", '0', 5}, {"NOT NULL", '0', 3}};

class ShowTest : public DdlTest {
 protected:
  void SetUp() override {
    DdlTest::SetUp();
    CreatePhoneBookSchema();
  }
  // The failure text is built only when decoding fails, so SqlError costs nothing on success.
  // EXPECT does not stop the test: after a failed decode the caller still compares whatever
  // DecodeShow returned.
  ShowAnswer Show(const std::string& statement, int32_t conn_id = 1) {
    Bytes answer = Sql(statement, conn_id);
    ShowAnswer decoded = DecodeShow(answer);
    EXPECT_TRUE(decoded.ok) << statement << ": " << SqlError(statement, conn_id);
    return decoded;
  }
};

TEST_F(ShowTest, ShowTableListsTheAttributesInCatalogOrder) {
  ShowAnswer telnr = Show("SHOW TABLE TELNR");
  EXPECT_EQ(telnr.columns, kAttributeColumns);
  EXPECT_EQ(telnr.rows, (Rows{{"TELNR_ID", "CHARACTER", "8", "No"},
                              {"NAME", "CHARACTER", "35", "No"},
                              {"PRIVATE", "CHARACTER", "25", "No"},
                              {"OFFICE", "CHARACTER", "25", "No"},
                              {"HANDY", "CHARACTER", "25", "No"},
                              {"EMAIL", "CHARACTER", "80", "No"},
                              {"COMMENT", "CHARACTER", "80", "No"}}));
  // Size is sent as text. For CHARACTER it is the declared length, for the other types a fixed
  // width, such as 2 for SMALLINT and 12 for TIMESTAMP.
  EXPECT_EQ(Show("SHOW TABLE PASSWD").rows, (Rows{{"PASSWD_ID", "CHARACTER", "8", "No"},
                                                  {"PASSWORD", "CHARACTER", "35", "No"},
                                                  {"SUBNUMMER", "SMALLINT", "2", "No"},
                                                  {"AT", "TIMESTAMP", "12", "No"}}));
}

TEST_F(ShowTest, ShowTableNamesEveryTypeWithItsDeclaredSize) {
  // Only BI is declared NOT NULL, so it alone shows Yes in the last column.
  ASSERT_EQ(Sql("CREATE TABLE TB (BI BINARY(10) NOT NULL, IN1 INTEGER, FL FLOAT, DA DATE, "
                "TI TIME, ODD SMALLINT)"),
            Bytes{'1'});
  // The type code is overwritten in the catalog to reach the fallback name. Only the type changes:
  // the size still reads 2, which ODD got when it was created as SMALLINT.
  Table("TB")->attributes.Find("ODD")->type = 'Z';
  EXPECT_EQ(Show("SHOW TABLE TB").rows, (Rows{{"BI", "BINARY", "10", "Yes"},
                                              {"IN1", "INTEGER", "4", "No"},
                                              {"FL", "FLOAT", "8", "No"},
                                              {"DA", "DATE", "4", "No"},
                                              {"TI", "TIME", "3", "No"},
                                              {"ODD", "Unknown Datatype", "2", "No"}}));
}

TEST_F(ShowTest, ShowIndicesOnTableListsNonUniqueIndexesFirst) {
  ShowAnswer telnr = Show("SHOW INDICES ON TABLE TELNR");
  EXPECT_EQ(telnr.columns, (Columns{{"Indices", '0', 32}, {"Unique", '0', 3}}));
  EXPECT_EQ(telnr.rows, (Rows{{"XTELNR01", "Yes"}, {"XTELNR02", "Yes"}}));

  // XNAME is created after both unique indexes yet must be listed before them, so the order
  // depends on uniqueness and not on creation alone.
  ASSERT_EQ(Sql("CREATE INDEX XNAME ON TELNR (NAME)"), Bytes{'1'});
  EXPECT_EQ(Show("SHOW INDICES ON TABLE TELNR").rows,
            (Rows{{"XNAME", "No"}, {"XTELNR01", "Yes"}, {"XTELNR02", "Yes"}}));

  // A table without indexes is no error: the answer still carries both column headings, with no
  // rows under them.
  ASSERT_EQ(Sql("CREATE TABLE BARE (AA INTEGER)"), Bytes{'1'});
  ShowAnswer bare = Show("SHOW INDICES ON TABLE BARE");
  EXPECT_EQ(bare.columns.size(), 2u);
  EXPECT_TRUE(bare.rows.empty());
}

TEST_F(ShowTest, ShowIndexListsItsAttributesInKeyOrder) {
  ShowAnswer x2 = Show("SHOW INDEX XTELNR02");
  EXPECT_EQ(x2.columns, kAttributeColumns);
  EXPECT_EQ(x2.rows, (Rows{{"NAME", "CHARACTER", "35", "No"}}));
  // The key names AT before SUBNUMMER, the reverse of their order in PASSWD. An answer in table
  // order would therefore fail.
  ASSERT_EQ(Sql("CREATE INDEX XMULTI ON PASSWD (AT, SUBNUMMER)"), Bytes{'1'});
  EXPECT_EQ(Show("SHOW INDEX XMULTI").rows,
            (Rows{{"AT", "TIMESTAMP", "12", "No"}, {"SUBNUMMER", "SMALLINT", "2", "No"}}));
}

TEST_F(ShowTest, ShowTablesAndShowIndicesListTheDatabase) {
  ASSERT_EQ(Sql("SET TABLE TELNR STATIC"), Bytes{'1'});
  // PASSWD is set only SECURE here, yet its row below expects Yes under Static as well as under
  // Secure.
  ASSERT_EQ(Sql("SET TABLE PASSWD SECURE"), Bytes{'1'});
  ShowAnswer tables = Show("SHOW TABLES");
  EXPECT_EQ(tables.columns, (Columns{{"Table", '0', 32}, {"Static", '0', 3}, {"Secure", '0', 3}}));
  EXPECT_EQ(tables.rows, (Rows{{"TELNR", "Yes", "No"}, {"PASSWD", "Yes", "Yes"}}));

  ShowAnswer indices = Show("SHOW INDICES");
  EXPECT_EQ(indices.columns, (Columns{{"Index", '0', 32}, {"Table", '0', 32}}));
  // Indexes come grouped by table, with the tables in the same order as in SHOW TABLES.
  EXPECT_EQ(indices.rows, (Rows{{"XTELNR01", "TELNR"},
                                {"XTELNR02", "TELNR"},
                                {"XPASSWD01", "PASSWD"},
                                {"XPASSWD02", "PASSWD"}}));
}

TEST_F(ShowTest, ShowDatabasesNeedsNoDatabaseNorConnection) {
  ASSERT_EQ(test_support::Send(2, test_support::ConnectRequest("")), Bytes{'1'});
  // Both states that the other forms refuse get the full answer here: connected without a
  // database, and not connected at all.
  for (int32_t conn_id : {2, 9}) {
    ShowAnswer answer = Show("SHOW DATABASES", conn_id);
    EXPECT_EQ(answer.columns, (Columns{{"Database", '0', 32}}));
    EXPECT_EQ(answer.rows, (Rows{{"TELVANA"}}));
  }
}

TEST_F(ShowTest, Messages) {
  ASSERT_EQ(test_support::Send(2, test_support::ConnectRequest("")), Bytes{'1'});
  // GHOST is entered in the database's index names and points to TELNR, but the table has no such
  // index. The first lookup succeeds and the search in the table fails, which gives a different
  // message from NOSUCH, where the first lookup fails.
  Db().index_names.Add("GHOST", std::make_unique<TableRef>(TableRef{Table("TELNR")}));
  // Messages are compared whole, including whether they end in a newline, which differs from case
  // to case. The requests built token by token put a wrong token, or none, where a name belongs.
  struct Case {
    int32_t conn_id;
    Bytes request;
    std::string message;
  } cases[] = {
      {9, Request("SHOW TABLES"), "(SHOW TABLES) Conn_Id 9 not found\n"},
      {2, Request("SHOW TABLES"), "(SHOW TABLES) No database selected for Conn_Id 2\n"},
      {9, Request("SHOW INDICES"), "(SHOW INDICES) Conn_Id 9 not found\n"},
      {2, Request("SHOW INDICES"), "(SHOW INDICES) No database selected for Conn_Id 2\n"},
      {9, Request("SHOW TABLE TELNR"), "(SHOW TABLE) Conn_Id 9 not found\n"},
      {2, Request("SHOW TABLE TELNR"), "(SHOW TABLE) No database selected for Conn_Id 2\n"},
      {2, Request("SHOW INDICES ON TABLE TELNR"),
       "(SHOW TABLE) No database selected for Conn_Id 2\n"},
      {9, Request("SHOW INDEX XTELNR01"), "(SHOW INDEX) Conn_Id 9 not found\n"},
      {2, Request("SHOW INDEX XTELNR01"), "(SHOW INDEX) No database selected for Conn_Id 2\n"},
      {1, Request("SHOW TABLE NOSUCH"), "(SHOW TABLE) Table 'NOSUCH' not found"},
      {1, Request("SHOW INDICES ON TABLE NOSUCH"),
       "(SHOW INDICES ON TABLE) Table 'NOSUCH' not found"},
      {1, Request("SHOW INDEX NOSUCH"), "(SHOW TABLE) Index 'NOSUCH' not found"},
      {1, Request("SHOW INDEX GHOST"), "(SHOW INDEX) Index 'GHOST' not found in table 'TELNR'"},
      {1, RequestBuilder('S').Token('?').Int('d', 1).bytes(), "(SHOW TABLE)"},
      {1, RequestBuilder('S').Token('?').Token('a').bytes(),
       "(SHOW TABLE) table-name is missing\n"
       "Syntax error: <name> expected (unexpected end of squery)"},
      {1, RequestBuilder('S').Token('?').Token(0xE4).bytes(),
       "(SHOW INDICES ON TABLE) table-name is missing\n"},
      {1, RequestBuilder('S').Token('9').bytes(), "(SHOW INDEX) index-name is missing\n"},
      {1, RequestBuilder('S').Token('9').Int('d', 1).bytes(),
       "(SHOW INDEX) index-name is missing\n"
       "Syntax error: <identifier value> expected (found <integer value>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RawError(c.request, c.conn_id), c.message);
}

TEST_F(ShowTest, AnUnknownFormSucceedsWithoutAnAnswer) {
  // The three requests have an unknown token after the S, nothing after it, and the body of
  // another statement.
  for (const Bytes& request : {Bytes{'S', 'x'}, Bytes{'S'}, Request("SELECT * FROM TELNR")}) {
    Bytes show = request;
    show[0] = 'S';  // a SELECT body after SHOW: its first token is none of the forms
    // The buffer is emptied first, so that the length checked below counts only what this call
    // wrote.
    RESP_Reset();
    EXPECT_EQ(process_sql(1, show.data(), static_cast<int32_t>(show.size())), 1);
    EXPECT_EQ(RESP_Buffer().length(), 0);
    // RawError runs the request again and reports an empty answer with a text of its own, so this
    // confirms the silence by a second path.
    EXPECT_EQ(RawError(show), "No result string from process_sql!");
  }
}

}  // namespace
}  // namespace ddl_test
