/*
 * Checks the conversions from text to dates, times, timestamps and binary values: which texts they
 * accept, what they store and what a refusal reports. Most tests are tables of cases run through
 * one loop. The fixture diverts the error reporter into a string, which a test drains with Take()
 * so that messages of one case do not leak into the next. The calendar behind the date checks is
 * shared by the whole process, both its February length and its leap year warning flag, so results
 * can depend on earlier calls unless that state is reset or recomputed.
 */
#include "engine/store/text_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/error_reporter.h"

namespace tamrin {
namespace {

constexpr const char* kLeapWarning =
    "(DATE_LeapYear) Warning: Only 4 year regularity implemented!\n";

// Captures the reporter and starts every test with the warning not yet shown.
class TextConvertTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without this reset a warning shown by one test would be missing from the next, and the
    // outcome would depend on the order of the tests.
    TheEngineCalendar().leap_warning_printed = false;
    DB_SetErrorSink([this](std::string_view text) { messages += text; });
  }
  // The sink holds a pointer to this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { DB_SetErrorSink({}); }
  std::string Take() { return std::exchange(messages, std::string()); }

  std::string messages;
};

// The search resumes one character after a hit, so overlapping hits count too: "aaa" holds "aa"
// twice.
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// An accepted text has exactly ten characters, a year from 1800 to 2800 and a day that fits its
// month. The length alone is not enough: "2003-07--1" has ten characters, but its last field reads
// as day -1.
TEST_F(TextConvertTest, Dates) {
  struct Case {
    const char* text;
    int valid;
    DBDATE want;
  } cases[] = {
      {"2003-07-12", 1, {2003, 7, 12}},
      {"2004-02-29", 1, {2004, 2, 29}},
      {"2003-02-28", 1, {2003, 2, 28}},
      {"2003-02-29", 0, {}},
      {"1800-01-01", 1, {1800, 1, 1}},
      {"2800-12-31", 1, {2800, 12, 31}},
      {"1799-12-31", 0, {}},
      {"2801-01-01", 0, {}},
      {"2003-04-30", 1, {2003, 4, 30}},
      {"2003-04-31", 0, {}},
      {"2003-13-01", 0, {}},
      {"2003-00-10", 0, {}},
      {"2003-07-00", 0, {}},
      {"2003-7-12", 0, {}},    // 9 characters
      {" 2003-07-12", 0, {}},  // 11 characters
      {"2003-07-12x", 0, {}},
      {"2003-07-1x", 0, {}},  // something follows the day
      {"2003/07/12", 0, {}},
      {"", 0, {}},
      // What %d accepts inside a field of the exact length: a sign, a leading blank.
      {"2003-+7-12", 1, {2003, 7, 12}},
      {"2003- 7-12", 1, {2003, 7, 12}},
      {" 2003-07-1", 1, {2003, 7, 1}},
      {"2003-07--1", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DBDATE date{};
    EXPECT_EQ(StrgToDate(date, c.text), c.valid);
    if (c.valid) {
      EXPECT_EQ(date.year, c.want.year);
      EXPECT_EQ(date.month, c.want.month);
      EXPECT_EQ(date.day, c.want.day);
      // Nothing may be reported here even for 2004-02-29, which does ask for the leap year.
      EXPECT_EQ(Take(), "");
    } else {
      EXPECT_EQ(Take(), std::string("(StrgToDate) Invalid date (") + c.text + ")\n");
    }
  }
}

// The calendar's February entry is rewritten for a February date, not only raised. If the 29 left
// by 2004 stayed, 2003-02-29 would pass right after it. The last step shows that a timestamp
// recomputes the entry as well: 2008 leaves 29 behind, yet 2001-02-29 is refused.
TEST_F(TextConvertTest, FebruaryIsRecomputedForEveryDate) {
  DBDATE date{};
  EXPECT_EQ(StrgToDate(date, "2004-02-29"), 1);
  EXPECT_EQ(TheEngineCalendar().days_in_month[2], 29);
  EXPECT_EQ(StrgToDate(date, "2003-02-29"), 0);
  EXPECT_EQ(TheEngineCalendar().days_in_month[2], 28);
  EXPECT_EQ(StrgToDate(date, "2008-02-29"), 1);
  DBDATI stamp{};
  EXPECT_EQ(StrgToDati(stamp, "2001-02-29-00.00.00.000000"), 0);
}

TEST_F(TextConvertTest, LeapYearWarningOncePerProcess) {
  EXPECT_EQ(DATE_LeapYear(2004), 1);
  EXPECT_EQ(DATE_LeapYear(2003), 0);
  EXPECT_EQ(Take(), "");
  DBDATE date{};
  // Only February dates ask about the year.
  EXPECT_EQ(StrgToDate(date, "1960-05-01"), 1);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(StrgToDate(date, "1900-02-29"), 1);  // every fourth year, 1900 included
  EXPECT_EQ(StrgToDate(date, "1900-02-29"), 1);
  EXPECT_EQ(StrgToDate(date, "2100-02-10"), 1);
  EXPECT_EQ(DATE_LeapYear(2100), 1);
  // One Take() covers the four century-year calls above, so a warning from a second call would
  // show up as a count of 2.
  std::string shown = Take();
  EXPECT_EQ(Count(shown, kLeapWarning), 1u) << shown;
  EXPECT_EQ(shown, kLeapWarning);
}

// A text that is not eight characters long gets a different message from one whose length is right
// but whose contents are not: "1:00:00" fails on length, "24:00:00" on value.
TEST_F(TextConvertTest, Times) {
  const std::string bad_length = "(StrgToTime) Invalid time (";
  const std::string bad_value = "(StrgToTime) Invalid timestamp (";
  struct Case {
    const char* text;
    std::string message;  // empty when valid
    DBTIME want;
  } cases[] = {
      {"23:59:59", "", {23, 59, 59}}, {"00:00:00", "", {0, 0, 0}},   {" 1:02:03", "", {1, 2, 3}},
      {"24:00:00", bad_value, {}},    {"12:60:00", bad_value, {}},   {"12:00:60", bad_value, {}},
      {"-1:00:00", bad_value, {}},    {"12:00:0x", bad_value, {}},   {"12-00-00", bad_value, {}},
      {"1:00:00", bad_length, {}},    {"12:00:000", bad_length, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DBTIME time{};
    EXPECT_EQ(StrgToTime(time, c.text), c.message.empty() ? 1 : 0);
    if (c.message.empty()) {
      EXPECT_EQ(time.hour, c.want.hour);
      EXPECT_EQ(time.minute, c.want.minute);
      EXPECT_EQ(time.second, c.want.second);
      EXPECT_EQ(Take(), "");
    } else {
      EXPECT_EQ(Take(), c.message + c.text + ")\n");
    }
  }
}

// A bad date part, as in 2003-02-29, yields only the timestamp message; no separate date message
// may appear beside it.
TEST_F(TextConvertTest, Timestamps) {
  struct Case {
    const char* text;
    int valid;
  } cases[] = {
      {"2003-07-12-14.30.05.000000", 1},
      {"2003-07-12-23.59.59.999999", 1},
      {"2004-02-29-00.00.00.000000", 1},
      {"2003-07-12-24.00.00.000000", 0},
      {"2003-07-12-14.60.05.000000", 0},
      {"2003-07-12-14.30.60.000000", 0},
      {"2003-07-12-14.30.05.-00001", 0},
      {"2003-02-29-14.30.05.000000", 0},
      {"1799-07-12-14.30.05.000000", 0},
      {"2003-07-12-14.30.05.00000", 0},
      {"2003-07-12 14:30:05.000000", 0},
      {"2003-07-12-14.30.05.0000001", 0},
      {"2003-07-12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DBDATI stamp{};
    EXPECT_EQ(StrgToDati(stamp, c.text), c.valid);
    EXPECT_EQ(Take(),
              c.valid ? "" : std::string("(StrgToDati) Invalid timestamp (") + c.text + ")\n");
  }
}

TEST_F(TextConvertTest, TimestampLayout) {
  DBDATI stamp{};
  // The fill shows whether every byte gets written. Byte 7, between the seconds and the
  // microseconds, must come out as 0, or equal timestamps could differ when compared as bytes. The
  // year 2003 is 0x07D3, stored low byte first, and 123 microseconds are 0x7B.
  std::memset(&stamp, 0xEE, sizeof stamp);
  ASSERT_EQ(StrgToDati(stamp, "2003-07-12-10.05.09.000123"), 1);
  const uint8_t want[12] = {0xD3, 0x07, 0x07, 0x0C, 0x0A, 0x05, 0x09, 0x00, 0x7B, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&stamp, want, sizeof want), 0);
}

// A "$" takes two hex digits or a second "$", and the byte 0xA7 opens and closes a run of hex
// pairs, or stands for itself when doubled. The maximum counts result bytes, not characters:
// "$41$42" has six characters but fails at maximum 1 because it yields two bytes.
TEST_F(TextConvertTest, BinaryTexts) {
  const std::string run = "\xA7";
  struct Case {
    std::string text;
    int32_t maximum;
    int valid;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"A$42C", 10, 1, {0x41, 0x42, 0x43}},
      {"x$$y", 10, 1, {'x', '$', 'y'}},
      {run + "4142" + run, 10, 1, {0x41, 0x42}},
      {run + run, 10, 1, {0xA7}},
      {run + "00FF" + run + "Z", 10, 1, {0x00, 0xFF, 'Z'}},
      {"A$$$00B", 10, 1, {0x41, 0x24, 0x00, 0x42}},  // display texts read back
      {"A" + run + "0001" + run + "B", 10, 1, {0x41, 0x00, 0x01, 0x42}},
      {"A$42", 10, 1, {0x41, 0x42}},  // an escape may end the text
      {"$00", 10, 1, {0x00}},
      {"", 10, 1, {}},
      {"", 0, 1, {}},
      {"abc", 3, 1, {'a', 'b', 'c'}},
      {"abc", 2, 0, {}},
      {"$41$42", 1, 0, {}},
      {run + "414243" + run, 2, 0, {}},
      {"$4g1", 10, 0, {}},
      {"$4a1", 10, 0, {}},
      {"$g", 10, 0, {}},
      {"$", 10, 0, {}},
      {"$4", 10, 0, {}},
      {"ab$", 10, 0, {}},
      {run, 10, 0, {}},
      {run + "4142", 10, 0, {}},       // the text ends inside a run
      {run + "414" + run, 10, 0, {}},  // half a pair
      {run + "4x" + run, 10, 0, {}},
      {run + "4a" + run, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> out(12, 0xEE);
    int32_t length = -5;
    EXPECT_EQ(StrgToBinary(c.text.c_str(), out.data(), length, c.maximum), c.valid);
    if (c.valid) {
      // Fatal on a mismatch, because the next lines use the length as an offset into the buffer.
      ASSERT_EQ(length, static_cast<int32_t>(c.bytes.size()));
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length), c.bytes);
      EXPECT_EQ(out[length], 0xEE);  // nothing written past the value
    } else {
      EXPECT_EQ(length, -5);
      EXPECT_EQ(out, std::vector<uint8_t>(12, 0xEE));  // an invalid text changes nothing
    }
  }
  EXPECT_EQ(Take(), "");  // binary texts report nothing
}

}  // namespace
}  // namespace tamrin
