#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"

namespace {

using testsupport::ProgramResult;
using testsupport::Sandbox;

const std::string kBanner = "Telvana 1.3 (12.07.2003) - the console phone book\n";
const std::string kHelp =
    "(a)dd,(c)hange,(d)elete,(i)mport,(e)xport\n"
    "(f)ind,(l)ist,(g)eneric search\n"
    "(s)ave,s(t)atus,(n)ew password,clea(r) password,(h)elp,(q)uit\n"
    "\n";
// What a fresh start prints before the first prompt: the status line of the
// empty directory comes before the help.
const std::string kStart = kBanner + "0 entries\n" + kHelp;
const std::string kEngineBanner = "Tamrin-SQL-database 2.0.1\n";

// Every run ends with status 1: the engine's at-exit handler ends the process.
void ExpectNormalEnd(const ProgramResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
}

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
  ProgramResult r = box.Run("ü\n€\nq\n", {{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(r.err, kEngineBanner + "character 'ü' is not valid!\ncharacter '■' is not valid!\n");
  EXPECT_EQ(r.out, kStart + "> > > ");
  ExpectNormalEnd(r);

  ProgramResult c_locale = box.Run("ü\nq\n", {{"LANG", "C"}});
  EXPECT_EQ(c_locale.err, kEngineBanner + "character '\xC3' is not valid!\n");
}

}  // namespace
