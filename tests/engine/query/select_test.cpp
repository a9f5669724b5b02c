// SELECT: the select list and FROM list, walk order, aggregates, DISTINCT,
// ORDER BY and the result limits.
#include <cstring>
#include <string>
#include <vector>

#include "engine/query/where.h"
#include "engine/store/engine_state.h"
#include "engine/store/row_store.h"
#include "tests/engine/query/query_fixture.h"

namespace query_test {
namespace {

using tamrin::TABLEREC;
using Strings = std::vector<std::string>;

// Gives each test a table of three rows in which Miller and Baker share office A-1 and Adams alone
// has B-2. Self-joins, DISTINCT and two-key sorting rely on that split, and many expected lists
// rely on the scan order Baker, Adams, Miller.
class SelectTest : public QueryTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, because the table and its rows are made through it.
    QueryTest::SetUp();
    telnr_ = &MakeTelnr();
    // Inserted in this order; a scan yields the newest row first.
    Insert(*telnr_, {"id1", "Miller", "A-1"});
    Insert(*telnr_, {"id2", "Adams", "B-2"});
    Insert(*telnr_, {"id3", "Baker", "A-1"});
  }
  // Set in SetUp, hence a pointer rather than a reference. Tests use it to insert further rows,
  // which then come first in a scan.
  TABLEREC* telnr_ = nullptr;
};

TEST_F(SelectTest, StarListsVisibleRowsInStoreOrderWithAttributeColumns) {
  Response r = Sql("SELECT * FROM TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.ColumnNames(), (Strings{"TELNR_ID", "NAME", "OFFICE"}));
  EXPECT_EQ(r.columns[1].type, '0');
  EXPECT_EQ(r.columns[1].size, 36);
  EXPECT_EQ(r.TextColumn(1), (Strings{"Baker", "Adams", "Miller"}));
  // CHARACTER values travel with their padding and NUL.
  EXPECT_EQ(r.rows[0][1].size(), 36u);
}

// With the alias T, even the item written as plain NAME is called T.NAME; without an alias, as in
// the test above, names have no prefix. T.* expands where it stands, so NAME and OFFICE appear
// twice.
TEST_F(SelectTest, ColumnNamesFollowTheFromEntryNotTheItem) {
  Response r = Sql("SELECT NAME, T.OFFICE, T.* FROM TELNR T");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.ColumnNames(), (Strings{"T.NAME", "T.OFFICE", "T.TELNR_ID", "T.NAME", "T.OFFICE"}));
}

// For each PASSWD row all TELNR rows are walked, giving 2 x 3 = 6 rows. Both tables are scanned
// newest first, so p2 comes before p1.
TEST_F(SelectTest, JoinWalksAllPairsFirstEntryFastest) {
  TABLEREC& p = AddTable("PASSWD", {{"PASSWORD", DBTK_CHARACTER, 10}});
  Insert(p, {"p1"});
  Insert(p, {"p2"});
  Response r = Sql("SELECT T.NAME, P.PASSWORD FROM TELNR T, PASSWD P");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.ColumnNames(), (Strings{"T.NAME", "P.PASSWORD"}));
  EXPECT_EQ(r.TextColumn(0), (Strings{"Baker", "Adams", "Miller", "Baker", "Adams", "Miller"}));
  EXPECT_EQ(r.TextColumn(1), (Strings{"p2", "p2", "p2", "p1", "p1", "p1"}));
}

