// The data group file as the operating system sees it: one program at a
// time, no temporary copies of personal data left behind, and a file that is
// a link saved where the link points.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/group_file_images.h"
#include "tests/support/program_runner.h"

namespace {

using test_support::ChildProcess;
using test_support::ProgramResult;
using test_support::Sandbox;
namespace fs = std::filesystem;

std::string GroupFile(const Sandbox& box) {
  return box.root() + "/telvana.grp";
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectoryFile, ASecondProgramOnTheSameFileIsRefusedWhileTheFirstGoesOn) {
  Sandbox box;
  const uint64_t deadline = ChildProcess::DeadlineIn(30);
  ChildProcess first(TELVANA_BINARY, {}, box.Environment(), box.dir());
  ASSERT_TRUE(first.started());
  first.Send("a\nMeier\n1\n\n\n\n\n", deadline);
  ASSERT_TRUE(first.WaitForOutput("item added\n", 1, deadline));

  ProgramResult second = box.Run("a\nHuber\n\n\n\n\n\nq\n");
  EXPECT_EQ(second.out, test_support::kBanner);
  EXPECT_EQ(second.err,
            "telvana is already in use by another process ('" + GroupFile(box) + "')\n");
  EXPECT_EQ(second.exit_status, 1);
  EXPECT_FALSE(fs::exists(GroupFile(box)));

  first.Send("q\n", deadline);
  test_support::ChildEnd end = first.Finish(deadline);
  EXPECT_EQ(end.exit_status, 1);
  EXPECT_TRUE(first.out.ends_with("> " + test_support::SavedText(box))) << first.out;
  // The lock went with the first program: the next one starts and finds Meier.
  ProgramResult after = box.Run("l\n*\nq\n");
  EXPECT_EQ(after.out, test_support::StartText(1) + "> # Name? [Meier]\t\nfound 1 items\n> ");
}

TEST(DirectoryFile, TheNextStartRemovesTheTemporaryFilesOfAnInterruptedSave) {
  Sandbox box;
  ASSERT_EQ(box.Run("a\nMeier\n1\n\n\n\n\nq\n").exit_status, 1);
  // What a save killed before its rename leaves: a temporary file with the
  // whole directory in it. Names that only look alike are not the program's.
  const std::vector<uint8_t> saved = test_support::ReadBytes(GroupFile(box));
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box) + ".tmpAb3dE9", saved));
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box) + ".tmp-keep-me", {'x'}));
  ASSERT_TRUE(test_support::WriteBytes(box.root() + "/other.tmpAb3dE9", {'x'}));
  ASSERT_EQ(symlink("/nonexistent", (GroupFile(box) + ".tmpLinked").c_str()), 0);

  ProgramResult r = box.Run("t\nq\n");
  EXPECT_EQ(r.out, test_support::StartText(1) + "> 1 entries\n> ");
  EXPECT_EQ(NamesIn(box.root()),
            (std::vector<std::string>{"other.tmpAb3dE9", "telvana.grp", "telvana.grp.lock",
                                      "telvana.grp.tmp-keep-me", "telvana.grp.tmpLinked"}));
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), saved);
}

// The same with a real kill -9 in the middle of a save: the old file stays
// whole, and the next start leaves no copy of the directory behind.
TEST(DirectoryFile, AKillDuringASaveLeavesTheOldFileAndTheNextStartCleansUp) {
  Sandbox box;
  const std::vector<test_support::FileBytes> entries = test_support::NumberedEntries(50000, 6);
  const test_support::FileBytes old = test_support::GroupFile(entries, {});
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), old));
  auto temporary_present = [&] {
    for (const std::string& name : NamesIn(box.root()))
      if (name.starts_with("telvana.grp.tmp")) return true;
    return false;
  };
  // The save is quick: a few tries until the kill lands while it runs.
  bool killed_in_save = false;
  for (int attempt = 0; attempt < 10 && !killed_in_save; ++attempt) {
    const uint64_t deadline = ChildProcess::DeadlineIn(60);
    ChildProcess program(TELVANA_BINARY, {}, box.Environment(), box.dir());
    ASSERT_TRUE(program.started());
    program.Send("a\nNeu\n\n\n\n\n\n", deadline);
    ASSERT_TRUE(program.WaitForOutput("item added\n", 1, deadline));
    program.Send("s\n", deadline);
    for (int poll = 0; poll < 200000 && !killed_in_save; ++poll) {
      if (temporary_present()) {
        program.Signal(SIGKILL);
        killed_in_save = true;
      }
    }
    test_support::ChildEnd end = program.Finish(deadline);
    if (killed_in_save) {
      EXPECT_EQ(end.signal, SIGKILL);
    } else {
      ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), old));
    }
  }
  ASSERT_TRUE(killed_in_save) << "no save was caught running";
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), old);
  EXPECT_TRUE(temporary_present());
  ProgramResult next = box.Run("t\nq\n", {}, 120);
  EXPECT_EQ(next.out, test_support::StartText(50000) + "> 50000 entries\n> ");
  EXPECT_FALSE(temporary_present());
}

TEST(DirectoryFile, ALinkedDataGroupFileIsSavedToItsTargetAndTheLinkStays) {
  Sandbox box;
  const std::string elsewhere = box.dir() + "/elsewhere";
  ASSERT_TRUE(fs::create_directory(elsewhere));
  ASSERT_EQ(symlink("../elsewhere/phone.grp", GroupFile(box).c_str()), 0);

  // First through a link whose target does not exist yet, then over it.
  ASSERT_EQ(box.Run("a\nMeier\n1\n\n\n\n\nq\n").exit_status, 1);
  ASSERT_EQ(box.Run("a\nHuber\n2\n\n\n\n\nq\n").exit_status, 1);
  EXPECT_TRUE(fs::is_symlink(GroupFile(box)));
  EXPECT_EQ(fs::read_symlink(GroupFile(box)), "../elsewhere/phone.grp");
  EXPECT_EQ(fs::file_size(elsewhere + "/phone.grp"), 208u + 2 * 308);
  // The lock and the temporary files live beside the data, not the link.
  EXPECT_EQ(NamesIn(elsewhere), (std::vector<std::string>{"phone.grp", "phone.grp.lock"}));
  EXPECT_EQ(NamesIn(box.root()), std::vector<std::string>{"telvana.grp"});
  ProgramResult listed = box.Run("l\n*\nq\n");
  EXPECT_EQ(listed.out,
            test_support::StartText(2) + "> # Name? [Huber]\t\n[Meier]\t\nfound 2 items\n> ");
}

}  // namespace
