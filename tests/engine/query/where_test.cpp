// WHERE: conditions turned into row sets (through indexes or scans), set
// operations, subselects and EXISTS, and what stays for the per-row
// evaluation.
#include <string>
#include <vector>

#include "engine/store/row_store.h"
#include "tests/engine/query/query_fixture.h"

namespace query_test {
namespace {

using tamrin::TABLEREC;
using Ints = std::vector<int32_t>;
using Strings = std::vector<std::string>;

class WhereTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    nums_ = &AddTable("NUMS", {{"XX", DBTK_INTEGER},
                               {"YY", DBTK_FLOAT},
                               {"SS", DBTK_SMALLINT},
                               {"NM", DBTK_CHARACTER, 10},
                               {"DD", DBTK_DATE}});
    // Store order (newest first): 3, 2, 1.
    Insert(*nums_, {1, 1.0, 1, "one", DBDATE{2003, 7, 12}});
    Insert(*nums_, {2, 2.5, 2, "two", DBDATE{2004, 2, 29}});
    Insert(*nums_, {3, 3.0, 3, "three", DBDATE{1999, 1, 1}});
  }

  Ints Xs(const std::string& where) {
    Response r = Sql("SELECT XX FROM NUMS N WHERE " + where);
    EXPECT_EQ(r.status, '2') << where << ": " << r.error;
    return r.IntColumn(0);
  }
  std::string Error(const std::string& sql) {
    Response r = Sql(sql);
    EXPECT_EQ(r.status, '0') << sql;
    return r.error;
  }

  TABLEREC* nums_ = nullptr;
};

TEST_F(WhereTest, SingleAttributeConditions) {
  struct Case {
    const char* where;
    Ints rows;
  } cases[] = {
      {"XX = 2", {2}},
      {"XX <> 2", {3, 1}},
      {"XX > 1", {3, 2}},
      {"5 < XX", {}},
      {"1 < XX", {3, 2}},
      {"XX <= 2", {2, 1}},
      {"YY >= 2.5", {3, 2}},
      {"YY = 3", {3}},
      {"SS < 3", {2, 1}},
      {"NM = 'two'", {2}},
      {"NM LIKE 't%'", {3, 2}},
      {"'t%' LIKE NM", {3, 2}},
      {"NM LIKE 'one'", {}},  // the padding takes part in the match
      // Longer than the attribute, but the '%'s may stand for nothing.
      {"NM LIKE '%%three%%%'", {3}},
      {"NM LIKE '%%%%%%%%%%%%'", {3, 2, 1}},
      {"NM LIKE '%'", {3, 2, 1}},
      {"NM LIKE ''", {}},  // the empty pattern matches only the empty text
      {"XX > 1 AND NM LIKE '%%'", {3, 2}},
      {"NM LIKE '%%' AND XX < 3", {2, 1}},
      {"NM LIKE '%_'", {}},  // '_' is a plain byte
      {"DD < '2003-12-31'", {3, 1}},
      {"XX IN (3, 1)", {1, 3}},
      {"XX IN (1, 2, 1)", {1, 2, 1}},
      {"XX BETWEEN 2 AND 3", {3, 2}},
      {"XX BETWEEN 10 AND 5", {}},
      {"YY BETWEEN 1 AND 2.5", {2, 1}},
      {"NM BETWEEN 'o' AND 'tx'", {3, 2, 1}},
      {"NOT (XX = 1)", {3, 2}},
      {"NOT (XX = 9)", {3, 2, 1}},
      {"XX = 1 OR XX = 3", {1, 3}},
      {"XX > 1 AND XX < 3", {2}},
      {"1 = 1", {3, 2, 1}},
      {"1 = 2", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Xs(c.where), c.rows) << c.where;
}

// Every constant of an IN list is a node of the expression: a long list
// is answered like a short one, and a refusal after most of it is built
// leaves nothing behind.
TEST_F(WhereTest, LongInLists) {
  std::string values = "1";
  for (int i = 0; i < 30000; ++i) values += ", " + std::to_string(i);
  // The last value is filtered first; the leading 1 matches a second time.
  EXPECT_EQ(Xs("XX IN (" + values + ")"), (Ints{3, 2, 1, 1}));
  EXPECT_EQ(Xs("XX = 2 AND XX IN (" + values + ") AND YY > 1"), (Ints{2}));
  EXPECT_EQ(Error("SELECT XX FROM NUMS WHERE XX IN ('a', " + values + ")"),
            "(WHERE) illegal value for attribute 'XX'");
}

TEST_F(WhereTest, UniqueIndexAnswersEqualityIgnoringTrailingBlanks) {
  TABLEREC& t = MakeTelnr();
  Insert(t, {"a", "Miller", "x"});
  Insert(t, {"b", "Millerson", "y"});
  Response r = Sql("SELECT OFFICE FROM TELNR WHERE NAME = 'Miller'");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.TextColumn(0), Strings{"x"});
  r = Sql("SELECT OFFICE FROM TELNR WHERE NAME = 'Miller   '");
  EXPECT_EQ(r.TextColumn(0), Strings{"x"});
}

