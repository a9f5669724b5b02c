/*
 * Feeds whole scripts of typed lines to the program and compares its two output streams with exact
 * text. Typed input is not echoed there, so answers follow the prompts directly and the number of
 * "> " prompts shows how many lines were read. The last prompt belongs to the "q" or the end of
 * input that ends the loop. Refused characters are reported on the error stream, behind the
 * engine's banner.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using test_support::ExpectNormalEnd;
using test_support::kEngineBanner;
using test_support::kHelp;
using test_support::ProgramResult;
using test_support::Sandbox;

// What a fresh start prints before the first prompt.
const std::string kStart = test_support::StartText(0);

TEST(CommandLoop, HelpAndQuit) {
  Sandbox box;
  ProgramResult r = box.Run("h\nq\n");
  EXPECT_EQ(r.out, kStart + "> " + kHelp + "> ");
  EXPECT_EQ(r.err, kEngineBanner);
  ExpectNormalEnd(r);
}

TEST(CommandLoop, LinesThatAreNoCommand) {
  const struct {
    const char* input;
    std::string out_after_start;
    std::string err;
  } cases[] = {
      {" q\nq\n", "> unknown command!\n> ", ""},
      {"qq\nq\n", "> unknown command!\n> ", ""},
      {"h h\nq\n", "> unknown command!\n> ", ""},
      {"\n\nq\n", "> > > ", ""},  // empty lines: just the prompt again
      {"q   \n", "> ", ""},       // trailing blanks are removed
      {"Q\nq\n", "> > ", "character 'Q' is not valid!\n"},
      {"tQ q\nh\nq\n", "> > " + kHelp + "> ", "character 'Q' is not valid!\n"},  // rest dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Sandbox box;
    ProgramResult r = box.Run(c.input);
    EXPECT_EQ(r.out, kStart + c.out_after_start);
    EXPECT_EQ(r.err, kEngineBanner + c.err);
    ExpectNormalEnd(r);
  }
}

TEST(CommandLoop, EndOfInputEndsTheProgramLikeQ) {
  for (const char* input : {"", "h\n", "h", "\n\n"}) {
    SCOPED_TRACE(input);
    Sandbox box;
    ProgramResult r = box.Run(input);
    EXPECT_TRUE(r.out.starts_with(kStart));
    EXPECT_TRUE(r.out.ends_with("> "));
    ExpectNormalEnd(r);
  }
}

TEST(CommandLoop, AUtf8ConsoleSeesCp850AndGetsUtf8Back) {
  // "ü" is no command character; its refusal is shown as the console shows it.
  Sandbox box;
  // CP850 has no euro sign, so "€" comes back as the substitute '■', still as one character with
  // one message.
  ProgramResult r = box.Run("ü\n€\nq\n", {{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(r.err, kEngineBanner + "character 'ü' is not valid!\ncharacter '■' is not valid!\n");
  EXPECT_EQ(r.out, kStart + "> > > ");
  ExpectNormalEnd(r);

  // In UTF-8 "ü" is the two bytes C3 BC. Here the first byte alone is refused and the rest of the
  // line is dropped, so one message appears, not two.
  ProgramResult c_locale = box.Run("ü\nq\n", {{"LANG", "C"}});
  EXPECT_EQ(c_locale.err, kEngineBanner + "character '\xC3' is not valid!\n");
}

}  // namespace
