// The file helpers on the application's DOS-style names.
#include "tables/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/engine_harness.h"

namespace {

using test_support::CapturedErrors;
using test_support::ScopedEnv;
using test_support::TempDir;

// The conversion changes separators only: a drive letter stays, and a name already written with
// backslashes comes back as it was.
TEST(FilePath, SlashesBecomeBackslashes) {
  EXPECT_EQ(FILE_Path("a:/dir/x.grp"), "a:\\dir\\x.grp");
  EXPECT_EQ(FILE_Path("\\telvana.grp"), "\\telvana.grp");
}

// Gives each test its own host directories for the two drives: names starting with "a:" go to the
// floppy directory, those starting with a backslash to the root directory.
class FileHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(Root().c_str(), 0700);
    mkdir(Floppy().c_str(), 0700);
  }
  std::string Root() const { return tmp_.path() + "/root"; }
  std::string Floppy() const { return tmp_.path() + "/floppy"; }

  // The directory must be declared before the two variables, because their initialisers use its
  // path. Members are destroyed in reverse order, so the variables go first.
  TempDir tmp_;
  ScopedEnv root_{"TELVANA_ROOT", tmp_.path() + "/root"};
  ScopedEnv floppy_{"TELVANA_FLOPPY", tmp_.path() + "/floppy"};
};

TEST_F(FileHelpersTest, TextsAndWholeFilesOnBothDrives) {
  // This has to run before the first write; the same call gives 0 once notes.txt exists.
  EXPECT_EQ(FILE_Dir_Empty("a:\\"), 1);
  // The slash and backslash forms must name one file, or the append would not end up behind "one".
  ASSERT_EQ(FILE_Write_Text("a:/notes.txt", "one"), 1);
  ASSERT_EQ(FILE_Append_Text("a:\\notes.txt", "+two"), 1);
  std::string text;
  ASSERT_EQ(FILE_Read_All("a:\\notes.txt", text), 1);
  EXPECT_EQ(text, "one+two");
  EXPECT_EQ(FILE_Exists("a:\\notes.txt"), 1);
  EXPECT_EQ(FILE_Dir_Empty("a:\\"), 0);
  EXPECT_EQ(FILE_Exists("\\"), 0);  // a directory is no file

  // The zeros at the start, and again at the end, show that the length is kept and that no NUL
  // ends the data.
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0};
  ASSERT_EQ(FILE_Write_Whole("\\data.bin", bytes), 1);
  std::vector<uint8_t> back;
  ASSERT_EQ(FILE_Read_Whole("\\data.bin", back), 1);
  EXPECT_EQ(back, bytes);
  struct stat st {};
  ASSERT_EQ(stat((Root() + "/data.bin").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(FILE_Remove("\\data.bin"), 1);
  // Removing a file that is already gone gives 0, so the result tells whether something was
  // removed.
  EXPECT_EQ(FILE_Remove("\\data.bin"), 0);
  EXPECT_EQ(FILE_Read_Whole("\\data.bin", back), 0);
}

TEST_F(FileHelpersTest, OpeningReportsWhatCannotBeOpened) {
  CapturedErrors errors;
  EXPECT_FALSE(FILE_Open_Input("\\missing.grp"));
  EXPECT_FALSE(FILE_Open_Output("\\no\\dir.grp"));
  // Opening for append creates a missing file, where opening for input fails.
  EXPECT_TRUE(FILE_Open_Append("\\new.grp"));
  {
    // Without the variable there is no host directory behind "a:". The inner block limits this to
    // the three calls in it.
    ScopedEnv no_floppy("TELVANA_FLOPPY", std::nullopt);
    EXPECT_FALSE(FILE_Open_Append("a:\\telvana.grp"));
    EXPECT_EQ(FILE_Exists("a:\\telvana.grp"), 0);
    EXPECT_EQ(FILE_Write_Text("a:\\telvana.grp", "x"), 0);
  }
  // Three messages are expected in call order. The existence test and the text write on the
  // missing drive return 0 without one. The last message shows the DOS name, as no host path could
  // be made for it.
  EXPECT_EQ(errors.text(), "(dbio) Cannot open file '" + Root() +
                               "/missing.grp' for input!\n"
                               "(dbio) Cannot open file '" +
                               Root() +
                               "/no/dir.grp' for output!\n"
                               "(dbio) Cannot open file 'a:\\telvana.grp' for append!\n");
}

}  // namespace
