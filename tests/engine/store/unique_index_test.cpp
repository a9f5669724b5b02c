// Unique indexes: the bucket hash, the hash table and the uniqueness check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/row_store.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/engine_harness.h"
#include "wire/values.h"

namespace {

using namespace tamrin;
using test_support::AddIndex;
using test_support::AddTable;
using test_support::CapturedErrors;

// The weight of one character in a text hash. A blank is character 32, and 32 * 300017 = 9600544
// gives kBlank.
constexpr uint32_t kChar = 300017;
constexpr uint32_t kBlank = 9600544;

// Starts from hash 0, as for the first attribute of an index.
uint32_t Hash(Token type, int32_t size, const std::vector<uint8_t>& value) {
  return UNIQUE_HashValue(0, type, size, value.data());
}

// The value as a row would hold it: cut at the given size and filled with zero bytes, so a shorter
// text is terminated.
std::vector<uint8_t> Text(const std::string& s, size_t size) {
  std::vector<uint8_t> v(size, 0);
  std::memcpy(v.data(), s.data(), std::min(s.size(), size));
  return v;
}

// The hash is a plain sum, so the order of the letters does not matter. "ab" in size 4 gives 195 *
// 300017 for its letters plus two blanks; "ab  " in size 5 gives three blanks, two stored and one
// for the position after the end.
TEST(UniqueHash, TextSumsItsFirstFifteenBytesAndCountsTheRestAsBlanks) {
  struct Case {
    std::string text;
    int32_t size;
    uint32_t expected;
  } cases[] = {
      {"ab", 4, ('a' + 'b') * kChar + 2 * kBlank},
      {"ab  ", 5, ('a' + 'b') * kChar + 2 * kBlank + kBlank},
      {"", 9, 9 * kBlank},
      // Only the first 15 positions count.
      {"ABCDEFGHIJKLMNOPQ", 36, 0},
  };
  // Index 3 is the long text, whose sum is easier to build in a loop; a case inserted above it
  // must move this index.
  cases[3].expected = 0;
  for (char c : std::string("ABCDEFGHIJKLMNO"))
    cases[3].expected += static_cast<uint32_t>(c) * kChar;
  for (const Case& c : cases)
    EXPECT_EQ(Hash(DBTK_CHARACTER, c.size, Text(c.text, static_cast<size_t>(c.size))), c.expected)
        << c.text;

  // Trailing blanks and the end of the text hash alike, and a constant
  // shorter than the attribute is read only up to its end.
  EXPECT_EQ(Hash(DBTK_CHARACTER, 36, Text("Smith     ", 36)),
            Hash(DBTK_CHARACTER, 36, Text("Smith", 36)));
  // The literal has only six bytes, so reading all 36 of the attribute would run past it.
  const char* constant = "Smith";
  EXPECT_EQ(UNIQUE_HashValue(0, DBTK_CHARACTER, 36, reinterpret_cast<const uint8_t*>(constant)),
            Hash(DBTK_CHARACTER, 36, Text("Smith", 36)));
  // Bytes count as unsigned: 0xE4 adds 228 times the weight, where a signed character would add
  // -28 times.
  EXPECT_EQ(Hash(DBTK_CHARACTER, 9, Text("\xE4", 9)), 0xE4u * kChar + 8 * kBlank);
}

// Full four-byte words are XORed, low byte first; then the bytes from the start of the last full
// word to the end are added. For the integer that is 0x01020304 plus 4 + 3 + 2 + 1. Values shorter
// than a word are only summed, and the sum may wrap, as the date case does.
TEST(UniqueHash, OtherTypesXorTheirWordsAndAddTheLastBytes) {
  struct Case {
    Token type;
    std::vector<uint8_t> value;
    uint32_t expected;
  } cases[] = {
      {DBTK_SMALLINT, {0x02, 0x01}, 0x03},
      {DBTK_TIME, {0x10, 0x20, 0x30}, 0x60},
      {DBTK_INTEGER, {0x04, 0x03, 0x02, 0x01}, 0x01020304u + 10},
      {DBTK_DATE, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu + 4 * 0xFF},
      {DBTK_FLOAT, {1, 0, 0, 0, 2, 0, 0, 0}, (1u ^ 2u) + 2},
      {DBTK_TIMESTAMP, {1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 9}, (1u ^ 2u ^ 0x09000004u) + 13},
      // BINARY(5): seven bytes; one word, then every byte from its start.
      {DBTK_BINARY, {5, 0, 1, 2, 3, 4, 5}, 0x02010005u + 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hash(c.type, static_cast<int32_t>(c.value.size()), c.value), c.expected) << c.type;
}

// The hash of one attribute is the starting value of the next. AA counts four positions, two
// letters and two blanks, although it is declared with three characters; BB then XORs its word
// into that sum and adds its bytes, 10.
TEST(UniqueHash, RunsOverTheIndexAttributesInOrder) {
  DBREC db;
  TABLEREC& t = AddTable(db, "T1", {{"AA", DBTK_CHARACTER, 3}, {"BB", DBTK_INTEGER}});
  AddIndex(db, t, "U1", {"AA", "BB"}, true);
  int32_t r = STORE_NewRow(t.store, 0);
  uint8_t* data = STORE_Data(t.store, r);
  std::memcpy(data, "ab", 3);
  StoreValue(data + 4, int32_t{0x01020304});
  uint32_t h = ('a' + 'b') * kChar + 2 * kBlank;
  h = (h ^ 0x01020304u) + 10;
  EXPECT_EQ(UNIQUE_Hash(*t.store.unique.Get(0), data), h);
}

TEST(IdxHash, SmallSizesAreRaisedToEleven) {
  CapturedErrors errors;
  IDXHASH hash;
  IDXHASH_New(hash, 5);
  EXPECT_EQ(errors.text(), "(IDXHASH_New) Warning: HashSize 5 is too small (11 used)\n");
  EXPECT_EQ(hash.size, 11);
  EXPECT_EQ(hash.buckets.size(), 11u);
}

// Removal moves the last entry into the gap instead of shifting the rest: taking 2 out of {1, 2,
// 3, 4, 9} gives {1, 9, 3, 4}. The result is 1 for a removed entry and 0 when the row is not in
// the bucket.
TEST(IdxHash, BucketsKeepInsertionOrderAndFillGapsWithTheirLastEntry) {
  IDXHASH hash;
  IDXHASH_New(hash, 11);
  for (int32_t row : {1, 2, 3, 4}) IDXHASH_Add(hash, 11 * row + 3, row);  // all in bucket 3
  IDXHASH_Add(hash, 0xFFFFFFFFu, 9);  // unsigned: 4294967295 % 11 = 3
  EXPECT_EQ(IDXHASH_Bucket(hash, 3), (std::vector<int32_t>{1, 2, 3, 4, 9}));
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 2), 1);
  EXPECT_EQ(IDXHASH_Bucket(hash, 3), (std::vector<int32_t>{1, 9, 3, 4}));
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 2), 0);
  EXPECT_EQ(IDXHASH_Remove(hash, 4, 9), 0);  // not in that bucket
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 4), 1);
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 1), 1);
  EXPECT_EQ(IDXHASH_Bucket(hash, 3), (std::vector<int32_t>{3, 9}));
  EXPECT_EQ(hash.count, 2);

  // A row entered twice is still removed one entry at a time.
  IDXHASH_Add(hash, 3, 3);
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 3), 1);
  EXPECT_EQ(IDXHASH_Bucket(hash, 3), (std::vector<int32_t>{3, 9}));
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 3), 1);
  EXPECT_EQ(IDXHASH_Remove(hash, 3, 3), 0);
  EXPECT_EQ(IDXHASH_Bucket(hash, 3), (std::vector<int32_t>{9}));

  IDXHASH_Clear(hash);
  EXPECT_EQ(hash.count, 0);
  EXPECT_TRUE(IDXHASH_Bucket(hash, 3).empty());
  IDXHASH_Free(hash);
  EXPECT_EQ(hash.size, -1);
}

