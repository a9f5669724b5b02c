/*
 * Checks the parts of the table modules that need no database: record layout, initial values,
 * comparison, identifiers, operation codes and CSV text. Records carry a header whose table number
 * and size are set by the Init functions, and the generic comparisons start from that header. A
 * record must therefore be initialised before it is compared or passed to a Do function.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "client/random.h"
#include "client/value_strings.h"
#include "tables/passwd_module.h"
#include "tables/random_id.h"
#include "tables/telnr_module.h"
#include "tests/support/error_capture.h"

namespace {

TEST(TableRecords, DescriptorsNameEveryFieldAtItsPlace) {
  // The data group file stores these texts; its readers find the fields by them.
  EXPECT_STREQ(TELNR_Descriptor(),
               "1000,308|TELNR_Id,11,9,20|Name,11,36,29|Private,11,26,65|Office,11,26,91|"
               "Handy,11,26,117|Email,11,81,143|Comment,11,81,224");
  // After the table number and record size, each entry gives name, type code, byte size and
  // offset. Password starts at 29 and takes 36 bytes, so it ends at 65; Subnummer sits at 66 to be
  // aligned, and At fills 68 to 80.
  EXPECT_STREQ(PASSWD_Descriptor(),
               "2000,80|PASSWD_Id,11,9,20|Password,11,36,29|Subnummer,2,2,66|At,14,12,68");
  EXPECT_EQ(TELNR_Descriptor(), TELNR_Descriptor()) << "made once";
}

TEST(TableRecords, InitSetsHeaderAndInitialValuesButKeepsTheOperation) {
  PASSWDREC p{};
  // Filling with a non-zero byte exposes anything PASSWD_Init fails to write.
  std::memset(&p, 0x5A, sizeof p);
  p.header.iDB = 7;
  PASSWD_Init(p);
  EXPECT_EQ(p.header.size, 80);
  EXPECT_EQ(p.header.table, 2000);
  EXPECT_EQ(p.header.iDB, 7);
  EXPECT_STREQ(p.PASSWD_Id, "        ");
  EXPECT_STREQ(p.Password, "");
  EXPECT_EQ(p.Subnummer, -32768);
  EXPECT_TRUE(IsNullDati(p.At));
  // Stored images carry no leftovers: the ignored header bytes and the
  // bytes behind the texts are zero.
  for (uint8_t b : p.header.reserved) EXPECT_EQ(b, 0);
  EXPECT_EQ(p.Password[35], 0);

  auto t = TELNR_New();
  EXPECT_EQ(t->header.size, TELNR_Size());
  EXPECT_EQ(t->header.table, 1000);
  EXPECT_STREQ(t->TELNR_Id, "        ");
  EXPECT_STREQ(t->Name, "");
  EXPECT_STREQ(t->Comment, "");
}

TEST(TableRecords, EqualityFunctionsFoundThroughTheHeader) {
  TELNRREC a{}, b{};
  TELNR_Init(a);
  TELNR_Init(b);
  SetField(a.TELNR_Id, "ab  cd  ");
  SetField(a.Name, "Meier");
  SetField(b.Name, "Meier   ");
  EXPECT_EQ(a.header.KeyEqual("ab  cd"), 1);  // trailing blanks ignored
  EXPECT_EQ(a.header.KeyEqual("ab cd"), 0);
  // The keys differ here, yet the records are equal: the comparison goes by Name without its
  // trailing blanks.
  EXPECT_EQ(a.header.Equal(b.header), 1);
  SetField(b.Name, "Meyer");
  EXPECT_EQ(a.header.Equal(b.header), 0);

  PASSWDREC p{}, q{};
  PASSWD_Init(p);
  PASSWD_Init(q);
  p.Subnummer = q.Subnummer = 3;
  SetField(q.Password, "other");
  // Different passwords do not matter, as PASSWD records compare by Subnummer.
  EXPECT_EQ(p.header.Equal(q.header), 1);
  q.Subnummer = 4;
  EXPECT_EQ(p.header.Equal(q.header), 0);
  EXPECT_EQ(a.header.Equal(p.header), 0) << "records of different tables";

  TELNR_Copy_Key(b, a);
  EXPECT_STREQ(b.TELNR_Id, "ab  cd  ");
}

TEST(RandomId, NeverHoldsCharactersThatNeedQuoting) {
  rand_seed(1);
  std::set<std::string> seen;
  for (int i = 0; i < 20000; ++i) {
    char id[9];
    // No zero byte is left in the buffer, so the length of 8 holds only if the function writes the
    // terminator itself.
    std::memset(id, 'x', sizeof id);
    Gen_RandomId(id);
    ASSERT_EQ(std::strlen(id), 8u);
    for (unsigned char c : std::string(id)) {
      ASSERT_GE(c, 32);
      ASSERT_LE(c, 127);
      ASSERT_EQ(std::strchr("%'\\;@\",/", c), nullptr) << id;
    }
    seen.insert(id);
  }
  // Allows at most nine repeats among the 20000 identifiers.
  EXPECT_GT(seen.size(), 19990u);
}

TEST(TableModules, DoRefusesUnknownOperationCodes) {
  test_support::CapturedErrors errors;
  TELNRREC t{};
  TELNR_Init(t);
  PASSWDREC p{};
  PASSWD_Init(p);
  DBHANDLE unused;
  for (int code : {3, 4, 8, -1}) {
    t.header.iDB = p.header.iDB = code;
    EXPECT_EQ(TELNR_Do(t, unused), 0);
    EXPECT_EQ(PASSWD_Do(p, unused), 0);
  }
  // Code 0 succeeds without doing anything and adds no message, so the expected text has just the
  // four refused rounds.
  t.header.iDB = p.header.iDB = 0;
  EXPECT_EQ(TELNR_Do(t, unused), 1);
  EXPECT_EQ(PASSWD_Do(p, unused), 1);
  std::string expected;
  for (int i = 0; i < 4; ++i)
    expected += "TELNR_Do: 'iDB'-code unknown!\nPASSWD_Do: 'iDB'-code unknown!\n";
  EXPECT_EQ(errors.text(), expected);
}

TEST(TableModules, CsvTextsQuoteAndTrimEveryField) {
  TELNRREC t{};
  TELNR_Init(t);
  SetField(t.TELNR_Id, "AB CD  E");
  SetField(t.Name, "O'Neil \"Jr\"  ");
  SetField(t.Email, "a\\b");
  EXPECT_EQ(TELNR_Csv_Header(), "TELNR_Id,Name,Private,Office,Handy,Email,Comment");
  // Blanks inside a value stay and trailing ones go; quotes and backslashes get a backslash in
  // front.
  EXPECT_EQ(TELNR_Csv_Line(t),
            "\"AB CD  E\",\"O\\'Neil \\\"Jr\\\"\",\"\",\"\",\"\",\"a\\\\b\",\"\"");

  PASSWDREC p{};
  PASSWD_Init(p);
  SetField(p.PASSWD_Id, "xy      ");
  EXPECT_EQ(PASSWD_Csv_Header(), "PASSWD_Id,Password,Subnummer,At");
  EXPECT_EQ(PASSWD_Csv_Line(p), "\"xy\",\"\",\"\",\"\"") << "null number and time show empty";
  p.Subnummer = 3;
  p.At = DBDATI{2003, 7, 12, 8, 5, 9, 0, 42};
  // Microseconds are padded to six digits, so 42 becomes 000042.
  EXPECT_EQ(PASSWD_Csv_Line(p), "\"xy\",\"\",\"3\",\"2003-07-12-08.05.09.000042\"");
}

}  // namespace
