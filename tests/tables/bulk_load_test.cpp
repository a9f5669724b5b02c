// The bulk load of a data group file section (many records to a request)
// against the load record by record: on random directories both must leave
// the same stores (rows, chain order, row numbers, identifiers, every unique
// bucket and ordered index), the same messages and the same redo log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "client/db_messages.h"
#include "engine/store/engine_state.h"
#include "tables/passwd_module.h"
#include "tables/table_file.h"
#include "tables/telnr_module.h"
#include "tests/support/file_contents.h"
#include "tests/support/group_file_fixture.h"
#include "tests/support/store_snapshot.h"

namespace {

using test_support::EntryTexts;
using test_support::FileBytes;

// What a load leaves behind.
struct Outcome {
  int telnr = -1, passwd = -1;
  std::string telnr_store, passwd_store, engine_messages, client_messages, redo_log;
  // The uniqueness test of every row in chain order: what the key maps find.
  std::string unique_checks;
};

// Texts of random lengths (empty and full ones included) from letters,
// blanks, quotes and code page 850 bytes.
class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : random_(seed) {}
  std::string Text(size_t width) {
    static const std::string kBytes = "abcXYZ019 '\"\\%*\x81\x84\x94\xE1";
    size_t length = Pick(4) == 0 ? width : Pick(width + 1);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += kBytes[Pick(kBytes.size())];
    return text;
  }
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

 private:
  std::mt19937 random_;
};

// count entries; about one name in eight repeats an earlier one (a file may
// hold what a load accepts without a uniqueness test).
std::vector<FileBytes> RandomEntries(int count, unsigned seed) {
  RandomTexts texts(seed);
  std::vector<FileBytes> images;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name =
        !names.empty() && texts.Pick(8) == 0 ? names[texts.Pick(names.size())] : texts.Text(35);
    names.push_back(name);
    images.push_back(test_support::TelnrImage({texts.Text(8), name, texts.Text(25), texts.Text(25),
                                               texts.Text(25), texts.Text(80), texts.Text(80)}));
  }
  return images;
}

std::vector<FileBytes> RandomPasswd(int count, unsigned seed) {
  RandomTexts texts(seed);
  std::vector<FileBytes> images;
  for (int i = 0; i < count; ++i) {
    DBDATI at{static_cast<int16_t>(1990 + i), 1, 2, 3, 4, 5, 0, i * 7};
    images.push_back(
        test_support::PasswdImage(texts.Text(8), texts.Text(35), static_cast<int16_t>(i + 1), at));
  }
  return images;
}

class BulkLoadTest : public test_support::GroupFileFixture {
 protected:
  // A fresh engine and an empty directory, as for a new test.
  void Restart() {
    GroupFileFixture::TearDown();
    for (const auto& entry : std::filesystem::directory_iterator(TmpPath()))
      std::filesystem::remove_all(entry.path());
    GroupFileFixture::SetUp();
  }

  const tamrin::TABLEREC& Table(const char* name) {
    return *tamrin::Engine().databases[0]->tables.Find(name);
  }

  // Loads both sections of the file as the group file load does, the
  // records many to a request or one by one.
  Outcome Load(const FileBytes& file, bool bulk) {
    TABLE_InFile in{file, 0};
    Outcome out;
    EXPECT_EQ(TELNR_Delete_All(handle()), 1);
    out.telnr = TABLE_File_Load(
        handle(), in, TELNR_Descriptor(), [](void* r) { TELNR_Init(*static_cast<TELNRREC*>(r)); },
        [](const void* r, DBHANDLE& h) {
          return TELNR_Load_Insert(*static_cast<const TELNRREC*>(r), h);
        },
        bulk ? &TELNR_Bulk_Insert() : nullptr);
    out.client_messages = DB_Messages_Text();
    EXPECT_EQ(PASSWD_Delete_All(handle()), 1);
    out.passwd = TABLE_File_Load(
        handle(), in, PASSWD_Descriptor(),
        [](void* r) { PASSWD_Init(*static_cast<PASSWDREC*>(r)); },
        [](const void* r, DBHANDLE& h) {
          return PASSWD_Load_Insert(*static_cast<const PASSWDREC*>(r), h);
        },
        bulk ? &PASSWD_Bulk_Insert() : nullptr);
    if (const tamrin::TABLEREC* telnr = tamrin::Engine().databases[0]->tables.Find("TELNR")) {
      out.telnr_store = test_support::SnapshotTable(*telnr);
      for (int32_t r : test_support::VisibleRows(telnr->store, tamrin::kNoTimestamp))
        out.unique_checks += tamrin::UNIQUE_Check(telnr->store, r) ? '1' : '0';
    }
    out.passwd_store = test_support::SnapshotTable(Table("PASSWD"));
    out.engine_messages = errors();
    const std::string redo = EngineDir() + "/TELVANA/redo.log";
    if (std::filesystem::exists(redo)) {
      FileBytes bytes = test_support::ReadBytes(redo);
      out.redo_log.assign(bytes.begin(), bytes.end());
    }
    return out;
  }

