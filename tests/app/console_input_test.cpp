/*
 * Drives the console input functions with scripted text and compares their results, the stored
 * text and both output streams. Each ConsoleScript holds the bytes to be typed; out() and err()
 * give what was printed and rest() what is still unread. The tests climb from the rule for one
 * character, through reading a line, to the questions that ask again until an answer fits. Input
 * that runs out before an answer ends a question as an abort or a no.
 */
#include "app/console_input.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/console_script.h"

namespace {

using test_support::ConsoleScript;

// Case counts in the command set: q is allowed, Q refused. The password set refuses ? and !, which
// the field set takes.
TEST(CharAllowed, TheThreeSets) {
  const struct {
    std::string_view set;
    const char* allowed;
    const char* refused;
  } cases[] = {
      {kCommandCharacters, "qhtacdflsgienr ", "QbjkmopuvwxyzH1-\t"},
      {kFieldCharacters, "-+azAZmM/ _09*@.(),;'%=<>?!", "\"\\#&$:[]^`{}~|\t"},
      {kPasswordCharacters, "-+azAZ/ _09*@.(),;'%=<>", "?!\"\\#&$:"},
  };
  for (const auto& c : cases) {
    for (const char* p = c.allowed; *p; ++p) {
      EXPECT_TRUE(Char_Allowed(c.set, static_cast<unsigned char>(*p)))
          << c.set << " '" << *p << "'";
    }
    for (const char* p = c.refused; *p; ++p) {
      EXPECT_FALSE(Char_Allowed(c.set, static_cast<unsigned char>(*p)))
          << c.set << " '" << *p << "'";
    }
  }
}

// One letter has two codes: ä is 0x84 in code page 850 and 0xE4 in Windows-1252. Typed input
// carries the first, so the second must be refused, although 0xE4 is a letter of code page 850
// too.
TEST(CharAllowed, UmlautsMatchOnlyAsTheConsoleTypesThem) {
  const struct {
    int typed_cp850;
    int written_cp1252;
  } umlauts[] = {{0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6},
                 {0x81, 0xFC}, {0x9A, 0xDC}, {0xE1, 0xDF}};
  for (std::string_view set : {kFieldCharacters, kPasswordCharacters}) {
    for (const auto& u : umlauts) {
      EXPECT_TRUE(Char_Allowed(set, u.typed_cp850)) << std::hex << u.typed_cp850;
      EXPECT_FALSE(Char_Allowed(set, u.written_cp1252)) << std::hex << u.written_cp1252;
    }
    // Other code page 850 letters and the console's substitute stay out.
    for (int other : {0x82, 0x80, 0xFE, 0x00, 0xFF})
      EXPECT_FALSE(Char_Allowed(set, other)) << other;
  }
  EXPECT_FALSE(Char_Allowed(kCommandCharacters, 0x84));
}

// The ends belong to a range and the dash that forms it does not: b-d takes c and d but refuses a,
// e and the dash.
TEST(CharAllowed, RangesAndTheLeadingDash) {
  EXPECT_TRUE(Char_Allowed("-x", '-'));
  EXPECT_TRUE(Char_Allowed("x-", '-'));  // a dash that begins no range stands for itself
  EXPECT_FALSE(Char_Allowed("x-", 'y'));
  EXPECT_TRUE(Char_Allowed("b-d", 'c'));
  EXPECT_TRUE(Char_Allowed("b-d", 'd'));
  EXPECT_FALSE(Char_Allowed("b-d", 'a'));
  EXPECT_FALSE(Char_Allowed("b-d", 'e'));
  EXPECT_FALSE(Char_Allowed("b-d", '-'));
}

// The rest of the line, "cd", is consumed with it. Left unread, it would come back from the next
// call as a valid line, since c and d are command letters.
TEST(ReadLine, RefusedCharacterDropsTheLine) {
  ConsoleScript script("ta#cd\nq\n");
  std::string line;
  EXPECT_EQ(Read_Line(kCommandCharacters, line), -1);
  EXPECT_EQ(script.err(), "character '#' is not valid!\n");
  EXPECT_EQ(script.rest(), "q\n");
  EXPECT_EQ(Read_Line(kCommandCharacters, line), 1);
  EXPECT_EQ(line, "q");
}

// A control byte is shown as ^ and the byte with bit 0x40 flipped: 0x1B gives 0x5B, '[', and 0x7F
// gives 0x3F, '?'.
TEST(ReadLine, ARefusedCharacterIsShownSoThatItCannotActOnTheTerminal) {
  const struct {
    // A std::string, because a char pointer would lose the case of the single zero byte.
    std::string typed;
    const char* shown;
  } cases[] = {
      {"\x1B", "^["},   {"\r", "^M"},   {"\x7F", "^?"}, {std::string(1, '\0'), "^@"},
      {"\x07", "^G"},   {"\x1F", "^_"}, {"\t", "^I"},   {"#", "#"},
      {"\x9B", "\x9B"},  // code page 850 characters stay as they are
  };
  for (const auto& c : cases) {
    // ESC followed by "[2J" clears a terminal's screen. '[' is refused in a field too, so the
    // single message expected also shows that a line is reported once.
    ConsoleScript script("ab" + c.typed + "[2J\nq\n");
    std::string line;
    EXPECT_EQ(Read_Line(kFieldCharacters, line), -1);
    EXPECT_EQ(script.err(), std::string("character '") + c.shown + "' is not valid!\n");
    EXPECT_EQ(script.rest(), "q\n");
  }
}

// The 51 characters beyond the limit are dropped with their line; they must not turn up as the
// next one, which is "h".
TEST(ReadLine, OverLongLineKeepsItsFirst9999Characters) {
  std::string input = std::string(kLineBufferSize + 50, 'a') + "\nh\n";
  ConsoleScript script(input);
  std::string line;
  EXPECT_EQ(Read_Line(kFieldCharacters, line), kLineBufferSize - 1);
  EXPECT_EQ(line, std::string(kLineBufferSize - 1, 'a'));
  EXPECT_EQ(Read_Line(kFieldCharacters, line), 1);
  EXPECT_EQ(line, "h");
}

// Each read past the end gives "q" again, so a caller that loops for an answer meets its abort.
TEST(ReadLine, EndOfInputReadsAsQAndAnUnfinishedLastLineCounts) {
  ConsoleScript script("ab");
  std::string line;
  EXPECT_EQ(Read_Line(kFieldCharacters, line), 2);
  EXPECT_EQ(line, "ab");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Read_Line(kFieldCharacters, line), 1);
    EXPECT_EQ(line, "q");
  }
}

