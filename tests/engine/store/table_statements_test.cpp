// DROP TABLE, SET TABLE and SET TABLE SECURE: the catalog, the definition
// file and the table files after each, and their refusals.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/store/row_store.h"
#include "tests/support/ddl_fixture.h"

namespace ddl_test {
namespace {

using namespace tamrin;
namespace fs = std::filesystem;

class TableStatementsTest : public DdlTest {
 protected:
  void SetUp() override {
    DdlTest::SetUp();
    for (const char* statement : {"CREATE TABLE T1 (AA INTEGER)", "CREATE TABLE T2 (AA INTEGER)",
                                  "CREATE TABLE T3 (AA INTEGER)", "CREATE INDEX IX2 ON T2 (AA)",
                                  "CREATE UNIQUE INDEX UX2 ON T2 (AA)"})
      ASSERT_EQ(Sql(statement), Bytes{'1'}) << statement;
  }
  std::string TableFile(const std::string& name) const { return EngineDir() + "/TELVANA/" + name; }
  void Touch(const std::string& name) const { std::ofstream(TableFile(name)) << "##"; }
};

TEST_F(TableStatementsTest, DropTableRemovesTheTableAndItsIndexNames) {
  const size_t pool_before = static_cast<size_t>(PagePool_Count());
  TABLEREC& t2 = *Table("T2");
  int32_t row = AddRow(t2, 5);
  ORDERED_AddRow(t2, row);
  ASSERT_EQ(Sql("DROP TABLE T2"), Bytes{'1'});
  EXPECT_EQ(Table("T2"), nullptr);
  EXPECT_EQ(Db().index_names.Find("IX2"), nullptr);
  EXPECT_EQ(Db().index_names.Find("UX2"), nullptr);
  EXPECT_EQ(static_cast<size_t>(PagePool_Count()), pool_before + 1);  // the ordered index's page
  // The others keep their positions, and the file lists them in that order.
  int32_t position = -1;
  Db().tables.Find("T3", &position);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(DefinitionFile(), "T1(0);[AA,2,0];;;T3(0);[AA,2,0];;;");
  // The names are free for new use.
  EXPECT_EQ(Sql("CREATE INDEX IX2 ON T3 (AA)"), Bytes{'1'});
}

TEST_F(TableStatementsTest, DropTableDeletesTheFilesOfAStaticTableOnly) {
  ASSERT_EQ(Sql("SET TABLE T1 STATIC"), Bytes{'1'});
  for (const char* file : {"T1.dat", "T1.idx", "T3.dat", "T3.idx"}) Touch(file);
  ASSERT_EQ(Sql("DROP TABLE T1"), Bytes{'1'});
  ASSERT_EQ(Sql("DROP TABLE T3"), Bytes{'1'});
  EXPECT_FALSE(fs::exists(TableFile("T1.dat")));
  EXPECT_FALSE(fs::exists(TableFile("T1.idx")));
  // A table that is not static has no files of its own: what lies there stays.
  EXPECT_TRUE(fs::exists(TableFile("T3.dat")));
  EXPECT_TRUE(fs::exists(TableFile("T3.idx")));
  EXPECT_EQ(TakeErrors(), "");
}

TEST_F(TableStatementsTest, DropTableRefusals) {
  ASSERT_EQ(test_support::Send(2, test_support::ConnectRequest("TELVANA")), Bytes{'1'});
  CONNREC& other = *CONN_Find(2);
  other.transaction_ts = Db().timestamp + 1;
  other.insert_list.Add(Table("T1"));
  other.update_list.Add(Table("T2"));

  EXPECT_EQ(SqlError("DROP TABLE T3", 2), "(DROP TABLE) Not possible within active transaction");
  EXPECT_EQ(SqlError("DROP TABLE T1"),
            "(DROP TABLE) Not possible while another transaction has changed table 'T1'");
  EXPECT_EQ(SqlError("DROP TABLE T2"),
            "(DROP TABLE) Not possible while another transaction has changed table 'T2'");
  EXPECT_EQ(SqlError("DROP TABLE NOSUCH"),
            "(DROP TABLE) Table 'NOSUCH' does not exist in database 'TELVANA'");
  EXPECT_EQ(RawError(RequestBuilder('6').bytes()), "(DROP TABLE) table-name is missing\n");
  EXPECT_EQ(Db().tables.Live(), 3);
  // A table the other transaction did not change can go.
  EXPECT_EQ(Sql("DROP TABLE T3"), Bytes{'1'});
}

TEST_F(TableStatementsTest, DropTableOfAnInconsistentIndexNameChangesNothing) {
  // An index of the table whose name the database does not know.
  int32_t position = -1;
  Db().index_names.Find("UX2", &position);
  Db().index_names.Delete(position);
  EXPECT_EQ(SqlError("DROP TABLE T2"), "(DROP TABLE) Index 'UX2' not found");
  EXPECT_NE(Table("T2"), nullptr);
  EXPECT_NE(Db().index_names.Find("IX2"), nullptr);
}

TEST_F(TableStatementsTest, DropTableWithAFailedDefinitionWriteKeepsTheDrop) {
  BreakEngineDirectory();
  EXPECT_EQ(SqlError("DROP TABLE T1"),
            "(DROP TABLE) Database file could not be generated (please restart database)!\n");
  EXPECT_EQ(Table("T1"), nullptr);
}

TEST_F(TableStatementsTest, SetTableFlagsAndTheirKindInTheDefinition) {
  struct Step {
    const char* statement;
    char static_flag;
    char secure;
    const char* head;
  } steps[] = {
      {"SET TABLE T1 SECURE", '1', '1', "T1(2);"},
      // A secure table made static again is no longer secure.
      {"SET TABLE T1 STATIC", '1', '0', "T1(1);"},
      {"SET TABLE T1 SECURE", '1', '1', "T1(2);"},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(Sql(s.statement), Bytes{'1'}) << s.statement;
    EXPECT_EQ(Table("T1")->static_flag, s.static_flag) << s.statement;
    EXPECT_EQ(Table("T1")->secure, s.secure) << s.statement;
    EXPECT_EQ(DefinitionFile().substr(0, 6), s.head) << s.statement;
  }
}

TEST_F(TableStatementsTest, SetTableSavesTheTableAtOnce) {
  ASSERT_EQ(Sql("SET TABLE T1 STATIC"), Bytes{'1'});
  EXPECT_EQ(fs::file_size(TableFile("T1.dat")), 6u);  // "##" and the row size: no rows yet
  // A table file that cannot be written is a warning; the table stays static.
  fs::create_directory(TableFile("T3.dat"));
  TakeErrors();
  EXPECT_EQ(Sql("SET TABLE T3 SECURE"), Bytes{'1'});
  EXPECT_NE(TakeErrors().find("(RORAVIVE) Warning: Could not save table 'T3'\n"),
            std::string::npos);
  EXPECT_EQ(Table("T3")->secure, '1');
}

TEST_F(TableStatementsTest, SetTableRefusals) {
  struct Case {
    Bytes request;
    std::string message;
  } cases[] = {
      {RequestBuilder('Q').Text('a', "NOSUCH").bytes(),
       "(SET TABLE) Table 'NOSUCH' does not exist in database 'TELVANA'"},
      {RequestBuilder('U').Text('a', "NOSUCH").bytes(),
       "(SET TABLE SECURE) Table 'NOSUCH' does not exist in database 'TELVANA'"},
      {RequestBuilder('Q').bytes(), "(SET TABLE) table-name is missing\n"},
      {RequestBuilder('U').Token('x').bytes(),
       "(SET TABLE SECURE) table-name is missing\n"
       "Syntax error: <identifier value> expected (found ;)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RawError(c.request), c.message);
}

TEST_F(TableStatementsTest, SetTableWithAFailedDefinitionWriteKeepsTheFlags) {
  BreakEngineDirectory();
  EXPECT_EQ(SqlError("SET TABLE T1 STATIC"), "(SET TABLE) Database file could not be generated\n");
  EXPECT_EQ(SqlError("SET TABLE T2 SECURE"),
            "(SET TABLE SECURE) Database file could not be generated\n");
  EXPECT_EQ(Table("T1")->static_flag, '1');
  EXPECT_EQ(Table("T2")->secure, '1');
}

}  // namespace
}  // namespace ddl_test
