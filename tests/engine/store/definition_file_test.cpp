// The database definition file: its text, writing it, reading it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/engine_harness.h"
#include "tests/support/file_contents.h"

namespace {

using namespace tamrin;
using test_support::AddTable;
using test_support::CapturedErrors;
using test_support::kPhoneBookDefinitionText;
using test_support::kTelnrDefinitionText;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace fs = std::filesystem;

// Drives the definition text both ways: DB_DefinitionText and DB_WriteDefinition turn a database
// into text and a .def file, DB_ParseDefinition and DB_LoadDefinitions turn text back into
// databases in the engine's global list. The fixture points TAMRIN_PATH at a temporary directory
// and resets the engine around each test, because that list outlives a test. Databases built as
// local variables are only written, while parsed ones are looked up with DB_Find. Failures are
// checked by return value 0, by the exact message captured in errors_ and by what remains in the
// list.
void BuildTelvana(DBREC& db) {
  db.name = "TELVANA";
  test_support::AddPhoneBookSchema(db);
}

// Truncates and refills an existing file rather than replacing it, so its hard links stay
// attached; the link-count test depends on this.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An engine without databases whose directory lies in a temporary directory.
class DefinitionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ENGINE_ResetForTests();
    PagePool_Empty();
  }
  void TearDown() override { ENGINE_ResetForTests(); }

  // The length is passed along with the text, so a prefix of a longer definition ends exactly
  // where the test cuts it.
  int Parse(const std::string& name, const std::string& text) {
    return DB_ParseDefinition(name, text.data(), static_cast<int32_t>(text.size()));
  }
  // No engine is started in these tests, so the directory is the bare ".dat" under TAMRIN_PATH,
  // where a started engine "ENG" would use "ENG.dat".
  std::string EngineDir() const { return tmp_.path() + "/.dat"; }

  // Must stay the first member: home_ and tamrin_path_ are initialised from its path, and members
  // are destroyed in reverse order, so the directory outlives both of them.
  TempDir tmp_;
  ScopedEnv home_{"HOME", tmp_.path()};
  ScopedEnv tamrin_path_{"TAMRIN_PATH", tmp_.path()};
  CapturedErrors errors_;
};

TEST_F(DefinitionFileTest, WritesTheWorkedExampleByteForByte) {
  DBREC db;
  BuildTelvana(db);
  EXPECT_EQ(DB_DefinitionText(db), kPhoneBookDefinitionText);
  ASSERT_EQ(DB_WriteDefinition(db), 1) << errors_.text();
  EXPECT_EQ(test_support::ReadFileText(EngineDir() + "/TELVANA.def"), kPhoneBookDefinitionText);
  EXPECT_TRUE(fs::is_directory(EngineDir() + "/TELVANA"));
  EXPECT_EQ(errors_.text(), "");
}

TEST_F(DefinitionFileTest, AFileThatSaysTheSameIsNotWrittenAgain) {
  DBREC db;
  BuildTelvana(db);
  ASSERT_EQ(DB_WriteDefinition(db), 1);
  const std::string path = EngineDir() + "/TELVANA.def";
  // A replaced file would be a new one: the same text keeps the old file
  // (marked here by a link of its own), another text replaces it.
  fs::create_hard_link(path, tmp_.path() + "/mark");
  ASSERT_EQ(DB_WriteDefinition(db), 1);
  EXPECT_EQ(fs::hard_link_count(path), 2u);
  // The file is changed in place and linked afresh, so its count is 2 again before the next write.
  // That write finds a different text and puts a new file at the path, leaving the old one to
  // "mark" alone: the count drops to 1. Rewriting in place would have kept it at 2.
  WriteFile(path, "TELNR(0);;;;");
  fs::remove(tmp_.path() + "/mark");
  fs::create_hard_link(path, tmp_.path() + "/mark");
  ASSERT_EQ(DB_WriteDefinition(db), 1);
  EXPECT_EQ(fs::hard_link_count(path), 1u);
  EXPECT_EQ(test_support::ReadFileText(path), kPhoneBookDefinitionText);
  EXPECT_EQ(errors_.text(), "");
}