// One run of a question, shared by the field and password tests. Each prompt in out stands for one
// attempt.
struct FieldCase {
  const char* name;
  const char* input;
  // Both bounds are inclusive: max 5 takes 12345 and refuses 123456, min 3 takes abc and refuses
  // ab.
  int max, min;
  int result;
  const char* value;  // buffer when result is 1
  const char* out;
  const char* err;
};

// Length complaints go to out, refused characters to err. "q" aborts even when shorter than the
// minimum, and an empty line below the minimum repeats the prompt without a complaint.
TEST(InputField, LengthRulesAbortAndRefusedCharacters) {
  const FieldCase cases[] = {
      {"plain", "Meier\n", 35, 1, 1, "Meier", "N: ", ""},
      {"umlaut typed by the console", "M\x81ller\n", 35, 1, 1, "M\x81ller", "N: ", ""},
      {"q aborts", "q\n", 35, 1, 0, "", "N: ", ""},
      {"empty with min 0", "\n", 35, 0, 1, "", "N: ", ""},
      {"empty with min 1 asks again silently", "\n\nx\n", 35, 1, 1, "x", "N: N: N: ", ""},
      {"refused with min 0 asks again", "a#b\nnext\n", 35, 0, 1, "next",
       "N: N: ", "character '#' is not valid!\n"},
      {"refused with min 0, then an empty line", "\xE9\n\n", 35, 0, 1, "",
       "N: N: ", "character '\xE9' is not valid!\n"},
      {"refused with min 1 asks again", "a\"b\nok\n", 35, 1, 1, "ok",
       "N: N: ", "character '\"' is not valid!\n"},
      {"too long", "123456\n12345\n", 5, 1, 1, "12345", "N: string too long (max = 5)!\nN: ", ""},
      {"too small", "ab\nabc\n", 35, 3, 1, "abc", "N: string too small (min = 3)!\nN: ", ""},
      {"q beats the minimum", "q\n", 35, 4, 0, "", "N: ", ""},
      {"end of input", "", 35, 1, 0, "", "N: ", ""},
      {"end of input after too long", "123456\n", 5, 1, 0, "",
       "N: string too long (max = 5)!\nN: ", ""},
      {"end of input after a refused character", "#", 35, 1, 0, "",
       "N: N: ", "character '#' is not valid!\n"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleScript script(c.input);
    // Not empty at the start, so the cases that expect an empty value show that an empty line
    // clears the buffer.
    std::string buffer = "old";
    int result = Input_Field("N: ", buffer, c.max, c.min);
    EXPECT_EQ(result, c.result);
    if (result == 1) {
      EXPECT_EQ(buffer, c.value);
    }
    EXPECT_EQ(script.out(), c.out);
    EXPECT_EQ(script.err(), c.err);
  }
}

TEST(InputField, EmptyPromptShowsHash) {
  ConsoleScript script("x\n");
  std::string buffer;
  EXPECT_EQ(Input_Field("", buffer, 5, 0), 1);
  EXPECT_EQ(script.out(), "# ");
}

TEST(InputField, The36thCharacterIsTooLongForANameField) {
  ConsoleScript script(std::string(36, 'n') + "\n" + std::string(35, 'n') + "\n");
  std::string buffer;
  EXPECT_EQ(Input_Field("# Name? ", buffer, 35, 1), 1);
  EXPECT_EQ(buffer, std::string(35, 'n'));
  EXPECT_EQ(script.out(), "# Name? string too long (max = 35)!\n# Name? ");
}

// Read_Line keeps 9999 of the 20000 characters, still more than 80, and drops the others; a tail
// left unread would cause a second complaint.
TEST(InputField, OverLongLineIsReportedAsTooLong) {
  ConsoleScript script(std::string(20000, 'x') + "\nshort\n");
  std::string buffer;
  EXPECT_EQ(Input_Field("", buffer, 80, 0), 1);
  EXPECT_EQ(buffer, "short");
  EXPECT_EQ(script.out(), "# string too long (max = 80)!\n# ");
}

// An empty line takes the current value shown in brackets. A refused line must not count as empty,
// or a typing error would silently keep the old value.
TEST(InputFieldDefault, KeepsChangesOrAborts) {
  const struct {
    const char* name;
    const char* input;
    const char* current;
    int result;
    const char* value;
    const char* out;
    const char* err;
  } cases[] = {
      {"empty keeps", "\n", "0815", 1, "0815", "P: (0815) ", ""},
      {"new value", "4711\n", "0815", 1, "4711", "P: (0815) ", ""},
      {"no current value shown", "4711\n", "", 1, "4711", "P: ", ""},
      {"q aborts", "q\n", "0815", 0, "", "P: (0815) ", ""},
      {"too long asks again", "123456\n\n", "0815", 1, "0815",
       "P: (0815) string too long (max = 5)!\nP: (0815) ", ""},
      {"refused asks again, neither keeping nor changing", "12#4\n99\n", "0815", 1, "99",
       "P: (0815) P: (0815) ", "character '#' is not valid!\n"},
      {"end of input", "", "0815", 0, "", "P: (0815) ", ""},
      {"end of input after a refusal", "$\n", "0815", 0, "", "P: (0815) P: (0815) ",
       "character '$' is not valid!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleScript script(c.input);
    // Unlike any expected value, so keeping the current one has to copy it into the buffer.
    std::string buffer = "untouched";
    int result = Input_Field_Default("P: ", c.current, buffer, 5);
    EXPECT_EQ(result, c.result);
    if (result == 1) {
      EXPECT_EQ(buffer, c.value);
    }
    EXPECT_EQ(script.out(), c.out);
    EXPECT_EQ(script.err(), c.err);
  }
}

// Both arguments are one string: clearing the buffer before reading the current value would lose
// "Meier".
TEST(InputFieldDefault, CurrentValueMayBeTheBufferItself) {
  ConsoleScript script("\n");
  std::string value = "Meier";
  EXPECT_EQ(Input_Field_Default("", value, value, 35), 1);
  EXPECT_EQ(value, "Meier");
  EXPECT_EQ(script.out(), "# (Meier) ");
}

// One line end closes the question, whether it was accepted, aborted or ran out of input. A
// refused character adds none to out, so "ab?d" leaves two prompts side by side.
TEST(InputPassword, LengthRulesAndTheClosingLineEnd) {
  const FieldCase cases[] = {
      {"accepted", "geheim\n", 35, 4, 1, "geheim", "PW: \n", ""},
      {"too small asks again", "abc\nabcd\n", 35, 4, 1, "abcd",
       "PW: string too small (min = 4)!\nPW: \n", ""},
      {"too long asks again", "abcdef\nabcd\n", 5, 4, 1, "abcd",
       "PW: string too long (max = 5)!\nPW: \n", ""},
      {"q aborts", "q\n", 35, 4, 0, "", "PW: \n", ""},
      {"question mark is no password character", "ab?d\nabcd\n", 35, 4, 1, "abcd", "PW: PW: \n",
       "character '?' is not valid!\n"},
      {"empty with min 0", "\n", 35, 0, 1, "", "PW: \n", ""},
      {"end of input", "", 35, 4, 0, "", "PW: \n", ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleScript script(c.input);
    std::string buffer;
    int result = Input_Password("PW: ", buffer, c.max, c.min);
    EXPECT_EQ(result, c.result);
    if (result == 1) {
      EXPECT_EQ(buffer, c.value);
    }
    EXPECT_EQ(script.out(), c.out);
    EXPECT_EQ(script.err(), c.err);
  }
}

// Lines starting with neither y nor n are skipped, and capitals do not count: "Y", "N", then
// "nope" gives 0. The answering line is consumed to its end, so the next read starts at "rest".
TEST(AskYesNo, FirstCharacterOfALineDecides) {
  const struct {
    const char* input;
    int answer;
    const char* rest;
  } cases[] = {
      {"x\n\nyes please\nrest", 1, "rest"},
      {"n\nrest", 0, "rest"},
      {"Y\nN\nnope\n", 0, ""},
      {"", 0, ""},
      {"maybe\n\n", 0, ""},  // the input ends before an answer
      {"y", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ConsoleScript script(c.input);
    EXPECT_EQ(Ask_YesNo(), c.answer);
    EXPECT_EQ(script.rest(), c.rest);
    EXPECT_EQ(script.out(), "");
  }
}

}  // namespace
