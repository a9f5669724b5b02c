// UPDATE, UPDATE STD, DELETE and DELETE STD, driven by SQL and by the
// client-built requests of the table modules.
#include <cstring>
#include <string>
#include <vector>

#include "engine/store/row_store.h"
#include "tests/engine/query/query_fixture.h"

namespace query_test {
namespace {

using test_support::RequestBuilder;
using Strings = std::vector<std::string>;

// Runs changes against a small table PB and reads the rows back to see what was counted, kept,
// refused or undone. The fixture commits three rows, so an ABORT in a test has a known state to
// return to: Adams 1, Baker 2, Cole 3. Sql takes statement text and Raw takes a ready-made
// request; both give a Response whose status is '1' for plain success, '2' for rows and '3' for a
// count. Changes need an open transaction, hence the BEGIN in nearly every test, and a refused
// statement leaves that transaction open.
class UpdateDeleteTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    Ok("CREATE TABLE PB (ID CHARACTER(8), NAME CHARACTER(12), NUM INTEGER, SM SMALLINT)");
    // ID and NAME each refuse duplicates, while NUM may repeat. Tests rely on this difference:
    // several rows may share NUM 10, but no two may share a name.
    Ok("CREATE UNIQUE INDEX XPB01 ON PB (ID)");
    Ok("CREATE UNIQUE INDEX XPB02 ON PB (NAME)");
    Ok("CREATE INDEX XPB03 ON PB (NUM)");
    Ok("BEGIN");
    Ok("INSERT INTO PB VALUES ('a1', 'Adams', 1, 1)");
    Ok("INSERT INTO PB VALUES ('b2', 'Baker', 2, 2)");
    Ok("INSERT INTO PB VALUES ('c3', 'Cole', 3, 3)");
    Ok("END");
  }

  // The ASSERT leaves only this helper, not the test that called it, so the test goes on after a
  // failed statement.
  void Ok(const std::string& sql) {
    Response r = Sql(sql);
    ASSERT_EQ(r.status, '1') << sql << ": " << r.error;
  }
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failure
  // the returned count may mean nothing.
  int32_t Count(const std::string& sql) {
    Response r = Sql(sql);
    EXPECT_EQ(r.status, '3') << sql << ": " << r.error;
    return r.count;
  }
  // Sorting by name keeps the result independent of where changed rows are stored. An empty
  // condition reads the whole table.
  Strings Names(const std::string& where = "") {
    Response r =
        Sql("SELECT NAME FROM PB" + (where.empty() ? "" : " WHERE " + where) + " ORDER BY NAME");
    EXPECT_EQ(r.status, '2') << r.error;
    return r.TextColumn(0);
  }
  // The numbers come in the order of the names, so each position belongs to a row: in the starting
  // state {1, 2, 3} stands for Adams, Baker and Cole. A rename can move a row's position.
  std::vector<int32_t> Nums() {
    Response r = Sql("SELECT NUM, NAME FROM PB ORDER BY NAME");
    return r.IntColumn(0);
  }
};

TEST_F(UpdateDeleteTest, OutsideATransaction) {
  EXPECT_EQ(Sql("UPDATE PB SET NUM = 5").error, "(UPDATE) No transaction");
  EXPECT_EQ(Sql("DELETE FROM PB").error, "(DELETE) No transaction");
  EXPECT_EQ(Raw(RequestBuilder('F').Text('a', "PB").bytes()).error, "(DELETE STD) No transaction");
  // The request carries no values, yet the answer is about the transaction, so that check comes
  // before the values are read.
  EXPECT_EQ(Raw(RequestBuilder('H').Text('a', "PB").bytes()).error, "(UPDATE STD) No transaction");
}

TEST_F(UpdateDeleteTest, UpdateCountsAndChangesTheChosenRows) {
  Ok("BEGIN");
  // NUM >= 2 picks Baker with 2 and Cole with 3, so the count is 2 and Adams keeps 1.
  EXPECT_EQ(Count("UPDATE PB SET NUM = 10, SM = -4 WHERE NUM >= 2"), 2);
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 10, 10}));
  // The ordered index follows the change.
  EXPECT_EQ(Names("NUM = 10"), (Strings{"Baker", "Cole"}));
  // The old key must no longer lead to Baker, whose number went from 2 to 10.
  EXPECT_EQ(Names("NUM = 2"), Strings{});
  EXPECT_EQ(Count("UPDATE PB SET NAME = 'Cooper' WHERE NAME = 'Cole'"), 1);
  EXPECT_EQ(Names("NAME = 'Cooper'"), Strings{"Cooper"});
  // A condition that matches no row is a success with count 0, not an error.
  EXPECT_EQ(Count("UPDATE PB SET NUM = 7 WHERE NAME = 'nobody'"), 0);
  Ok("END");
  EXPECT_EQ(Names(), (Strings{"Adams", "Baker", "Cooper"}));
}

