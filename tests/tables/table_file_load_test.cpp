// The loader on crafted files: other record layouts, conversions and damaged
// files. None may crash or read outside the file's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/group_file.h"
#include "tables/table_file.h"
#include "tests/support/group_file_fixture.h"

namespace {

using test_support::AsStored;
using test_support::Concat;
using test_support::EntryTexts;
using test_support::FileBytes;
using test_support::PasswdRow;
using test_support::Section;

constexpr std::string_view kPasswdSection0 = test_support::kPasswdDescriptorText;

// The loader wants the TELNR section first and the PASSWD section after it. Tests that are about
// TELNR records therefore append the empty PASSWD section, so that the group is complete and the
// load can return 1.
class TableFileLoadTest : public test_support::GroupFileFixture {
 protected:
  int Load(const FileBytes& file) { return Group_File_Load_Data(handle(), file, kDirectoryGroup); }
  static FileBytes EmptyPasswd() { return Section(kPasswdSection0, {}); }
};

// A record of another layout: the texts at the given positions.
FileBytes Image(int size, std::initializer_list<std::pair<size_t, std::string_view>> texts) {
  // The positions must agree with the descriptor used for the section, because the loader finds
  // the texts by that descriptor alone.
  FileBytes image = test_support::RecordImage(size, 1000);
  for (const auto& [position, text] : texts) test_support::Put(image, position, text);
  return image;
}

TEST_F(TableFileLoadTest, AnAttributeTheFileLacksIsWarnedAboutForEachRecord) {
  // Email ends at 143 + 81 = 224, where Comment would begin, so leaving out Comment makes 224 the
  // record size too.
  constexpr std::string_view kWithoutComment =
      "1000,224|TELNR_Id,11,9,20|Name,11,36,29|Private,11,26,65|Office,11,26,91|"
      "Handy,11,26,117|Email,11,81,143";
  FileBytes one = Image(224, {{20, "id000001"}, {29, "Meier"}, {65, "1"}, {143, "m@x"}});
  FileBytes two = Image(224, {{20, "id000002"}, {29, "Huber"}, {91, "2"}, {117, "3"}});
  ASSERT_EQ(Load(Concat({Section(kWithoutComment, {one, two}), EmptyPasswd()})), 1);
  // A missing attribute does not fail the load: the field keeps its initial empty text, and the
  // warning comes once for each of the two records.
  EXPECT_EQ(errors(),
            "(TABLE_File_Load) Warning: Attribute 'Comment' not found!\n"
            "(TABLE_File_Load) Warning: Attribute 'Comment' not found!\n");
  EXPECT_EQ(StoredEntries(), (std::vector<EntryTexts>{
                                 AsStored({"id000001", "Meier", "1", "", "", "m@x", ""}),
                                 AsStored({"id000002", "Huber", "", "2", "3", "", ""}),
                             }));
}

TEST_F(TableFileLoadTest, AttributesAreFoundByNameInAnyLetterCaseAndLayout) {
  // Another order, other positions, a longer record, names in other cases.
  constexpr std::string_view kOtherLayout =
      "1000,330|COMMENT,11,81,20|email,11,81,101|NAME,11,36,182|Handy,11,26,218|"
      "OFFICE,11,26,244|private,11,26,270|telnr_id,11,9,300";
  // The positions follow from the sizes: 20 + 81 = 101, 101 + 81 = 182, 182 + 36 = 218 and so on
  // up to 270 + 26 = 296. telnr_id starts only at 300 and ends at 309 of 330 bytes, so the layout
  // also has gaps that must do no harm.
  FileBytes record = Image(330, {{20, "c"},
                                 {101, "e@x"},
                                 {182, "Meier"},
                                 {218, "h"},
                                 {244, "o"},
                                 {270, "p"},
                                 {300, "ABCDEFGH"}});
  ASSERT_EQ(Load(Concat({Section(kOtherLayout, {record}), EmptyPasswd()})), 1);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(StoredEntries(),
            std::vector<EntryTexts>{AsStored({"ABCDEFGH", "Meier", "p", "o", "h", "e@x", "c"})});
}

TEST_F(TableFileLoadTest, APasswdSectionFirstIsPassedOverToTheEndOfTheFile) {
  // Stored beforehand to show that the load empties the table first: the entry is gone afterwards
  // although the load fails.
  PutEntry({"AAAAAAAA", "gone", "", "", "", "", ""});
  FileBytes row = test_support::PasswdImage("pppppppp", "hash", 1, {1800, 1, 1, 0, 0, 0, 0, 0});
  // The loader looks for table 1000 first and steps over the PASSWD section on the way. It does
  // not come back to it, so its row is not stored either.
  EXPECT_EQ(Load(Section(kPasswdSection0, {row})), 0);
  EXPECT_EQ(errors(),
            "(TABLE_File_Load) Table 1000 not found (actual table is 2000)!\n"
            "(TABLE_File_Load) Unexpected end of file!\n");
  EXPECT_TRUE(StoredEntries().empty());
  EXPECT_TRUE(StoredPasswd().empty());
}

// A text with its 0 byte at the end of a header of the given length.
FileBytes HeaderOfLength(size_t length) {
  // Text after an item's last number is ignored, so the filling does no harm.
  std::string text = "00000,1000,308|TELNR_Id,11,9,20";
  // The length leaves out the 0 byte and must be at least the 31 characters already in text; below
  // that, the unsigned subtraction would wrap to a huge number.
  text.append(length - text.size(), 'x');
  FileBytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// The messages are compared in full, so a case also fails if the loader goes on and reports more
// after its first error. No rows may be left even where the first record is whole, as in the case
// of the second record cut short.
TEST_F(TableFileLoadTest, DamagedFilesAreRefusedBeforeAnythingIsInserted) {
  const std::string telnr(test_support::kTelnrDescriptorText);
  const FileBytes record = test_support::TelnrImage({"id000001", "Meier", "", "", "", "", ""});
  const FileBytes good = Section(telnr, {record});
  // A header is the record count, the table number and the record size, then the items, all ended
  // by one 0 byte. The records follow directly behind it.
  auto header = [](const std::string& text) {
    FileBytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
  };
  // One item more than the 500 named in the message. The record count is 0, so the number of items
  // is the only thing wrong.
  std::string many_items = "00000,1000,308";
  for (int i = 0; i < 501; ++i) many_items += "|A" + std::to_string(i) + ",11,1,20";

  // The cases with numbers near 2147483647 matter because position + size or count * size no
  // longer fits an int there. For example 2147483647 + 36 could wrap to a negative value and pass
  // a plain comparison with the record size of 308. The milder cases exceed it without overflow,
  // such as 290 + 36 = 326.
  const struct {
    const char* what;
    FileBytes file;
    std::string messages;
  } cases[] = {
      {"empty file", {}, "(TABLE_File_Load) Unexpected end of file!\n"},
      {"ends inside the header", FileBytes(good.begin(), good.begin() + 40),
       "(TABLE_File_Load) Unexpected end of file!\n"},
      {"header of 9999 bytes", FileBytes(9999, 'x'),
       "(TABLE_File_Load) Definition too long (max = 10000)!\n"},
      {"count is no number", header("abcde," + telnr),
       "(TABLE_File_Load) Syntax error in definition 'TBL,SIZE'!\n"},
      {"item with three numbers", header("00000,1000,308|Name,11,36"),
       "(TABLE_File_Load) Syntax error 'NAME,TYP,SIZE,IDX'!\n"},
      {"item without a name", header("00000,1000,308|,11,36,29"),
       "(TABLE_File_Load) Syntax error 'NAME,TYP,SIZE,IDX'!\n"},
      {"501 items", header(many_items), "(TABLE_File_Load) Too many attribs (max = 500!\n"},
      {"count of 99999 with one record", Concat({header("99999," + telnr), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"count of the largest int", Concat({header("2147483647," + telnr), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"count beyond any int", Concat({header("99999999999999999999," + telnr), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"negative count", Concat({header("-0001," + telnr), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"records of size 0", header("00003,1000,0|Name,11,0,0"),
       "(TABLE_File_Load) Error reading file!\n"},
      {"second record cut short",
       Concat({header("00002," + telnr), record, FileBytes(record.begin(), record.begin() + 100)}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"position beyond the record", Concat({header("00001,1000,308|Name,11,36,290"), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"size beyond the record", Concat({header("00001,1000,308|Name,11,3000,29"), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"negative position", Concat({header("00001,1000,308|Name,11,36,-5"), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"position near the largest int",
       Concat({header("00001,1000,308|Name,11,36,2147483647"), record}),
       "(TABLE_File_Load) Error reading file!\n"},
      {"other table's records run past the end",
       Concat({header("00005," + std::string(kPasswdSection0)), FileBytes(80, 0)}),
       "(TABLE_File_Load) Table 1000 not found (actual table is 2000)!\n"
       "(TABLE_File_Load) Unexpected end of file!\n"},
      {"other table's records of a huge count",
       Concat({header("2147483647,2000,2147483647|X,11,1,0"), FileBytes(80, 0)}),
       "(TABLE_File_Load) Table 1000 not found (actual table is 2000)!\n"
       "(TABLE_File_Load) Unexpected end of file!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Put in anew for each case, because the load before it has emptied the table. The messages
    // are cleared after it, so that only those of the load are compared.
    PutEntry({"AAAAAAAA", "kept until the load", "", "", "", "", ""});
    ClearErrors();
    EXPECT_EQ(Load(c.file), 0);
    EXPECT_EQ(errors(), c.messages);
    EXPECT_TRUE(StoredEntries().empty());
    EXPECT_TRUE(StoredPasswd().empty());
  }
  // The longest header that fits: 9998 characters and the 0 byte.
  ClearErrors();
  FileBytes longest = Concat({HeaderOfLength(9998), EmptyPasswd()});
  EXPECT_EQ(Load(longest), 1);
  EXPECT_EQ(errors(), "");
  ClearErrors();
  // One character more, 9999 before the 0 byte, is already refused, just like the 9999 bytes
  // without an end in the cases above.
  EXPECT_EQ(Load(Concat({HeaderOfLength(9999), EmptyPasswd()})), 0);
  EXPECT_EQ(errors(), "(TABLE_File_Load) Definition too long (max = 10000)!\n");
}

TEST_F(TableFileLoadTest, ATimestampStoredAsTextIsConverted) {
  // As text, At takes 26 characters and a 0 byte instead of the 12 bytes of a DBDATI, so the
  // record grows to 68 + 27 = 95.
  constexpr std::string_view kTextTime =
      "2000,95|PASSWD_Id,11,9,20|Password,11,36,29|Subnummer,2,2,66|At,14,27,68";
  // Password is not set here, and both rows are expected with an empty one.
  auto row = [](const char* id, int16_t number, const char* at) {
    FileBytes image = test_support::RecordImage(95, 2000);
    test_support::Put(image, 20, id);
    test_support::Put16(image, 66, number);
    test_support::Put(image, 68, at);
    return image;
  };
  // The empty TELNR section has to come first, since the loader looks for that table before
  // PASSWD.
  FileBytes file = Concat({Section(test_support::kTelnrDescriptorText, {}),
                           Section(kTextTime, {row("pppppp02", 2, "2003-07-12-23.59.58.000042"),
                                               row("pppppp03", 3, "2024-02-29-00.00.00.999999")})});
  ASSERT_EQ(Load(file), 1);
  EXPECT_EQ(errors(),
            "(TABLE_File_Load) Warning: Attribute 'At' has been converted from string to ADATI!\n"
            "(TABLE_File_Load) Warning: Attribute 'At' has been converted from string to ADATI!\n");
  // The six digits after the last point become the microseconds, so 000042 gives 42. The second
  // row adds a leap day and the largest fraction, 999999.
  EXPECT_EQ(StoredPasswd(), (std::vector<PasswdRow>{
                                {"pppppp02", "", 2, {2003, 7, 12, 23, 59, 58, 0, 42}},
                                {"pppppp03", "", 3, {2024, 2, 29, 0, 0, 0, 0, 999999}},
                            }));
}

TEST_F(TableFileLoadTest, ATextOfAnotherSizeIsFittedIntoTheField) {
  // Name is wider in the first file and narrower (filled up, without its 0
  // byte) in the second; the rest of the record lies behind it.
  const struct {
    const char* descriptor;
    int size;
    std::string name;
    std::string warning;
    std::string loaded;
  } cases[] = {
      {"1000,100|TELNR_Id,11,9,20|Name,11,60,29|Email,11,11,89", 100, std::string(59, 'W'),
       "(TABLE_File_Load) Warning: Different sizes for attribute 'Name' (36 vs. 60)!\n",
       std::string(35, 'W')},
      {"1000,100|TELNR_Id,11,9,20|Name,11,10,29|Email,11,11,39", 100, "ABCDEFGHIJ",
       "(TABLE_File_Load) Warning: Different sizes for attribute 'Name' (36 vs. 10)!\n",
       "ABCDEFGHIJ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    // The length of the name tells the two layouts apart: the 60-byte field puts Email at 29 + 60
    // = 89, the 10-byte field at 29 + 10 = 39.
    const size_t email_at = c.name.size() > 10 ? 89 : 39;
    FileBytes record = Image(c.size, {{20, "id000001"}, {29, c.name}, {email_at, "e@x"}});
    ClearErrors();
    ASSERT_EQ(Load(Concat({Section(c.descriptor, {record}), EmptyPasswd()})), 1);
    const std::string not_found = "(TABLE_File_Load) Warning: Attribute '";
    // The warnings follow the order of the fields in the program's own record, not the order in
    // the file. Email is reported for its size although its short text fits.
    EXPECT_EQ(errors(), c.warning + not_found + "Private' not found!\n" + not_found +
                            "Office' not found!\n" + not_found + "Handy' not found!\n" +
                            "(TABLE_File_Load) Warning: Different sizes for attribute 'Email' "
                            "(81 vs. 11)!\n" +
                            not_found + "Comment' not found!\n");
    // Of the 59 characters 35 arrive, which leaves room for the 0 byte in the 36-byte field. The
    // 10 characters arrive without any of the Email text that follows them directly in the file.
    EXPECT_EQ(StoredEntries(),
              std::vector<EntryTexts>{AsStored({"id000001", c.loaded, "", "", "", "e@x", ""})});
  }
}

TEST_F(TableFileLoadTest, AnAttributeOfAnotherTypeKeepsItsInitialValue) {
  FileBytes record = test_support::TelnrImage({"id000001", "Meier", "p", "", "", "", ""});
  // Only the type of Private differs, 2 instead of 11. The record still holds "p" at that
  // position, so the empty field expected below shows that the bytes were not taken over.
  const std::string descriptor =
      "1000,308|TELNR_Id,11,9,20|Name,11,36,29|Private,2,26,65|Office,11,26,91|"
      "Handy,11,26,117|Email,11,81,143|Comment,11,81,224";
  ASSERT_EQ(Load(Concat({Section(descriptor, {record}), EmptyPasswd()})), 1);
  EXPECT_EQ(errors(),
            "(TABLE_File_Load) Warning: Different types for attribute 'Private' 11 vs. 2!\n");
  EXPECT_EQ(StoredEntries(),
            std::vector<EntryTexts>{AsStored({"id000001", "Meier", "", "", "", "", ""})});
}

// A table of the test's own, to reach the conversions the phone book's
// tables do not use: text to binary and text to time.
struct BlobRecord {
  // Three numbers of 4 bytes and the 8 reserved bytes make 20, the position of Blob in the
  // descriptor.
  int32_t size, iDB, table;
  uint8_t reserved[8];
  uint8_t blob[11];  // int16 length and up to 9 bytes
  uint8_t when[3];   // hours, minutes, seconds
  uint8_t padding[6];
};
// Ties the struct to the descriptor below: when lies at 20 + 11 = 31, and 31 + 3 + 6 = 40 is the
// record size. A change to either must be made in both.
static_assert(sizeof(BlobRecord) == 40 && offsetof(BlobRecord, when) == 31);
constexpr const char* kBlobDescriptor = "3000,40|Blob,18,11,20|When,13,3,31";

// InsertBlob is handed to the loader as a plain function, so what it receives and when it refuses
// are kept in globals. The list has to be emptied before a load whose records are to be counted.
std::vector<BlobRecord> g_inserted;
// The number of records already inserted at which InsertBlob returns 0. SIZE_MAX is out of reach,
// so by default nothing is refused.
size_t g_refuse_insert_at = SIZE_MAX;
void InitBlob(void* record) {
  // Starts from zeros, so the bytes behind a short value are known when the fields are compared.
  std::memset(record, 0, sizeof(BlobRecord));
  static_cast<BlobRecord*>(record)->size = sizeof(BlobRecord);
  static_cast<BlobRecord*>(record)->table = 3000;
}
int InsertBlob(const void* record, DBHANDLE&) {
  if (g_inserted.size() == g_refuse_insert_at) return 0;
  g_inserted.push_back(*static_cast<const BlobRecord*>(record));
  return 1;
}

TEST_F(TableFileLoadTest, TextsBecomeBinaryValuesAndTimes) {
  auto record = [](std::string_view blob, std::string_view when) {
    // The file's layout differs from BlobRecord: Blob is 10 bytes of text at 20 and When 9 bytes
    // at 30, enough for "12:34:56" and its 0 byte.
    FileBytes image = test_support::RecordImage(50, 3000);
    test_support::Put(image, 20, blob);
    test_support::Put(image, 30, when);
    return image;
  };
  // Sections of two other tables come first and are passed over.
  FileBytes file =
      Concat({Section("2000,80|X,11,1,20", {FileBytes(80, 7)}),
              Section("1000,10", {FileBytes(10, 7), FileBytes(10, 7)}),
              Section("3000,50|BLOB,11,10,20|when,13,9,30",
                      {record("hello", "12:34:56"), record("0123456789", "24:00:00")})});
  TABLE_InFile in{file, 0};
  g_inserted.clear();
  ASSERT_EQ(TABLE_File_Load(handle(), in, kBlobDescriptor, InitBlob, InsertBlob), 1);
  // A successful load leaves the position directly behind the section it read, which is the end of
  // the file here.
  EXPECT_EQ(in.position, file.size());
  const std::string binary =
      "(TABLE_File_Load) Warning: Attribute 'Blob' has been converted from string to binary!\n";
  EXPECT_EQ(errors(),
            "(TABLE_File_Load) Table 3000 not found (actual table is 2000)!\n"
            "(TABLE_File_Load) Table 3000 not found (actual table is 1000)!\n" +
                binary +
                "(TABLE_File_Load) Warning: Attribute 'When' has been converted from string to "
                "ATIME!\n" +
                binary +
                // Not a valid time: taken as a value of another size.
                "(TABLE_File_Load) Warning: Different sizes for attribute 'When' (3 vs. 9)!\n");
  ASSERT_EQ(g_inserted.size(), 2u);
  // The length 5 comes first as an int16 with its low byte in front, then the characters, then
  // zeros.
  const uint8_t hello[11] = {5, 0, 'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(std::memcmp(g_inserted[0].blob, hello, 11), 0);
  EXPECT_EQ(g_inserted[0].when[0], 12);
  EXPECT_EQ(g_inserted[0].when[1], 34);
  EXPECT_EQ(g_inserted[0].when[2], 56);
  // A text that fills its field has no room for all its bytes behind the length.
  const uint8_t digits[11] = {9, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8'};
  // Two of the 11 bytes hold the length, so 9 characters fit: the last digit is dropped and the
  // length says 9, not 10.
  EXPECT_EQ(std::memcmp(g_inserted[1].blob, digits, 11), 0);
  // The bytes are copied as they are and cut to the field's 3, so it holds characters here, not
  // hours, minutes and seconds.
  EXPECT_EQ(std::memcmp(g_inserted[1].when, "24:", 3), 0);

  // Without an insert operation the section is only read.
  in.position = 0;
  g_inserted.clear();
  EXPECT_EQ(TABLE_File_Load(handle(), in, kBlobDescriptor, InitBlob, nullptr), 1);
  EXPECT_TRUE(g_inserted.empty());

  // A refused insert ends the section; the records before it stay inserted.
  in.position = 0;
  // The first record finds the list empty and is kept; the second finds one record in it and is
  // refused.
  g_refuse_insert_at = 1;
  ClearErrors();
  EXPECT_EQ(TABLE_File_Load(handle(), in, kBlobDescriptor, InitBlob, InsertBlob), 0);
  // Put back at once, because the global outlives this test.
  g_refuse_insert_at = SIZE_MAX;
  EXPECT_EQ(g_inserted.size(), 1u);
  // Only the end is compared, since the messages about the passed over sections and the
  // conversions come before it.
  EXPECT_TRUE(errors().ends_with("(TABLE_File_Load) Error in table-insert!\n")) << errors();
}

TEST_F(TableFileLoadTest, SkipPassesOverTheWantedSection) {
  FileBytes file = Concat({Section("2000,80|X,11,1,20", {FileBytes(80, 7)}),
                           Section("3000,40|X,11,1,20", {FileBytes(40, 7)}),
                           Section(test_support::kTelnrDescriptorText, {})});
  TABLE_InFile in{file, 0};
  // Steps over table 2000 with a message, then over the wanted section and its record as well, so
  // the position ends at the TELNR section.
  EXPECT_EQ(TABLE_File_Skip(in, kBlobDescriptor), 1);
  EXPECT_EQ(errors(), "(TABLE_File_Skip) Table 3000 not found (actual table 2000)!\n");
  // Goes on from where the skip stopped and must find the TELNR section there.
  EXPECT_EQ(
      TABLE_File_Load(handle(), in, test_support::kTelnrDescriptorText.data(), InitBlob, nullptr),
      1);

  // The middle argument of Section sets the record count by itself, so it can announce 2 records
  // with one present, or -1. The skip words its failures differently from the load: a negative
  // count is a syntax error here but an error reading the file there, and missing records are an
  // unexpected end of file.
  const struct {
    FileBytes file;
    std::string messages;
  } failures[] = {
      {Section("3000,40", 2, {FileBytes(40, 7)}), "(TABLE_File_Skip) Unexpected end of file!\n"},
      {Section("3000,x", {}), "(TABLE_File_Skip) Syntax error in definition 'TBL,SIZE'!\n"},
      {Section("3000,40", -1, {}), "(TABLE_File_Skip) Syntax error in definition 'TBL,SIZE'!\n"},
      {FileBytes(12000, 'x'), "(TABLE_File_Skip) Definition too long (max = 10000)!\n"},
  };
  for (const auto& f : failures) {
    ClearErrors();
    TABLE_InFile bad{f.file, 0};
    EXPECT_EQ(TABLE_File_Skip(bad, kBlobDescriptor), 0);
    EXPECT_EQ(errors(), f.messages);
  }
}

}  // namespace