TEST_F(SelectTest, DecodingRefusals) {
  AddTable("PASSWD", {{"PASSWORD", DBTK_CHARACTER, 10}, {"NAME", DBTK_CHARACTER, 10}});
  // The messages also fix the order of the checks: SELECT NOPE FROM NOTABLE has two mistakes, and
  // the missing table is the one reported. A table name does not serve as a qualifier when the
  // entry has no alias, hence the refusal of TELNR.NAME.
  struct Case {
    const char* sql;
    const char* message;
  } cases[] = {
      {"SELECT TELNR.NAME FROM TELNR", "(SELECT) Table-identifier 'TELNR' does not exist"},
      {"SELECT * FROM TELNR A, PASSWD A", "(SELECT) Table-identifier 'A' already used"},
      {"SELECT NOPE FROM NOTABLE", "(SELECT) Table 'NOTABLE' does not exist"},
      {"SELECT NOPE FROM TELNR", "(SELECT) Attribute NOPE not found"},
      {"SELECT T.NOPE FROM TELNR T", "(SELECT) Table 'TELNR' does not contain attribute NOPE"},
      {"SELECT X.* FROM TELNR T", "(SELECT) Table-identifier 'X' does not exist"},
      {"SELECT NAME FROM TELNR ORDER BY OFFICE", "(ORDER BY) Attribute 'OFFICE' not found"},
      {"SELECT NAME FROM TELNR T ORDER BY NAME", "(ORDER BY) Attribute 'NAME' not found"},
  };
  // The ORDER BY refusals come from searching the result's columns: OFFICE was not selected, and
  // under the alias T the column is called T.NAME, which plain NAME does not match.
  for (const Case& c : cases) {
    Response r = Sql(c.sql);
    EXPECT_EQ(r.status, '0') << c.sql;
    EXPECT_EQ(r.error, c.message) << c.sql;
  }
  // MIN(T.*) has no SQL form; its request is refused when the columns are made.
  Bytes min_star = test_support::RequestBuilder('C')
                       .Token('I')
                       .Text('f', "T")
                       .Token('W')
                       .Token('v')
                       .Text('a', "TELNR")
                       .Text('f', "T")
                       .Token('x')
                       .bytes();
  EXPECT_EQ(Raw(min_star).error, "(SELECT) Illegal function");
}

// Both tables have a NAME, and PASSWD stands first in FROM. Its one row meets three TELNR rows, so
// pw appears three times; resolving to TELNR would give the three people's names.
TEST_F(SelectTest, UnqualifiedAttributeResolvesToTheFirstTableHavingIt) {
  TABLEREC& p = AddTable("PASSWD", {{"NAME", DBTK_CHARACTER, 10}});
  Insert(p, {"pw"});
  Response r = Sql("SELECT NAME FROM PASSWD, TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), (Strings{"pw", "pw", "pw"}));
}

// No alias T is declared, yet T.NAME finds the column NAME. The fallback works in this direction
// only: a plain key does not find a qualified column, as DecodingRefusals shows.
TEST_F(SelectTest, QualifiedOrderKeyFallsBackToThePlainName) {
  Response r = Sql("SELECT NAME FROM TELNR ORDER BY T.NAME");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), (Strings{"Adams", "Baker", "Miller"}));
}

TEST_F(SelectTest, CountCases) {
  TABLEREC& empty = AddTable("EMPTY", {{"XX", DBTK_INTEGER}});
  TABLEREC& other = AddTable("OTHER", {{"YY", DBTK_INTEGER}});
  // A single row keeps the product with TELNR at 3 x 1 = 3, while joining the table without rows
  // gives 0.
  Insert(other, {7});
  (void)empty;
  struct Case {
    const char* sql;
    // The expected rows of the count column. {0} means one row holding zero; an empty list means
    // no count row at all, and it also lets the statement fail in evaluation.
    std::vector<int32_t> counts;
  } cases[] = {
      {"SELECT COUNT(*) FROM TELNR", {3}},
      {"SELECT COUNT(*) FROM EMPTY", {0}},
      {"SELECT COUNT(*) FROM TELNR, OTHER", {3}},
      {"SELECT COUNT(*) FROM TELNR, EMPTY", {0}},
      {"SELECT COUNT(*) FROM TELNR WHERE OFFICE = 'A-1'", {2}},
      {"SELECT COUNT(*) FROM TELNR WHERE NAME = 'nobody'", {0}},
      // Per-row conditions count only qualifying combinations; none: no row.
      {"SELECT COUNT(*) FROM TELNR A, TELNR B WHERE A.NAME = B.NAME", {3}},
      {"SELECT COUNT(*) FROM TELNR A, OTHER B WHERE A.NAME = B.YY", {}},
  };
  for (const Case& c : cases) {
    Response r = Sql(c.sql);
    if (c.counts.empty() && r.status == '0') {
      // Text against integer is an evaluation error, not a count.
      EXPECT_EQ(r.error, "(SELECT) Error in evaluation of WHERE-expression") << c.sql;
      continue;
    }
    ASSERT_EQ(r.status, '2') << c.sql << ": " << r.error;
    EXPECT_EQ(r.ColumnNames(), Strings{"COUNT(*)"}) << c.sql;
    EXPECT_EQ(r.IntColumn(0), c.counts) << c.sql;
  }
}

