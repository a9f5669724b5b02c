// The directory and password commands as the user sees them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/support/program_runner.h"

namespace {

using test_support::ExpectNormalEnd;
using test_support::kBanner;
using test_support::kEngineBanner;
using test_support::kHelp;
using test_support::ProgramResult;
using test_support::Sandbox;

const std::string kAdd = "# Name: # Private: # Office: # Handy: # Email: # Comment: ";

// What the program printed from its first prompt up to its last one: what
// the commands printed, without the start-up and without the save at the end.
std::string Commands(const ProgramResult& r) {
  size_t first = r.out.find("> ");
  size_t last = r.out.rfind("> ");
  if (first == std::string::npos) return r.out;
  return r.out.substr(first, last + 2 - first);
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

// The lines typed, each with its line end.
std::string Typed(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Directory, NamePartsAnywhereAndNamesOfTheFullWidthAreFound) {
  const std::string name35 = "Maximilian Alexander von Hohenstein";
  const std::string name34 = "Bartholomew Fitzgerald-Hohenberger";
  ASSERT_EQ(name35.size(), 35u);
  ASSERT_EQ(name34.size(), 34u);
  // Two 34-character parts of the 35-character name, neither a full name.
  const std::string head = name35.substr(0, 34);
  const std::string tail = name35.substr(1);
  // Enter at the five fields after the name.
  const std::string empty_fields = "\n\n\n\n\n";
  Sandbox box;
  ProgramResult r = box.Run(Typed({
      "a\nMuller" + empty_fields,
      "a\nHeller" + empty_fields,
      "a\n" + name35 + empty_fields,
      "a\n" + name34 + empty_fields,
      "l\n*ller",                         // "*" at the start of the part
      "f\nM*ll*",                         //
      "f\n" + name34,                     // a whole name one short of the column
      "l\n" + tail,                       //
      "c\n" + tail + "\n\n0711\n\n\n\n",  // selected by a part, then changed
      "f\n" + head,                       //
      "d\n" + head + "\ny",               //
      "l\nMaxi",                          //
      "q",
  }));
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += "> " + kAdd + "item added\n";
  expected += "> # Name? [Heller]\t\n[Muller]\t\nfound 2 items\n";
  expected += "> # Name? Muller:\n\nfound 1 items\n";
  expected += "> # Name? " + name34 + ":\n\nfound 1 items\n";
  expected += "> # Name? [" + name35 + "]\t\nfound 1 items\n";
  expected += "> # Name? [" + name35 + "]\t\n# Name: (" + name35 +
              ") # Private: # Office: # Handy: # Email: # Comment: item changed\n";
  expected += "> # Name? " + name35 + ":\n  Private: 0711\n\nfound 1 items\n";
  expected += "> # Name? [" + name35 + "]\t\nAre you sure? (y/n) item deleted\n";
  expected += "> # Name? found 0 items\n> ";
  EXPECT_EQ(Commands(r), expected);
  EXPECT_EQ(r.err, kEngineBanner);
  ExpectNormalEnd(r);
}

TEST(Directory, ARefusedCharacterInAnOptionalFieldAsksForTheFieldAgain) {
  Sandbox box;
  ProgramResult r = box.Run(Typed({
      "a\nMeier\n030 1\n\n",
      "\x1B[2Jm@x.de",  // at "# Email: ": a control sequence
      "m@x.de",
      "comm\xE9nt",  // at "# Comment: "
      "comment",
      "f\nMeier",
      "c\nMeier\n\n\n\n\n",
      "\x7F",  // at "# Comment: (comment) ": neither kept nor emptied
      "",
      "f\nMeier",
      "q",
  }));
  const std::string shown = "Meier:\n  Private: 030 1\n  Email:   m@x.de\n  Comment: comment\n\n";
  EXPECT_EQ(Commands(r),
            "> # Name: # Private: # Office: # Handy: # Email: # Email: # Comment: # Comment: "
            "item added\n"
            "> # Name? " +
                shown +
                "found 1 items\n"
                "> # Name? [Meier]\t\n# Name: (Meier) # Private: (030 1) # Office: # Handy: "
                "# Email: (m@x.de) # Comment: (comment) # Comment: (comment) item changed\n"
                "> # Name? " +
                shown + "found 1 items\n> ");
  EXPECT_EQ(r.err, kEngineBanner +
                       "character '^[' is not valid!\n"
                       "character '\xE9' is not valid!\n"
                       "character '^?' is not valid!\n");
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

// The listing of recorded tries, each with its time.
std::string TriesPattern(int count) {
  std::string pattern = std::to_string(count) + " wrong passwords tried:\n";
  for (int i = 0; i < count; ++i)
    pattern += "  at [0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}\\.[0-9]{6}\n";
  return pattern;
}

// A text that a pattern matches as it stands.
std::string Literal(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

TEST(PasswordStartUp, WrongTriesAreRecordedAndListedAtTheNextStartUp) {
  Sandbox box;
  const std::string saved = test_support::SavedText(box);
  ProgramResult set = box.Run("n\npass1234\nq\n");
  EXPECT_TRUE(set.out.ends_with("password changed\n> " + saved)) << set.out;

  // Two wrong tries, then giving up: the directory is saved with the tries.
  ProgramResult given_up = box.Run("wrong-1\nwrong-2\nq\n");
  EXPECT_EQ(given_up.out, kBanner +
                              "# Password: \ninvalid password!\n# Password: \n"
                              "invalid password!\n# Password: \n" +
                              saved);
  EXPECT_EQ(given_up.err, kEngineBanner);
  ExpectNormalEnd(given_up);

  // Two more start-ups given up after wrong tries: every try is recorded,
  // those of the earlier start-ups stay and are listed.
  const std::string wrong = "# Password: \ninvalid password!\n";
  ProgramResult again = box.Run("wrong-3\nwrong-4\nwrong-5\nq\n");
  EXPECT_TRUE(Matches(again.out, Literal(kBanner) + TriesPattern(2) + "(" + Literal(wrong) +
                                     "){3}# Password: \n" + Literal(saved)))
      << again.out;
  EXPECT_EQ(again.err, kEngineBanner);
  ProgramResult third = box.Run("wrong-6\nq\n");
  EXPECT_TRUE(Matches(third.out, Literal(kBanner) + TriesPattern(5) + Literal(wrong) +
                                     "# Password: \n" + Literal(saved)))
      << third.out;
  EXPECT_EQ(third.err, kEngineBanner);

  // The right password: the tries are listed before and after it, then gone.
  ProgramResult right = box.Run("pass1234\nq\n");
  EXPECT_TRUE(Matches(right.out, Literal(kBanner) + TriesPattern(6) + "# Password: \n" +
                                     TriesPattern(6) +
                                     Literal("password ok\n0 entries\n" + kHelp + "> " + saved)))
      << right.out;
  ProgramResult clean = box.Run("pass1234\nq\n");
  EXPECT_EQ(clean.out, kBanner + "# Password: \npassword ok\n0 entries\n" + kHelp + "> ");
  ExpectNormalEnd(clean);
}

TEST(PasswordStartUp, ClearedPasswordIsNotAskedAgain) {
  Sandbox box;
  box.Run("a\nO'Neil\n\n\n\n\n\nn\npass1234\nq\n");
  ProgramResult cleared = box.Run("pass1234\nr\nq\n");
  EXPECT_TRUE(cleared.out.find("password ok\n1 entries\n") != std::string::npos) << cleared.out;
  ProgramResult open = box.Run("f\nO'N\nq\n");
  EXPECT_EQ(open.out, test_support::StartText(1) + "> # Name? O'Neil:\n\nfound 1 items\n> ");
  ExpectNormalEnd(open);
}

}  // namespace
