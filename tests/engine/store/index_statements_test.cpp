// CREATE INDEX, CREATE UNIQUE INDEX and DROP INDEX: ordered indexes shared
// between indexes, the definition file after each, refusals and undo.
#include <memory>
#include <string>
#include <vector>

#include "engine/store/row_store.h"
#include "tests/support/ddl_fixture.h"
#include "wire/values.h"

namespace ddl_test {
namespace {

using namespace tamrin;

// Runs the three index statements against a small two-attribute table and follows their effect in
// memory and on disk. SetUp creates TB anew, so a test begins with an empty table that has no
// index. After a statement the tests look at the attribute's share count and ordered index, at the
// name maps of the table and the database, and at the text of the definition file. Statements that
// should be refused go through SqlError or, as hand-built requests, through RawError, and the same
// places must then be unchanged.
class IndexStatementsTest : public DdlTest {
 protected:
  void SetUp() override {
    DdlTest::SetUp();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on to
    // dereference a table that was not created.
    ASSERT_EQ(Sql("CREATE TABLE TB (AA INTEGER, BB INTEGER)"), Bytes{'1'});
  }
  // Reads the live catalog record, so a fresh call after a statement shows the new count and
  // index. Neither pointer is tested: TB and the attribute must exist.
  const ATTRIBREC& Attr(const char* name) const { return *Table("TB")->attributes.Find(name); }
  // The values of the rows of an ordered index, in index order.
  std::vector<int32_t> OrderedValues(const IDXSORT& index) const {
    // Walks the pages in order and the rows within each page, which together give the index order.
    // The value is read from the start of the row's data, so it is AA's, whichever attribute the
    // index orders.
    std::vector<int32_t> values;
    for (const auto& page : index.pages)
      for (int32_t row : *page) values.push_back(LoadInt32(STORE_Data(*index.store, row)));
    return values;
  }
};

TEST_F(IndexStatementsTest, CreateIndexOrdersTheRowsIncludingAnOpenTransactionsOnes) {
  TABLEREC& tb = *Table("TB");
  // The rows go in as 30, 10, 20, so that neither the order of insertion nor its reverse can pass
  // for the sorted 10, 20, 30.
  AddRow(tb, 30);
  AddRow(tb, 10);
  // The stamp is one past the database's timestamp. An index built from committed rows alone would
  // hold just 10 and 30.
  AddRow(tb, 20, Db().timestamp + 1);  // inserted by the transaction open now
  ASSERT_EQ(Sql("CREATE INDEX IX ON TB (AA)"), Bytes{'1'});
  ASSERT_NE(Attr("AA").ordered_index, nullptr);
  EXPECT_EQ(Attr("AA").index_count, 1);
  EXPECT_EQ(OrderedValues(*Attr("AA").ordered_index), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(Attr("BB").ordered_index, nullptr);
  // The database-wide map leads from an index name to its table. DROP INDEX names no table and
  // depends on this entry.
  EXPECT_EQ(Db().index_names.Find("IX")->table, &tb);
  // Semicolons close the sections: table, attributes, plain indexes, unique indexes. IX therefore
  // stands in the third section and the fourth is empty.
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];IX(AA);;");
}

TEST_F(IndexStatementsTest, IndexesOnOneAttributeShareItsOrderedIndex) {
  // With a single row each ordered index needs one page, which the page count at the end of this
  // test relies on.
  AddRow(*Table("TB"), 7);
  ASSERT_EQ(Sql("CREATE INDEX I1 ON TB (AA)"), Bytes{'1'});
  // The address is kept to show that the second index on AA reuses the same object instead of
  // building an equal one.
  const IDXSORT* shared = Attr("AA").ordered_index.get();
  ASSERT_EQ(Sql("CREATE INDEX I2 ON TB (AA, BB)"), Bytes{'1'});
  EXPECT_EQ(Attr("AA").index_count, 2);
  EXPECT_EQ(Attr("AA").ordered_index.get(), shared);
  EXPECT_EQ(Attr("BB").index_count, 1);
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];I1(AA)I2(AA)(BB);;");

  // Takes back one of AA's two shares. I2 still holds the other, so the ordered index must stay in
  // place with its row.
  ASSERT_EQ(Sql("DROP INDEX I1"), Bytes{'1'});
  EXPECT_EQ(Attr("AA").index_count, 1);
  EXPECT_EQ(Attr("AA").ordered_index.get(), shared);
  EXPECT_EQ(OrderedValues(*shared), std::vector<int32_t>{7});
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];I2(AA)(BB);;");

