// Data files and index files of static tables: what a save writes, what a
// load reads back, and how damaged files are handled.
#include "engine/store/table_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/store/dbfiles_fixture.h"

namespace dbfiles_test {
namespace {

using test_support::RequestBuilder;
using namespace tamrin;
namespace fs = std::filesystem;

constexpr int32_t kConn = 1;
// Four bytes for ID, five characters and one end byte for NAME: 4 + 5 + 1 = 10.
constexpr int32_t kRowSize = 10;  // ID INTEGER at 0, NAME CHARACTER(5) at 4

using Strings = std::vector<std::string>;

// The names in the database directory, which a failed save must leave as
// they were (no temporary file behind).
Strings DirectoryNames(const std::string& dir) {
  Strings names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory is listed in no particular order; sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Builds a small static table, reads or replaces its files as raw bytes, and restarts the engine
// to see what a load makes of them. GoodData and GoodIndex spell out the files MakeTable must
// produce, and Row and Section are the pieces from which the damaged variants are built. Messages
// collect in errors_, which Reload clears between the restart and the connect, so that what it
// holds afterwards comes from connecting.
class TableFilesTest : public DiskEngineTest {
 protected:
  void Connect(int32_t conn = kConn) {
    Bytes r = test_support::Send(conn, test_support::ConnectRequest("DB"));
    // The ASSERT leaves only this function; the calling test goes on after a refused connect.
    ASSERT_EQ(r, Bytes{'1'}) << test_support::ErrorMessage(r).value_or("?");
  }

  // TB with a unique index on ID and ordered indexes on ID and NAME, made
  // static with the rows (1, Cy), (2, Al), (3, Bo) inserted in that order.
  void MakeTable(const Strings& names = {"Cy", "Al", "Bo"}) {
    Connect();
    Ok(kConn, "CREATE TABLE TB (ID INTEGER, NAME CHARACTER(5))");
    // ID carries two indexes on purpose: the ordered one gets a section in the index file, the
    // unique one does not.
    Ok(kConn, "CREATE UNIQUE INDEX XU ON TB (ID)");
    Ok(kConn, "CREATE INDEX XI ON TB (ID)");
    Ok(kConn, "CREATE INDEX XN ON TB (NAME)");
    Ok(kConn, "BEGIN");
    for (size_t i = 0; i < names.size(); ++i)
      Ok(kConn, "INSERT INTO TB VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "')");
    Ok(kConn, "END");
    // The files are on disk once this statement returns; the tests read them without a separate
    // save.
    Ok(kConn, "SET TABLE TB STATIC");
  }

  // Starts anew and connects, which loads the table files.
  void Reload() {
    Restart();
    errors_.clear();
    Connect();
  }

  static FileBytes Row(int32_t id, const std::string& name) {
    FileBytes row;
    row.Int(id).Chars(name, 5);
    return row;
  }
  // The data file of MakeTable: the rows in chain order, newest first.
  static Bytes GoodData() {
    // A header of 2 + 4 bytes and three rows of 10 make 36 bytes.
    return FileBytes()
        .Text("##")
        .Int(kRowSize)
        .Raw(Row(3, "Bo"))
        .Raw(Row(2, "Al"))
        .Raw(Row(1, "Cy"));
  }
  // A section is a # sign, the length of the name, the name, and then one row position per row. A
  // position counts the rows of the data file from 0.
  static FileBytes Section(const std::string& head, const std::vector<int32_t>& positions) {
    FileBytes s;
    s.Text("#").Int(static_cast<int32_t>(head.size())).Text(head);
    for (int32_t p : positions) s.Int(p);
    return s;
  }
  // The data file holds Bo, Al, Cy at positions 0, 1, 2. Ascending by ID (1, 2, 3) that reads 2,
  // 1, 0; ascending by NAME (Al, Bo, Cy) it reads 1, 0, 2. The name ID is filled up with zero
  // bytes to four, and the explicit length keeps them in the string.
  static Bytes GoodIndex() {
    return FileBytes()
        .Text("##")
        .Int(3)
        .Raw(Section(std::string("ID\0\0", 4), {2, 1, 0}))
        .Raw(Section("NAME", {1, 0, 2}));
  }
};

TEST_F(TableFilesTest, SaveWritesTheVisibleRowsInChainOrderAndEachIndexOrder) {
  MakeTable();
  EXPECT_EQ(ReadBytes(DataFile("TB")), GoodData());
  EXPECT_EQ(ReadBytes(IndexFile("TB")), GoodIndex());
  EXPECT_EQ(errors_.text(), "");
  // Nothing but the finished files is left beside them.
  for (const std::string& name : DirectoryNames(DbDir()))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(TableFilesTest, EmptyStaticTableHasHeadersOnly) {
  MakeTable({});
  EXPECT_EQ(ReadBytes(DataFile("TB")), FileBytes().Text("##").Int(kRowSize).bytes());
  // Six bytes and a nine-byte section head per indexed attribute.
  EXPECT_EQ(ReadBytes(IndexFile("TB")), FileBytes()
                                            .Text("##")
                                            .Int(0)
                                            .Raw(Section(std::string("ID\0\0", 4), {}))
                                            .Raw(Section("NAME", {}))
                                            .bytes());
}

TEST_F(TableFilesTest, TableWithoutOrderedIndexGetsNoIndexFile) {
  Connect();
  Ok(kConn, "CREATE TABLE TU (ID INTEGER)");
  Ok(kConn, "SET TABLE TU STATIC");
  // One INTEGER makes a row of 4 bytes, and the file ends after its header.
  EXPECT_EQ(ReadBytes(DbDir() + "/TU.dat"), FileBytes().Text("##").Int(4).bytes());
  EXPECT_FALSE(fs::exists(DbDir() + "/TU.idx"));
}

// A save writes from the chain head on, and a load puts each row it reads at the head, so the
// first row in the file ends up last in the chain.
TEST_F(TableFilesTest, EachSaveAndLoadReversesTheChainAndKeepsTheRows) {
  MakeTable();
  EXPECT_EQ(Rows("TB"), (Strings{"3|Bo", "2|Al", "1|Cy"}));

  Reload();
  EXPECT_EQ(errors_.text(), "");
  EXPECT_EQ(Rows("TB"), (Strings{"1|Cy", "2|Al", "3|Bo"}));
  // The index order depends on the values only, so the reversed chain must not show here.
  EXPECT_EQ(IndexRows("TB", "NAME"), (Strings{"2|Al", "3|Bo", "1|Cy"}));
  EXPECT_EQ(IndexRows("TB", "ID"), (Strings{"1|Cy", "2|Al", "3|Bo"}));
  // The loaded rows are in the unique index.
  Ok(kConn, "BEGIN");
  EXPECT_EQ(Error(kConn, "INSERT INTO TB VALUES (2, 'Xx')"), "(INSERT) Unique index violation");
  Ok(kConn, "ABORT");

  Ok(kConn, "SAVE DATABASE");
  // The file now holds 1, 2, 3, the order of the reversed chain; the next load turns it round once
  // more to 3, 2, 1.
  EXPECT_EQ(ReadBytes(DataFile("TB")), FileBytes()
                                           .Text("##")
                                           .Int(kRowSize)
                                           .Raw(Row(1, "Cy"))
                                           .Raw(Row(2, "Al"))
                                           .Raw(Row(3, "Bo"))
                                           .bytes());
  Reload();
  EXPECT_EQ(errors_.text(), "");
  EXPECT_EQ(Rows("TB"), (Strings{"3|Bo", "2|Al", "1|Cy"}));
}

TEST_F(TableFilesTest, ASaveOfAnUnchangedTableLeavesItsFilesAsTheLastSaveWroteThem) {
  MakeTable();
  // A file written anew is a new file: a link of our own marks the old ones.
  auto mark = [&] {
    for (const std::string& f : {DataFile("TB"), IndexFile("TB")}) {
      // The old mark has to go first, as a hard link cannot be created over an existing name.
      fs::remove(f + ".mark");
      fs::create_hard_link(f, f + ".mark");
    }
  };
  auto kept = [&] {
    // An untouched file has two names, its own and the mark. A save that puts a new file in its
    // place leaves that one with a single name, so the count drops to 1.
    return fs::hard_link_count(DataFile("TB")) == 2 && fs::hard_link_count(IndexFile("TB")) == 2;
  };
  mark();
  Ok(kConn, "SAVE DATABASE");
  EXPECT_TRUE(kept());

  struct Change {
    const char* what;
    std::vector<std::string> statements;
  };
  // The changes run in this order and depend on it: row 4 is inserted, then renamed, then deleted.
  // Dropping XN touches no row, but takes the NAME section out of the index file.
  const Change changes[] = {
      {"insert", {"BEGIN", "INSERT INTO TB VALUES (4, 'Di')", "END"}},
      {"update", {"BEGIN", "UPDATE TB SET NAME = 'Ed' WHERE ID = 4", "END"}},
      {"delete", {"BEGIN", "DELETE FROM TB WHERE ID = 4", "END"}},
      {"dropped index", {"DROP INDEX XN"}},
  };
  for (const Change& c : changes) {
    for (const std::string& statement : c.statements) {
      Bytes r = Sql(kConn, statement);
      // 1 is the plain success answer, 3 the one that carries a row count, as UPDATE and DELETE
      // give.
      ASSERT_TRUE(!r.empty() && (r[0] == '1' || r[0] == '3')) << statement;
    }
    // The marks are set anew before each save, since the previous one may have replaced the files
    // they pointed to.
    mark();
    Ok(kConn, "SAVE DATABASE");
    // It is enough that one of the two files was replaced.
    EXPECT_FALSE(kept()) << c.what;
    mark();
    // The second save finds nothing new since the first and must leave both files alone.
    Ok(kConn, "SAVE DATABASE");
    EXPECT_TRUE(kept()) << c.what;
  }
  // A file that went away is written again.
  fs::remove(IndexFile("TB"));
  Ok(kConn, "SAVE DATABASE");
  // XI is still there after XN was dropped, so an index file is still due.
  EXPECT_TRUE(fs::exists(IndexFile("TB")));
  for (const std::string& f : {DataFile("TB"), IndexFile("TB")}) fs::remove(f + ".mark");
  EXPECT_EQ(errors_.text(), "");
}

TEST_F(TableFilesTest, OrderedIndexIsTakenFromTheIndexFileInPagesOf1333) {
  Connect();
  Ok(kConn, "CREATE TABLE TB (ID INTEGER, NAME CHARACTER(5))");
  Ok(kConn, "CREATE INDEX XI ON TB (ID)");
  Ok(kConn, "BEGIN");
  for (int i = 0; i < 1500; ++i)
    Ok(kConn, "INSERT INTO TB VALUES (" + std::to_string(i) + ", 'n')");
  Ok(kConn, "END");
  Ok(kConn, "SET TABLE TB STATIC");

  Reload();
  EXPECT_EQ(errors_.text(), "");
  // Looks at the index pages themselves, because the rows read through the index would be the same
  // after a rebuild.
  const IDXSORT& index = *Table("TB").attributes.Find("ID")->ordered_index;
  // ASSERT, because the next lines reach into both pages; 1333 + 167 = 1500.
  ASSERT_EQ(index.pages.size(), 2u);  // a rebuild would fill one page of 1500
  EXPECT_EQ(index.pages[0]->size(), 1333u);
  EXPECT_EQ(index.pages[1]->size(), 167u);
  std::vector<std::string> ids = IndexRows("TB", "ID");
  EXPECT_EQ(ids.front(), "0|n");
  EXPECT_EQ(ids.back(), "1499|n");
}

TEST_F(TableFilesTest, DataFileWithoutHeaderLoadsAndBuildsTheIndexes) {
  MakeTable();
  // Rows only, the last one cut short; the index file is not read for it.
  WriteBytes(DataFile("TB"), FileBytes()
                                 .Raw(Row(7, "Zz"))
                                 .Raw(Row(5, "Mm"))
                                 .Raw(Row(6, "Aa"))
                                 .Text("\x09\x00\x00", 3)
                                 .bytes());
  // Reading this would give a warning, so the empty message text below shows that the file was
  // left aside.
  WriteBytes(IndexFile("TB"), FileBytes().Text("garbage").bytes());
  Reload();
  EXPECT_EQ(errors_.text(), "");
  // The file holds 7, 5, 6 and the load reverses them. The last three bytes are not a whole row
  // and are dropped without a message.
  EXPECT_EQ(Rows("TB"), (Strings{"6|Aa", "5|Mm", "7|Zz"}));
  EXPECT_EQ(IndexRows("TB", "ID"), (Strings{"5|Mm", "6|Aa", "7|Zz"}));
  EXPECT_EQ(IndexRows("TB", "NAME"), (Strings{"6|Aa", "5|Mm", "7|Zz"}));
}

// Puts one damaged index file after another beside the same good data file. Whatever is wrong with
// it, the connect must succeed and both indexes must give the right order; only the warning
// differs.
TEST_F(TableFilesTest, EveryIndexFileProblemRebuildsTheIndexes) {
  const std::string head_id("ID\0\0", 4);
  // Announces three rows, which matches the data file, so that the cases built on it get past the
  // count check and fail further on.
  const FileBytes start = FileBytes().Text("##").Int(3);
  // With three rows the valid positions are 0 to 2, so 3 is the first one too far. The list 1, 1,
  // 2 names Al twice and leaves out Bo. The list 0, 1, 2 names each row once, but gives the IDs 3,
  // 2, 1 and so breaks the ascending order.
  struct Case {
    const char* what;
    Bytes file;           // empty: no index file
    // Two cases expect no warning at all: the missing file and the name that is cut short.
    std::string message;  // after "(TAMRIN) Warning: Index-file '<path>' "
  } cases[] = {
      {"missing", Bytes{}, ""},
      {"empty", FileBytes().Text("#").bytes(), "unexpected end of file (##-header missing)!\n"},
      {"row count cut", FileBytes().Text("##").Text("\x03\x00", 2).bytes(),
       "unexpected end of file (row-size missing)!\n"},
      {"row count differs", FileBytes().Text("##").Int(2).Raw(Section(head_id, {1, 0})).bytes(),
       "lists 2 rows, the data-file holds 3!\n"},
      {"section head missing", start.bytes(), "unexpected end of file (#-header missing)!\n"},
      {"name size missing", FileBytes(start).Text("#").Text("\x04", 1).bytes(),
       "unexpected end of file (name-size missing)!\n"},
      {"name size 100", FileBytes(start).Text("#").Int(100).Text(std::string(100, 'I')).bytes(),
       "invalid name-size (100)!\n"},
      {"negative name size", FileBytes(start).Text("#").Int(-4).Text(head_id).bytes(),
       "invalid name-size (-4)!\n"},
      {"name cut short", FileBytes(start).Text("#").Int(4).Text("ID").bytes(), ""},
      {"other attribute", FileBytes(start).Raw(Section("IX", {2, 1, 0})).bytes(),
       "index for attrib 'ID' expected (found 'IX')!\n"},
      {"second section for another attribute",
       FileBytes(start).Raw(Section(head_id, {2, 1, 0})).Raw(Section("NAMX", {1, 0, 2})).bytes(),
       "index for attrib 'NAME' expected (found 'NAMX')!\n"},
      {"longer name",
       FileBytes(start).Raw(Section(head_id, {2, 1, 0})).Raw(Section("NAMEX", {1, 0, 2})).bytes(),
       "index for attrib 'NAME' expected (found 'NAMEX')!\n"},
      {"row numbers cut short", FileBytes(start).Raw(Section(head_id, {2, 1})).bytes(),
       "unexpected end of file reading index 'ID'!\n"},
      {"row number past the rows",
       FileBytes(start).Raw(Section(head_id, {2, 1, 3})).Raw(Section("NAME", {1, 0, 2})).bytes(),
       "index 'ID' does not match the data-file!\n"},
      {"far row number",
       FileBytes(start).Raw(Section(head_id, {2, 1, 1059})).Raw(Section("NAME", {1, 0, 2})).bytes(),
       "index 'ID' does not match the data-file!\n"},
      {"negative row number",
       FileBytes(start).Raw(Section(head_id, {2, -1, 0})).Raw(Section("NAME", {1, 0, 2})).bytes(),
       "index 'ID' does not match the data-file!\n"},
      {"row listed twice",
       FileBytes(start).Raw(Section(head_id, {2, 1, 0})).Raw(Section("NAME", {1, 1, 2})).bytes(),
       "index 'NAME' does not match the data-file!\n"},
      {"rows out of order",
       FileBytes(start).Raw(Section(head_id, {0, 1, 2})).Raw(Section("NAME", {1, 0, 2})).bytes(),
       "index 'ID' does not match the data-file!\n"},
  };
  MakeTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first, so that the case without a file does not find the one left by the case
    // before.
    fs::remove(IndexFile("TB"));
    if (!c.file.empty()) WriteBytes(IndexFile("TB"), c.file);
    Reload();
    EXPECT_EQ(errors_.text(), c.message.empty() ? std::string()
                                                : "(TAMRIN) Warning: Index-file '" +
                                                      IndexFile("TB") + "' " + c.message);
    // The same expectation for every case: a half-read index must not leave rows missing or
    // doubled.
    EXPECT_EQ(IndexRows("TB", "ID"), (Strings{"1|Cy", "2|Al", "3|Bo"}));
    EXPECT_EQ(IndexRows("TB", "NAME"), (Strings{"2|Al", "3|Bo", "1|Cy"}));
    // The rows are there and the load was not refused.
    EXPECT_EQ(Rows("TB").size(), 3u);
  }
}

TEST_F(TableFilesTest, IndexFileWithShorterOrEmptyNameIsAccepted) {
  MakeTable();
  // Any name size below 100; that many characters are compared.
  WriteBytes(IndexFile("TB"), FileBytes()
                                  .Text("##")
                                  .Int(3)
                                  .Raw(Section("I", {2, 1, 0}))
                                  .Raw(Section("", {1, 0, 2}))
                                  .bytes());
  Reload();
  EXPECT_EQ(errors_.text(), "");
  EXPECT_EQ(IndexRows("TB", "NAME"), (Strings{"2|Al", "3|Bo", "1|Cy"}));
}

TEST_F(TableFilesTest, BadDataFileFailsTheLoadAndIsKept) {
  // The table's row size is 10, so a header saying 11 is refused before any row is read into
  // place. In the last case ABCDEF fills all six bytes of NAME and leaves no room for the end
  // byte; rows are counted from 0, so this second row is row 1.
  struct Case {
    const char* what;
    Bytes file;
    std::string message;  // after "(TAMRIN) Warning: Data-file '<path>' "
  } cases[] = {
      {"row size missing", FileBytes().Text("##").Text("\x0a\x00", 2).bytes(),
       "unexpected end of file (row-size missing)!\n"},
      {"other row size", FileBytes().Text("##").Int(11).Raw(Row(1, "Aa")).bytes(),
       "different row size for table 'TB'!\n"},
      {"text without its end",
       FileBytes().Text("##").Int(kRowSize).Raw(Row(1, "Aa")).Int(2).Text("ABCDEF").bytes(),
       "invalid value of attribute 'NAME' in row 1!\n"},
  };
  MakeTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(DataFile("TB"), c.file);
    Restart();
    errors_.clear();
    // Sent directly instead of through Connect(), which would fail the test on the refusal
    // expected here.
    Bytes r = test_support::Send(kConn, test_support::ConnectRequest("DB"));
    EXPECT_EQ(test_support::ErrorMessage(r),
              "(CONNECT) Data of table 'TB' in database 'DB' could not be loaded!");
    EXPECT_EQ(errors_.text(), "(TAMRIN) Warning: Data-file '" + DataFile("TB") + "' " + c.message);
    EXPECT_EQ(Table("TB").loaded, '0');
    // In the last case the first row was good, yet it must not remain: a failed load leaves no
    // part of the table behind.
    EXPECT_EQ(Rows("TB").size(), 0u);
    // The exit save leaves a table that was not loaded alone.
    EXPECT_EQ(DB_SaveAll(), 1);
    // Saving the empty table would overwrite the only copy of the rows, so the damaged file must
    // still be there byte for byte.
    EXPECT_EQ(ReadBytes(DataFile("TB")), c.file);
  }
}

TEST_F(TableFilesTest, MissingDataFileLoadsAnEmptyTableWithAWarning) {
  MakeTable();
  fs::remove(DataFile("TB"));
  Reload();
  EXPECT_EQ(errors_.text(),
            "(TAMRIN) Warning: Data-file '" + DataFile("TB") + "' could not be opened!\n");
  // A missing file counts as an empty table and the connect goes through, unlike a file that is
  // there but cannot be used.
  EXPECT_EQ(Table("TB").loaded, '1');
  EXPECT_TRUE(Rows("TB").empty());
}

TEST_F(TableFilesTest, DataFileThatCannotBeReadIsNotReplacedByAnEmptyTable) {
  MakeTable();
  fs::remove(DataFile("TB"));
  // A directory under the file's name exists but cannot be read as data. The warning is the same
  // as for a missing file, yet the connect has to be refused.
  fs::create_directory(DataFile("TB"));
  Restart();
  errors_.clear();
  Bytes r = test_support::Send(kConn, test_support::ConnectRequest("DB"));
  EXPECT_EQ(test_support::ErrorMessage(r),
            "(CONNECT) Data of table 'TB' in database 'DB' could not be loaded!");
  EXPECT_EQ(errors_.text(),
            "(TAMRIN) Warning: Data-file '" + DataFile("TB") + "' could not be opened!\n");
}

TEST_F(TableFilesTest, SaveInsideATransactionWritesTheCommittedRows) {
  MakeTable();
  // The transaction stays open through the save and up to the restart.
  Ok(kConn, "BEGIN");
  Ok(kConn, "INSERT INTO TB VALUES (4, 'Ab')");
  // The answer is a 3 and the row count as four bytes, lowest first: one row.
  EXPECT_EQ(Sql(kConn, "DELETE FROM TB WHERE ID = 1"), (Bytes{'3', 1, 0, 0, 0}));
  // The ordered index on NAME now holds the new value Zz, not Al.
  EXPECT_EQ(Sql(kConn, "UPDATE TB SET NAME = 'Zz' WHERE ID = 2"), (Bytes{'3', 1, 0, 0, 0}));

  Ok(kConn, "SAVE DATABASE");
  EXPECT_EQ(errors_.text(), "");
  // Row 4 is left out, row 1 is still written and row 2 still reads Al, although the save comes
  // from the very connection that made the changes.
  EXPECT_EQ(ReadBytes(DataFile("TB")), GoodData());
  // Every written row once, in the order of its written value.
  EXPECT_EQ(ReadBytes(IndexFile("TB")), GoodIndex());

  // The restart drops the open transaction, so the load brings back the three committed rows in
  // reversed chain order.
  Reload();
  EXPECT_EQ(errors_.text(), "");
  EXPECT_EQ(Rows("TB"), (Strings{"1|Cy", "2|Al", "3|Bo"}));
}

TEST_F(TableFilesTest, SaveOfATableThatIsNotStaticOrNotLoadedWritesNothing) {
  Connect();
  Ok(kConn, "CREATE TABLE TB (ID INTEGER)");
  // Having nothing to write counts as success: the result is 1, not 0.
  EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 1);
  EXPECT_FALSE(fs::exists(DataFile("TB")));
  // The flags are set by hand, so that the table is static and only the missing load can hold the
  // save back.
  Table("TB").static_flag = '1';
  Table("TB").loaded = '0';
  EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 1);
  EXPECT_FALSE(fs::exists(DataFile("TB")));
}

// While it lives, no file descriptor is free: the next open fails as in a
// process that has run out of them.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // dup returns the lowest unused descriptor number. If 0 to 6 are in use it gives 7, and a
    // limit of 7 then allows only numbers below 7. Files that are already open keep working.
    const int lowest_free = dup(0);
    close(lowest_free);
    // Copied from the saved limits so that the hard limit stays as it is; the destructor could not
    // raise the soft one again above a lowered hard limit.
    rlimit none = saved_;
    none.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
  // The destructor of a copy would restore the limit while the original still counts on it.
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

