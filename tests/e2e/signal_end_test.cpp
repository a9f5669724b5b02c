// How the program ends when the user or the system stops it at a terminal:
// the ending signals save unsaved work as "q" does, Ctrl-C in the generic
// search stops only the statement, a save that fails keeps the user in the
// program, and a file-size limit fails the save instead of killing it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_contents.h"
#include "tests/support/group_file_images.h"
#include "tests/support/program_runner.h"
#include "tests/support/terminal_session.h"

namespace {

using test_support::Sandbox;
using test_support::TerminalSession;
using namespace std::chrono_literals;

std::string GroupFile(const Sandbox& box) {
  return box.root() + "/telvana.grp";
}

// What "s" answers on a terminal when the file-size limit stops the save.
std::string SaveStoppedByTheSizeLimit(const Sandbox& box) {
  return "s\r\n(TABLE_File_Save) Error writing file!\r\nerror saving telvana to file '" +
         GroupFile(box) + "'!\r\n  (File too large)\r\n> ";
}

// Adds an entry with only a name and a private number at the prompt "> ".
void AddEntry(TerminalSession& session, const std::string& name) {
  session.ReadUntil("> ");
  session.Type("a\n" + name + "\n0711\n\n\n\n\n");
  session.ReadUntil("item added\r\n");
}

// The names a later run lists, one "[name]\t" line each.
std::string ListedNames(const Sandbox& box) {
  test_support::ProgramResult r = box.Run("l\n*\nq\n");
  const size_t start = r.out.find("# Name? ");
  return start == std::string::npos ? r.out : r.out.substr(start + 8);
}

TEST(SignalEnd, AnEndingSignalSavesTheUnsavedEntryLikeQ) {
  struct Where {
    const char* what;
    std::string keys;    // typed after the unsaved add, to reach the place
    std::string prompt;  // shown there
    bool echo_off;
  };
  const std::vector<Where> places = {
      {"at the command prompt", "", "", false},
      {"inside a field", "a\nHalf", "# Private: ", false},
      {"inside the password entry", "n\n", "# New Password: ", true},
  };
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Where& where : places) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + " " + where.what);
      Sandbox box;
      {
        TerminalSession session(box);
        AddEntry(session, "Meier");
        session.ReadUntil("> ");
        if (!where.keys.empty()) {
          session.Type(where.keys);
          if (where.keys.back() != '\n') session.Type("\n");
          session.ReadUntil(where.prompt);
        }
        if (where.echo_off) {
          ASSERT_TRUE(session.WaitForEcho(false));
        }
        session.Signal(signal_number);
        EXPECT_EQ(session.WaitForExit(), 1);
        EXPECT_NE(session.Shown().find("telvana saved to file '" + GroupFile(box) + "'!"),
                  std::string::npos)
            << session.Shown();
        EXPECT_TRUE(session.EchoOn());
      }
      EXPECT_EQ(ListedNames(box), "[Meier]\t\nfound 1 items\n> ");
    }
  }
}

TEST(SignalEnd, CtrlCStopsARunawayStatementAndThePhoneBookGoesOn) {
  Sandbox box;
  const std::vector<test_support::FileBytes> entries = test_support::NumberedEntries(1000, 4);
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), test_support::GroupFile(entries, {})));
  TerminalSession session(box);
  session.ReadUntil("> ");
  session.Type("g\n");
  session.ReadUntil("# SQL-command? ");
  // A billion row combinations, none of which satisfies the condition.
  session.Type(
      "SELECT A.NAME FROM TELNR A, TELNR B, TELNR C "
      "WHERE A.NAME < B.NAME AND B.NAME < C.NAME AND C.NAME < A.NAME\n");
  session.ReadUntil("C.NAME < A.NAME\r\n");
  std::this_thread::sleep_for(300ms);
  session.Signal(SIGINT);
  EXPECT_EQ(session.ReadUntil("# SQL-command? "), "statement interrupted\r\n# SQL-command? ");
  session.Type("SELECT COUNT(*) FROM TELNR\n");
  EXPECT_NE(session.ReadUntil("# SQL-command? ").find("1000"), std::string::npos);
  session.Type("q\n");
  AddEntry(session, "Zimmer");
  session.ReadUntil("> ");
  session.Type("q\n");
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_NE(session.Shown().find("telvana saved to file"), std::string::npos) << session.Shown();
  EXPECT_NE(ListedNames(box).find("[Zimmer]\t\nfound 1001 items\n"), std::string::npos);
}