TEST_F(DefinitionFileTest, ReadsTheWorkedExampleBack) {
  ASSERT_EQ(Parse("TELVANA", kPhoneBookDefinitionText), 1) << errors_.text();
  DBREC* db = DB_Find("TELVANA");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->timestamp, 0);
  EXPECT_EQ(DB_DefinitionText(*db), kPhoneBookDefinitionText);

  TABLEREC* passwd = db->tables.Find("PASSWD");
  ASSERT_NE(passwd, nullptr);
  // The definition describes tables but holds no rows, so a parsed table starts out as not loaded.
  EXPECT_EQ(passwd->loaded, '0');
  EXPECT_EQ(passwd->static_flag, '0');
  EXPECT_EQ(passwd->secure, '0');
  EXPECT_EQ(passwd->store.row_size, 64);
  const ATTRIBREC* sub = passwd->attributes.Find("SUBNUMMER");
  EXPECT_EQ(sub->offset, 48);
  EXPECT_EQ(sub->size, 2);
  EXPECT_EQ(sub->table_number, 1);
  EXPECT_EQ(sub->index_count, 0);  // unique indexes leave the count alone
  EXPECT_EQ(sub->ordered_index, nullptr);
  EXPECT_EQ(db->tables.Find("TELNR")->store.row_size, 285);

  const UNIQUEIDX* x2 = passwd->store.unique.Find("XPASSWD02");
  ASSERT_NE(x2, nullptr);
  EXPECT_EQ(x2->hash.size, 1003);
  // The index points at the table's own attribute record, not at a copy, so that record has to
  // stay where it is as long as the index exists.
  EXPECT_EQ(x2->attributes[0], sub);
  // Index names are also kept per database, leading from the name to its table; this is how a name
  // used in one table can be refused in another.
  ASSERT_NE(db->index_names.Find("XTELNR02"), nullptr);
  EXPECT_EQ(db->index_names.Find("XTELNR02")->table, db->tables.Find("TELNR"));
}

TEST_F(DefinitionFileTest, KindsFlagsAndSharedOrderedIndexes) {
  // The digit after the table name combines two flags: 0 is neither, 1 is static, 2 is secure and
  // static. An index lists one attribute per pair of parentheses, so IX2(CD)(AB) is a single index
  // over CD and then AB. AB is therefore used by IX1 and IX2, and its count is 2.
  const std::string text =
      "SECURE(2);[AB,2,1][CD,\xA6,10,0];IX1(AB)IX2(CD)(AB);;"
      "STATIC(1);[EF,3,0];;;";
  ASSERT_EQ(Parse("DB", text), 1) << errors_.text();
  DBREC& db = *DB_Find("DB");
  TABLEREC& secure = *db.tables.Find("SECURE");
  EXPECT_EQ(secure.static_flag, '1');
  EXPECT_EQ(secure.secure, '1');
  const ATTRIBREC& ab = *secure.attributes.Find("AB");
  const ATTRIBREC& cd = *secure.attributes.Find("CD");
  EXPECT_EQ(ab.not_null, '1');
  // The text gives the declared size 10 while the attribute occupies 12 bytes in the row. The
  // writer has to print 10 again, which the comparison with the whole text at the end checks.
  EXPECT_EQ(cd.size, 12);
  EXPECT_EQ(ab.index_count, 2);  // one ordered index, shared by both indexes
  ASSERT_NE(ab.ordered_index, nullptr);
  EXPECT_EQ(ab.ordered_index->offset, 0);
  EXPECT_EQ(ab.ordered_index->store, &secure.store);
  EXPECT_EQ(cd.index_count, 1);
  EXPECT_EQ(db.tables.Find("STATIC")->static_flag, '1');
  EXPECT_EQ(db.tables.Find("STATIC")->secure, '0');
  EXPECT_EQ(DB_DefinitionText(db), text);
}

TEST_F(DefinitionFileTest, AnEmptyTextGivesADatabaseWithoutTables) {
  ASSERT_EQ(Parse("EMPTY", ""), 1);
  EXPECT_EQ(DB_Find("EMPTY")->tables.Count(), 0);
  EXPECT_EQ(DB_DefinitionText(*DB_Find("EMPTY")), "");
}

TEST_F(DefinitionFileTest, RemovedTablesLeaveTheOthersInPlace) {
  DBREC db;
  for (const char* name : {"T1", "T2", "T3"}) AddTable(db, name, {{"AB", DBTK_INTEGER}});
  // The table's contents are released while its record can still be reached. Delete then leaves a
  // gap instead of moving T3 down from position 2 to 1, and the writer skips that gap.
  TABLE_Release(*db.tables.Get(1));
  db.tables.Delete(1);
  int32_t pos = -1;
  db.tables.Find("T3", &pos);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(DB_DefinitionText(db), "T1(0);[AB,2,0];;;T3(0);[AB,2,0];;;");
}

