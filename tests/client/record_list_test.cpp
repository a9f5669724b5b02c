/*
 * Exercises a growable list of variable-sized records: adding, reading back, sorting, deleting and
 * deep copying, plus the warnings and process exits on bad input. A record begins with a 32-bit
 * size field, which tells the list how many bytes to copy in or out. Small helpers build records
 * and read their names back in list order, so that most order checks compare plain strings. The
 * fixture supplies an initialised list and captures messages, while the death test uses a list of
 * its own and matches the output of the exiting process.
 */
#include "client/record_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client_test_support.h"

namespace {

// The size field has to come first, since the list reads it from the start of whatever it is
// given. A full record is 4 + 4 + 12 = 20 bytes.
struct Record {
  int32_t size = sizeof(Record);
  int32_t key = 0;
  char name[12] = {};
};

Record Make(int key, const char* name = "") {
  Record r;
  r.key = key;
  // At most 11 characters are copied, so the zeroed twelfth byte always ends the name.
  std::memcpy(r.name, name, strnlen(name, sizeof r.name - 1));
  return r;
}

// Lets a test pass a temporary, which is enough because the list keeps its own copy of the bytes.
void Add(ARRAY& list, const Record& record) {
  ARRAY_Add(list, &record);
}

// Compares instead of subtracting, so keys far apart cannot overflow.
int ByKey(const void* a, const void* b) {
  const int ka = static_cast<const Record*>(a)->key;
  const int kb = static_cast<const Record*>(b)->key;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

std::vector<std::string> Names(const ARRAY& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.count; ++i)
    names.push_back(static_cast<const Record*>(ARRAY_GetPtr(list, i))->name);
  return names;
}

// Take() hands over the captured text and empties it, so a check sees only what was reported since
// the previous one.
class RecordList : public ::testing::Test {
 protected:
  void SetUp() override { ARRAY_Init(list_); }
  ARRAY list_;
  test_support::CapturedErrors messages_;
};

TEST_F(RecordList, StartsEmptyWithItsMarks) {
  EXPECT_EQ(list_.kind, -2);
  EXPECT_EQ(list_.table, -2);
  EXPECT_EQ(list_.count, 0);
  EXPECT_EQ(list_.slot_capacity, 0);
}

// The 250th record fills the first step exactly and the 251st takes the capacity to 500. Only the
// slots may move then: a pointer obtained from ARRAY_GetPtr has to stay valid while the list
// grows.
TEST_F(RecordList, SlotsGrowInStepsOf250) {
  for (int i = 0; i < 250; ++i) Add(list_, Make(i));
  EXPECT_EQ(list_.slot_capacity, 250);
  const void* first = ARRAY_GetPtr(list_, 0);
  Add(list_, Make(250));
  EXPECT_EQ(list_.count, 251);
  EXPECT_EQ(list_.slot_capacity, 500);
  EXPECT_EQ(ARRAY_GetPtr(list_, 0), first) << "elements keep their places";
  for (int i = 0; i < 251; ++i)
    ASSERT_EQ(static_cast<const Record*>(ARRAY_GetPtr(list_, i))->key, i);
  EXPECT_EQ(messages_.Take(), "");
}

TEST_F(RecordList, CopiesRecordsByTheirSizeField) {
  Record shorter = Make(7, "abcdefghijk");
  // Eleven bytes are stored, so "abc" goes in without a terminator. The '#' characters put into
  // the target beforehand show that reading back writes those eleven bytes and leaves the other
  // eight '#' alone.
  shorter.size = 8 + 3;  // size and key fields and three name bytes
  ARRAY_Add(list_, &shorter);
  shorter.key = 99;  // the list holds its own copy
  Record out = Make(0, "###########");
  ARRAY_Get(list_, &out, 0);
  EXPECT_EQ(out.key, 7);
  EXPECT_EQ(std::string(out.name), "abc########");
  EXPECT_EQ(messages_.Take(), "");
}

TEST_F(RecordList, UninitialisedSizesAreWarnedAboutAndStillAdded) {
  Record zero = Make(5, "zero");
  zero.size = 0;
  ARRAY_Add(list_, &zero);
  EXPECT_EQ(messages_.Take(), "(ARRAY_Add) Warning: Struct not initialized (size 0)???\n");
  ASSERT_EQ(list_.count, 1);
  Record out = Make(1, "out");
  ARRAY_Get(list_, &out, 0);
  EXPECT_EQ(messages_.Take(), "(ARRAY_Get) Warning: Struct not initialized (size 0)???\n");
  EXPECT_EQ(out.size, 0);
  EXPECT_EQ(out.key, 1) << "nothing beyond the size field is copied";

  Record negative = Make(6);
  negative.size = -3;
  ARRAY_CompAdd(list_, &negative, nullptr);
  EXPECT_EQ(messages_.Take(), "(ARRAY_CompAdd) Warning: Struct not initialized (size -3)???\n");
}

// The element owns 20 bytes but claims 5000. The list must go by the length it allocated: byte 20
// of the target keeps its 0xEE, and appending or assigning the list must not read past the element
// either.
TEST_F(RecordList, CopiesOutNeverExceedWhatAnElementHolds) {
  auto* element = static_cast<Record*>(ARRAY_AddSized(list_, sizeof(Record)));
  EXPECT_EQ(element->key, 0) << "zero-filled";
  element->size = 5000;  // more than the element was made with
  element->key = 3;
  std::vector<unsigned char> out(5000, 0xEE);
  ARRAY_Get(list_, out.data(), 0);
  EXPECT_EQ(out[sizeof(Record)], 0xEE);
  ARRAY list2;
  ARRAY_Append(list2, list_);
  ARRAY_Assign(list2, list_);
  EXPECT_EQ(static_cast<const Record*>(ARRAY_GetPtr(list2, 0))->key, 3);
}

// The sort is not stable. From 2a 1a 2b 1b the first swap gives 1a 2a 2b 1b and the second 1a 1b
// 2b 2a, which leaves 2a behind 2b. When all keys are equal nothing is swapped, so x y z keeps its
// order.
TEST_F(RecordList, SelectionSortTakesTheFirstSmallest) {
  list_.compare = ByKey;
  for (Record r : {Make(2, "2a"), Make(1, "1a"), Make(2, "2b"), Make(1, "1b")})
    ARRAY_Add(list_, &r);
  ARRAY_Sort(list_);
  // Position 0 takes 1a, position 1 takes 1b by swapping it with 2a.
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"1a", "1b", "2b", "2a"}));

  ARRAY same;
  same.compare = ByKey;
  for (Record r : {Make(1, "x"), Make(1, "y"), Make(1, "z")}) ARRAY_Add(same, &r);
  ARRAY_Sort(same);
  EXPECT_EQ(Names(same), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(RecordList, DeleteClosesTheGap) {
  for (Record r : {Make(1, "a"), Make(2, "b"), Make(3, "c")}) ARRAY_Add(list_, &r);
  ARRAY_Delete(list_, 1);
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"a", "c"}));
  // A freed list is empty but usable: the next add works without another ARRAY_Init.
  ARRAY_Free(list_);
  EXPECT_EQ(list_.count, 0);
  EXPECT_EQ(list_.slot_capacity, 0);
  Add(list_, Make(4, "d"));
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"d"}));
}

