// "s", "e" and "i" and the start-up load against a started engine, with the
// root and floppy drives in the test's temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "app/commands.h"
#include "app/startup_load.h"
#include "tables/group_file.h"
#include "tests/support/console_script.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::AsStored;
using test_support::ConsoleScript;
using test_support::EntryTexts;
using test_support::FileBytes;
using test_support::kNoTime;
using test_support::PasswdRow;

// Differs from the 2020 times of the tries in the import file, so a local try that was kept cannot
// be mistaken for an imported one.
constexpr DBDATI kTryTime{2003, 7, 12, 10, 11, 12, 0, 5};

class ImportExportTest : public test_support::GroupFileFixture {
 protected:
  // The local directory: two entries, a password and one recorded try.
  void PutLocalDirectory() {
    // Identifiers start with L here and with F in the hand-made files, so a stored row shows where
    // its identifier came from. Meier has empty fields for a file to fill.
    PutEntry({"L0000001", "Meier", "111", "", "", "", ""});
    PutEntry({"L0000002", "Huber", "222", "", "", "h@x", "local"});
    PutPasswd({"LPW00001", "localhash", 1, kNoTime});
    PutPasswd({"LTRY0001", "", 2, kTryTime});
  }

  // What the rows hold apart from the identifiers the import gives anew.
  static std::vector<PasswdRow> WithoutIds(std::vector<PasswdRow> rows) {
    // Clears the identifiers in the function's own copy; texts, times and the order of the rows
    // still have to match.
    for (PasswdRow& row : rows) row.id.clear();
    return rows;
  }
  // The keys are names as stored, padded with blanks to 35 characters. Two entries of one name
  // would fall together here, so the map's size counts distinct names.
  std::map<std::string, EntryTexts> EntriesByName() {
    std::map<std::string, EntryTexts> out;
    for (const EntryTexts& e : StoredEntries()) out[e.name] = e;
    return out;
  }
};

// Meier is in both places, Neu only in the file and Huber only in the directory. Meier's Private
// stays 111 against the file's 999, while the empty Office becomes 089.
TEST_F(ImportExportTest, TheFileAddsNamesAndFillsOnlyEmptyFields) {
  PutLocalDirectory();
  ASSERT_TRUE(test_support::WriteBytes(
      FloppyFile(),
      test_support::GroupFile(
          {test_support::TelnrImage({"F0000001", "Meier", "999", "089", "", "m@x", "from file"}),
           test_support::TelnrImage({"F0000002", "Neu", "n", "", "", "", ""})},
          {test_support::PasswdImage("FPW00001", "filehash", 1, kNoTime),
           test_support::PasswdImage("FTRY0001", "", 2, {2020, 1, 1, 0, 0, 0, 0, 0}),
           test_support::PasswdImage("FTRY0002", "", 3, {2020, 1, 1, 0, 0, 0, 0, 0})})));
  // Both copies are taken before the import replaces the rows; index 1 relies on Huber being read
  // back after Meier.
  const EntryTexts huber = StoredEntries()[1];
  const std::vector<PasswdRow> passwd = StoredPasswd();
  {
    ConsoleScript console("");
    Cmd_Import(app_);
    // A name is announced when it is new to the directory: Meier is merged and Huber kept without
    // a line.
    EXPECT_EQ(console.out(), "'Neu' loaded\nfile '" + FloppyFile() + "' loaded successfully!\n");
    EXPECT_EQ(console.err(), "");
  }
  EXPECT_EQ(app_.changed, 1);

  std::map<std::string, EntryTexts> entries = EntriesByName();
  // Comes before the lookups, because operator[] adds an empty entry for a missing name and would
  // change the count.
  ASSERT_EQ(entries.size(), 3u);
  // The local values win; the empty fields come from the file, and the
  // entry takes the file's identifier.
  EXPECT_EQ(entries[test_support::Padded("Meier", 35)],
            AsStored({"F0000001", "Meier", "111", "089", "", "m@x", "from file"}));
  EXPECT_EQ(entries[test_support::Padded("Neu", 35)],
            AsStored({"F0000002", "Neu", "n", "", "", "", ""}));
  // A name only the directory had is added again under a new identifier.
  EntryTexts kept = entries[test_support::Padded("Huber", 35)];
  // Huber's identifier has to be a new one; it is then set back so that one comparison covers the
  // other fields.
  EXPECT_NE(kept.id, huber.id);
  kept.id = huber.id;
  EXPECT_EQ(kept, huber);
  // The password and the recorded try are the directory's own.
  EXPECT_EQ(WithoutIds(StoredPasswd()), WithoutIds(passwd));
}

