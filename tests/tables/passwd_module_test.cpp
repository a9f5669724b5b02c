/*
 * Exercises the PASSWD functions against the fixture's database, with rows made by Add and read
 * back through PasswdRows. The row with Subnummer 1 holds the password, while higher numbers stand
 * for attempts, and the set and delete functions tested here tell the two apart by that number. A
 * record has to go through PASSWD_Init before its fields are set. Success is a return value of 1,
 * with row counts reported separately.
 */
#include "tables/passwd_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/db_messages.h"
#include "client/value_strings.h"
#include "tests/support/directory_fixture.h"

namespace {

using test_support::Trimmed;

class PasswdModule : public test_support::DirectoryFixture {
 protected:
  // Returns the record after the insert, so callers can use the PASSWD_Id it now holds. The
  // default time of 1800-01-01 counts as null for IsNullDati.
  PASSWDREC Add(int16_t subnummer, const char* password = "",
                DBDATI at = DBDATI{1800, 1, 1, 0, 0, 0, 0, 0}) {
    PASSWDREC record{};
    PASSWD_Init(record);
    record.Subnummer = subnummer;
    SetField(record.Password, password);
    record.At = at;
    EXPECT_EQ(PASSWD_Insert(record, handle()), 1) << DB_Messages_Text();
    return record;
  }
};

TEST_F(PasswdModule, RowsRoundTripWithTheirNumberAndTime) {
  const DBDATI at{2003, 7, 12, 8, 5, 9, 0, 42};
  PASSWDREC password = Add(1, "1$hash");
  PASSWDREC attempt = Add(2, "", at);
  std::vector<PASSWDREC> rows = PasswdRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].PASSWD_Id, password.PASSWD_Id);
  EXPECT_EQ(Trimmed(rows[0].Password), "1$hash");
  EXPECT_EQ(rows[0].Subnummer, 1);
  EXPECT_TRUE(IsNullDati(rows[0].At));
  EXPECT_STREQ(rows[1].PASSWD_Id, attempt.PASSWD_Id);
  EXPECT_EQ(Trimmed(rows[1].Password), "");
  EXPECT_EQ(rows[1].Subnummer, 2);
  EXPECT_EQ(std::memcmp(&rows[1].At, &at, sizeof at), 0);

  PASSWDREC by_number{};
  PASSWD_Init(by_number);
  by_number.Subnummer = 2;
  ASSERT_EQ(PASSWD_Get_Subnummer(by_number, handle()), 1);
  EXPECT_EQ(by_number.At.microseconds, 42);
  PASSWDREC by_id{};
  PASSWD_Init(by_id);
  PASSWD_Copy_Key(by_id, password);
  ASSERT_EQ(PASSWD_Get_Id(by_id, handle()), 1);
  EXPECT_EQ(Trimmed(by_id.Password), "1$hash");

  // The earlier read filled the whole record, so the search number is set again before it serves
  // the select.
  by_number.Subnummer = 2;
  ASSERT_EQ(PASSWD_Select_Subnummer(by_number, handle()), 1);
  int found = 0;
  while (PASSWD_Fetch_Subnummer(by_number)) ++found;
  EXPECT_EQ(found, 1);
  EXPECT_EQ(errors_->text(), "");
}

// Subnummer is unique: the attempts to insert all fail on the number itself, and the table keeps
// its single row.
TEST_F(PasswdModule, AnAttemptNumberInUseIsNotRecorded) {
  Add(2);
  PASSWDREC again{};
  PASSWD_Init(again);
  again.Subnummer = 2;
  EXPECT_EQ(PASSWD_Insert(again, handle()), 0);
  EXPECT_EQ(errors_->text(), "PASSWD_Insert: Insert not possible (100 tries)\n");
  EXPECT_EQ(PasswdRows().size(), 1u);
}

TEST_F(PasswdModule, SetPasswordChangesOnlyThePasswordRow) {
  PASSWDREC record{};
  PASSWD_Init(record);
  SetField(record.Password, "1$new");
  // Starting at -1 proves that the call writes the count: an update that hits no row still returns
  // 1 and sets 0.
  int count = -1;
  EXPECT_EQ(PASSWD_Set_Password(record, handle(), count), 1);
  EXPECT_EQ(count, 0) << "no password row yet";

  Add(1, "1$old");
  Add(2);
  EXPECT_EQ(PASSWD_Set_Password(record, handle(), count), 1) << DB_Messages_Text();
  EXPECT_EQ(count, 1);
  std::vector<PASSWDREC> rows = PasswdRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Trimmed(rows[0].Password), "1$new");
  EXPECT_EQ(Trimmed(rows[1].Password), "");
}

TEST_F(PasswdModule, DeleteAttemptsKeepsThePasswordRow) {
  int count = -1;
  Add(1, "1$pw");
  EXPECT_EQ(PASSWD_Delete_Attempts(handle(), count), 1);
  EXPECT_EQ(count, 0);
  Add(2);
  Add(3);
  EXPECT_EQ(PASSWD_Delete_Attempts(handle(), count), 1);
  EXPECT_EQ(count, 2);
  std::vector<PASSWDREC> rows = PasswdRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Subnummer, 1);
}

TEST_F(PasswdModule, UpdateDeleteAndDeleteAll) {
  PASSWDREC record = Add(1, "1$a");
  Add(2);
  // The table still holds number 1 here, so the update can only find its row by PASSWD_Id, which
  // Add left in the record.
  record.Subnummer = 5;
  ASSERT_EQ(PASSWD_Update(record, handle()), 1) << DB_Messages_Text();
  PASSWDREC read{};
  PASSWD_Init(read);
  read.Subnummer = 5;
  ASSERT_EQ(PASSWD_Get_Subnummer(read, handle()), 1);
  EXPECT_EQ(Trimmed(read.Password), "1$a");
  ASSERT_EQ(PASSWD_Delete(read, handle()), 1);
  EXPECT_EQ(PasswdRows().size(), 1u);
  ASSERT_EQ(PASSWD_Delete_All(handle()), 1);
  EXPECT_EQ(PasswdRows().size(), 0u);
}

}  // namespace
