// CREATE TABLE: row layout, the catalog and definition file it leaves, and
// every refusal leaving the catalog as it was.
#include <string>
#include <vector>

#include "tests/support/catalog_builder.h"
#include "tests/support/ddl_fixture.h"

namespace ddl_test {
namespace {

using namespace tamrin;

// Checks CREATE TABLE from two sides: SQL text for statements that should work, and hand-built
// requests for malformed or out-of-range input. Accepted tables are compared by row layout,
// flattened into plain records, and by the definition file's exact text. Refused ones must leave
// both the catalog in memory and that file unchanged, also when the refusal comes after some
// attributes were already read or when writing the file fails.
struct Layout {
  std::string name;
  int32_t offset;
  int32_t size;
  char not_null;
  bool operator==(const Layout&) const = default;
};

// Attributes are listed in the order ForEach visits them, which the comparison relies on; the
// index it passes is not used.
std::vector<Layout> LayoutOf(const TABLEREC& table) {
  std::vector<Layout> out;
  table.attributes.ForEach([&](int32_t, const std::string& name, const ATTRIBREC& a) {
    out.push_back({name, a.offset, a.size, a.not_null});
  });
  return out;
}

using CreateTableTest = DdlTest;

TEST_F(CreateTableTest, LaysOutEveryTypeAndWritesTheDefinition) {
  ASSERT_EQ(Sql("CREATE TABLE TB (CH CHARACTER(8), SI SMALLINT NOT NULL, BI BINARY(10), "
                "TI TIME, DA DATE, TS TIMESTAMP, FL FLOAT, IN1 INTEGER NOT NULL)"),
            Bytes{'1'});
  const TABLEREC* t = Table("TB");
  ASSERT_NE(t, nullptr);
  // CHARACTER(8) takes 9 bytes, so the SMALLINT after it starts at 12;
  // BINARY packs at once, the other types round up to a multiple of 4.
  EXPECT_EQ(LayoutOf(*t), (std::vector<Layout>{{"CH", 0, 9, '0'},
                                               {"SI", 12, 2, '1'},
                                               {"BI", 14, 12, '0'},
                                               {"TI", 28, 3, '0'},
                                               {"DA", 32, 4, '0'},
                                               {"TS", 36, 12, '0'},
                                               {"FL", 48, 8, '0'},
                                               {"IN1", 56, 4, '1'}}));
  // Traced through: CH ends at 9, SI rounds up to 12 and ends at 14, BI follows at once and ends
  // at 26. TI rounds up to 28 and ends at 31, DA starts at 32, TS at 36, FL at 48 and IN1 at 56,
  // which gives 60.
  EXPECT_EQ(t->store.row_size, 60);
  EXPECT_EQ(t->static_flag, '0');
  EXPECT_EQ(t->secure, '0');
  EXPECT_EQ(t->loaded, '1');
  EXPECT_EQ(t->attributes.Find("TI")->table_number, 0);
  // The file keeps the declared sizes 8 and 10, not the stored 9 and 12, and gives a size for
  // CHARACTER and BINARY only. The type is the same byte that a request uses, and the last field
  // is the NOT NULL flag.
  EXPECT_EQ(DefinitionFile(),
            "TB(0);[CH,0,8,0][SI,1,1][BI,\xA6,10,0][TI,5,0][DA,4,0][TS,6,0][FL,3,0][IN1,2,1];;;");
}

TEST_F(CreateTableTest, ThePhoneBookSchemaGivesTheWorkedExample) {
  CreatePhoneBookSchema();
  EXPECT_EQ(DefinitionFile(), test_support::kPhoneBookDefinitionText);
  EXPECT_EQ(Table("TELNR")->store.row_size, 285);
  EXPECT_EQ(Table("PASSWD")->store.row_size, 64);
  EXPECT_EQ(Table("PASSWD")->attributes.Find("SUBNUMMER")->offset, 48);
  // PASSWD is the second table in the catalog, so its attributes carry number 1.
  EXPECT_EQ(Table("PASSWD")->attributes.Find("AT")->table_number, 1);
}

// CHARACTER stores one byte more than declared and BINARY two, so 32766 and 32765 both reach
// 32767, the largest signed 16-bit value. The bound holds for a single value, not for the row,
// which is about twice as long here. CHARACTER(0) still takes its one extra byte.
TEST_F(CreateTableTest, SizesUpToAWireValueLengthAreAccepted) {
  ASSERT_EQ(Sql("CREATE TABLE BIG (CH CHARACTER(32766), BI BINARY(32765), ZE CHARACTER(0))"),
            Bytes{'1'});
  EXPECT_EQ(Table("BIG")->attributes.Find("BI")->size, 32767);
  EXPECT_EQ(Table("BIG")->attributes.Find("ZE")->size, 1);
}

TEST_F(CreateTableTest, RepeatedAttributeNamesAreKeptAndTheFirstIsFound) {
  ASSERT_EQ(Sql("CREATE TABLE TB (AA INTEGER, AA SMALLINT)"), Bytes{'1'});
  // Both attributes count as live, but a lookup by name reaches only the INTEGER one.
  EXPECT_EQ(Table("TB")->attributes.Live(), 2);
  EXPECT_EQ(Table("TB")->attributes.Find("AA")->type, DBTK_INTEGER);
}

// Column parts of raw requests.
RequestBuilder CreateTb() {
  return RequestBuilder('5').Text('a', "TB");
}

TEST_F(CreateTableTest, RefusalsLeaveTheCatalogAsItWas) {
  // With OLD in place, the checks below can tell an untouched catalog from an emptied one, and the
  // existing-table case has something to collide with.
  ASSERT_EQ(Sql("CREATE TABLE OLD (AA INTEGER)"), Bytes{'1'});
  const std::string definition = DefinitionFile();
  // One character over the limit of 31.
  const std::string long_name(32, 'N');
  struct Case {
    const char* what;
    Bytes request;
    std::string message;
  } cases[] = {
      {"existing table", RequestBuilder('5').Text('a', "OLD").Text('a', "AA").Token('2').bytes(),
       "(CREATE TABLE) Table 'OLD' already exists"},
      {"no table name", RequestBuilder('5').bytes(), "(CREATE TABLE) table-name is missing\n"},
      {"table name of another token", RequestBuilder('5').Int('d', 1).bytes(),
       "(CREATE TABLE) table-name is missing\n"
       "Syntax error: <identifier value> expected (found <integer value>)"},
      {"no attributes", CreateTb().bytes(), "(CREATE TABLE) Syntax error: attrib-name is missing"},
      {"illegal type", CreateTb().Text('a', "AA").Token('7').bytes(),
       "(CREATE TABLE) Syntax error: illegal data-type"},
      {"no attribute after the first", CreateTb().Text('a', "AA").Token('2').Int('d', 3).bytes(),
       "(CREATE TABLE) Syntax error: attrib-name is missing"},
      {"attribute name cut short", CreateTb().Text('a', "AA").Token('2').Token('a').bytes(),
       "Syntax error: <name> expected (unexpected end of squery)"},
      {"size missing at the end", CreateTb().Text('a', "AA").Token('0').bytes(),
       "Syntax error: <integer value> expected (unexpected end of squery)"},
      {"size of another token", CreateTb().Text('a', "AA").Token('0').Text('a', "BB").bytes(),
       "Syntax error: <integer value> expected (found <identifier value>)"},
      {"negative CHARACTER size", CreateTb().Text('a', "AA").Token('0').Int('d', -1).bytes(),
       "(CREATE TABLE) Invalid size -1 of attribute 'AA' (0 to 32766)"},
      {"CHARACTER too long for the wire",
       CreateTb().Text('a', "AA").Token('0').Int('d', 32767).bytes(),
       "(CREATE TABLE) Invalid size 32767 of attribute 'AA' (0 to 32766)"},
      {"negative BINARY size", CreateTb().Text('a', "AA").Token(0xA6).Int('d', -5).bytes(),
       "(CREATE TABLE) Invalid size -5 of attribute 'AA' (0 to 32765)"},
      {"BINARY too long for the wire",
       CreateTb().Text('a', "AA").Token(0xA6).Int('d', 32766).bytes(),
       "(CREATE TABLE) Invalid size 32766 of attribute 'AA' (0 to 32765)"},
      {"one-character table name", RequestBuilder('5').Text('a', "X").bytes(),
       "(CREATE TABLE) Invalid table-name 'X' (2 to 31 characters)"},
      {"empty table name", RequestBuilder('5').Text('a', "").bytes(),
       "(CREATE TABLE) Invalid table-name '' (2 to 31 characters)"},
      {"table name of 32 characters", RequestBuilder('5').Text('a', long_name).bytes(),
       "(CREATE TABLE) Invalid table-name '" + long_name + "' (2 to 31 characters)"},
      {"one-character attribute name", CreateTb().Text('a', "AA").Token('2').Text('a', "B").bytes(),
       "(CREATE TABLE) Invalid attrib-name 'B' (2 to 31 characters)"},
      {"attribute name of 32 characters", CreateTb().Text('a', long_name).Token('2').bytes(),
       "(CREATE TABLE) Invalid attrib-name '" + long_name + "' (2 to 31 characters)"},
  };
  // The bad table names come without attributes and still get the name message, so the name is
  // checked before the attribute list is read. Several other cases fail after a valid AA, when a
  // partly built TB has to be thrown away.
  for (const Case& c : cases) {
    EXPECT_EQ(RawError(c.request), c.message) << c.what;
    EXPECT_EQ(Db().tables.Live(), 1) << c.what;
    EXPECT_EQ(Table("TB"), nullptr) << c.what;
  }
  // The file must still match the copy taken before the first refusal.
  EXPECT_EQ(DefinitionFile(), definition);
  // Refusals are told in the reply alone; nothing goes to the error reporter.
  EXPECT_EQ(TakeErrors(), "");
}

TEST_F(CreateTableTest, AThirtyOneCharacterNameIsAccepted) {
  const std::string name(31, 'N');
  // The longest legal name serves for table and attribute alike, as the two do not clash.
  ASSERT_EQ(Sql("CREATE TABLE " + name + " (" + name + " INTEGER)"), Bytes{'1'});
  EXPECT_NE(Table(name), nullptr);
}

TEST_F(CreateTableTest, AFailedDefinitionWriteTakesTheTableOutAgain) {
  ASSERT_EQ(Sql("CREATE TABLE OLD (AA INTEGER)"), Bytes{'1'});
  // OLD was created while the directory still worked, so only the second statement meets the
  // failure.
  BreakEngineDirectory();
  EXPECT_EQ(SqlError("CREATE TABLE TB (AA INTEGER)"),
            "(CREATE TABLE) Database file could not be generated\n");
  // TB must leave memory again, or the running catalog would hold a table that the definition file
  // does not know.
  EXPECT_EQ(Table("TB"), nullptr);
  EXPECT_EQ(Db().tables.Live(), 1);
  // The cause is reported separately from the reply and is compared by a fragment only.
  EXPECT_NE(TakeErrors().find("could not be created!"), std::string::npos);
}

}  // namespace
}  // namespace ddl_test