TEST_F(UpdateDeleteTest, SameRowTwiceKeepsTheSecondValues) {
  Ok("BEGIN");
  EXPECT_EQ(Count("UPDATE PB SET NUM = 20 WHERE NAME = 'Baker'"), 1);
  // The second update has to find the version left by the first in the same transaction. Baker
  // goes from 2 to 20 to 30 and is counted once each time.
  EXPECT_EQ(Count("UPDATE PB SET NUM = 30 WHERE NAME = 'Baker'"), 1);
  // A row chosen twice by the condition is changed once.
  EXPECT_EQ(Count("UPDATE PB SET SM = 9 WHERE NUM IN (30, 30)"), 1);
  Ok("END");
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 30, 3}));
  Response r = Sql("SELECT SM FROM PB WHERE NAME = 'Baker'");
  EXPECT_EQ(r.Short(0, 0), 9);
}

TEST_F(UpdateDeleteTest, RollbackRestoresUpdatesAndDeletes) {
  Ok("BEGIN");
  EXPECT_EQ(Count("UPDATE PB SET NUM = 99"), 3);
  // Adams was already changed to 99 in this transaction, so the ABORT has to undo an update and a
  // delete of the same row.
  EXPECT_EQ(Count("DELETE FROM PB WHERE NAME = 'Adams'"), 1);
  EXPECT_EQ(Names(), (Strings{"Baker", "Cole"}));
  Ok("ABORT");
  EXPECT_EQ(Names(), (Strings{"Adams", "Baker", "Cole"}));
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 2, 3}));
  // The indexes hold the restored rows.
  EXPECT_EQ(Names("NAME = 'Adams'"), Strings{"Adams"});
  EXPECT_EQ(Names("NUM = 2"), Strings{"Baker"});
  EXPECT_EQ(Names("NUM = 99"), Strings{});
}

TEST_F(UpdateDeleteTest, DeleteWithoutWhereAndDeleteStd) {
  Ok("BEGIN");
  EXPECT_EQ(Count("DELETE FROM PB"), 3);
  EXPECT_EQ(Names(), Strings{});
  Ok("ABORT");
  EXPECT_EQ(Names().size(), 3u);
  Ok("BEGIN");
  // This request holds only the table name, and it must count and remove the same three rows as
  // DELETE without WHERE.
  Response r = Raw(RequestBuilder('F').Text('a', "PB").bytes());
  ASSERT_EQ(r.status, '3') << r.error;
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(Names(), Strings{});
  EXPECT_EQ(Names("NAME = 'Adams'"), Strings{});
  // The emptied unique index accepts the key again.
  Ok("INSERT INTO PB VALUES ('a1', 'Adams', 1, 1)");
  // Only the newly inserted row is counted. The three rows deleted earlier in this transaction are
  // not counted again.
  EXPECT_EQ(Raw(RequestBuilder('F').Text('a', "PB").bytes()).count, 1);
  Ok("END");
  Ok("BEGIN");
  // An empty table gives count 0.
  EXPECT_EQ(Raw(RequestBuilder('F').Text('a', "PB").bytes()).count, 0);
  Ok("END");
}

