// Password entry on a real terminal: what is typed is not shown, and the
// terminal gets its echo back however the entry ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/terminal_session.h"

namespace {

using test_support::TerminalSession;

// Brings the session to a password prompt: the one of "n", or the one at
// start-up of a directory that has a password.
void ReachPasswordPrompt(TerminalSession& session, bool at_start_up) {
  if (at_start_up) {
    session.ReadUntil("# Password: ");
  } else {
    session.ReadUntil("> ");
    session.Type("n\n");
    session.ReadUntil("# New Password: ");
  }
}

void SetPassword(const test_support::Sandbox& box) {
  test_support::ProgramResult set = box.Run("n\nsesam-1234\nq\n");
  ASSERT_NE(set.out.find("password changed"), std::string::npos) << set.out;
}

TEST(PasswordTerminal, TheTypedPasswordIsNotShownAndEchoComesBack) {
  for (bool at_start_up : {false, true}) {
    SCOPED_TRACE(at_start_up ? "start-up" : "new password");
    test_support::Sandbox box;
    if (at_start_up) SetPassword(box);
    TerminalSession session(box);
    ReachPasswordPrompt(session, at_start_up);
    ASSERT_TRUE(session.WaitForEcho(false));
    session.Type("sesam-1234\n");
    std::string shown = session.ReadUntil(at_start_up ? "password ok\r\n" : "password changed\r\n");
    EXPECT_EQ(shown.find("sesam"), std::string::npos) << shown;
    EXPECT_TRUE(session.WaitForEcho(true));
    session.ReadUntil("> ");
    session.Type("t\n");
    EXPECT_EQ(session.ReadUntil("entries\r\n"), "t\r\n0 entries\r\n") << "typing shows again";
    session.Type("q\n");
    EXPECT_EQ(session.WaitForExit(), 1);
  }
}

TEST(PasswordTerminal, EchoComesBackWhenTheEntryNeverEnds) {
  const struct {
    const char* how;
    const char* keys;
  } cases[] = {
      {"end of input", "\x04"},    // the end-of-file key at the start of the line
      {"interrupt", "sesam\x03"},  // the interrupt key half-way: SIGINT
  };
  for (bool at_start_up : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.how) + (at_start_up ? " at start-up" : " at new password"));
      test_support::Sandbox box;
      if (at_start_up) SetPassword(box);
      TerminalSession session(box);
      ReachPasswordPrompt(session, at_start_up);
      ASSERT_TRUE(session.WaitForEcho(false));
      session.Type(c.keys);
      EXPECT_EQ(session.WaitForExit(), 1);
      EXPECT_TRUE(session.EchoOn());
    }
  }
}

}  // namespace