TEST(SignalEnd, AFailedSaveAtQOnATerminalReturnsToThePromptAndASecondQEnds) {
  Sandbox box;
  const std::string missing = box.dir() + "/no-such-dir";
  TerminalSession session(box, {.env = {{"TELVANA_ROOT", missing}}, .file_size_limit = {}});
  AddEntry(session, "Meier");
  session.ReadUntil("> ");
  session.Type("q\n");
  EXPECT_EQ(session.ReadUntil("> "),
            "q\r\n(dbio) Cannot open file '" + missing + "/telvana.grp' for output!\r\n" +
                "error saving telvana to file '" + missing +
                "/telvana.grp'!\r\n  (No such file or directory)\r\n"
                "the directory was not saved - type q again to quit without saving\r\n> ");
  // Still working: the entry is there.
  session.Type("t\n");
  EXPECT_EQ(session.ReadUntil("> "), "t\r\n1 entries\r\n> ");
  // Any other command in between asks for the save once more.
  session.Type("q\n");
  session.ReadUntil("type q again to quit without saving\r\n> ");
  session.Type("q\n");
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.Shown(), "q\r\n");

  // Without a terminal nobody could answer: the program ends as before.
  test_support::ProgramResult piped =
      box.Run("a\nMeier\n\n\n\n\n\nq\n", {{"TELVANA_ROOT", missing}});
  EXPECT_EQ(piped.out.find("type q again"), std::string::npos) << piped.out;
  test_support::ExpectNormalEnd(piped);
}

TEST(SignalEnd, AFileSizeLimitFailsTheSaveWithItsMessageAndKeepsTheOldFile) {
  Sandbox box;
  test_support::ProgramResult first = box.Run("a\nMeier\n\n\n\n\n\nq\n");
  const test_support::FileBytes old = test_support::ReadBytes(GroupFile(box));
  ASSERT_EQ(old.size(), 208u + 308u);
  TerminalSession session(box, {.env = {}, .file_size_limit = 600});
  AddEntry(session, "Huber");
  session.ReadUntil("> ");
  session.Type("s\n");
  EXPECT_EQ(session.ReadUntil("> "), SaveStoppedByTheSizeLimit(box));
  session.Type("q\n");
  session.ReadUntil("type q again to quit without saving\r\n> ");
  session.Type("q\n");
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), old);
  EXPECT_EQ(ListedNames(box), "[Meier]\t\nfound 1 items\n> ");
}

TEST(SignalEnd, ASaveStoppedByTheLimitMidwayKeepsTheOldFileAndLeavesNoTemporary) {
  Sandbox box;
  // Larger than the limit, and than the buffer the save writes through.
  const test_support::FileBytes old =
      test_support::GroupFile(test_support::NumberedEntries(3000, 4), {});
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), old));
  TerminalSession session(box, {.env = {}, .file_size_limit = 500000});
  session.ReadUntil("> ");
  session.Type("s\n");
  EXPECT_EQ(session.ReadUntil("> "), SaveStoppedByTheSizeLimit(box));
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), old);
  EXPECT_EQ(host::ListDirectory(box.root(), ""),
            (std::vector<std::string>{"telvana.grp", "telvana.grp.lock"}));
  session.Type("q\n");
  EXPECT_EQ(session.WaitForExit(), 1);  // nothing changed: no save at the end
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), old);
}

}  // namespace