 private:
  rlimit saved_{};
};

// A link planted where a fixed temporary name would lie is never followed:
// the file it points to stays as it was, and the table files are written.
TEST_F(TableFilesTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  MakeTable();
  // Lies one level above the database directory, so it does not appear in the listings compared
  // below.
  const std::string outside = DbDir() + "/../outside";
  ASSERT_TRUE(test_support::WriteBytes(outside, {'k', 'e', 'e', 'p'}));
  for (const std::string& file : {DataFile("TB"), IndexFile("TB")})
    ASSERT_EQ(symlink(outside.c_str(), (file + ".tmp").c_str()), 0);
  // Taken after planting the links: the same listing at the end means that they are still there
  // and that the save added no name of its own.
  const Strings names = DirectoryNames(DbDir());
  EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 1);
  EXPECT_EQ(ReadBytes(outside), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadBytes(DataFile("TB")), GoodData());
  EXPECT_EQ(ReadBytes(IndexFile("TB")), GoodIndex());
  EXPECT_EQ(DirectoryNames(DbDir()), names);
  fs::remove(outside);
}

// What a save killed before its renames leaves behind holds row data: the
// next start removes it. Names that only look alike stay.
TEST_F(TableFilesTest, TheNextStartRemovesTheTemporaryFilesOfAnInterruptedSave) {
  MakeTable();
  const Strings names = DirectoryNames(DbDir());
  const std::string definition = DB_DefinitionPath("DB");
  // The definition file is kept in another directory than the table files, so the clean-up has to
  // cover both.
  const std::string engine_dir = fs::path(definition).parent_path();
  const Strings engine_names = DirectoryNames(engine_dir);
  // One leftover for each kind of file, with .tmp and six letters or digits after the real name.
  for (const std::string& left :
       {DataFile("TB") + ".tmpAb3dE9", IndexFile("TB") + ".tmpZz9yX8", definition + ".tmpQw1234"})
    ASSERT_TRUE(test_support::WriteBytes(left, GoodData()));
  // Also starts with the data file's name and .tmp, but what follows has a different form, so it
  // must survive.
  ASSERT_TRUE(test_support::WriteBytes(DataFile("TB") + ".tmp-keep-me", {'x'}));
  Reload();
  Strings expected = names;
  expected.push_back("TB.dat.tmp-keep-me");
  // DirectoryNames returns sorted names, so the added one has to be sorted in as well.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DirectoryNames(DbDir()), expected);
  EXPECT_EQ(DirectoryNames(engine_dir), engine_names);
  fs::remove(DataFile("TB") + ".tmp-keep-me");
}