TEST_F(SelectTest, JoinWithoutMatchingPairAnswersNoCountRow) {
  TABLEREC& a = AddTable("AA", {{"XX", DBTK_INTEGER}});
  TABLEREC& b = AddTable("BB", {{"YY", DBTK_INTEGER}});
  Insert(a, {1});
  Insert(b, {2});
  Response r = Sql("SELECT COUNT(*) FROM AA, BB WHERE AA.XX = BB.YY");
  // Unaliased tables cannot be qualified; with aliases the join compiles.
  EXPECT_EQ(r.status, '0');
  // The values 1 and 2 never match, so the answer succeeds without rows. A condition on one table
  // alone behaves differently: NAME = 'nobody' in CountCases still gives a row with 0.
  r = Sql("SELECT COUNT(*) FROM AA A, BB B WHERE A.XX = B.YY");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_TRUE(r.rows.empty());
}

// The total stands on the first row as on the last; it is not a running 1, 2, 3, and the plain
// item does not group the count.
TEST_F(SelectTest, CountBesidePlainItemsRepeatsTheTotal) {
  Response r = Sql("SELECT NAME, COUNT(*) FROM TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), (Strings{"Baker", "Adams", "Miller"}));
  EXPECT_EQ(r.IntColumn(1), (std::vector<int32_t>{3, 3, 3}));
}

TEST_F(SelectTest, MinAndMaxAnswerOneRowInBothWalks) {
  Response r = Sql("SELECT MIN(NAME), MAX(NAME) FROM TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.ColumnNames(), (Strings{"MIN(NAME)", "MAX(NAME)"}));
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.Text(0, 0), "Adams");
  EXPECT_EQ(r.Text(0, 1), "Miller");

  // Comparing attributes of two entries has to be decided for each pair, which brings in the
  // per-row walk. It must still reduce the qualifying pairs to one row.
  r = Sql(
      "SELECT MIN(A.NAME), MAX(B.NAME), COUNT(*) FROM TELNR A, TELNR B WHERE A.OFFICE = B.OFFICE");
  ASSERT_EQ(r.status, '2') << r.error;
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.Text(0, 0), "Adams");
  EXPECT_EQ(r.Text(0, 1), "Miller");
  EXPECT_EQ(r.Int(0, 2), 5);  // A-1 pairs: 2 x 2, B-2: 1
}

// The maximum is taken over all qualifying pairs, not for each A.NAME. Even the pair Adams with
// Adams shows Miller, although nobody named Miller is in office B-2.
TEST_F(SelectTest, MinMaxBesidePlainItemsInThePerRowWalk) {
  Response r = Sql("SELECT A.NAME, MAX(B.NAME) FROM TELNR A, TELNR B WHERE A.OFFICE = B.OFFICE");
  ASSERT_EQ(r.status, '2') << r.error;
  ASSERT_EQ(r.rows.size(), 5u);
  for (size_t i = 0; i < r.rows.size(); ++i) EXPECT_EQ(r.Text(i, 1), "Miller");
}

TEST_F(SelectTest, DistinctKeepsTheLastOfEqualRows) {
  // Rows come Baker(A-1), Adams(B-2), Miller(A-1): the A-1 that stays is
  // Miller's, after Adams'.
  Insert(*telnr_, {"id4", "Zed", "B-2   "});
  // The office of id4 was given with trailing blanks and must still equal that of id2; otherwise
  // three rows would come back.
  Response r = Sql("SELECT DISTINCT OFFICE FROM TELNR");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), (Strings{"B-2", "A-1"}));
  // Equality covers the whole selected row: offices repeat, but the four names differ, so nothing
  // is dropped.
  r = Sql("SELECT DISTINCT OFFICE, NAME FROM TELNR");
  EXPECT_EQ(r.rows.size(), 4u);
}

TEST_F(SelectTest, OrderByKeysAndDirections) {
  // Aaron gives office B-2 a second name, so the second key has something to decide in both
  // offices. DESC belongs to OFFICE alone: B-2 comes before A-1, while names ascend within each.
  Insert(*telnr_, {"id4", "Aaron", "B-2"});
  Response r = Sql("SELECT NAME, OFFICE FROM TELNR ORDER BY OFFICE DESC, NAME");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), (Strings{"Aaron", "Adams", "Baker", "Miller"}));
  r = Sql("SELECT NAME FROM TELNR ORDER BY NAME DESC");
  EXPECT_EQ(r.TextColumn(0), (Strings{"Miller", "Baker", "Adams", "Aaron"}));
}