TEST_F(WhereTest, OrderedIndexServesRangesAndBetween) {
  AddIndex(*nums_, "XNUMS", {"XX"}, false);
  tamrin::IDXSORT_Rebuild(*nums_->attributes.Find("XX")->ordered_index, Db().timestamp + 1);
  // The index yields rows in value order.
  EXPECT_EQ(Xs("XX >= 2"), (Ints{2, 3}));
  EXPECT_EQ(Xs("XX BETWEEN 1 AND 2"), (Ints{1, 2}));
  EXPECT_EQ(Xs("XX <> 2"), (Ints{3, 1}));  // not served by the index: a scan
}

// A text meets a DATE, TIME or TIMESTAMP through one conversion, each place
// with its own answer: a constant when the filter is built, an attribute's
// text at each row on either side of the comparison.
TEST_F(WhereTest, TextsMeetDatesTimesAndTimestampsThroughOneConversion) {
  tamrin::TABLEREC& moments = AddTable("MOMENTS", {{"TD", DBTK_CHARACTER, 10},
                                                   {"TT", DBTK_CHARACTER, 8},
                                                   {"TS", DBTK_CHARACTER, 26},
                                                   {"DD", DBTK_DATE},
                                                   {"TI", DBTK_TIME},
                                                   {"ST", DBTK_TIMESTAMP}});
  Insert(moments, {"2003-07-12", "10:05:09", "2003-07-12-10.05.09.000123", DBDATE{2003, 7, 12},
                   DBTIME{10, 5, 9}, DBDATI{2003, 7, 12, 10, 5, 9, 0, 123}});
  for (const char* where : {"DD = TD", "TD = DD", "TI = TT", "TT = TI", "ST = TS", "TS = ST",
                            "DD = '2003-07-12'", "TI = '10:05:09'"}) {
    Response r = Sql(std::string("SELECT TD FROM MOMENTS WHERE ") + where);
    EXPECT_EQ(r.status, '2') << where << ": " << r.error;
    EXPECT_EQ(r.rows.size(), 1u) << where;
  }
  struct Case {
    const char* where;
    const char* answer;
    const char* report;
  } cases[] = {
      {"TI = '24:00:00'", "(WHERE) illegal TIME value '24:00:00' given for attribute TI",
       "(StrgToTime) Invalid timestamp (24:00:00)\n"},
      {"ST = '2003-07-12'", "(WHERE) illegal TIMESTAMP value '2003-07-12' given for attribute ST",
       "(StrgToDati) Invalid timestamp (2003-07-12)\n"},
      {"DD = TT", "(SELECT) Error in evaluation of WHERE-expression",
       "(StrgToDate) Invalid date (10:05:09)\n"},
      {"TS = TI", "(SELECT) Error in evaluation of WHERE-expression",
       "(StrgToTime) Invalid time (2003-07-12-10.05.09.000123)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error(std::string("SELECT TD FROM MOMENTS WHERE ") + c.where), c.answer) << c.where;
    EXPECT_EQ(TakeErrors(), c.report) << c.where;
  }
}

TEST_F(WhereTest, ValueRefusals) {
  struct Case {
    const char* where;
    const char* message;
  } cases[] = {
      {"SS = 40000", "(WHERE) illegal SMALLINT-value '40000' for attribute 'SS'"},
      {"SS = 2.5", "(WHERE) illegal value for attribute 'SS'"},
      {"XX = 'one'", "(WHERE) illegal value for attribute 'XX'"},
      {"NM = 'eleven chars'",
       "(WHERE) string 'eleven chars' (size 12) too long for attribute 'NM' (size 10)"},
      {"NM LIKE '%eleven chars'",
       "(WHERE) string '%eleven chars' (size 13) too long for attribute 'NM' (size 10)"},
      {"XX LIKE 'a'", "(WHERE) illegal value for attribute 'XX'"},
      {"N.XX LIKE N.NM", "(WHERE) LIKE-operator requires string operand"},
      {"DD = '2003-02-29'", "(WHERE) illegal DATE value '2003-02-29' given for attribute 'DD'"},
      {"XX BETWEEN 1 AND 2.5", "(WHERE) illegal value for attribute 'XX'"},
      {"XX BETWEEN 1 AND 'z'", "(WHERE) incompatible operands for BETWEEN-operator"},
      {"NOPE = 1", "(WHERE) Attribute 'NOPE' not found"},
      {"Q.XX = 1", "(WHERE) Table-identifier 'Q' does not exist"},
      {"N.NOPE = 1", "(WHERE) Table 'NUMS' does not contain attribute 'NOPE'"},
      {"XX IN (1, 'a')", "(WHERE) illegal value for attribute 'XX'"},
      {"XX = (SELECT XX, YY FROM NUMS)", "(WHERE) subselect returns more than one column"},
      {"XX IN (SELECT XX, YY FROM NUMS)", "(WHERE) IN-subselect returns more than one column"},
      {"NM IN (SELECT DD FROM NUMS)", "(WHERE) invalid operands for IN-operator"},
      {"XX", "(WHERE) Illegal expression result"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error(std::string("SELECT XX FROM NUMS N WHERE ") + c.where), c.message) << c.where;
  }
  // The text stays in the expression and fails when it is evaluated.
  EXPECT_EQ(Error("SELECT XX FROM NUMS WHERE NM LIKE 5"),
            "(SELECT) Error in evaluation of WHERE-expression");
  EXPECT_NE(TakeErrors().find("(Compute_ValExpr) Invalid datatype for LIKE-operator\n"),
            std::string::npos);
}

TEST_F(WhereTest, MalformedConditionRequestsAreRefused) {
  using test_support::RequestBuilder;
  auto where = [](const RequestBuilder& b) {
    return RequestBuilder('C')
        .Token('W')
        .Token('v')
        .Text('a', "NUMS")
        .Token('w')
        .Raw(b.bytes())
        .bytes();
  };
  struct Case {
    const char* what;
    Bytes request;
    const char* message;
  } cases[] = {
      {"comparison without operands", where(RequestBuilder('R').Token('w')),
       "(WHERE) operands missing"},
      {"NOT without operand", where(RequestBuilder('T').Token('w')),
       "(WHERE) operand missing for NOT-operator"},
      {"EXISTS without operand", where(RequestBuilder('L').Token('w')),
       "(WHERE) operand for EXISTS-operator missing"},
      {"BETWEEN with an attribute bound",
       where(RequestBuilder('a')
                 .Raw({3, 0, 'X', 'X', 0})
                 .Text('a', "XX")
                 .Int('d', 3)
                 .Token('Y')
                 .Token('w')),
       "(WHERE) BETWEEN-operator requires constant operands"},
      {"bare subselect element", where(RequestBuilder('W').Token('v').Text('a', "NUMS").Token('w')),
       "(WHERE) Syntax error: illegal element '*' in WHERE-expression"},
      {"name running past the end", where(RequestBuilder('a').Raw({50, 0, 'X'})),
       "(WHERE) attrib-identifier missing\nSyntax error: <name> expected (unexpected end of "
       "squery)"},
      // The IN operand counts, built properly.
      {"IN counting more operands than there are",
       where(RequestBuilder('a')
                 .Raw({3, 0, 'X', 'X', 0})
                 .Int('d', 1)
                 .Int('d', 7)
                 .Token('M')
                 .Token('w')),
       "(WHERE) operands for IN-operator missing"},
      {"IN counting no operands",
       where(RequestBuilder('a')
                 .Raw({3, 0, 'X', 'X', 0})
                 .Int('d', 1)
                 .Int('d', 0)
                 .Token('M')
                 .Token('w')),
       "(WHERE) IN-operands-count invalid"},
      {"IN of a constant",
       where(RequestBuilder('d')
                 .Raw(test_support::Le32(5))
                 .Int('d', 1)
                 .Int('d', 1)
                 .Token('M')
                 .Token('w')),
       "(WHERE) IN-left-operand not an attribute"},
  };
  for (const Case& c : cases) {
    Response r = Raw(c.request);
    EXPECT_EQ(r.status, '0') << c.what;
    EXPECT_EQ(r.error, c.message) << c.what;
  }
}

TEST_F(WhereTest, SubselectValues) {
  TABLEREC& other = AddTable("OTHER", {{"KK", DBTK_INTEGER}, {"LONGNAME", DBTK_CHARACTER, 30}});
  Insert(other, {1, "two"});
  Insert(other, {3, "one"});
  Insert(other, {3, "zzz"});
  struct Case {
    const char* where;
    Ints rows;
  } cases[] = {
      {"XX = (SELECT KK FROM OTHER WHERE KK > 5)", {}},
      {"XX = (SELECT KK FROM OTHER)", {3, 1}},
      // A row that satisfies the comparison for several values is kept once.
      {"XX < (SELECT KK FROM OTHER)", {2, 1}},
      {"XX IN (SELECT KK FROM OTHER)", {3, 3, 1}},
      {"XX IN (SELECT KK FROM OTHER WHERE KK > 5)", {}},
      // A wider column's padding does not make a value too long.
      {"NM = (SELECT LONGNAME FROM OTHER)", {1, 2}},
      {"NM IN (SELECT LONGNAME FROM OTHER WHERE KK = 1)", {2}},
  };
  for (const Case& c : cases) EXPECT_EQ(Xs(c.where), c.rows) << c.where;
}

TEST_F(WhereTest, SubselectNestingIsLimited) {
  auto nested = [](int levels) {
    std::string sql = "SELECT XX FROM NUMS";
    for (int i = 0; i < levels; ++i) sql = "SELECT XX FROM NUMS WHERE XX IN (" + sql + ")";
    return sql;
  };
  Response ten = Sql(nested(10));
  EXPECT_EQ(ten.status, '2') << ten.error;
  EXPECT_EQ(ten.rows.size(), 3u);
  EXPECT_EQ(Error(nested(11)), "(WHERE) Subselect-nesting too deep");
  // The upper-select stack is empty again after the failure.
  EXPECT_EQ(Sql(nested(10)).status, '2');
}

TEST_F(WhereTest, OrAndNotAcrossFromEntriesAreEvaluatedPerRow) {
  TABLEREC& b = AddTable("BB", {{"YY", DBTK_INTEGER}});
  Insert(b, {5});
  Insert(b, {6});
  // Pairs (XX, YY) in walk order, XX fastest: (3,6) (2,6) (1,6) (3,5) (2,5) (1,5).
  auto pairs = [&](const std::string& where) {
    Response r = Sql("SELECT A.XX, B.YY FROM NUMS A, BB B WHERE " + where);
    EXPECT_EQ(r.status, '2') << where << ": " << r.error;
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < r.rows.size(); ++i) out.emplace_back(r.Int(i, 0), r.Int(i, 1));
    return out;
  };
  using Pairs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pairs("A.XX = 1 OR B.YY = 5"), (Pairs{{1, 6}, {3, 5}, {2, 5}, {1, 5}}));
  EXPECT_EQ(pairs("A.XX = 1 AND B.YY = 5"), (Pairs{{1, 5}}));
  EXPECT_EQ(pairs("NOT (A.XX = 1 AND B.YY = 5)").size(), 5u);
  EXPECT_EQ(pairs("A.XX = 1 OR A.XX = 2"), (Pairs{{1, 6}, {2, 6}, {1, 5}, {2, 5}}));
}