// A table with a unique text key and a unique integer key.
class UniqueIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = &AddTable(db_, "T1", {{"NAME", DBTK_CHARACTER, 20}, {"ID", DBTK_INTEGER}});
    AddIndex(db_, *table_, "UNAME", {"NAME"}, true);
    AddIndex(db_, *table_, "UID", {"ID"}, true);
  }

  STORE& Store() { return table_->store; }
  UNIQUEIDX& Index(const char* name) { return *Store().unique.Find(name); }

  // A new row; the name is stored as given (not padded).
  int32_t Row(const std::string& name, int32_t id, int32_t ts = 1) {
    // The name is copied with its terminator and must fit the 20 characters of NAME. ID starts at
    // 24, since the 21 bytes of the text are rounded up to a multiple of four.
    int32_t r = STORE_NewRow(Store(), ts);
    std::memcpy(STORE_Data(Store(), r), name.c_str(), name.size() + 1);
    StoreValue(STORE_Data(Store(), r) + 24, id);
    return r;
  }
  // Checks first and adds after. A result of 0 from UNIQUE_AddRow means that the row went in but a
  // hash is now over-full, so the indexes have to grow before work goes on.
  int32_t Insert(const std::string& name, int32_t id) {
    int32_t r = Row(name, id);
    EXPECT_EQ(UNIQUE_Check(Store(), r), 1) << name;
    if (!UNIQUE_AddRow(Store(), r)) UNIQUE_Grow(Store(), 1);
    return r;
  }
  // Answers with the number of the matching row, or -1 if there is none.
  int32_t Probe(const char* index, const char* text) {
    return UNIQUE_Probe(Store(), Index(index), reinterpret_cast<const uint8_t*>(text));
  }

  DBREC db_;
  TABLEREC* table_ = nullptr;
};

