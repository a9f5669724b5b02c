// The rules an entry from a file must meet to be taken as it stands.
#include "exchange/holdable.h"

#include <gtest/gtest.h>

#include "app/console_input.h"

namespace {

using exchange::Entry;
using exchange::MakeHoldable;

// The counter is an int so that it can pass 255 and end the loop, where a uint8_t would wrap to 0.
// Equality over all 256 bytes binds both sides: a character added to one rule alone fails here.
TEST(Holdable, FieldCharactersAreExactlyThoseTheFieldEntryAccepts) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(exchange::FieldCharacterAllowed(static_cast<uint8_t>(c)),
              Char_Allowed(kFieldCharacters, c) == 1)
        << "byte " << c;
  }
}

// Fields are given in index order, and those a case leaves out are empty strings.
struct HoldCase {
  const char* what;
  std::array<std::string, exchange::kFieldCount> utf8;
  std::string reason;  // empty: taken
};

TEST(Holdable, EachRuleRefusesWithItsReasonAndNothingIsCut) {
  // 35 is the longest name taken, so a check that counted bytes would refuse this one.
  const std::string umlaut_name = "\xC3\xA4" + std::string(34, 'x');  // 35 characters, 36 bytes
  const HoldCase cases[] = {
      {"plain", {"Meier, Hans", "089 1", "", "", "h@m.de", "ok"}, ""},
      {"umlauts count as one character each", {umlaut_name}, ""},
      {"trailing blanks are no part of a value", {"Meier   ", "1  "}, ""},
      {"empty name", {"", "089 1"}, "no name"},
      {"blank name", {"   "}, "no name"},
      {"name of 36", {std::string(36, 'n')}, "Name has 36 characters, more than 35"},
      {"mobile of 26",
       {"M", "", "", std::string(26, '1')},
       "Mobile has 26 characters, more than 25"},
      {"euro sign",
       {"M", "", "", "", "", "5 \xE2\x82\xAC"},
       "Comment holds U+20AC, which the console's code page lacks"},
      {"e acute is in the code page but no field character",
       {"Ren\xC3\xA9"},
       "Name holds U+00E9, which a field may not hold"},
      {"line end",
       {"M", "", "", "", "", "a\nb"},
       "Comment holds a line end, which a field may not hold"},
      {"colon", {"M", "", "", "", "mailto:x"}, "Email holds U+003A, which a field may not hold"},
      {"broken UTF-8", {"M\xC3"}, "Name is not valid UTF-8"},
      {"overlong UTF-8", {"M\xC0\xAF"}, "Name is not valid UTF-8"},
  };
  for (const HoldCase& c : cases) {
    Entry entry;
    EXPECT_EQ(MakeHoldable(c.utf8, entry), c.reason) << c.what;
    // An entry that was taken must also pass HoldProblem, so the two checks cannot disagree about
    // it.
    if (c.reason.empty()) {
      EXPECT_EQ(exchange::HoldProblem(entry), "") << c.what;
    }
  }
  Entry entry;
  // Seven UTF-8 bytes become three: C3 BC turns into 81, C3 9F into E1, and the two trailing
  // blanks go.
  ASSERT_EQ(MakeHoldable({"M\xC3\xBC\xC3\x9F  ", "1 "}, entry), "");
  EXPECT_EQ(entry.fields[exchange::kName], "M\x81\xE1");
  EXPECT_EQ(entry.fields[exchange::kPrivate], "1");
}

}  // namespace