TEST_F(WhereTest, ExistsAndNotExists) {
  TABLEREC& other = AddTable("OTHER", {{"KK", DBTK_INTEGER}});
  Insert(other, {2});
  Insert(other, {3});
  struct Case {
    const char* where;
    Ints rows;
  } cases[] = {
      {"EXISTS (SELECT * FROM OTHER WHERE KK = 2)", {3, 2, 1}},
      {"EXISTS (SELECT * FROM OTHER WHERE KK = 9)", {}},
      {"NOT EXISTS (SELECT * FROM OTHER WHERE KK = 2)", {}},
      {"NOT EXISTS (SELECT * FROM OTHER WHERE KK = 9)", {3, 2, 1}},
      {"EXISTS (SELECT COUNT(*) FROM OTHER WHERE KK = 9)", {3, 2, 1}},
      // References to the enclosing select.
      {"EXISTS (SELECT * FROM OTHER O WHERE O.KK = N.XX)", {3, 2}},
      {"NOT EXISTS (SELECT * FROM OTHER O WHERE O.KK = N.XX)", {1}},
      {"EXISTS (SELECT * FROM OTHER O WHERE O.KK > N.XX)", {2, 1}},
      {"XX = 1 OR NOT EXISTS (SELECT * FROM OTHER WHERE KK = 2)", {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Xs(c.where), c.rows) << c.where;
}

TEST_F(WhereTest, ExistsThatOnlyNamesSelectsFurtherOutStillHoldsForNone) {
  TABLEREC& other = AddTable("OTHER", {{"KK", DBTK_INTEGER}});
  Insert(other, {2});
  Insert(other, {3});
  // The innermost EXISTS names N, two selects out; it never finds a row,
  // so the middle select has none and neither has N.
  EXPECT_EQ(Xs("EXISTS (SELECT * FROM OTHER O WHERE EXISTS (SELECT * FROM OTHER P WHERE "
               "P.KK = N.XX AND P.KK = 99))"),
            Ints{});
  EXPECT_EQ(Xs("EXISTS (SELECT * FROM OTHER O WHERE EXISTS (SELECT * FROM OTHER P WHERE "
               "P.KK = N.XX AND P.KK = 2))"),
            (Ints{3, 2, 1}));
}

TEST_F(WhereTest, ACutSubselectKeepsTheStatementCutAfterLaterSubselects) {
  TABLEREC& other = AddTable("OTHER", {{"KK", DBTK_INTEGER}});
  for (int v : {1, 2, 3}) Insert(other, {v});
  Conn().max_results = 2;
  // The first subselect stops at 2 rows; the second, of one row, runs after it.
  Response r =
      Sql("SELECT XX FROM NUMS WHERE XX IN (SELECT KK FROM OTHER) AND XX IN (SELECT KK FROM OTHER "
          "WHERE KK = 3)");
  EXPECT_EQ(r.status, '4') << r.error;
  r = Sql("SELECT XX FROM NUMS WHERE XX IN (SELECT KK FROM OTHER WHERE KK = 3)");
  EXPECT_EQ(r.status, '2') << r.error;
}

TEST_F(WhereTest, UpperAttributeInASubselectMatchesAnyEnclosingRow) {
  TABLEREC& other = AddTable("OTHER", {{"KK", DBTK_INTEGER}});
  Insert(other, {2});
  Insert(other, {7});
  // The subselect runs once; N has no current row, so KK = N.XX holds for
  // a KK equal to the XX of any row of N.
  EXPECT_EQ(Xs("XX IN (SELECT KK FROM OTHER O WHERE O.KK = N.XX)"), Ints{2});
  EXPECT_EQ(Error("SELECT XX FROM NUMS N WHERE XX IN (SELECT KK FROM OTHER WHERE KK = N.QQ)"),
            "(WHERE) Table 'NUMS' does not contain attribute 'QQ'");
  EXPECT_EQ(Error("SELECT XX FROM NUMS N WHERE XX IN (SELECT KK FROM OTHER WHERE N.XX = 1)"),
            "(WHERE) Invalid usage of non-local attribute");
}

TEST_F(WhereTest, ARowSetBeforeTheLastAndNarrowsTheWalk) {
  // The IN list makes a row set in value order (last value first); when
  // it is the operand right before the final AND the walk takes its order,
  // otherwise the walk goes through the candidates and tests membership.
  EXPECT_EQ(Xs("N.XX = N.XX AND XX IN (3, 1, 2)"), (Ints{2, 1, 3}));
  EXPECT_EQ(Xs("XX IN (3, 1, 2) AND N.XX = N.XX"), (Ints{3, 2, 1}));
}

TEST_F(WhereTest, AndFollowsFiltersFromTheLeftRowSet) {
  // IN (3, 1) lists 1 before 3, against the scan order 3, 2, 1. A condition
  // that AND follows starts from that list and keeps its order; the
  // intersection then walks the right one of two equally long lists.
  EXPECT_EQ(Xs("XX IN (3, 1) AND SS <> 2"), (Ints{1, 3}));
  // Here the right operand is no single condition: it scans.
  EXPECT_EQ(Xs("XX IN (3, 1) AND (SS <> 2 AND SS <> 2)"), (Ints{3, 1}));
}

TEST_F(WhereTest, PerRowComparisonsConvertValues) {
  TABLEREC& t = AddTable("MIX", {{"II", DBTK_INTEGER},
                                 {"FF", DBTK_FLOAT},
                                 {"TX", DBTK_CHARACTER, 10},
                                 {"WIDE", DBTK_CHARACTER, 12}});
  Insert(t, {2, 2.0, "2003-07-12", "2003-07-12"});
  Response r = Sql("SELECT II FROM MIX M, NUMS N WHERE M.II = N.YY");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.rows.size(), 0u);  // 2.5 is no 2
  r = Sql("SELECT N.XX FROM MIX M, NUMS N WHERE M.FF = N.XX");
  EXPECT_EQ(r.IntColumn(0), Ints{2});
  r = Sql("SELECT N.XX FROM MIX M, NUMS N WHERE N.DD = M.TX");
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.IntColumn(0), Ints{1});
  TakeErrors();
  // A blank-padded text of a wider column is no date.
  EXPECT_EQ(Error("SELECT N.XX FROM MIX M, NUMS N WHERE N.DD = M.WIDE"),
            "(SELECT) Error in evaluation of WHERE-expression");
  EXPECT_EQ(TakeErrors(), "(StrgToDate) Invalid date (2003-07-12  )\n");
  EXPECT_EQ(Error("SELECT N.XX FROM MIX M, NUMS N WHERE M.TX = N.XX"),
            "(SELECT) Error in evaluation of WHERE-expression");
  EXPECT_EQ(TakeErrors(), "(Compute_ValExpr) Invalid datatype\n");
}