TEST_F(UpdateDeleteTest, UniqueViolationKeepsTheRowAndEarlierChanges) {
  Ok("BEGIN");
  // Adams already holds this name in the unique index XPB02.
  EXPECT_EQ(Sql("UPDATE PB SET NAME = 'Adams' WHERE NAME = 'Cole'").error,
            "(UPDATE) Unique index violation");
  EXPECT_EQ(Names(), (Strings{"Adams", "Baker", "Cole"}));
  EXPECT_EQ(Names("NAME = 'Cole'"), Strings{"Cole"});
  // A row changed before keeps those values when its next change violates.
  EXPECT_EQ(Count("UPDATE PB SET NUM = 42 WHERE NAME = 'Cole'"), 1);
  // The statement sets NAME and NUM together. The name collides with Baker, so the new number must
  // not be kept either: NUM stays 42, not 43.
  EXPECT_EQ(Sql("UPDATE PB SET NAME = 'Baker', NUM = 43 WHERE NAME = 'Cole'").error,
            "(UPDATE) Unique index violation");
  Response r = Sql("SELECT NUM FROM PB WHERE NAME = 'Cole'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.Int(0, 0), 42);
  EXPECT_EQ(Names("NUM = 42"), Strings{"Cole"});
  // Rows changed before the violating one stay changed in the transaction.
  EXPECT_EQ(Sql("UPDATE PB SET ID = 'zz'").error, "(UPDATE) Unique index violation");
  EXPECT_EQ(Sql("SELECT ID FROM PB WHERE ID = 'zz'").rows.size(), 1u);
  Ok("ABORT");
  // The ABORT also takes back what the failed statement had changed, as well as the earlier 42.
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(UpdateDeleteTest, UpdateRefusals) {
  Ok("BEGIN");
  // Each statement fails at its own check: table, attribute, range (40000 does not fit a
  // SMALLINT), type, length (9 characters for 8), then the condition. They share one transaction,
  // which must survive every refusal so that END succeeds.
  struct Case {
    const char* sql;
    const char* message;
  } cases[] = {
      {"UPDATE NOPE SET NUM = 1", "(UPDATE) Table NOPE does not exist in database TELVANA"},
      {"DELETE FROM NOPE", "(DELETE) Table NOPE does not exist in database TELVANA"},
      {"UPDATE PB SET NOPE = 1", "(UPDATE) Attrib 'NOPE' not found in table 'PB'"},
      {"UPDATE PB SET SM = 40000", "(UPDATE) Illegal short-value 40000 given for attribute 'SM'"},
      {"UPDATE PB SET NUM = 'x'", "(UPDATE) Illegal value-type for attribute 'NUM'"},
      {"UPDATE PB SET ID = 'ninechars'",
       "(UPDATE) Value 'ninechars' (size 9) too long for attribute 'ID' (size 8)"},
      {"UPDATE PB SET NUM = 1 WHERE NOPE = 1", "(WHERE) Attribute 'NOPE' not found"},
      {"UPDATE PB SET NUM = 1 WHERE NAME", "(WHERE) Illegal expression result"},
      {"UPDATE PB SET NUM = 1 WHERE NAME LIKE 5",
       "(UPDATE) Error in evaluation of WHERE-expression"},
      {"DELETE FROM PB WHERE NAME LIKE 5", "(DELETE) Error in evaluation of WHERE-expression"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sql(c.sql).error, c.message) << c.sql;
  // Nothing changed.
  Ok("END");
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 2, 3}));
  // 257 assignments.
  Ok("BEGIN");
  // One assignment here and 256 from the loop make 257, one above the limit. All name NUM, so the
  // limit counts assignments and not distinct attributes.
  std::string many = "UPDATE PB SET NUM = 1";
  for (int i = 0; i < 256; ++i) many += ", NUM = 1";
  EXPECT_EQ(Sql(many).error, "(UPDATE) Too many attribs (DB_MAXATTRIBS = 256)");
  EXPECT_EQ(Raw(RequestBuilder('I').Text('a', "PB").Token('x').bytes()).error,
            "(UPDATE) attrib-name expected");
  EXPECT_EQ(Raw({'G'}).error, "(DELETE) table-name is missing\n");
}

TEST_F(UpdateDeleteTest, SubselectCutAtItsLimitChangesNothing) {
  Ok("BEGIN");
  // The subselect yields three rows, so a limit of 1 cuts it. The change must then be refused,
  // since a condition based on part of the values would pick the wrong rows.
  Conn().max_results = 1;
  EXPECT_EQ(Sql("UPDATE PB SET NUM = 0 WHERE NUM IN (SELECT NUM FROM PB)").error,
            "(UPDATA) Subselect with too many results");
  EXPECT_EQ(Sql("DELETE FROM PB WHERE NUM IN (SELECT NUM FROM PB)").error,
            "(DELETE) Subselect with too many results");
  // The limit is raised before reading back, so that the three rows of Nums and the two of the
  // last subselect fit under it.
  Conn().max_results = 30000;
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 2, 3}));
  // The subselect gives 2 and 3, so Baker and Cole are deleted.
  EXPECT_EQ(Count("DELETE FROM PB WHERE NUM IN (SELECT NUM FROM PB WHERE NUM > 1)"), 2);
}