  // The same preparation, then the load, once each way in a fresh engine.
  template <typename Prepare>
  Outcome ExpectSameBothWays(const FileBytes& file, Prepare prepare, const std::string& what) {
    prepare();
    Outcome single = Load(file, false);
    Restart();
    prepare();
    Outcome bulk = Load(file, true);
    EXPECT_EQ(bulk.telnr, single.telnr) << what;
    EXPECT_EQ(bulk.passwd, single.passwd) << what;
    EXPECT_EQ(bulk.client_messages, single.client_messages) << what;
    EXPECT_EQ(bulk.engine_messages, single.engine_messages) << what;
    EXPECT_EQ(bulk.redo_log.size(), single.redo_log.size()) << what;
    EXPECT_TRUE(bulk.redo_log == single.redo_log)
        << what << ": redo logs differ from byte "
        << std::mismatch(bulk.redo_log.begin(), bulk.redo_log.end(), single.redo_log.begin(),
                         single.redo_log.end())
                   .first -
               bulk.redo_log.begin();
    // Whole pictures are long; compare them without printing them.
    EXPECT_TRUE(bulk.telnr_store == single.telnr_store) << what;
    EXPECT_TRUE(bulk.passwd_store == single.passwd_store) << what;
    EXPECT_EQ(bulk.unique_checks, single.unique_checks) << what;
    return single;
  }
};

TEST_F(BulkLoadTest, RandomDirectoriesGiveTheSameStores) {
  struct Case {
    int entries, passwd;
    unsigned seed;
    bool rows_before;  // entries that the load's delete removes first
  };
  // Around the hash growth at 1004 and 30012 rows and the request size of
  // 2048 records.
  const Case cases[] = {{0, 0, 1, false},   {1, 1, 2, true},     {1004, 3, 3, false},
                        {2049, 2, 4, true}, {4096, 0, 5, false}, {30012, 1, 6, false}};
  for (const Case& c : cases) {
    const FileBytes file =
        test_support::GroupFile(RandomEntries(c.entries, c.seed), RandomPasswd(c.passwd, c.seed));
    Outcome loaded = ExpectSameBothWays(
        file,
        [&] {
          if (!c.rows_before) return;
          for (int i = 0; i < 5; ++i)
            PutEntry(
                {"BEFORE0" + std::to_string(i), "before " + std::to_string(i), "", "", "", "", ""});
        },
        "entries " + std::to_string(c.entries));
    EXPECT_EQ(loaded.telnr + loaded.passwd, 2);
    // Repeated names are found by the uniqueness test.
    if (c.entries > 8) {
      EXPECT_NE(loaded.unique_checks.find('0'), std::string::npos);
    }
    EXPECT_EQ(loaded.engine_messages, "");
    Restart();
  }
}

TEST_F(BulkLoadTest, ASecureTableLogsEveryRowAsItsOwnLoad) {
  const FileBytes file = test_support::GroupFile(RandomEntries(3000, 7), RandomPasswd(2, 7));
  Outcome loaded = ExpectSameBothWays(
      file, [&] { RunSql("SET TABLE TELNR SECURE"); }, "secure");
  EXPECT_GT(loaded.redo_log.size(), 3000u * 100);
}

TEST_F(BulkLoadTest, ARefusedRecordStopsTheLoadWhereTheSingleLoadStops) {
  // A narrower NAME column than the program's record: the record with a
  // longer name is refused, in the middle of a request.
  std::vector<FileBytes> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back(test_support::TelnrImage(
        {"ID" + std::to_string(i), i == 2100 ? "a name of twenty chr" : "n" + std::to_string(i), "",
         "", "", "", ""}));
  const FileBytes file = test_support::GroupFile(entries, RandomPasswd(1, 8));
  Outcome loaded = ExpectSameBothWays(
      file,
      [&] {
        RunSql("DROP TABLE TELNR");
        RunSql(
            "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(10), PRIVATE "
            "CHARACTER(25), OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), "
            "COMMENT CHARACTER(80))");
        RunSql("CREATE UNIQUE INDEX XTELNR02 ON TELNR (NAME)");
      },
      "refused");
  EXPECT_EQ(loaded.telnr, 0);
  EXPECT_EQ(loaded.engine_messages, "(TABLE_File_Load) Error in table-insert!\n");
}

TEST_F(BulkLoadTest, ATableOfOtherColumnsTakesEachRowAsItsOwnLoadWould) {
  // The records carry seven texts: a table of six takes the first six of
  // each, a table of eight refuses the first record (its last value is
  // missing), and so does a table with an INTEGER column (a text for it).
  const FileBytes file = test_support::GroupFile(RandomEntries(2100, 9), RandomPasswd(1, 9));
  struct Case {
    const char* what;
    const char* table;
    int loaded;
  };
  const Case cases[] = {
      {"six columns",
       "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE CHARACTER(25), "
       "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80))",
       1},
      {"eight columns",
       "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE CHARACTER(25), "
       "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80), "
       "EXTRA CHARACTER(5))",
       0},
      {"an integer column",
       "CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE INTEGER, "
       "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80))",
       0},
  };
  for (const Case& c : cases) {
    Outcome loaded = ExpectSameBothWays(
        file,
        [&] {
          RunSql("DROP TABLE TELNR");
          RunSql(c.table);
        },
        c.what);
    EXPECT_EQ(loaded.telnr, c.loaded) << c.what;
    Restart();
  }
}

}  // namespace
