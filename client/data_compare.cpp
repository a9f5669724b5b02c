#include "client/data_compare.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "client/date_time.h"
#include "client/random.h"
#include "client/text_tools.h"
#include "client/value_strings.h"
#include "common/error_reporter.h"
#include "common/memory.h"
#include "platform/text_format.h"
#include "wire/values.h"

namespace {

bool IsCharacter(int type) {
  return type == DATA_CHAR || type == DATA_CHAR2;
}
// Relies on the numeric codes lying side by side, 2 to 9; a new numeric code outside that range
// would be treated as illegal.
bool IsNumber(int type) {
  return type >= DATA_SHORT && type <= DATA_DOUBLE;
}
bool IsFloating(int type) {
  return type == DATA_FLOAT || type == DATA_DOUBLE;
}

// Holds a number of any numeric type code; floating tells which member is in use. The 64-bit
// integer takes both signed and unsigned 32-bit values unchanged, so -1 and 4294967295 keep their
// true order.
struct Number {
  bool floating = false;
  int64_t integer = 0;
  double real = 0;
  double AsDouble() const { return floating ? real : static_cast<double>(integer); }
};

// Widens without loss. A code that is not numeric would give integer 0, so callers test the type
// first.
Number LoadNumber(const void* p, int type) {
  Number n;
  switch (type) {
    case DATA_SHORT:
      n.integer = LoadValue<int16_t>(p);
      break;
    case DATA_INT:
    case DATA_LONG:
      n.integer = LoadValue<int32_t>(p);
      break;
    case DATA_USHORT:
      n.integer = LoadValue<uint16_t>(p);
      break;
    case DATA_UINT:
    case DATA_ULONG:
      n.integer = LoadValue<uint32_t>(p);
      break;
    case DATA_FLOAT:
      n.floating = true, n.real = LoadValue<float>(p);
      break;
    case DATA_DOUBLE:
      n.floating = true, n.real = LoadValue<double>(p);
      break;
  }
  return n;
}

// A floating value turned into an integer type: truncated toward zero and
// held within the type's range (NaN gives 0), so no conversion is undefined.
template <typename T>
T ToInteger(const Number& n) {
  // As int16_t, integer 70000 becomes 4464 here, while floating 70000.0 is held at 32767 by the
  // tests below.
  if (!n.floating) return static_cast<T>(n.integer);  // wraps modulo the width
  if (std::isnan(n.real)) return 0;
  const double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
  const double highest = static_cast<double>(std::numeric_limits<T>::max());
  // The limits must be tested before the cast, because converting an out-of-range double to an
  // integer is undefined in C++.
  if (n.real <= lowest) return std::numeric_limits<T>::lowest();
  if (n.real >= highest) return std::numeric_limits<T>::max();
  return static_cast<T>(n.real);
}

// Handles values beyond float's range before the cast, giving an infinity of the same sign. NaN
// fails both tests and stays NaN.
float ToFloat(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Writes in the target type's own width, so target needs room for just that type. A type without a
// case stores nothing.
void StoreNumber(void* p, int type, const Number& n) {
  switch (type) {
    case DATA_SHORT:
      StoreValue(p, ToInteger<int16_t>(n));
      break;
    case DATA_INT:
    case DATA_LONG:
      StoreValue(p, ToInteger<int32_t>(n));
      break;
    case DATA_USHORT:
      StoreValue(p, ToInteger<uint16_t>(n));
      break;
    case DATA_UINT:
    case DATA_ULONG:
      StoreValue(p, ToInteger<uint32_t>(n));
      break;
    case DATA_FLOAT:
      StoreValue(p, ToFloat(n.AsDouble()));
      break;
    case DATA_DOUBLE:
      StoreValue(p, n.AsDouble());
      break;
  }
}

// Compares instead of subtracting, so large operands cannot overflow. If neither value is less or
// greater, as with NaN, the result is 0.
template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

[[noreturn]] void IllegalCompare(int type) {
  const char* message = "(DATA_Compare) Illegal compare\n";
  switch (type) {
    case DATA_CHAR:
    case DATA_CHAR2:
      message = "(DATA_Compare) Illegal character compare\n";
      break;
    case DATA_STRING:
      message = "(DATA_Compare) Illegal string compare\n";
      break;
    case DATA_DATI:
      message = "(DATA_Compare) Illegal timestamp compare\n";
      break;
    case DATA_DATE:
      message = "(DATA_Compare) Illegal date compare\n";
      break;
    case DATA_TIME:
      message = "(DATA_Compare) Illegal time compare\n";
      break;
    case DATA_SHORT:
      message = "(DATA_Compare) Illegal short compare\n";
      break;
    case DATA_USHORT:
      message = "(DATA_Compare) Illegal unsigned short compare\n";
      break;
    case DATA_INT:
      message = "(DATA_Compare) Illegal int compare\n";
      break;
    case DATA_UINT:
      message = "(DATA_Compare) Illegal unsigned int compare\n";
      break;
    case DATA_LONG:
      message = "(DATA_Compare) Illegal long compare\n";
      break;
    case DATA_ULONG:
      message = "(DATA_Compare) Illegal unsigned long compare\n";
      break;
    case DATA_FLOAT:
      message = "(DATA_Compare) Illegal float compare\n";
      break;
    case DATA_DOUBLE:
      message = "(DATA_Compare) Illegal double compare\n";
      break;
  }
  DB_Error("%s", message);
  ClientFaultExit();
}

[[noreturn]] void IllegalAssignment(int type) {
  const char* message = "(DATA_Assign) Illegal assignment\n";
  switch (type) {
    case DATA_CHAR:
    case DATA_CHAR2:
      message = "(DATA_Assign) Illegal character assignment\n";
      break;
    case DATA_STRING:
      message = "(DATA_Assign) Illegal string assignment\n";
      break;
    case DATA_DATI:
      message = "(DATA_Assign) Illegal timestamp assignment\n";
      break;
    case DATA_DATE:
      message = "(DATA_Assign) Illegal date assignment\n";
      break;
    case DATA_TIME:
      message = "(DATA_Assign) Illegal time assignment\n";
      break;
    case DATA_SHORT:
      message = "(DATA_Assign) Illegal short-assignment\n";
      break;
    case DATA_USHORT:
      message = "(DATA_Assign) Illegal unsigned short-assignment\n";
      break;
    case DATA_INT:
      message = "(DATA_Assign) Illegal int-assignment\n";
      break;
    case DATA_UINT:
      message = "(DATA_Assign) Illegal unsigned int-assignment\n";
      break;
    case DATA_LONG:
      message = "(DATA_Assign) Illegal long-assignment\n";
      break;
    case DATA_ULONG:
      message = "(DATA_Assign) Illegal unsigned long-assignment\n";
      break;
    case DATA_FLOAT:
      message = "(DATA_Assign) Illegal float-assignment\n";
      break;
    case DATA_DOUBLE:
      message = "(DATA_Assign) Illegal double-assignment\n";
      break;
  }
  DB_Error("%s", message);
  ClientFaultExit();
}

// A number printed as text, without trailing zeros after the point.
void StoreNumberText(char* target, const char* format, double value) {
  const std::string text = Show_NumberCopy(host::FormatText(format, value).c_str());
  // The extra byte carries the terminator.
  std::memcpy(target, text.c_str(), text.size() + 1);
}

// Text to float or double: the number is taken even when the text holds
// more than one; such a text is only warned about. A text without any
// number gives 0.
template <typename T>
void StoreTextNumber(void* target, const char* format, const char* text) {
  // Set beforehand because sscanf leaves it untouched when the text holds no number.
  T value = 0;
  char stray = 0;
  // A count of 1 means a number and nothing after it. 2 means a stray character was read as well,
  // and 0 or EOF means no number; both are reported, and value is stored all the same.
  if (std::sscanf(text, format, &value, &stray) != 1)
    DB_Error("(DATA_Assign) Warning: Illegal float-string '%s'\n", text);
  StoreValue(target, value);
}

}  // namespace

// Tests the pairings one after another; the two kinds must match, except that the numeric types
// mix freely, as do the two character types.
int DATA_Compare(const void* a, int type_a, const void* b, int type_b) {
  // Characters are ordered as signed bytes, so byte 200 counts as -56 and sorts before 'A' (65).
  if (IsCharacter(type_a) && IsCharacter(type_b))
    return Order(LoadValue<signed char>(a), LoadValue<signed char>(b));
  if (type_a == DATA_STRING && type_b == DATA_STRING) {
    const char* ta = static_cast<const char*>(a);
    const char* tb = static_cast<const char*>(b);
    // The equality test comes first so that texts differing just in trailing blanks give 0 without
    // asking STR_Compare.
    return STR_Equal(ta, tb) ? 0 : STR_Compare(ta, tb);
  }
  if (type_a == type_b && type_a == DATA_DATE)
    return DATE_Compare(LoadValue<DBDATE>(a), LoadValue<DBDATE>(b));
  if (type_a == type_b && type_a == DATA_TIME)
    return TIME_Compare(LoadValue<DBTIME>(a), LoadValue<DBTIME>(b));
  if (type_a == type_b && type_a == DATA_DATI)
    return DATI_Compare(LoadValue<DBDATI>(a), LoadValue<DBDATI>(b));
  if (IsNumber(type_a) && IsNumber(type_b)) {
    const Number na = LoadNumber(a, type_a);
    const Number nb = LoadNumber(b, type_b);
    // Two integers are compared exactly, whatever their widths and signs. Once either side is
    // floating, both become double: float 0.1 widens to about 0.1000000015 and so ranks above
    // double 0.1.
    if (!na.floating && !nb.floating) return Order(na.integer, nb.integer);
    return Order(na.AsDouble(), nb.AsDouble());
  }
  IllegalCompare(type_a);
}

// There is no branch between text and the integer types, nor between characters and text; such
// pairs end in IllegalAssignment.
int DATA_Assign(void* target, int target_type, const void* source, int source_type) {
  if (IsNumber(target_type) && IsNumber(source_type)) {
    // The source is read completely before the target is written, so both may be the same address.
    // Equal types take this route too.
    StoreNumber(target, target_type, LoadNumber(source, source_type));
  } else if (target_type == DATA_STRING && IsFloating(source_type)) {
    StoreNumberText(static_cast<char*>(target), source_type == DATA_FLOAT ? "%f" : "%lf",
                    LoadNumber(source, source_type).real);
  } else if (target_type == DATA_STRING && source_type == DATA_STRING) {
    const char* text = static_cast<const char*>(source);
    // Source and target may overlap, hence memmove; the added byte is the terminator.
    std::memmove(target, text, std::strlen(text) + 1);
  } else if (target_type == DATA_FLOAT && source_type == DATA_STRING) {
    StoreTextNumber<float>(target, "%f%c", static_cast<const char*>(source));
  } else if (target_type == DATA_DOUBLE && source_type == DATA_STRING) {
    // The blank before %c skips white space, so "1.5 " is read without a warning here, while the
    // float format above warns about it.
    StoreTextNumber<double>(target, "%lf %c", static_cast<const char*>(source));
  } else if (IsCharacter(target_type) && IsCharacter(source_type)) {
    std::memcpy(target, source, 1);
  } else if (target_type == source_type && target_type == DATA_DATE) {
    std::memcpy(target, source, sizeof(DBDATE));
  } else if (target_type == source_type && target_type == DATA_TIME) {
    std::memcpy(target, source, sizeof(DBTIME));
  } else if (target_type == source_type && target_type == DATA_DATI) {
    std::memcpy(target, source, sizeof(DBDATI));
  } else {
    IllegalAssignment(target_type);
  }
  return 1;
}

int DATA_GetNumber(int& number, int digits) {
  if (digits < 1 || digits > 8) {
    DB_Error("(DATA_GetNumber) Invalid parameter len (%d)!\n", digits);
    ClientFaultExit();
  }
  int limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  number = irand(0, limit - 1);
  return 1;
}

void STRUCT_Assign(void* target, const void* record) {
  const int32_t size = LoadInt32(record);
  // This is just a warning; the copy still takes place, and a size above 10000 is copied in full.
  if (size <= 0 || size > 10000)
    DB_Error("(STRUCT_Assign) Warning: Struct not initialized (size %d)???\n", size);
  // At least the size field itself is copied, so sizes -1 and 2 both give 4 bytes. The comparison
  // is made in signed arithmetic, since a negative size turned into size_t would become huge.
  const size_t bytes =
      size < static_cast<int32_t>(sizeof(int32_t)) ? sizeof(int32_t) : static_cast<size_t>(size);
  std::memmove(target, record, bytes);
}