// An UPDATE STD request: the table, one typed value per attribute, then an
// optional condition.
Bytes UpdateStd(const std::string& id, const std::string& name, int32_t num, int16_t sm,
                const Bytes& where) {
  RequestBuilder b('H');
  // Values must follow the order of the attributes in CREATE TABLE: ID, NAME, NUM, SM. No
  // attribute names are sent.
  b.Text('a', "PB").Text('0', id).Text('0', name);
  // Numbers are written as a type token, a 16-bit length and the value itself: 4 bytes for NUM and
  // 2 for SM. The length must match the attribute's size.
  b.Token('2').Raw(test_support::Le16(4)).Raw(test_support::Le32(num));
  b.Token('1').Raw(test_support::Le16(2)).Raw(test_support::Le16(sm));
  // An empty condition adds no bytes, and the request then applies to every row.
  b.Raw(where);
  return b.bytes();
}

TEST_F(UpdateDeleteTest, UpdateStdReplacesTheWholeRow) {
  Ok("BEGIN");
  // The builder's first byte stands for the opening WHERE token here.
  Bytes where = RequestBuilder('w').Text('a', "ID").Text('f', "b2").Token('R').Token('w').bytes();
  // Only the row with ID b2 matches. Its ID is sent again unchanged, because the request has to
  // supply every attribute.
  Response r = Raw(UpdateStd("b2", "Brown", 22, 5, where));
  ASSERT_EQ(r.status, '3') << r.error;
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(Names(), (Strings{"Adams", "Brown", "Cole"}));
  EXPECT_EQ(Names("NUM = 22"), Strings{"Brown"});
  // Without a condition every row gets the values: the second one violates.
  EXPECT_EQ(Raw(UpdateStd("q", "Same", 1, 1, {})).error, "(UPDATE STD) Unique index violation");
  Ok("ABORT");
}

TEST_F(UpdateDeleteTest, UpdateStdRefusesShortPayloads) {
  Ok("BEGIN");
  // Each request breaks one rule of the value layout: a length of 2 for a 4-byte integer, text
  // whose 2 bytes hold no closing zero, type '2' where ID expects '0', and a length of 40 with no
  // bytes after it.
  struct Case {
    const char* what;
    Bytes request;
    const char* message;
  } cases[] = {
      {"integer of 2 bytes",
       RequestBuilder('H')
           .Text('a', "PB")
           .Text('0', "x")
           .Text('0', "y")
           .Token('2')
           .Raw(test_support::Le16(2))
           .Raw(test_support::Le16(7))
           .Token('1')
           .Raw(test_support::Le16(2))
           .Raw(test_support::Le16(1))
           .bytes(),
       "(UPDATE STD) Value for attribute 'NUM' too short (size 2, 4 expected)"},
      {"text without its zero byte",
       RequestBuilder('H')
           .Text('a', "PB")
           .Token('0')
           .Raw(test_support::Le16(2))
           .Raw({'a', 'b'})
           .bytes(),
       "(UPDATE STD) Value for attribute 'ID' is not ended by a zero byte"},
      {"wrong type", RequestBuilder('H').Text('a', "PB").Int('2', 5).bytes(),
       "(UPDATE STD) Wrong type of attribute 'ID' in table 'PB' (0/2)"},
      {"payload past the end",
       RequestBuilder('H').Text('a', "PB").Token('0').Raw(test_support::Le16(40)).bytes(),
       "(UPDATE STD)\nSyntax error: <name> expected (unexpected end of squery)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raw(c.request).error, c.message) << c.what;
  Ok("END");
  // In the first case ID and NAME were valid before NUM failed, and still no row may have changed.
  EXPECT_EQ(Nums(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(UpdateDeleteTest, CursorsEndWithTheTransaction) {
  Ok("BEGIN");
  ASSERT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT NAME FROM PB").status, '3');
  Ok("END");
  // The missing transaction is reported before the cursor is looked up. Inside the next
  // transaction the same FETCH says that the cursor is not found.
  EXPECT_EQ(Sql("FETCH IN C1").error, "(FETCH) No transaction");
  Ok("BEGIN");
  EXPECT_EQ(Sql("FETCH IN C1").error, "(FETCH) Cursor 'C1' not found for Conn_Id 1\n");
  // Declaring C1 again succeeds, so END has freed the name. The rest of the test expects ABORT to
  // remove the cursor as well.
  ASSERT_EQ(Sql("DECLARE C1 CURSOR FOR SELECT NAME FROM PB").status, '3');
  Ok("ABORT");
  Ok("BEGIN");
  EXPECT_EQ(Sql("FETCH IN C1").error, "(FETCH) Cursor 'C1' not found for Conn_Id 1\n");
  Ok("END");
}

}  // namespace
}  // namespace query_test