  // Counted just before the last shares go. After the next statement the pointer in shared must
  // not be followed, because AA gives up its ordered index.
  const int32_t pool_before = PagePool_Count();
  ASSERT_EQ(Sql("DROP INDEX I2"), Bytes{'1'});
  EXPECT_EQ(Attr("AA").index_count, 0);
  EXPECT_EQ(Attr("AA").ordered_index, nullptr);
  EXPECT_EQ(Attr("BB").ordered_index, nullptr);
  EXPECT_EQ(PagePool_Count(), pool_before + 2);  // one page from each ordered index
  EXPECT_EQ(Db().index_names.Live(), 0);
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];;;");
}

TEST_F(IndexStatementsTest, UniqueIndexOnAnEmptyTableOnly) {
  ASSERT_EQ(Sql("CREATE UNIQUE INDEX UX ON TB (AA, BB)"), Bytes{'1'});
  const UNIQUEIDX* ux = Table("TB")->store.unique.Find("UX");
  ASSERT_NE(ux, nullptr);
  // The hash starts at 1003 places even for an empty table; insert_test.cpp shows it growing when
  // row 1004 arrives.
  EXPECT_EQ(ux->hash.size, 1003);
  EXPECT_EQ(ux->attributes.count(), 2);
  EXPECT_EQ(Attr("AA").index_count, 0);  // unique indexes take no share
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];;UX(AA)(BB);");

  AddRow(*Table("TB"), 1);
  EXPECT_EQ(SqlError("CREATE UNIQUE INDEX UY ON TB (BB)"),
            "(CREATE UNIQUE INDEX) Index 'UY' cannot be created because table 'TB' is not empty");
  // A name left behind by the refused statement would make a later CREATE of UY fail as already
  // existing.
  EXPECT_EQ(Db().index_names.Find("UY"), nullptr);

  // TB holds a row by now. Emptiness is a condition for creating a unique index, not for dropping
  // one.
  ASSERT_EQ(Sql("DROP INDEX UX"), Bytes{'1'});
  EXPECT_EQ(Table("TB")->store.unique.Live(), 0);
  EXPECT_EQ(DefinitionFile(), "TB(0);[AA,2,0][BB,2,0];;;");
}

// Begins a request with the index and table names and leaves the attributes to the caller. Used as
// it is, it forms the case of an index without attributes.
RequestBuilder IndexOnTb(uint8_t command, const char* index = "IX") {
  return RequestBuilder(command).Text('a', index).Text('a', "TB");
}

TEST_F(IndexStatementsTest, RefusalsLeaveTheCatalogAsItWas) {
  ASSERT_EQ(Sql("CREATE TABLE T2 (CC INTEGER)"), Bytes{'1'});
  // The index belongs to T2, yet the cases below ask for its name on TB: index names are unique in
  // the whole database, not per table.
  ASSERT_EQ(Sql("CREATE INDEX XIX ON T2 (CC)"), Bytes{'1'});
  const std::string definition = DefinitionFile();
  // One character over the limit of 31; the name 'I' in the cases is one under the minimum of 2.
  const std::string long_name(32, 'I');
  struct Case {
    Bytes request;
    std::string message;
  } cases[] = {
      {RequestBuilder('7').Text('a', "IX").Text('a', "NOSUCH").Text('a', "AA").bytes(),
       "(CREATE INDEX) Table 'NOSUCH' does not exist"},
      {RequestBuilder('8').Text('a', "IX").Text('a', "NOSUCH").Text('a', "AA").bytes(),
       "(CREATE UNIQUE INDEX) Table 'NOSUCH' does not exist"},
      {IndexOnTb('7', "XIX").Text('a', "AA").bytes(), "(CREATE INDEX) Index 'XIX' already exists"},
      {IndexOnTb('8', "XIX").Text('a', "AA").bytes(),
       "(CREATE UNIQUE INDEX) Index 'XIX' already exists"},
      // The first attribute is known, the second not: no share is taken.
      {IndexOnTb('7').Text('a', "AA").Text('a', "ZZ").bytes(),
       "(CREATE INDEX) Attribute 'ZZ' does not exist in table 'TB'"},
      {IndexOnTb('8').Text('a', "ZZ").bytes(),
       "(CREATE UNIQUE INDEX) Attribute 'ZZ' not found in table 'TB'"},
      {RequestBuilder('7').bytes(), "(CREATE INDEX) index-name is missing\n"},
      {RequestBuilder('8').Text('a', "IX").bytes(),
       "(CREATE UNIQUE INDEX) table-name is missing\n"},
      {RequestBuilder('7').Text('a', "IX").Int('d', 0).bytes(),
       "(CREATE INDEX) table-name is missing\n"
       "Syntax error: <identifier value> expected (found <integer value>)"},
      {IndexOnTb('7').Int('d', 1).bytes(), "(CREATE INDEX) Syntax error: attrib-name is missing"},
      {IndexOnTb('8').Text('a', "AA").Token('E').bytes(),
       "(CREATE UNIQUE INDEX) Syntax error: attrib-name is missing"},
      {IndexOnTb('7').Token('a').Raw({9}).bytes(),
       "(CREATE INDEX) attrib-name is missing\n"
       "Syntax error: <name> expected (unexpected end of squery)"},
      {IndexOnTb('8').Token('a').bytes(),
       "(CREATE UNIQUE INDEX) attrib-name is missing\n"
       "Syntax error: <name> expected (unexpected end of squery)"},
      // An index without attributes could not be read back from the file.
      {IndexOnTb('7').bytes(), "(CREATE INDEX) Syntax error: attrib-name is missing"},
      {IndexOnTb('8').Token('x').bytes(),
       "(CREATE UNIQUE INDEX) Syntax error: attrib-name is missing"},
      {IndexOnTb('7', "I").Text('a', "AA").bytes(),
       "(CREATE INDEX) Invalid index-name 'I' (2 to 31 characters)"},
      {IndexOnTb('8', long_name.c_str()).Text('a', "AA").bytes(),
       "(CREATE UNIQUE INDEX) Invalid index-name '" + long_name + "' (2 to 31 characters)"},
      {RequestBuilder('9').Text('a', "NOSUCH").bytes(), "(DROP INDEX) Index 'NOSUCH' not found"},
      {RequestBuilder('9').bytes(), "(DROP INDEX) index-name is missing\n"},
  };
  // The cases share one catalog, so it is checked after each request and a leftover shows up
  // beside the message that caused it. The one live name is XIX.
  for (const Case& c : cases) {
    EXPECT_EQ(RawError(c.request), c.message);
    EXPECT_EQ(Db().index_names.Live(), 1) << c.message;
    EXPECT_EQ(Attr("AA").index_count, 0) << c.message;
    EXPECT_EQ(Attr("AA").ordered_index, nullptr) << c.message;
    EXPECT_EQ(Table("TB")->store.non_unique.Live() + Table("TB")->store.unique.Live(), 0);
  }
  // Comparing the whole text once is enough to show that no refusal in the loop left a changed
  // definition behind.
  EXPECT_EQ(DefinitionFile(), definition);
}

