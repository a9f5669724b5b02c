// The directory and password commands as the user sees them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/program_runner.h"

namespace {

using testsupport::ProgramResult;
using testsupport::Sandbox;

const std::string kEngineBanner = "Tamrin-SQL-database 2.0.1\n";
const std::string kAdd = "# Name: # Private: # Office: # Handy: # Email: # Comment: ";

// What the program printed from its first prompt up to its last one: what
// the commands printed, without the start-up and without the save at the end.
std::string Commands(const ProgramResult& r) {
  size_t first = r.out.find("> ");
  size_t last = r.out.rfind("> ");
  if (first == std::string::npos) return r.out;
  return r.out.substr(first, last + 2 - first);
}

void ExpectNormalEnd(const ProgramResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
}

TEST(Directory, EntriesThroughEveryCommand) {
  Sandbox box;
  ProgramResult r = box.Run(
      // add, also with a name that exists and a name with an apostrophe
      "a\nMeier\n030 1\n\n0170\nm@x.de\n\n"
      "a\nO'Neil\n\n\n\n\n\n"
      "a\nMeier\n2\n\n\n\n\nMeierhans\n"
      "l\nei\n"
      "f\nMeier\n"
      "f\nO'N\n"
      // change: two matches, then the full name; another entry's name is refused
      "c\nMei\nMeier\nMeierhans\n\n\n\n\nnew comment\nMeyer\n"
      // keeping the entry's own name is fine
      "c\nO'Neil\n\n\n\n\n\nit's me\n"
      "f\nO'\n"
      "d\nMeyer\nn\n"
      "d\nO'Neil\ny\n"
      "t\n"
      "l\n*\n"
      "f\nMeyer\n"
      "f\nxyz\n"
      "q\n");
  EXPECT_EQ(Commands(r),
            "> " + kAdd +
                "item added\n"  //
                "> " +
                kAdd +
                "item added\n"  //
                "> " +
                kAdd +
                "# Name: (Meier) item added\n"
                "> # Name? [Meier]\t[Meierhans]\t\n[O'Neil]\t\nfound 3 items\n"
                "> # Name? Meier:\n  Private: 030 1\n  Handy:   0170\n  Email:   m@x.de\n"
                "Meierhans:\n  Private: 2\n\nfound 2 items\n"
                "> # Name? O'Neil:\n\nfound 1 items\n"
                "> # Name? [Meier]\t[Meierhans]\t\n# Name? [Meier]\t\n"
                "# Name: (Meier) # Private: (030 1) # Office: # Handy: (0170) # Email: (m@x.de) "
                "# Comment: # Name: (Meierhans) item changed\n"
                "> # Name? [O'Neil]\t\n# Name: (O'Neil) # Private: # Office: # Handy: # Email: "
                "# Comment: item changed\n"
                "> # Name? O'Neil:\n  Comment: it's me\n\nfound 1 items\n"
                "> # Name? [Meyer]\t\nAre you sure? (y/n) "
                "> # Name? [O'Neil]\t\nAre you sure? (y/n) item deleted\n"
                "> 2 entries\n"
                "> # Name? [Meierhans]\t[Meyer]\t\nfound 2 items\n"
                "> # Name? Meyer:\n  Private: 030 1\n  Handy:   0170\n  Email:   m@x.de\n"
                "  Comment: new comment\n\nfound 1 items\n"
                "> # Name? found 0 items\n"
                "> ");
  EXPECT_EQ(r.err, kEngineBanner);
  ExpectNormalEnd(r);
}

TEST(Directory, CommandsGivenUpWithQChangeNothing) {
  Sandbox box;
  ProgramResult r = box.Run(
      "a\nX\n\n\n\nq\n"          // at "# Email: "
      "a\nMeier\n\n\n\n\n\n"     //
      "a\nMeier\n\n\n\n\n\nq\n"  // at the repeated name
      "c\nq\n"                   // at the selection
      "c\nMeier\n   \nq\n"       // a name of blanks is asked again
      "d\nnobody\nq\n"           //
      "t\nq\n");
  EXPECT_EQ(Commands(r),
            "> " + kAdd.substr(0, kAdd.find("# Comment: ")) + "> " + kAdd + "item added\n> " +
                kAdd +
                "# Name: (Meier) > # Name? > # Name? "
                "[Meier]\t\n# Name: (Meier) # Name: > # Name? # Name? > 1 entries\n> ");
  ExpectNormalEnd(r);
}

TEST(Directory, IdentifiersNeverNeedQuoting) {
  Sandbox box;
  std::string input;
  constexpr int kEntries = 60;
  for (int i = 0; i < kEntries; ++i) input += "a\nName" + std::to_string(i) + "\n\n\n\n\n\n";
  input += "g\nSELECT TELNR_ID FROM TELNR\nq\nq\n";
  ProgramResult r = box.Run(input);
  size_t header = r.out.find("TELNR_ID\n");
  size_t end = r.out.find("sql-command successfully evaluated " + std::to_string(kEntries));
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::istringstream ids(r.out.substr(header + 9, end - header - 9));
  int count = 0;
  for (std::string id; std::getline(ids, id); ++count) {
    EXPECT_LE(id.size(), 8u);
    EXPECT_EQ(id.find_first_of("%'\\;@\",/"), std::string::npos) << id;
  }
  EXPECT_EQ(count, kEntries);
}

TEST(PasswordCommands, SetAndClearedWithinOneRun) {
  Sandbox box;
  ProgramResult r = box.Run(
      "n\nabc\npass1234\n"
      "n\nother-pw\n"
      "g\nSELECT SUBNUMMER, PASSWORD FROM PASSWD\nq\n"
      "r\n"
      "g\nSELECT COUNT(*) FROM PASSWD\nq\n"
      "q\n");
  const std::string out = Commands(r);
  EXPECT_TRUE(out.starts_with(
      "> # New Password: string too small (min = 4)!\n# New Password: \npassword changed\n"
      "> # New Password: \npassword changed\n"
      "> # SQL-command? SUBNUMMER, PASSWORD\n1, 1$"))
      << out;
  EXPECT_TRUE(
      out.ends_with("sql-command successfully evaluated 1 items\n# SQL-command? "
                    "> password cleared\n"
                    "> # SQL-command? COUNT(*)\n0\nsql-command successfully evaluated 1 items\n"
                    "# SQL-command? > "))
      << out;
  // The typed password shows nowhere, neither on the screen nor in the table.
  for (const char* typed : {"pass1234", "other-pw"}) {
    EXPECT_EQ(r.out.find(typed), std::string::npos);
    EXPECT_EQ(r.err.find(typed), std::string::npos);
  }
  EXPECT_EQ(r.err, kEngineBanner);
  ExpectNormalEnd(r);
}

}  // namespace
