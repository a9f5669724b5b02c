// The directory between runs: the data group file written at the end of a
// run with changes, read at the next start, exported and imported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/group_file_images.h"
#include "tests/support/program_runner.h"

namespace {

using test_support::ExpectNormalEnd;
using test_support::FileBytes;
using test_support::kBanner;
using test_support::kEngineBanner;
using test_support::kHelp;
using test_support::ProgramResult;
using test_support::Sandbox;
using test_support::SavedText;
using test_support::StartText;

// The prompts stand on one line because the answers come from piped input, which is not echoed,
// line ends included. Each add in these tests therefore has to supply six answers, empty ones too,
// or the next command would be taken as a field.
const std::string kAdd = "# Name: # Private: # Office: # Handy: # Email: # Comment: item added\n";

std::string GroupFile(const Sandbox& box) {
  return box.root() + "/telvana.grp";
}

// A size of -1 stands for "no file", which keeps a missing file apart from an empty one of size 0.
// Inode and modification time together show a save: a file put in its place changes the first, a
// rewrite of the same file the second.
struct FileState {
  ino_t inode = 0;
  timespec modified{};
  off_t size = -1;
};

// Any failure of stat gives the default state, so a caller sees size -1 and no error of its own.
FileState StateOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim, st.st_size};
}

TEST(Persistence, ARunWithChangesSavesAndTheNextOneFindsTheEntry) {
  Sandbox box;
  ProgramResult added = box.Run("a\nMeier\n089 1\n\n\n\n\nq\n");
  EXPECT_EQ(added.out, StartText(0) + "> " + kAdd + "> " + SavedText(box));
  EXPECT_EQ(added.err, kEngineBanner);
  ExpectNormalEnd(added);
  const FileState first = StateOf(GroupFile(box));
  // A group file without records takes 208 bytes and each directory entry adds 308, so one entry
  // makes 516. The other size checks here build on the same two numbers.
  EXPECT_EQ(first.size, 208 + 308);
  struct stat st {};
  ASSERT_EQ(stat(GroupFile(box).c_str(), &st), 0);
  // The file holds private numbers and the password record, so only its owner may read or write
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A run without changes neither saves nor touches the file.
  ProgramResult found = box.Run("f\nMei\nq\n");
  EXPECT_EQ(found.out, StartText(1) + "> # Name? Meier:\n  Private: 089 1\n\nfound 1 items\n> ");
  ExpectNormalEnd(found);
  const FileState second = StateOf(GroupFile(box));
  EXPECT_EQ(second.inode, first.inode);
  EXPECT_EQ(second.modified.tv_sec, first.modified.tv_sec);
  EXPECT_EQ(second.modified.tv_nsec, first.modified.tv_nsec);
}

TEST(Persistence, AFreshStartWithoutChangesWritesNoFile) {
  Sandbox box;
  ProgramResult r = box.Run("t\nq\n");
  EXPECT_EQ(r.out, StartText(0) + "> 0 entries\n> ");
  EXPECT_EQ(StateOf(GroupFile(box)).size, -1);
}

TEST(Persistence, AClearedPasswordLeavesAnEmptyPasswdSection) {
  Sandbox box;
  box.Run("n\npass1234\nq\n");
  // A password record takes 80 bytes: 208 + 80 = 288 with no entries.
  EXPECT_EQ(StateOf(GroupFile(box)).size, 208 + 80);
  // The first line answers the password prompt at start-up; only then is "r" read as a command.
  ProgramResult cleared = box.Run("pass1234\nr\nq\n");
  EXPECT_TRUE(cleared.out.ends_with("> password cleared\n> " + SavedText(box))) << cleared.out;
  EXPECT_EQ(test_support::ReadBytes(GroupFile(box)), test_support::GroupFile({}, {}));
}