TEST_F(WhereTest, ExpressionSizeLimit) {
  std::string where = "A.XX = A.XX";
  for (int i = 0; i < 24; ++i) where += " AND A.XX = A.XX";  // 99 nodes
  Response r = Sql("SELECT XX FROM NUMS A WHERE " + where);
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(r.rows.size(), 3u);
  r = Sql("SELECT XX FROM NUMS A WHERE NOT (" + where + ")");  // 100 nodes
  EXPECT_EQ(r.error, "(SELECT) Error in evaluation of WHERE-expression");
  EXPECT_EQ(TakeErrors(), "(Gen_ValExpr) Values-expression too big (DB_EXPRVALMAX = 100)\n");
}

TEST_F(WhereTest, FromListIsLimitedTo256Tables) {
  auto from = [](int n) {
    std::string sql = "SELECT COUNT(*) FROM NUMS T0";
    for (int i = 1; i < n; ++i) sql += ", NUMS T" + std::to_string(i);
    return sql;
  };
  Response r = Sql(from(256) + " WHERE T255.XX = 1 AND T0.XX = 1");
  // 256 entries compile; the row-set walk counts without walking.
  ASSERT_EQ(r.status, '2') << r.error;
  EXPECT_EQ(Error(from(257)), "(SELECT) Too many tables in FROM-list (max = 256)");
}

}  // namespace
}  // namespace query_test
