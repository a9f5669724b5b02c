#include "common/error_reporter.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "tests/support/engine_harness.h"

namespace {

// Without the printf format check, so that conversions of the reporter's
// own (and ones it refuses) can be tried.
std::string Fmt(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = DB_FormatV(format, ap);
  va_end(ap);
  return s;
}

TEST(ErrorReporter, IntegerConversionsWithFlagsAndWidths) {
  EXPECT_EQ(Fmt("[%d|%5d|%-5d|%05d|%+d|% d]", 42, 42, 42, 42, 42, 42),
            "[42|   42|42   |00042|+42| 42]");
  EXPECT_EQ(Fmt("%d %d", -7, 2147483647), "-7 2147483647");
  // %ld is a 32-bit integer too.
  EXPECT_EQ(Fmt("%ld|%6ld", 5L, -12L), "5|   -12");
  EXPECT_EQ(Fmt("%ld", 0x100000005L), "5");
}

TEST(ErrorReporter, TextAndFloatingConversions) {
  EXPECT_EQ(Fmt("'%s' '%6s' '%-6s'", "abc", "abc", "abc"), "'abc' '   abc' 'abc   '");
  EXPECT_EQ(Fmt("%lf|%12lf|%-10lf|", 3.5, -2.25, 1.0), "3.500000|   -2.250000|1.000000  |");
  // %f shows the value at single precision: 16777217 has no float of its own.
  EXPECT_EQ(Fmt("%f", 16777217.0), "16777216.000000");
  EXPECT_EQ(Fmt("%lf", 16777217.0), "16777217.000000");
}

TEST(ErrorReporter, OtherConversionsAndPercentSigns) {
  // Any other conversion prints ??? and takes no argument.
  EXPECT_EQ(Fmt("a%xb%cc%d", 9), "a???b???c9");
  // A doubled percent sign prints nothing.
  EXPECT_EQ(Fmt("100%% sure"), "100 sure");
  EXPECT_EQ(Fmt("end%"), "end???");
}

TEST(ErrorReporter, MessagesAreCutAt999Characters) {
  const std::string long_text(5000, 'x');
  EXPECT_EQ(Fmt("%s", long_text.c_str()).size(), 999u);
  EXPECT_EQ(Fmt(long_text.c_str()).size(), 999u);
  EXPECT_EQ(Fmt("ab%3000d", 1).size(), 999u);
  std::string nine_ninety_eight(998, 'y');
  EXPECT_EQ(Fmt("%s%s", nine_ninety_eight.c_str(), "ZZ"), nine_ninety_eight + "Z");
}

TEST(ErrorReporter, OutsideTextIsNeverAFormat) {
  test_support::CapturedErrors errors;
  DB_Error("(X) %s\n", "name with %d and %s inside");
  EXPECT_EQ(errors.text(), "(X) name with %d and %s inside\n");
}

}  // namespace
