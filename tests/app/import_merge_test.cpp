// "i" merges with a look-up of the file's entries by name. Each case runs the
// import and, on the same directory and file, the merge done the long way (a
// read of the entry by name and an update or insert for every kept entry);
// both must print the same and leave the same rows in the same table order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "client/record_list.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/group_file.h"
#include "tables/passwd_module.h"
#include "tables/table_transaction.h"
#include "tables/telnr_module.h"
#include "tests/support/console_script.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::ConsoleScript;
using test_support::EntryTexts;
using test_support::FileBytes;
using test_support::kNoTime;

// The merge step by step: every kept entry is looked for by name in the
// table, then updated with its own values (empty fields filled from the
// table's row) or inserted.
void LongWayImport(DBHANDLE& handle, const std::string& floppy) {
  std::vector<TELNRREC> kept;
  TELNRREC entry{};
  TELNR_Init(entry);
  ASSERT_TRUE(TELNR_Select_All(entry, handle));
  while (TELNR_Fetch_All(entry)) kept.push_back(entry);
  std::vector<PASSWDREC> passwords;
  PASSWDREC row{};
  PASSWD_Init(row);
  ASSERT_TRUE(PASSWD_Select_All(row, handle));
  while (PASSWD_Fetch_All(row)) passwords.push_back(row);
  if (!Group_File_Load(handle, "a:\\telvana.grp", kDirectoryGroup)) {
    // The import's put-back is compared through its own test below.
    host::ConsolePrintfErr("error loading file '%s'!\n", floppy.c_str());
    return;
  }
  ASSERT_TRUE(TELNR_Select_All(entry, handle));
  while (TELNR_Fetch_All(entry)) {
    bool known = false;
    for (const TELNRREC& k : kept) known = known || TELNR_Equal(k, entry);
    if (!known)
      host::ConsolePrintf("'%s' loaded\n",
                          std::string(STR_WithoutTrailingBlanks(FieldText(entry.Name))).c_str());
  }
  // Failures are reported and passed over, as the import does.
  (void)TABLE_InTransaction(*handle.connection, [&] {
    (void)PASSWD_Delete_All(handle);
    for (PASSWDREC p : passwords) (void)PASSWD_Insert(p, handle);
    for (TELNRREC k : kept) {
      TELNRREC loaded = k;
      if (TELNR_Get_Name(loaded, handle)) {
        TELNR_Copy_Key(k, loaded);
        auto fill = [](auto& field, const auto& from) {
          if (STR_WithoutTrailingBlanks(FieldText(field)).empty()) SetField(field, FieldText(from));
        };
        fill(k.Private, loaded.Private);
        fill(k.Office, loaded.Office);
        fill(k.Handy, loaded.Handy);
        fill(k.Email, loaded.Email);
        fill(k.Comment, loaded.Comment);
        (void)TELNR_Update(k, handle);
      } else {
        (void)TELNR_Insert(k, handle);
      }
    }
    return 1;
  });
  host::ConsolePrintf("file '%s' loaded successfully!\n", floppy.c_str());
}

struct Outcome {
  std::string out, err, messages;
  std::vector<EntryTexts> rows;  // in the table's order
  std::vector<std::string> passwords;
};

class ImportMergeTest : public test_support::GroupFileFixture {
 protected:
  void Reset() {
    ASSERT_EQ(TABLE_InTransaction(
                  *handle().connection,
                  [&] { return TELNR_Delete_All(handle()) && PASSWD_Delete_All(handle()); }),
              1);
  }

  // The rows in the order the table gives them; identifiers that neither
  // side had (given anew by an insert) read "new".
  std::vector<EntryTexts> Rows(const std::set<std::string>& known_ids) {
    std::vector<EntryTexts> rows;
    TELNRREC e{};
    TELNR_Init(e);
    if (!TELNR_Select_All(e, handle())) return rows;
    while (TELNR_Fetch_All(e)) {
      auto text = [](std::string_view field) { return std::string(field); };
      EntryTexts row{text(FieldText(e.TELNR_Id)), text(FieldText(e.Name)),
                     text(FieldText(e.Private)),  text(FieldText(e.Office)),
                     text(FieldText(e.Handy)),    text(FieldText(e.Email)),
                     text(FieldText(e.Comment))};
      if (!known_ids.contains(std::string(STR_WithoutTrailingBlanks(row.id)))) row.id = "new";
      rows.push_back(row);
    }
    return rows;
  }

  template <typename Import>
  Outcome Run(const std::vector<EntryTexts>& local, const FileBytes& file, Import import) {
    Reset();
    for (const EntryTexts& e : local) PutEntry(e);
    PutPasswd({"LPW00001", "localhash", 1, kNoTime});
    PutPasswd({"LTRY0001", "", 2, {2003, 7, 12, 10, 11, 12, 0, 5}});
    EXPECT_TRUE(test_support::WriteBytes(FloppyFile(), file));
    std::set<std::string> known;
    for (const EntryTexts& e : local) known.insert(e.id);
    for (const EntryTexts& e : file_entries_) known.insert(e.id);
    Outcome outcome;
    {
      ConsoleScript console("");
      import();
      outcome.out = console.out();
      outcome.err = console.err();
    }
    outcome.messages = errors();
    ClearErrors();
    outcome.rows = Rows(known);
    for (const test_support::PasswdRow& p : StoredPasswd())
      outcome.passwords.push_back(std::string(STR_WithoutTrailingBlanks(p.password)) + "/" +
                                  std::to_string(p.subnummer));
    return outcome;
  }