// A file that fails to load is moved aside whole before anything could save
// over it; the next save writes a new file, and the kept one stays as it was.
TEST(Persistence, AFileThatFailsToLoadIsKeptAsideWithEveryByte) {
  const FileBytes meier = test_support::TelnrImage({"F0000001", "Meier", "1", "", "", "", ""});
  const FileBytes huber = test_support::TelnrImage({"F0000002", "Huber", "2", "", "", "", ""});
  const DBDATI at{2026, 5, 4, 3, 2, 1, 0, 0};
  const FileBytes password = test_support::PasswdImage("P0000001", "$hash", 1, at);
  // Two entries make 208 + 2 * 308 = 824 bytes, and 644 remain after the cut. Meier's record still
  // lies whole within them, yet the case expects no entries: a section that breaks off is dropped
  // entirely, not loaded up to the break.
  FileBytes cut_short = test_support::GroupFile({meier, huber}, {});
  cut_short.resize(cut_short.size() - 80 - 100);
  // A damaged count in the password section: the entries load, the password does not.
  FileBytes damaged_password = test_support::GroupFile({meier}, {password});
  // The password section starts behind the first section's six-byte count field, its descriptor,
  // one more byte and the single 308-byte entry. Offset 4 is the last of the five count digits, so
  // "00001," becomes "0000x,".
  const size_t passwd_section = 6 + test_support::kTelnrDescriptorText.size() + 1 + 308;
  damaged_password[passwd_section + 4] = 'x';
  struct Case {
    const char* what;
    FileBytes bytes;
    std::string engine_message;
    int entries_left;
  };
  const std::vector<Case> cases = {
      {"cut short", cut_short, "(TABLE_File_Load) Error reading file!\n", 0},
      {"damaged password section", damaged_password,
       "(TABLE_File_Load) Syntax error in definition 'TBL,SIZE'!\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), c.bytes));
    // The add gives the run a change to save, which puts a new file at the original name while the
    // damaged one lies beside it.
    ProgramResult r = box.Run("a\nNeu\n\n\n\n\n\nq\n");
    // StartText begins with the banner, but the load messages come between the banner and the
    // rest, so the banner is cut off and put in front by hand.
    EXPECT_EQ(r.out, kBanner + "error reading tel-vana from file '" + GroupFile(box) + "'!\n" +
                         "the file was kept as '" + GroupFile(box) + ".damaged'\n" +
                         StartText(c.entries_left).substr(kBanner.size()) + "> " + kAdd + "> " +
                         SavedText(box));
    EXPECT_EQ(r.err, kEngineBanner + c.engine_message);
    ExpectNormalEnd(r);
    EXPECT_EQ(test_support::ReadBytes(GroupFile(box) + ".damaged"), c.bytes);
    // The new file holds what was loaded plus "Neu": 516 bytes after the cut file, 824 after the
    // damaged password section, whose password is not written back.
    EXPECT_EQ(StateOf(GroupFile(box)).size, 208 + (c.entries_left + 1) * 308);

    // A second failure finds the name taken and numbers its copy.
    ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), c.bytes));
    ProgramResult again = box.Run("q\n");
    EXPECT_NE(again.out.find("the file was kept as '" + GroupFile(box) + ".damaged.1'\n"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(test_support::ReadBytes(GroupFile(box) + ".damaged"), c.bytes);
    EXPECT_EQ(test_support::ReadBytes(GroupFile(box) + ".damaged.1"), c.bytes);
  }
}

// A file the program cannot read at all (here: too large to be a data group
// file) is kept too: the very same file, not a copy.
TEST(Persistence, AFileThatCannotBeReadIsKeptAside) {
  Sandbox box;
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), {'0', '0', '0', '0', '1', ','}));
  // Extending the six bytes to 4 GiB leaves a hole, so the test needs neither the disk space nor
  // the time to write them.
  ASSERT_EQ(truncate(GroupFile(box).c_str(), 1LL << 32), 0);
  const FileState before = StateOf(GroupFile(box));
  ProgramResult r = box.Run("a\nNeu\n\n\n\n\n\nq\n");
  EXPECT_EQ(r.out, kBanner + "error reading tel-vana from file '" + GroupFile(box) + "'!\n" +
                       "the file was kept as '" + GroupFile(box) + ".damaged'\n" +
                       StartText(0).substr(kBanner.size()) + "> " + kAdd + "> " + SavedText(box));
  EXPECT_EQ(r.err, kEngineBanner + "(dbio) Cannot open file '" + GroupFile(box) + "' for input!\n");
  const FileState kept = StateOf(GroupFile(box) + ".damaged");
  // An equal inode proves a rename; a copy would have one of its own.
  EXPECT_EQ(kept.inode, before.inode);
  EXPECT_EQ(kept.size, before.size);
  EXPECT_EQ(StateOf(GroupFile(box)).size, 208 + 308);
}

