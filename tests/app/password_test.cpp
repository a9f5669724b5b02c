/*
 * Checks the salted password text on its own, then the start-up check and the two password
 * commands against a real table supplied by the directory fixture. Row number 1 holds the hash of
 * the current password; rows with higher numbers record failed tries with their time. Each table
 * test places rows through AddRow, feeds typed answers through a ConsoleScript, runs one or more
 * commands and then looks at the printed text, the remaining rows and app_.changed. The console
 * script has to exist before the command runs, since the command reads its answers from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/password_hash.h"
#include "app/passwords.h"
#include "client/db_messages.h"
#include "platform/console.h"
#include "platform/console_hooks.h"
#include "tables/passwd_module.h"
#include "tests/support/console_script.h"
#include "tests/support/directory_fixture.h"

namespace {

using test_support::ConsoleScript;
using test_support::Trimmed;

// The text is 34 characters long: the prefix "1$" and 32 more from letters, digits, '-' and '_'.
// Because the salt differs per call, two hashes of one password cannot be compared as texts; only
// Password_Verify can tell whether they match.
TEST(PasswordHash, APrintableSaltedTextThatVerifiesOnlyItsPassword) {
  const std::string first = Password_Hash("geheim");
  const std::string second = Password_Hash("geheim");
  for (const std::string& hash : {first, second}) {
    EXPECT_EQ(hash.size(), 34u);
    EXPECT_TRUE(hash.starts_with("1$")) << hash;
    EXPECT_EQ(hash.find_first_not_of("1$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-_"),
              std::string::npos)
        << hash;
    EXPECT_EQ(hash.find("geheim"), std::string::npos);
    EXPECT_EQ(Password_Verify("geheim", hash), 1);
    // A trailing blank in the typed password counts, while trailing blanks after the stored hash,
    // as tested below, do not.
    EXPECT_EQ(Password_Verify("geheim ", hash), 0);
    EXPECT_EQ(Password_Verify("Geheim", hash), 0);
  }
  EXPECT_NE(first, second) << "a fresh salt every time";
  EXPECT_EQ(Password_Verify("geheim", first + "   "), 1) << "as the column pads it";
}

TEST(PasswordHash, DamagedOrForeignTextsNeverVerify) {
  const std::string hash = Password_Hash("geheim");
  std::string flipped = hash;
  // Picks a letter that differs from the present one, so the text is changed whatever the random
  // hash holds at this place.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  // In order: nothing, the prefix alone, one character short (33), one too many (35), another
  // leading digit, the prefix cut off, one changed character, and the password stored as plain
  // text.
  for (const std::string& stored :
       {std::string(), std::string("1$"), hash.substr(0, 33), hash + "A", "2$" + hash.substr(2),
        hash.substr(2), flipped, std::string("geheim")}) {
    EXPECT_EQ(Password_Verify("geheim", stored), 0) << stored;
  }
}

class Passwords : public test_support::DirectoryFixture {
 protected:
  // Stores a row with the given number and time as they are, so a test can build rows left by
  // earlier start-ups. A failed ASSERT leaves only this helper, not the calling test.
  void AddRow(int16_t subnummer, const std::string& password, DBDATI at) {
    PASSWDREC row{};
    PASSWD_Init(row);
    row.Subnummer = subnummer;
    SetField(row.Password, password);
    row.At = at;
    ASSERT_EQ(PASSWD_Load_Insert(row, handle()), 1) << DB_Messages_Text();
  }

  // Gives the numbers in the order PasswdRows returns the rows, so a test with several rows must
  // sort them before comparing.
  std::vector<int> Numbers() {
    std::vector<int> numbers;
    for (const PASSWDREC& row : PasswdRows()) numbers.push_back(row.Subnummer);
    return numbers;
  }

  // Stands for "no time" in the password row; the tries carry real times. The last field is
  // printed as six digits of a second's fraction, so 42 becomes .000042.
  static constexpr DBDATI kNull{1800, 1, 1, 0, 0, 0, 0, 0};
  static constexpr DBDATI kFirst{2003, 7, 12, 8, 5, 9, 0, 42};
  static constexpr DBDATI kSecond{2003, 7, 13, 23, 59, 0, 0, 7};
};

// Row 2 is a try and not a password, so no prompt appears, the typed line stays unread and the row
// is neither listed nor removed.
TEST_F(Passwords, WithoutAPasswordNothingIsAsked) {
  AddRow(2, "", kFirst);  // a try left without a password row stays as it is
  ConsoleScript console("secret\n");
  Check_Password(app_);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.rest(), "secret\n");
  EXPECT_EQ(Numbers(), std::vector<int>({2}));
  EXPECT_EQ(app_.changed, 0);
}

TEST_F(Passwords, EarlierTriesAreListedBeforeAndAfterTheRightPasswordThenRemoved) {
  // The tries are listed in the order the engine answers: newest row first.
  AddRow(3, "", kSecond);
  // Stored after row 3 and therefore listed before it, which is why the listing below starts with
  // kFirst.
  AddRow(2, "", kFirst);
  AddRow(1, Password_Hash("secret1"), kNull);
  ConsoleScript console("wrong\nsecret1\nh\n");
  Check_Password(app_);
  const std::string listing =
      "2 wrong passwords tried:\n"
      "  at 2003-07-12-08.05.09.000042\n"
      "  at 2003-07-13-23.59.00.000007\n";
  // The wrong answer given in between is not counted in the second listing: it still says 2, the
  // tries found at start-up.
  EXPECT_EQ(console.out(), listing + "# Password: \ninvalid password!\n# Password: \n" + listing +
                               "password ok\n");
  EXPECT_EQ(errors_->text(), "");
  EXPECT_EQ(Numbers(), std::vector<int>({1}));
  EXPECT_EQ(app_.changed, 1);
  EXPECT_EQ(console.rest(), "h\n");
}

// A new try gets the highest number plus one: with 1, 2 and 5 stored it gets 6, then 7. Once 32767
// is taken, one more would not fit in the 16-bit number, and the first free numbers are used
// instead, here 3 and 4.
TEST_F(Passwords, EachWrongTryIsStoredAboveTheHighestNumber) {
  const struct {
    const char* name;
    std::vector<int16_t> stored;
    std::vector<int> after_first, after_second;
  } cases[] = {
      {"tries of earlier start-ups", {2, 5}, {1, 2, 5, 6}, {1, 2, 5, 6, 7}},
      {"no earlier tries", {}, {1, 2}, {1, 2, 3}},
      {"the largest number taken", {2, 32767}, {1, 2, 3, 32767}, {1, 2, 3, 4, 32767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PASSWD_Delete_All(handle()), 1);
    AddRow(1, Password_Hash("secret1"), kNull);
    for (int16_t number : c.stored) AddRow(number, "", kFirst);
    // The table is looked at each time the next answer is about to be read.
    ConsoleScript console("");
    const std::string typed = "wrong-1\nwrong-2\nsecret1\n";
    size_t pos = 0;
    std::vector<std::vector<int>> seen;
    // A newline just before pos means the previous answer has been dealt with, so its row must
    // already be in the table. The end test comes first; otherwise a read after the last answer
    // would add a third snapshot.
    host::ConsoleSetInputSource([&]() -> int {
      if (pos == typed.size()) return host::kEndOfInput;
      if (pos > 0 && typed[pos - 1] == '\n') {
        std::vector<int> numbers = Numbers();
        std::sort(numbers.begin(), numbers.end());
        seen.push_back(numbers);
      }
      return static_cast<unsigned char>(typed[pos++]);
    });
    Check_Password(app_);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{c.after_first, c.after_second}));
    EXPECT_EQ(errors_->text(), "");
    EXPECT_EQ(Numbers(), std::vector<int>({1}));
    errors_->clear();
  }
}

// "abc" is below the minimum of 4 and is asked again without counting as a wrong password. The two
// real tries are removed without a listing, as no earlier start-up left any.
TEST_F(Passwords, WrongTriesOfThisStartUpDoNotSurviveTheRightPassword) {
  AddRow(1, Password_Hash("secret1"), kNull);
  ConsoleScript console("abo\naehux5\nrsmis5\nqggmeg6\n");
  Check_Password(app_);
  EXPECT_EQ(console.out(),
            "# Password: string too small (min = 4)!\n"
            "# Password: \ninvalid password!\n"
            "# Password: \ninvalid password!\n"
            "# Password: \npassword ok\n");
  EXPECT_EQ(errors_->text(), "");
  EXPECT_EQ(Numbers(), std::vector<int>({1}));
  EXPECT_EQ(app_.changed, 1);
}

TEST_F(Passwords, ADamagedTimeIsListedWithoutFormattingIt) {
  AddRow(1, Password_Hash("secret1"), kNull);
  AddRow(3, "", kFirst);
  // Year, month, day, hour and fraction are all out of range; the row must still be counted and
  // listed.
  AddRow(2, "", DBDATI{20000, 13, 40, 99, 0, 0, 0, -5});
  ConsoleScript console("secret1\n");
  Check_Password(app_);
  const std::string listing =
      "2 wrong passwords tried:\n"
      "  at (invalid time)\n"
      "  at 2003-07-12-08.05.09.000042\n";
  EXPECT_EQ(console.out(), listing + "# Password: \n" + listing + "password ok\n");
}

// Both "q" and the end of the input end the program with code 1. EXPECT_EXIT runs the block in a
// child process, so the test itself goes on.
TEST_F(Passwords, GivingUpAtThePromptEndsTheProgram) {
  AddRow(1, Password_Hash("secret1"), kNull);
  for (const char* input : {"wrong\nq\n", ""}) {
    SCOPED_TRACE(input);
    EXPECT_EXIT(
        {
          ConsoleScript console(input);
          Check_Password(app_);
        },
        testing::ExitedWithCode(1), "");
  }
}

TEST_F(Passwords, NewPasswordIsStoredOnlyAsItsHash) {
  {
    ConsoleScript console("abc\nfirst-pw\n");
    Cmd_NewPassword(app_);
    EXPECT_EQ(console.out(),
              "# New Password: string too small (min = 4)!\n# New Password: \npassword changed\n");
  }
  std::vector<PASSWDREC> rows = PasswdRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Subnummer, 1);
  const std::string first_hash = Trimmed(rows[0].Password);
  // Kept to show further down that a second change updates this row rather than deleting it and
  // inserting another.
  const std::string password_row_id = rows[0].PASSWD_Id;
  EXPECT_EQ(Password_Verify("first-pw", first_hash), 1);
  EXPECT_EQ(first_hash.find("first-pw"), std::string::npos);
  EXPECT_EQ(app_.changed, 1);

  AddRow(2, "", kFirst);
  {
    ConsoleScript console("second-pw\n");
    Cmd_NewPassword(app_);
    EXPECT_EQ(console.out(), "# New Password: \npassword changed\n");
  }
  rows = PasswdRows();
  ASSERT_EQ(rows.size(), 2u) << "the password row is replaced, the try stays";
  EXPECT_EQ(Password_Verify("second-pw", Trimmed(rows[0].Password)), 1);
  EXPECT_EQ(Password_Verify("first-pw", Trimmed(rows[0].Password)), 0);
  EXPECT_EQ(rows[0].PASSWD_Id, password_row_id) << "the same row, changed in place";

  // Cleared so that the abandoned change below can be seen to leave it at 0. Here "q" only leaves
  // the command, and it is not reported as too short.
  app_.changed = 0;
  {
    ConsoleScript console("q\n");
    Cmd_NewPassword(app_);
    EXPECT_EQ(console.out(), "# New Password: \n");
  }
  EXPECT_EQ(app_.changed, 0);
  EXPECT_EQ(Password_Verify("second-pw", Trimmed(PasswdRows()[0].Password)), 1);
  EXPECT_EQ(errors_->text(), "");
}

TEST_F(Passwords, ClearRemovesThePasswordAndEveryTry) {
  AddRow(1, Password_Hash("secret1"), kNull);
  AddRow(2, "", kFirst);
  ConsoleScript console("");
  Cmd_ClearPassword(app_);
  EXPECT_EQ(console.out(), "password cleared\n");
  EXPECT_TRUE(PasswdRows().empty());
  EXPECT_EQ(app_.changed, 1);
}

}  // namespace