// The rows that are only checked never enter the index, so "Brown" can be tried twice without
// meeting itself. "Smith " shares its bucket with "Smith" because trailing blanks hash like the
// end of the text, and "Smiht" because it has the same letters.
TEST_F(UniqueIndexTest, EqualKeyBytesAreAViolation) {
  Insert("Smith", 1);
  Insert("Jones", 2);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Smith", 3)), 0);  // equal name
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Brown", 2)), 0);  // equal id
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Brown", 3)), 1);
  // Same bucket, different bytes: the check compares bytes.
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Smith ", 4)), 1);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Smiht", 5)), 1);
}

// The check passes over the row it is asked about, so a row already in the index can be checked
// again.
TEST_F(UniqueIndexTest, ARowDoesNotCollideWithItself) {
  int32_t r = Insert("Smith", 1);
  EXPECT_EQ(UNIQUE_Check(Store(), r), 1);
  UNIQUE_RemoveRow(Store(), r);
  EXPECT_EQ(Index("UNAME").hash.count, 0);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Smith", 1)), 1);
}

// Keys that share their first 15 bytes all land in one bucket.
TEST_F(UniqueIndexTest, KeysWithACommonBeginningAreToldApart) {
  // "Mustermann, Max" is 15 characters long, so the number behind it never reaches the hash. The
  // ids from 1000 up are unused, which leaves the name alone to decide each check.
  std::vector<int32_t> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(Insert("Mustermann, Max " + std::to_string(i), i));
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Mustermann, Max 17", 1000)), 0);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Mustermann, Max 300", 1001)), 1);
  // Every second row leaves the shared bucket, which moves other entries around; the odd numbers
  // must still be found and the even ones must be free.
  for (int i = 0; i < 300; i += 2) UNIQUE_RemoveRow(Store(), rows[static_cast<size_t>(i)]);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Mustermann, Max 18", 1002)), 1);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Mustermann, Max 19", 1003)), 0);
  EXPECT_EQ(Probe("UNAME", "Mustermann, Max 19"), rows[19]);
  EXPECT_EQ(Probe("UNAME", "Mustermann, Max 18"), -1);
}

// A probe ignores trailing blanks on both sides, unlike UNIQUE_Check, which compares the stored
// bytes. Leading blanks count, and a mere beginning such as "Smit" is no match.
TEST_F(UniqueIndexTest, ProbesMatchTextsAsTheComparisonDoes) {
  int32_t smith = Insert("Smith   ", 1);
  int32_t smithers = Insert("Smithers", 2);
  EXPECT_EQ(Probe("UNAME", "Smith"), smith);
  EXPECT_EQ(Probe("UNAME", "Smith          "), smith);
  EXPECT_EQ(Probe("UNAME", "Smit"), -1);
  EXPECT_EQ(Probe("UNAME", " Smith"), -1);
  int32_t id = 2;
  EXPECT_EQ(UNIQUE_Probe(Store(), Index("UID"), reinterpret_cast<const uint8_t*>(&id)), smithers);
}

