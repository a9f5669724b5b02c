// INSERT, INSERT STD and INSERT LOAD: conversions, null values, padding,
// refusals (which give the new row back), uniqueness, the insert list and
// the redo buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/store/row_store.h"
#include "tests/engine/store/txn_fixture.h"
#include "tests/support/catalog_builder.h"

namespace {

using namespace txn_test;
using namespace tamrin;

// Sends rows through INSERT ('E'), INSERT STD ('D') and INSERT LOAD ('L') and compares the stored
// bytes, the error texts, the indexes and the transaction's insert list with what is expected. SQL
// texts pass through Run or ParsedRequest, while typed and malformed requests are put together
// token by token. Stored and StoredRow look at the row at the head of the store's chain, so they
// belong directly after a successful insert. ExpectRefused compares the table before and after a
// request that must fail. An insert needs an open transaction, so tests send BEGIN first.
Bytes Hex(const std::string& hex) {
  Bytes out;
  // Two digits make one byte: "d307" gives d3 and 07. The bound i + 1 < size leaves out a last odd
  // digit, and it avoids the wrap-around that size - 1 would have for an empty string.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
// The stored form of a CHARACTER(n) literal: blanks up to n, then a zero byte, so "abc" with n = 8
// gives 9 bytes. A text longer than n would be cut here, so callers must pass one that fits.
Bytes Blanks(const std::string& text, size_t n) {
  Bytes out(text.begin(), text.end());
  out.resize(n, ' ');
  out.push_back(0);
  return out;
}

// One attribute of every type. Offsets: CC 0, SS 12, II 16, FF 20, DD 28,
// TI 32, TS 36, BB 48; row size 54.
constexpr const char* kAllTypes =
    "CREATE TABLE ALLTYPES (CC CHARACTER(8), SS SMALLINT, II INTEGER, FF FLOAT, DD DATE, TI TIME, "
    "TS TIMESTAMP, BB BINARY(4));";

// The stored ALLTYPES row of 'abc', -2, 7, 2.5, 2003-07-12, 10:05:09,
// 2003-07-12-10.05.09.000123 and the binary 01 02 03.
Bytes AllTypesImage() {
  // CC takes bytes 0 to 8, its 8 characters and the zero byte. SS starts at 12, which leaves a gap
  // of three bytes.
  Bytes image = Blanks("abc", 8);
  image.resize(12, 0);  // alignment gap, zero-filled
  // Numbers stand low byte first: d307 is 0x07d3, the year 2003, and 7b000000 is 123 microseconds.
  // The two zero bytes after SS bring II to 16, and the single one after TI brings TS to 36. BB is
  // a two-byte length, 3, then its bytes, filled with a zero up to 4; the row ends at 54.
  for (const Bytes& part :
       {ValueBytes<int16_t>(-2), Hex("0000"), ValueBytes<int32_t>(7), ValueBytes(2.5),
        Hex("d307070c"), Hex("0a0509"), Hex("00"), Hex("d307070c0a0509007b000000"),
        Hex("0300010203"
            "00")})
    image.insert(image.end(), part.begin(), part.end());
  return image;
}

class InsertTest : public TxnTest {
 protected:
  void SetUp() override {
    TxnTest::SetUp();
    Run(1, kAllTypes);
    // KEYED serves the tests of NOT NULL, of uniqueness through KY and of the ordered index
    // through NU. Its unique index has to be created now, while the table is still empty.
    Run(1, "CREATE TABLE KEYED (KY CHARACTER(6) NOT NULL, NU INTEGER);");
    Run(1, "CREATE UNIQUE INDEX XKEYED ON KEYED (KY);");
    Run(1, "CREATE INDEX XKEYEDN ON KEYED (NU);");
  }

  // Cuts one attribute out of the row at the chain head. The size is the stored one: 9 bytes for
  // CHARACTER(8) and 6 for BINARY(4). There must be a row and the attribute must exist, as neither
  // is tested.
  Bytes Stored(const std::string& table, const std::string& attribute) {
    TABLEREC& t = Table(table);
    const ATTRIBREC& a = *t.attributes.Find(attribute);
    const uint8_t* v = STORE_Data(t.store, t.store.chain_head) + a.offset;
    return Bytes(v, v + a.size);
  }
  // Returns the alignment gaps too, so a comparison with it also requires them to be zero.
  Bytes StoredRow(const std::string& table) {
    TABLEREC& t = Table(table);
    const uint8_t* v = STORE_Data(t.store, t.store.chain_head);
    return Bytes(v, v + t.store.row_size);
  }

  // The request must be refused with exactly this message and leave the
  // table as it was, its new row back on the free chain.
  void ExpectRefused(const Bytes& request, const std::string& table, const std::string& message) {
    // The reference stays in use after the request, so the last check sees the store's new state,
    // while the snapshot text and the expected chain are taken beforehand.
    const STORE& store = Table(table).store;
    std::string before = SnapshotTable(Table(table));
    // The new row is the free head, or a new header when there is none.
    std::vector<int32_t> free_after = FreeChain(store);
    // With three rows and no free one, the new row gets header 3, and giving it back leaves the
    // chain {3}. With a free row at hand, that one is taken from the head and returned there, so
    // the chain looks the same. A refusal that comes before a row is taken would not satisfy this
    // on an empty chain.
    if (free_after.empty()) free_after.push_back(static_cast<int32_t>(store.rows.size()));
    EXPECT_EQ(ErrorMessage(Send(1, request)), message);
    EXPECT_EQ(SnapshotTable(Table(table)), before);
    EXPECT_EQ(FreeChain(store), free_after) << "the new row is given back";
  }

  // Lays out a typed row: command, table name, then the values in attribute order without
  // attribute names. The values go in raw, so a test can pass a damaged one.
  Bytes StdRow(uint8_t command, const std::string& table, const std::vector<Bytes>& values) {
    RequestBuilder b(command);
    b.Text('a', table);
    for (const Bytes& v : values) b.Raw(v);
    return b.bytes();
  }
  // A complete INSERT STD row of ALLTYPES with one value replaced.
  std::vector<Bytes> AllTypesValues() {
    // Holds the same values as AllTypesImage, in the same order, so position 1 is SS and position
    // 7 is BB. The binary payload ends after its three bytes; the fill byte in the image is added
    // by the insert.
    return {Typed('0', TextPayload("abc")),
            Typed('1', ValueBytes<int16_t>(-2)),
            Typed('2', ValueBytes<int32_t>(7)),
            Typed('3', ValueBytes(2.5)),
            Typed('4', Hex("d307070c")),
            Typed('5', Hex("0a0509")),
            Typed('6', Hex("d307070c0a0509007b000000")),
            Typed(0xA6, Hex("0300010203"))};
  }
};

// Covers the limits of SMALLINT, an integer literal widened to FLOAT, and a leap day. In a binary
// literal a $ takes two hex digits for one byte and other characters stand for themselves: 'A$42C'
// becomes 41 42 43 with length 3.
TEST_F(InsertTest, LiteralsAreConvertedToTheAttributeType) {
  struct Case {
    const char* attribute;
    const char* literal;
    Bytes stored;
  } cases[] = {
      {"CC", "'abc'", Blanks("abc", 8)},
      {"CC", "''", Blanks("", 8)},
      {"CC", "'abcdefgh'", Blanks("abcdefgh", 8)},
      {"SS", "-32768", ValueBytes<int16_t>(-32768)},
      {"SS", "32767", ValueBytes<int16_t>(32767)},
      {"II", "-7", ValueBytes<int32_t>(-7)},
      {"FF", "40000", ValueBytes(40000.0)},
      {"FF", "1.5", ValueBytes(1.5)},
      {"DD", "'2003-07-12'", Hex("d307070c")},
      {"DD", "'2004-02-29'", Hex("d407021d")},
      {"TI", "'23:59:59'", Hex("173b3b")},
      {"TS", "'2003-07-12-10.05.09.000123'", Hex("d307070c0a0509007b000000")},
      {"BB", "'A$42C'",
       Hex("0300414243"
           "00")},
      {"BB", "''", Hex("000000000000")},
  };
  Run(1, "BEGIN;");
  // All cases run in one transaction. Each insert puts its row at the chain head, where Stored
  // finds it, ahead of the rows of earlier cases.
  for (const Case& c : cases) {
    std::string sql =
        std::string("INSERT INTO ALLTYPES (") + c.attribute + ") VALUES (" + c.literal + ");";
    Run(1, sql);
    EXPECT_EQ(Stored("ALLTYPES", c.attribute), c.stored) << sql;
  }
}

// The cases pair values just past a limit, such as -32769 for SS or nine characters for CC, with
// literals of the wrong kind. There is no conversion between kinds: '1' is refused for II, and so
// is 1.0 for SS.
TEST_F(InsertTest, LiteralsThatDoNotFitAreRefused) {
  struct Case {
    const char* attribute;
    const char* literal;
    const char* message;
    const char* reported;  // by the conversion, through the error reporter
  } cases[] = {
      {"CC", "'abcdefghi'",
       "(INSERT) Value 'abcdefghi' (size 9) too long for attribute 'CC' (size 8)", ""},
      {"SS", "40000", "(INSERT) Illegal short-value '40000' given for attribute 'SS'", ""},
      {"SS", "-32769", "(INSERT) Illegal short-value '-32769' given for attribute 'SS'", ""},
      {"II", "1.5", "(INSERT) Illegal value-type for attribute 'II'", ""},
      {"II", "'1'", "(INSERT) Illegal value-type for attribute 'II'", ""},
      {"SS", "1.0", "(INSERT) Illegal value-type for attribute 'SS'", ""},
      {"CC", "5", "(INSERT) Illegal value-type for attribute 'CC'", ""},
      {"FF", "'1.5'", "(INSERT) Illegal value-type for attribute 'FF'", ""},
      {"DD", "20030712", "(INSERT) Illegal value-type for attribute 'DD'", ""},
      {"DD", "'2003-02-29'", "(INSERT) Invalid date-value '2003-02-29'",
       "(StrgToDate) Invalid date (2003-02-29)\n"},
      {"TI", "'24:00:00'", "(INSERT) Invalid time-value '24:00:00'",
       "(StrgToTime) Invalid timestamp (24:00:00)\n"},
      {"TS", "'2003-07-12'", "(INSERT) Invalid timestamp-value '2003-07-12'",
       "(StrgToDati) Invalid timestamp (2003-07-12)\n"},
      {"BB", "'ABCDE'", "(INSERT) Binary value 'ABCDE' invalid for attribute 'BB' (size 4)", ""},
      {"BB", "'$4g'", "(INSERT) Binary value '$4g' invalid for attribute 'BB' (size 4)", ""},
  };
  Run(1, "BEGIN;");
  for (const Case& c : cases) {
    std::string sql =
        std::string("INSERT INTO ALLTYPES (") + c.attribute + ") VALUES (" + c.literal + ");";
    SCOPED_TRACE(sql);
    // The reporter's text accumulates, so it is emptied to compare this case's report alone. A bad
    // date, time or timestamp produces two messages: the conversion's own in the reporter and the
    // statement's in the answer.
    errors_->clear();
    ExpectRefused(ParsedRequest(sql), "ALLTYPES", c.message);
    EXPECT_EQ(errors_->text(), c.reported);
  }
}

TEST_F(InsertTest, LeftOutAttributesGetTheirNullValues) {
  Run(1, "BEGIN;");
  Run(1, "INSERT INTO ALLTYPES (II) VALUES (1);");
  // Nine zero bytes, not blanks: a CHARACTER attribute that was left out differs from one filled
  // with padding.
  EXPECT_EQ(Stored("ALLTYPES", "CC"), Bytes(9, 0));
  // The null value is the type's lowest number, so inserting the literal -32768 stores the very
  // same bytes.
  EXPECT_EQ(Stored("ALLTYPES", "SS"), ValueBytes<int16_t>(-32768));
  EXPECT_EQ(Stored("ALLTYPES", "II"), ValueBytes<int32_t>(1));
  EXPECT_EQ(Stored("ALLTYPES", "FF"), ValueBytes(-1e20));
  // The date null is 1 January 1800: 0807 is 0x0708, or 1800, low byte first. The timestamp null
  // below starts with the same four bytes.
  EXPECT_EQ(Stored("ALLTYPES", "DD"), Hex("08070101"));
  EXPECT_EQ(Stored("ALLTYPES", "TI"), Hex("000000"));
  EXPECT_EQ(Stored("ALLTYPES", "TS"), Hex("080701010000000000000000"));
  EXPECT_EQ(Stored("ALLTYPES", "BB"), Hex("000000000000"));

  Run(1, "INSERT INTO KEYED (KY) VALUES ('a');");
  // One above the lowest 32-bit number, unlike SMALLINT, whose null is the lowest itself.
  EXPECT_EQ(Stored("KEYED", "NU"), ValueBytes<int32_t>(-2147483647));
  ExpectRefused(ParsedRequest("INSERT INTO KEYED (NU) VALUES (1);"), "KEYED",
                "(INSERT) No value given for 'NOT NULL'-attribute 'KY'");
}

TEST_F(InsertTest, WithoutAttributeListValuesGoInAttributeOrder) {
  Run(1, "BEGIN;");
  Run(1,
      "INSERT INTO ALLTYPES VALUES ('abc', -2, 7, 2.5, '2003-07-12', '10:05:09', "
      "'2003-07-12-10.05.09.000123', '$01$02$03');");
  // Compares the whole row, so a value that landed at the wrong offset or a gap that was not
  // cleared would show.
  EXPECT_EQ(StoredRow("ALLTYPES"), AllTypesImage());

  // Too few values: the first attribute without one meets the end.
  ExpectRefused(ParsedRequest("INSERT INTO ALLTYPES VALUES ('abc', 1);"), "ALLTYPES",
                "(INSERT) Syntax error: illegal value");
}

// Builds requests by hand, with tokens out of place or cut short. Raw({9, 0}) announces nine bytes
// of text that never come, and Raw({1, 0}) breaks off inside an integer. Where the reader itself
// runs out of bytes, its detail follows the statement's message on a second line.
TEST_F(InsertTest, MalformedRequestsAreRefused) {
  Run(1, "BEGIN;");
  struct Case {
    Bytes request;
    const char* message;
  } cases[] = {
      {RequestBuilder('E').Text('a', "ALLTYPES").Int('d', 1).bytes(),
       "(INSERT) attrib-name is missing"},
      {RequestBuilder('E').Text('a', "ALLTYPES").Text('a', "II").bytes(),
       "(INSERT) attrib-name is missing"},
      {RequestBuilder('E').Text('a', "ALLTYPES").Token('a').Raw({9, 0}).bytes(),
       "(INSERT) attrib-name is missing\nSyntax error: <name> expected (unexpected end of "
       "squery)"},
      {RequestBuilder('E').Text('a', "ALLTYPES").Text('a', "NOPE").Token('X').Int('d', 1).bytes(),
       "(INSERT) Attribute 'NOPE' not found in table 'ALLTYPES'"},
      {RequestBuilder('E').Text('a', "ALLTYPES").Text('a', "II").Token('X').Token('x').bytes(),
       "(INSERT) Syntax error: illegal value"},
      {RequestBuilder('E')
           .Text('a', "ALLTYPES")
           .Text('a', "II")
           .Token('X')
           .Token('d')
           .Raw({1, 0})
           .bytes(),
       "(INSERT) Syntax error: illegal value\nSyntax error: <integer value> expected (unexpected "
       "end of squery)"},
      {RequestBuilder('E')
           .Text('a', "ALLTYPES")
           .Text('a', "CC")
           .Token('X')
           .Token('f')
           .Raw({9, 0})
           .bytes(),
       "(INSERT) Syntax error: illegal value\nSyntax error: <string value> expected (unexpected "
       "end of squery)"},
  };
  // The same transaction serves all cases, so a refusal must also leave it open and usable for the
  // next request.
  for (const Case& c : cases) ExpectRefused(c.request, "ALLTYPES", c.message);
}

TEST_F(InsertTest, ChecksCommonToAllThreeStatements) {
  // Connection 2 exists but has no database selected, which sets it apart from connection 7, which
  // was never opened.
  ASSERT_EQ(Connect(2, ""), kOk);
  struct Statement {
    uint8_t command;
    std::string name;
  } statements[] = {{'E', "(INSERT)"}, {'D', "(INSERT STD)"}, {'L', "(INSERT LOAD)"}};
  for (const Statement& s : statements) {
    SCOPED_TRACE(s.name);
    // One request draws three different answers below, which shows the order of the checks:
    // connection, database, transaction. The name and the existence of the table come after those.
    Bytes insert = RequestBuilder(s.command).Text('a', "KEYED").Token('X').bytes();
    EXPECT_EQ(ErrorMessage(Send(7, insert)), s.name + " Conn_Id 7 not found\n");
    EXPECT_EQ(ErrorMessage(Send(2, insert)), s.name + " No database selected for Conn_Id 2\n");
    EXPECT_EQ(ErrorMessage(Send(1, insert)), s.name + " No transaction");
    // Opened only now, because the check just above needs connection 1 to have no transaction.
    Run(1, "BEGIN;");
    EXPECT_EQ(ErrorMessage(Send(1, {s.command})), s.name + " table-name is missing\n");
    EXPECT_EQ(ErrorMessage(Send(1, RequestBuilder(s.command).Int('d', 1).bytes())),
              s.name +
                  " table-name is missing\nSyntax error: <identifier value> expected (found "
                  "<integer value>)");
    EXPECT_EQ(ErrorMessage(Send(1, RequestBuilder(s.command).Text('a', "NOPE").bytes())),
              s.name + " Table 'NOPE' does not exist in database 'TELVANA'");
    // Closes the transaction so that the next statement in the loop can meet "No transaction"
    // again.
    Run(1, "ABORT;");
  }
  EXPECT_TRUE(Table("KEYED").store.rows.empty()) << "no row is taken before the table is known";
}

TEST_F(InsertTest, TypedRowsAreCopiedAndTextsPadded) {
  Run(1, "BEGIN;");
  // Both typed statements must store the same bytes as the SQL insert, so the one image serves for
  // all three.
  for (uint8_t command : {'D', 'L'}) {
    ASSERT_EQ(Send(1, StdRow(command, "ALLTYPES", AllTypesValues())), kOk);
    EXPECT_EQ(StoredRow("ALLTYPES"), AllTypesImage()) << command;
  }
  // The empty text is the zero byte alone, without padding; a full-size
  // binary value fills its n bytes.
  std::vector<Bytes> values = AllTypesValues();
  values[0] = Typed('0', TextPayload(""));
  // Length 4 followed by exactly four bytes: the largest value BB can take, with no room left for
  // fill bytes.
  values[7] = Typed(0xA6, Hex("0400aabbccdd"));
  ASSERT_EQ(Send(1, StdRow('D', "ALLTYPES", values)), kOk);
  EXPECT_EQ(Stored("ALLTYPES", "CC"), Bytes(9, 0));
  EXPECT_EQ(Stored("ALLTYPES", "BB"), Hex("0400aabbccdd"));
}

// Typed values arrive with their own type and length, and neither may be relied on. The cases
// cover a foreign type, a value too large for its attribute, texts with a misplaced or absent zero
// byte, and payloads shorter than they claim. In "(1/2)" the attribute's type comes first, then
// the type received.
TEST_F(InsertTest, TypedValuesThatDoNotFitAreRefused) {
  Run(1, "BEGIN;");
  struct Case {
    // Positions follow AllTypesValues. The attributes before the chosen one are valid, so the
    // refusal can come in the middle of a row that is already partly read.
    size_t attribute;     // position in ALLTYPES
    Bytes value;          // replaces that attribute's typed value
    std::string message;  // after the statement's name
  } cases[] = {
      {1, Typed('2', ValueBytes<int32_t>(1)),
       " Wrong type of attribute 'SS' in table 'ALLTYPES' (1/2)"},
      {7, Typed('0', TextPayload("x")),
       " Wrong type of attribute 'BB' in table 'ALLTYPES' (\xA6/0)"},
      {0, Typed('0', TextPayload("abcdefghi")),
       " Value 'abcdefghi' (size 9) too long for attribute 'CC' (size 8)"},
      {7, Typed(0xA6, Hex("05004142434445")),
       " Value 'ABCDE' (size 5) too long for attribute 'BB' (size 4)"},
      // A text must be whole: its zero byte ends it and nothing before.
      {0, Typed('0', Hex("616263")), " Value for attribute 'CC' is not ended by a zero byte"},
      {0, Typed('0', Hex("")), " Value for attribute 'CC' is not ended by a zero byte"},
      {0, Typed('0', Hex("61006300")),
       " Value for attribute 'CC' holds a zero byte before its end"},
      // A binary value's own length must lie inside its payload.
      {7, Typed(0xA6, Hex("030041")),
       " Binary value for attribute 'BB' invalid (length 3 in 3 bytes)"},
      {7, Typed(0xA6, Hex("ffff41")),
       " Binary value for attribute 'BB' invalid (length -1 in 3 bytes)"},
      {7, Typed(0xA6, Hex("01")),
       " Binary value for attribute 'BB' invalid (length -1 in 1 bytes)"},
      // Fixed-size values must be whole.
      {1, Typed('1', Hex("01")), " Value for attribute 'SS' too short (size 1, 2 expected)"},
      {3, Typed('3', ValueBytes<int32_t>(1)),
       " Value for attribute 'FF' too short (size 4, 8 expected)"},
      {6, Typed('6', Hex("d307070c")), " Value for attribute 'TS' too short (size 4, 12 expected)"},
  };
  for (uint8_t command : {'D', 'L'}) {
    // The two statements must give the same messages apart from this prefix.
    std::string name = command == 'D' ? "(INSERT STD)" : "(INSERT LOAD)";
    for (const Case& c : cases) {
      SCOPED_TRACE(name + c.message);
      // Starts from a full set of good values for each case, so exactly one value is wrong and the
      // message can be traced to it.
      std::vector<Bytes> values = AllTypesValues();
      values[c.attribute] = c.value;
      ExpectRefused(StdRow(command, "ALLTYPES", values), "ALLTYPES", name + c.message);
    }
    // The request ends where values should follow: the end reads as ';'.
    ExpectRefused(StdRow(command, "ALLTYPES", {Typed('0', TextPayload("abc"))}), "ALLTYPES",
                  name + " Wrong type of attribute 'SS' in table 'ALLTYPES' (1/x)");
    // A payload that runs past the end answers the reader's detail.
    ExpectRefused(StdRow(command, "ALLTYPES", {Hex("300900616263")}), "ALLTYPES",
                  "Syntax error: <name> expected (unexpected end of squery)");
  }
}

TEST_F(InsertTest, UniqueKeysAreTestedExceptWhenLoading) {
  Run(1, "BEGIN;");
  // This first key is what the following inserts collide with. It is still uncommitted, so the
  // test for duplicates must also see rows of the running transaction.
  Run(1, "INSERT INTO KEYED (KY, NU) VALUES ('a', 1);");
  // Trailing blanks are padding: 'a ' is the same key.
  ExpectRefused(ParsedRequest("INSERT INTO KEYED (KY, NU) VALUES ('a ', 2);"), "KEYED",
                "(INSERT) Unique index violation");
  // The payload is just "a", but the key that is compared is the padded one in the row, so it
  // matches the key stored from SQL.
  ExpectRefused(StdRow('D', "KEYED", {Typed('0', TextPayload("a")), Typed('2', ValueBytes(3))}),
                "KEYED", "(INSERT STD) Unique index violation");
  ASSERT_EQ(
      Send(1, StdRow('L', "KEYED", {Typed('0', TextPayload("a")), Typed('2', ValueBytes(4))})),
      kOk);
  // The row counted besides the first is the loaded duplicate; the two refused rows must not be
  // visible. The rows are uncommitted, so the transaction's own timestamp is used to look.
  EXPECT_EQ(VisibleRows(Table("KEYED").store, Conn(1).transaction_ts).size(), 2u);
  // Even with the same key twice in a unique index, the index must still agree with the rows.
  EXPECT_EQ(IndexProblems(Table("KEYED"), Conn(1).transaction_ts), "");
}

TEST_F(InsertTest, RowsEnterTheIndexesAndTheHashGrows) {
  Run(1, "BEGIN;");
  // 1003 rows fill the first hash size; the next one makes it grow.
  for (int i = 0; i < 1004; ++i) {
    // "k%05d" gives six characters, such as k01003, which exactly fill KY; with the zero byte that
    // makes 7 of the 8 bytes.
    char key[8];
    std::snprintf(key, sizeof key, "k%05d", i);
    // The keys rise while NU falls from 1004 to 1, so each new number belongs before all earlier
    // ones in the ordered index.
    ASSERT_EQ(Send(1, StdRow('D', "KEYED",
                             {Typed('0', TextPayload(key)), Typed('2', ValueBytes(1004 - i))})),
              kOk);
    // At i = 1002 the table holds 1003 rows and the hash must still have its first size. This pins
    // the growth to the very next insert.
    if (i == 1002) {
      EXPECT_EQ(Table("KEYED").store.unique.Find("XKEYED")->hash.size, 1003);
    }
  }
  EXPECT_EQ(Table("KEYED").store.unique.Find("XKEYED")->hash.size, 30011);
  // Checked after the growth, when every key has to be found in the larger hash, and once more
  // after END with the committed timestamp.
  EXPECT_EQ(IndexProblems(Table("KEYED"), Conn(1).transaction_ts), "");
  Run(1, "END;");
  EXPECT_EQ(IndexProblems(Table("KEYED"), Db().timestamp), "");
}

TEST_F(InsertTest, TheInsertListHoldsEveryChangedTableOnce) {
  Run(1, "BEGIN;");
  // Two inserts into KEYED must leave one entry, and the tables stand in the order in which they
  // were first changed.
  Run(1, "INSERT INTO KEYED (KY) VALUES ('a');");
  Run(1, "INSERT INTO KEYED (KY) VALUES ('b');");
  ASSERT_EQ(Send(1, StdRow('D', "ALLTYPES", AllTypesValues())), kOk);
  EXPECT_EQ(Conn(1).insert_list.items,
            (std::vector<TABLEREC*>{&Table("KEYED"), &Table("ALLTYPES")}));
  // Loading does not record the table.
  Run(1, "ABORT;");
  // A new transaction starts with an empty list, so whatever the load entered would be visible by
  // itself.
  Run(1, "BEGIN;");
  ASSERT_EQ(Send(1, StdRow('L', "ALLTYPES", AllTypesValues())), kOk);
  EXPECT_TRUE(Conn(1).insert_list.empty());
}

TEST_F(InsertTest, AtMost256TablesChangeInOneTransaction) {
  for (int i = 0; i < 256; ++i)
    test_support::AddTable(Db(), "T" + std::to_string(i), {{"VV", DBTK_INTEGER}});
  Run(1, "BEGIN;");
  // Fills the list to exactly 256 tables. The extra insert into T0 then shows that a table already
  // in the list needs no new place.
  for (int i = 0; i < 256; ++i) Run(1, "INSERT INTO T" + std::to_string(i) + " VALUES (1);");
  Run(1, "INSERT INTO T0 VALUES (2);");  // a table already in the list
  std::string full = "(INSERT) Too many changed tables in transaction (DB_MAXTABLES 256)";
  // KEYED would be table 257. The row was already taken when the list turned out to be full, so it
  // has to be given back like that of any other refused insert.
  ExpectRefused(ParsedRequest("INSERT INTO KEYED (KY) VALUES ('a');"), "KEYED", full);
  // INSERT STD's refusal names INSERT too.
  ExpectRefused(StdRow('D', "ALLTYPES", AllTypesValues()), "ALLTYPES", full);
  // Loading needs no place in the list.
  EXPECT_EQ(Send(1, StdRow('L', "ALLTYPES", AllTypesValues())), kOk);
  Run(1, "ABORT;");
  // Visits all 256 tables, so that a list handled one entry short at either end would leave a
  // visible row.
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(VisibleRows(Table("T" + std::to_string(i)).store, -1).empty()) << i;
}

TEST_F(InsertTest, LoadedRowsSurviveAbortInsertedOnesDoNot) {
  Run(1, "BEGIN;");
  // One row comes from INSERT and one from INSERT STD; ABORT must remove both.
  Run(1, "INSERT INTO KEYED (KY, NU) VALUES ('sql', 1);");
  ASSERT_EQ(
      Send(1, StdRow('D', "KEYED", {Typed('0', TextPayload("std")), Typed('2', ValueBytes(2))})),
      kOk);
  // ALLTYPES receives only loaded rows, so it is in no list of the transaction.
  ASSERT_EQ(Send(1, StdRow('L', "ALLTYPES", AllTypesValues())), kOk);
  Run(1, "ABORT;");
  EXPECT_TRUE(VisibleRows(Table("KEYED").store, -1).empty());
  // Stops the test if the loaded row is gone, as the point is that ABORT leaves it in place.
  ASSERT_EQ(VisibleRows(Table("ALLTYPES").store, -1).size(), 1u);
  // The aborted rows must have left the unique and the ordered index too, not just the visible
  // rows.
  EXPECT_EQ(IndexProblems(Table("KEYED"), -1), "");
}

}  // namespace