TEST_F(DefinitionFileTest, ParseErrorsReportAndLeaveNoDatabase) {
  // Missing punctuation fails with 0 and prints nothing, hence the empty messages. A field that
  // reads well but makes no sense fails later, with the message of the matching CREATE statement:
  // type 22 is a syntax error because a type is one character, whereas 9 is read and then rejected
  // as a data type. 99999999999 does not fit an int32 and counts as a bad size.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"T1", "(TAMRIN) Syntax error in DB-definition: 'table-name' expected\n"},
      {"T(0);[AB,2,0];;;", "(TAMRIN) Syntax error in DB-definition: 'table-name' expected\n"},
      {"T1(0", "(TAMRIN) Syntax error in DB-definition: 'table static' expected\n"},
      {"T1(00);[AB,2,0];;;", "(TAMRIN) Syntax error in DB-definition: 'table static' expected\n"},
      {"T1(0)[AB,2,0];;;", ""},
      {"T1(0);AB,2,0];;;", ""},
      {"T1(0);[AB", "(TAMRIN) Syntax error in DB-definition: 'attrib-name' expected\n"},
      {"T1(0);[A,2,0];;;", "(TAMRIN) Syntax error in DB-definition: 'attrib-name' expected\n"},
      {"T1(0);[AB,22,0];;;", "(TAMRIN) Syntax error in DB-definition: 'attrib-type' expected\n"},
      {"T1(0);[AB,9,0];;;", "(TAMRIN) (CREATE TABLE) Syntax error: illegal data-type\n"},
      {"T1(0);[AB,0,x,0];;;", "(TAMRIN) Syntax error in DB-definition: 'attrib-size' expected\n"},
      {"T1(0);[AB,0,-1,0];;;", "(TAMRIN) Syntax error in DB-definition: 'attrib-size' expected\n"},
      {"T1(0);[AB,0,99999999999,0];;;",
       "(TAMRIN) Syntax error in DB-definition: 'attrib-size' expected\n"},
      {"T1(0);[AB,0,8,0", "(TAMRIN) Syntax error in DB-definition: 'attrib-notnull' expected\n"},
      {"T1(0);[AB,0,8]", "(TAMRIN) Syntax error in DB-definition: 'attrib-size' expected\n"},
      {"T1(0);[AB,2,0]X;;", ""},
      {"T1(0);[AB,2,0];IX", "(TAMRIN) Syntax error in DB-definition: 'index-name' expected\n"},
      {"T1(0);[AB,2,0];I(AB);;", "(TAMRIN) Syntax error in DB-definition: 'index-name' expected\n"},
      {"T1(0);[AB,2,0];IX(AB", "(TAMRIN) Syntax error in DB-definition: 'attrib-name' expected\n"},
      {"T1(0);[AB,2,0];IX(CD);;",
       "(TAMRIN) (CREATE INDEX) Attribute 'CD' does not exist in table 'T1'\n"},
      {"T1(0);[AB,2,0];IX(AB)IX(AB);;", "(TAMRIN) (CREATE INDEX) Index 'IX' already exists\n"},
      {"T1(0);[AB,2,0];;",
       "(TAMRIN) Syntax error in DB-definition: 'unique index-name' expected\n"},
      {"T1(0);[AB,2,0];;UX(CD);",
       "(TAMRIN) (CREATE UNIQUE INDEX) Attribute 'CD' not found in table 'T1'\n"},
      {"T1(0);[AB,2,0];;UX(AB);T2(0);[AB,2,0];;UX(AB);",
       "(TAMRIN) (CREATE UNIQUE INDEX) Index 'UX' already exists\n"},
      {"T1(0);[AB,2,0];;UX(AB)",
       "(TAMRIN) Syntax error in DB-definition: 'unique index-name' expected\n"},
      {"T1(0);[AB,2,0];;;T1(0);[AB,2,0];;;", "(TAMRIN) (CREATE TABLE) Table 'T1' already exists\n"},
  };
  for (const Case& c : cases) {
    errors_.clear();
    // Every case uses the same name, so a failed parse that left BAD behind would also spoil the
    // next case with an "exists" message.
    EXPECT_EQ(Parse("BAD", c.text), 0) << c.text;
    EXPECT_EQ(errors_.text(), c.message) << c.text;
    EXPECT_EQ(DB_Find("BAD"), nullptr) << c.text;
  }
  EXPECT_EQ(Engine().databases.size(), 0u);
}

TEST_F(DefinitionFileTest, DatabaseNamesThatExistOrDoNotFitAreRefused) {
  ASSERT_EQ(Parse("DB0", ""), 1);
  EXPECT_EQ(Parse("DB0", ""), 0);
  EXPECT_EQ(errors_.text(), "(TAMRIN) (CREATE DATABASE) Database 'DB0' exists!\n");
  errors_.clear();
  EXPECT_EQ(Parse(std::string(32, 'D'), ""), 0);
  EXPECT_EQ(errors_.text(), "(TAMRIN) Invalid database name '" + std::string(32, 'D') + "'\n");
  // DB0 is there already, so DB1 to DB14 fill the 15 places and DB15 is the sixteenth. The two
  // refused names before this loop must not have used up a place.
  for (int i = 1; i < DB_MAXDBS; ++i) ASSERT_EQ(Parse("DB" + std::to_string(i), ""), 1);
  errors_.clear();
  EXPECT_EQ(Parse("DB15", ""), 0);
  EXPECT_EQ(errors_.text(),
            "(TAMRIN) (CREATE DATABASE) No more databases available (DB_MAXDBS = 15)!\n");
}

