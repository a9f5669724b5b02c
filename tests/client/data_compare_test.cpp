/*
 * Checks comparing and assigning values whose types are known only through a code passed beside an
 * untyped pointer, along with random numbers of a given length and the copying of records that
 * carry their own size. Most tests walk a table of cases built from Value, which pairs a code with
 * raw bytes. Forbidden type pairs end the process, so they are tested apart in DataValuesDeath,
 * where each call runs in a child process. The other tests use the DataValues fixture, which
 * resets the client library's shared state and captures its warnings.
 */
#include "client/data_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "client_test_support.h"
#include "wire/values.h"

namespace {

// One typed value with room for any type, set through its code.
struct Value {
  int type;
  // Aligned for the widest number, and zeroed so that whole buffers can be compared byte by byte.
  alignas(8) unsigned char bytes[64] = {};

  // The code and T are not checked against each other: the caller must name the C++ type that
  // belongs to the code, and it must fit in 64 bytes.
  template <typename T>
  static Value Of(int type, T v) {
    Value value{type};
    std::memcpy(value.bytes, &v, sizeof v);
    return value;
  }
  // The text may have at most 63 characters, as it is copied with its closing zero and without a
  // length check.
  static Value Text(const char* text) {
    Value value{DATA_STRING};
    std::strcpy(reinterpret_cast<char*>(value.bytes), text);
    return value;
  }
  // Reads the bytes as T whatever the code says; memcpy avoids reading the buffer through a
  // pointer of a foreign type.
  template <typename T>
  T As() const {
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  std::string AsText() const { return reinterpret_cast<const char*>(bytes); }
};

class DataValues : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientState(); }
  test_support::CapturedErrors messages_;
};