TEST_F(RecordList, AssignmentsAreDeepCopies) {
  list_.table = 1000;
  list_.compare = ByKey;
  for (Record r : {Make(1, "a"), Make(2, "b")}) ARRAY_Add(list_, &r);

  ARRAY copy;
  Add(copy, Make(9, "old"));
  // Assigning drops the old contents of the target and takes over table and compare along with the
  // records. Changing a name in the copy must not show in the source.
  ARRAY_Assign(copy, list_);
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(copy.table, 1000);
  EXPECT_EQ(copy.compare, &ByKey);
  static_cast<Record*>(ARRAY_GetPtr(copy, 0))->name[0] = 'z';
  EXPECT_EQ(Names(list_)[0], "a");

  std::vector<std::pair<std::string, std::string>> calls;
  // The callback receives the new element and the one it was made from. The names already match at
  // that point, so it runs after the bytes are copied, once for each element.
  auto note = [&](void* made, const void* from) {
    calls.emplace_back(static_cast<Record*>(made)->name, static_cast<const Record*>(from)->name);
    EXPECT_NE(made, from);
  };
  ARRAY fresh;
  ARRAY_CompAssign(fresh, list_, note);
  Record c = Make(3, "c");
  ARRAY_CompAdd(fresh, &c, note);
  EXPECT_EQ(calls,
            (std::vector<std::pair<std::string, std::string>>{{"a", "a"}, {"b", "b"}, {"c", "c"}}));

  // Appending a list to itself must stop at the count it had at the start, so 3 elements become 6.
  // Assigning it to itself must not clear the source first, or all 6 would be lost.
  ARRAY_Append(fresh, fresh);
  EXPECT_EQ(Names(fresh), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
  ARRAY_Assign(fresh, fresh);
  EXPECT_EQ(fresh.count, 6);
  EXPECT_EQ(messages_.Take(), "");
}

// Records of mixed sizes, some larger than a whole block of the list's
// storage, stay where they are and keep their bytes while the list grows,
// loses elements and is sorted.
TEST_F(RecordList, ElementsOfAnySizeStayInPlaceAsTheListChanges) {
  const int sizes[] = {12, 5000, 9999, 40, 10000};
  std::vector<const void*> places;
  for (int i = 0; i < 600; ++i) {
    const int size = sizes[i % 5];
    // ARRAY_AddSized leaves the size field to the caller, so it is written here. The remaining
    // bytes get a value derived from i, by which damage can be noticed later.
    auto* element = static_cast<unsigned char*>(ARRAY_AddSized(list_, size));
    std::memcpy(element, &size, sizeof size);
    std::memset(element + 4, i % 251, static_cast<size_t>(size) - 4);
    places.push_back(element);
  }
  auto* huge = static_cast<int32_t*>(ARRAY_AddSized(list_, 100000));
  huge[0] = 100000;
  // The last of the 25000 integers in 100000 bytes, so the far end of the big element is checked
  // too.
  huge[24999] = 77;
  EXPECT_EQ(messages_.Take(), "");
  for (int i = 0; i < 600; ++i) ASSERT_EQ(ARRAY_GetPtr(list_, i), places[static_cast<size_t>(i)]);
  ARRAY_Delete(list_, 0);
  // Sorts by byte 4, the first fill byte. The big element was never filled there and still holds
  // the zero it was created with.
  list_.compare = [](const void* a, const void* b) {
    return static_cast<const unsigned char*>(a)[4] - static_cast<const unsigned char*>(b)[4];
  };
  ARRAY_Sort(list_);
  int held = 0;
  for (int i = 0; i < list_.count; ++i) {
    const auto* e = static_cast<const unsigned char*>(ARRAY_GetPtr(list_, i));
    int32_t size;
    std::memcpy(&size, e, sizeof size);
    if (size == 100000) {
      EXPECT_EQ(reinterpret_cast<const int32_t*>(e)[24999], 77);
      continue;
    }
    ASSERT_EQ(e[size - 1], e[4]) << "the whole record kept its bytes";
    ++held;
  }
  // One of the 600 filled elements was deleted and the big one is skipped by the loop, which
  // leaves 599.
  EXPECT_EQ(held, 599);
  EXPECT_EQ(messages_.Take(), "");
}

// Valid indexes are 0 and 1, so -1 and 2 lie just outside on either side. ARRAY_Delete ends with
// the text of ARRAY_Get. The brackets are escaped because the expected text is a regular
// expression.
TEST(RecordListDeath, IndexOutsideTheListEndsTheProcess) {
  ARRAY list;
  Add(list, Make(1));
  Add(list, Make(2));
  Record out;
  const char* get = "\\(ARRAY_Get\\) Index out of range!\n";
  const char* get_ptr = "\\(ARRAY_GetPtr\\) Index out of range!\n";
  EXPECT_EXIT(ARRAY_Get(list, &out, -1), ::testing::ExitedWithCode(1), get);
  EXPECT_EXIT(ARRAY_Get(list, &out, 2), ::testing::ExitedWithCode(1), get);
  EXPECT_EXIT(ARRAY_GetPtr(list, -1), ::testing::ExitedWithCode(1), get_ptr);
  EXPECT_EXIT(ARRAY_GetPtr(list, 2), ::testing::ExitedWithCode(1), get_ptr);
  EXPECT_EXIT(ARRAY_Delete(list, 2), ::testing::ExitedWithCode(1), get);
}

}  // namespace