// Outside input may end anywhere: every prefix of the file either is a
// complete list of tables or fails without leaving anything behind.
TEST_F(DefinitionFileTest, ATruncatedTextFailsCleanlyAtEveryByte) {
  for (size_t n = 0; n <= kPhoneBookDefinitionText.size(); ++n) {
    // A complete prefix leaves TELVANA in the engine, and the next parse would then fail because
    // the name exists, whatever its text.
    ENGINE_ResetForTests();
    std::string prefix = kPhoneBookDefinitionText.substr(0, n);
    // Three lengths are complete: no text at all, the TELNR table alone, which comes first in the
    // file, and the whole text.
    bool complete =
        n == 0 || n == kTelnrDefinitionText.size() || n == kPhoneBookDefinitionText.size();
    EXPECT_EQ(Parse("TELVANA", prefix), complete ? 1 : 0) << n;
    EXPECT_EQ(DB_Find("TELVANA") != nullptr, complete) << n;
  }
}

TEST_F(DefinitionFileTest, LoadsEveryDefinitionFileOfTheEngineDirectory) {
  EXPECT_EQ(DB_LoadDefinitions(), 1);  // no engine directory yet
  // This also creates the engine directory. The entry has the right suffix but is a directory, so
  // the load has to pass over it.
  fs::create_directories(EngineDir() + "/DIR.def");
  WriteFile(EngineDir() + "/ZETA.def", "T1(0);[AB,2,0];;;");
  // The byte 0xFF ends the definition, and what follows it is not parsed; otherwise "garbage"
  // would make the load fail.
  WriteFile(EngineDir() + "/ALPHA.def", kTelnrDefinitionText + "\xFF" + "garbage");
  WriteFile(EngineDir() + "/notes.txt", "garbage");
  WriteFile(EngineDir() + "/OLD.defx", "garbage");
  ASSERT_EQ(DB_LoadDefinitions(), 1) << errors_.text();
  ASSERT_EQ(Engine().databases.size(), 2u);
  // ZETA was written first, yet ALPHA comes first: databases are loaded in the order of their
  // names.
  EXPECT_EQ(Engine().databases[0]->name, "ALPHA");
  EXPECT_EQ(DB_DefinitionText(*Engine().databases[0]), kTelnrDefinitionText);
  EXPECT_EQ(Engine().databases[1]->name, "ZETA");
}

TEST_F(DefinitionFileTest, ALoadStopsAtAFileThatDoesNotParse) {
  fs::create_directories(EngineDir());
  WriteFile(EngineDir() + "/A1.def", "T1(0);[AB,2,0];;;");
  WriteFile(EngineDir() + "/B1.def", "T1(0);[AB,2,0]");
  EXPECT_EQ(DB_LoadDefinitions(), 0);
  // The load is not undone as a whole. A1 was read before the failure and stays, while B1 leaves
  // nothing behind.
  EXPECT_NE(DB_Find("A1"), nullptr);
  EXPECT_EQ(DB_Find("B1"), nullptr);
}

TEST_F(DefinitionFileTest, WriteFailuresAreReported) {
  DBREC db;
  BuildTelvana(db);
  ASSERT_EQ(DB_WriteDefinition(db), 1);
  // The definition file's place is taken by a directory: nothing can be written.
  fs::remove(EngineDir() + "/TELVANA.def");
  fs::create_directory(EngineDir() + "/TELVANA.def");
  EXPECT_EQ(DB_WriteDefinition(db), 0);
  EXPECT_EQ(errors_.text(),
            "(TAMRIN) Database-file '" + EngineDir() + "/TELVANA.def' could not be created!\n");

  // A file where the engine directory should be.
  errors_.clear();
  TempDir other;
  WriteFile(other.path() + "/.dat", "not a directory");
  // The next message names the new directory, so the variable is read at each write and not
  // remembered from the first. Declared after the directory, this goes out of scope before it.
  ScopedEnv path("TAMRIN_PATH", other.path());
  EXPECT_EQ(DB_WriteDefinition(db), 0);
  EXPECT_EQ(errors_.text(),
            "(TAMRIN) Database-directory '" + other.path() + "/.dat' could not be created!\n");
}

}  // namespace