TEST(Persistence, ExportedEntriesAreImportedIntoAnotherDirectory) {
  Sandbox from;
  ProgramResult exported = from.Run("a\nMeier\n1\n\n\n\n\ne\nq\n");
  const std::string floppy_file = from.floppy() + "/telvana.grp";
  EXPECT_EQ(exported.err, kEngineBanner + "file '" + floppy_file + "' exported successfully!\n");
  // The export saved the directory too, so the end of the run saves nothing.
  EXPECT_TRUE(exported.out.ends_with(kAdd + "> > ")) << exported.out;
  EXPECT_EQ(test_support::ReadBytes(floppy_file), test_support::ReadBytes(GroupFile(from)));

  Sandbox into;
  // The second sandbox keeps its own directory and shares only the floppy path, so the export is
  // all that passes between them.
  const test_support::EnvChanges same_floppy = {{"TELVANA_FLOPPY", from.floppy()}};
  // Huber is added before the import, which shows that importing merges into the directory instead
  // of replacing it.
  ProgramResult imported = into.Run("a\nHuber\n2\n\n\n\n\ni\nq\n", same_floppy);
  EXPECT_TRUE(imported.out.ends_with(kAdd + "> 'Meier' loaded\nfile '" + floppy_file +
                                     "' loaded successfully!\n> " + SavedText(into)))
      << imported.out;
  EXPECT_EQ(imported.err, kEngineBanner);
  ProgramResult listed = into.Run("l\n*\nq\n", same_floppy);
  EXPECT_EQ(listed.out, StartText(2) + "> # Name? [Huber]\t\n[Meier]\t\nfound 2 items\n> ");
}

TEST(Persistence, ExportWithoutAFloppyDriveStillSaves) {
  Sandbox box;
  // Without the variable the program falls back to the path on drive a:, which does not exist on
  // this host. The directory is saved all the same, as the size below shows.
  ProgramResult r = box.Run("a\nMeier\n\n\n\n\n\ne\nq\n", {{"TELVANA_FLOPPY", std::nullopt}});
  EXPECT_EQ(r.err, kEngineBanner + "error exporting file 'a:\\telvana.grp'!\n" +
                       "  (No such file or directory)\n");
  EXPECT_TRUE(r.out.ends_with(kAdd + "> > ")) << r.out;  // nothing left to save at the end
  EXPECT_EQ(StateOf(GroupFile(box)).size, 208 + 308);
  ExpectNormalEnd(r);
}

TEST(Persistence, ADirectoryOfMoreThan99999EntriesIsNotSaved) {
  Sandbox box;
  // 99999 is the largest number the five-digit count can hold. This file still loads; the one
  // entry added below makes 100000, and the save is refused.
  const std::vector<test_support::FileBytes> entries = test_support::NumberedEntries(99999, 6);
  const FileBytes full = test_support::GroupFile(entries, {});
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), full));
  ProgramResult r = box.Run("a\nOne more\n\n\n\n\n\nt\nq\n", {}, 300);
  EXPECT_TRUE(r.out.ends_with(kAdd + "> 100000 entries\n> ")) << r.out.substr(0, 500);
  EXPECT_EQ(r.err, kEngineBanner + "(TABLE_File_Save) Too many records (max = 99999)!\n" +
                       "error saving telvana to file '" + GroupFile(box) + "'!\n");
  ExpectNormalEnd(r);
  // The refused save must leave the old file byte for byte as it was, although the run itself ends
  // normally and the added entry is lost.
  EXPECT_TRUE(test_support::ReadBytes(GroupFile(box)) == full);
}

}  // namespace