TEST_F(TableFilesTest, SaveFailsWithoutTheDatabaseDirectoryOrWhenTheFileCannotBeMade) {
  MakeTable();
  const Bytes before = ReadBytes(DataFile("TB"));
  const Strings names = DirectoryNames(DbDir());
  {
    // The block ends before the files are read again, because ReadBytes needs a free descriptor
    // itself.
    NoFreeDescriptors no_files;
    EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 0);
  }
  EXPECT_EQ(errors_.text(), "(TAMRIN) Data-file '" + DataFile("TB") + "' could not be created!\n");
  EXPECT_EQ(ReadBytes(DataFile("TB")), before);
  // Neither a half-written file nor a missing one: the failed save changed nothing in the
  // directory.
  EXPECT_EQ(DirectoryNames(DbDir()), names);

  errors_.clear();
  // The new index file cannot take the place of a directory in its way.
  fs::remove(IndexFile("TB"));
  // A rename cannot put a plain file over a directory, so the save gets as far as the last step
  // for the index and fails there.
  fs::create_directory(IndexFile("TB"));
  EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 0);
  // This failure is reported by the result 0 alone, without a message.
  EXPECT_EQ(errors_.text(), "");
  // The data file was written and its temporary file is gone with the index's.
  EXPECT_EQ(ReadBytes(DataFile("TB")), before);
  // The directory bears the index file's name, so the listing equals the earlier one exactly if no
  // temporary file remains.
  EXPECT_EQ(DirectoryNames(DbDir()), names);
  fs::remove(IndexFile("TB"));

  errors_.clear();
  fs::remove_all(DbDir());
  // Without the directory, saving and loading both give 0 and stay silent, unlike the missing data
  // file, which loads as an empty table with a warning.
  EXPECT_EQ(TABLE_Save(Db(), Table("TB")), 0);
  EXPECT_EQ(TABLE_Load(Db(), Table("TB")), 0);
  EXPECT_EQ(errors_.text(), "");
}

}  // namespace
}  // namespace dbfiles_test