// The three names match the same probe, so the order in the bucket decides: a, b, c at first, then
// c, b once a is removed.
TEST_F(UniqueIndexTest, OfEqualKeysTheFirstInBucketOrderAnswersAProbe) {
  // Loading rows does not test uniqueness, so equal keys can meet.
  int32_t a = Row("Twin", 1), b = Row("Twin  ", 2), c = Row("Twin", 3);
  for (int32_t r : {a, b, c}) EXPECT_EQ(UNIQUE_AddRow(Store(), r), 1);
  EXPECT_EQ(Probe("UNAME", "Twin"), a);
  UNIQUE_RemoveRow(Store(), a);  // c moves into a's place in the bucket
  EXPECT_EQ(Probe("UNAME", "Twin"), c);
}

// A hash may hold as many entries as it has buckets; one more makes UNIQUE_AddRow answer 0, and
// UNIQUE_Grow moves to the next size.
TEST_F(UniqueIndexTest, TheHashGrowsFrom1003To30011To300017) {
  for (int32_t i = 0; i < 1003; ++i)
    ASSERT_EQ(UNIQUE_AddRow(Store(), Row(std::to_string(i), i)), 1);
  // The 1004th entry makes the hash over-full.
  EXPECT_EQ(UNIQUE_AddRow(Store(), Row("1003", 1003)), 0);
  UNIQUE_Grow(Store(), 1);
  EXPECT_EQ(Index("UID").hash.size, 30011);
  EXPECT_EQ(Index("UNAME").hash.size, 30011);
  // The count includes the row whose add answered 0.
  EXPECT_EQ(Index("UID").hash.count, 1004);

  int32_t i = 1004;
  for (; i < 30011; ++i) ASSERT_EQ(UNIQUE_AddRow(Store(), Row(std::to_string(i), i)), 1);
  EXPECT_EQ(UNIQUE_AddRow(Store(), Row(std::to_string(i), i)), 0);
  ++i;
  UNIQUE_Grow(Store(), 1);
  EXPECT_EQ(Index("UID").hash.size, 300017);
  // 300017 is the last size: the loop goes on to 300100 rows, past the number of buckets, and
  // adding still answers 1.
  for (; i < 300100; ++i)
    ASSERT_EQ(UNIQUE_AddRow(Store(), Row(std::to_string(i), i)), 1);  // no further growth
}

// Growing rebuilds the index from the rows instead of copying entries. At timestamp 3 "Gone" is
// already deleted (2) and "Fresh" not yet inserted (5), so only "Old", row 0, remains, even though
// all three had been entered.
TEST_F(UniqueIndexTest, GrowingRefillsFromTheRowsVisibleAtTheTimestamp) {
  Insert("Old", 1);
  int32_t gone = Insert("Gone", 2);
  Store().rows[static_cast<size_t>(gone)].delete_ts = 2;
  int32_t fresh = Row("Fresh", 3, 5);  // inserted by a later transaction
  EXPECT_EQ(UNIQUE_AddRow(Store(), fresh), 1);
  UNIQUE_Grow(Store(), 3);
  EXPECT_EQ(Index("UID").hash.count, 1);
  EXPECT_EQ(Probe("UNAME", "Old"), 0);
  EXPECT_EQ(Probe("UNAME", "Fresh"), -1);
  EXPECT_EQ(UNIQUE_Check(Store(), Row("Gone", 2)), 1);
}

