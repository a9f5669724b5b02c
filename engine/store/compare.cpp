/*
 * Turns two stored values of one type into either a three-way result or the truth of one
 * comparison operator. CmpData and CmpValues both switch on the type and decode the raw bytes.
 * CmpData returns the sign, while CmpValues goes on through a per-type function to Decide, which
 * applies the operator to that same sign. Ordering and operator tests therefore agree for every
 * type they share. CmpAttrib reuses CmpData for two rows but gives CHARACTER a stricter byte order
 * of its own. Nothing here keeps state between calls.
 */
#include "engine/store/compare.h"

#include <cmath>
#include <cstring>

#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/row_store.h"

namespace tamrin {

namespace {

// Callers only ever pass the listed types and codes; anything else is a
// programming error, and the engine stops rather than guess an order.
[[noreturn]] void UnknownType(const char* where) {
  DB_Error("(%s) <datatype unknown>\n", where);
  DB_EmergencyExit(1);
}

[[noreturn]] void UnknownCode(const char* where) {
  DB_Error("(%s) <cmp-func unknown>\n", where);
  DB_EmergencyExit(1);
}

// Compares instead of subtracting, so operands at opposite ends of the integer range cannot
// overflow and flip the sign.
template <typename T>
int Sign3(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Applies an ordering operator to a three-way result; false for any other code.
bool ApplyOrder(Token code, int r, int& holds) {
  switch (code) {
    case DBTK_LT:
      holds = r < 0;
      return true;
    case DBTK_GT:
      holds = r > 0;
      return true;
    case DBTK_LE:
      holds = r <= 0;
      return true;
    case DBTK_GE:
      holds = r >= 0;
      return true;
    case DBTK_EQ:
      holds = r == 0;
      return true;
    case DBTK_NE:
      holds = r != 0;
      return true;
    default:
      return false;
  }
}

// Gives 1 or 0 for the operator applied to r, so r = -1 with DBTK_LE gives 1 and with DBTK_GE
// gives 0. UnknownCode does not return, so the initial 0 in holds is never handed out as an
// answer.
int Decide(Token code, int r, const char* where) {
  int holds = 0;
  if (!ApplyOrder(code, r, holds)) UnknownCode(where);
  return holds;
}

// BINARY: the shorter value is smaller; equal lengths compare as unsigned
// bytes. A negative length (never stored) counts as no bytes, so a damaged
// value cannot make the comparison read outside it.
int CmpBinary(const uint8_t* a, const uint8_t* b) {
  int16_t la = LoadInt16(a);
  int16_t lb = LoadInt16(b);
  // Length decides before content: a one-byte value FF sorts before the two-byte value 00 00.
  if (la != lb) return la < lb ? -1 : 1;
  if (la <= 0) return 0;
  // The length is positive here, so the cast to size_t cannot turn it into a huge count. The + 2
  // skips the int16 length in front of the bytes.
  int r = std::memcmp(a + 2, b + 2, static_cast<size_t>(la));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Plain byte order up to the NUL, bytes unsigned and blanks significant.
int CmpUnsignedText(const char* a, const char* b) {
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

struct Tolerance {
  double above;
  double t;
};

// Rows must stay in descending order of above, because CmpDouble takes the first row that the
// magnitude exceeds. With a small row first, large values would get far too fine a tolerance.
constexpr Tolerance kTolerances[] = {
    {1e15, 1},   {1e14, 0.1}, {1e13, 0.01}, {1e12, 0.001}, {1e11, 1e-4}, {1e10, 1e-5}, {1e9, 1e-6},
    {1e8, 1e-7}, {1e7, 1e-8}, {1e6, 1e-9},  {1e5, 1e-10},  {1e4, 1e-11}, {1e3, 1e-12}, {100, 1e-13},
};
constexpr double kSmallestTolerance = 1e-14;

}  // namespace

// Trailing blanks do not count: "ab" equals "ab  ", but "ab" is less than "ab c". Both strings
// must end in NUL, since no length is passed.
int CmpStrg(const char* a, const char* b) {
  // Signed bytes: 0x80-0xFF sort before ASCII, whatever char's signedness is here.
  auto at = [](const char* s) { return static_cast<signed char>(*s); };
  while (*a != '\0' && *b != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == '\0' && *b == '\0') return 0;
  // Both strings still have a byte and the loop stopped, so the bytes differ and no equal case is
  // needed.
  if (*a != '\0' && *b != '\0') return at(a) > at(b) ? 1 : -1;
  // Only one string is left over. It equals the ended one if its rest is all blanks; any other
  // byte makes it the greater, even one that sorts below a blank.
  if (*b == '\0') {
    while (*a == ' ') ++a;
    return *a == '\0' ? 0 : 1;
  }
  while (*b == ' ') ++b;
  return *b == '\0' ? 0 : -1;
}

// Treats doubles as equal when they differ by no more than half the tolerance for the larger
// magnitude. Near 2e9 the tolerance is 1e-6: a gap of 4e-7 gives d = 8e-7 and counts as equal,
// while a gap of 1e-6 gives d = 2e-6 and orders the two.
int CmpDouble(double a, double b) {
  double d = (a - b) * 2;
  double m = std::fmax(std::fabs(a), std::fabs(b));
  double t = kSmallestTolerance;
  for (const Tolerance& row : kTolerances) {
    // The test is strict, so a magnitude of exactly 100 matches no row and keeps
    // kSmallestTolerance.
    if (m > row.above) {
      t = row.t;
      break;
    }
  }
  if (d > t) return 1;
  if (d < -t) return -1;
  return 0;
}

int CmpDate(const DBDATE& a, const DBDATE& b) {
  if (a.year != b.year) return Sign3(a.year, b.year);
  if (a.month != b.month) return Sign3(a.month, b.month);
  return Sign3(a.day, b.day);
}

int CmpTime(const DBTIME& a, const DBTIME& b) {
  if (a.hour != b.hour) return Sign3(a.hour, b.hour);
  if (a.minute != b.minute) return Sign3(a.minute, b.minute);
  return Sign3(a.second, b.second);
}

// Fields are compared from the most significant down, and the first difference decides;
// microseconds count only when everything else is equal.
int CmpDati(const DBDATI& a, const DBDATI& b) {
  if (a.year != b.year) return Sign3(a.year, b.year);
  if (a.month != b.month) return Sign3(a.month, b.month);
  if (a.day != b.day) return Sign3(a.day, b.day);
  if (a.hour != b.hour) return Sign3(a.hour, b.hour);
  if (a.minute != b.minute) return Sign3(a.minute, b.minute);
  if (a.second != b.second) return Sign3(a.second, b.second);
  return Sign3(a.microseconds, b.microseconds);
}

int CmpData(Token type, const uint8_t* a, const uint8_t* b) {
  switch (type) {
    case DBTK_CHARACTER:
      return CmpStrg(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    case DBTK_SMALLINT:
      return Sign3(LoadInt16(a), LoadInt16(b));
    case DBTK_INTEGER:
      return Sign3(LoadInt32(a), LoadInt32(b));
    case DBTK_FLOAT:
      return CmpDouble(LoadDouble(a), LoadDouble(b));
    case DBTK_DATE:
      return CmpDate(LoadValue<DBDATE>(a), LoadValue<DBDATE>(b));
    case DBTK_TIME:
      return CmpTime(LoadValue<DBTIME>(a), LoadValue<DBTIME>(b));
    case DBTK_TIMESTAMP:
      return CmpDati(LoadValue<DBDATI>(a), LoadValue<DBDATI>(b));
    case DBTK_BINARY:
      return CmpBinary(a, b);
    default:
      UnknownType("CmpData");
  }
}

int CmpValues(Token code, Token type, const uint8_t* left, const uint8_t* right) {
  switch (type) {
    case DBTK_CHARACTER:
      return CmpStringValues(code, reinterpret_cast<const char*>(left),
                             reinterpret_cast<const char*>(right));
    case DBTK_SMALLINT:
      return CmpShortValues(code, LoadInt16(left), LoadInt16(right));
    case DBTK_INTEGER:
      return CmpIntValues(code, LoadInt32(left), LoadInt32(right));
    case DBTK_FLOAT:
      return CmpDoubleValues(code, LoadDouble(left), LoadDouble(right));
    case DBTK_DATE:
      return CmpDateValues(code, LoadValue<DBDATE>(left), LoadValue<DBDATE>(right));
    case DBTK_TIME:
      return CmpTimeValues(code, LoadValue<DBTIME>(left), LoadValue<DBTIME>(right));
    case DBTK_TIMESTAMP:
      return CmpDatiValues(code, LoadValue<DBDATI>(left), LoadValue<DBDATI>(right));
    case DBTK_BINARY:
      return CmpBinaryValues(code, left, right);
    default:
      UnknownType("CmpValues");
  }
}

// Both rows must belong to the table that the attribute describes, as one offset is applied to
// both. For CHARACTER, "ab" and "ab " differ here although CmpData calls them equal, and bytes
// from 0x80 up sort after ASCII instead of before it.
int CmpAttrib(const ATTRIBREC& attribute, const ROWHDR& a, const ROWHDR& b) {
  const uint8_t* va = a.data.get() + attribute.offset;
  const uint8_t* vb = b.data.get() + attribute.offset;
  switch (attribute.type) {
    case DBTK_CHARACTER:
      return CmpUnsignedText(reinterpret_cast<const char*>(va), reinterpret_cast<const char*>(vb));
    case DBTK_SMALLINT:
    case DBTK_INTEGER:
    case DBTK_FLOAT:
    case DBTK_DATE:
    case DBTK_TIME:
    case DBTK_TIMESTAMP:
    case DBTK_BINARY:
      return CmpData(attribute.type, va, vb);
    default:
      UnknownType("CmpAttrib");
  }
}

int CmpStringValues(Token code, const char* left, const char* right) {
  // LIKE has no three-way form, so it is taken out before Decide, which would reject the code. The
  // order of operands matters: left is the value, right the pattern. The other types have no such
  // branch, so LIKE on them ends in UnknownCode.
  if (code == DBTK_LIKE) return StrgLike(left, right);
  return Decide(code, CmpStrg(left, right), "CmpStringValues");
}

int CmpShortValues(Token code, int16_t left, int16_t right) {
  return Decide(code, Sign3(left, right), "CmpShortValues");
}

int CmpIntValues(Token code, int32_t left, int32_t right) {
  return Decide(code, Sign3(left, right), "CmpIntValues");
}

int CmpDoubleValues(Token code, double left, double right) {
  return Decide(code, CmpDouble(left, right), "CmpDoubleValues");
}

int CmpDateValues(Token code, const DBDATE& left, const DBDATE& right) {
  return Decide(code, CmpDate(left, right), "CmpDateValues");
}

int CmpTimeValues(Token code, const DBTIME& left, const DBTIME& right) {
  return Decide(code, CmpTime(left, right), "CmpTimeValues");
}

int CmpDatiValues(Token code, const DBDATI& left, const DBDATI& right) {
  return Decide(code, CmpDati(left, right), "CmpDatiValues");
}

int CmpBinaryValues(Token code, const uint8_t* left, const uint8_t* right) {
  return Decide(code, CmpBinary(left, right), "CmpBinaryValues");
}

}  // namespace tamrin