// Each name is found in the file with its own identifier, so the entries match with identifiers
// included and none is announced. The PASSWD rows may come back under new ones.
TEST_F(ImportExportTest, ImportingTheSameDirectoryChangesNothing) {
  PutLocalDirectory();
  ASSERT_EQ(Group_File_Save(handle(), "a:\\telvana.grp", kDirectoryGroup), 1);
  const std::vector<EntryTexts> entries = StoredEntries();
  const std::vector<PasswdRow> passwd = StoredPasswd();
  ConsoleScript console("");
  Cmd_Import(app_);
  EXPECT_EQ(console.out(), "file '" + FloppyFile() + "' loaded successfully!\n");
  EXPECT_EQ(StoredEntries(), entries);
  EXPECT_EQ(WithoutIds(StoredPasswd()), WithoutIds(passwd));
}

// A failure at any point has to undo the whole import. In the second case the TELNR section is
// complete, so without the undo the entry Neu would remain.
TEST_F(ImportExportTest, ADamagedFileLeavesTheDirectoryExactlyAsItWas) {
  const FileBytes entry = test_support::TelnrImage({"F0000001", "Neu", "", "", "", "", ""});
  const FileBytes telnr = test_support::Section(test_support::kTelnrDescriptorText, {entry});
  const FileBytes passwd_row = test_support::PasswdImage("FPW00001", "filehash", 1, kNoTime);
  const struct {
    const char* what;
    FileBytes file;
  } cases[] = {
      {"records cut short", FileBytes(telnr.begin(), telnr.end() - 10)},
      {"PASSWD section cut short, after the TELNR section was loaded",
       test_support::Concat({telnr, FileBytes(20, '0')})},
      {"PASSWD section first",
       test_support::Section(test_support::kPasswdDescriptorText, {passwd_row})},
      {"empty file", {}},
  };
  PutLocalDirectory();
  // Taken once for all cases: each failed import must leave the state from which the next one
  // starts.
  const std::vector<EntryTexts> entries = StoredEntries();
  const std::vector<PasswdRow> passwd = StoredPasswd();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test_support::WriteBytes(FloppyFile(), c.file));
    ConsoleScript console("");
    Cmd_Import(app_);
    // Neu must not be announced either, even where its section was read in full.
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(console.err(), "error loading file '" + FloppyFile() +
                                 "'!\nthe directory is as it was before the import\n");
    EXPECT_EQ(StoredEntries(), entries);
    EXPECT_EQ(StoredPasswd(), passwd);  // identifiers included
  }
}

TEST_F(ImportExportTest, AnImportThatCannotStartChangesNothing) {
  PutLocalDirectory();
  const std::vector<EntryTexts> entries = StoredEntries();
  {
    // No file on the floppy drive, and no floppy drive at all.
    ConsoleScript console("");
    Cmd_Import(app_);
    // Lasts until the end of this block; the part below needs the floppy drive again. Without a
    // drive the message shows the a: path itself.
    test_support::ScopedEnv no_floppy("TELVANA_FLOPPY", std::nullopt);
    Cmd_Import(app_);
    EXPECT_EQ(console.err(), "error importing file '" + FloppyFile() +
                                 "'!\nerror importing file 'a:\\telvana.grp'!\n");
  }
  EXPECT_EQ(app_.changed, 0);
  EXPECT_EQ(StoredEntries(), entries);

  // The rows to keep cannot be read: nothing is emptied.
  ASSERT_TRUE(test_support::WriteBytes(FloppyFile(), test_support::GroupFile({}, {})));
  // The file is valid but holds no records, so an import that emptied TELNR before reading the
  // PASSWD rows would lose the entries here.
  RunSql("DROP TABLE PASSWD");
  ConsoleScript console("");
  Cmd_Import(app_);
  EXPECT_EQ(console.err(), "error importing file '" + FloppyFile() + "'!\n");
  EXPECT_EQ(StoredEntries(), entries);
}