  std::vector<EntryTexts> file_entries_;
};

TEST_F(ImportMergeTest, GivesWhatTheMergeByReadingEachNameGives) {
  const EntryTexts meier{"L0000001", "Meier", "111", "", "", "", ""};
  const EntryTexts huber{"L0000002", "Huber", "222", "", "", "h@x", "local"};
  const EntryTexts same{"L0000003", "Same", "1", "2", "3", "s@x", "c"};
  const EntryTexts blank{"L0000004", "Blank", "   ", "", "7", "", ""};
  const EntryTexts umlaut{"L0000005", "M\x81ller", "", "", "", "", "local"};
  const struct Case {
    const char* what;
    std::vector<EntryTexts> local, file;
    std::string loaded;  // the "'%s' loaded" lines
  } cases[] = {
      {"new names only",
       {meier, huber},
       {{"F0000001", "Neu", "n", "", "", "", ""}, {"F0000002", "Zweit", "", "", "", "", "z"}},
       "'Zweit' loaded\n'Neu' loaded\n"},
      {"same name: empty and blank local values filled, others kept",
       {meier, blank},
       {{"F0000001", "Meier", "999", "089", "", "m@x", "from file"},
        {"F0000004", "Blank", "555", "556", "557", "b@x", ""}},
       ""},
      {"same name and values under another identifier",
       {same, huber},
       {{"F0000003", "Same", "1", "2", "3", "s@x", "c"}},
       ""},
      {"the very same directory", {meier, huber}, {meier, huber}, ""},
      {"names equal as texts but not as keys (case, umlauts)",
       {meier, umlaut},
       {{"F0000001", "MEIER", "999", "", "", "", ""},
        {"F0000005", "M\x9aLLER", "1", "", "", "", ""}},
       "'M\x9aLLER' loaded\n"},
      // The file's load does not refuse a name twice; asking the table for
      // such a name finds two rows, which the merge reports.
      {"equal names in the file",
       {meier, huber},
       {{"F0000001", "Meier", "1", "", "", "", ""},
        {"F0000002", "Meier", "2", "", "", "", ""},
        {"F0000003", "Neu", "", "", "", "", ""},
        {"F0000004", "Neu", "", "", "", "", ""}},
       "'Neu' loaded\n'Neu' loaded\n"},
      {"empty and all-blank names",
       {meier, {"L0000006", "   ", "1", "", "", "", ""}},
       {{"F0000006", "", "", "2", "", "", "from file"}, {"F0000007", "  ", "", "", "3", "", ""}},
       ""},
      // A kept name twice: the first is added, the second then finds it.
      {"equal kept names the file lacks",
       {{"L0000007", "Doppelt", "1", "", "", "", ""},
        meier,
        {"L0000008", "Doppelt", "", "2", "", "", "second"}},
       {{"F0000001", "Meier", "", "", "", "", ""}},
       ""},
      {"equal kept names the file has, and names equal only as texts",
       {{"L0000007", "Doppelt", "1", "", "", "", ""},
        {"L0000008", "Doppelt", "", "2", "", "", ""},
        umlaut},
       {{"F0000001", "Doppelt", "", "", "3", "", "f"},
        {"F0000002", "m\x81LLER", "", "", "", "", ""},
        {"F0000003", "M\x81ller", "", "", "", "", "file"},
        {"F0000004", "m\x81LLER", "", "", "", "", ""}},
       ""},
      {"an empty file section", {meier, huber}, {}, ""},
      {"an empty directory", {}, {{"F0000001", "Neu", "", "", "", "", ""}}, "'Neu' loaded\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file_entries_ = c.file;
    std::vector<FileBytes> images;
    for (const EntryTexts& e : c.file) images.push_back(test_support::TelnrImage(e));
    const FileBytes file = test_support::GroupFile(
        images, {test_support::PasswdImage("FPW00001", "filehash", 1, kNoTime)});
    const Outcome fast = Run(c.local, file, [&] { Cmd_Import(app_); });
    const Outcome slow = Run(c.local, file, [&] { LongWayImport(handle(), FloppyFile()); });
    EXPECT_EQ(fast.out, c.loaded + "file '" + FloppyFile() + "' loaded successfully!\n");
    EXPECT_EQ(fast.out, slow.out);
    EXPECT_EQ(fast.err, slow.err);
    EXPECT_EQ(fast.messages, slow.messages);
    EXPECT_EQ(fast.rows, slow.rows);
    EXPECT_EQ(fast.passwords, slow.passwords);
    EXPECT_EQ(fast.passwords, (std::vector<std::string>{"localhash/1", "/2"}));
  }
}

}  // namespace