TEST_F(SelectTest, OrderByTreatsTrailingBlanksAsEqual) {
  TABLEREC& t = AddTable("TT", {{"KK", DBTK_CHARACTER, 6}, {"NN", DBTK_INTEGER}});
  // Stored values are padded; give one without padding as the binary
  // requests may store it.
  int32_t row = Insert(t, {"abc", 1});
  Insert(t, {"abb", 2});
  Insert(t, {"abc", 3});
  // KK is the first attribute, so its value starts at the row's data. The four bytes are abc and
  // its NUL: the text of row 1 now ends there, while that of row 3 continues with padding. A
  // comparison that counted the padding would tell them apart.
  std::memcpy(tamrin::STORE_Data(t.store, row), "abc", 4);
  // The exchange sort over rows (3 abc)(2 abb)(1 abc): position 0 takes abb,
  // the displaced 3 goes to position 1; 3 and 1 are equal and stay.
  Response r = Sql("SELECT NN, KK FROM TT ORDER BY KK");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.IntColumn(0), (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(SelectTest, RowLimitCutsTheResult) {
  // Together with the fixture's three rows this makes seven, the number the limits below are set
  // around. A limit of 7 already reports a cut although all seven rows are there, because reaching
  // the limit is enough; with 8 the result counts as complete.
  for (int i = 0; i < 4; ++i)
    Insert(*telnr_, {"x" + std::to_string(i), "N" + std::to_string(i), "C"});
  struct Case {
    const char* sql;
    int32_t limit;
    char status;
    size_t rows;
  } cases[] = {
      {"SELECT NAME FROM TELNR", 5, '4', 5},
      {"SELECT NAME FROM TELNR", 7, '4', 7},
      {"SELECT NAME FROM TELNR", 8, '2', 7},
      // A row-set walk is not limited by 0: its first row already exceeds it.
      {"SELECT NAME FROM TELNR", 0, '2', 7},
      {"SELECT NAME FROM TELNR", -1, '2', 7},
      // A per-row walk with limit 0 stops after the first combination.
      {"SELECT A.NAME FROM TELNR A WHERE A.NAME = A.NAME", 0, '4', 0},
      {"SELECT A.NAME FROM TELNR A WHERE A.NAME = A.NAME", 5, '4', 5},
      // Aggregates alone build their one row without the check.
      {"SELECT COUNT(*) FROM TELNR", 0, '2', 1},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since the connection keeps its limit from one statement to the next.
    Conn().max_results = c.limit;
    Response r = Sql(c.sql);
    EXPECT_EQ(r.status, c.status) << c.sql << " limit " << c.limit << ": " << r.error;
    EXPECT_EQ(r.rows.size(), c.rows) << c.sql << " limit " << c.limit;
  }
}

TEST_F(SelectTest, SizeLimitsCutTheResultInsteadOfEndingTheProcess) {
  TABLEREC& wide = AddTable("WIDE", {{"TX", DBTK_CHARACTER, 1000}});
  // 400 rows of 1000 bytes make 400,000 bytes of values, well over the 300,000 allowed below, so a
  // cut is certain.
  for (int i = 0; i < 400; ++i) Insert(wide, {"row" + std::to_string(i)});
  // The result size limit: the walk stops once the accounted size reaches it.
  tamrin::Engine().result_memory_limit = 300000;
  Response r = Sql("SELECT TX FROM WIDE");
  EXPECT_EQ(r.status, '4');
  // The exact number of rows is left open, as it depends on what is accounted beside the values.
  EXPECT_GT(r.rows.size(), 0u);
  EXPECT_LT(r.rows.size(), 400u);
  // Raised far out of reach, so that the block limit alone can cut the next result.
  tamrin::Engine().result_memory_limit = int64_t{1} << 40;
  // A result store that would need more blocks than it may have is cut
  // before the row that needs them.
  Bytes request = Request("SELECT TX FROM WIDE");
  ASSERT_FALSE(request.empty());
  RESDATA result;
  RESDATA_InitEmpty(result);
  // Set after RESDATA_InitEmpty and before the run. The limit belongs to the result itself, which
  // is why SELECT_Run is called directly here instead of through Sql.
  result.block_limit = 2;
  Token current;
  int next =
      tamrin::SELECT_Run(Conn(), RequestView{request.data(), static_cast<int32_t>(request.size())},
                         1, current, Db().timestamp + 1, Db(), result);
  // Being cut is not an error: the return value stays positive, and the rows gathered so far
  // remain in the result with cut_short set.
  EXPECT_GT(next, 0);
  EXPECT_EQ(result.cut_short, 1);
  EXPECT_EQ(result.block_count, 2);
  EXPECT_GT(result.row_count, 0);
  EXPECT_LT(result.row_count, 400);
  // The checks since the result was set up are EXPECT, not ASSERT, so a failing one still reaches
  // this release.
  RESDATA_Free(result);
}

// SELECT's own result points at the rows' values instead of copying them.
// It must be the copied result in everything else: rows, order, cut flag and
// the accounted store (memory total, blocks, use), so that every limit cuts
// at the same row; and its values must equal the copies.
TEST_F(SelectTest, BorrowedValuesGiveTheCopiedResult) {
  TABLEREC& wide = AddTable("WIDE", {{"TX", DBTK_CHARACTER, 1000}, {"NN", DBTK_INTEGER, 4}});
  // Text lengths vary by up to 49 bytes above 0x7f, so sorting and comparing also meet such
  // characters. NN repeats 0 to 6, giving the filter and the sort equal values to work on.
  for (int i = 0; i < 400; ++i)
    Insert(wide,
           {"row" + std::to_string(i) + std::string(static_cast<size_t>(i % 50), '\x81'), i % 7});
  // TELNR now has 63 rows. The join below with the 57 WIDE rows whose NN is 3 gives 63 x 57 = 3591
  // rows, well under the limit of 30000.
  for (int i = 0; i < 60; ++i)
    Insert(*telnr_,
           {"n" + std::to_string(i), "Name " + std::to_string(i % 20) + "x" + std::to_string(i),
            i % 3 ? "" : "Z-9"});
  const struct {
    const char* sql;
    int64_t memory_limit;
    int32_t block_limit;
    int32_t max_results;
    // Compared with the copied run, so that a case meant to test a limit cannot pass by comparing
    // two complete results.
    bool cut;  // a limit cuts the result
  } cases[] = {
      {"SELECT * FROM TELNR WHERE NAME LIKE '%1%' ORDER BY NAME", 1 << 30, 1000, 30000, false},
      {"SELECT * FROM TELNR", 1 << 30, 1000, 30000, false},
      {"SELECT DISTINCT OFFICE FROM TELNR", 1 << 30, 1000, 30000, false},
      {"SELECT A.NAME, B.TX, B.NN FROM TELNR A, WIDE B WHERE B.NN = 3 ORDER BY B.TX DESC", 1 << 30,
       1000, 30000, false},
      {"SELECT NAME, COUNT(*) FROM TELNR WHERE NAME = NAME", 1 << 30, 1000, 30000, false},
      {"SELECT TX, NN FROM WIDE", 300000, 1000, 30000, true},
      {"SELECT TX FROM WIDE WHERE NN = NN", 1 << 30, 2, 30000, true},
      {"SELECT * FROM WIDE ORDER BY NN", 1 << 30, 1000, 123, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    tamrin::Engine().result_memory_limit = c.memory_limit;
    Conn().max_results = c.max_results;
    Bytes request = Request(c.sql);
    ASSERT_FALSE(request.empty());
    RESDATA results[2];
    // The first run copies the values and the second borrows them. Nothing is inserted between the
    // runs, and the tables must stay unchanged until the comparison ends, because the borrowed
    // cells point into their rows.
    for (int k = 0; k < 2; ++k) {
      RESDATA_Init(results[k]);
      results[k].block_limit = c.block_limit;
      Token current;
      ASSERT_GT(tamrin::SELECT_Run(
                    Conn(), RequestView{request.data(), static_cast<int32_t>(request.size())}, 1,
                    current, Db().timestamp + 1, Db(), results[k],
                    k == 0 ? tamrin::RowValues::kCopied : tamrin::RowValues::kBorrowed),
                0)
          << TakeErrors();
    }
    const RESDATA& copied = results[0];
    const RESDATA& borrowed = results[1];
    // Without a row the comparison loop below would pass without checking anything.
    EXPECT_GT(copied.row_count, 0);
    EXPECT_EQ(copied.cut_short, c.cut ? 1 : 0);
    EXPECT_EQ(borrowed.row_count, copied.row_count);
    EXPECT_EQ(borrowed.column_count, copied.column_count);
    EXPECT_EQ(borrowed.cut_short, copied.cut_short);
    EXPECT_EQ(borrowed.memory_total, copied.memory_total);
    EXPECT_EQ(borrowed.block_count, copied.block_count);
    EXPECT_EQ(borrowed.current_block, copied.current_block);
    EXPECT_EQ(borrowed.used, copied.used);
    EXPECT_EQ(borrowed.binary, copied.binary);
    // i serves twice: as a position in row_order, to compare the output order, and as a stored row
    // number, to compare the cells. Together the two checks cover the rows as they are sent.
    for (int32_t i = 0; i < copied.row_count; ++i) {
      ASSERT_EQ(borrowed.row_order[static_cast<size_t>(i)],
                copied.row_order[static_cast<size_t>(i)]);
      for (int32_t col = 0; col < copied.column_count; ++col) {
        const RESDATA_Cell a = RESDATA_CellAt(copied, i, col);
        const RESDATA_Cell b = RESDATA_CellAt(borrowed, i, col);
        // Must hold before the memcmp, which reads a.length bytes from both cells; ASSERT stops
        // the test if the lengths differ.
        ASSERT_EQ(b.length, a.length) << i << "," << col;
        ASSERT_EQ(std::memcmp(a.bytes, b.bytes, static_cast<size_t>(a.length)), 0)
            << i << "," << col;
      }
    }
    RESDATA_Free(results[0]);
    RESDATA_Free(results[1]);
  }
  tamrin::Engine().result_memory_limit = int64_t{1} << 40;
  // The runs bypass the response, so messages they left behind would otherwise go unnoticed.
  EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SelectTest, MaxStatement) {
  EXPECT_EQ(Sql("MAX 100").status, '1');
  EXPECT_EQ(Conn().max_results, 100);
  // Without a number the statement reads the limit instead of setting it and answers a result set
  // of one row, with the number as text in a column of size 9.
  Response r = Sql("MAX");
  ASSERT_EQ(r.status, '2');
  EXPECT_EQ(r.ColumnNames(), Strings{"Max-Results"});
  EXPECT_EQ(r.columns[0].type, '0');
  EXPECT_EQ(r.columns[0].size, 9);
  EXPECT_EQ(r.Text(0, 0), "100");
  // The request itself may carry any value, and 0 and negatives are stored.
  EXPECT_EQ(Raw(test_support::RequestBuilder('T').Int('d', -3).bytes()).status, '1');
  EXPECT_EQ(Conn().max_results, -3);
  // The integer is announced but breaks off after one byte. The reader must refuse it rather than
  // use a partial value.
  EXPECT_EQ(Raw({'T', 'd', 1}).error,
            "(MAX)\nSyntax error: <integer value> expected (unexpected end of squery)");
  EXPECT_EQ(Raw(test_support::RequestBuilder('T').Int('d', 5).bytes(), 9).error,
            "(MAX) Conn_Id 9 not found\n");
}

TEST_F(SelectTest, ConnectionChecks) {
  EXPECT_EQ(Sql("SELECT * FROM TELNR", 9).error, "(SELECT) Conn_Id 9 not found\n");
  // Connection 4 is opened first, so it passes the check that stops connection 9 and fails at the
  // next one, the missing database.
  ASSERT_EQ(test_support::Send(4, test_support::ConnectRequest("")), Bytes{'1'});
  EXPECT_EQ(Sql("SELECT * FROM TELNR", 4).error, "(SELECT) No database selected for Conn_Id 4\n");
}

TEST_F(SelectTest, TruncatedRequestsAnswerReaderErrors) {
  const std::string statement = "SELECT NAME FROM TELNR T WHERE T.NAME = 'Baker' ORDER BY T.NAME";
  Bytes full = SqlBytes(statement);
  // The complete request must succeed first; otherwise the errors of its prefixes would say
  // nothing about truncation.
  ASSERT_EQ(full[0], '2');
  // Every prefix of the request is answered, never read past.
  Bytes request = Request(statement);
  ASSERT_FALSE(request.empty());
  for (size_t n = 1; n < request.size(); ++n) {
    // Each prefix gets a vector of exactly n bytes, so a read beyond its end would leave the
    // vector's contents instead of finding the rest of the request.
    Bytes prefix(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(n));
    Response r = Raw(prefix);
    // Both answers are allowed, because a prefix may itself be a complete shorter SELECT, for
    // example one that ends before the ORDER BY part.
    EXPECT_TRUE(r.status == '0' || r.status == '2') << n;
  }
}

}  // namespace
}  // namespace query_test
