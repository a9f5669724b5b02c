/*
 * Checks the client's text helpers: bounded copying, two kinds of comparison, building LIKE
 * patterns and padding. Most tests run a table of inputs and expected results through one
 * function. The copy test also captures the messages and guards the bytes behind the target.
 */
#include "client/text_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client_test_support.h"

namespace {

// Only the loss of something other than blanks is reported: 13 characters ending in blanks shrink
// to 5 silently, while "abcdef  " is reported with its full length of 8.
TEST(MyStrncpy, DropsSurplusBlanksAndCutsLongTexts) {
  struct Case {
    const char* source;
    int size;
    const char* copied;
    const char* message;
  } cases[] = {
      {"abc          ", 5, "abc  ", ""},
      {"abcdef", 5, "abcde", "(my_strncpy): String too long (strlen = 6; size = 5)!\n"},
      {"abcdef  ", 5, "abcde", "(my_strncpy): String too long (strlen = 8; size = 5)!\n"},
      {"ab", 5, "ab", ""},
      {"abcde", 5, "abcde", ""},
      {"  ", 0, "", ""},
      {"", 3, "", ""},
  };
  for (const Case& c : cases) {
    test_support::CapturedErrors messages;
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    my_strncpy(buffer, c.source, c.size);
    EXPECT_STREQ(buffer, c.copied) << '"' << c.source << '"';
    // The target needs size + 1 bytes, the last for the terminator, so the byte after that must
    // still be '#'.
    EXPECT_EQ(buffer[c.size + 1], '#') << "wrote beyond size + 1 bytes";
    EXPECT_EQ(messages.Take(), c.message) << '"' << c.source << '"';
  }
}

TEST(StrEqual, IgnoresTrailingBlanksOnly) {
  struct Case {
    const char* a;
    const char* b;
    int equal;
  } cases[] = {
      {"abc", "abc   ", 1}, {"abc   ", "abc", 1}, {"abc", "abc", 1}, {"", "  ", 1},
      {"abc", "abcd", 0},   {"abc", "ab c", 0},   {"abc", "ABC", 0}, {" abc", "abc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(STR_Equal(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

// Bytes compare as signed, so 0xE4 counts as -28 and sorts before 'A' (65). The literal "\xDC"
// "ber" is split because b and e are hex digits and would be read as part of the escape.
TEST(StrCompare, FoldsAsciiCaseAndUpperCaseUmlauts) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"meier", "MEIER", 0},
      {"\xC4rger", "Arger", 0},  // upper-case A-umlaut as A
      {"\xD6l", "ol", 0},        // O-umlaut as O, after upper-casing o
      {"\xDC"
       "ber",
       "Uber", 0},                     // U-umlaut as U
      {"m\xFCller", "M\xDCLLER", -1},  // lower-case umlauts are not folded
      {"\xE4", "A", -1},               // and sort before ASCII (signed bytes)
      {"\x80", "a", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"b", "A", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STR_Compare(c.a, c.b), c.order) << c.a << "|" << c.b;
    // Swapping the arguments must give exactly the negated result, as sorting relies on a
    // consistent order.
    EXPECT_EQ(STR_Compare(c.b, c.a), -c.order) << c.b << "|" << c.a;
  }
}

// Stars are replaced one by one and never merged with the outer signs, so "*" becomes "%%%". An
// empty text gives "%%", which matches any name.
TEST(MakeLikePattern, AlwaysWrapsAndTurnsStarsIntoPercent) {
  const std::string name34(34, 'n');
  const std::string name35(35, 'n');
  struct Case {
    std::string text;
    std::string pattern;
  } cases[] = {
      {"mei", "%mei%"},
      {"m*r", "%m%r%"},
      {"*ller", "%%ller%"},
      {"*", "%%%"},
      {"", "%%"},
      // Longer than the name column once wrapped: still a part of names.
      {name34, "%" + name34 + "%"},
      {name35, "%" + name35 + "%"},
      {name34 + "*", "%" + name34 + "%%"},
  };
  for (const Case& c : cases) EXPECT_EQ(Make_LikePattern(c.text), c.pattern) << c.text;
}

// A text already wider than the width comes back uncut.
TEST(PadString, PadsToTheWidthOnly) {
  EXPECT_EQ(Pad_String("ab", 5), "ab   ");
  EXPECT_EQ(Pad_String("abcdef", 3), "abcdef");
  EXPECT_EQ(Pad_String("", 2), "  ");
}

}  // namespace