// Texts compare without regard to case or trailing blanks. Numbers compare by value across types:
// 4000000000 is greater than -1, whereas turning -1 into an unsigned 4294967295 would reverse the
// answer.
TEST_F(DataValues, CompareOverTheAllowedTypePairs) {
  struct Case {
    Value a, b;
    int order{};
  } cases[] = {
      {Value::Of<char>(DATA_CHAR, 'a'), Value::Of<char>(DATA_CHAR2, 'b'), -1},
      {Value::Of<char>(DATA_CHAR2, 'x'), Value::Of<char>(DATA_CHAR, 'x'), 0},
      {Value::Text("Meier"), Value::Text("Meier   "), 0},
      {Value::Text("meier"), Value::Text("MEIER"), 0},
      {Value::Text("Meier"), Value::Text("Meyer"), -1},
      {Value::Of<int16_t>(DATA_SHORT, -5), Value::Of<double>(DATA_DOUBLE, -4.5), -1},
      {Value::Of<uint32_t>(DATA_UINT, 4000000000u), Value::Of<int32_t>(DATA_INT, -1), 1},
      {Value::Of<uint16_t>(DATA_USHORT, 65535), Value::Of<int32_t>(DATA_LONG, 65535), 0},
      {Value::Of<float>(DATA_FLOAT, 1.5f), Value::Of<double>(DATA_DOUBLE, 1.5), 0},
      {Value::Of<double>(DATA_DOUBLE, 2.5), Value::Of<int32_t>(DATA_INT, 2), 1},
      {Value::Of<uint32_t>(DATA_ULONG, 7), Value::Of<int16_t>(DATA_SHORT, 7), 0},
      {Value::Of(DATA_DATE, DBDATE{2003, 7, 12}), Value::Of(DATA_DATE, DBDATE{2003, 7, 13}), -1},
      {Value::Of(DATA_TIME, DBTIME{10, 0, 1}), Value::Of(DATA_TIME, DBTIME{10, 0, 0}), 1},
      {Value::Of(DATA_DATI, DBDATI{2003, 7, 12, 1, 2, 3, 0, 4}),
       Value::Of(DATA_DATI, DBDATI{2003, 7, 12, 1, 2, 3, 0, 4}), 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(DATA_Compare(c.a.bytes, c.a.type, c.b.bytes, c.b.type), c.order) << "row " << row;
    // With the sides swapped the sign must turn, which also runs each mixed pair through the
    // branch of the other type.
    EXPECT_EQ(DATA_Compare(c.b.bytes, c.b.type, c.a.bytes, c.a.type), -c.order) << "row " << row;
    ++row;
  }
  EXPECT_EQ(messages_.Take(), "");
}

// The message is named after the first value's type, so string with int and int with string end
// with different texts. A code without a type of its own, here 15, gets the general message.
TEST(DataValuesDeath, IllegalComparisonsEndTheProcess) {
  struct Case {
    int type_a, type_b;
    const char* message;
  } cases[] = {
      {DATA_STRING, DATA_INT, "\\(DATA_Compare\\) Illegal string compare\n"},
      {DATA_INT, DATA_STRING, "\\(DATA_Compare\\) Illegal int compare\n"},
      {DATA_DATE, DATA_TIME, "\\(DATA_Compare\\) Illegal date compare\n"},
      {DATA_DATI, DATA_DATE, "\\(DATA_Compare\\) Illegal timestamp compare\n"},
      {DATA_CHAR, DATA_SHORT, "\\(DATA_Compare\\) Illegal character compare\n"},
      {DATA_ULONG, DATA_CHAR, "\\(DATA_Compare\\) Illegal unsigned long compare\n"},
      {15, DATA_INT, "\\(DATA_Compare\\) Illegal compare\n"},
  };
  const unsigned char a[16] = {}, b[16] = {};
  for (const Case& c : cases)
    EXPECT_EXIT(DATA_Compare(a, c.type_a, b, c.type_b), ::testing::ExitedWithCode(1), c.message);
}

TEST_F(DataValues, AssignConvertsNumbers) {
  Value target{};
  // The buffer is zeroed before each assignment so that bytes of an earlier, wider result cannot
  // show up in the next one.
  auto assign = [&](int target_type, const Value& source) {
    std::memset(target.bytes, 0, sizeof target.bytes);
    target.type = target_type;
    DATA_Assign(target.bytes, target_type, source.bytes, source.type);
  };
  // A floating-point source loses its fraction and is held at the limits of the target: 3.9 gives
  // 3, -1e300 gives INT32_MIN, and -2.0 gives 0 in an unsigned target.
  assign(DATA_INT, Value::Of<double>(DATA_DOUBLE, 3.9));
  EXPECT_EQ(target.As<int32_t>(), 3);
  assign(DATA_INT, Value::Of<double>(DATA_DOUBLE, -1e300));
  EXPECT_EQ(target.As<int32_t>(), INT32_MIN) << "held within the range";
  assign(DATA_USHORT, Value::Of<double>(DATA_DOUBLE, -2.0));
  EXPECT_EQ(target.As<uint16_t>(), 0);
  // Integer sources keep only the low bits instead: 70000 - 65536 = 4464, and -5 as 32 unsigned
  // bits is 4294967296 - 5 = 4294967291.
  assign(DATA_SHORT, Value::Of<int32_t>(DATA_INT, 70000));
  EXPECT_EQ(target.As<int16_t>(), 4464) << "integers wrap like a narrowing assignment";
  assign(DATA_UINT, Value::Of<int16_t>(DATA_SHORT, -5));
  EXPECT_EQ(target.As<uint32_t>(), 4294967291u);
  assign(DATA_FLOAT, Value::Of<int32_t>(DATA_LONG, 7));
  EXPECT_EQ(target.As<float>(), 7.0f);
  assign(DATA_DOUBLE, Value::Of<float>(DATA_FLOAT, 0.25f));
  EXPECT_EQ(target.As<double>(), 0.25);
  EXPECT_EQ(messages_.Take(), "");
}

// Numbers become text without needless zeros, so 100.0 gives "100". Text copied to text keeps its
// trailing blank, although a comparison would ignore it.
TEST_F(DataValues, AssignBetweenNumbersAndText) {
  struct Case {
    int target_type{};
    Value source;
    const char* text{};
  } to_text[] = {
      {DATA_STRING, Value::Of<double>(DATA_DOUBLE, 2.5), "2.5"},
      {DATA_STRING, Value::Of<double>(DATA_DOUBLE, 100.0), "100"},
      {DATA_STRING, Value::Of<float>(DATA_FLOAT, 0.25f), "0.25"},
      {DATA_STRING, Value::Of<double>(DATA_DOUBLE, -3.0), "-3"},
      {DATA_STRING, Value::Text("Meier "), "Meier "},
  };
  for (const Case& c : to_text) {
    char text[kDataNumberTextSize];
    DATA_Assign(text, c.target_type, c.source.bytes, c.source.type);
    EXPECT_STREQ(text, c.text);
  }

  // The number at the start of the text is used even when something follows it: "1.5x" still gives
  // 1.5, but with a warning. Without any number the result is 0.
  struct Parse {
    int target_type;
    const char* text;
    double value;
    bool warned;
  } from_text[] = {
      {DATA_DOUBLE, "1.5", 1.5, false},
      {DATA_DOUBLE, " 2.5  ", 2.5, false},  // the double pattern allows trailing blanks
      {DATA_DOUBLE, "1.5x", 1.5, true},
      {DATA_DOUBLE, "abc", 0.0, true},
      {DATA_FLOAT, "0.75", 0.75, false},
      {DATA_FLOAT, "0.75 ", 0.75, true},  // the float pattern does not
      {DATA_FLOAT, "", 0.0, true},
  };
  for (const Parse& c : from_text) {
    Value target{};
    const Value source = Value::Text(c.text);
    DATA_Assign(target.bytes, c.target_type, source.bytes, DATA_STRING);
    // The member read must match the target type, since a float fills only four of the eight bytes
    // of a double. The values are exact in binary, so they can be compared with ==.
    const double value = c.target_type == DATA_FLOAT ? target.As<float>() : target.As<double>();
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(messages_.Take(), c.warned ? "(DATA_Assign) Warning: Illegal float-string '" +
                                               std::string(c.text) + "'\n"
                                         : "")
        << '"' << c.text << '"';
  }
}

TEST_F(DataValues, AssignCopiesSameKinds) {
  const Value date = Value::Of(DATA_DATE, DBDATE{2003, 7, 12});
  const Value time = Value::Of(DATA_TIME, DBTIME{8, 5, 9});
  const Value dati = Value::Of(DATA_DATI, DBDATI{2003, 7, 12, 8, 5, 9, 0, 42});
  const Value character = Value::Of<char>(DATA_CHAR2, 'q');
  for (const Value* source : {&date, &time, &dati}) {
    Value target{};
    DATA_Assign(target.bytes, source->type, source->bytes, source->type);
    // Compares all 64 bytes, not just the value, so a copy that writes past the end of its type is
    // noticed.
    EXPECT_EQ(std::memcmp(target.bytes, source->bytes, sizeof target.bytes), 0) << source->type;
  }
  Value target{};
  // A marker right behind the target character; it would be lost if more than one byte were
  // written.
  target.bytes[1] = 0x5A;
  DATA_Assign(target.bytes, DATA_CHAR, character.bytes, DATA_CHAR2);
  EXPECT_EQ(target.bytes[0], 'q');
  EXPECT_EQ(target.bytes[1], 0x5A) << "one byte only";
}

// Here the message is named after the target type. Text and numbers convert only for float and
// double: an int target refuses a string, and a string target refuses an int.
TEST(DataValuesDeath, IllegalAssignmentsEndTheProcess) {
  struct Case {
    int target_type, source_type;
    const char* message;
  } cases[] = {
      {DATA_INT, DATA_STRING, "\\(DATA_Assign\\) Illegal int-assignment\n"},
      {DATA_STRING, DATA_INT, "\\(DATA_Assign\\) Illegal string assignment\n"},
      {DATA_DATE, DATA_TIME, "\\(DATA_Assign\\) Illegal date assignment\n"},
      {DATA_TIME, DATA_DATI, "\\(DATA_Assign\\) Illegal time assignment\n"},
      {DATA_DATI, DATA_STRING, "\\(DATA_Assign\\) Illegal timestamp assignment\n"},
      {DATA_CHAR2, DATA_STRING, "\\(DATA_Assign\\) Illegal character assignment\n"},
      {DATA_USHORT, DATA_DATE, "\\(DATA_Assign\\) Illegal unsigned short-assignment\n"},
      {0, DATA_INT, "\\(DATA_Assign\\) Illegal assignment\n"},
  };
  unsigned char target[16] = {};
  const unsigned char source[16] = {};
  for (const Case& c : cases)
    EXPECT_EXIT(DATA_Assign(target, c.target_type, source, c.source_type),
                ::testing::ExitedWithCode(1), c.message);
}

TEST_F(DataValues, GetNumberDrawsTheGivenDigits) {
  irand_init(20);
  for (int digits = 1; digits <= 8; ++digits) {
    // The limit is 10 to the power of digits, so 3 digits allow 0 to 999; smaller numbers with
    // fewer digits are valid draws. The largest limit, 100000000, still fits in an int.
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (int draw = 0; draw < 50; ++draw) {
      // Starts outside the valid range, so a call that reports success without setting the number
      // fails the next check.
      int number = -1;
      ASSERT_EQ(DATA_GetNumber(number, digits), 1);
      ASSERT_GE(number, 0);
      ASSERT_LT(number, limit);
    }
  }
}

// 0 and 9 lie just outside the lengths 1 to 8 drawn above.
TEST(DataValuesDeath, InvalidDigitCountEndsTheProcess) {
  int number = 0;
  EXPECT_EXIT(DATA_GetNumber(number, 0), ::testing::ExitedWithCode(1),
              "\\(DATA_GetNumber\\) Invalid parameter len \\(0\\)!\n");
  EXPECT_EXIT(DATA_GetNumber(number, 9), ::testing::ExitedWithCode(1),
              "\\(DATA_GetNumber\\) Invalid parameter len \\(9\\)!\n");
}

// The record's first field gives the number of bytes to copy, itself included: a size of 10 covers
// the 4 bytes of the size and 6 characters, "abcdef". The '#' filling shows where the copy
// stopped.
TEST_F(DataValues, StructAssignCopiesBySize) {
  struct Record {
    int32_t size;
    char text[12];
  };
  Record source{10, "abcdefghij"};
  Record target{};
  std::memset(&target, '#', sizeof target);
  STRUCT_Assign(&target, &source);
  EXPECT_EQ(target.size, 10);
  EXPECT_EQ(std::string(target.text, 6), "abcdef");
  EXPECT_EQ(target.text[6], '#') << "nothing beyond the record's size";
  EXPECT_EQ(messages_.Take(), "");

  // A size of 0 is taken as a record never set up: it brings a warning, and the target receives
  // the 0 but no text.
  source.size = 0;
  std::memset(&target, '#', sizeof target);
  STRUCT_Assign(&target, &source);
  EXPECT_EQ(messages_.Take(), "(STRUCT_Assign) Warning: Struct not initialized (size 0)???\n");
  EXPECT_EQ(target.size, 0);
  EXPECT_EQ(target.text[0], '#') << "only the size field";
}

}  // namespace