TEST_F(IndexStatementsTest, DropIndexOfANameItsTableDoesNotHave) {
  // Enters the name in the database's map alone, with no index behind it in TB. The lookup then
  // succeeds in the first map and fails in the second, which has its own message.
  Db().index_names.Add("GHOST", std::make_unique<TableRef>(TableRef{Table("TB")}));
  EXPECT_EQ(SqlError("DROP INDEX GHOST"), "(DROP INDEX) Index 'GHOST' not found in table 'TB'");
}

TEST_F(IndexStatementsTest, FailedDefinitionWritesUndoCreatesAndKeepDrops) {
  // Must come before the directory is broken: from then on a CREATE is undone, and there would be
  // no index left to drop.
  ASSERT_EQ(Sql("CREATE INDEX KEEP ON TB (BB)"), Bytes{'1'});
  BreakEngineDirectory();
  EXPECT_EQ(SqlError("CREATE UNIQUE INDEX UX ON TB (AA)"),
            "(CREATE UNIQUE INDEX) Database file could not be generated\n");
  // Both maps must lose the name, since the index is entered in the table's store as well as in
  // the database's list.
  EXPECT_EQ(Table("TB")->store.unique.Find("UX"), nullptr);
  EXPECT_EQ(Db().index_names.Find("UX"), nullptr);

  // Added after the attempt at UX, because a unique index needs an empty table. The row gives the
  // next ordered index a page to hand back.
  AddRow(*Table("TB"), 3);
  const int32_t pool_before = PagePool_Count();
  EXPECT_EQ(SqlError("CREATE INDEX IX ON TB (AA)"),
            "(CREATE INDEX) Database file could not be generated\n");
  EXPECT_EQ(Attr("AA").index_count, 0);
  EXPECT_EQ(Attr("AA").ordered_index, nullptr);
  EXPECT_EQ(PagePool_Count(), pool_before + 1);  // its page went back to the pool
  EXPECT_EQ(Table("TB")->store.non_unique.Find("IX"), nullptr);
  EXPECT_EQ(Db().index_names.Find("IX"), nullptr);

  // Unlike a CREATE, a DROP is not rolled back when the file cannot be written: KEEP is gone from
  // memory, and the message asks for a restart.
  EXPECT_EQ(SqlError("DROP INDEX KEEP"),
            "(DROP INDEX) Database file could not be generated (please restart database)!\n");
  EXPECT_EQ(Attr("BB").ordered_index, nullptr);
  EXPECT_EQ(Db().index_names.Find("KEEP"), nullptr);
}

}  // namespace
}  // namespace ddl_test