TEST_F(ImportExportTest, SaveAndExportWriteTheFilesAndClearTheChangedFlag) {
  PutLocalDirectory();
  app_.changed = 1;
  {
    ConsoleScript console("");
    Cmd_Save(app_);
    EXPECT_EQ(console.out(), "telvana saved to file '" + RootFile() + "'!\n");
    EXPECT_EQ(console.err(), "");
  }
  EXPECT_EQ(app_.changed, 0);
  const FileBytes saved = test_support::ReadBytes(RootFile());
  // 208 bytes that do not depend on the number of records, two entries of 308 and two PASSWD rows
  // of 80: 984 in all.
  EXPECT_EQ(saved.size(), 208u + 2 * 308 + 2 * 80);

  // Set again because the save cleared it; otherwise the check after the export would prove
  // nothing.
  app_.changed = 1;
  {
    ConsoleScript console("");
    Cmd_Export(app_);
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(console.err(), "file '" + FloppyFile() + "' exported successfully!\n");
  }
  EXPECT_EQ(app_.changed, 0);
  EXPECT_EQ(test_support::ReadBytes(FloppyFile()), saved);
  struct stat st {};
  ASSERT_EQ(stat(FloppyFile().c_str(), &st), 0);
  // The mask leaves the permission bits: the file, which carries the password row, is open to its
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The export saves to the root drive first and copies afterwards. The changed flag follows the
// save, so it is cleared although the copy fails.
TEST_F(ImportExportTest, ExportWithoutAFloppyDriveStillSaves) {
  PutLocalDirectory();
  app_.changed = 1;
  test_support::ScopedEnv no_floppy("TELVANA_FLOPPY", std::nullopt);
  ConsoleScript console("");
  Cmd_Export(app_);
  EXPECT_EQ(console.err(),
            "error exporting file 'a:\\telvana.grp'!\n"
            "  (No such file or directory)\n");
  EXPECT_EQ(app_.changed, 0);
  EXPECT_EQ(test_support::ReadBytes(RootFile()).size(), 208u + 2 * 308 + 2 * 80);
}

// Both commands fail at the save, so the export names the root file and not the floppy's. The flag
// has to stay set, as the changes are still in no file.
TEST_F(ImportExportTest, AFailedSaveKeepsTheChangedFlag) {
  app_.changed = 1;
  const std::string missing = TmpPath() + "/no-such-dir";
  test_support::ScopedEnv root("TELVANA_ROOT", missing);
  ConsoleScript console("");
  Cmd_Save(app_);
  Cmd_Export(app_);
  EXPECT_EQ(console.out(), "");
  // Each failure gives the system's reason on a line of its own.
  EXPECT_EQ(console.err(), "error saving telvana to file '" + missing +
                               "/telvana.grp'!\n  (No such file or directory)\n"
                               "error exporting file '" +
                               missing + "/telvana.grp'!\n  (No such file or directory)\n");
  EXPECT_EQ(errors(), "(dbio) Cannot open file '" + missing +
                          "/telvana.grp' for output!\n(dbio) Cannot open file '" + missing +
                          "/telvana.grp' for output!\n");
  EXPECT_EQ(app_.changed, 1);
}

// A start without a file and a good load are both silent; a damaged file is reported on out, where
// a failed import uses err.
TEST_F(ImportExportTest, TheStartUpLoadsAnExistingFileAndReportsAFailure) {
  {
    // No file: nothing happens.
    ConsoleScript console("");
    Startup_LoadDirectory(app_);
    EXPECT_EQ(console.out(), "");
  }
  ASSERT_TRUE(test_support::WriteBytes(
      RootFile(), test_support::GroupFile(
                      {test_support::TelnrImage({"F0000001", "Neu", "", "", "", "", ""})}, {})));
  {
    ConsoleScript console("");
    Startup_LoadDirectory(app_);
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(StoredEntries().size(), 1u);
  }
  ASSERT_TRUE(test_support::WriteBytes(RootFile(), {'0', '0'}));
  // Leaves in errors() just what the damaged load below reports.
  ClearErrors();
  ConsoleScript console("");
  Startup_LoadDirectory(app_);
  EXPECT_EQ(console.out(), "error reading tel-vana from file '" + RootFile() +
                               "'!\nthe file was kept as '" + RootFile() + ".damaged'\n");
  EXPECT_EQ(errors(), "(TABLE_File_Load) Unexpected end of file!\n");
  EXPECT_EQ(test_support::ReadBytes(RootFile() + ".damaged"), (std::vector<uint8_t>{'0', '0'}));
  // The damaged file was moved, not copied, so a later save to this path does not overwrite it.
  EXPECT_FALSE(std::filesystem::exists(RootFile()));
}

}  // namespace