// A bulk load leaves the key maps to be built at their first use (the first
// few look-ups scan the rows instead): checks, probes and removals then
// answer exactly as with maps kept all along, also for equal keys loaded
// without a test, texts stored with trailing blanks and a row entered twice.
TEST_F(UniqueIndexTest, AKeyMapBuiltAtItsFirstUseAnswersAsOneKeptAllAlong) {
  enum class Keys { kKept, kDeferredFromTheStart, kDeferredAfterSomeRows };
  // Builds the same table from scratch and returns every answer as text, so that runs with
  // different key map handling can be compared as lists.
  auto run = [&](Keys keys, bool row_twice, size_t first) {
    DBREC db;
    table_ = &AddTable(db, "T1", {{"NAME", DBTK_CHARACTER, 20}, {"ID", DBTK_INTEGER}});
    AddIndex(db, *table_, "UNAME", {"NAME"}, true);
    AddIndex(db, *table_, "UID", {"ID"}, true);
    std::vector<std::string> answers;
    auto note = [&](auto value) { answers.push_back(std::to_string(value)); };
    if (keys == Keys::kDeferredFromTheStart) UNIQUE_DeferKeyMaps(Store());
    std::vector<int32_t> rows;
    for (int i = 0; i < 1500; ++i) {
      if (i == 700 && keys == Keys::kDeferredAfterSomeRows) UNIQUE_DeferKeyMaps(Store());
      // Rows 7, 507 and 1007 share the name "Twin", and rows 50, 150 and so on up to 1450 end in
      // blanks. With 1500 rows the hash also grows once, at row 1003, after either point of
      // deferral.
      std::string name = i % 500 == 7 ? "Twin" : "Name " + std::to_string(i);
      if (i % 100 == 50) name += "   ";
      rows.push_back(Row(name, i));
      if (!UNIQUE_AddRow(Store(), rows.back())) UNIQUE_Grow(Store(), 1);
    }
    if (row_twice) (void)UNIQUE_AddRow(Store(), rows[3]);
    // The checks use ids from 5000 up where the name is to decide, and the loaded ids 1499 and
    // 1200 where the id is. Their rows are not indexed, so one question does not change the answer
    // to another.
    const std::vector<std::function<int32_t()>> questions = {
        [&] { return Probe("UNAME", "Twin"); },
        [&] { return Probe("UNAME", "Name 1450"); },  // stored with trailing blanks
        [&] { return Probe("UNAME", "Name 1499  "); },
        [&] { return Probe("UNAME", ""); },
        [&] { return Probe("UNAME", "Name 1499 and more than the twenty bytes"); },
        [&] { return UNIQUE_Check(Store(), Row("Name 12", 5000)); },
        [&] { return UNIQUE_Check(Store(), Row("Name 0", 5003)); },  // the first row loaded
        [&] { return UNIQUE_Check(Store(), Row("Last", 1499)); },    // the last one's id
        [&] { return UNIQUE_Check(Store(), Row("Name 1500", 5001)); },
        [&] { return UNIQUE_Check(Store(), Row("Twin", 5004)); },
        [&] { return UNIQUE_Check(Store(), Row("Other", 1200)); },
    };
    // The chosen question first, while the maps wait, then all of them.
    note(questions[first]());
    for (const auto& question : questions) note(question());
    // Takes out the first "Twin" while two others stay, so the next probe also shows whether the
    // order among equal keys is the same.
    UNIQUE_RemoveRow(Store(), rows[7]);
    UNIQUE_RemoveRow(Store(), rows[12]);
    note(Probe("UNAME", "Twin"));
    note(UNIQUE_Check(Store(), Row("Name 12", 5002)));
    note(Index("UNAME").hash.count);
    // Compares the size of the key map itself, which must lose the removed rows just as a map kept
    // all along does.
    note(Index("UNAME").by_key.size());
    return answers;
  };
  // Must equal the number of questions in the list: a larger value would index past its end, a
  // smaller one would leave questions that are never asked first.
  constexpr size_t kQuestions = 11;
  for (bool row_twice : {false, true})
    for (size_t first = 0; first < kQuestions; ++first) {
      // The kept run is repeated for each combination, because its list begins with the answer to
      // the chosen question.
      const std::vector<std::string> kept = run(Keys::kKept, row_twice, first);
      EXPECT_EQ(run(Keys::kDeferredFromTheStart, row_twice, first), kept) << row_twice << first;
      EXPECT_EQ(run(Keys::kDeferredAfterSomeRows, row_twice, first), kept) << row_twice << first;
    }
}

// The call runs in a child process, whose error output is matched as a regular expression, hence
// the escaped parentheses. UNAME is named because it was the first index added.
TEST_F(UniqueIndexTest, RemovingARowThatIsNotIndexedEndsTheProcess) {
  int32_t r = Row("Nowhere", 1);
  EXPECT_EXIT(UNIQUE_RemoveRow(Store(), r), ::testing::ExitedWithCode(1),
              "\\(UNIQUE_RemoveRow\\) Row 0 not in unique index 'UNAME'\n");
}

}  // namespace
